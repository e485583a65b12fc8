// Shifts, reinterpretation and bitwise logic on stored bits.
#include "fxp/StoredBits.hpp"

#include "fxp/Errors.hpp"
#include "fxp/internal/Bits128.hpp"

namespace FXP {

namespace {
// Each operation first has its operands checked by a helper that throws, then computes on 128-bit
// words, and finally lets DataValue::fromBits build a new value. Shifts and bitwise operations
// keep the type of the first operand, while reinterpretations take the requested one.
void requireStoredInteger(const DataType& aType, const char* aOperation)
{
    if (!aType.hasStoredInteger()) {
        throw InvalidOperation(std::string(aOperation) + " needs a fixed-point or boolean operand, not " +
                               aType.toString());
    }
}

// The kind is checked before the amount, so a double is reported as InvalidOperation whatever the
// amount. For an 8-bit type 0 to 7 pass and 8 throws; this bound also keeps the C++ shifts below
// the width of the 128-bit words, beyond which they are undefined.
unsigned checkedShift(const DataValue& aValue, int aAmount, const char* aOperation)
{
    requireStoredInteger(aValue.type(), aOperation);
    if (aAmount < 0 || aAmount >= static_cast<int>(aValue.type().wordLength())) {
        throw InvalidShift(std::string(aOperation) + " by " + std::to_string(aAmount) + " is outside 0.." +
                           std::to_string(aValue.type().wordLength() - 1));
    }
    return static_cast<unsigned>(aAmount);
}

unsigned bitWidth(const DataType& aType)
{
    // A scaled double also carries a word length, so without this test it would pass for a
    // fixed-point type of that width.
    if (aType.isScaledDouble()) {
        throw InvalidOperation("a scaled double has no stored bits");
    }
    return aType.isDouble() ? 64 : (aType.isSingle() ? 32 : aType.wordLength());
}

void requireSameWordLength(const DataValue& a, const DataValue& b, const char* aOperation)
{
    requireStoredInteger(a.type(), aOperation);
    requireStoredInteger(b.type(), aOperation);
    // Signedness and scaling may differ; only the word length has to agree.
    if (a.type().wordLength() != b.type().wordLength()) {
        throw InvalidOperation(std::string(aOperation) + " needs operands of equal word length");
    }
}
}  // namespace

DataValue shiftLeft(const DataValue& aValue, int aAmount, const MathMode& aMode)
{
    unsigned shift = checkedShift(aValue, aAmount, "shift left");
    const DataType& type = aValue.type();
    StoredInteger stored = aValue.stored();
    // Bits pushed past the word length are dropped here, which is the wrap result: signed 8-bit
    // 100 shifted by 1 is 200, read back as -56.
    UInt128 shifted = internal::normaliseBits(stored.bits() << shift, type.wordLength(), type.isSigned());
    if (aMode.saturates()) {
        // The shift overflowed exactly when shifting back does not restore the operand.
        bool lost = type.isSigned() ? (internal::signedValue(shifted) >> shift) != internal::signedValue(stored.bits())
                                    : (shifted >> shift) != stored.bits();
        if (lost) {
            // The operand's sign picks the limit, because the wrapped sign may be wrong: -56
            // shifts back to -28 instead of 100, so the result is the maximum, 127.
            shifted = stored.isNegative() ? type.minStoredBits() : type.maxStoredBits();
        }
    }
    return DataValue::fromBits(type, shifted);
}

DataValue shiftRightArithmetic(const DataValue& aValue, int aAmount)
{
    unsigned shift = checkedShift(aValue, aAmount, "arithmetic shift right");
    UInt128 bits = aValue.stored().bits();
    // The signed operand makes >> copy the sign bit and so round down: -5 shifted by 1 gives -3,
    // not -2.
    UInt128 shifted = aValue.type().isSigned() ? static_cast<UInt128>(internal::signedValue(bits) >> shift)
                                               : bits >> shift;
    return DataValue::fromBits(aValue.type(), shifted);
}

DataValue shiftRightLogical(const DataValue& aValue, int aAmount)
{
    unsigned shift = checkedShift(aValue, aAmount, "logical shift right");
    // Uses storedBits() because stored().bits() is sign-extended, and its high ones would move
    // into the word. Signed 8-bit -8 is 0xF8, which shifted by 1 becomes 0x7C, or 124.
    return DataValue::fromBits(aValue.type(), aValue.storedBits() >> shift);
}

DataValue reinterpretAs(const DataValue& aValue, const DataType& aTo)
{
    if (bitWidth(aValue.type()) != bitWidth(aTo)) {
        throw InvalidOperation("reinterpreting " + aValue.type().toString() + " as " + aTo.toString() +
                               " changes the width");
    }
    return DataValue::fromBits(aTo, aValue.storedBits());
}

DataValue reinterpretResized(const DataValue& aValue, const DataType& aTo)
{
    requireStoredInteger(aValue.type(), "resizing reinterpretation");
    requireStoredInteger(aTo, "resizing reinterpretation");
    // The source's signedness decides the extension: signed 8-bit -1 becomes 65535 in an unsigned
    // 16-bit type, while unsigned 255 stays 255.
    return DataValue::fromBits(aTo, aValue.stored().bits());
}

DataValue bitAnd(const DataValue& a, const DataValue& b)
{
    requireSameWordLength(a, b, "bitwise and");
    return DataValue::fromBits(a.type(), a.storedBits() & b.storedBits());
}

DataValue bitOr(const DataValue& a, const DataValue& b)
{
    requireSameWordLength(a, b, "bitwise or");
    return DataValue::fromBits(a.type(), a.storedBits() | b.storedBits());
}

DataValue bitXor(const DataValue& a, const DataValue& b)
{
    requireSameWordLength(a, b, "bitwise xor");
    return DataValue::fromBits(a.type(), a.storedBits() ^ b.storedBits());
}

DataValue bitNot(const DataValue& a)
{
    requireStoredInteger(a.type(), "bitwise not");
    // The complement also sets the bits above the word length, so this relies on fromBits reading
    // only the low ones; unsigned 8-bit 5 gives 250.
    return DataValue::fromBits(a.type(), ~a.storedBits());
}

}  // namespace FXP
