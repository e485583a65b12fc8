// Random differential testing of the coders: seeded random calls that the coders accept are
// lowered through ALG::AlgorithmLowerModule (and once more for the utility scope), the modules
// verified, the lowered function run in the interpreter on edge and random inputs, and each
// output compared with a reference that shares no code with the coder (exact big-integer
// arithmetic for fixed point, the C library or long double for floating point), modelling what
// the coders state on purpose: short rounding forms, the lowered fmod's formula, signs of zero.
//
// The generator is a table of identities (Identities.cpp). Each entry names the identity and
// gives one function that, from the call's random source, chooses the call (types, modes,
// configuration, non-finite support, inline or utility function, record), builds it in the
// call's own context, says which intrinsics stay for the target library, and sets the sources
// of the operands and the reference check. Adding an identity is one function and one line:
//
//     void sqrtFloat(Call& c)
//     {
//         bool single = c.pickSingle();
//         c.keep({CG::INTRINSIC_ISINF});
//         c.build(qxtest::Callee::intrinsic(CG::INTRINSIC_SQRT).nonFinites(c.pickNonFinites()),
//                 {c.floatType(single)}, c.floatType(single));
//         c.floatOperands(single);
//         c.checkFloat([](const std::vector<double>& u) { return std::sqrt(u[0]); });
//     }
//     ... {"sqrt_float", sqrtFloat}, ...
//
// A call is named by its identity and a 64-bit call seed; the seed of call n of a run is a
// mix of the run's seed and n. A failure prints the command that re-runs that call alone:
//     qxalg_differential --identity sqrt_float --call 0x1234abcd
// The fuzz target draws the same choices from its input bytes instead of the seed.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FxpReference.hpp"
#include "LoweringHarness.hpp"

namespace qxdiff {

// The random source of one call: a seeded generator, or the bytes of a fuzz input and the
// generator once they run out.
class Rng {
public:
    explicit Rng(uint64_t aSeed) : fRandom(aSeed) {}
    Rng(const uint8_t* aBytes, size_t aSize) : fRandom(aSize), fBytes(aBytes), fSize(aSize) {}

    uint64_t next();
    // 0 .. aCount - 1.
    uint64_t below(uint64_t aCount) { return aCount ? next() % aCount : 0; }
    int64_t range(int64_t aLo, int64_t aHi);  // inclusive
    bool chance(unsigned aPercent) { return below(100) < aPercent; }
    template <class T>
    const T& pick(const std::vector<T>& aValues)
    {
        return aValues[below(aValues.size())];
    }

private:
    std::mt19937_64 fRandom;
    const uint8_t* fBytes = nullptr;
    size_t fSize = 0;
    size_t fUsed = 0;
};

// What became of a call.
enum Outcome { PASSED, MISMATCH, CRASH, VERIFIER_FAILURE };

// One generated call in a context of its own.
class Call : public qxtest::FreshFixture<qxtest::LoweringTest> {
public:
    using Operand = std::function<CG::Value(Call&)>;
    // The outputs for the inputs: empty when they match, else what differs.
    using Check = std::function<std::string(const std::vector<CG::Value>& aInputs, const std::vector<CG::Value>& aOutputs)>;

    explicit Call(Rng& aRng) : rng(aRng) {}

    // The parts of the call's description ("double snf utility config1 ...").
    void note(const std::string& aText);
    // These intrinsics stay for the target library: the interpreter's host functions run them.
    void keep(std::initializer_list<CG::Intrinsic> aIntrinsics);
    // The function f whose body is y = callee(u...); after pickElements, the element loop of that
    // call over matrices.
    void build(const qxtest::Callee& aCallee, const std::vector<CG::Type*>& aIns, CG::Type* aOut);
    // An element loop in aPercent of the calls: a vector, a row or a matrix of 1 to 6 elements
    // whose operands and outputs are those of the scalar call, element by element.
    void pickElements(unsigned aPercent = 25);

    // Choices, each noted in the description.
    bool pickSingle();
    bool pickNonFinites();
    bool pickInline();
    int pickConfiguration();  // 0, 1 (design verification) or 2 (PLC); sets the flags
    int pickDesignOrPlcConfiguration();  // 1 or 2, each half the time; sets the flags
    std::pair<int, int> pickModes();  // any overflow and rounding mode
    FxpRef::Format pickFixpt(unsigned aMinWordLength, unsigned aMaxWordLength, bool aSlopeAndBias,
                             int aSigned = -1);  // aSigned -1: either
    CG::Type* floatType(bool aSingle) { return aSingle ? sgl() : dbl(); }
    CG::Type* fixptType(const FxpRef::Format& aFormat);

