// The dot-product coder.
#include "math/cg_dotproduct.hpp"

#include <algorithm>
#include <cmath>

#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

// Checks a dot-product call and builds its body in one of two shapes: a single product expression,
// or an element loop for a complex y under fixed-point treatment. checkCall settles shapes and
// types and tries the fraction correction; buildBodyR computes it again and picks the shape. The
// correction, the operation type, the guard bits and fCorrected are fields that productT and
// finishE read, so they must be set for the current call before either runs.
bool isNumber(const CG::Type* aType)
{
    return (CG::NumericType::isa(aType) && !CG::BoolType::isa(aType)) || CG::ComplexType::isa(aType);
}

// Looks at the element type of a matrix and the part type of a complex value. Scaled doubles do
// not count as fixed point here.
bool isFixpt(CG::Type* aType)
{
    const CG::FixptType* f = CG::FixptType::cast(CG::TypeTools::scalarBase(aType));
    return f != nullptr && !f->isScaledDouble();
}

// A vector: one dimension, or two of which one is 1.
bool isVector(const CG::MatrixType* aM)
{
    return aM->numDimensions() == 1 ||
           (aM->numDimensions() == 2 && (aM->dimensionSize(0) == 1 || aM->dimensionSize(1) == 1));
}

}  // namespace

// The order decides: one fixed-point type among the three is enough for true, and three
// floating-point types give false. Any other mix gets the treatment only for a complex y, which is
// what leads it to the element loop.
bool DotProductCoder::usesFixptTreatment(CG::Type* aU1, CG::Type* aU2, CG::Type* aY) const
{
    if (isFixpt(aU1) || isFixpt(aU2) || isFixpt(aY)) {
        return true;
    }
    if (aU1->containsRealOrSingle() && aU2->containsRealOrSingle() && aY->containsRealOrSingle()) {
        return false;
    }
    return aY->containsComplexHigh();
}

bool DotProductCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* u1 = callee->inputType(0);
    CG::Type* u2 = callee->inputType(1);
    CG::Type* y = callee->outputType(0);
    const CG::MatrixType* m1 = CG::MatrixType::cast(u1);
    const CG::MatrixType* m2 = CG::MatrixType::cast(u2);
    // True when exactly one operand is a matrix; after this test a non-null m1 implies a non-null
    // m2.
    if ((m1 == nullptr) != (m2 == nullptr)) {
        return refuseCall("a matrix operand beside a scalar operand");
    }
    if (m1 != nullptr) {
        // Unknown sizes are refused first, so the dimension and length tests below see known
        // sizes. Orientation is free: 1x3 with 3x1 passes, and so does 1x3 with 1x3.
        if (m1->isUnknownSize() || m2->isUnknownSize() || !isVector(m1) || !isVector(m2)) {
            return refuseCall(std::string("the operands ") + u1->name() + " and " + u2->name() + " are not vectors");
        }
        if (m1->numElements() != m2->numElements()) {
            return refuseCall(std::string("vectors of different lengths: ") + u1->name() + " and " + u2->name());
        }
    }
    if (!isNumber(CG::TypeTools::scalarBase(u1)) || !isNumber(CG::TypeTools::scalarBase(u2)) || !isNumber(y) ||
        CG::MatrixType::isa(y)) {
        return refuseCall(std::string("operands ") + u1->name() + " and " + u2->name() + " into " + y->name() +
                          "; handled: vectors of numbers into a number");
    }
    if (usesFixptTreatment(u1, u2, y)) {
        // Run here for its verdict: buildBodyR repeats the computation and asserts that there is
        // no error, so an unsupported combination has to be refused at this point.
        if (const char* error = computeCorrection(u1, u2, y)) {
            return refuseCall(error);
        }
    }
    return true;
}

