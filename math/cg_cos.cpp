// The cosine coder.
#include "math/cg_cos.hpp"

#include "qxir/Type.hpp"

namespace ALG {

// Hands the cosine to shared base-class builders: buildBodyR passes the cosine intrinsic,
// buildOztBodyR asks for the CORDIC form with true as its selector. What checkSingleCall accepts
// therefore has to suit both builders.
void CosCoder::configure() { ScalarMathCoder::configure(); }

bool CosCoder::arity(unsigned& aInputs, unsigned& aOutputs) const {
    aInputs = 1;
    aOutputs = 1;
    return true;
}

bool CosCoder::checkCall() { return checkSingleCall(); }

CG::Region* CosCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    return buildSingleExactBodyR(CG::INTRINSIC_COS, aInputs, aOutputs);
}

CG::Region* CosCoder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    return buildSingleCordicBodyR(true, aInputs, aOutputs);
}

}  // namespace ALG
