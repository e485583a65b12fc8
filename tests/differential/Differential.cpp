// The differential runner: random sources, operand sources, checks and one call end to end.
#include "Differential.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "RoundingReference.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Intrinsic.hpp"

namespace qxdiff {

// With at least eight bytes left, they are packed first byte highest into one value. A shorter
// tail is handed out one byte per call, and after that the values come from fRandom. Ten bytes
// thus give one 64-bit value, then two values from 0 to 255, then generated ones.
uint64_t Rng::next()
{
    if (fUsed + 8 <= fSize) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            v = (v << 8) | fBytes[fUsed++];
        }
        return v;
    }
    if (fUsed < fSize) {
        return fBytes[fUsed++];
    }
    return fRandom();
}

// Both ends are included, and aLo must not exceed aHi. For range(-4, 20) the span is 24, so next()
// % 25 is added to -4.
int64_t Rng::range(int64_t aLo, int64_t aHi)
{
    // Unsigned subtraction keeps the span defined even when aHi - aLo does not fit in int64_t. For
    // the full 64-bit range span + 1 would wrap to zero and the modulo would divide by it, so that
    // case takes next() unreduced.
    uint64_t span = static_cast<uint64_t>(aHi) - static_cast<uint64_t>(aLo);
    uint64_t offset = span == UINT64_MAX ? next() : next() % (span + 1);
    return static_cast<int64_t>(static_cast<uint64_t>(aLo) + offset);
}

void Call::note(const std::string& aText) { description += (description.empty() ? "" : " ") + aText; }

// The intrinsics are recorded twice, for the target library and by name. runCall reports a callee
// that remains after lowering as a mismatch unless its name is in keptNames.
void Call::keep(std::initializer_list<CG::Intrinsic> aIntrinsics)
{
    keepForTargetLibrary(aIntrinsics);
    for (CG::Intrinsic id : aIntrinsics) {
        keptNames.push_back(CG::intrinsicName(id));
    }
}

// Reads dims, so pickElements has to run first if the call is to work on arrays. For a complex
// output singleOut describes the base type, because the checks compare the real and imaginary
// parts separately.
void Call::build(const qxtest::Callee& aCallee, const std::vector<CG::Type*>& aIns, CG::Type* aOut)
{
    fcn = dims.empty() ? callFcn("f", aCallee, aIns, aOut) : callFcnOnElements("f", aCallee, aIns, aOut, dims);
    const CG::ComplexType* complexOut = CG::ComplexType::cast(aOut);
    singleOut = CG::SingleType::isa(complexOut ? complexOut->baseType() : aOut);
}

// When the draw fails, dims and elements stay as they are, and runCall treats elements == 0 as a
// scalar call. Otherwise elements is the product of the dimensions: n = 3 with kind 2 gives dims
// {3, 2}, elements 6 and the note "elements 3x2".
void Call::pickElements(unsigned aPercent)
{
    if (!rng.chance(aPercent)) {
        return;
    }
    size_t n = static_cast<size_t>(rng.range(1, 6));
    uint64_t kind = rng.below(3);
    dims = kind == 0 ? std::vector<size_t>{n} : kind == 1 ? std::vector<size_t>{1, n} : std::vector<size_t>{n, 2};
    elements = kind == 2 ? 2 * n : n;
    std::string text = "elements";
    for (size_t d : dims) {
        // Only the word "elements" ends in 's', so the first dimension follows a space and the
        // later ones an 'x'.
        text += (text.back() == 's' ? " " : "x") + std::to_string(d);
    }
    note(text);
}

bool Call::pickSingle()
{
    bool single = rng.chance(40);
    note(single ? "single" : "double");
    return single;
}

// Only notes and returns the choice; flags is untouched, so the caller has to pass the result on.
bool Call::pickNonFinites()
{
    bool on = rng.chance(60);
    note(on ? "snf" : "no-snf");
    return on;
}

// The second draw is independent of the returned choice and changes flags directly, so utilities
// can go into the module in either case.
bool Call::pickInline()
{
    bool on = rng.chance(50);
    note(on ? "inline" : "utility");
    if (rng.chance(20)) {
        flags = flags.utilitiesInModule();
        note("utilities-in-module");
    }
    return on;
}

