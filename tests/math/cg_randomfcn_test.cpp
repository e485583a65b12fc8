// The random-number library functions, kinds 0, 1 and 2 with both transformations, against the
// host models of the generators; calls they do not handle.
#include <cctype>
#include <functional>

#include "RandomFixture.hpp"
#include "qxir/Assert.hpp"

namespace {

using qxtest::Callee;
using qxtest::NormalModel;
using qxtest::UniformModel;

// A negative transformation adds no "Transformation" entry to the record at all, which differs
// from storing 0; the bad-call table passes -1 to get such a record.
CG::AlgorithmFcnInfo randomRecord(uint32_t aKind, int aTransformation)
{
    CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0, aKind);
    if (aTransformation >= 0) {
        info.setInternals({{"Transformation", static_cast<int32_t>(aTransformation)}});
    }
    return info;
}

class RandomFcnTest : public qxtest::RandomTest {
public:
    // The default transformation of 0 is still written into the record, so a kind zero callee
    // carries the entry as well.
    Callee callee(CG::AlgorithmIntrinsic aFcn, uint32_t aKind, int aTransformation = 0)
    {
        return Callee::algorithm(aFcn).withRecord(randomRecord(aKind, aTransformation));
    }

    // "name"(state0, u1, u2) -> (y, state): a local state starts at state0; y = fcn(&state, u1, u2).
    CG::Fcn* drawFcn(const char* aName, const Callee& aCallee, CG::Type* aBoundType, CG::Type* aYType)
    {
        // The number is output 0 and the state output 1, so the KindOne test reads out[0] as y.
        // The kind two calls have them the other way round.
        CG::Fcn* fcn = makeFcn(aName, {u32(), aBoundType, aBoundType}, {aYType, u32()});
        auto f = facade(fcn);
        CG::Var* state = f->localV(u32(), "state");
        // The state is passed as varE, its address, so that the call can advance the local
        // variable in place; the two bounds are passed as loaded values.
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(
            static_cast<CG::AlgorithmIntrinsic>(aCallee.identity), {statePtr(), aBoundType, aBoundType}, {aYType},
            {f->varE(state), f->derefE(fcn->inputVar(1)), f->derefE(fcn->inputVar(2))}, &aCallee.modes,
            aCallee.record.get());
        // The order matters: the local state must hold state0 before the call reads it through the
        // pointer, and output 1 must be loaded after the call to give the advanced state.
        f->insertRegionAtEnd(f->basicBlockR({f->assignS(state, f->derefE(fcn->inputVar(0))),
                                             f->assignS(fcn->outputVar(0), call),
                                             f->assignS(fcn->outputVar(1), f->derefE(state))}));
        return fcn;
    }
};

// The number a draw gives for inputs 1 and 2, from the generator's state.
struct Draw {
    const char* name;
    CG::AlgorithmIntrinsic fcn;
    int transformation;
    double u1;
    double u2;
    // Advances the state it is given by reference and returns the number, so after a call the
    // caller's variable holds the state expected from the lowered code.
    std::function<double(uint32_t&, double, double)> model;
};

// The model works on its own copy of the state, so the advanced state is copied back to aState
// before returning. With a width of 6 and a minimum of 4 the number is 4 plus 6 times the model's
// draw.
double uniformDraw(uint32_t& aState, double aWidth, double aMin)
{
    UniformModel m{aState};
    double y = m.next() * aWidth + aMin;
    aState = m.state;
    return y;
}

// Same contract as uniformDraw, but the state sits one level down, in the uniform model that the
// normal one holds. A new model is built for each draw, so aState is all that carries over between
// draws.
double normalDraw(uint32_t& aState, double aDeviation, double aMean)
{
    NormalModel m{UniformModel{aState}};
    double y = m.next() * aDeviation + aMean;
    aState = m.uniform.state;
    return y;
}

