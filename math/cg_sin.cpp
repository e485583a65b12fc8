// The sine coder.
#include "math/cg_sin.hpp"

#include "qxir/Type.hpp"

namespace ALG {

// Narrows the joint sine and cosine coder to the sine: the exact body passes on the sine
// intrinsic, and the CORDIC body passes false so that y takes the engine's first output.
void SinCoder::configure() { ScalarMathCoder::configure(); }

bool SinCoder::arity(unsigned& aInputs, unsigned& aOutputs) const {
    aInputs = 1;
    aOutputs = 1;
    return true;
}

bool SinCoder::checkCall() { return checkSingleCall(); }

CG::Region* SinCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    return buildSingleExactBodyR(CG::INTRINSIC_SIN, aInputs, aOutputs);
}

CG::Region* SinCoder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    return buildSingleCordicBodyR(false, aInputs, aOutputs);
}

}  // namespace ALG
