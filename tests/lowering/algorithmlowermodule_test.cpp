// The entry points: which steps a pass runs for each set of flags, in which order and how often,
// the configuration they get, and the profile record of every call.
#include "LoweringFixture.hpp"

#include "lowering/algorithmlowermodule.hpp"
#include "lowering/loweringsteps.hpp"
#include "qxir/Prof.hpp"
#include "tfl/TargetFcnsTransform.hpp"

namespace {

std::vector<std::string>& stepLog()
{
    static std::vector<std::string> log;
    return log;
}

std::string flags(bool a, bool b, bool c, bool d) { return std::string(a ? "1" : "0") + (b ? "1" : "0") + (c ? "1" : "0") + (d ? "1" : "0"); }

void recordTranslate(CG::Scope*, uint32_t aConfig) { stepLog().push_back("translate " + std::to_string(aConfig)); }

void recordFacade(CG::Scope*, CG::Scope*, const char*, bool aLower4BXVQ, bool aUseUtilityScope, bool aLowerLibraryFcns,
                  bool aLower4PLC, SCM::SharedUtilityInterface*)
{
    stepLog().push_back("facade " + flags(aLower4BXVQ, aUseUtilityScope, aLowerLibraryFcns, aLower4PLC));
}

void recordDriver(CG::Scope*, CG::Scope*, const char*, uint32_t aConfig, bool aUseUtilityScope, bool aLowerLibraryFcns,
                  SCM::SharedUtilityInterface*)
{
    stepLog().push_back("driver " + std::to_string(aConfig) + " " + flags(aUseUtilityScope, aLowerLibraryFcns, false, false).substr(0, 2));
}

const ALG::LoweringSteps recording{&recordTranslate, &recordFacade, &recordDriver};

class EntryPointTest : public lowtest::LoweringFixture {
protected:
    ~EntryPointTest() override
    {
        CG::Prof::ALL_PROFILES.setEnabled(false);
        CG::Prof::clearRecords();
    }
};

TEST_F(EntryPointTest, FlagsChooseTheStepsOfEachOfThreePasses)
{
    struct Case {
        const char* name;
        bool bxvq, useUtility, lowerLibrary, plc, runDriver;
        std::vector<std::string> pass;  // the steps of one pass
    };
    std::vector<Case> cases = {
        {"all clear", false, false, false, false, false, {}},
        {"driver only", false, true, false, false, true, {"driver 0 10"}},
        {"library lowering, configuration 0", false, true, true, false, false, {"translate 0", "facade 0110"}},
        {"design verification", true, false, true, false, true, {"translate 1", "facade 1010", "driver 1 01"}},
        {"PLC", false, false, true, true, true, {"translate 2", "facade 0011", "driver 2 01"}},
        {"both configurations: design verification wins", true, true, true, true, true,
         {"translate 1", "facade 1111", "driver 1 11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stepLog().clear();
        ALG::algorithmLowerModuleWith(recording, module, module, "p_", c.bxvq, c.useUtility, c.lowerLibrary, c.plc,
                                      c.runDriver, nullptr);
        std::vector<std::string> expected;
        for (unsigned pass = 0; pass < ALG::NUM_LOWERING_PASSES; ++pass) {
            expected.insert(expected.end(), c.pass.begin(), c.pass.end());
        }
        EXPECT_EQ(stepLog(), expected);
    }
    EXPECT_EQ(ALG::NUM_LOWERING_PASSES, 3u);
}

TEST_F(EntryPointTest, ANullModuleScopeChangesNothingButIsProfiled)
{
    CG::Prof::ALL_PROFILES.setEnabled(true);
    CG::Prof::clearRecords();
    stepLog().clear();
    ALG::algorithmLowerModuleWith(recording, nullptr, module, nullptr, true, true, true, true, true, nullptr);
    EXPECT_TRUE(stepLog().empty());
    ALG::AlgorithmLowerModule(nullptr, module, nullptr, true, true, true, true, true, nullptr);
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
    ALG::LoweringSteps throwing = recording;
    throwing.driver = [](CG::Scope*, CG::Scope*, const char*, uint32_t, bool, bool, SCM::SharedUtilityInterface*) {
        CG::QXIR_Exception::throwBasic("Fail-fast: Map modified for MapIterator");
    };
    EXPECT_THROW(ALG::algorithmLowerModuleWith(throwing, module, module, nullptr, false, true, false, false, true, nullptr),
                 CG::QXIR_Exception);
    ASSERT_EQ(CG::Prof::records().size(), 2u);
    EXPECT_EQ(CG::Prof::records()[1].event, CG::Prof::Record::STOP);
}

TEST_F(EntryPointTest, TheRealStepsVisitEveryFunctionWithABodyOncePerStep)
{
    struct Case {
        const char* name;
        bool bxvq, lowerLibrary, plc, runDriver;
        unsigned compactions;  // of a function whose call no coder lowers
    };
    // The target implements sqrt, so the call stays.
    ctx->intrinsicDefaults(CG::INTRINSIC_SQRT).hasTflImpl = true;
    std::vector<Case> cases = {
        {"driver only", false, false, false, true, 3},
        {"library steps in configuration 0", false, true, false, false, 3},
        {"library steps and driver in configuration 2", false, true, true, true, 9},
        {"nothing", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Scope* scope = ctx->createScope(c.name);
        CG::Fcn* f = makeFcn("f", scope);
        CG::AbstractCallExpr* call = appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
        CG::FcnBuilder(scope, "declared", ctx->pool()).addInput("u", dbl()).setNoBody().create();
        ALG::AlgorithmLowerModule(scope, scope, "p_", c.bxvq, true, c.lowerLibrary, c.plc, c.runDriver, nullptr);
        EXPECT_EQ(f->cfg()->compactCount(), c.compactions);
        EXPECT_TRUE(call->isAttached());
        EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(scope)), "");
    }
}

}  // namespace
