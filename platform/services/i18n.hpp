// Text conversion between the narrow text of the code generator (UTF-8) and the wide text of the
// script compiler (UTF-16).
#pragma once

#include <string>

namespace wq {
namespace i18n {

// The script compiler's wide text: UTF-16 code units.
using ustring = std::u16string;

// UTF-8 to UTF-16. Never fails: a byte sequence that is not valid UTF-8 (a stray continuation
// byte, a truncated or overlong sequence, an encoded surrogate, a value above U+10FFFF) gives
// one U+FFFD per offending byte.
ustring to_ustring(const std::string& aText);
ustring to_ustring(const char* aText);
// UTF-16 to UTF-8. Never fails: a lone surrogate gives U+FFFD.
std::string to_string(const ustring& aText);

}  // namespace i18n
}  // namespace wq
