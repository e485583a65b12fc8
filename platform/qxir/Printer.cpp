// The printer: structured statements and expressions as C-like text.
#include "qxir/Printer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/NumberText.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Structure.hpp"
#include "qxir/Type.hpp"

namespace CG {

namespace {

std::string shortestDouble(double aValue)
{
    std::string s = shortestDecimal(aValue);
    // A whole number gets ".0" so that it reads as floating point: 10 gives "10.0", while "0.1"
    // and "1e-07" stay as they are. NaN and Inf are left out by the isfinite test.
    if (std::isfinite(aValue) && s.find_first_of(".eE") == std::string::npos) {
        s += ".0";
    }
    return s;
}

std::string int128Text(__int128 aValue, bool aUnsigned)
{
    // Negating the lowest signed value would overflow, so one is added before negating and given
    // back once the number is unsigned: for -5, -(-5 + 1) is 4, plus 1 is 5.
    unsigned __int128 magnitude =
        aUnsigned ? static_cast<unsigned __int128>(aValue)
                  : (aValue < 0 ? static_cast<unsigned __int128>(-(aValue + 1)) + 1 : static_cast<unsigned __int128>(aValue));
    std::string digits;
    // The body runs before the test so that zero still yields the digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return (!aUnsigned && aValue < 0 ? "-" : "") + digits;
}

std::string scalarText(const Type* aType, const ScalarValue& aValue)
{
    if (const FixptType* f = FixptType::cast(aType)) {
        // Plain integers show the stored number itself, with "U" marking an unsigned type: 5 or
        // 5U.
        if (f->isStandardInteger()) {
            return int128Text(aValue.stored, !f->isSigned()) + (f->isSigned() ? "" : "U");
        }
        if (f->isScaledDouble()) {
            return std::string(aType->name()) + "(" + shortestDouble(aValue.real) + ")";
        }
        // The real-world value is stored * 2^exponent * slope adjustment + bias. A stored 3 with
        // exponent -2, adjustment 1 and bias 0 prints as T(0.75).
        double q = static_cast<double>(aValue.stored);
        double v = std::ldexp(q, f->fixedExponent()) * f->slopeAdjustmentFactor() + f->bias();
        return std::string(aType->name()) + "(" + shortestDouble(v) + ")";
    }
    if (BoolType::isa(aType)) {
        return aValue.stored != 0 ? "true" : "false";
    }
    if (SingleType::isa(aType)) {
        // Narrowing to float first shows the value that a single really holds, so 0.1 prints as
        // 0.10000000149011612F.
        return shortestDouble(static_cast<double>(static_cast<float>(aValue.real))) + "F";
    }
    if (EnumType::isa(aType)) {
        return int128Text(aValue.stored, false);
    }
    return shortestDouble(aValue.real);
}

// The value of a constant, whether or not it has a name.
std::string constValueText(const Const* aConst)
{
    if (aConst == nullptr) {
        return "<null>";
    }
    if (const NumericConst* n = NumericConst::cast(const_cast<Const*>(aConst))) {
        if (const ComplexType* c = ComplexType::cast(n->type())) {
            // Both parts are formatted by the base type, so each carries that type's own suffix or
            // wrapper.
            return "complex(" + scalarText(c->baseType(), n->real()) + ", " + scalarText(c->baseType(), n->imag()) + ")";
        }
        return scalarText(n->type(), n->real());
    }
    if (const MatrixConst* m = MatrixConst::cast(const_cast<Const*>(aConst))) {
        const MatrixType* mt = MatrixType::cast(m->type());
        std::string text = "{";
        for (size_t i = 0; i < m->numElements(); ++i) {
            text += (i ? ", " : "") + scalarText(mt ? mt->elementType() : nullptr, m->realAt(i));
        }
        return text + "}";
    }
    if (const StringConst* s = StringConst::cast(const_cast<Const*>(aConst))) {
        return s->value() ? "\"" + std::string(s->value()) + "\"" : "\"<null>\"";
    }
    return aConst->name() ? aConst->name() : "<const>";
}

// A named constant reads as its name.
std::string constText(const Const* aConst)
{
    // Uses of a named constant stop at the name; the scope printer calls constValueText directly,
    // since otherwise a definition would show its name on both sides of the equals sign.
    if (aConst != nullptr && aConst->name() != nullptr) {
        return aConst->name();
    }
    return constValueText(aConst);
}

const char* roundingShort(int aMode)
{
    // The mode number is the index into this table, so the order of the names must follow the
    // numeric values of the rounding modes.
    static const char* const names[] = {"zero", "near", "ceil", "floor", "simplest", "round", "converge"};
    return (aMode >= 0 && aMode <= 6) ? names[aMode] : "?";
}

// The type text with the modes when they are not floor and wrap, for fixed-point results.
std::string typeWithModes(const Expr* aExpr)
{
    std::string text = aExpr->type() ? aExpr->type()->name() : "<no type>";
    const FixptType* f = FixptType::cast(aExpr->type());
    // A complex type has no fixed-point format of its own, so its base type decides whether modes
    // are shown.
    const ComplexType* c = ComplexType::cast(aExpr->type());
    if (f == nullptr && c != nullptr) {
        f = FixptType::cast(c->baseType());
    }
    if (f == nullptr) {
        return text;
    }
    const MathModes& m = aExpr->mathModes();
    bool defaultRounding = m.getRoundingMode() == FXP_ROUND_FLOOR;
    bool saturate = m.getOverflowMode() == OVERFLOW_MODE_SATURATE;
    // Once either mode differs, the rounding name is always written and ",sat" is added only for
    // saturation, so floor rounding with saturation still names its rounding.
    if (defaultRounding && !saturate) {
        return text;
    }
    return text + "[" + roundingShort(m.getRoundingMode()) + (saturate ? ",sat" : "") + "]";
}

// Declared early because lvalueText and exprText call each other. A true aTop lets an operator
// expression go without its outer parentheses.
std::string exprText(const Expr* aExpr, bool aTop);

// Operand levels printExpr(aExpr, aMaxDepth) still prints; unlimited otherwise.
thread_local unsigned tLevelsLeft = ~0u;

// One operand level deeper while printing; false when the levels are used up.
class Descent {
public:
    // The outcome is fixed here and kept, because the destructor must give back a level only if
    // this object took one.
    Descent() : fEntered(tLevelsLeft > 0)
    {
        // The value ~0u means unlimited and is never counted down, so it cannot drift into a
        // finite limit.
        if (fEntered && tLevelsLeft != ~0u) {
            --tLevelsLeft;
        }
    }
    ~Descent()
    {
        if (fEntered && tLevelsLeft != ~0u) {
            ++tLevelsLeft;
        }
    }
    Descent(const Descent&) = delete;
    Descent& operator=(const Descent&) = delete;
    bool entered() const { return fEntered; }

private:
    bool fEntered;
};

// The place an address names: "v", "m[i]", "p[i]", "s.member", else "*(address)".
std::string lvalueText(const Expr* aAddress)
{
    if (aAddress == nullptr) {
        return "<missing>";
    }
    // A place uses up a level just as an expression does. A variable read is a deref over a
    // VarExpr and therefore needs two levels before its name appears.
    Descent level;
    if (!level.entered()) {
        return "...";
    }
    switch (aAddress->op()) {
    case OP_VAR:
        return aAddress->var() && aAddress->var()->name() ? aAddress->var()->name() : "<var>";
    case OP_MATRIX_ELEMENT_REF:
        // Operand 0 here is the address of the matrix, so it prints as a place without "&". For an
        // element reference below, operand 0 is a pointer value and prints as an expression.
        return lvalueText(aAddress->operand(0)) + "[" + exprText(aAddress->operand(1), true) + "]";
    case OP_ELEMENT_REF:
        return exprText(aAddress->operand(0), false) + "[" + exprText(aAddress->operand(1), true) + "]";
    case OP_MEMBER_REF: {
        // The member's name comes from the struct that operand 0 points to, indexed by aux(). If
        // that type is not a struct or the index is out of range, the member reads "?".
        const PointerType* p = aAddress->operand(0) ? PointerType::cast(aAddress->operand(0)->type()) : nullptr;
        const StructType* s = p ? StructType::cast(p->pointee()) : nullptr;
        std::string member = (s && aAddress->aux() < s->numMembers()) ? s->member(aAddress->aux()).name : "?";
        return lvalueText(aAddress->operand(0)) + "." + member;
    }
    default:
        return "*" + exprText(aAddress, false);
    }
}

// Types are compared by pointer, and a missing operand counts as a mismatch, so the caller then
// spells out the result type.
bool sameTypeAsOperands(const Expr* aExpr)
{
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        if (aExpr->operand(i) == nullptr || aExpr->operand(i)->type() != aExpr->type()) {
            return false;
        }
    }
    return true;
}

// Joins the operands from aFrom up to but not including aTo. Commas already separate them, so each
// one is printed as a top expression without extra parentheses.
std::string argsText(const Expr* aExpr, unsigned aFrom, unsigned aTo)
{
    std::string text;
    for (unsigned i = aFrom; i < aTo; ++i) {
        text += (i > aFrom ? ", " : "") + exprText(aExpr->operand(i), true);
    }
    return text;
}

std::string exprText(const Expr* aExpr, bool aTop)
{
    if (aExpr == nullptr) {
        return "<missing>";
    }
    Descent level;
    if (!level.entered()) {
        return "...";
    }
    auto operand = [aExpr](unsigned aIndex) { return exprText(aExpr->operand(aIndex), false); };
    auto typeName = [aExpr]() { return std::string(aExpr->type() ? aExpr->type()->name() : "<no type>"); };
    switch (aExpr->op()) {
    case OP_CONST:
        return constText(aExpr->constant());
    case OP_VAR:
        // A VarExpr stands for the variable's address, hence the "&"; the deref case below passes
        // the address to lvalueText, which leaves the bare name.
        return "&" + lvalueText(aExpr);
    case OP_DEREF:
        return lvalueText(aExpr->operand(0));
    case OP_ASSIGN:
        return lvalueText(aExpr->operand(0)) + " = " + exprText(aExpr->operand(1), true);
    case OP_NIL:
        return "nil";
    case OP_CALL: {
        const AbstractCallExpr* call = AbstractCallExpr::cast(aExpr);
        const Fcn* callee = call->calleeFcn();
        // Operand 0 is the callee, so the arguments start at 1. The callee expression is printed
        // only when no named function is known.
        std::string name = callee && callee->name() ? callee->name() : exprText(aExpr->operand(0), false);
        return name + "(" + argsText(aExpr, 1, aExpr->numOperands()) + ")";
    }
    case OP_MULTI_CALL: {
        const AbstractCallExpr* call = AbstractCallExpr::cast(aExpr);
        const Fcn* callee = call->calleeFcn();
        std::string name = callee && callee->name() ? callee->name() : exprText(aExpr->operand(0), false);
        // The operands are the callee, then the inputs, then the outputs. With two inputs and one
        // output, operands 1 and 2 go before the semicolon and operand 3 after it.
        return name + "(" + argsText(aExpr, 1, 1 + call->numInputs()) + "; " +
               argsText(aExpr, 1 + call->numInputs(), aExpr->numOperands()) + ")";
    }
    case OP_NEG:
    case OP_LNOT:
    case OP_BNOT: {
        const char* sign = aExpr->op() == OP_NEG ? "-" : aExpr->op() == OP_LNOT ? "!" : "~";
        std::string text = sign + operand(0);
        // Logical not is exempt, so it never carries a type; a negation or bitwise not whose type
        // differs from its operand's reads as T(-a).
        if (aExpr->op() != OP_LNOT && !sameTypeAsOperands(aExpr)) {
            return typeWithModes(aExpr) + "(" + text + ")";
        }
        return text;
    }
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_BAND:
    case OP_BOR:
    case OP_BXOR:
    case OP_SHL:
    case OP_SHRA:
    case OP_SHRL: {
        std::string inner = operand(0) + " " + opName(aExpr->op()) + " " + operand(1);
        // For a shift only the shifted value's type matters. The count often has another type, and
        // comparing it would put a needless type around many shifts.
        bool typed = aExpr->op() == OP_SHL || aExpr->op() == OP_SHRA || aExpr->op() == OP_SHRL
                         ? aExpr->operand(0) == nullptr || aExpr->operand(0)->type() != aExpr->type()
                         : !sameTypeAsOperands(aExpr);
        // The text differs from the plain type name only when modes are shown, so a sum of equal
        // types still prints as T[near](a + b) when its rounding is not the default.
        std::string withModes = typeWithModes(aExpr);
        if (typed || withModes != typeName()) {
            return withModes + "(" + inner + ")";
        }
        // An operator keeps its parentheses only as an operand: "a + b" alone, "(a + b)" inside
        // another expression. This spares the reader any question of precedence.
        return aTop ? inner : "(" + inner + ")";
    }
    case OP_LT:
    case OP_LE:
    case OP_GT:
    case OP_GE:
    case OP_EQ:
    case OP_NE:
    case OP_LAND:
    case OP_LOR: {
        std::string inner = operand(0) + " " + opName(aExpr->op()) + " " + operand(1);
        return aTop ? inner : "(" + inner + ")";
    }
    case OP_COND: {
        std::string inner = operand(0) + " ? " + operand(1) + " : " + operand(2);
        return aTop ? inner : "(" + inner + ")";
    }
    case OP_COMPLEX:
        return "complex(" + argsText(aExpr, 0, 2) + ")";
    case OP_REAL:
        return "real(" + argsText(aExpr, 0, 1) + ")";
    case OP_IMAG:
        return "imag(" + argsText(aExpr, 0, 1) + ")";
    case OP_CONJ:
        return "conj(" + argsText(aExpr, 0, 1) + ")";
    case OP_RETYPE:
    case OP_REINTERPRET:
    case OP_REINTERPRET_CONTAINER:
    case OP_REINTERPRET_SIGN:
        return std::string(opName(aExpr->op())) + "<" + typeName() + ">(" + argsText(aExpr, 0, 1) + ")";
    case OP_CAST:
        // The operand is not printed as a top expression, so a compound one keeps its parentheses,
        // as in (T)(a + b), and the cast visibly covers all of it.
        return "(" + typeWithModes(aExpr) + ")" + operand(0);
    case OP_MATRIX_MULTIPLY:
        return "matmul<" + typeWithModes(aExpr) + ">(" + argsText(aExpr, 0, 2) + ")";
    case OP_TRANSPOSE:
        return "transpose(" + argsText(aExpr, 0, 1) + ")";
    case OP_MATRIX_ELEMENT:
    case OP_ELEMENT:
        return operand(0) + "[" + exprText(aExpr->operand(1), true) + "]";
    case OP_SUBMATRIX:
        // Only the start index is shown; the size of the submatrix does not appear in the text.
        return operand(0) + "[" + exprText(aExpr->operand(1), true) + ":]";
    case OP_MATRIX_ELEMENT_REF:
    case OP_ELEMENT_REF:
    case OP_MEMBER_REF:
        return "&" + lvalueText(aExpr);
    }
    // Reached only for an op value that none of the cases names, as each case returns.
    return "<?>";
}

// Writes a tree of structured items as indented lines. It appends to the caller's string through a
// reference, so that string must outlive the printer; nested bodies come back through items() one
// depth further in.
class StmtPrinter {
public:
    explicit StmtPrinter(std::string& aOut) : fOut(aOut) {}

