// The frexp coder.
#include "math/cg_frexp.hpp"

#include <cmath>

#include "facade/codertools.hpp"
#include "facade/lvalueexpr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

void FrexpCoder::configure() { ScalarMathCoder::configure(); }

bool FrexpCoder::leavesCallToTarget() { return !isLower4BXVQ() && !isLower4PLC(); }

bool FrexpCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    if (leavesCallToTarget()) {
        return true;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    if (!checkTypes({callee->inputType(0), callee->outputType(0)}, &CoderTools::isFloatingPoint,
                    "the value and the mantissa are real floating point")) {
        return false;
    }
    // The exponent of every double, subnormal ones included, lies in [-1073, 1024].
    CG::PointerType* exponent = CG::PointerType::cast(callee->inputType(1));
    const CG::FixptType* e = exponent ? CG::FixptType::cast(exponent->pointee()) : nullptr;
    if (e == nullptr || !isBuiltInInteger(e) || !e->isSigned() || e->wordLength() < 16) {
        return refuseCall(std::string("input 1 points to the exponent, a signed integer of 16 bits or more, not ") +
                          callee->inputType(1)->name());
    }
    return true;
}

// Zero (and, with non-finite support, infinities and NaN; without, whatever lies outside the
// finite range) gives y = u and e = 0. Otherwise n estimates the exponent from log2 |u|, m is
// u 2^-n, and two loops bring m into [0.5, 1).
CG::Region* FrexpCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (leavesCallToTarget()) {
        return nullptr;
    }
    CG::Var* uV = bodyInput(aInputs, 0);
    CG::Var* u2V = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    // The exponent's address: the pointer parameter, or the address of a read-only variable
    // that the call was handed the address of.
    auto exponent = [&] { return LvalueExpr(CG::PointerType::isa(u2V->type()) ? derefE(u2V) : varE(u2V)); };
    ALG_REQUIRE_TEXT(CG::PointerType::isa(exponent().get()->type()) && !u2V->type()->containsComplexHigh(),
                     "CG::PointerType::isa(u2V->type()) && !u2V->type()->containsComplexHigh()");
    CG::Type* intType = exponent().pointeeType();
    ALG_REQUIRE(isBuiltInInteger(intType));

    // 3. The operation type and its constants.
    CG::Type* op = CG::TypeTools::scalarBase(uV->type());
    if (fxpDtProp(op).kind == FXP_KIND_SCALED_DOUBLE) {
        op = doubleT();
    }
    mCgDtpForOp = op;
    auto c = [&](double aValue) { return numericConstE(op, aValue); };
    auto assignY = [&](CG::Region* aRegion, CG::Expr* aValue) {
        if (yV != nullptr) {
            aRegion->append(assignS(yV, castE(aValue, yV->type())));
        }
    };

    // 4. Which values are their own mantissa.
    CG::Expr* special = equalE(reVar(uV, op), c(0));
    if (getSupportNonFinites()) {
        CG::Expr* urIsFinite = intrinsicCallE(CG::INTRINSIC_ISFINITE, op, boolT(), reVar(uV, op));
        ALG_REQUIRE(urIsFinite != 0);
        special = logicalOrE(special, logicalNotE(urIsFinite));
    } else {
        // Without the loops would never end for an infinity, whatever the target promises.
        special = logicalOrE(special, logicalNotE(withinFiniteRangeE(reVar(uV, op), op)));
    }

    // 5. y = u, e = 0.
    CG::Region* s = basicBlockR(assignS(exponent().get(), numericConstE(intType, 0)));
    assignY(s, derefE(uV));

    // 6. The estimate and the two normalising loops.
    CG::Var* n = localV(intType);
    CG::Var* m = localV(op);
    CG::Expr* absUr = intrinsicCallE(CG::INTRINSIC_ABS, op, op, reVar(uV, op));
    ALG_REQUIRE(absUr != 0);
    CG::Expr* logAbsUr = intrinsicCallE(CG::INTRINSIC_LOG, op, op, absUr);
    ALG_REQUIRE(logAbsUr != 0);
    CG::Expr* ceilLog2Ur = intrinsicCallE(CG::INTRINSIC_CEIL, op, op, divisionE(logAbsUr, c(std::log(2.0)), op));
    ALG_REQUIRE(ceilLog2Ur != 0);
    CG::Expr* ldexpUr = intrinsicCallE(CG::INTRINSIC_LDEXP, {op, intType}, {op},
                                       {reVar(uV, op), unaryMinusE(derefE(n), intType)});
    ALG_REQUIRE(ldexpUr != 0);
    CG::Expr* absM = intrinsicCallE(CG::INTRINSIC_ABS, op, op, derefE(m));
    ALG_REQUIRE(absM != 0);
    CG::MathModes counting = getMathModes();
    counting.setOverflowMode(OVERFLOW_MODE_WRAP);
    counting.setRoundingMode(FXP_ROUND_SIMPLEST);
    // |m| is held in a local, taken again at the end of each pass: a loop test holds no call,
    // so that inline code of abs has a place to go.
    CG::Var* magnitude = localV(op);
    auto step = [&](bool aUp) {
        CG::Expr* one = numericConstE(intType, 1);
        CG::Expr* next = aUp ? addE(derefE(n), one, intType, &counting) : minusE(derefE(n), one, intType, &counting);
        CG::Expr* scaled = aUp ? divisionE(derefE(m), c(2.0), op) : multiplyE(derefE(m), c(2.0), op);
        return basicBlockR({assignS(n, next), assignS(m, scaled), assignS(magnitude, absM->clone())});
    };
    CG::Region* main = basicBlockR({assignS(n, castE(ceilLog2Ur, intType)), assignS(m, ldexpUr)});
    CG::Region* halving = step(true);
    CG::Region* doubling = step(false);
    main->append(assignS(magnitude, absM));
    main->append(whileR(greaterThanEqualE(derefE(magnitude), c(1.0)), halving));
    main->append(whileR(lessThanE(derefE(magnitude), c(0.5)), doubling));
    main->append(assignS(exponent().get(), derefE(n)));
    assignY(main, derefE(m));

    // 7.
    return ifR(special, s, main);
}

}  // namespace ALG
