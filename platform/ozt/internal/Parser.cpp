// Recursive-descent parser.
#include "ozt/internal/Parser.hpp"

#include <algorithm>

#include "ozt/TextBuffer.hpp"
#include "ozt/internal/Lexer.hpp"

namespace OZT {
namespace detail {

// Turns the token stream of a Quenor text into a SourceFile tree by recursive descent, and looks
// functions up in that tree by name. parseSource() runs a Parser over one text: file() collects
// functions, a function reads its header and then a block of statements, and statements read
// expressions through one method per precedence level. These methods share the lexer's position,
// so what one of them leaves unread is where the next one starts. There is no recovery: an error
// goes to Diagnostics::error(), which does not return, so the caller never receives a partial
// tree.
const AstFunction* SourceFile::find(const std::string& aName) const
{
    for (const auto& f : functions) {
        // With two functions of the same name, the earlier one in the text is found. The result
        // stays owned by the SourceFile and must not outlive it.
        if (f->name == aName) {
            return f.get();
        }
    }
    return nullptr;
}

namespace {

class Parser {
public:
    Parser(const TextBuffer& aBuffer, Diagnostics& aDiagnostics) : fLexer(aBuffer, aDiagnostics), fDiagnostics(aDiagnostics) {}

    std::unique_ptr<SourceFile> file(const std::string& aPath)
    {
        auto out = std::make_unique<SourceFile>();
        // This is the address of the caller's buffer, not of a copy in the parser, so it stays
        // valid after the Parser is gone, but the buffer has to outlive the SourceFile.
        out->buffer = &fLexer.buffer();
        out->path = aPath;
        skipSeparators();
        if (peek().kind != Tok::KW_FUNCTION) {
            unexpected("'function'");
        }
        while (peek().kind == Tok::KW_FUNCTION) {
            out->functions.push_back(function());
            skipSeparators();
        }
        // After the 'end' of a function nothing but separators, another function or the end of the
        // text may follow, so a stray statement there is reported here.
        if (peek().kind != Tok::END) {
            unexpected("'function' or the end of the text");
        }
        return out;
    }

private:
    const Token& peek(unsigned aAhead = 0) { return fLexer.peek(aAhead); }
    Token take() { return fLexer.next(); }
    bool accept(Tok aKind)
    {
        if (peek().kind == aKind) {
            take();
            return true;
        }
        return false;
    }

    [[noreturn]] void fail(uint32_t aPos, const std::string& aText)
    {
        fDiagnostics.error(MSG_ERROR, "parse:unexpected", &fLexer.buffer(), aPos, aText);
    }
    std::string describe(const Token& aToken)
    {
        switch (aToken.kind) {
        case Tok::NAME: return "'" + aToken.text + "'";
        case Tok::NUMBER: return "'" + aToken.text + "'";
        case Tok::STRING: return "\"" + aToken.text + "\"";
        default: return tokenText(aToken.kind);
        }
    }
    // Reports the current token, so it must be called before that token is taken. Being noreturn,
    // it can close a branch of statement() or primary() that has no node to return.
    [[noreturn]] void unexpected(const std::string& aExpected)
    {
        const Token& t = peek();
        fail(t.pos, "expected " + aExpected + " but found " + describe(t));
    }
    Token expect(Tok aKind)
    {
        if (peek().kind != aKind) {
            unexpected(tokenText(aKind));
        }
        return take();
    }

    void skipSeparators()
    {
        while (peek().kind == Tok::NEWLINE || peek().kind == Tok::SEMICOLON) {
            fDiagnostics.step();
            take();
        }
    }
    // The end of a statement: ';', a line break or the end of the text.
    void endOfStatement()
    {
        // Takes a single separator at most; further ones are left to skipSeparators(). 'x = 1 end'
        // on one line is an error, because 'end' does not count as a separator.
        Tok k = peek().kind;
        if (k == Tok::SEMICOLON || k == Tok::NEWLINE) {
            take();
        } else if (k != Tok::END) {
            unexpected("the end of the statement");
        }
    }

