// Type rules per operation.
#include "qxir/TypeChecker.hpp"

#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"

namespace CG {

namespace {

bool isNumericOrComplex(const Type* aType) { return NumericType::isa(aType) || ComplexType::isa(aType); }

bool isBitsType(const Type* aType)
{
    return (FixptType::isa(aType) && !FixptType::cast(aType)->isScaledDouble()) || BoolType::isa(aType);
}

// A type whose values (the parts of complex ones) are stored integers.
bool hasStoredIntegers(const Type* aType)
{
    const ComplexType* c = ComplexType::cast(aType);
    const Type* scalar = c ? c->baseType() : aType;
    return isBitsType(scalar) || EnumType::isa(scalar);
}

// A complex operand gives a complex result (types of elements for an element-wise operation).
template <typename OperandType>
bool complexFits(const Expr* aExpr, const Type* aResult, OperandType aOperandType)
{
    if (ComplexType::isa(aResult)) {
        return true;
    }
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        if (ComplexType::isa(aOperandType(i))) {
            return false;
        }
    }
    return true;
}

// Rows and columns of a matrix product's operand: a scalar is 1 x 1, a vector of one
// dimension a column. False for matrices of unknown size or more than two dimensions.
bool productShape(const Type* aType, size_t& aRows, size_t& aCols)
{
    const MatrixType* m = MatrixType::cast(aType);
    if (m == nullptr) {
        aRows = aCols = 1;
        return isNumericOrComplex(aType) && !BoolType::isa(aType);
    }
    aRows = m->dimensionSize(0);
    aCols = m->numDimensions() == 2 ? m->dimensionSize(1) : 1;
    return !m->isUnknownSize() && m->numDimensions() >= 1 && m->numDimensions() <= 2 &&
           isNumericOrComplex(m->elementType()) && !BoolType::isa(m->elementType());
}

Type* elementOrSelf(Type* aType)
{
    const MatrixType* m = MatrixType::cast(aType);
    return m ? m->elementType() : aType;
}

bool matrixProductFits(const Expr* aExpr)
{
    size_t ar = 0, ac = 0, br = 0, bc = 0, yr = 0, yc = 0;
    if (aExpr->numOperands() != 2 || !productShape(aExpr->operand(0)->type(), ar, ac) ||
        !productShape(aExpr->operand(1)->type(), br, bc) || !productShape(aExpr->type(), yr, yc) || ac != br) {
        return false;
    }
    const MatrixType* y = MatrixType::cast(aExpr->type());
    bool shapeFits = y == nullptr ? ar == 1 && bc == 1 : yr == ar && yc == bc && (y->numDimensions() == 2 || bc == 1);
    bool anyComplex = ComplexType::isa(elementOrSelf(aExpr->operand(0)->type())) ||
                      ComplexType::isa(elementOrSelf(aExpr->operand(1)->type()));
    return shapeFits && (!anyComplex || ComplexType::isa(elementOrSelf(aExpr->type())));
}

bool transposeFits(const Expr* aExpr)
{
    const MatrixType* from = aExpr->numOperands() == 1 ? MatrixType::cast(aExpr->operand(0)->type()) : nullptr;
    const MatrixType* to = MatrixType::cast(aExpr->type());
    if (from == nullptr || to == nullptr || from->isUnknownSize() || from->numDimensions() > 2 ||
        to->numDimensions() != 2 || from->elementType() != to->elementType()) {
        return false;
    }
    size_t rows = from->dimensionSize(0);
    size_t cols = from->numDimensions() == 2 ? from->dimensionSize(1) : 1;
    return to->dimensionSize(0) == cols && to->dimensionSize(1) == rows;
}

bool looselyEqual(const Type* aA, const Type* aB)
{
    return aA != nullptr && aA->equals(aB, Type::IGNORE_ENUMS, Type::IGNORE_SCOPES, Type::IGNORE_NAMES);
}

std::string typeText(const Type* aType) { return aType ? aType->name() : "no type"; }

std::string operandTypes(const Expr* aExpr)
{
    std::string text;
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        text += (i ? ", " : "") + typeText(aExpr->operand(i) ? aExpr->operand(i)->type() : nullptr);
    }
    return text;
}

std::string misfit(const Expr* aExpr)
{
    return std::string("operand types (") + operandTypes(aExpr) + ") and result type " + typeText(aExpr->type()) +
           " do not fit " + opName(aExpr->op());
}

// The element type a pointer reaches: a matrix's element, else the pointee.
Type* elementBehind(const PointerType* aPointer)
{
    MatrixType* m = MatrixType::cast(aPointer->pointee());
    return m ? m->elementType() : aPointer->pointee();
}

}  // namespace

