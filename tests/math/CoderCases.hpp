// Case tables that several coders' tests share: the 8-bit fixed-point formats with slopes and
// biases, the floating-point values next to every power of two, the lowering configurations that
// lower frexp and ldexp, and a normwise comparison of complex results with a long-double reference.
#pragma once

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FxpReference.hpp"
#include "LoweringHarness.hpp"

namespace qxtest {

// The slope and bias pairs every 8-bit format is tried with.
inline const std::pair<double, double> kSlopesAndBiases[] = {{1.0, 0.0},  {1.0, 10.0},  {1.0, -10.0},
                                                             {0.75, 0.0}, {0.75, 10.0}, {0.75, -10.0},
                                                             {1.25, 0.0}, {1.25, 10.0}, {1.25, -10.0}};

// An 8-bit format of a signedness and fraction length, tried with every slope and bias pair; the
// sweep instance calls every function under every mode, the quick one rotates the modes.
struct EightBitCase {
    bool isSigned;
    int fractionLength;
    bool everyModeEverywhere;

    FxpRef::Format format(const std::pair<double, double>& aSlopeAndBias) const
    {
        return {isSigned, 8, -fractionLength, aSlopeAndBias.first, aSlopeAndBias.second};
    }
};

inline std::string caseName(const EightBitCase& aCase)
{
    return std::string(aCase.isSigned ? "s8" : "u8") + (aCase.fractionLength < 0 ? "E" : "En") +
           std::to_string(std::abs(aCase.fractionLength)) + (aCase.everyModeEverywhere ? "_everyMode" : "");
}

inline void PrintTo(const EightBitCase& aCase, std::ostream* aOut) { *aOut << caseName(aCase); }

inline std::string eightBitCaseName(const ::testing::TestParamInfo<EightBitCase>& aInfo)
{
    return caseName(aInfo.param);
}

// Signed and unsigned, fraction lengths -2 to 10.
inline std::vector<EightBitCase> eightBitCases(bool aEveryMode)
{
    std::vector<EightBitCase> cases;
    for (bool isSigned : {true, false}) {
        for (int fl = -2; fl <= 10; ++fl) {
            cases.push_back({isSigned, fl, aEveryMode});
        }
    }
    return cases;
}

// The overflow and rounding modes of the calls, in turn.
inline std::vector<std::pair<int, int>> everyMode()
{
    std::vector<std::pair<int, int>> modes;
    for (int overflow : {OVERFLOW_MODE_WRAP, OVERFLOW_MODE_SATURATE}) {
        for (int rounding = FXP_ROUND_ZERO; rounding <= FXP_ROUND_CONVERGENT; ++rounding) {
            modes.emplace_back(overflow, rounding);
        }
    }
    return modes;
}

// One call of a sweep over an 8-bit case: u, y and the call's overflow and rounding modes.
struct EightBitCall {
    FxpRef::Format u;
    FxpRef::Format y;
    std::pair<int, int> modes;
};

// For every slope and bias pair, u of the case's format into y of the same type, the unsigned
// type of the same scaling and a 16-bit type of half the resolution; the modes rotate over the
// calls, or every call takes every mode in the sweep.
inline std::vector<EightBitCall> eightBitCalls(const EightBitCase& aCase)
{
    std::vector<std::pair<int, int>> modes = everyMode();
    std::vector<EightBitCall> calls;
    size_t turn = static_cast<size_t>(aCase.fractionLength + 2);
    for (const auto& pair : kSlopesAndBiases) {
        FxpRef::Format u = aCase.format(pair);
        const FxpRef::Format outputs[] = {u, {false, 8, u.exp, u.slope, u.bias}, {true, 16, u.exp + 1, 1.0, 0.0}};
        for (const FxpRef::Format& y : outputs) {
            for (size_t m = 0; m < modes.size(); ++m) {
                if (aCase.everyModeEverywhere || m == turn % modes.size()) {
                    calls.push_back({u, y, modes[m]});
                }
            }
            ++turn;
        }
    }
    return calls;
}

inline CG::Type* fixptTypeOf(LoweringTest& aTest, const FxpRef::Format& aFormat)
{
    return aTest.t().fixptType(aFormat.isSigned, aFormat.wl, aFormat.slope, aFormat.exp, aFormat.bias);
}

// The values next to every power of two of a format: the smallest subnormal and the largest
// subnormal, each power of two and its neighbours, the largest finite value; both signs, the
// zeros, the infinities and NaN.
template <class F>
std::vector<F> binadeEdges()
{
    using L = std::numeric_limits<F>;
    std::vector<F> values;
    for (int e = L::min_exponent - L::digits; e < L::max_exponent; ++e) {
        F power = std::ldexp(F(1), e);
        for (F v : {power, std::nextafter(power, F(0)), std::nextafter(power, L::infinity())}) {
            if (v != 0 && !std::isinf(v)) {
                values.push_back(v);
                values.push_back(-v);
            }
        }
    }
    for (F v : {F(0), -F(0), L::infinity(), -L::infinity(), L::quiet_NaN(), L::max(), -L::max()}) {
        values.push_back(v);
    }
    return values;
}

// A lowering configuration that lowers frexp and ldexp, with or without non-finite support.
struct LowerConfiguration {
    const char* name;
    EntryFlags flags;
    bool nonFinites;
};

inline void PrintTo(const LowerConfiguration& aConfiguration, std::ostream* aOut) { *aOut << aConfiguration.name; }

inline std::string lowerConfigurationName(const ::testing::TestParamInfo<LowerConfiguration>& aInfo)
{
    return aInfo.param.name;
}

// Configurations 1 (design verification) and 2 (PLC), each with and without non-finite support.
inline std::vector<LowerConfiguration> frexpConfigurations()
{
    return {{"designVerification", EntryFlags().designVerification(), true},
            {"plc", EntryFlags().plc(), true},
            {"designVerificationWithoutNonFinites", EntryFlags().designVerification(), false},
            {"plcWithoutNonFinites", EntryFlags().plc(), false}};
}

// |got - expected| <= aTolerance |expected|.
inline ::testing::AssertionResult closeNormwise(std::complex<double> aGot, std::complex<long double> aExpected,
                                                long double aTolerance)
{
    long double error = std::abs(std::complex<long double>(aGot.real(), aGot.imag()) - aExpected);
    if (error <= aTolerance * std::abs(aExpected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << aGot << ", expected (" << double(aExpected.real()) << ","
                                         << double(aExpected.imag()) << "), relative error "
                                         << double(error / std::abs(aExpected));
}

}  // namespace qxtest
