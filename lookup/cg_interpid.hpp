// The coder of interpolation using prelookup (library 18 to 23): one call of the interpolation
// algorithm (17) that the facade pass lowers.
#pragma once

#include <cstdint>
#include <vector>

#include "math/scalarmathcoder.hpp"

namespace ALG {

// Its body is the algorithm-17 call with the inputs in the order the interpolation lowerer
// reads (per interpolated dimension the index and, unless each comes as one structure, the
// fraction; the selection indices; the table; the output) and the call's own record, whose
// internals name the caller's variables: the body is built only inline, at the call.
class InterpIDCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    ~InterpIDCoder() override;

    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;

private:
    std::vector<CG::Var*> fIndexVars;
    std::vector<CG::Var*> fFractionVars;
    CG::Var* fTableVar = nullptr;
    CG::Var* fOutputVar = nullptr;
    int32_t NumIndexDims = 0;
    int32_t NumFractionDims = 0;
    bool expectBusInput = false;
};

}  // namespace ALG
