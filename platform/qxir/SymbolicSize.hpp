// Sizes that records and types carry: a known count, or a size that is known only at run time,
// with the text it stands for and whether it is held in 64 bits.
#pragma once

#include <cstddef>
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
    // A known size named by the text it stands for (a model's maximum index, say).
    SymbolicSize(const char* aName, uint64_t aValue, bool aIs64Bit = false)
        : fKnown(true), fValue(static_cast<int64_t>(aValue)), fName(aName), fIs64Bit(aIs64Bit)
    {
    }

    struct Size64 {
        uint64_t value;
        size_t toSizeT() const { return static_cast<size_t>(value); }
    };
    const char* name() const { return fName; }
    Size64 size64() const { return {static_cast<uint64_t>(fValue)}; }
    bool is64Bit() const { return fIs64Bit; }

    bool isKnown() const { return fKnown; }
    // The count of a known size (0 for an unknown one).
    int64_t toInt64() const { return fValue; }
    int toInt() const { return static_cast<int>(fValue); }
    // A known size equal to aValue.
    bool isKnownEqual(int64_t aValue) const { return fKnown && fValue == aValue; }

private:
    bool fKnown = false;
    int64_t fValue = 0;
    const char* fName = nullptr;
    bool fIs64Bit = false;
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
