// The lookup lowerer family: the start state of every class, the method decoders and name
// tables with every report of the family, and the output-copy merge on its exact shape and on
// near misses.
#include <functional>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "facade/facadelowerers.hpp"
#include "lookup/cg_interp.hpp"
#include "lookup/cg_interpndsfun.hpp"
#include "lookup/cg_lookup.hpp"
#include "lookup/cg_lookupnd.hpp"
#include "lookup/cg_rtprelookup.hpp"
#include "lookup/cg_vq_lookupnd.hpp"
#include "lookup/cg_vq_prelookup.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Expr.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"

namespace {

// ---- Construction ----

template <class Lowerer>
class FamilyTest : public qxtest::LoweringTest {};

using Family = ::testing::Types<CG::CGLookupLower, CG::CGIndexSearchLower, CG::CGVQIndexSearchLower,
                                CG::CGPrelookupLower, CG::CGInterpndLower, CG::CGInterpndSfunLower,
                                CG::CGVQInterpndLower, CG::CGLookupndLower, CG::CGVQLookupndLower>;
// Each class in the list is compiled against the test body below, so a class added here must offer
// the same eight-argument constructor and the same getters, or the file does not build.
TYPED_TEST_SUITE(FamilyTest, Family);

// The call and the other trailing pointers are null, so the values seen are the ones construction
// alone gives, before any call has been read.
TYPED_TEST(FamilyTest, StartsWithFloorWrapModesAndNoNames)
{
    CG::Fcn* f = this->makeFcn("f", {this->dbl()}, {this->dbl()});
    MemPool* pool = f->localScope()->pool();
    // Read after the function and its scope exist and before the lowerer does, so only what the
    // lowerer itself takes from the pool can move the figure.
    size_t baseline = mempool_live_bytes(pool);
    {
        // The inner block ends the lowerer's life before the live bytes are read again; without it
        // the last check would run while the lowerer still exists.
        TypeParam lowerer(f, &this->checker, this->utilities, "p_", nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(*lowerer.getMathModes(), CG::MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false));
        EXPECT_EQ(lowerer.getUtilityFcnName(), nullptr);
        EXPECT_EQ(lowerer.selectUtilityFcnName(true), nullptr);
        EXPECT_EQ(lowerer.getUtilityFcn(), nullptr);
        EXPECT_FALSE(lowerer.isLower4BXVQ());
        EXPECT_FALSE(lowerer.isLower4PLC());
        EXPECT_EQ(lowerer.getModuleScope(), nullptr);
        EXPECT_EQ(lowerer.utilityScope(), this->utilities);
    }
    // Destroyed before it named anything: nothing went back to the pool, nothing stays taken.
    EXPECT_EQ(mempool_live_bytes(pool), baseline);
}

// The rows are compared as function addresses, so a row that is null or points at the
// instantiation for another class fails.
TEST(FacadeLowererRows, IndexSearchRowsAreOn)
{
    const CG::FacadeLowerers& rows = CG::FacadeLowerers::standard();
    EXPECT_EQ(rows.indexSearch, &CG::runFacadeLowerer<CG::CGIndexSearchLower>);
    EXPECT_EQ(rows.vqIndexSearch, &CG::runFacadeLowerer<CG::CGVQIndexSearchLower>);
}

// ---- Decoders, names and reports ----

struct Report {
    // This also becomes the parameterized test's name, so it must be unique and hold only letters,
    // digits and underscores. That is why the value -1 is spelled "Minus1" further down.
    std::string name;
    // It takes the running fixture as an argument because the rows are built before any fixture
    // exists.
    std::function<std::string(qxtest::LoweringTest&)> run;  // the operation's result as text
    std::string result;
    std::string report;  // empty: none
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in messages; without it
// the row would be dumped as raw bytes.
void PrintTo(const Report& aReport, std::ostream* aOut) { *aOut << aReport.name; }

// A null pointer must be replaced first, because building a std::string from null is undefined.
std::string text(const char* aText) { return aText ? aText : "<null>"; }

std::string bitsOf(void (*aDecoder)(uint32_t, uint8_t&, uint32_t&), uint32_t aMethod)
{
    // Both outputs start at 99, which no valid row expects, so an output the decoder leaves alone
    // shows in the text. "99/2" means that the count was written and the bits were not.
    uint8_t bits = 99;
    uint32_t count = 99;
    aDecoder(aMethod, bits, count);
    // std::to_string promotes the uint8_t to int, so 2 prints as "2" and not as a control
    // character.
    return std::to_string(bits) + "/" + std::to_string(count);
}

void interpBits(uint32_t aMethod, uint8_t& aBits, uint32_t& aCount) { CG::CGLookupLower::interpMethodBits(aMethod, aBits, aCount); }
// Gives the extrapolation decoder the signature bitsOf expects. Its method is signed, so -1
// travels as a large unsigned value and the cast here turns it back into -1.
void extrapBits(uint32_t aMethod, uint8_t& aBits, uint32_t& aCount)
{
    CG::CGLookupLower::extrapMethodBits(static_cast<int>(aMethod), aBits, aCount);
}

// A lowerer of the class for a function whose call is of the other call kind.
template <class Lowerer>
std::string accessorOfWrongCall(qxtest::LoweringTest& aTest, bool aMultiOutput,
                                const std::function<void*(Lowerer&)>& aAccessor)
{
    // Two outputs are needed so that the multi-output form has a variable for each result; the
    // single-output form leaves them unused.
    CG::Fcn* f = aTest.makeFcn("f", {aTest.dbl()}, {aTest.dbl(), aTest.dbl()});
    auto a = aTest.facade(f);
    std::vector<CG::Var*> outs = {f->outputVar(0), f->outputVar(1)};
    // PRELOOKUP with two output types and an output list yields the multi-output kind, INDEXSEARCH
    // with one output type the plain kind. The lowerer gets the call directly and lower() is not
    // run, so only the accessor's own check of the kind is exercised.
    CG::AbstractCallExpr* call =
        aMultiOutput
            ? a->getIntrinsicFcnCall(CG::PRELOOKUP, {aTest.dbl()}, {aTest.dbl(), aTest.dbl()},
                                     {a->derefE(f->inputVar(0))}, nullptr, nullptr, &outs)
            : a->getIntrinsicFcnCall(CG::INDEXSEARCH, {aTest.dbl()}, {aTest.dbl()}, {a->derefE(f->inputVar(0))},
                                     nullptr);
    Lowerer lowerer(f, &aTest.checker, aTest.utilities, nullptr, nullptr, call, nullptr, nullptr);
    return aAccessor(lowerer) == nullptr ? "<null>" : "call";
}

// Builds 39 rows: five for each of the five method values, two for each of the four extrapolation
// values and six single ones. The lambdas capture by value because they run long after the loop
// variables are gone.
std::vector<Report> reports()
{
    using L = CG::CGLookupLower;
    using T = qxtest::LoweringTest;
    std::vector<Report> rows;
    // The range ends past the last valid value of both enumerations. Interpolation accepts 0 to 3
    // and search 0 to 2, so 3 is good for one and bad for the other, and the two expected reports
    // are worked out separately.
    for (uint32_t m = 0; m <= 4; ++m) {
        const char* interp[] = {"f", "l", "v", "n", "<null>"};
        const char* search[] = {"even", "linear", "binary", "<null>", "<null>"};
        const char* shortSearch[] = {"even", "lin", "bin", "<null>", "<null>"};
        const char* letter[] = {"e", "l", "b", "<null>", "<null>"};
        std::string n = std::to_string(m);
        std::string badInterp = m > 3 ? "invalid interpolation method" : "";
        std::string badSearch = m > 2 ? "0" : "";
        rows.push_back({"interpMethodShortName" + n, [=](T&) { return text(L::interpMethodShortName(m)); }, interp[m],
                        badInterp});
        // A valid method is its own bit pattern in two bits, so 2 gives "2/2". For 4 the bits stay
        // at the starting 99 while the count is still 2, giving "99/2".
        rows.push_back({"interpMethodBits" + n, [=](T&) { return bitsOf(interpBits, m); },
                        m <= 3 ? n + "/2" : "99/2", badInterp});
        rows.push_back({"searchMethodName" + n, [=](T&) { return text(L::searchMethodName(m)); }, search[m], badSearch});
        rows.push_back({"searchMethodShortName" + n, [=](T&) { return text(L::searchMethodShortName(m)); },
                        shortSearch[m], badSearch});
        rows.push_back({"searchMethodLetter" + n, [=](T&) { return text(L::searchMethodLetter(m)); }, letter[m],
                        badSearch});
    }
    // Starts at -1 to cover the value below the range as well as the one above it. The arrays are
    // therefore read at m + 1, so -1 uses slot 0 and the valid values 0 and 1 use slots 1 and 2.
    for (int m = -1; m <= 2; ++m) {
        const char* names[] = {"<null>", "c", "x", "<null>"};
        const char* bits[] = {"99/1", "0/1", "1/1", "99/1"};
        std::string n = m < 0 ? "Minus1" : std::to_string(m);
        std::string bad = (m < 0 || m > 1) ? "invalid extrapolation method" : "";
        rows.push_back({"extrapMethodShortName" + n, [=](T&) { return text(L::extrapMethodShortName(m)); }, names[m + 1],
                        bad});
        rows.push_back({"extrapMethodBits" + n, [=](T&) { return bitsOf(extrapBits, static_cast<uint32_t>(m)); },
                        bits[m + 1], bad});
    }
    const std::string callText = "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())";
    rows.push_back({"indexSearchAccessorOfAMultiOutputCall",
                    [](T& t) {
                        return accessorOfWrongCall<CG::CGIndexSearchLower>(
                            t, true, [](CG::CGIndexSearchLower& l) { return l.indexSearchLowerFcnCallExpr(); });
                    },
                    "<null>", callText});
    rows.push_back({"interpAccessorOfAMultiOutputCall",
                    [](T& t) {
                        return accessorOfWrongCall<CG::CGInterpndLower>(
                            t, true, [](CG::CGInterpndLower& l) { return l.interpndLowerFcnCallExpr(); });
                    },
                    "<null>", callText});
    rows.push_back({"lookupndAccessorOfAMultiOutputCall",
                    [](T& t) {
                        return accessorOfWrongCall<CG::CGLookupndLower>(
                            t, true, [](CG::CGLookupndLower& l) { return l.lookupndLowerFcnCallExpr(); });
                    },
                    "<null>", callText});
    rows.push_back({"prelookupAccessorOfACall",
                    [](T& t) {
                        return accessorOfWrongCall<CG::CGPrelookupLower>(
                            t, false, [](CG::CGPrelookupLower& l) { return l.preLookupLowerFcnCallExpr(); });
                    },
                    "<null>", "MultiOutputCallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())"});
    // The counterpart of the row above: with the matching kind of call the same accessor returns
    // it and reports nothing, which shows that the null there comes from the kind and not from the
    // set-up.
    rows.push_back({"prelookupAccessorOfAMultiOutputCall",
                    [](T& t) {
                        return accessorOfWrongCall<CG::CGPrelookupLower>(
                            t, true, [](CG::CGPrelookupLower& l) { return l.preLookupLowerFcnCallExpr(); });
                    },
                    "call", ""});
    // A 2-by-1 matrix is neither numeric nor complex for the merge, so it reports. The text "done"
    // is reached only if the merge returns to its caller after the report.
    rows.push_back({"mergeOutputCopyOfAMatrix",
                    [](T& t) {
                        CG::Fcn* f = t.makeFcn("f", {t.dbl()}, {t.dbl()});
                        auto a = t.facade(f);
                        CG::Var* m = a->localV(t.t().staticMatrixType(t.dbl(), {2, 1}), "m");
                        CG::CGLookupLower l(f, &t.checker, t.utilities, nullptr, nullptr, nullptr, nullptr, nullptr);
                        l.mergeOutputCopy(m, a->basicBlockR());
                        return std::string("done");
                    },
                    "done", "isNumeric(OutVar) || isComplex(OutVar)"});
    return rows;
}

// Deriving publicly from LoweringTest lets the test pass itself to a row's run function.
class ReportTest : public qxtest::LoweringTest, public ::testing::WithParamInterface<Report> {};

TEST_P(ReportTest, ResultAndReport)
{
    // The recorder has to be in place before the row runs, so that a failed assertion is collected
    // and execution goes on to the comparisons.
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    EXPECT_EQ(GetParam().run(*this), GetParam().result);
    // The whole list is compared, so a second report fails a row just as a missing one does, and a
    // row without a report demands an empty list.
    std::vector<std::string> expected;
    if (!GetParam().report.empty()) {
        expected.push_back(GetParam().report);
    }
    EXPECT_EQ(recorder.texts(), expected);
    // The first seven characters are the directory with its slash, which ties each report to a
    // source of the lookup family and not to a helper elsewhere.
    for (const CG::AssertionReport& r : recorder.reports()) {
        EXPECT_EQ(r.file.substr(0, 7), "lookup/") << r.file;
    }
}

INSTANTIATE_TEST_SUITE_P(LookupLower, ReportTest, ::testing::ValuesIn(reports()),
                         [](const ::testing::TestParamInfo<Report>& aInfo) { return aInfo.param.name; });

// ---- Output-copy merge ----

// f(u) -> y: the region [t = u * 2; out = g(t)] in place of a statement, then "y = out".
// Each near miss changes one piece of that shape.
struct MergeShape {
    std::string name;
    // The defaults of the five switches together describe the exact shape; a row departs from it
    // by flipping one of them.
    bool lastAssignsCall = true;   // else out = t + 1
    bool lastAssignsOut = true;    // else other = g(t)
    bool copyReadsOut = true;      // else y = other
    // Such a second reader needs the variable to keep its value, so the assignment to it may not
    // be folded away.
    bool outReadAgain = false;     // a later "z = out"
    bool outIsOutput = false;      // OutVar is y itself, the copy goes to a local
    // The expected outcome, not part of the shape. It defaults to false, so a new row counts as a
    // near miss unless it says otherwise.
    bool merges = false;
};

void PrintTo(const MergeShape& aShape, std::ostream* aOut) { *aOut << aShape.name; }

class MergeTest : public qxtest::LoweringTest, public ::testing::WithParamInterface<MergeShape> {};

TEST_P(MergeTest, FoldsOnlyTheExactShape)
{
    const MergeShape& s = GetParam();
    // The callee computes x + 1. The variant without a call below computes t + 1 inline, so the
    // two differ in shape but not in value.
    CG::Fcn* g = makeFcn("g", {dbl()}, {dbl()});
    {
        auto a = facade(g);
        a->insertRegionAtEnd(a->basicBlockR(
            a->assignS(g->outputVar(0), a->addE(a->derefE(g->inputVar(0)), a->numericConstE(dbl(), 1.0)))));
    }
    CG::Fcn* f = makeFcn("f", {dbl()}, {dbl()});
    auto a = facade(f);
    CG::Var* y = f->outputVar(0);
    CG::Var* out = s.outIsOutput ? y : a->localV(dbl(), "out");
    CG::Var* other = a->localV(dbl(), "other");
    CG::Var* copyTarget = s.outIsOutput ? a->localV(dbl(), "copy") : y;
    CG::Var* tmp = a->localV(dbl(), "t");
    // Gives "other" a value first, because the shape whose copy reads it has no other assignment
    // to it.
    a->insertRegionAtEnd(a->basicBlockR(a->assignS(other, a->numericConstE(dbl(), 0.5))));
    // When the region assigns the other variable, nothing else would set OutVar before the copy
    // reads it.
    if (!s.lastAssignsOut) {
        a->insertRegionAtEnd(a->basicBlockR(a->assignS(out, a->numericConstE(dbl(), 0.25))));
    }
    // Holds the position between the set-up and the copy. The region replaces it below, so its 0.0
    // is never the value the call sees.
    CG::SeseStmt* placeholder = a->assignS(tmp, a->numericConstE(dbl(), 0.0));
    a->insertRegionAtEnd(a->basicBlockR(placeholder));
    a->insertRegionAtEnd(a->basicBlockR(a->assignS(copyTarget, a->derefE(s.copyReadsOut ? out : other))));
    if (s.outReadAgain) {
        a->insertRegionAtEnd(a->basicBlockR(a->assignS(other, a->derefE(out))));
    }
    // In these two shapes the result is formed at the end from both values, so losing either
    // changes it. For u = 1.5, t is 3 and the call gives 4: a second read gives 4 + 4 = 8, and
    // OutVar as the output gives 4 + 0.5 = 4.5.
    if (s.outIsOutput || s.outReadAgain) {
        a->insertRegionAtEnd(a->basicBlockR(a->assignS(y, a->addE(a->derefE(copyTarget), a->derefE(other)))));
    }
    CG::Expr* last = s.lastAssignsCall ? a->callE(g, {a->derefE(tmp)})
                                       : a->addE(a->derefE(tmp), a->numericConstE(dbl(), 1.0));
    CG::Region* region = a->basicBlockR({a->assignS(tmp, a->multiplyE(a->derefE(f->inputVar(0)), a->numericConstE(dbl(), 2.0))),
                                         a->assignS(s.lastAssignsOut ? out : other, last)});
    a->replaceStmtWithRegion(placeholder, region);
    ASSERT_EQ(verifyAll(), "");
    // The result, the printed text and the statement count are all taken before the merge, since
    // the merge edits the function in place.
    double before = runDouble(f, {1.5});
    std::string printed = CG::Printer::print(f);
    size_t statements = f->cfg()->statementsInOrder().size();
    // The interpreter has just run f and f is about to change, so what it prepared is dropped
    // before the second run.
    interp().forgetPreparedFunctions();

    CG::CGLookupLower lowerer(f, &checker, utilities, nullptr, nullptr, nullptr, nullptr, nullptr);
    lowerer.mergeOutputCopy(out, region);
    // Compacting happens for near misses too, so their text must survive both the refused merge
    // and this step unchanged.
    f->cfg()->makeCompact();
    ASSERT_EQ(verifyAll(), "");
    if (s.merges) {
        // The assignment of the call to OutVar disappears and its right side moves into the copy,
        // so [t = u * 2; out = g(t); y = out] becomes [t = u * 2; y = g(t)].
        EXPECT_EQ(f->cfg()->statementsInOrder().size(), statements - 1);
        // The copy now holds the call.
        CG::AssignExpr* copy = nullptr;
        // In the exact shape nothing is added after the copy, so the source of the end edge is the
        // copy itself.
        CG::Stmt* lastStmt = f->cfg()->endEdge()->source();
        ASSERT_TRUE(CG::CGLookupLower::isAssignStmt(lastStmt, copy));
        EXPECT_TRUE(CG::CallExpr::isa(copy->rhs()));
        EXPECT_EQ(copy->lhs()->var(), y);
    } else {
        EXPECT_EQ(CG::Printer::print(f), printed);
    }
    // Checked for merged and refused shapes alike; for the exact shape it is 1.5 * 2 + 1 = 4 both
    // times.
    EXPECT_EQ(runDouble(f, {1.5}), before);
}

// The rows are filled by position, so the order of the fields in MergeShape must not change
// without changing these lists.
INSTANTIATE_TEST_SUITE_P(LookupLower, MergeTest,
                         ::testing::Values(MergeShape{"ExactShape", true, true, true, false, false, true},
                                           MergeShape{"LastAssignsNoCall", false, true, true, false, false, false},
                                           MergeShape{"LastAssignsAnotherVariable", true, false, true, false, false,
                                                      false},
                                           MergeShape{"FollowingCopyReadsAnotherVariable", true, true, false, false,
                                                      false, false},
                                           MergeShape{"OutVarReadAgainLater", true, true, true, true, false, false},
                                           MergeShape{"OutVarIsTheOutput", true, true, true, false, true, false}),
                         [](const ::testing::TestParamInfo<MergeShape>& aInfo) { return aInfo.param.name; });

}  // namespace
