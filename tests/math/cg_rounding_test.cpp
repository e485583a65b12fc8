// The rounding coders ceil, floor, fix, convergent, nearest and round end to end, in double and
// single: the exact forms bit-exact against the C library and exact arithmetic, the short forms
// against what their formulas give; complex inputs part by part; ceil and floor only in
// configuration 2; the expansion of fix, ceil and floor into each other that cannot end; the
// two forms never sharing a utility function. rem, fmod and abs are kept for the target
// library, and ceil and floor too outside configuration 2, fix in it.
#include <cmath>
#include <complex>
#include <functional>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "RoundingReference.hpp"
#include "qxir/Assert.hpp"

namespace {

using CG::Type;
using qxtest::Callee;
using qxtest::EntryFlags;

// One lowering of y = rounding(u) and the reference it must match.
struct RoundingCase {
    // Becomes the last part of the googletest test name through caseName, so it must be unique in
    // the table and hold only letters, digits and underscores.
    const char* name;
    CG::Intrinsic id;
    // True asks for the exact form, false for the short one. The ceil, floor and fix entries of
    // the table leave it false.
    bool strict;
    bool plc;          // configuration 2: fix kept for the target, ceil and floor expanded
    // Type of u. It is also handed to the reference as its second argument, which the references
    // defined below ignore.
    bool inSingle;
    bool outSingle;
    // False asks for a utility function instead of a body expanded in the caller; the table marks
    // those entries with "utility" in their names.
    bool inlined;
    // Returns the result before narrowing: matches() brings it to the output type afterwards, so a
    // reference does not deal with outSingle.
    std::function<double(double, bool)> reference;  // of u as the input type holds it
};

// Googletest finds this by argument-dependent lookup and prints the case name in failure messages
// where it would otherwise dump the bytes of the struct.
void PrintTo(const RoundingCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

std::string caseName(const ::testing::TestParamInfo<RoundingCase>& aInfo) { return aInfo.param.name; }

// Writes a value twice: in hexadecimal, which shows its exact bits, and with 17 significant
// digits, enough to tell any two doubles apart. 0.5 becomes "0x1p-1 (0.5)".
std::string hex(double aValue)
{
    std::ostringstream text;
    // The stream has to return to defaultfloat before the decimal copy, or that copy would be
    // written in hexadecimal too.
    text << std::hexfloat << aValue << std::defaultfloat << " (" << std::setprecision(17) << aValue << ")";
    return text.str();
}

// The members are public so that a test can call flagsFor on a separate FreshFixture<RoundingTest>
// as well as on itself.
class RoundingTest : public qxtest::LoweringTest {
public:
    // These three may stay as calls in the lowered bodies of every test here, which is why the
    // reference test accepts them among the remaining callees.
    RoundingTest() { keepForTargetLibrary({CG::INTRINSIC_ABS, CG::INTRINSIC_REM, CG::INTRINSIC_FMOD}); }

    // Keeps ceil and floor for the target outside configuration 2 and fix in it.
    EntryFlags flagsFor(bool aPlc)
    {
        // Call this before lower(), since what is kept decides what gets expanded. Each
        // configuration needs an end point: ceil and floor expand into fix in configuration 2, and
        // fix into ceil and floor outside it. The list type is spelled out on both sides because a
        // bare braced list cannot be an operand of the conditional operator.
        keepForTargetLibrary(aPlc ? std::initializer_list<CG::Intrinsic>{CG::INTRINSIC_FIX}
                                  : std::initializer_list<CG::Intrinsic>{CG::INTRINSIC_CEIL, CG::INTRINSIC_FLOOR});
        // plc() selects configuration 2; the default flags stand for configuration 0.
        return aPlc ? EntryFlags().plc() : EntryFlags();
    }

    // The lowered function's output for every input against the reference, bit for bit (NaN
    // matches NaN).
    ::testing::AssertionResult matches(CG::Fcn* aFcn, const std::vector<double>& aInputs, bool aInSingle,
                                       bool aOutSingle, const std::function<double(double, bool)>& aReference,
                                       const std::string& aWhat)
    {
        int failures = 0;
        std::ostringstream report;
        for (double u : aInputs) {
            // The input is built in the function's own input type, and element 0 of the outputs is
            // y.
            CG::Value y = interp().run(aFcn, {interp().make(aFcn->inputType(0), u)})[0];
            // A single result is read as float and then widened. Widening is exact, so comparing
            // in double loses nothing.
            double got = aOutSingle ? static_cast<double>(y.re().toFloat()) : y.re().toDouble();
            // The reference works in double and is narrowed only here. For a double input of
            // 16777217.5 going to single, trunc gives 16777217, which single cannot hold, so the
            // unnarrowed value could never match.
            double expected = qxtest::inType(aReference(u, aInSingle), aOutSingle);
            // The order of the two conditions matters: failures goes up only on a mismatch, and it
            // keeps counting after the fifth, so the summary gives the full number while the
            // report stays short.
            if (!qxtest::sameFloat(got, expected) && ++failures <= 5) {
                report << "\n  u = " << hex(u) << ": got " << hex(got) << ", expected " << hex(expected);
            }
        }
        if (failures == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << failures << " of " << aInputs.size() << " " << aWhat << " differ"
                                             << report.str();
    }
};

// Googletest builds a new fixture object for each RoundingCase, so every case chooses its own kept
// functions.
class RoundingReferenceTest : public RoundingTest, public ::testing::WithParamInterface<RoundingCase> {};

// Lowers a single call, checks that nothing but kept functions is still called, and only then
// compares values. A call left unexpanded would otherwise go unnoticed if the interpreter could
// compute it.
TEST_P(RoundingReferenceTest, MatchesTheReferenceOnSpecialAndRandomValues)
{
    const RoundingCase& c = GetParam();
    EntryFlags flags = flagsFor(c.plc);
    Type* in = c.inSingle ? sgl() : dbl();
    Type* out = c.outSingle ? sgl() : dbl();
    CG::Fcn* f = callFcn("f", Callee::intrinsic(c.id).strict(c.strict).inlined(c.inlined), {in}, out);
    lower(flags);
    ASSERT_EQ(verifyAll(), "");
    // Both scopes are searched because a callee that is not inlined has its body in utilities, and
    // calls can be left there as well as in the module.
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& n : remainingCallees(scope)) {
            // In configuration 2 the accepted names are abs, rem, fmod and fix, so a leftover ceil
            // fails. Outside it they are abs, rem, fmod, floor and ceil, so a leftover fix fails.
            EXPECT_TRUE(n == "abs" || n == "rem" || n == "fmod" || n == (c.plc ? "fix" : "floor") || (!c.plc && n == "ceil"))
                << n << " is left";
        }
    }
    EXPECT_TRUE(matches(f, qxtest::roundingSpecialValues(c.inSingle), c.inSingle, c.outSingle, c.reference,
                        "special values"));
    // The fixed seed makes the sample repeatable, and it is part of the failure text so that a
    // failing run can be reproduced.
    const uint64_t seed = 20240611;
    EXPECT_TRUE(matches(f, qxtest::roundingRandomValues(seed, 3000, c.inSingle), c.inSingle, c.outSingle, c.reference,
                        "random values (seed " + std::to_string(seed) + ")"));
}

// The unnamed bool only gives the exact references the same signature as qxtest::shortRound and
// the other short ones. Double serves single inputs too, because every float is exactly a double.
double ceilRef(double aU, bool) { return std::ceil(aU); }
double floorRef(double aU, bool) { return std::floor(aU); }
double truncRef(double aU, bool) { return std::trunc(aU); }
// The next three references differ in how they treat ties: 2.5 gives 2, 3 and 3, and -2.5 gives
// -2, -2 and -3, for ties to even, ties upward and ties away from zero.
double tiesToEvenRef(double aU, bool) { return qxtest::tiesToEven(aU); }
double nearestRef(double aU, bool) { return qxtest::exactNearest(aU); }
double roundRef(double aU, bool) { return std::round(aU); }

std::vector<RoundingCase> roundingCases()
{
    // D and S fill the inSingle and outSingle columns: D is double, S is single.
    const bool D = false;
    const bool S = true;
    // The ceil and floor entries all set plc, because outside configuration 2 those calls are left
    // to the target and there is no body to test. The fix entries all clear it for the mirrored
    // reason. The exact forms of convergent, nearest and round appear with both settings, the
    // short forms only with plc false.
    return {
        {"ceil_double", CG::INTRINSIC_CEIL, false, true, D, D, true, ceilRef},
        {"ceil_single", CG::INTRINSIC_CEIL, false, true, S, S, true, ceilRef},
        {"ceil_double_to_single_utility", CG::INTRINSIC_CEIL, false, true, D, S, false, ceilRef},
        {"floor_double", CG::INTRINSIC_FLOOR, false, true, D, D, true, floorRef},
        {"floor_single_utility", CG::INTRINSIC_FLOOR, false, true, S, S, false, floorRef},
        {"floor_single_to_double", CG::INTRINSIC_FLOOR, false, true, S, D, true, floorRef},
        {"fix_double", CG::INTRINSIC_FIX, false, false, D, D, true, truncRef},
        {"fix_single_utility", CG::INTRINSIC_FIX, false, false, S, S, false, truncRef},
        {"fix_double_to_single", CG::INTRINSIC_FIX, false, false, D, S, true, truncRef},
        {"convergent_exact_double", CG::INTRINSIC_CONVERGENT, true, false, D, D, true, tiesToEvenRef},
        {"convergent_exact_single", CG::INTRINSIC_CONVERGENT, true, false, S, S, true, tiesToEvenRef},
        {"convergent_exact_double_to_single_utility", CG::INTRINSIC_CONVERGENT, true, false, D, S, false, tiesToEvenRef},
        {"convergent_exact_single_plc", CG::INTRINSIC_CONVERGENT, true, true, S, S, true, tiesToEvenRef},
        {"convergent_short_double", CG::INTRINSIC_CONVERGENT, false, false, D, D, true, qxtest::shortConvergent},
        {"convergent_short_single_utility", CG::INTRINSIC_CONVERGENT, false, false, S, S, false, qxtest::shortConvergent},
        {"nearest_exact_double", CG::INTRINSIC_NEAREST, true, false, D, D, true, nearestRef},
        {"nearest_exact_single_utility", CG::INTRINSIC_NEAREST, true, false, S, S, false, nearestRef},
        {"nearest_exact_double_plc", CG::INTRINSIC_NEAREST, true, true, D, D, true, nearestRef},
        {"nearest_short_double", CG::INTRINSIC_NEAREST, false, false, D, D, true, qxtest::shortNearest},
        {"nearest_short_single_to_double", CG::INTRINSIC_NEAREST, false, false, S, D, true, qxtest::shortNearest},
        {"round_exact_double", CG::INTRINSIC_ROUND, true, false, D, D, true, roundRef},
        {"round_exact_single", CG::INTRINSIC_ROUND, true, false, S, S, true, roundRef},
        {"round_exact_double_plc_utility", CG::INTRINSIC_ROUND, true, true, D, D, false, roundRef},
        {"round_short_double_utility", CG::INTRINSIC_ROUND, false, false, D, D, false, qxtest::shortRound},
        {"round_short_single", CG::INTRINSIC_ROUND, false, false, S, S, true, qxtest::shortRound},
        {"round_short_double_to_single", CG::INTRINSIC_ROUND, false, false, D, S, true, qxtest::shortRound},
    };
}

INSTANTIATE_TEST_SUITE_P(Rounding, RoundingReferenceTest, ::testing::ValuesIn(roundingCases()), caseName);

// Each part of a complex input rounded on its own; the parts' round calls take the target's
// strictness.
TEST_F(RoundingTest, ComplexInputsAreRoundedPartByPart)
{
    struct Case {
        const char* name;
        CG::Intrinsic id;
        // Goes both to the target and to the call itself, so the two agree in every case.
        bool strictTarget;
        bool single;
        bool outSingle;
        std::function<double(double, bool)> reference;
    };
    const std::vector<Case> cases = {
        {"fix", CG::INTRINSIC_FIX, false, false, false, truncRef},
        {"fix in single", CG::INTRINSIC_FIX, false, true, true, truncRef},
        {"fix of double into single", CG::INTRINSIC_FIX, false, false, true, truncRef},
        {"round, exact parts", CG::INTRINSIC_ROUND, true, false, false, roundRef},
        {"round, short parts", CG::INTRINSIC_ROUND, false, false, false, qxtest::shortRound},
        {"round in single, exact parts", CG::INTRINSIC_ROUND, true, true, true, roundRef},
        {"round of single into double, short parts", CG::INTRINSIC_ROUND, false, true, false, qxtest::shortRound},
        {"round of double into single, exact parts", CG::INTRINSIC_ROUND, true, false, true, roundRef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Target strictness and kept functions are settings of the fixture's context, so each case
        // gets its own fixture and cannot inherit them from the case before.
        qxtest::FreshFixture<RoundingTest> fresh;
        // Has to be set before lower(), which creates the calls for the parts. Setting strictness
        // on the outer call alone would not decide the form of the parts.
        fresh.ctx->target().strictRounding = c.strictTarget;
        EntryFlags flags = fresh.flagsFor(false);
        Type* complexIn = fresh.t().complexType(c.single ? fresh.sgl() : fresh.dbl());
        Type* complexOut = fresh.t().complexType(c.outSingle ? fresh.sgl() : fresh.dbl());
        CG::Fcn* f = fresh.callFcn("f", Callee::intrinsic(c.id).strict(c.strictTarget), {complexIn}, complexOut);
        fresh.lower(flags);
        ASSERT_EQ(fresh.verifyAll(), "");
        std::vector<double> values = qxtest::roundingSpecialValues(c.single);
        for (size_t i = 0; i < values.size(); ++i) {
            // The imaginary part comes from the same list, read in steps of 7 starting at index 3,
            // so the first pair is values 0 and 3. Mixing up the parts therefore shows as a wrong
            // result. Every value also appears as an imaginary part as long as the list length is
            // not a multiple of 7.
            std::complex<double> u(values[i], values[(i * 7 + 3) % values.size()]);
            std::complex<double> expected(qxtest::inType(c.reference(u.real(), c.single), c.outSingle),
                                          qxtest::inType(c.reference(u.imag(), c.single), c.outSingle));
            EXPECT_TRUE(qxtest::checkFloatCase(fresh.interp(), f, {hex(u.real()) + " + i " + hex(u.imag()), {u}, expected}));
        }
    }
}

// The worked cases, in double, each form on its own: what the exact forms and the short forms
// give where they differ (signed zeros, the largest value below 0.5) and where they agree.
TEST_F(RoundingTest, WorkedCasesGiveTheirResults)
{
    struct Case {
        CG::Intrinsic id;
        double u;
        // Compared with its sign of zero, so -0.0 and 0 are different results here. The minus zero
        // has to be written -0.0, since -0 is an integer and would lose the sign.
        double expected;
    };
    // In double, 0.5 - 2^-54 plus 0.5 is a tie between 1 - 2^-53 and 1 and rounds to 1. The short
    // forms of nearest and round are therefore expected to give 1 here, the exact ones 0.
    const double below = qxtest::largestBelowHalf(false);
    const double nan = std::nan("");
    // From 2^53 on doubles are 2 apart, so this value is already an integer and has to come back
    // unchanged.
    const double big = std::ldexp(1.0, 53) + 2;
    struct Form {
        const char* name;
        bool strict;
        bool plc;
        std::vector<Case> cases;
    };
    // The exact and short lists share inputs on purpose. They part at convergent(-0.3) and
    // nearest(-0.3), -0.0 against 0, at nearest(below), 0 against 1, and at round(-below), -0.0
    // against -1. round(-0.4) is -0.0 in both.
    const std::vector<Form> forms = {
        {"ceil and floor in configuration 2",
         false,
         true,
         {{CG::INTRINSIC_CEIL, -2.5, -2},
          {CG::INTRINSIC_CEIL, 2.5, 3},
          {CG::INTRINSIC_CEIL, 3.0, 3},
          {CG::INTRINSIC_CEIL, -0.3, -0.0},
          {CG::INTRINSIC_FLOOR, -2.5, -3},
          {CG::INTRINSIC_FLOOR, 2.5, 2},
          {CG::INTRINSIC_FLOOR, -3.0, -3},
          {CG::INTRINSIC_FLOOR, -0.0, -0.0}}},
        {"exact forms",
         true,
         false,
         {{CG::INTRINSIC_FIX, -2.7, -2},
          {CG::INTRINSIC_FIX, 2.7, 2},
          {CG::INTRINSIC_FIX, -0.7, -0.0},
          {CG::INTRINSIC_CONVERGENT, 0.5, 0},
          {CG::INTRINSIC_CONVERGENT, 1.5, 2},
          {CG::INTRINSIC_CONVERGENT, 2.5, 2},
          {CG::INTRINSIC_CONVERGENT, -2.5, -2},
          {CG::INTRINSIC_CONVERGENT, -1.5, -2},
          {CG::INTRINSIC_CONVERGENT, -0.3, -0.0},
          {CG::INTRINSIC_CONVERGENT, -0.5, -0.0},
          {CG::INTRINSIC_CONVERGENT, nan, nan},
          {CG::INTRINSIC_CONVERGENT, -HUGE_VAL, -HUGE_VAL},
          {CG::INTRINSIC_CONVERGENT, big, big},
          {CG::INTRINSIC_NEAREST, 2.5, 3},
          {CG::INTRINSIC_NEAREST, -2.5, -2},
          {CG::INTRINSIC_NEAREST, -0.3, -0.0},
          {CG::INTRINSIC_NEAREST, -0.5, -0.0},
          {CG::INTRINSIC_NEAREST, below, 0},
          {CG::INTRINSIC_NEAREST, HUGE_VAL, HUGE_VAL},
          {CG::INTRINSIC_ROUND, 2.5, 3},
          {CG::INTRINSIC_ROUND, -2.5, -3},
          {CG::INTRINSIC_ROUND, -0.0, -0.0},
          {CG::INTRINSIC_ROUND, -0.4, -0.0},
          {CG::INTRINSIC_ROUND, -below, -0.0},
          {CG::INTRINSIC_ROUND, nan, nan}}},
        {"short forms",
         false,
         false,
         {{CG::INTRINSIC_CONVERGENT, 0.5, 0},
          {CG::INTRINSIC_CONVERGENT, 1.5, 2},
          {CG::INTRINSIC_CONVERGENT, 2.5, 2},
          {CG::INTRINSIC_CONVERGENT, -2.5, -2},
          {CG::INTRINSIC_CONVERGENT, -1.5, -2},
          {CG::INTRINSIC_CONVERGENT, -0.3, 0},
          {CG::INTRINSIC_NEAREST, 2.5, 3},
          {CG::INTRINSIC_NEAREST, -2.5, -2},
          {CG::INTRINSIC_NEAREST, -0.3, 0},
          {CG::INTRINSIC_NEAREST, below, 1},
          {CG::INTRINSIC_ROUND, 2.5, 3},
          {CG::INTRINSIC_ROUND, -2.5, -3},
          {CG::INTRINSIC_ROUND, -0.0, 0},
          {CG::INTRINSIC_ROUND, -0.4, -0.0},
          {CG::INTRINSIC_ROUND, below, 1},
          {CG::INTRINSIC_ROUND, -below, -1}}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        qxtest::FreshFixture<RoundingTest> fresh;
        EntryFlags flags = fresh.flagsFor(form.plc);
        std::vector<CG::Fcn*> fcns;
        for (const Case& c : form.cases) {
            // The size before the push numbers the functions f0, f1 and so on, and keeps fcns[i]
            // the function of form.cases[i], which the checking loop relies on.
            std::string name = "f" + std::to_string(fcns.size());
            fcns.push_back(fresh.callFcn(name.c_str(), Callee::intrinsic(c.id).strict(form.strict), {fresh.dbl()}, fresh.dbl()));
        }
        fresh.lower(flags);
        ASSERT_EQ(fresh.verifyAll(), "");
        for (size_t i = 0; i < fcns.size(); ++i) {
            const Case& c = form.cases[i];
            double got = fresh.runDouble(fcns[i], {c.u});
            // sameFloat is needed here: with EXPECT_EQ, -0.0 would pass for 0 and an expected NaN
            // would never match.
            EXPECT_TRUE(qxtest::sameFloat(got, c.expected))
                << CG::intrinsicName(c.id) << "(" << hex(c.u) << ") = " << hex(got) << ", expected " << hex(c.expected);
        }
    }
}

// Integer and fixed-point values in and out: fix of an integer, round into an integer type.
TEST_F(RoundingTest, IntegerOperandsAroundTheFloatingOperation)
{
    EntryFlags flags = flagsFor(false);
    // Every 16-bit integer is exact in double, so fix has to return its operand; -32768 is the
    // lowest one.
    CG::Fcn* fixOfInt = callFcn("fixOfInt", Callee::intrinsic(CG::INTRINSIC_FIX), {integer(16)}, dbl());
    // Signed, 32 bits with 4 fraction bits, so inputs are multiples of 1/16; -0.0625 is the
    // smallest step below zero.
    CG::Fcn* fixOfFixpt = callFcn("fixOfFixpt", Callee::intrinsic(CG::INTRINSIC_FIX), {fix(true, 32, 4)}, sgl());
    CG::Fcn* roundToInt = callFcn("roundToInt", Callee::intrinsic(CG::INTRINSIC_ROUND).strict(true), {dbl()}, integer(32));
    lower(flags);
    ASSERT_EQ(verifyAll(), "");
    for (double u : {-32768.0, -7.0, 0.0, 12345.0}) {
        EXPECT_EQ(runDouble(fixOfInt, {u}), u);
    }
    // 2^24 - 0.5 in single would round to 2^24 before it is truncated.
    for (double u : {-2.9375, -0.0625, 2.5, 16777215.5, -16777214.75}) {
        // For 16777215.5 the expected value is 16777215, which single holds exactly, so a result
        // of 16777216 means the operand went to single too early. -0.0625 truncates to -0.0, and
        // EXPECT_EQ accepts either zero.
        EXPECT_EQ(runDouble(fixOfFixpt, {u}), static_cast<double>(static_cast<float>(std::trunc(u)))) << u;
    }
    // The inputs stay within the 32-bit range after rounding: 1e9 + 0.5 becomes 1000000001. An
    // integer has no negative zero, so for -0.4 the output 0 is compared with -0.0, and EXPECT_EQ
    // takes them as equal.
    for (double u : {-2.5, -0.4, 2.5, 1e9 + 0.5}) {
        EXPECT_EQ(runDouble(roundToInt, {u}), std::round(u)) << u;
    }
}

// Outside configuration 2 ceil and floor build nothing, inline or as a utility function: the
// call stays for the target's own ceil and floor, without a report.
TEST_F(RoundingTest, CeilAndFloorBuildNothingOutsideConfigurationTwo)
{
    for (CG::Intrinsic id : {CG::INTRINSIC_CEIL, CG::INTRINSIC_FLOOR}) {
        for (EntryFlags flags : {EntryFlags(), EntryFlags().designVerification()}) {
            for (bool inlined : {true, false}) {
                // This test does not call flagsFor, so it does not mark ceil and floor as kept;
                // the call has to stay all the same.
                qxtest::FreshFixture<RoundingTest> fresh;
                fresh.callFcn("f", Callee::intrinsic(id).inlined(inlined), {fresh.dbl()}, fresh.dbl());
                // Printed before lowering, so that the comparison afterwards catches any change to
                // the module, not just a missing call.
                std::string before = CG::Printer::print(fresh.module);
                // Has to exist before lower() so that reports raised during lowering end up in
                // texts().
                CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
                fresh.lower(flags);
                // front() is reached only when the check fails, because googletest evaluates the
                // streamed message only then; on an empty list it would be undefined.
                EXPECT_TRUE(recorder.texts().empty()) << recorder.texts().front();
                EXPECT_EQ(CG::Printer::print(fresh.module), before);
                EXPECT_EQ(fresh.utilities->numSymbols(), 0u);
            }
        }
    }
}

// In configuration 2 fix expands into ceil and floor and they into fix: without a target
// implementation of fix, or of both ceil and floor, the expansion could never end (and would
// double at every other step, or, with shared utility functions, reach a false fixpoint of
// functions calling each other). Each call is reported and stays.
TEST_F(RoundingTest, AnExpansionOfFixCeilAndFloorThatCannotEndIsReported)
{
    struct Case {
        CG::Intrinsic id;
        std::vector<CG::Intrinsic> kept;
    };
    // Keeping only ceil is not enough, since fix still needs floor and floor leads back to fix.
    // The last two entries cover that half-kept state.
    const std::vector<Case> cases = {{CG::INTRINSIC_FIX, {}},
                                     {CG::INTRINSIC_CEIL, {}},
                                     {CG::INTRINSIC_FLOOR, {}},
                                     {CG::INTRINSIC_FIX, {CG::INTRINSIC_CEIL}},
                                     {CG::INTRINSIC_FLOOR, {CG::INTRINSIC_CEIL}}};
    for (const Case& c : cases) {
        for (bool inlined : {true, false}) {
            // The label can say "ceil kept" because ceil is the only function in any kept list
            // above; a case that keeps another one needs a different text.
            SCOPED_TRACE(std::string(CG::intrinsicName(c.id)) + (inlined ? " inline" : " utility") +
                         (c.kept.empty() ? "" : ", ceil kept"));
            qxtest::FreshFixture<RoundingTest> fresh;
            for (CG::Intrinsic k : c.kept) {
                // Set directly instead of through flagsFor, which would keep fix and so give the
                // expansion an end.
                fresh.ctx->intrinsicDefaults(k).hasTflImpl = true;
            }
            fresh.callFcn("f", Callee::intrinsic(c.id).inlined(inlined), {fresh.dbl()}, fresh.dbl());
            std::string before = CG::Printer::print(fresh.module);
            CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
            fresh.lower(EntryFlags().plc());
            // An assertion that stops the test is needed here, because the loop over the reports
            // would pass without checking anything if there were none.
            ASSERT_FALSE(recorder.texts().empty());
            // Each report has to name the intrinsic of the original call, even though the cycle
            // runs through the others.
            for (const std::string& text : recorder.texts()) {
                EXPECT_EQ(text, std::string(CG::intrinsicName(c.id)) +
                                    ": lowering did not reach a fixpoint: in configuration 2 fix, ceil and floor expand "
                                    "into each other, and neither fix nor both ceil and floor of double have a "
                                    "target-library implementation");
            }
            // Reporting alone is not enough: no half-expanded body may be left in the module, and
            // no utility function may remain either.
            EXPECT_EQ(CG::Printer::print(fresh.module), before);
            EXPECT_EQ(fresh.utilities->numSymbols(), 0u);
        }
    }
}

// With ceil and floor kept, fix expands in configuration 2 and ends there.
TEST_F(RoundingTest, FixEndsInConfigurationTwoWhereCeilAndFloorAreKept)
{
    // flagsFor(true) would not do, as it keeps fix itself and leaves nothing to expand.
    keepForTargetLibrary({CG::INTRINSIC_CEIL, CG::INTRINSIC_FLOOR});
    CG::Fcn* f = callFcn("f", Callee::intrinsic(CG::INTRINSIC_FIX), {dbl()}, dbl());
    lower(EntryFlags().plc());
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(matches(f, qxtest::roundingSpecialValues(false), false, false, truncRef, "special values"));
}

// The exact and the short form of one signature are different utility functions: the second
// gets the name with "_1".
TEST_F(RoundingTest, TheTwoFormsNeverShareAUtilityFunction)
{
    EntryFlags flags = flagsFor(false);
    // Two callees of one signature: they differ in a rounding mode that floating point ignores.
    CG::Fcn* exact = callFcn("exact", Callee::intrinsic(CG::INTRINSIC_ROUND).strict(true).inlined(false), {dbl()}, dbl());
    // Strictness is left at its default here, which yields the short form. This function is
    // created after the exact one, and the symbol order and the "_1" checked below go with that
    // order.
    CG::Fcn* shortForm = callFcn("shortForm",
                                 Callee::intrinsic(CG::INTRINSIC_ROUND).inlined(false).withModes(OVERFLOW_MODE_WRAP, FXP_ROUND_ZERO),
                                 {dbl()}, dbl());
    lower(flags);
    ASSERT_EQ(verifyAll(), "");
    // Stops the test on a wrong count, since symbol(0) and symbol(1) are read next.
    ASSERT_EQ(utilities->numSymbols(), 2u);
    EXPECT_STREQ(utilities->symbol(0)->name(), "rt_roundd_snf");
    EXPECT_STREQ(utilities->symbol(1)->name(), "rt_roundd_snf_1");
    // The first two inputs tell the forms apart: round gives -0.0 and 0 in the exact form, 0 and 1
    // in the short one. If both calls ended in one function, one of the two checks would fail.
    // -2.5 gives -3 in both.
    for (double u : {-0.0, qxtest::largestBelowHalf(false), -2.5}) {
        EXPECT_TRUE(qxtest::sameFloat(runDouble(exact, {u}), std::round(u))) << u;
        EXPECT_TRUE(qxtest::sameFloat(runDouble(shortForm, {u}), qxtest::shortRound(u, false))) << u;
    }
}

}  // namespace
