// The interpolation lowerer of library 24: interpolation using prelookup from positional
// constant inputs.
#pragma once

#include "lookup/cg_interp.hpp"

namespace CG {

// Reads the fields of CGInterpndLower from the positional inputs of the call (instead of an
// algorithm record) and then lowers it with CGInterpndLower::mLowerCall unchanged.
//
// mInitFromCallExpr is the seam of the positional-interpolation work that fills it; until
// then it returns false and the call stays as it is (the dispatcher's row is off).
class CGInterpndSfunLower : public CGInterpndLower {
public:
    using CGInterpndLower::CGInterpndLower;
    ~CGInterpndSfunLower() override;

    // This class's mInitFromCallExpr; CGInterpndLower::mLowerCall.
    void lower();

    bool mInitFromCallExpr();
};

}  // namespace CG
