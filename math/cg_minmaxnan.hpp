// The NaN-propagating minimum and maximum coder: MINNAN and MAXNAN return NaN when an operand
// is NaN.
#pragma once

#include "math/cg_minmax.hpp"

namespace ALG {

class MinMaxWithNanCoder : public MinMaxCoder {
public:
    using MinMaxCoder::MinMaxCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
};

}  // namespace ALG
