// What the Newton-Raphson coders share.
#include "math/nrtools.hpp"

#include "qxir/Type.hpp"

#include "fxp/DataType.hpp"
#include "fxp/DataValue.hpp"

namespace ALG {

namespace NRTools {

CG::MathModes wrapModes(const CG::MathModes& aModes)
{
    CG::MathModes m = aModes;
    m.setOverflowMode(OVERFLOW_MODE_WRAP);
    return m;
}

CG::MathModes simplestModes(const CG::MathModes& aModes)
{
    CG::MathModes m = wrapModes(aModes);
    m.setRoundingMode(FXP_ROUND_SIMPLEST);
    return m;
}

CG::MathModes nearestModes(const CG::MathModes& aModes)
{
    CG::MathModes m = wrapModes(aModes);
    m.setRoundingMode(FXP_ROUND_NEAREST);
    return m;
}

CG::Expr* maxValueE(MathConstructionFacade& aBuild, CG::Type* aType)
{
    FXP::DataType t(MathConstructionFacade::fxpDtProp(aType));
    // The constant saturates into the type, so a value rounded up to double still gives the maximum.
    return aBuild.numericConstE(aType, FXP::DataValue::fromStored(t, t.maxStored()).toDouble());
}

}  // namespace NRTools

}  // namespace ALG
