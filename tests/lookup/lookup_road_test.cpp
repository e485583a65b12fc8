// Table lookups (library 27 to 32) lowered end to end through the entry point and run in the
// interpreter against a reference written from the definitions: the breakpoint interval of
// each input, its fraction, and flat, nearest, use-above or multilinear interpolation with clip
// or linear extrapolation. A pairwise table of the options (dimensions, element types, spacing,
// search, previous index, extrapolation, interpolation, classic indexing, scalar or element-
// wise inputs) plus a few full rows; inputs at, between and beyond every breakpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LookupndFixture.hpp"
#include "qxir/Assert.hpp"

namespace {

using qxtest::LookupSpec;

enum class Elements { DOUBLE, SINGLE, INT16, FIXED };
enum class Spacing { UNEVEN, POW2, EVEN };

// One row of options.
struct Row {
    uint32_t dims = 1;
    Elements elements = Elements::DOUBLE;
    Spacing spacing = Spacing::UNEVEN;
    int search = 2;  // 1 linear, 2 binary (evenly spaced dimensions search evenly)
    bool prevIndex = false;
    int extrap = 0;
    int interp = 1;
    bool classic = true;
    bool matrix = false;
    // Breakpoints per dimension of a large table (0: the small ones).
    uint32_t big = 0;

    std::string name() const
    {
        static const char* const elementNames[] = {"Double", "Single", "Int16", "S16En4"};
        static const char* const spacingNames[] = {"Uneven", "Pow2", "Even"};
        static const char* const interpNames[] = {"Flat", "Linear", "Above", "Nearest"};
        std::ostringstream out;
        out << dims << "D" << elementNames[static_cast<int>(elements)] << spacingNames[static_cast<int>(spacing)]
            << (search == 1 ? "Linear" : "Binary") << (prevIndex ? "Prev" : "") << (extrap ? "Extrap" : "Clip")
            << interpNames[interp] << (classic ? "Classic" : "") << (matrix ? "Matrix" : "Scalar");
        if (big > 0) {
            out << big;
        }
        return out.str();
    }
    // Linear extrapolation needs floating-point fractions and outputs, and only linear
    // interpolation extrapolates (with classic indexing); use-above and nearest choose their index without classic
    // indexing; an even search has no previous index.
    bool valid() const
    {
        bool floating = elements == Elements::DOUBLE || elements == Elements::SINGLE;
        return (extrap == 0 || (floating && interp == 1 && classic)) && (!classic || interp == 0 || interp == 1) &&
               (spacing == Spacing::UNEVEN || !prevIndex);
    }
};
void PrintTo(const Row& aRow, std::ostream* aOut) { *aOut << aRow.name(); }

// The values each option takes, in the order of Row's fields.
const std::vector<int> kLevels = {3, 4, 3, 2, 2, 2, 4, 2, 2};

Row rowOf(const std::vector<int>& aLevels)
{
    Row r;
    r.dims = static_cast<uint32_t>(aLevels[0] + 1);
    r.elements = static_cast<Elements>(aLevels[1]);
    r.spacing = static_cast<Spacing>(aLevels[2]);
    r.search = aLevels[3] + 1;
    r.prevIndex = aLevels[4] != 0;
    r.extrap = aLevels[5];
    r.interp = aLevels[6];
    r.classic = aLevels[7] != 0;
    r.matrix = aLevels[8] != 0;
    return r;
}

// Greedy pairwise cover: rows until every valid pair of option values occurs in some row.
std::vector<Row> pairwiseRows()
{
    std::vector<std::vector<int>> all = {{}};
    for (int levels : kLevels) {
        std::vector<std::vector<int>> next;
        for (const auto& prefix : all) {
            for (int v = 0; v < levels; ++v) {
                next.push_back(prefix);
                next.back().push_back(v);
            }
        }
        all = next;
    }
    std::vector<std::vector<int>> valid;
    for (const auto& c : all) {
        if (rowOf(c).valid()) {
            valid.push_back(c);
        }
    }
    auto pairsOf = [](const std::vector<int>& c) {
        std::set<std::vector<int>> pairs;
        for (size_t a = 0; a < c.size(); ++a) {
            for (size_t b = a + 1; b < c.size(); ++b) {
                pairs.insert({static_cast<int>(a), c[a], static_cast<int>(b), c[b]});
            }
        }
        return pairs;
    };
    std::set<std::vector<int>> uncovered;
    for (const auto& c : valid) {
        for (const auto& p : pairsOf(c)) {
            uncovered.insert(p);
        }
    }
    std::vector<Row> rows;
    while (!uncovered.empty()) {
        size_t best = 0;
        size_t bestGain = 0;
        for (size_t k = 0; k < valid.size(); ++k) {
            size_t gain = 0;
            for (const auto& p : pairsOf(valid[k])) {
                gain += uncovered.count(p);
            }
            if (gain > bestGain) {
                bestGain = gain;
                best = k;
            }
        }
        for (const auto& p : pairsOf(valid[best])) {
            uncovered.erase(p);
        }
        rows.push_back(rowOf(valid[best]));
    }
    return rows;
}

// A few full rows besides the pairwise ones; large tables are the sweep's.
std::vector<Row> fullRows()
{
    std::vector<Row> rows;
    Row r;
    r.dims = 2;
    rows.push_back(r);  // 2-D double, binary, linear, clip, classic
    r.classic = false;
    rows.push_back(r);
    r.dims = 3;
    r.elements = Elements::FIXED;
    r.spacing = Spacing::EVEN;
    rows.push_back(r);
    r.dims = 1;
    r.elements = Elements::SINGLE;
    r.spacing = Spacing::POW2;
    r.extrap = 1;
    r.classic = true;
    r.matrix = true;
    rows.push_back(r);
    return rows;
}

// ---- The reference ----

// Large tables: a row of every element type and spacing at a breakpoint count per dimension.
std::vector<Row> bigRows()
{
    std::vector<Row> rows;
    for (uint32_t dims : {1U, 2U}) {
        for (int e = 0; e < 4; ++e) {
            Row r;
            r.dims = dims;
            r.elements = static_cast<Elements>(e);
            r.spacing = static_cast<Spacing>(e % 3);
            r.classic = e % 2 == 0;
            r.big = dims == 1 ? 400 : 40;
            rows.push_back(r);
        }
    }
    return rows;
}

// The breakpoints of dimension d.
std::vector<double> breakpoints(const Row& aRow, uint32_t aDim)
{
    if (aRow.big > 0) {
        std::vector<double> b;
        for (uint32_t k = 0; k < aRow.big; ++k) {
            // Integers that every element type holds; uneven steps grow with k.
            uint32_t uneven = k + k * k / (16 + aDim);
            b.push_back(aRow.spacing == Spacing::UNEVEN ? static_cast<double>(uneven) - 20
                                                        : (aRow.spacing == Spacing::POW2 ? 2.0 : 3.0) * k - 30);
        }
        return b;
    }
    switch (aRow.spacing) {
    case Spacing::POW2: return {-4, -2, 0, 2, 4};      // spacing 2 = 2^1
    case Spacing::EVEN: return {-3, 0, 3, 6};           // spacing 3
    default: return aDim % 2 == 0 ? std::vector<double>{-5, -1, 0, 2, 6} : std::vector<double>{0, 1, 4, 5};
    }
}

struct Reference {
    const Row& row;
    std::vector<std::vector<double>> bp;
    std::vector<double> table;  // column-major
    double fractionStep;        // 0: exact; else the fraction's resolution

