// The convergent coder.
#include "math/cg_convergent.hpp"

#include "facade/codertools.hpp"
#include "math/roundingtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

bool ConvergentCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isNumberType, "numbers")) {
        return false;
    }
    CG::Type* u = mLowerFcnCallExpr->calleeFcn()->inputType(0);
    CG::Type* uBType = getBaseType(u);
    ALG_CHECK_OR_RETURN(uBType->containsRealOrSingle(), "uBType->containsRealOrSingle()", false);
    if (CoderTools::isStrictRounding(mLowerFcnCallExpr->calleeFcn())) {
        ALG_CHECK_OR_RETURN(!isComplex(u), "!isComplex(uV)", false);
    } else {
        ALG_CHECK_OR_RETURN(!uBType->containsComplexHigh(), "!uBType->containsComplexHigh()", false);
    }
    return true;
}

void ConvergentCoder::buildUtilityFcnOptions(CG::StringBuffer& aOptions)
{
    appendRoundingForm(mLowerFcnCallExpr->calleeFcn(), aOptions);
}

CG::Region* ConvergentCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Type* uBType = getBaseType(uV->type());
    ALG_REQUIRE(uBType->containsRealOrSingle());
    ALG_REQUIRE(!uBType->containsComplexHigh());
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* yType = yV->type();
    if (!CoderTools::isStrictRounding(mLowerFcnCallExpr->calleeFcn())) {
        // Short form: temp = floor(u + 0.5), one less on a tie that gave an odd value; temp has
        // u's type (which y's may differ from).
        CG::Type* b = uBType;
        CG::Var* temp = localV(uV->type(), "temp");
        CG::Expr* floorVE = intrinsicCallE(CG::INTRINSIC_FLOOR, b, b, addE(derefE(uV), numericConstE(b, 0.5), b));
        ALG_REQUIRE(floorVE != 0);
        CG::Expr* fmodE = intrinsicCallE(CG::INTRINSIC_FMOD, {b, b}, {b}, {derefE(temp), numericConstE(b, 2.0)});
        ALG_REQUIRE(fmodE != 0);
        CG::Expr* oddTie = logicalAndE(equalE(minusE(derefE(temp), derefE(uV), b), numericConstE(b, 0.5)),
                                       notEqualE(fmodE, numericConstE(b, 0)));
        CG::Expr* rounded = logicalConditionE(oddTie, minusE(derefE(temp), numericConstE(b, 1.0), b), derefE(temp));
        return basicBlockR({assignS(temp, castE(floorVE, temp->type())), assignS(yV, castE(rounded, yType))});
    }
    // Exact form, in u's scalar base; r = rem(u, 2) tells ties of an even integer part.
    CG::Type* t = CG::TypeTools::scalarBase(uV->type());
    auto c = [&](double aValue) { return numericConstE(t, aValue); };
    CG::Expr* absUE = intrinsicCallE(CG::INTRINSIC_ABS, t, t, derefE(uV));
    ALG_REQUIRE(absUE != 0);
    CG::Expr* remU2E = intrinsicCallE(CG::INTRINSIC_REM, {t, t}, {t}, {derefE(uV), c(2.0)});
    ALG_REQUIRE(remU2E != 0);
    // u > 0.5: floor(u) on a tie whose integer part is even, else floor(u + 0.5).
    CG::Var* vUp = localV(uV->type(), "v");
    CG::Expr* floorVE = intrinsicCallE(CG::INTRINSIC_FLOOR, t, t, derefE(vUp));
    ALG_REQUIRE(floorVE != 0);
    CG::Region* up = ifR(equalE(remU2E, c(0.5)), basicBlockR(assignS(vUp, derefE(uV))),
                         basicBlockR(assignS(vUp, addE(derefE(uV), c(0.5), t))));
    up->append(assignS(yV, castE(floorVE, yType)));
    // u < -0.5: ceil(u) on a tie whose integer part is even, else ceil(u - 0.5).
    CG::Var* vDown = localV(uV->type(), "v");
    CG::Expr* ceilVE = intrinsicCallE(CG::INTRINSIC_CEIL, t, t, derefE(vDown));
    ALG_REQUIRE(ceilVE != 0);
    CG::Region* down = ifR(equalE(remU2E->clone(), c(-0.5)), basicBlockR(assignS(vDown, derefE(uV))),
                           basicBlockR(assignS(vDown, minusE(derefE(uV), c(0.5), t))));
    down->append(assignS(yV, castE(ceilVE, yType)));
    // Otherwise a zero with the sign of u.
    CG::Region* zero = basicBlockR(assignS(yV, castE(multiplyE(derefE(uV), c(0), t), yType)));
    CG::Region* inRange = ifR(greaterThanE(derefE(uV), c(0.5)), greaterThanEqualE(derefE(uV), c(-0.5)), up, zero, down);
    // |u| >= LIM is an integer already; NaN fails the test and passes through too.
    return ifR(lessThanE(absUE, c(integerMagnitude(t))), inRange, basicBlockR(assignS(yV, castE(derefE(uV), yType))));
}

}  // namespace ALG
