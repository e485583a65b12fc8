// Growable text for names, comments and messages.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace CG {

class StringBuffer {
public:
    StringBuffer() = default;
    explicit StringBuffer(const char* aText) { append(aText); }

    void clear() { fText.clear(); }
    void reserve(size_t aCapacity) { fText.reserve(aCapacity); }
    // Appends text; a null text appends nothing.
    void append(const char* aText);
    void append(const std::string& aText) { fText += aText; }
    void append(const char* aText, size_t aLength) { fText.append(aText, aLength); }
    void append(char aChar) { fText.push_back(aChar); }
    // Appends a whole number in decimal.
    void appendNumber(long long aValue);
    // Appends printf-formatted text (C printf semantics).
    void appendFormat(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));

    const char* c_str() const { return fText.c_str(); }
    const std::string& str() const { return fText; }
    // Hands the text over; the buffer is left empty.
    std::string release() { return std::move(fText); }
    size_t length() const { return fText.size(); }
    bool empty() const { return fText.empty(); }

private:
    std::string fText;
};

}  // namespace CG
