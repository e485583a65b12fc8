// The squared-magnitude, product and scalar-division coders.
#include "math/cg_arithmetic.hpp"

#include <limits>

#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

// Builds the bodies that replace squared-magnitude, product and scalar-division calls. configure()
// has to run first: it settles the operation type T, taking it from the output when the base class
// left none, and the later steps read it. checkCall() then refuses operand types and shapes that
// the builders do not handle, and buildBodyR() forms the operation in T and casts the result to
// the output's type. Both divisions share buildQuotientR() and differ in which input they pass as
// the numerator.
bool isNumber(const CG::Type* aType)
{
    return (CG::NumericType::isa(aType) && !CG::BoolType::isa(aType)) || CG::ComplexType::isa(aType);
}

// Numbers and static matrices of numbers.
bool checkNumberOperands(CG::Fcn* aCallee, std::string& aWhat)
{
    // A matrix of unknown size does not fit, since productType() computes with fixed dimensions
    // and builds static matrix types from them.
    auto fits = [](CG::Type* aType) {
        const CG::MatrixType* m = CG::MatrixType::cast(aType);
        return m ? !m->isUnknownSize() && isNumber(m->elementType()) : isNumber(aType);
    };
    for (unsigned i = 0; i < aCallee->numInputs(); ++i) {
        if (!fits(aCallee->inputType(i))) {
            aWhat = "input " + std::to_string(i) + " has type " + aCallee->inputType(i)->name() + "; handled: numbers";
            return false;
        }
    }
    if (!fits(aCallee->outputType(0))) {
        aWhat = std::string("output 0 has type ") + aCallee->outputType(0)->name() + "; handled: numbers";
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void MagSquaredCoder::configure()
{
    ScalarMathCoder::configure();
    // A type set by the base configuration wins; y is the fallback.
    if (mCgDtpForOp == nullptr) {
        CG::Type* y = mLowerFcnCallExpr->calleeFcn()->outputType(0);
        mCgDtpForOp = CG::TypeTools::scalarBase(y);
    }
}

bool MagSquaredCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isNumber, "numbers")) {
        return false;
    }
    // The sum of the two squares is real, so there is no imaginary part to give a complex y.
    if (CG::ComplexType::isa(mLowerFcnCallExpr->calleeFcn()->outputType(0))) {
        return refuseCall("a squared magnitude with a complex result");
    }
    return true;
}

// y = re u * re u + im u * im u, the products typed T and their sum in y's real type; a real u
// gives u * u typed T.
CG::Region* MagSquaredCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* t = mCgDtpForOp;
    CG::Type* r = CG::TypeTools::getRealType(yV->type(), CG::TypeTools::scalarBase(yV->type()));
    // A real u has no parts to take, so one product is enough.
    if (!uV->type()->containsComplexHigh()) {
        return basicBlockR(assignS(yV, castE(multiplyE(derefE(uV), derefE(uV), t), yV->type())));
    }
    // The caller builds both factors separately, so the product does not use one expression node
    // twice. For u = 3 + 4i the two squares are 9 and 16, and y becomes 25.
    auto square = [&](CG::Expr* aPart, CG::Expr* aSame) { return castE(multiplyE(aPart, aSame, t), r); };
    CG::Expr* re = square(complexRealE(derefE(uV)), complexRealE(derefE(uV)));
    CG::Expr* im = square(complexImagE(derefE(uV)), complexImagE(derefE(uV)));
    return basicBlockR(assignS(yV, castE(addE(re, im, r), yV->type())));
}

// ---------------------------------------------------------------------------------------------

void MultiplyCoder::configure()
{
    ScalarMathCoder::configure();
    if (mCgDtpForOp == nullptr) {
        mCgDtpForOp = getBaseType(mLowerFcnCallExpr->calleeFcn()->outputType(0));
    }
}

CG::Type* MultiplyCoder::productType(CG::Type* aA, CG::Type* aB)
{
    CG::Type* element = mCgDtpForOp;
    // One complex operand is enough to make the product complex, even when T itself is real.
    if ((aA->containsComplexHigh() || aB->containsComplexHigh()) && !CG::ComplexType::isa(element)) {
        element = complexT(element);
    }
    CG::MatrixType* a = CG::MatrixType::cast(aA);
    CG::MatrixType* b = CG::MatrixType::cast(aB);
    if (a == nullptr && b == nullptr) {
        return element;
    }
    if (a == nullptr || b == nullptr) {
        // A scalar times a matrix: element by element, with the matrix's shape.
        return staticMatrixT(element, (a ? a : b)->dimensions());
    }
    // The inner dimension is a's column count; a one-dimensional a counts as a single column. A
    // 2x3 matrix times a 3x4 one has inner 3, which equals b's 3 rows, and gives 2x4.
    size_t inner = a->numDimensions() == 2 ? a->dimensionSize(1) : 1;
    if (a->numDimensions() > 2 || b->numDimensions() > 2 || inner != b->dimensionSize(0)) {
        return nullptr;
    }
    size_t rows = a->dimensionSize(0);
    size_t cols = b->numDimensions() == 2 ? b->dimensionSize(1) : 1;
    // A 1x3 times a 3x1 matrix gives the bare element type, not a 1x1 matrix, so checkCall() then
    // expects a scalar output.
    return rows == 1 && cols == 1 ? element : staticMatrixT(element, rows, cols);
}

