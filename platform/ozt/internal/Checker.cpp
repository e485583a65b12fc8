// Name resolution, specialisation and typing.
#include "ozt/internal/Checker.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_set>

#include "ozt/TextBuffer.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Intrinsic.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeFactory.hpp"

namespace OZT {
namespace detail {

// Turns a kernel's syntax tree into typed trees, one Spec per combination of function, input
// types, constant inputs and requested output types. checkKernel seeds the session with the
// kernel's Spec, and SpecChecker walks the statements in text order. A call goes through
// KernelChecker::specialize, which checks a new callee to its end first, because the caller needs
// its output types. Numbers of the text stay untyped (null type) until a partner, a target or a
// default settles them. Values known while compiling travel as isStatic and staticValue and decide
// branches. An error ends the check at once.
FixedFormat literalFormat(double aValue, int aMaxWordLength)
{
    // Zero has no set bit, so the loop below that strips trailing zero bits would never end on it.
    // Zero and non-finite values get one unsigned bit without a fraction.
    if (aValue == 0.0 || !std::isfinite(aValue)) {
        return FixedFormat{false, 1, 0};
    }
    bool negative = aValue < 0;
    double magnitude = std::fabs(aValue);
    int e = 0;
    double m = std::frexp(magnitude, &e);  // magnitude = m * 2^e, 0.5 <= m < 1
    // magnitude = M * 2^p with M odd.
    uint64_t M = static_cast<uint64_t>(std::ldexp(m, 53));
    int p = e - 53;
    // A double has 53 significant bits, so scaling by 2^53 gave an integer without loss. Stripping
    // zeros leaves the shortest exact form: 0.75 has e = 0 and ends with M = 3 and p = -2, which
    // takes 2 bits, both of them fraction.
    while ((M & 1u) == 0) {
        M >>= 1;
        ++p;
    }
    int bits = 0;
    for (uint64_t v = M; v != 0; v >>= 1) {
        ++bits;
    }
    // A negative value -M * 2^p needs M <= 2^(w-1).
    int exact = negative ? (M == 1 ? 1 : [&] {
        // Two's complement reaches one step further below zero than above, so the bits of M - 1
        // and a sign bit are enough. For -3, M - 1 = 2 takes 2 bits, 3 with the sign (range -4 to
        // 3). For -4, M is 1 and a single bit does.
        int b = 0;
        for (uint64_t v = M - 1; v != 0; v >>= 1) {
            ++b;
        }
        return b + 1;
    }())
                         : bits;
    // The fraction length is the negated power of two and may be below zero: 10 is 5 * 2^1, so it
    // gets 3 bits and fraction length -1.
    if (exact <= aMaxWordLength) {
        return FixedFormat{negative, exact, -p};
    }
    // Too wide to be exact, so only the leading bits are kept. 0.1 in at most 8 bits has e = -3,
    // which gives f = 11 and the stored integer round(204.8) = 205.
    int w = std::max(aMaxWordLength, 1);
    int magnitudeBits = negative ? w - 1 : w;
    int f = magnitudeBits - e;  // magnitude * 2^f < 2^magnitudeBits
    double r = std::round(std::ldexp(magnitude, f));
    // Rounding can carry into one bit more. 0.999 in 8 bits gives round(255.7) = 256, which does
    // not fit, so one fraction bit is given up and the value is stored as 128 with 7 of them. A
    // negative value needs no such step, since -2^(w-1) is itself a valid stored integer.
    if (!negative && r >= std::ldexp(1.0, w)) {
        --f;
    }
    return FixedFormat{negative, w, f};
}

namespace {

using CG::Type;

// Casts of the builtin names to a type.
struct CastBuiltin {
    const char* name;
    int bits;  // 0: double, -1: single, -2: boolean; otherwise an integer of that many bits
    bool isSigned;
};
const CastBuiltin CASTS[] = {{"double", 0, true},  {"single", -1, true}, {"boolean", -2, false}, {"int8", 8, true},
                             {"int16", 16, true},  {"int32", 32, true},  {"int64", 64, true},    {"uint8", 8, false},
                             {"uint16", 16, false}, {"uint32", 32, false}, {"uint64", 64, false}};

// Builtins that become calls of IR intrinsics, lowered later by whoever lowers intrinsic calls.
struct StagedBuiltin {
    const char* name;
    CG::Intrinsic intrinsic;
    unsigned arity;
};
const StagedBuiltin STAGED[] = {
    {"sqrt", CG::INTRINSIC_SQRT, 1},   {"abs", CG::INTRINSIC_ABS, 1},     {"floor", CG::INTRINSIC_FLOOR, 1},
    {"ceil", CG::INTRINSIC_CEIL, 1},   {"fix", CG::INTRINSIC_FIX, 1},     {"round", CG::INTRINSIC_ROUND, 1},
    {"sin", CG::INTRINSIC_SIN, 1},     {"cos", CG::INTRINSIC_COS, 1},     {"exp", CG::INTRINSIC_EXP, 1},
    {"log", CG::INTRINSIC_LOG, 1},     {"atan2", CG::INTRINSIC_ATAN2, 2}, {"hypot", CG::INTRINSIC_HYPOT, 2},
    {"min", CG::INTRINSIC_MIN, 2},     {"max", CG::INTRINSIC_MAX, 2}};

const char* QUERIES[] = {"numel", "rows", "cols", "wordlength", "fractionlength", "issigned", "isfloat", "isfixed"};

// Has to agree with the names that call() dispatches on. A builtin left out here could be taken as
// a variable name, and multiAssignment would treat it as a user function. 'pi' is not in the list
// because it is read without parentheses; nameExpr and assignTarget deal with it.
bool isBuiltinName(const std::string& aName)
{
    for (const CastBuiltin& c : CASTS) {
        if (aName == c.name) {
            return true;
        }
    }
    for (const StagedBuiltin& s : STAGED) {
        if (aName == s.name) {
            return true;
        }
    }
    for (const char* q : QUERIES) {
        if (aName == q) {
            return true;
        }
    }
    return aName == "fixed" || aName == "like" || aName == "zeros" || aName == "complex" || aName == "real" ||
           aName == "imag";
}

bool isBool(const Type* aType) { return CG::BoolType::isa(aType); }
bool isFloat(const Type* aType) { return CG::DoubleType::isa(aType) || CG::SingleType::isa(aType); }
bool isFixed(const Type* aType) { return CG::FixptType::isa(aType); }
bool isNumber(const Type* aType) { return isFloat(aType) || isFixed(aType); }
bool isScalar(const Type* aType) { return CG::NumericType::isa(aType); }
bool isMatrix(const Type* aType) { return CG::MatrixType::isa(aType); }
bool isComplex(const Type* aType) { return CG::ComplexType::isa(aType); }
// True for a stored integer times a power of two, without slope factor or bias. Any type that is
// not fixed point gives false; holdsExactly relies on that when it tests this before using its own
// cast pointer.
bool isBinaryPoint(const Type* aType)
{
    const CG::FixptType* f = CG::FixptType::cast(aType);
    return f != nullptr && !f->isScaledDouble() && f->slopeAdjustmentFactor() == 1.0 && f->bias() == 0.0;
}
// Judged by the exponent and not by the values: a type with fraction length -1 holds only even
// integers and still does not count.
bool isIntegerLike(const Type* aType) { return isBinaryPoint(aType) && CG::FixptType::cast(aType)->fixedExponent() == 0; }

// The binary-point fixed-point type of at most 53 bits holds the value exactly.
bool holdsExactly(const Type* aType, double aValue)
{
    const CG::FixptType* f = CG::FixptType::cast(aType);
    // Beyond 53 bits the limits computed below would no longer be exact doubles: 2^54 - 1 rounds
    // to 2^54.
    if (!isBinaryPoint(aType) || f->wordLength() > 53 || !std::isfinite(aValue)) {
        return false;
    }
    // The value must be a whole number of steps inside the stored range. With signed 8 bits, 4 of
    // them fraction, 7.9375 is stored as 127 and holds; 8 would need 128 and 1.03 would need
    // 16.48, so neither does.
    double stored = std::ldexp(aValue, -f->fixedExponent());
    if (stored != std::floor(stored)) {
        return false;
    }
    double lo = f->isSigned() ? -std::ldexp(1.0, static_cast<int>(f->wordLength()) - 1) : 0.0;
    double hi = f->isSigned() ? std::ldexp(1.0, static_cast<int>(f->wordLength()) - 1) - 1 : std::ldexp(1.0, static_cast<int>(f->wordLength())) - 1;
    return stored >= lo && stored <= hi;
}

std::string typeName(const Type* aType) { return aType ? aType->name() : "an untyped number"; }
std::string quoted(const std::string& aText) { return "'" + aText + "'"; }

const char* opText(CG::OP aOp)
{
    switch (aOp) {
    case CG::OP_ADD: return "+";
    case CG::OP_SUB: return "-";
    case CG::OP_MUL: return "*";
    case CG::OP_DIV: return "/";
    case CG::OP_LT: return "<";
    case CG::OP_LE: return "<=";
    case CG::OP_GT: return ">";
    case CG::OP_GE: return ">=";
    case CG::OP_EQ: return "==";
    case CG::OP_NE: return "!=";
    case CG::OP_LAND: return "&&";
    case CG::OP_LOR: return "||";
    case CG::OP_SHL: return "<<";
    case CG::OP_SHRA: return ">>";
    default: return "?";
    }
}

CG::OP opOf(Tok aTok)
{
    switch (aTok) {
    case Tok::PLUS: return CG::OP_ADD;
    case Tok::MINUS: return CG::OP_SUB;
    case Tok::STAR: return CG::OP_MUL;
    case Tok::SLASH: return CG::OP_DIV;
    case Tok::LT: return CG::OP_LT;
    case Tok::LE: return CG::OP_LE;
    case Tok::GT: return CG::OP_GT;
    case Tok::GE: return CG::OP_GE;
    case Tok::EQ: return CG::OP_EQ;
    case Tok::NE: return CG::OP_NE;
    case Tok::ANDAND: return CG::OP_LAND;
    case Tok::OROR: return CG::OP_LOR;
    case Tok::SHL: return CG::OP_SHL;
    case Tok::SHR: return CG::OP_SHRA;
    default: return CG::OP_NIL;
    }
}

// Any operator without a case counts as '!=', so this may only be called with the six comparison
// operators.
bool compareValues(CG::OP aOp, double aA, double aB)
{
    switch (aOp) {
    case CG::OP_LT: return aA < aB;
    case CG::OP_LE: return aA <= aB;
    case CG::OP_GT: return aA > aB;
    case CG::OP_GE: return aA >= aB;
    case CG::OP_EQ: return aA == aB;
    default: return aA != aB;
    }
}

TExprPtr makeExpr(TExpr::Kind aKind, uint32_t aPos, Type* aType)
{
    auto e = std::make_unique<TExpr>();
    e->kind = aKind;
    e->pos = aPos;
    e->type = aType;
    return e;
}

// With a null type the literal stays untyped and adapts: to its partner in arithmetic, to the
// target of an assignment, or to double when nothing else decides. value and staticValue start out
// equal, and code that changes one has to change the other, as condition() does.
TExprPtr literal(uint32_t aPos, double aValue, Type* aType = nullptr)
{
    TExprPtr e = makeExpr(TExpr::LITERAL, aPos, aType);
    e->value = aValue;
    e->isStatic = true;
    e->staticValue = aValue;
    return e;
}

// Names assigned anywhere in a block (targets of assignments and calls, loop variables).
void collectAssigned(const AstBlock& aBlock, std::unordered_set<std::string>& aOut)
{
    for (const AstStmtPtr& s : aBlock) {
        switch (s->kind) {
        case AstStmt::ASSIGN:
        case AstStmt::FOR:
            aOut.insert(s->target);
            break;
        case AstStmt::MULTI_ASSIGN:
            for (const auto& t : s->targets) {
                aOut.insert(t.first);
            }
            break;
        default:
            break;
        }
        // Bodies are searched without regard to conditions, so an input counts as assigned even if
        // the only branch that writes it is later dropped as never taken.
        for (const AstBlock& b : s->bodies) {
            collectAssigned(b, aOut);
        }
        collectAssigned(s->elseBody, aOut);
    }
}


}  // namespace

// The specialisation stack of one kernel check.
class KernelChecker {
public:
    KernelChecker(const CheckerSetup& aSetup, Session& aSession) : fSetup(aSetup), fSession(aSession) {}

