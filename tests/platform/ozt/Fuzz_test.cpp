// Seeded mutations of the fixtures: no text makes the compiler crash, hang or read outside a
// buffer (run under the sanitizers), each compilation ends with at most one error at a real
// place, and every kernel it compiles verifies and runs or stops at the interpreter's limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "OztFixture.hpp"

namespace {

using ozttest::OztTest;
using ozttest::TempDir;

// A loop mutates one fixture file at a time in a temporary copy of the fixtures, compiles the
// algorithm that uses it, and puts the original text back. Each iteration seeds its own generator
// from SEED and its index, which fixes both the algorithm chosen and the edits made.
// Harness::attempt compiles, verifies and runs the result, and returns a text that is empty when
// all promises held. The harness serves many iterations in a row, so its per-attempt state is
// reset at the start of attempt.
constexpr uint32_t SEED = 20240611;
constexpr int ITERATIONS = 10000;
constexpr int FRESH_CONTEXT_EVERY = 150;
// Checked between iterations, so a slow machine does fewer of them; the loop ends at this budget
// or at ITERATIONS, whichever comes first.
constexpr std::chrono::seconds TIME_BUDGET{20};
// A compilation of a fixture takes a few thousand steps; a hang would take them all.
constexpr uint64_t COMPILER_STEP_LIMIT = 2000000;

// Names an algorithm and which set of kernel types to compile it with. The types themselves come
// from Harness::ins and Harness::outs.
struct Signature {
    const char* impl;
    int variant;  // 0: floating point, 1: fixed point
};

// A row with variant 1 needs a matching branch in both ins and outs, or it silently repeats the
// floating-point case. The bad_ fixtures are wrong before any mutation, so an edit may add a
// second mistake or repair the first.
const Signature SIGNATURES[] = {
    {"alg_scale", 0},        {"alg_scale", 1},        {"alg_sumdiff", 0},       {"alg_sumdiff", 1},
    {"alg_uses_helper", 0},  {"alg_uses_helper", 1},  {"helper_sq", 0},         {"alg_staged_sqrt", 0},
    {"alg_vector_dot", 0},   {"alg_vector_dot", 1},   {"alg_row_sums", 0},      {"alg_cordic_sincos", 0},
    {"alg_cordic_sincos", 1}, {"alg_recip_nr", 0},    {"alg_zc", 0},            {"alg_lookup1", 0},
    {"alg_cordic_atan2", 0}, {"alg_cordic_atan2", 1},
    {"bad_syntax", 0},       {"bad_type", 0},         {"bad_recursive", 0},     {"bad_unset_output", 0},
};

// Mixes whole tokens and unclosed beginnings with inputs that are hard on a scanner: 1e308 fits a
// double and 1e999 does not, \xC3\xA9 is a complete UTF-8 character, and \xFF cannot occur in
// UTF-8.
const char* const INSERTS[] = {"(", ")", "[", "]", "end\n", "if ", "else\n", "elseif ", "for k = 0 : 3\n", "while ",
                               "function y = f(u)\n", "#", "\"", "1e308", "1e999", ".", ",", ";", "\n", "<<", ">>", "&&",
                               "||", "!", "==", "=", "zeros(9)", "x", "u", "y", "k", "persistent ", " -", "*", "/",
                               "like(", "fixed(", "numel(", "sqrt(", "[a, b] = ", "\xC3\xA9", "\xFF", "0", "3.25", "int32(",
                               "table[k]", "alg_scale(u)", "helper_sq(", "isfixed(x)", "true", "false", ":", "\t"};

// Applies one to four edits, each to the result of the one before. The text is taken by value, so
// the caller's original stays as it was.
std::string mutate(std::string aText, std::mt19937& aRng)
{
    std::uniform_int_distribution<int> count(1, 4);
    int n = count(aRng);
    for (int m = 0; m < n; ++m) {
        size_t size = aText.size();
        // Made anew in each round because the edits change the length. The range includes size
        // itself: a position at the end is valid for insert and erase.
        std::uniform_int_distribution<size_t> at(0, size);
        // Draws 0 to 4, and both 3 and 4 land in the default case, so line edits come up twice as
        // often as each other kind.
        switch (std::uniform_int_distribution<int>(0, 4)(aRng)) {
        case 0:  // one byte changed to any byte
            if (size > 0) {
                // The end position is moved back to the last byte. An empty text is skipped, since
                // size - 1 would wrap around. The values start at 1, so no zero byte is written.
                aText[std::min(at(aRng), size - 1)] = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(aRng));
            }
            break;
        case 1: {  // a range deleted
            size_t from = at(aRng);
            // erase stops at the end of the text: in a text of 10 bytes, 12 bytes from position 8
            // remove two, and from position 10 none.
            aText.erase(from, std::uniform_int_distribution<size_t>(1, 12)(aRng));
            break;
        }
        case 2:  // a token inserted
            aText.insert(at(aRng), INSERTS[std::uniform_int_distribution<size_t>(0, std::size(INSERTS) - 1)(aRng)]);
            break;
        default: {  // a line duplicated or moved
            std::vector<std::string> lines;
            std::istringstream in(aText);
            for (std::string line; std::getline(in, line);) {
                lines.push_back(line);
            }
            // Leaves the switch, so this round makes no edit.
            if (lines.size() < 2) {
                break;
            }
            std::uniform_int_distribution<size_t> pick(0, lines.size() - 1);
            size_t a = pick(aRng);
            size_t b = pick(aRng);
            // Rounds 0 and 2 duplicate, rounds 1 and 3 swap. With lines p, q, r and a = 2, b = 0,
            // the first gives r, p, q, r and the second r, q, p.
            if (m % 2 == 0) {
                lines.insert(lines.begin() + static_cast<long>(b), lines[a]);
            } else {
                std::swap(lines[a], lines[b]);
            }
            aText.clear();
            for (const std::string& line : lines) {
                aText += line + "\n";
            }
            break;
        }
        }
    }
    return aText;
}

