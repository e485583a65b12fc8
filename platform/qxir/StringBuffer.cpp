// Formatted appends.
#include "qxir/StringBuffer.hpp"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace CG {

// Adds text, decimal numbers and printf output at the end of one string, leaving what is already
// there in place.
void StringBuffer::append(const char* aText)
{
    if (aText != nullptr) {
        fText += aText;
    }
}

void StringBuffer::appendNumber(long long aValue)
{
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, aValue).ptr;
    fText.append(digits, static_cast<size_t>(end - digits));
}

void StringBuffer::appendFormat(const char* aFormat, ...)
{
    va_list args;
    va_start(args, aFormat);
    va_list copy;
    va_copy(copy, args);
    // Most pieces fit a small buffer: formatted once; longer ones are formatted again to size.
    char text[128];
    // vsnprintf uses up the argument list it is given, so the first pass takes the copy and leaves
    // args for a second. A negative result, a formatting error, appends nothing.
    int needed = std::vsnprintf(text, sizeof text, aFormat, copy);
    va_end(copy);
    if (needed > 0 && static_cast<size_t>(needed) < sizeof text) {
        fText.append(text, static_cast<size_t>(needed));
    } else if (needed > 0) {
        // The extra char is for the terminating NUL, which is not appended.
        std::vector<char> longer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(longer.data(), longer.size(), aFormat, args);
        fText.append(longer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
}

}  // namespace CG
