// The shared harness of the lowering tests.
#include "LoweringHarness.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <sstream>

#include "lowering/algorithmlowermodule.hpp"
#include "qxir/Prop.hpp"
#include "qxir/TypeTools.hpp"

namespace qxtest {

// The defaults already leave lower4BXVQ and lower4PLC false, so only the three flags that default
// to true are cleared here. A flag added with a true default must be cleared here too.
EntryFlags EntryFlags::cleared()
{
    EntryFlags f;
    f.useUtilityScope = false;
    f.lowerLibraryFcns = false;
    f.runDriver = false;
    return f;
}

namespace {

// Takes the flags by value, so the change lands in a copy and the const methods built on it leave
// their object as it was. This lets them chain: EntryFlags::cleared().withDriver().plc() has
// runDriver and lower4PLC set and the other three clear.
EntryFlags with(EntryFlags aFlags, bool EntryFlags::*aFlag, bool aValue)
{
    aFlags.*aFlag = aValue;
    return aFlags;
}

}  // namespace

EntryFlags EntryFlags::designVerification() const { return with(*this, &EntryFlags::lower4BXVQ, true); }
EntryFlags EntryFlags::plc() const { return with(*this, &EntryFlags::lower4PLC, true); }
EntryFlags EntryFlags::withUtilityScope() const { return with(*this, &EntryFlags::useUtilityScope, true); }
EntryFlags EntryFlags::utilitiesInModule() const { return with(*this, &EntryFlags::useUtilityScope, false); }
EntryFlags EntryFlags::withLibraryLowering() const { return with(*this, &EntryFlags::lowerLibraryFcns, true); }
EntryFlags EntryFlags::withoutLibraryLowering() const { return with(*this, &EntryFlags::lowerLibraryFcns, false); }
EntryFlags EntryFlags::withDriver() const { return with(*this, &EntryFlags::runDriver, true); }
EntryFlags EntryFlags::withoutDriver() const { return with(*this, &EntryFlags::runDriver, false); }

void lowerModule(CG::Scope* aModule, CG::Scope* aUtilities, const EntryFlags& aFlags, const char* aPrefix,
                 SCM::SharedUtilityInterface* aSharedUtilities)
{
    // The five flags are plain bools passed by position, so two swapped arguments would still
    // compile. Keep this order in step with the entry point's parameters.
    ALG::AlgorithmLowerModule(aModule, aUtilities, aPrefix, aFlags.lower4BXVQ, aFlags.useUtilityScope,
                              aFlags.lowerLibraryFcns, aFlags.lower4PLC, aFlags.runDriver, aSharedUtilities);
}

// The enumerator is stored as a plain int, and isIntrinsic records which enum it came from. The
// call builders read that flag to pick the cast back, so the two fields must be set together.
Callee Callee::intrinsic(CG::Intrinsic aId)
{
    Callee c;
    c.isIntrinsic = true;
    c.identity = aId;
    return c;
}

Callee Callee::algorithm(CG::AlgorithmIntrinsic aId)
{
    Callee c;
    c.isIntrinsic = false;
    c.identity = aId;
    return c;
}

// The scopes and the checker are made from ctx, so ctx has to be declared before them in the
// class. Members are destroyed in reverse order, so the interpreter and the checker go before the
// context they were given.
LoweringTest::LoweringTest()
    : ctx(new CG_Ctx()), module(ctx->createScope("module")), utilities(ctx->createScope("utilities")), checker(ctx.get())
{
}

LoweringTest::~LoweringTest() = default;

std::unique_ptr<CG::FixptConstructionFacade> LoweringTest::facade(CG::Fcn* aFcn)
{
    return std::unique_ptr<CG::FixptConstructionFacade>(new CG::FixptConstructionFacade(aFcn, &checker));
}

CG::Fcn* LoweringTest::makeFcn(const char* aName, const std::vector<CG::Type*>& aIns, const std::vector<CG::Type*>& aOuts,
                               CG::Scope* aScope)
{
    // A null scope means the current value of module, so after freshScopes new functions go into
    // the new module.
    return CG::FcnBuilder(aScope ? aScope : module, aName, ctx->pool()).addParameters(aIns, aOuts).create();
}

void LoweringTest::keepForTargetLibrary(std::initializer_list<CG::Intrinsic> aIntrinsics)
{
    for (CG::Intrinsic id : aIntrinsics) {
        // This changes the defaults of the context, not of a scope. They stay in force after
        // freshScopes, which keeps the same context.
        ctx->intrinsicDefaults(id).hasTflImpl = true;
    }
}

CG::Fcn* LoweringTest::callFcn(const char* aName, const Callee& aCallee, const std::vector<CG::Type*>& aIns, CG::Type* aOut)
{
    // The vector type is spelled out on purpose. A bare {aOut} would match the CG::Type* parameter
    // better and make this overload call itself without end.
    return callFcn(aName, aCallee, aIns, std::vector<CG::Type*>{aOut});
}

// Builds the function, reads each parameter through a dereference, and makes the call with the
// callee's identity, modes and record. The callee's attributes are set afterwards on the callee
// object that the call refers to. aOuts needs at least one type, since the single-output form
// assigns to output 0.
CG::Fcn* LoweringTest::callFcn(const char* aName, const Callee& aCallee, const std::vector<CG::Type*>& aIns,
                               const std::vector<CG::Type*>& aOuts)
{
    CG::Fcn* fcn = makeFcn(aName, aIns, aOuts);
    auto f = facade(fcn);
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < fcn->numInputs(); ++i) {
        inputs.push_back(f->derefE(fcn->inputVar(i)));
    }
    std::vector<CG::Var*> outputs;
    for (unsigned j = 0; j < fcn->numOutputs(); ++j) {
        outputs.push_back(fcn->outputVar(j));
    }
    CG::AlgorithmFcnInfo info(aCallee.operationType, 0, 0, 0);
    // A full record wins. Without one, an operation type alone gives a record with zeros in its
    // other fields, and with neither the call gets a null record. info is a local, so the pointer
    // is good only within this function.
    const CG::AlgorithmFcnInfo* record = aCallee.record ? aCallee.record.get() : aCallee.operationType ? &info : nullptr;
    CG::AbstractCallExpr* call =
        aCallee.isIntrinsic
            ? f->getIntrinsicFcnCall(static_cast<CG::Intrinsic>(aCallee.identity), aIns, aOuts, inputs, &aCallee.modes,
                                     record, &outputs)
            : f->getIntrinsicFcnCall(static_cast<CG::AlgorithmIntrinsic>(aCallee.identity), aIns, aOuts, inputs,
                                     &aCallee.modes, record, &outputs);
    // The attributes belong to the callee, not to the call. Callees are shared per signature
    // within a context, so a second test call with the same signature and other settings also
    // changes the first.
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(call->calleeFcn());
    callee->attributes().generateInlinedCode = aCallee.inlineCode;
    callee->attributes().supportNonFinites = aCallee.supportNonFinites;
    callee->attributes().hasTflImpl = aCallee.keptForTarget;
    callee->attributes().strictRounding = aCallee.strictRounding;
    bool multi = aOuts.size() > 1;
    // A call with several outputs writes them itself through the outputs vector, so it stands as a
    // statement of its own. With one output its value is assigned to output 0.
    f->insertRegionAtEnd(f->basicBlockR(multi ? f->exprS(call) : f->assignS(fcn->outputVar(0), call)));
    return fcn;
}