// Returns null on success. It fills fFractionCorrection and fCorrectionValueType, and resets
// fOperationType and then fGuardBits, so that values from an earlier call do not linger.
const char* DotProductCoder::computeCorrection(CG::Type* aU1, CG::Type* aU2, CG::Type* aY)
{
    fxpBlockProperties properties;
    initFixptBlockProperties("cg_dot_OperationType", properties);
    fOperationType = nullptr;
    const char* error = FXP::DataTypeRule::dotProductFractionCorrection(
        aY->containsComplexHigh(), fxpDtProp(CG::TypeTools::scalarBase(aY)), fxpDtProp(CG::TypeTools::scalarBase(aU1)),
        fxpDtProp(CG::TypeTools::scalarBase(aU2)), fFractionCorrection, fCorrectionValueType);
    if (error != nullptr) {
        return error;
    }
    fGuardBits = 0;
    if (fFractionCorrection.kind == 3) {
        // The products are rounded once on y's binary point before the factor scales them: a
        // factor c multiplies that rounding error, so they keep ceil(log2 c) + 1 bits more.
        double factor = fxpScGetRealWorldValue(fFractionCorrection.storedValue, fCorrectionValueType);
        // A factor of 1.5 has log2 of about 0.58, rounded up to 1, so 2 guard bits. A factor of
        // 0.5 gives -1, which max lifts to 0, leaving 1 guard bit.
        fGuardBits = 1 + std::max(0, static_cast<int>(std::ceil(std::log2(factor))));
        fxpDataTypeProp op = fxpDtProp(CG::TypeTools::scalarBase(aY));
        if (op.wordLength + static_cast<unsigned>(fGuardBits) > 128) {
            return "the products of the dot product need more than 128 bits";
        }
        // Word length grows by as much as the exponent falls, so the range stays and the new bits
        // lie below y's lowest bit: 32 bits at exponent -10 with 2 guard bits become 34 bits at
        // -12. productT must widen by the same amounts, because finishE reads the product's bits
        // as this type.
        op.wordLength += static_cast<unsigned>(fGuardBits);
        op.fixedExponent -= fGuardBits;
        // The factor goes into the slope, so reading a product in this type scales it without a
        // multiplication.
        op.slopeAdjustmentFactor = factor;
        fxpSlopeNormalize(&op);
        fOperationType = fxpDtProp2T(op);
    }
    return nullptr;
}

// Depends on fCorrected and fGuardBits, so it is called after buildBodyR has set both. Apart from
// the factor in the slope, its layout matches fOperationType.
CG::Type* DotProductCoder::productT(CG::Type* aYType)
{
    fxpDataTypeProp prop = fxpDtProp(CG::TypeTools::scalarBase(aYType));
    prop.slopeAdjustmentFactor = 1.0;
    prop.bias = 0.0;
    if (fCorrected) {
        prop.wordLength += static_cast<unsigned>(fGuardBits);
        prop.fixedExponent -= fGuardBits;
    }
    return fxpDtProp2T(prop);
}

CG::Region* DotProductCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u1V = bodyInput(aInputs, 0);
    CG::Var* u2V = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    bool isU1Mtx = CG::MatrixType::isa(u1V->type());
    bool isU2Mtx = CG::MatrixType::isa(u2V->type());
    ALG_REQUIRE((isU1Mtx && isU2Mtx) || (!isU1Mtx && !isU2Mtx));
    if (yV == nullptr) {
        return basicBlockR();
    }
    ALG_REQUIRE(!CG::MatrixType::isa(yV->type()));
    if (isU1Mtx && CG::MatrixType::cast(u1V->type())->numElements() == 0) {
        // Empty vectors: the sum of no products, without reading an element.
        return basicBlockR(assignS(yV, numericConstE(yV->type(), 0)));
    }
    // Cleared before the choice of path: buildRealBodyR also serves the plain case and would
    // otherwise act on the correction of an earlier call.
    fOperationType = nullptr;
    fCorrected = false;
    if (!usesFixptTreatment(u1V->type(), u2V->type(), yV->type())) {
        return buildRealBodyR(u1V, u2V, yV);
    }
    const char* error = computeCorrection(u1V->type(), u2V->type(), yV->type());
    ALG_REQUIRE_TEXT(error == nullptr, "0");
    // Kind 3 alone needs the reinterpreting steps; the other kinds are handled by the choice of
    // accumulator type or by ordinary casts.
    fCorrected = fFractionCorrection.kind == 3;
    return yV->type()->containsComplexHigh() ? buildComplexBodyR(u1V, u2V, yV) : buildRealBodyR(u1V, u2V, yV);
}