// Builds on the flags already chosen, and configuration 0 leaves them unchanged. The flag methods
// return a new value, so the result has to be assigned back.
int Call::pickConfiguration()
{
    int config = static_cast<int>(rng.below(3));
    note("config" + std::to_string(config));
    qxtest::EntryFlags base = flags;
    flags = config == 1 ? base.designVerification() : config == 2 ? base.plc() : base;
    return config;
}

int Call::pickDesignOrPlcConfiguration()
{
    bool plc = rng.chance(50);
    note(plc ? "config2" : "config1");
    flags = plc ? flags.plc() : flags.designVerification();
    return plc ? 2 : 1;
}

std::pair<int, int> Call::pickModes()
{
    int overflow = rng.chance(50) ? OVERFLOW_MODE_WRAP : OVERFLOW_MODE_SATURATE;
    // Drawing over a range relies on the rounding constants being consecutive from FXP_ROUND_ZERO
    // to FXP_ROUND_CONVERGENT.
    int rounding = static_cast<int>(rng.range(FXP_ROUND_ZERO, FXP_ROUND_CONVERGENT));
    note(std::string(overflow == OVERFLOW_MODE_WRAP ? "wrap" : "sat") + " r" + std::to_string(rounding));
    return {overflow, rounding};
}

// A negative aSigned draws the signedness, 1 means signed and other values mean unsigned. Since
// unsigned formats are capped at 63 bits, aMinWordLength must not exceed 63 when one can be drawn.
FxpRef::Format Call::pickFixpt(unsigned aMinWordLength, unsigned aMaxWordLength, bool aSlopeAndBias, int aSigned)
{
    FxpRef::Format f{aSigned < 0 ? rng.chance(50) : aSigned == 1, 0, 0};
    // Stored integers travel as int64_t: an unsigned format holds at most 63 bits here.
    f.wl = static_cast<unsigned>(rng.range(aMinWordLength, f.isSigned ? aMaxWordLength : std::min(aMaxWordLength, 63u)));
    // The fraction length may lie up to four bits outside the word on either side. For wl = 16, fl
    // = 20 gives exp -20, where every stored bit weighs less than one half, and fl = -4 gives exp
    // 4, a step of 16.
    int fl = static_cast<int>(rng.range(-4, static_cast<int64_t>(f.wl) + 4));
    f.exp = rng.chance(20) ? 0 : -fl;
    if (aSlopeAndBias && rng.chance(40)) {
        // These slopes and biases are exact in binary floating point, so the format parameters
        // themselves carry no rounding error. A bias of zero also yields formats with a slope
        // alone.
        static const double slopes[] = {0.75, 1.25, 1.5, 0.625};
        static const double biases[] = {0.0, 10.0, -10.0, 0.5};
        f.slope = slopes[rng.below(4)];
        f.bias = biases[rng.below(4)];
    }
    note(FxpRef::describe(f));
    return f;
}

CG::Type* Call::fixptType(const FxpRef::Format& aFormat)
{
    return t().fixptType(aFormat.isSigned, aFormat.wl, aFormat.slope, aFormat.exp, aFormat.bias);
}