    void items(const std::vector<structure::Item>& aItems, int aDepth)
    {
        for (const structure::Item& item : aItems) {
            this->item(item, aDepth);
        }
    }

private:
    void line(int aDepth, const std::string& aText)
    {
        fOut.append(static_cast<size_t>(aDepth) * 4, ' ');
        fOut += aText;
        fOut += '\n';
    }

    void ifChain(const structure::Item& aItem, int aDepth, bool aElseIf)
    {
        line(aDepth, std::string(aElseIf ? "} else if (" : "if (") + exprText(aItem.stmt->expression(), true) + ") {");
        items(aItem.body, aDepth + 1);
        // An else branch that holds exactly one if becomes "} else if (...)" at the same depth,
        // which keeps long chains from drifting right. The inner call writes the closing brace,
        // hence the return; an if with other items beside it gets a full else block.
        if (aItem.elseBody.size() == 1 && aItem.elseBody[0].kind == structure::Item::IF) {
            ifChain(aItem.elseBody[0], aDepth, true);
            return;
        }
        if (!aItem.elseBody.empty()) {
            line(aDepth, "} else {");
            items(aItem.elseBody, aDepth + 1);
        }
        line(aDepth, "}");
    }

    void item(const structure::Item& aItem, int aDepth)
    {
        switch (aItem.kind) {
        case structure::Item::STMT:
            // A merge only marks where branches join, so it gets no line in structured text.
            if (aItem.stmt->kind() != Stmt::MERGE) {
                line(aDepth, Printer::printStmt(aItem.stmt));
            }
            break;
        case structure::Item::IF:
            ifChain(aItem, aDepth, false);
            break;
        case structure::Item::WHILE:
            // Loops take their condition from the item's test, unlike an if, which takes it from
            // its statement.
            line(aDepth, "while (" + exprText(aItem.test->condition(), true) + ") {");
            items(aItem.body, aDepth + 1);
            line(aDepth, "}");
            break;
        case structure::Item::DO_WHILE:
            line(aDepth, "do {");
            items(aItem.body, aDepth + 1);
            line(aDepth, "} while (" + exprText(aItem.test->condition(), true) + ");");
            break;
        case structure::Item::FOR: {
            const ForEntryStmt* f = ForEntryStmt::cast(aItem.stmt);
            std::string index = f->indexVar() && f->indexVar()->name() ? f->indexVar()->name() : "<index>";
            // The bound is inclusive: a last value of 9 prints "i <= 9" and stands for ten passes.
            line(aDepth, "for (" + index + " = 0; " + index + " <= " + exprText(f->lastExpr(), true) + "; " + index +
                             "++) {");
            items(aItem.body, aDepth + 1);
            line(aDepth, "}");
            break;
        }
        }
    }

