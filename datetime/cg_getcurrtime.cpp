// The current-time coder.
#include "datetime/cg_getcurrtime.hpp"

#include <cstdio>

#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/Symbol.hpp"

namespace ALG {

// Generates the body of a call that adds a fixed start time to its one input. checkCall decides
// whether the operands qualify, buildUtilityFcnOptions describes the start time as text, and
// buildBodyR emits the addition. The last two each read the constant from the callee's algorithm
// record under the same StartTimeValue key, so no state passes between them and the key must stay
// equal in both.
GetCurrTimeCoder::GetCurrTimeCoder(CoderServices* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                                   const CG::MathModes* aMathModes)
    : ScalarMathCoder(aLowering, aFcn, aCallExpr, aMathModes)
{
}

GetCurrTimeCoder::~GetCurrTimeCoder() = default;

bool GetCurrTimeCoder::checkCall()
{
    return ScalarMathCoder::checkCall() && checkScalarOperands(&isRealNumberType, "real numbers");
}

void GetCurrTimeCoder::buildUtilityFcnOptions(CG::StringBuffer& aOptions)
{
    CG::AlgorithmFcnInfo* info = getAlgorithmInfo(mLowerFcnCallExpr->calleeFcn());
    int idx = info != nullptr ? info->getAInterIdx("StartTimeValue") : -1;
    CG::NumericConst* c = idx >= 0 ? CG::NumericConst::cast(info->internals().getValueC(idx)) : nullptr;
    if (c == nullptr) {
        return;  // no body is built
    }
    char value[64];
    // %a writes a double exactly, so start times that differ only in their last bit still give
    // different texts. The longest integer and hexadecimal value together fit in 64 characters.
    std::snprintf(value, sizeof value, "%lld %a", static_cast<long long>(c->real().stored), c->real().real);
    aOptions.append(std::string("start time ") + c->type()->name() + " " + value);
}

// y0 = u0 in y0's type + the start time.
CG::Region* GetCurrTimeCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::AlgorithmFcnInfo* algInfo = getAlgorithmInfo(mLowerFcnCallExpr->calleeFcn());
    ALG_REQUIRE_TEXT(algInfo != 0, "algInfo!=0");
    const CG::CGAlgorithmInternals* algInternalsPtr = &algInfo->internals();
    ALG_REQUIRE_TEXT(algInternalsPtr != 0, "algInternalsPtr != 0");
    int idx = algInfo->getAInterIdx("StartTimeValue");
    CG::Const* c = algInternalsPtr->getValueC(idx);
    if (idx < 0) {
        return nullptr;  // reported by the read
    }
    ALG_REQUIRE_TEXT(c != 0 && CG::NumericConst::isa(c), "startTimeValue != 0");
    CG::Var* u0 = bodyInput(aInputs, 0);
    CG::Var* y0 = bodyOutput(aOutputs, 0);
    // Without an output there is nothing to assign: the result is an empty block, while null
    // stands for a missing start time.
    if (y0 == nullptr) {
        return basicBlockR();
    }
    CG::Type* yType = y0->type();
    // A start time of another type than the output would make the sum another type too.
    CG::Expr* sum = addE(castE(derefE(u0), yType), constE(c));
    return basicBlockR(assignS(y0, sum->type() == yType ? sum : castE(sum, yType)));
}

}  // namespace ALG