CoreDomainTypeChecker::CoreDomainTypeChecker(CG_Ctx* aCtx, TypeFactory* /*aTypeFactory*/) : fCtx(aCtx) {}

bool CoreDomainTypeChecker::isIntegerLike(const Type* aType)
{
    const FixptType* f = FixptType::cast(aType);
    return (f != nullptr && !f->isScaledDouble() && f->fixedExponent() == 0 &&
            f->getDtprop().isUnitSlopeAdjustmentFactorZeroBias()) ||
           BoolType::isa(aType) || EnumType::isa(aType);
}

bool CoreDomainTypeChecker::argumentFits(const Type* aFormal, const Type* aActual)
{
    if (aFormal == nullptr || aActual == nullptr) {
        return false;
    }
    if (looselyEqual(aFormal, aActual)) {
        return true;
    }
    const MatrixType* fm = MatrixType::cast(aFormal);
    const MatrixType* am = MatrixType::cast(aActual);
    if (fm != nullptr && am != nullptr && fm->isUnknownSize()) {
        return looselyEqual(fm->elementType(), am->elementType());
    }
    const PointerType* fp = PointerType::cast(aFormal);
    const PointerType* ap = PointerType::cast(aActual);
    if (fp != nullptr && ap != nullptr) {
        return argumentFits(fp->pointee(), ap->pointee());
    }
    return false;
}

bool CoreDomainTypeChecker::elementsFit(const Type* aFormal, const Type* aActual)
{
    const StaticMatrixType* m = StaticMatrixType::cast(aActual);
    return m != nullptr && !m->isUnknownSize() && !MatrixType::isa(aFormal) && !PointerType::isa(aFormal) &&
           argumentFits(aFormal, m->elementType());
}

bool CoreDomainTypeChecker::isElementwiseApplication(const AbstractCallExpr* aCall)
{
    const Fcn* callee = aCall->calleeFcn();
    if (aCall->op() != OP_CALL || callee == nullptr || callee->numOutputs() != 1) {
        return false;
    }
    for (unsigned i = 0; i < callee->numInputs() && i < aCall->numInputs(); ++i) {
        if (!argumentFits(callee->inputType(i), aCall->input(i)->type()) &&
            elementsFit(callee->inputType(i), aCall->input(i)->type())) {
            return true;
        }
    }
    return false;
}

