// The prelookup lowerer and its utility functions: index and fraction against the definition
// for even, linear and binary search over every option; fixed-point fractions against the
// exact quantised fraction; power-of-two spacings against shift and mask; the previous index;
// the names, comments and argument counts; reuse by name; refused calls; the prelookup and
// lookup-table coders.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PrelookupFixture.hpp"
#include "lookup/cg_rtprelookup.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CallExprBuilder.hpp"

namespace {

using qxtest::IndexFraction;
using qxtest::PrelookupSpec;

// ---- Index and fraction of double and single calls ----

struct NamedSpec {
    std::string name;
    PrelookupSpec spec;
};

// Starts from the default-built PrelookupSpec and lets aSet change just the options under test, so
// a call site names only what differs. An empty std::function, from the default argument or a
// passed {}, is tested before the call, because calling it would throw.
PrelookupSpec spec(uint32_t aSearch, const std::function<void(PrelookupSpec&)>& aSet = {})
{
    PrelookupSpec s;
    s.search = aSearch;
    if (aSet) {
        aSet(s);
    }
    return s;
}

// Builds the option table once per search method: eleven rows shared by the three methods, two
// more for the even search and four more for each of the others, 43 in total. The method prefix
// keeps the names distinct, which googletest needs because floatCaseName makes test names from
// them.
std::vector<NamedSpec> floatSpecs()
{
    std::vector<NamedSpec> specs;
    for (uint32_t search : {0u, 1u, 2u}) {
        std::string m = search == 0 ? "Even" : search == 1 ? "Lin" : "Bin";
        auto add = [&](const std::string& aName, const std::function<void(PrelookupSpec&)>& aSet) {
            specs.push_back({m + aName, spec(search, aSet)});
        };
        add("ClassicClip", {});
        add("Clip", [](PrelookupSpec& s) { s.classic = false; });
        // Linear extrapolation keeps classic indexing on. The same option with classic set to
        // false is one of the calls badPrelookups expects to be refused.
        add("ClassicLinear", [](PrelookupSpec& s) { s.extrap = 1; });
        add("ClassicUnprotected", [](PrelookupSpec& s) { s.oor = false; });
        add("Unprotected", [](PrelookupSpec& s) { s.oor = false, s.classic = false; });
        // Classic indexing has to be switched off together with asking for only the index. With
        // classic still on, the call is refused on "classicIndexing == false", so each index-only
        // row here sets both.
        add("IndexOnly", [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false; });
        add("Nearest", [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false, s.interp = 3; });
        add("Above", [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false, s.interp = 2; });
        add("NearestUnprotected",
            [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false, s.interp = 3, s.oor = false; });
        add("OutputMode", [](PrelookupSpec& s) { s.outputMode = true; });
        add("OutputModeLinear", [](PrelookupSpec& s) { s.outputMode = true, s.extrap = 1; });
        // The extra options depend on the method. The even format belongs to the even search,
        // while a previous index is accepted only by the linear and binary searches; combined with
        // the even search it is refused, as badPrelookups shows.
        if (search == 0) {
            add("EvenFormat", [](PrelookupSpec& s) { s.evenFormat = true; });
            add("EvenFormatOutputMode", [](PrelookupSpec& s) { s.evenFormat = true, s.outputMode = true, s.oor = false; });
        } else {
            add("PrevIndex", [](PrelookupSpec& s) { s.prevIndex = true; });
            add("PrevIndexClip", [](PrelookupSpec& s) { s.prevIndex = true, s.classic = false; });
            add("PrevIndexUnprotected", [](PrelookupSpec& s) { s.prevIndex = true, s.classic = false, s.oor = false; });
            add("PrevIndexLinear", [](PrelookupSpec& s) { s.prevIndex = true, s.extrap = 1; });
        }
    }
    return specs;
}

// One option set in one precision. The flag picks the type of u, the breakpoints and the fraction
// together, so mixed precisions are left to UnmatchedTypesTest.
struct FloatCase {
    NamedSpec spec;
    bool single;
};

// googletest finds this by argument-dependent lookup and uses it to print the parameter in
// messages. Without it a failure would show the raw bytes of the struct.
void PrintTo(const FloatCase& aCase, std::ostream* aOut)
{
    *aOut << aCase.spec.name << (aCase.single ? "/Single" : "/Double");
}

// Every option in double and single; aPrevIndexOnly: those with the previous index.
std::vector<FloatCase> floatCases(bool aPrevIndexOnly)
{
    // The nested loops put the double and single versions of an option side by side: 86 cases when
    // aPrevIndexOnly is false, and 16 when it is true, from four option sets for each of the two
    // searches that accept a previous index.
    std::vector<FloatCase> cases;
    for (const NamedSpec& s : floatSpecs()) {
        for (bool single : {false, true}) {
            if (!aPrevIndexOnly || s.spec.prevIndex) {
                cases.push_back({s, single});
            }
        }
    }
    return cases;
}

// Joins with an underscore where PrintTo uses a slash, since a parameterised test name may hold
// only letters, digits and underscores.
std::string floatCaseName(const ::testing::TestParamInfo<FloatCase>& aInfo)
{
    return aInfo.param.spec.name + (aInfo.param.single ? "_Single" : "_Double");
}

// Lowers one call per test in SetUp; the test bodies then only run the lowered function and
// compare it with the reference. The members are filled from the parameter before lowering, so
// inputs() and expectCase() may be used only after SetUp.
class FloatPrelookupTest : public qxtest::PrelookupTest, public ::testing::WithParamInterface<FloatCase> {
protected:
    // The order matters: the breakpoints are filled first because their count is passed to
    // prelookupFcn, and the function must exist before lower() can rewrite its call. A failed
    // ASSERT here makes googletest skip the test body, so a function that did not lower or verify
    // is not run.
    void SetUp() override
    {
        const FloatCase& c = GetParam();
        s = c.spec.spec;
        single = c.single;
        if (s.search == 0) {
            // Thirteen breakpoints 1, 1.5, ..., 7: every difference and quotient is exact.
            for (int i = 0; i < 13; ++i) {
                bp.push_back(1.0 + 0.5 * i);
            }
        } else {
            // Fourteen unevenly spaced breakpoints, each a multiple of 0.25 and so exact in single
            // as well as double. Gaps such as 1.5 between -7 and -5.5 still give quotients that
            // round, which makes the precision of the division visible.
            bp = {-7, -5.5, -3, -2, -1.25, 0, 0.5, 1, 2.75, 4, 4.5, 8, 10, 13.5};
        }
        CG::Type* ft = single ? sgl() : dbl();
        fcn = prelookupFcn("f", s, ft, ft, bp.size(), integer(32, false), ft);
        lower();
        ASSERT_EQ(verifyAll(), "");
        // A library call left in either module would mean that the lowering stopped halfway, for
        // example with a utility function built but its own inner calls not rewritten. Both
        // modules are therefore checked before anything runs.
        ASSERT_TRUE(remainingCallees(module).empty());
        ASSERT_TRUE(remainingCallees(utilities).empty());
    }

    // (u - l) / (r - l) in the fraction's arithmetic.
    double fractionOf(double aU, double aL, double aR) const
    {
        // In single, both differences and the quotient are rounded to float before widening.
        // Dividing in double and rounding later would not do: a numerator of 0.5 over a gap of 1.5
        // gives one third, whose float and double values differ, and the results are compared
        // closely enough to show it.
        if (single) {
            float num = static_cast<float>(aU) - static_cast<float>(aL);
            float den = static_cast<float>(aR) - static_cast<float>(aL);
            return static_cast<double>(num / den);
        }
        return (aU - aL) / (aR - aL);
    }

    // At, just below and between every breakpoint and beyond both ends, as far as the call's
    // protection reaches: without it u stays at or above the first breakpoint, and below the
    // last one unless the function still tests the upper end.
    std::vector<double> inputs() const
    {
        std::vector<double> us;
        double inf = std::numeric_limits<double>::infinity();
        // Steps to the next lower value in the precision of the call. The double neighbour of a
        // breakpoint would round back to the breakpoint when converted to float, so the single
        // cases would not test the value just below it.
        auto below = [&](double aX) {
            return single ? static_cast<double>(std::nextafter(static_cast<float>(aX), -std::numeric_limits<float>::infinity()))
                          : std::nextafter(aX, -inf);
        };
        for (size_t i = 0; i < bp.size(); ++i) {
            us.push_back(bp[i]);
            us.push_back(below(bp[i]));
            // The last breakpoint has no interval to its right, so the midpoint and the point an
            // eighth of the way in are added only while bp[i + 1] exists.
            if (i + 1 < bp.size()) {
                us.push_back((bp[i] + bp[i + 1]) / 2);
                us.push_back(bp[i] + (bp[i + 1] - bp[i]) / 8);
            }
        }
        us.push_back(bp.front() - 1.5);
        us.push_back(bp.back() + 2.25);
        // True when an input at or above the last breakpoint is allowed. Range protection always
        // allows it. Without protection the even search keeps the upper test for classic indexing,
        // and the binary search copes when it may return the last breakpoint or starts from a
        // previous index; the unprotected linear search does not, so its inputs must stay below
        // the end.
        bool guardsHigh = s.oor || (s.search == 0 ? s.classic : (s.search == 2 && (!s.classic || s.prevIndex)));
        std::vector<double> kept;
        for (double u : us) {
            // Drops the inputs that break the precondition of an unprotected call, for which no
            // result is defined. For the even search with neither protection nor classic indexing,
            // the breakpoints 1 to 7 keep 1 itself but drop the value just below 1, -0.5, 7 and
            // 9.25.
            if ((s.oor || u >= bp.front()) && (guardsHigh || u < bp.back())) {
                kept.push_back(u);
            }
        }
        return kept;
    }

