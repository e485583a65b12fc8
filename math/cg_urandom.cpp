// The uniform random-number library function's draw.
#include "math/cg_urandom.hpp"

#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// Input 1 is the upper bound (Transformation 0) or the width, input 2 the lower bound.
CG::Region* uRandom::buildDrawR(CG::Expr* aStatePtr, CG::Var* aY, CG::Expr* aYE)
{
    ALG_REQUIRE_TEXT(!(aY != nullptr && aYE != nullptr), "!yE");
    int32_t transformation = 0;
    if (!readTransformation(transformation)) {
        return nullptr;  // reported
    }
    CG::Type* d = doubleT();
    CG::Type* boundType = mLowerFcnCallExpr->input(2)->type();
    CG::Var* tmin = localV(boundType, "tmin");
    CG::Region* body = basicBlockR(assignS(tmin, callInput(2)));
    // The width of integer or fixed-point bounds is taken in double: in the bounds' own type
    // it could overflow.
    CG::Type* widthType = boundType->containsRealOrSingle() ? boundType : d;
    CG::Expr* width = transformation == 0 ? minusE(callInput(1), derefE(tmin), widthType) : callInput(1);
    CG::Expr* draw = getIntrinsicFcnCall(CG::URAND, {pointerT(uint32T())}, {d}, {aStatePtr}, NO_MATH_MODES);
    ALG_REQUIRE(draw != 0);
    CG::Expr* value = addE(multiplyE(draw, width, d), derefE(tmin), d);
    CG::Type* targetType = aY != nullptr ? aY->type() : CG::PointerType::cast(aYE->type())->pointee();
    CG::Expr* converted = targetType == d ? value : castE(value, targetType);
    body->append(aY != nullptr ? assignS(aY, converted) : assignS(aYE, converted));
    return body;
}

}  // namespace ALG
