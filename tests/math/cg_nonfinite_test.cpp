// The non-finite coders end to end: isnan, isinf and isfinite against the C library where the
// target and the callee support non-finite values, folded to constants with one notice each
// where they do not or the operand is not floating point; the constants NaN, +inf and -inf bit
// for bit, and built in double for an output that is not floating point.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "RoundingReference.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/TypeTools.hpp"
#include "xform/DesignInspector.hpp"

namespace {

using CG::Type;
using qxtest::Callee;

// A test and the C library's answer for a real value.
struct NonFiniteTest {
    CG::Intrinsic id;
    const char* notice;  // the function name of the notice when it folds
    bool (*real)(double);
    bool folded;         // what a folded test answers
};

const std::vector<NonFiniteTest>& nonFiniteTests()
{
    static const std::vector<NonFiniteTest> tests = {
        {CG::INTRINSIC_ISNAN, "isNaN", [](double u) { return static_cast<bool>(std::isnan(u)); }, false},
        {CG::INTRINSIC_ISINF, "isInf", [](double u) { return static_cast<bool>(std::isinf(u)); }, false},
        {CG::INTRINSIC_ISFINITE, "isFinite", [](double u) { return static_cast<bool>(std::isfinite(u)); }, true},
    };
    return tests;
}

// A complex value is NaN or infinite when either part is, finite when both are.
bool complexAnswer(const NonFiniteTest& aTest, std::complex<double> aU)
{
    bool re = aTest.real(aU.real());
    bool im = aTest.real(aU.imag());
    return aTest.id == CG::INTRINSIC_ISFINITE ? re && im : re || im;
}

std::vector<double> specialValues()
{
    return {0.0, -0.0, 1.0, -2.5, DBL_MIN / 4, DBL_MAX, -DBL_MAX, FLT_MAX, HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan("")};
}

std::vector<std::string> texts(const CG::analysis::DesignNotice& aNotice) { return aNotice.texts; }

std::vector<std::string> noticeTexts(const char* aFunctionName)
{
    return {"FunctionName", aFunctionName, "", "", "", "", "", "", "", ""};
}

class NonFiniteCoderTest : public qxtest::LoweringTest {};

// Every test of every floating type on a target with non-finite values, real and complex,
// against the C library; the tests isfinite builds and the constants isinf reads are lowered
// too.
TEST_F(NonFiniteCoderTest, TestsAreBuiltWhereTheTargetAndTheCalleeSupportNonFiniteValues)
{
    struct Signature {
        Type* in;
        Type* out;
    };
    std::vector<Signature> signatures = {{dbl(), t().boolType()},
                                         {sgl(), t().boolType()},
                                         {dbl(), dbl()},
                                         {t().complexType(dbl()), t().boolType()},
                                         {t().complexType(sgl()), sgl()}};
    std::vector<std::pair<const NonFiniteTest*, CG::Fcn*>> fcns;
    for (const NonFiniteTest& test : nonFiniteTests()) {
        for (const Signature& s : signatures) {
            fcns.emplace_back(&test, callFcn(("f" + std::to_string(fcns.size())).c_str(), Callee::intrinsic(test.id),
                                             {s.in}, s.out));
        }
    }
    CG::analysis::DesignNoticeRecorder notices;
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(remainingCallees(module).empty());
    EXPECT_TRUE(notices.notices().empty());
    std::vector<double> values = specialValues();
    for (auto& entry : fcns) {
        const NonFiniteTest& test = *entry.first;
        CG::Fcn* f = entry.second;
        for (size_t i = 0; i < values.size(); ++i) {
            std::complex<double> u(values[i], values[(i * 5 + 1) % values.size()]);
            bool isComplex = CG::ComplexType::isa(f->inputType(0));
            if (!isComplex) {
                u.imag(0);
            }
            bool single = CG::TypeTools::scalarBase(f->inputType(0)) == sgl();
            std::complex<double> held(qxtest::inType(u.real(), single), qxtest::inType(u.imag(), single));
            bool expected = isComplex ? complexAnswer(test, held) : test.real(held.real());
            EXPECT_TRUE(qxtest::checkFloatCase(interp(), f,
                                               {std::string(test.notice) + " of " + f->inputType(0)->name(), {held},
                                                expected ? 1.0 : 0.0}));
        }
    }
}

// Where the target has no non-finite values, where the callee has none, and for operands that
// are not floating point (integers, fixed point, booleans), each test is the constant it always
// has there, reported once to the design inspector; the answers agree with the C library on
// every value these operands hold.
TEST_F(NonFiniteCoderTest, TestsFoldToConstantsWithANoticeWhereNoValueCanBeNonFinite)
{
    struct Case {
        const char* name;
        bool targetSupport;
        bool calleeSupport;
        std::function<Type*(qxtest::LoweringTest&)> in;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {"double, target without non-finite values", false, false, [](qxtest::LoweringTest& t) { return t.dbl(); },
         {0.0, -1.5, DBL_MAX}},
        {"single, callee without non-finite values", true, false, [](qxtest::LoweringTest& t) { return t.sgl(); },
         {0.0, 3.25, -FLT_MAX}},
        {"complex double, target without non-finite values", false, false,
         [](qxtest::LoweringTest& t) { return t.t().complexType(t.dbl()); }, {1.0, -2.0}},
        {"int16", true, true, [](qxtest::LoweringTest& t) { return t.integer(16); }, {-32768.0, 0.0, 32767.0}},
        {"fixed point", true, true, [](qxtest::LoweringTest& t) { return t.fix(false, 8, 4); }, {0.0, 15.9375}},
        {"boolean", true, true, [](qxtest::LoweringTest& t) { return t.t().boolType(); }, {0.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::FreshFixture<NonFiniteCoderTest> fresh;
        fresh.ctx->target().supportsNonFinites = c.targetSupport;
        std::vector<CG::Fcn*> fcns;
        for (const NonFiniteTest& test : nonFiniteTests()) {
            fcns.push_back(fresh.callFcn(test.notice, Callee::intrinsic(test.id).nonFinites(c.calleeSupport),
                                         {c.in(fresh)}, fresh.t().boolType()));
        }
        CG::analysis::DesignNoticeRecorder notices;
        fresh.lower();
        ASSERT_EQ(fresh.verifyAll(), "");
        // A complex isnan or isinf is the test of either part: each part's test folds.
        bool complexIn = CG::ComplexType::isa(c.in(fresh));
        std::vector<std::vector<std::string>> expected;
        for (const NonFiniteTest& test : nonFiniteTests()) {
            expected.insert(expected.end(), complexIn && test.id != CG::INTRINSIC_ISFINITE ? 2 : 1, noticeTexts(test.notice));
        }
        std::vector<std::vector<std::string>> got;
        for (const CG::analysis::DesignNotice& n : notices.notices()) {
            got.push_back(texts(n));
        }
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        for (size_t i = 0; i < fcns.size(); ++i) {
            const NonFiniteTest& test = nonFiniteTests()[i];
            EXPECT_EQ(CG::Printer::print(fcns[i]).find("if"), std::string::npos) << CG::Printer::print(fcns[i]);
            for (double u : c.values) {
                EXPECT_EQ(fresh.runDouble(fcns[i], {u}), test.real(u) ? 1.0 : 0.0) << test.notice << "(" << u << ")";
                EXPECT_EQ(test.real(u), test.folded);
            }
        }
    }
}

// A fixed-point type held in double is tested in double.
TEST_F(NonFiniteCoderTest, AScaledDoubleIsTestedInDouble)
{
    Type* scaled = t().fixptType(true, 16, 1.0, -4, 0.0, true);
    CG::Fcn* f = callFcn("f", Callee::intrinsic(CG::INTRINSIC_ISNAN), {scaled}, t().boolType());
    CG::analysis::DesignNoticeRecorder notices;
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(notices.notices().empty());
    EXPECT_NE(CG::Printer::print(f).find("(double)u != (double)u"), std::string::npos) << CG::Printer::print(f);
    EXPECT_EQ(runDouble(f, {2.5}), 0.0);
}

uint64_t bitsOf(double aValue)
{
    uint64_t b;
    std::memcpy(&b, &aValue, sizeof b);
    return b;
}

uint32_t bitsOf(float aValue)
{
    uint32_t b;
    std::memcpy(&b, &aValue, sizeof b);
    return b;
}

// The constants bit for bit in double and single (the single ones as the double patterns cast);
// an output that is not floating point gets the double constant cast, never an integer
// constant holding NaN.
TEST_F(NonFiniteCoderTest, TheConstantsHaveTheirBitPatterns)
{
    struct Case {
        CG::Intrinsic id;
        uint64_t doubleBits;
        uint32_t singleBits;
        double inInt16;
    };
    const std::vector<Case> cases = {{CG::INTRINSIC_GET_NAN, 0xFFF8000000000000ull, 0xFFC00000u, 0.0},
                                     {CG::INTRINSIC_GET_INF, 0x7FF0000000000000ull, 0x7F800000u, 32767.0},
                                     {CG::INTRINSIC_GET_MINUS_INF, 0xFFF0000000000000ull, 0xFF800000u, -32768.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CG::intrinsicName(c.id));
        qxtest::FreshFixture<NonFiniteCoderTest> fresh;
        CG::Fcn* d = fresh.callFcn("d", Callee::intrinsic(c.id), {}, fresh.dbl());
        CG::Fcn* s = fresh.callFcn("s", Callee::intrinsic(c.id).inlined(false), {}, fresh.sgl());
        CG::Fcn* i = fresh.callFcn("i", Callee::intrinsic(c.id), {}, fresh.integer(16));
        fresh.lower();
        ASSERT_EQ(fresh.verifyAll(), "");
        EXPECT_EQ(bitsOf(fresh.interp().run(d, {})[0].re().toDouble()), c.doubleBits);
        EXPECT_EQ(bitsOf(fresh.interp().run(s, {})[0].re().toFloat()), c.singleBits);
        EXPECT_EQ(fresh.interp().run(i, {})[0].toDouble(), c.inInt16);
        for (CG::Node* n = i->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
            if (CG::ConstExpr* k = CG::ConstExpr::cast(n)) {
                EXPECT_EQ(k->type(), fresh.dbl()) << CG::Printer::print(i);
            }
        }
    }
}

}  // namespace
