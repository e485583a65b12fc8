// UTF-8 and UTF-16 conversion.
#include "services/i18n.hpp"

#include <cstdint>

namespace wq {
namespace i18n {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Expects a code up to 0x10FFFF that is not a surrogate; to_ustring checks this before calling.
// For 0x1F600 the remainder is 0xF600, which splits into 0xD83D and 0xDE00.
void appendUtf16(ustring& aOut, char32_t aCode)
{
    if (aCode < 0x10000) {
        aOut.push_back(static_cast<char16_t>(aCode));
    } else {
        aCode -= 0x10000;
        aOut.push_back(static_cast<char16_t>(0xD800 + (aCode >> 10)));
        aOut.push_back(static_cast<char16_t>(0xDC00 + (aCode & 0x3FF)));
    }
}

// The lead byte carries the top bits and each following byte six more, so 0x20AC becomes E2 82 AC.
// Surrogates are not rejected here; to_string replaces them first.
void appendUtf8(std::string& aOut, char32_t aCode)
{
    if (aCode < 0x80) {
        aOut.push_back(static_cast<char>(aCode));
    } else if (aCode < 0x800) {
        aOut.push_back(static_cast<char>(0xC0 | (aCode >> 6)));
        aOut.push_back(static_cast<char>(0x80 | (aCode & 0x3F)));
    } else if (aCode < 0x10000) {
        aOut.push_back(static_cast<char>(0xE0 | (aCode >> 12)));
        aOut.push_back(static_cast<char>(0x80 | ((aCode >> 6) & 0x3F)));
        aOut.push_back(static_cast<char>(0x80 | (aCode & 0x3F)));
    } else {
        aOut.push_back(static_cast<char>(0xF0 | (aCode >> 18)));
        aOut.push_back(static_cast<char>(0x80 | ((aCode >> 12) & 0x3F)));
        aOut.push_back(static_cast<char>(0x80 | ((aCode >> 6) & 0x3F)));
        aOut.push_back(static_cast<char>(0x80 | (aCode & 0x3F)));
    }
}

}  // namespace

ustring to_ustring(const std::string& aText)
{
    ustring out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(aText.size());
    const size_t n = aText.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(aText[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Length of the sequence and the smallest code it may encode.
        size_t len = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2, code = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, code = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, code = b & 0x07, least = 0x10000;
        }
        // A length of 0 means the byte cannot start a sequence. The bounds test must come before
        // the loop, which reads up to len - 1 bytes ahead.
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char c = static_cast<unsigned char>(aText[i + k]);
            ok = (c & 0xC0) == 0x80;
            // For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (c & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
        ok = ok && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!ok) {
            out.push_back(static_cast<char16_t>(REPLACEMENT));
            // Advances one byte only, so decoding resumes at the very next byte: a truncated E2 82
            // gives two replacements, and a valid character after a bad byte is kept.
            ++i;
            continue;
        }
        appendUtf16(out, code);
        i += len;
    }
    return out;
}

// Reads up to the first zero byte, whereas the std::string overload converts embedded zeros too.
ustring to_ustring(const char* aText) { return aText ? to_ustring(std::string(aText)) : ustring(); }

std::string to_string(const ustring& aText)
{
    std::string out;
    out.reserve(aText.size());
    const size_t n = aText.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = aText[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && aText[i + 1] >= 0xDC00 && aText[i + 1] <= 0xDFFF) {
            // Reverses the split in appendUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra increment then skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(aText[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = REPLACEMENT;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace i18n
}  // namespace wq
