// Sizes that records and types carry: a known count, or a size that is known only at run time.
#pragma once

#include <cstdint>

#include "qxir/CtxObject.hpp"

class CG_Ctx;

namespace CG {

class Expr;
class SimpleConstructionFacade;
class Type;

class SymbolicSize : public CtxObject {
public:
    // A size known only at run time.
    SymbolicSize() = default;
    explicit SymbolicSize(int64_t aValue) : fKnown(true), fValue(aValue) {}

    bool isKnown() const { return fKnown; }
    // The count of a known size (0 for an unknown one).
    int64_t toInt64() const { return fValue; }
    int toInt() const { return static_cast<int>(fValue); }
    // A known size equal to aValue.
    bool isKnownEqual(int64_t aValue) const { return fKnown && fValue == aValue; }

private:
    bool fKnown = false;
    int64_t fValue = 0;
};

// Makes sizes that live as long as their context.
class SymbolicSizeFactory {
public:
    static SymbolicSize* size64(CG_Ctx* aCtx, int64_t aValue);
    static SymbolicSize* unknownSize(CG_Ctx* aCtx);
    // aSize - aAmount for a known size (aStep counts how often: the result is
    // aSize - aAmount * aStep); an unknown size stays unknown.
    static SymbolicSize* minusSize(CG_Ctx* aCtx, const SymbolicSize* aSize, int64_t aAmount, int64_t aStep);
};

// The size as an expression of aType: a constant of a known size, null for an unknown one.
Expr* maybeCastExpr(SimpleConstructionFacade& aFacade, const SymbolicSize* aSize, Type* aType);

}  // namespace CG
