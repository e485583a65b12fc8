// The index-search lowerer: the lowered searches against the closed form k(u) over tables of
// double, single, int16 and double-with-single breakpoints from every start index, the range
// ends per method, start indices beyond the range and the previous-index search outside its
// contract; the names, parameters, locals and comments of the utility functions; reuse by name
// and collisions; calls that are refused.
#include <limits>
#include <string>
#include <vector>

#include "IndexSearchFixture.hpp"
#include "facade/algorithmloweringfacade.hpp"
#include "lookup/cg_rtprelookup.hpp"
#include "qxir/Assert.hpp"

namespace {

using qxtest::ElementCase;
using qxtest::Elements;
using qxtest::SearchSpec;

struct SearchCase {
    ElementCase elements;
    SearchSpec spec;
};

void PrintTo(const SearchCase& aCase, std::ostream* aOut) { *aOut << aCase.elements.name << "/" << aCase.spec.name; }

// Every element case with every search; aGuarded: only the searches that check their range
// themselves (inputs outside the breakpoints and start indices beyond them are theirs to end).
std::vector<SearchCase> searchCases(bool aGuarded)
{
    std::vector<SearchCase> cases;
    for (const ElementCase& e : qxtest::elementCases()) {
        for (const SearchSpec& s : qxtest::searchSpecs()) {
            if (!aGuarded || !s.checkRange) {
                cases.push_back({e, s});
            }
        }
    }
    return cases;
}

std::string searchCaseName(const ::testing::TestParamInfo<SearchCase>& aInfo)
{
    return aInfo.param.elements.name + "_" + aInfo.param.spec.name;
}

class SearchTest : public qxtest::IndexSearchTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    void SetUp() override
    {
        const SearchCase& c = GetParam();
        fcn = searchFcn("f", uTypeOf(c.elements.elements), bpTypeOf(c.elements.elements), c.spec);
        lower();
        ASSERT_EQ(verifyAll(), "");
        searchFn = calledFcn(fcn);
        ASSERT_NE(searchFn, nullptr);
        bp = c.elements.bp;
        max = static_cast<uint32_t>(bp.size() - 1);
    }
    CG::Fcn* fcn = nullptr;
    CG::Fcn* searchFn = nullptr;
    std::vector<double> bp;
    uint32_t max = 0;
};

TEST_P(SearchTest, FindsTheIntervalFromEveryStartIndex)
{
    for (double u : GetParam().elements.inRange) {
        uint32_t k = qxtest::intervalOf(u, bp);
        for (int64_t start : {int64_t(0), int64_t(k) - 1, int64_t(k), int64_t(k) + 1, int64_t(max)}) {
            if (start < 0 || start > max) {
                continue;
            }
            EXPECT_EQ(search(fcn, u, bp, static_cast<uint32_t>(start)), k) << "u " << u << " start " << start;
        }
    }
}

// A range-checked linear search has no maximum index; its caller keeps u inside the
// breakpoints and the start index in range.
class GuardedSearchTest : public SearchTest {};

TEST_P(GuardedSearchTest, StartIndicesBeyondTheRangeAreClamped)
{
    for (double u : GetParam().elements.inRange) {
        for (uint32_t start : {max + 1, 1000u, std::numeric_limits<uint32_t>::max()}) {
            EXPECT_EQ(search(fcn, u, bp, start), qxtest::intervalOf(u, bp)) << "u " << u << " start " << start;
        }
    }
}

// Below the breakpoints every search gives 0; at or above the last one the linear search gives
// the last interval with classic indexing and the last breakpoint without, the binary search
// the last interval, the previous-index search the last breakpoint; whatever the start index,
// the last breakpoint's and those beyond it included.
TEST_P(GuardedSearchTest, RangeEnds)
{
    const SearchSpec& spec = GetParam().spec;
    uint32_t aboveResult = spec.method == 1 ? (spec.classic ? max - 1 : max) : (spec.prevIndex ? max : max - 1);
    for (uint32_t start : {0u, max / 2, max - 1, max, max + 1, std::numeric_limits<uint32_t>::max()}) {
        for (double u : GetParam().elements.below) {
            EXPECT_EQ(search(fcn, u, bp, start), 0u) << "u " << u << " start " << start;
        }
        for (double u : GetParam().elements.above) {
            EXPECT_EQ(search(fcn, u, bp, start), aboveResult) << "u " << u << " start " << start;
        }
    }
}

TEST_P(GuardedSearchTest, ASingleBreakpointGivesIndexZero)
{
    for (double u : {bp[0] - 1, bp[0], bp[0] + 1}) {
        for (uint32_t start : {0u, 1u, 7u}) {
            EXPECT_EQ(searchWithMax(fcn, u, {bp[0]}, start, 0), 0u) << "u " << u << " start " << start;
        }
    }
}