    // Compares one run with the reference built from the same spec and breakpoints. The reference
    // gets the fraction formula as a callback, so the choice of interval and the clipping are
    // shared while the arithmetic follows the precision of the case. aWhere adds context to the
    // message, such as the previous index used.
    void expectCase(const Run& aGot, double aU, const std::string& aWhere)
    {
        IndexFraction want = qxtest::referencePrelookup(
            aU, bp, s, [&](double aX, double aL, double aR) { return fractionOf(aX, aL, aR); });
        EXPECT_EQ(aGot.index, want.index) << aWhere << " u " << aU;
        EXPECT_TRUE(qxtest::sameFloat(aGot.fraction, want.fraction))
            << aWhere << " u " << aU << ": " << aGot.fraction << " != " << want.fraction;
    }

    PrelookupSpec s;
    bool single = false;
    std::vector<double> bp;
    // The calling function that run() executes, not the prelookup function its call was lowered
    // to. Null until SetUp has built it.
    CG::Fcn* fcn = nullptr;
};

TEST_P(FloatPrelookupTest, IndexAndFractionFromTheDefinition)
{
    // Each input runs on its own with a previous index of 0, so no result here depends on the
    // input before it. PreviousIndexTest covers the dependence between runs.
    for (double u : inputs()) {
        expectCase(run(fcn, s, u, bp, 0), u, "");
    }
}

// With the previous index, a moving input gives the results it gives alone, and the stored
// index is the result.
class PreviousIndexTest : public FloatPrelookupTest {};

TEST_P(PreviousIndexTest, FollowsAMovingInput)
{
    std::vector<double> us = inputs();
    std::vector<double> moving;
    for (size_t i = 0; i < us.size(); ++i) {
        moving.push_back(us[(i * 7) % us.size()]);
    }
    // Zero is a valid start for any table with at least one interval. From then on each run starts
    // at the index the run before it stored.
    uint32_t prev = 0;
    for (double u : moving) {
        Run r = run(fcn, s, u, bp, prev);
        expectCase(r, u, "after " + std::to_string(prev));
        // The stored index is checked apart from the result, because it is the starting point of
        // the next run. When classic indexing is off it can be the last breakpoint, 13 here, which
        // has no interval to its right, so the next search has to cope with that start.
        EXPECT_EQ(r.prevOut, r.index) << "u " << u;
        prev = r.prevOut;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, FloatPrelookupTest, ::testing::ValuesIn(floatCases(false)), floatCaseName);
// A separate instantiation of the derived fixture with only the cases that have a previous index.
// The test defined on the base fixture is not inherited, so it does not run a second time here.
INSTANTIATE_TEST_SUITE_P(Options, PreviousIndexTest, ::testing::ValuesIn(floatCases(true)), floatCaseName);


// ---- Fixed-point fractions ----

// num * 2^aFractionBits / den (num >= 0, den > 0) rounded by the mode, saturated to the
// fraction type's largest stored integer.
int64_t quantisedFraction(int64_t aNum, int64_t aDen, int aFractionBits, int aRounding, int64_t aMaxStored)
{
    // The shift happens in 128 bits so that a large numerator cannot overflow before the division.
    // For 1/3 with 15 fraction bits, n is 32768, q is 10922 and rem is 2; rounding down keeps
    // 10922, while nearest sees 2 * 2 >= 3 and gives 10923.
    __int128 n = static_cast<__int128>(aNum) << aFractionBits;
    __int128 q = n / aDen;
    __int128 rem = n % aDen;
    bool up = false;
    switch (aRounding) {
    case 1:  // nearest, ties up
    case 5:  // round, ties away from zero (up for these positive values)
        up = 2 * rem >= aDen;
        break;
    case 2:
        up = rem != 0;
        break;
    case 6:
        // Ties go to the even quotient. With 3 fraction bits 1/16 becomes 8/16, so q is 0 with a
        // tie and stays 0, while 3/16 becomes 24/16, so q is 1 with a tie and rises to 2. Modes 1
        // and 5 would round both up.
        up = 2 * rem > aDen || (2 * rem == aDen && (q & 1) != 0);
        break;
    default:  // zero, floor and simplest (toward zero for a quotient): down
        break;
    }
    if (up) {
        ++q;
    }
    // The limit must come after the rounding, which can itself pass the largest value. In an
    // unsigned 8-bit type with 8 fraction bits, 499/500 gives 255 with a remainder; rounding up
    // makes 256, which is cut to 255.
    return static_cast<int64_t>(std::min<__int128>(q, aMaxStored));
}

// One search method, fraction format and rounding mode. The rounding number is passed to the spec
// under test and to quantisedFraction alike, so both must read it the same way.
struct FixptCase {
    std::string name;
    uint32_t search;
    bool isSigned;
    unsigned wordLength;
    int fractionBits;
    int rounding;
};

void PrintTo(const FixptCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

std::vector<FixptCase> fixptCases()
{
    struct Format {
        const char* name;
        bool isSigned;
        unsigned wl;
        int fl;
    };
    // The formats differ in whether they can hold 1. u16En15, s16En14 and s32En30 can; u8En8 and
    // u16En16 stop one step short at 255/256 and 65535/65536, so in these the end of the last
    // interval saturates.
    const Format formats[] = {{"u16En15", false, 16, 15}, {"s16En14", true, 16, 14}, {"u8En8", false, 8, 8},
                              {"u16En16", false, 16, 16}, {"s32En30", true, 32, 30}};
    // The position in this array is the rounding number, so the order must match the cases of
    // quantisedFraction. A swapped pair would leave the tests running but put the wrong mode in
    // their names.
    const char* modes[] = {"Zero", "Nearest", "Ceil", "Floor", "Simplest", "Round", "Convergent"};
    std::vector<FixptCase> cases;
    for (uint32_t search : {0u, 1u, 2u}) {
        for (const Format& f : formats) {
            for (int r = 0; r < 7; ++r) {
                // The name joins method, format and mode, which makes each of the 105 combinations
                // (3 * 5 * 7) unique.
                std::string m = search == 0 ? "Even" : search == 1 ? "Lin" : "Bin";
                cases.push_back({m + "_" + f.name + "_" + modes[r], search, f.isSigned, f.wl, f.fl, r});
            }
        }
    }
    return cases;
}

class FixptFractionTest : public qxtest::PrelookupTest, public ::testing::WithParamInterface<FixptCase> {};

// int16 u and breakpoints: every input from below the first breakpoint to above the last; the
// fraction's stored integer is the exact quotient quantised by the call's rounding mode.
TEST_P(FixptFractionTest, ExactQuantisedFraction)
{
    const FixptCase& c = GetParam();
    PrelookupSpec s = spec(c.search, [&](PrelookupSpec& p) { p.rounding = c.rounding; });
    std::vector<double> bp;
    if (c.search == 0) {
        for (int i = 0; i < 13; ++i) {
            // The breakpoints run from -40 to -4 in steps of 3. The spacing is not a power of two,
            // so an input inside an interval has the fraction 1/3 or 2/3, which no binary format
            // holds exactly, and the rounding modes give different results.
            bp.push_back(-40 + 3 * i);
        }
    } else {
        // The gaps range from 1, between 7000 and 7001, to 1999, between 7001 and 9000. In a gap
        // of 1 an integer input can only sit on the left breakpoint, so its fraction is 0; the
        // wide gaps give quotients of many bits.
        bp = {-300, -120, -7, 0, 5, 64, 100, 999, 1000, 1500, 3001, 7000, 7001, 9000};
    }
    CG::Type* fracT = fix(c.isSigned, c.wordLength, c.fractionBits);
    CG::Fcn* f = prelookupFcn("f", s, integer(16), integer(16), bp.size(), integer(32, false), fracT);
    lower();
    ASSERT_EQ(verifyAll(), "");
    // The shifts are done in 64 bits because the word length goes up to 32, where shifting an int
    // would overflow. A signed 16-bit type gives 32767 and an unsigned one 65535.
    int64_t maxStored = c.isSigned ? (int64_t(1) << (c.wordLength - 1)) - 1 : (int64_t(1) << c.wordLength) - 1;
    // The stored integer of 1, or the nearest value the type can hold: 32768 for u16En15, but
    // 65535 for u16En16, whose exact 1 would be 65536.
    int64_t one = std::min<int64_t>(int64_t(1) << c.fractionBits, maxStored);
    int failures = 0;
    int64_t first = static_cast<int64_t>(bp.front()) - 3;
    int64_t last = static_cast<int64_t>(bp.back()) + 3;
    // The even range has only 43 inputs and is walked one by one. The range of the other searches,
    // -303 to 9003, is sampled at every seventh integer, which is 1330 runs per case. Both loops
    // stop after five mismatches so that a broken mode does not flood the log.
    int64_t step = c.search == 0 ? 1 : 7;
    for (int64_t u = first; u <= last && failures < 5; u += step) {
        // Only the index is taken from the reference here. The callback returns 0 because the
        // expected fraction is worked out below in integers, with no floating-point rounding
        // involved.
        IndexFraction want = qxtest::referencePrelookup(static_cast<double>(u), bp, s,
                                                        [](double, double, double) { return 0.0; });
        // An input below the first breakpoint keeps this 0: clipping holds the fraction at the
        // start of the first interval.
        int64_t wantStored = 0;
        // The upper end has to be handled before the division. With classic indexing the reference
        // index stays on the last interval, so for an input above the end u - l would be larger
        // than r - l and the quotient larger than 1 instead of being clipped.
        if (u >= static_cast<int64_t>(bp.back())) {
            wantStored = one;  // classic indexing, clip: the last interval's end
        } else if (u >= static_cast<int64_t>(bp.front())) {
            int64_t l = static_cast<int64_t>(bp[want.index]);
            int64_t r = static_cast<int64_t>(bp[want.index + 1]);
            wantStored = quantisedFraction(u - l, r - l, c.fractionBits, c.rounding, maxStored);
        }
        Run got = run(f, s, static_cast<double>(u), bp);
        if (got.index != want.index || got.fractionStored != wantStored) {
            ++failures;
            ADD_FAILURE() << "u " << u << ": (" << got.index << ", " << got.fractionStored << ") != (" << want.index
                          << ", " << wantStored << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FixptFractionTest, ::testing::ValuesIn(fixptCases()),
                         [](const ::testing::TestParamInfo<FixptCase>& aInfo) { return aInfo.param.name; });

// u in quarters (s16En2) with int16 breakpoints: the types do not match, so u and the
// breakpoints meet in the subtraction and comparison types. The fraction is exact, quantised
// down, for every quarter of the range.
class UnmatchedTypesTest : public qxtest::PrelookupTest {};

TEST_F(UnmatchedTypesTest, FixedPointQuarterInputIntegerBreakpoints)
{
    struct Row {
        const char* name;
        PrelookupSpec spec;
        std::vector<double> bp;
    };
    // Two even tables are needed, because the power-of-two row must have breakpoints that really
    // lie 4 apart to agree with log2 = 2, while the plain even row uses a spacing of 3 with
    // inexact quotients.
    std::vector<double> even3;
    std::vector<double> even4;
    for (int i = 0; i < 13; ++i) {
        even3.push_back(-40 + 3 * i);
        even4.push_back(-40 + 4 * i);
    }
    // u is stored in quarters in a signed 16-bit type, so each table must stay small when
    // multiplied by 4. The largest input tried is 7003, stored as 28012; a breakpoint of 9000
    // would need 36000, which does not fit.
    const std::vector<Row> rows = {
        {"linear", spec(1), {-300, -120, -7, 0, 5, 64, 100, 999, 1000, 1500, 3001, 7000, 7001}},
        {"binary", spec(2, [](PrelookupSpec& p) { p.classic = false; }), {-300, -120, -7, 0, 5, 64, 100, 999, 1000}},
        {"even", spec(0), even3},
        {"even, power of two", spec(0, [](PrelookupSpec& p) { p.pow2 = true, p.log2 = 2; }), even4},
    };
    for (const Row& r : rows) {
        // Each row gets its own fixture, so functions and utilities lowered for one row cannot be
        // found or reused by the next, even though each caller is named "f".
        qxtest::FreshFixture<qxtest::PrelookupTest> t;
        CG::Fcn* f = t.prelookupFcn("f", r.spec, t.fix(true, 16, 2), t.integer(16), r.bp.size(), t.integer(32, false),
                                    t.fix(false, 16, 15));
        t.lower();
        ASSERT_EQ(t.verifyAll(), "") << r.name;
        const std::vector<double>& bp = r.bp;
        int failures = 0;
        int64_t last = static_cast<int64_t>(bp.back()) * 4 + 8;
        // q is the stored integer of u, from two whole units below the first breakpoint to two
        // above the last. The step of 3 has no common factor with 4, so the inputs still take
        // turns through the four quarter positions.
        for (int64_t q = static_cast<int64_t>(bp.front()) * 4 - 8; q <= last && failures < 5; q += 3) {
            double u = q / 4.0;
            IndexFraction want = qxtest::referencePrelookup(u, bp, r.spec, [](double, double, double) { return 0.0; });
            int64_t wantStored = 0;
            if (u >= bp.back()) {
                // 32768 is 1 in a type with 15 fraction bits: classic indexing ends on the last
                // interval with fraction 1, whereas the binary row without it returns the last
                // breakpoint itself with fraction 0.
                wantStored = r.spec.classic ? 32768 : 0;
            } else if (u >= bp.front()) {
                int64_t l = static_cast<int64_t>(bp[want.index]);
                int64_t rr = static_cast<int64_t>(bp[want.index + 1]);
                // Both differences are counted in quarters, so the factor 4 cancels and the
                // quotient stays exact. In the row with spacing 3, u = -39.75 has q = -159, which
                // gives 1/12 and 32768/12 = 2730 rounded down. The last two arguments are mode 3,
                // floor, and the largest unsigned 16-bit value.
                wantStored = quantisedFraction(q - 4 * l, 4 * (rr - l), 15, 3, 65535);
            }
            Run got = t.run(f, r.spec, u, bp);
            if (got.index != want.index || got.fractionStored != wantStored) {
                ++failures;
                ADD_FAILURE() << r.name << ": u " << u << ": (" << got.index << ", " << got.fractionStored
                              << ") != (" << want.index << ", " << wantStored << ")";
            }
        }
    }
}

// Double u with single breakpoints: u is compared and searched as a double, so an input that
// rounds to a breakpoint in single keeps its interval; the fraction's numerator is a double.
TEST_F(UnmatchedTypesTest, DoubleInputSingleBreakpoints)
{
    // The distance between 1 and the next single value above it. The breakpoints 1 and 1 + e23 are
    // therefore neighbours in single, with no single value between them but many doubles.
    const double e23 = std::ldexp(1.0, -23);
    std::vector<double> bp = {0, 1, 1 + e23, 2, 3.5, 10};
    for (PrelookupSpec s : {spec(1), spec(2), spec(2, [](PrelookupSpec& p) { p.classic = false, p.prevIndex = true; })}) {
        qxtest::FreshFixture<qxtest::PrelookupTest> t;
        CG::Fcn* f = t.prelookupFcn("f", s, t.dbl(), t.sgl(), bp.size(), t.integer(32, false), t.dbl());
        t.lower();
        ASSERT_EQ(t.verifyAll(), "");
        // The input 1 + 3 * 2^-25 lies three quarters of the way from 1 to 1 + e23. Converted to
        // single it would round up to that breakpoint and give index 2 with fraction 0; searched
        // as a double it must give index 1 with fraction 0.75.
        for (double u : {-1.0, 0.0, 0.5, 1.0, 1 + 3 * std::ldexp(1.0, -25), 1 + e23, 1.5, 2.0, 9.99, 10.0, 11.0}) {
            // The numerator is taken in double because u is a double, while the denominator is the
            // difference of two singles, widened only afterwards. The callback follows the same
            // order so that the fractions can be compared for equality.
            IndexFraction want = qxtest::referencePrelookup(u, bp, s, [](double x, double l, double r) {
                return (x - l) / static_cast<double>(static_cast<float>(r) - static_cast<float>(l));
            });
            Run got = t.run(f, s, u, bp);
            EXPECT_EQ(got.index, want.index) << "u " << u;
            EXPECT_EQ(got.fraction, want.fraction) << "u " << u;
        }
    }
}

// ---- Power-of-two spacing ----

struct Pow2Case {
    // Describes a table of thirteen breakpoints by its start and the exponent of its spacing.
    // Range protection and classic indexing vary as well, because together they decide both the
    // inputs that may be tried and the parameters of the lowered function.
    std::string name;
    unsigned wordLength;
    bool isSigned;
    double bp0;
    uint32_t log2;
    bool oor;
    bool classic;
};

void PrintTo(const Pow2Case& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class Pow2SpacingTest : public qxtest::PrelookupTest, public ::testing::WithParamInterface<Pow2Case> {};

// Integer u and breakpoints bp0 + i * 2^log2: index (u - bp0) >> log2 and fraction
// ((u - bp0) & (2^log2 - 1)) / 2^log2 (u16En15), at every input of the range.
TEST_P(Pow2SpacingTest, ShiftAndMask)
{
    const Pow2Case& c = GetParam();
    PrelookupSpec s = spec(0, [&](PrelookupSpec& p) {
        p.pow2 = true, p.log2 = c.log2, p.oor = c.oor, p.classic = c.classic;
    });
    std::vector<double> bp;
    for (int i = 0; i < 13; ++i) {
        // The spacing is built from the same log2 that goes into the spec. The two have to agree,
        // since the lowered function is not given the spacing and relies on the exponent alone.
        bp.push_back(c.bp0 + std::ldexp(1.0, static_cast<int>(c.log2)) * i);
    }
    CG::Type* ut = integer(c.wordLength, c.isSigned);
    CG::Fcn* f = prelookupFcn("f", s, ut, ut, bp.size(), integer(32, false), fix(false, 16, 15));
    lower();
    ASSERT_EQ(verifyAll(), "");
    CG::Fcn* plook = calledFcn(f);
    ASSERT_NE(plook, nullptr);
    // The spacing is not passed: it is 2^log2.
    EXPECT_EQ(plook->inputVar(2)->name(), std::string(c.oor || c.classic ? "maxIndex" : "fraction"));
    int64_t max = 12;
    // Without range protection the inputs start at the first breakpoint. At the upper end classic
    // indexing is enough to allow five values beyond the last breakpoint; with neither option the
    // inputs stop one below it.
    int64_t lo = c.oor ? static_cast<int64_t>(bp.front()) - 5 : static_cast<int64_t>(bp.front());
    int64_t hi = c.oor || c.classic ? static_cast<int64_t>(bp.back()) + 5 : static_cast<int64_t>(bp.back()) - 1;
    int failures = 0;
    for (int64_t u = lo; u <= hi && failures < 5; ++u) {
        int64_t d = u - static_cast<int64_t>(c.bp0);
        // For a spacing of 8 from -40, u = -27 gives d = 13, so the index is 13 >> 3 = 1 and the
        // fraction (13 & 7) / 8 = 0.625. A negative d is clipped to index 0 and fraction 0 before
        // any shift or mask is applied.
        int64_t wantIndex = d < 0 ? 0 : d >> c.log2;
        double wantFraction = d < 0 ? 0.0 : std::ldexp(static_cast<double>(d & ((int64_t(1) << c.log2) - 1)), -static_cast<int>(c.log2));
        // From the last breakpoint on, shift and mask no longer describe the result. Classic
        // indexing gives the last interval, 11, with fraction 1; otherwise it is breakpoint 12
        // with fraction 0.
        if (d >= 0 && wantIndex >= max) {
            wantIndex = c.classic ? max - 1 : max;
            wantFraction = c.classic ? 1.0 : 0.0;
        }
        Run got = run(f, s, static_cast<double>(u), bp);
        // Exact comparison is possible because the spacings go up to 2^6 while the fraction type
        // has 15 fraction bits, so each expected fraction can be stored without rounding.
        if (got.index != wantIndex || got.fraction != wantFraction) {
            ++failures;
            ADD_FAILURE() << "u " << u << ": (" << got.index << ", " << got.fraction << ") != (" << wantIndex << ", "
                          << wantFraction << ")";
        }
    }
}

// The exponent 0 row has a mask of 0, so its fraction is 0 until the upper end is reached. The
// unsigned 8-bit row starts at 16, which leaves room for the five inputs below the first
// breakpoint without going under 0.
INSTANTIATE_TEST_SUITE_P(
    Spacings, Pow2SpacingTest,
    ::testing::Values(Pow2Case{"Int16By8", 16, true, -40, 3, true, true},
                      Pow2Case{"Int16By8Clip", 16, true, -40, 3, true, false},
                      Pow2Case{"Int16By8Unprotected", 16, true, -40, 3, false, false},
                      Pow2Case{"Int16By8ClassicUnprotected", 16, true, -40, 3, false, true},
                      Pow2Case{"Int16By1", 16, true, 100, 0, true, true},
                      Pow2Case{"Uint8By4", 8, false, 16, 2, true, true},
                      Pow2Case{"Int32By64", 32, true, -1000, 6, true, false}),
    [](const ::testing::TestParamInfo<Pow2Case>& aInfo) { return aInfo.param.name; });


// ---- Names, comments, parameters and arguments ----

using Types = qxtest::PrelookupTest::Types;
using Search = qxtest::IndexSearchTest;

struct NameCase {
    std::string name;
    PrelookupSpec spec;
    Types types;
    std::string expected;
};

void PrintTo(const NameCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// The name is more than a label: lowered functions are reused by name, so an option that changes
// the body but not the name needs a suffix to stay apart, as ReuseByNameAndOutputMode shows.
class PrelookupNameTest : public qxtest::PrelookupTest, public ::testing::WithParamInterface<NameCase> {};

// One row per piece of the name.
TEST_P(PrelookupNameTest, NamesTheFunctionByItsOptions)
{
    const NameCase& c = GetParam();
    CG::Fcn* f = prelookupFcn("f", c.spec, c.types, 13);
    lower();
    ASSERT_EQ(verifyAll(), "");
    CG::Fcn* plook = calledFcn(f);
    ASSERT_NE(plook, nullptr);
    EXPECT_EQ(std::string(plook->name()), c.expected);
}


// Each row changes one option, or the smallest valid group, against the first rows, so a wrong
// name points at the piece that caused it. Options that need a partner show both letters: index
// only comes with classic indexing off and gives "ka", where classic off alone gives "a". The
// power-of-two row carries its log2, 3, behind the search method.
INSTANTIATE_TEST_SUITE_P(
    Pieces, PrelookupNameTest,
    ::testing::Values(
        // Double u and breakpoints, uint32 index and double fraction: no type block.
        NameCase{"Binary", spec(2), Types::DOUBLE, "plook_binc"},
        NameCase{"Linear", spec(1), Types::DOUBLE, "plook_linc"},
        NameCase{"Even", spec(0), Types::DOUBLE, "plook_evenc"},
        NameCase{"LinearExtrapolation", spec(2, [](PrelookupSpec& s) { s.extrap = 1; }), Types::DOUBLE, "plook_binx"},
        NameCase{"Unprotected", spec(2, [](PrelookupSpec& s) { s.oor = false; }), Types::DOUBLE, "plook_bing"},
        NameCase{"LastBreakpoint", spec(2, [](PrelookupSpec& s) { s.classic = false; }), Types::DOUBLE, "plook_binca"},
        NameCase{"PrevIndex", spec(2, [](PrelookupSpec& s) { s.prevIndex = true; }), Types::DOUBLE, "plook_bincp"},
        // Only the index: the fraction name is empty, so the type block stays.
        NameCase{"IndexOnly", spec(2, [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false; }), Types::DOUBLE,
                 "plook_u32d_bincka"},
        NameCase{"Nearest", spec(2, [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false, s.interp = 3; }),
                 Types::DOUBLE, "plook_u32d_binckan"},
        NameCase{"Above", spec(2, [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false, s.interp = 2; }),
                 Types::DOUBLE, "plook_u32d_binckav"},
        NameCase{"IndexType", spec(2), Types::INDEX16, "plook_u16dd_binc"},
        NameCase{"DoubleInputSingleBreakpoints", spec(2), Types::MIXED, "plook_u32dfd_binc"},
        // Fixed-point fraction: the rounding mode.
        NameCase{"FixedPointFraction", spec(2), Types::INT16, "plook_u32s16u16En15_binc_floor"},
        NameCase{"Rounding", spec(2, [](PrelookupSpec& s) { s.rounding = 1; }), Types::INT16,
                 "plook_u32s16u16En15_binc_near"},
        NameCase{"UnprotectedFixedPoint", spec(2, [](PrelookupSpec& s) { s.oor = false; }), Types::INT16,
                 "plook_u32s16u16En15_bin_gfloor"},
        NameCase{"IndexOnlyFixedPoint", spec(2, [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false; }),
                 Types::INT16, "plook_u32s16_bincka"},
        NameCase{"Power2", spec(0, [](PrelookupSpec& s) { s.pow2 = true, s.log2 = 3; }), Types::INT16,
                 "plook_u32s16u16En15_even3c_floor"}),
    [](const ::testing::TestParamInfo<NameCase>& aInfo) { return aInfo.param.name; });

// Splits at line feeds and drops them. Text after the last line feed would not appear in the
// result, so the check at the end reports it instead of letting the comparison pass without it.
std::vector<std::string> lines(const std::string& aText)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl = aText.find('\n'); nl != std::string::npos; nl = aText.find('\n', start)) {
        out.push_back(aText.substr(start, nl - start));
        start = nl + 1;
    }
    EXPECT_EQ(start, aText.size()) << "every line ends in a line feed";
    return out;
}

class PrelookupShapeTest : public qxtest::PrelookupTest {};

TEST_F(PrelookupShapeTest, DescriptionCommentLineByLine)
{
    struct Row {
        PrelookupSpec spec;
        Types types;
        std::vector<std::string> lines;
    };
    // The rows also fix which lines are absent. The extrapolation line is missing from the
    // unprotected index-only row but present in the protected one, the interpolation line appears
    // only in the nearest and above rows, and the rounding line only where the fraction is
    // fixed-point.
    const std::vector<Row> rows = {
        {spec(2, [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false, s.interp = 3, s.oor = false; }),
         Types::DOUBLE,
         {"Prelookup - Index only", "   Index Search method: 'binary'", "   Interpolation method: 'Use nearest'",
          "   Use previous index: 'off'", "   Use last breakpoint for index at or above upper limit: 'on'",
          "   Remove protection against out-of-range input in generated code: 'on'"}},
        {spec(1, [](PrelookupSpec& s) { s.prevIndex = true, s.rounding = 6; }),
         Types::INT16,
         {"Prelookup - Index and Fraction", "   Index Search method: 'linear'", "   Extrapolation method: 'Clip'",
          "   Use previous index: 'on'", "   Use last breakpoint for index at or above upper limit: 'off'",
          "   Remove protection against out-of-range input in generated code: 'off'", "   Rounding mode: 'Convergent'"}},
        {spec(0, [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false, s.interp = 2; }),
         Types::DOUBLE,
         {"Prelookup - Index only", "   Index Search method: 'even'", "   Interpolation method: 'Use above'",
          "   Extrapolation method: 'Clip'", "   Use previous index: 'off'",
          "   Use last breakpoint for index at or above upper limit: 'on'",
          "   Remove protection against out-of-range input in generated code: 'off'"}},
        {spec(1, [](PrelookupSpec& s) { s.extrap = 1; }),
         Types::DOUBLE,
         {"Prelookup - Index and Fraction", "   Index Search method: 'linear'", "   Extrapolation method: 'Linear'",
          "   Use previous index: 'off'", "   Use last breakpoint for index at or above upper limit: 'off'",
          "   Remove protection against out-of-range input in generated code: 'off'"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        qxtest::FreshFixture<qxtest::PrelookupTest> t;
        CG::Fcn* f = t.prelookupFcn("f", rows[i].spec, rows[i].types);
        t.lower();
        CG::Fcn* plook = calledFcn(f);
        ASSERT_NE(plook, nullptr) << "row " << i;
        // The description is expected to be the first comment of the lowered function. The list is
        // checked for being empty first, because front() on an empty vector is undefined.
        std::vector<std::string> texts = Search::comments(plook);
        ASSERT_FALSE(texts.empty()) << "row " << i;
        EXPECT_EQ(lines(texts.front()), rows[i].lines) << "row " << i;
    }
}

// The call's arguments and the function's parameters follow the options; functions that run
// without range protection carry object flag 128.
TEST_F(PrelookupShapeTest, ParametersArgumentsAndLocals)
{
    struct Row {
        const char* name;
        PrelookupSpec spec;
        Types types;
        // In declaration order, ending with the result "bpIndex". The fraction and the previous
        // index are listed among the parameters, since the call passes them as arguments.
        std::vector<std::string> parameters;
        // Missing protection alone does not set the flag. An unprotected binary search that may
        // return the last breakpoint, or that starts from a previous index, is expected without
        // it; the even, linear and plain classic binary searches have it when unprotected.
        bool flag128;
        std::vector<std::string> locals;
    };
    const std::vector<Row> rows = {
        {"power of two, linear interpolation: no spacing",
         spec(0, [](PrelookupSpec& s) { s.pow2 = true, s.log2 = 2; }), Types::INT16,
         {"u", "bp0", "maxIndex", "fraction", "bpIndex"}, false,
         {"uAdjust", "fbpIndex", "lessThanBpnVar", "lessThanBp0"}},
        {"power of two, nearest: the spacing too",
         spec(0, [](PrelookupSpec& s) { s.pow2 = true, s.log2 = 2, s.indexOnly = true, s.classic = false, s.interp = 3; }),
         Types::INT16, {"u", "bp0", "bpSpace", "maxIndex", "bpIndex"}, false,
         {"uAdjust", "fbpIndex", "lessThanBpnVar", "lessThanBp0"}},
        {"even, neither range protection nor classic indexing: no maximum index",
         spec(0, [](PrelookupSpec& s) { s.oor = false, s.classic = false; }), Types::DOUBLE,
         {"u", "bp0", "bpSpace", "fraction", "bpIndex"}, true, {"uAdjust", "fbpIndex", "invSpc"}},
        {"even, classic indexing only: the upper test", spec(0, [](PrelookupSpec& s) { s.oor = false; }), Types::DOUBLE,
         {"u", "bp0", "bpSpace", "maxIndex", "fraction", "bpIndex"}, true,
         {"uAdjust", "fbpIndex", "invSpc", "lessThanBpnVar"}},
        {"index only: no fraction", spec(2, [](PrelookupSpec& s) { s.indexOnly = true, s.classic = false; }),
         Types::DOUBLE, {"u", "bp", "maxIndex", "bpIndex"}, false,
         {"uCast", "bp0", "lessThanBp0", "lessThanBpn", "startIndex"}},
        {"previous index", spec(1, [](PrelookupSpec& s) { s.prevIndex = true; }), Types::INT16,
         {"u", "bp", "maxIndex", "fraction", "prevIndex", "bpIndex"}, false,
         {"uCast", "bp0", "lessThanBp0", "lessThanBpn", "startIndex", "bpLeftVar"}},
        {"unprotected linear search", spec(1, [](PrelookupSpec& s) { s.oor = false; }), Types::DOUBLE,
         {"u", "bp", "maxIndex", "fraction", "bpIndex"}, true,
         {"uCast", "bp0", "lessThanBp0", "lessThanBpn", "startIndex", "bpLeftVar"}},
        {"unprotected binary search to the last breakpoint", spec(2, [](PrelookupSpec& s) { s.oor = false, s.classic = false; }),
         Types::DOUBLE, {"u", "bp", "maxIndex", "fraction", "bpIndex"}, false,
         {"uCast", "bp0", "lessThanBp0", "lessThanBpn", "startIndex", "bpLeftVar"}},
        {"unprotected classic binary search", spec(2, [](PrelookupSpec& s) { s.oor = false; }), Types::DOUBLE,
         {"u", "bp", "maxIndex", "fraction", "bpIndex"}, true,
         {"uCast", "bp0", "lessThanBp0", "lessThanBpn", "startIndex", "bpLeftVar"}},
        {"unprotected classic binary search from the previous index",
         spec(2, [](PrelookupSpec& s) { s.oor = false, s.prevIndex = true; }), Types::DOUBLE,
         {"u", "bp", "maxIndex", "fraction", "prevIndex", "bpIndex"}, false,
         {"uCast", "bp0", "lessThanBp0", "lessThanBpn", "startIndex", "bpLeftVar"}},
    };
    for (const Row& r : rows) {
        qxtest::FreshFixture<qxtest::PrelookupTest> t;
        CG::Fcn* f = t.prelookupFcn("f", r.spec, r.types);
        t.lower();
        ASSERT_EQ(t.verifyAll(), "") << r.name;
        CG::AbstractCallExpr* call = onlyCall(f);
        ASSERT_NE(call, nullptr) << r.name;
        CG::Fcn* plook = call->calleeFcn();
        EXPECT_EQ(Search::parameterNames(plook), r.parameters) << r.name;
        // One less than the parameter list, because "bpIndex" is the value the call returns and is
        // not passed as an argument.
        EXPECT_EQ(call->numInputs(), r.parameters.size() - 1) << r.name;
        EXPECT_EQ((plook->getFlags() & 128) != 0, r.flag128) << r.name;
        EXPECT_EQ(Search::localNames(plook), r.locals) << r.name;
    }
}

// Calls that build different bodies never share a function; calls that build the same one do.
TEST_F(PrelookupShapeTest, ReuseByNameAndOutputMode)
{
    PrelookupSpec plain = spec(1);
    PrelookupSpec outputMode = spec(1, [](PrelookupSpec& s) { s.outputMode = true; });
    // The two kinds of call alternate on purpose for the lookup by name. By the time f3 and f4 are
    // lowered both functions exist, so f3 has to find the plain one and f4 has to get past it to
    // the one with the suffix.
    CG::Fcn* f1 = prelookupFcn("f1", plain, Types::DOUBLE);
    CG::Fcn* f2 = prelookupFcn("f2", outputMode, Types::DOUBLE);
    CG::Fcn* f3 = prelookupFcn("f3", plain, Types::DOUBLE);
    CG::Fcn* f4 = prelookupFcn("f4", outputMode, Types::DOUBLE);
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(std::string(calledFcn(f1)->name()), "plook_linc");
    // The output mode is not part of the name, so the second body asks for a name that is already
    // taken and gets "_1". Sharing the first function here would run the wrong body.
    EXPECT_EQ(std::string(calledFcn(f2)->name()), "plook_linc_1");
    EXPECT_EQ(calledFcn(f3), calledFcn(f1));
    EXPECT_EQ(calledFcn(f4), calledFcn(f2));
}

// A maximum index given as a size constant is passed as a uint32 constant.
TEST_F(PrelookupShapeTest, ConstantMaximumIndex)
{
    PrelookupSpec s = spec(2, [](PrelookupSpec& p) { p.constMaxIndex = true; });
    std::vector<double> bp = {0, 1, 2, 4, 8};
    CG::Fcn* f = prelookupFcn("f", s, Types::DOUBLE, bp.size());
    lower();
    ASSERT_EQ(verifyAll(), "");
    CG::AbstractCallExpr* call = onlyCall(f);
    ASSERT_NE(call, nullptr);
    // Argument 2 is the maximum index, after u and the breakpoints. Looking at the argument itself
    // matters because the run below would give the same result with a variable holding 4.
    EXPECT_TRUE(CG::ConstExpr::isa(call->input(2)));
    Run r = run(f, s, 5, bp);
    // 5 lies between the breakpoints 4 and 8, so the index is 3 and the fraction (5 - 4) / (8 - 4)
    // = 0.25.
    EXPECT_EQ(r.index, 3u);
    EXPECT_EQ(r.fraction, 0.25);
}

// ---- The previous index of one dimension of an n-D lookup ----

struct PrevIndexChoice {
    const char* name;
    bool inlined;
    bool multiple;
    bool loopVar;
    bool scalarInput;
    size_t length;     // elements of the previous-index variable (0: a scalar)
    size_t position;   // the element the call uses
    bool viaPointer;   // the lookup's vector is reached through a pointer
};

class PrevIndexChoiceTest : public qxtest::PrelookupTest {
public:
    // f(u, bp, maxIndex, prevIn) -> (index, fraction, prevOut): the previous-index variable
    // holds prevIn at the chosen position and 77 elsewhere; prevOut is that position after the
    // call, and the sum of the other elements is checked through the fraction's neighbour.
    CG::Fcn* choiceFcn(const PrevIndexChoice& c, const PrelookupSpec& aSpec, size_t aNumBp)
    {
        CG::Type* uint32 = integer(32, false);
        CG::Fcn* fcn = CG::FcnBuilder(module, "f", ctx->pool())
                           .addInput("u", dbl())
                           .addInput("bp", t().vectorType(dbl(), aNumBp))
                           .addInput("maxIndex", uint32)
                           .addInput("prevIn", uint32)
                           .addOutput("index", uint32)
                           .addOutput("fraction", dbl())
                           .addOutput("prevOut", uint32)
                           .addOutput("others", uint32)
                           .create();
        auto f = facade(fcn);
        // A length of 0 stands for a plain scalar, not an empty vector. The code below tests for
        // it wherever an element is read or written.
        CG::Type* vecT = c.length == 0 ? uint32 : t().vectorType(uint32, c.length);
        CG::Var* vec = f->localV(vecT, "prevIndices");
        auto element = [&](size_t i) {
            return c.length == 0 ? f->varE(vec) : f->matrixElementRefE(f->varE(vec), f->uint32E(static_cast<uint32_t>(i)));
        };
        // The loop runs at least once, so a scalar is set as well: i is 0, which is its position,
        // and it receives prevIn. In a vector the other elements get 77, a value that is not a
        // valid index for the seven breakpoints, so a read of the wrong element is likely to show.
        for (size_t i = 0; i < std::max<size_t>(c.length, 1); ++i) {
            f->insertRegionAtEnd(f->basicBlockR(
                f->assignS(element(i), i == c.position ? f->derefE(fcn->inputVar(3)) : f->uint32E(77))));
        }
        CG::Var* target = vec;
        // Here the record names a pointer to the vector instead of the vector. The elements are
        // still set and read back through the vector itself, so a write through the pointer has to
        // arrive there.
        if (c.viaPointer) {
            target = f->localV(t().pointerType(vecT), "prevIndexPointer");
            f->insertRegionAtEnd(f->basicBlockR(f->assignS(target, f->varE(vec))));
        }
        CG::Var* loop = nullptr;
        if (c.loopVar) {
            // With one previous index per element, the loop index is the position itself.
            // Otherwise it is 2, and with two dimensions and Idx 1 the element is 2 * 2 + 1 = 5,
            // the position given in the matching row.
            loop = f->localV(uint32, "loopIdx");
            // With two dimensions the position is loopIdx * 2 + Idx (one set) or loopIdx.
            f->insertRegionAtEnd(f->basicBlockR(f->assignS(loop, f->uint32E(c.multiple ? uint32_t(c.position) : 2u))));
        }
        CG::AlgorithmFcnInfo info = record(aSpec, fcn->inputVar(2), nullptr);
        // A copy of the record's entries: one value is changed in place, the lookup's own keys are
        // appended, and setInternals stores the finished list. This has to be complete before the
        // call is built from the record.
        std::vector<CG::AlgorithmInternals> entries = info.internals().entries();
        for (auto& e : entries) {
            if (std::string(e.key) == "PreLookupBlock") {
                e.value = int32_t(0);
            }
        }
        entries.push_back({"MultiplePrevIndices", int32_t(c.multiple)});
        // The two similar keys swap roles. With one previous index per element this one holds the
        // variable and PrevIndexUtilVar holds the vector; without it this one is null and
        // PrevIndexUtilVar holds the variable or the pointer.
        entries.push_back({"PrevIndexUtilVars", c.multiple ? target : nullptr});
        entries.push_back({"LoopUtilVar", loop});
        entries.push_back({"PrevIndexUtilVar", c.multiple ? vec : target});
        // The index of the dimension within its set: 0 when each element has its own previous
        // index, 1 when a loop index chooses the set, and otherwise the position directly.
        entries.push_back({"Idx", int32_t(c.multiple ? 0 : (c.loopVar ? 1 : int32_t(c.position)))});
        entries.push_back({"cgNumDims", int32_t(2)});
        entries.push_back({"cgInlineFunction", int32_t(c.inlined)});
        entries.push_back({"cgOriginalUsIsScalar", int32_t(c.scalarInput)});
        entries.push_back({"cgInputHasScalarBeforeScalarization", int32_t(c.scalarInput)});
        entries.push_back({"cgInputHasVectorBeforeScalarization", int32_t(!c.scalarInput)});
        info.setInternals(entries);
        // The third input is the number of breakpoints, 7 in the test, whereas the maximum index,
        // 6, reaches the call through the variable given to record().
        std::vector<CG::Expr*> inputs = {f->varE(fcn->inputVar(0)), f->varE(fcn->inputVar(1)),
                                         f->uint32E(static_cast<uint32_t>(aNumBp))};
        std::vector<CG::Type*> inTypes = {inputs[0]->type(), inputs[1]->type(), inputs[2]->type()};
        std::vector<CG::Var*> outputs = {fcn->outputVar(0), fcn->outputVar(1)};
        CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
        f->insertRegionAtEnd(f->basicBlockR(f->exprS(
            f->getIntrinsicFcnCall(CG::PRELOOKUP, inTypes, {uint32, dbl()}, inputs, &modes, &info, &outputs))));
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(2), c.length == 0 ? f->derefE(vec) : f->derefE(element(c.position)))));
        // Adds up the elements the call should leave alone. The sum is built after the call's
        // block, so it sees what the call wrote; for a scalar there are no others and it stays 0.
        CG::Expr* others = f->uint32E(0);
        for (size_t i = 0; i < c.length; ++i) {
            if (i != c.position) {
                others = f->addE(others, f->derefE(element(i)), uint32);
            }
        }
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(3), others)));
        return fcn;
    }
};

// Each way of choosing the previous index reads and writes the element it names and no other.
TEST_F(PrevIndexChoiceTest, ReadsAndWritesTheChosenElement)
{
    // In these rows the chosen element is the last one of its vector, so an index computed without
    // the loop index or Idx lands on an element holding 77, changes the sum and leaves the chosen
    // one unwritten.
    const std::vector<PrevIndexChoice> choices = {
        {"the lookup's vector through a pointer", false, false, false, false, 2, 1, true},
        {"inlined, at loop index times dimensions plus Idx", true, false, true, false, 6, 5, false},
        {"inlined, scalar input, at Idx", true, false, false, true, 2, 1, false},
        {"inlined, one previous index per element, scalar input", true, true, false, true, 0, 0, false},
        {"inlined, one previous index per element, at the loop index", true, true, true, false, 4, 3, false},
    };
    std::vector<double> bp = {-2, 0, 1, 4, 4.5, 9, 12};
    PrelookupSpec s = spec(2, [](PrelookupSpec& p) { p.prevIndex = true; });
    for (const PrevIndexChoice& c : choices) {
        qxtest::FreshFixture<PrevIndexChoiceTest> t;
        CG::Fcn* f = t.choiceFcn(c, s, bp.size());
        t.lower();
        ASSERT_EQ(t.verifyAll(), "") << c.name;
        uint32_t prev = 0;
        // The order makes the search move both ways from the stored index: the expected indices
        // are 2, 0, 3, 5, 1, 5 and 5. The values -5 and 20 lie outside the table and are clipped
        // to the first and last interval.
        for (double u : {3.0, -5.0, 4.25, 11.0, 0.5, 20.0, 9.0}) {
            std::vector<CG::Value> out = t.interp().run(
                f, {t.interp().make(t.dbl(), u), t.interp().makeMatrix(f->inputType(1), bp),
                    t.interp().make(t.integer(32, false), 6), t.interp().make(t.integer(32, false), prev)});
            IndexFraction want =
                qxtest::referencePrelookup(u, bp, s, [](double x, double l, double r) { return (x - l) / (r - l); });
            EXPECT_EQ(out.at(0).toDouble(), want.index) << c.name << " u " << u;
            EXPECT_EQ(out.at(1).toDouble(), want.fraction) << c.name << " u " << u;
            EXPECT_EQ(out.at(2).toDouble(), want.index) << c.name << ": the stored index";
            // Untouched elements add up to 77 times one less than the length: 77 for two, 231 for
            // four and 385 for six. The scalar is treated apart, because subtracting 1 from an
            // unsigned length of 0 would wrap.
            EXPECT_EQ(out.at(3).toDouble(), 77.0 * (c.length == 0 ? 0 : c.length - 1)) << c.name << ": other elements";
            prev = static_cast<uint32_t>(out.at(2).toDouble());
        }
    }
}

// Index and fraction as members 0 and 1 of one struct output.
TEST_F(PrelookupShapeTest, OutputAsBus)
{
    PrelookupSpec s = spec(1, [](PrelookupSpec& p) { p.outputAsBus = true; });
    std::vector<double> bp = {-2, 0, 1, 4, 4.5};
    CG::Type* uint32 = integer(32, false);
    // The member order is what counts: the index is member 0 and the fraction member 1. Their
    // names are only used below to copy the members to the function's two outputs.
    CG::StructType* busT = t().structType("prelookupBus", {{"k", uint32}, {"f", dbl()}});
    CG::Fcn* fcn = CG::FcnBuilder(module, "f", ctx->pool())
                       .addInput("u", dbl())
                       .addInput("bp", t().vectorType(dbl(), bp.size()))
                       .addInput("maxIndex", uint32)
                       .addOutput("index", uint32)
                       .addOutput("fraction", dbl())
                       .create();
    auto f = facade(fcn);
    CG::Var* bus = f->localV(busT, "bus");
    CG::AlgorithmFcnInfo info = record(s, fcn->inputVar(2), f->localV(uint32, "prevUnused"));
    std::vector<CG::Expr*> inputs = {f->varE(fcn->inputVar(0)), f->varE(fcn->inputVar(1)), f->uint32E(5)};
    std::vector<CG::Type*> inTypes = {inputs[0]->type(), inputs[1]->type(), inputs[2]->type()};
    CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    // The callee is looked up with the struct as its single output type, and the call is built by
    // hand around one output expression, because index and fraction do not have a variable each
    // here.
    CG::CalleeFcn* callee = f->lookupCallee(false, CG::PRELOOKUP, inTypes, {busT}, modes, &info);
    CG::MultiOutputCallExpr* call =
        CG::MultiOutputCallExprBuilder(f->nodeFactory(), inputs, {f->varE(bus)}, callee).setMathModes(modes).build();
    // The call comes first in the block, since the two assignments read the members it fills.
    // Copying them to "index" and "fraction" gives the function outputs that the shared run() can
    // read like those of any other case.
    f->insertRegionAtEnd(f->basicBlockR(
        {f->exprS(call), f->assignS(fcn->outputVar(0), f->derefE(f->structMemberRefE(f->varE(bus), "k"))),
         f->assignS(fcn->outputVar(1), f->derefE(f->structMemberRefE(f->varE(bus), "f")))}));
    lower();
    ASSERT_EQ(verifyAll(), "");
    // Covers an input below the table, both end breakpoints, two inner values and one above the
    // table, so the clipped results also pass through the struct.
    for (double u : {-3.0, -2.0, 0.5, 4.25, 4.5, 6.0}) {
        IndexFraction want =
            qxtest::referencePrelookup(u, bp, s, [](double x, double l, double r) { return (x - l) / (r - l); });
        Run got = run(fcn, s, u, bp);
        EXPECT_EQ(got.index, want.index) << "u " << u;
        EXPECT_EQ(got.fraction, want.fraction) << "u " << u;
    }
}

// ---- Refused calls ----

struct BadPrelookup {
    const char* name;
    PrelookupSpec spec;
    Types types;
    // Changes the record's entries before the call is built. An empty function leaves the record
    // as the spec made it, which is what most rows use.
    qxtest::PrelookupTest::RecordEdit edit;
    std::string report;
};

using BadPrelookupCase = qxtest::InHandlerMode<BadPrelookup>;

void PrintTo(const BadPrelookupCase& aCase, std::ostream* aOut) { *aOut << aCase.item.name; }

std::vector<BadPrelookup> badPrelookups()
{
    // Overwrites the value of an existing entry and does nothing if the key is absent. The lambda
    // keeps the key as a bare pointer, which stays valid here because the callers pass string
    // literals.
    auto setKey = [](const char* aKey, int32_t aValue) {
        return [=](std::vector<CG::AlgorithmInternals>& aEntries) {
            for (auto& e : aEntries) {
                if (std::string(e.key) == aKey) {
                    e.value = aValue;
                }
            }
        };
    };
    // Removes the first entry with the key and returns at once, because erase shifts the later
    // entries and makes the loop's position stale.
    auto dropKey = [](const char* aKey) {
        return [=](std::vector<CG::AlgorithmInternals>& aEntries) {
            for (size_t i = 0; i < aEntries.size(); ++i) {
                if (std::string(aEntries[i].key) == aKey) {
                    aEntries.erase(aEntries.begin() + static_cast<long>(i));
                    return;
                }
            }
        };
    };
    // Each row holds one combination that the lowering must refuse, with the condition text
    // expected in the report. A log2 of 128 is also above the 16-bit word length, so that row
    // expects the general limit to be the one reported; the next row, with 16, meets the
    // word-length check.
    return {
        {"a power of two with a linear search", spec(1, [](PrelookupSpec& s) { s.pow2 = true, s.log2 = 2; }),
         Types::INT16, {}, "searchMeth == LOOKUP_EVEN_SEARCH"},
        {"a log2 spacing of 128", spec(0, [](PrelookupSpec& s) { s.pow2 = true, s.log2 = 128; }), Types::INT16, {},
         "log2Evenspacing < 128"},
        {"a log2 spacing of the word length", spec(0, [](PrelookupSpec& s) { s.pow2 = true, s.log2 = 16; }),
         Types::INT16, {}, "log2Evenspacing < fxpDtpU.getUWordLength()"},
        {"a power of two with double breakpoints", spec(0, [](PrelookupSpec& s) { s.pow2 = true, s.log2 = 1; }),
         Types::DOUBLE, {}, "a power-of-two spacing needs fixed-point u and breakpoints"},
        {"linear extrapolation with a power of two",
         spec(0, [](PrelookupSpec& s) { s.pow2 = true, s.log2 = 1, s.extrap = 1; }), Types::INT16, {},
         "linear extrapolation with a power-of-two spacing"},
        {"cubic extrapolation", spec(1, [](PrelookupSpec& s) { s.extrap = 2; }), Types::DOUBLE, {},
         "invalid extrapolation method"},
        {"an even search with the previous index", spec(0, [](PrelookupSpec& s) { s.prevIndex = true; }),
         Types::DOUBLE, {}, "searchMeth != LOOKUP_EVEN_SEARCH || usePrevIndex == false"},
        {"only the index with classic indexing", spec(1, [](PrelookupSpec& s) { s.indexOnly = true; }), Types::DOUBLE,
         {}, "classicIndexing == false"},
        {"linear extrapolation to the last breakpoint", spec(1, [](PrelookupSpec& s) { s.extrap = 1, s.classic = false; }),
         Types::DOUBLE, {}, "classicIndexing == true"},
        {"nearest with the fraction", spec(1, [](PrelookupSpec& s) { s.interp = 3; }), Types::DOUBLE, {}, "indexOnly"},
        {"a search method of 3", spec(3), Types::DOUBLE, {}, "0"},
        {"a record without the range key", spec(1), Types::DOUBLE, dropKey("cgInputCanBeOOR"),
         "aIndex>=0 && aIndex<fSize"},
        {"a record without the previous-index key", spec(1), Types::DOUBLE, dropKey("prevIndexVar"),
         "aIndex>=0 && aIndex<fSize"},
        {"a spacing input without the even format", spec(0, [](PrelookupSpec& s) { s.evenFormat = true; }),
         Types::DOUBLE, setKey("evenSpacingFormat", 0), "fcnArgIdx == preLookupLowerFcnCallExpr->numInputs()"},
        {"a linear extrapolation with a fixed-point fraction", spec(1, [](PrelookupSpec& s) { s.extrap = 1; }),
         Types::INT16, {}, "isFloat(fractionType)"},
    };
}

class BadPrelookupTest : public qxtest::PrelookupTest, public ::testing::WithParamInterface<BadPrelookupCase> {};

TEST_P(BadPrelookupTest, IsReportedAndLeftUnchanged)
{
    const BadPrelookupCase& c = GetParam();
    // Only builds the call; expectRefused does the rest with the mode and text of the case. The
    // function is not run, since a refused call leaves nothing lowered to execute.
    prelookupFcn("f", c.item.spec, c.item.types, 5, c.item.edit);
    expectRefused(c.mode, c.item.report);
}

INSTANTIATE_TEST_SUITE_P(Prelookup, BadPrelookupTest, ::testing::ValuesIn(qxtest::inBothHandlerModes(badPrelookups())),
                         [](const ::testing::TestParamInfo<BadPrelookupCase>& aInfo) {
                             // The row names contain spaces and commas, which a test name may not,
                             // so they go through the shared helper, which also adds the handler
                             // mode to the name.
                             return qxtest::handlerModeCaseName(aInfo.param.item.name, aInfo.param.mode);
                         });

// An even search with one breakpoint has no spacing; biases that differ cannot be dropped.
TEST_F(PrelookupShapeTest, OneBreakpointAndUnequalBiasesAreRefused)
{
    // Both handler modes are tried, because a refusal has to hold whether the recorder throws or
    // returns control to the lowering. Each refusal gets a new fixture, so a report from one
    // cannot be mistaken for that of another.
    for (auto mode : {CG::AssertionRecorder::RECORD_AND_THROW, CG::AssertionRecorder::RECORD_AND_RETURN}) {
        qxtest::FreshFixture<qxtest::PrelookupTest> t1;
        t1.prelookupFcn("f", spec(0), Types::DOUBLE, 1);
        t1.expectRefused(mode, "an even search needs two or more breakpoints");
        qxtest::FreshFixture<qxtest::PrelookupTest> t2;
        // The two types differ only in their last argument, the bias: 0.5 for u and 0 for the
        // breakpoints. With equal biases u minus a breakpoint can be taken from the stored
        // integers alone; here each difference would be off by 0.5.
        CG::Type* biased = t2.t().fixptType(true, 16, 1.0, -4, 0.5);
        t2.prelookupFcn("f", spec(1), biased, t2.t().fixptType(true, 16, 1.0, -4, 0.0), 5, t2.integer(32, false),
                        t2.dbl());
        t2.expectRefused(mode, "the biases of u and the breakpoints are equal");
    }
}


// ---- The coders ----

class PrelookupCoderTest : public qxtest::PrelookupTest {};

// The per-dimension call (library 15) becomes a prelookup call in a driver run and then the
// same function call as a prelookup call written directly.
TEST_F(PrelookupCoderTest, PerDimensionCallLowersEndToEnd)
{
    std::vector<double> bp = {-2, 0, 1, 4, 4.5, 9};
    for (PrelookupSpec s : {spec(1), spec(2, [](PrelookupSpec& p) { p.prevIndex = true, p.classic = false; }),
                            spec(0, [](PrelookupSpec& p) { p.evenFormat = true; })}) {
        qxtest::FreshFixture<qxtest::PrelookupTest> t;
        // The even format describes the table by its start and spacing, so it needs points that
        // really are evenly spaced, 0.5 apart here. The linear and binary cases keep the uneven
        // table.
        std::vector<double> points = s.evenFormat ? std::vector<double>{1, 1.5, 2, 2.5, 3, 3.5} : bp;
        CG::Fcn* f = t.prelookupFcn("f", s, t.dbl(), t.dbl(), points.size(), t.integer(32, false), t.dbl(),
                                    CG::PRELOOKUP_FCN);
        t.lower();
        ASSERT_EQ(t.verifyAll(), "");
        // Both modules are checked, because two steps have to finish: the per-dimension call turns
        // into a prelookup call, and that call then turns into a call of the utility function.
        EXPECT_TRUE(t.remainingCallees(t.module).empty());
        EXPECT_TRUE(t.remainingCallees(t.utilities).empty());
        for (double u : {points.front() - 1, points.front(), points[2] + 0.25, points.back(), points.back() + 3}) {
            IndexFraction want =
                qxtest::referencePrelookup(u, points, s, [](double x, double l, double r) { return (x - l) / (r - l); });
            Run got = t.run(f, s, u, points);
            EXPECT_EQ(got.index, want.index) << "u " << u;
            EXPECT_EQ(got.fraction, want.fraction) << "u " << u;
        }
    }
}

// Only its inline body re-emits the call: a callee that asks for a utility function keeps the
// call.
TEST_F(PrelookupCoderTest, UtilityPathLeavesTheCall)
{
    CG::Fcn* f = prelookupFcn("f", spec(1), dbl(), dbl(), 5, integer(32, false), dbl(), CG::PRELOOKUP_FCN);
    // The switch has to be cleared on the callee before lower() runs, because it decides whether
    // the coder takes its inline path. Left on, the call would be re-emitted as in the test above.
    CG::CalleeFcn::cast(onlyCall(f)->calleeFcn())->attributes().generateInlinedCode = false;
    lower();
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(onlyCall(f)->calleeFcn(), CG::CalleeFcn::cast(onlyCall(f)->calleeFcn()));
    // The call must still lead to a library function with the same intrinsic. After a lowering the
    // callee would no longer be PRELOOKUP_FCN.
    CG::LibraryFcn* callee = CG::LibraryFcn::cast(onlyCall(f)->calleeFcn());
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->intrinsic(), CG::PRELOOKUP_FCN);
}