    // Reads comma-separated names up to aClose, which is left for the caller to take. An empty
    // list is accepted, but a comma must be followed by another name: '[a, ]' fails in expect().
    // In '[a, b, a]' the error is placed at the second 'a'.
    std::vector<AstParam> names(Tok aClose)
    {
        std::vector<AstParam> out;
        if (peek().kind == aClose) {
            return out;
        }
        for (;;) {
            fDiagnostics.step();
            Token n = expect(Tok::NAME);
            for (const AstParam& p : out) {
                if (p.name == n.text) {
                    fail(n.pos, "the name '" + n.text + "' appears twice");
                }
            }
            out.push_back(AstParam{n.text, n.pos});
            if (!accept(Tok::COMMA)) {
                return out;
            }
        }
    }

    std::unique_ptr<AstFunction> function()
    {
        auto f = std::make_unique<AstFunction>();
        f->pos = expect(Tok::KW_FUNCTION).pos;
        // function [a, b] = name(...) | function a = name(...) | function name(...)
        if (accept(Tok::LBRACKET)) {
            f->outputs = names(Tok::RBRACKET);
            expect(Tok::RBRACKET);
            expect(Tok::ASSIGN);
        } else if (peek().kind == Tok::NAME && peek(1).kind == Tok::ASSIGN) {
            // A name alone does not tell 'function a = f()' from 'function f()', hence the look at
            // the token after it. The second take() drops the '='.
            Token out = take();
            f->outputs.push_back(AstParam{out.text, out.pos});
            take();
        }
        Token name = expect(Tok::NAME);
        f->name = name.text;
        f->namePos = name.pos;
        expect(Tok::LPAREN);
        f->inputs = names(Tok::RPAREN);
        expect(Tok::RPAREN);
        // names() finds repeats within one list; this compares the two lists with each other, so
        // 'function x = f(x)' is rejected, with the error at the output.
        for (const AstParam& in : f->inputs) {
            for (const AstParam& out : f->outputs) {
                if (in.name == out.name) {
                    fail(out.pos, "'" + out.name + "' is both an input and an output");
                }
            }
        }
        endOfStatement();
        f->body = block(0);
        // The closing 'end' of a function is optional: the next 'function' or the end of the text
        // closes it too. An 'else' or 'elseif' also stops block(), but belongs to no 'if' at this
        // level and is an error.
        Tok k = peek().kind;
        if (k == Tok::KW_END) {
            take();
            endOfStatement();
        } else if (k != Tok::KW_FUNCTION && k != Tok::END) {
            unexpected("a statement");
        }
        return f;
    }

    // Statements until a token that ends a block (end, else, elseif, function, end of text).
    AstBlock block(int aDepth)
    {
        // A function body has depth 0 and each nested body adds one, so STMT_DEPTH_LIMIT levels
        // below the function body are still accepted. The test comes before the statements are
        // read, which keeps the recursion from going deeper.
        if (aDepth > STMT_DEPTH_LIMIT) {
            fDiagnostics.error(MSG_ERROR, "parse:tooDeep", &fLexer.buffer(), peek().pos,
                               "statements nested deeper than " + std::to_string(STMT_DEPTH_LIMIT) + " levels");
        }
        AstBlock out;
        for (;;) {
            fDiagnostics.step();
            skipSeparators();
            Tok k = peek().kind;
            // The closing token is not taken, because its meaning depends on the caller:
            // ifStatement() goes on at 'else', while a loop demands 'end' and so rejects both
            // 'else' and 'function'.
            if (k == Tok::END || k == Tok::KW_END || k == Tok::KW_ELSE || k == Tok::KW_ELSEIF || k == Tok::KW_FUNCTION) {
                return out;
            }
            out.push_back(statement(aDepth));
        }
    }

