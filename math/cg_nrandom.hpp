// The normal random-number library function: numbers of a mean and a variance (or standard
// deviation), drawn from the normal generator step.
#pragma once

#include "math/cg_randomfcn.hpp"

namespace ALG {

class nRandom : public RandomFcnCoder {
public:
    using RandomFcnCoder::RandomFcnCoder;
    // N * standard deviation + mean in double, N drawn from the state aStatePtr points to.
    CG::Expr* buildDrawE(CG::Expr* aStatePtr);

protected:
    CG::Region* buildDrawIntoR(CG::Expr* aStatePtr, CG::Expr* aTarget) override;
};

}  // namespace ALG
