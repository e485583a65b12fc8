// The hypotenuse coder.
#include "math/cg_hypot.hpp"

#include <cmath>

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Builds the body of a two-operand hypotenuse call on real scalars. checkCall refuses operands
// whose types differ, and buildBodyR requires the same equality again before it emits code. The
// body puts the absolute values into two locals, then branches three ways on which is larger and
// overwrites the smaller with the ratio. Only that ratio, between 0 and 1, is squared, so a large
// operand cannot overflow on the way to a result that fits.
void HypotCoder::configure() { ScalarMathCoder::configure(); }

bool HypotCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&CoderTools::isRealNumber, "real numbers")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    if (!CG::TypeTools::stripMatrix(callee->inputType(0))->equals(CG::TypeTools::stripMatrix(callee->inputType(1)), 0, 0, 0)) {
        return refuseCall("the two inputs have different types");
    }
    return true;
}

// a = |u0|, b = |u1|; the larger one times sqrt(1 + ratio^2), or a * sqrt(2) when they are equal.
// Fixed-point and integer operands are scaled in double: a ratio of integers would truncate.
CG::Region* HypotCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u0 = bodyInput(aInputs, 0);
    CG::Var* u1 = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Type* aBType = CG::TypeTools::stripMatrix(u0->type());
    CG::Type* bBType = CG::TypeTools::stripMatrix(u1->type());
    ALG_REQUIRE(!aBType->containsComplexHigh() || !bBType->containsComplexHigh());
    ALG_REQUIRE_TEXT(aBType->equals(bBType, 0, 0, 0), "CG::TypeEquality().equal(aBType, bBType)");
    if (yV == nullptr) {
        return basicBlockR();
    }
    // A floating operand type is also the type of the arithmetic; other types go to double, after
    // the absolute value has been taken in their own type.
    CG::Type* op = aBType->containsRealOrSingle() ? aBType : doubleT();
    auto inOp = [&](CG::Expr* aExpr) { return aExpr->type() == op ? aExpr : castE(aExpr, op); };
    auto sqrt = [&](CG::Expr* aArg) { return intrinsicCallE(CG::INTRINSIC_SQRT, op, op, aArg); };
    CG::Var* a = localV(op, "a");
    CG::Var* b = localV(op, "b");
    CG::Expr* absArE = intrinsicCallE(CG::INTRINSIC_ABS, aBType, aBType, derefE(u0));
    ALG_REQUIRE(absArE != 0);
    CG::Expr* absBrE = intrinsicCallE(CG::INTRINSIC_ABS, bBType, bBType, derefE(u1));
    ALG_REQUIRE(absBrE != 0);
    // The square root reads a only when the emitted statement runs, after the branch below has
    // replaced a by the ratio.
    CG::Expr* sqrtExp1 = sqrt(addE(multiplyE(derefE(a), derefE(a)), numericConstE(op, 1.0)));
    ALG_REQUIRE(sqrtExp1);
    CG::Expr* sqrtExp2 = sqrt(addE(multiplyE(derefE(b), derefE(b)), numericConstE(op, 1.0)));
    ALG_REQUIRE_TEXT(sqrtExp2, "sqrtExp1");
    CG::Type* yType = yV->type();
    CG::Region* r = basicBlockR({assignS(a, inOp(absArE)), assignS(b, inOp(absBrE))});
    // For u = (3, 4), a becomes 0.75, the root of 1.5625 is 1.25 and y = 4 * 1.25 = 5.
    CG::Region* aSmaller = basicBlockR({assignS(a, divisionE(derefE(a), derefE(b))),
                                        assignS(yV, castE(multiplyE(derefE(b), sqrtExp1), yType))});
    CG::Region* bSmaller = basicBlockR({assignS(b, divisionE(derefE(b), derefE(a))),
                                        assignS(yV, castE(multiplyE(derefE(a), sqrtExp2), yType))});
    // Two zeros also end here, which keeps 0 / 0 out of the body.
    CG::Region* equal = basicBlockR(assignS(yV, castE(multiplyE(derefE(a), numericConstE(op, std::sqrt(2.0))), yType)));
    if (getSupportNonFinites()) {
        CG::Expr* isnanBE = intrinsicCallE(CG::INTRINSIC_ISNAN, op, boolT(), derefE(b));
        ALG_REQUIRE(isnanBE != 0);
        // A NaN fails both comparisons and lands in this branch too. A NaN in b is passed on as it
        // is; one in a spreads through the product.
        equal = ifR(isnanBE, basicBlockR(assignS(yV, castE(derefE(b), yType))), equal);
    }
    r->append(ifR(lessThanE(derefE(a), derefE(b)), greaterThanE(derefE(a), derefE(b)), aSmaller, bSmaller, equal));
    return r;
}

}  // namespace ALG
