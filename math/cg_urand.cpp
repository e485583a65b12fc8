// The uniform generator step.
#include "math/cg_urand.hpp"

#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

namespace {

constexpr uint32_t IA = 16807u;
constexpr uint32_t IM = 2147483647u;
constexpr uint32_t IQ = 127773u;
constexpr uint32_t IR = 2836u;
constexpr double S = 4.656612875245797e-10;

const char* const uniformComment =
    "Uniform random number generator (random number between 0 and 1)\n"
    "\n#define IA      16807                      magic multiplier = 7^5\n"
    "#define IM      2147483647                 modulus = 2^31-1\n"
    "#define IQ      127773                     IM div IA\n"
    "#define IR      2836                       IM modulo IA\n"
    "#define S       4.656612875245797e-10      reciprocal of 2^31-1\n"
    "test = IA * (seed % IQ) - IR * (seed/IQ)\n"
    "seed = test < 0 ? (test + IM) : test\n"
    "return (seed*S)\n";

}  // namespace

CG::Region* buildStateInRangeR(CG::SimpleConstructionFacade& aF, CG::Expr* aValue, CG::Expr* aTarget, bool aWriteInRange)
{
    CG::Region* inRange = nullptr;
    if (aWriteInRange) {
        inRange = aF.basicBlockR(aF.assignS(aTarget->clone(), aF.castE(aValue->clone(), aF.uint32T())));
    }
    return aF.ifR(aF.lessThanE(aValue->clone(), aF.uint32E(1)), aF.greaterThanE(aValue, aF.uint32E(MAX_STATE)),
                  aF.basicBlockR(aF.assignS(aTarget->clone(), aF.uint32E(STATE_FOR_ZERO))),
                  aF.basicBlockR(aF.assignS(aTarget, aF.uint32E(MAX_STATE))), inRange);
}

bool URandCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* state = callee->inputType(0);
    const CG::PointerType* p = CG::PointerType::cast(state);
    if (!isUint32Type(p != nullptr ? p->pointee() : state)) {
        return refuseCall(std::string("input 0 has type ") + state->name() + "; handled: the state as uint32 or a pointer to it");
    }
    if (!isRealNumberType(callee->outputType(0))) {
        return refuseCall(std::string("output 0 has type ") + callee->outputType(0)->name() + "; handled: real numbers");
    }
    return true;
}

// The state is read from u, or from where u points; the new state is written back there.
CG::Region* URandCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u = bodyInput(aInputs);
    CG::Var* y = bodyOutput(aOutputs);
    mCgDtpForOp = u->type();
    CG::Type* u32 = uint32T();
    CG::Region* body = basicBlockR(commentS(uniformComment));
    bool viaPointer = CG::PointerType::isa(u->type());
    CG::Var* seed = u;
    if (!viaPointer) {
        // A state passed by value is not advanced; the step works on a copy, since inline the
        // input may be the caller's own (read-only) variable.
        seed = localV(u32, "seed");
        body->append(assignS(seed, derefE(u)));
    }
    auto seedE = [&]() { return viaPointer ? derefE(derefE(seed)) : derefE(seed); };
    auto seedLhs = [&]() { return viaPointer ? derefE(seed) : varE(seed); };
    // A state outside the generator's range (0 would stay 0 for ever) is brought into it first.
    body->append(buildStateInRangeR(*this, seedE(), seedLhs(), false));

    CG::Var* lo = localV(u32, "lo");
    CG::Var* hi = localV(u32, "hi");
    CG::MathModes divModes(OVERFLOW_MODE_PORTWRAP, FXP_ROUND_ZERO);
    body->append(assignS(lo, multiplyE(uint32E(IA), moduloE(seedE(), uint32E(IQ), u32), u32)));
    body->append(assignS(hi, multiplyE(uint32E(IR), divisionE(seedE(), uint32E(IQ), u32, &divModes), u32)));
    // seed = IA * seed mod IM: lo - hi, plus IM when negative.
    CG::Expr* wrapped = castE(minusE(uint32E(IM), minusE(derefE(hi), derefE(lo), u32), u32), u32);
    CG::Expr* direct = castE(minusE(derefE(lo), derefE(hi), u32), u32);
    body->append(ifR(lessThanE(derefE(lo), derefE(hi)), basicBlockR(assignS(seedLhs(), wrapped)),
                     basicBlockR(assignS(seedLhs(), direct))));
    if (y != nullptr) {
        CG::Expr* number = multiplyE(seedE(), numericConstE(doubleT(), S), doubleT());
        body->append(assignS(y, y->type() == doubleT() ? number : castE(number, y->type())));
    }
    return body;
}

}  // namespace ALG
