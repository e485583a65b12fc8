// The host functions every interpreter starts with: the C math library, computed in float when
// every input of the callee is single and in double otherwise, the result converted to the
// callee's output type (to nearest, ties away from zero, saturating for fixed point).
#include <cmath>

#include "qxir/Fcn.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Type.hpp"

namespace CG {

namespace {

// Fills an interpreter with named host functions for the math calls an IR function may make. Small
// factories wrap plain function pointers in closures that check and read the arguments, compute,
// and convert the result to the type of the callee's first output. The callee is passed in at call
// time, so one registered name serves single, double and fixed-point signatures alike. A missing
// or non-scalar argument ends in an InterpreterError, not in a default value.
bool allSingle(const Fcn* aCallee)
{
    // Without inputs the first output decides the precision.
    if (aCallee->numInputs() == 0) {
        return SingleType::isa(aCallee->outputType(0));
    }
    for (unsigned i = 0; i < aCallee->numInputs(); ++i) {
        const Type* t = aCallee->inputType(i);
        // Pointers carry no number to compute with, so they do not count against float. A single
        // and a double input together give false, and the call runs in double.
        if (!SingleType::isa(t) && !PointerType::isa(t)) {
            return false;
        }
    }
    return true;
}

Value result(Interpreter& aInterpreter, const Fcn* aCallee, double aValue)
{
    FXP::DataType t = aInterpreter.dataType(aCallee->outputType(0));
    // Rounding and saturation matter for fixed-point outputs: for a signed 8-bit integer, 2.5
    // becomes 3, -2.5 becomes -3 and 300 becomes 127.
    return Value::scalar(FXP::DataValue::fromDouble(t, aValue, FXP::MathMode(FXP::ROUND_ROUND, FXP::OVERFLOW_SATURATE)));
}

Value resultF(Interpreter& aInterpreter, const Fcn* aCallee, float aValue)
{
    FXP::DataType t = aInterpreter.dataType(aCallee->outputType(0));
    // The value is handed over as a float, so the computation in single is not widened to double
    // on the way.
    return Value::scalar(FXP::DataValue::fromFloat(t, aValue, FXP::MathMode(FXP::ROUND_ROUND, FXP::OVERFLOW_SATURATE)));
}

double argD(const std::vector<Value>& aInputs, size_t aIndex)
{
    // The range test comes first, so a missing argument is reported and not read past the end of
    // the vector. The index in the message counts from 0.
    if (aIndex >= aInputs.size() || !aInputs[aIndex].isScalar()) {
        throw InterpreterError("a host math function needs a scalar input " + std::to_string(aIndex));
    }
    return aInputs[aIndex].re().toDouble();
}

float argF(const std::vector<Value>& aInputs, size_t aIndex)
{
    if (aIndex >= aInputs.size() || !aInputs[aIndex].isScalar()) {
        throw InterpreterError("a host math function needs a scalar input " + std::to_string(aIndex));
    }
    return aInputs[aIndex].re().toFloat();
}

HostFunction unary(double (*aD)(double), float (*aF)(float))
{
    // The pointers are captured by value because the closure outlives this call, and with it the
    // parameters.
    return [aD, aF](Interpreter& aIn, const Fcn* aCallee, const std::vector<Value>& aInputs) {
        // Precision is chosen on each call from the callee's declared input types, not from the
        // values passed.
        if (allSingle(aCallee)) {
            return std::vector<Value>{resultF(aIn, aCallee, aF(argF(aInputs, 0)))};
        }
        return std::vector<Value>{result(aIn, aCallee, aD(argD(aInputs, 0)))};
    };
}

HostFunction binary(double (*aD)(double, double), float (*aF)(float, float))
{
    return [aD, aF](Interpreter& aIn, const Fcn* aCallee, const std::vector<Value>& aInputs) {
        if (allSingle(aCallee)) {
            return std::vector<Value>{resultF(aIn, aCallee, aF(argF(aInputs, 0), argF(aInputs, 1)))};
        }
        return std::vector<Value>{result(aIn, aCallee, aD(argD(aInputs, 0), argD(aInputs, 1)))};
    };
}

HostFunction predicate(bool (*aTest)(double))
{
    return [aTest](Interpreter& aIn, const Fcn* aCallee, const std::vector<Value>& aInputs) {
        // The test runs in double even for single inputs; widening keeps NaN, infinity and
        // finiteness, so the answer is the same. True and false become 1 and 0 in the output type.
        return std::vector<Value>{result(aIn, aCallee, aTest(argD(aInputs, 0)) ? 1.0 : 0.0)};
    };
}

HostFunction constant(double aValue)
{
    return [aValue](Interpreter& aIn, const Fcn* aCallee, const std::vector<Value>&) {
        // Arguments, if there are any, are ignored.
        return std::vector<Value>{result(aIn, aCallee, aValue)};
    };
}

// aReal for real arguments; for a complex one, aOfComplex of its parts in double, converted to
// the output type.
HostFunction complexAware(HostFunction aReal, double (*aOfComplex)(double, double))
{
    return [aReal, aOfComplex](Interpreter& aIn, const Fcn* aCallee, const std::vector<Value>& aInputs) {
        // Only the first argument selects the complex path, and the check for an empty list must
        // precede the access to it.
        if (!aInputs.empty() && aInputs[0].isComplex()) {
            double r = aOfComplex(aInputs[0].re().toDouble(), aInputs[0].im().toDouble());
            return std::vector<Value>{result(aIn, aCallee, r)};
        }
        // Real arguments, and an empty list too, go to the wrapped function, which does its own
        // argument checks.
        return aReal(aIn, aCallee, aInputs);
    };
}

}  // namespace

void registerStandardHostFunctions(Interpreter& aInterpreter)
{
    struct Unary {
        const char* name;
        double (*d)(double);
        float (*f)(float);
    };
    // The std functions are overloaded; the types of the two pointer members select the double and
    // the float version. fix shares trunc and so drops the fraction, -2.7 giving -2 where floor
    // gives -3, and round takes halves away from zero, -2.5 giving -3.
    const Unary unaries[] = {
        {"sqrt", std::sqrt, std::sqrt},   {"fabs", std::fabs, std::fabs},
        {"floor", std::floor, std::floor}, {"ceil", std::ceil, std::ceil},  {"trunc", std::trunc, std::trunc},
        {"fix", std::trunc, std::trunc},   {"round", std::round, std::round}, {"exp", std::exp, std::exp},
        {"log", std::log, std::log},       {"log10", std::log10, std::log10}, {"sin", std::sin, std::sin},
        {"cos", std::cos, std::cos},       {"tan", std::tan, std::tan},     {"asin", std::asin, std::asin},
        {"acos", std::acos, std::acos},    {"atan", std::atan, std::atan},  {"sinh", std::sinh, std::sinh},
        {"cosh", std::cosh, std::cosh},    {"tanh", std::tanh, std::tanh},  {"asinh", std::asinh, std::asinh},
        {"acosh", std::acosh, std::acosh}, {"atanh", std::atanh, std::atanh}};
    for (const Unary& u : unaries) {
        aInterpreter.registerHostFunction(u.name, unary(u.d, u.f));
    }
    struct Binary {
        const char* name;
        double (*d)(double, double);
        float (*f)(float, float);
    };
    // rem is the same function as fmod, whose result takes the sign of the first argument: -7 and
    // 3 give -1. min and max follow fmin and fmax, which return the other argument when one is
    // NaN.
    const Binary binaries[] = {{"fmod", std::fmod, std::fmod},       {"rem", std::fmod, std::fmod},
                               {"pow", std::pow, std::pow},          {"atan2", std::atan2, std::atan2},
                               {"hypot", std::hypot, std::hypot},    {"copysign", std::copysign, std::copysign},
                               {"min", std::fmin, std::fmin},        {"max", std::fmax, std::fmax}};
    for (const Binary& b : binaries) {
        aInterpreter.registerHostFunction(b.name, binary(b.d, b.f));
    }
    // Complex arguments: the modulus, and a test that either part passes.
    aInterpreter.registerHostFunction("abs", complexAware(unary(std::fabs, std::fabs), [](double aRe, double aIm) {
        // hypot avoids the overflow that squaring large parts could cause; parts 3 and 4 give 5.
        return std::hypot(aRe, aIm);
    }));
    // The lambda gives the overloaded std::isnan one fixed signature, so it can be passed as a
    // plain function pointer.
    aInterpreter.registerHostFunction("isnan", complexAware(predicate([](double x) { return std::isnan(x); }),
                                                            [](double aRe, double aIm) {
                                                                return (std::isnan(aRe) || std::isnan(aIm)) ? 1.0 : 0.0;
                                                            }));
    aInterpreter.registerHostFunction("isinf", complexAware(predicate([](double x) { return std::isinf(x); }),
                                                            [](double aRe, double aIm) {
                                                                return (std::isinf(aRe) || std::isinf(aIm)) ? 1.0 : 0.0;
                                                            }));
    aInterpreter.registerHostFunction("isfinite", complexAware(predicate([](double x) { return std::isfinite(x); }),
                                                               [](double aRe, double aIm) {
                                                                   // Unlike the two tests above, both parts have to
                                                                   // pass: 1 with an infinite imaginary part counts as
                                                                   // infinite and not as finite.
                                                                   return (std::isfinite(aRe) && std::isfinite(aIm)) ? 1.0 : 0.0;
                                                               }));
    aInterpreter.registerHostFunction("getNaN", constant(std::nan("")));
    aInterpreter.registerHostFunction("getInf", constant(HUGE_VAL));
    aInterpreter.registerHostFunction("getMinusInf", constant(-HUGE_VAL));
    aInterpreter.registerHostFunction("ldexp", [](Interpreter& aIn, const Fcn* aCallee, const std::vector<Value>& aInputs) {
        // The exponent is read as a double whatever its type, and the cast drops any fraction.
        int e = static_cast<int>(argD(aInputs, 1));
        // The output type picks the precision here, because an integer exponent among the inputs
        // would make allSingle answer false even for a single value.
        if (SingleType::isa(aCallee->outputType(0))) {
            return std::vector<Value>{resultF(aIn, aCallee, std::ldexp(argF(aInputs, 0), e))};
        }
        return std::vector<Value>{result(aIn, aCallee, std::ldexp(argD(aInputs, 0), e))};
    });
    // frexp(x, &e) -> mantissa, or frexp(x) -> (mantissa, e).
    aInterpreter.registerHostFunction("frexp", [](Interpreter& aIn, const Fcn* aCallee, const std::vector<Value>& aInputs) {
        int e = 0;
        // The mantissa's magnitude lies in [0.5, 1) for finite non-zero input: 8 gives 0.5 and
        // exponent 4, as 0.5 times 2 to the 4th is 8.
        double m = std::frexp(argD(aInputs, 0), &e);
        std::vector<Value> outputs{result(aIn, aCallee, m)};
        if (aInputs.size() > 1 && aInputs[1].isPointer()) {
            // The pointee type determines how the exponent is stored; if the declared input is not
            // a pointer type, the type of the first output is used.
            const PointerType* p = PointerType::cast(aCallee->inputType(1));
            aIn.store(aInputs[1].pointerValue(), aIn.make(p ? p->pointee() : aCallee->outputType(0), e));
        } else if (aCallee->numOutputs() > 1) {
            outputs.push_back(aIn.make(aCallee->outputType(1), e));
        }
        return outputs;
    });
}

}  // namespace CG