    const CheckerSetup& setup() const { return fSetup; }
    Session& session() { return fSession; }

    Spec* specialize(const AstFunction* aDecl, const SourceFile* aFile, const std::vector<Type*>& aInTypes,
                     const std::vector<CG::Const*>& aInConsts, const std::vector<Type*>& aOutRequest,
                     const TextBuffer* aCallBuffer, uint32_t aCallPos, bool aFromKernel);
    void checkSpec(Spec& aSpec);

private:
    const CheckerSetup& fSetup;
    Session& fSession;
    // Functions being checked at this moment, the kernel's first. Both the recursion test and the
    // depth limit read it.
    std::vector<const AstFunction*> fStack;
};

namespace {

// Checks the body of one specialisation.
class SpecChecker {
public:
    SpecChecker(KernelChecker& aOwner, Spec& aSpec)
        : fOwner(aOwner), fSpec(aSpec), fBuffer(aSpec.file->buffer), fCtx(aOwner.setup().ctx)
    {
    }
    void run();

private:
    using Assigned = std::unordered_set<const TVar*>;

    // Never returns, and callers depend on that: they use a looked-up variable or a cast type
    // right after the test that leads here.
    [[noreturn]] void fail(const char* aCode, uint32_t aPos, const std::string& aText)
    {
        fOwner.setup().diagnostics->error(MSG_ERROR, aCode, fBuffer, aPos, aText);
    }
    // Called for each statement and each expression node, so work repeated for further
    // specialisations counts toward the step limit too.
    void step() { fOwner.setup().diagnostics->step(); }
    CG::TypeFactory& types() { return fCtx->types(); }
    const CG::MathModes& modes() const { return fOwner.setup().modes; }

    // The Spec owns the variable. The raw pointers in fNames and in the tree stay good while the
    // vector grows, because only the unique_ptr is moved. A TEMP is kept out of fNames, so the
    // text can neither read it nor clash with its name.
    TVar* newVar(const std::string& aName, uint32_t aPos, TVar::Role aRole, Type* aType)
    {
        auto v = std::make_unique<TVar>();
        v->name = aName;
        v->pos = aPos;
        v->role = aRole;
        v->type = aType;
        TVar* raw = v.get();
        fSpec.vars.push_back(std::move(v));
        if (aRole != TVar::TEMP) {
            fNames[aName] = raw;
        }
        return raw;
    }
    // Tells only whether the name exists in this function so far. Whether it holds a value at this
    // point is a question for fAssigned.
    TVar* lookup(const std::string& aName)
    {
        auto it = fNames.find(aName);
        return it == fNames.end() ? nullptr : it->second;
    }
    TVar* readableVar(const std::string& aName, uint32_t aPos);
    TVar* assignTarget(const std::string& aName, uint32_t aPos, Type* aType);

    void block(const AstBlock& aBlock, TBlock& aOut)
    {
        for (const AstStmtPtr& s : aBlock) {
            step();
            if (TStmtPtr t = statement(*s)) {
                aOut.push_back(std::move(t));
            }
        }
    }
    TStmtPtr statement(const AstStmt& aStmt);
    TStmtPtr assignment(const AstStmt& aStmt);
    TStmtPtr multiAssignment(const AstStmt& aStmt);
    TStmtPtr ifStatement(const AstStmt& aStmt);
    TStmtPtr whileStatement(const AstStmt& aStmt);
    TStmtPtr forStatement(const AstStmt& aStmt);

    TExprPtr expr(const AstExpr& aExpr);
    TExprPtr condition(const AstExpr& aExpr);
    TExprPtr nameExpr(const AstExpr& aExpr);
    TExprPtr elementRead(const AstExpr& aExpr);
    TExprPtr linearIndex(TVar* aVar, const std::vector<AstExprPtr>& aIndices, uint32_t aPos);
    TExprPtr index(const AstExpr& aExpr, size_t aSize);
    TExprPtr unary(const AstExpr& aExpr);
    TExprPtr binary(const AstExpr& aExpr);
    TExprPtr arithmetic(CG::OP aOp, TExprPtr aA, TExprPtr aB, uint32_t aPos);
    TExprPtr comparison(CG::OP aOp, TExprPtr aA, TExprPtr aB, uint32_t aPos);
    TExprPtr logical(CG::OP aOp, TExprPtr aA, TExprPtr aB, uint32_t aPos);
    TExprPtr shift(CG::OP aOp, TExprPtr aA, TExprPtr aB, uint32_t aPos);
    TExprPtr call(const AstExpr& aExpr);
    Spec* userCall(const AstExpr& aExpr, const std::vector<Type*>& aOutRequest, size_t aOutputs,
                   std::vector<TExprPtr>& aArgs);
    TExprPtr castBuiltin(const AstExpr& aExpr, const CastBuiltin& aCast);
    TExprPtr fixedCast(const AstExpr& aExpr, bool aLike);
    TExprPtr query(const AstExpr& aExpr);
    TExprPtr zeros(const AstExpr& aExpr);
    TExprPtr staged(const AstExpr& aExpr, const StagedBuiltin& aStaged);
    TExprPtr complexValue(const AstExpr& aExpr);
    TExprPtr complexPart(const AstExpr& aExpr);

    TExprPtr convert(TExprPtr aExpr, Type* aType, uint32_t aPos, const std::string& aWhat);
    // Builds the cast without asking whether it is allowed; that is up to the caller. A known 3
    // cast to int8 stays known, while a known 300 does not, since the outcome then depends on the
    // overflow mode.
    TExprPtr castTo(TExprPtr aExpr, Type* aType, const CG::MathModes& aModes)
    {
        TExprPtr c = makeExpr(TExpr::CAST, aExpr->pos, aType);
        c->modes = aModes;
        // A known value that the target type holds exactly stays known.
        if (aExpr->isStatic && (CG::DoubleType::isa(aType) || holdsExactly(aType, aExpr->staticValue))) {
            c->isStatic = true;
            c->staticValue = aExpr->staticValue;
        }
        c->kids.push_back(std::move(aExpr));
        return c;
    }
    // A literal takes the index type in place, without a cast node. It must be a whole number by
    // then, which index() and forStatement() have tested before they hand one on.
    TExprPtr toIndexType(TExprPtr aExpr)
    {
        if (aExpr->type == indexType()) {
            return aExpr;
        }
        if (aExpr->isUntypedLiteral()) {
            aExpr->type = indexType();
            return aExpr;
        }
        return castTo(std::move(aExpr), indexType(), CG::MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR));
    }
    TExprPtr typedForPartner(TExprPtr aLiteral, Type* aPartner, uint32_t aPos);
    Type* fixedResult(CG::OP aOp, const CG::FixptType* aA, const CG::FixptType* aB, uint32_t aPos, bool* aCapped = nullptr);
    // The type factory takes an exponent, the negated fraction length: 8 fraction bits are
    // exponent -8. A fraction length may be negative or exceed the word length, within 16384
    // either way.
    Type* fixedType(bool aSigned, int aWordLength, int aFractionLength, uint32_t aPos)
    {
        if (aWordLength < 1 || aWordLength > 128 || std::abs(aFractionLength) > 16384) {
            fail("check:type", aPos,
                 "no fixed-point type has word length " + std::to_string(aWordLength) + " and fraction length " +
                     std::to_string(aFractionLength));
        }
        return types().fixptType(aSigned, static_cast<unsigned>(aWordLength), 1.0, -aFractionLength, 0.0);
    }
    // Signed and as wide as the target's int. Loop variables, linear indices and the size queries
    // use it, so they meet without casts.
    Type* indexType() { return types().integerType(static_cast<unsigned>(fCtx->target().bitsPerInt), true); }
    long long staticInteger(const AstExpr& aExpr, const char* aWhat);
    CG::MathModes modesFrom(const AstExpr& aCall, size_t aFirst);
    // A null type passes, since an untyped number is a scalar.
    void requireScalar(const TExpr& aExpr, uint32_t aPos, const std::string& aWhat)
    {
        if (aExpr.type != nullptr && !isScalar(aExpr.type)) {
            fail("check:type", aPos, aWhat + " needs a scalar, not a value of type " + typeName(aExpr.type));
        }
    }
    // An untyped literal without a partner becomes a double.
    void settleLiteral(TExpr& aExpr)
    {
        if (aExpr.isUntypedLiteral()) {
            aExpr.type = types().doubleType();
        }
    }

