// The lexer.
#include "ozt/internal/Lexer.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "ozt/TextBuffer.hpp"

namespace OZT {
namespace detail {

namespace {

// Room for the kernel names of generated wrappers, which spell every input type of a coder's
// callee (a design-verification table lookup of seven inputs needs about 80).
constexpr size_t NAME_LENGTH_LIMIT = 255;
constexpr size_t NUMBER_LENGTH_LIMIT = 64;
// Counts the characters between the quotes; exactly 256 still pass.
constexpr size_t STRING_LENGTH_LIMIT = 256;

// Accepts ASCII letters and the underscore, so an accented letter cannot be part of a name, and
// name characters can be narrowed to char without loss.
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

struct Keyword {
    const char* text;
    Tok kind;
};
// Compared with a complete name and case-sensitively: "end" is a keyword, while "End" and "ending"
// are names.
const Keyword KEYWORDS[] = {{"function", Tok::KW_FUNCTION}, {"end", Tok::KW_END},       {"if", Tok::KW_IF},
                            {"elseif", Tok::KW_ELSEIF},     {"else", Tok::KW_ELSE},     {"while", Tok::KW_WHILE},
                            {"for", Tok::KW_FOR},           {"persistent", Tok::KW_PERSISTENT},
                            {"global", Tok::KW_GLOBAL},     {"true", Tok::KW_TRUE},     {"false", Tok::KW_FALSE}};

// Keeps messages in plain ASCII. Visible characters are quoted; others, the space included, become
// four hex digits, so 0xE9 gives "U+00E9". A character outside the 16-bit range shows as the
// surrogate at hand.
std::string describe(char16_t c)
{
    if (c >= 0x21 && c < 0x7F) {
        return std::string("'") + static_cast<char>(c) + "'";
    }
    static const char* hex = "0123456789ABCDEF";
    std::string text = "U+";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text.push_back(hex[(c >> shift) & 0xF]);
    }
    return text;
}

}  // namespace

const char* tokenText(Tok aTok)
{
    switch (aTok) {
    case Tok::END: return "end of text";
    case Tok::NEWLINE: return "end of line";
    case Tok::SEMICOLON: return "';'";
    case Tok::COMMA: return "','";
    case Tok::LPAREN: return "'('";
    case Tok::RPAREN: return "')'";
    case Tok::LBRACKET: return "'['";
    case Tok::RBRACKET: return "']'";
    case Tok::ASSIGN: return "'='";
    case Tok::COLON: return "':'";
    case Tok::PLUS: return "'+'";
    case Tok::MINUS: return "'-'";
    case Tok::STAR: return "'*'";
    case Tok::SLASH: return "'/'";
    case Tok::LT: return "'<'";
    case Tok::LE: return "'<='";
    case Tok::GT: return "'>'";
    case Tok::GE: return "'>='";
    case Tok::EQ: return "'=='";
    case Tok::NE: return "'!='";
    case Tok::ANDAND: return "'&&'";
    case Tok::OROR: return "'||'";
    case Tok::NOT: return "'!'";
    case Tok::SHL: return "'<<'";
    case Tok::SHR: return "'>>'";
    case Tok::NUMBER: return "a number";
    case Tok::STRING: return "a string";
    case Tok::NAME: return "a name";
    case Tok::KW_FUNCTION: return "'function'";
    case Tok::KW_END: return "'end'";
    case Tok::KW_IF: return "'if'";
    case Tok::KW_ELSEIF: return "'elseif'";
    case Tok::KW_ELSE: return "'else'";
    case Tok::KW_WHILE: return "'while'";
    case Tok::KW_FOR: return "'for'";
    case Tok::KW_PERSISTENT: return "'persistent'";
    case Tok::KW_GLOBAL: return "'global'";
    case Tok::KW_TRUE: return "'true'";
    case Tok::KW_FALSE: return "'false'";
    }
    // Covers a value outside the enumeration. With no default in the switch, compilers can warn
    // when a new token kind lacks its text.
    return "a token";
}

Lexer::Lexer(const TextBuffer& aBuffer, Diagnostics& aDiagnostics)
    : fBuffer(aBuffer), fText(aBuffer.text()), fDiagnostics(aDiagnostics)
{
}

// Never returns, because error() throws; callers rely on this and have no code for going on after
// a failure.
void Lexer::fail(uint32_t aPos, const std::string& aText)
{
    fDiagnostics.error(MSG_ERROR, "parse:unexpected", &fBuffer, aPos, aText);
}

// Reads ahead until the queue holds aAhead + 1 tokens, so peek(0) is the token that next() will
// return. A malformed token is thus reported when it is first peeked at, not when it is taken. The
// reference must not be used after next() has removed that token.
const Token& Lexer::peek(unsigned aAhead)
{
    while (fAhead.size() <= aAhead) {
        fAhead.push_back(lexOne());
    }
    return fAhead[aAhead];
}

Token Lexer::next()
{
    // Makes sure that the queue has a front element to take.
    peek(0);
    Token t = std::move(fAhead.front());
    fAhead.pop_front();
    return t;
}

// Reads one token at fPos and leaves fPos just behind it. At the end of the text fPos stays put,
// so further calls keep giving END and a parser may look past the end.
Token Lexer::lexOne()
{
    fDiagnostics.step();
    const uint32_t n = static_cast<uint32_t>(fText.size());
    // Blanks and comments.
    while (fPos < n) {
        char16_t c = fText[fPos];
        // The line feed is missing here on purpose of the grammar: it is a token of its own.
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v') {
            ++fPos;
        } else if (c == u'#') {
            // Stops in front of the line feed, so a line that ends in a comment still yields its
            // NEWLINE.
            while (fPos < n && fText[fPos] != u'\n') {
                ++fPos;
            }
        } else {
            break;
        }
    }
    Token t;
    t.pos = fPos;
    if (fPos >= n) {
        t.kind = Tok::END;
        return t;
    }
    char16_t c = fText[fPos];
    // At the last character d is NUL, which matches no second character of an operator, so the
    // tests below need no bounds check.
    char16_t d = fPos + 1 < n ? fText[fPos + 1] : u'\0';
    auto one = [&](Tok aKind) {
        t.kind = aKind;
        fPos += 1;
        return t;
    };
    auto two = [&](Tok aKind) {
        t.kind = aKind;
        fPos += 2;
        return t;
    };
    if (isLetter(c)) {
        uint32_t begin = fPos;
        while (fPos < n && (isLetter(fText[fPos]) || isDigit(fText[fPos]))) {
            ++fPos;
        }
        if (fPos - begin > NAME_LENGTH_LIMIT) {
            fail(begin, "a name longer than " + std::to_string(NAME_LENGTH_LIMIT) + " characters");
        }
        for (uint32_t i = begin; i < fPos; ++i) {
            t.text.push_back(static_cast<char>(fText[i]));
        }
        t.kind = Tok::NAME;
        // The lookup comes after the whole name is read, so a keyword at the start of a longer
        // name does not split it.
        for (const Keyword& k : KEYWORDS) {
            if (t.text == k.text) {
                t.kind = k.kind;
            }
        }
        return t;
    }
    // Accepts "5", "5.", ".5" and "5.e3"; a dot without a digit behind it falls through to the
    // unexpected character error. A sign is a separate token.
    if (isDigit(c) || (c == u'.' && isDigit(d))) {
        uint32_t begin = fPos;
        while (fPos < n && isDigit(fText[fPos])) {
            ++fPos;
        }
        if (fPos < n && fText[fPos] == u'.') {
            ++fPos;
            while (fPos < n && isDigit(fText[fPos])) {
                ++fPos;
            }
        }
        if (fPos < n && (fText[fPos] == u'e' || fText[fPos] == u'E')) {
            // The exponent is scanned with its own index, so that "1e+" is reported at the "e".
            uint32_t e = fPos + 1;
            if (e < n && (fText[e] == u'+' || fText[e] == u'-')) {
                ++e;
            }
            if (e >= n || !isDigit(fText[e])) {
                fail(fPos, "an exponent without digits");
            }
            fPos = e;
            while (fPos < n && isDigit(fText[fPos])) {
                ++fPos;
            }
        }
        // Refuses "2x", "0x10" and "1.2.3" at the offending character instead of splitting them
        // into two tokens.
        if (fPos < n && (isLetter(fText[fPos]) || fText[fPos] == u'.')) {
            fail(fPos, "unexpected " + describe(fText[fPos]) + " after a number");
        }
        if (fPos - begin > NUMBER_LENGTH_LIMIT) {
            fail(begin, "a number longer than " + std::to_string(NUMBER_LENGTH_LIMIT) + " characters");
        }
        for (uint32_t i = begin; i < fPos; ++i) {
            t.text.push_back(static_cast<char>(fText[i]));
        }
        errno = 0;
        t.number = std::strtod(t.text.c_str(), nullptr);
        // A number too large for a double, such as 1e999, comes back as infinity and is refused.
        // One too small, such as 1e-400, is finite and passes as zero or nearly zero.
        if (!std::isfinite(t.number)) {
            fail(begin, "the number " + t.text + " is out of range");
        }
        t.kind = Tok::NUMBER;
        return t;
    }
    if (c == u'"') {
        uint32_t begin = fPos++;
        // There are no escapes: a backslash is an ordinary character, and the next quote ends the
        // string. A tab or a non-ASCII character is an error.
        while (fPos < n && fText[fPos] != u'"' && fText[fPos] != u'\n') {
            if (fText[fPos] < 0x20 || fText[fPos] >= 0x7F) {
                fail(fPos, "unexpected " + describe(fText[fPos]) + " in a string");
            }
            t.text.push_back(static_cast<char>(fText[fPos]));
            ++fPos;
        }
        // The loop also stops at a line feed or the end of the text; the error then points to the
        // opening quote.
        if (fPos >= n || fText[fPos] != u'"') {
            fail(begin, "a string without its closing '\"'");
        }
        if (t.text.size() > STRING_LENGTH_LIMIT) {
            fail(begin, "a string longer than " + std::to_string(STRING_LENGTH_LIMIT) + " characters");
        }
        ++fPos;
        t.kind = Tok::STRING;
        return t;
    }
    switch (c) {
    case u'\n': return one(Tok::NEWLINE);
    case u';': return one(Tok::SEMICOLON);
    case u',': return one(Tok::COMMA);
    case u'(': return one(Tok::LPAREN);
    case u')': return one(Tok::RPAREN);
    case u'[': return one(Tok::LBRACKET);
    case u']': return one(Tok::RBRACKET);
    case u':': return one(Tok::COLON);
    case u'+': return one(Tok::PLUS);
    case u'-': return one(Tok::MINUS);
    case u'*': return one(Tok::STAR);
    case u'/': return one(Tok::SLASH);
    // Two-character operators are tried before their one-character beginnings, so "<<" is one SHL
    // and not two LT, and "<<=" gives SHL and then ASSIGN.
    case u'=': return d == u'=' ? two(Tok::EQ) : one(Tok::ASSIGN);
    case u'<': return d == u'=' ? two(Tok::LE) : d == u'<' ? two(Tok::SHL) : one(Tok::LT);
    case u'>': return d == u'=' ? two(Tok::GE) : d == u'>' ? two(Tok::SHR) : one(Tok::GT);
    case u'!': return d == u'=' ? two(Tok::NE) : one(Tok::NOT);
    case u'&':
        if (d == u'&') {
            return two(Tok::ANDAND);
        }
        // A single "&" or "|" is no token; it leaves the switch with fPos unmoved and is reported
        // below.
        break;
    case u'|':
        if (d == u'|') {
            return two(Tok::OROR);
        }
        break;
    default:
        break;
    }
    fail(fPos, "unexpected character " + describe(c));
}

}  // namespace detail
}  // namespace OZT