    // The interval and fraction of u in dimension d.
    void prelookup(uint32_t aDim, double aU, uint32_t& aIndex, double& aFraction) const
    {
        const std::vector<double>& b = bp[aDim];
        uint32_t m = static_cast<uint32_t>(b.size() - 1);
        if (aU < b[0]) {
            aIndex = 0;
            aFraction = row.extrap == 1 ? (aU - b[0]) / (b[1] - b[0]) : 0.0;
            return;
        }
        if (aU >= b[m]) {
            if (row.classic) {
                aIndex = m - 1;
                aFraction = row.extrap == 1 ? (aU - b[m - 1]) / (b[m] - b[m - 1]) : 1.0;
            } else {
                aIndex = m;
                aFraction = 0.0;
            }
            return;
        }
        aIndex = 0;
        while (aIndex + 1 <= m && b[aIndex + 1] <= aU) {
            ++aIndex;
        }
        aFraction = (aU - b[aIndex]) / (b[aIndex + 1] - b[aIndex]);
        if (fractionStep > 0) {
            aFraction = std::floor(aFraction / fractionStep) * fractionStep;
        }
    }

    // The breakpoint whose table entry flat, nearest and use-above interpolation take.
    uint32_t chosen(uint32_t aDim, double aU) const
    {
        const std::vector<double>& b = bp[aDim];
        uint32_t m = static_cast<uint32_t>(b.size() - 1);
        if (aU <= b[0]) {
            return 0;
        }
        if (aU >= b[m]) {
            return m;
        }
        uint32_t k = 0;
        while (b[k + 1] <= aU) {
            ++k;
        }
        switch (row.interp) {
        case 0: return k;                                     // flat: the one at or below
        case 2: return b[k] == aU ? k : k + 1;                 // above: the one at or above
        default: return b[k + 1] - aU <= aU - b[k] ? k + 1 : k;  // nearest: ties go right
        }
    }