class LookupIDCoderTest : public qxtest::PrelookupTest {
protected:
    // y = lookup(u, bp, table, aux) of library 27 with one dimension.
    CG::Fcn* lookupFcn(bool aIntermediate, bool aAddSlopeBias)
    {
        // A table type with slope 0.75 and bias 1.5, so that a stored integer differs from the
        // value it stands for and a missing conversion shows in the result.
        CG::Type* tableT = t().fixptType(true, 16, 0.75, -2, 1.5);
        CG::Type* T = integer(32);
        // A helper function whose only use is to own a variable of the intermediate type, which
        // the record refers to under "intermediateVar". It is created first because the record
        // needs the variable.
        CG::Fcn* holder = makeFcn("holder", {T}, {T});
        CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
        info.setNumDims(1);
        info.setInternals({{"evenSpacingFormat", int32_t(0)},
                           {"aUseOneInputPortForAllInputData", int32_t(0)},
                           {"UseIntermediateType4Output", int32_t(aIntermediate)},
                           {"intermediateVar", holder->inputVar(0)},
                           {"addTableSlopeBiasBack", int32_t(aAddSlopeBias)},
                           {"RndMeth", int32_t(1)},
                           {"SaturateOnIntegerOverflow", int32_t(1)},
                           {"IndexSearchMethod", int32_t(1)},
                           {"InterpMethod", int32_t(1)},
                           {"ExtrapMethod", int32_t(0)}});
        std::vector<CG::Type*> ins = {dbl(), t().vectorType(dbl(), 5), t().vectorType(tableT, 5), integer(32, false)};
        return callFcn("f", qxtest::Callee::algorithm(CG::LOOKUP_1D).withRecord(info), ins, dbl());
    }
};