namespace {

// Of 100 kinds, 30 pick an edge value, 20 an integer or half, 35 an exponent from -30 to 60 and 15
// an exponent from the whole range of the type. Uniform bit patterns would seldom hit the first
// two groups.
double randomFloat(Rng& aRng, bool aSingle, bool aFiniteOnly)
{
    using DL = std::numeric_limits<double>;
    using FL = std::numeric_limits<float>;
    uint64_t kind = aRng.below(100);
    if (kind < 30) {
        const double edges[] = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.5,
                                -0.5,
                                2.0,
                                3.0,
                                -3.0,
                                aSingle ? FL::min() : DL::min(),
                                aSingle ? FL::denorm_min() : DL::denorm_min(),
                                aSingle ? -FL::denorm_min() : -DL::denorm_min(),
                                aSingle ? FL::max() : DL::max(),
                                aSingle ? -FL::max() : -DL::max(),
                                HUGE_VAL,
                                -HUGE_VAL,
                                std::nan("")};
        // The three non-finite values must stay last in the table, because aFiniteOnly drops them
        // by shortening the count from 17 to 14.
        size_t count = sizeof(edges) / sizeof(edges[0]) - (aFiniteOnly ? 3 : 0);
        return edges[aRng.below(count)];
    }
    double sign = aRng.chance(50) ? -1.0 : 1.0;
    if (kind < 50) {  // integers and halves
        int64_t bits = aRng.range(0, aSingle ? 26 : 55);
        // The top 53 bits divided by 2^53 give a fraction in [0, 1), which is scaled by 2^bits and
        // floored. With bits = 3 a fraction of 0.8 becomes 6.4, then 6, and possibly 6.5 on the
        // next line. The bit counts go past the 24 and 53 significand bits of the types, so at the
        // largest magnitudes the added half is rounded away.
        double v = std::floor(std::ldexp(double(aRng.next() >> 11) / 9007199254740992.0, int(bits)));
        v += aRng.chance(50) ? 0.5 : 0.0;
        return sign * qxtest::inType(v, aSingle);
    }
    // The lower limits are the exponents of the smallest subnormals, the upper ones those of the
    // largest finite values.
    int lo = aSingle ? -149 : -1074;
    int hi = aSingle ? 127 : 1023;
    int e = kind < 85 ? static_cast<int>(aRng.range(-30, 60)) : static_cast<int>(aRng.range(lo, hi));
    double m = 1.0 + double(aRng.next() >> 11) / 9007199254740992.0;
    return sign * qxtest::inType(std::ldexp(m, e), aSingle);
}

}  // namespace

// The type is looked up once, here, but the value is drawn each time the operand is called, so
// every element of every input gets a new one. The generator comes from the Call passed in, not
// from a captured one.
Call::Operand Call::floatOperand(bool aSingle, bool aFiniteOnly)
{
    CG::Type* type = floatType(aSingle);
    return [type, aSingle, aFiniteOnly](Call& c) { return c.interp().make(type, randomFloat(c.rng, aSingle, aFiniteOnly)); };
}

Call::Operand Call::storedOperand(const FxpRef::Format& aFormat)
{
    CG::Type* type = fixptType(aFormat);
    return [type, aFormat](Call& c) {
        FxpRef::Range<FxpRef::BigInt> r(aFormat);
        FxpRef::BigInt q;
        uint64_t kind = c.rng.below(100);
        if (kind < 30) {
            const FxpRef::BigInt edges[] = {r.lo, r.hi, 0, 1, r.lo + 1, r.hi - 1, aFormat.isSigned ? -1 : 2};
            // The edges are the ends of the range, their inner neighbours and small values around
            // zero; the last one depends on signedness because an unsigned format has no -1.
            q = edges[c.rng.below(7)];
        } else {
            // Random bits of a random length: small and large magnitudes alike.
            unsigned bits = static_cast<unsigned>(c.rng.range(1, aFormat.wl));
            FxpRef::BigInt v = FxpRef::BigInt(c.rng.next()) & ((FxpRef::BigInt(1) << bits) - 1);
            // Shifting by half the span centres signed values on zero: with bits = 4, v runs from
            // 0 to 15 and q from -8 to 7. Anything outside the range of the format is then wrapped
            // back into it.
            q = aFormat.isSigned ? v + (FxpRef::BigInt(-1) << (bits - 1)) : v;
            if (q < r.lo || q > r.hi) {
                q = FxpRef::applyOverflow(q, r, FxpRef::WRAP);
            }
        }
        return c.interp().makeStored(type, static_cast<int64_t>(q));
    };
}

// Appends to the operands already present. Their order is the argument order of the function and
// the index order the references see.
void Call::floatOperands(bool aSingle, bool aFiniteOnly, size_t aCount)
{
    for (size_t i = 0; i < aCount; ++i) {
        operands.push_back(floatOperand(aSingle, aFiniteOnly));
    }
}

