// The remainder coder.
#include "math/cg_rem.hpp"

#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Builds the remainder with the dividend's sign in one of three forms, and an empty region when
// the call has no output. A non-floating operation type goes to the exact fixed-point form, two
// lowering configurations take a form built on the quotient, and other floating calls use the fmod
// intrinsic. The choice reads mCgDtpForOp, which must be set by then and which the builders assert
// again. Both floating forms wrap their finiteness test around the finished body last, so it runs
// first in the generated code.
CG::Region* RemCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (bodyOutput(aOutputs) == nullptr) {
        return basicBlockR();
    }
    if (!mCgDtpForOp->containsRealOrSingle()) {
        return buildFixptBodyR(aInputs, aOutputs);
    }
    if (lowering()->getLowerConfig() == CoderServices::LOWER4BXVQ ||
        lowering()->getLowerConfig() == CoderServices::LOWER4PLC) {
        return buildFloatBodyR(aInputs, aOutputs);
    }
    return buildFmodBodyR(aInputs, aOutputs);
}

// y = fmod(u1, u2), or 0 when a non-integral divisor leaves a quotient within eps of an integer.
CG::Region* RemCoder::buildFmodBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* arV = bodyInput(aInputs, 0);
    CG::Var* brV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE_TEXT(!arV->type()->containsComplexHigh() && !brV->type()->containsComplexHigh(),
                     "!arV->type()->containsComplexHigh() && !brV->type()->containsComplexHigh()");
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    CG::Type* t = mCgDtpForOp;
    // Each call of u1 or u2 builds a new expression, so one operand can stand at several places in
    // the tree.
    auto u1 = [&] { return reVar(arV, t); };
    auto u2 = [&] { return reVar(brV, t); };
    CG::Expr* fmodArBr = intrinsicCallE(CG::INTRINSIC_FMOD, {t, t}, {t}, {u1(), u2()});
    ALG_REQUIRE(fmodArBr != 0);
    CG::Expr* fixBr = intrinsicCallE(CG::INTRINSIC_FIX, t, t, u2());
    ALG_REQUIRE(fixBr != 0);

    // A non-zero, non-integral divisor: snap a near-integral quotient to an exact zero.
    CG::Var* tr = localV(t, "tr");
    // In double, 1.0 and 0.1 show the need: fmod gives about 0.09999999999999995, because 0.1 is
    // stored slightly too large, but the quotient is 10 and the result becomes 0.
    CG::Expr* nearInteger = nearIntegerE(tr, t, "roundTr != 0", "absTrMinusRoundTr != 0", "absTr != 0");
    if (nearInteger == nullptr) {
        return nullptr;
    }
    // The quotient must be stored in tr before the test that reads it. Only a nonzero divisor gets
    // here, so this division needs no guard of its own.
    CG::Region* snapped = basicBlockR(assignS(tr, divisionE(u1(), u2(), t)));
    snapped->append(ifR(nearInteger, basicBlockR(assignS(yV, zeroOf(yV))), basicBlockR(assignY(yV, fmodArBr))));
    // A divisor of 3 equals its own fix and takes plain fmod; 0.1 has fix 0 and takes the snapping
    // branch. The second use of the fmod call is a clone because the first already belongs to the
    // other branch.
    CG::Region* body = ifR(logicalAndE(notEqualE(u2(), numericConstE(t, 0)), notEqualE(u2(), fixBr)), snapped,
                           basicBlockR(assignY(yV, fmodArBr->clone())));
    if (!getSupportNonFinites()) {
        return body;
    }
    CG::Expr* isFiniteAr = isFiniteE(u1(), t);
    ALG_REQUIRE(isFiniteAr != 0);
    CG::Expr* isFiniteBr = isFiniteE(u2(), t);
    ALG_REQUIRE(isFiniteBr != 0);
    CG::Expr* nan = getNonFiniteE(CG::INTRINSIC_GET_NAN, t);
    ALG_REQUIRE(nan != 0);
    // An infinite or NaN operand on either side gives NaN before fmod runs. A zero divisor is not
    // tested here and goes on to the fmod call.
    return ifR(logicalNotE(logicalAndE(isFiniteAr, isFiniteBr)), basicBlockR(assignY(yV, nan)), body);
}

