// Expressions. Every expression has a result type and math modes; an arithmetic node computes
// the exact result of its operands and quantises it to its type with its own modes. Variables
// are read through DerefExpr(VarExpr(v)): a VarExpr is the address of its variable.
#pragma once

#include <vector>

#include "qxir/MathModes.hpp"
#include "qxir/Node.hpp"
#include "qxir/PtrList.hpp"

namespace CG {

class Type;
class Var;
class Const;
class Fcn;
class Stmt;

// Operation codes.
enum OP : int {
    OP_CONST = 1001,
    OP_VAR = 1002,
    OP_DEREF = 1003,
    OP_ASSIGN = 1004,
    OP_CALL = 1005,
    OP_MULTI_CALL = 1006,
    OP_NIL = 1007,

    OP_ADD = 1010,
    OP_SUB = 1011,
    OP_MUL = 1012,
    OP_DIV = 1013,
    OP_MOD = 1014,
    OP_NEG = 1015,

    OP_LT = 1020,
    OP_LE = 1021,
    OP_GT = 1022,
    OP_GE = 1023,
    OP_EQ = 1024,
    OP_NE = 1025,

    OP_LAND = 1030,
    OP_LOR = 1031,
    OP_LNOT = 1032,

    OP_BAND = 1040,
    OP_BOR = 1041,
    OP_BXOR = 1042,
    OP_BNOT = 1043,
    OP_SHL = 1044,
    OP_SHRA = 1045,
    OP_SHRL = 1046,

    OP_COND = 1050,

    OP_COMPLEX = 1055,
    OP_REAL = 1056,
    OP_IMAG = 1057,
    OP_CONJ = 1058,

    // Another type without arithmetic: the same stored integer, read in the new type.
    OP_RETYPE = 1066,

    // Same stored integer, new scaling; word lengths equal.
    OP_REINTERPRET = 1070,
    // Same stored integer sign- or zero-extended (by the source's signedness) or truncated to
    // the new word length.
    OP_REINTERPRET_CONTAINER = 1071,
    // The stored bits read with the other signedness; word lengths equal.
    OP_REINTERPRET_SIGN = 1072,

    // Value of element i (linear, column-major) of a matrix value.
    OP_MATRIX_ELEMENT = 1075,
    // Address of element i of the matrix that a pointer points to.
    OP_MATRIX_ELEMENT_REF = 1076,
    // Value at p[i] (p a pointer; to a matrix: its element i).
    OP_ELEMENT = 1077,
    // Address p + i (to a matrix: of its element i).
    OP_ELEMENT_REF = 1078,
    // Address of a member of the structure that a pointer points to.
    OP_MEMBER_REF = 1079,

    // Value conversion with the node's rounding and overflow modes.
    OP_CAST = 1088,

    // The matrix product a * b (a vector of one dimension is a column). Fixed-point elements:
    // every product exact, the sum exact, quantised once into the result's element type with the
    // node's modes. Floating-point elements: each product and each partial sum rounded in the
    // result's element type, k = 0, 1, ... in order, as a C loop over the inner index computes.
    OP_MATRIX_MULTIPLY = 1090,
    // The transposed matrix (a vector of one dimension becomes a row).
    OP_TRANSPOSE = 1091,
    // The elements of a matrix value from element i on (linear, column-major): a matrix of
    // unknown size of the same element type, a read-only view of a sub-table.
    OP_SUBMATRIX = 1092
};

// Operations that apply element by element when their result is a matrix: their matrix
// operands have the result's dimensions, their scalar operands go with every element.
bool isElementwiseOp(OP aOp);

const char* opName(OP aOp);

class Expr;

// The operand slots of an expression.
using OperandList = PtrList<Expr>;

class Expr : public Node {
public:
    OP op() const { return fOp; }
    Type* type() const { return fType; }
    void setType(Type* aType) { fType = aType; }
    const MathModes& mathModes() const { return fModes; }
    void setMathModes(const MathModes& aModes) { fModes = aModes; }

    // The expression or statement that holds this one; null when detached.
    Node* parent() const { return fParent; }
    Expr* parentExpr() const;
    // The statement at the top of the expression's tree; null when the tree is detached.
    Stmt* root() const;
    // The root statement is part of its graph.
    bool isAttached() const;

    unsigned numOperands() const { return static_cast<unsigned>(fOperands.size()); }
    Expr* operand(unsigned aIndex) const { return aIndex < fOperands.size() ? fOperands[aIndex] : nullptr; }
    // Puts aExpr into operand slot aIndex. An expression that has a parent is moved (its old slot
    // becomes empty); the expression it replaces is detached.
    void setOperand(unsigned aIndex, Expr* aExpr);

    // A deep copy, detached, in the same graph.
    Expr* clone() const;
    // Exchanges the places of two expressions in their trees: b takes a's place and a b's; an
    // expression without a place leaves the other detached.
    static void swap(Expr* aA, Expr* aB);

