// The n-D lookup lowerers on their own: names, description comments, the inline-or-utility
// decision, the records written for the prelookup and interpolation calls, the design-
// verification tables and the two switches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LookupndFixture.hpp"
#include "facade/loweringswitches.hpp"
#include "lookup/cg_lookupnd.hpp"
#include "lookup/cg_vq_lookupnd.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"

namespace {

using qxtest::LookupSpec;

// Stops after initialization: the tests built on it look at names, comments and the inline
// decision, and lower() is not run.
class NamingTest : public qxtest::LookupndTest {
public:
    // The lowerer read the call of f; the test looks at what it decided.
    template <class Lowerer = CG::CGLookupndLower, class Check>
    void withLowerer(const LookupSpec& aSpec, const char* aPrefix, const Check& aCheck)
    {
        CG::Fcn* f = lookupFcn("f", aSpec);
        Lowerer lowerer(f, &checker, utilities, aPrefix, nullptr, onlyCall(f), nullptr, nullptr);
        // The initialization must succeed before the lowerer is asked anything. A failure leaves
        // only this helper, so the check is skipped while the calling test goes on.
        ASSERT_TRUE(lowerer.mInitFromCallExpr());
        aCheck(lowerer);
    }
    // Builds the type part of an expected name with the facade's own naming, so the expected long
    // name is put together from types and not spelled out by hand. The three flags select word
    // length, scaling and sign.
    std::string tn(CG::Type* aType, bool aWl, bool aScaling, bool aSign)
    {
        return CG::FixptConstructionFacade::typeName(CG::CoreAnalysisFacade::fxpDtProp(aType), aWl, aScaling, aSign);
    }
};

// The comment for the unchanged 1-D specification. The complex-table case appends one line to it,
// so the order of these lines matters to both rows.
const char* const kComment1D =
    "Lookup 1-D\n"
    "   Search method: 'binary'\n"
    "   Use previous index: 'off'\n"
    "   Interpolation method: 'Linear'\n"
    "   Extrapolation method: 'Clip'\n"
    "   Use last breakpoint for index at or above upper limit: 'off'\n"
    "   Remove protection against out-of-range input in generated code: 'off'\n";

struct NameCase {
    std::string name;
    // A function and not a ready specification, because the types in it come from the fixture and
    // the rows are built before there is one.
    std::function<LookupSpec(qxtest::LookupndTest&)> spec;
    std::string expected;  // the name in use
    std::string comment;   // empty: not checked
};
void PrintTo(const NameCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// Sets only the dimensions and one input type; the remaining fields keep the defaults of
// LookupSpec, which the cases rely on for binary search, linear interpolation and clipping.
LookupSpec doubles(qxtest::LookupndTest& aT, uint32_t aDims)
{
    LookupSpec s;
    s.dims = aDims;
    s.u = {aT.dbl()};
    return s;
}

// The all-double specification of aDims dimensions with aChange made to it.
std::function<LookupSpec(qxtest::LookupndTest&)> with(uint32_t aDims, std::function<void(LookupSpec&)> aChange)
{
    // Captures by value, since the returned function is called long after the arguments of the
    // enclosing call are gone.
    return [=](qxtest::LookupndTest& aT) {
        LookupSpec s = doubles(aT, aDims);
        aChange(s);
        return s;
    };
}

// The names are read piece by piece: "look1_binlc" is the number of dimensions, then the short
// names of the search, the interpolation and the extrapolation. A previous index puts "p" before
// the search, the first-step form adds "e" at the end, saturation adds "sat", and a complex table
// turns "look" into "lookc".
std::vector<NameCase> nameCases()
{
    // With even spacing the search part is written per dimension: "e" and the logarithm for a
    // power of two, plain "e" for other even spacing and the search letter otherwise. So
    // logarithms {2, 4} give "e2e4", {3, 0} with an uneven second dimension gives "e3b", and one
    // power of two gives "e2e". Equal logarithms collapse, {3, 3} to "even3", and no power of two
    // gives "even". Without range checks the comment also drops its extrapolation line.
    return {
        {"AllDoubleBinary", with(1, [](LookupSpec&) {}), "look1_binlc", kComment1D},
        {"NoClassicNoRangeCheck", with(1, [](LookupSpec& s) { s.classic = false; s.checkRange = false; }),
         "look1_binlag",
         "Lookup 1-D\n   Search method: 'binary'\n   Use previous index: 'off'\n   Interpolation method: 'Linear'\n"
         "   Use last breakpoint for index at or above upper limit: 'on'\n"
         "   Remove protection against out-of-range input in generated code: 'on'\n"},
        {"PreviousIndex", with(1, [](LookupSpec& s) { s.prevIndex = true; }), "look1_pbinlc", ""},
        {"LinearSearch", with(1, [](LookupSpec& s) { s.search = 1; }), "look1_linlc", ""},
        {"FirstStepForm", with(1, [](LookupSpec& s) { s.linterpHow = 1; }), "look1_binlce", ""},
        {"Saturating", with(1, [](LookupSpec& s) { s.overflow = 1; }), "look1_binlcsat", ""},
        {"ComplexTable", with(1, [](LookupSpec& s) { s.complexTable = true; }), "lookc1_binlc",
         std::string(kComment1D) + "   Table: 'complex'\n"},
        {"BinaryWithOnePow2EvenDimension",
         with(2, [](LookupSpec& s) { s.even = {true, false}; s.pow2 = {true, false}; s.log2 = {3, 0}; }),
         "look2_e3blc", ""},
        {"EvenWithTwoLogarithms",
         with(2, [](LookupSpec& s) { s.even = {true, true}; s.pow2 = {true, true}; s.log2 = {2, 4}; }),
         "look2_e2e4lc", ""},
        {"EvenWithOneLogarithm",
         with(2, [](LookupSpec& s) { s.even = {true, true}; s.pow2 = {true, true}; s.log2 = {3, 3}; }),
         "look2_even3lc", ""},
        {"EvenWithoutPow2", with(2, [](LookupSpec& s) { s.even = {true, true}; }), "look2_evenlc", ""},
        {"EvenWithOnePow2",
         with(2, [](LookupSpec& s) { s.even = {true, true}; s.pow2 = {true, false}; s.log2 = {2, 0}; }),
         "look2_e2elc", ""},
    };
}

class NameTest : public NamingTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, NameInUseAndComment)
{
    // The prefix passed below is null, so the expected names start directly with "look".
    const NameCase& c = GetParam();
    withLowerer(c.spec(*this), nullptr, [&](CG::CGLookupndLower& l) {
        EXPECT_EQ(std::string(l.getUtilityFcnName()), c.expected);
        if (!c.comment.empty()) {
            // Generated only for the rows that give a comment, from the same initialized lowerer
            // that supplied the name.
            CG::SeseStmt* comment = l.mGenerateFcnComment();
            EXPECT_EQ(std::string(CG::CommentStmt::cast(comment)->text()), c.comment);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Lookupnd, NameTest, ::testing::ValuesIn(nameCases()),
                         [](const auto& aInfo) { return aInfo.param.name; });

// int16 and uint8 inputs, an s16En15 fraction, an int16 table and an int32 output: a long name
// over 31 characters and the packed short name.
LookupSpec mixedIntegers(qxtest::LookupndTest& aT)
{
    // Each type differs from the default in a way that shows up in the long name, which pushes it
    // past the length limit.
    LookupSpec s;
    s.dims = 2;
    s.u = {aT.integer(16), aT.integer(8, false)};
    s.fraction = aT.fix(true, 16, 15);
    s.table = aT.integer(16);
    s.y = aT.integer(32);
    return s;
}

TEST_F(NamingTest, PackedShortNameAndItsComment)
{
    LookupSpec s = mixedIntegers(*this);
    // The order is inputs, fraction, output, table and then the methods with the rounding mode.
    // Inputs carry word length and sign only, the other types their scaling too.
    std::string longName = "look2_i" + tn(integer(16), true, false, true) + tn(integer(8, false), true, false, true) +
                           "l" + tn(fix(true, 16, 15), true, true, true) + "y" + tn(integer(32), true, true, true) +
                           "t" + tn(integer(16), true, true, true) + "_binlcfloor";
    // Guards the premise of the test: at 31 characters or fewer there would be no reason to pack
    // the name.
    ASSERT_GT(longName.size(), 31u);
    withLowerer(s, nullptr, [&](CG::CGLookupndLower& l) {
        // The packed name has 22 characters and so fits the limit of 31 without a prefix.
        EXPECT_EQ(std::string(l.getUtilityFcnName()), "look2_1fwb92x2bfvc6nqb");
        EXPECT_TRUE(l.getPackedNameValid());
        EXPECT_FALSE(l.getInlineFunction());
        // The packed name cannot be read back, so the comment gains a line with the long one, and
        // the rounding mode is listed as well.
        EXPECT_EQ(std::string(CG::CommentStmt::cast(l.mGenerateFcnComment())->text()),
                  "Lookup 2-D\n   Canonical function name: " + longName +
                      "\n   Search method: 'binary'\n   Use previous index: 'off'\n"
                      "   Interpolation method: 'Linear'\n   Extrapolation method: 'Clip'\n"
                      "   Use last breakpoint for index at or above upper limit: 'off'\n"
                      "   Remove protection against out-of-range input in generated code: 'off'\n"
                      "   Rounding mode: 'Floor'\n");
    });
    // A prefix that makes the short name longer than 31 characters: the long name is used, and
    // the call still gets a utility function.
    withLowerer(s, "pfx_12345678", [&](CG::CGLookupndLower& l) {
        // The 12 characters of the prefix and the 22 of the packed name make 34, which is over 31,
        // so the prefix goes before the long name instead.
        EXPECT_EQ(std::string(l.getUtilityFcnName()), "pfx_12345678" + longName);
        EXPECT_FALSE(l.getInlineFunction());
    });
}

struct InlineCase {
    std::string name;
    std::function<LookupSpec(qxtest::LookupndTest&)> spec;
    // Chooses the lowerer class, so the same specification can be checked against both decisions.
    bool vq;
    bool inlined;
};
void PrintTo(const InlineCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// The two plain linear rows with binary search are the ones that get a utility function from the
// base lowerer. Each other base row changes one thing and is inlined: the interpolation in 1-D, a
// third dimension, the search, the spacing, the input shapes, the index type or an explicit
// request. The last two rows repeat inlined specifications with the verification lowerer and
// expect a utility function.
std::vector<InlineCase> inlineCases()
{
    return {
        {"Flat1D", with(1, [](LookupSpec& s) { s.interp = 0; }), false, true},
        {"Above1D", with(1, [](LookupSpec& s) { s.interp = 2; }), false, true},
        {"Nearest1D", with(1, [](LookupSpec& s) { s.interp = 3; }), false, true},
        {"Linear1D", with(1, [](LookupSpec&) {}), false, false},
        {"ThreeDims", with(3, [](LookupSpec&) {}), false, true},
        {"EvenSearch", with(2, [](LookupSpec& s) { s.search = 0; }), false, true},
        {"EveryDimensionEvenlySpaced", with(2, [](LookupSpec& s) { s.even = {true, true}; }), false, true},
        {"MixedScalarAndVectorInputs", with(2, [](LookupSpec& s) { s.uIsScalar = {true, false}; }), false, true},
        {"IndexOtherThanUint32", [](qxtest::LookupndTest& aT) {
             // Written out in full because the index type has to come from the fixture, which the
             // helper for changed specifications does not pass on.
             LookupSpec s = doubles(aT, 2);
             s.index = aT.integer(32);
             return s;
         }, false, true},
        {"Linear2DBinary", with(2, [](LookupSpec&) {}), false, false},
        {"InlineRequested", with(2, [](LookupSpec& s) { s.inlineRequested = true; }), false, true},
        {"VerificationEvenlySpaced", with(2, [](LookupSpec& s) { s.even = {true, true}; }), true, false},
        {"VerificationMixedInputs", with(2, [](LookupSpec& s) { s.uIsScalar = {true, false}; }), true, false},
    };
}

class InlineTest : public NamingTest, public ::testing::WithParamInterface<InlineCase> {};

// Only the decision after initialization is checked here; what each choice produces is left to the
// record tests.
TEST_P(InlineTest, InlineOrUtility)
{
    const InlineCase& c = GetParam();
    if (c.vq) {
        withLowerer<CG::CGVQLookupndLower>(c.spec(*this), nullptr, [&](CG::CGVQLookupndLower& l) {
            EXPECT_EQ(l.getInlineFunction(), c.inlined);
        });
    } else {
        withLowerer(c.spec(*this), nullptr, [&](CG::CGLookupndLower& l) { EXPECT_EQ(l.getInlineFunction(), c.inlined); });
    }
}

INSTANTIATE_TEST_SUITE_P(Lookupnd, InlineTest, ::testing::ValuesIn(inlineCases()),
                         [](const auto& aInfo) { return aInfo.param.name; });

// ---- Records written ----

class RecordTest : public qxtest::LookupndTest {
public:
    // The calls of the identity left in the function, in graph order.
    static std::vector<CG::AbstractCallExpr*> callsOf(CG::Fcn* aFcn, CG::AlgorithmIntrinsic aId)
    {
        // Walks the whole node list and keeps only attached calls, so an empty result means that
        // no call of that identity is in use any more. Tests index the result by dimension and so
        // depend on this order.
        std::vector<CG::AbstractCallExpr*> calls;
        for (CG::Node* n = aFcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
            CG::AbstractCallExpr* call = CG::AbstractCallExpr::cast(n);
            // The cast gives null for a node that is not a call, so the callee is asked for only
            // behind that check, and a callee that is not a library function is passed over.
            CG::LibraryFcn* callee = call ? CG::LibraryFcn::cast(call->calleeFcn()) : nullptr;
            if (callee != nullptr && callee->intrinsic() == aId && call->isAttached()) {
                calls.push_back(call);
            }
        }
        return calls;
    }
    static const CG::AlgorithmFcnInfo* recordOf(CG::AbstractCallExpr* aCall)
    {
        return CG::CalleeFcn::cast(aCall->calleeFcn())->getAlgorithmInfo();
    }
    static std::vector<std::string> keysOf(const CG::AlgorithmFcnInfo* aInfo)
    {
        // Keys keep the order in which the record stores them, so a comparison with a full list
        // checks the order as well as the contents.
        std::vector<std::string> keys;
        for (const auto& e : aInfo->internals().entries()) {
            keys.push_back(e.key);
        }
        return keys;
    }
    static std::vector<std::string> parametersOf(const CG::AlgorithmFcnInfo* aInfo)
    {
        // Parameters are compared as "key=value" texts, whereas the internals are typed values
        // reached through an index.
        std::vector<std::string> texts;
        for (const auto& p : aInfo->parameters()) {
            texts.push_back(std::string(p.key) + "=" + p.value);
        }
        return texts;
    }
    static int intOf(const CG::AlgorithmFcnInfo* aInfo, const char* aKey)
    {
        // Goes from key to index to integer value, so the tests do not depend on the position of a
        // key.
        return aInfo->internals().getValueI(aInfo->getAInterIdx(aKey));
    }
};

TEST_F(RecordTest, PrelookupAndInterpolationRecordsOfTwoDimensions)
{
    // 1 is linear and 3 is nearest; the two lead to different prelookup outputs and different
    // interpolation records.
    for (int interp : {1, 3}) {
        SCOPED_TRACE("interpolation " + std::to_string(interp));
        LookupSpec s = doubles(*this, 2);
        s.interp = interp;
        // Without the request this 2-D linear lookup would get a utility function, and the records
        // would have to be sought there and not in f.
        s.inlineRequested = true;
        CG::Fcn* f = lookupFcn(interp == 1 ? "linear" : "nearest", s);
        // The lowerer is a temporary that lives until the end of this statement, so the records
        // below are read after it is gone.
        CG::CGLookupndLower(f, &checker, utilities, nullptr, nullptr, onlyCall(f), nullptr, nullptr).lower();
        EXPECT_EQ(verifyAll(), "");
        std::vector<CG::AbstractCallExpr*> prelookups = callsOf(f, CG::PRELOOKUP_FCN);
        std::vector<CG::AbstractCallExpr*> interps = callsOf(f, CG::INTERP_2D);
        ASSERT_EQ(prelookups.size(), 2u);
        ASSERT_EQ(interps.size(), 1u);
        // The original call must be gone; its work is now split into two prelookups and one
        // interpolation.
        EXPECT_TRUE(callsOf(f, CG::LOOKUPND).empty());
        for (int i = 0; i < 2; ++i) {
            const CG::AlgorithmFcnInfo* p = recordOf(prelookups[i]);
            EXPECT_EQ(keysOf(p),
                      (std::vector<std::string>{
                          "PreLookupBlock", "MultiplePrevIndices", "UIsScalar", "PrevIndexUtilVars", "LoopUtilVar",
                          "PrevIndexUtilVar", "Idx", "IndexSearchMethod", "cgRndMeth", "cgOverflowMode",
                          "BeginIndexSearchUsingPreviousIndexResult", "OutputOnlyTheIndex", "ExtrapMethod",
                          "cgIndexingMode", "cgHasPower2EvenSpacing", "cgLog2Evenspacing", "cgOutputMode",
                          "cgInputCanBeOOR", "cgInterpMeth", "cgUseMaxIndexValue", "cgmaxIndexConst", "cgmaxIndexVar",
                          "cgNumDims", "cgInlineFunction", "cgOriginalUsIsScalar",
                          "cgInputHasScalarBeforeScalarization", "cgInputHasVectorBeforeScalarization",
                          "evenSpacingFormat"}));
            EXPECT_EQ(parametersOf(p), (std::vector<std::string>{
                                           "IndexSearchMethod=Binary search",
                                           "BeginIndexSearchUsingPreviousIndexResult=off", "ExtrapMethod=Clip",
                                           "UseLastBreakpoint=off", "RemoveProtectionInput=off", "cgRndMeth=Floor"}));
            // Ties the graph order to the dimension: the first prelookup found is dimension 0.
            EXPECT_EQ(intOf(p, "Idx"), i);
            EXPECT_EQ(intOf(p, "cgInterpMeth"), interp);
            // Nearest needs no fraction, so its prelookup delivers the index alone, while linear
            // needs both.
            EXPECT_EQ(intOf(p, "OutputOnlyTheIndex"), interp == 3 ? 1 : 0);
            EXPECT_EQ(p->internals().getValueV(p->getAInterIdx("cgmaxIndexVar"))->name(),
                      std::string("maxIndex") + std::to_string(i));
            EXPECT_EQ(prelookups[i]->numInputs(), 3u);
        }
        const CG::AlgorithmFcnInfo* r = recordOf(interps[0]);
        std::vector<std::string> keys = keysOf(r);
        // 27 keys for the whole lookup are followed by six for each of the two dimensions, 39 in
        // all.
        ASSERT_EQ(keys.size(), 27u + 12u);
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 9),
                  (std::vector<std::string>{"InterpMethod", "ExtrapMethod", "RndMeth", "SaturateOnIntegerOverflow",
                                            "cgLinterpHow", "cgInterLinterpHow", "cgComplexTable", "ClassicIndexing",
                                            "LoopVar"}));
        // Positions 27 to 32 are the group of dimension 0, recognizable by the 0 at the end of
        // each key; the group of dimension 1 follows from 33.
        EXPECT_EQ(std::vector<std::string>(keys.begin() + 27, keys.begin() + 33),
                  (std::vector<std::string>{"maxIndexConst0", "dimsizesConst0", "fracPortVars0", "cgClipIndices0",
                                            "cgClipFractions0", "cgIndexVarWidth0"}));
        // With nearest the prelookup has already picked the table point, so the interpolation is
        // recorded as method 0, flat. Linear stays 1.
        EXPECT_EQ(intOf(r, "InterpMethod"), interp == 3 ? 0 : 1);
        EXPECT_EQ(r->getNumDims(), 2);
        EXPECT_EQ(std::string(r->internals().getValueV(r->getAInterIdx("bpIndexVectorVar"))->name()), "bpIndices");
        EXPECT_EQ(std::string(r->internals().getValueV(r->getAInterIdx("LoopVar"))->name()), "loopUtilVar");
        EXPECT_EQ(interps[0]->numInputs(), 7u);
    }
}

TEST_F(RecordTest, EveryDimensionEvenlySpacedMakesTheSearchEven)
{
    // The search is left at its binary default and no inlining is requested: even spacing in both
    // dimensions is what inlines this lookup and leaves the prelookups in f.
    LookupSpec s = doubles(*this, 2);
    s.even = {true, true};
    s.pow2 = {true, false};
    s.log2 = {1, 0};
    CG::Fcn* f = lookupFcn("f", s);
    CG::CGLookupndLower(f, &checker, utilities, nullptr, nullptr, onlyCall(f), nullptr, nullptr).lower();
    std::vector<CG::AbstractCallExpr*> prelookups = callsOf(f, CG::PRELOOKUP_FCN);
    ASSERT_EQ(prelookups.size(), 2u);
    // Method 0 replaces the binary one of the specification, and with it the power-of-two spacing
    // of dimension 0 becomes usable, as the next check shows.
    EXPECT_EQ(intOf(recordOf(prelookups[0]), "IndexSearchMethod"), 0);
    EXPECT_EQ(intOf(recordOf(prelookups[0]), "cgHasPower2EvenSpacing"), 1);
    // The readable parameter has to follow the changed method, not the one in the specification.
    EXPECT_EQ(parametersOf(recordOf(prelookups[0]))[0], "IndexSearchMethod=Evenly spaced points");
}

TEST_F(RecordTest, Pow2SpacingReachesOnlyAnEvenSearch)
{
    // A binary search whose first dimension is evenly spaced searches that dimension too.
    LookupSpec s = doubles(*this, 2);
    // The same spacing puts "e3" into the utility name in the naming cases, but here the records
    // of the prelookup must not carry it.
    s.even = {true, false};
    s.pow2 = {true, false};
    s.log2 = {3, 0};
    s.inlineRequested = true;
    CG::Fcn* f = lookupFcn("f", s);
    CG::CGLookupndLower(f, &checker, utilities, nullptr, nullptr, onlyCall(f), nullptr, nullptr).lower();
    std::vector<CG::AbstractCallExpr*> prelookups = callsOf(f, CG::PRELOOKUP_FCN);
    ASSERT_EQ(prelookups.size(), 2u);
    // One uneven dimension is enough to keep method 2, binary, for the whole lookup, so dimension
    // 0 is not marked as a power of two although its logarithm is 3.
    EXPECT_EQ(intOf(recordOf(prelookups[0]), "IndexSearchMethod"), 2);
    EXPECT_EQ(intOf(recordOf(prelookups[0]), "cgHasPower2EvenSpacing"), 0);
}

TEST_F(RecordTest, UtilityFunctionOfTwoDimensionsAndItsReuse)
{
    for (bool hook : {false, true}) {
        SCOPED_TRACE(hook ? "hook on" : "hook off");
        // A fresh fixture for each switch setting starts with an empty utility scope; otherwise
        // functions from the first round would be counted in the second.
        qxtest::FreshFixture<RecordTest> t;
        LookupSpec s = mixedIntegers(t);
        ScopedSwitch on(*BXFEAT_KMZCGUtilFunctionSanityChecker, hook);
        // Taken before lowering, so the later comparison shows that the lowerer really looked at
        // the switch.
        unsigned reads = BXFEAT_KMZCGUtilFunctionSanityChecker->readCount();
        // Two callers with the same specification: the first creates the utility function and the
        // second is the chance to reuse it.
        for (const char* name : {"f", "g"}) {
            CG::Fcn* f = t.lookupFcn(name, s);
            CG::CGLookupndLower(f, &t.checker, t.utilities, nullptr, nullptr, onlyCall(f), nullptr, nullptr).lower();
            EXPECT_TRUE(callsOf(f, CG::LOOKUPND).empty());
        }
        EXPECT_GT(BXFEAT_KMZCGUtilFunctionSanityChecker->readCount(), reads);
        EXPECT_EQ(t.verifyAll(), "");
        std::vector<CG::Fcn*> fcns;
        for (CG::Symbol* sym : t.utilities->symbols()) {
            if (CG::Fcn::isa(sym)) {
                fcns.push_back(static_cast<CG::Fcn*>(sym));
            }
        }
        // With the switch off both callers share one function. With it on, the second caller does
        // not reuse the first one's, and two exist.
        ASSERT_EQ(fcns.size(), hook ? 2u : 1u);
        CG::Fcn* u = fcns[0];
        EXPECT_EQ(std::string(u->name()), "look2_1fwb92x2bfvc6nqb");
        std::vector<std::string> params;
        for (unsigned i = 0; i < u->numInputs(); ++i) {
            params.push_back(u->inputVar(i)->name());
        }
        // The signature has one input and one breakpoint array per dimension, then the table, and
        // the sizes come last. Callers pass arguments by position, so the order matters as much as
        // the names.
        EXPECT_EQ(params, (std::vector<std::string>{"u0", "u1", "bp0", "bp1", "table", "maxIndex", "stride"}));
        EXPECT_EQ(std::string(u->outputVar(0)->name()), "y");
        EXPECT_TRUE(u->testFlags(128));
        EXPECT_FALSE(CG::EffectTools::hasUserVisibleEffect(u));
        // The prelookups are sought in the utility function, because the callers now hold only a
        // call to it.
        std::vector<CG::AbstractCallExpr*> prelookups = callsOf(u, CG::PRELOOKUP_FCN);
        ASSERT_EQ(prelookups.size(), 2u);
        // Inside the utility function the record names no loop variable, unlike the inlined form,
        // whose interpolation record has one.
        EXPECT_EQ(recordOf(prelookups[0])->internals().getValueV(recordOf(prelookups[0])->getAInterIdx("LoopUtilVar")),
                  nullptr);
        EXPECT_EQ(intOf(recordOf(callsOf(u, CG::INTERP_2D)[0]), "canUseMaxIndexValue"), 0);
    }
}

TEST_F(RecordTest, CollidingShortNamesGetFunctionsOfTheirOwn)
{
    // Two lookups whose long names differ (the fraction's type against the output's) but whose
    // packed short names agree: the second may not reuse the first one's function.
    auto spec = [&](bool aFixedFraction) {
        // Both variants share the input, table, intermediate and difference types. With true the
        // 15-bit fraction type is the fraction's and the output takes the intermediate type; with
        // false the fraction is double and the output has the 15-bit type.
        LookupSpec s;
        s.u = {integer(16)};
        s.table = fix(true, 16, 4);
        s.intermediate = fix(true, 16, 2);
        s.difference = s.table;
        s.fraction = aFixedFraction ? fix(true, 16, 15) : dbl();
        s.y = aFixedFraction ? s.intermediate : fix(true, 16, 15);
        return s;
    };
    CG::Fcn* a = lookupFcn("a", spec(true));
    CG::Fcn* b = lookupFcn("b", spec(false));
    std::string names[2];
    int k = 0;
    // The order matters: a comes first and takes the plain short name, so b is the one that meets
    // the collision.
    for (CG::Fcn* f : {a, b}) {
        CG::CGLookupndLower lowerer(f, &checker, utilities, nullptr, nullptr, onlyCall(f), nullptr, nullptr);
        lowerer.lower();
        // A lookup without a utility function yields an empty string, which makes the suffix check
        // below fail and not pass by accident.
        names[k++] = lowerer.getUtilityFcn() ? lowerer.getUtilityFcn()->name() : "";
    }
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(names[1], names[0] + "_1");
    // Shows that the short name was in use; a long name would not collide and would prove nothing.
    EXPECT_LE(names[0].size(), 31u);
}

TEST_F(RecordTest, ExtrapolationOtherThanClipAndLinearIsRefused)
{
    LookupSpec s = doubles(*this, 1);
    // Only 0, clip, and 1, linear, are valid, so 2 is the first value out of range.
    s.extrap = 2;
    s.checkRange = false;
    CG::Fcn* f = lookupFcn("f", s);
    // Printed before lowering, because the point is that a refused lookup leaves the function
    // exactly as it was, with its call in place.
    std::string before = CG::Printer::print(f);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    CG::CGLookupndLower(f, &checker, utilities, nullptr, nullptr, onlyCall(f), nullptr, nullptr).lower();
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"invalid extrapolation method"});
    EXPECT_EQ(CG::Printer::print(f), before);
}

// ---- Design verification ----

class VerificationTest : public RecordTest {
public:
    // The function lowered by the design-verification lowerer, printed.
    std::string lowered(const char* aName, const LookupSpec& aSpec, CG::Fcn** aFcn = nullptr)
    {
        // The lowered function stays in the module, so a test that calls this repeatedly on one
        // fixture gives each function its own name.
        CG::Fcn* f = lookupFcn(aName, aSpec);
        CG::CGVQLookupndLower(f, &checker, utilities, nullptr, nullptr, onlyCall(f), nullptr, nullptr).lower();
        EXPECT_EQ(verifyAll(), "");
        EXPECT_TRUE(callsOf(f, CG::LOOKUPND).empty());
        if (aFcn != nullptr) {
            *aFcn = f;
        }
        return CG::Printer::print(f);
    }
    static size_t count(const std::string& aText, const std::string& aWord)
    {
        size_t n = 0;
        // The search resumes one character after each hit and ends when nothing more is found, so
        // an empty text gives 0.
        for (size_t at = aText.find(aWord); at != std::string::npos; at = aText.find(aWord, at + 1)) {
            ++n;
        }
        return n;
    }
    LookupSpec constant(LookupSpec s)
    {
        // Each dimension gets four constant breakpoints with uneven steps, 1, 1 and 2, so the
        // even-spacing cases are not triggered.
        s.constBp.assign(s.dims, {0, 1, 2, 4});
        // Four points per dimension make 4 to the power of the dimensions: 4 cells in 1-D, 16 in
        // 2-D and 64 in 3-D.
        size_t cells = 1;
        for (uint32_t i = 0; i < s.dims; ++i) {
            cells *= 4;
        }
        s.constTable.assign(cells, 1.0);
        return s;
    }
};

TEST_F(VerificationTest, ApproximatedAndStubTables)
{
    struct Case {
        std::string name;
        std::function<LookupSpec()> spec;
        bool feature;
        // Entry k here, entry k of the variants and the k-th table call found in the function
        // belong together.
        std::vector<std::string> locals;  // in the order of the branches
        std::vector<uint32_t> variants;
    };
    // The approximated table, variant 1, appears in 1-D and 2-D; the stub, variant 0, appears for
    // double inputs, in its bounded form when clipping. An int16 input gets the approximation only
    // with the feature on. Missing constant breakpoints, or a table type with slope 2, give
    // neither.
    std::vector<Case> cases = {
        {"Double1DClip", [&] { return constant(doubles(*this, 1)); }, true,
         {"vqApproximateLookupTable", "vqStubBoundedLookupTable"}, {1, 0}},
        {"Double2DLinearExtrapolation", [&] {
             LookupSpec s = constant(doubles(*this, 2));
             s.extrap = 1;
             return s;
         }, true, {"vqApproximateLookupTable", "vqStubLookupTable"}, {1, 0}},
        {"Int16BinaryFeatureOn", [&] {
             LookupSpec s = constant(doubles(*this, 2));
             s.u = {integer(16)};
             return s;
         }, true, {"vqApproximateLookupTable"}, {1}},
        {"Int16BinaryFeatureOff", [&] {
             LookupSpec s = constant(doubles(*this, 2));
             s.u = {integer(16)};
             return s;
         }, false, {}, {}},
        {"Double3DStubOnly", [&] { return constant(doubles(*this, 3)); }, true, {"vqStubBoundedLookupTable"}, {0}},
        {"NoConstantBreakpoints", [&] { return doubles(*this, 1); }, true, {}, {}},
        {"TableWithSlope2", [&] {
             LookupSpec s = constant(doubles(*this, 1));
             s.u = {integer(16)};
             s.table = t().fixptType(true, 16, 2.0, 0, 0.0);
             s.y = s.table;
             return s;
         }, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored at the end of each round, so a case that turns the feature off does not affect
        // the next one.
        ScopedSwitch feature(*BXFEAT_bxvqApproxFxpLUT, c.feature);
        CG::Fcn* f = nullptr;
        std::string text = lowered(c.name.c_str(), c.spec(), &f);
        std::vector<CG::AbstractCallExpr*> tables = callsOf(f, CG::LOOKUP);
        // Must hold before the loop, which uses the same index for the calls and for the expected
        // lists.
        ASSERT_EQ(tables.size(), c.variants.size()) << text;
        size_t previous = 0;
        for (size_t k = 0; k < c.locals.size(); ++k) {
            size_t at = text.find("if (" + c.locals[k]);
            EXPECT_NE(at, std::string::npos) << c.locals[k] << "\n" << text;
            // Positions may only grow from one local to the next, which fixes the order of the
            // branches in the text.
            EXPECT_GE(at, previous);
            previous = at;
            const CG::AlgorithmFcnInfo* r = recordOf(tables[k]);
            EXPECT_EQ(intOf(r, "variantType"), static_cast<int>(c.variants[k]));
            EXPECT_EQ(r->getNumDims(), static_cast<int>(c.spec().dims));
            // The identifier follows the extrapolation: clip, 0, gives 1 and linear, 1, gives 2.
            EXPECT_EQ(r->getAlgorithmId(), 1u + static_cast<uint32_t>(c.spec().extrap));
            uint32_t n = c.spec().dims;
            // The count is 7 for one dimension and 10 for two, but 12 for three, since above two
            // dimensions one input fewer is passed.
            EXPECT_EQ(tables[k]->numInputs(), n <= 2 ? 3 * n + 4 : 3 * n + 3);
        }
        // Each local appears twice, one of them in its branch condition, so two locals give 4. Any
        // further local with this prefix would raise the count and fail.
        EXPECT_EQ(count(text, "vq"), 2 * c.locals.size()) << text;
    }
}

TEST_F(VerificationTest, EvenSpacingFormatAndSixDimensionsGetTheExactLookupOnly)
{
    LookupSpec six = constant(doubles(*this, 6));
    // The point counts, breakpoints and table must agree, so all three are replaced together: two
    // points in each of six dimensions make 2 to the 6th, 64 cells, in place of the 4096 from the
    // helper.
    six.bpCount.assign(6, 2);
    six.constBp.assign(6, {0, 1});
    six.constTable.assign(64, 1.0);
    std::string text = lowered("six", six);
    // Three dimensions still get a stub, but six get no branch at all.
    EXPECT_EQ(count(text, "vq"), 0u) << text;
}

TEST_F(VerificationTest, EveryBranchRunsWithTheScriptedTable)
{
    // The table lookup algorithm's body comes from the script beside the tests.
    CG_CalleeDefaults& scripted = ctx->algorithmDefaults(CG::LOOKUP);
    scripted.loweredByOZT = true;
    scripted.generateInlinedCode = false;
    scripted.scriptPath = LOOKUP_FIXTURE_DIR "/alg_vq_lookup1";
    LookupSpec s = constant(doubles(*this, 1));
    // Four different values make interpolation visible; with the helper's constant 1.0 the exact
    // result and a wrong table point would look the same.
    s.constTable = {1, 3, 7, 15};
    CG::Fcn* f = lookupFcn("f", s);
    {
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        // Runs the lowering entry with its design-verification flag and not the lowerer alone,
        // because the table calls must themselves be lowered before the function can run.
        lower(qxtest::EntryFlags().designVerification());
        ASSERT_EQ(recorder.texts(), std::vector<std::string>{});
    }
    ASSERT_EQ(verifyAll(), "");
    // A callee left over would have no body for the interpreter to execute.
    EXPECT_EQ(remainingCallees(module), std::vector<std::string>{});
    CG::Var* approximate = nullptr;
    CG::Var* stub = nullptr;
    for (CG::Symbol* sym : f->localScope()->symbols()) {
        // A symbol may have no name, so null is turned into an empty string before the comparison.
        std::string name = sym->name() ? sym->name() : "";
        if (name == "vqApproximateLookupTable") {
            approximate = CG::Var::cast(sym);
        } else if (name == "vqStubBoundedLookupTable") {
            stub = CG::Var::cast(sym);
        }
    }
    ASSERT_NE(approximate, nullptr);
    ASSERT_NE(stub, nullptr);
    // bp = [0 1 2 4], T = [1 3 7 15]: the exact lookup and the approximated table interpolate,
    // the stub gives 0.
    const std::vector<double> bp = {0, 1, 2, 4};
    const std::vector<double> table = {1, 3, 7, 15};
    struct Choice {
        bool approximate;
        bool stub;
        std::vector<double> expected;  // at u = -1, 0.5, 3, 5
    };
    // At -1 the input clips to the first value, 1, and at 5 to the last, 15. At 0.5 the result is
    // 1 + 0.5 * (3 - 1) = 2, and at 3, halfway between 2 and 4, it is 7 + 0.5 * (15 - 7) = 11.
    for (const Choice& c : std::vector<Choice>{{false, false, {1, 2, 11, 15}},
                                               {true, false, {1, 2, 11, 15}},
                                               {false, true, {0, 0, 0, 0}}}) {
        // The two locals decide the branch, so setting their starting values selects the exact
        // lookup, the approximation or the stub without changing the function.
        interp().setLocalStart(approximate, interp().make(approximate->type(), c.approximate ? 1 : 0));
        interp().setLocalStart(stub, interp().make(stub->type(), c.stub ? 1 : 0));
        std::vector<double> got;
        for (double u : {-1.0, 0.5, 3.0, 5.0}) {
            got.push_back(interp()
                              .run(f, {interp().make(f->inputType(0), u), interp().makeMatrix(f->inputType(1), bp),
                                       interp().makeMatrix(f->inputType(2), table)})[0]
                              .toDouble());
        }
        // Exact comparison is fine here, because all expected values and the fractions 0.5 are
        // exact in binary.
        EXPECT_EQ(got, c.expected) << c.approximate << c.stub;
    }
}

TEST_F(VerificationTest, VariantNamesFlagsAndNoPreviousIndex)
{
    // The design-verification lowerer names its utility functions as the base does, marks them
    // with neither flag below six dimensions and never uses a previous index.
    LookupSpec s = doubles(*this, 2);
    // Requested on purpose: the base lowerer would add "p" to the name for it, and the checks
    // below show that here it changes neither the name nor the signature.
    s.prevIndex = true;
    CG::Fcn* f = nullptr;
    lowered("f", s, &f);
    CG::Fcn* u = nullptr;
    // The utility scope starts out empty of functions in this test and one lookup is lowered, so
    // the function found is the one just made.
    for (CG::Symbol* sym : utilities->symbols()) {
        if (CG::Fcn::isa(sym)) {
            u = static_cast<CG::Fcn*>(sym);
        }
    }
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::string(u->name()), "look2_binlc");
    // The base lowerer's utility function has this flag set, so this is a real difference between
    // the two classes.
    EXPECT_FALSE(u->testFlags(128));
    EXPECT_FALSE(u->testFlags(8));
    EXPECT_EQ(u->numInputs(), 7u);  // no "prevIndex"
    for (CG::AbstractCallExpr* p : callsOf(u, CG::PRELOOKUP_FCN)) {
        EXPECT_EQ(intOf(recordOf(p), "BeginIndexSearchUsingPreviousIndexResult"), 0);
    }
}

// ---- Switches ----

TEST(LookupSwitches, RegisteredByNameWithTheirTextsAndDefaults)
{
    BxSwitch* hook = BxSwitch::find("KMZCGUtilFunctionSanityChecker");
    BxSwitch* feature = BxSwitch::find("bxvqApproxFxpLUT");
    // The lookup by name must return the very object behind the global pointer, so setting a
    // switch by name also reaches the code that reads the pointer.
    ASSERT_EQ(hook, BXFEAT_KMZCGUtilFunctionSanityChecker);
    ASSERT_EQ(feature, BXFEAT_bxvqApproxFxpLUT);
    EXPECT_EQ(std::string(hook->description()), "Enables sanity checker for lookupnd using checksum");
    EXPECT_EQ(std::string(hook->group()), "Braxel Blocks");
    EXPECT_EQ(std::string(hook->sourceFile()), "lookup/cg_lookupnd");
    EXPECT_EQ(std::string(feature->description()), "Approximate integer/fixed point LUT's in BXVQ");
    EXPECT_EQ(std::string(feature->group()), "Vquarel");
    EXPECT_EQ(std::string(feature->sourceFile()), "lookup/cg_vq_lookupnd");
    EXPECT_EQ(BXFEAT_bxvqApproxFxpLUT->number(), 1255600);
    EXPECT_EQ(BXFEAT_bxvqApproxFxpLUT->callback(), nullptr);
    EXPECT_NE(BXFEAT_KMZCGUtilFunctionSanityChecker->callback(), nullptr);
    // Taken before the switch is asked, so the last check proves that one call of enabled() counts
    // as one read.
    unsigned reads = feature->readCount();
    EXPECT_TRUE(BXFEAT_bxvqApproxFxpLUT->enabled());
    // Read on the other switch, so it does not disturb the count being checked. Its default is
    // off, the other one's is on.
    EXPECT_EQ(BXFEAT_KMZCGUtilFunctionSanityChecker->value(), 0);
    EXPECT_EQ(feature->readCount(), reads + 1);
}

}  // namespace