    AstStmtPtr statement(int aDepth)
    {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::KW_IF: return ifStatement(aDepth);
        case Tok::KW_WHILE: {
            auto s = std::make_unique<AstStmt>(AstStmt::WHILE, take().pos);
            // The condition needs a separator after it, as the header is closed like a statement:
            // 'while a; x = 1; end' parses, 'while a x = 1; end' does not.
            s->conditions.push_back(expression());
            endOfStatement();
            s->bodies.push_back(block(aDepth + 1));
            expect(Tok::KW_END);
            endOfStatement();
            return s;
        }
        case Tok::KW_FOR: {
            auto s = std::make_unique<AstStmt>(AstStmt::FOR, take().pos);
            Token var = expect(Tok::NAME);
            s->target = var.text;
            s->targetPos = var.pos;
            expect(Tok::ASSIGN);
            // In 'for i = 1 : n', value receives 1 and last receives n. No expression method
            // consumes ':', so the first expression stops in front of it by itself.
            s->value = expression();
            expect(Tok::COLON);
            s->last = expression();
            endOfStatement();
            s->bodies.push_back(block(aDepth + 1));
            expect(Tok::KW_END);
            endOfStatement();
            return s;
        }
        case Tok::KW_PERSISTENT:
        case Tok::KW_GLOBAL:
            fDiagnostics.error(MSG_ERROR, "check:persistent", &fLexer.buffer(), t.pos,
                               std::string(t.kind == Tok::KW_PERSISTENT ? "persistent" : "global") +
                                   " state is not supported: a compiled function computes its outputs from its "
                                   "inputs only");
        case Tok::LBRACKET: {
            auto s = std::make_unique<AstStmt>(AstStmt::MULTI_ASSIGN, take().pos);
            // Reusing names() means that a target may not appear twice and that plain names are
            // the sole targets here; an element such as 'a[1]' fails at its '['.
            for (const AstParam& p : names(Tok::RBRACKET)) {
                s->targets.emplace_back(p.name, p.pos);
            }
            expect(Tok::RBRACKET);
            expect(Tok::ASSIGN);
            if (peek().kind != Tok::NAME || peek(1).kind != Tok::LPAREN) {
                unexpected("a function call");
            }
            // Calling primary() instead of expression() keeps the value a bare call, since several
            // outputs can't be operands: in '[a, b] = f(x) + 1' the '+' is left over and
            // endOfStatement() reports it.
            s->value = primary(0);
            endOfStatement();
            return s;
        }
        case Tok::NAME: {
            // A statement that starts with a name has to be an assignment, to a variable or to an
            // element. A call standing alone, 'f(x)', fails at '(' because '=' is expected.
            Token name = take();
            auto s = std::make_unique<AstStmt>(AstStmt::ASSIGN, name.pos);
            s->target = name.text;
            s->targetPos = name.pos;
            if (accept(Tok::LBRACKET)) {
                s->indices = indexList();
            }
            expect(Tok::ASSIGN);
            s->value = expression();
            endOfStatement();
            return s;
        }
        default:
            unexpected("a statement");
        }
    }

    AstStmtPtr ifStatement(int aDepth)
    {
        // conditions and bodies grow in step, so bodies[i] belongs to conditions[i]. 'if a',
        // 'elseif b', 'else' gives two of each, with the last branch in elseBody.
        auto s = std::make_unique<AstStmt>(AstStmt::IF, take().pos);
        s->conditions.push_back(expression());
        endOfStatement();
        s->bodies.push_back(block(aDepth + 1));
        for (;;) {
            fDiagnostics.step();
            if (accept(Tok::KW_ELSEIF)) {
                s->conditions.push_back(expression());
                endOfStatement();
                s->bodies.push_back(block(aDepth + 1));
            } else if (accept(Tok::KW_ELSE)) {
                endOfStatement();
                // The flag tells an empty 'else' from a missing one, as elseBody is empty in both
                // cases. After 'else' an 'end' is required, so a later 'elseif' is an error.
                s->hasElse = true;
                s->elseBody = block(aDepth + 1);
                expect(Tok::KW_END);
                break;
            } else {
                expect(Tok::KW_END);
                break;
            }
        }
        endOfStatement();
        return s;
    }

    // After '[': one or two indices and ']'.
    std::vector<AstExprPtr> indexList()
    {
        // The '[' has been taken by the caller. A third index, as in 'a[1, 2, 3]', is reported at
        // its comma, where ']' is expected.
        std::vector<AstExprPtr> out;
        out.push_back(expression());
        if (accept(Tok::COMMA)) {
            out.push_back(expression());
        }
        expect(Tok::RBRACKET);
        return out;
    }

