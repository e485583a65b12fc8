// Packs small codes (flags, method numbers, compact type descriptions) into a bit string and
// spells it over a 32-letter alphabet, five bits a letter: the variable part of the lookup
// lowerers' short utility-function names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fxp/fxpDataTypeProp.hpp"

// Answers the container word length of a fixed-point description for BitPacker::pushType.
class ContainerGetter {
public:
    virtual uint32_t getContainerWordLength(const fxpDataTypeProp* aProp) = 0;
    virtual ~ContainerGetter();
};

// Bits are pushed most significant first up to a capacity of five bits per piece given to the
// constructor; a bit pushed when the bits are full is dropped and makes the packer invalid.
// The string is spelled once, on the first getString, from the read position: one letter of
// "bcdfghjklmnpqrstvwxyza0123456789" per five bits, the last letter filled with zero bits.
class BitPacker {
public:
    static constexpr uint32_t kBitsPerPiece = 5;

    explicit BitPacker(uint32_t aPieces);
    ~BitPacker();
    BitPacker(const BitPacker&) = delete;
    BitPacker& operator=(const BitPacker&) = delete;

    // The aCount low bits of aBits, most significant first; a value wider than aCount bits is
    // reported and nothing is pushed.
    void pushBits(uint32_t aBits, uint32_t aCount);
    void pushBit(bool aBit);
    // The code of a type: 5 bits (0 double or scaled double or no description, 1 single,
    // container word length / 8 + 1 for fixed point), the sign bit (1 for the floating kinds)
    // and, with aWithExponent, the fixed exponent's low 8 bits. False, with nothing pushed,
    // when the container word length is not a multiple of 8 up to 128 or the exponent lies
    // outside -128 to 126; false as well when bits were dropped.
    bool pushType(const fxpDataTypeProp* aProp, bool aWithExponent);

    // The bit at the read position (0 past the last one), advancing it.
    uint8_t popBit();
    // The next five bits, most significant first.
    uint8_t popPiece();
    const char* getString();
    static char pieceToChar(uint8_t aPiece);

    // Forgets the bits and the string.
    void reset();
    void setContainerGetter(ContainerGetter* aGetter) { mGetter = aGetter; }
    // No bit was dropped.
    bool isValid() const { return !mOverflow; }
    uint32_t numBits() const { return mNumBits; }

private:
    uint32_t mCapacity;
    std::vector<uint8_t> mBits;
    uint32_t mNumBits = 0;
    uint32_t mReadPosition = 0;
    bool mOverflow = false;
    bool mHasString = false;
    std::string mString;
    ContainerGetter* mGetter = nullptr;
};
