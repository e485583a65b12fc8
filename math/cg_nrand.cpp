// The normal generator step.
#include "math/cg_nrand.hpp"

#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// Emits a standard normal draw by rejection: a do-while loop takes pairs of uniform draws through
// the state pointer until the point lies in the unit circle, then the first coordinate is scaled
// to the normal value. checkCall ensures that input 0 points to a uint32 state, which the draws
// inside the loop rely on. All arithmetic is in double, and the result is cast to y's type at the
// end.
bool NRandCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    const CG::PointerType* p = CG::PointerType::cast(callee->inputType(0));
    if (p == nullptr || !isUint32Type(p->pointee())) {
        return refuseCall(std::string("input 0 has type ") + callee->inputType(0)->name() +
                          "; handled: a pointer to the uint32 state");
    }
    CG::Type* y = callee->outputType(0);
    if (!isRealNumberType(y)) {
        return refuseCall(std::string("output 0 has type ") + y->name() + "; handled: real numbers");
    }
    return true;
}

// Pairs of uniform numbers in (-1, 1) until they fall inside the unit circle (and not on its
// centre, where the logarithm has no value); then y = sr * sqrt(-2 log(t) / t).
CG::Region* NRandCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u = bodyInput(aInputs);
    CG::Var* y = bodyOutput(aOutputs);
    mCgDtpForOp = doubleT();
    CG::Type* d = doubleT();
    CG::Region* body = basicBlockR(commentS("Normal (Gaussian) random number generator"));
    CG::Var* sr = localV(d, "sr");
    CG::Var* si = localV(d, "si");
    CG::Var* t = localV(d, "t");
    auto uniform = [&]() -> CG::Expr* {
        CG::Expr* draw = algorithmCallE(CG::URAND, {pointerT(uint32T())}, {d}, {derefE(u)});
        ALG_REQUIRE(draw != 0);
        // Maps a draw r to 2r - 1, so 0.25 becomes -0.5 and 0.75 becomes 0.5.
        return minusE(multiplyE(numericConstE(d, 2.0), draw, d), numericConstE(d, 1.0), d);
    };
    CG::Expr* drawR = uniform();
    CG::Expr* drawI = uniform();
    ALG_REQUIRE(drawR != 0 && drawI != 0);
    // Both draws use the same state, so the order of these assignments decides which number
    // becomes sr. Swapping them would change the sequence for a given seed.
    CG::Region* pair = basicBlockR({assignS(sr, drawR), assignS(si, drawI),
                                    assignS(t, addE(multiplyE(derefE(sr), derefE(sr), d),
                                                    multiplyE(derefE(si), derefE(si), d), d))});
    CG::Expr* again = logicalOrE(greaterThanE(derefE(t), numericConstE(d, 1.0)), equalE(derefE(t), numericConstE(d, 0.0)));
    body->append(doWhileR(pair, again));
    // With an unused result the loop is still returned, since its draws act on the caller's state.
    if (y == nullptr) {
        return body;
    }
    CG::Expr* logT = intrinsicCallE(CG::INTRINSIC_LOG, d, d, derefE(t));
    ALG_REQUIRE(logT != 0);
    CG::Expr* root = intrinsicCallE(CG::INTRINSIC_SQRT, d, d,
                                    divisionE(multiplyE(numericConstE(d, -2.0), logT, d), derefE(t), d));
    ALG_REQUIRE(root != 0);
    // For sr = si = 0.5, t is 0.5, the root is sqrt(2.7726) = 1.665 and the value 0.833. Since t
    // is at most 1, log(t) is not positive and the root's argument is never negative.
    CG::Expr* value = multiplyE(derefE(sr), root, d);
    body->append(assignS(y, y->type() == d ? value : castE(value, y->type())));
    return body;
}

}  // namespace ALG
