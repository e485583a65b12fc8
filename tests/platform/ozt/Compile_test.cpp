// Each good fixture, compiled through the calls the coder interface makes and run in the
// interpreter, gives what its source computes: references are worked out in host arithmetic
// (exact integer arithmetic for fixed point, the C library for floating point).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "OztFixture.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/SimpleConstructionFacade.hpp"
#include "qxir/Expr.hpp"

namespace {

using ozttest::OztTest;
using Inputs = std::vector<std::vector<double>>;  // per input: its value, or a matrix's elements

// Short type constructors for the case table. It keeps a reference to the factory, so it must not
// outlive the context that owns the types.
struct Types {
    CG::TypeFactory& f;
    CG::Type* d() const { return f.doubleType(); }
    CG::Type* fx(bool aSigned, unsigned aWordLength, int aFractionLength) const
    {
        // The factory takes an exponent, hence the sign change: 8 fraction bits become a scale of
        // 2^-8.
        return f.fixptType(aSigned, aWordLength, 1.0, -aFractionLength, 0.0);
    }
    CG::Type* i(unsigned aBits, bool aSigned = true) const { return f.integerType(aBits, aSigned); }
    // Vectors are columns, aCount by 1.
    CG::Type* vec(CG::Type* aElement, size_t aCount) const { return f.staticMatrixType(aElement, {aCount, 1}); }
    CG::Type* mat(CG::Type* aElement, size_t aRows, size_t aCols) const { return f.staticMatrixType(aElement, {aRows, aCols}); }
};

// One row of the parameterised test. The types are functions rather than pointers because the
// table is built when the tests are registered, before a fixture and its type factory exist; the
// test body calls them with its own Types.
struct CompileCase {
    const char* name;
    const char* impl;
    std::function<std::vector<CG::Type*>(const Types&)> ins;
    std::function<std::vector<CG::Type*>(const Types&)> outs;
    std::vector<Inputs> runs;
    // The outputs, flattened, from the inputs as quantised into their types.
    std::function<std::vector<double>(const Inputs&)> reference;
    // The largest allowed absolute difference per output. Zero demands exact equality, which the
    // integer references and the plain floating-point formulas are expected to meet.
    double tolerance;
};

// Integer helpers of the references.
long long floorDiv(long long aA, long long aB) { return aA / aB - ((aA % aB != 0) && ((aA < 0) != (aB < 0)) ? 1 : 0); }
// Clamps to the signed range of aBits: with 16 bits 40000 becomes 32767 and -40000 becomes -32768.
long long sat(long long aV, int aBits) { return std::max(-(1LL << (aBits - 1)), std::min((1LL << (aBits - 1)) - 1, aV)); }
// The references pass values already quantised to this fraction length, so the rounding just
// removes the fraction point: 1.5 with 12 bits is 6144. A raw input would be rounded here by a
// rule of its own.
long long stored(double aValue, int aFractionLength) { return std::llround(std::ldexp(aValue, aFractionLength)); }
double value(long long aStored, int aFractionLength) { return std::ldexp(static_cast<double>(aStored), -aFractionLength); }

// Entry k is atan(2^-k), the angle of the rotation step that shifts by k. The first entry is pi/4.
std::vector<double> atanTable(size_t aCount)
{
    std::vector<double> t;
    for (size_t k = 0; k < aCount; ++k) {
        t.push_back(std::atan(std::ldexp(1.0, -static_cast<int>(k))));
    }
    return t;
}
// Each step stretches the vector by sqrt(1 + 2^-2i), so starting from the inverse product makes
// the result unit length. The value depends on the number of steps and must be computed for the
// same count as the run uses.
double cordicGainInverse(size_t aCount)
{
    double k = 1.0;
    for (size_t i = 0; i < aCount; ++i) {
        k /= std::sqrt(1.0 + std::ldexp(1.0, -2 * static_cast<int>(i)));
    }
    return k;
}

// The fixed-point CORDIC of alg_cordic_sincos in stored integers: x and the table with 13
// fraction bits, the rotation with 14, all 16-bit, each step saturated.
std::vector<double> cordicFixpt(const Inputs& aIn)
{
    // The inputs are angle, table, step count and starting x, in that order; atan2Fixpt takes its
    // table last instead.
    long long xs = stored(aIn[3][0], 14);
    long long ys = 0;
    long long zs = stored(aIn[0][0], 13);
    long long n = static_cast<long long>(aIn[2][0]);
    for (long long k = 0; k < n; ++k) {
        // Both shifted terms are taken before either coordinate changes, as a rotation needs the
        // old pair. The shift of a negative value rounds down, so -5 >> 1 is -3 and not -2; a
        // division would differ in the last bit.
        long long dx = ys >> k;
        long long dy = xs >> k;
        long long t = stored(aIn[1][static_cast<size_t>(k)], 13);
        // The sign of the remaining angle picks the direction, and each step drives that angle
        // toward zero. A remainder of exactly 0 takes the other branch and still rotates, because
        // the gain correction counts on every step being made.
        if (zs < 0) {
            xs = sat(xs + dx, 16), ys = sat(ys - dy, 16), zs = sat(zs + t, 16);
        } else {
            xs = sat(xs - dx, 16), ys = sat(ys + dy, 16), zs = sat(zs - t, 16);
        }
    }
    // Sine first, then cosine.
    return {value(ys, 14), value(xs, 14)};
}

// The fixed-point CORDIC of alg_cordic_atan2: y and x with 12 fraction bits, the table and r
// with 13, all 16-bit, each step saturated.
std::vector<double> atan2Fixpt(const Inputs& aIn)
{
    // The inputs here are y, x, step count and table.
    long long ys = stored(aIn[0][0], 12);
    long long xs = stored(aIn[1][0], 12);
    long long n = static_cast<long long>(aIn[2][0]);
    long long rs = 0;
    for (long long k = 0; k < n; ++k) {
        long long dx = ys >> k;
        long long dy = xs >> k;
        long long t = stored(aIn[3][static_cast<size_t>(k)], 13);
        // This time y is driven toward zero and the angles of the steps are summed in rs. No gain
        // correction is needed, since the length of the vector does not affect its angle.
        if (ys < 0) {
            xs = sat(xs - dx, 16), ys = sat(ys + dy, 16), rs = sat(rs - t, 16);
        } else {
            xs = sat(xs + dx, 16), ys = sat(ys - dy, 16), rs = sat(rs + t, 16);
        }
    }
    return {value(rs, 13)};
}

// Piecewise linear lookup, with the inputs u, breakpoints, table and variant. Variant 0 skips the
// search and gives the first table value whatever u is; values outside the breakpoints take the
// nearest end.
std::vector<double> interpolate(const Inputs& aIn)
{
    double u = aIn[0][0];
    const std::vector<double>& bp = aIn[1];
    const std::vector<double>& tbl = aIn[2];
    if (aIn[3][0] == 0 || u <= bp.front()) {
        return {tbl.front()};
    }
    if (u >= bp.back()) {
        return {tbl.back()};
    }
    size_t i = 0;
    // The search stops inside the table because u is below the last breakpoint by now. It settles
    // on the interval whose left end is at or below u: for u = 1 that is i = 1 with f = 0, giving
    // the table value itself.
    while (!(u < bp[i + 1])) {
        ++i;
    }
    // For u = 2.5 the interval is 2 to 4, so f = 0.25 and the result is 0.75 * 15 + 0.25 * 35 =
    // 20.
    double f = (u - bp[i]) / (bp[i + 1] - bp[i]);
    return {(1 - f) * tbl[i] + f * tbl[i + 1]};
}

// The last interval is twice as wide as the others, so code that took the spacing for constant
// would give wrong values there. The table also rises and falls.
const std::vector<double> BP{0, 1, 2, 4};
const std::vector<double> TBL{10, 20, 15, 35};

// Builds the whole table. Most algorithms appear once in double, checked against a formula, and
// again in fixed point or integers, where rounding and saturation must match too.
std::vector<CompileCase> cases()
{
    std::vector<CompileCase> c;
    c.push_back({"scale_double", "alg_scale", [](const Types& t) { return std::vector<CG::Type*>{t.d()}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d()}; },
                 {{{-2.5}}, {{0}}, {{1}}, {{1e3}}, {{0.1}}},
                 [](const Inputs& in) { return std::vector<double>{in[0][0] * 3.25 + 1}; }, 0.0});
    c.push_back({"scale_fixpt_s16_8", "alg_scale", [](const Types& t) { return std::vector<CG::Type*>{t.fx(true, 16, 8)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.fx(true, 16, 8)}; },
                 {{{-128}}, {{-100.5}}, {{-1.0 / 256}}, {{0}}, {{0.5}}, {{1.3}}, {{39.1}}, {{127.99}}},
                 [](const Inputs& in) {
                     // y = floor((3.25 u + 1) * 256) = floor((13 us + 1024) / 4), saturated.
                     long long us = stored(in[0][0], 8);
                     // For u = -1/256, us is -1 and 1011 / 4 = 252.75 floors to 252, so y is
                     // 252/256. The input 39.1 gives about 128.08, just over the limit of the
                     // type, and shows the saturation.
                     return std::vector<double>{value(sat(floorDiv(13 * us + 1024, 4), 16), 8)};
                 },
                 0.0});
    c.push_back({"sumdiff_double", "alg_sumdiff", [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.d()}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.d()}; },
                 {{{1.5}, {2.25}}, {{-7}, {0.125}}, {{1e300}, {1e300}}},
                 [](const Inputs& in) { return std::vector<double>{in[0][0] + in[1][0], in[0][0] - in[1][0]}; }, 0.0});
    // 30000 + 10000 clips to 32767 and -30000 - 10000 to -32768. In the last run the sum clips
    // while the difference is exactly 0, so the outputs must saturate separately.
    c.push_back({"sumdiff_int16_saturates", "alg_sumdiff", [](const Types& t) { return std::vector<CG::Type*>{t.i(16), t.i(16)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.i(16), t.i(16)}; },
                 {{{30000}, {10000}}, {{-30000}, {10000}}, {{5}, {-7}}, {{-32768}, {-32768}}},
                 [](const Inputs& in) {
                     long long a = static_cast<long long>(in[0][0]);
                     long long b = static_cast<long long>(in[1][0]);
                     return std::vector<double>{static_cast<double>(sat(a + b, 16)), static_cast<double>(sat(a - b, 16))};
                 },
                 0.0});
    c.push_back({"uses_helper_double", "alg_uses_helper", [](const Types& t) { return std::vector<CG::Type*>{t.d()}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d()}; }, {{{-3}}, {{0.5}}, {{10}}},
                 [](const Inputs& in) { return std::vector<double>{2 * in[0][0] * in[0][0] + 2}; }, 0.0});
    c.push_back({"uses_helper_fixpt_s8_4", "alg_uses_helper", [](const Types& t) { return std::vector<CG::Type*>{t.fx(true, 8, 4)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.fx(true, 16, 8)}; },
                 {{{-8}}, {{-1.25}}, {{0}}, {{0.0625}}, {{3.5}}, {{7.9375}}},
                 [](const Inputs& in) {
                     // 2 u^2 + 2 with u = us / 16 is (2 us^2 + 512) / 256, saturated to 16 bits.
                     long long us = stored(in[0][0], 4);
                     // Both ends of the input range overflow the output: us = 127 gives 32258 +
                     // 512 = 32770, three above the limit, and us = -128 gives 33280. An input of
                     // 3.5 has us = 56 and gives 6784, which is 26.5.
                     return std::vector<double>{value(sat(2 * us * us + 512, 16), 8)};
                 },
                 0.0});
    c.push_back({"staged_sqrt_double", "alg_staged_sqrt", [](const Types& t) { return std::vector<CG::Type*>{t.d()}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d()}; }, {{{0}}, {{0.75}}, {{-3}}, {{1e5}}},
                 [](const Inputs& in) { return std::vector<double>{std::sqrt(in[0][0] * in[0][0] + 1)}; }, 0.0});
    c.push_back({"vector_dot_double", "alg_vector_dot", [](const Types& t) { return std::vector<CG::Type*>{t.vec(t.d(), 4), t.vec(t.d(), 4)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.d()}; },
                 {{{1, 2, 3, 4}, {0.5, -1, 2, 0.25}}, {{-1, -2, -3, -4}, {1, 1, 1, 1}}},
                 [](const Inputs& in) {
                     double acc = 0;
                     // The maximum starts from the first product, not from 0. In the second run
                     // all products are negative and the answer is -1, which a start at 0 would
                     // miss.
                     double big = in[0][0] * in[1][0];
                     for (size_t k = 0; k < 4; ++k) {
                         acc += in[0][k] * in[1][k];
                         big = std::max(big, in[0][k] * in[1][k]);
                     }
                     return std::vector<double>{acc, big};
                 },
                 0.0});
    c.push_back({"vector_dot_fixpt_saturates", "alg_vector_dot",
                 [](const Types& t) { return std::vector<CG::Type*>{t.vec(t.fx(true, 16, 12), 4), t.vec(t.fx(true, 16, 12), 4)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.fx(true, 32, 24), t.fx(true, 32, 24)}; },
                 {{{1.5, -2.25, 0.001, 7.99}, {3, 0.5, -4, 0.125}}, {{7.9, 7.9, 7.9, 7.9}, {7.9, 7.9, 7.9, 7.9}},
                  {{-8, -8, 1, 0}, {7.5, 7.5, -8, 3}}},
                 [](const Inputs& in) {
                     long long acc = 0;
                     long long big = stored(in[0][0], 12) * stored(in[1][0], 12);
                     for (size_t k = 0; k < 4; ++k) {
                         long long term = stored(in[0][k], 12) * stored(in[1][k], 12);
                         // The sum is clipped after each addition, not once at the end. In the
                         // second run each product is about 62.4, so the third addition passes the
                         // limit of 128. In the last run the sum reaches exactly -128 and still
                         // fits.
                         acc = sat(acc + term, 32);
                         // A product of two 16-bit values is at most 2^30, so it fits 32 bits
                         // without clipping and has 12 + 12 = 24 fraction bits, the same as the
                         // outputs.
                         big = std::max(big, term);
                     }
                     return std::vector<double>{value(acc, 24), value(big, 24)};
                 },
                 0.0});
    c.push_back({"row_sums_double", "alg_row_sums", [](const Types& t) { return std::vector<CG::Type*>{t.mat(t.d(), 2, 3)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.vec(t.d(), 2)}; },
                 {{{1, 2, 3, 4, 5, 6}}, {{0.5, -1, 0.25, 8, -3, 1e-3}}},
                 [](const Inputs& in) {
                     // Column-major: row i holds elements i, i + 2, i + 4.
                     const std::vector<double>& m = in[0];
                     return std::vector<double>{m[0] + m[2] + m[4], m[1] + m[3] + m[5]};
                 },
                 0.0});
    // The first row sums to 3 * 32767 = 98301 and the second to -65531. Neither fits 16 bits, so
    // the additions must be done in the wider output type.
    c.push_back({"row_sums_int16_to_int32", "alg_row_sums", [](const Types& t) { return std::vector<CG::Type*>{t.mat(t.i(16), 2, 3)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.vec(t.i(32), 2)}; },
                 {{{32767, -32768, 32767, -32768, 32767, 5}}},
                 [](const Inputs& in) {
                     const std::vector<double>& m = in[0];
                     return std::vector<double>{m[0] + m[2] + m[4], m[1] + m[3] + m[5]};
                 },
                 0.0});
    c.push_back({"cordic_sincos_double", "alg_cordic_sincos",
                 [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.vec(t.d(), 16), t.i(32), t.d()}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.d()}; },
                 [] {
                     std::vector<Inputs> runs;
                     // The angles stay within a quarter turn either way. The 16 table angles add
                     // up to about 1.74, which is the farthest the steps can turn.
                     for (double x : {-1.5, -0.7, 0.0, 0.3, 1.2, 1.5707}) {
                         runs.push_back({{x}, atanTable(16), {16}, {cordicGainInverse(16)}});
                     }
                     return runs;
                 }(),
                 [](const Inputs& in) { return std::vector<double>{std::sin(in[0][0]), std::cos(in[0][0])}; }, 2e-4});
    // Compared bit for bit with the integer model rather than with the library's sine, so a
    // changed shift, rounding or clipping in any step shows up.
    c.push_back({"cordic_sincos_fixpt", "alg_cordic_sincos",
                 [](const Types& t) {
                     return std::vector<CG::Type*>{t.fx(true, 16, 13), t.vec(t.fx(true, 16, 13), 16), t.i(32), t.fx(true, 16, 14)};
                 },
                 [](const Types& t) { return std::vector<CG::Type*>{t.fx(true, 16, 14), t.fx(true, 16, 14)}; },
                 [] {
                     std::vector<Inputs> runs;
                     for (double x : {-1.5, -0.7, 0.0, 0.3, 1.2, 1.5707}) {
                         runs.push_back({{x}, atanTable(16), {16}, {cordicGainInverse(16)}});
                     }
                     // Fewer steps than the table has entries: the count, not the table's length,
                     // must end the loop. The starting x is the one for 5 steps.
                     runs.push_back({{0.9}, atanTable(16), {5}, {cordicGainInverse(5)}});
                     return runs;
                 }(),
                 cordicFixpt, 0.0});
    c.push_back({"cordic_atan2_double", "alg_cordic_atan2",
                 [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.d(), t.i(32), t.vec(t.d(), 16)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d()}; },
                 [] {
                     std::vector<Inputs> runs;
                     // Every x is positive, so the angles stay between -pi/2 and pi/2, where the
                     // steps converge without first turning the vector into another quadrant.
                     for (auto yx : std::vector<std::pair<double, double>>{{0, 1}, {1, 1}, {-2, 0.5}, {0.3, 2}, {5, 0.01}}) {
                         runs.push_back({{yx.first}, {yx.second}, {16}, atanTable(16)});
                     }
                     return runs;
                 }(),
                 [](const Inputs& in) { return std::vector<double>{std::atan2(in[0][0], in[1][0])}; }, 2e-4});
    c.push_back({"cordic_atan2_fixpt", "alg_cordic_atan2",
                 [](const Types& t) {
                     return std::vector<CG::Type*>{t.fx(true, 16, 12), t.fx(true, 16, 12), t.i(32), t.vec(t.fx(true, 16, 13), 16)};
                 },
                 [](const Types& t) { return std::vector<CG::Type*>{t.fx(true, 16, 13)}; },
                 [] {
                     std::vector<Inputs> runs;
                     // The steps lengthen the vector by about 1.65, and 12 fraction bits in 16
                     // leave room up to 8. The largest vector here grows to about 3.4; a y of 5,
                     // as in the double case, would grow to about 8.2 and clip.
                     for (auto yx : std::vector<std::pair<double, double>>{{0, 1}, {1, 1}, {-2, 0.5}, {0.3, 2}, {1.99, 0.05}}) {
                         runs.push_back({{yx.first}, {yx.second}, {14}, atanTable(16)});
                     }
                     return runs;
                 }(),
                 atan2Fixpt, 0.0});
    c.push_back({"recip_nr_double", "alg_recip_nr", [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.i(32)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d()}; },
                 {{{0.5}, {4}}, {{0.75}, {4}}, {{0.9999}, {4}}, {{0.6}, {0}}},
                 [](const Inputs& in) {
                     double x = in[0][0];
                     // With zero steps the result is the linear starting estimate: for 0.6 it is
                     // about 1.694, against a true reciprocal of 1.667. That run pins the estimate
                     // itself, which the refined results would hide.
                     return std::vector<double>{in[1][0] == 0 ? 48.0 / 17 - 32.0 / 17 * x : 1 / x};
                 },
                 1e-12});
    // The output type ends just below 2, so the reciprocal of 0.5 cannot be reached exactly; the
    // closest value is 2 - 2^-15. The tolerance of 3e-4 is nearly ten output steps.
    c.push_back({"recip_nr_fixpt_within_its_precision", "alg_recip_nr",
                 [](const Types& t) { return std::vector<CG::Type*>{t.fx(false, 16, 16), t.i(32)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.fx(false, 16, 15)}; },
                 {{{0.5}, {3}}, {{0.6}, {3}}, {{0.75}, {3}}, {{0.9}, {3}}, {{0.99}, {3}}},
                 [](const Inputs& in) { return std::vector<double>{1 / in[0][0]}; }, 3e-4});
    c.push_back({"zero_crossing", "alg_zc", [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.d()}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.i(8), t.d()}; },
                 {{{-1}, {1}}, {{1}, {-1}}, {{0}, {1}}, {{-1}, {0}}, {{2}, {3}}, {{0.5}, {0}}},
                 [](const Inputs& in) {
                     double p = in[0][0];
                     double s = in[1][0];
                     // Strict on the previous value and inclusive on the present one, so a signal
                     // that passes through zero counts once: -1 to 0 gives 1 and the following 0
                     // to 1 gives 0.
                     double e = (p < 0 && s >= 0) ? 1 : (p > 0 && s <= 0) ? -1 : 0;
                     return std::vector<double>{e, s};
                 },
                 0.0});
    c.push_back({"lookup_runtime_variant", "alg_lookup1",
                 [](const Types& t) { return std::vector<CG::Type*>{t.d(), t.vec(t.d(), 4), t.vec(t.d(), 4), t.i(8, false)}; },
                 [](const Types& t) { return std::vector<CG::Type*>{t.d()}; },
                 [] {
                     std::vector<Inputs> runs;
                     // Covers below the first breakpoint, on breakpoints, between them, just under
                     // the last one and beyond it.
                     for (double u : {-1.0, 0.0, 0.5, 1.0, 2.5, 3.999, 4.0, 9.0}) {
                         runs.push_back({{u}, BP, TBL, {1}});
                     }
                     // The same u as above with variant 0 must give 10 instead of 20, which shows
                     // that the switch is read at run time.
                     runs.push_back({{2.5}, BP, TBL, {0}});
                     return runs;
                 }(),
                 interpolate, 1e-12});
    return c;
}

