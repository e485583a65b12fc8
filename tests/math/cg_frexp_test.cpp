// frexp in lowering configurations 1 and 2, bit-exact against the C library over every binade
// edge of double and single, the zeros, infinities and NaN, and seeded samples; its ldexp and
// the power that ldexp builds are lowered too, while ceil, floor, round, rem and the
// non-finite tests stay for the target library. A step budget shows that every input ends. In
// configuration 0 the call stays.
#include "LoweringHarness.hpp"

#include <cmath>
#include <limits>
#include <random>

#include "CoderCases.hpp"
#include "qxir/Assert.hpp"

namespace {

using CG::Type;
using qxtest::Callee;
using qxtest::EntryFlags;

class FrexpTest : public qxtest::LoweringTest {
protected:
    FrexpTest()
    {
        keepForTargetLibrary({CG::INTRINSIC_CEIL, CG::INTRINSIC_FLOOR, CG::INTRINSIC_ISFINITE, CG::INTRINSIC_ISINF,
                              CG::INTRINSIC_ISNAN, CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF,
                              CG::INTRINSIC_GET_MINUS_INF});
        interp().setStepLimit(100000);
    }
    static Callee frexpCallee() { return Callee::intrinsic(CG::INTRINSIC_FREXP); }

    // f(u) -> (y, e) with y = frexp(u, &e).
    CG::Fcn* frexpFcn(const char* aName, const Callee& aCallee, Type* aValue, Type* aExponent)
    {
        return callFcnWith(
            aName, aCallee, {aValue, t().pointerType(aExponent)}, {aValue}, {aValue, aExponent},
            [](CG::FixptConstructionFacade& aBuild, CG::Fcn* aFcn) {
                return std::vector<CG::Expr*>{aBuild.derefE(aFcn->inputVar(0)), aBuild.varE(aFcn->outputVar(1))};
            });
    }

    void expectOnlyKeptCalls()
    {
        for (CG::Scope* scope : {module, utilities}) {
            for (const std::string& n : remainingCallees(scope)) {
                EXPECT_TRUE(n == "ceil" || n == "floor" || n == "isfinite" || n == "isinf" || n == "isnan" ||
                            n == "getNaN" || n == "getInf" || n == "getMinusInf")
                    << n;
            }
        }
    }

    // (m, e) of aFcn against std::frexp; a zero, an infinity or NaN gives (u, 0).
    template <class F>
    ::testing::AssertionResult matchesFrexp(CG::Fcn* aFcn, F aU)
    {
        std::vector<CG::Value> out = interp().run(aFcn, {interp().make(aFcn->inputType(0), aU)});
        int e = 0;
        F m = std::frexp(aU, &e);
        if (aU == 0 || !std::isfinite(aU)) {
            m = aU;
            e = 0;
        }
        double gotM = out[0].re().toDouble();
        double gotE = out[1].re().toDouble();
        if (qxtest::sameFloat(gotM, double(m)) && gotE == e) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << aFcn->name() << "(" << double(aU) << "): got (" << gotM << ", " << gotE
                                             << "), expected (" << double(m) << ", " << e << ")";
    }
};

// Double and single, with and without non-finite support, inline and shared, exponents of 16
// and 64 bits, in both configurations that lower frexp.
class FrexpConfigurationTest : public FrexpTest, public ::testing::WithParamInterface<qxtest::LowerConfiguration> {};

TEST_P(FrexpConfigurationTest, EveryBinadeEdgeAndSamplesAreBitExact)
{
    const qxtest::LowerConfiguration& c = GetParam();
    if (!c.nonFinites) {
        ctx->target().supportsNonFinites = false;
    }
    CG::Fcn* inlined = frexpFcn("inlined", frexpCallee().nonFinites(c.nonFinites), dbl(), integer(16));
    CG::Fcn* shared = frexpFcn("shared", frexpCallee().nonFinites(c.nonFinites).inlined(false), dbl(), integer(64));
    CG::Fcn* single = frexpFcn("single", frexpCallee().nonFinites(c.nonFinites), sgl(), integer(32));
    lower(c.flags);
    ASSERT_EQ(verifyAll(), "");
    expectOnlyKeptCalls();
    for (double u : qxtest::binadeEdges<double>()) {
        ASSERT_TRUE(matchesFrexp(inlined, u));
        ASSERT_TRUE(matchesFrexp(shared, u));
    }
    for (float u : qxtest::binadeEdges<float>()) {
        ASSERT_TRUE(matchesFrexp(single, u));
    }
    std::mt19937_64 random(FxpRef::testSeed());
    for (int n = 0; n < 2000; ++n) {
        double u = FxpRef::randomDouble(random);
        ASSERT_TRUE(matchesFrexp(shared, u)) << "seed " << FxpRef::testSeed();
        ASSERT_TRUE(matchesFrexp(single, float(u))) << "seed " << FxpRef::testSeed();
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, FrexpConfigurationTest, ::testing::ValuesIn(qxtest::frexpConfigurations()),
                         qxtest::lowerConfigurationName);

TEST_F(FrexpTest, ConfigurationZeroKeepsTheCallsWithoutAReport)
{
    CG::Fcn* inlined = frexpFcn("inlined", frexpCallee(), dbl(), integer(32));
    frexpFcn("shared", frexpCallee().inlined(false), sgl(), integer(32));
    std::string before = CG::Printer::print(module);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_THROW);
    lower();
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_EQ(CG::Printer::print(module), before);
    // Kept for the target library, the call runs the C library's frexp.
    CG::CalleeFcn::cast(onlyCall(inlined)->calleeFcn())->attributes().hasTflImpl = true;
    EXPECT_TRUE(matchesFrexp(inlined, 8.0));
}

TEST_F(FrexpTest, AResultThatIsNotUsedStillWritesTheExponent)
{
    CG::Fcn* f = makeFcn("f", {dbl()}, {integer(32)});
    auto b = facade(f);
    CG::Expr* call = b->getIntrinsicFcnCall(CG::INTRINSIC_FREXP, {dbl(), t().pointerType(integer(32))}, {dbl()},
                                            {b->derefE(f->inputVar(0)), b->varE(f->outputVar(0))}, nullptr);
    b->insertRegionAtEnd(b->basicBlockR(b->exprS(call)));
    lower(EntryFlags().plc());
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(f, {8.0}), 4.0);
    EXPECT_EQ(runDouble(f, {-0.1}), -3.0);
}

}  // namespace
