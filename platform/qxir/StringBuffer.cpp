// Formatted appends.
#include "qxir/StringBuffer.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace CG {

void StringBuffer::append(const char* aText)
{
    if (aText != nullptr) {
        fText += aText;
    }
}

void StringBuffer::appendFormat(const char* aFormat, ...)
{
    va_list args;
    va_start(args, aFormat);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, aFormat, copy);
    va_end(copy);
    if (needed > 0) {
        std::vector<char> text(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), aFormat, args);
        fText.append(text.data(), static_cast<size_t>(needed));
    }
    va_end(args);
}

}  // namespace CG
