// The shared harness of the lowering tests: a module and a utility scope in a fresh context,
// functions with one call of an intrinsic or library algorithm, lowering through the entry point
// or a driver over a coder table of the test's own, the verifier and the interpreter; a stored-
// integer sweep, floating-point comparisons in ulps, and driver services for running a coder
// without a driver.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lowering/algorithmloweringinterface.hpp"
#include "lowering/codertable.hpp"
#include "math/coderservices.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

namespace SCM {
class SharedUtilityInterface;
}

namespace qxtest {

// The five flags of ALG::AlgorithmLowerModule by name; the defaults share utility functions,
// lower library calls and run the driver in configuration 0.
struct EntryFlags {
    bool lower4BXVQ = false;
    bool useUtilityScope = true;
    bool lowerLibraryFcns = true;
    bool lower4PLC = false;
    bool runDriver = true;

    // Every flag clear.
    static EntryFlags cleared();
    EntryFlags designVerification() const;
    EntryFlags plc() const;
    EntryFlags withUtilityScope() const;
    EntryFlags utilitiesInModule() const;
    EntryFlags withLibraryLowering() const;
    EntryFlags withoutLibraryLowering() const;
    EntryFlags withDriver() const;
    EntryFlags withoutDriver() const;
};

// ALG::AlgorithmLowerModule with the flags named.
void lowerModule(CG::Scope* aModule, CG::Scope* aUtilities, const EntryFlags& aFlags, const char* aPrefix = nullptr,
                 SCM::SharedUtilityInterface* aSharedUtilities = nullptr);

// The callee of a test call: an intrinsic or a library algorithm, and what it says of itself.
struct Callee {
    static Callee intrinsic(CG::Intrinsic aId);
    static Callee algorithm(CG::AlgorithmIntrinsic aId);

    bool isIntrinsic = true;
    int identity = 0;
    bool inlineCode = true;
    bool supportNonFinites = true;
    // The target library implements the callee, whatever the context's defaults for callees of
    // its identity say (keepForTargetLibrary applies to the callees that coders make).
    bool keptForTarget = false;
    bool strictRounding = false;
    CG::MathModes modes = CG::MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    CG::Type* operationType = nullptr;  // the record's operation type; no record when null
    std::shared_ptr<CG::AlgorithmFcnInfo> record;  // a full record; overrides operationType

    Callee& inlined(bool aOn)
    {
        inlineCode = aOn;
        return *this;
    }
    Callee& kept(bool aOn)
    {
        keptForTarget = aOn;
        return *this;
    }
    Callee& nonFinites(bool aOn)
    {
        supportNonFinites = aOn;
        return *this;
    }
    // The exact forms of the rounding intrinsics.
    Callee& strict(bool aOn)
    {
        strictRounding = aOn;
        return *this;
    }
    Callee& withModes(int aOverflow, int aRounding)
    {
        modes = CG::MathModes(aOverflow, aRounding);
        return *this;
    }
    Callee& withOperationType(CG::Type* aType)
    {
        operationType = aType;
        return *this;
    }
    Callee& withRecord(const CG::AlgorithmFcnInfo& aRecord)
    {
        record = std::make_shared<CG::AlgorithmFcnInfo>(aRecord);
        return *this;
    }
    // A record of the algorithm (0 exact; 1 CORDIC or Newton-Raphson), the iteration count and
    // the operation type set so far.
    Callee& withAlgorithm(uint32_t aId, uint32_t aIterations)
    {
        return withRecord(CG::AlgorithmFcnInfo(operationType, aId, aIterations, 0));
    }
};

// Runs a function on stored integers of one fixed-point input type.
struct StoredSweep {
    int64_t samples = 0;  // 0: every stored value of the input type; else seeded random inputs
    uint64_t seed = 20261231;
    int maxReported = 5;
    // Stored LSBs by which output and reference may differ; with wrapsAround the distance is
    // taken modulo 2^(word length of the output), for results that wrap.
    int64_t tolerance = 0;
    bool wrapsAround = false;
};

class LoweringTest : public ::testing::Test {
public:
    LoweringTest();
    ~LoweringTest() override;

    CG::TypeFactory& t() { return ctx->types(); }
    CG::Type* dbl() { return t().doubleType(); }
    CG::Type* sgl() { return t().singleType(); }
    CG::Type* integer(unsigned aWordLength, bool aSigned = true) { return t().integerType(aWordLength, aSigned); }
    // Binary-point scaled fixed point: fraction length aFractionLength.
    CG::Type* fix(bool aSigned, unsigned aWordLength, int aFractionLength)
    {
        return t().fixptType(aSigned, aWordLength, 1.0, -aFractionLength, 0.0);
    }
    std::unique_ptr<CG::FixptConstructionFacade> facade(CG::Fcn* aFcn);

