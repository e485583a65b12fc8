// The round coder.
#include "math/cg_round.hpp"

#include "facade/codertools.hpp"
#include "math/roundingtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Accepts a round call and builds its body, which rounds to the nearest integer with halves away
// from zero. The checks here establish what buildBodyR later asserts: a floating-point input, and
// a complex output whenever the input is complex. Complex values go through the round intrinsic,
// while real ones are built from floor and ceil in a strict or a short form that depends on the
// callee.
bool RoundCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isNumberType, "numbers")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* uBType = getBaseType(callee->inputType(0));
    ALG_CHECK_OR_RETURN(uBType->containsRealOrSingle(), "uBType->containsRealOrSingle()", false);
    ALG_CHECK_OR_RETURN(!uBType->containsComplexHigh() || isComplex(callee->outputType(0)),
                        "isComplex(uV) && isComplex(yV)", false);
    return true;
}

// The body depends on the callee's rounding form as well as on its types, so the options have to
// tell the two forms apart.
void RoundCoder::buildUtilityFcnOptions(CG::StringBuffer& aOptions)
{
    appendRoundingForm(mLowerFcnCallExpr->calleeFcn(), aOptions);
}

CG::Region* RoundCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Type* b = getBaseType(uV->type());
    ALG_REQUIRE(b->containsRealOrSingle());
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* yType = yV->type();
    // 1. Complex u: each part rounded on its own.
    if (b->containsComplexHigh()) {
        ALG_REQUIRE(isComplex(uV) && isComplex(yV));
        CG::Type* t = CG::TypeTools::scalarBase(uV->type());
        // The parts are rounded in u's base type; neither the magnitude limit nor the choice of
        // form applies to them.
        CG::Expr* roundRe = intrinsicCallE(CG::INTRINSIC_ROUND, t, t, complexRealE(derefE(uV)));
        CG::Expr* roundIm = intrinsicCallE(CG::INTRINSIC_ROUND, t, t, complexImagE(derefE(uV)));
        ALG_REQUIRE(roundRe != 0 && roundIm != 0);
        return basicBlockR(assignS(yV, complexE(roundRe, roundIm, yType)));
    }
    // 2. Real u, |u| < LIM; |u| >= LIM is an integer already, and NaN passes through too.
    auto c = [&](double aValue) { return numericConstE(b, aValue); };
    auto absU = [&] { return intrinsicCallE(CG::INTRINSIC_ABS, b, b, derefE(uV)); };
    CG::Expr* absUE = absU();
    ALG_REQUIRE(absUE != 0);
    CG::Region* large = basicBlockR(assignS(yV, castE(derefE(uV), yType)));
    CG::Region* small = nullptr;
    if (CoderTools::isStrictRounding(mLowerFcnCallExpr->calleeFcn())) {
        // Exact form: floor(u + 0.5) from 0.5 up, ceil(u - 0.5) from -0.5 down, else u * 0 (a
        // zero with the sign of u).
        CG::Expr* floorVE = intrinsicCallE(CG::INTRINSIC_FLOOR, b, b, addE(derefE(uV), c(0.5), b));
        ALG_REQUIRE(floorVE != 0);
        CG::Expr* ceilVE = intrinsicCallE(CG::INTRINSIC_CEIL, b, b, minusE(derefE(uV), c(0.5), b));
        ALG_REQUIRE(ceilVE != 0);
        // 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3; -0.5 fails both tests and
        // reaches ceil(-1.0). The middle branch is needed because in double 0.49999999999999994 +
        // 0.5 rounds to 1.0, whose floor would be 1.
        small = ifR(greaterThanEqualE(derefE(uV), c(0.5)), greaterThanE(derefE(uV), c(-0.5)),
                    basicBlockR(assignS(yV, castE(floorVE, yType))),
                    basicBlockR(assignS(yV, castE(multiplyE(derefE(uV), c(0), b), yType))),
                    basicBlockR(assignS(yV, castE(ceilVE, yType))));
    } else {
        // Short form: f = floor(|u| + 0.5), negated for a negative u.
        CG::Expr* absU2 = absU();
        ALG_REQUIRE_TEXT(absU2 != 0, "absUE != 0");
        // Taking |u| first sends halves away from zero on both sides: -2.5 gives floor(3.0) = 3,
        // then -3.
        CG::Expr* f = intrinsicCallE(CG::INTRINSIC_FLOOR, b, b, addE(absU2, c(0.5), b));
        ALG_REQUIRE_TEXT(f != 0, "floorVE != 0");
        small = ifR(lessThanE(derefE(uV), c(0)), basicBlockR(assignS(yV, castE(unaryMinusE(f), yType))),
                    basicBlockR(assignS(yV, castE(f->clone(), yType))));
    }
    // Large values must skip the additions above, which can round: in double, 2^52 + 1 plus 0.5
    // becomes 2^52 + 2. The test has to stay a less-than with `large` as its else branch, since a
    // NaN fails it.
    return ifR(lessThanE(absUE, c(integerMagnitude(b))), small, large);
}

}  // namespace ALG