    KernelChecker& fOwner;
    Spec& fSpec;
    // The text that holds the function being checked, which need not be the kernel's. Positions in
    // the syntax tree make sense only together with it.
    const TextBuffer* fBuffer;
    CG_Ctx* fCtx;
    // One table for the whole function, not one per block: a variable first set inside a branch
    // keeps its type for all of the text after it.
    std::map<std::string, TVar*> fNames;
    // Variables sure to hold a value at the current statement. Branches and loops save this set
    // and put it back; the names and types in fNames are not rolled back with it.
    Assigned fAssigned;
    // Variables of the loops around the current statement. Neither an assignment nor an inner loop
    // may take one of them.
    std::unordered_set<const TVar*> fActiveLoops;
    // Filled before the first variable is made, because run() must know at that point whether an
    // input may keep its constant.
    std::unordered_set<std::string> fAssignedNames;
};

// The order matters: first the names the body assigns, then inputs and outputs as variables, then
// the body, and last the tests that need to have seen all of it. inTypes must hold a type for each
// declared input. For user calls the arity check in userCall sees to that; for the kernel the
// types come from its Fcn.
void SpecChecker::run()
{
    const AstFunction& decl = *fSpec.decl;
    collectAssigned(decl.body, fAssignedNames);
    for (size_t i = 0; i < decl.inputs.size(); ++i) {
        TVar* v = newVar(decl.inputs[i].name, decl.inputs[i].pos, TVar::INPUT, fSpec.inTypes[i]);
        v->index = static_cast<unsigned>(i);
        v->assignedInBody = fAssignedNames.count(v->name) != 0;
        // A constant input keeps its value only when the body never assigns it.
        if (!v->assignedInBody && i < fSpec.inConsts.size()) {
            v->constant = fSpec.inConsts[i];
        }
        fSpec.inputs.push_back(v);
        // Inputs arrive with a value. Outputs are not entered here, so the body can read one only
        // after setting it.
        fAssigned.insert(v);
    }
    for (size_t j = 0; j < decl.outputs.size(); ++j) {
        // A requested type is fixed before the body is seen, and values assigned to the output are
        // converted to it. Without a request the type stays null until an assignment brings one.
        Type* requested = j < fSpec.outRequest.size() ? fSpec.outRequest[j] : nullptr;
        TVar* v = newVar(decl.outputs[j].name, decl.outputs[j].pos, TVar::OUTPUT, requested);
        v->index = static_cast<unsigned>(j);
        fSpec.outputs.push_back(v);
    }
    block(decl.body, fSpec.body);
    // fAssigned now describes the end of the body, so an output set in just one branch of an if,
    // or only inside a loop, is refused here.
    for (TVar* out : fSpec.outputs) {
        if (out->type == nullptr || fAssigned.count(out) == 0) {
            fail("check:notAssigned", out->pos,
                 "the output " + quoted(out->name) + " of " + quoted(decl.name) + " is not set on every path");
        }
    }
    // Only locals are reported; inputs and outputs belong to the signature. Writing an element
    // does not count as reading, so a matrix that is filled and never looked at is reported as
    // well.
    for (const auto& v : fSpec.vars) {
        if (v->role == TVar::LOCAL && !v->read) {
            fOwner.setup().diagnostics->warning("check:unusedVar", fBuffer, v->pos,
                                                quoted(v->name) + " is set but never used");
        }
    }
}

// Refuses in two cases: the name has not appeared so far, or it has but its value is not certain
// here, as for a variable set only in a loop body and read after the loop. Marking it read is what
// keeps the unused warning away.
TVar* SpecChecker::readableVar(const std::string& aName, uint32_t aPos)
{
    TVar* v = lookup(aName);
    if (v == nullptr) {
        if (fSpec.file->find(aName) != nullptr || isBuiltinName(aName)) {
            fail("check:undefined", aPos, quoted(aName) + " is a function: call it with ( )");
        }
        fail("check:undefined", aPos, quoted(aName) + " is not defined");
    }
    if (fAssigned.count(v) == 0) {
        fail("check:undefined", aPos, quoted(aName) + " is used before it is set");
    }
    v->read = true;
    return v;
}

// Finds or creates the variable but does not mark it as set; callers do that themselves. They
// check the right-hand side before coming here, so in x = x + 1 the target cannot vouch for its
// own first value.
TVar* SpecChecker::assignTarget(const std::string& aName, uint32_t aPos, Type* aType)
{
    TVar* v = lookup(aName);
    if (v == nullptr) {
        if (fSpec.file->find(aName) != nullptr || isBuiltinName(aName) || aName == "pi") {
            fail("check:type", aPos, quoted(aName) + " names a function and cannot be assigned");
        }
        return newVar(aName, aPos, TVar::LOCAL, aType);
    }
    if (fActiveLoops.count(v) != 0) {
        fail("check:type", aPos, "the loop variable " + quoted(aName) + " cannot be assigned inside its loop");
    }
    // Of the variables, only an output without a requested type can still have a null type here:
    // locals are created with one. Once there, the type stays, and later values are converted to
    // it.
    if (v->type == nullptr) {
        v->type = aType;
    }
    return v;
}

TStmtPtr SpecChecker::statement(const AstStmt& aStmt)
{
    switch (aStmt.kind) {
    case AstStmt::ASSIGN: return assignment(aStmt);
    case AstStmt::MULTI_ASSIGN: return multiAssignment(aStmt);
    case AstStmt::IF: return ifStatement(aStmt);
    case AstStmt::WHILE: return whileStatement(aStmt);
    case AstStmt::FOR: return forStatement(aStmt);
    }
    return nullptr;
}

TStmtPtr SpecChecker::assignment(const AstStmt& aStmt)
{
    auto s = std::make_unique<TStmt>();
    s->pos = aStmt.pos;
    if (!aStmt.indices.empty()) {
        // An element write: the matrix must hold a value already.
        TVar* m = lookup(aStmt.target);
        if (m == nullptr || fAssigned.count(m) == 0) {
            fail("check:undefined", aStmt.targetPos,
                 "the matrix " + quoted(aStmt.target) + " needs a value before its elements are set");
        }
        if (fActiveLoops.count(m) != 0) {
            fail("check:type", aStmt.targetPos, "the loop variable " + quoted(aStmt.target) + " cannot be assigned inside its loop");
        }
        if (!isMatrix(m->type)) {
            fail("check:type", aStmt.targetPos,
                 quoted(aStmt.target) + " is not a matrix (it has type " + typeName(m->type) + ")");
        }
        s->kind = TStmt::ASSIGN_ELEMENT;
        s->var = m;
        // A write cannot change the type of the matrix, so the value is converted to the element
        // type. The index is checked first, and its range test uses the matrix's dimensions.
        s->index = linearIndex(m, aStmt.indices, aStmt.targetPos);
        Type* element = CG::MatrixType::cast(m->type)->elementType();
        s->value = convert(expr(*aStmt.value), element, aStmt.value->pos, "an element of " + quoted(aStmt.target));
        return s;
    }
    TExprPtr value = expr(*aStmt.value);
    // A new variable would otherwise be created with a null type. So x = 3 makes a new x a double,
    // while an x that already is int16 keeps its type and the 3 becomes int16 in convert().
    if (lookup(aStmt.target) == nullptr) {
        settleLiteral(*value);
    }
    TVar* v = assignTarget(aStmt.target, aStmt.targetPos, value->type);
    s->kind = TStmt::ASSIGN;
    s->var = v;
    s->value = convert(std::move(value), v->type, aStmt.value->pos, quoted(aStmt.target));
    fAssigned.insert(v);
    return s;
}


TStmtPtr SpecChecker::multiAssignment(const AstStmt& aStmt)
{
    const AstExpr& callExpr = *aStmt.value;
    // The same precedence as in call(): a function of this file hides a builtin of that name, and
    // a name that is neither is looked for in another file.
    bool user = fSpec.file->find(callExpr.name) != nullptr || !isBuiltinName(callExpr.name);
    if (!user) {
        // A builtin has one output: [y] = builtin(...) is y = builtin(...).
        if (aStmt.targets.size() != 1) {
            fail("check:arity", callExpr.pos,
                 quoted(callExpr.name) + " has one output, not " + std::to_string(aStmt.targets.size()));
        }
        TExprPtr value = call(callExpr);
        if (lookup(aStmt.targets[0].first) == nullptr) {
            settleLiteral(*value);
        }
        TVar* v = assignTarget(aStmt.targets[0].first, aStmt.targets[0].second, value->type);
        auto s = std::make_unique<TStmt>();
        s->kind = TStmt::ASSIGN;
        s->pos = aStmt.pos;
        s->var = v;
        s->value = convert(std::move(value), v->type, callExpr.pos, quoted(v->name));
        fAssigned.insert(v);
        return s;
    }
    // Outputs that land in variables with a type are asked for in that type.
    std::vector<Type*> request;
    for (const auto& t : aStmt.targets) {
        TVar* existing = lookup(t.first);
        if (existing != nullptr && fActiveLoops.count(existing) != 0) {
            fail("check:type", t.second, "the loop variable " + quoted(t.first) + " cannot be assigned inside its loop");
        }
        // With a type here the callee is specialised to produce it, and the conversion happens at
        // the assignments inside the callee. Null leaves the choice to the callee.
        request.push_back(existing ? existing->type : nullptr);
    }
    auto s = std::make_unique<TStmt>();
    s->kind = TStmt::CALL;
    s->pos = aStmt.pos;
    s->callee = userCall(callExpr, request, aStmt.targets.size(), s->args);
    for (size_t j = 0; j < aStmt.targets.size(); ++j) {
        // The requested type was the type of the callee's output variable from the start, so a
        // target that had a type gets the same one back. A CALL statement has no cast of its own
        // that could make up for a difference.
        Type* produced = s->callee->outputs[j]->type;
        TVar* v = assignTarget(aStmt.targets[j].first, aStmt.targets[j].second, produced);
        if (v->type != produced) {
            fail("check:type", aStmt.targets[j].second, "internal: output type mismatch");
        }
        s->targets.push_back(v);
        fAssigned.insert(v);
    }
    return s;
}

// Decides branches whose condition is known and drops those never taken without checking their
// bodies. That lets one function serve several types: in the body under if isfixed(x), statements
// that only work for fixed point are not looked at when x is a double.
TStmtPtr SpecChecker::ifStatement(const AstStmt& aStmt)
{
    auto s = std::make_unique<TStmt>();
    s->kind = TStmt::IF;
    s->pos = aStmt.pos;
    const Assigned incoming = fAssigned;
    std::vector<Assigned> outcomes;
    bool decided = false;  // a branch whose condition is constant true ends the chain
    for (size_t i = 0; i < aStmt.conditions.size() && !decided; ++i) {
        TExprPtr c = condition(*aStmt.conditions[i]);
        if (c->isStatic && c->staticValue == 0.0) {
            // Neither the condition nor the body is stored, so conditions and bodies of the result
            // still match by index.
            continue;
        }
        fAssigned = incoming;
        TBlock body;
        block(aStmt.bodies[i], body);
        outcomes.push_back(fAssigned);
        // A known true condition turns its body into the else of the branches before it, and later
        // branches are not looked at. If it is the first one kept, the statement has no conditions
        // and only an else body, which code that walks the tree has to accept.
        if (c->isStatic) {
            s->hasElse = true;
            s->elseBody = std::move(body);
            decided = true;
        } else {
            s->conditions.push_back(std::move(c));
            s->bodies.push_back(std::move(body));
        }
    }
    // Taking no branch is a path as well. Without an else its outcome is just what was set before
    // the if, so a variable set only in the branches does not count afterwards.
    if (!decided) {
        fAssigned = incoming;
        if (aStmt.hasElse) {
            block(aStmt.elseBody, s->elseBody);
            s->hasElse = true;
        }
        outcomes.push_back(fAssigned);
    }
    // Set after the if: set on every path through it.
    Assigned after;
    // There is at least one outcome, from a decided branch or from the path through no branch.
    // Going through the first is enough, because a variable not in it is not set on every path:
    // {x, a} and {x, b} leave {x}.
    for (const TVar* v : outcomes.front()) {
        bool everywhere = true;
        for (const Assigned& o : outcomes) {
            everywhere = everywhere && o.count(v) != 0;
        }
        if (everywhere) {
            after.insert(v);
        }
    }
    fAssigned = after;
    return s;
}

// A known false condition removes the loop: block() adds nothing for the null result, and the body
// goes unchecked. Known values come from literals, type queries and inputs that the body never
// assigns, so they cannot change from one round to the next.
TStmtPtr SpecChecker::whileStatement(const AstStmt& aStmt)
{
    TExprPtr c = condition(*aStmt.conditions[0]);
    if (c->isStatic && c->staticValue == 0.0) {
        return nullptr;
    }
    auto s = std::make_unique<TStmt>();
    s->kind = TStmt::WHILE;
    s->pos = aStmt.pos;
    s->conditions.push_back(std::move(c));
    const Assigned incoming = fAssigned;
    s->bodies.emplace_back();
    block(aStmt.bodies[0], s->bodies[0]);
    // The body may run zero times, so nothing it sets counts as set after the loop.
    fAssigned = incoming;
    return s;
}

// Builds one of two forms. A loop that starts at a known 0 has no counter, and last is the final
// value itself. Any other loop gets a counter of its own, and last becomes the distance from the
// first value to the final one.
TStmtPtr SpecChecker::forStatement(const AstStmt& aStmt)
{
    TExprPtr first = expr(*aStmt.value);
    TExprPtr last = expr(*aStmt.last);
    for (TExpr* bound : {first.get(), last.get()}) {
        // A literal is judged by its value, a typed bound by its type alone. So 3.0 written in the
        // text is accepted, while double(3) is refused although its value is whole.
        bool integral = bound->isUntypedLiteral() ? bound->value == std::floor(bound->value) && std::fabs(bound->value) < 2147483647.0
                                                  : isIntegerLike(bound->type);
        if (!integral) {
            fail("check:type", bound->pos,
                 "the bounds of a for loop must be integers, not " +
                     (bound->isUntypedLiteral() ? std::string("the number ") + std::to_string(bound->value) : typeName(bound->type)));
        }
    }
    // A loop variable may be used again by a later loop, but not by one nested in its own loop.
    // Any other existing variable is refused, as its type need not be the index type.
    TVar* v = lookup(aStmt.target);
    if (v == nullptr) {
        if (fSpec.file->find(aStmt.target) != nullptr || isBuiltinName(aStmt.target)) {
            fail("check:type", aStmt.targetPos, quoted(aStmt.target) + " names a function and cannot be a loop variable");
        }
        v = newVar(aStmt.target, aStmt.targetPos, TVar::LOOP, indexType());
    } else if (v->role != TVar::LOOP || fActiveLoops.count(v) != 0) {
        fail("check:type", aStmt.targetPos,
             quoted(aStmt.target) + " is already a variable: a for loop needs a variable of its own");
    }
    v->read = true;
    auto s = std::make_unique<TStmt>();
    s->kind = TStmt::FOR;
    s->pos = aStmt.pos;
    s->var = v;
    const Assigned incoming = fAssigned;
    if (first->isStatic && first->staticValue == 0.0) {
        s->last = toIndexType(std::move(last));
    } else {
        s->counter = newVar(aStmt.target + "_n", aStmt.targetPos, TVar::TEMP, indexType());
        CG::MathModes wrap(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
        // With the bounds 3 and 7, last becomes 4 and value becomes 3, both plain literals, and no
        // temporary is needed.
        if (first->isStatic && last->isStatic) {
            s->last = literal(last->pos, last->staticValue - first->staticValue, indexType());
            s->value = literal(first->pos, first->staticValue, indexType());
        } else {
            // The first value is needed twice, as the start and in the difference. Keeping it in a
            // temporary means that a bound with a call in it appears in the tree once. The
            // difference reads that temporary, so it must be set before s->last is evaluated.
            s->firstTemp = newVar(aStmt.target + "_0", aStmt.targetPos, TVar::TEMP, indexType());
            TExprPtr diff = makeExpr(TExpr::ARITH, aStmt.last->pos, indexType());
            diff->op = CG::OP_SUB;
            diff->modes = wrap;
            diff->kids.push_back(toIndexType(std::move(last)));
            TExprPtr firstRead = makeExpr(TExpr::VAR, first->pos, indexType());
            firstRead->var = s->firstTemp;
            diff->kids.push_back(std::move(firstRead));
            s->last = std::move(diff);
            s->value = toIndexType(std::move(first));
        }
    }
    // While the body is checked the variable can be read but not assigned. Afterwards fAssigned
    // goes back to its state before the loop, which also drops whatever the body set, since it may
    // never run.
    fActiveLoops.insert(v);
    fAssigned.insert(v);
    s->bodies.emplace_back();
    block(aStmt.bodies[0], s->bodies[0]);
    fActiveLoops.erase(v);
    fAssigned = incoming;
    return s;
}

// A bare number becomes a boolean literal of 0 or 1, so while 2 has the known value true. Other
// scalars keep their type, which means that the result can be a number and not a boolean.
TExprPtr SpecChecker::condition(const AstExpr& aExpr)
{
    TExprPtr c = expr(aExpr);
    if (c->type != nullptr && !isScalar(c->type)) {
        fail("check:type", aExpr.pos, "a condition needs a scalar, not a value of type " + typeName(c->type));
    }
    if (c->isUntypedLiteral()) {
        c->type = types().boolType();
        c->staticValue = c->value != 0.0 ? 1.0 : 0.0;
        c->value = c->staticValue;
    }
    return c;
}

// Operands are checked before the expression that uses them, so types flow upwards from names and
// calls. Only untyped literals get their type from above, once the surrounding expression or
// statement is known.
TExprPtr SpecChecker::expr(const AstExpr& aExpr)
{
    step();
    switch (aExpr.kind) {
    case AstExpr::NUMBER: return literal(aExpr.pos, aExpr.number);
    case AstExpr::BOOL: return literal(aExpr.pos, aExpr.boolean ? 1.0 : 0.0, types().boolType());
    case AstExpr::STRING:
        // fixed and like read their mode strings straight from the syntax tree in modesFrom, so a
        // string that arrives here stands in the wrong place.
        fail("check:type", aExpr.pos, "a string can only name a rounding or overflow mode of a cast");
    case AstExpr::NAME: return nameExpr(aExpr);
    case AstExpr::INDEX: return elementRead(aExpr);
    case AstExpr::CALL: return call(aExpr);
    case AstExpr::UNARY: return unary(aExpr);
    case AstExpr::BINARY: return binary(aExpr);
    }
    fail("check:type", aExpr.pos, "an expression of unknown kind");
}

TExprPtr SpecChecker::nameExpr(const AstExpr& aExpr)
{
    // A variable named pi, for example an input, wins over the constant. The constant is untyped
    // like a number of the text, so beside a single it is a single, and beside a 16-bit
    // fixed-point value it gets at most 16 bits.
    if (aExpr.name == "pi" && lookup("pi") == nullptr) {
        return literal(aExpr.pos, 3.14159265358979323846);
    }
    TVar* v = readableVar(aExpr.name, aExpr.pos);
    TExprPtr e = makeExpr(TExpr::VAR, aExpr.pos, v->type);
    e->var = v;
    // run() gives a constant only to inputs that the body never assigns, so the value holds
    // wherever the variable is read. The expression stays a VAR node; the known value is extra
    // information beside it.
    if (const CG::NumericConst* c = CG::NumericConst::cast(v->constant)) {
        e->isStatic = true;
        e->staticValue = c->doubleValue();
    }
    return e;
}

TExprPtr SpecChecker::elementRead(const AstExpr& aExpr)
{
    TVar* v = readableVar(aExpr.name, aExpr.pos);
    TExprPtr base = makeExpr(TExpr::VAR, aExpr.pos, v->type);
    base->var = v;
    if (!isMatrix(v->type)) {
        // A scalar is a matrix of one element: t[0] is t.
        if (aExpr.args.size() == 1) {
            TExprPtr i = expr(*aExpr.args[0]);
            // The index has to be known to be 0. One that only turns out to be 0 at run time is
            // refused, because a scalar has no element to compute an address for.
            if (i->isStatic && i->staticValue == 0.0) {
                return base;
            }
        }
        fail("check:index", aExpr.pos, quoted(aExpr.name) + " is a scalar: its only element is " + aExpr.name + "[0]");
    }
    TExprPtr e = makeExpr(TExpr::ELEMENT, aExpr.pos, CG::MatrixType::cast(v->type)->elementType());
    e->kids.push_back(std::move(base));
    e->kids.push_back(linearIndex(v, aExpr.args, aExpr.pos));
    return e;
}

// Indices count from 0 and elements are numbered column by column, so [r, c] becomes r + c * rows:
// in a 3 by 4 matrix, [1, 2] is 1 + 2 * 3 = 7. A single index is taken as linear already and is
// checked against the number of all elements, whatever the dimensions.
TExprPtr SpecChecker::linearIndex(TVar* aVar, const std::vector<AstExprPtr>& aIndices, uint32_t aPos)
{
    const CG::MatrixType* m = CG::MatrixType::cast(aVar->type);
    if (aIndices.size() == 1) {
        return toIndexType(index(*aIndices[0], m->numElements()));
    }
    if (m->numDimensions() > 2) {
        fail("check:index", aPos, quoted(aVar->name) + " has more than two dimensions: index it with one linear index");
    }
    size_t rows = m->dimensionSize(0);
    size_t cols = m->dimensionSize(1);
    TExprPtr r = toIndexType(index(*aIndices[0], rows));
    TExprPtr c = toIndexType(index(*aIndices[1], cols));
    // Index arithmetic wraps and floors whatever modes the session sets for the arithmetic of the
    // text.
    CG::MathModes wrap(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    // Two known indices fold into one literal, so no multiplication or addition is left in the
    // tree.
    if (r->isStatic && c->isStatic) {
        return literal(aPos, r->staticValue + c->staticValue * static_cast<double>(rows), indexType());
    }
    TExprPtr scaled = makeExpr(TExpr::ARITH, aPos, indexType());
    scaled->op = CG::OP_MUL;
    scaled->modes = wrap;
    scaled->kids.push_back(std::move(c));
    scaled->kids.push_back(literal(aPos, static_cast<double>(rows), indexType()));
    TExprPtr sum = makeExpr(TExpr::ARITH, aPos, indexType());
    sum->op = CG::OP_ADD;
    sum->modes = wrap;
    sum->kids.push_back(std::move(r));
    sum->kids.push_back(std::move(scaled));
    return sum;
}

// Returns the index in its own type; linearIndex converts it afterwards. The test comes before
// that conversion because a cast to the index type would hide a fraction.
TExprPtr SpecChecker::index(const AstExpr& aExpr, size_t aSize)
{
    TExprPtr i = expr(aExpr);
    if (i->isUntypedLiteral()) {
        if (i->value != std::floor(i->value)) {
            fail("check:index", aExpr.pos, "an index must be an integer, not " + std::to_string(i->value));
        }
    } else if (!isIntegerLike(i->type)) {
        fail("check:index", aExpr.pos, "an index must be an integer, not a value of type " + typeName(i->type));
    }
    // Only a known index can be compared with the size: of 12 elements, 11 is accepted and 12 is
    // refused.
    if (i->isStatic && (i->staticValue < 0 || i->staticValue >= static_cast<double>(aSize))) {
        fail("check:index", aExpr.pos,
             "the index " + std::to_string(static_cast<long long>(i->staticValue)) + " is outside 0 to " +
                 std::to_string(static_cast<long long>(aSize) - 1));
    }
    return i;
}

TExprPtr SpecChecker::unary(const AstExpr& aExpr)
{
    TExprPtr a = expr(*aExpr.args[0]);
    if (aExpr.op == Tok::NOT) {
        requireScalar(*a, aExpr.pos, "'!'");
        TExprPtr e = makeExpr(TExpr::NOT, aExpr.pos, types().boolType());
        if (a->isStatic) {
            e->isStatic = true;
            e->staticValue = a->staticValue == 0.0 ? 1.0 : 0.0;
        }
        // For a literal the whole expression becomes a boolean literal, so !0 is a plain true. A
        // known operand that is not a literal keeps its NOT node and carries the value beside it.
        if (a->isUntypedLiteral()) {
            return literal(aExpr.pos, e->staticValue, types().boolType());
        }
        e->kids.push_back(std::move(a));
        return e;
    }
    // Negation.
    if (a->isUntypedLiteral()) {
        // Folding before a type is chosen matters: -4 later gets a format as one signed number of
        // 1 bit. Negating an already typed 4 would take 2 bits.
        return literal(aExpr.pos, -a->value);
    }
    requireScalar(*a, aExpr.pos, "'-'");
    if (isBool(a->type)) {
        fail("check:type", aExpr.pos, "'-' needs a number, not a boolean");
    }
    Type* t = a->type;
    if (isFixed(t)) {
        if (!isBinaryPoint(t)) {
            fail("check:type", aExpr.pos,
                 "arithmetic on the slope-bias scaled type " + typeName(t) + ": cast it to a binary-point type first");
        }
        // Only fixed point changes its type under negation; a floating-point value keeps its own.
        t = fixedResult(CG::OP_NEG, CG::FixptType::cast(t), nullptr, aExpr.pos);
    }
    TExprPtr e = makeExpr(TExpr::NEG, aExpr.pos, t);
    e->modes = modes();
    e->kids.push_back(std::move(a));
    return e;
}

// Both operands are checked whatever the operator is. In isfixed(x) && wordlength(x) > 8 the right
// side therefore still fails for a double x. Two nested ifs do not, because the body under a known
// false condition is dropped unchecked.
TExprPtr SpecChecker::binary(const AstExpr& aExpr)
{
    TExprPtr a = expr(*aExpr.args[0]);
    TExprPtr b = expr(*aExpr.args[1]);
    CG::OP op = opOf(aExpr.op);
    switch (op) {
    case CG::OP_ADD:
    case CG::OP_SUB:
    case CG::OP_MUL:
    case CG::OP_DIV: return arithmetic(op, std::move(a), std::move(b), aExpr.pos);
    case CG::OP_LAND:
    case CG::OP_LOR: return logical(op, std::move(a), std::move(b), aExpr.pos);
    case CG::OP_SHL:
    case CG::OP_SHRA: return shift(op, std::move(a), std::move(b), aExpr.pos);
    default: return comparison(op, std::move(a), std::move(b), aExpr.pos);
    }
}

// The partner must be a floating-point or fixed-point scalar. Against fixed point the literal gets
// its own shortest format and not the partner's: beside an int16, 0.5 becomes one unsigned bit
// with fraction length 1. The partner's word length is only the upper limit.
TExprPtr SpecChecker::typedForPartner(TExprPtr aLiteral, Type* aPartner, uint32_t aPos)
{
    if (isFloat(aPartner)) {
        aLiteral->type = aPartner;
        return aLiteral;
    }
    const CG::FixptType* f = CG::FixptType::cast(aPartner);
    FixedFormat format = literalFormat(aLiteral->value, static_cast<int>(f->wordLength()));
    aLiteral->type = fixedType(format.isSigned, format.wordLength, format.fractionLength, aPos);
    return aLiteral;
}

// For '+', '-', '*' and negation, picks a format that holds each possible result exactly, then
// cuts it to the session's width limit. aB is used for two operands only and is null for negation.
// Through aCapped the caller learns that the result may be rounded and must not be taken as known.
Type* SpecChecker::fixedResult(CG::OP aOp, const CG::FixptType* aA, const CG::FixptType* aB, uint32_t aPos, bool* aCapped)
{
    const int wa = static_cast<int>(aA->wordLength());
    const int fa = -aA->fixedExponent();
    const bool sa = aA->isSigned();
    bool s = sa;
    int w = wa;
    int f = fa;
    switch (aOp) {
    case CG::OP_NEG:
        // The extra bit makes room for the largest result: int8 -128 negates to 128. An unsigned
        // 8-bit value becomes a signed 9-bit one.
        s = true;
        w = wa + 1;
        break;
    case CG::OP_ADD:
    case CG::OP_SUB: {
        const int wb = static_cast<int>(aB->wordLength());
        const int fb = -aB->fixedExponent();
        const bool sb = aB->isSigned();
        // A difference is signed even when both operands are unsigned: uint8 - uint8 gives signed
        // 10 bits.
        s = sa || sb || aOp == CG::OP_SUB;
        // An unsigned operand needs one integer bit more once the result is signed. Signed 16 bits
        // with 8 of fraction plus a uint8 has 8 and 8 + 1 integer bits; the larger, a carry bit
        // and 8 fraction bits make 9 + 1 + 8 = 18.
        int ia = wa - fa + (s && !sa ? 1 : 0);
        int ib = wb - fb + (s && !sb ? 1 : 0);
        f = std::max(fa, fb);
        w = std::max(ia, ib) + 1 + f;
        break;
    }
    case CG::OP_MUL:
        s = sa || aB->isSigned();
        // Subtracting the exponent adds the fraction length: 8 and 4 fraction bits make 12. Word
        // lengths add up as well, so int16 * int16 takes 32 bits.
        f = fa - aB->fixedExponent();
        w = wa + static_cast<int>(aB->wordLength());
        break;
    default:  // OP_DIV: the dividend's format, signed when the divisor is.
        s = sa || aB->isSigned();
        // An unsigned dividend gets a sign bit when the divisor is signed: uint8 / int8 gives
        // signed 9 bits.
        w = wa + (s && !sa ? 1 : 0);
        break;
    }
    const int limit = fOwner.setup().widthLimit;
    // A quotient counts as rounded even within the limit, because it keeps the dividend's fraction
    // bits however long the exact result is.
    if (aCapped != nullptr) {
        *aCapped = w > limit || aOp == CG::OP_DIV;
    }
    if (w > limit) {
        // Fraction bits pay for the cut, so the range stays the same: 40 bits with 20 of fraction
        // under a limit of 32 become 32 with 12, still 20 integer bits. The fraction length may go
        // below zero, as for int32 * int32 under that limit, where it is -32.
        f -= w - limit;
        w = limit;
    }
    return fixedType(s, std::max(w, 1), f, aPos);
}

TExprPtr SpecChecker::arithmetic(CG::OP aOp, TExprPtr aA, TExprPtr aB, uint32_t aPos)
{
    const std::string what = std::string("'") + opText(aOp) + "'";
    // Two numbers of the text are computed in double and the result is untyped again. In 1 / 3 * x
    // the quotient is therefore brought to a fixed-point format only once, when it meets x.
    if (aA->isUntypedLiteral() && aB->isUntypedLiteral()) {
        double x = aA->value;
        double y = aB->value;
        double v = aOp == CG::OP_ADD ? x + y : aOp == CG::OP_SUB ? x - y : aOp == CG::OP_MUL ? x * y : x / y;
        if (!std::isfinite(v)) {
            fail("check:type", aPos, "the constant " + std::to_string(x) + " " + opText(aOp) + " " + std::to_string(y) + " is not a finite number");
        }
        return literal(aPos, v);
    }
    for (TExpr* e : {aA.get(), aB.get()}) {
        if (e->type != nullptr && !isScalar(e->type)) {
            fail("check:type", aPos,
                 "the operands of " + what + " must be real scalars, not a value of type " + typeName(e->type) +
                     (isMatrix(e->type) ? " (index its elements)" : ""));
        }
        if (isBool(e->type)) {
            fail("check:type", aPos, "the operands of " + what + " must be numbers, not booleans");
        }
    }
    // At most one side can be untyped by now, so the other one always has a type to adapt to.
    if (aA->isUntypedLiteral()) {
        aA = typedForPartner(std::move(aA), aB->type, aPos);
    }
    if (aB->isUntypedLiteral()) {
        aB = typedForPartner(std::move(aB), aA->type, aPos);
    }
    Type* ta = aA->type;
    Type* tb = aB->type;
    Type* result = nullptr;
    bool rounded = false;
    CG::MathModes m = modes();
    if (isFloat(ta) || isFloat(tb)) {
        // An integer meets floating point as its value; a fraction of fixed point does not.
        for (Type* t : {ta, tb}) {
            if (isFixed(t) && !isIntegerLike(t)) {
                fail("check:type", aPos,
                     "the operands of " + what + " mix fixed point and floating point (" + typeName(ta) + " and " +
                         typeName(tb) + "): cast one of them");
            }
        }
        // An integer operand has no say in the width: int32 with single gives single. Double wins
        // over single.
        result = (CG::DoubleType::isa(ta) || CG::DoubleType::isa(tb)) ? static_cast<Type*>(types().doubleType())
                                                                      : static_cast<Type*>(types().singleType());
    } else {
        for (Type* t : {ta, tb}) {
            if (!isBinaryPoint(t)) {
                fail("check:type", aPos,
                     "arithmetic on the slope-bias scaled type " + typeName(t) + ": cast it to a binary-point type first");
            }
        }
        // Only fixed point refuses this; a floating-point division by 0 stays in the tree as it is
        // written.
        if (aOp == CG::OP_DIV && aB->isStatic && aB->staticValue == 0.0) {
            fail("check:type", aPos, "a fixed-point division by the constant 0");
        }
        result = fixedResult(aOp, CG::FixptType::cast(ta), CG::FixptType::cast(tb), aPos, &rounded);
    }
    TExprPtr e = makeExpr(TExpr::ARITH, aPos, result);
    e->op = aOp;
    e->modes = m;
    // Known operands give a known result where the IR result is exact: double arithmetic, and
    // fixed-point + - * of at most 53 bits that needed no rounding.
    if (aA->isStatic && aB->isStatic && aOp != CG::OP_DIV) {
        double x = aA->staticValue;
        double y = aB->staticValue;
        double v = aOp == CG::OP_ADD ? x + y : aOp == CG::OP_SUB ? x - y : x * y;
        if (CG::DoubleType::isa(result) || (!rounded && holdsExactly(result, v))) {
            e->isStatic = true;
            e->staticValue = v;
        }
    }
    e->kids.push_back(std::move(aA));
    e->kids.push_back(std::move(aB));
    return e;
}

// Unlike in arithmetic, a literal is not shaped after its partner. Cut to 8 bits, 0.1 would become
// 205 / 2048, and a comparison with it could come out differently.
TExprPtr SpecChecker::comparison(CG::OP aOp, TExprPtr aA, TExprPtr aB, uint32_t aPos)
{
    const std::string what = std::string("'") + opText(aOp) + "'";
    Type* b = types().boolType();
    if (aA->isStatic && aB->isStatic) {
        // Both values are known: the result is too (exact comparison, as the IR compares).
        if ((aA->type == nullptr || isScalar(aA->type)) && (aB->type == nullptr || isScalar(aB->type)) &&
            isBool(aA->type) == isBool(aB->type)) {
            return literal(aPos, compareValues(aOp, aA->staticValue, aB->staticValue) ? 1.0 : 0.0, b);
        }
    }
    for (TExpr* e : {aA.get(), aB.get()}) {
        if (e->type != nullptr && !isScalar(e->type)) {
            fail("check:type", aPos, "the operands of " + what + " must be scalars, not a value of type " + typeName(e->type));
        }
    }
    // A number compares exactly: an untyped one is a double constant.
    settleLiteral(*aA);
    settleLiteral(*aB);
    if (isBool(aA->type) != isBool(aB->type)) {
        fail("check:type", aPos, what + " compares a boolean with a number (" + typeName(aA->type) + " and " + typeName(aB->type) + ")");
    }
    if (isBool(aA->type) && aOp != CG::OP_EQ && aOp != CG::OP_NE) {
        fail("check:type", aPos, what + " does not order booleans");
    }
    TExprPtr e = makeExpr(TExpr::COMPARE, aPos, b);
    e->op = aOp;
    e->kids.push_back(std::move(aA));
    e->kids.push_back(std::move(aB));
    return e;
}

TExprPtr SpecChecker::logical(CG::OP aOp, TExprPtr aA, TExprPtr aB, uint32_t aPos)
{
    const std::string what = std::string("'") + opText(aOp) + "'";
    requireScalar(*aA, aPos, what);
    requireScalar(*aB, aPos, what);
    Type* b = types().boolType();
    // Both values are needed unless the left one alone decides. x && false with an unknown x is
    // not folded and keeps its node.
    bool known = aA->isStatic && aB->isStatic;
    // false && x and true || x are known whatever x is.
    if (aA->isStatic && ((aOp == CG::OP_LAND && aA->staticValue == 0.0) || (aOp == CG::OP_LOR && aA->staticValue != 0.0))) {
        return literal(aPos, aOp == CG::OP_LOR ? 1.0 : 0.0, b);
    }
    if (known) {
        bool x = aA->staticValue != 0.0;
        bool y = aB->staticValue != 0.0;
        return literal(aPos, (aOp == CG::OP_LAND ? (x && y) : (x || y)) ? 1.0 : 0.0, b);
    }
    settleLiteral(*aA);
    settleLiteral(*aB);
    TExprPtr e = makeExpr(TExpr::LOGIC, aPos, b);
    e->op = aOp;
    e->kids.push_back(std::move(aA));
    e->kids.push_back(std::move(aB));
    return e;
}

// Works on the stored integer, so a typed left operand must be binary-point fixed point. Only two
// numbers of the text are computed here; with a typed operand the result is not marked as known,
// even if both values are.
TExprPtr SpecChecker::shift(CG::OP aOp, TExprPtr aA, TExprPtr aB, uint32_t aPos)
{
    const std::string what = std::string("'") + opText(aOp) + "'";
    if (aA->isUntypedLiteral() && aB->isUntypedLiteral()) {
        double n = aB->value;
        if (n != std::floor(n) || n < 0 || n > 1023) {
            fail("check:type", aPos, "a shift by " + std::to_string(n) + " places");
        }
        // A number of the text has no stored integer yet, so it is scaled by the power of two: 3
        // << 2 is 12, and 1 >> 2 is 0.25 and not 0.
        return literal(aPos, std::ldexp(aA->value, aOp == CG::OP_SHL ? static_cast<int>(n) : -static_cast<int>(n)));
    }
    if (aA->isUntypedLiteral() || !isBinaryPoint(aA->type)) {
        fail("check:type", aPos,
             what + " shifts the stored integer of a binary-point fixed-point value, not " + typeName(aA->type));
    }
    const unsigned wl = CG::FixptType::cast(aA->type)->wordLength();
    if (aB->isUntypedLiteral()) {
        // A literal amount runs from 0 to the word length less one, so an int8 can be shifted by 7
        // at most.
        if (aB->value != std::floor(aB->value) || aB->value < 0 || aB->value >= wl) {
            fail("check:type", aPos, "a shift of a " + std::to_string(wl) + "-bit value by " + std::to_string(aB->value) + " places");
        }
        aB->type = indexType();
    } else if (!isIntegerLike(aB->type)) {
        fail("check:type", aPos, "a shift amount must be an integer, not " + typeName(aB->type));
    }
    // The result has the type of the left operand. A shift neither widens the value nor moves its
    // binary point.
    TExprPtr e = makeExpr(TExpr::SHIFT, aPos, aA->type);
    e->op = aOp;
    e->modes = modes();
    e->kids.push_back(std::move(aA));
    e->kids.push_back(std::move(aB));
    return e;
}

// The conversion applied without being asked for, as in assignments. Numbers convert to numbers in
// the session's modes, and matrices do so if their dimensions are equal; a boolean does not become
// a number, nor is a scalar spread over a matrix. Types are compared by pointer, here and in
// specialize, so this needs the type factory to hand out one object for equal types.
TExprPtr SpecChecker::convert(TExprPtr aExpr, Type* aType, uint32_t aPos, const std::string& aWhat)
{
    if (aExpr->type == aType) {
        return aExpr;
    }
    Type* from = aExpr->type;
    if (aExpr->isUntypedLiteral()) {
        // The literal takes the target's type itself, without a cast node. For a boolean, matrix
        // or complex target it goes on to the error.
        if (isNumber(aType)) {
            aExpr->type = aType;
            return aExpr;
        }
    } else if ((isNumber(from) && isNumber(aType)) ||
               (isComplex(from) && isComplex(aType) && isNumber(CG::ComplexType::cast(aType)->baseType()))) {
        return castTo(std::move(aExpr), aType, modes());
    } else if (isMatrix(from) && isMatrix(aType)) {
        const CG::MatrixType* a = CG::MatrixType::cast(from);
        const CG::MatrixType* b = CG::MatrixType::cast(aType);
        if (a->numElements() == b->numElements() && a->dimensions() == b->dimensions() && isNumber(a->elementType()) &&
            isNumber(b->elementType())) {
            return castTo(std::move(aExpr), aType, modes());
        }
    }
    fail("check:type", aPos, "a value of type " + typeName(from) + " cannot be given to " + aWhat + " of type " + typeName(aType));
}


// The expression is checked for its value only and does not enter the tree. A literal,
// wordlength(x) or a constant input will do. The limit of 1e9 lets callers narrow the result to
// int.
long long SpecChecker::staticInteger(const AstExpr& aExpr, const char* aWhat)
{
    TExprPtr e = expr(aExpr);
    if (!e->isStatic || e->staticValue != std::floor(e->staticValue) || std::fabs(e->staticValue) > 1.0e9) {
        fail("check:type", aExpr.pos, std::string(aWhat) + " must be an integer known while compiling");
    }
    return static_cast<long long>(e->staticValue);
}

CG::MathModes SpecChecker::modesFrom(const AstExpr& aCall, size_t aFirst)
{
    static const char* ROUNDING[] = {"zero", "nearest", "ceiling", "floor", "simplest", "round", "convergent"};
    static const char* OVERFLOW[] = {"wrap", "saturate"};
    // Starting from the session's modes means that whatever the cast does not name keeps its
    // setting.
    CG::MathModes m = modes();
    for (size_t i = aFirst; i < aCall.args.size(); ++i) {
        const AstExpr& a = *aCall.args[i];
        if (a.kind != AstExpr::STRING) {
            fail("check:type", a.pos, "a rounding or overflow mode is a string such as \"nearest\" or \"saturate\"");
        }
        bool known = false;
        // Position decides what a string means: the first is the rounding mode and the second the
        // overflow mode. An overflow mode can therefore not be given without a rounding mode
        // before it.
        if (i == aFirst) {
            for (int r = 0; r < 7; ++r) {
                // The place in the table is the number passed to setRoundingMode, so the names
                // must stay in the order of the mode numbers. The same goes for the overflow table
                // below.
                if (a.name == ROUNDING[r]) {
                    m.setRoundingMode(r);
                    known = true;
                }
            }
        } else {
            for (int o = 0; o < 2; ++o) {
                if (a.name == OVERFLOW[o]) {
                    m.setOverflowMode(o);
                    known = true;
                }
            }
        }
        if (!known) {
            fail("check:type", a.pos,
                 "\"" + a.name + "\" is not a " + (i == aFirst ? "rounding mode (zero, nearest, ceiling, floor, simplest, round, convergent)"
                                                                : "overflow mode (wrap, saturate)"));
        }
    }
    return m;
}

// Looks for the name as a variable, then as a function of this file, then as a builtin, and last
// in other files. A function of the same file therefore replaces a builtin, while a file of its
// own with a builtin's name is not reached by a call from elsewhere.
TExprPtr SpecChecker::call(const AstExpr& aExpr)
{
    const std::string& name = aExpr.name;
    if (TVar* v = lookup(name)) {
        (void)v;
        fail("check:type", aExpr.pos, quoted(name) + " is a variable: index it with [ ]");
    }
    if (fSpec.file->find(name) == nullptr) {
        for (const CastBuiltin& c : CASTS) {
            if (name == c.name) {
                return castBuiltin(aExpr, c);
            }
        }
        if (name == "fixed" || name == "like") {
            return fixedCast(aExpr, name == "like");
        }
        for (const char* q : QUERIES) {
            if (name == q) {
                return query(aExpr);
            }
        }
        if (name == "zeros") {
            return zeros(aExpr);
        }
        if (name == "complex") {
            return complexValue(aExpr);
        }
        if (name == "real" || name == "imag") {
            return complexPart(aExpr);
        }
        for (const StagedBuiltin& s : STAGED) {
            if (name == s.name) {
                return staged(aExpr, s);
            }
        }
    }
    TExprPtr e = makeExpr(TExpr::CALL, aExpr.pos, nullptr);
    // Inside an expression no output type is requested: the callee decides, and the surrounding
    // code converts if it has to. Further outputs of the callee are not used.
    e->callee = userCall(aExpr, {nullptr}, 1, e->kids);
    e->type = e->callee->outputs[0]->type;
    return e;
}

Spec* SpecChecker::userCall(const AstExpr& aExpr, const std::vector<Type*>& aOutRequest, size_t aOutputs,
                            std::vector<TExprPtr>& aArgs)
{
    const std::string& name = aExpr.name;
    const SourceFile* file = fSpec.file;
    const AstFunction* decl = file->find(name);
    if (decl == nullptr) {
        file = fOwner.setup().files->findFile(name, fBuffer, aExpr.pos);
        if (file == nullptr) {
            fail("resolve:noFile", aExpr.pos,
                 "no function " + quoted(name) + ": it is no builtin and no directory holds " + name + ".qn");
        }
        // The first function of a file is the one other files can call. Those after it are found
        // only by calls from within that file, through the find() above.
        decl = file->functions.front().get();
        if (decl->name != name) {
            fOwner.setup().diagnostics->error(MSG_ERROR, "resolve:nameMismatch", file->buffer, decl->namePos,
                                              "the first function of " + name + ".qn must be named " + quoted(name) +
                                                  ", not " + quoted(decl->name));
        }
    }
    if (aExpr.args.size() != decl->inputs.size()) {
        fail("check:arity", aExpr.pos,
             quoted(name) + " takes " + std::to_string(decl->inputs.size()) + " inputs, not " + std::to_string(aExpr.args.size()));
    }
    // A call takes either all outputs or just the first: of three outputs, 3 or 1 can be asked
    // for, but not 2. A function without outputs cannot give a value.
    if (aOutputs > decl->outputs.size() || (aOutputs != decl->outputs.size() && aOutputs != 1) ||
        (aOutputs == 1 && decl->outputs.empty())) {
        fail("check:arity", aExpr.pos,
             quoted(name) + " has " + std::to_string(decl->outputs.size()) + " outputs, not " + std::to_string(aOutputs));
    }
    std::vector<Type*> inTypes;
    // Null stands for an input that is not constant. f(n) passes on the constant of n, but f(n +
    // 1) does not, even though the sum may be known here.
    std::vector<CG::Const*> inConsts;
    for (const AstExprPtr& a : aExpr.args) {
        TExprPtr arg = expr(*a);
        // The parameters have no types of their own, so a literal has nothing to adapt to: f(3)
        // specialises f for a double.
        settleLiteral(*arg);
        inTypes.push_back(arg->type);
        // A constant input passed on as it is stays a constant of the callee.
        inConsts.push_back(arg->kind == TExpr::VAR && arg->var->constant != nullptr ? arg->var->constant : nullptr);
        aArgs.push_back(std::move(arg));
    }
    // One entry per declared output, null where nothing is asked for. The fixed length lets
    // specialize compare requests directly and find the Spec of an equal call.
    std::vector<Type*> request(decl->outputs.size(), nullptr);
    for (size_t j = 0; j < aOutRequest.size() && j < request.size(); ++j) {
        request[j] = aOutRequest[j];
    }
    return fOwner.specialize(decl, file, inTypes, inConsts, request, fBuffer, aExpr.pos, fSpec.isKernel);
}

TExprPtr SpecChecker::castBuiltin(const AstExpr& aExpr, const CastBuiltin& aCast)
{
    if (aExpr.args.size() != 1) {
        fail("check:arity", aExpr.pos, quoted(aExpr.name) + " takes one input");
    }
    TExprPtr x = expr(*aExpr.args[0]);
    if (aCast.bits == -2) {
        // boolean(x) is x != 0.
        requireScalar(*x, aExpr.pos, quoted(aExpr.name));
        if (isBool(x->type)) {
            return x;
        }
        // If x is known this returns a literal, so boolean(n) for a constant n can still decide an
        // if.
        return comparison(CG::OP_NE, std::move(x), literal(aExpr.pos, 0.0), aExpr.pos);
    }
    Type* scalar = aCast.bits == 0    ? static_cast<Type*>(types().doubleType())
                   : aCast.bits == -1 ? static_cast<Type*>(types().singleType())
                                      : static_cast<Type*>(types().integerType(static_cast<unsigned>(aCast.bits), aCast.isSigned));
    // Settled as a double first, so that int8(300) becomes a real cast under the session's
    // overflow mode and is not simply labelled int8.
    settleLiteral(*x);
    Type* target = scalar;
    if (const CG::MatrixType* m = CG::MatrixType::cast(x->type)) {
        if (!isScalar(m->elementType())) {
            fail("check:type", aExpr.pos, quoted(aExpr.name) + " converts numbers, not " + typeName(x->type));
        }
        // A matrix converts element by element and keeps its dimensions: int16(zeros(2, 3)) is a 2
        // by 3 matrix of int16.
        target = types().staticMatrixType(scalar, m->dimensions());
    }
    if (x->type == target) {
        return x;
    }
    return castTo(std::move(x), target, modes());
}

// Two spellings of one cast. fixed(x, 1, 16, 8) spells out a signed 16-bit type with 8 fraction
// bits, like(x, p) takes the type from p. Both may be followed by a rounding and then an overflow
// mode for this cast alone.
TExprPtr SpecChecker::fixedCast(const AstExpr& aExpr, bool aLike)
{
    const size_t fixedArgs = aLike ? 2 : 4;
    if (aExpr.args.size() < fixedArgs || aExpr.args.size() > fixedArgs + 2) {
        fail("check:arity", aExpr.pos,
             aLike ? "like takes a value, a value of the type wanted, and optionally a rounding and an overflow mode"
                   : "fixed takes a value, signedness, word length, fraction length, and optionally a rounding and an "
                     "overflow mode");
    }
    TExprPtr x = expr(*aExpr.args[0]);
    settleLiteral(*x);
    Type* scalar = nullptr;
    if (aLike) {
        // Only the type of the second value is used, a matrix standing for its elements. The
        // expression itself is not put into the tree, yet it is checked, and the variables in it
        // count as read.
        TExprPtr proto = expr(*aExpr.args[1]);
        if (proto->isUntypedLiteral()) {
            fail("check:type", aExpr.args[1]->pos, "like needs a value with a type, not an untyped number");
        }
        const CG::MatrixType* pm = CG::MatrixType::cast(proto->type);
        scalar = pm ? pm->elementType() : proto->type;
    } else {
        long long s = staticInteger(*aExpr.args[1], "the signedness (0 or 1)");
        long long w = staticInteger(*aExpr.args[2], "the word length");
        long long f = staticInteger(*aExpr.args[3], "the fraction length");
        if (s != 0 && s != 1) {
            fail("check:type", aExpr.args[1]->pos, "the signedness is 0 (unsigned) or 1 (signed)");
        }
        // fixedType tests the range again, but it would report the position of the fraction
        // length; here the message points at the word length itself.
        if (w < 1 || w > 128) {
            fail("check:type", aExpr.args[2]->pos, "a word length is 1 to 128 bits");
        }
        scalar = fixedType(s == 1, static_cast<int>(w), static_cast<int>(f), aExpr.args[3]->pos);
    }
    // Read before the early returns below, so a misspelled mode is reported even when no cast
    // turns out to be needed.
    CG::MathModes m = modesFrom(aExpr, fixedArgs);
    Type* target = scalar;
    if (const CG::MatrixType* xm = CG::MatrixType::cast(x->type)) {
        target = types().staticMatrixType(scalar, xm->dimensions());
    }
    if (!((isScalar(x->type) && isScalar(target)) || (isMatrix(x->type) && isMatrix(target)))) {
        fail("check:type", aExpr.pos, "a value of type " + typeName(x->type) + " cannot be cast to " + typeName(target));
    }
    // like with a boolean as its second value means x != 0, the same as boolean(x). The modes play
    // no part in it.
    if (isBool(scalar) && !isBool(x->type)) {
        return comparison(CG::OP_NE, std::move(x), literal(aExpr.pos, 0.0), aExpr.pos);
    }
    if (x->type == target) {
        return x;
    }
    return castTo(std::move(x), target, m);
}

// Answers from the type alone and gives a typed literal, which is why a query can decide an if or
// serve as a size. The argument is checked but leaves nothing in the tree. A scalar counts as 1 by
// 1.
TExprPtr SpecChecker::query(const AstExpr& aExpr)
{
    if (aExpr.args.size() != 1) {
        fail("check:arity", aExpr.pos, quoted(aExpr.name) + " takes one input");
    }
    TExprPtr x = expr(*aExpr.args[0]);
    settleLiteral(*x);
    const CG::MatrixType* m = CG::MatrixType::cast(x->type);
    // Queries about the number type answer for the elements of a matrix.
    Type* scalar = m ? m->elementType() : x->type;
    const std::string& q = aExpr.name;
    if (q == "numel") {
        return literal(aExpr.pos, m ? static_cast<double>(m->numElements()) : 1.0, indexType());
    }
    if (q == "rows") {
        return literal(aExpr.pos, m ? static_cast<double>(m->dimensionSize(0)) : 1.0, indexType());
    }
    if (q == "cols") {
        return literal(aExpr.pos, m ? static_cast<double>(m->dimensionSize(1)) : 1.0, indexType());
    }
    Type* b = types().boolType();
    if (q == "isfloat") {
        return literal(aExpr.pos, isFloat(scalar) ? 1.0 : 0.0, b);
    }
    if (q == "isfixed") {
        return literal(aExpr.pos, isFixed(scalar) ? 1.0 : 0.0, b);
    }
    if (q == "issigned") {
        const CG::FixptType* f = CG::FixptType::cast(scalar);
        // Floating-point types count as signed, booleans as unsigned.
        return literal(aExpr.pos, (f ? f->isSigned() : isFloat(scalar)) ? 1.0 : 0.0, b);
    }
    const CG::FixptType* f = CG::FixptType::cast(scalar);
    if (f == nullptr) {
        fail("check:type", aExpr.pos, quoted(q) + " needs a fixed-point value, not " + typeName(scalar));
    }
    // The fraction length is the negated exponent, so a type with exponent -8 answers 8. It is
    // negative for types whose steps are larger than 1.
    return literal(aExpr.pos, q == "wordlength" ? static_cast<double>(f->wordLength()) : static_cast<double>(-f->fixedExponent()),
                   indexType());
}

TExprPtr SpecChecker::zeros(const AstExpr& aExpr)
{
    if (aExpr.args.empty() || aExpr.args.size() > 2) {
        fail("check:arity", aExpr.pos, "zeros takes one or two sizes");
    }
    long long rows = staticInteger(*aExpr.args[0], "a size of zeros");
    // A single size makes a column: zeros(5) is 5 by 1.
    long long cols = aExpr.args.size() == 2 ? staticInteger(*aExpr.args[1], "a size of zeros") : 1;
    if (rows < 1 || cols < 1 || static_cast<double>(rows) * static_cast<double>(cols) > static_cast<double>(ZEROS_LIMIT)) {
        fail("check:type", aExpr.pos,
             "zeros makes matrices of 1 to " + std::to_string(ZEROS_LIMIT) + " elements, not " + std::to_string(rows) + " by " +
                 std::to_string(cols));
    }
    // The elements are doubles. Given to an existing matrix of another number type, the result is
    // converted by convert(), provided that the dimensions are the same.
    Type* t = types().staticMatrixType(types().doubleType(), {static_cast<size_t>(rows), static_cast<size_t>(cols)});
    return makeExpr(TExpr::ZEROS, aExpr.pos, t);
}

TExprPtr SpecChecker::staged(const AstExpr& aExpr, const StagedBuiltin& aStaged)
{
    if (aExpr.args.size() != aStaged.arity) {
        fail("check:arity", aExpr.pos, quoted(aExpr.name) + " takes " + std::to_string(aStaged.arity) + " input" + (aStaged.arity == 1 ? "" : "s"));
    }
    std::vector<TExprPtr> args;
    Type* t = nullptr;
    // The first argument with a type decides for all, wherever it stands: in min(0, x) the 0 gets
    // the type of x. That is why literals have to wait for the second loop.
    for (const AstExprPtr& a : aExpr.args) {
        args.push_back(expr(*a));
        TExpr& arg = *args.back();
        if (arg.type != nullptr && (!isNumber(arg.type))) {
            fail("check:type", a->pos, quoted(aExpr.name) + " needs a scalar number, not a value of type " + typeName(arg.type));
        }
        if (t == nullptr && arg.type != nullptr) {
            t = arg.type;
        }
    }
    if (t == nullptr) {
        t = types().doubleType();
    }
    // The result has the type of the inputs, for sqrt of an int16 too. It is not marked as known
    // even when the inputs are, so sqrt(4) cannot serve as a size.
    TExprPtr e = makeExpr(TExpr::INTRINSIC, aExpr.pos, t);
    e->intrinsic = aStaged.intrinsic;
    e->modes = modes();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i]->isUntypedLiteral()) {
            args[i]->type = t;
        } else if (args[i]->type != t) {
            fail("check:type", aExpr.args[i]->pos,
                 "the inputs of " + quoted(aExpr.name) + " must have one type, not " + typeName(t) + " and " + typeName(args[i]->type));
        }
        e->kids.push_back(std::move(args[i]));
    }
    return e;
}

TExprPtr SpecChecker::complexValue(const AstExpr& aExpr)
{
    if (aExpr.args.size() != 2) {
        fail("check:arity", aExpr.pos, "complex takes a real part and an imaginary part");
    }
    TExprPtr re = expr(*aExpr.args[0]);
    TExprPtr im = expr(*aExpr.args[1]);
    for (size_t i = 0; i < 2; ++i) {
        const TExpr& part = *(i == 0 ? re : im);
        if (part.type != nullptr && !isNumber(part.type)) {
            fail("check:type", aExpr.args[i]->pos,
                 "the parts of 'complex' are real scalar numbers, not a value of type " + typeName(part.type));
        }
    }
    // A number of the text takes the other part's type.
    Type* t = re->type != nullptr   ? re->type
              : im->type != nullptr ? im->type
                                    : static_cast<Type*>(types().doubleType());
    for (TExprPtr* part : {&re, &im}) {
        if ((*part)->isUntypedLiteral()) {
            (*part)->type = t;
        }
    }
    // There is no conversion between the parts. A single and a double have to be brought to one
    // type by a cast in the text.
    if (re->type != im->type) {
        fail("check:type", aExpr.pos,
             "the parts of 'complex' must have one type, not " + typeName(re->type) + " and " + typeName(im->type));
    }
    TExprPtr e = makeExpr(TExpr::COMPLEX, aExpr.pos, types().complexType(t));
    e->kids.push_back(std::move(re));
    e->kids.push_back(std::move(im));
    return e;
}

TExprPtr SpecChecker::complexPart(const AstExpr& aExpr)
{
    if (aExpr.args.size() != 1) {
        fail("check:arity", aExpr.pos, quoted(aExpr.name) + " takes one input");
    }
    TExprPtr z = expr(*aExpr.args[0]);
    if (z->type == nullptr || !isComplex(z->type)) {
        fail("check:type", aExpr.args[0]->pos, quoted(aExpr.name) + " needs a complex value, not " + typeName(z->type));
    }
    // The base type of the complex type is the type of either part, so no cast is needed here.
    TExprPtr e = makeExpr(aExpr.name == "real" ? TExpr::REAL : TExpr::IMAG, aExpr.pos,
                          CG::ComplexType::cast(z->type)->baseType());
    e->kids.push_back(std::move(z));
    return e;
}

}  // namespace