    double value(const std::vector<double>& aU) const
    {
        const uint32_t n = row.dims;
        std::vector<uint32_t> stride(n, 1);
        for (uint32_t d = 1; d < n; ++d) {
            stride[d] = stride[d - 1] * static_cast<uint32_t>(bp[d - 1].size());
        }
        if (row.interp != 1) {
            uint32_t offset = 0;
            for (uint32_t d = 0; d < n; ++d) {
                offset += chosen(d, aU[d]) * stride[d];
            }
            return table[offset];
        }
        std::vector<uint32_t> index(n);
        std::vector<double> fraction(n);
        for (uint32_t d = 0; d < n; ++d) {
            prelookup(d, aU[d], index[d], fraction[d]);
        }
        // The sum over the 2^N corners of the cell, each weighted by its fractions.
        double y = 0.0;
        for (uint32_t corner = 0; corner < (1U << n); ++corner) {
            double weight = 1.0;
            uint32_t offset = 0;
            for (uint32_t d = 0; d < n; ++d) {
                bool high = ((corner >> d) & 1U) != 0;
                weight *= high ? fraction[d] : 1.0 - fraction[d];
                offset += (index[d] + (high ? 1 : 0)) * stride[d];
            }
            if (weight != 0.0) {
                y += weight * table[offset];
            }
        }
        return y;
    }
};

// Inputs at, between and beyond every breakpoint of a dimension.
std::vector<double> probes(const std::vector<double>& aBp)
{
    std::vector<double> u = {aBp.front() - 1.5};
    for (size_t i = 0; i < aBp.size(); ++i) {
        u.push_back(aBp[i]);
        if (i + 1 < aBp.size()) {
            u.push_back(aBp[i] + (aBp[i + 1] - aBp[i]) / 4);
            u.push_back((aBp[i] + aBp[i + 1]) / 2);
        }
    }
    u.push_back(aBp.back() + 2.5);
    return u;
}

class RoadTest : public qxtest::LookupndTest, public ::testing::WithParamInterface<Row> {
public:
    static bool isFloat(CG::Type* aType) { return CG::CoreAnalysisFacade::isFloat(aType); }
    LookupSpec specOf(const Row& aRow)
    {
        LookupSpec s;
        s.dims = aRow.dims;
        s.staged = true;
        s.elements = aRow.matrix ? 3 : 0;
        switch (aRow.elements) {
        case Elements::DOUBLE: s.u = {dbl()}; break;
        case Elements::SINGLE: s.u = {sgl()}; break;
        case Elements::INT16:
            s.u = {integer(16)};
            s.fraction = fix(false, 16, 15);
            break;
        case Elements::FIXED:
            s.u = {integer(16)};
            s.table = fix(true, 16, 4);
            s.fraction = fix(false, 16, 15);
            break;
        }
        s.search = aRow.search;
        s.prevIndex = aRow.prevIndex;
        s.extrap = aRow.extrap;
        s.interp = aRow.interp;
        s.classic = aRow.classic;
        for (uint32_t d = 0; d < aRow.dims; ++d) {
            s.bpCount.push_back(static_cast<uint32_t>(breakpoints(aRow, d).size()));
            s.even.push_back(aRow.spacing != Spacing::UNEVEN);
            // A power-of-two spacing is a shift of fixed-point inputs; floating-point ones divide.
            bool pow2 = aRow.spacing == Spacing::POW2 && !isFloat(uType(s, d));
            s.pow2.push_back(pow2);
            s.log2.push_back(pow2 ? 1 : 0);
        }
        return s;
    }
};

TEST_P(RoadTest, LoweredLookupComputesTheTable)
{
    const Row& row = GetParam();
    LookupSpec spec = specOf(row);
    CG::Fcn* f = lookupFcn("f", spec);
    {
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        lower();
        ASSERT_EQ(recorder.texts(), std::vector<std::string>{});
    }
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        EXPECT_EQ(remainingCallees(scope), std::vector<std::string>{}) << CG::Printer::print(scope);
    }

