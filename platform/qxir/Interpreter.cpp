// The interpreter: functions are prepared once into slot-indexed statement and expression
// tables, then executed over frames of cells.
#include "qxir/Interpreter.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fxp/Errors.hpp"
#include "fxp/StoredBits.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/NumberText.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeChecker.hpp"

namespace CG {

namespace {

// Slot number of a variable that belongs to no function. It is negative so that the test `slot >=
// 0` in cellOf sends the variable to fGlobals, and it differs from -1, which a PNode keeps when it
// is not a variable at all.
constexpr int GLOBAL_SLOT = -2;
// Operand levels an error shows of a statement whose expression is too deep.
constexpr unsigned SHOWN_LEVELS = 3;

// Checks both mode numbers before they become a MathMode, so a number outside the enumerations is
// reported here during preparation and not met in the middle of an evaluation. The message carries
// the raw numbers; prepareExpr catches the error and adds the expression it came from.
FXP::MathMode modeOf(const MathModes& aModes)
{
    int r = aModes.getRoundingMode();
    int o = aModes.getOverflowMode();
    if (r < 0 || r >= FXP::ROUNDING_MODE_COUNT || o < 0 || o >= FXP::OVERFLOW_MODE_COUNT) {
        throw InterpreterError("math modes outside the numbered modes (rounding " + std::to_string(r) + ", overflow " +
                               std::to_string(o) + ")");
    }
    return FXP::MathMode(r, o);
}

// The real primitive of a numeric, enumeration or complex type; null for others.
const Type* scalarOf(const Type* aType)
{
    // A complex type is answered by its base type, so a complex value and its parts share one data
    // type. Matrices, structures and pointers give null, which callers use as the test for "not
    // numeric".
    if (const ComplexType* c = ComplexType::cast(aType)) {
        return c->baseType();
    }
    if (NumericType::isa(aType) || EnumType::isa(aType)) {
        return aType;
    }
    return nullptr;
}

// Accepts null and nameless functions because it is called while building error messages, where
// the missing function may be the very thing reported.
const char* nameOf(const Fcn* aFcn) { return aFcn && aFcn->name() ? aFcn->name() : "<unnamed>"; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values

bool Value::Pointer::operator==(const Pointer& aOther) const
{
    // Two pointers are equal when they name the same cell by the same steps. Path entries at or
    // past depth are ignored, so leftovers there do not count: depth 1 with path {3, 0} equals
    // depth 1 with path {3, 7}. The address of a whole matrix and that of its element 0 differ, as
    // their depths are 0 and 1.
    if (cell != aOther.cell || depth != aOther.depth) {
        return false;
    }
    for (unsigned i = 0; i < depth; ++i) {
        if (path[i] != aOther.path[i]) {
            return false;
        }
    }
    return true;
}

Value Value::scalar(const FXP::DataValue& aValue)
{
    Value v;
    v.fKind = SCALAR;
    v.fRe = aValue;
    return v;
}

Value Value::complex(const FXP::DataValue& aRe, const FXP::DataValue& aIm)
{
    Value v;
    v.fKind = COMPLEX;
    v.fRe = aRe;
    v.fIm = aIm;
    return v;
}

Value Value::aggregate(std::vector<Value> aElements)
{
    Value v;
    v.fKind = AGGREGATE;
    v.fElements = std::move(aElements);
    return v;
}

Value Value::pointer(const Pointer& aPointer)
{
    Value v;
    v.fKind = POINTER;
    v.fPointer = aPointer;
    return v;
}

// A pointer is null when its cell is null; truth, stepInto and place test the cell for this and
// look at no other field.
Value Value::nullPointer() { return pointer(Pointer()); }

std::string Value::toString() const
{
    switch (fKind) {
    case VOID:
        return "void";
    case SCALAR:
        return shortestDecimal(fRe.toDouble());
    case COMPLEX: {
        // The sign of the imaginary part moves into the separator and the magnitude is printed
        // without it, so an imaginary part of -2 shows as " - " followed by 2. signbit is used
        // instead of `im < 0` because it also sees the sign of a negative zero.
        double im = fIm.toDouble();
        return "(" + shortestDecimal(fRe.toDouble()) + (std::signbit(im) ? " - " : " + ") +
               shortestDecimal(std::fabs(im)) + "i)";
    }
    case AGGREGATE: {
        std::string text = "[";
        for (size_t i = 0; i < fElements.size(); ++i) {
            text += (i ? ", " : "") + fElements[i].toString();
        }
        return text + "]";
    }
    case POINTER:
        if (fPointer.cell == nullptr) {
            return "null";
        }
        return std::string("&") + (fPointer.cell->name ? fPointer.cell->name : "cell");
    }
    return "?";
}

bool Value::operator==(const Value& aOther) const
{
    // Values of different kinds are unequal whatever they hold, so a scalar does not equal a
    // complex value with a zero imaginary part. This is identity of the stored values, unlike
    // compare in the evaluator, which carries out the comparisons of the program being run.
    if (fKind != aOther.fKind) {
        return false;
    }
    switch (fKind) {
    case VOID:
        return true;
    case SCALAR:
        return fRe.isIdentical(aOther.fRe);
    case COMPLEX:
        return fRe.isIdentical(aOther.fRe) && fIm.isIdentical(aOther.fIm);
    case AGGREGATE:
        return fElements == aOther.fElements;
    case POINTER:
        return fPointer == aOther.fPointer;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Prepared functions

namespace {

// One expression node, with what evaluation needs worked out beforehand: types, modes, slots,
// constants and matrix shapes. Nodes are built by Preparer::prepareExpr, owned by Prepared::nodes
// and not changed while functions run, so recursive calls of a function can share them.
struct PNode {
    OP op;
    const Expr* expr;
    // Null when the result is not a scalar or complex number, except for element-wise operations
    // and matrix products, where it describes one element. Evaluator::dtype turns a null here into
    // an error.
    const Type* type;
    // The data type of a numeric result, or of the parts of a complex one.
    const FXP::DataType* dtype = nullptr;
    bool complexResult = false;
    FXP::MathMode mode;
    // An index into Frame::cells when it is 0 or more, GLOBAL_SLOT for a variable kept in
    // fGlobals, and -1 on nodes that are not variables.
    int slot = -1;
    const Var* var = nullptr;
    Value constant;
    const Fcn* callee = nullptr;
    // Its meaning depends on the operation: for OP_MULTI_CALL the number of kids that are inputs,
    // the rest being output addresses; for OP_MEMBER_REF the position of the member in its
    // structure.
    unsigned aux = 0;
    // Element references: whether the pointer operand points to a matrix (a step into it) or
    // into one (pointer arithmetic).
    bool intoMatrix = false;
    // The operand level in its statement's tree, 1 at the top.
    unsigned depth = 1;
    // The operands in order. Calls leave out their callee, so kid 0 of a call is its first input
    // while kid 0 of another node is its operand 0. The pointers do not own; Prepared::nodes does.
    std::vector<const PNode*> kids;
    // An element-wise call: which inputs are matrices taken element by element, and how many
    // elements the result has.
    std::vector<bool> elementwiseInputs;
    // Stays 0 for a matrix product whose result type is not a matrix; matrixProduct relies on that
    // to return a plain value instead of an aggregate of one.
    size_t elements = 0;
    // An element-wise operation on matrices: each of its elements computed alone (dtype and
    // complexResult are then those of an element).
    bool elementwiseOp = false;
    // Matrix products: rows and inner size of the first operand, columns of the second.
    // Transposes: rows and columns of the operand.
    size_t rows = 1;
    size_t inner = 1;
    size_t cols = 1;
};

// One statement of the graph with its successors as indices into Prepared::stmts, so that runLoop
// can follow the graph without looking at edges.
struct PStmt {
    Stmt::Kind kind;
    const Stmt* stmt;
    const PNode* expr = nullptr;
    // The statement to run next by out-edge number, -1 for the function's exit. An IF goes to
    // succ[1] when its condition holds and to succ[0] otherwise; a loop entry goes to succ[0] for
    // its body and to succ[1] to leave.
    int succ[2] = {-1, -1};
    // The port by which the successor is entered. It matters to a loop entry, which starts the
    // loop on port 0 and advances it on another port.
    unsigned succPort[2] = {0, 0};
    int indexSlot = -1;
    const FXP::DataType* indexType = nullptr;
};

}  // namespace

// Everything call needs to run one function. It is filled once by a Preparer and read from then
// on. slotTypes and slotNames are parallel and indexed by slot number, as is Frame::cells, so an
// entry added to one has to be added to the other.
struct Interpreter::Prepared {
    const Fcn* fcn = nullptr;
    std::vector<PStmt> stmts;
    int start = -1;
    // The port by which the first statement is entered. It is kept because that statement may
    // itself be a loop entry, whose behaviour depends on the port.
    unsigned startPort = 0;
    std::vector<const Type*> slotTypes;
    std::vector<const char*> slotNames;
    std::vector<int> inputSlots;
    std::vector<const Type*> inputTypes;
    std::vector<int> outputSlots;
    std::vector<std::unique_ptr<PNode>> nodes;
    std::unordered_map<const Var*, int> slots;
    // Lets call leave Frame::loopLast empty for functions without loop entries.
    bool hasLoops = false;
};

const FXP::DataType* Interpreter::cachedDataType(const Type* aType)
{
    const Type* s = scalarOf(aType);
    if (s == nullptr) {
        return nullptr;
    }
    // Keyed by the scalar type, so a complex type and its base type share an entry. Nodes and loop
    // statements keep the returned pointer, which stays valid when the map grows because the map
    // holds the data type through a unique_ptr.
    auto it = fDataTypes.find(s);
    if (it != fDataTypes.end()) {
        return it->second.get();
    }
    FXP::DataType* dt = new FXP::DataType(dataType(s));
    fDataTypes.emplace(s, std::unique_ptr<FXP::DataType>(dt));
    return dt;
}

FXP::DataType Interpreter::dataType(const Type* aType) const
{
    const Type* s = scalarOf(aType);
    if (s == nullptr) {
        throw InterpreterError(std::string("no numeric data type for ") + (aType ? aType->name() : "a missing type"));
    }
    // Enumerations are computed as signed 32-bit integers. This has to be tested before the
    // numeric cast below, whose result is dereferenced without a check.
    if (EnumType::isa(s)) {
        return FXP::DataType::intT(true, 32);
    }
    return FXP::DataType(NumericType::cast(s)->getDtprop());
}

namespace {

FXP::DataValue scalarFromConst(const FXP::DataType& aType, const ScalarValue& aValue)
{
    // Types with a stored integer take the constant's bits as they are, so no rounding through a
    // double can change a wide fixed-point constant. Floating-point types are built from the real
    // value, single precision by way of a float.
    if (aType.hasStoredInteger()) {
        return FXP::DataValue::fromBits(aType, static_cast<FXP::UInt128>(aValue.stored));
    }
    if (aType.isSingle()) {
        return FXP::DataValue::fromFloat(aType, static_cast<float>(aValue.real), FXP::MathMode());
    }
    return FXP::DataValue::fromDouble(aType, aValue.real, FXP::MathMode());
}

FXP::DataValue zeroScalar(const FXP::DataType& aType)
{
    // A type with a stored integer gets its zero from the stored integer 0 and not from the real
    // value 0.0, so no conversion from floating point takes place.
    if (aType.hasStoredInteger()) {
        return FXP::DataValue::fromStored(aType, FXP::StoredInteger(0));
    }
    return FXP::DataValue::fromDouble(aType, 0.0, FXP::MathMode());
}

}  // namespace

// Builds a value of the full shape of the type, not just a number: matrices and structures come
// out as aggregates with an entry for each element or member. Evaluation depends on this, since a
// write to one element of a variable goes through place, which needs an aggregate already there to
// step into. Types without a value give a void one.
Value Interpreter::zero(const Type* aType) const
{
    if (aType == nullptr) {
        return Value();
    }
    switch (aType->kind()) {
    case Type::FIXPT_KIND:
    case Type::DOUBLE_KIND:
    case Type::SINGLE_KIND:
    case Type::BOOL_KIND:
    case Type::ENUM_KIND:
        return Value::scalar(zeroScalar(dataType(aType)));
    case Type::COMPLEX_KIND: {
        FXP::DataValue z = zeroScalar(dataType(aType));
        return Value::complex(z, z);
    }
    case Type::MATRIX_KIND: {
        const MatrixType* m = MatrixType::cast(aType);
        return Value::aggregate(std::vector<Value>(m->numElements(), zero(m->elementType())));
    }
    case Type::STRUCT_KIND: {
        const StructType* s = StructType::cast(aType);
        std::vector<Value> members;
        for (unsigned i = 0; i < s->numMembers(); ++i) {
            members.push_back(zero(s->member(i).type));
        }
        return Value::aggregate(std::move(members));
    }
    case Type::POINTER_KIND:
        return Value::nullPointer();
    default:
        return Value();
    }
}

// Makes a value of aType from a real number, filling a matrix with copies of it. Numbers the type
// cannot hold are rounded and saturated, so 300 in a signed 8-bit integer type becomes 127. A type
// that is neither numeric, complex nor a matrix ends in the error thrown by dataType.
Value Interpreter::make(const Type* aType, double aValue) const
{
    if (const MatrixType* m = MatrixType::cast(aType)) {
        return Value::aggregate(std::vector<Value>(m->numElements(), make(m->elementType(), aValue)));
    }
    if (ComplexType::isa(aType)) {
        return makeComplex(aType, aValue, 0.0);
    }
    FXP::MathMode roundSat(FXP::ROUND_ROUND, FXP::OVERFLOW_SATURATE);
    return Value::scalar(FXP::DataValue::fromDouble(dataType(aType), aValue, roundSat));
}

Value Interpreter::makeComplex(const Type* aType, double aRe, double aIm) const
{
    FXP::DataType dt = dataType(aType);
    FXP::MathMode roundSat(FXP::ROUND_ROUND, FXP::OVERFLOW_SATURATE);
    return Value::complex(FXP::DataValue::fromDouble(dt, aRe, roundSat), FXP::DataValue::fromDouble(dt, aIm, roundSat));
}

Value Interpreter::makeStored(const Type* aType, int64_t aStored) const
{
    return Value::scalar(FXP::DataValue::fromCompact(dataType(aType), aStored));
}

// The elements are taken in the order in which the interpreter indexes them, which is by columns:
// for a 2 x 3 matrix, value 2 is row 0 of column 1. The number of values is not compared with the
// type here; fits does that when the value is passed to run or set as a global.
Value Interpreter::makeMatrix(const Type* aType, const std::vector<double>& aValues) const
{
    const MatrixType* m = MatrixType::cast(aType);
    if (m == nullptr) {
        throw InterpreterError(std::string("makeMatrix of the non-matrix type ") + (aType ? aType->name() : "?"));
    }
    std::vector<Value> elements;
    for (double v : aValues) {
        elements.push_back(make(m->elementType(), v));
    }
    return Value::aggregate(std::move(elements));
}

namespace {

// Turns one function's graph into a Prepared: it numbers variables and statements, checks each
// expression and copies what evaluation needs. It keeps a reference to the function aDataType, so
// the caller's object has to outlive the preparer; prepareAll declares it outside its loop for
// that reason.
class Preparer {
public:
    Preparer(Interpreter::Prepared& aOut, const std::function<const FXP::DataType*(const Type*)>& aDataType)
        : fOut(aOut), fDataType(aDataType), fChecker(aOut.fcn->ctx())
    {
    }

    // The functions with graphs that the prepared function calls.
    const std::vector<const Fcn*>& callees() const { return fCallees; }

    // Works in a fixed order: slots first, because expressions and loops look their variables up
    // in them; then the numbering of statements; then their preparation; and last the start. The
    // callees are collected along the way and can be read afterwards.
    void run()
    {
        const Fcn* fcn = fOut.fcn;
        for (Symbol* s : fcn->localScope()->symbols()) {
            if (const Var* v = Var::cast(s)) {
                // The slot number is the length of slotTypes before the push, which keeps the map
                // and the two vectors in step: the first variable gets 0, the second 1.
                fOut.slots.emplace(v, static_cast<int>(fOut.slotTypes.size()));
                fOut.slotTypes.push_back(v->type());
                fOut.slotNames.push_back(v->name());
            }
        }
        for (unsigned i = 0; i < fcn->numInputs(); ++i) {
            // at() throws when an input is not among the local variables, so a function with such
            // an inconsistency is not given a slot that does not exist.
            fOut.inputSlots.push_back(fOut.slots.at(fcn->inputVar(i)));
            fOut.inputTypes.push_back(fcn->inputVar(i)->type());
        }
        for (unsigned j = 0; j < fcn->numOutputs(); ++j) {
            fOut.outputSlots.push_back(fOut.slots.at(fcn->outputVar(j)));
        }
        // Number the statements reachable from the entry; the exit is -1.
        Cfg* cfg = fcn->cfg();
        std::vector<const Stmt*> order;
        // A worklist instead of recursion, so a long chain of statements costs no host stack. A
        // statement may be pushed several times, by several predecessors or by a loop's back edge;
        // the lookup in fIndex drops it after the first visit, which also makes the walk end.
        std::vector<const Stmt*> work{cfg->entry()};
        while (!work.empty()) {
            const Stmt* s = work.back();
            work.pop_back();
            if (s == nullptr || s == cfg->exit() || fIndex.count(s) != 0) {
                continue;
            }
            if (!s->isInGraph()) {
                throw InterpreterError(std::string(nameOf(fcn)) + ": the graph reaches the removed statement `" +
                                       Printer::printStmt(s, Interpreter::MAX_EXPR_DEPTH) + "`");
            }
            fIndex.emplace(s, static_cast<int>(order.size()));
            order.push_back(s);
            for (unsigned i = 0; i < s->numOutEdges(); ++i) {
                work.push_back(s->successor(i));
            }
        }
        // A second pass, because a statement can lead to one that was numbered later. Once the
        // walk is done, indexOf finds each reachable statement, and -1 is left to mean the exit.
        for (const Stmt* s : order) {
            fOut.stmts.push_back(prepareStmt(s));
        }
        const Edge* start = cfg->startEdge();
        // For an empty function the start edge leads straight to the exit, so start is -1 and
        // runLoop returns without running a statement.
        fOut.start = indexOf(start->target());
        fOut.startPort = start->targetPort();
    }

private:
    [[noreturn]] void refuse(const Expr* aExpr, const std::string& aFault) const
    {
        throw InterpreterError(std::string(nameOf(fOut.fcn)) + ": `" +
                               Printer::printExpr(aExpr, Interpreter::MAX_EXPR_DEPTH) + "`: " + aFault);
    }

    [[noreturn]] void refuse(const Stmt* aStmt, const std::string& aFault,
                             unsigned aLevels = Interpreter::MAX_EXPR_DEPTH) const
    {
        throw InterpreterError(std::string(nameOf(fOut.fcn)) + ": `" + Printer::printStmt(aStmt, aLevels) +
                               "`: " + aFault);
    }

    int indexOf(const Stmt* aStmt) const
    {
        auto it = fIndex.find(aStmt);
        return it == fIndex.end() ? -1 : it->second;
    }

    int slotOf(const Var* aVar) const
    {
        auto it = fOut.slots.find(aVar);
        if (it != fOut.slots.end()) {
            return it->second;
        }
        // A variable without an owner function is a global. One owned by another function is an
        // error, since its slot would belong to a different frame.
        if (aVar != nullptr && aVar->ownerFcn() == nullptr) {
            return GLOBAL_SLOT;
        }
        throw InterpreterError(std::string(nameOf(fOut.fcn)) + ": the variable " +
                               (aVar && aVar->name() ? aVar->name() : "?") + " is not one of its variables");
    }

    PStmt prepareStmt(const Stmt* aStmt)
    {
        PStmt p;
        p.kind = aStmt->kind();
        p.stmt = aStmt;
        const Expr* e = aStmt->expression();
        // The condition and loop types are checked here because the expression checker sees
        // expressions one node at a time and knows nothing of the statement that uses them.
        if (aStmt->kind() == Stmt::IF && (e == nullptr || !NumericType::isa(e->type()))) {
            refuse(aStmt, std::string("a condition of type ") + (e && e->type() ? e->type()->name() : "<none>"));
        }
        if (const ForEntryStmt* f = ForEntryStmt::cast(aStmt)) {
            const Var* index = f->indexVar();
            if (index == nullptr || !CoreDomainTypeChecker::isIntegerLike(index->type())) {
                refuse(aStmt, std::string("a loop index of type ") +
                                  (index && index->type() ? index->type()->name() : "<none>"));
            }
            if (e == nullptr || !CoreDomainTypeChecker::isIntegerLike(e->type())) {
                refuse(aStmt,
                       std::string("a loop's last value of type ") + (e && e->type() ? e->type()->name() : "<none>"));
            }
            // The index is stored by the loop entry itself and not by an assignment expression, so
            // the statement needs its slot and data type directly.
            p.indexSlot = slotOf(index);
            p.indexType = fDataType(index->type());
            fOut.hasLoops = true;
        }
        if (e != nullptr) {
            p.expr = prepareExpr(e, 1, aStmt);
        }
        // At most two successors are kept, the number that succ has room for and that runLoop
        // chooses between. A graph with a loose edge is refused here, before it is run.
        for (unsigned i = 0; i < aStmt->numOutEdges() && i < 2; ++i) {
            const Edge* edge = aStmt->outEdge(i);
            if (edge == nullptr || edge->target() == nullptr) {
                throw InterpreterError(std::string(nameOf(fOut.fcn)) + ": the statement `" +
                                       Printer::printStmt(aStmt, Interpreter::MAX_EXPR_DEPTH) +
                                       "` has an unconnected out-edge");
            }
            p.succ[i] = indexOf(edge->target());
            p.succPort[i] = edge->targetPort();
        }
        return p;
    }

    // aDepth: the operand level of aExpr in its statement's tree, 1 at the top.
    const PNode* prepareExpr(const Expr* aExpr, unsigned aDepth, const Stmt* aRoot)
    {
        if (aExpr == nullptr) {
            throw InterpreterError(std::string(nameOf(fOut.fcn)) + ": a missing expression");
        }
        // Tested before the node is checked or its operands are visited, so the recursion of the
        // preparation is bounded as well as that of the later evaluation. The error shows just a
        // few levels of the statement, because printing a tree this deep would be as long as it is
        // deep.
        if (aDepth > Interpreter::MAX_EXPR_DEPTH) {
            refuse(aRoot, "an expression nested deeper than " + std::to_string(Interpreter::MAX_EXPR_DEPTH) + " levels",
                   SHOWN_LEVELS);
        }
        // The order matters: evaluationFault assumes operands whose types fit the operation and
        // uses their data types without null checks, as it does for the two operands of a
        // remainder.
        std::string fault = fChecker.check(aExpr);
        if (fault.empty()) {
            fault = evaluationFault(aExpr);
        }
        if (!fault.empty()) {
            refuse(aExpr, fault);
        }
        std::unique_ptr<PNode> n(new PNode());
        n->op = aExpr->op();
        n->expr = aExpr;
        n->type = aExpr->type();
        n->dtype = fDataType(aExpr->type());
        n->complexResult = ComplexType::isa(aExpr->type());
        n->depth = aDepth;
        // modeOf knows nothing of the expression, so its error is caught and thrown again with the
        // expression's text.
        try {
            n->mode = modeOf(aExpr->mathModes());
        } catch (const InterpreterError& e) {
            refuse(aExpr, e.what());
        }
        n->aux = aExpr->aux();
        // For a matrix result the data type found above is null, as a matrix is not a scalar. For
        // operations that compute it element by element and for products it is replaced by that of
        // the element, so that arithmetic, negate and the dot products work on single elements
        // with the same node.
        if (const MatrixType* m = MatrixType::cast(aExpr->type())) {
            if (isElementwiseOp(aExpr->op()) || aExpr->op() == OP_MATRIX_MULTIPLY) {
                n->elementwiseOp = aExpr->op() != OP_MATRIX_MULTIPLY;
                n->elements = m->numElements();
                n->dtype = fDataType(m->elementType());
                n->complexResult = ComplexType::isa(m->elementType());
            }
        }
        switch (aExpr->op()) {
        case OP_VAR:
            n->var = aExpr->var();
            n->slot = slotOf(aExpr->var());
            break;
        case OP_CONST:
            // Constants become values once, during preparation; eval then copies the stored value
            // each time the node is reached.
            n->constant = constantValue(aExpr->constant());
            if (n->constant.kind() == Value::VOID) {
                refuse(aExpr, "a constant that has no numeric value");
            }
            break;
        case OP_CALL:
        case OP_MULTI_CALL: {
            const AbstractCallExpr* call = AbstractCallExpr::cast(aExpr);
            n->callee = call->calleeFcn();
            // Functions with a graph are noted so that prepareAll prepares them too. Those without
            // one are answered by callHost when the call is made.
            if (n->callee->cfg() != nullptr) {
                fCallees.push_back(n->callee);
            }
            if (CoreDomainTypeChecker::isElementwiseApplication(call)) {
                for (unsigned i = 0; i < call->numInputs(); ++i) {
                    const Type* formal = n->callee->inputType(i);
                    const Type* actual = call->input(i)->type();
                    // An input is taken element by element when it does not fit the formal type as
                    // a whole but its elements do. With a formal double, a matrix of doubles is
                    // split and a plain double is handed unchanged to each application. The vector
                    // is filled for element-wise calls and left empty for others, which callValue
                    // uses as its test.
                    n->elementwiseInputs.push_back(!CoreDomainTypeChecker::argumentFits(formal, actual) &&
                                                   CoreDomainTypeChecker::elementsFit(formal, actual));
                }
                n->elements = MatrixType::cast(aExpr->type())->numElements();
            }
            break;
        }
        case OP_ELEMENT:
        case OP_ELEMENT_REF: {
            const PointerType* p = PointerType::cast(aExpr->operand(0)->type());
            // Separates two meanings of an index. With a pointer to a matrix, index 3 means
            // element 3 of that matrix and adds a step to the path; with a pointer to an element,
            // it means three elements further on and changes the last step.
            n->intoMatrix = p != nullptr && MatrixType::isa(p->pointee());
            break;
        }
        case OP_MATRIX_MULTIPLY: {
            // bRows receives the second operand's row count because matrixShape needs somewhere to
            // put it; the product uses the first operand's inner size for both.
            size_t bRows = 1;
            matrixShape(aExpr->operand(0)->type(), n->rows, n->inner);
            matrixShape(aExpr->operand(1)->type(), bRows, n->cols);
            break;
        }
        case OP_TRANSPOSE:
            matrixShape(aExpr->operand(0)->type(), n->rows, n->cols);
            break;
        default:
            break;
        }
        // The callee of a call is not evaluated.
        unsigned first = (aExpr->op() == OP_CALL || aExpr->op() == OP_MULTI_CALL) ? 1 : 0;
        for (unsigned i = first; i < aExpr->numOperands(); ++i) {
            n->kids.push_back(prepareExpr(aExpr->operand(i), aDepth + 1, aRoot));
        }
        // The node is stored after its operands, with kids pointing at nodes stored earlier.
        // Growing the vector moves the unique_ptrs and not the nodes, so these pointers stay
        // valid.
        fOut.nodes.push_back(std::move(n));
        return fOut.nodes.back().get();
    }

    // Rows and columns: a scalar is 1 x 1, a vector of one dimension a column.
    static void matrixShape(const Type* aType, size_t& aRows, size_t& aCols)
    {
        const MatrixType* m = MatrixType::cast(aType);
        aRows = m ? m->dimensionSize(0) : 1;
        aCols = m && m->numDimensions() == 2 ? m->dimensionSize(1) : 1;
    }

    // What the interpreter refuses in a node whose types fit its kind (see Interpreter.hpp);
    // empty when there is nothing.
    std::string evaluationFault(const Expr* aExpr) const
    {
        const Type* t = aExpr->type();
        auto operandType = [aExpr](unsigned aIndex) { return aExpr->operand(aIndex)->type(); };
        switch (aExpr->op()) {
        case OP_DIV:
        case OP_MUL: {
            // Just complex fixed-point products and quotients can be refused here. A real result
            // leaves base null, and floating-point or scaled-double parts are computed in their
            // own type, so both return without a fault.
            const FXP::DataType* base = ComplexType::isa(t) ? fDataType(t) : nullptr;
            if (base == nullptr || base->isFloatingPoint() || base->isScaledDouble()) {
                return "";
            }
            if (aExpr->op() == OP_DIV && ComplexType::isa(operandType(1))) {
                return "a fixed-point division by a complex value";
            }
            if (aExpr->op() == OP_MUL && ComplexType::isa(operandType(0)) && ComplexType::isa(operandType(1)) &&
                !exactComplexProduct(*fDataType(operandType(0)), *fDataType(operandType(1)))) {
                return "a complex fixed-point product too wide to compute exactly";
            }
            return "";
        }
        case OP_MOD: {
            const FXP::DataType* a = fDataType(operandType(0));
            const FXP::DataType* b = fDataType(operandType(1));
            bool floatingA = a->isFloatingPoint() || a->isScaledDouble();
            bool floatingB = b->isFloatingPoint() || b->isScaledDouble();
            // Two floating-point operands go to fmod and two fixed-point ones to the exact
            // remainder. A mixture has no method in modulo, which looks at the first operand's
            // type to choose, so it is refused here.
            if (floatingA && floatingB) {
                return "";
            }
            if (floatingA || floatingB || !exactRemainder(*a, *b)) {
                return "a remainder of " + a->toString() + " and " + b->toString() +
                       " the interpreter cannot compute exactly";
            }
            return "";
        }
        case OP_SHL:
        case OP_SHRA:
        case OP_SHRL: {
            long long amount = 0;
            // A shift by a constant is checked now, one by a computed amount in shift when it
            // happens. For a word of 8 bits, 0 to 7 are accepted and 8 is refused. An operand that
            // is not fixed-point counts as one bit wide.
            unsigned wordLength = FixptType::isa(operandType(0)) ? FixptType::cast(operandType(0))->wordLength() : 1;
            if (constantInteger(aExpr->operand(1), amount) &&
                (amount < 0 || amount >= static_cast<long long>(wordLength))) {
                return "a shift by " + std::to_string(amount) + " outside the word length " +
                       std::to_string(wordLength);
            }
            return "";
        }
        case OP_MATRIX_ELEMENT:
        case OP_MATRIX_ELEMENT_REF:
        case OP_ELEMENT:
        case OP_ELEMENT_REF: {
            const MatrixType* m = MatrixType::cast(operandType(0));
            // For pointer operands the matrix pointed to gives the bounds. A pointer to something
            // else leaves m null and the index unchecked here; place checks the steps when the
            // address is used.
            if (m == nullptr && PointerType::isa(operandType(0))) {
                m = MatrixType::cast(PointerType::cast(operandType(0))->pointee());
            }
            long long index = 0;
            if (m != nullptr && !m->isUnknownSize() && constantInteger(aExpr->operand(1), index) &&
                (index < 0 || static_cast<unsigned long long>(index) >= m->numElements())) {
                return "element " + std::to_string(index) + " outside a matrix of " + std::to_string(m->numElements()) +
                       " elements";
            }
            return "";
        }
        default:
            return "";
        }
    }

    // Operands of a complex fixed-point product whose exact products and sums the interpreter
    // holds in 128 bits.
    static bool exactComplexProduct(const FXP::DataType& aA, const FXP::DataType& aB)
    {
        // The limit of 126 leaves room for the growth in complexArithmetic: the product type has
        // one bit more than both words together, 127, and the sum of two products one more, 128.
        // The exponents are tested too, because the product's exponent is the sum of both and has
        // to be one a data type can have.
        return aA.hasStoredInteger() && aB.hasStoredInteger() && aA.isBinaryPointScaled() && aB.isBinaryPointScaled() &&
               aA.wordLength() + aB.wordLength() <= 126 &&
               std::abs(aA.fixedExponent() + aB.fixedExponent()) <= FXP::DataType::MAX_ABS_FIXED_EXPONENT;
    }

    // Fixed-point operands of a remainder whose truncated quotient (below 2^(WLa + ea - eb))
    // and its product with b (in b's scaling, below |a|) the interpreter holds in 128 bits.
    static bool exactRemainder(const FXP::DataType& aA, const FXP::DataType& aB)
    {
        // The spread is the number of bits the quotient gains when b has the finer scaling. With a
        // of 16 bits at exponent 0 and b at exponent -8, it is 8 and the test is 16 + 8 <= 126. A
        // coarser b gives a negative difference, which counts as 0.
        long long spread = std::max(0LL, static_cast<long long>(aA.fixedExponent()) - aB.fixedExponent());
        return aA.isBinaryPointScaled() && aB.isBinaryPointScaled() && aA.wordLength() + spread <= 126;
    }

    // The value of a constant operand of an integer type.
    static bool constantInteger(const Expr* aExpr, long long& aValue)
    {
        // False means "not known before running", not a fault: callers then leave the check to the
        // evaluation.
        const NumericConst* c = aExpr->op() == OP_CONST ? NumericConst::cast(aExpr->constant()) : nullptr;
        if (c == nullptr || !CoreDomainTypeChecker::isIntegerLike(c->type())) {
            return false;
        }
        aValue = c->integerValue();
        return true;
    }

    // Returns a void value for a constant without a numeric form; prepareExpr turns that into an
    // error, so a prepared OP_CONST node holds a number or an aggregate of numbers.
    Value constantValue(const Const* aConst)
    {
        if (const NumericConst* c = NumericConst::cast(const_cast<Const*>(aConst))) {
            const FXP::DataType* dt = fDataType(c->type());
            if (dt == nullptr) {
                return Value();
            }
            if (ComplexType::isa(c->type())) {
                return Value::complex(scalarFromConst(*dt, c->real()), scalarFromConst(*dt, c->imag()));
            }
            return Value::scalar(scalarFromConst(*dt, c->real()));
        }
        if (const MatrixConst* m = MatrixConst::cast(const_cast<Const*>(aConst))) {
            const MatrixType* mt = MatrixType::cast(m->type());
            const FXP::DataType* dt = mt ? fDataType(mt->elementType()) : nullptr;
            if (dt == nullptr) {
                return Value();
            }
            std::vector<Value> elements;
            for (size_t i = 0; i < m->numElements(); ++i) {
                if (ComplexType::isa(mt->elementType())) {
                    elements.push_back(Value::complex(scalarFromConst(*dt, m->realAt(i)), scalarFromConst(*dt, m->imagAt(i))));
                } else {
                    elements.push_back(Value::scalar(scalarFromConst(*dt, m->realAt(i))));
                }
            }
            return Value::aggregate(std::move(elements));
        }
        return Value();
    }

    Interpreter::Prepared& fOut;
    const std::function<const FXP::DataType*(const Type*)>& fDataType;
    CoreDomainTypeChecker fChecker;
    std::unordered_map<const Stmt*, int> fIndex;
    std::vector<const Fcn*> fCallees;
};

}  // namespace

const Interpreter::Prepared* Interpreter::prepare(const Fcn* aFcn)
{
    // Answers from the cache without looking at the graph again. A function whose graph has
    // changed since it was prepared keeps running in its old form until forgetPreparedFunctions is
    // called.
    auto it = fPrepared.find(aFcn);
    if (it != fPrepared.end()) {
        return it->second.get();
    }
    prepareAll(aFcn);
    return fPrepared.at(aFcn).get();
}

void Interpreter::prepareAll(const Fcn* aFcn)
{
    if (aFcn == nullptr || aFcn->cfg() == nullptr) {
        throw InterpreterError(std::string("preparation of ") + nameOf(aFcn) + ", which has no graph");
    }
    // The function and every function it reaches, kept only when all of them are accepted.
    std::function<const FXP::DataType*(const Type*)> dataTypeOf = [this](const Type* aType) {
        return cachedDataType(aType);
    };
    // Results are collected here first and moved to fPrepared at the end. When one function is
    // refused, the exception discards them together, so fPrepared does not end up with a caller
    // whose callees were not accepted.
    std::unordered_map<const Fcn*, std::unique_ptr<Prepared>> prepared;
    std::vector<const Fcn*> work{aFcn};
    while (!work.empty()) {
        const Fcn* fcn = work.back();
        work.pop_back();
        // Skipping functions already handled is what ends the loop for recursive ones: a function
        // that calls itself is pushed again and dropped here.
        if (fPrepared.count(fcn) != 0 || prepared.count(fcn) != 0) {
            continue;
        }
        std::unique_ptr<Prepared> p(new Prepared());
        p->fcn = fcn;
        Preparer preparer(*p, dataTypeOf);
        preparer.run();
        work.insert(work.end(), preparer.callees().begin(), preparer.callees().end());
        prepared.emplace(fcn, std::move(p));
    }
    for (auto& entry : prepared) {
        fPrepared.emplace(entry.first, std::move(entry.second));
    }
}

// Calls in progress hold references to their Prepared, so this belongs between runs and not inside
// a host function that a run has called. The next use of a function prepares it anew.
void Interpreter::forgetPreparedFunctions() { fPrepared.clear(); }

// ---------------------------------------------------------------------------------------------
// Evaluation

struct Frame {
    // The variables of one call, indexed by slot. Pointer values hold addresses of these cells, so
    // the vector is sized before execution starts and must not be resized during it.
    std::vector<Cell> cells;
    // The last value of each active loop, indexed by the number of its loop-entry statement. It
    // lives in the frame so that a recursive call of the same function does not overwrite the
    // caller's loop limits.
    std::vector<Value> loopLast;
};

// Runs one call of one prepared function: runLoop follows the statements, eval computes their
// expressions and the frame holds the variables. Nested calls go back through Interpreter::call,
// which makes a new frame and evaluator; step and node counts and globals are kept in the
// interpreter and so are shared by them.
struct Evaluator {
    Interpreter& in;
    const Interpreter::Prepared& fcn;
    Frame& frame;
    // Calls active, and operand levels in use by the calls that led here.
    unsigned depth;
    // The sum of the operand levels at which the calls leading here stand. A call at level 3 of an
    // expression in a function entered with 5 passes on 8. Interpreter::call compares it with
    // MAX_NESTED_LEVELS, which bounds the host recursion of calls and expressions together.
    unsigned levels;

    [[noreturn]] [[gnu::noinline]] [[gnu::cold]] void fail(const PNode* aNode, const std::string& aWhat) const
    {
        throw InterpreterError(std::string(nameOf(fcn.fcn)) + ": `" +
                               Printer::printExpr(aNode->expr, Interpreter::MAX_EXPR_DEPTH) + "`: " + aWhat);
    }

    Cell* cellOf(const PNode* aVar)
    {
        // Locals are found directly by slot. A global gets its cell the first time it is used,
        // holding a zero of its full shape so that single elements can be written; the map holds
        // cells through unique_ptr, so pointers to them survive later insertions.
        if (aVar->slot >= 0) {
            return &frame.cells[static_cast<size_t>(aVar->slot)];
        }
        auto it = in.fGlobals.find(aVar->var);
        if (it == in.fGlobals.end()) {
            std::unique_ptr<Cell> cell(new Cell());
            cell->value = in.zero(aVar->var->type());
            cell->name = aVar->var->name();
            it = in.fGlobals.emplace(aVar->var, std::move(cell)).first;
        }
        return it->second.get();
    }

    // The value of a variable that is read.
    [[gnu::noinline]] Value& readCell(const PNode* aRead, const PNode* aVar)
    {
        Cell* cell = cellOf(aVar);
        // The cell holds a zero from the start, so without this test a read before the first
        // assignment would quietly give 0. aRead is passed in addition to the variable so that the
        // error shows the whole read.
        if (!cell->assigned) {
            fail(aRead,
                 std::string("a read of ") + (cell->name ? cell->name : "a variable") + " before any assignment to it");
        }
        return cell->value;
    }

    const FXP::DataType& dtype(const PNode* aNode) const
    {
        if (aNode->dtype == nullptr) {
            fail(aNode, "the result type is not numeric");
        }
        return *aNode->dtype;
    }

    // An index or shift amount (of an integer type, see the preparation).
    [[gnu::noinline]] int64_t integerOf(const PNode* aNode, const Value& aValue) const
    {
        // The prepared types promise an integer here, but values may also come from other sources,
        // so the kind is tested again before the stored integer is taken.
        if (!aValue.isScalar() || !aValue.re().type().hasStoredInteger()) {
            fail(aNode, "an index or shift amount that is not an integer");
        }
        FXP::StoredInteger stored = aValue.re().stored();
        // A stored integer can be wider than 64 bits. The range is tested before the conversion,
        // as a shortened value could look like a valid index.
        if (stored < FXP::StoredInteger(INT64_MIN) || stored > FXP::StoredInteger(INT64_MAX)) {
            fail(aNode, "an index or shift amount out of range");
        }
        return stored.toInt64();
    }

    // The value at a pointer that is read or written, without copying it.
    [[gnu::noinline]] Value* placeOf(const PNode* aNode, const Value& aPointer, bool aWrite)
    {
        if (!aPointer.isPointer()) {
            fail(aNode, "an address that is not a pointer");
        }
        // readPlace and writePlace do not know the expression, so their errors are caught and
        // thrown again with its text. aWrite also decides about the assigned flag: writing sets
        // it, reading requires it.
        try {
            return aWrite ? in.writePlace(aPointer.pointerValue()) : in.readPlace(aPointer.pointerValue());
        } catch (const InterpreterError& e) {
            fail(aNode, e.what());
        }
    }

    FXP::DataValue realPart(const Value& aValue) const { return aValue.re(); }
    // Lets complex code treat a real operand like a complex one by giving it a default DataValue
    // as its imaginary part.
    FXP::DataValue imagPart(const Value& aValue) const { return aValue.isComplex() ? aValue.im() : FXP::DataValue(); }

    // Computes + - * / and the remainder of two numbers in the node's data type and mode. Real
    // operands with a real result are handled here, and a complex result goes to complexArithmetic
    // even when one operand is real. For element-wise operations eachElement calls it once per
    // element. Errors of the number library come out with the expression's text.
    [[gnu::noinline]] Value arithmetic(const PNode* aNode, const Value& aA, const Value& aB)
    {
        const FXP::DataType& t = dtype(aNode);
        try {
            if (!aNode->complexResult && aA.isScalar() && aB.isScalar()) {
                switch (aNode->op) {
                case OP_ADD:
                    return Value::scalar(FXP::DataValue::add(aA.re(), aB.re(), t, aNode->mode));
                case OP_SUB:
                    return Value::scalar(FXP::DataValue::sub(aA.re(), aB.re(), t, aNode->mode));
                case OP_MUL:
                    return Value::scalar(FXP::DataValue::mul(aA.re(), aB.re(), t, aNode->mode));
                case OP_DIV:
                    return Value::scalar(FXP::DataValue::div(aA.re(), aB.re(), t, aNode->mode));
                case OP_MOD:
                    return modulo(aNode, aA.re(), aB.re());
                default:
                    break;
                }
            }
            if (!aNode->complexResult) {
                fail(aNode, "a complex operand of an operation with a real result");
            }
            return complexArithmetic(aNode, t, aA, aB);
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    // a - b * fix(a / b): IEEE fmod of floating-point operands, the exact remainder of the
    // truncated quotient of fixed-point ones (the preparation admits no other operands).
    [[gnu::noinline]] Value modulo(const PNode* aNode, const FXP::DataValue& aA, const FXP::DataValue& aB)
    {
        const FXP::DataType& t = dtype(aNode);
        // The preparation has refused mixtures of fixed and floating point, so the type of the
        // first operand decides for both.
        if (!aA.type().hasStoredInteger()) {
            return Value::scalar(FXP::DataValue::fromDouble(t, std::fmod(aA.toDouble(), aB.toDouble()), aNode->mode));
        }
        // Tested for fixed point alone; fmod by zero has a defined result, which is not a number.
        if (aB.isZero()) {
            fail(aNode, "a remainder by zero");
        }
        FXP::MathMode exact = FXP::MathMode::zeroWrap();
        // The quotient is truncated towards zero, so the remainder takes the sign of a: for -7 and
        // 3 the quotient is -2, the product -6 and the result -1. Quotient and product are held in
        // 128 bits, which exactRemainder made sure is enough, and the node's mode is applied once,
        // in the subtraction.
        FXP::DataValue quotient = FXP::DataValue::div(aA, aB, FXP::DataType::intT(true, 128), exact);
        FXP::DataValue product = FXP::DataValue::mul(aB, quotient,
                                                     FXP::DataType::fixpt(true, 128, aB.type().fixedExponent()), exact);
        return Value::scalar(FXP::DataValue::sub(aA, product, t, aNode->mode));
    }

    [[gnu::noinline]] Value complexArithmetic(const PNode* aNode, const FXP::DataType& aBase, const Value& aA,
                                              const Value& aB)
    {
        FXP::DataValue ar = realPart(aA), ai = imagPart(aA), br = realPart(aB), bi = imagPart(aB);
        const FXP::MathMode& m = aNode->mode;
        // Addition and subtraction work on the parts separately. The other cases differ by number
        // type, because floating-point intermediates are rounded in the result type while
        // fixed-point ones are kept exact until the end.
        switch (aNode->op) {
        case OP_ADD:
            return Value::complex(FXP::DataValue::add(ar, br, aBase, m), FXP::DataValue::add(ai, bi, aBase, m));
        case OP_SUB:
            return Value::complex(FXP::DataValue::sub(ar, br, aBase, m), FXP::DataValue::sub(ai, bi, aBase, m));
        case OP_MUL:
            if (!aA.isComplex() || !aB.isComplex()) {
                // A real factor scales both parts exactly.
                const Value& c = aA.isComplex() ? aA : aB;
                const FXP::DataValue& r = aA.isComplex() ? br : ar;
                return Value::complex(FXP::DataValue::mul(c.re(), r, aBase, m), FXP::DataValue::mul(c.im(), r, aBase, m));
            }
            if (aBase.isFloatingPoint() || aBase.isScaledDouble()) {
                // Each product and each sum is rounded to the result type in this order. Keeping
                // the intermediates wider or regrouping them could change the last bits of a
                // result.
                FXP::DataValue re = FXP::DataValue::sub(FXP::DataValue::mul(ar, br, aBase, m),
                                                        FXP::DataValue::mul(ai, bi, aBase, m), aBase, m);
                FXP::DataValue im = FXP::DataValue::add(FXP::DataValue::mul(ar, bi, aBase, m),
                                                        FXP::DataValue::mul(ai, br, aBase, m), aBase, m);
                return Value::complex(re, im);
            } else {
                // Exact products and sums, quantised once.
                FXP::DataType product = exactProductType(aNode, ar.type(), br.type());
                FXP::DataType sum = exactSumType(aNode, product);
                FXP::MathMode exact;
                FXP::DataValue re = FXP::DataValue::sub(FXP::DataValue::mul(ar, br, product, exact),
                                                        FXP::DataValue::mul(ai, bi, product, exact), sum, exact);
                FXP::DataValue im = FXP::DataValue::add(FXP::DataValue::mul(ar, bi, product, exact),
                                                        FXP::DataValue::mul(ai, br, product, exact), sum, exact);
                return Value::complex(re.convert(aBase, m), im.convert(aBase, m));
            }
        case OP_DIV:
            if (!aB.isComplex()) {
                return Value::complex(FXP::DataValue::div(ar, br, aBase, m), FXP::DataValue::div(ai, br, aBase, m));
            }
            // evaluationFault refuses this same case during preparation, so a prepared expression
            // is normally stopped before it gets here.
            if (!(aBase.isFloatingPoint() || aBase.isScaledDouble())) {
                fail(aNode, "a fixed-point division by a complex value");
            }
            {
                // (ar + ai i) / (br + bi i) = ((ar br + ai bi) + (ai br - ar bi) i) / (br^2 + bi^2)
                FXP::DataValue den = FXP::DataValue::add(FXP::DataValue::mul(br, br, aBase, m),
                                                         FXP::DataValue::mul(bi, bi, aBase, m), aBase, m);
                FXP::DataValue re = FXP::DataValue::add(FXP::DataValue::mul(ar, br, aBase, m),
                                                        FXP::DataValue::mul(ai, bi, aBase, m), aBase, m);
                FXP::DataValue im = FXP::DataValue::sub(FXP::DataValue::mul(ai, br, aBase, m),
                                                        FXP::DataValue::mul(ar, bi, aBase, m), aBase, m);
                return Value::complex(FXP::DataValue::div(re, den, aBase, m), FXP::DataValue::div(im, den, aBase, m));
            }
        default:
            fail(aNode, "an operation without a complex form");
        }
    }

    FXP::DataType exactProductType(const PNode* aNode, const FXP::DataType& aA, const FXP::DataType& aB) const
    {
        if (!aA.isBinaryPointScaled() || !aB.isBinaryPointScaled() || aA.wordLength() + aB.wordLength() > 126) {
            fail(aNode, "a complex fixed-point product too wide to compute exactly");
        }
        // The additional bit is for unsigned operands held in a signed type. Two unsigned 8-bit
        // numbers reach 255 * 255 = 65025, which takes 17 signed bits, 8 + 8 + 1. The exponents
        // add up because the stored integers are multiplied without rescaling.
        return FXP::DataType::fixpt(true, aA.wordLength() + aB.wordLength() + 1, aA.fixedExponent() + aB.fixedExponent());
    }

    FXP::DataType exactSumType(const PNode* /*aNode*/, const FXP::DataType& aProduct) const
    {
        // One bit more holds the sum or difference of two products: 65025 + 65025 = 130050 fits
        // the 18 signed bits that follow from a 17-bit product.
        return FXP::DataType::fixpt(true, aProduct.wordLength() + 1, aProduct.fixedExponent());
    }

    [[gnu::noinline]] Value negate(const PNode* aNode, const Value& aA)
    {
        const FXP::DataType& t = dtype(aNode);
        try {
            if (aNode->complexResult) {
                return Value::complex(FXP::DataValue::neg(aA.re(), t, aNode->mode),
                                      FXP::DataValue::neg(imagPart(aA), t, aNode->mode));
            }
            if (!aA.isScalar()) {
                fail(aNode, "a complex operand of an operation with a real result");
            }
            return Value::scalar(FXP::DataValue::neg(aA.re(), t, aNode->mode));
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    FXP::DataValue boolValue(bool aValue) const
    {
        // Built from a bit and not from a number, so no rounding mode takes part.
        return FXP::DataValue::fromBits(FXP::DataType::booleanT(), aValue ? 1 : 0);
    }

    // What counts as true, for statements, &&, ||, ! and the conditional operator alike: a complex
    // value when one of its parts is nonzero, a pointer when it is not null. Aggregates and void
    // values are errors.
    bool truth(const PNode* aNode, const Value& aValue) const
    {
        if (aValue.isScalar()) {
            return aValue.re().toBool();
        }
        if (aValue.isComplex()) {
            return aValue.re().toBool() || aValue.im().toBool();
        }
        if (aValue.isPointer()) {
            return aValue.pointerValue().cell != nullptr;
        }
        fail(aNode, "a condition that is not a scalar");
    }

    [[gnu::noinline]] Value compare(const PNode* aNode, const Value& aA, const Value& aB)
    {
        bool result = false;
        if (aA.isPointer() || aB.isPointer()) {
            // Equality of pointers is that of cell and path, so two separately computed addresses
            // of the same element are equal. A pointer does not equal a value that is not a
            // pointer.
            bool equal = aA.isPointer() && aB.isPointer() && aA.pointerValue() == aB.pointerValue();
            result = aNode->op == OP_EQ ? equal : !equal;
        } else if (aA.isComplex() || aB.isComplex()) {
            // Complex values are equal when both parts are; a real operand takes part with its
            // default imaginary part. They have no order, hence the error for the other
            // comparisons.
            bool equal = FXP::DataValue::compare(realPart(aA), realPart(aB)) == 0 &&
                         FXP::DataValue::compare(imagPart(aA), imagPart(aB)) == 0;
            if (aNode->op != OP_EQ && aNode->op != OP_NE) {
                fail(aNode, "an order comparison of complex values");
            }
            result = aNode->op == OP_EQ ? equal : !equal;
        } else {
            int c = FXP::DataValue::compare(aA.re(), aB.re());
            // Comparing with a NaN gives UNORDERED, which is a number like the other results and
            // could pass a test of sign. It is therefore taken out first: with a NaN, OP_NE is
            // true and the other five comparisons are false.
            bool unordered = c == FXP::DataValue::UNORDERED;
            switch (aNode->op) {
            case OP_LT: result = !unordered && c < 0; break;
            case OP_LE: result = !unordered && c <= 0; break;
            case OP_GT: result = !unordered && c > 0; break;
            case OP_GE: result = !unordered && c >= 0; break;
            case OP_EQ: result = !unordered && c == 0; break;
            case OP_NE: result = unordered || c != 0; break;
            default: break;
            }
        }
        return Value::scalar(boolValue(result));
    }

    [[gnu::noinline]] Value bitwise(const PNode* aNode, const Value& aA, const Value* aB)
    {
        const FXP::DataType& t = dtype(aNode);
        try {
            // Operands are brought to the result type bit by bit, not by value, before they are
            // combined, so both have the same width when the bit operation runs. aB may be null
            // for OP_BNOT alone, which returns before it is used.
            FXP::DataValue a = FXP::reinterpretResized(aA.re(), t);
            if (aNode->op == OP_BNOT) {
                return Value::scalar(FXP::bitNot(a));
            }
            FXP::DataValue b = FXP::reinterpretResized(aB->re(), t);
            switch (aNode->op) {
            case OP_BAND: return Value::scalar(FXP::bitAnd(a, b));
            case OP_BOR: return Value::scalar(FXP::bitOr(a, b));
            default: return Value::scalar(FXP::bitXor(a, b));
            }
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    [[gnu::noinline]] Value shift(const PNode* aNode, const Value& aA, const Value& aAmount)
    {
        const FXP::DataType& t = dtype(aNode);
        // The amount has been evaluated by now, so computed amounts are checked here against the
        // actual word, as constant ones were by evaluationFault. For an 8-bit operand 0 to 7 are
        // accepted.
        int64_t amount = integerOf(aNode, aAmount);
        if (amount < 0 || amount >= static_cast<int64_t>(aA.re().type().wordLength())) {
            fail(aNode, "a shift by " + std::to_string(amount) + " outside the word length " +
                            std::to_string(aA.re().type().wordLength()));
        }
        try {
            FXP::DataValue r;
            switch (aNode->op) {
            // The node's mode is passed to the left shift alone, since that is where bits can
            // overflow; right shifts take no mode.
            case OP_SHL: r = FXP::shiftLeft(aA.re(), static_cast<int>(amount), aNode->mode); break;
            case OP_SHRA: r = FXP::shiftRightArithmetic(aA.re(), static_cast<int>(amount)); break;
            default: r = FXP::shiftRightLogical(aA.re(), static_cast<int>(amount)); break;
            }
            return Value::scalar(r.type() == t ? r : FXP::reinterpretResized(r, t));
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    // Takes the target type and mode as arguments, apart from the node, because it calls itself
    // with the element type of a matrix; the node then serves for error texts.
    [[gnu::noinline]] Value convert(const PNode* aNode, const Value& aValue, const Type* aTo,
                                    const FXP::MathMode& aMode)
    {
        if (const MatrixType* m = MatrixType::cast(aTo)) {
            if (!aValue.isAggregate() || aValue.elements().size() != m->numElements()) {
                fail(aNode, "a cast to a matrix of another shape");
            }
            std::vector<Value> elements;
            for (const Value& e : aValue.elements()) {
                elements.push_back(convert(aNode, e, m->elementType(), aMode));
            }
            return Value::aggregate(std::move(elements));
        }
        const FXP::DataType* t = in.cachedDataType(aTo);
        if (t == nullptr || !(aValue.isScalar() || aValue.isComplex())) {
            fail(aNode, "a cast between types that are not numeric");
        }
        try {
            if (ComplexType::isa(aTo)) {
                // A real value cast to a complex type gets its imaginary part from imagPart. In
                // the other direction, the line below converts the real part and the imaginary
                // part is dropped.
                return Value::complex(aValue.re().convert(*t, aMode), imagPart(aValue).convert(*t, aMode));
            }
            return Value::scalar(aValue.re().convert(*t, aMode));
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    [[gnu::noinline]] Value reinterpret(const PNode* aNode, const Value& aValue)
    {
        const FXP::DataType& t = dtype(aNode);
        // Two of the operations keep the word as it is and go through reinterpretAs; the remaining
        // ones may change its width and use reinterpretResized.
        bool sameWidth = aNode->op == OP_REINTERPRET || aNode->op == OP_REINTERPRET_SIGN;
        try {
            auto one = [&](const FXP::DataValue& aPart) {
                return sameWidth ? FXP::reinterpretAs(aPart, t) : FXP::reinterpretResized(aPart, t);
            };
            if (aValue.isComplex() && aNode->complexResult) {
                return Value::complex(one(aValue.re()), one(aValue.im()));
            }
            if (!aValue.isScalar()) {
                fail(aNode, "a reinterpretation of a value that is not a scalar");
            }
            return Value::scalar(one(aValue.re()));
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    // Moves a pointer without touching memory. Stepping into a matrix or structure appends to the
    // path; otherwise the last step is changed, so a pointer to element 2 moved by 3 points to
    // element 5. The new step may lie outside the matrix: place checks it when the address is read
    // or written, so an address that is computed and not used causes no error.
    [[gnu::noinline]] Value::Pointer stepInto(const PNode* aNode, const Value& aPointer, int64_t aStep,
                                              bool aIntoMatrix)
    {
        if (!aPointer.isPointer() || aPointer.pointerValue().cell == nullptr) {
            fail(aNode, "an element of a null pointer");
        }
        Value::Pointer p = aPointer.pointerValue();
        if (aIntoMatrix) {
            // Value::Pointer has room for two steps, enough for an element of a matrix that is a
            // structure member. The test comes before the write, so the path array is not overrun.
            if (p.depth >= 2) {
                fail(aNode, "an element reference nested too deeply");
            }
            p.path[p.depth++] = aStep;
        } else if (p.depth > 0) {
            // A pointer to a whole variable has no last step to change, so moving it by 0 is
            // accepted and by another amount refused.
            p.path[p.depth - 1] += aStep;
        } else if (aStep != 0) {
            fail(aNode, "pointer arithmetic on the address of a whole variable");
        }
        return p;
    }

    // The elements from aIndex on; an offset past the last element is an error, one at the
    // end gives no elements.
    [[gnu::noinline]] Value evalSubmatrix(const PNode* aNode)
    {
        Value matrix = eval(aNode->kids[0]);
        int64_t offset = integerOf(aNode, eval(aNode->kids[1]));
        if (!matrix.isAggregate()) {
            fail(aNode, "a sub-matrix of a value that is not a matrix");
        }
        // The limit itself is allowed here, unlike in element: for 5 elements offset 2 gives the
        // last three, offset 5 an empty aggregate and offset 6 an error.
        if (offset < 0 || static_cast<size_t>(offset) > matrix.elements().size()) {
            fail(aNode, "a sub-matrix from element " + std::to_string(offset) + " of a matrix of " +
                            std::to_string(matrix.elements().size()) + " elements");
        }
        return Value::aggregate(std::vector<Value>(matrix.elements().begin() + offset, matrix.elements().end()));
    }

    [[gnu::noinline]] Value element(const PNode* aNode, const Value& aMatrix, int64_t aIndex)
    {
        if (!aMatrix.isAggregate()) {
            fail(aNode, "an element of a value that is not a matrix");
        }
        // The sign is tested first, as the cast to size_t would turn a negative index into a very
        // large one and the message should show the index as it was computed.
        if (aIndex < 0 || static_cast<size_t>(aIndex) >= aMatrix.elements().size()) {
            fail(aNode, "element " + std::to_string(aIndex) + " outside a matrix of " +
                            std::to_string(aMatrix.elements().size()) + " elements");
        }
        return aMatrix.elements()[static_cast<size_t>(aIndex)];
    }

    [[gnu::noinline]] Value makeComplexValue(const PNode* aNode, const Value& aRe, const Value& aIm)
    {
        const FXP::DataType& t = dtype(aNode);
        try {
            return Value::complex(aRe.re().convert(t, aNode->mode), aIm.re().convert(t, aNode->mode));
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    [[gnu::noinline]] Value part(const PNode* aNode, const Value& aValue)
    {
        const FXP::DataType& t = dtype(aNode);
        try {
            if (aNode->op == OP_REAL) {
                return Value::scalar(aValue.re().type() == t ? aValue.re() : aValue.re().convert(t, aNode->mode));
            }
            FXP::DataValue im = imagPart(aValue);
            // A real value has just the default DataValue from imagPart, whose type is not
            // necessarily the result's, so it is converted; a complex one is converted when the
            // types differ.
            return Value::scalar(aValue.isComplex() && im.type() == t ? im : im.convert(t, aNode->mode));
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    // Evaluates the inputs from left to right and hands them to Interpreter::call. An OP_CALL
    // gives the callee's first output as its value. An OP_MULTI_CALL stores its outputs through
    // addresses and has no value of its own.
    [[gnu::noinline]] Value callValue(const PNode* aNode)
    {
        std::vector<Value> inputs;
        // In an OP_MULTI_CALL the kids are the inputs followed by the output addresses. With aux =
        // 2 and five kids, kids 0 and 1 are inputs and kids 2 to 4 are where outputs 0 to 2 go.
        size_t numInputs = aNode->op == OP_MULTI_CALL ? aNode->aux : aNode->kids.size();
        for (size_t i = 0; i < numInputs; ++i) {
            inputs.push_back(eval(aNode->kids[i]));
        }
        if (!aNode->elementwiseInputs.empty()) {
            return elementwiseCallValue(aNode, inputs);
        }
        if (aNode->op == OP_CALL) {
            std::vector<Value> outputs = in.call(aNode->callee, inputs, depth + 1, levels + aNode->depth);
            return outputs.empty() ? Value() : outputs[0];
        }
        std::vector<Value> addresses;
        // The addresses are worked out before the call, so an index inside one of them uses the
        // values its variables had then, even when the callee changes a global it depends on.
        for (size_t j = numInputs; j < aNode->kids.size(); ++j) {
            addresses.push_back(eval(aNode->kids[j]));
        }
        std::vector<Value> outputs = in.call(aNode->callee, inputs, depth + 1, levels + aNode->depth);
        // Outputs are stored in order after the callee has returned, so when two addresses are the
        // same place the later output remains.
        for (size_t j = 0; j < addresses.size() && j < outputs.size(); ++j) {
            *placeOf(aNode, addresses[j], true) = outputs[j];
        }
        return Value();
    }

    // The callee applied to element e of every element-wise input (the other inputs as they
    // are); the results are the elements of the call's matrix.
    [[gnu::noinline]] Value elementwiseCallValue(const PNode* aNode, const std::vector<Value>& aInputs)
    {
        std::vector<Value> results;
        results.reserve(aNode->elements);
        // One vector is reused for all applications and overwritten entry by entry in each round,
        // including the inputs that stay the same.
        std::vector<Value> element(aInputs.size());
        for (size_t e = 0; e < aNode->elements; ++e) {
            for (size_t i = 0; i < aInputs.size(); ++i) {
                element[i] = aNode->elementwiseInputs[i] ? aInputs[i].elements()[e] : aInputs[i];
            }
            std::vector<Value> outputs = in.call(aNode->callee, element, depth + 1, levels + aNode->depth);
            results.push_back(outputs.empty() ? Value() : outputs[0]);
        }
        return Value::aggregate(std::move(results));
    }

    // Evaluation recurses through eval and the eval... helpers, once per operand level. Each
    // helper keeps only the operand values of its own kind and calls the computation after its
    // operands are known; those computations stay out of line (noinline), so that an operand
    // level takes little host stack (see the limits in Interpreter.hpp).
    Value eval(const PNode* aNode)
    {
        // Counts evaluated nodes. Paths that skip eval for a read or a variable add to the count
        // by hand, so the total is the same as if each node had gone through here.
        ++in.fNodes;
        switch (aNode->op) {
        case OP_CONST:
            return aNode->constant;
        case OP_VAR:
            // A variable evaluates to its address, not its contents; an OP_DEREF around it does
            // the reading. This is how the left side of an assignment gets the place to write to.
            return Value::pointer(Value::Pointer{cellOf(aNode), 0, {0, 0}});
        case OP_NIL:
            return Value();
        case OP_DEREF:
            // Here the value is copied out of its place. Callers that merely look at an operand
            // use operandPlace directly and save that copy, which matters for matrices.
            return *operandPlace(aNode);
        case OP_ASSIGN:
            return evalAssign(aNode);
        case OP_CALL:
        case OP_MULTI_CALL:
            return callValue(aNode);
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_MOD:
        case OP_LT:
        case OP_LE:
        case OP_GT:
        case OP_GE:
        case OP_EQ:
        case OP_NE:
            return evalBinary(aNode);
        case OP_NEG:
        case OP_LNOT:
        case OP_BNOT:
        case OP_REAL:
        case OP_IMAG:
        case OP_CONJ:
        case OP_CAST:
        case OP_RETYPE:
        case OP_REINTERPRET:
        case OP_REINTERPRET_CONTAINER:
        case OP_REINTERPRET_SIGN:
        case OP_MEMBER_REF:
        case OP_TRANSPOSE:
            return evalUnary(aNode);
        case OP_MATRIX_MULTIPLY:
            return evalBinary(aNode);
        case OP_LAND:
        case OP_LOR:
        case OP_COND:
            return evalConditional(aNode);
        case OP_BAND:
        case OP_BOR:
        case OP_BXOR:
        case OP_SHL:
        case OP_SHRA:
        case OP_SHRL:
        case OP_COMPLEX:
            return evalPair(aNode);
        case OP_MATRIX_ELEMENT:
        case OP_MATRIX_ELEMENT_REF:
        case OP_ELEMENT:
        case OP_ELEMENT_REF:
            return evalElement(aNode);
        case OP_SUBMATRIX:
            return evalSubmatrix(aNode);
        }
        fail(aNode, "an operation the interpreter does not know");
    }

    // The place a read (a DerefExpr) reads, without copying its value.
    [[gnu::noinline]] const Value* operandPlace(const PNode* aDeref)
    {
        const PNode* address = aDeref->kids[0];
        // A read of a plain variable takes the cell directly, without making a pointer value and
        // resolving it again. Both ways test that the variable was assigned.
        if (address->op == OP_VAR) {
            ++in.fNodes;
            return &readCell(aDeref, address);
        }
        Value p = eval(address);
        // The returned pointer leads into a cell of the frame or of the globals and not into p, so
        // it may outlive p.
        return placeOf(aDeref, p, false);
    }

    [[gnu::noinline]] Value evalAssign(const PNode* aNode)
    {
        // The right side is evaluated before the address on the left. An assignment or call inside
        // the right side therefore takes effect before an index on the left is computed.
        Value v = eval(aNode->kids[1]);
        const PNode* address = aNode->kids[0];
        if (address->op == OP_VAR) {
            // Assigning a whole variable replaces its value and marks it assigned without a
            // pointer value. The address node is counted here because it does not pass through
            // eval.
            ++in.fNodes;
            Cell* cell = cellOf(address);
            cell->value = v;
            cell->assigned = true;
        } else {
            Value p = eval(address);
            *placeOf(aNode, p, true) = v;
        }
        // An assignment is itself an expression and gives the value just stored.
        return v;
    }

    // Arithmetic and comparisons: operands that are reads are not copied.
    [[gnu::noinline]] Value evalBinary(const PNode* aNode)
    {
        const PNode* x = aNode->kids[0];
        const PNode* y = aNode->kids[1];
        // A read is looked up in place and the matching local stays void; another operand is
        // evaluated into the local. Afterwards a and b point to the values either way, so the code
        // below need not know which it was.
        const Value* a = x->op == OP_DEREF ? (++in.fNodes, operandPlace(x)) : nullptr;
        Value sa = a ? Value() : eval(x);
        const Value* b = y->op == OP_DEREF ? (++in.fNodes, operandPlace(y)) : nullptr;
        Value sb = b ? Value() : eval(y);
        a = a ? a : &sa;
        b = b ? b : &sb;
        if (aNode->elementwiseOp) {
            return eachElement(aNode, *a, b, [&](const Value& aX, const Value* aY) { return arithmetic(aNode, aX, *aY); });
        }
        switch (aNode->op) {
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_MOD:
            return arithmetic(aNode, *a, *b);
        case OP_MATRIX_MULTIPLY:
            return matrixProduct(aNode, *a, *b);
        default:
            return compare(aNode, *a, *b);
        }
    }

    // The operation applied to element e of every matrix operand (a scalar operand to each).
    template <typename Op>
    [[gnu::noinline]] Value eachElement(const PNode* aNode, const Value& aA, const Value* aB, Op aOp)
    {
        // Gives element e of a matrix operand, and the operand itself when it is a scalar, so that
        // 2 * [1, 2, 3] multiplies 2 with each element. The size test keeps operand and result in
        // step.
        auto at = [&](const Value& aValue, size_t aIndex) -> const Value& {
            if (!aValue.isAggregate()) {
                return aValue;
            }
            if (aValue.elements().size() != aNode->elements) {
                fail(aNode, "a matrix operand of another size than the result");
            }
            return aValue.elements()[aIndex];
        };
        std::vector<Value> results;
        results.reserve(aNode->elements);
        for (size_t e = 0; e < aNode->elements; ++e) {
            // A null second operand is passed on as null, which is how unary operations use the
            // same loop.
            results.push_back(aOp(at(aA, e), aB ? &at(*aB, e) : nullptr));
        }
        return Value::aggregate(std::move(results));
    }

    // See OP_MATRIX_MULTIPLY: fixed-point sums exact and quantised once, floating-point ones in
    // order in the result type.
    [[gnu::noinline]] Value matrixProduct(const PNode* aNode, const Value& aA, const Value& aB)
    {
        const FXP::DataType& t = dtype(aNode);
        size_t rows = aNode->rows, inner = aNode->inner, cols = aNode->cols;
        auto at = [&](const Value& aValue, size_t aIndex) -> const Value& {
            if (!aValue.isAggregate()) {
                return aValue;
            }
            if (aIndex >= aValue.elements().size()) {
                fail(aNode, "a matrix operand smaller than its type");
            }
            return aValue.elements()[aIndex];
        };
        // Chooses the method for the whole product: floating-point and scaled-double sums are
        // rounded at each step, fixed-point ones are kept exact and rounded at the end.
        bool floating = t.isFloatingPoint() || t.isScaledDouble();
        std::vector<Value> results;
        try {
            // Columns outside and rows inside, so the results come out in the column-by-column
            // order in which elements are stored.
            for (size_t j = 0; j < cols; ++j) {
                for (size_t i = 0; i < rows; ++i) {
                    std::vector<std::pair<const Value*, const Value*>> terms;
                    for (size_t k = 0; k < inner; ++k) {
                        // Row i, column k of the first operand is at i + k * rows: in a 2 x 3
                        // matrix, row 1 of column 2 is element 5. The second operand has inner
                        // rows, hence k + j * inner. Scalars give themselves for each index, with
                        // a shape of 1 x 1.
                        terms.emplace_back(&at(aA, i + k * rows), &at(aB, k + j * inner));
                    }
                    results.push_back(floating ? floatingDot(aNode, t, terms) : exactDot(aNode, t, terms));
                }
            }
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
        // A row times a column can have a result type that is not a matrix. The preparation leaves
        // elements at 0 in that case, and the single result is returned without an aggregate
        // around it.
        return results.size() == 1 && aNode->elements == 0 ? results[0] : Value::aggregate(std::move(results));
    }

    using Terms = std::vector<std::pair<const Value*, const Value*>>;

    Value floatingDot(const PNode* aNode, const FXP::DataType& aT, const Terms& aTerms)
    {
        const FXP::MathMode& m = aNode->mode;
        FXP::DataValue re, im;
        for (size_t k = 0; k < aTerms.size(); ++k) {
            const Value& x = *aTerms[k].first;
            const Value& y = *aTerms[k].second;
            FXP::DataValue pr = FXP::DataValue::mul(x.re(), y.re(), aT, m);
            FXP::DataValue pi;
            if (aNode->complexResult) {
                FXP::DataValue xi = imagPart(x), yi = imagPart(y);
                bool xc = x.isComplex(), yc = y.isComplex();
                // Two complex factors need all four partial products. With one real factor the
                // real part is already complete in pr and the imaginary part is a single product;
                // with two real ones it is zero in the result type.
                if (xc && yc) {
                    pr = FXP::DataValue::sub(pr, FXP::DataValue::mul(xi, yi, aT, m), aT, m);
                    pi = FXP::DataValue::add(FXP::DataValue::mul(x.re(), yi, aT, m), FXP::DataValue::mul(xi, y.re(), aT, m),
                                             aT, m);
                } else {
                    pi = xc ? FXP::DataValue::mul(xi, y.re(), aT, m) : yc ? FXP::DataValue::mul(x.re(), yi, aT, m)
                                                                       : FXP::DataValue::fromDouble(aT, 0.0, m);
                }
            }
            // The first term starts the sum instead of being added to re, which still holds a
            // default DataValue. The terms are then added in order of k, which fixes the rounding.
            re = k == 0 ? pr : FXP::DataValue::add(re, pr, aT, m);
            if (aNode->complexResult) {
                im = k == 0 ? pi : FXP::DataValue::add(im, pi, aT, m);
            }
        }
        return aNode->complexResult ? Value::complex(re, im) : Value::scalar(re);
    }

    Value exactDot(const PNode* aNode, const FXP::DataType& aT, const Terms& aTerms)
    {
        // Products of binary-point operands in a signed type one bit wider than both words, the
        // sum of 2n of them a few bits wider still: both exact when they fit 128 bits.
        FXP::MathMode exact = FXP::MathMode::zeroWrap();
        // The number of additional bits for adding up to 2n terms, at least 2. It is 2n and not n
        // because a complex element can contribute two products per pair. For n = 3 the loop goes
        // from 4 < 6 to 8 and gives 3.
        unsigned growth = 2;
        while ((size_t(1) << growth) < 2 * aTerms.size()) {
            ++growth;
        }
        auto product = [&](const FXP::DataValue& aX, const FXP::DataValue& aY, FXP::DataType& aSum) {
            const FXP::DataType& x = aX.type();
            const FXP::DataType& y = aY.type();
            // Checked for each pair of factors, as operands may differ in type. For two 8-bit
            // operands and growth 3 the product has 17 bits and the sum type 20, far below the
            // limit.
            if (!x.hasStoredInteger() || !y.hasStoredInteger() || !x.isBinaryPointScaled() || !y.isBinaryPointScaled() ||
                x.wordLength() + y.wordLength() + 1 + growth > FXP::DataType::MAX_WORD_LENGTH) {
                fail(aNode, "a fixed-point matrix product the interpreter cannot compute exactly");
            }
            FXP::DataType p = FXP::DataType::fixpt(true, x.wordLength() + y.wordLength() + 1, x.fixedExponent() + y.fixedExponent());
            aSum = FXP::DataType::fixpt(true, p.wordLength() + growth, p.fixedExponent());
            return FXP::DataValue::mul(aX, aY, p, exact);
        };
        // Every term is brought into one sum type of the finest exponent.
        std::vector<FXP::DataValue> reTerms, imTerms;
        auto term = [&](const FXP::DataValue& aX, const FXP::DataValue& aY, std::vector<FXP::DataValue>& aInto, bool aNegate) {
            FXP::DataType sum;
            FXP::DataValue p = product(aX, aY, sum);
            // Negation takes place in the wider sum type, so that the most negative product can be
            // negated without wrapping around.
            aInto.push_back(aNegate ? FXP::DataValue::neg(p, sum, exact) : p.convert(sum, exact));
        };
        for (const auto& pair : aTerms) {
            const Value& x = *pair.first;
            const Value& y = *pair.second;
            // Real and imaginary terms are collected separately: re * re and minus im * im on one
            // side, re * im and im * re on the other. Products with the missing part of a real
            // operand are left out instead of being added as zeros.
            term(x.re(), y.re(), reTerms, false);
            if (x.isComplex() && y.isComplex()) {
                term(x.im(), y.im(), reTerms, true);
            }
            if (aNode->complexResult) {
                if (y.isComplex()) {
                    term(x.re(), y.im(), imTerms, false);
                }
                if (x.isComplex()) {
                    term(x.im(), y.re(), imTerms, false);
                }
            }
        }
        auto total = [&](const std::vector<FXP::DataValue>& aParts) {
            if (aParts.empty()) {
                return FXP::DataValue::fromDouble(aT, 0.0, aNode->mode);
            }
            // Finds a type that holds all terms: the smallest exponent, and enough width for each
            // term after moving it there. A 20-bit term at exponent -4 next to one at exponent -8
            // needs 20 + 4 = 24 bits.
            int exponent = aParts[0].type().fixedExponent();
            unsigned width = aParts[0].type().wordLength();
            for (const FXP::DataValue& v : aParts) {
                exponent = std::min(exponent, v.type().fixedExponent());
            }
            for (const FXP::DataValue& v : aParts) {
                width = std::max(width, v.type().wordLength() + static_cast<unsigned>(v.type().fixedExponent() - exponent));
            }
            if (width > FXP::DataType::MAX_WORD_LENGTH) {
                fail(aNode, "a fixed-point matrix product the interpreter cannot compute exactly");
            }
            FXP::DataType sum = FXP::DataType::fixpt(true, width, exponent);
            FXP::DataValue acc = aParts[0].convert(sum, exact);
            for (size_t k = 1; k < aParts.size(); ++k) {
                acc = FXP::DataValue::add(acc, aParts[k], sum, exact);
            }
            // The one place where the node's rounding and overflow modes act on the sum; the steps
            // before it lose nothing.
            return acc.convert(aT, aNode->mode);
        };
        if (aNode->complexResult) {
            return Value::complex(total(reTerms), total(imTerms));
        }
        return Value::scalar(total(reTerms));
    }

    [[gnu::noinline]] Value evalUnary(const PNode* aNode)
    {
        const PNode* x = aNode->kids[0];
        // Just a cast reads its operand in place, which spares copying a matrix that convert goes
        // through element by element anyway. The other unary operations evaluate their operand
        // into sa.
        const Value* a = aNode->op == OP_CAST && x->op == OP_DEREF ? (++in.fNodes, operandPlace(x)) : nullptr;
        Value sa = a ? Value() : eval(x);
        return unary(aNode, a ? *a : sa);
    }

    [[gnu::noinline]] Value unary(const PNode* aNode, const Value& aA)
    {
        // Element-wise operations are sent element by element to unaryOfElement, so that function
        // deals with single values. A transpose has to see the whole matrix and is handled before
        // it.
        if (aNode->elementwiseOp) {
            return eachElement(aNode, aA, nullptr, [&](const Value& aX, const Value*) { return unaryOfElement(aNode, aX); });
        }
        if (aNode->op == OP_TRANSPOSE) {
            return transpose(aNode, aA);
        }
        return unaryOfElement(aNode, aA);
    }

    [[gnu::noinline]] Value transpose(const PNode* aNode, const Value& aA)
    {
        if (!aA.isAggregate() || aA.elements().size() != aNode->rows * aNode->cols) {
            fail(aNode, "a transpose of a value that is not a matrix of its type");
        }
        std::vector<Value> results;
        for (size_t i = 0; i < aNode->rows; ++i) {
            for (size_t j = 0; j < aNode->cols; ++j) {
                // Goes through the operand row by row, which is the column order of the result.
                // For 2 x 3 the elements are taken in the order 0, 2, 4, 1, 3, 5.
                results.push_back(aA.elements()[i + j * aNode->rows]);
            }
        }
        return Value::aggregate(std::move(results));
    }

    [[gnu::noinline]] Value unaryOfElement(const PNode* aNode, const Value& aA)
    {
        switch (aNode->op) {
        case OP_NEG:
            return negate(aNode, aA);
        case OP_LNOT:
            return Value::scalar(boolValue(!truth(aNode, aA)));
        case OP_BNOT:
            return bitwise(aNode, aA, nullptr);
        case OP_REAL:
        case OP_IMAG:
            return part(aNode, aA);
        case OP_CONJ:
            return conjugate(aNode, aA);
        case OP_CAST:
            return convert(aNode, aA, aNode->type, aNode->mode);
        case OP_MEMBER_REF:
            // A member is addressed like a matrix element, as structures are aggregates too; aux
            // is the member's position.
            return Value::pointer(stepInto(aNode, aA, aNode->aux, true));
        default:
            return reinterpret(aNode, aA);
        }
    }

    // && and || (the second operand only when needed), and c ? a : b.
    [[gnu::noinline]] Value evalConditional(const PNode* aNode)
    {
        const auto& k = aNode->kids;
        bool first = truthOf(k[0]);
        switch (aNode->op) {
        case OP_LAND:
            // The C++ operators do the skipping: the second operand is evaluated, with its
            // assignments and calls, when the first has not settled the result.
            return Value::scalar(boolValue(first && truthOf(k[1])));
        case OP_LOR:
            return Value::scalar(boolValue(first || truthOf(k[1])));
        default:
            // Evaluates the chosen branch alone, so effects and errors of the other do not occur.
            return eval(first ? k[1] : k[2]);
        }
    }

    [[gnu::noinline]] bool truthOf(const PNode* aNode)
    {
        Value v = eval(aNode);
        return truth(aNode, v);
    }

    [[gnu::noinline]] Value evalPair(const PNode* aNode)
    {
        Value a = eval(aNode->kids[0]);
        Value b = eval(aNode->kids[1]);
        switch (aNode->op) {
        case OP_BAND:
        case OP_BOR:
        case OP_BXOR:
            return bitwise(aNode, a, &b);
        case OP_COMPLEX:
            return makeComplexValue(aNode, a, b);
        default:
            return shift(aNode, a, b);
        }
    }

    [[gnu::noinline]] Value evalElement(const PNode* aNode)
    {
        const PNode* x = aNode->kids[0];
        // Taking one element out of a stored matrix reads the matrix in place. Without this, a
        // loop over n elements would copy the whole matrix n times.
        const Value* a = aNode->op == OP_MATRIX_ELEMENT && x->op == OP_DEREF ? (++in.fNodes, operandPlace(x)) : nullptr;
        Value sa = a ? Value() : eval(x);
        Value index = eval(aNode->kids[1]);
        return elementOf(aNode, a ? *a : sa, integerOf(aNode, index));
    }

    [[gnu::noinline]] Value elementOf(const PNode* aNode, const Value& aBase, int64_t aIndex)
    {
        switch (aNode->op) {
        case OP_MATRIX_ELEMENT:
            return element(aNode, aBase, aIndex);
        case OP_MATRIX_ELEMENT_REF:
            return Value::pointer(stepInto(aNode, aBase, aIndex, true));
        case OP_ELEMENT:
            // Steps to the element and then reads it through placeOf, so the bounds and the
            // assigned flag are checked at the read.
            return *placeOf(aNode, Value::pointer(stepInto(aNode, aBase, aIndex, aNode->intoMatrix)), false);
        default:
            return Value::pointer(stepInto(aNode, aBase, aIndex, aNode->intoMatrix));
        }
    }

    [[gnu::noinline]] Value conjugate(const PNode* aNode, const Value& aC)
    {
        try {
            const FXP::DataType& t = dtype(aNode);
            FXP::DataValue re = aC.re().type() == t ? aC.re() : aC.re().convert(t, aNode->mode);
            return Value::complex(re, FXP::DataValue::neg(aC.im(), t, aNode->mode));
        } catch (const FXP::Error& e) {
            fail(aNode, e.what());
        }
    }

    // Runs statements until a successor is -1. The port is carried along with the statement number
    // because a loop entry behaves differently when first entered and when reached again from its
    // body.
    void runLoop(int aStart, unsigned aPort)
    {
        const std::vector<PStmt>& stmts = fcn.stmts;
        int si = aStart;
        unsigned port = aPort;
        while (si >= 0) {
            // Counts before running: with a limit of 100, a hundred statements run and the next
            // one throws. The counter belongs to the interpreter, so statements in called
            // functions count towards the same limit, and an endless loop or recursion ends here
            // or at the depth limits.
            if (++in.fSteps > in.fStepLimit) {
                throw InterpreterError(std::string(nameOf(fcn.fcn)) + ": the step limit of " +
                                       std::to_string(in.fStepLimit) + " statements was reached");
            }
            const PStmt& s = stmts[static_cast<size_t>(si)];
            unsigned next = 0;
            switch (s.kind) {
            case Stmt::EXPR_STMT:
                eval(s.expr);
                break;
            case Stmt::IF:
                // A true condition takes out-edge 1, a false one out-edge 0.
                next = truth(s.expr, eval(s.expr)) ? 1 : 0;
                break;
            case Stmt::FOR_ENTRY:
                next = forStep(s, si, port);
                break;
            // Statements of other kinds do nothing themselves and pass on through out-edge 0.
            default:
                break;
            }
            port = s.succPort[next];
            si = s.succ[next];
        }
    }

    // Enters the body (0) or leaves the loop (1).
    [[gnu::noinline]] unsigned forStep(const PStmt& aStmt, int aIndex, unsigned aPort)
    {
        Cell& index = frame.cells[static_cast<size_t>(aStmt.indexSlot)];
        Value& last = frame.loopLast[static_cast<size_t>(aIndex)];
        try {
            if (aPort == 0) {
                // The last value is evaluated once, on entry, so later changes to the variables in
                // it do not move the limit. It is computed before the index is reset, so an
                // expression that reads the index variable still sees its former value.
                last = eval(aStmt.expr);
                index.value = Value::scalar(zeroScalar(*aStmt.indexType));
                index.assigned = true;
                // The index starts at 0 and the loop is left at once when 0 is already greater
                // than the last value. With a last value of 2 the body runs for 0, 1 and 2; with
                // -1 it does not run and the index stays 0.
                return FXP::DataValue::compare(index.value.re(), last.re()) == 1 ? 1 : 0;
            }
            // The end is tested before the index is advanced, so after the loop the index holds
            // the last value and not one more. This lets a loop run up to the greatest value of
            // its index type: an unsigned 8-bit index stops at 255 without having to reach 256.
            // The index is read from its cell, so an assignment in the body counts.
            int c = FXP::DataValue::compare(index.value.re(), last.re());
            if (c == 0 || c == 1 || c == FXP::DataValue::UNORDERED) {
                return 1;
            }
            FXP::DataValue next = FXP::DataValue::add(index.value.re(),
                                                      FXP::DataValue::fromCompact(FXP::DataType::intT(true, 8), 1),
                                                      *aStmt.indexType, FXP::MathMode::floorWrap());
            // Reached when the last value does not fit the index type. An unsigned 8-bit index
            // with a last value of 300 goes from 255 to 0, which is not greater, and the loop
            // would otherwise start over without end.
            if (FXP::DataValue::compare(next, index.value.re()) != 1) {
                throw InterpreterError(
                    std::string(nameOf(fcn.fcn)) + ": `" + Printer::printStmt(aStmt.stmt, Interpreter::MAX_EXPR_DEPTH) +
                    "`: the loop index wraps around before it reaches the last value " + last.toString());
            }
            index.value = Value::scalar(next);
            return 0;
        } catch (const FXP::Error& e) {
            throw InterpreterError(std::string(nameOf(fcn.fcn)) + ": `" +
                                   Printer::printStmt(aStmt.stmt, Interpreter::MAX_EXPR_DEPTH) + "`: " + e.what());
        }
    }
};

namespace {

// What a value is, for errors: "fixpt<s,8,0>", "complex double", "3 elements", "a pointer".
std::string describe(const Value& aValue)
{
    switch (aValue.kind()) {
    case Value::SCALAR:
        return aValue.re().type().toString();
    case Value::COMPLEX:
        return "complex " + aValue.re().type().toString();
    case Value::AGGREGATE:
        return std::to_string(aValue.elements().size()) + " elements";
    case Value::POINTER:
        return "a pointer";
    case Value::VOID:
        break;
    }
    return "no value";
}

}  // namespace

// Tests whether a value has the form a type requires, without converting: data types have to be
// the same, so an 8-bit value does not fit a 16-bit type. Matrices and structures are compared
// part by part. For a pointer the kind is enough; what it points to is not looked at.
bool Interpreter::fits(const Type* aType, const Value& aValue)
{
    if (aType == nullptr) {
        return false;
    }
    switch (aType->kind()) {
    case Type::FIXPT_KIND:
    case Type::DOUBLE_KIND:
    case Type::SINGLE_KIND:
    case Type::BOOL_KIND:
    case Type::ENUM_KIND:
        return aValue.isScalar() && aValue.re().type() == *cachedDataType(aType);
    case Type::COMPLEX_KIND:
        return aValue.isComplex() && aValue.re().type() == *cachedDataType(aType) &&
               aValue.im().type() == *cachedDataType(aType);
    case Type::MATRIX_KIND: {
        const MatrixType* m = MatrixType::cast(aType);
        // A matrix type of unknown size accepts an aggregate of whatever length, as long as its
        // elements fit.
        if (!aValue.isAggregate() || (!m->isUnknownSize() && aValue.elements().size() != m->numElements())) {
            return false;
        }
        for (const Value& e : aValue.elements()) {
            if (!fits(m->elementType(), e)) {
                return false;
            }
        }
        return true;
    }
    case Type::STRUCT_KIND: {
        const StructType* s = StructType::cast(aType);
        if (!aValue.isAggregate() || aValue.elements().size() != s->numMembers()) {
            return false;
        }
        for (unsigned i = 0; i < s->numMembers(); ++i) {
            if (!fits(s->member(i).type, aValue.elements()[i])) {
                return false;
            }
        }
        return true;
    }
    case Type::POINTER_KIND:
        return aValue.isPointer();
    default:
        return aValue.kind() == Value::VOID;
    }
}

// Follows a pointer's path from its cell to the value. This is where the bounds of steps made by
// stepInto are checked, at each level. The result points into the cell and loses its meaning when
// the surrounding value is replaced by another.
Value* Interpreter::place(const Value::Pointer& aPointer)
{
    if (aPointer.cell == nullptr) {
        throw InterpreterError("a read or write through a null pointer");
    }
    Value* v = &aPointer.cell->value;
    for (unsigned i = 0; i < aPointer.depth; ++i) {
        int64_t step = aPointer.path[i];
        if (!v->isAggregate() || step < 0 || static_cast<size_t>(step) >= v->elements().size()) {
            throw InterpreterError("element " + std::to_string(step) + " outside a matrix of " +
                                   std::to_string(v->isAggregate() ? v->elements().size() : 0) + " elements");
        }
        v = &v->elements()[static_cast<size_t>(step)];
    }
    return v;
}

Value* Interpreter::readPlace(const Value::Pointer& aPointer)
{
    // The place is found first because it rejects a null cell, which the next line looks into. The
    // assigned flag belongs to the whole variable: once one element has been written, reading
    // another gives the zero it started with.
    Value* v = place(aPointer);
    if (!aPointer.cell->assigned) {
        throw InterpreterError(std::string("a read of ") + (aPointer.cell->name ? aPointer.cell->name : "a variable") +
                               " before any assignment to it");
    }
    return v;
}

Value* Interpreter::writePlace(const Value::Pointer& aPointer)
{
    // The flag is set after the place was found, so a failed write leaves the variable unassigned.
    // The caller stores the value through the pointer right away.
    Value* v = place(aPointer);
    aPointer.cell->assigned = true;
    return v;
}

Value Interpreter::load(const Value::Pointer& aPointer) { return *readPlace(aPointer); }

void Interpreter::store(const Value::Pointer& aPointer, const Value& aValue) { *writePlace(aPointer) = aValue; }

// Answers a call of a function without a graph with a registered C++ function. The name looked up
// is that of the implementation chosen for the callee, when there is one with a name, and
// otherwise the function's own. Errors name both, as they may differ.
std::vector<Value> Interpreter::callHost(const Fcn* aFcn, const std::vector<Value>& aInputs)
{
    std::string hostName = nameOf(aFcn);
    if (const CalleeFcn* callee = CalleeFcn::cast(const_cast<Fcn*>(aFcn))) {
        // An intrinsic or library function that has no implementation yet has no host name to look
        // for, so this is reported as such and not as a missing host function.
        if (!callee->hasTflImpl()) {
            const IntrinsicFcn* intrinsic = IntrinsicFcn::cast(const_cast<Fcn*>(aFcn));
            std::string what = intrinsic ? "the intrinsic " : "the library function ";
            int id = intrinsic ? static_cast<int>(intrinsic->intrinsic())
                               : static_cast<int>(LibraryFcn::cast(const_cast<Fcn*>(aFcn))->intrinsic());
            throw InterpreterError("a call of " + what + hostName + " (" + std::to_string(id) +
                                   "), which is not lowered");
        }
        const ImplementationRecord* impl = callee->getImplementation();
        if (impl != nullptr && impl->tflImplFcn != nullptr && impl->tflImplFcn->name() != nullptr) {
            hostName = impl->tflImplFcn->name();
        }
    }
    auto host = fHost.find(hostName);
    if (host == fHost.end()) {
        throw InterpreterError("no host function " + hostName + " for the call of " + nameOf(aFcn));
    }
    std::vector<Value> outputs = host->second(*this, aFcn, aInputs);
    // Results of host functions come from outside the checked graph, so their number and types are
    // tested before the program goes on with them. Inputs are passed to the host function as they
    // are.
    if (outputs.size() != aFcn->numOutputs()) {
        throw InterpreterError("the host function " + hostName + " gave " + std::to_string(outputs.size()) +
                               " outputs for the call of " + nameOf(aFcn) + ", which has " +
                               std::to_string(aFcn->numOutputs()));
    }
    for (unsigned j = 0; j < aFcn->numOutputs(); ++j) {
        if (!fits(aFcn->outputType(j), outputs[j])) {
            throw InterpreterError("the host function " + hostName + " gave output " + std::to_string(j) + " as " +
                                   describe(outputs[j]) + " where the call of " + nameOf(aFcn) + " has " +
                                   aFcn->outputType(j)->name());
        }
    }
    return outputs;
}

// Runs one call, from run or from an expression being evaluated. The limits and the destroyed
// state are tested before anything is built. It checks the number of inputs but not their types:
// run does that for outside values, and the preparation has checked the arguments in expressions.
std::vector<Value> Interpreter::call(const Fcn* aFcn, const std::vector<Value>& aInputs, unsigned aDepth,
                                     unsigned aLevels)
{
    if (aDepth > MAX_CALL_DEPTH) {
        throw InterpreterError(std::string("calls nested deeper than ") + std::to_string(MAX_CALL_DEPTH) + " at " +
                               nameOf(aFcn));
    }
    if (aLevels > MAX_NESTED_LEVELS) {
        throw InterpreterError(std::string("calls and expressions nested deeper than ") +
                               std::to_string(MAX_NESTED_LEVELS) + " operand levels at " + nameOf(aFcn));
    }
    if (aFcn->isDestroyed()) {
        throw InterpreterError(std::string("a call of the destroyed function ") + nameOf(aFcn));
    }
    if (aFcn->cfg() == nullptr) {
        return callHost(aFcn, aInputs);
    }
    const Prepared* p = prepare(aFcn);
    if (aInputs.size() != p->inputSlots.size()) {
        throw InterpreterError(std::string(nameOf(aFcn)) + " takes " + std::to_string(p->inputSlots.size()) +
                               " inputs, not " + std::to_string(aInputs.size()));
    }
    Frame frame;
    // The cells get their final number here, before a pointer to one can exist. Each starts as a
    // zero of its type, which gives element writes something to step into, and as unassigned,
    // which makes reads before the first assignment an error.
    frame.cells.resize(p->slotTypes.size());
    for (size_t i = 0; i < p->slotTypes.size(); ++i) {
        frame.cells[i].value = zero(p->slotTypes[i]);
        frame.cells[i].name = p->slotNames[i];
        frame.cells[i].assigned = false;
    }
    for (size_t i = 0; i < aInputs.size(); ++i) {
        Cell& cell = frame.cells[static_cast<size_t>(p->inputSlots[i])];
        cell.value = aInputs[i];
        cell.assigned = true;
    }
    // Starting values given for particular local variables. They come after the inputs, so one for
    // an input variable replaces the argument, and they count as assignments. Entries for
    // variables of other functions find no slot and are passed over.
    for (const auto& start : fLocalStarts) {
        auto slot = p->slots.find(start.first);
        if (slot != p->slots.end()) {
            frame.cells[static_cast<size_t>(slot->second)].value = start.second;
            frame.cells[static_cast<size_t>(slot->second)].assigned = true;
        }
    }
    if (p->hasLoops) {
        frame.loopLast.resize(p->stmts.size());
    }
    Evaluator evaluator{*this, *p, frame, aDepth, aLevels};
    evaluator.runLoop(p->start, p->startPort);
    std::vector<Value> outputs;
    for (int slot : p->outputSlots) {
        const Cell& cell = frame.cells[static_cast<size_t>(slot)];
        // An output that no statement on the path taken has assigned is an error; otherwise the
        // zero from the frame's setup would be returned as if it had been computed.
        if (!cell.assigned) {
            throw InterpreterError(std::string(nameOf(aFcn)) + " returns without assigning its output " +
                                   (cell.name ? cell.name : "?"));
        }
        outputs.push_back(cell.value);
    }
    return outputs;
}

std::vector<Value> Interpreter::run(const Fcn* aFcn, const std::vector<Value>& aInputs)
{
    if (aFcn == nullptr || aFcn->cfg() == nullptr) {
        throw InterpreterError(std::string("run of ") + nameOf(aFcn) + ", which has no graph");
    }
    // The step limit applies to one run, with the calls it makes. fNodes is left alone and adds up
    // over runs until resetCounters is called.
    fSteps = 0;
    const Prepared* p = prepare(aFcn);
    if (aInputs.size() != p->inputTypes.size()) {
        throw InterpreterError(std::string("run of ") + nameOf(aFcn) + " with " + std::to_string(aInputs.size()) +
                               " inputs where it takes " + std::to_string(p->inputTypes.size()));
    }
    // Inputs come from outside and have been through no type check, so they are compared with the
    // types of the variables they will fill. Evaluation relies on these types and does not
    // convert.
    for (size_t i = 0; i < aInputs.size(); ++i) {
        if (!fits(p->inputTypes[i], aInputs[i])) {
            const Var* input = aFcn->inputVar(static_cast<unsigned>(i));
            throw InterpreterError(std::string("run of ") + nameOf(aFcn) + ": input " + std::to_string(i) + " (" +
                                   (input->name() ? input->name() : "?") + ") is " + describe(aInputs[i]) + " where " +
                                   p->inputTypes[i]->name() + " is expected");
        }
    }
    return call(aFcn, aInputs, 0, 0);
}

void Interpreter::resetCounters()
{
    fNodes = 0;
    fSteps = 0;
}

void Interpreter::setGlobal(const Var* aVar, const Value& aValue)
{
    // Tested before the map is touched, so a value that does not fit leaves the global as it was.
    if (!fits(aVar->type(), aValue)) {
        throw InterpreterError(std::string("the global ") + (aVar->name() ? aVar->name() : "?") + " set to " +
                               describe(aValue) + " where " + aVar->type()->name() + " is expected");
    }
    // operator[] makes an empty entry for a new variable, which is then given its cell. An
    // existing cell is kept and receives the new value, so pointers to the global stay valid.
    std::unique_ptr<Cell>& cell = fGlobals[aVar];
    if (!cell) {
        cell.reset(new Cell());
        cell->name = aVar->name();
    }
    cell->value = aValue;
}

Value Interpreter::global(const Var* aVar)
{
    auto it = fGlobals.find(aVar);
    // A global that was neither set nor used so far reads as zero, and asking for it does not
    // create a cell.
    return it == fGlobals.end() ? zero(aVar->type()) : it->second->value;
}

void Interpreter::registerHostFunction(const std::string& aName, HostFunction aFunction)
{
    // A later registration under the same name replaces the earlier one, which is also how a
    // standard function set up by the constructor can be exchanged.
    fHost[aName] = std::move(aFunction);
}

InterpreterError::~InterpreterError() = default;

void registerStandardHostFunctions(Interpreter& aInterpreter);

Interpreter::Interpreter(CG_Ctx* aCtx) : fCtx(aCtx) { registerStandardHostFunctions(*this); }

// Defined in this file because Prepared is complete just here: the unique_ptrs in fPrepared need
// the full type to delete it.
Interpreter::~Interpreter() = default;

}  // namespace CG
