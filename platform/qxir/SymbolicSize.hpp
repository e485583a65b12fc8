// A size known to the model, such as the maximum index of a table, with the unsigned integer
// type it is held in (32 or 64 bits).
#pragma once

#include <cstddef>
#include <cstdint>

namespace CG {

class SymbolicSize {
public:
    // The text the size stands for, its value and whether it is held in 64 bits.
    SymbolicSize(const char* aName, uint64_t aValue, bool aIs64Bit = false)
        : fName(aName), fValue(aValue), fIs64Bit(aIs64Bit)
    {
    }

    struct Size64 {
        uint64_t value;
        size_t toSizeT() const { return static_cast<size_t>(value); }
    };

    const char* name() const { return fName; }
    Size64 size64() const { return {fValue}; }
    bool is64Bit() const { return fIs64Bit; }

private:
    const char* fName;
    uint64_t fValue;
    bool fIs64Bit;
};

}  // namespace CG