// Returns the Spec for this exact combination, making and checking it if there is none. Calls with
// an int8 and an int16 give two Specs; a second call with an int8 gets the first one back without
// another check, so its warnings appear once. Constants are compared by pointer.
Spec* KernelChecker::specialize(const AstFunction* aDecl, const SourceFile* aFile, const std::vector<Type*>& aInTypes,
                                const std::vector<CG::Const*>& aInConsts, const std::vector<Type*>& aOutRequest,
                                const TextBuffer* aCallBuffer, uint32_t aCallPos, bool aFromKernel)
{
    Diagnostics& d = *fSetup.diagnostics;
    // Has to come before the search below. A Spec still being checked has its function on the
    // stack, and handing it out would give the caller outputs whose types may not be known yet.
    for (size_t i = 0; i < fStack.size(); ++i) {
        if (fStack[i] == aDecl) {
            std::string chain;
            for (size_t k = i; k < fStack.size(); ++k) {
                chain += "'" + fStack[k]->name + "' calls ";
            }
            d.error(MSG_ERROR, "check:recursion", aCallBuffer, aCallPos,
                    "recursion is not supported: " + chain + "'" + aDecl->name + "'");
        }
    }
    for (const auto& s : fSession.specs) {
        if (s->decl == aDecl && s->inTypes == aInTypes && s->inConsts == aInConsts && s->outRequest == aOutRequest) {
            // The same Spec can be called by the kernel and by other functions. One call from the
            // kernel is enough to make it an entry, whichever call came first.
            s->isEntry = s->isEntry || aFromKernel;
            return s.get();
        }
    }
    // The kernel stands on the stack too, so it counts toward the depth.
    if (fStack.size() >= CALL_DEPTH_LIMIT) {
        d.error(MSG_ERROR, "check:limit", aCallBuffer, aCallPos,
                "calls nested deeper than " + std::to_string(CALL_DEPTH_LIMIT) + " functions");
    }
    if (fSession.specs.size() >= SPEC_LIMIT) {
        d.error(MSG_ERROR, "check:limit", aCallBuffer, aCallPos,
                "more than " + std::to_string(SPEC_LIMIT) + " specialised functions in one compilation");
    }
    auto spec = std::make_unique<Spec>();
    spec->decl = aDecl;
    spec->file = aFile;
    spec->session = &fSession;
    spec->inTypes = aInTypes;
    spec->inConsts = aInConsts;
    spec->outRequest = aOutRequest;
    spec->isEntry = aFromKernel;
    Spec* raw = spec.get();
    // Stored before it is checked, so a caller comes before the callees it brings in. The check
    // may add more Specs and make the vector grow; raw points at the Spec itself and stays good.
    fSession.specs.push_back(std::move(spec));
    checkSpec(*raw);
    return raw;
}