    std::string& fOut;
};

std::string paramsText(const Fcn* aFcn)
{
    std::string text = std::string("fcn ") + (aFcn->name() ? aFcn->name() : "<unnamed>") + "(";
    for (unsigned i = 0; i < aFcn->numInputs(); ++i) {
        const Var* v = aFcn->inputVar(i);
        text += (i ? ", " : "") + std::string(aFcn->inputType(i)->name()) + " " + (v && v->name() ? v->name() : "?");
    }
    text += ")";
    // The arrow and the second list appear only when there are outputs, giving for example "fcn
    // f(T a) -> (T y)" or just "fcn f(T a)".
    if (aFcn->numOutputs() > 0) {
        text += " -> (";
        for (unsigned j = 0; j < aFcn->numOutputs(); ++j) {
            const Var* v = aFcn->outputVar(j);
            text += (j ? ", " : "") + std::string(aFcn->outputType(j)->name()) + " " + (v && v->name() ? v->name() : "?");
        }
        text += ")";
    }
    return text;
}

void printItems(std::string& aOut, Stmt* aStart, const Edge* aStop, int aDepth)
{
    structure::LiveSet live = structure::reachableFrom(aStart);
    // A null aStop sets no edge to stop at; a region passes its exit edge here so that the text
    // ends with the region.
    structure::Result r = structure::structureFrom(aStart, aStop, live);
    // When the graph cannot be structured, one line with the reason replaces the whole body, and
    // no partial items are printed.
    if (!r.ok) {
        aOut.append(static_cast<size_t>(aDepth) * 4, ' ');
        aOut += "<unstructured graph: " + r.error + ">\n";
        return;
    }
    StmtPrinter(aOut).items(r.items, aDepth);
}

}  // namespace