// Word length and fixed exponent stay as they are, so the result describes the same stored bits
// and viewedAs can switch an operand to it. A matrix keeps its shape.
CG::Type* DotProductCoder::strippedT(CG::Type* aType)
{
    fxpDataTypeProp prop = fxpDtProp(CG::TypeTools::scalarBase(aType));
    prop.slopeAdjustmentFactor = 1.0;
    prop.bias = 0.0;
    return CG::TypeTools::replacePrimitiveBase(aType, fxpDtProp2T(prop));
}

CG::Expr* DotProductCoder::viewedAs(CG::Expr* aExpr, CG::Type* aType)
{
    return aExpr->type() == aType ? aExpr : fxpReInterpretWithContainerChangeE(aExpr, aType);
}

// Three steps: read the bits in the operation type, which applies the factor; cast to y's layout
// without slope, which drops the guard bits; read those bits as y's type. With factor 1.5, 2 guard
// bits, y exponent 0 and no bias, a stored 40 stands for 10, becomes 15, and 15 is what y stores.
CG::Expr* DotProductCoder::finishE(CG::Expr* aR, CG::Type* aYType)
{
    if (!fCorrected) {
        return aR;
    }
    CG::Type* y0 = strippedT(aYType);  // the products' type less the guard bits
    CG::MathModes wrap = getMathModes();
    // Only the overflow mode is replaced; the rounding that applies when the guard bits go is
    // still the one from getMathModes.
    wrap.setOverflowMode(OVERFLOW_MODE_WRAP);
    CG::Expr* r = viewedAs(aR, CG::TypeTools::replacePrimitiveBase(aR->type(), fOperationType));
    r = castE(r, CG::TypeTools::replacePrimitiveBase(aR->type(), CG::TypeTools::scalarBase(y0)), &wrap);
    return viewedAs(r, CG::TypeTools::replacePrimitiveBase(aR->type(), CG::TypeTools::scalarBase(aYType)));
}

// conj(u1) as a row times u2 as a column; with the correction the products of the operands
// without slope and bias are rescaled through the operation type.
CG::Region* DotProductCoder::buildRealBodyR(CG::Var* aU1, CG::Var* aU2, CG::Var* aY)
{
    CG::Type* u1Type = aU1->type();
    CG::Type* u2Type = aU2->type();
    CG::Type* yType = aY->type();
    CG::Expr* e1 = derefE(aU1);
    CG::Expr* e2 = derefE(aU2);
    if (fCorrected) {
        e1 = viewedAs(e1, strippedT(u1Type));
        e2 = viewedAs(e2, strippedT(u2Type));
    }
    if (e1->type()->containsComplexHigh()) {
        e1 = complexConjugateE(e1);
    }
    if (const CG::MatrixType* m1 = CG::MatrixType::cast(u1Type)) {
        // The first operand must be a row and the second, below, a column. A 3x1 or
        // one-dimensional u1 is transposed and a 1x3 is not; for u2 it is the 1x3 that is
        // transposed, while a one-dimensional one already counts as a column.
        if (m1->numDimensions() != 2 || m1->dimensionSize(0) != 1) {
            e1 = transposeE(e1);
        }
    }
    if (const CG::MatrixType* m2 = CG::MatrixType::cast(u2Type)) {
        if (m2->numDimensions() == 2 && m2->dimensionSize(1) != 1) {
            e2 = transposeE(e2);
        }
    }
    bool matrices = CG::MatrixType::isa(e1->type()) && CG::MatrixType::isa(e2->type());
    auto mul = [&](CG::Type* aType) {
        return matrices ? matrixMultiplyE(e1, e2, aType) : multiplyE(e1, e2, aType);
    };
    CG::Expr* p = nullptr;
    if (!fCorrected) {
        CG::Type* productT = yType;
        if ((e1->type()->containsComplexHigh() || e2->type()->containsComplexHigh()) && !yType->containsComplexHigh()) {
            productT = complexT(yType);  // a real y takes the real part of a complex sum
        }
        p = mul(productT);
    } else {
        p = finishE(mul(productT(yType)), yType);
    }
    // In the corrected case finishE has already produced y's stored bits, so a cast here only
    // bridges a remaining difference in type.
    if (p->type() != yType) {
        p = castE(p, yType);
    }
    return basicBlockR(assignS(aY, p));
}

