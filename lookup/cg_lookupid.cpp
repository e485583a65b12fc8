// The lookup-table coder: the re-emitted n-D lookup call and the conversion of a result made in
// the intermediate type.
#include "lookup/cg_lookupid.hpp"

#include <vector>

#include "facade/algorithmloweringfacade.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

const CG::AlgorithmFcnInfo* recordOf(CG::AbstractCallExpr* aCall)
{
    CG::CalleeFcn* callee = aCall ? CG::CalleeFcn::cast(aCall->calleeFcn()) : nullptr;
    return callee ? callee->getAlgorithmInfo() : nullptr;
}

}  // namespace

LookupIDCoder::LookupIDCoder(CoderServices* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                             const CG::MathModes* aMathModes)
    : ScalarMathCoder(aLowering, aFcn, aCallExpr, aMathModes)
{
    const CG::AlgorithmFcnInfo* info = recordOf(aCallExpr);
    fNumDims = info ? info->getNumDims() : 0;
}

LookupIDCoder::~LookupIDCoder() = default;

CG::AlgorithmFcnInfo* LookupIDCoder::getLookupAlgorithmInfo()
{
    return getAlgorithmInfo(mLowerFcnCallExpr->calleeFcn());
}

bool LookupIDCoder::internalFlag(const CG::AlgorithmFcnInfo* aInfo, const char* aKey)
{
    int idx = aInfo->getAInterIdx(aKey);
    return aInfo->internals().getValueI(idx) != 0;
}

CG::Region* LookupIDCoder::buildInlineBodyR()
{
    CG::AlgorithmFcnInfo* algInfo = getLookupAlgorithmInfo();
    ALG_REQUIRE_TEXT(algInfo != 0, "algInfo!=0");
    const int32_t N = fNumDims;
    // Every per-dimension position below is read from the call: the count is checked first.
    ALG_REQUIRE_TEXT(N >= 1 && N <= CG::MAX_NUM_TABLE_DIMS, "a lookup has 1 to 30 table dimensions");
    bool evenSpacingFormat = internalFlag(algInfo, "evenSpacingFormat");
    unsigned n = static_cast<unsigned>(N);
    unsigned expectedInputs = (evenSpacingFormat ? 4 : 3) * n + 1;
    ALG_REQUIRE_TEXT(mLowerFcnCallExpr->numInputs() == expectedInputs,
                     "the lookup call has the inputs of its dimension count");

    std::vector<CG::Expr*> inputs;
    std::vector<CG::Type*> inTypes;
    unsigned next = 0;
    // A variable goes in as its address, which is also the callee's input type: the n-D lookup
    // lowerer reads the variable and its own type from it.
    auto addVar = [&](CG::Var* aVar) {
        inputs.push_back(varE(aVar));
        inTypes.push_back(inputs.back()->type());
    };
    auto addOwnInput = [&]() {
        CG::Expr* e = mLowerFcnCallExpr->input(next++)->clone();
        inputs.push_back(e);
        inTypes.push_back(e->type());
    };
    for (unsigned d = 0; d < n; ++d) {
        CG::Var* u = getInputVar(static_cast<int>(next++));
        if (u == nullptr) {
            return nullptr;  // reported
        }
        addVar(u);
    }
    for (unsigned d = 0; d < n; ++d) {
        CG::Var* bp = getInputVar(static_cast<int>(next++));
        if (bp == nullptr) {
            return nullptr;
        }
        addVar(bp);
        if (evenSpacingFormat) {
            addOwnInput();
        }
    }
    CG::Var* table = getInputVar(static_cast<int>(next++));
    if (table == nullptr) {
        return nullptr;
    }
    addVar(table);
    for (unsigned d = 0; d < n; ++d) {
        addOwnInput();
    }

    bool useIntermediateType = internalFlag(algInfo, "UseIntermediateType4Output");
    CG::Var* intermediateVar = algInfo->internals().getValueV(algInfo->getAInterIdx("intermediateVar"));
    CG::Var* y = nullptr;
    getOutputVar(y);
    ALG_REQUIRE_TEXT(y != nullptr, "the lookup's output has a variable");
    CG::Var* out = y;
    if (useIntermediateType) {
        ALG_REQUIRE_TEXT(intermediateVar != nullptr, "intermediateVar != 0");
        out = localV(intermediateVar->type(), "tmpOutput");
    }
    inputs.push_back(varE(out));
    inTypes.push_back(inputs.back()->type());
    CG::AbstractCallExpr* call =
        getIntrinsicFcnCall(CG::LOOKUPND, inTypes, {out->type()}, inputs, &getMathModes(), algInfo);
    ALG_REQUIRE_TEXT(call != nullptr, "the n-D lookup call");
    CG::Region* fcnBody = basicBlockR(exprS(call));

    if (useIntermediateType) {
        CG::Type* T = out->type();
        CG::Expr* v = derefE(out);
        if (internalFlag(algInfo, "addTableSlopeBiasBack")) {
            fxpDataTypeProp d = fxpDtProp(CG::TypeTools::scalarBase(table->type()));
            // bias + slope * v. In an integer or fixed-point T the factor and the bias would be
            // quantised into T's constants, so the affine step is taken in double there and only
            // its result converted to y.
            CG::Type* affineT = isFloat(T) ? T : doubleT();
            v = addE(numericConstE(affineT, d.getBias()),
                     multiplyE(numericConstE(affineT, d.getSlopeAdjustmentFactor()), affineT == T ? v : castE(v, affineT),
                               affineT),
                     affineT);
        }
        int rndIdx = algInfo->getAInterIdx("RndMeth");
        int satIdx = algInfo->getAInterIdx("SaturateOnIntegerOverflow");
        CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false);
        modes.setRoundingMode(CGFlags2MathModesRounding(algInfo->internals().getValueI(rndIdx)));
        modes.setOverflowMode(CGFlags2MathModesOverflow(algInfo->internals().getValueI(satIdx)));
        fcnBody->append(assignS(y, castE(v, y->type(), &modes)));
    }
    return fcnBody;
}

}  // namespace ALG