    Reference ref{row, {}, {}, spec.fraction ? std::ldexp(1.0, -15) : 0.0};
    size_t cells = 1;
    for (uint32_t d = 0; d < row.dims; ++d) {
        ref.bp.push_back(breakpoints(row, d));
        cells *= ref.bp.back().size();
    }
    // Integer entries that every element type holds exactly (s16En4: steps of 1/16).
    for (size_t k = 0; k < cells; ++k) {
        ref.table.push_back(static_cast<double>((k * 7) % 23) - 9);
    }
    // The points: every probe of each dimension with the others at their own probes in step.
    std::vector<std::vector<double>> axes;
    for (uint32_t d = 0; d < row.dims; ++d) {
        axes.push_back(probes(ref.bp[d]));
    }
    std::vector<std::vector<double>> points;
    for (uint32_t d = 0; d < row.dims; ++d) {
        for (size_t k = 0; k < axes[d].size(); ++k) {
            std::vector<double> p;
            for (uint32_t e = 0; e < row.dims; ++e) {
                p.push_back(axes[e][(k + (e == d ? 0 : 3 * e + 1)) % axes[e].size()]);
            }
            points.push_back(p);
        }
    }
    const bool integers = row.elements == Elements::INT16 || row.elements == Elements::FIXED;
    // The output's resolution: fixed-point results may differ from the reference by one step of
    // it per interpolated dimension (the rounding of each interpolation step).
    double step = row.elements == Elements::FIXED ? 1.0 / 16 : row.elements == Elements::INT16 ? 1.0 : 0.0;
    for (const auto& p : points) {
        std::vector<double> u = p;
        if (integers) {
            for (double& v : u) {
                v = std::round(v);
            }
        }
        double expected = ref.value(u);
        std::vector<CG::Value> args;
        for (uint32_t d = 0; d < row.dims; ++d) {
            CG::Type* type = f->inputType(d);
            args.push_back(row.matrix ? interp().makeMatrix(type, {u[d], u[d], u[d]}) : interp().make(type, u[d]));
        }
        for (uint32_t d = 0; d < row.dims; ++d) {
            args.push_back(interp().makeMatrix(f->inputType(row.dims + d), ref.bp[d]));
        }
        args.push_back(interp().makeMatrix(f->inputType(2 * row.dims), ref.table));
        CG::Value y;
        try {
            y = interp().run(f, args)[0];
        } catch (const CG::InterpreterError& e) {
            FAIL() << e.what() << "\n" << CG::Printer::print(module) << CG::Printer::print(utilities);
        }
        double got = row.matrix ? y.elements()[2].toDouble() : y.toDouble();
        std::ostringstream at;
        for (double v : u) {
            at << v << " ";
        }
        if (step == 0.0) {
            double tolerance = row.elements == Elements::SINGLE ? 1e-5 : 1e-12;
            EXPECT_NEAR(got, expected, tolerance * (1 + std::fabs(expected))) << "at " << at.str();
        } else {
            EXPECT_NEAR(got, expected, step * row.dims) << "at " << at.str();
        }
    }
}

// A module and its utility functions in one scope: one call of the entry point lowers the whole
// road, the index searches of the prelookup functions included (one facade pass after the
// three).
class OneCallTest : public RoadTest {};

TEST_F(OneCallTest, OneEntryCallCompletesAStagedLookup)
{
    for (int search : {1, 2}) {
        SCOPED_TRACE(search == 1 ? "linear search" : "binary search");
        qxtest::FreshFixture<OneCallTest> t;
        Row row;
        row.dims = 2;
        row.search = search;
        LookupSpec spec = t.specOf(row);
        CG::Fcn* f = t.lookupFcn("f", spec);
        qxtest::lowerModule(t.module, t.module, qxtest::EntryFlags());
        ASSERT_EQ(t.verifyAll(), "");
        EXPECT_EQ(t.remainingCallees(t.module), std::vector<std::string>{});
        Reference ref{row, {breakpoints(row, 0), breakpoints(row, 1)}, {}, 0.0};
        for (size_t k = 0; k < 20; ++k) {
            ref.table.push_back(static_cast<double>(k * k % 11));
        }
        for (double u0 : {-6.0, -1.0, 0.5, 6.0}) {
            for (double u1 : {-1.0, 2.5, 5.0}) {
                std::vector<CG::Value> args = {t.interp().make(f->inputType(0), u0), t.interp().make(f->inputType(1), u1),
                                               t.interp().makeMatrix(f->inputType(2), ref.bp[0]),
                                               t.interp().makeMatrix(f->inputType(3), ref.bp[1]),
                                               t.interp().makeMatrix(f->inputType(4), ref.table)};
                EXPECT_NEAR(t.interp().run(f, args)[0].toDouble(), ref.value({u0, u1}), 1e-12) << u0 << ", " << u1;
            }
        }
    }
}