Call::Operand Call::complexOperand(bool aSingle, bool aFiniteOnly)
{
    CG::Type* type = t().complexType(floatType(aSingle));
    return [type, aSingle, aFiniteOnly](Call& c) {
        // The parts are drawn in separate statements, which fixes the order in which they use the
        // generator. As arguments of one call their order would be unspecified, and the same seed
        // could give different values.
        double re = randomFloat(c.rng, aSingle, aFiniteOnly);
        // One draw in ten forces a zero imaginary part, so complex operands with real values come
        // up regularly.
        double im = c.rng.chance(10) ? 0.0 : randomFloat(c.rng, aSingle, aFiniteOnly);
        return c.interp().makeComplex(type, re, im);
    };
}

namespace {

double floatOf(const CG::Value& aValue, bool aSingle)
{
    return aSingle ? static_cast<double>(aValue.re().toFloat()) : aValue.re().toDouble();
}

std::string text(double aValue)
{
    char buffer[64];
    // Seventeen significant digits identify a double uniquely, so a printed value can be read back
    // exactly.
    std::snprintf(buffer, sizeof buffer, "%.17g", aValue);
    return buffer;
}

}  // namespace

// Returns an empty string on agreement, otherwise the message. NaN is tested first because it
// compares unequal to everything; any two NaNs agree, whatever their sign or payload. Zeros of
// either sign compare equal, so their signs are looked at only when aZeroSignMatters is set.
std::string compareFloat(double aGot, double aExpected, bool aSingle, double aMaxUlps, bool aZeroSignMatters)
{
    bool ok = false;
    if (std::isnan(aExpected) || std::isnan(aGot)) {
        ok = std::isnan(aExpected) && std::isnan(aGot);
    } else if (aGot == 0 && aExpected == 0) {
        ok = !aZeroSignMatters || std::signbit(aGot) == std::signbit(aExpected);
    } else if (std::isinf(aExpected) && !std::isinf(aGot) && aMaxUlps >= 1) {
        // A reference just past the largest finite value rounds to infinity; the largest
        // finite value is then within one ulp of it.
        double largest = aSingle ? double(FLT_MAX) : DBL_MAX;
        // Only the largest finite value with the sign of the reference passes here. Its neighbour
        // towards zero is refused even when aMaxUlps is greater than 1.
        ok = aGot == std::copysign(largest, aExpected);
    } else {
        ok = qxtest::ulpsApart(aGot, aExpected, aSingle) <= aMaxUlps;
    }
    return ok ? std::string() : "got " + text(aGot) + ", expected " + text(aExpected);
}

// Installs the check that runCall applies to each element; only the first output is compared. The
// lambda holds this and reads singleOut when it runs, so build may come before or after, but the
// Call must stay at its address while the check is in use.
void Call::checkFloat(std::function<double(const std::vector<double>&)> aReference, double aMaxUlps,
                      bool aZeroSignMatters)
{
    check = [this, aReference, aMaxUlps, aZeroSignMatters](const std::vector<CG::Value>& aIn,
                                                             const std::vector<CG::Value>& aOut) -> std::string {
        std::vector<double> u;
        for (size_t i = 0; i < aIn.size(); ++i) {
            u.push_back(aIn[i].re().toDouble());
        }
        // The reference works in double, and its result goes through inType before the comparison,
        // so that both sides are in the type of the output.
        double expected = qxtest::inType(aReference(u), singleOut);
        return compareFloat(floatOf(aOut[0], singleOut), expected, singleOut, aMaxUlps, aZeroSignMatters);
    };
}