// This form keeps whatever level limit is in force on the thread, which is how the depth-limited
// overloads reach it without an extra parameter.
std::string Printer::printExpr(const Expr* aExpr) { return exprText(aExpr, true); }

namespace {

// aText() with the operand levels limited to aMaxDepth below the top expression.
template <class F>
std::string withLevels(unsigned aMaxDepth, F aText)
{
    // The destructor puts the former limit back on every way out, exceptions included, so a
    // limited print cannot cut short a later one on the same thread.
    struct Restore {
        unsigned levels;
        ~Restore() { tLevelsLeft = levels; }
    } outer{tLevelsLeft};
    // The expression itself is one level; a nested call keeps the tighter limit.
    tLevelsLeft = std::min(outer.levels, aMaxDepth == ~0u ? aMaxDepth : aMaxDepth + 1);
    return aText();
}

}  // namespace

std::string Printer::printExpr(const Expr* aExpr, unsigned aMaxDepth)
{
    // With variables a and b of the result's type and default modes, a depth of 1 prints "... +
    // ..." and a depth of 2 prints "a + b", because each read is a deref with its address one
    // level lower.
    return withLevels(aMaxDepth, [aExpr]() { return exprText(aExpr, true); });
}

std::string Printer::printStmt(const Stmt* aStmt, unsigned aMaxDepth)
{
    return withLevels(aMaxDepth, [aStmt]() { return printStmt(aStmt); });
}

