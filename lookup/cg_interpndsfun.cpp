// The frame of the positional interpolation lowerer.
#include "lookup/cg_interpndsfun.hpp"

namespace CG {

CGInterpndSfunLower::~CGInterpndSfunLower() = default;

void CGInterpndSfunLower::lower()
{
    if (mInitFromCallExpr()) {
        CGInterpndLower::mLowerCall();
    }
}

// Filled by the positional-interpolation work; until then the call is not read.
bool CGInterpndSfunLower::mInitFromCallExpr() { return false; }

}  // namespace CG