// Real inputs reach the reference with a zero imaginary part, so one reference serves real,
// complex and mixed operands. The tolerance applies to each part separately: a large real part
// does not excuse an error in a small imaginary one.
void Call::checkComplex(ComplexReference aReference, double aMaxUlps, bool aZeroSignMatters)
{
    check = [this, aReference, aMaxUlps, aZeroSignMatters](const std::vector<CG::Value>& aIn,
                                                             const std::vector<CG::Value>& aOut) -> std::string {
        std::vector<std::complex<double>> u;
        for (const CG::Value& v : aIn) {
            u.emplace_back(v.re().toDouble(), v.isComplex() ? v.im().toDouble() : 0.0);
        }
        std::complex<double> expected = aReference(u);
        double gotIm = aOut[0].isComplex() ? aOut[0].im().toDouble() : 0.0;
        std::string re = compareFloat(aOut[0].re().toDouble(), qxtest::inType(expected.real(), singleOut), singleOut,
                                      aMaxUlps, aZeroSignMatters);
        // A real output has only its real part.
        std::string im = !aOut[0].isComplex() ? std::string()
                                              : compareFloat(gotIm, qxtest::inType(expected.imag(), singleOut), singleOut,
                                                             aMaxUlps, aZeroSignMatters);
        return re.empty() && im.empty() ? std::string() : "real part: " + (re.empty() ? "ok" : re) + "; imaginary part: " + (im.empty() ? "ok" : im);
    };
}

// Compares stored integers for equality, with no tolerance. The reference receives raw stored
// values without slope, exponent or bias, so it has to account for the formats itself.
void Call::checkStored(std::function<FxpRef::BigInt(const std::vector<FxpRef::BigInt>&)> aReference)
{
    check = [aReference](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) -> std::string {
        std::vector<FxpRef::BigInt> q;
        for (const CG::Value& v : aIn) {
            q.push_back(FxpRef::bigOf(v.re().stored()));
        }
        FxpRef::BigInt expected = aReference(q);
        FxpRef::BigInt got = FxpRef::bigOf(aOut[0].re().stored());
        return got == expected ? std::string() : "got stored " + got.str() + ", expected " + expected.str();
    };
}

// The result points into the table, which record relies on. An unknown name gives null; test for
// it before calling runMany, where null means that the seed chooses the identity.
const Identity* findIdentity(const std::string& aName)
{
    for (const Identity& id : identities()) {
        if (aName == id.name) {
            return &id;
        }
    }
    return nullptr;
}

