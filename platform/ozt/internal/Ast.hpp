// Tokens and the syntax tree of a Quenor text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OZT {

class TextBuffer;

namespace detail {

enum class Tok {
    END,
    NEWLINE,
    SEMICOLON,
    COMMA,
    LPAREN,
    RPAREN,
    LBRACKET,
    RBRACKET,
    ASSIGN,
    COLON,
    PLUS,
    MINUS,
    STAR,
    SLASH,
    LT,
    LE,
    GT,
    GE,
    EQ,
    NE,
    ANDAND,
    OROR,
    NOT,
    SHL,
    SHR,
    NUMBER,
    STRING,
    NAME,
    KW_FUNCTION,
    KW_END,
    KW_IF,
    KW_ELSEIF,
    KW_ELSE,
    KW_WHILE,
    KW_FOR,
    KW_PERSISTENT,
    KW_GLOBAL,
    KW_TRUE,
    KW_FALSE
};

// The spelling of a token kind for messages ("')'", "end of line", ...).
const char* tokenText(Tok aTok);

struct Token {
    Tok kind = Tok::END;
    uint32_t pos = 0;
    std::string text;  // names, strings, number spellings
    double number = 0.0;
};

// Expressions nest at most this deep, statements at most STMT_DEPTH_LIMIT deep.
constexpr int EXPR_DEPTH_LIMIT = 200;
constexpr int STMT_DEPTH_LIMIT = 64;

struct AstExpr {
    enum Kind { NUMBER, STRING, BOOL, NAME, CALL, INDEX, UNARY, BINARY };
    Kind kind;
    uint32_t pos;       // the name, literal or operator
    int depth = 1;      // of the tree below and including this node
    double number = 0.0;
    bool boolean = false;
    std::string name;   // NAME, CALL, INDEX: the name; STRING: the text
    Tok op = Tok::END;  // UNARY, BINARY
    std::vector<std::unique_ptr<AstExpr>> args;  // CALL: arguments; INDEX: indices; UNARY: 1; BINARY: 2

    AstExpr(Kind aKind, uint32_t aPos) : kind(aKind), pos(aPos) {}
};
using AstExprPtr = std::unique_ptr<AstExpr>;

struct AstStmt;
using AstStmtPtr = std::unique_ptr<AstStmt>;
using AstBlock = std::vector<AstStmtPtr>;

struct AstStmt {
    enum Kind { ASSIGN, MULTI_ASSIGN, IF, WHILE, FOR };
    Kind kind;
    uint32_t pos;  // the first token
    // ASSIGN: the target with 0 to 2 indices and the value. FOR: the loop variable.
    std::string target;
    uint32_t targetPos = 0;
    std::vector<AstExprPtr> indices;
    AstExprPtr value;  // ASSIGN: the value; MULTI_ASSIGN: the call; FOR: the first value
    AstExprPtr last;   // FOR: the last value
    // MULTI_ASSIGN: the targets.
    std::vector<std::pair<std::string, uint32_t>> targets;
    // IF: a condition per branch; WHILE: one. Bodies likewise (FOR: one).
    std::vector<AstExprPtr> conditions;
    std::vector<AstBlock> bodies;
    bool hasElse = false;
    AstBlock elseBody;

    AstStmt(Kind aKind, uint32_t aPos) : kind(aKind), pos(aPos) {}
};

struct AstParam {
    std::string name;
    uint32_t pos;
};

struct AstFunction {
    std::string name;
    uint32_t pos = 0;      // 'function'
    uint32_t namePos = 0;
    std::vector<AstParam> inputs;
    std::vector<AstParam> outputs;
    AstBlock body;
};

// A parsed text: its buffer, its path as narrow text (empty for host texts) and its functions.
struct SourceFile {
    const TextBuffer* buffer = nullptr;
    std::string path;
    std::vector<std::unique_ptr<AstFunction>> functions;
    // The function of that name, or null.
    const AstFunction* find(const std::string& aName) const;
};

}  // namespace detail
}  // namespace OZT