std::string Printer::printStmt(const Stmt* aStmt)
{
    if (aStmt == nullptr) {
        return "<null statement>";
    }
    // An if or a for gives only its header here, without braces or body; StmtPrinter writes the
    // nested form.
    switch (aStmt->kind()) {
    case Stmt::EXPR_STMT:
        return exprText(aStmt->expression(), true) + ";";
    case Stmt::COMMENT: {
        const char* text = CommentStmt::cast(aStmt)->text();
        return std::string("/* ") + (text ? text : "") + " */";
    }
    case Stmt::IF:
        return "if (" + exprText(aStmt->expression(), true) + ")";
    case Stmt::MERGE:
        return "merge";
    case Stmt::FOR_ENTRY: {
        const ForEntryStmt* f = ForEntryStmt::cast(aStmt);
        std::string index = f->indexVar() && f->indexVar()->name() ? f->indexVar()->name() : "<index>";
        return "for (" + index + " = 0; " + index + " <= " + exprText(f->lastExpr(), true) + "; " + index + "++)";
    }
    case Stmt::ENTRY:
        return "entry";
    case Stmt::EXIT:
        return "exit";
    }
    return "<statement>";
}

std::string Printer::print(const Fcn* aFcn)
{
    if (aFcn == nullptr) {
        return "<null function>\n";
    }
    std::string out = paramsText(aFcn);
    // Without a graph there is no body to print, so the signature ends in a semicolon like a
    // declaration.
    if (aFcn->cfg() == nullptr) {
        return out + ";\n";
    }
    out += "\n{\n";
    bool anyLocal = false;
    for (const Symbol* s : aFcn->localScope()->symbols()) {
        const Var* v = Var::cast(const_cast<Symbol*>(s));
        // Inputs and outputs already stand in the signature, so only variables with the local role
        // are declared in the body.
        if (v != nullptr && v->role() == Var::LOCAL) {
            out += "    " + std::string(v->type() ? v->type()->name() : "<no type>") + " " +
                   (v->name() ? v->name() : "?") + ";\n";
            anyLocal = true;
        }
    }
    if (anyLocal) {
        out += "\n";
    }
    Cfg* cfg = aFcn->cfg();
    // Starting at the entry's successor keeps the entry marker itself out of the text.
    printItems(out, cfg->entry()->successor(0), nullptr, 1);
    return out + "}\n";
}

