// The remainder coder: rem and fmod, whose result has the sign of the dividend. Floating point
// through the fmod intrinsic (configuration 0) or without it (configurations 1 and 2); integer
// and fixed point exactly.
#pragma once

#include "math/remaindercoder.hpp"

namespace ALG {

class RemCoder : public RemainderCoder {
public:
    using RemainderCoder::RemainderCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;

    virtual CG::Region* buildFmodBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
};

}  // namespace ALG