    // Payload of leaves: the variable of a VarExpr, the constant of a ConstExpr.
    Var* var() const { return fOp == OP_VAR ? static_cast<Var*>(fLeaf) : nullptr; }
    Const* constant() const { return fOp == OP_CONST ? static_cast<Const*>(fLeaf) : nullptr; }
    // Member index of OP_MEMBER_REF; input count of OP_MULTI_CALL.
    unsigned aux() const { return fAux; }

    Expr(Cfg* aCfg, OP aOp, Type* aType, const MathModes& aModes, std::vector<Expr*> aOperands);

protected:
    void setVar(Var* aVar) { fLeaf = aVar; }
    void setConst(Const* aConst) { fLeaf = aConst; }
    void setAux(unsigned aAux) { fAux = aAux; }
    void insertOperand(unsigned aIndex, Expr* aExpr);

private:
    friend class Stmt;
    friend class NodeFactory;
    friend class NodeCloner;
    void detachFromParent();
    void replaceChild(Expr* aOld, Expr* aNew);

    // Small fields first (they fill the node's tail), then the pointers.
    OP fOp;
    unsigned fAux = 0;
    MathModes fModes;
    bool fElementwise = false;
    Type* fType;
    Node* fParent = nullptr;
    OperandList fOperands;
    // The variable of a VarExpr or the constant of a ConstExpr (the operation tells which).
    void* fLeaf = nullptr;
    friend class AbstractCallExpr;
};

#define CG_EXPR_CASTS(aClass, aTest)                                                       \
    static bool isa(const Node* aNode)                                                     \
    {                                                                                      \
        if (aNode == nullptr || !aNode->isExpr()) return false;                            \
        const Expr* e = static_cast<const Expr*>(aNode);                                   \
        return (aTest);                                                                    \
    }                                                                                      \
    static aClass* cast(Node* aNode) { return isa(aNode) ? static_cast<aClass*>(aNode) : nullptr; } \
    static const aClass* cast(const Node* aNode) { return isa(aNode) ? static_cast<const aClass*>(aNode) : nullptr; }

class ConstExpr : public Expr {
public:
    CG_EXPR_CASTS(ConstExpr, e->op() == OP_CONST)
    Const* value() const { return constant(); }
    ConstExpr(Cfg* aCfg, Const* aConst, const MathModes& aModes);
};

class VarExpr : public Expr {
public:
    CG_EXPR_CASTS(VarExpr, e->op() == OP_VAR)
    VarExpr(Cfg* aCfg, Var* aVar, Type* aPointerType, const MathModes& aModes);
};

class DerefExpr : public Expr {
public:
    using Expr::Expr;
    CG_EXPR_CASTS(DerefExpr, e->op() == OP_DEREF)
    Expr* expr() const { return operand(0); }
};

class AssignExpr : public Expr {
public:
    using Expr::Expr;
    CG_EXPR_CASTS(AssignExpr, e->op() == OP_ASSIGN)
    Expr* lhs() const { return operand(0); }
    Expr* rhs() const { return operand(1); }
};

class NilExpr : public Expr {
public:
    using Expr::Expr;
    CG_EXPR_CASTS(NilExpr, e->op() == OP_NIL)
};

// Calls: operand 0 is the callee (a ConstExpr of a function), then the inputs; a multi-output
// call then has its outputs, addresses that the callee's outputs are written through.
class AbstractCallExpr : public Expr {
public:
    using Expr::Expr;
    CG_EXPR_CASTS(AbstractCallExpr, e->op() == OP_CALL || e->op() == OP_MULTI_CALL)

    Expr* calleeExpr() const { return operand(0); }
    // The called function; null when the callee expression is not a function constant.
    Fcn* calleeFcn() const;
    void setCallee(Expr* aCalleeExpr) { setOperand(0, aCalleeExpr); }

    unsigned numInputs() const;
    Expr* input(unsigned aIndex) const { return aIndex < numInputs() ? operand(1 + aIndex) : nullptr; }
    void setInput(unsigned aIndex, Expr* aExpr) { setOperand(1 + aIndex, aExpr); }
    // Multi-output calls: the number of output expressions; single-output calls: 1 when the
    // call has a value, else 0 (they have no output expressions).
    unsigned numOutputs() const;
    Expr* output(unsigned aIndex) const;
    void setOutput(unsigned aIndex, Expr* aExpr);

    // The call applies its callee element by element over matrix arguments.
    bool isElementwise() const { return fElementwise; }
    void setElementwise(bool aOn) { fElementwise = aOn; }
};

class CallExpr : public AbstractCallExpr {
public:
    using AbstractCallExpr::AbstractCallExpr;
    CG_EXPR_CASTS(CallExpr, e->op() == OP_CALL)
};

class MultiOutputCallExpr : public AbstractCallExpr {
public:
    using AbstractCallExpr::AbstractCallExpr;
    CG_EXPR_CASTS(MultiOutputCallExpr, e->op() == OP_MULTI_CALL)
};

#undef CG_EXPR_CASTS

}  // namespace CG
