// The reciprocal coder.
#include "math/cg_reciprocal.hpp"

#include <algorithm>

#include "facade/codertools.hpp"
#include "fxp/DataType.hpp"
#include "fxp/DataTypeRule.hpp"
#include "fxp/DataValue.hpp"
#include "fxp/fxpTypeRules.hpp"
#include "math/cordictools.hpp"
#include "math/nrtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {


// Fraction bits below y's LSB that a quotient keeps for the correction factor.
constexpr int kCorrectionGuardBits = 8;

// The types of the exact fixed-point reciprocal: the correction, the unbiased types (Tb, Ta) and
// the quotient's types (Tq, Td, Tn) with the numerator q; the first error text or null. With a
// correction factor, y is the type without slope adjustment and the quotient is taken in a wider
// type (guard bits below y's LSB, and room for 1/u of every nonzero u), so the product with the
// factor rounds and overflows once, into y.
struct ReciprocalTypes {
    FXP::FractionCorrection correction;
    fxpDataTypeProp correctionType, u, y, quotientY, tb, ta, tq, td, tn;
    double q = 0;

    const char* derive(MathConstructionFacade& aBuild, bool aYIsComplex, CG::Type* aU, CG::Type* aY)
    {
        fxpBlockProperties properties;
        aBuild.initFixptBlockProperties("cg_reciprocal_OperationType", properties);
        u = MathConstructionFacade::fxpDtProp(aU);
        y = MathConstructionFacade::fxpDtProp(aY);
        if (const char* errmsg = FXP::DataTypeRule::getFractionCorrectionForReciprocal(aYIsComplex, u, y, correction, correctionType)) {
            return errmsg;
        }
        quotientY = y;
        if (correction.kind != 0) {
            u.slopeAdjustmentFactor = 1.0;
            u.bias = 0.0;
            y.slopeAdjustmentFactor = 1.0;
            y.bias = 0.0;
            quotientY = y;
            quotientY.isSigned = u.isSigned || y.isSigned;
            quotientY.fixedExponent = y.fixedExponent - kCorrectionGuardBits;
            // The largest |1/u| is 2^-Eu, 2^(-Eu - Ey) stored LSBs.
            int magnitudeBits = std::max(-u.fixedExponent - quotientY.fixedExponent + 1, 0);
            int bits = std::max(static_cast<int>(y.wordLength) + kCorrectionGuardBits,
                                magnitudeBits + (quotientY.isSigned ? 1 : 0));
            if (bits > 128) {
                return "the reciprocal's quotient before the correction factor needs more than 128 bits";
            }
            quotientY.wordLength = static_cast<unsigned>(bits);
        }
        if (const char* errmsg = fxpReciprocalTypesRemoveBias(properties, quotientY, u, &tb, &ta)) {
            return errmsg;
        }
        return fxpReciprocalTypesRemoveSlope(properties, tb, ta, &tq, &td, &tn, &q);
    }
};

}  // namespace

bool ReciprocalCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&CoderTools::isRealOrComplexNumber, "real and complex numbers")) {
        return false;
    }
    CG::Fcn* callee = lowerFcnCallExpr()->calleeFcn();
    uint32_t id = getAlgorithmId();
    if (id > 1) {
        return refuseCall(CordicTools::algorithmRefusal(lowerFcnCallExpr(), 256, "Newton-Raphson"));
    }
    CG::Type* u = CG::TypeTools::stripMatrix(callee->inputType(0));
    CG::Type* y = CG::TypeTools::stripMatrix(callee->outputType(0));
    if (CG::ComplexType::isa(u) && !CG::ComplexType::isa(y)) {
        return refuseCall("a complex input with a real result");
    }
    if (id == 1) {
        if (!CoderTools::isLoweredByOZT(callee)) {
            return refuseCall("the Newton-Raphson reciprocal has no script implementation");
        }
        if (CG::ComplexType::isa(u) || CG::ComplexType::isa(y)) {
            return refuseCall("the Newton-Raphson reciprocal takes real operands");
        }
        uint32_t n = getNumIterations();
        return n < 256 || refuseCall("the Newton-Raphson iteration count " + std::to_string(n) + " is outside 0 to 255");
    }
    CG::Type* t = mCgDtpForOp != nullptr ? mCgDtpForOp : CG::TypeTools::scalarBase(y);
    if (isFloatType(t)) {
        return true;
    }
    if (CG::ComplexType::isa(u) || CG::ComplexType::isa(y)) {
        return refuseCall("the fixed-point reciprocal takes real operands");
    }
    if (u->containsRealOrSingle() || y->containsRealOrSingle()) {
        return refuseCall(std::string("a fixed-point reciprocal of ") + u->name() + " into " + y->name());
    }
    ReciprocalTypes types;
    const char* errmsg = types.derive(*this, false, u, y);
    return errmsg == nullptr || refuseCall(errmsg);
}

CG::Region* ReciprocalCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (getAlgorithmId() != 0) {
        return buildOztBodyR(aInputs, aOutputs);
    }
    if (bodyOutput(aOutputs) == nullptr) {
        return basicBlockR();
    }
    if (mCgDtpForOp == nullptr) {
        mCgDtpForOp = CG::TypeTools::scalarBase(bodyOutput(aOutputs)->type());
    }
    return isFloatType(mCgDtpForOp) ? buildFloatBodyR(aInputs, aOutputs) : buildFixptBodyR(aInputs, aOutputs);
}