// For a = 1+2i and b = 3+4i the real part is 1*3 + 2*4 = 11 and the imaginary part 1*4 - 2*3 = -2.
// If only a is complex, the conjugate shows as a negated imaginary part. Two real operands give a
// real result, which the caller must convert to a complex accumulator.
CG::Expr* DotProductCoder::conjmul(CG::Expr* aA, CG::Expr* aB, CG::Type* aReal)
{
    ALG_REQUIRE_TEXT(!CG::MatrixType::isa(aA->type()) && !CG::MatrixType::isa(aB->type()),
                     "!CG::MatrixType::isa(u1V->type()) && !CG::MatrixType::isa(u2V->type())");
    bool ac = aA->type()->containsComplexHigh();
    bool bc = aB->type()->containsComplexHigh();
    auto product = [&](CG::Expr* aX, CG::Expr* aZ) { return castE(multiplyE(aX, aZ, aReal), aReal); };
    // An operand can enter up to four products, so each use takes its own clone of the expression.
    auto re = [&](CG::Expr* aX) { return complexRealE(aX->clone()); };
    auto im = [&](CG::Expr* aX) { return complexImagE(aX->clone()); };
    CG::Type* c = complexT(aReal);
    if (ac && bc) {
        CG::Expr* real = castE(addE(product(re(aA), re(aB)), product(im(aA), im(aB)), aReal), aReal);
        CG::Expr* imag = castE(minusE(product(re(aA), im(aB)), product(im(aA), re(aB)), aReal), aReal);
        return complexE(real, imag, c);
    }
    if (ac) {
        return complexE(product(re(aA), aB->clone()), unaryMinusE(product(im(aA), aB->clone()), aReal), c);
    }
    if (bc) {
        return complexE(product(aA->clone(), re(aB)), product(aA->clone(), im(aB)), c);
    }
    return product(aA, aB);
}