// The function stays on the stack for the whole run, nested callees included, which is what the
// recursion test needs. An error does not come back to the pop; the stack then goes away with the
// KernelChecker, which lives for one checkKernel call.
void KernelChecker::checkSpec(Spec& aSpec)
{
    fStack.push_back(aSpec.decl);
    SpecChecker(*this, aSpec).run();
    fStack.pop_back();
    aSpec.checked = true;
}

// Checks the kernel as a Spec of its own, made here and not through specialize because no call
// leads to it. Its function is the first one of the wrapper text, and that may not declare more
// inputs than the Fcn has, since run() reads a type for each.
void checkKernel(const CheckerSetup& aSetup, Session& aSession, const std::vector<CG::Const*>& aConsts)
{
    KernelChecker checker(aSetup, aSession);
    CG::Fcn* kernel = aSession.kernel;
    auto spec = std::make_unique<Spec>();
    spec->decl = aSession.wrapper->functions.front().get();
    spec->file = aSession.wrapper.get();
    spec->session = &aSession;
    spec->isKernel = true;
    spec->fcn = kernel;
    for (unsigned i = 0; i < kernel->numInputs(); ++i) {
        spec->inTypes.push_back(kernel->inputType(i));
        // aConsts may be shorter than the list of inputs; the rest count as not constant.
        spec->inConsts.push_back(i < aConsts.size() ? aConsts[i] : nullptr);
    }
    for (unsigned j = 0; j < kernel->numOutputs(); ++j) {
        // Each kernel output has its type requested, so the signature of the Fcn is fixed and the
        // body has to convert to it.
        spec->outRequest.push_back(kernel->outputType(j));
    }
    Spec* raw = spec.get();
    aSession.specs.push_back(std::move(spec));
    // Set before the check, so the session knows its kernel Spec even when an error ends the check
    // early.
    aSession.kernelSpec = raw;
    checker.checkSpec(*raw);
}

}  // namespace detail
}  // namespace OZT
