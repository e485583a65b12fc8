// The normal random-number library function's draw.
#include "math/cg_nrandom.hpp"

#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// Input 1 is the variance (Transformation 0) or the standard deviation, input 2 the mean.
CG::Expr* nRandom::buildDrawE(CG::Expr* aStatePtr)
{
    int32_t transformation = 0;
    if (!readTransformation(transformation)) {
        return nullptr;  // reported
    }
    CG::Type* d = doubleT();
    CG::Type* spreadType = mLowerFcnCallExpr->input(1)->type();
    CG::Expr* s = callInput(1);
    if (transformation == 0) {
        // The root is taken in the type of input 1, before the product goes to double: a variance
        // of 4 gives a deviation of 2.
        s = getIntrinsicFcnCall(CG::INTRINSIC_SQRT, spreadType, spreadType, s, &getMathModes());
        ALG_REQUIRE(s != 0);
    }
    CG::Expr* draw = getIntrinsicFcnCall(CG::NRAND, {pointerT(uint32T())}, {d}, {aStatePtr}, NO_MATH_MODES);
    ALG_REQUIRE(draw != 0);
    // A draw of 1.5 with deviation 2 and mean 10 gives 13.
    return addE(multiplyE(draw, s, d), callInput(2), d);
}

// Stores one draw through aTarget, which must be a pointer: its pointee decides whether a cast is
// needed. A null result passes on the failure that buildDrawE met.
CG::Region* nRandom::buildDrawIntoR(CG::Expr* aStatePtr, CG::Expr* aTarget)
{
    CG::Expr* value = buildDrawE(aStatePtr);
    if (value == nullptr) {
        return nullptr;
    }
    CG::Type* targetType = CG::PointerType::cast(aTarget->type())->pointee();
    return basicBlockR(assignS(aTarget, targetType == value->type() ? value : castE(value, targetType)));
}

}  // namespace ALG