// Element by element: y = conj(u1[0]) u2[0], then y += conj(u1[iU]) u2[iU] for iU = 1, 2, ...
CG::Region* DotProductCoder::buildComplexBodyR(CG::Var* aU1, CG::Var* aU2, CG::Var* aY)
{
    CG::Type* yType = aY->type();
    ALG_REQUIRE(!CG::MatrixType::isa(yType));
    auto inputType = [&](CG::Type* aType) {
        CG::Type* stripped = CG::TypeTools::scalarBase(strippedT(aType));
        return getBaseType(aType)->containsComplexHigh() ? complexT(stripped) : stripped;
    };
    CG::Type* t1 = inputType(aU1->type());
    CG::Type* t2 = inputType(aU2->type());
    fxpDataTypeProp accumulator = fxpDtProp(CG::TypeTools::scalarBase(yType));
    if (fFractionCorrection.kind > 3) {
        ALG_REQUIRE_TEXT(false, "0");
    }
    // Kind 0 accumulates in y's own scaling. From kind 1 on, slope and bias are removed, and the
    // final cast in finish converts the sum back to y's type.
    if (fFractionCorrection.kind >= 1) {
        accumulator.slopeAdjustmentFactor = 1.0;
        accumulator.bias = 0.0;
    }
    // The word length stays and the binary point moves: y exponent -10 with a shift of 3
    // accumulates at -13.
    if (fFractionCorrection.kind == 2) {
        accumulator.fixedExponent -= fFractionCorrection.exponentShift;
    }
    CG::Type* a = fFractionCorrection.kind == 3 ? productT(yType) : fxpDtProp2T(accumulator);
    CG::Type* ac = yType->containsComplexHigh() ? complexT(a) : a;
    auto element = [&](CG::Var* aU, CG::Type* aT, CG::Expr* aIndex) {
        CG::Expr* e = aIndex ? matrixElementE(derefE(aU), aIndex) : derefE(aU);
        return fCorrected ? viewedAs(e, aT) : e;
    };
    auto finish = [&](CG::Expr* aR) { return assignS(aY, castE(finishE(aR, yType), yType)); };

    CG::Region* body = basicBlockR();
    if (!CG::MatrixType::isa(aU1->type())) {
        CG::Expr* e1 = element(aU1, t1, nullptr);
        CG::Expr* e2 = element(aU2, t2, nullptr);
        // The operands go into locals first, because conjmul repeats them: the locals are then
        // read several times instead of the input expressions.
        CG::Var* u1i = localV(e1->type(), "u1i");
        CG::Var* u2i = localV(e2->type(), "u2i");
        body->append(assignS(u1i, e1));
        body->append(assignS(u2i, e2));
        CG::Expr* r = conjmul(derefE(u1i), derefE(u2i), a);
        ALG_REQUIRE(r != 0);
        body->append(finish(r));
        return body;
    }
    CG::Type* indexType = intT(static_cast<unsigned>(current_BitsPerInt()), false);
    CG::Var* acc = localV(ac, "y");
    auto load = [&](CG::Region* aInto, CG::Expr* aIndex, CG::Var*& aU1i, CG::Var*& aU2i) {
        CG::Expr* e1 = element(aU1, t1, aIndex);
        CG::Expr* e2 = element(aU2, t2, aIndex->clone());
        aU1i = localV(e1->type(), "u1i");
        aU2i = localV(e2->type(), "u2i");
        aInto->append(assignS(aU1i, e1));
        aInto->append(assignS(aU2i, e2));
    };
    CG::Var* u1i = nullptr;
    CG::Var* u2i = nullptr;
    // Element 0 seeds the accumulator, so no zero start value is needed. This needs at least one
    // element; buildBodyR returns earlier for empty vectors.
    load(body, numericConstE(indexType, 0), u1i, u2i);
    CG::Expr* first = conjmul(derefE(u1i), derefE(u2i), a);
    ALG_REQUIRE(first != 0);
    body->append(assignS(acc, castE(first, ac)));
    CG::Var* iU = localV(indexType, "iU");
    body->append(assignS(iU, numericConstE(indexType, 1)));
    CG::Region* step = basicBlockR();
    // load replaces u1i and u2i with new locals for the loop body, so the expression for the first
    // element has to be built before this call.
    load(step, derefE(iU), u1i, u2i);
    CG::Expr* next = conjmul(derefE(u1i), derefE(u2i), a);
    ALG_REQUIRE(next != 0);
    step->append(assignS(acc, addE(derefE(acc), next, ac)));
    step->append(assignS(iU, addE(derefE(iU), numericConstE(indexType, 1), indexType)));
    // The length comes from u1 alone, which holds for u2 because checkCall requires equal counts.
    // Three elements run the loop for 1 and 2; a single element skips it.
    CG::Expr* numel = nodeFactory().matrixNumelValExpr(derefE(aU1), indexType);
    ALG_REQUIRE(numel != 0);
    body->append(whileR(lessThanE(derefE(iU), numel), step));
    // The correction is applied once to the finished sum, not to each product, and y is written
    // only here.
    body->append(finish(derefE(acc)));
    return body;
}

}  // namespace ALG