// Works in two steps: a throwaway call on scalar constants yields a callee with the element
// signature, then a second call passes whole matrices to that callee and is typed as the output
// matrix. Going straight through getIntrinsicFcnCall with matrix types would ask for a callee on
// matrices instead.
CG::Fcn* LoweringTest::callFcnOnElements(const char* aName, const Callee& aCallee, const std::vector<CG::Type*>& aIns,
                                         CG::Type* aOut, const std::vector<size_t>& aDims)
{
    std::vector<CG::Type*> ins;
    for (CG::Type* in : aIns) {
        ins.push_back(t().staticMatrixType(in, aDims));
    }
    CG::Type* out = t().staticMatrixType(aOut, aDims);
    CG::Fcn* fcn = makeFcn(aName, ins, {out});
    auto f = facade(fcn);
    // The callee of the element, made by a call on constants that is not inserted.
    std::vector<CG::Expr*> zeros;
    // The constants only give the scalar call arguments of the right types, and their value does
    // not reach the function's result.
    for (CG::Type* in : aIns) {
        zeros.push_back(f->numericConstE(in, 0));
    }
    CG::AlgorithmFcnInfo info(aCallee.operationType, 0, 0, 0);
    const CG::AlgorithmFcnInfo* record = aCallee.record ? aCallee.record.get() : aCallee.operationType ? &info : nullptr;
    CG::AbstractCallExpr* scalarCall =
        aCallee.isIntrinsic ? f->getIntrinsicFcnCall(static_cast<CG::Intrinsic>(aCallee.identity), aIns, {aOut}, zeros,
                                                     &aCallee.modes, record)
                            : f->getIntrinsicFcnCall(static_cast<CG::AlgorithmIntrinsic>(aCallee.identity), aIns, {aOut},
                                                     zeros, &aCallee.modes, record);
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(scalarCall->calleeFcn());
    callee->attributes().generateInlinedCode = aCallee.inlineCode;
    callee->attributes().supportNonFinites = aCallee.supportNonFinites;
    callee->attributes().hasTflImpl = aCallee.keptForTarget;
    callee->attributes().strictRounding = aCallee.strictRounding;
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < fcn->numInputs(); ++i) {
        inputs.push_back(f->derefE(fcn->inputVar(i)));
    }
    CG::Expr* call = f->callE(callee, inputs, out);
    // The modes given above went to the scalar call. This is a new call expression, so it needs
    // them set again.
    call->setMathModes(aCallee.modes);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
    // The scalar call and its constants are in no region. onlyCall and remainingCallees walk the
    // graph's nodes rather than its regions, so a leftover scalar call would count as a second
    // one. Compacting comes after the insertion, when the wanted nodes already hang in a region.
    fcn->cfg()->makeCompact();
    return fcn;
}

