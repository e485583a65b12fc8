// The zero-crossing coder.
#include "math/cg_zcfcn.hpp"

#include "facade/checks.hpp"
#include "facade/codertools.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// Checks and names zero-crossing calls, and leaves the engine to the base class's path for
// scripted algorithms. The direction in the callee's record steers this: checkCall refuses a call
// whose direction cannot be read, and buildUtilityFcnName turns the same value into the end of the
// name.
CG::Region* ZcFcnCoder::buildBodyR(CG::Array<CG::Var*>&, CG::Array<CG::Var*>&)
{
    ALG_REQUIRE(false);
}

CG::Region* ZcFcnCoder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE(ALG::CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn()));
    return ScalarMathCoder::buildOztBodyR(aInputs, aOutputs);
}

void ZcFcnCoder::configure()
{
    ScalarMathCoder::configure();
    // Decided after the base class has run, so that this setting has the last word.
    if (CG::MatrixType::isa(lowerFcnCallExpr()->input(0)->type())) {
        mUseElementLoop = 1;
    }
}

bool ZcFcnCoder::arity(unsigned& aInputs, unsigned& aOutputs) const
{
    aInputs = mLowering->getLowerConfig() == CoderServices::LOWER4BXVQ ? 4 : 2;
    aOutputs = 2;
    return true;
}

bool ZcFcnCoder::direction(int& algId)
{
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(lowerFcnCallExpr()->calleeFcn());
    // A missing record yields 2, which the range check below rejects along with other bad values.
    const CG::AlgorithmFcnInfo* record = callee ? callee->getAlgorithmInfo() : nullptr;
    // The direction is stored in the unsigned algorithm id: -1 reads back as its bits.
    algId = record ? static_cast<int>(record->getAlgorithmId()) : 2;
    ALG_CHECK_OR_RETURN(algId == -1 || algId == 0 || algId == 1, "algId==-1 || algId==0 || algId==1", false);
    return true;
}

bool ZcFcnCoder::checkCall()
{
    int algId = 0;
    return ScalarMathCoder::checkCall() && direction(algId);
}

void ZcFcnCoder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    int algId = 0;
    // On failure the name is left as the caller passed it.
    if (!direction(algId)) {
        return;
    }
    if (mLowering->getLowerConfig() == CoderServices::LOWER4PLC) {
        aName.clear();
        aName.reserve(32);
        aName.append("ZCFCN_");
        CoderTools::getTypeCode(aName, lowerFcnCallExpr()->calleeFcn()->inputType(1), true);
        aName.append("_");
    } else {
        ScalarMathCoder::buildUtilityFcnName(aName);
    }
    // Added in both configurations, so functions that differ only in direction get different
    // names.
    aName.append(algId == -1 ? "FALLING" : (algId == 0 ? "ANY" : "RISING"));
}

}  // namespace ALG
