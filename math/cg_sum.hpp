// The coder of the signed multi-input sum: a seed and then every other input added or
// subtracted in its own accumulator type, an optional end correction, and a final cast that
// may saturate. The sum is built only as inline code.
#pragma once

#include <string>

#include "math/scalarmathcoder.hpp"

namespace ALG {

class Sum : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildInlineBodyR() override;
    // The record's keys as the body needs them: a sign for every input and a seed that is one of
    // them; reported otherwise, and the call stays unchanged.
    bool checkCall() override;

private:
    // The operand without its bias (slope kept), in the accumulator's scalar base.
    CG::Expr* accumulatorOperandE(CG::Expr* aOperand);
    // acc + e or acc - e in the accumulator's base, complex when either side is, shaped like the
    // first matrix side.
    CG::Expr* accumulateE(CG::Expr* aAcc, CG::Expr* aOperand, bool aAdd);

    int fSeedIndex = -1;
    CG::Expr* fSeed = nullptr;
    CG::Type* fAccType = nullptr;
    std::string fSigns;
    CG::Var* fEndCorr = nullptr;
    CG::Type* fOutputTypeForOp = nullptr;
    int fFinalCastOverflow = 0;
};

}  // namespace ALG
