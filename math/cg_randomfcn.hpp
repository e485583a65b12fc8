// The random-number library functions' shared forms, chosen by the function kind of the callee's
// record and built only inline: kind 0 sets the state from a seed, kind 1 draws a number from
// the state, kind 2 scrambles a seed into a fresh state and draws the first number. The draws
// are calls of the generator steps, which the driver lowers in its next iteration.
#pragma once

#include <cstdint>

#include "math/scalarmathcoder.hpp"

namespace ALG {

class RandomFcnCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    bool checkCall() override;
    CG::Region* buildKind0BodyR() override;
    CG::Region* buildKind1BodyR() override;
    CG::Region* buildKind2BodyR() override;

protected:
    // The region that draws one number from the state aStatePtr points to and writes it to the
    // address aTarget.
    virtual CG::Region* buildDrawIntoR(CG::Expr* aStatePtr, CG::Expr* aTarget) = 0;
    // The internal "Transformation" of the callee's record; false (reported) when it is missing.
    bool readTransformation(int32_t& aTransformation);
    // A copy of input aIdx of the call.
    CG::Expr* callInput(unsigned aIdx) const { return mLowerFcnCallExpr->input(aIdx)->clone(); }
    // The value in double.
    CG::Expr* inDouble(CG::Expr* aExpr) { return aExpr->type() == doubleT() ? aExpr : castE(aExpr, doubleT()); }

private:
    // The left side of the assignment whose right side is the call; null (reported) otherwise.
    CG::Expr* assignedTarget();
};

}  // namespace ALG
