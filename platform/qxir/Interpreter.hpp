// Runs IR functions exactly. Typed arithmetic computes the exact result of its operands and
// quantises it to the node's type with the node's rounding and overflow modes (portable wrap
// behaves as wrap); casts convert values with the node's modes, a floating-point NaN giving 0
// and an infinity the bound it overflows to; reinterpretations keep stored integers; shifts act
// on stored integers; comparisons compare exact values; double and single follow IEEE 754,
// single rounded after every operation. Matrices are values (column-major). && and ||
// evaluate their second operand only when needed.
//
// The interpreter is a strict oracle: it refuses IR it would otherwise have to guess at.
// Before a run executes anything it prepares the function and every function it can reach
// through calls, and refuses the run, naming the function, the node and the fault, when any
// of them holds
//   - a node whose operand and result types do not fit its kind (the type rules the verifier
//     applies, CoreDomainTypeChecker): a matrix compared with a scalar, a pointer compared
//     with a value, a fractional index or shift amount, a complex operand of an operation with
//     a real result, an assignment or argument of another type than its variable or parameter,
//     a call with another number of inputs or outputs than its callee has, a call of a
//     destroyed function;
//   - a node the interpreter cannot compute exactly: a fixed-point division by a complex value,
//     a complex fixed-point product or a fixed-point remainder too wide for 128 bits, a
//     remainder of a fixed-point and a floating-point operand;
//   - a constant element index outside its matrix, a constant shift amount outside the word
//     length, a condition that is not numeric, a loop index or last value that is not an
//     integer, math modes outside the numbered modes, a constant without a numeric value;
//   - an expression tree deeper than MAX_EXPR_DEPTH.
// The refusal covers paths the run would never take. While running, the run stops with an
// error on: the inputs of the run, or the outputs of a host function, of other types than the
// function's parameters; a read of a local or output variable before anything was assigned
// to it (globals start as zero), a function that returns without assigning an output, reads
// outside a matrix or through a null pointer, a fixed-point division by zero, a shift amount
// outside the word length, a loop index that wraps around before it reaches the loop's last
// value, the step limit, and the call limits below. A global set to a value of another type
// than its own is an error too.
//
// Calls run the callee's graph. A call of an extern function (declared without a body), and a
// call kept because its callee has a target-library implementation, runs the host function
// registered under the name of that implementation's function, or else under the callee's
// name; the C math functions are registered from the start. A call of any other intrinsic or
// library function stops the run with an error that names it.
//
// Evaluation recurses on the host stack once per operand level and once per call. Three
// limits bound that recursion, and each is reported as an error: MAX_EXPR_DEPTH operand levels
// in one expression (refused at preparation), MAX_CALL_DEPTH calls active at once (so a
// recursion that never ends stops there), and MAX_NESTED_LEVELS operand levels of the call
// sites of all active calls together. The deepest evaluation they allow takes less than 3 MB
// of host stack under the address sanitizer and less than 2 MB in an optimised build, well
// within the usual 8 MB.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "qxir/Value.hpp"

class CG_Ctx;

namespace CG {

class Fcn;
class Type;
class Var;
class Interpreter;

class InterpreterError : public std::runtime_error {
public:
    explicit InterpreterError(const std::string& aMessage) : std::runtime_error(aMessage) {}
    ~InterpreterError() override;
};

// A host implementation of a function: the callee (for its types) and the input values give the
// output values in order. Pointer inputs can be written through the interpreter.
using HostFunction = std::function<std::vector<Value>(Interpreter& aInterpreter, const Fcn* aCallee,
                                                      const std::vector<Value>& aInputs)>;

class Interpreter {
public:
    // Operand levels of one expression tree, the statement's expression at level 1.
    static constexpr unsigned MAX_EXPR_DEPTH = 256;
    // Calls active at once.
    static constexpr unsigned MAX_CALL_DEPTH = 256;
    // Operand levels of the call sites of all active calls together (each call adds the level
    // of its call node in its statement).
    static constexpr unsigned MAX_NESTED_LEVELS = 1024;

