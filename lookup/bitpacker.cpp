// The bit packer of the short utility-function names.
#include "lookup/bitpacker.hpp"

#include "qxir/Assert.hpp"

namespace {

// Turns pushed bits into a short string: pushBits and pushType break their codes into single bits
// for pushBit, and getString pops them again in fives and looks each group up in the alphabet.
// Reading moves a position that only reset() sets back, so all pushes must come before the first
// getString. Overflow is remembered and not raised, hence callers should test isValid().
const char kAlphabet[] = "bcdfghjklmnpqrstvwxyza0123456789";

}  // namespace

ContainerGetter::~ContainerGetter() = default;

BitPacker::BitPacker(uint32_t aPieces) : mCapacity(kBitsPerPiece * aPieces), mBits(mCapacity, 0) {}

BitPacker::~BitPacker() { mGetter = nullptr; }

void BitPacker::pushBits(uint32_t aBits, uint32_t aCount)
{
    // Checked in 64 bits, so that a count of 32 asks nothing of the value.
    bool fits = aCount >= 32 || (static_cast<uint64_t>(aBits) >> aCount) == 0;
    CG_ASSERT_TEXT(fits, "(inBits & (~((uint32_T)(1<<inNumBits) - 1U))) == 0");
    if (!fits) {
        return;
    }
    for (uint32_t i = aCount; i > 0; --i) {
        // A count above 32 yields leading zero bits, so no shift reaches past the value.
        pushBit(i <= 32 && ((static_cast<uint64_t>(aBits) >> (i - 1)) & 1U) != 0);
    }
}

void BitPacker::pushBit(bool aBit)
{
    if (mNumBits >= mCapacity) {
        mOverflow = true;
        return;
    }
    mBits[mNumBits++] = aBit ? 1 : 0;
}

bool BitPacker::pushType(const fxpDataTypeProp* aProp, bool aWithExponent)
{
    uint32_t code = 0;
    bool sign = false;
    int exponent = 0;
    if (aProp != nullptr) {
        switch (aProp->getKind()) {
        case FXP_KIND_SCALED_DOUBLE:
        case FXP_KIND_DOUBLE:
            // Scaled double shares the code of double, so names do not tell them apart.
            code = 0;
            sign = true;
            break;
        case FXP_KIND_SINGLE:
            code = 1;
            sign = true;
            break;
        default: {
            CG_ASSERT(mGetter != 0);
            if (mGetter == nullptr) {
                return false;
            }
            uint32_t w = mGetter->getContainerWordLength(aProp);
            if (w == 0 || w % 8 != 0 || w > 128) {
                return false;
            }
            // An 8-bit container gives 2 and a 128-bit one 17, which leaves 0 and 1 to the
            // floating kinds and fits in five bits.
            code = w / 8 + 1;
            sign = aProp->getIsSigned();
            break;
        }
        }
        exponent = aProp->getFixedExponent();
        if (exponent < -128 || exponent > 126) {
            return false;
        }
    }
    pushBits(code, 5);
    pushBit(sign);
    if (aWithExponent) {
        // Two's complement low byte: an exponent of -4 is pushed as 0xFC.
        pushBits(static_cast<uint32_t>(exponent) & 0xFFU, 8);
    }
    return isValid();
}

uint8_t BitPacker::popBit()
{
    if (mReadPosition >= mNumBits) {
        return 0;
    }
    return mBits[mReadPosition++];
}

uint8_t BitPacker::popPiece()
{
    uint8_t piece = 0;
    for (uint32_t i = 0; i < kBitsPerPiece; ++i) {
        piece = static_cast<uint8_t>((piece << 1) | popBit());
    }
    return piece;
}

char BitPacker::pieceToChar(uint8_t aPiece)
{
    bool ok = aPiece < (1 << kBitsPerPiece);
    CG_ASSERT_TEXT(ok, "inPiece < (1 << kBitsPerPiece)");
    return ok ? kAlphabet[aPiece] : '\0';
}

const char* BitPacker::getString()
{
    if (!mHasString) {
        // Rounded up: 12 bits make (12 + 4) / 5 = 3 letters, the last holding two real bits and
        // three zeros.
        uint32_t length = (mNumBits + kBitsPerPiece - 1) / kBitsPerPiece;
        mString.clear();
        for (uint32_t i = 0; i < length; ++i) {
            mString.push_back(pieceToChar(popPiece()));
        }
        mHasString = true;
    }
    return mString.c_str();
}

void BitPacker::reset()
{
    mHasString = false;
    mString.clear();
    // mBits keeps its old contents; pushBit overwrites an entry before mNumBits makes it readable.
    mNumBits = 0;
    mReadPosition = 0;
    mOverflow = false;
}
