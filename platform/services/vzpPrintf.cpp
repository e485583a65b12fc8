// Console output and its capture.
#include "services/vzpPrintf.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
// The innermost active capture, or null when output goes to the console.
VZP::OutputCapture* gCapture = nullptr;
}  // namespace

int vzpPrintf(const char* aFormat, ...)
{
    if (aFormat == nullptr) {
        return 0;
    }
    va_list args;
    va_start(args, aFormat);
    int written = 0;
    if (gCapture != nullptr) {
        va_list copy;
        // Measuring the length uses up an argument list, so it works on a copy and leaves args for
        // the real formatting.
        va_copy(copy, args);
        int needed = std::vsnprintf(nullptr, 0, aFormat, copy);
        va_end(copy);
        if (needed > 0) {
            // One extra byte for the terminator, which is not appended to the capture.
            std::vector<char> text(static_cast<size_t>(needed) + 1);
            std::vsnprintf(text.data(), text.size(), aFormat, args);
            gCapture->fText.append(text.data(), static_cast<size_t>(needed));
            written = needed;
        }
    } else {
        written = std::vprintf(aFormat, args);
        std::fflush(stdout);
    }
    va_end(args);
    return written;
}

namespace VZP {

// Each capture remembers the one it displaces, so captures must end in reverse order of creation.
OutputCapture::OutputCapture() : fOuter(gCapture) { gCapture = this; }

OutputCapture::~OutputCapture() { gCapture = fOuter; }

}  // namespace VZP
