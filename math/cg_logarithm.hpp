// The logarithm coder: natural and base-10 logarithms of real values (through the target's
// function), of negative real values into complex results, and of complex values.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class LogarithmCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 1, 1); }
    bool checkCall() override;

private:
    bool isBase10() const;
    // A call of the callee's own logarithm, of aType.
    CG::Expr* logE(CG::Type* aType, CG::Expr* aArg);
    // ln 10 in aType: the target's constant, or the host's value.
    CG::Expr* ln10E(CG::Type* aType);
    // atan2(aIm, aRe), divided by ln 10 for base 10.
    CG::Expr* angleE(CG::Type* aType, CG::Expr* aIm, CG::Expr* aRe);
    CG::Region* buildRealBodyR(CG::Var* aU, CG::Var* aY);
    CG::Region* buildRealToComplexBodyR(CG::Var* aU, CG::Var* aY);
    CG::Region* buildComplexBodyR(CG::Var* aU, CG::Var* aY);
};

}  // namespace ALG
