// The entry points: which steps a pass runs for each set of flags, in which order and how often,
// the configuration they get, and the profile record of every call.
#include "LoweringFixture.hpp"

#include "lowering/algorithmlowermodule.hpp"
#include "lowering/loweringsteps.hpp"
#include "qxir/Prof.hpp"
#include "tfl/TargetFcnsTransform.hpp"

namespace {

// Runs the entry points with a table of steps that only write their name and arguments to a log,
// and compares that log with the passes expected for a set of flags. The log is static because the
// steps are plain function pointers and can't carry state, so a test clears it before use. Other
// tests run the real steps and judge them by profile records and by how often a function was
// compacted.
std::vector<std::string>& stepLog()
{
    static std::vector<std::string> log;
    return log;
}

// One digit for each flag, in argument order: true, false, true, false gives "1010".
std::string flags(bool a, bool b, bool c, bool d) { return std::string(a ? "1" : "0") + (b ? "1" : "0") + (c ? "1" : "0") + (d ? "1" : "0"); }

void recordTranslate(CG::Scope*, uint32_t aConfig) { stepLog().push_back("translate " + std::to_string(aConfig)); }

// The digits stand for the flags in parameter order, so "facade 1010" means 4BXVQ on, utility
// scope off, library lowering on and 4PLC off.
void recordFacade(CG::Scope*, CG::Scope*, const char*, bool aLower4BXVQ, bool aUseUtilityScope, bool aLowerLibraryFcns,
                  bool aLower4PLC, SCM::SharedUtilityInterface*)
{
    stepLog().push_back("facade " + flags(aLower4BXVQ, aUseUtilityScope, aLowerLibraryFcns, aLower4PLC));
}

void recordDriver(CG::Scope*, CG::Scope*, const char*, uint32_t aConfig, bool aUseUtilityScope, bool aLowerLibraryFcns,
                  SCM::SharedUtilityInterface*)
{
    // The driver has only two flags, so two are padded with false and cut off again: utility scope
    // on and library lowering off gives "10".
    stepLog().push_back("driver " + std::to_string(aConfig) + " " + flags(aUseUtilityScope, aLowerLibraryFcns, false, false).substr(0, 2));
}

const ALG::LoweringSteps recording{&recordTranslate, &recordFacade, &recordDriver};

using qxtest::EntryFlags;

// Spreads the named flags over five neighbouring bool parameters. The compiler would not notice
// two of them swapped, so the order here must follow the entry point's.
void lowerWith(const ALG::LoweringSteps& aSteps, CG::Scope* aModule, CG::Scope* aUtilities, const char* aPrefix,
               const EntryFlags& aFlags)
{
    ALG::algorithmLowerModuleWith(aSteps, aModule, aUtilities, aPrefix, aFlags.lower4BXVQ, aFlags.useUtilityScope,
                                  aFlags.lowerLibraryFcns, aFlags.lower4PLC, aFlags.runDriver, nullptr);
}

class EntryPointTest : public lowtest::LoweringFixture {
protected:
    // The profile switch and its records are shared by the whole process, so they are reset here,
    // even after a test that failed halfway.
    ~EntryPointTest() override
    {
        CG::Prof::ALL_PROFILES.setEnabled(false);
        CG::Prof::clearRecords();
    }
};

// Library lowering brings in the translate and facade steps, the driver flag the driver step. The
// configuration is 1 for design verification, 2 for PLC and 0 otherwise. With both set it is 1,
// while the facade still gets both flags, as "facade 1111" shows.
TEST_F(EntryPointTest, FlagsChooseTheStepsOfEachOfThreePasses)
{
    struct Case {
        const char* name;
        EntryFlags flags;
        std::vector<std::string> pass;  // the steps of one pass
    };
    const EntryFlags none = EntryFlags::cleared();
    std::vector<Case> cases = {
        {"all clear", none, {}},
        {"driver only", none.withUtilityScope().withDriver(), {"driver 0 10"}},
        {"library lowering, configuration 0", none.withUtilityScope().withLibraryLowering(), {"translate 0", "facade 0110"}},
        {"design verification", none.designVerification().withLibraryLowering().withDriver(),
         {"translate 1", "facade 1010", "driver 1 01"}},
        {"PLC", none.withLibraryLowering().plc().withDriver(), {"translate 2", "facade 0011", "driver 2 01"}},
        {"both configurations: design verification wins", EntryFlags().designVerification().plc(),
         {"translate 1", "facade 1111", "driver 1 11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stepLog().clear();
        lowerWith(recording, module, module, "p_", c.flags);
        std::vector<std::string> expected;
        // The whole pass is repeated, so the log must read translate, facade, driver and then
        // translate again, not three times the same step in a row.
        for (unsigned pass = 0; pass < ALG::NUM_LOWERING_PASSES; ++pass) {
            expected.insert(expected.end(), c.pass.begin(), c.pass.end());
        }
        EXPECT_EQ(stepLog(), expected);
    }
    // The loop follows the constant, so only this check notices a changed number of passes.
    EXPECT_EQ(ALG::NUM_LOWERING_PASSES, 3u);
}

// Three calls with a null module, through the step table, the normal entry point and the coder
// authoring one, must each leave a start and a stop record and run no step.
TEST_F(EntryPointTest, ANullModuleScopeChangesNothingButIsProfiled)
{
    CG::Prof::ALL_PROFILES.setEnabled(true);
    CG::Prof::clearRecords();
    stepLog().clear();
    const EntryFlags all = EntryFlags().designVerification().plc();
    lowerWith(recording, nullptr, module, nullptr, all);
    EXPECT_TRUE(stepLog().empty());
    qxtest::lowerModule(nullptr, module, all);
    ALG::CoderAuthoringLowering(nullptr, nullptr, nullptr, false, nullptr, nullptr);
    std::vector<std::string> names;
    for (const CG::Prof::Record& r : CG::Prof::records()) {
        names.push_back(r.event == CG::Prof::Record::START ? r.name : "stop");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ALG::AlgorithmLowerModule", "stop", "ALG::AlgorithmLowerModule", "stop",
                                               "ALG::CoderAuthoringLowering", "stop"}));
}

TEST_F(EntryPointTest, AnExceptionFromAStepStillClosesTheProfileRecord)
{
    CG::Prof::ALL_PROFILES.setEnabled(true);
    CG::Prof::clearRecords();
    // A copy, so that the shared recording table keeps its own driver step.
    ALG::LoweringSteps throwing = recording;
    throwing.driver = [](CG::Scope*, CG::Scope*, const char*, uint32_t, bool, bool, SCM::SharedUtilityInterface*) {
        CG::QXIR_Exception::throwBasic("Fail-fast: Map modified for MapIterator");
    };
    // Without library lowering the throwing driver is the first step to run.
    EXPECT_THROW(lowerWith(throwing, module, module, nullptr, EntryFlags().withoutLibraryLowering()), CG::QXIR_Exception);
    // Stops the test if a record is missing, as the next check reads the second one.
    ASSERT_EQ(CG::Prof::records().size(), 2u);
    EXPECT_EQ(CG::Prof::records()[1].event, CG::Prof::Record::STOP);
}

// Nothing is lowered, so the driver needs one iteration per pass, which makes 3 compactions in
// three passes. The library steps add one per pass in configuration 0 and two in configuration 2,
// hence 3 * (2 + 1) = 9 for the latter with the driver.
TEST_F(EntryPointTest, TheRealStepsVisitEveryFunctionWithABodyOncePerStep)
{
    struct Case {
        const char* name;
        EntryFlags flags;
        unsigned compactions;  // of a function whose call no coder lowers
    };
    // The target implements sqrt, so the call stays.
    ctx->intrinsicDefaults(CG::INTRINSIC_SQRT).hasTflImpl = true;
    std::vector<Case> cases = {
        {"driver only", EntryFlags().withoutLibraryLowering(), 3},
        {"library steps in configuration 0", EntryFlags().withoutDriver(), 3},
        {"library steps and driver in configuration 2", EntryFlags().plc(), 9},
        {"nothing", EntryFlags().withoutLibraryLowering().withoutDriver(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Scope* scope = ctx->createScope(c.name);
        CG::Fcn* f = makeFcn("f", scope);
        CG::AbstractCallExpr* call = appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
        // A function without a body has no graph to compact, and the steps must pass over it.
        CG::FcnBuilder(scope, "declared", ctx->pool()).addInput("u", dbl()).setNoBody().create();
        qxtest::lowerModule(scope, scope, c.flags, "p_");
        EXPECT_EQ(f->cfg()->compactCount(), c.compactions);
        EXPECT_TRUE(call->isAttached());
        EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(scope)), "");
    }
}

}  // namespace
