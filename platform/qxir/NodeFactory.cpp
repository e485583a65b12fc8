// Node builders and the shapes of the structured regions.
#include "qxir/Assert.hpp"
#include "qxir/NodeFactory.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

NodeFactory::NodeFactory(Cfg* aCfg, TypeChecker* aTypeChecker) : fCfg(aCfg), fTypeChecker(aTypeChecker)
{
    CG_ASSERT_TEXT(aCfg != nullptr, "NodeFactory needs a graph");
}

CG_Ctx* NodeFactory::ctx() const { return fCfg->ctx(); }

TypeFactory& NodeFactory::types() const { return fCfg->ctx()->types(); }

ConstExpr* NodeFactory::constExpr(Const* aConst, const MathModes& aModes)
{
    return ctx()->create<ConstExpr>(fCfg, aConst, aModes);
}

// The cast selects the overload for constants. Without it the call would pick this function again
// and never end.
ConstExpr* NodeFactory::constExpr(Fcn* aFcn, const MathModes& aModes) { return constExpr(static_cast<Const*>(aFcn), aModes); }

// The expression stands for the variable's address, hence the pointer type; derefExpr on it reads
// the value.
VarExpr* NodeFactory::varExpr(Var* aVar, const MathModes& aModes)
{
    return ctx()->create<VarExpr>(fCfg, aVar, aVar ? types().pointerType(aVar->type()) : nullptr, aModes);
}

NilExpr* NodeFactory::nilExpr() { return ctx()->create<NilExpr>(fCfg, OP_NIL, types().voidType(), MathModes(), std::vector<Expr*>()); }

ConstExpr* NodeFactory::boolExpr(bool aValue)
{
    ScalarValue v;
    v.stored = aValue ? 1 : 0;
    return constExpr(ctx()->newNumericConst(nullptr, types().boolType(), v, ScalarValue()));
}

// The result type is what the address points to. An address that is null or not of pointer type
// still gives a node, but one without a type.
DerefExpr* NodeFactory::derefExpr(Expr* aAddress, const MathModes& aModes)
{
    PointerType* p = aAddress ? PointerType::cast(aAddress->type()) : nullptr;
    return ctx()->create<DerefExpr>(fCfg, OP_DEREF, p ? p->pointee() : nullptr, aModes, std::vector<Expr*>{aAddress});
}

// The left side is an address, not a value, and the assignment has the type it points to.
AssignExpr* NodeFactory::assignExpr(Expr* aLhs, Expr* aRhs, const MathModes& aModes)
{
    PointerType* p = aLhs ? PointerType::cast(aLhs->type()) : nullptr;
    return ctx()->create<AssignExpr>(fCfg, OP_ASSIGN, p ? p->pointee() : nullptr, aModes,
                                     std::vector<Expr*>{aLhs, aRhs});
}

Expr* NodeFactory::opExpr(OP aOp, Type* aType, const MathModes& aModes, std::vector<Expr*> aOperands)
{
    return ctx()->create<Expr>(fCfg, aOp, aType, aModes, std::move(aOperands));
}

Expr* NodeFactory::memberRefExpr(Expr* aStructAddress, unsigned aMember, const MathModes& aModes)
{
    PointerType* p = aStructAddress ? PointerType::cast(aStructAddress->type()) : nullptr;
    StructType* s = p ? StructType::cast(p->pointee()) : nullptr;
    // A member index out of range, or an address that does not point to a structure, leaves the
    // type null. The node is made all the same.
    Type* member = (s && aMember < s->numMembers()) ? types().pointerType(s->member(aMember).type) : nullptr;
    Expr* e = opExpr(OP_MEMBER_REF, member, aModes, {aStructAddress});
    // The member is recorded only here, as the single operand is the structure's address.
    e->setAux(aMember);
    return e;
}

Expr* NodeFactory::complexExpr(Expr* aRe, Expr* aIm, Type* aType, const MathModes& aModes)
{
    // Without an explicit type the complex type is built from the real part; the imaginary part is
    // not consulted.
    Type* t = aType ? aType : (aRe ? types().complexType(aRe->type()) : nullptr);
    return opExpr(OP_COMPLEX, t, aModes, {aRe, aIm});
}