// Joins the compiler fixture with the case table. The square root flag is set in the constructor,
// so it is in place before a test compiles anything.
class CompileFixture : public OztTest, public ::testing::WithParamInterface<CompileCase> {
protected:
    // The interpreter runs the host's square root for the staged sqrt call.
    CompileFixture() { ctx.intrinsicDefaults(CG::INTRINSIC_SQRT).hasTflImpl = true; }
};

TEST_P(CompileFixture, GivesTheValuesItsSourceComputes)
{
    const CompileCase& c = GetParam();
    Types t{types()};
    std::vector<CG::Type*> ins = c.ins(t);
    CG::Fcn* k = compile(c.impl, ins, c.outs(t));
    ASSERT_NE(k, nullptr) << lastFailure;
    // Checks the structure of every compiled function, helpers included, before running. A
    // malformed graph is then reported with its printed text instead of as a puzzling wrong
    // number.
    for (CG::Fcn* f : compiledFunctions()) {
        EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(f)), "") << CG::Printer::print(f);
    }
    for (const Inputs& run : c.runs) {
        // The reference works on the inputs as their types hold them, while the interpreter is
        // given the raw ones. For example 1.3 with 8 fraction bits is 332.8 steps and cannot be
        // held exactly, so a reference fed the raw value would not match to the last bit.
        Inputs q;
        for (size_t i = 0; i < ins.size(); ++i) {
            q.push_back(quantised(ins[i], run[i]));
        }
        // The loop variable hides the fixture's method of the same name, hence the explicit this.
        std::vector<double> got = flatten(this->run(k, run));
        std::vector<double> want = c.reference(q);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the length of
        // one.
        ASSERT_EQ(got.size(), want.size());
        for (size_t j = 0; j < want.size(); ++j) {
            EXPECT_NEAR(got[j], want[j], c.tolerance) << "output " << j << " for the input " << ::testing::PrintToString(run);
        }
    }
}