// A compiler object and a context of its own, made again now and then so that memory stays flat.
class Harness : public OztTest {
public:
    // Needed only so that the class can be created with new. Google Test does not run this object,
    // so it calls no SetUp for it either; prepare must be called before attempt.
    void TestBody() override {}

    // A compiler object that finds its files in aDirectory only.
    void prepare(const std::string& aDirectory)
    {
        ctx.intrinsicDefaults(CG::INTRINSIC_SQRT).hasTflImpl = true;
        makeApi(aDirectory);
    }

    // Must agree with the parameters of the named algorithm and with outs. Names not listed, such
    // as helper_sq and the bad_ fixtures, take one double.
    std::vector<CG::Type*> ins(const Signature& aSig)
    {
        std::string n = aSig.impl;
        bool f = aSig.variant == 1;
        if (n == "alg_sumdiff") {
            return {f ? intT(16) : d(), f ? intT(16) : d()};
        }
        if (n == "alg_uses_helper" || n == "alg_scale") {
            return {f ? fx(true, 16, 8) : d()};
        }
        if (n == "alg_vector_dot") {
            return {vec(f ? fx(true, 16, 12) : d(), 4), vec(f ? fx(true, 16, 12) : d(), 4)};
        }
        if (n == "alg_row_sums") {
            return {types().staticMatrixType(d(), {2, 3})};
        }
        if (n == "alg_cordic_sincos") {
            return {f ? fx(true, 16, 13) : d(), vec(f ? fx(true, 16, 13) : d(), 16), intT(32), f ? fx(true, 16, 14) : d()};
        }
        if (n == "alg_cordic_atan2") {
            return {f ? fx(true, 16, 12) : d(), f ? fx(true, 16, 12) : d(), intT(32), vec(f ? fx(true, 16, 13) : d(), 16)};
        }
        if (n == "alg_recip_nr") {
            return {d(), intT(32)};
        }
        if (n == "alg_zc") {
            return {d(), d()};
        }
        if (n == "alg_lookup1") {
            return {d(), vec(d(), 4), vec(d(), 4), intT(8, false)};
        }
        return {d()};
    }
    std::vector<CG::Type*> outs(const Signature& aSig)
    {
        std::string n = aSig.impl;
        bool f = aSig.variant == 1;
        if (n == "alg_sumdiff") {
            return {f ? intT(16) : d(), f ? intT(16) : d()};
        }
        if (n == "alg_vector_dot") {
            // The full product type of the two inputs: 16 + 16 bits, of which 12 + 12 are fraction
            // bits.
            return {f ? fx(true, 32, 24) : d(), f ? fx(true, 32, 24) : d()};
        }
        if (n == "alg_row_sums") {
            return {vec(d(), 2)};
        }
        if (n == "alg_cordic_sincos") {
            return {f ? fx(true, 16, 14) : d(), f ? fx(true, 16, 14) : d()};
        }
        if (n == "alg_zc") {
            return {intT(8), d()};
        }
        if (n == "alg_scale") {
            return {f ? fx(true, 16, 8) : d()};
        }
        if (n == "alg_cordic_atan2") {
            return {f ? fx(true, 16, 13) : d()};
        }
        if (n == "alg_uses_helper") {
            return {f ? fx(true, 16, 8) : d()};
        }
        return {d()};
    }

    // Counts for this harness only; the test adds it to its total before it replaces the harness.
    int compiled = 0;

