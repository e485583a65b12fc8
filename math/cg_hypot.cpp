// The hypotenuse coder.
#include "math/cg_hypot.hpp"

#include <cmath>

#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

void HypotCoder::configure() { ScalarMathCoder::configure(); }

// a = |u0|, b = |u1|; the larger one times sqrt(1 + ratio^2), or a * sqrt(2) when they are equal.
// Fixed-point and integer operands are scaled in double: a ratio of integers would truncate.
CG::Region* HypotCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u0 = aInputs.get(0);
    CG::Var* u1 = aInputs.get(1);
    CG::Var* yV = aOutputs.get(0);
    CG::Type* aBType = CG::TypeTools::stripMatrix(u0->type());
    CG::Type* bBType = CG::TypeTools::stripMatrix(u1->type());
    CG_ASSERT(!aBType->containsComplexHigh() || !bBType->containsComplexHigh());
    CG_ASSERT_TEXT(aBType->equals(bBType, 0, 0, 0), "CG::TypeEquality().equal(aBType, bBType)");
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* op = aBType->containsRealOrSingle() ? aBType : doubleT();
    auto inOp = [&](CG::Expr* aExpr) { return aExpr->type() == op ? aExpr : castE(aExpr, op); };
    CG::Var* a = localV(op, "a");
    CG::Var* b = localV(op, "b");
    CG::Expr* absArE = getIntrinsicFcnCall(CG::INTRINSIC_ABS, aBType, aBType, derefE(u0), &getMathModes());
    CG_ASSERT(absArE != 0);
    CG::Expr* absBrE = getIntrinsicFcnCall(CG::INTRINSIC_ABS, bBType, bBType, derefE(u1), &getMathModes());
    CG_ASSERT(absBrE != 0);
    auto sqrt = [&](CG::Expr* aArg) { return getIntrinsicFcnCall(CG::INTRINSIC_SQRT, op, op, aArg, &getMathModes()); };
    CG::Expr* sqrtExp1 = sqrt(addE(multiplyE(derefE(a), derefE(a)), numericConstE(op, 1.0)));
    CG_ASSERT(sqrtExp1);
    CG::Expr* sqrtExp2 = sqrt(addE(multiplyE(derefE(b), derefE(b)), numericConstE(op, 1.0)));
    if (absArE == nullptr || absBrE == nullptr || sqrtExp1 == nullptr || sqrtExp2 == nullptr) {
        return nullptr;
    }
    CG::Type* yType = yV->type();
    CG::Expr* root2 = numericConstE(op, std::sqrt(2.0));
    CG::Region* r = basicBlockR({assignS(a, inOp(absArE)), assignS(b, inOp(absBrE))});
    CG::Region* aSmaller = basicBlockR({assignS(a, divisionE(derefE(a), derefE(b))),
                                        assignS(yV, castE(multiplyE(derefE(b), sqrtExp1), yType))});
    CG::Region* bSmaller = basicBlockR({assignS(b, divisionE(derefE(b), derefE(a))),
                                        assignS(yV, castE(multiplyE(derefE(a), sqrtExp2), yType))});
    CG::Region* equal = basicBlockR(assignS(yV, castE(multiplyE(derefE(a), root2), yType)));
    if (getSupportNonFinites()) {
        CG::Expr* isnanBE = getIntrinsicFcnCall(CG::INTRINSIC_ISNAN, op, boolT(), derefE(b), &getMathModes());
        CG_ASSERT(isnanBE != 0);
        if (isnanBE == nullptr) {
            return nullptr;
        }
        equal = ifR(isnanBE, basicBlockR(assignS(yV, castE(derefE(b), yType))), equal);
    }
    r->append(ifR(lessThanE(derefE(a), derefE(b)), greaterThanE(derefE(a), derefE(b)), aSmaller, bSmaller, equal));
    return r;
}

}  // namespace ALG
