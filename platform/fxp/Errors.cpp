// Out-of-line destructors anchor the exception classes' type information in this library.
#include "fxp/Errors.hpp"

namespace FXP {

// Each constructor passes its message unchanged down to std::runtime_error, which keeps its own
// copy, so what() still returns the text after the caller's string is gone. The derived classes
// add no data and differ only in type, so a handler picks one by class or takes them all as Error.
Error::Error(const std::string& aMessage) : std::runtime_error(aMessage) {}
Error::~Error() = default;

InvalidDataType::InvalidDataType(const std::string& aMessage) : Error(aMessage) {}
InvalidDataType::~InvalidDataType() = default;

InvalidMathMode::InvalidMathMode(const std::string& aMessage) : Error(aMessage) {}
InvalidMathMode::~InvalidMathMode() = default;

StoredOutOfRange::StoredOutOfRange(const std::string& aMessage) : Error(aMessage) {}
StoredOutOfRange::~StoredOutOfRange() = default;

DivisionByZero::DivisionByZero(const std::string& aMessage) : Error(aMessage) {}
DivisionByZero::~DivisionByZero() = default;

InvalidShift::InvalidShift(const std::string& aMessage) : Error(aMessage) {}
InvalidShift::~InvalidShift() = default;

InvalidOperation::InvalidOperation(const std::string& aMessage) : Error(aMessage) {}
InvalidOperation::~InvalidOperation() = default;

}  // namespace FXP