TEST_P(SearchTest, UtilityFunctionNameParametersAndBody)
{
    const SearchCase& c = GetParam();
    std::string method = c.spec.method == 1 ? "lin" : "bin";
    EXPECT_EQ(std::string(searchFn->name()), method + "search_u32" + c.elements.typeNames + c.spec.suffix);
    EXPECT_EQ(searchFn->scope(), utilities);
    std::vector<std::string> params = {"u", "bp", "startIndex", "maxIndex", "bpIndex"};
    if (c.spec.checkRange) {
        params.erase(params.begin() + 3);
    }
    EXPECT_EQ(parameterNames(searchFn), params);
    // "u" holds u's type (double u with single breakpoints; a scaled u in its container), "bp"
    // the breakpoints' type.
    EXPECT_EQ(searchFn->inputType(0), c.elements.elements == Elements::FIXPT ? integer(16) : uTypeOf(c.elements.elements));
    EXPECT_EQ(searchFn->inputType(1), t().staticUnknownMatrixType(bpTypeOf(c.elements.elements)));
    EXPECT_EQ(searchFn->outputType(0), integer(32, false));
    if (c.spec.method == 1) {
        EXPECT_EQ(comments(searchFn), std::vector<std::string>{"Linear Search"});
        EXPECT_EQ(localNames(searchFn), std::vector<std::string>{"bpIdx"});
    } else if (!c.spec.prevIndex) {
        EXPECT_EQ(comments(searchFn), std::vector<std::string>{"Binary Search"});
        EXPECT_EQ(localNames(searchFn), (std::vector<std::string>{"iRght", "iLeft", "bpIdx"}));
    } else {
        EXPECT_EQ(comments(searchFn), std::vector<std::string>{"Binary Search using Previous Index"});
        EXPECT_EQ(localNames(searchFn), (std::vector<std::string>{"iRght", "iLeft", "bpIdx", "found"}));
    }
    // The call became "y = search(u, bp, startIndex[, maxIndex])".
    EXPECT_EQ(onlyCall(fcn)->numInputs(), c.spec.checkRange ? 3u : 4u);
    EXPECT_TRUE(remainingCallees(module).empty());
}

INSTANTIATE_TEST_SUITE_P(IndexSearch, SearchTest, ::testing::ValuesIn(searchCases(false)), searchCaseName);
INSTANTIATE_TEST_SUITE_P(IndexSearch, GuardedSearchTest, ::testing::ValuesIn(searchCases(true)), searchCaseName);

class IndexSearchLowerTest : public qxtest::IndexSearchTest {};

TEST_F(IndexSearchLowerTest, PreviousIndexSearchOutsideItsContractEnds)
{
    std::vector<double> bp = {-2, 0, 1, 4, 4.5};
    CG::Fcn* f = searchFcn("f", dbl(), dbl(), {"BinaryPrevIndex", 2, true, false, false, ""});
    lower();
    interp().setStepLimit(10000);
    for (uint32_t start : {0u, 2u, 4u, 9u}) {
        EXPECT_EQ(search(f, -100, bp, start), 0u);
        EXPECT_EQ(search(f, 100, bp, start), 4u);
        EXPECT_LE(search(f, std::numeric_limits<double>::quiet_NaN(), bp, start), 4u);
    }
    // Breakpoints out of order: the bounds meet and the search ends inside the vector.
    for (double u : {-1.0, 0.5, 2.0, 5.0}) {
        EXPECT_LE(search(f, u, {0, 3, 1, 2, 0}, 4), 4u) << u;
    }
}

TEST_F(IndexSearchLowerTest, NamesWithPrefixAndIndexTypes)
{
    CG::Fcn* f = searchFcn("f", dbl(), dbl(), {"Linear", 1, false, false, false, "ga"});
    CG::Fcn* g = searchFcn("g", integer(16), integer(8), {"Binary", 2, false, false, false, ""}, {}, integer(16));
    qxtest::lowerModule(module, utilities, qxtest::EntryFlags(), "p_");
    ASSERT_EQ(verifyAll(), "");
    EXPECT_STREQ(calledFcn(f)->name(), "p_linsearch_u32dga");
    // Types that do not match: u and breakpoints both named, with their scaling.
    EXPECT_STREQ(calledFcn(g)->name(), "p_binsearch_s16s16s8");
    EXPECT_EQ(search(g, -3, {-100, -10, 0, 50, 127}, 2), 1u);
    EXPECT_EQ(search(g, 50, {-100, -10, 0, 50, 127}, 0), 3u);
}

