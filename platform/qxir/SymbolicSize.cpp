// Sizes that records and types carry.
#include "qxir/SymbolicSize.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/SimpleConstructionFacade.hpp"

namespace CG {

// Creates known and unknown sizes as objects of the context and turns known ones into constants; a
// null size is treated like an unknown one throughout.
SymbolicSize* SymbolicSizeFactory::size64(CG_Ctx* aCtx, int64_t aValue)
{
    return aCtx->create<SymbolicSize>(aValue);
}

SymbolicSize* SymbolicSizeFactory::unknownSize(CG_Ctx* aCtx)
{
    return aCtx->create<SymbolicSize>();
}

SymbolicSize* SymbolicSizeFactory::minusSize(CG_Ctx* aCtx, const SymbolicSize* aSize, int64_t aAmount, int64_t aStep)
{
    if (aSize == nullptr || !aSize->isKnown()) {
        return unknownSize(aCtx);
    }
    // A size of 10 with amount 2 and step 3 gives 10 - 2 * 3 = 4; the result is not clamped at
    // zero.
    return size64(aCtx, aSize->toInt64() - aAmount * aStep);
}

Expr* maybeCastExpr(SimpleConstructionFacade& aFacade, const SymbolicSize* aSize, Type* aType)
{
    if (aSize == nullptr || !aSize->isKnown()) {
        return nullptr;
    }
    return aFacade.numericConstE(aType, static_cast<double>(aSize->toInt64()));
}

}  // namespace CG