// q = u1 / u2; an integral divisor gives u1 - fix(q) u2, another one (q - fix(q)) u2 or 0 for a
// quotient within eps of an integer.
CG::Region* RemCoder::buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u1V = bodyInput(aInputs, 0);
    CG::Var* u2V = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE_TEXT(!u1V->type()->containsComplexHigh() && !u2V->type()->containsComplexHigh(),
                     "!u1V->type()->containsComplexHigh() && !u2V->type()->containsComplexHigh()");
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    CG::Type* t = mCgDtpForOp;
    auto u1 = [&] { return reVar(u1V, t); };
    auto u2 = [&] { return reVar(u2V, t); };
    // Truncating with fix gives the result the dividend's sign: for -7 and 3 the quotient -2.33
    // becomes -2, and -7 + 6 = -1. With floor it would be 2.
    CG::Region* body = floatQuotientBodyR(u1V, u2V, yV, t, CG::INTRINSIC_FIX, "fixTr != 0");
    if (body == nullptr) {
        return nullptr;
    }
    if (!getSupportNonFinites()) {
        return body;  // nothing guards a zero divisor
    }
    CG::Expr* isFiniteAr = isFiniteE(u1(), t);
    ALG_REQUIRE(isFiniteAr != 0);
    CG::Expr* isFiniteBr = isFiniteE(u2(), t);
    ALG_REQUIRE(isFiniteBr != 0);
    // This NaN has y's own base type because it is assigned without a cast below.
    CG::Expr* nan = getNonFiniteE(CG::INTRINSIC_GET_NAN, CG::TypeTools::scalarBase(yV->type()));
    ALG_REQUIRE(nan != 0);
    // Unlike the fmod form, this one divides by u2 for every divisor, so zero has to be caught
    // along with the non-finite operands.
    CG::Expr* guard = logicalOrE(equalE(u2(), numericConstE(t, 0)), logicalNotE(logicalAndE(isFiniteAr, isFiniteBr)));
    return ifR(guard, basicBlockR(assignS(yV, nan)), body);
}

// A zero divisor gives 0; otherwise the exact remainder of the truncated quotient.
CG::Region* RemCoder::buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* arV = bodyInput(aInputs, 0);
    CG::Var* brV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!mCgDtpForOp->containsRealOrSingle());
    ALG_REQUIRE_TEXT(!arV->type()->containsComplexHigh() && !brV->type()->containsComplexHigh(),
                     "!arV->type()->containsComplexHigh() && !brV->type()->containsComplexHigh()");
    CG::Type* t = mCgDtpForOp;
    CG::Expr* remainder = nullptr;
    if (CG::FixptType::cast(t)->isSigned()) {
        CG::MathModes productModes(OVERFLOW_MODE_PORTWRAP, FXP_ROUND_ROUND, false, false);
        // Rounding the quotient toward zero is what makes this a remainder and not a modulo.
        remainder = signedRemainderE(reVar(arV, t), reVar(brV, t), FXP_ROUND_ZERO, &productModes);
        ALG_REQUIRE(remainder != 0);
    } else {
        // Without negative values, truncation and floor agree, so modulo gives the same result: 7
        // and 3 give 1.
        remainder = moduloE(reVar(arV, t), reVar(brV, t), t);
    }
    // The divisor is compared as read in the operation type, so one that becomes zero in that
    // conversion also gives 0 and never reaches the division.
    return ifR(equalE(reVar(brV, t), numericConstE(t, 0)), basicBlockR(assignS(yV, zeroOf(yV))),
               basicBlockR(assignY(yV, remainder)));
}

}  // namespace ALG