std::string CoreDomainTypeChecker::check(const Expr* aExpr) const
{
    if (aExpr == nullptr) {
        return "a missing expression";
    }
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        if (aExpr->operand(i) == nullptr) {
            return "operand " + std::to_string(i) + " of " + opName(aExpr->op()) + " is missing";
        }
    }
    const Type* t = aExpr->type();
    if (t == nullptr) {
        return std::string("the ") + opName(aExpr->op()) + " has no result type";
    }
    // An element-wise operation: matrix operands of the result's dimensions, the rules of the
    // operation on the elements.
    const MatrixType* elementwise = isElementwiseOp(aExpr->op()) ? MatrixType::cast(t) : nullptr;
    if (elementwise != nullptr) {
        if (elementwise->isUnknownSize()) {
            return misfit(aExpr);
        }
        for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
            const MatrixType* m = MatrixType::cast(aExpr->operand(i)->type());
            if (m != nullptr && (m->isUnknownSize() || m->dimensions() != elementwise->dimensions())) {
                return misfit(aExpr);
            }
        }
        t = elementwise->elementType();
    }
    auto operandType = [aExpr, elementwise](unsigned aIndex) -> Type* {
        Type* type = aExpr->operand(aIndex)->type();
        return elementwise != nullptr ? elementOrSelf(type) : type;
    };
    auto complexFitsHere = [&]() { return complexFits(aExpr, t, operandType); };
    auto count = [aExpr](unsigned aExpected) { return aExpr->numOperands() == aExpected; };
    bool ok = true;
    switch (aExpr->op()) {
    case OP_CONST:
        ok = aExpr->constant() != nullptr && (aExpr->constant()->type() == t || Fcn::isa(aExpr->constant()));
        break;
    case OP_VAR:
        ok = aExpr->var() != nullptr && PointerType::isa(t) && PointerType::cast(t)->pointee() == aExpr->var()->type();
        break;
    case OP_DEREF:
        ok = count(1) && PointerType::isa(operandType(0)) && PointerType::cast(operandType(0))->pointee() == t;
        break;
    case OP_ASSIGN:
        ok = count(2) && PointerType::isa(operandType(0)) &&
             looselyEqual(PointerType::cast(operandType(0))->pointee(), operandType(1)) && looselyEqual(t, operandType(1));
        break;
    case OP_NIL:
        ok = count(0) && VoidType::isa(t);
        break;
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
        ok = count(2) && isNumericOrComplex(operandType(0)) && isNumericOrComplex(operandType(1)) &&
             isNumericOrComplex(t) && !BoolType::isa(t) && complexFitsHere();
        break;
    case OP_MOD:
        ok = count(2) && NumericType::isa(operandType(0)) && NumericType::isa(operandType(1)) && NumericType::isa(t);
        break;
    case OP_NEG:
        ok = count(1) && isNumericOrComplex(operandType(0)) && isNumericOrComplex(t) && !BoolType::isa(t) &&
             complexFitsHere();
        break;
    case OP_LT:
    case OP_LE:
    case OP_GT:
    case OP_GE:
        ok = count(2) && (NumericType::isa(operandType(0)) || EnumType::isa(operandType(0))) &&
             (NumericType::isa(operandType(1)) || EnumType::isa(operandType(1))) && BoolType::isa(t);
        break;
    case OP_EQ:
    case OP_NE: {
        auto comparable = [](const Type* aType) {
            return isNumericOrComplex(aType) || EnumType::isa(aType) || PointerType::isa(aType);
        };
        ok = count(2) && comparable(operandType(0)) && comparable(operandType(1)) && BoolType::isa(t);
        // Pointers compare with pointers to the same type only.
        if (ok && (PointerType::isa(operandType(0)) || PointerType::isa(operandType(1)))) {
            ok = argumentFits(operandType(0), operandType(1)) || argumentFits(operandType(1), operandType(0));
        }
        break;
    }
    case OP_LAND:
    case OP_LOR:
        ok = count(2) && NumericType::isa(operandType(0)) && NumericType::isa(operandType(1)) && BoolType::isa(t);
        break;
    case OP_LNOT:
        ok = count(1) && NumericType::isa(operandType(0)) && BoolType::isa(t);
        break;
    case OP_BAND:
    case OP_BOR:
    case OP_BXOR:
        ok = count(2) && isBitsType(operandType(0)) && isBitsType(operandType(1)) && isBitsType(t);
        break;
    case OP_BNOT:
        ok = count(1) && isBitsType(operandType(0)) && isBitsType(t);
        break;
    case OP_SHL:
    case OP_SHRA:
    case OP_SHRL:
        ok = count(2) && isBitsType(operandType(0)) && isIntegerLike(operandType(1)) && isBitsType(t);
        break;
    case OP_COND:
        ok = count(3) && NumericType::isa(operandType(0)) && looselyEqual(t, operandType(1)) &&
             looselyEqual(t, operandType(2));
        break;
    case OP_COMPLEX:
        ok = count(2) && NumericType::isa(operandType(0)) && NumericType::isa(operandType(1)) && ComplexType::isa(t);
        break;
    case OP_REAL:
    case OP_IMAG:
        ok = count(1) && isNumericOrComplex(operandType(0)) && NumericType::isa(t);
        break;
    case OP_CONJ:
        ok = count(1) && ComplexType::isa(operandType(0)) && ComplexType::isa(t);
        break;
    case OP_RETYPE:
        ok = count(1) && isNumericOrComplex(operandType(0)) && isNumericOrComplex(t) &&
             hasStoredIntegers(operandType(0)) && hasStoredIntegers(t) &&
             ComplexType::isa(operandType(0)) == ComplexType::isa(t);
        break;
    case OP_REINTERPRET:
    case OP_REINTERPRET_SIGN: {
        const FixptType* from = FixptType::cast(operandType(0));
        const FixptType* to = FixptType::cast(t);
        ok = count(1) && isBitsType(from) && isBitsType(to) && from->wordLength() == to->wordLength() &&
             (aExpr->op() == OP_REINTERPRET || from->isSigned() != to->isSigned());
        break;
    }
    case OP_REINTERPRET_CONTAINER:
        ok = count(1) && FixptType::isa(operandType(0)) && isBitsType(operandType(0)) && FixptType::isa(t) &&
             isBitsType(t);
        break;
    case OP_CAST: {
        auto castable = [](const Type* aType) {
            return isNumericOrComplex(aType) || EnumType::isa(aType) || MatrixType::isa(aType);
        };
        ok = count(1) && castable(operandType(0)) && castable(t) &&
             (MatrixType::isa(operandType(0)) == MatrixType::isa(t));
        if (ok && MatrixType::isa(t)) {
            ok = MatrixType::cast(t)->numElements() == MatrixType::cast(operandType(0))->numElements();
        }
        break;
    }
    case OP_MATRIX_ELEMENT:
        ok = count(2) && MatrixType::isa(operandType(0)) && isIntegerLike(operandType(1)) &&
             MatrixType::cast(operandType(0))->elementType() == t;
        break;
    case OP_MATRIX_ELEMENT_REF: {
        const PointerType* p = PointerType::cast(operandType(0));
        const MatrixType* m = p ? MatrixType::cast(p->pointee()) : nullptr;
        ok = count(2) && m != nullptr && isIntegerLike(operandType(1)) && PointerType::isa(t) &&
             PointerType::cast(t)->pointee() == m->elementType();
        break;
    }
    case OP_ELEMENT: {
        const PointerType* p = PointerType::cast(operandType(0));
        ok = count(2) && p != nullptr && isIntegerLike(operandType(1)) && elementBehind(p) == t;
        break;
    }
    case OP_ELEMENT_REF: {
        const PointerType* p = PointerType::cast(operandType(0));
        ok = count(2) && p != nullptr && isIntegerLike(operandType(1)) && PointerType::isa(t) &&
             PointerType::cast(t)->pointee() == elementBehind(p);
        break;
    }
    case OP_MEMBER_REF: {
        const PointerType* p = PointerType::cast(operandType(0));
        const StructType* s = p ? StructType::cast(p->pointee()) : nullptr;
        ok = count(1) && s != nullptr && aExpr->aux() < s->numMembers() && PointerType::isa(t) &&
             PointerType::cast(t)->pointee() == s->member(aExpr->aux()).type;
        break;
    }
    case OP_MATRIX_MULTIPLY:
        ok = matrixProductFits(aExpr);
        break;
    case OP_TRANSPOSE:
        ok = transposeFits(aExpr);
        break;
    case OP_SUBMATRIX: {
        const MatrixType* from = MatrixType::cast(operandType(0));
        const MatrixType* to = MatrixType::cast(t);
        ok = count(2) && from != nullptr && to != nullptr && to->isUnknownSize() && isIntegerLike(operandType(1)) &&
             to->elementType() == from->elementType();
        break;
    }
    case OP_CALL:
    case OP_MULTI_CALL: {
        const AbstractCallExpr* call = AbstractCallExpr::cast(aExpr);
        const Fcn* callee = call->calleeFcn();
        if (callee == nullptr) {
            return "the callee of a call is not a function";
        }
        if (callee->isDestroyed()) {
            return std::string("a call of the destroyed function ") + (callee->name() ? callee->name() : "?");
        }
        if (call->numInputs() != callee->numInputs() && !callee->isVariadic()) {
            return std::string("a call of ") + callee->name() + " with " + std::to_string(call->numInputs()) +
                   " inputs where it takes " + std::to_string(callee->numInputs());
        }
        bool elementwise = isElementwiseApplication(call);
        const StaticMatrixType* size = elementwise ? StaticMatrixType::cast(t) : nullptr;
        if (elementwise && (size == nullptr || !elementsFit(callee->outputType(0), t))) {
            return std::string("an element-wise call of ") + callee->name() + " whose result " + typeText(t) +
                   " is not a matrix of " + typeText(callee->outputType(0));
        }
        for (unsigned i = 0; i < callee->numInputs() && i < call->numInputs(); ++i) {
            const Type* actual = call->input(i)->type();
            if (argumentFits(callee->inputType(i), actual)) {
                continue;
            }
            if (elementwise && elementsFit(callee->inputType(i), actual)) {
                if (StaticMatrixType::cast(actual)->dimensions() != size->dimensions()) {
                    return std::string("input ") + std::to_string(i) + " of an element-wise call of " + callee->name() +
                           " has type " + typeText(actual) + " where the result is " + typeText(t);
                }
                continue;
            }
            return std::string("input ") + std::to_string(i) + " of a call of " + callee->name() + " has type " +
                   typeText(actual) + " where " + typeText(callee->inputType(i)) + " is expected";
        }
        if (elementwise) {
            ok = true;
        } else if (aExpr->op() == OP_CALL) {
            ok = callee->numOutputs() == 0 ? VoidType::isa(t) : argumentFits(t, callee->outputType(0));
        } else {
            ok = VoidType::isa(t) && call->numOutputs() == callee->numOutputs();
            for (unsigned j = 0; ok && j < call->numOutputs(); ++j) {
                const PointerType* p = PointerType::cast(call->output(j)->type());
                ok = p != nullptr && argumentFits(p->pointee(), callee->outputType(j));
            }
        }
        break;
    }
    }
    return ok ? std::string() : misfit(aExpr);
}

}  // namespace CG