// The case name becomes the end of the test name, so it must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, CompileFixture, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CompileCase>& aInfo) { return std::string(aInfo.param.name); });

using CompileDetails = OztTest;

// Counts the calls of an intrinsic in a function's graph.
int intrinsicCalls(CG::Fcn* aFcn, CG::Intrinsic aIntrinsic)
{
    int n = 0;
    for (CG::Node* node = aFcn->cfg()->firstNode(); node != nullptr; node = node->nextNode()) {
        CG::AbstractCallExpr* call = CG::AbstractCallExpr::cast(node);
        // Two casts filter the nodes: the first gives null for anything that is not a call, the
        // second for a call of an ordinary function. Both end up adding 0.
        CG::IntrinsicFcn* callee = call ? CG::IntrinsicFcn::cast(call->calleeFcn()) : nullptr;
        n += callee != nullptr && callee->intrinsic() == aIntrinsic ? 1 : 0;
    }
    return n;
}

TEST_F(CompileDetails, AStagedBuiltinBecomesAnIntrinsicCallOfTheOperandType)
{
    // An unsigned type with fraction bits rather than double, so a call that fell back to a
    // floating-point type would be noticed.
    CG::Type* t = fx(false, 16, 10);
    ASSERT_NE(compile("alg_staged_sqrt", {t}, {t}), nullptr) << lastFailure;
    CG::Fcn* impl = compiledFunction("alg_staged_sqrt");
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(intrinsicCalls(impl, CG::INTRINSIC_SQRT), 1) << CG::Printer::print(impl);
    // Looks at all calls in the function, not just the square root: the result type must be the
    // type of the first argument, and the math modes those of the session's settings.
    for (CG::Node* node = impl->cfg()->firstNode(); node != nullptr; node = node->nextNode()) {
        if (CG::AbstractCallExpr* call = CG::AbstractCallExpr::cast(node)) {
            EXPECT_EQ(call->calleeFcn()->inputType(0), call->type());
            EXPECT_EQ(call->mathModes(), math.mathModes());
        }
    }
}