CG::Fcn* LoweringTest::callFcnWith(const char* aName, const Callee& aCallee, const std::vector<CG::Type*>& aCalleeIns,
                                   const std::vector<CG::Type*>& aIns, const std::vector<CG::Type*>& aOuts,
                                   const Arguments& aArguments)
{
    CG::Fcn* fcn = makeFcn(aName, aIns, aOuts);
    auto f = facade(fcn);
    // The callback runs after the function exists, because it builds from its parameters, and it
    // uses the same facade so that its expressions belong to this function's graph.
    std::vector<CG::Expr*> inputs = aArguments(*f, fcn);
    CG::AlgorithmFcnInfo info(aCallee.operationType, 0, 0, 0);
    const CG::AlgorithmFcnInfo* record = aCallee.record ? aCallee.record.get() : aCallee.operationType ? &info : nullptr;
    // Only the first output type takes part in the callee's signature and the assignment. at()
    // throws std::out_of_range when aOuts is empty.
    CG::Type* out = aOuts.at(0);
    CG::AbstractCallExpr* call = aCallee.isIntrinsic
                                     ? f->getIntrinsicFcnCall(static_cast<CG::Intrinsic>(aCallee.identity), aCalleeIns,
                                                              {out}, inputs, &aCallee.modes, record)
                                     : f->getIntrinsicFcnCall(static_cast<CG::AlgorithmIntrinsic>(aCallee.identity),
                                                              aCalleeIns, {out}, inputs, &aCallee.modes, record);
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(call->calleeFcn());
    callee->attributes().generateInlinedCode = aCallee.inlineCode;
    callee->attributes().supportNonFinites = aCallee.supportNonFinites;
    callee->attributes().hasTflImpl = aCallee.keptForTarget;
    callee->attributes().strictRounding = aCallee.strictRounding;
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
    return fcn;
}

// Walks all nodes of the graph. A second call records a non-fatal failure and the walk goes on, so
// the last call found is returned. With no call at all the result is null and nothing is reported,
// so the caller has to check for it.
CG::AbstractCallExpr* LoweringTest::onlyCall(CG::Fcn* aFcn)
{
    CG::AbstractCallExpr* found = nullptr;
    for (CG::Node* n = aFcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
        if (CG::AbstractCallExpr* c = CG::AbstractCallExpr::cast(n)) {
            EXPECT_EQ(found, nullptr) << "more than one call in " << aFcn->name();
            found = c;
        }
    }
    return found;
}

void LoweringTest::lower(const EntryFlags& aFlags, SCM::SharedUtilityInterface* aSharedUtilities)
{
    // The module goes first, because lowering it can add functions to the utility scope that
    // themselves contain calls. The second run passes the utility scope in both roles and so picks
    // those up.
    lowerModule(module, utilities, aFlags, nullptr, aSharedUtilities);
    lowerModule(utilities, utilities, aFlags, nullptr, aSharedUtilities);
}