    // Sets the depth to one more than that of the deepest argument: arguments of depth 2 and 5
    // give 6, no arguments give 1. This check is needed beside checkDepth() because a long chain
    // 'a + b + c + ...' is read in a loop at constant aDepth, yet builds a tree that deepens with
    // each operator.
    AstExprPtr node(AstExpr::Kind aKind, uint32_t aPos, std::vector<AstExprPtr> aArgs)
    {
        auto e = std::make_unique<AstExpr>(aKind, aPos);
        int depth = 0;
        for (const AstExprPtr& a : aArgs) {
            depth = std::max(depth, a->depth);
        }
        e->depth = depth + 1;
        if (e->depth > EXPR_DEPTH_LIMIT) {
            fDiagnostics.error(MSG_ERROR, "parse:tooDeep", &fLexer.buffer(), aPos,
                               "an expression nested deeper than " + std::to_string(EXPR_DEPTH_LIMIT) + " levels");
        }
        e->args = std::move(aArgs);
        return e;
    }

    AstExprPtr binary(Tok aOp, uint32_t aPos, AstExprPtr aA, AstExprPtr aB)
    {
        std::vector<AstExprPtr> args;
        args.push_back(std::move(aA));
        args.push_back(std::move(aB));
        AstExprPtr e = node(AstExpr::BINARY, aPos, std::move(args));
        e->op = aOp;
        return e;
    }

    AstExprPtr expression() { return orExpr(0); }

    // Tests the level handed down by the callers, which rises with parentheses, call arguments and
    // unary operators, before the next level is read. node() measures the finished tree instead.
    void checkDepth(int aDepth)
    {
        fDiagnostics.step();
        if (aDepth > EXPR_DEPTH_LIMIT) {
            fDiagnostics.error(MSG_ERROR, "parse:tooDeep", &fLexer.buffer(), peek().pos,
                               "an expression nested deeper than " + std::to_string(EXPR_DEPTH_LIMIT) + " levels");
        }
    }

    // Operators bind tighter from here down: ||, &&, comparison, shift, additive, multiplicative,
    // unary. Each level reads its operands from the next one, so 'a || b && c' groups as 'a || (b
    // && c)'. The loops fold to the left: 'a - b - c' becomes '(a - b) - c'.
    AstExprPtr orExpr(int aDepth)
    {
        checkDepth(aDepth);
        AstExprPtr e = andExpr(aDepth);
        while (peek().kind == Tok::OROR) {
            Token op = take();
            e = binary(op.kind, op.pos, std::move(e), andExpr(aDepth));
        }
        return e;
    }
    AstExprPtr andExpr(int aDepth)
    {
        AstExprPtr e = compareExpr(aDepth);
        while (peek().kind == Tok::ANDAND) {
            Token op = take();
            e = binary(op.kind, op.pos, std::move(e), compareExpr(aDepth));
        }
        return e;
    }
    static bool isComparison(Tok aKind)
    {
        return aKind == Tok::LT || aKind == Tok::LE || aKind == Tok::GT || aKind == Tok::GE || aKind == Tok::EQ ||
               aKind == Tok::NE;
    }
    AstExprPtr compareExpr(int aDepth)
    {
        AstExprPtr e = shiftExpr(aDepth);
        // An 'if' rather than a loop, since one comparison per level is allowed. 'a < b < c' fails
        // at the second '<', while 'a < b && b < c' passes because andExpr() calls this method
        // once per operand.
        if (isComparison(peek().kind)) {
            Token op = take();
            e = binary(op.kind, op.pos, std::move(e), shiftExpr(aDepth));
            if (isComparison(peek().kind)) {
                fail(peek().pos, "comparisons do not chain: use && between them");
            }
        }
        return e;
    }
    AstExprPtr shiftExpr(int aDepth)
    {
        AstExprPtr e = addExpr(aDepth);
        while (peek().kind == Tok::SHL || peek().kind == Tok::SHR) {
            Token op = take();
            e = binary(op.kind, op.pos, std::move(e), addExpr(aDepth));
        }
        return e;
    }
    AstExprPtr addExpr(int aDepth)
    {
        AstExprPtr e = mulExpr(aDepth);
        while (peek().kind == Tok::PLUS || peek().kind == Tok::MINUS) {
            Token op = take();
            e = binary(op.kind, op.pos, std::move(e), mulExpr(aDepth));
        }
        return e;
    }
    AstExprPtr mulExpr(int aDepth)
    {
        AstExprPtr e = unaryExpr(aDepth);
        while (peek().kind == Tok::STAR || peek().kind == Tok::SLASH) {
            Token op = take();
            e = binary(op.kind, op.pos, std::move(e), unaryExpr(aDepth));
        }
        return e;
    }
    // Binds tighter than the binary operators, so '-a * b' is '(-a) * b'. Recursing into itself
    // lets operators stack, as in '- -a', at one level of depth each.
    AstExprPtr unaryExpr(int aDepth)
    {
        checkDepth(aDepth);
        Tok k = peek().kind;
        if (k == Tok::MINUS || k == Tok::NOT || k == Tok::PLUS) {
            Token op = take();
            AstExprPtr operand = unaryExpr(aDepth + 1);
            // Unary plus leaves no node, so later stages can't tell '+a' from 'a'.
            if (k == Tok::PLUS) {
                return operand;
            }
            std::vector<AstExprPtr> args;
            args.push_back(std::move(operand));
            AstExprPtr e = node(AstExpr::UNARY, op.pos, std::move(args));
            e->op = k;
            return e;
        }
        return primary(aDepth);
    }

