// The interpolation lowerer of library 24: interpolation using prelookup from positional
// constant inputs.
#pragma once

#include "lookup/cg_interp.hpp"

namespace CG {

// Reads the fields of CGInterpndLower from the 211 positional inputs of the call (instead of an
// algorithm record) and then lowers it with CGInterpndLower::mLowerCall unchanged. It takes a
// real table, classic indexing, at least one interpolated dimension and floating-point
// difference, intermediate and inner difference types; the final cast keeps the call's
// overflow mode and linear interpolation wraps portably.
class CGInterpndSfunLower : public CGInterpndLower {
public:
    using CGInterpndLower::CGInterpndLower;
    ~CGInterpndSfunLower() override;

    // This class's mInitFromCallExpr; CGInterpndLower::mLowerCall.
    void lower();

    bool mInitFromCallExpr();
};

}  // namespace CG