std::unique_ptr<ALG::AlgorithmLoweringInterface> LoweringTest::driver(const ALG::CoderTable* aCoders, bool aUseUtilityScope,
                                                                      SCM::SharedUtilityInterface* aSharedUtilities,
                                                                      const char* aPrefix)
{
    // The driver is given the scopes that are current now. One made before freshScopes was built
    // on the old scopes, so make a new one after each switch.
    return std::unique_ptr<ALG::AlgorithmLoweringInterface>(new ALG::AlgorithmLoweringInterface(
        module, utilities, aPrefix, 0, aUseUtilityScope, true, aSharedUtilities, aCoders));
}

std::string LoweringTest::verifyAll()
{
    // The two reports are joined, module first, so the text is empty only when both are.
    // expectRefused relies on this to compare the state of both scopes as one string.
    return CG::Verifier::report(CG::Verifier::verify(module)) + CG::Verifier::report(CG::Verifier::verify(utilities));
}

std::vector<std::string> LoweringTest::remainingCallees(CG::Scope* aScope)
{
    std::vector<std::string> names;
    for (CG::Symbol* s : aScope->symbols()) {
        CG::Fcn* f = CG::Fcn::cast(s);
        // Symbols that are not functions, and functions without a graph, have no nodes to search.
        if (f == nullptr || f->cfg() == nullptr) {
            continue;
        }
        for (CG::Node* n = f->cfg()->firstNode(); n; n = n->nextNode()) {
            CG::AbstractCallExpr* c = CG::AbstractCallExpr::cast(n);
            // Calls to functions that are not a CalleeFcn are left out. A name is listed once per
            // call, so two calls of one callee give two entries.
            if (c != nullptr && CG::CalleeFcn::isa(c->calleeFcn())) {
                names.push_back(c->calleeFcn()->name());
            }
        }
    }
    return names;
}

void LoweringTest::freshScopes()
{
    // The counter is static, so it runs on across all fixtures in the process. The names are
    // module1, utilities1, module2 and so on, and never repeat the constructor's plain names.
    static unsigned generation = 0;
    ++generation;
    // The joined string is a temporary that dies with this statement, so the scope is given the
    // context's interned copy of the name.
    module = ctx->createScope(ctx->intern("module" + std::to_string(generation)));
    utilities = ctx->createScope(ctx->intern("utilities" + std::to_string(generation)));
    // The next interp() call makes a new interpreter. References obtained from interp() before
    // this point are dangling.
    fInterp.reset();
}

CG::Interpreter& LoweringTest::interp()
{
    // Made on first use, so tests that only look at the lowered code never create one. The
    // reference holds until freshScopes or the end of the fixture.
    if (!fInterp) {
        fInterp.reset(new CG::Interpreter(ctx.get()));
    }
    return *fInterp;
}

double LoweringTest::runDouble(CG::Fcn* aFcn, const std::vector<double>& aInputs)
{
    std::vector<CG::Value> inputs;
    for (size_t i = 0; i < aInputs.size(); ++i) {
        // make takes a real-world value and makeStored, in runStored, takes the raw integer. For
        // fix(true, 8, 4), 1.5 here and 24 there are the same input, since 1.5 * 16 = 24. Pass one
        // value per parameter, in order.
        inputs.push_back(interp().make(aFcn->inputType(static_cast<unsigned>(i)), aInputs[i]));
    }
    return interp().run(aFcn, inputs)[0].toDouble();
}

int64_t LoweringTest::runStored(CG::Fcn* aFcn, const std::vector<int64_t>& aInputs)
{
    std::vector<CG::Value> inputs;
    for (size_t i = 0; i < aInputs.size(); ++i) {
        inputs.push_back(interp().makeStored(aFcn->inputType(static_cast<unsigned>(i)), aInputs[i]));
    }
    return interp().run(aFcn, inputs)[0].re().stored().toInt64();
}

