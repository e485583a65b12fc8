// What the rounding coders share.
#include "math/roundingtools.hpp"

#include <cmath>

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// The exponents are the stored fraction bits of the IEEE formats. Neighbouring doubles at 2^52 =
// 4503599627370496 lie exactly 1 apart, while just below it they still lie 0.5 apart.
double integerMagnitude(const CG::Type* aFloatType)
{
    return CG::DoubleType::isa(aFloatType) ? std::ldexp(1.0, 52) : std::ldexp(1.0, 23);
}

// Matrix and structure types pass this test too, so it relies on checkScalarOperands, which strips
// the matrix and requires a numeric or complex element before it asks.
bool isNumberType(const CG::Type* aType) { return !CG::BoolType::isa(aType); }

bool isFloatingType(const CG::Type* aType) { return aType->containsRealOrSingle(); }

bool isLeafCall(ScalarMathCoder& aCoder, CG::Intrinsic aIntrinsic, CG::Type* aType)
{
    // The callee the body's call would have: calls carry the coder's modes.
    CG::CalleeFcn* callee = aCoder.lookupCallee(true, aIntrinsic, {aType}, {aType}, aCoder.getMathModes(), nullptr);
    return CoderTools::hasTflImpl(callee) || CoderTools::isLoweredByOZT(callee);
}

bool fixCeilFloorExpansionEnds(ScalarMathCoder& aCoder, CG::Type* aType)
{
    // A call that stays for the target library expands into nothing.
    CG::Fcn* own = aCoder.lowerFcnCallExpr()->calleeFcn();
    if (CoderTools::hasTflImpl(own) && !CoderTools::isLoweredByOZT(own)) {
        return true;
    }
    // If ceil alone were a leaf, fix would still expand into floor and floor into fix again. With
    // fix as a leaf, one step is enough.
    return isLeafCall(aCoder, CG::INTRINSIC_FIX, aType) ||
           (isLeafCall(aCoder, CG::INTRINSIC_CEIL, aType) && isLeafCall(aCoder, CG::INTRINSIC_FLOOR, aType));
}

std::string endlessExpansionText(CG::Type* aType)
{
    return std::string("lowering did not reach a fixpoint: in configuration 2 fix, ceil and floor expand into each "
                       "other, and neither fix nor both ceil and floor of ") +
           aType->name() + " have a target-library implementation";
}

void appendRoundingForm(CG::Fcn* aCallee, CG::StringBuffer& aOptions)
{
    if (CoderTools::isStrictRounding(aCallee)) {
        aOptions.append("strict rounding");
    }
}

CG::Region* buildCeilOrFloorBodyR(ScalarMathCoder& aCoder, CG::Array<CG::Var*>& aInputs,
                                  CG::Array<CG::Var*>& aOutputs, bool aCeil)
{
    ScalarMathCoder& c = aCoder;
    CG::Var* uV = ScalarMathCoder::bodyInput(aInputs);
    CG::Var* yV = ScalarMathCoder::bodyOutput(aOutputs);
    // An unused result arrives as a null output. The empty block lets lowerInline drop the
    // statement, whereas a null region would tell it to leave the call.
    if (yV == nullptr) {
        return c.basicBlockR();
    }
    CG::Type* t = uV->type();
    CG::Type* yType = yV->type();
    // The rounded value goes into a local because the comparison and both branches read it.
    CG::Expr* fixUE = c.intrinsicCallE(CG::INTRINSIC_FIX, t, t, c.derefE(uV));
    ALG_REQUIRE(fixUE);
    CG::Var* tV = c.localV(t);
    // The value of each branch goes to y as it is, cast when y's type differs from u's.
    auto y = [&](CG::Expr* aValue) {
        return c.basicBlockR(c.assignS(yV, yType->equals(t, 0, 0, 0) ? aValue : c.castE(aValue, yType)));
    };
    // For u = -2.5, t is -2: ceil gives -2 and floor -3. For u = 2.5, t is 2: ceil gives 3 and
    // floor 2.
    CG::Region* negative = aCeil ? y(c.derefE(tV)) : y(c.minusE(c.derefE(tV), c.numericConstE(t, 1.0), t));
    CG::Region* positive = aCeil ? y(c.addE(c.derefE(tV), c.numericConstE(t, 1.0), t)) : y(c.derefE(tV));
    CG::Region* body = c.basicBlockR(c.assignS(tV, fixUE));
    // Equality is tested first, so an integer such as 3 is returned as it is and ceil does not add
    // 1 to it. A NaN fails both comparisons and takes the positive branch.
    body->append(c.ifR(c.equalE(c.derefE(uV), c.derefE(tV)), c.lessThanE(c.derefE(uV), c.numericConstE(t, 0)),
                       y(c.derefE(uV)), negative, positive));
    return body;
}

bool CeilOrFloorCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    if (mLowering->getLowerConfig() != CoderServices::LOWER4PLC) {
        return true;  // builds nothing: the call stays for the target
    }
    CG::Type* u = mLowerFcnCallExpr->calleeFcn()->inputType(0);
    ALG_CHECK_OR_RETURN(!CG::MatrixType::isa(u), "!CG::MatrixType::isa(aInp.get(0)->type())", false);
    ALG_CHECK_OR_RETURN(isFloat(u) && !u->containsComplexHigh(),
                        "isFloat(aInp.get(0)->type()) && !aInp.get(0)->type()->containsComplexHigh()", false);
    if (!checkScalarOperands(&isNumberType, "numbers")) {
        return false;
    }
    // This must be settled before a body is built, since the body contains a new fix call that
    // would itself be lowered.
    if (!fixCeilFloorExpansionEnds(*this, u)) {
        return refuseCall(endlessExpansionText(u));
    }
    return true;
}

CG::Region* CeilOrFloorCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    // Null means no body here, matching the early acceptance in checkCall for the same
    // configurations.
    if (mLowering->getLowerConfig() != CoderServices::LOWER4PLC) {
        return nullptr;
    }
    return buildCeilOrFloorBodyR(*this, aInputs, aOutputs, roundsUp());
}

}  // namespace ALG
