// The modulus coder: mod, whose result has the sign of the divisor; a zero divisor gives the
// dividend.
#pragma once

#include "math/remaindercoder.hpp"

namespace ALG {

class ModCoder : public RemainderCoder {
public:
    using RemainderCoder::RemainderCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;

    virtual CG::Region* buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
};

}  // namespace ALG
