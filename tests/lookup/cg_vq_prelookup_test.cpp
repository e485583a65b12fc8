// The design-verification index search: one scan of fixed length for every method, over the
// tables of the index-search tests; its parameters, locals and comment; a maximum index of 0.
#include <limits>
#include <string>
#include <vector>

#include "IndexSearchFixture.hpp"
#include "qxir/Assert.hpp"

namespace {

using qxtest::ElementCase;
using qxtest::SearchSpec;

struct ScanCase {
    ElementCase elements;
    SearchSpec spec;
};

void PrintTo(const ScanCase& aCase, std::ostream* aOut) { *aOut << aCase.elements.name << "/" << aCase.spec.name; }

std::vector<ScanCase> scanCases()
{
    std::vector<ScanCase> cases;
    for (const ElementCase& e : qxtest::elementCases()) {
        for (const SearchSpec& s : qxtest::searchSpecs()) {
            cases.push_back({e, s});
        }
    }
    return cases;
}

class ScanTest : public qxtest::IndexSearchTest, public ::testing::WithParamInterface<ScanCase> {};

// Inside the breakpoints the interval; below bp[1] 0; at or above the last breakpoint its
// index; the start index and the range flags change nothing.
TEST_P(ScanTest, ScansEveryIntervalWhateverTheStart)
{
    const ScanCase& c = GetParam();
    CG::Fcn* f = searchFcn("f", uTypeOf(c.elements.elements), bpTypeOf(c.elements.elements), c.spec);
    lower(qxtest::EntryFlags().designVerification());
    ASSERT_EQ(verifyAll(), "");
    CG::Fcn* scan = calledFcn(f);
    ASSERT_NE(scan, nullptr);
    const std::vector<double>& bp = c.elements.bp;
    uint32_t max = static_cast<uint32_t>(bp.size() - 1);
    std::string method = c.spec.method == 1 ? "lin" : "bin";
    EXPECT_EQ(std::string(scan->name()), method + "search_u32" + c.elements.typeNames + c.spec.suffix);
    EXPECT_EQ(parameterNames(scan), (std::vector<std::string>{"u", "bp", "startIndex", "maxIndex", "bpIndex"}));
    EXPECT_EQ(comments(scan), std::vector<std::string>{"Linear Search For VQ"});
    EXPECT_EQ(localNames(scan), (std::vector<std::string>{"found", "bpIdx", "loopIdx"}));
    EXPECT_EQ(onlyCall(f)->numInputs(), 4u);
    for (uint32_t start : {0u, max / 2, max, 1000u, std::numeric_limits<uint32_t>::max()}) {
        for (double u : c.elements.inRange) {
            EXPECT_EQ(search(f, u, bp, start), qxtest::intervalOf(u, bp)) << "u " << u << " start " << start;
        }
        for (double u : c.elements.below) {
            EXPECT_EQ(search(f, u, bp, start), 0u) << "u " << u;
        }
        for (double u : c.elements.above) {
            EXPECT_EQ(search(f, u, bp, start), max) << "u " << u;
        }
    }
    // One breakpoint at run time: no interval to scan, index 0.
    EXPECT_EQ(searchWithMax(f, bp[0] + 1, {bp[0]}, 0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(VQIndexSearch, ScanTest, ::testing::ValuesIn(scanCases()),
                         [](const ::testing::TestParamInfo<ScanCase>& aInfo) {
                             return aInfo.param.elements.name + "_" + aInfo.param.spec.name;
                         });

class VQIndexSearchTest : public qxtest::IndexSearchTest {};

TEST_F(VQIndexSearchTest, AKnownMaximumIndexOfZeroIsReportedAndLeftUnchanged)
{
    searchFcn("f", dbl(), dbl(), {"", 2, false, false, false, ""},
              {{6, [](CG::FixptConstructionFacade& f, CG::Fcn*) { return f.uint32E(0); }}});
    for (auto mode : {CG::AssertionRecorder::RECORD_AND_THROW, CG::AssertionRecorder::RECORD_AND_RETURN}) {
        expectRefused(mode, "a design-verification index search needs two or more breakpoints",
                      [&] { lower(qxtest::EntryFlags().designVerification()); });
    }
}

TEST_F(VQIndexSearchTest, AConstantMaximumIndexIsPassed)
{
    CG::Fcn* f = searchFcn("f", dbl(), dbl(), {"", 1, false, false, false, ""},
                           {{6, [](CG::FixptConstructionFacade& f, CG::Fcn*) { return f.uint32E(2); }}});
    lower(qxtest::EntryFlags().designVerification());
    ASSERT_EQ(verifyAll(), "");
    // The table has five breakpoints, the call says three.
    EXPECT_EQ(searchWithMax(f, 4.25, {-2, 0, 1, 4, 4.5}, 0, 4), 2u);
}

}  // namespace