size_t occurrences(const std::string& aText, const std::string& aWord)
{
    size_t n = 0;
    // Moves on by one character per match, so overlapping matches count too, and so does a match
    // inside a longer word.
    for (size_t at = aText.find(aWord); at != std::string::npos; at = aText.find(aWord, at + 1)) {
        ++n;
    }
    return n;
}

TEST_F(CompileDetails, ConstantInputsKeepOnlyTheBranchTheyTake)
{
    std::vector<CG::Type*> ins{d(), vec(d(), 4), vec(d(), 4), intT(8, false)};
    // The variant is a constant for the compiler, as the lookup algorithm's constant inputs are.
    for (double variant : {0.0, 1.0}) {
        CG::Type* u8 = intT(8, false);
        // The key is the zero-based position of the input, so 3 is the variant. Its value is built
        // in the same unsigned 8-bit type the input has.
        api->constantInputs = {{3u, ctx.newNumericConst(nullptr, u8, CG::ConstTools::scalarFromDouble(u8, variant), CG::ScalarValue())}};
        // Reset on each pass, since the count grows with each compile and the check below expects
        // the 4 queries of one.
        api->constQueries = 0;
        CG::Fcn* k = compile("alg_lookup1", ins, {d()});
        ASSERT_NE(k, nullptr) << lastFailure;
        EXPECT_EQ(api->constQueries, 4) << "one query per kernel input";
        std::string text = CG::Printer::print(compiledFunction("alg_lookup1"));
        EXPECT_EQ(occurrences(text, "variant"), 1u) << "only the parameter is left:\n" << text;
        // With variant 0 the search loop lies in the branch that is dropped, so no loop may
        // remain; with variant 1 exactly one does.
        EXPECT_EQ(occurrences(text, "while ("), variant == 0.0 ? 0u : 1u) << text;
        for (double u : {0.5, 3.0}) {
            // The kernel keeps its four inputs even when one is known in advance, so the run still
            // passes the variant, with the value that was compiled in.
            Inputs in{{u}, BP, TBL, {variant}};
            // Exact equality works here because the fractions are 0.5 for both inputs, giving 15
            // and 25 with variant 1, and 10 with variant 0.
            EXPECT_EQ(flatten(run(k, in)), interpolate(in)) << "u = " << u << ", variant " << variant;
        }
    }
    api->constantInputs.clear();
    ASSERT_NE(compile("alg_lookup1", ins, {d()}), nullptr) << lastFailure;
    // Without the constant the name appears twice, as the parameter and in the test on it. This
    // also shows that the counts of 1 above come from the constant and not from the way the
    // function is printed.
    EXPECT_EQ(occurrences(CG::Printer::print(compiledFunction("alg_lookup1")), "variant"), 2u);
}

