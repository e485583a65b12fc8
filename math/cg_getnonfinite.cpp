// The coder of the non-finite constants.
#include "math/cg_getnonfinite.hpp"

#include <cstdint>
#include <cstring>

#include "math/nonfinitetools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

namespace {

// A value that is a number: no boolean holds a non-finite value.
bool isNumber(const CG::Type* aType) { return !CG::BoolType::isa(aType); }

double fromBits(uint64_t aBits)
{
    double d;
    std::memcpy(&d, &aBits, sizeof d);
    return d;
}

}  // namespace

bool GetNonFiniteCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isNumber, "numbers")) {
        return false;
    }
    ALG_CHECK_OR_RETURN(getSupportNonFinites(), "getSupportNonFinites()", false);
    return true;
}

CG::Region* GetNonFiniteCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE_TEXT(aInputs.size() == 0 && aOutputs.size() == 1, "aInp.size() == 0 && aOut.size() == 1");
    ALG_REQUIRE(getSupportNonFinites());
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    // The value is made in y's floating type, or in double and cast: no integer or fixed-point
    // constant can hold it.
    mCgDtpForOp = nonFiniteOperationType(*this, yV->type());
    if (!isFloatType(mCgDtpForOp)) {
        mCgDtpForOp = doubleT();
    }
    double value = 0;
    CG::IntrinsicFcn* callee = CG::IntrinsicFcn::cast(mLowerFcnCallExpr->calleeFcn());
    switch (callee != nullptr ? callee->intrinsic() : CG::INTRINSIC_GENERIC) {
    case CG::INTRINSIC_GET_NAN:
        value = fromBits(0xFFF8000000000000ull);  // quiet NaN, sign bit set
        break;
    case CG::INTRINSIC_GET_INF:
        value = fromBits(0x7FF0000000000000ull);
        break;
    case CG::INTRINSIC_GET_MINUS_INF:
        value = fromBits(0xFFF0000000000000ull);
        break;
    default:
        ALG_REQUIRE(0);
    }
    return basicBlockR(assignS(yV, castE(numericConstE(mCgDtpForOp, value), yV->type())));
}

}  // namespace ALG