// The transformation decides how u1 is read. For the uniform draw, 0 makes it the upper bound (10
// and 4 give width 6) and 1 the width itself (10). For the normal draw, 0 makes it the variance (4
// gives deviation 2) and 1 the deviation (4).
std::vector<Draw> draws()
{
    auto upper = [](uint32_t& s, double u1, double u2) { return uniformDraw(s, u1 - u2, u2); };
    auto width = [](uint32_t& s, double u1, double u2) { return uniformDraw(s, u1, u2); };
    auto variance = [](uint32_t& s, double u1, double u2) { return normalDraw(s, std::sqrt(u1), u2); };
    auto deviation = [](uint32_t& s, double u1, double u2) { return normalDraw(s, u1, u2); };
    return {{"uniform between 4 and 10", CG::URANDOM, 0, 10, 4, upper},
            {"uniform of width 10 from 4", CG::URANDOM, 1, 10, 4, width},
            {"normal of variance 4 and mean 1", CG::NRANDOM, 0, 4, 1, variance},
            {"normal of deviation 4 and mean 1", CG::NRANDOM, 1, 4, 1, deviation}};
}

TEST_F(RandomFcnTest, KindOneDrawsFromTheStateItIsGiven)
{
    const std::vector<Draw> all = draws();
    std::vector<CG::Fcn*> fcns;
    for (const Draw& d : all) {
        // Pushed in the order of the table, since the checks below pair fcns[i] with all[i]. The
        // functions may share a name because they are run through their pointers.
        fcns.push_back(drawFcn("draw", callee(d.fcn, 1, d.transformation), dbl(), dbl()));
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (size_t i = 0; i < fcns.size(); ++i) {
        const Draw& d = all[i];
        for (uint32_t start : {1u, 16807u, 987654321u}) {
            uint32_t state = start;
            // This call moves state on from start, so it must come before the comparison of out[1]
            // with state.
            double expected = d.model(state, d.u1, d.u2);
            std::vector<CG::Value> out = run(fcns[i], {static_cast<double>(start), d.u1, d.u2});
            // The number is allowed a small error in units of the last place, while the integer
            // state must match exactly.
            EXPECT_TRUE(qxtest::closeInUlps(out[0].toDouble(), expected)) << d.name << " from " << start;
            EXPECT_EQ(stored(out[1]), state) << d.name << " from " << start;
        }
    }
}

TEST_F(RandomFcnTest, IntegerBoundsGiveTheirWidthWithoutOverflow)
{
    // 100 - (-100) does not fit int8.
    CG::Fcn* draw = drawFcn("draw", callee(CG::URANDOM, 1, 0), integer(8), sgl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    uint32_t state = 5;
    // The width is written out as 200. Wrapped to int8 it would be -56, and the draws would fall
    // below -100 instead of between -100 and 100.
    double expected = uniformDraw(state, 200, -100);
    std::vector<CG::Value> out = run(draw, {5, 100, -100});
    // The host computes in double, so its result is rounded to single once, like the output type,
    // and then compared exactly.
    EXPECT_EQ(out[0].toDouble(), static_cast<double>(static_cast<float>(expected)));
}

TEST_F(RandomFcnTest, KindZeroBringsTheSeedIntoTheGeneratorsRange)
{
    struct Case {
        CG::Type* seedType;
        double seed;
        uint32_t state;
    };
    // Seeds from 1 to 2147483646 are kept, as 5 and 12 show. Anything below 1, including -3 and
    // 0.25, becomes 1144108930, and anything above the range becomes 2147483646, even 1e12, which
    // does not fit uint32.
    const Case cases[] = {{u32(), 0, 1144108930},          {u32(), 5, 5},
                          {u32(), 2147483646, 2147483646}, {u32(), 2147483647, 2147483646},
                          {u32(), 4294967295.0, 2147483646}, {integer(32), -3, 1144108930},
                          {dbl(), 12, 12},                 {dbl(), 0.25, 1144108930},
                          {dbl(), 1e12, 2147483646}};
    std::vector<CG::Fcn*> fcns;
    for (const Case& c : cases) {
        for (CG::AlgorithmIntrinsic fcn : {CG::URANDOM, CG::NRANDOM}) {
            // A kind zero call takes just the seed and returns just the state, and both generators
            // must give the same state for it.
            fcns.push_back(callFcn("seed", callee(fcn, 0), {c.seedType}, u32()));
        }
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (size_t i = 0; i < fcns.size(); ++i) {
        // Each case added two functions in a row, so functions 0 and 1 belong to case 0 and
        // functions 16 and 17 to case 8.
        const Case& c = cases[i / 2];
        EXPECT_EQ(stored(run(fcns[i], {c.seed})[0]), c.state) << fcns[i]->name() << " of " << c.seed;
    }
}

// Kind 2: the state is the scrambled seed after the first draw, which goes to output 1.
TEST_F(RandomFcnTest, KindTwoScramblesTheSeedAndDrawsTheFirstNumber)
{
    // The seeds include neighbours on both sides of bit 15 and of the 16-bit boundary, and values
    // with bit 31 clear and set.
    const uint32_t seeds[] = {0u, 1u, 0x7FFFu, 0x8000u, 0xFFFFu, 0x10000u, 0x12345678u, 0x7FFFFFFFu, 0x80008000u, 0xFFFFFFFFu};
    const std::vector<Draw> all = draws();
    std::vector<CG::Fcn*> fcns;
    for (const Draw& d : all) {
        Callee c = callee(d.fcn, 2, d.transformation);
        fcns.push_back(callFcn("first", c, {u32(), dbl(), dbl()}, {u32(), dbl()}));
        // The scramble wraps whatever the callee's overflow mode.
        fcns.push_back(callFcn("first", c.withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST), {u32(), dbl(), dbl()},
                               {u32(), dbl()}));
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (const std::string& name : remainingCallees(module)) {
        EXPECT_TRUE(name == "log" || name == "sqrt") << name;  // kept for the target library
    }
    for (size_t i = 0; i < fcns.size(); ++i) {
        // Two functions per draw, one with the default modes and one saturating, so i / 2 finds
        // the draw; both are held to the same expected values.
        const Draw& d = all[i / 2];
        for (uint32_t seed : seeds) {
            // The scrambled seed is where the draw starts; the model then advances it, and that
            // later state is what output 0 must hold.
            uint32_t state = qxtest::scrambledSeed(seed);
            double expected = d.model(state, d.u1, d.u2);
            // A double holds every uint32 exactly, so 0xFFFFFFFF arrives as 4294967295 with
            // nothing lost.
            std::vector<CG::Value> out = run(fcns[i], {static_cast<double>(seed), d.u1, d.u2});
            EXPECT_EQ(stored(out[0]), state) << d.name << ", seed " << seed;
            EXPECT_TRUE(qxtest::closeInUlps(out[1].toDouble(), expected)) << d.name << ", seed " << seed;
        }
    }
}

TEST_F(RandomFcnTest, KindTwoIntoAnElementDrawsFromTheTemporaryState)
{
    CG::Type* states = t().staticMatrixType(u32(), {2});
    CG::Fcn* fcn = makeFcn("intoElement", {u32(), dbl(), dbl()}, {states, dbl()});
    {
        auto f = facade(fcn);
        // The call is first built with the plain output variables as its destinations; the first
        // of them is replaced below.
        std::vector<CG::Var*> outs = {fcn->outputVar(0), fcn->outputVar(1)};
        Callee c = callee(CG::URANDOM, 2, 1);
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(
            CG::URANDOM, {u32(), dbl(), dbl()}, {u32(), dbl()},
            {f->derefE(fcn->inputVar(0)), f->derefE(fcn->inputVar(1)), f->derefE(fcn->inputVar(2))}, &c.modes,
            c.record.get(), &outs);
        // Redirects the state to element 1 of the matrix, so the destination is an element and no
        // longer a whole uint32 variable.
        call->setOutput(0, f->matrixElementRefE(f->varE(fcn->outputVar(0)), f->sint32E(1)));
        // Element 0 is set to 7 before the call and must still be 7 afterwards, which shows that
        // the draw writes nothing but its own element. The call stands as an expression statement
        // because it stores its outputs itself.
        f->insertRegionAtEnd(f->basicBlockR({f->assignS(f->matrixElementRefE(f->varE(fcn->outputVar(0)), f->sint32E(0)),
                                                        f->uint32E(7)),
                                             f->exprS(call)}));
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<CG::Value> out = run(fcn, {0x12345678u, 10, 4});
    uint32_t state = qxtest::scrambledSeed(0x12345678u);
    // Transformation 1 makes 10 the width, so the number lies between 4 and 14.
    double expected = uniformDraw(state, 10, 4);
    ASSERT_EQ(out[0].elements().size(), 2u);
    EXPECT_EQ(stored(out[0].elements()[0]), 7);
    EXPECT_EQ(stored(out[0].elements()[1]), state);
    EXPECT_TRUE(qxtest::closeInUlps(out[1].toDouble(), expected));
}

// Calls the random coders do not handle: reported, and the module left as it was.
struct BadRandomCall {
    const char* name;
    // Runs inside the test, on the fixture it is handed, because the types and functions it needs
    // belong to that fixture; the table itself can then be built without one.
    std::function<void(RandomFcnTest&)> build;
    // Compared as a whole with the first recorded text, so any change to the wording of the
    // message has to be made here too.
    std::string report;
};

class RandomBadCallTest : public RandomFcnTest, public ::testing::WithParamInterface<BadRandomCall> {};

std::vector<BadRandomCall> badRandomCalls()
{
    return {
        {"a draw without a transformation",
         [](RandomFcnTest& t) {
             t.drawFcn("f", Callee::algorithm(CG::URANDOM).withRecord(randomRecord(1, -1)), t.dbl(), t.dbl());
         },
         "The operand index is out of range"},
        {"a kind one draw from a state passed by value",
         [](RandomFcnTest& t) {
             t.callFcn("f", Callee::algorithm(CG::NRANDOM).withRecord(randomRecord(1, 0)), {t.u32(), t.dbl(), t.dbl()},
                       t.dbl());
         },
         "nrandom: input 0 has type uint32; handled: a pointer to the uint32 state"},
        {"a kind zero seed into a double state",
         [](RandomFcnTest& t) {
             t.callFcn("f", Callee::algorithm(CG::URANDOM).withRecord(randomRecord(0, 0)), {t.dbl()}, t.dbl());
         },
         "urandom: output 0 has type double; handled: the uint32 state"},
        {"a uniform step of a signed state",
         [](RandomFcnTest& t) { t.callFcn("f", Callee::algorithm(CG::URAND), {t.integer(32)}, t.dbl()); },
         "urand: input 0 has type int32; handled: the state as uint32 or a pointer to it"},
        {"a normal step of a state passed by value",
         [](RandomFcnTest& t) { t.callFcn("f", Callee::algorithm(CG::NRAND), {t.u32()}, t.dbl()); },
         "nrand: input 0 has type uint32; handled: a pointer to the uint32 state"},
    };
}

// GoogleTest accepts letters, digits and underscores in a parameter name, so every other character
// becomes an underscore. Two names differing in punctuation alone would collide. The cast keeps
// std::isalnum defined for negative char values.
std::string badCallName(const ::testing::TestParamInfo<BadRandomCall>& aInfo)
{
    std::string name;
    for (const char* c = aInfo.param.name; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

TEST_P(RandomBadCallTest, IsReportedAndLeftUnchanged)
{
    GetParam().build(*this);
    // Taken after the bad call is built and before any lowering, as the text that both rounds
    // below must reproduce.
    std::string before = CG::Printer::print(module);
    // Both modes lower the same module one after the other, so the second round finds the bad call
    // again just because the first left it in place.
    for (auto mode : {CG::AssertionRecorder::RECORD_AND_THROW, CG::AssertionRecorder::RECORD_AND_RETURN}) {
        CG::AssertionRecorder recorder(mode);
        if (mode == CG::AssertionRecorder::RECORD_AND_THROW) {
            EXPECT_THROW(lower(), CG::AssertionFailure);
        } else {
            // In this mode the failure is recorded and lower() returns normally, so the checks
            // below are reached without an exception.
            lower();
        }
        // Stops the test here if nothing was recorded, since front() on an empty container is
        // undefined.
        ASSERT_FALSE(recorder.texts().empty());
        EXPECT_EQ(recorder.texts().front(), GetParam().report);
        EXPECT_EQ(CG::Printer::print(module), before);
        EXPECT_EQ(verifyAll(), "");
    }
}

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const BadRandomCall& aCall, std::ostream* aOut) { *aOut << aCall.name; }

INSTANTIATE_TEST_SUITE_P(Random, RandomBadCallTest, ::testing::ValuesIn(badRandomCalls()), badCallName);

}  // namespace