Expr* NodeFactory::maybeCastExpr(Expr* aExpr, Type* aType, const MathModes& aModes)
{
    // Types are compared by pointer. When they agree the same node comes back, so the result may
    // be the argument itself and not a new parent of it.
    if (aExpr == nullptr || aExpr->type() == aType) {
        return aExpr;
    }
    return opExpr(OP_CAST, aType, aModes, {aExpr});
}

Expr* NodeFactory::matrixNumelValExpr(Expr* aMatrix, Type* aIndexType)
{
    MatrixType* m = aMatrix ? MatrixType::cast(aMatrix->type()) : nullptr;
    // No constant can be given without a known size, so callers must handle null.
    if (m == nullptr || m->isUnknownSize()) {
        return nullptr;
    }
    Type* indexType = aIndexType ? aIndexType : types().integerType(static_cast<unsigned>(ctx()->target().bitsPerInt), true);
    return constExpr(ctx()->newNumericConst(nullptr, indexType,
                                            ScalarValue{static_cast<__int128>(m->numElements()), 0.0}, ScalarValue()));
}

CallExpr* NodeFactory::callExpr(Fcn* aCallee, const std::vector<Expr*>& aInputs, const MathModes& aModes, Type* aType)
{
    Type* t = aType;
    if (t == nullptr && aCallee != nullptr) {
        // Only the first output becomes the value of the call; a function without outputs gives a
        // call of void type.
        t = aCallee->numOutputs() > 0 ? aCallee->outputType(0) : types().voidType();
    }
    return callExpr(constExpr(aCallee), aInputs, t, aModes);
}

CallExpr* NodeFactory::callExpr(Expr* aCalleeExpr, const std::vector<Expr*>& aInputs, Type* aType,
                                const MathModes& aModes)
{
    // The callee is operand 0 and the inputs follow, the layout AbstractCallExpr counts on.
    std::vector<Expr*> operands{aCalleeExpr};
    operands.insert(operands.end(), aInputs.begin(), aInputs.end());
    return ctx()->create<CallExpr>(fCfg, OP_CALL, aType, aModes, std::move(operands));
}

MultiOutputCallExpr* NodeFactory::multiOutputCallExpr(Fcn* aCallee, const std::vector<Expr*>& aInputs,
                                                      const std::vector<Expr*>& aOutputs, const MathModes& aModes)
{
    std::vector<Expr*> operands{constExpr(aCallee)};
    operands.insert(operands.end(), aInputs.begin(), aInputs.end());
    operands.insert(operands.end(), aOutputs.begin(), aOutputs.end());
    MultiOutputCallExpr* call =
        ctx()->create<MultiOutputCallExpr>(fCfg, OP_MULTI_CALL, types().voidType(), aModes, std::move(operands));
    // Marks where the inputs end. Two inputs and one output make 4 operands with aux 2, from which
    // numOutputs gets 4 - 1 - 2 = 1.
    call->setAux(static_cast<unsigned>(aInputs.size()));
    return call;
}

ExprStmt* NodeFactory::exprStmt(Expr* aExpr) { return ctx()->create<ExprStmt>(fCfg, aExpr); }

CommentStmt* NodeFactory::commentStmt(const char* aText) { return ctx()->create<CommentStmt>(fCfg, ctx()->intern(aText)); }

Region* NodeFactory::basicBlockRegion() { return ctx()->create<BasicBlockRegion>(fCfg); }

namespace {

// A null region is accepted and means an empty body. A region can be built into a structure only
// once, because its statements would otherwise be wired to two places.
bool usable(Region* aRegion, Cfg* aCfg)
{
    bool ok = aRegion == nullptr || (!aRegion->isUsedUp() && aRegion->cfg() == aCfg);
    CG_ASSERT_TEXT(ok, "region is used up or of another graph");
    return ok;
}

}  // namespace

