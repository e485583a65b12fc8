// Nodes: expressions and statements, their trees and their slots.
#include "qxir/Assert.hpp"
#include "qxir/Node.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Type.hpp"

namespace CG {

// Location and serial come from the context at the moment of creation, so the order in which nodes
// are built decides their serials.
Node::Node(Cfg* aCfg, bool aIsStmt) : fCfg(aCfg), fSerial(0), fIsStmt(aIsStmt)
{
    CG_ASSERT_TEXT(aCfg != nullptr, "nodes are made for a graph");
    fLoc = aCfg->ctx()->currentSourceLoc();
    fSerial = aCfg->ctx()->nextSerial();
}

Fcn* Node::fcn() const { return fCfg ? fCfg->fcn() : nullptr; }

CG_Ctx* Node::ctx() const { return fCfg ? fCfg->ctx() : nullptr; }

// Besides marking the node this flags its graph as dirty, which Node::markForDeletion alone does
// not do. Null is accepted and ignored.
void cg_node_mark_for_deletion(Node* aNode)
{
    if (aNode != nullptr) {
        aNode->markForDeletion();
        if (aNode->cfg()) {
            aNode->cfg()->setDirty();
        }
    }
}

// ---------------------------------------------------------------------------------------------

Expr::Expr(Cfg* aCfg, OP aOp, Type* aType, const MathModes& aModes, std::vector<Expr*> aOperands)
    : Node(aCfg, false), fOp(aOp), fModes(aModes), fType(aType)
{
    fOperands.reserve(aOperands.size());
    // Operands are taken over, not shared: each leaves its former parent first, so a node has at
    // most one parent. If the same node is passed twice, the second round detaches it from this
    // expression and clears slot 0, leaving it only in slot 1. Null operands keep their place as
    // empty slots.
    for (Expr* e : aOperands) {
        if (e != nullptr) {
            e->detachFromParent();
            e->fParent = this;
        }
        fOperands.push_back(e);
    }
}

Expr* Expr::parentExpr() const { return (fParent && fParent->isExpr()) ? static_cast<Expr*>(fParent) : nullptr; }

// Climbs the parent links until it meets a statement. A tree that hangs from no statement ends at
// a null parent and gives null.
Stmt* Expr::root() const
{
    const Node* n = this;
    while (n != nullptr && n->isExpr()) {
        n = static_cast<const Expr*>(n)->fParent;
    }
    return n ? static_cast<Stmt*>(const_cast<Node*>(n)) : nullptr;
}

// Hanging from a statement is not enough; that statement must itself be in the graph.
bool Expr::isAttached() const
{
    Stmt* s = root();
    return s != nullptr && s->isInGraph();
}

// Empties the slot in the parent as well as the link to it. An operand slot becomes null and is
// not removed, so the other operands keep their indices.
void Expr::detachFromParent()
{
    if (fParent == nullptr) {
        return;
    }
    if (fParent->isExpr()) {
        static_cast<Expr*>(fParent)->replaceChild(this, nullptr);
    } else {
        Stmt* s = static_cast<Stmt*>(fParent);
        if (s->fExpr == this) {
            s->fExpr = nullptr;
        }
    }
    fParent = nullptr;
    cfg()->setDirty();
}

// Only rewrites the slot. Parent links and the dirty flag are left to the caller, as
// detachFromParent does for itself.
void Expr::replaceChild(Expr* aOld, Expr* aNew)
{
    for (Expr*& slot : fOperands) {
        if (slot == aOld) {
            slot = aNew;
            return;
        }
    }
}

void Expr::setOperand(unsigned aIndex, Expr* aExpr)
{
    CG_ASSERT(aIndex < fOperands.size());
    if (aIndex >= fOperands.size() || fOperands[aIndex] == aExpr) {
        return;
    }
    // The old operand is remembered before the new one is detached, because the new one may sit
    // below it. Replacing x + 0 by its own x first clears the slot in the sum, then puts x here,
    // and last cuts the sum loose.
    Expr* old = fOperands[aIndex];
    if (aExpr != nullptr) {
        aExpr->detachFromParent();
        aExpr->fParent = this;
    }
    fOperands[aIndex] = aExpr;
    // The replaced operand stays alive but detached, so it can be placed elsewhere.
    if (old != nullptr) {
        old->fParent = nullptr;
    }
    cfg()->setDirty();
}

void Expr::insertOperand(unsigned aIndex, Expr* aExpr)
{
    if (aExpr != nullptr) {
        aExpr->detachFromParent();
        aExpr->fParent = this;
    }
    fOperands.insert(aIndex, aExpr);
}

// Exchanges the places of two expressions, each taking its whole subtree along. If one of them is
// detached, the other ends up detached and the first takes its place. Neither may lie inside the
// other, since the parent links would then form a cycle.
void Expr::swap(Expr* aA, Expr* aB)
{
    if (aA == nullptr || aB == nullptr || aA == aB) {
        return;
    }
    Node* pa = aA->fParent;
    Node* pb = aB->fParent;
    // Locate both slots before changing anything.
    int indexA = -1;
    int indexB = -1;
    // Matters when both share a parent: operands [a, b] become [b, b] after the first write, and a
    // search for b made then would match two slots. With the indices 0 and 1 known beforehand the
    // second write gives [b, a].
    if (pa != nullptr && pa->isExpr()) {
        auto& ops = static_cast<Expr*>(pa)->fOperands;
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i] == aA) {
                indexA = static_cast<int>(i);
            }
        }
    }
    if (pb != nullptr && pb->isExpr()) {
        auto& ops = static_cast<Expr*>(pb)->fOperands;
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i] == aB) {
                indexB = static_cast<int>(i);
            }
        }
    }
    if (pa != nullptr) {
        if (pa->isExpr()) {
            static_cast<Expr*>(pa)->fOperands[static_cast<size_t>(indexA)] = aB;
        } else {
            static_cast<Stmt*>(pa)->fExpr = aB;
        }
    }
    if (pb != nullptr) {
        if (pb->isExpr()) {
            static_cast<Expr*>(pb)->fOperands[static_cast<size_t>(indexB)] = aA;
        } else {
            static_cast<Stmt*>(pb)->fExpr = aA;
        }
    }
    aA->fParent = pb;
    aB->fParent = pa;
    aA->cfg()->setDirty();
    aB->cfg()->setDirty();
}