TEST_F(CompileDetails, HelpersAreMustInlineAndNamedUniquelyEntriesKeepTheirNames)
{
    ASSERT_NE(compile("alg_uses_helper", {d()}, {d()}), nullptr) << lastFailure;
    // The second compile uses other types, so the entry and its helpers are specialised again and
    // a second set of functions joins the first.
    ASSERT_NE(compile("alg_uses_helper", {fx(true, 8, 4)}, {fx(true, 16, 8)}), nullptr) << lastFailure;
    std::vector<std::string> names;
    for (CG::Fcn* f : compiledFunctions()) {
        names.push_back(f->name());
        bool entry = std::string(f->name()) == "alg_uses_helper";
        // Kernels and init functions are told apart by their first letter, so a helper used in
        // this test must not start with k or i.
        bool helper = !entry && f->name()[0] != 'k' && f->name()[0] != 'i';
        EXPECT_EQ(f->testFlags(128), entry || helper) << f->name();
        EXPECT_EQ(f->testFlags(4), helper) << f->name();
    }
    // The order is part of the check: kernel, init, entry, then the helpers as they are reached.
    // In the second set the helpers gain _1 while kernel, init and entry repeat their names.
    EXPECT_EQ(names, (std::vector<std::string>{"kernel_alg_uses_helper_internal", "init_alg_uses_helper_internal", "alg_uses_helper",
                                               "helper_sq", "twice", "kernel_alg_uses_helper_internal", "init_alg_uses_helper_internal",
                                               "alg_uses_helper", "helper_sq_1", "twice_1"}));
}