// A range check in code implies classic indexing: the two calls share one function.
TEST_F(IndexSearchLowerTest, RangeCheckedCallsShareOneFunctionWhateverTheirIndexing)
{
    CG::Fcn* f = searchFcn("f", dbl(), dbl(), {"", 1, false, false, true, ""});
    CG::Fcn* g = searchFcn("g", dbl(), dbl(), {"", 1, false, true, true, ""});
    lower();
    EXPECT_EQ(calledFcn(f), calledFcn(g));
    EXPECT_EQ(utilities->numSymbols(), 1u);
}

TEST_F(IndexSearchLowerTest, IdenticalCallsShareOneFunction)
{
    SearchSpec spec{"Binary", 2, false, false, false, ""};
    CG::Fcn* f = searchFcn("f", dbl(), dbl(), spec);
    CG::Fcn* g = searchFcn("g", dbl(), dbl(), spec);
    lower();
    ASSERT_NE(calledFcn(f), nullptr);
    EXPECT_EQ(calledFcn(f), calledFcn(g));
    EXPECT_EQ(utilities->numSymbols(), 1u);
    // A later pass over a new call finds the function in the utility scope.
    CG::Fcn* h = searchFcn("h", dbl(), dbl(), spec);
    lower();
    EXPECT_EQ(calledFcn(h), calledFcn(f));
    EXPECT_EQ(utilities->numSymbols(), 1u);
}

// The range-checked linear search has three inputs, its design-verification form four under the
// same name: the second gets a function of its own under the next free name, and a third call
// reuses the function whose parameters it needs.
TEST_F(IndexSearchLowerTest, NamesThatCollideWithOtherParametersGetFunctionsOfTheirOwn)
{
    SearchSpec spec{"", 1, false, false, true, ""};
    auto dispatch = [&](CG::Fcn* aFcn, bool aVQ) {
        CG::AlgorithmLoweringFacade pass(aFcn, &checker, utilities, nullptr, nullptr, nullptr, nullptr, nullptr, aVQ);
        pass.lowerAlgorithmCalls(aFcn, utilities, nullptr, nullptr, true, true);
    };
    CG::Fcn* f = searchFcn("f", dbl(), dbl(), spec);
    CG::Fcn* g = searchFcn("g", dbl(), dbl(), spec);
    CG::Fcn* h = searchFcn("h", dbl(), dbl(), spec);
    CG::Fcn* k = searchFcn("k", dbl(), dbl(), spec);
    dispatch(f, false);
    dispatch(g, true);
    dispatch(h, true);
    dispatch(k, false);
    ASSERT_EQ(verifyAll(), "");
    EXPECT_STREQ(calledFcn(f)->name(), "linsearch_u32d");
    EXPECT_EQ(calledFcn(f)->numInputs(), 3u);
    EXPECT_STREQ(calledFcn(g)->name(), "linsearch_u32d_1");
    EXPECT_EQ(calledFcn(g)->numInputs(), 4u);
    EXPECT_EQ(calledFcn(h), calledFcn(g));
    EXPECT_EQ(calledFcn(k), calledFcn(f));
    EXPECT_EQ(utilities->numSymbols(), 2u);
    std::vector<double> bp = {-2, 0, 1, 4, 4.5};
    EXPECT_EQ(search(f, 3.0, bp, 0), 2u);
    EXPECT_EQ(search(g, 3.0, bp, 0), 2u);

    // With classic indexing both forms have four inputs; the scan's body is recorded with it,
    // so each form keeps its own function and its own answer at the last breakpoint.
    SearchSpec classic{"", 1, false, true, false, ""};
    CG::Fcn* plain = searchFcn("plain", dbl(), dbl(), classic);
    CG::Fcn* scanned = searchFcn("scanned", dbl(), dbl(), classic);
    dispatch(plain, false);
    dispatch(scanned, true);
    ASSERT_EQ(verifyAll(), "");
    EXPECT_STREQ(calledFcn(plain)->name(), "linsearch_u32dg");
    EXPECT_STREQ(calledFcn(scanned)->name(), "linsearch_u32dg_1");
    EXPECT_EQ(search(plain, 4.5, bp, 0), 3u);
    EXPECT_EQ(search(scanned, 4.5, bp, 0), 4u);
}

// ---- Calls that are refused ----

struct BadSearch {
    const char* name;
    SearchSpec spec;
    std::map<unsigned, qxtest::IndexSearchTest::InputOverride> overrides;
    std::string report;
};