// Makes a deep, detached copy in the same graph. Operands are cloned first and handed to the new
// node, which adopts them; constants and variables are shared with the original. Empty operand
// slots stay empty.
Expr* Expr::clone() const
{
    std::vector<Expr*> operands;
    for (Expr* e : fOperands) {
        operands.push_back(e ? e->clone() : nullptr);
    }
    CG_Ctx* ctx = cfg()->ctx();
    Expr* copy = nullptr;
    // The ops with a class of their own must be created as that class, so that later casts to it
    // hold.
    switch (fOp) {
    case OP_CONST:
        copy = ctx->create<ConstExpr>(cfg(), constant(), fModes);
        // The constructor takes the type from the constant; the expression may have been given
        // another one, which is restored here.
        copy->setType(fType);
        break;
    case OP_VAR:
        copy = ctx->create<VarExpr>(cfg(), var(), fType, fModes);
        break;
    case OP_DEREF:
        copy = ctx->create<DerefExpr>(cfg(), fOp, fType, fModes, operands);
        break;
    case OP_ASSIGN:
        copy = ctx->create<AssignExpr>(cfg(), fOp, fType, fModes, operands);
        break;
    case OP_NIL:
        copy = ctx->create<NilExpr>(cfg(), fOp, fType, fModes, operands);
        break;
    case OP_CALL:
        copy = ctx->create<CallExpr>(cfg(), fOp, fType, fModes, operands);
        break;
    case OP_MULTI_CALL:
        copy = ctx->create<MultiOutputCallExpr>(cfg(), fOp, fType, fModes, operands);
        break;
    default:
        copy = ctx->create<Expr>(cfg(), fOp, fType, fModes, operands);
        break;
    }
    // The constructors do not take these, so they are copied by hand. For a multi-output call aux
    // is the number of inputs, and without it the copy could not tell inputs from outputs.
    copy->fAux = fAux;
    copy->fElementwise = fElementwise;
    copy->setSourceLoc(sourceLoc());
    copy->setTag(tag());
    return copy;
}

ConstExpr::ConstExpr(Cfg* aCfg, Const* aConst, const MathModes& aModes)
    : Expr(aCfg, OP_CONST, aConst ? aConst->type() : nullptr, aModes, {})
{
    setConst(aConst);
}

VarExpr::VarExpr(Cfg* aCfg, Var* aVar, Type* aPointerType, const MathModes& aModes)
    : Expr(aCfg, OP_VAR, aPointerType, aModes, {})
{
    setVar(aVar);
}

// Gives the function only when the callee is a constant that is a function; a call through a
// computed address gives null.
Fcn* AbstractCallExpr::calleeFcn() const
{
    const ConstExpr* c = ConstExpr::cast(calleeExpr());
    return c ? Fcn::cast(c->value()) : nullptr;
}

// A multi-output call holds the callee in operand 0, then aux() inputs, then the outputs. With 6
// operands and aux 3, the inputs are operands 1 to 3, the outputs are operands 4 and 5, and
// output(1) is operand 1 + 3 + 1 = 5. An ordinary call has only inputs after the callee.
unsigned AbstractCallExpr::numInputs() const
{
    if (op() == OP_MULTI_CALL) {
        return aux();
    }
    return numOperands() > 0 ? numOperands() - 1 : 0;
}