    explicit Interpreter(CG_Ctx* aCtx);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs a function that has a graph; returns its outputs in order. Functions are prepared
    // once per interpreter: do not change a graph while an interpreter that ran it is in use
    // (or call forgetPreparedFunctions).
    std::vector<Value> run(const Fcn* aFcn, const std::vector<Value>& aInputs);
    // Prepares a function and every function it can call without running anything; throws
    // the error a run would refuse it with.
    void prepareAll(const Fcn* aFcn);
    void forgetPreparedFunctions();

    void registerHostFunction(const std::string& aName, HostFunction aFunction);
    bool hasHostFunction(const std::string& aName) const { return fHost.count(aName) != 0; }

    // The number of statements a run may execute before it stops with an error (default 100
    // million).
    void setStepLimit(uint64_t aLimit) { fStepLimit = aLimit; }
    uint64_t nodesEvaluated() const { return fNodes; }
    uint64_t statementsExecuted() const { return fSteps; }
    void resetCounters();
    // The context whose IR it runs.
    CG_Ctx* ctx() const { return fCtx; }

    // Values of variables that belong to no function; they start as zero.
    void setGlobal(const Var* aVar, const Value& aValue);
    // A local that starts with this value in every run of its function, as if assigned: for
    // values that generated code leaves to the tools that take it (design-verification choices).
    void setLocalStart(const Var* aVar, const Value& aValue) { fLocalStarts[aVar] = aValue; }
    Value global(const Var* aVar);

    // Values of IR types. make quantises a real-world value to nearest (ties away from zero)
    // with saturation; complex types get a zero imaginary part; matrices get every element.
    FXP::DataType dataType(const Type* aType) const;
    Value make(const Type* aType, double aValue) const;
    Value makeComplex(const Type* aType, double aRe, double aIm) const;
    Value makeStored(const Type* aType, int64_t aStored) const;
    Value makeMatrix(const Type* aType, const std::vector<double>& aValues) const;
    Value zero(const Type* aType) const;

    // Reading and writing through pointers (host functions use these).
    Value load(const Value::Pointer& aPointer);
    void store(const Value::Pointer& aPointer, const Value& aValue);

    struct Prepared;

private:
    friend struct Evaluator;
    const Prepared* prepare(const Fcn* aFcn);
    // aDepth calls are active; aLevels operand levels are in use by them.
    std::vector<Value> call(const Fcn* aFcn, const std::vector<Value>& aInputs, unsigned aDepth, unsigned aLevels);
    std::vector<Value> callHost(const Fcn* aFcn, const std::vector<Value>& aInputs);
    // The value is one of the type: a scalar or complex value of its data type, a matrix of
    // its size (any size for a matrix of unknown size) whose elements fit, a pointer.
    bool fits(const Type* aType, const Value& aValue);
    Value* place(const Value::Pointer& aPointer);
    // A place that is read: its variable must have been assigned.
    Value* readPlace(const Value::Pointer& aPointer);
    // A place that is written: its variable counts as assigned from now on.
    Value* writePlace(const Value::Pointer& aPointer);
    const FXP::DataType* cachedDataType(const Type* aType);

    CG_Ctx* fCtx;
    std::map<std::string, HostFunction> fHost;
    std::unordered_map<const Fcn*, std::unique_ptr<Prepared>> fPrepared;
    std::unordered_map<const Type*, std::unique_ptr<FXP::DataType>> fDataTypes;
    std::unordered_map<const Var*, std::unique_ptr<Cell>> fGlobals;
    std::unordered_map<const Var*, Value> fLocalStarts;
    uint64_t fStepLimit = 100000000;
    uint64_t fNodes = 0;
    uint64_t fSteps = 0;
};

}  // namespace CG
