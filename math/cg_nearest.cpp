// The nearest coder.
#include "math/cg_nearest.hpp"

#include "facade/codertools.hpp"
#include "math/roundingtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

bool NearestCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isNumberType, "numbers")) {
        return false;
    }
    CG::Type* uBType = getBaseType(mLowerFcnCallExpr->calleeFcn()->inputType(0));
    ALG_CHECK_OR_RETURN(uBType->containsRealOrSingle(), "uBType->containsRealOrSingle()", false);
    ALG_CHECK_OR_RETURN(!uBType->containsComplexHigh(), "!uBType->containsComplexHigh()", false);
    return true;
}

void NearestCoder::buildUtilityFcnOptions(CG::StringBuffer& aOptions)
{
    appendRoundingForm(mLowerFcnCallExpr->calleeFcn(), aOptions);
}

CG::Region* NearestCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Type* b = getBaseType(uV->type());
    ALG_REQUIRE(b->containsRealOrSingle());
    ALG_REQUIRE(!b->containsComplexHigh());
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* yType = yV->type();
    auto c = [&](double aValue) { return numericConstE(b, aValue); };
    CG::Expr* floorVE = intrinsicCallE(CG::INTRINSIC_FLOOR, b, b, addE(derefE(uV), c(0.5), b));
    ALG_REQUIRE(floorVE != 0);
    CG::Region* rounded = basicBlockR(assignS(yV, castE(floorVE, yType)));
    if (!CoderTools::isStrictRounding(mLowerFcnCallExpr->calleeFcn())) {
        return rounded;  // short form: floor(u + 0.5)
    }
    // Exact form: v = |u|; a result of zero is u * 0, which keeps the sign of u: also for
    // u = -0.5, where floor(u + 0.5) would give +0.
    CG::Var* v = localV(uV->type(), "v");
    CG::Expr* absUE = intrinsicCallE(CG::INTRINSIC_ABS, b, b, derefE(uV));
    ALG_REQUIRE(absUE != 0);
    CG::Expr* nonZero = logicalAndE(greaterThanEqualE(derefE(v), c(0.5)), notEqualE(derefE(uV), c(-0.5)));
    CG::Region* zero = basicBlockR(assignS(yV, castE(multiplyE(derefE(uV), c(0), b), yType)));
    CG::Region* body = basicBlockR(assignS(v, absUE));
    // |u| >= LIM is an integer already; NaN fails the test and passes through too.
    body->append(ifR(lessThanE(derefE(v), c(integerMagnitude(b))), ifR(nonZero, rounded, zero),
                     basicBlockR(assignS(yV, castE(derefE(uV), yType)))));
    return body;
}

}  // namespace ALG
