// Splits a Quenor text into tokens, on demand, so that a lexical error is reported only when
// the parser reaches it.
#pragma once

#include <deque>

#include "ozt/internal/Ast.hpp"
#include "ozt/internal/Diagnostics.hpp"

namespace OZT {
namespace detail {

class Lexer {
public:
    Lexer(const TextBuffer& aBuffer, Diagnostics& aDiagnostics);

    // The token aAhead tokens from the current one (0: the current one).
    const Token& peek(unsigned aAhead = 0);
    Token next();
    const TextBuffer& buffer() const { return fBuffer; }

private:
    Token lexOne();
    [[noreturn]] void fail(uint32_t aPos, const std::string& aText);

    const TextBuffer& fBuffer;
    const std::u16string& fText;
    Diagnostics& fDiagnostics;
    uint32_t fPos = 0;
    std::deque<Token> fAhead;
};

}  // namespace detail
}  // namespace OZT