bool MultiplyCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    std::string what;
    if (!checkNumberOperands(callee, what)) {
        return refuseCall(what);
    }
    if (!isNumber(mCgDtpForOp)) {
        return refuseCall(std::string("the operation type ") + mCgDtpForOp->name() + " is not a number type");
    }
    // productType() reads mCgDtpForOp, so T must have been checked by now. Null stands for shapes
    // that cannot be multiplied.
    CG::Type* p = productType(callee->inputType(0), callee->inputType(1));
    if (p == nullptr) {
        return refuseCall(std::string("the inner dimensions of ") + callee->inputType(0)->name() + " and " +
                          callee->inputType(1)->name() + " differ");
    }
    CG::Type* y = callee->outputType(0);
    // A scalar product needs a scalar y, and a matrix product a matrix y with the same number of
    // elements.
    if (CG::MatrixType::isa(p) != CG::MatrixType::isa(y) ||
        (CG::MatrixType::isa(p) && CG::MatrixType::cast(p)->numElements() != CG::MatrixType::cast(y)->numElements())) {
        return refuseCall(std::string("a product of type ") + p->name() + " into " + y->name());
    }
    return true;
}

// y = a * b: a matrix product of two matrices, else element by element.
CG::Region* MultiplyCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* aV = bodyInput(aInputs, 0);
    CG::Var* bV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* p = productType(aV->type(), bV->type());
    // The type is derived again from the variables rather than kept from checkCall(), which
    // refused the call if the shapes did not fit.
    ALG_REQUIRE(p != 0);
    bool bothMatrices = CG::MatrixType::isa(aV->type()) && CG::MatrixType::isa(bV->type());
    CG::Expr* product = bothMatrices ? matrixMultiplyE(derefE(aV), derefE(bV), p) : multiplyE(derefE(aV), derefE(bV), p);
    // p is built from T, which can differ from y's element type.
    if (p != yV->type()) {
        product = castE(product, yV->type());
    }
    return basicBlockR(assignS(yV, product));
}

// ---------------------------------------------------------------------------------------------

void ScalarDivideCoder::configure()
{
    BasicOztBody::configure();
    if (mCgDtpForOp == nullptr) {
        mCgDtpForOp = getBaseType(mLowerFcnCallExpr->calleeFcn()->outputType(0));
    }
}

bool ScalarDivideCoder::checkCall()
{
    if (!BasicOztBody::checkCall() || !checkScalarOperands(&isNumber, "numbers")) {
        return false;
    }
    // Complex quotients are built in floating point only; a complex integer or fixed-point T is
    // refused here.
    if (!mCgDtpForOp->containsRealOrSingle() && mCgDtpForOp->containsComplexHigh()) {
        return refuseCall(std::string("a complex quotient in ") + mCgDtpForOp->name());
    }
    return true;
}

// Floating point: the IEEE quotient. Integer and fixed point: x / 0 is the largest value of y
// for x > 0, the smallest for x < 0 and 0 for x = 0; INT_MIN / -1 follows the call's overflow
// mode like every other quotient out of range.
CG::Region* ScalarDivideCoder::buildQuotientR(CG::Var* aNumerator, CG::Var* aDenominator, CG::Var* aY)
{
    if (aY == nullptr) {
        return basicBlockR();
    }
    CG::Type* t = mCgDtpForOp;
    CG::Type* yType = aY->type();
    // The division is typed T and only then cast, so a T other than y's type decides the precision
    // of the quotient.
    CG::Expr* quotient = divisionE(derefE(aNumerator), derefE(aDenominator), t);
    if (t != yType) {
        quotient = castE(quotient, yType);
    }
    CG::Region* divide = basicBlockR(assignS(aY, quotient));
    // Floating point defines division by zero itself, and a complex numerator has no order for the
    // sign tests below.
    if (t->containsRealOrSingle() || aNumerator->type()->containsComplexHigh()) {
        return divide;
    }
    // The result for a zero divisor. A floating y has no stored integer range and gets the largest
    // finite double with the wanted sign; otherwise the stored limits of y are used, for example
    // 127 and -128 for an int8 y. The 128-bit integer holds the limits of signed and unsigned
    // 64-bit types alike.
    auto limit = [&](bool aLargest) -> CG::Expr* {
        if (yType->containsRealOrSingle()) {
            double max = std::numeric_limits<double>::max();
            return numericConstE(yType, aLargest ? max : -max);
        }
        __int128 stored = aLargest ? CG::ConstTools::maxStored(yType) : CG::ConstTools::minStored(yType);
        return constE(context()->newNumericConst(nullptr, yType, CG::ScalarValue{stored, 0.0}, CG::ScalarValue()));
    };
    CG::Type* nT = CG::TypeTools::scalarBase(aNumerator->type());
    // Two conditions and three regions: positive, negative, and the rest, which is zero. With an
    // int8 y, 5 / 0 gives 127, -5 / 0 gives -128 and 0 / 0 gives 0.
    CG::Region* byZero = ifR(greaterThanE(derefE(aNumerator), numericConstE(nT, 0)),
                             lessThanE(derefE(aNumerator), numericConstE(nT, 0)), basicBlockR(assignS(aY, limit(true))),
                             basicBlockR(assignS(aY, limit(false))), basicBlockR(assignS(aY, numericConstE(yType, 0))));
    CG::Type* dT = CG::TypeTools::scalarBase(aDenominator->type());
    // The division sits in the else branch, so it is not executed for a zero divisor.
    return ifR(equalE(derefE(aDenominator), numericConstE(dT, 0)), byZero, divide);
}

CG::Region* MLDivideCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    return buildQuotientR(bodyInput(aInputs, 1), bodyInput(aInputs, 0), bodyOutput(aOutputs));
}

CG::Region* MRDivideCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    return buildQuotientR(bodyInput(aInputs, 0), bodyInput(aInputs, 1), bodyOutput(aOutputs));
}

}  // namespace ALG
