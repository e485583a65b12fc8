// Exceptions thrown by the fixed-point library; all derive from FXP::Error.
#pragma once

#include <stdexcept>
#include <string>

namespace FXP {

// Base of every exception of this library.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& aMessage);
    ~Error() override;
};

// A type description outside what DataType accepts (kind, word length, exponent, slope, bias).
class InvalidDataType : public Error {
public:
    explicit InvalidDataType(const std::string& aMessage);
    ~InvalidDataType() override;
};

// A rounding mode outside 0..6 or an overflow mode outside 0..2.
class InvalidMathMode : public Error {
public:
    explicit InvalidMathMode(const std::string& aMessage);
    ~InvalidMathMode() override;
};

// A stored integer outside the range of its type (fromStored, fromCompact, toCompact).
class StoredOutOfRange : public Error {
public:
    explicit StoredOutOfRange(const std::string& aMessage);
    ~StoredOutOfRange() override;
};

// Division by an exact zero into a fixed-point or boolean result type.
class DivisionByZero : public Error {
public:
    explicit DivisionByZero(const std::string& aMessage);
    ~DivisionByZero() override;
};

// A shift amount outside 0..wordLength-1.
class InvalidShift : public Error {
public:
    explicit InvalidShift(const std::string& aMessage);
    ~InvalidShift() override;
};

// An operation that the kind of its operand does not support, such as the stored integer of a
// double or a bitwise operation on operands of different word lengths.
class InvalidOperation : public Error {
public:
    explicit InvalidOperation(const std::string& aMessage);
    ~InvalidOperation() override;
};

}  // namespace FXP