// x = u in the working input type, n = N; the engine (x, n) -> r; y = r.
CG::Region* ReciprocalCoder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (getAlgorithmId() != 1) {
        return ScalarMathCoder::buildOztBodyR(aInputs, aOutputs);
    }
    ALG_REQUIRE_TEXT(ALG::CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn()),
                     "ALG::CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn())");
    CG::Var* uVar0 = bodyInput(aInputs);
    CG::Var* yVar = bodyOutput(aOutputs);
    ALG_REQUIRE_TEXT(yVar != nullptr, "the output of the call has no variable");
    ALG_REQUIRE(!uVar0->type()->containsComplexHigh());
    ALG_REQUIRE(!yVar->type()->containsComplexHigh());
    ALG_REQUIRE(!isExactAlgorithm());
    CG::Type* inT = uVar0->type();
    CG::Type* outT = yVar->type();
    CordicTools::engineTypes(*this, inT, outT);
    mCgDtpForOp = CG::TypeTools::scalarBase(outT);
    uint32_t numIterations = getNumIterations();
    ALG_REQUIRE(numIterations < 256);
    CG::Const* nC = numericC(typeFactory().signedInt16Type(), numIterations);
    CG::Var* x = localV(inT);
    CG::Var* r = localV(outT);
    CG::Var* n = localV(nC->type());
    CG::Region* body = basicBlockR({assignS(x, castE(derefE(uVar0), inT)), assignS(n, constE(nC))});
    CG::Array<CG::Var*> engineIn(pool(), {x, n});
    CG::Array<CG::Var*> engineOut(pool(), {r});
    ALG_REQUIRE_TEXT(engineIn.size() == 2 && engineOut.size() == 1, "out of memory");
    CG::Region* engine = ScalarMathCoder::buildOztBodyR(engineIn, engineOut);
    ALG_REQUIRE(engine != 0);
    body->append(engine);
    body->append(assignS(yVar, castE(derefE(r), yVar->type())));
    return body;
}

// y = 1 / u in T; a complex u is divided as a complex value of base T.
CG::Region* ReciprocalCoder::buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE(isFloatType(mCgDtpForOp));
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Type* t = mCgDtpForOp;
    CG::Expr* v = derefE(uV);
    CG::Type* quotientT = t;
    if (isComplex(uV)) {
        quotientT = complexT(t);
        v = castE(v, quotientT);
    }
    return basicBlockR(assignS(yV, castE(divisionE(numericConstE(t, 1.0), v, quotientT), yV->type())));
}

// Qy = q / Qu on stored integers, with the correction factor of slope adjustments; u == 0
// gives the largest y.
CG::Region* ReciprocalCoder::buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!isComplex(uV) && !CG::MatrixType::isa(uV->type()) && !CG::MatrixType::isa(yV->type()));
    CG::Type* ub = CG::TypeTools::scalarBase(uV->type());
    CG::Type* yb = CG::TypeTools::scalarBase(yV->type());
    ReciprocalTypes types;
    const char* errmsg = types.derive(*this, isComplex(yV), ub, yb);
    ALG_REQUIRE(errmsg == 0);

    // 1. Without the slope adjustments when a correction restores them.
    CG::Expr* e = derefE(uV);
    CG::Type* yt = yb;
    if (types.correction.kind != 0) {
        e = unaryE(CG::OP_RETYPE, e, fxpDtProp2T(types.u));
        yt = fxpDtProp2T(types.y);
    }
    // 2. Without the biases, then the quotient of the numerator and the stored integer.
    CG::Type* tdT = fxpDtProp2T(types.td);
    CG::Var* dV = localV(tdT);
    CG::Region* body = basicBlockR(assignS(dV, unaryE(CG::OP_RETYPE, castE(e, fxpDtProp2T(types.ta)), tdT)));
    CG::Expr* quotient = divisionE(numericConstE(fxpDtProp2T(types.tn), types.q), derefE(dV), fxpDtProp2T(types.tq));
    CG::Expr* r = unaryE(CG::OP_RETYPE, quotient, fxpDtProp2T(types.tb));
    // 3. The correction factor.
    if (types.correction.kind == 3) {
        CG::Type* cgCorrectionT = fxpDtProp2T(types.correctionType);
        ALG_REQUIRE(CG::NumericType::isa(cgCorrectionT));
        FXP::DataType correctionType(types.correctionType);
        double factor = FXP::DataValue::fromCompact(correctionType, types.correction.storedValue).toDouble();
        r = multiplyE(r, numericConstE(cgCorrectionT, factor), yt);
    } else {
        r = castE(r, yt);
    }
    CG::Region* main = basicBlockR(assignS(yV, unaryE(CG::OP_RETYPE, r, yV->type())));
    // A zero divisor gives the largest y, as +Inf would. The divisor is tested, not u: zero need
    // not be a value of u's type.
    body->append(ifR(equalE(derefE(dV), numericConstE(tdT, 0.0)), basicBlockR(assignS(yV, NRTools::maxValueE(*this, yb))),
                     main));
    return body;
}

}  // namespace ALG