TEST_F(CompileDetails, TheKernelHoldsOneCallOfTheImplementation)
{
    ASSERT_NE(compile("alg_sumdiff", {d(), d()}, {d(), d()}), nullptr) << lastFailure;
    // Several outputs are passed by address after the inputs, while the single output further down
    // is assigned from the call. The whole text is compared, so a change in the printer's layout
    // fails here too.
    EXPECT_EQ(CG::Printer::print(kernel),
              "fcn kernel_alg_sumdiff_internal(double u0, double u1) -> (double y0, double y1)\n{\n"
              "    alg_sumdiff(u0, u1; &y0, &y1);\n}\n");
    ASSERT_NE(compile("alg_scale", {d()}, {d()}), nullptr) << lastFailure;
    EXPECT_EQ(CG::Printer::print(kernel), "fcn kernel_alg_scale_internal(double u) -> (double y)\n{\n    y = alg_scale(u);\n}\n");
}

TEST_F(CompileDetails, DebuggingPutsTheSourceRowBeforeEachStatement)
{
    // Runs the session by hand so that its own options can be passed in. The order matters: the
    // session starts first, then the wrapper is parsed, checked and compiled into it.
    OZT::SessionOptions debug;
    debug.setDebuggingEnabled(true);
    CG::Scope* session = cg_scope_create(common, "Session Scope", ctx.pool());
    CG::Fcn* k = CG::FcnBuilder(session, "kernel_alg_scale_internal", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    api->start_new_session(session, &debug, nullptr, nullptr);
    OZT::TextBuffer* b = api->new_buffer(OZT::ResourcePath::getDefault(u"debug"),
                                         wq::i18n::to_ustring(ozttest::wrapperText("kernel_alg_scale_internal", "alg_scale", 1, 1)));
    OZT::FunctionArray* fcns = api->parse_function(k, b);
    api->check_functions(fcns);
    // The parsed functions are given back once checked; the compile step that follows is not
    // handed the array, and it must not be used after this.
    api->release_functions(fcns);
    api->compile_functions(true);
    api->forget_specializations();
    std::string text = CG::Printer::print(compiledFunction("alg_scale"));
    EXPECT_NE(text.find("alg_scale.qn:3"), std::string::npos) << text;
    // The added source rows must not change the result: 3.25 * 2 + 1 = 7.5.
    EXPECT_EQ(run(k, {{2}}).at(0).toDouble(), 7.5);
}

TEST_F(CompileDetails, KernelsWithoutInputsOrWithoutOutputs)
{
    ozttest::TempDir dir;
    dir.write("alg_const.qn", "function y = alg_const()\n    y = 42;\nend\n");
    dir.write("alg_sink.qn", "function alg_sink(u)\nend\n");
    api->add_directory(dir.path(), false);
    // With no inputs the wrapper keeps empty parentheses in both its header and its call, and the
    // parser has to accept them.
    EXPECT_EQ(ozttest::wrapperText("k", "alg_const", 0, 1), "function [y] = k(  )\n[y] = alg_const(  );\n");
    CG::Fcn* k = compile("alg_const", {}, {d()});
    ASSERT_NE(k, nullptr) << lastFailure;
    EXPECT_EQ(run(k, {}).at(0).toDouble(), 42.0);
    CG::Fcn* sink = compile("alg_sink", {d()}, {});
    ASSERT_NE(sink, nullptr) << lastFailure;
    // A kernel without outputs must still compile and run, and gives an empty list of results.
    EXPECT_TRUE(run(sink, {{1}}).empty());
}

}  // namespace