unsigned AbstractCallExpr::numOutputs() const
{
    if (op() == OP_MULTI_CALL) {
        return numOperands() - 1 - aux();
    }
    // An ordinary call returns its one result as its own value, so the type alone decides.
    return VoidType::isa(type()) ? 0 : 1;
}

// Null for an ordinary call too, even when numOutputs is 1, because that result has no operand.
Expr* AbstractCallExpr::output(unsigned aIndex) const
{
    if (op() != OP_MULTI_CALL || aIndex >= numOutputs()) {
        return nullptr;
    }
    return operand(1 + aux() + aIndex);
}

void AbstractCallExpr::setOutput(unsigned aIndex, Expr* aExpr)
{
    CG_ASSERT(op() == OP_MULTI_CALL && aIndex < numOutputs());
    if (op() == OP_MULTI_CALL && aIndex < numOutputs()) {
        setOperand(1 + aux() + aIndex, aExpr);
    }
}

const char* opName(OP aOp)
{
    switch (aOp) {
    case OP_CONST: return "const";
    case OP_VAR: return "var";
    case OP_DEREF: return "deref";
    case OP_ASSIGN: return "=";
    case OP_CALL: return "call";
    case OP_MULTI_CALL: return "multi-output call";
    case OP_NIL: return "nil";
    case OP_ADD: return "+";
    case OP_SUB: return "-";
    case OP_MUL: return "*";
    case OP_DIV: return "/";
    case OP_MOD: return "%";
    case OP_NEG: return "unary -";
    case OP_LT: return "<";
    case OP_LE: return "<=";
    case OP_GT: return ">";
    case OP_GE: return ">=";
    case OP_EQ: return "==";
    case OP_NE: return "!=";
    case OP_LAND: return "&&";
    case OP_LOR: return "||";
    case OP_LNOT: return "!";
    case OP_BAND: return "&";
    case OP_BOR: return "|";
    case OP_BXOR: return "^";
    case OP_BNOT: return "~";
    case OP_SHL: return "<<";
    case OP_SHRA: return ">>";
    case OP_SHRL: return ">>>";
    case OP_COND: return "?:";
    case OP_COMPLEX: return "complex";
    case OP_REAL: return "real";
    case OP_IMAG: return "imag";
    case OP_CONJ: return "conj";
    case OP_RETYPE: return "retype";
    case OP_REINTERPRET: return "reinterpret";
    case OP_REINTERPRET_CONTAINER: return "reinterpret_container";
    case OP_REINTERPRET_SIGN: return "reinterpret_sign";
    case OP_MATRIX_ELEMENT: return "element";
    case OP_MATRIX_ELEMENT_REF: return "element_ref";
    case OP_ELEMENT: return "pointer_element";
    case OP_ELEMENT_REF: return "pointer_element_ref";
    case OP_MEMBER_REF: return "member_ref";
    case OP_CAST: return "cast";
    case OP_MATRIX_MULTIPLY: return "matrix *";
    case OP_TRANSPOSE: return "transpose";
    case OP_SUBMATRIX: return "submatrix";
    }
    // Reached by a value with no case above. The switch has no default, so compilers that warn
    // about unhandled enumerators can report an op that lacks a name.
    return "?";
}

// True for the ops listed here only. OP_MUL is among them, while the matrix product is a separate
// op and gives false.
bool isElementwiseOp(OP aOp)
{
    switch (aOp) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_NEG:
    case OP_CONJ:
    case OP_REINTERPRET:
    case OP_REINTERPRET_CONTAINER:
    case OP_REINTERPRET_SIGN:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

Stmt::Stmt(Cfg* aCfg, Kind aKind, unsigned aNumIn, unsigned aNumOut)
    : Node(aCfg, true), fKind(aKind), fIn(aNumIn), fOut(aNumOut)
{
    // Statements register with their graph on creation; expressions do not, and are found through
    // the statement they hang from.
    aCfg->registerStmt(this);
}

Stmt* Stmt::successor(unsigned aIndex) const
{
    Edge* e = outEdge(aIndex);
    return e ? e->target() : nullptr;
}

Stmt* Stmt::predecessor(unsigned aIndex) const
{
    Edge* e = inEdge(aIndex);
    return e ? e->source() : nullptr;
}

// Same order as setOperand: the new expression leaves its old place first, which may be inside the
// expression it replaces. Null empties the slot.
void Stmt::setExpression(Expr* aExpr)
{
    if (aExpr == fExpr) {
        return;
    }
    Expr* old = fExpr;
    if (aExpr != nullptr) {
        aExpr->detachFromParent();
        aExpr->fParent = this;
    }
    fExpr = aExpr;
    if (old != nullptr) {
        old->fParent = nullptr;
    }
    cfg()->setDirty();
}

}  // namespace CG