    // Compiles one mutated text; a failure of a promise is returned as text (empty: all kept).
    std::string attempt(const Signature& aSig)
    {
        api->reported.clear();
        api->set_step_limit(COMPILER_STEP_LIMIT);
        CG::Fcn* k = compile(aSig.impl, ins(aSig), outs(aSig));
        int errors = 0;
        for (const OZT::Message& m : api->reported) {
            if (m.getKind() >= OZT::MSG_ERROR) {
                ++errors;
            }
            // Rows and columns count from 1, so 0 means no place. Warnings are held to this as
            // well, although they do not count as errors.
            if (m.row() < 1 || m.column() < 1 || m.path().empty()) {
                return "a message without a real place: " + m.getCode() + ": " + m.getText();
            }
        }
        if (errors > 1) {
            return "more than one error in one compilation";
        }
        if (k == nullptr) {
            // Tested before the error count, because running out of steps reports no message and
            // would otherwise pass for a failure without one.
            if (lastFailure.find("step limit") != std::string::npos) {
                return "the compiler hung: " + lastFailure;
            }
            if (errors == 0) {
                return "a failure without an error message: " + lastFailure;
            }
            return "";
        }
        ++compiled;
        for (CG::Fcn* f : compiledFunctions()) {
            std::string issues = CG::Verifier::report(CG::Verifier::verify(f));
            if (!issues.empty()) {
                return "compiled IR that does not verify: " + issues;
            }
        }
        try {
            CG::Interpreter interp(&ctx);
            interp.setStepLimit(20000);
            std::vector<CG::Value> inputs;
            for (unsigned i = 0; i < k->numInputs(); ++i) {
                // A matrix is filled with zeros and a scalar is 1, so every kernel type in the
                // table gets an input without a list of values per algorithm.
                inputs.push_back(CG::MatrixType::isa(k->inputType(i)) ? interp.zero(k->inputType(i)) : interp.make(k->inputType(i), 1.0));
            }
            // The results are ignored, since a mutated algorithm has no known right answer. An
            // exception other than InterpreterError leaves attempt and fails the test.
            interp.run(k, inputs);
        } catch (const CG::InterpreterError&) {
            // A mutated loop may not end, a mutated index may leave its matrix: the interpreter says so.
        }
        return "";
    }
};

std::map<std::string, std::string> fixtureTexts()
{
    std::map<std::string, std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(ozttest::fixtureDir())) {
        // Binary mode keeps the line ends and bytes exactly as they are in the file.
        std::ifstream in(entry.path(), std::ios::binary);
        texts[entry.path().filename().string()] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return texts;
}

TEST(OztFuzz, MutatedFixturesNeverCrashHangOrBreakAPromise)
{
    std::map<std::string, std::string> texts = fixtureTexts();
    // Stops a run that found hardly any fixtures, which would otherwise test next to nothing.
    ASSERT_GT(texts.size(), 10u);
    TempDir dir;
    for (const auto& t : texts) {
        dir.write(t.first, t.second);
    }
    std::unique_ptr<Harness> harness;
    auto start = std::chrono::steady_clock::now();
    int done = 0;
    int compiled = 0;
    for (int i = 0; i < ITERATIONS && std::chrono::steady_clock::now() - start < TIME_BUDGET; ++i, ++done) {
        // True at iteration 0 too, when there is no harness yet; that is why its count is read
        // conditionally.
        if (i % FRESH_CONTEXT_EVERY == 0) {
            compiled += harness ? harness->compiled : 0;
            harness.reset(new Harness());
            harness->prepare(dir.path());
        }
        // Every choice and edit of iteration i follows from this value alone, so one iteration's
        // text can be made again without running those before it.
        std::mt19937 rng(SEED + static_cast<uint32_t>(i));
        const Signature& sig = SIGNATURES[std::uniform_int_distribution<size_t>(0, std::size(SIGNATURES) - 1)(rng)];
        // The implementation itself, or (now and then) the helper it calls.
        std::string victim = std::string(sig.impl) == "alg_uses_helper" && rng() % 2 ? "helper_sq.qn" : std::string(sig.impl) + ".qn";
        std::string mutated = mutate(texts[victim], rng);
        dir.write(victim, mutated);
        std::string broken = harness->attempt(sig);
        // Restored before the result is asserted and before the next iteration, which may compile
        // an algorithm that calls this file.
        dir.write(victim, texts[victim]);
        ASSERT_EQ(broken, "") << "seed " << SEED << ", iteration " << i << ", " << victim << ":\n" << mutated;
    }
    // The last harness was not replaced, so its count is still missing from the total.
    compiled += harness ? harness->compiled : 0;
    EXPECT_GT(done, 100);
    std::cout << done << " mutated texts, " << compiled << " of them compiled\n";
}

}  // namespace