// Depends only on the run seed and the index, so any call of a run can be repeated alone. The
// mixing is that of SplitMix64; each step is reversible, so different indexes under one run seed
// give different call seeds. Without the + 1, run seed 0 and index 0 would give 0, which the
// mixing leaves at 0.
uint64_t callSeed(uint64_t aRunSeed, uint64_t aIndex)
{
    uint64_t z = aRunSeed * 0x9E3779B97F4A7C15ull + aIndex + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The choice depends on the size and order of the table: with 10 identities, seed 37 selects entry
// 7. After a change to the table the same seed may select another entry, so reproducer prints the
// name as well.
const Identity& identityOf(uint64_t aCallSeed) { return identities()[aCallSeed % identities().size()]; }

std::string reproducer(const Identity& aIdentity, uint64_t aCallSeed)
{
    char seed[32];
    std::snprintf(seed, sizeof seed, "0x%016llx", static_cast<unsigned long long>(aCallSeed));
    return std::string("qxalg_differential --identity ") + aIdentity.name + " --call " + seed;
}

namespace {

std::string describeInputs(const std::vector<CG::Value>& aInputs)
{
    std::string s;
    for (const CG::Value& v : aInputs) {
        s += (s.empty() ? "" : ", ") + v.toString();
        if (!v.isComplex() && v.re().type().isFloatingPoint()) {
            s += " (" + text(v.re().toDouble()) + ")";
        }
    }
    return s;
}

}  // namespace

// Generates, lowers, verifies and interprets one call, stopping at the first failure. When aBytes
// is given it drives the draws and aCallSeed is not used. The outcome is assigned only on failure;
// otherwise it keeps its initial value.
Result runCall(const Identity& aIdentity, uint64_t aCallSeed, unsigned aInputs, const uint8_t* aBytes, size_t aSize)
{
    Rng rng = aBytes ? Rng(aBytes, aSize) : Rng(aCallSeed);
    Result result;
    std::unique_ptr<Call> call;
    // Names the step in progress for the handler at the end, so it has to be updated before each
    // step starts. It and inputs are declared outside the try block so that the handler can still
    // read them.
    std::string stage = "generating";
    std::vector<CG::Value> inputs;
    try {
        // Created before the call, the recorder is in place for generation, lowering and running
        // alike.
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_THROW);
        call.reset(new Call(rng));
        aIdentity.generate(*call);
        // Copied now so that the early returns below carry the description.
        result.description = call->description;
        stage = "lowering";
        call->lower(call->flags);
        std::string report = call->verifyAll();
        if (!report.empty()) {
            result.outcome = VERIFIER_FAILURE;
            result.message = report;
            return result;
        }
        for (CG::Scope* scope : {call->module, call->utilities}) {
            for (const std::string& name : call->remainingCallees(scope)) {
                bool kept = false;
                for (const std::string& k : call->keptNames) {
                    kept = kept || k == name;
                }
                if (!kept) {
                    result.outcome = MISMATCH;
                    result.message = "a call of " + name + " is left after lowering";
                    return result;
                }
            }
        }
        // Only the presence of the variable counts; even an empty value turns printing on.
        if (std::getenv("QXALG_DIFFERENTIAL_PRINT")) {  // the lowered module and utility scope
            for (CG::Scope* scope : {call->module, call->utilities}) {
                for (CG::Symbol* symbol : scope->symbols()) {
                    if (CG::Fcn* f = CG::Fcn::cast(symbol)) {
                        std::fprintf(stderr, "%s\n", CG::Printer::print(f).c_str());
                    }
                }
            }
        }
        stage = "running";
        call->interp().setStepLimit(2000000);
        if (call->prepare) {
            call->prepare(*call);
        }
        // A skipped round still uses up its turn, so inputsRun can end below aInputs. An array
        // call counts as one input, however many elements it has.
        for (unsigned n = 0; n < aInputs; ++n) {
            inputs.clear();
            // Element k of each operand (one element for a scalar call).
            std::vector<std::vector<CG::Value>> perElement(std::max<size_t>(call->elements, 1));
            bool skipped = false;
            for (std::vector<CG::Value>& element : perElement) {
                for (Call::Operand& operand : call->operands) {
                    element.push_back(operand(*call));
                }
                // An element outside the call's contract is drawn again, once.
                if (call->skip && call->skip(element)) {
                    // The rejected values must be removed first, or the new ones would be appended
                    // after them. If the second draw is rejected too, the whole round is dropped,
                    // since an array call cannot leave out a single element.
                    element.clear();
                    for (Call::Operand& operand : call->operands) {
                        element.push_back(operand(*call));
                    }
                    skipped = skipped || call->skip(element);
                }
            }
            if (skipped) {
                continue;
            }
            if (call->elements == 0) {
                inputs = perElement[0];
            } else {
                // Turns the rows per element into one aggregate per operand: {a0, b0}, {a1, b1}
                // becomes {a0, a1}, {b0, b1}. Element k of an output then belongs to
                // perElement[k].
                for (size_t i = 0; i < call->operands.size(); ++i) {
                    std::vector<CG::Value> column;
                    for (const std::vector<CG::Value>& element : perElement) {
                        column.push_back(element[i]);
                    }
                    inputs.push_back(CG::Value::aggregate(column));
                }
            }
            std::vector<CG::Value> outputs = call->interp().run(call->fcn, inputs);
            // Counted once the run returns, so an input that mismatches is included and one that
            // throws is not.
            ++result.inputsRun;
            for (size_t k = 0; k < perElement.size(); ++k) {
                std::vector<CG::Value> out = outputs;
                if (call->elements != 0) {
                    for (CG::Value& o : out) {
                        o = o.elements().at(k);
                    }
                }
                // Unlike skip and prepare, check is called without a test, so generate has to
                // install one. An empty std::function would throw and be reported as a crash.
                std::string differs = call->check(perElement[k], out);
                if (!differs.empty()) {
                    result.outcome = MISMATCH;
                    result.message = (call->elements ? "element " + std::to_string(k) + ", inputs " : "inputs ") +
                                     describeInputs(perElement[k]) + ": " + differs;
                    return result;
                }
            }
        }
    } catch (const std::exception& e) {
        result.outcome = CRASH;
        // If the exception came while operands were being drawn, inputs has already been cleared
        // and the list is empty. In an array call it shows whole aggregates, not single elements.
        result.message = stage + ": " + e.what() + (stage == "running" ? " (inputs " + describeInputs(inputs) + ")" : "");
        // The description is copied again because generate may have thrown after adding notes. The
        // call is still null if its constructor threw.
        if (call) {
            result.description = call->description;
        }
    }
    return result;
}

}  // namespace qxdiff