Region* NodeFactory::ifRegion(Expr* aCondition, Region* aThen, Region* aElse)
{
    // Tested before any node is made, so a refused call changes no edges. The same region for both
    // branches has to be caught here, since neither use has marked it yet.
    if (!usable(aThen, fCfg) || !usable(aElse, fCfg) || (aThen != nullptr && aThen == aElse)) {
        return nullptr;
    }
    IfStmt* test = ctx()->create<IfStmt>(fCfg, aCondition, IfStmt::BRANCH);
    MergeStmt* join = ctx()->create<MergeStmt>(fCfg, MergeStmt::JOIN, 2);
    std::vector<Stmt*> stmts{test};
    // Connects one out-port of the test to one in-port of the join, either directly or through the
    // branch.
    auto branch = [&](Region* aBranch, unsigned aOutPort, unsigned aJoinPort) {
        if (aBranch == nullptr || aBranch->isEmpty()) {
            Edge* e = ctx()->create<Edge>(test, aOutPort, join, aJoinPort);
            test->fOut[aOutPort] = e;
            join->fIn[aJoinPort] = e;
        } else {
            Edge* in = ctx()->create<Edge>(test, aOutPort, aBranch->entryStmt(), 0);
            // An edge is entered at both ends, because successor reads the out-edges and
            // predecessor the in-edges.
            test->fOut[aOutPort] = in;
            aBranch->entryStmt()->fIn[0] = in;
            // Leaves by the exit port the branch reports, which need not be 0: a for loop exits
            // through port 1.
            Edge* out = ctx()->create<Edge>(aBranch->exitStmt(), aBranch->exitPort(), join, aJoinPort);
            aBranch->exitStmt()->fOut[aBranch->exitPort()] = out;
            join->fIn[aJoinPort] = out;
            stmts.insert(stmts.end(), aBranch->statements().begin(), aBranch->statements().end());
        }
        if (aBranch != nullptr) {
            // An empty region counts as used up too, so nothing can be appended to it afterwards
            // in vain.
            aBranch->fUsedUp = true;
        }
    };
    // The join's in-edge 0 comes from the false side, in-edge 1 from the true side.
    branch(aThen, 1, 1);
    branch(aElse, 0, 0);
    stmts.push_back(join);
    Region* r = ctx()->create<IfRegion>(fCfg);
    // The fragment starts at the test and ends at out-port 0 of the join. The test's in-edge 0 and
    // that port stay open for whatever comes before and after.
    r->setFragment(test, join, 0, stmts);
    return r;
}

// Control runs from the head to the test, then through port 1 into the body and back to the head.
// The test is reached before the body, so the body may run zero times.
Region* NodeFactory::whileRegion(Expr* aCondition, Region* aBody)
{
    if (!usable(aBody, fCfg)) {
        return nullptr;
    }
    // In-edge 0 is left open for the way into the loop; in-edge 1 takes the way back from the
    // body.
    MergeStmt* head = ctx()->create<MergeStmt>(fCfg, MergeStmt::WHILE_HEAD, 2);
    IfStmt* test = ctx()->create<IfStmt>(fCfg, aCondition, IfStmt::WHILE_TEST);
    Edge* toTest = ctx()->create<Edge>(head, 0, test, 0);
    head->fOut[0] = toTest;
    test->fIn[0] = toTest;
    std::vector<Stmt*> stmts{head, test};
    if (aBody == nullptr || aBody->isEmpty()) {
        // With no body the true side of the test leads straight back to the head.
        Edge* back = ctx()->create<Edge>(test, 1, head, 1);
        test->fOut[1] = back;
        head->fIn[1] = back;
    } else {
        Edge* in = ctx()->create<Edge>(test, 1, aBody->entryStmt(), 0);
        test->fOut[1] = in;
        aBody->entryStmt()->fIn[0] = in;
        Edge* back = ctx()->create<Edge>(aBody->exitStmt(), aBody->exitPort(), head, 1);
        aBody->exitStmt()->fOut[aBody->exitPort()] = back;
        head->fIn[1] = back;
        stmts.insert(stmts.end(), aBody->statements().begin(), aBody->statements().end());
    }
    if (aBody != nullptr) {
        aBody->fUsedUp = true;
    }
    Region* r = ctx()->create<WhileRegion>(fCfg);
    // The exit is port 0 of the test, its false side, so the loop needs no join of its own.
    r->setFragment(head, test, 0, stmts);
    return r;
}