    // A function of the scope (the module when null) with parameters "u"/"u%d" and "y"/"y%d".
    CG::Fcn* makeFcn(const char* aName, const std::vector<CG::Type*>& aIns, const std::vector<CG::Type*>& aOuts,
                     CG::Scope* aScope = nullptr);
    // Calls of these intrinsics are kept for the target library: the interpreter runs its host
    // functions for them.
    void keepForTargetLibrary(std::initializer_list<CG::Intrinsic> aIntrinsics);
    // A function "name"(u...) -> y of the module whose body is y = callee(u...).
    CG::Fcn* callFcn(const char* aName, const Callee& aCallee, const std::vector<CG::Type*>& aIns, CG::Type* aOut);
    // The same with any number of outputs: two or more make the body one multi-output call
    // writing the function's outputs.
    CG::Fcn* callFcn(const char* aName, const Callee& aCallee, const std::vector<CG::Type*>& aIns,
                     const std::vector<CG::Type*>& aOuts);
    // The element loop of a call: "name"(u...) -> y over matrices of aDims elements whose body is
    // y = callee(u...) with the callee taking and giving one element (aIns, aOut) and the call
    // typed as the matrix of aOut.
    CG::Fcn* callFcnOnElements(const char* aName, const Callee& aCallee, const std::vector<CG::Type*>& aIns,
                               CG::Type* aOut, const std::vector<size_t>& aDims);
    // The arguments of a call in a function: built from its parameters.
    using Arguments = std::function<std::vector<CG::Expr*>(CG::FixptConstructionFacade& aBuild, CG::Fcn* aFcn)>;
    // A function "name"(aIns) -> (aOuts) of the module whose body is y = callee(aArguments) with
    // the callee's own input types aCalleeIns and output type aOuts[0]; its other outputs are
    // written by the callee through addresses among the arguments.
    CG::Fcn* callFcnWith(const char* aName, const Callee& aCallee, const std::vector<CG::Type*>& aCalleeIns,
                         const std::vector<CG::Type*>& aIns, const std::vector<CG::Type*>& aOuts,
                         const Arguments& aArguments);
    // The one call in a function's graph.
    static CG::AbstractCallExpr* onlyCall(CG::Fcn* aFcn);

    // Lowers the module, then the utility scope (calls that coders put into utility functions).
    void lower(const EntryFlags& aFlags = EntryFlags(), SCM::SharedUtilityInterface* aSharedUtilities = nullptr);
    // A driver over the module with the given coder table.
    std::unique_ptr<ALG::AlgorithmLoweringInterface> driver(const ALG::CoderTable* aCoders, bool aUseUtilityScope = true,
                                                            SCM::SharedUtilityInterface* aSharedUtilities = nullptr,
                                                            const char* aPrefix = "p_");

    // The verifier's report of module and utility scope; empty when both are sound.
    std::string verifyAll();
    // The names of the intrinsic and library callees still called in the scope's functions.
    std::vector<std::string> remainingCallees(CG::Scope* aScope);

    // Lowers under an assertion recorder in aMode (aLower, or lower() when empty): something was
    // reported, every report is aReport, and the module and the utility scope stay as they were.
    void expectRefused(CG::AssertionRecorder::Mode aMode, const std::string& aReport,
                       const std::function<void()>& aLower = {});

    CG::Interpreter& interp();
    // New empty module and utility scopes in the same context (and a new interpreter), for the
    // rows of a table of cases in one test.
    void freshScopes();
    // The real-world value of output 0 for real-world inputs.
    double runDouble(CG::Fcn* aFcn, const std::vector<double>& aInputs);
    // Stored integers of output 0 for stored-integer inputs.
    int64_t runStored(CG::Fcn* aFcn, const std::vector<int64_t>& aInputs);

    // aFcn on every (or sampled) stored value q of its input type: the stored integer of output 0
    // equals aReference(q). The message names the seed and the first failures.
    ::testing::AssertionResult sweepStored(CG::Fcn* aFcn, const std::function<int64_t(int64_t)>& aReference,
                                           const StoredSweep& aSweep = StoredSweep());
    // The same over pairs of stored values of the two input types (all pairs, or sampled).
    ::testing::AssertionResult sweepStoredPairs(CG::Fcn* aFcn, const std::function<int64_t(int64_t, int64_t)>& aReference,
                                                const StoredSweep& aSweep = StoredSweep());