    // Operand sources: floating-point values (edges, random binades, integers and halves), only
    // finite ones when asked; stored integers of a fixed-point format (its ends, 0, +-1, random).
    Operand floatOperand(bool aSingle, bool aFiniteOnly = false);
    Operand storedOperand(const FxpRef::Format& aFormat);
    void floatOperands(bool aSingle, bool aFiniteOnly = false, size_t aCount = 1);
    // A complex value whose parts come from floatOperand.
    Operand complexOperand(bool aSingle, bool aFiniteOnly = false);

    // Checks of floating-point outputs against a reference of the input values: bit for bit
    // (NaN matches NaN, zeros by sign) or within aMaxUlps of output 0's type.
    void checkFloat(std::function<double(const std::vector<double>&)> aReference, double aMaxUlps = 0,
                    bool aZeroSignMatters = true);
    // The same for complex outputs, part by part; the reference takes the complex input values.
    using ComplexReference = std::function<std::complex<double>(const std::vector<std::complex<double>>&)>;
    void checkComplex(ComplexReference aReference, double aMaxUlps = 0, bool aZeroSignMatters = true);
    // Checks of fixed-point outputs: output 0's stored integer equals the reference's.
    void checkStored(std::function<FxpRef::BigInt(const std::vector<FxpRef::BigInt>&)> aReference);

    Rng& rng;
    std::string description;
    qxtest::EntryFlags flags;
    std::vector<std::string> keptNames;
    CG::Fcn* fcn = nullptr;
    bool singleOut = false;
    std::vector<size_t> dims;  // of the element loop; empty for a scalar call
    size_t elements = 0;
    std::vector<Operand> operands;
    Check check;
    // Run once after lowering, before the inputs: sets the globals that the call reads.
    std::function<void(Call&)> prepare;
    // Inputs to skip: a call's contract leaves them undefined.
    std::function<bool(const std::vector<CG::Value>&)> skip;
    // What the call needs while it lives (a record's objects, an installed table); released,
    // and so restored, with the call.
    std::shared_ptr<void> resources;
};

// got is expected: NaN matches NaN, zeros match by sign when aZeroSignMatters, else within
// aMaxUlps of the type (a reference past the largest finite value then admits that value);
// empty when it is, else what differs.
std::string compareFloat(double aGot, double aExpected, bool aSingle, double aMaxUlps, bool aZeroSignMatters = true);

// One identity of the table.
struct Identity {
    const char* name;
    void (*generate)(Call& aCall);
};

const std::vector<Identity>& identities();
// The identities of products, quotients, sums, dot products, frexp, saturate, quantize, exp and
// log, the non-finite constants, fixed-point sign and copysign, arithmetic shift; and those of
// the random numbers, date and time, CORDIC, Newton-Raphson and index search.
std::vector<Identity> arithmeticIdentities();
std::vector<Identity> algorithmIdentities();
const Identity* findIdentity(const std::string& aName);

// The result of one call: its outcome, its description and what went wrong.
struct Result {
    Outcome outcome = PASSED;
    std::string description;
    std::string message;
    unsigned inputsRun = 0;
};

// Generates, lowers, verifies, runs and checks one call of an identity. With bytes, the choices
// come from them (the fuzz target).
Result runCall(const Identity& aIdentity, uint64_t aCallSeed, unsigned aInputs = 12, const uint8_t* aBytes = nullptr,
               size_t aSize = 0);

// The seed of call n of a run, and the identity it calls.
uint64_t callSeed(uint64_t aRunSeed, uint64_t aIndex);
const Identity& identityOf(uint64_t aCallSeed);

// The command that re-runs one call alone.
std::string reproducer(const Identity& aIdentity, uint64_t aCallSeed);

// The figures of one identity over a run.
struct Tally {
    uint64_t calls = 0;
    uint64_t inputs = 0;
    uint64_t mismatches = 0;
    uint64_t crashes = 0;
    uint64_t verifierFailures = 0;
};

struct RunSummary {
    std::vector<Tally> perIdentity = std::vector<Tally>(identities().size());
    // One line per failure: the outcome, the description, the message and the reproducer.
    std::vector<std::string> failures;
    uint64_t failed() const { return failures.size(); }
};

// Adds one call's result to the summary.
void record(RunSummary& aSummary, const Identity& aIdentity, uint64_t aCallSeed, const Result& aResult);
// Calls aFirst .. aFirst + aCount - 1 of the run of aRunSeed (only those of one identity when
// aOnly is given); aProgress after each call.
RunSummary runMany(uint64_t aRunSeed, uint64_t aFirst, uint64_t aCount, const Identity* aOnly = nullptr,
                   const std::function<void(uint64_t aDone, const RunSummary&)>& aProgress = nullptr);
// The summary table: calls, inputs, mismatches, crashes and verifier failures per identity.
std::string summaryTable(const RunSummary& aSummary);

}  // namespace qxdiff
