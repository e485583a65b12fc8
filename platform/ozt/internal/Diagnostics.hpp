// How the phases of the compiler report problems and count their work.
#pragma once

#include <cstdint>
#include <string>

#include "ozt/Message.hpp"

namespace OZT {
namespace detail {

class Diagnostics {
public:
    virtual ~Diagnostics() = default;
    // Reports an error (kind 2 or 3) and ends the step: never returns.
    [[noreturn]] void error(MessageKind aKind, const char* aCode, const TextBuffer* aBuffer, uint32_t aPos,
                            const std::string& aText)
    {
        throw FatalException(reportError(aKind, aCode, aBuffer, aPos, aText));
    }
    // Reports the error (the report may throw) and returns the text of the FatalException that
    // ends the step when it does not.
    virtual std::string reportError(MessageKind aKind, const char* aCode, const TextBuffer* aBuffer, uint32_t aPos,
                                    const std::string& aText) = 0;
    virtual void warning(const char* aCode, const TextBuffer* aBuffer, uint32_t aPos, const std::string& aText) = 0;
    // One unit of work; ends the step when the step limit is reached.
    virtual void step() = 0;
};

}  // namespace detail
}  // namespace OZT
