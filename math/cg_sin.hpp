// The sine coder: a real sine stays a call of the intrinsic, a complex result is built from
// it, and the CORDIC algorithm runs the joint engine and keeps the sine.
#pragma once

#include "math/cg_sincos.hpp"

namespace ALG {

class SinCoder : public SinCosCoder {
public:
    using SinCosCoder::SinCosCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    CG::Region* buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override;
    bool checkCall() override;
};

}  // namespace ALG
