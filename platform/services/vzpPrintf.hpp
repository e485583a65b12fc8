// The host's console output: printf-formatted text to standard output, or to a capture while
// one is active (tests read what would have been printed).
#pragma once

#include <string>

// Prints like printf (C format semantics) and returns the number of bytes written.
int vzpPrintf(const char* aFormat, ...) __attribute__((format(printf, 1, 2)));

namespace VZP {

// While it lives, vzpPrintf appends to it instead of writing to standard output. Captures
// nest: the innermost one receives the text.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    const std::string& text() const { return fText; }
    void clear() { fText.clear(); }

private:
    friend int ::vzpPrintf(const char* aFormat, ...);
    std::string fText;
    OutputCapture* fOuter;
};

}  // namespace VZP