TEST_F(OneCallTest, Pow2DimensionOfABinarySearchLowersEndToEnd)
{
    // int16 inputs; dimension 0 evenly spaced by 2 = 2^1, dimension 1 uneven: a binary search
    // that still knows the power-of-two spacing of dimension 0.
    Row row;
    row.dims = 2;
    row.elements = Elements::INT16;
    LookupSpec spec = specOf(row);
    std::vector<std::vector<double>> bp = {{-4, -2, 0, 2, 4}, {0, 1, 4, 5}};
    spec.bpCount = {5, 4};
    spec.even = {true, false};
    spec.pow2 = {true, false};
    spec.log2 = {1, 0};
    CG::Fcn* f = lookupFcn("f", spec);
    {
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        lower();
        ASSERT_EQ(recorder.texts(), std::vector<std::string>{});
    }
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(remainingCallees(module), std::vector<std::string>{});
    EXPECT_EQ(remainingCallees(utilities), std::vector<std::string>{});
    Reference ref{row, bp, {}, std::ldexp(1.0, -15)};
    for (size_t k = 0; k < 20; ++k) {
        ref.table.push_back(static_cast<double>(k % 7) - 3);
    }
    for (double u0 : probes(bp[0])) {
        for (double u1 : probes(bp[1])) {
            std::vector<double> u = {std::round(u0), std::round(u1)};
            std::vector<CG::Value> args = {interp().make(f->inputType(0), u[0]), interp().make(f->inputType(1), u[1]),
                                           interp().makeMatrix(f->inputType(2), bp[0]),
                                           interp().makeMatrix(f->inputType(3), bp[1]),
                                           interp().makeMatrix(f->inputType(4), ref.table)};
            EXPECT_NEAR(interp().run(f, args)[0].toDouble(), ref.value(u), 2.0) << u[0] << ", " << u[1];
        }
    }
}

TEST_F(OneCallTest, FirstBreakpointAndSpacingFormat)
{
    // Breakpoints given as their first one and a spacing: 0, 0.5, 1, 1.5 and -3, -1, 1.
    for (uint32_t dims : {1U, 2U}) {
        SCOPED_TRACE(std::to_string(dims) + "-D");
        qxtest::FreshFixture<OneCallTest> t;
        Row row;
        row.dims = dims;
        row.spacing = Spacing::EVEN;
        LookupSpec spec = t.specOf(row);
        std::vector<std::vector<double>> bp = {{0, 0.5, 1, 1.5}, {-3, -1, 1}};
        spec.bpCount = {4, 3};
        spec.spacingFormat = {0.5, 2};
        CG::Fcn* f = t.lookupFcn("f", spec);
        {
            CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
            t.lower();
            ASSERT_EQ(recorder.texts(), std::vector<std::string>{});
        }
        ASSERT_EQ(t.verifyAll(), "");
        EXPECT_EQ(t.remainingCallees(t.module), std::vector<std::string>{});
        bp.resize(dims);
        Reference ref{row, bp, {}, 0.0};
        for (size_t k = 0; k < (dims == 1 ? 4U : 12U); ++k) {
            ref.table.push_back(static_cast<double>(k * 5 % 9));
        }
        for (double u0 : probes(bp[0])) {
            for (double u1 : dims == 2 ? probes(bp[1]) : std::vector<double>{0}) {
                std::vector<CG::Value> args = {t.interp().make(f->inputType(0), u0)};
                if (dims == 2) {
                    args.push_back(t.interp().make(f->inputType(1), u1));
                }
                args.push_back(t.interp().make(f->inputType(dims), bp[0][0]));
                if (dims == 2) {
                    args.push_back(t.interp().make(f->inputType(3), bp[1][0]));
                }
                args.push_back(t.interp().makeMatrix(f->inputType(2 * dims), ref.table));
                std::vector<double> u = {u0, u1};
                u.resize(dims);
                EXPECT_NEAR(t.interp().run(f, args)[0].toDouble(), ref.value(u), 1e-12) << u0 << ", " << u1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairwise, RoadTest, ::testing::ValuesIn(pairwiseRows()),
                         [](const auto& aInfo) { return aInfo.param.name(); });
INSTANTIATE_TEST_SUITE_P(Full, RoadTest, ::testing::ValuesIn(fullRows()),
                         [](const auto& aInfo) { return aInfo.param.name(); });
INSTANTIATE_TEST_SUITE_P(BigTables, RoadTest, ::testing::ValuesIn(bigRows()),
                         [](const auto& aInfo) { return aInfo.param.name(); });

}  // namespace