// A driver run alone: the n-D lookup call it re-emits stays for the facade pass.
void driverRun(qxtest::LoweringTest& aTest)
{
    // Runs only the driver, where lower() would go on to replace the n-D lookup call. That call is
    // what these tests look at, so it must still be there afterwards.
    auto d = aTest.driver(&ALG::CoderTable::standard());
    d->run();
}

TEST_F(LookupIDCoderTest, ReEmitsTheCallAsAnNDLookup)
{
    CG::Fcn* f = lookupFcn(false, false);
    driverRun(*this);
    ASSERT_EQ(verifyAll(), "");
    CG::AbstractCallExpr* call = onlyCall(f);
    ASSERT_NE(call, nullptr);
    CG::LibraryFcn* callee = CG::LibraryFcn::cast(call->calleeFcn());
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->intrinsic(), CG::LOOKUPND);
    // u, bp, table, the further input and the output: 3N + 2.
    ASSERT_EQ(call->numInputs(), 5u);
    // The output travels as the last argument, so it must be the function's own output variable
    // when no intermediate type is used. The next test expects "tmpOutput" in the same place.
    EXPECT_EQ(call->input(4)->var(), f->outputVar(0));
    ASSERT_NE(callee->getAlgorithmInfo(), nullptr);
    EXPECT_EQ(callee->getAlgorithmInfo()->getNumDims(), 1);
}

