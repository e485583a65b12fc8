// Operations on the stored bits of fixed-point and boolean values: shifts, reinterpretation and
// bitwise logic, as an IR interpreter applies them.
#pragma once

#include "fxp/DataValue.hpp"

namespace FXP {

// Shifts take fixed-point or boolean values (otherwise InvalidOperation) and an amount in
// 0..wordLength-1 (otherwise InvalidShift). The result has the operand's type.

// Stored integer * 2^aAmount. Wrap (and portable wrap) keeps the low wordLength bits; saturate
// clamps to the type's range. The rounding mode plays no part.
DataValue shiftLeft(const DataValue& aValue, int aAmount, const MathMode& aMode);
// floor(Q / 2^aAmount): the sign bit is replicated for signed types.
DataValue shiftRightArithmetic(const DataValue& aValue, int aAmount);
// The wordLength-bit pattern shifted right with zeros shifted in, read back in the type.
DataValue shiftRightLogical(const DataValue& aValue, int aAmount);

// The same bits read as another type of the same width: fixed point and boolean by word length,
// double as 64 bits, single as 32 bits. Other widths or a scaled double throw InvalidOperation.
DataValue reinterpretAs(const DataValue& aValue, const DataType& aTo);
// Changes the container: the stored integer sign-extended (signed source) or zero-extended
// (unsigned source) to 128 bits, then its low aTo.wordLength() bits read as aTo. Source and aTo
// must be fixed point or boolean.
DataValue reinterpretResized(const DataValue& aValue, const DataType& aTo);

// Bitwise operations on stored bits. Operands are fixed point or boolean of equal word length
// (otherwise InvalidOperation); the result has the type of the first operand.
DataValue bitAnd(const DataValue& a, const DataValue& b);
DataValue bitOr(const DataValue& a, const DataValue& b);
DataValue bitXor(const DataValue& a, const DataValue& b);
DataValue bitNot(const DataValue& a);

}  // namespace FXP