    // Reads one operand with at most one suffix, a call or an index. In 'f(x)[1]' the '[' is not
    // consumed here, and since no operator matches it the caller reports it.
    AstExprPtr primary(int aDepth)
    {
        checkDepth(aDepth);
        const Token& t = peek();
        switch (t.kind) {
        case Tok::NUMBER: {
            Token n = take();
            auto e = std::make_unique<AstExpr>(AstExpr::NUMBER, n.pos);
            e->number = n.number;
            e->name = n.text;
            return e;
        }
        case Tok::STRING: {
            Token s = take();
            auto e = std::make_unique<AstExpr>(AstExpr::STRING, s.pos);
            e->name = s.text;
            return e;
        }
        case Tok::KW_TRUE:
        case Tok::KW_FALSE: {
            Token b = take();
            auto e = std::make_unique<AstExpr>(AstExpr::BOOL, b.pos);
            e->boolean = b.kind == Tok::KW_TRUE;
            return e;
        }
        case Tok::LPAREN: {
            take();
            // Parentheses shape the tree but get no node of their own; the inner expression is
            // returned as it is.
            AstExprPtr e = orExpr(aDepth + 1);
            expect(Tok::RPAREN);
            return e;
        }
        case Tok::NAME: {
            Token name = take();
            if (accept(Tok::LPAREN)) {
                std::vector<AstExprPtr> args;
                // The test for ')' admits a call without arguments. Once a comma is read another
                // argument must follow, so 'f(a, )' fails in primary().
                if (peek().kind != Tok::RPAREN) {
                    for (;;) {
                        fDiagnostics.step();
                        args.push_back(orExpr(aDepth + 1));
                        if (!accept(Tok::COMMA)) {
                            break;
                        }
                    }
                }
                expect(Tok::RPAREN);
                AstExprPtr e = node(AstExpr::CALL, name.pos, std::move(args));
                e->name = name.text;
                return e;
            }
            if (accept(Tok::LBRACKET)) {
                AstExprPtr e = node(AstExpr::INDEX, name.pos, indexList());
                e->name = name.text;
                return e;
            }
            auto e = std::make_unique<AstExpr>(AstExpr::NAME, name.pos);
            e->name = name.text;
            return e;
        }
        default:
            unexpected("an expression");
        }
    }

    Lexer fLexer;
    Diagnostics& fDiagnostics;
};

}  // namespace

std::unique_ptr<SourceFile> parseSource(const TextBuffer& aBuffer, const std::string& aPath, Diagnostics& aDiagnostics)
{
    Parser parser(aBuffer, aDiagnostics);
    return parser.file(aPath);
}

}  // namespace detail
}  // namespace OZT
