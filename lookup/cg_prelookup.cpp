// The prelookup coder: the per-dimension prelookup call re-emitted as a prelookup call.
#include "lookup/cg_prelookup.hpp"

#include <vector>

#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CallExprBuilder.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"

namespace ALG {

PreLookupCoder::~PreLookupCoder() = default;

CG::Region* PreLookupCoder::buildInlineBodyR()
{
    CG::MultiOutputCallExpr* call = CG::MultiOutputCallExpr::cast(mLowerFcnCallExpr);
    ALG_REQUIRE_TEXT(call != nullptr, "MultiOutputCallExpr::isa(lowerFcnCallExpr())");
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(call->calleeFcn());
    CG::AlgorithmFcnInfo* algInfo = getAlgorithmInfo(callee);
    ALG_REQUIRE_TEXT(algInfo != 0, "algInfo!=0");
    unsigned numOutputs = callee->numOutputs();
    ALG_REQUIRE_TEXT(numOutputs == 2, "numOutputs == 2");

    // u, the breakpoints (or the first breakpoint and the spacing), the number of breakpoints.
    // The new call takes copies: the old one is deleted with its statement.
    std::vector<CG::Expr*> inputs;
    std::vector<CG::Type*> inTypes;
    unsigned idx = 0;
    auto take = [&]() {
        CG::Expr* e = call->input(idx++)->clone();
        inputs.push_back(e);
        inTypes.push_back(e->type());
    };
    unsigned numInputs = callee->numInputs();
    ALG_REQUIRE_TEXT(numInputs >= 3, "numInputs == idx");
    take();
    take();
    if (internalFlag(algInfo, "evenSpacingFormat")) {
        take();
    }
    ALG_REQUIRE_TEXT(numInputs == idx + 1, "numInputs == idx");
    take();

    std::vector<CG::Expr*> outputs;
    std::vector<CG::Type*> outTypes;
    for (unsigned j = 0; j < numOutputs; ++j) {
        outputs.push_back(call->output(j)->clone());
        outTypes.push_back(callee->outputType(j));
    }

    CG::MathModes modes(callee->getOverflowMode(), callee->getRoundingMode(), false, false);
    CG::CalleeFcn* prelookup = lookupCallee(false, CG::PRELOOKUP, inTypes, outTypes, modes, algInfo);
    CG::MultiOutputCallExpr* newCall =
        CG::MultiOutputCallExprBuilder(nodeFactory(), inputs, outputs, prelookup).setMathModes(modes).build();
    ALG_REQUIRE_TEXT(newCall != nullptr, "the prelookup call");
    return basicBlockR(exprS(newCall));
}

}  // namespace ALG
