// Runs IR functions exactly. Typed arithmetic computes the exact result of its operands and
// quantises it to the node's type with the node's rounding and overflow modes (portable wrap
// behaves as wrap); casts convert values with the node's modes, a floating-point NaN giving 0
// and an infinity the bound it overflows to; reinterpretations keep stored integers; shifts act
// on stored integers; comparisons compare exact values; double and single follow IEEE 754,
// single rounded after every operation. Matrices are values (column-major); variables start
// as zero. && and || evaluate their second operand only when needed.
//
// Calls run the callee's graph. A call of an extern function (declared without a body), and a
// call kept because its callee has a target-library implementation, runs the host function
// registered under the name of that implementation's function, or else under the callee's
// name; the C math functions are registered from the start. A call of any other intrinsic or
// library function stops the run with an error that names it, as do a step limit, reads outside
// a matrix or through a null pointer, a fixed-point division by zero and a shift outside the
// word length.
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
    explicit Interpreter(CG_Ctx* aCtx);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs a function that has a graph; returns its outputs in order. Functions are prepared
    // once per interpreter: do not change a graph while an interpreter that ran it is in use
    // (or call forgetPreparedFunctions).
    std::vector<Value> run(const Fcn* aFcn, const std::vector<Value>& aInputs);
    void forgetPreparedFunctions();

    void registerHostFunction(const std::string& aName, HostFunction aFunction);
    bool hasHostFunction(const std::string& aName) const { return fHost.count(aName) != 0; }

    // The number of statements a run may execute before it stops with an error (default 100
    // million).
    void setStepLimit(uint64_t aLimit) { fStepLimit = aLimit; }
    uint64_t nodesEvaluated() const { return fNodes; }
    uint64_t statementsExecuted() const { return fSteps; }
    void resetCounters();

    // Values of variables that belong to no function.
    void setGlobal(const Var* aVar, const Value& aValue);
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
    std::vector<Value> call(const Fcn* aFcn, const std::vector<Value>& aInputs, unsigned aDepth);
    Value* place(const Value::Pointer& aPointer);
    const FXP::DataType* cachedDataType(const Type* aType);

    CG_Ctx* fCtx;
    std::map<std::string, HostFunction> fHost;
    std::unordered_map<const Fcn*, std::unique_ptr<Prepared>> fPrepared;
    std::unordered_map<const Type*, std::unique_ptr<FXP::DataType>> fDataTypes;
    std::unordered_map<const Var*, std::unique_ptr<Cell>> fGlobals;
    uint64_t fStepLimit = 100000000;
    uint64_t fNodes = 0;
    uint64_t fSteps = 0;
};

}  // namespace CG