std::vector<BadSearch> badSearches()
{
    using F = CG::FixptConstructionFacade;
    SearchSpec linear{"", 1, false, false, false, ""};
    auto constant = [](uint32_t aValue) { return [=](F& f, CG::Fcn*) { return f.uint32E(aValue); }; };
    auto flag = [](bool aValue) { return [=](F& f, CG::Fcn*) { return f.boolE(aValue); }; };
    auto local = [](CG::Type* (*aType)(F&)) {
        return [=](F& f, CG::Fcn*) { return f.varE(f.localV(aType(f), "v")); };
    };
    auto valueOf = [](unsigned aInput) { return [=](F& f, CG::Fcn* aFcn) { return f.derefE(aFcn->inputVar(aInput)); }; };
    return {
        {"an even search", {"", 0, false, false, false, ""}, {}, "searchMeth !=LOOKUP_EVEN_SEARCH"},
        {"thirteen inputs", linear, {{12, flag(false)}}, "an index-search call has 12 inputs"},
        {"u by value", linear, {{0, valueOf(0)}}, "isPointer(uType)"},
        {"breakpoints by value", linear, {{1, valueOf(1)}}, "isPointer(bpType)"},
        {"breakpoints of known size", linear,
         {{1, local([](F& f) { return f.staticMatrixT(f.doubleT(), 5, 1); })}}, "isStaticUnknownSizeMatrix(bpType)"},
        {"the index by value", linear, {{5, [](F& f, CG::Fcn* aFcn) { return f.derefE(aFcn->outputVar(0)); }}},
         "isPointer(indexExpr->type())"},
        {"a matrix index", linear,
         {{5, local([](F& f) { return f.staticMatrixT(f.doubleT(), 2, 1); })}}, "isNumeric(indexType)"},
        {"a signed start index", linear, {{2, local([](F& f) { return f.sint32T(); })}},
         "baseT(startIndex->type()) == uint32T()"},
        {"a maximum index by value", linear, {{6, valueOf(3)}},
         "the maximum index of an index search is a reference or a constant"},
        {"a search method in a variable", linear, {{3, valueOf(2)}}, "ConstExpr::isa(searchMethExpr)"},
        {"an overflow mode in a variable", linear, {{4, valueOf(2)}}, "ConstExpr::isa(overflowModeExpr)"},
        {"a previous-index flag in a variable", linear, {{7, valueOf(2)}}, "ConstExpr::isa(usePrevIndexExpr)"},
        {"a classic flag in a variable", linear, {{8, valueOf(2)}}, "ConstExpr::isa(classicIndexingExpr)"},
        {"a range flag in a variable", linear, {{11, valueOf(2)}}, "ConstExpr::isa(checkRangeInCodeExpr)"},
        {"a boolean search method", linear, {{3, flag(true)}}, "searchMethConst->type()->equals(uint32T())"},
        {"a boolean overflow mode", linear, {{4, flag(true)}}, "overflowModeConst->type()->equals(uint32T())"},
        {"a numeric previous-index flag", linear, {{7, constant(1)}}, "usePrevIndexConst->type()->equals(boolT())"},
        {"a numeric classic flag", linear, {{8, constant(1)}}, "classicIndexingConst->type()->equals(boolT())"},
        {"a numeric range flag", linear, {{11, constant(1)}}, "checkRangeInCodeConst->type()->equals(boolT())"},
        {"a numeric spacing flag", linear, {{9, constant(1)}}, "hasPower2EvenSpacingConst->type()->equals(boolT())"},
        {"a boolean spacing exponent", linear, {{10, flag(true)}}, "log2EvenspacingConst->type()->equals(uint32T())"},
        {"a spacing of 2^64 for double u", linear, {{9, flag(true)}, {10, constant(64)}},
         "log2Evenspacing < fFxpDtpU.getUWordLength()"},
        {"classic indexing with one breakpoint", {"", 1, false, true, false, ""}, {{6, constant(0)}},
         "classic indexing needs two or more breakpoints"},
        {"a search method of 3", {"", 3, false, false, false, ""}, {}, "0"},
    };
}

using BadSearchCase = qxtest::InHandlerMode<BadSearch>;

void PrintTo(const BadSearchCase& aCase, std::ostream* aOut) { *aOut << aCase.item.name; }

class BadSearchTest : public qxtest::IndexSearchTest, public ::testing::WithParamInterface<BadSearchCase> {};

TEST_P(BadSearchTest, IsReportedAndLeftUnchanged)
{
    const BadSearchCase& c = GetParam();
    searchFcn("f", dbl(), dbl(), c.item.spec, c.item.overrides);
    expectRefused(c.mode, c.item.report);
}

INSTANTIATE_TEST_SUITE_P(IndexSearch, BadSearchTest, ::testing::ValuesIn(qxtest::inBothHandlerModes(badSearches())),
                         [](const ::testing::TestParamInfo<BadSearchCase>& aInfo) {
                             return qxtest::handlerModeCaseName(aInfo.param.item.name, aInfo.param.mode);
                         });

}  // namespace