    std::unique_ptr<CG_Ctx> ctx;
    CG::Scope* module;
    CG::Scope* utilities;
    CG::CoreDomainTypeChecker checker;

private:
    std::unique_ptr<CG::Interpreter> fInterp;
};

// Another instance of a fixture inside a test, with a context of its own: for table cases that
// each need one (callees are shared per signature within a context, so their attributes and the
// target's settings hold for every case of one context).
template <class Fixture>
class FreshFixture : public Fixture {
public:
    void TestBody() override {}
};

// Both NaN, or equal with the same sign of zero.
bool sameFloat(double aA, double aB);
// |aA - aB| in units of the last place of aB, of a double or (aSingle) of a single (0 when equal,
// infinite when only one is NaN).
double ulpsApart(double aA, double aB, bool aSingle = false);
// aGot is within aMaxUlps of aExpected; NaN matches NaN and a zero matches only the zero of its sign.
::testing::AssertionResult closeInUlps(double aGot, double aExpected, double aMaxUlps = 0, bool aSingle = false);
::testing::AssertionResult closeInUlps(std::complex<double> aGot, std::complex<double> aExpected, double aMaxUlps = 0,
                                       bool aSingle = false);

// One floating-point case of a function: inputs and the expected output 0, real or complex
// according to the function's types.
struct FloatCase {
    std::string name;
    std::vector<std::complex<double>> inputs;
    std::complex<double> expected;
    double maxUlps = 0;
};
// Runs the case through the interpreter and compares output 0, in ulps of its type.
::testing::AssertionResult checkFloatCase(CG::Interpreter& aInterp, CG::Fcn* aFcn, const FloatCase& aCase);

// A case of a table of refused calls, run once with each mode of the assertion handler.
template <class Case>
struct InHandlerMode {
    Case item;
    CG::AssertionRecorder::Mode mode;
};
template <class Case>
std::vector<InHandlerMode<Case>> inBothHandlerModes(const std::vector<Case>& aCases)
{
    std::vector<InHandlerMode<Case>> cases;
    for (const Case& c : aCases) {
        for (auto mode : {CG::AssertionRecorder::RECORD_AND_THROW, CG::AssertionRecorder::RECORD_AND_RETURN}) {
            cases.push_back({c, mode});
        }
    }
    return cases;
}
// A test-case name: the letters and digits of aName ('_' for the rest) and the handler's mode.
std::string handlerModeCaseName(const char* aName, CG::AssertionRecorder::Mode aMode);

// The driver's services without a driver: scopes, a pool, a name map, a type checker and the
// two caches, for running a coder directly.
class TestServices : public ALG::CoderServices {
public:
    TestServices(CG::Scope* aModule, CG::Scope* aUtilities, uint32_t aLowerConfig = 0, bool aUseUtilityScope = true);
    ~TestServices() override;

    CG::Scope* getModuleScope() const override { return fModule; }
    CG::Scope* getUtilityScope() const override { return fUtilities; }
    const char* getPrefix() const override { return nullptr; }
    CG_Prop* getNameMap() const override { return fNameMap; }
    CG::TypeChecker* getTypeChecker() const override { return fChecker.get(); }
    uint32_t getLowerConfig() const override { return fLowerConfig; }
    bool getUseUtilityScope() const override { return fUseUtilityScope; }
    CoderInterface* getCoderInterface() const override { return nullptr; }
    SCM::SharedUtilityInterface* getSharedUtilities() const override { return nullptr; }
    MemPool* getPool() const override { return fPool.pool(); }
    CG::IntrinsicFcn* getConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn) override;
    void setConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn, CG::IntrinsicFcn* aConcreteImplementation) override;
    CG::Fcn* getLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn) override;
    void setLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn, CG::Fcn* aImplementation) override;

private:
    CG::Scope* fModule;
    CG::Scope* fUtilities;
    CG::ManagedCGPool fPool;
    CG_Prop* fNameMap;
    std::unique_ptr<CG::CoreDomainTypeChecker> fChecker;
    uint32_t fLowerConfig;
    bool fUseUtilityScope;
    std::map<const CG::IntrinsicFcn*, CG::IntrinsicFcn*> fConcrete;
    std::map<const CG::LibraryFcn*, CG::Fcn*> fLibraryImpls;
};

}  // namespace qxtest
