// The uniform generator step against the minimal-standard generator's direct formula, inline
// and as a utility function.
#include <random>

#include "RandomFixture.hpp"

namespace {

using qxtest::UniformModel;

// The bool parameter picks the form under test: true has the generator step expanded at the call,
// false has it lowered to a utility function. Both forms must give identical states.
class URandTest : public qxtest::RandomTest, public ::testing::WithParamInterface<bool> {
protected:
    bool inlined() const { return GetParam(); }
};

std::string inlineName(const ::testing::TestParamInfo<bool>& aInfo) { return aInfo.param ? "Inline" : "UtilityFcn"; }

TEST_P(URandTest, TheSequenceFromStateOneAndTheTenThousandthState)
{
    CG::Fcn* once = stepFcn("once", CG::URAND, inlined());
    // This function takes 10000 steps within one run, so a single call reaches the ten-thousandth
    // state.
    CG::Fcn* many = stepFcn("many", CG::URAND, inlined(), 10000);
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(remainingCallees(module).empty());
    UniformModel model{1};
    uint32_t state = 1;
    std::vector<uint32_t> states;
    for (int n = 0; n < 10; ++n) {
        double expected = model.next();
        // The state goes in as a double, which holds every 32-bit integer exactly, so no state is
        // changed on the way.
        std::vector<CG::Value> out = run(once, {static_cast<double>(state)});
        // The state just produced is the next input, while the model advances on its own from 1,
        // so an error in one draw also shows in those after it.
        state = static_cast<uint32_t>(stored(out[1]));
        states.push_back(state);
        EXPECT_TRUE(qxtest::closeInUlps(out[0].toDouble(), expected)) << "draw " << n;
    }
    // From state 1 the first two values are 16807 and 16807 squared, both below the modulus; the
    // third is the first that needs a reduction.
    EXPECT_EQ(states, (std::vector<uint32_t>{16807, 282475249, 1622650073, 984943658, 1144108930, 470211272, 101027544,
                                             1457850878, 1458777923, 2007237709}));
    std::vector<CG::Value> out = run(many, {1});
    // 1043618065 is the published check value of this generator for state 10000 from a start of 1.
    EXPECT_EQ(stored(out[1]), 1043618065);
    UniformModel tenThousand{1};
    double last = 0;
    for (int n = 0; n < 10000; ++n) {
        last = tenThousand.next();
    }
    EXPECT_TRUE(qxtest::closeInUlps(out[0].toDouble(), last));
}

TEST_P(URandTest, StatesOutsideTheRangeAreBroughtIntoItBeforeTheStep)
{
    CG::Fcn* once = stepFcn("once", CG::URAND, inlined());
    lower();
    ASSERT_EQ(verifyAll(), "");
    // The expected values use a 64-bit product, since 16807 * 1144108930 overflows 32 bits. State
    // 0 is replaced by 1144108930 and steps to 470211272; 2^31 - 1 and 2^32 - 1 are both replaced
    // by 2147483646, which steps to 2147466840.
    struct Case {
        double state;
        uint32_t next;
    };
    // 0 would stay 0 for ever; 2^31 - 1 would give 0.
    const Case cases[] = {{0, 16807ull * 1144108930u % qxtest::MODULUS},
                          {2147483647.0, 16807ull * 2147483646u % qxtest::MODULUS},
                          {4294967295.0, 16807ull * 2147483646u % qxtest::MODULUS},
                          {2147483646.0, 16807ull * 2147483646u % qxtest::MODULUS},
                          {127773, 2147480811}};
    for (const Case& c : cases) {
        EXPECT_EQ(stored(run(once, {c.state})[1]), c.next) << "state " << c.state;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, URandTest, ::testing::Bool(), inlineName);

using URandSchrage = qxtest::RandomTest;

// Schrage's decomposition in the lowered IR against 16807 * s mod (2^31 - 1), on both branches.
TEST_F(URandSchrage, SchrageEqualsTheDirectFormulaOnSampledStates)
{
    CG::Fcn* once = stepFcn("once", CG::URAND, false);
    lower();
    ASSERT_EQ(verifyAll(), "");
    const uint64_t seed = 4711;
    std::mt19937_64 random(seed);
    // The range leaves out 0 and the modulus, because those states are replaced before the step
    // and the bare formula would not match them.
    std::uniform_int_distribution<uint32_t> any(1, qxtest::MODULUS - 1);
    int failures = 0;
    for (int n = 0; n < 100000 && failures < 5; ++n) {
        // The first four samples are the edges of the split s = 127773 * hi + lo. For 127772 hi is
        // 0 and the result 2147464004 is already positive; for 127773 hi is 1 and lo is 0, so the
        // test value is -2836 and adding the modulus gives 2147480811.
        uint32_t s = n < 4 ? std::vector<uint32_t>{1, 127772, 127773, qxtest::MODULUS - 1}[n] : any(random);
        int64_t got = stored(run(once, {static_cast<double>(s)})[1]);
        uint64_t expected = 16807ull * s % qxtest::MODULUS;
        if (got != static_cast<int64_t>(expected)) {
            ADD_FAILURE() << "state " << s << ": got " << got << ", expected " << expected << " (seed " << seed << ")";
            ++failures;
        }
    }
}

class URandOutputTest : public qxtest::RandomTest {};

TEST_F(URandOutputTest, ASingleOutputAndAStatePassedByValue)
{
    // Three steps in one function: the model discards two draws and its third is the one compared,
    // rounded to single.
    CG::Fcn* single = stepFcn("single", CG::URAND, false, 3, sgl());
    // A state passed by value: the number comes from the next state, which goes nowhere.
    CG::Fcn* byValue = callFcn("byValue", qxtest::Callee::algorithm(CG::URAND), {u32()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    UniformModel model{42};
    model.next();
    model.next();
    std::vector<CG::Value> out = run(single, {42});
    EXPECT_EQ(out[0].toDouble(), static_cast<double>(static_cast<float>(model.next())));
    EXPECT_TRUE(qxtest::closeInUlps(run(byValue, {1})[0].toDouble(), 16807 * 4.656612875245797e-10));
}

TEST_F(URandOutputTest, TheUtilityFunctionCarriesTheGeneratorComment)
{
    stepFcn("once", CG::URAND, false);
    lower();
    // The comparison is with the whole list, so a second comment in the utilities module would
    // fail as well as a changed one.
    EXPECT_EQ(comments(utilities),
              std::vector<std::string>{
                  "Uniform random number generator (random number between 0 and 1)\n"
                  "\n#define IA      16807                      magic multiplier = 7^5\n"
                  "#define IM      2147483647                 modulus = 2^31-1\n"
                  "#define IQ      127773                     IM div IA\n"
                  "#define IR      2836                       IM modulo IA\n"
                  "#define S       4.656612875245797e-10      reciprocal of 2^31-1\n"
                  "test = IA * (seed % IQ) - IR * (seed/IQ)\n"
                  "seed = test < 0 ? (test + IM) : test\n"
                  "return (seed*S)\n"});
    std::string text = CG::Printer::print(utilities);
    EXPECT_NE(text.find("lo = "), std::string::npos) << text;
    EXPECT_NE(text.find("hi = "), std::string::npos) << text;
}

}  // namespace
