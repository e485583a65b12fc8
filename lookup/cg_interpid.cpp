// The coder of interpolation using prelookup.
#include "lookup/cg_interpid.hpp"

#include "facade/algorithmloweringfacade.hpp"
#include "facade/checks.hpp"
#include "facade/codertools.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"

namespace ALG {

// Turns an interpolation into a single INTERPND call instead of writing out the arithmetic.
// buildBodyR reads the dimension counts from the callee's algorithm record, sorts the positional
// input variables into the index, fraction, table and output fields, and then lays them out again
// as the call's expressions. The same record goes along with the call, which is why the inline
// condition is tested before any input is gathered.
InterpIDCoder::~InterpIDCoder() = default;

CG::Region* InterpIDCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Fcn* callee = lowerFcnCallExpr()->calleeFcn();
    CG::AlgorithmFcnInfo* algInfo = getAlgorithmInfo(callee);
    ALG_REQUIRE_TEXT(algInfo != 0, "algInfo!=0");
    // The record names the caller's variables: a body in a function of its own would read
    // variables it cannot see.
    ALG_REQUIRE_TEXT(CoderTools::getGenerateInlinedCode(callee) && getCurrentConstructionFcn() == fcn(),
                     "the interpolation coder builds its call inline");
    int numIndex = algInfo->getAInterIdx("NumIndexDims");
    int numFraction = algInfo->getAInterIdx("NumFractionDims");
    ALG_REQUIRE_TEXT(numIndex >= 0 && numFraction >= 0, "The operand index is out of range");
    // NumIndexDims counts the selection dimensions too, so NumIndexDims - NumFractionDims of them
    // are selections.
    NumIndexDims = algInfo->internals().getValueI(numIndex);
    NumFractionDims = algInfo->internals().getValueI(numFraction);
    ALG_REQUIRE_TEXT(NumFractionDims >= 0 && NumFractionDims <= NumIndexDims && NumIndexDims <= CG::MAX_NUM_TABLE_DIMS,
                     "0 <= NumFractionDims && NumFractionDims <= NumIndexDims && NumIndexDims <= MAX_NUM_TABLE_DIMS");
    // A record without this entry gives a negative index, which leaves expectBusInput false.
    int bus = algInfo->getAInterIdx("cgExpectBusInput");
    expectBusInput = bus >= 0 && algInfo->internals().getValueI(bus) != 0;
    // The vectors are members filled by push_back, so entries from an earlier build would shift
    // every dimension.
    fIndexVars.clear();
    fFractionVars.clear();
    int k = 0;
    auto input = [&](int aIndex) -> CG::Var* {
        ALG_REQUIRE_TEXT(aIndex >= 0 && aIndex < aInputs.size(), "aIndex>=0 && aIndex<fSize");
        return aInputs.get(aIndex);
    };
    // k walks the inputs in order. With 3 index and 2 fraction dimensions, inputs 0 to 3 are two
    // index/fraction pairs, 4 is the selection index and 5 the table; with bus input the table is
    // at 3.
    for (int d = 0; d < NumFractionDims; ++d) {
        fIndexVars.push_back(input(k++));
        if (!expectBusInput) {
            fFractionVars.push_back(input(k++));
        }
    }
    for (int d = NumFractionDims; d < NumIndexDims; ++d) {
        fIndexVars.push_back(input(k++));
    }
    fTableVar = input(k);
    ALG_REQUIRE_TEXT(aOutputs.size() > 0, "aIndex>=0 && aIndex<fSize");
    fOutputVar = aOutputs.get(0);
    // A null index or fraction ends the build with a null region, while a null table or output
    // fails a requirement.
    for (CG::Var* v : fIndexVars) {
        if (v == nullptr) {
            return nullptr;
        }
    }
    for (CG::Var* v : fFractionVars) {
        if (v == nullptr) {
            return nullptr;
        }
    }
    ALG_REQUIRE_TEXT(fTableVar != nullptr && fOutputVar != nullptr, "the interpolation's table and output are given");
    // Inputs: index (and fraction) per interpolated dimension, the selection indices, the
    // table, the output; each the variable's address.
    std::vector<CG::Expr*> inputs;
    for (int d = 0; d < NumIndexDims; ++d) {
        inputs.push_back(varE(fIndexVars[static_cast<size_t>(d)]));
        if (d < NumFractionDims && !expectBusInput) {
            inputs.push_back(varE(fFractionVars[static_cast<size_t>(d)]));
        }
    }
    inputs.push_back(varE(fTableVar));
    inputs.push_back(varE(fOutputVar));
    std::vector<CG::Type*> inTypes;
    for (CG::Expr* e : inputs) {
        inTypes.push_back(e->type());
    }
    // The output is named twice: as the last input expression and in this list.
    std::vector<CG::Var*> outputs = {fOutputVar};
    CG::AbstractCallExpr* call = getIntrinsicFcnCall(CG::INTERPND, inTypes, {fOutputVar->type()}, inputs,
                                                     &getMathModes(), algInfo, &outputs);
    ALG_REQUIRE_TEXT(call != nullptr, "the interpolation call is built");
    return basicBlockR(exprS(call));
}

}  // namespace ALG