namespace qxdiff {

// The row is found by pointer difference, so aIdentity must be an element of identities() itself;
// a copy would give a meaningless index. Passed calls only add to the counts, while failures also
// leave a text with the command to repeat them.
void record(RunSummary& aSummary, const Identity& aIdentity, uint64_t aCallSeed, const Result& aResult)
{
    Tally& t = aSummary.perIdentity[static_cast<size_t>(&aIdentity - identities().data())];
    ++t.calls;
    t.inputs += aResult.inputsRun;
    // Indexed by the outcome, so the order has to match the values of the enumeration.
    static const char* outcomes[] = {"passed", "MISMATCH", "CRASH", "VERIFIER FAILURE"};
    switch (aResult.outcome) {
    case PASSED: return;
    case MISMATCH: ++t.mismatches; break;
    case CRASH: ++t.crashes; break;
    case VERIFIER_FAILURE: ++t.verifierFailures; break;
    }
    aSummary.failures.push_back(std::string(outcomes[aResult.outcome]) + " " + aIdentity.name + " [" +
                                aResult.description + "]: " + aResult.message + "\n  re-run: " +
                                reproducer(aIdentity, aCallSeed));
}

// Seeds depend on aFirst + n, so a run can be split: calls 0 to 99 and 100 to 199 in two runs are
// the same as 0 to 199 in one. With aOnly the seeds stay the same and only the choice of identity
// is overridden. aProgress receives the number of calls finished in this run, not the index, after
// the result has been recorded.
RunSummary runMany(uint64_t aRunSeed, uint64_t aFirst, uint64_t aCount, const Identity* aOnly,
                   const std::function<void(uint64_t, const RunSummary&)>& aProgress)
{
    RunSummary summary;
    for (uint64_t n = 0; n < aCount; ++n) {
        uint64_t seed = callSeed(aRunSeed, aFirst + n);
        const Identity& id = aOnly ? *aOnly : identityOf(seed);
        record(summary, id, seed, runCall(id, seed));
        if (aProgress) {
            aProgress(n + 1, summary);
        }
    }
    return summary;
}

std::string summaryTable(const RunSummary& aSummary)
{
    std::ostringstream out;
    char line[160];
    std::snprintf(line, sizeof line, "%-22s %10s %11s %10s %8s %9s\n", "identity", "calls", "inputs", "mismatches",
                  "crashes", "verifier");
    out << line;
    Tally total;
    for (size_t i = 0; i < identities().size(); ++i) {
        // Rows follow the table order, the same index that record uses.
        const Tally& t = aSummary.perIdentity[i];
        // The casts are needed because uint64_t is not unsigned long long on every platform, while
        // %llu expects exactly that. The widths are minimums: a longer name or number shifts its
        // row, and snprintf cuts a row that would not fit the buffer.
        std::snprintf(line, sizeof line, "%-22s %10llu %11llu %10llu %8llu %9llu\n", identities()[i].name,
                      (unsigned long long)t.calls, (unsigned long long)t.inputs, (unsigned long long)t.mismatches,
                      (unsigned long long)t.crashes, (unsigned long long)t.verifierFailures);
        out << line;
        total.calls += t.calls;
        total.inputs += t.inputs;
        total.mismatches += t.mismatches;
        total.crashes += t.crashes;
        total.verifierFailures += t.verifierFailures;
    }
    std::snprintf(line, sizeof line, "%-22s %10llu %11llu %10llu %8llu %9llu\n", "total", (unsigned long long)total.calls,
                  (unsigned long long)total.inputs, (unsigned long long)total.mismatches,
                  (unsigned long long)total.crashes, (unsigned long long)total.verifierFailures);
    out << line;
    return out.str();
}

}  // namespace qxdiff