// With the intermediate type the lookup writes "tmpOutput", which is converted to y with the
// table's slope and bias added back in double (an integer T would drop the 0.75 and 1.5), under
// the record's rounding and overflow.
TEST_F(LookupIDCoderTest, IntermediateOutputGetsSlopeAndBiasBack)
{
    CG::Fcn* f = lookupFcn(true, true);
    driverRun(*this);
    ASSERT_EQ(verifyAll(), "");
    // The printed text is checked because it shows the order of the conversion: tmpOutput is
    // widened to double before the multiplication. A stored 2 then gives 1.5 + 0.75 * 2 = 3.
    std::string text = CG::Printer::print(f);
    EXPECT_NE(text.find("tmpOutput"), std::string::npos) << text;
    EXPECT_NE(text.find("y = (double)(1.5 + (0.75 * (double)tmpOutput));"), std::string::npos) << text;
    CG::AbstractCallExpr* call = nullptr;
    // Walks the nodes in order and keeps the first call found. The cast gives null for other kinds
    // of node, so call stays null until the lookup is reached, and the check below catches a
    // function without one.
    for (CG::Node* n = f->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
        call = call ? call : CG::AbstractCallExpr::cast(n);
    }
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(std::string(call->input(4)->var()->name()), "tmpOutput");
}

}  // namespace
