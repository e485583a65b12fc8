// The uniform random-number library function: numbers between a lower bound and an upper bound
// (or a width), drawn from the uniform generator step.
#pragma once

#include "math/cg_randomfcn.hpp"

namespace ALG {

class uRandom : public RandomFcnCoder {
public:
    using RandomFcnCoder::RandomFcnCoder;
    // y (or the address yE) = U * width + lower bound, U drawn from the state aStatePtr points to.
    CG::Region* buildDrawR(CG::Expr* aStatePtr, CG::Var* aY, CG::Expr* aYE);

protected:
    CG::Region* buildDrawIntoR(CG::Expr* aStatePtr, CG::Expr* aTarget) override
    {
        return buildDrawR(aStatePtr, nullptr, aTarget);
    }
};

}  // namespace ALG