std::string Printer::print(const Region* aRegion)
{
    if (aRegion == nullptr || aRegion->isEmpty()) {
        return "";
    }
    std::string out;
    printItems(out, aRegion->entryStmt(), aRegion->exitEdge(), 0);
    return out;
}

std::string Printer::print(const Scope* aScope)
{
    if (aScope == nullptr) {
        return "";
    }
    std::string out;
    bool first = true;
    for (const Symbol* s : aScope->symbols()) {
        Symbol* symbol = const_cast<Symbol*>(s);
        std::string text;
        if (const Fcn* f = Fcn::cast(symbol)) {
            text = print(f);
        } else if (const Var* v = Var::cast(symbol)) {
            text = std::string(v->type() ? v->type()->name() : "<no type>") + " " + (v->name() ? v->name() : "?") + ";\n";
        } else if (const Const* c = Const::cast(symbol)) {
            text = "const " + std::string(c->type() ? c->type()->name() : "<no type>") + " " +
                   (c->name() ? c->name() : "?") + " = " + constValueText(c) + ";\n";
        }
        // Each function after the first symbol is set off by a blank line, while variables and
        // constants stay on adjacent lines.
        if (!first && Fcn::isa(symbol)) {
            out += "\n";
        }
        out += text;
        first = false;
    }
    return out;
}

}  // namespace CG
