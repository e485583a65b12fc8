// Compile errors of scripted implementations: printed with their path, row and column, reported
// to the assertion handler, and the IR left as it was before the call was lowered.
#include "ScriptedFixture.hpp"
#include "lowering/algorithmlowermodule.hpp"
#include "qxir/Assert.hpp"
#include "services/vzpPrintf.hpp"

using namespace qxtest;

namespace {

const CG::AlgorithmIntrinsic SCALE = CG::SCRIPTED_ALGORITHM_11;

const char* const STOP_QUENOR = "\n\nStopping compilation due to the above Quenor Coder errors";
const char* const STOP = "\n\nStopping compilation due to the above compilation errors";
const std::string WRAPPER_PATH = "oztinterface/codercallback.cpp:compileAlgorithm#0";

struct BrokenFixture {
    const char* name;
    const char* impl;  // the implementation path below the fixtures
    std::string printed;
};

void PrintTo(const BrokenFixture& aCase, std::ostream* aOut) { *aOut << aCase.name; }

std::string errorText(const std::string& aImpl, const std::string& aPath, int aRow, int aColumn, const std::string& aMessage)
{
    return "\nCompilation errors when generating code for: " + aImpl + "\nError during Quenor Coder compilation:\nError Path: " +
           aPath + "\nError Location: (@Row: --> " + std::to_string(aRow) + " @Column: --> " + std::to_string(aColumn) +
           ")\n" + aMessage + "\n\n";
}

std::vector<BrokenFixture> brokenFixtures()
{
    std::string dir = ScriptedTest::fixturePath("");
    return {
        {"SyntaxError", "bad_syntax",
         errorText("bad_syntax", dir + "bad_syntax.qn", 2, 13, "parse:unexpected: expected an expression but found '*'")},
        {"TypeError", "bad_type",
         errorText("bad_type", dir + "bad_type.qn", 2, 11, "check:type: the operands of '+' must be numbers, not booleans")},
        {"MissingImplementation", "no_such_impl",
         errorText("no_such_impl", WRAPPER_PATH, 2, 7,
                   "resolve:noFile: no function 'no_such_impl': it is no builtin and no directory holds no_such_impl.qn")},
        {"NameIsNoIdentifier", "alg-scale",
         "\nCompilation errors when generating code for: alg-scale\nError during Quenor Coder compilation:\nError Path: " +
             dir + "alg-scale\nThe implementation name 'alg-scale' is not a plain identifier (a letter or '_', then "
                   "letters, digits or '_'); it is not compiled.\n\n"},
    };
}

class BrokenFixtureTest : public ScriptedTest, public ::testing::WithParamInterface<BrokenFixture> {};

}  // namespace

// Every pass of the entry point tries once and reports once; the call stays a call of the
// algorithm and nothing made for the compilation is left.
TEST_P(BrokenFixtureTest, IsPrintedReportedAndLeavesTheCallUnchanged)
{
    const BrokenFixture& c = GetParam();
    scripted(SCALE, c.impl, false);
    CG::Fcn* f = callFcn("f", Callee::algorithm(SCALE).inlined(false), {dbl()}, dbl());
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    VZP::OutputCapture out;
    lower();
    EXPECT_EQ(out.text(), c.printed + c.printed + c.printed);
    std::vector<std::string> once{c.printed + STOP_QUENOR, STOP};
    std::vector<std::string> expected;
    for (int pass = 0; pass < 3; ++pass) {
        expected.insert(expected.end(), once.begin(), once.end());
    }
    EXPECT_EQ(recorder.texts(), expected);
    EXPECT_EQ(calleesOf(f), std::vector<std::string>{"algorithm11"});
    EXPECT_EQ(functionNames(utilities), std::vector<std::string>{});
    EXPECT_EQ(functionNames(module), std::vector<std::string>{"f"});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(verifyAll(), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenFixtureTest, ::testing::ValuesIn(brokenFixtures()),
                         [](const ::testing::TestParamInfo<BrokenFixture>& aInfo) { return aInfo.param.name; });

// With a handler that throws, the first report ends the run and the IR is as before.
TEST_F(ScriptedTest, AThrowingHandlerLeavesTheModuleSound)
{
    scripted(SCALE, "bad_syntax", false);
    CG::Fcn* f = callFcn("f", Callee::algorithm(SCALE).inlined(false), {dbl()}, dbl());
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_THROW);
    VZP::OutputCapture out;
    EXPECT_THROW(lower(), CG::AssertionFailure);
    EXPECT_EQ(recorder.texts().size(), 1u);
    EXPECT_EQ(calleesOf(f), std::vector<std::string>{"algorithm11"});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    recorder.setMode(CG::AssertionRecorder::RECORD_AND_RETURN);
    EXPECT_EQ(verifyAll(), "");
}

// A warning is dropped: nothing printed, nothing reported, the call lowered.
TEST_F(ScriptedTest, AWarningChangesNothing)
{
    scripted(SCALE, "alg_warn", false);
    CG::Fcn* f = callFcn("f", Callee::algorithm(SCALE).inlined(false), {dbl()}, dbl());
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    VZP::OutputCapture out;
    lower();
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{});
    EXPECT_EQ(calleesOf(f), std::vector<std::string>{"rt_algorithm11d_snf"});
    EXPECT_EQ(runDouble(f, {4.0}), 8.0);
}