// The head leads into the body and the body into the test, so the body runs once before the
// condition is first evaluated.
Region* NodeFactory::doWhileRegion(Region* aBody, Expr* aCondition)
{
    if (!usable(aBody, fCfg)) {
        return nullptr;
    }
    MergeStmt* head = ctx()->create<MergeStmt>(fCfg, MergeStmt::DO_WHILE_HEAD, 2);
    IfStmt* test = ctx()->create<IfStmt>(fCfg, aCondition, IfStmt::DO_WHILE_TEST);
    std::vector<Stmt*> stmts{head};
    if (aBody == nullptr || aBody->isEmpty()) {
        Edge* e = ctx()->create<Edge>(head, 0, test, 0);
        head->fOut[0] = e;
        test->fIn[0] = e;
    } else {
        Edge* in = ctx()->create<Edge>(head, 0, aBody->entryStmt(), 0);
        head->fOut[0] = in;
        aBody->entryStmt()->fIn[0] = in;
        Edge* out = ctx()->create<Edge>(aBody->exitStmt(), aBody->exitPort(), test, 0);
        aBody->exitStmt()->fOut[aBody->exitPort()] = out;
        test->fIn[0] = out;
        stmts.insert(stmts.end(), aBody->statements().begin(), aBody->statements().end());
    }
    if (aBody != nullptr) {
        aBody->fUsedUp = true;
    }
    // The true side repeats the loop. This edge is the same with or without a body, so it is made
    // outside the branches above.
    Edge* back = ctx()->create<Edge>(test, 1, head, 1);
    test->fOut[1] = back;
    head->fIn[1] = back;
    // Added after the body, so the list follows the order of execution; whileRegion puts its test
    // before the body.
    stmts.push_back(test);
    Region* r = ctx()->create<DoWhileRegion>(fCfg);
    r->setFragment(head, test, 0, stmts);
    return r;
}

// One statement serves as head and test. Its in-edge 0 is the way in and in-edge 1 the way back;
// out-port 0 leads to the body and out-port 1 leaves the loop.
Region* NodeFactory::forLoopRegion(Var* aIndex, Expr* aLast, Region* aBody)
{
    if (!usable(aBody, fCfg)) {
        return nullptr;
    }
    ForEntryStmt* loop = ctx()->create<ForEntryStmt>(fCfg, aIndex, aLast);
    std::vector<Stmt*> stmts{loop};
    if (aBody == nullptr || aBody->isEmpty()) {
        // An empty body makes the statement its own successor, through an edge from its port 0 to
        // its in-edge 1.
        Edge* back = ctx()->create<Edge>(loop, 0, loop, 1);
        loop->fOut[0] = back;
        loop->fIn[1] = back;
    } else {
        Edge* in = ctx()->create<Edge>(loop, 0, aBody->entryStmt(), 0);
        loop->fOut[0] = in;
        aBody->entryStmt()->fIn[0] = in;
        Edge* back = ctx()->create<Edge>(aBody->exitStmt(), aBody->exitPort(), loop, 1);
        aBody->exitStmt()->fOut[aBody->exitPort()] = back;
        loop->fIn[1] = back;
        stmts.insert(stmts.end(), aBody->statements().begin(), aBody->statements().end());
    }
    if (aBody != nullptr) {
        aBody->fUsedUp = true;
    }
    Region* r = ctx()->create<ForLoopRegion>(fCfg);
    // Entry and exit are the same statement, and the exit port is 1, unlike the other structured
    // regions, which leave through port 0.
    r->setFragment(loop, loop, 1, stmts);
    return r;
}

}  // namespace CG