::testing::AssertionResult LoweringTest::sweepStored(CG::Fcn* aFcn, const std::function<int64_t(int64_t)>& aReference,
                                                     const StoredSweep& aSweep)
{
    FXP::DataType in = interp().dataType(aFcn->inputType(0));
    int64_t minStored = in.minStored().toInt64();
    int64_t maxStored = in.maxStored().toInt64();
    // A fixed seed repeats the same inputs on each run, so a reported failure can be reproduced.
    // How the distribution maps the engine's output is up to the standard library, so another
    // library may draw other values.
    std::mt19937_64 random(aSweep.seed);
    std::uniform_int_distribution<int64_t> pick(minStored, maxStored);
    // A full sweep of a signed 8-bit input makes 127 - (-128) + 1 = 256 runs. Each one goes
    // through the interpreter, so wide inputs should set samples.
    int64_t count = aSweep.samples ? aSweep.samples : maxStored - minStored + 1;
    unsigned outBits = interp().dataType(aFcn->outputType(0)).wordLength();
    int64_t failures = 0;
    std::ostringstream report;
    for (int64_t n = 0; n < count; ++n) {
        int64_t q = aSweep.samples ? pick(random) : minStored + n;
        int64_t got = runStored(aFcn, {q});
        int64_t expected = aReference(q);
        // The subtraction is done unsigned because the distance of two int64_t values can exceed
        // the signed range. The larger value comes first, so the result is the true distance.
        uint64_t distance = got > expected ? uint64_t(got) - uint64_t(expected) : uint64_t(expected) - uint64_t(got);
        // Measures the shorter way round the circle of output values. With 8 output bits, got -128
        // and expected 127 are 255 apart, and min(255, 256 - 255) gives 1. A reference that does
        // not wrap works too: got 44 and expected 300 differ by 256, which reduces to 0. The width
        // check keeps the shift below 64, where it would be undefined.
        if (aSweep.wrapsAround && outBits < 64) {
            uint64_t span = uint64_t(1) << outBits;
            distance %= span;
            distance = std::min(distance, span - distance);
        }
        // The increment runs only for inputs beyond the tolerance. All failures are counted, but
        // only the first maxReported are written out.
        if (distance > uint64_t(aSweep.tolerance) && ++failures <= aSweep.maxReported) {
            report << "\n  stored input " << q << ": got " << got << ", expected " << expected;
        }
    }
    if (failures == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << failures << " of " << count << " inputs of " << aFcn->name() << " differ"
                                         << (aSweep.samples ? " (seed " + std::to_string(aSweep.seed) + ")" : "")
                                         << report.str();
}

std::string handlerModeCaseName(const char* aName, CG::AssertionRecorder::Mode aMode)
{
    std::string name;
    for (const char* c = aName; *c != '\0'; ++c) {
        // std::isalnum is undefined for negative values, which a plain char can have, hence the
        // cast. "a+b" in throwing mode becomes "a_b_throwing". "a-b" gives the same name, and
        // GoogleTest wants the names of a parameterized suite to be unique, so case names must
        // differ in more than punctuation.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name + (aMode == CG::AssertionRecorder::RECORD_AND_THROW ? "_throwing" : "_returning");
}

void LoweringTest::expectRefused(CG::AssertionRecorder::Mode aMode, const std::string& aReport,
                                 const std::function<void()>& aLower)
{
    // The snapshots are taken before the recorder exists and before anything is lowered, so they
    // show the untouched state.
    std::string before = CG::Printer::print(module);
    std::string verifiedBefore = verifyAll();
    unsigned utilitiesBefore = utilities->numSymbols();
    auto run = [&]() { aLower ? aLower() : lower(); };
    CG::AssertionRecorder recorder(aMode);
    // In throwing mode the first report has to leave the lowering as an exception. In returning
    // mode the lowering carries on after a report, so here the later checks also show that the
    // passes which follow leave the scopes alone.
    if (aMode == CG::AssertionRecorder::RECORD_AND_THROW) {
        EXPECT_THROW(run(), CG::AssertionFailure);
    } else {
        run();
    }
    // Each pass that meets the call reports it again.
    EXPECT_FALSE(recorder.texts().empty());
    for (const std::string& text : recorder.texts()) {
        EXPECT_EQ(text, aReport);
    }
    EXPECT_EQ(CG::Printer::print(module), before);
    // The module is compared by its full printed text, the utility scope only by its number of
    // symbols and the verifier's report.
    EXPECT_EQ(utilities->numSymbols(), utilitiesBefore);
    // Compared with the earlier report rather than with an empty one, because a call that is to be
    // refused may already be one the verifier complains about.
    EXPECT_EQ(verifyAll(), verifiedBefore);
}

::testing::AssertionResult LoweringTest::sweepStoredPairs(CG::Fcn* aFcn,
                                                          const std::function<int64_t(int64_t, int64_t)>& aReference,
                                                          const StoredSweep& aSweep)
{
    FXP::DataType in0 = interp().dataType(aFcn->inputType(0));
    FXP::DataType in1 = interp().dataType(aFcn->inputType(1));
    int64_t min0 = in0.minStored().toInt64(), max0 = in0.maxStored().toInt64();
    int64_t min1 = in1.minStored().toInt64(), max1 = in1.maxStored().toInt64();
    std::mt19937_64 random(aSweep.seed);
    std::uniform_int_distribution<int64_t> pick0(min0, max0);
    std::uniform_int_distribution<int64_t> pick1(min1, max1);
    // The full sweep is the product of both ranges: two 8-bit inputs make 256 * 256 = 65536 runs.
    int64_t count = aSweep.samples ? aSweep.samples : (max0 - min0 + 1) * (max1 - min1 + 1);
    int64_t failures = 0;
    std::ostringstream report;
    for (int64_t n = 0; n < count; ++n) {
        // Splits n into two digits, with the second input running fastest. For two signed 8-bit
        // inputs, n = 257 gives q0 = -128 + 1 and q1 = -128 + 1, so both are -127.
        int64_t q0 = aSweep.samples ? pick0(random) : min0 + n / (max1 - min1 + 1);
        int64_t q1 = aSweep.samples ? pick1(random) : min1 + n % (max1 - min1 + 1);
        int64_t got = runStored(aFcn, {q0, q1});
        int64_t expected = aReference(q0, q1);
        // Pairs must match exactly; tolerance and wrapsAround apply to sweepStored only.
        if (got != expected && ++failures <= aSweep.maxReported) {
            report << "\n  stored inputs " << q0 << ", " << q1 << ": got " << got << ", expected " << expected;
        }
    }
    if (failures == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << failures << " of " << count << " input pairs of " << aFcn->name()
                                         << " differ"
                                         << (aSweep.samples ? " (seed " + std::to_string(aSweep.seed) + ")" : "")
                                         << report.str();
}

bool sameFloat(double aA, double aB)
{
    // NaN compares unequal to itself and +0 equal to -0, so both need a test beyond ==.
    return (std::isnan(aA) && std::isnan(aB)) || (aA == aB && std::signbit(aA) == std::signbit(aB));
}

double ulpsApart(double aA, double aB, bool aSingle)
{
    // The equality test also settles two infinities of the same sign, which must not reach the
    // subtraction below, where they would give NaN.
    if (aA == aB || (std::isnan(aA) && std::isnan(aB))) {
        return 0;
    }
    if (std::isnan(aA) || std::isnan(aB) || std::isinf(aA) || std::isinf(aB)) {
        return HUGE_VAL;
    }
    // The unit is the gap from aB to the next value towards positive infinity. Only aB is rounded
    // to single, so aA keeps its double precision and fractions show up: against 1.0 as a single,
    // 1 + 2^-22 is 2 ulps away and 1 + 2^-24 is half of one.
    double ulp = aSingle ? std::fabs(double(std::nextafter(float(aB), HUGE_VALF)) - double(float(aB)))
                         : std::fabs(std::nextafter(aB, HUGE_VAL) - aB);
    return std::fabs(aA - aB) / ulp;
}

::testing::AssertionResult closeInUlps(double aGot, double aExpected, double aMaxUlps, bool aSingle)
{
    // ulpsApart calls +0 and -0 equal, so two zeros are compared by sign here, and no aMaxUlps
    // makes up for a wrong sign.
    bool zero = aExpected == 0 && aGot == 0;
    bool ok = zero ? std::signbit(aGot) == std::signbit(aExpected) : ulpsApart(aGot, aExpected, aSingle) <= aMaxUlps;
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream text;
    // Seventeen significant digits are enough to tell any two different doubles apart in the
    // message.
    text.precision(17);
    text << "got " << aGot << ", expected " << aExpected;
    // Zeros of opposite sign would be shown as 0 ulps apart, which would make the failure look
    // like a match.
    if (!zero) {
        text << " (" << ulpsApart(aGot, aExpected, aSingle) << (aSingle ? " single" : "") << " ulps apart, at most "
             << aMaxUlps << ")";
    }
    return ::testing::AssertionFailure() << text.str();
}

::testing::AssertionResult closeInUlps(std::complex<double> aGot, std::complex<double> aExpected, double aMaxUlps,
                                       bool aSingle)
{
    ::testing::AssertionResult re = closeInUlps(aGot.real(), aExpected.real(), aMaxUlps, aSingle);
    ::testing::AssertionResult im = closeInUlps(aGot.imag(), aExpected.imag(), aMaxUlps, aSingle);
    if (re && im) {
        return ::testing::AssertionSuccess();
    }
    // Names only the parts that failed, with the separator only when both did.
    return ::testing::AssertionFailure() << (re ? "" : "real part: ") << (re ? "" : re.message())
                                         << (re || im ? "" : "; ") << (im ? "" : "imaginary part: ")
                                         << (im ? "" : im.message());
}

::testing::AssertionResult checkFloatCase(CG::Interpreter& aInterp, CG::Fcn* aFcn, const FloatCase& aCase)
{
    std::vector<CG::Value> inputs;
    for (size_t i = 0; i < aCase.inputs.size(); ++i) {
        CG::Type* type = aFcn->inputType(static_cast<unsigned>(i));
        std::complex<double> u = aCase.inputs[i];
        // For a real parameter only the real part of the case's input is used.
        inputs.push_back(CG::ComplexType::isa(type) ? aInterp.makeComplex(type, u.real(), u.imag())
                                                    : aInterp.make(type, u.real()));
    }
    CG::Value y = aInterp.run(aFcn, inputs)[0];
    // A real output gets an imaginary part of +0, and closeInUlps checks the sign of zeros. The
    // expected value must therefore have +0 there as well, which it does when written as a plain
    // real number.
    std::complex<double> got(y.re().toDouble(), y.isComplex() ? y.im().toDouble() : 0.0);
    // The precision is taken from the scalar base of the output type, so a complex single is also
    // measured in single ulps.
    bool single = CG::SingleType::isa(CG::TypeTools::scalarBase(aFcn->outputType(0)));
    ::testing::AssertionResult result = closeInUlps(got, aCase.expected, aCase.maxUlps, single);
    if (!result) {
        return ::testing::AssertionFailure() << aCase.name << ": " << result.message();
    }
    return result;
}

// The name map is allocated from fPool, so fPool has to stay declared before fNameMap in the
// class: members are initialized in that order, whatever this list says.
TestServices::TestServices(CG::Scope* aModule, CG::Scope* aUtilities, uint32_t aLowerConfig, bool aUseUtilityScope)
    : fModule(aModule),
      fUtilities(aUtilities),
      fPool(aModule->ctx()),
      fNameMap(cg_prop_create_1_to_n_ptr_map(aModule->ctx(), fPool.pool(), nullptr)),
      fChecker(new CG::CoreDomainTypeChecker(aModule->ctx())),
      fLowerConfig(aLowerConfig),
      fUseUtilityScope(aUseUtilityScope)
{
}

// The destructor's body runs before the members are destroyed, so the pool that holds the map
// still exists here.
TestServices::~TestServices() { cg_prop_destroy(fNameMap); }

CG::IntrinsicFcn* TestServices::getConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn)
{
    // Null tells the coder that nothing has been recorded for this callee yet. find is used
    // because operator[] would insert a null entry on every miss.
    auto it = fConcrete.find(aCalleeFcn);
    return it == fConcrete.end() ? nullptr : it->second;
}

void TestServices::setConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn, CG::IntrinsicFcn* aConcreteImplementation)
{
    // The key is the callee's address, so two callee objects have separate entries even if they
    // look alike. Setting one again replaces the earlier entry, and the map owns neither function.
    fConcrete[aCalleeFcn] = aConcreteImplementation;
}

CG::Fcn* TestServices::getLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn)
{
    // Works like the intrinsic cache but is kept apart from it: the key is a library function, and
    // the value may be any function rather than an intrinsic.
    auto it = fLibraryImpls.find(aLibraryFcn);
    return it == fLibraryImpls.end() ? nullptr : it->second;
}

void TestServices::setLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn, CG::Fcn* aImplementation)
{
    fLibraryImpls[aLibraryFcn] = aImplementation;
}

}  // namespace qxtest
