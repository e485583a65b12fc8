// The arithmetic shift lowerer through the facade pass: every 8-bit input and amount -10..10 in
// each direction with and without range handling against a stored-integer model; vector amounts
// and inputs; the power-of-two form with biases and vectors of exponents; the floating form
// against ldexp; and the calls that are reported and left unchanged.
#include "math/cg_arithshift.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Assert.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Symbol.hpp"
#include "tfl/TflTarget.hpp"

namespace {

// The values go into the call unchanged as its direction input. For LEFT and RIGHT the amount
// counts positions one way; for BOTH its sign picks the way, so 3 shifts right by 3 and -3 shifts
// left by 3.
constexpr int LEFT = -1;
constexpr int RIGHT = 1;
constexpr int BOTH = 0;

// The constant inputs 4 to 8 of a call.
struct Flags {
    // The defaults describe a right shift that wraps and rounds down, which is the rounding
    // modelShift computes. A test that sets another rounding for a call that gets lowered would
    // need a matching change in the model.
    int direction = RIGHT;
    int checkRange = 0;
    int power2 = 0;
    int rounding = FXP_ROUND_FLOOR;
    int overflow = OVERFLOW_MODE_WRAP;
};

// The stored-integer model of a shift of q by s in a signed or unsigned container of aBits bits
// (the word length is the container's): amounts below the lower limit give q (one direction) or
// 0 (both directions), above the upper limit 0 (left) or the sign fill (right, both).
int64_t modelShift(int64_t q, int64_t s, int aDirection, unsigned aBits, bool aSigned, bool aSaturate)
{
    // For 8 bits the limits are 0 to 7 one way and -7 to 7 both ways. After the two limit checks
    // below, left and right receive amounts from 0 to aBits - 1.
    const int64_t upper = aBits - 1;
    const int64_t lower = aDirection == BOTH ? -upper : 0;
    // Range of the container: -128 to 127 for 8 signed bits, 0 to 255 for 8 unsigned bits.
    const int64_t lo = aSigned ? -(int64_t(1) << (aBits - 1)) : 0;
    const int64_t hi = aSigned ? (int64_t(1) << (aBits - 1)) - 1 : (int64_t(1) << aBits) - 1;
    // The product is formed in 128 bits so that it is exact before it is clamped or wrapped, and
    // by multiplying because q may be negative. With q = 100 and an amount of 1 the exact value is
    // 200: saturation gives 127, wrapping gives -56 in a signed byte.
    auto left = [&](int64_t aAmount) {
        __int128 exact = static_cast<__int128>(q) * (static_cast<__int128>(1) << aAmount);
        if (aSaturate) {
            return static_cast<int64_t>(exact < lo ? lo : (exact > hi ? hi : exact));
        }
        // Wrapping keeps the low aBits bits and then reads them as signed where needed: 200 lies
        // above hi = 127, so 200 - 256 = -56.
        uint64_t bits = static_cast<uint64_t>(exact) & ((uint64_t(1) << aBits) - 1);
        int64_t v = static_cast<int64_t>(bits);
        return aSigned && v > hi ? v - (int64_t(1) << aBits) : v;
    };
    // C++ division truncates toward zero, so a negative q is negated, divided rounding up, and
    // negated back. For q = -5 and an amount of 1, d is 2 and -((5 + 1) / 2) = -3, the floor of
    // -2.5.
    auto right = [&](int64_t aAmount) {
        // Floor division by 2^s: arithmetic for signed q, logical for unsigned (q >= 0).
        int64_t d = int64_t(1) << aAmount;
        return q >= 0 ? q / d : -((-q + d - 1) / d);
    };
    // These cases come before any arithmetic and ignore aSaturate: q = 100 with s = -8 in both
    // directions gives 0, not 127. In a one-way shift a negative amount leaves q as it is.
    if (s < lower) {
        return aDirection == BOTH ? 0 : q;
    }
    if (s > upper) {
        return aDirection == LEFT ? 0 : (q < 0 ? -1 : 0);
    }
    if (aDirection == LEFT) {
        return left(s);
    }
    if (aDirection == RIGHT) {
        return right(s);
    }
    // A negative s is at least -(aBits - 1) here, so -s is a valid left amount.
    return s >= 0 ? right(s) : left(-s);
}

class ArithShiftTest : public qxtest::LoweringTest {
public:
    // The call's inputs after u's and y's addresses: the amount (or exponent) and the
    // binary-point shift (or constant exponent).
    struct Amounts {
        CG::Expr* amount;
        CG::Expr* binPt;
    };

    using EditInputs = std::function<void(std::vector<CG::Expr*>&, CG::FixptConstructionFacade&, CG::Fcn*)>;

    // f(u, s) -> y whose body is the arithmetic shift call of u's and y's addresses; aAmounts
    // builds inputs 2 and 3 (by default the value of s and the binary-point shift 0); aEdit
    // changes the inputs before the call is made.
    CG::Fcn* shiftFcn(const char* aName, CG::Type* aU, CG::Type* aS, CG::Type* aY, const Flags& aFlags,
                      const std::function<Amounts(CG::FixptConstructionFacade&, CG::Fcn*)>& aAmounts = nullptr,
                      const EditInputs& aEdit = nullptr)
    {
        // The call is only built here. A test must run lowerShifts before it interprets the
        // function.
        CG::Fcn* f = makeFcn(aName, {aU, aS}, {aY});
        auto a = facade(f);
        // A builder that is given supplies both inputs, so it has to produce the amount itself
        // even when it only wants to change the binary-point shift.
        Amounts amounts = aAmounts ? aAmounts(*a, f)
                                   : Amounts{a->derefE(f->inputVar(1)), a->numericConstE(a->doubleT(), 0.0)};
        // The position is the meaning: 0 is u's address, 1 is y's address, 2 and 3 come from
        // aAmounts, and 4 to 8 follow the order of the fields in Flags. The edit callbacks index
        // this vector directly, so a reordering here must be carried over to them.
        std::vector<CG::Expr*> inputs = {a->varE(f->inputVar(0)), a->varE(f->outputVar(0)), amounts.amount, amounts.binPt,
                                         a->sint32E(aFlags.direction), a->sint32E(aFlags.checkRange),
                                         a->sint32E(aFlags.power2), a->sint32E(aFlags.rounding),
                                         a->sint32E(aFlags.overflow)};
        // The edit has to run before the types are collected below. The call is created from both
        // lists, and this order keeps them equal in length and matching in type after an input is
        // replaced or dropped.
        if (aEdit) {
            aEdit(inputs, *a, f);
        }
        std::vector<CG::Type*> types;
        for (CG::Expr* e : inputs) {
            types.push_back(e->type());
        }
        CG::AbstractCallExpr* call = a->getIntrinsicFcnCall(CG::ARITHSHIFT, types, {}, inputs, nullptr);
        a->insertRegionAtEnd(a->basicBlockR(a->exprS(call)));
        return f;
    }

    // The facade pass over the module, as the entry point runs it.
    void lowerShifts()
    {
        lower(qxtest::EntryFlags().withoutDriver());
        // ASSERT_EQ returns from the function it stands in, so a verification failure is recorded
        // as fatal but control goes back to the test that called this helper.
        ASSERT_EQ(verifyAll(), "");
    }

    // The stored integers of output 0 (every element of a matrix).
    std::vector<int64_t> storedOut(CG::Fcn* aFcn, const std::vector<CG::Value>& aInputs)
    {
        // The output is held in a local because the loop below walks its elements. Real parts
        // alone are collected; the complex test reads the imaginary part itself.
        CG::Value out = interp().run(aFcn, aInputs).at(0);
        std::vector<int64_t> stored;
        if (out.isAggregate()) {
            for (const CG::Value& e : out.elements()) {
                stored.push_back(e.re().stored().toInt64());
            }
        } else {
            stored.push_back(out.re().stored().toInt64());
        }
        return stored;
    }

    // Each integer is taken as a raw stored value of the matrix's element type, in the order
    // given. The list must be as long as the matrix has elements, since the aggregate takes its
    // size from the list and not from aType.
    CG::Value storedMatrix(CG::Type* aType, const std::vector<int64_t>& aStored)
    {
        std::vector<CG::Value> elements;
        for (int64_t q : aStored) {
            elements.push_back(interp().makeStored(CG::MatrixType::cast(aType)->elementType(), q));
        }
        return CG::Value::aggregate(elements);
    }
};

// ---- Every 8-bit input, amounts -10..10 ----

struct SweepCase {
    // Used as the suffix of the generated test name, so it must be unique in the suite and made of
    // characters that GoogleTest accepts in names.
    std::string name;
    bool isSigned;
    int direction;
    int checkRange;
    int overflow;
    unsigned yBits;  // 8, or 16 for a wider y that gets the shifted bits sign- or zero-extended
};

// GoogleTest finds this overload through the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const SweepCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class ArithShiftSweepTest : public ArithShiftTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ArithShiftSweepTest, StoredIntegersMatchTheModel)
{
    const SweepCase& c = GetParam();
    CG::Type* uT = integer(8, c.isSigned);
    CG::Type* yT = integer(c.yBits, c.isSigned);
    Flags flags;
    flags.direction = c.direction;
    flags.checkRange = c.checkRange;
    flags.overflow = c.overflow;
    CG::Fcn* f = shiftFcn("f", uT, integer(8, true), yT, flags);
    lowerShifts();
    // After the pass no call may be left in the module, so the values compared below come from the
    // lowered code.
    EXPECT_TRUE(remainingCallees(module).empty());
    int failures = 0;
    // 256 inputs times 21 amounts give 5376 runs per case. The amounts pass the limits on both
    // sides: 7 above, and 0 or -7 below.
    for (int64_t q = c.isSigned ? -128 : 0; q <= (c.isSigned ? 127 : 255); ++q) {
        for (int64_t s = -10; s <= 10; ++s) {
            int64_t got = runStored(f, {q, s});
            // The model stays at 8 bits even when y has 16, because the shift happens in u's width
            // and the result is extended afterwards: 100 shifted left by 1 is expected as -56 in
            // an int16 y, not as 200. It takes no range flag either, so checked and unchecked
            // calls have to agree.
            int64_t expected = modelShift(q, s, c.direction, 8, c.isSigned, c.overflow == OVERFLOW_MODE_SATURATE);
            // The counter is increased only on a mismatch. The first five are printed, later ones
            // are just counted, and the final check on the count reports the total.
            if (got != expected && ++failures <= 5) {
                ADD_FAILURE() << "u " << q << " s " << s << ": got " << got << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// The loops give 2 x 3 x 2 x 2 = 24 cases, and the two cases with a wider y make 26.
std::vector<SweepCase> sweepCases()
{
    std::vector<SweepCase> cases;
    for (bool isSigned : {true, false}) {
        for (int direction : {LEFT, RIGHT, BOTH}) {
            for (int range : {0, 1}) {
                for (int overflow : {OVERFLOW_MODE_WRAP, OVERFLOW_MODE_SATURATE}) {
                    // Every loop variable contributes to the name, for example
                    // Int8LeftUncheckedWrap, which keeps the names distinct. A new loop needs its
                    // own part here.
                    std::string name = std::string(isSigned ? "Int8" : "Uint8") +
                                       (direction == LEFT ? "Left" : (direction == RIGHT ? "Right" : "Both")) +
                                       (range ? "RangeChecked" : "Unchecked") +
                                       (overflow == OVERFLOW_MODE_WRAP ? "Wrap" : "Saturate");
                    cases.push_back({name, isSigned, direction, range, overflow, 8});
                }
            }
        }
    }
    cases.push_back({"Int8IntoInt16Left", true, LEFT, 0, OVERFLOW_MODE_WRAP, 16});
    cases.push_back({"Uint8IntoUint16Both", false, BOTH, 1, OVERFLOW_MODE_WRAP, 16});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryByte, ArithShiftSweepTest, ::testing::ValuesIn(sweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& aInfo) { return aInfo.param.name; });

// ---- Limits ----

TEST_F(ArithShiftTest, UnsignedAmountOfATwoWayShiftKeepsALowerLimitOfZero)
{
    // The lower limit -7 does not fit uint8: it becomes 0, so ordinary amounts shift.
    Flags flags;
    // As an 8-bit unsigned number -7 would read as 249, and amounts such as 3 would then fall
    // below the lower limit and give 0.
    flags.direction = BOTH;
    flags.checkRange = 1;
    CG::Fcn* f = shiftFcn("f", integer(8, true), integer(8, false), integer(8, true), flags);
    lowerShifts();
    for (int64_t q : {-128, -77, -1, 0, 1, 100, 127}) {
        // The whole range of the amount type is covered. From 8 up the expected value is the sign
        // fill, so -77 with an amount of 200 gives -1.
        for (int64_t s = 0; s <= 255; ++s) {
            ASSERT_EQ(runStored(f, {q, s}), modelShift(q, s, BOTH, 8, true, false)) << "u " << q << " s " << s;
        }
    }
}

// A 3-bit unsigned amount spans 0 to 7, exactly the limits of an 8-bit left shift, so its type
// alone shows that no guard is needed. The printed code must hold no "if (" when range handling is
// off and must still hold one when it is on.
TEST_F(ArithShiftTest, AmountTypeWithinTheLimitsGoesUnguardedOnlyWithoutRangeHandling)
{
    for (int range : {0, 1}) {
        SCOPED_TRACE(range);
        Flags flags;
        flags.direction = LEFT;
        flags.checkRange = range;
        // The two rounds build their functions in the same test, so the functions get different
        // names.
        CG::Fcn* f = shiftFcn(range ? "checked" : "unchecked", integer(8, true), integer(3, false), integer(8, true), flags);
        lowerShifts();
        std::string text = CG::Printer::print(f);
        EXPECT_EQ(text.find("if (") != std::string::npos, range != 0) << text;
        for (int64_t s = 0; s <= 7; ++s) {
            // The largest amount still wraps: -3 * 128 = -384, whose low byte is 128, read as
            // -128.
            EXPECT_EQ(runStored(f, {-3, s}), modelShift(-3, s, LEFT, 8, true, false)) << s;
        }
    }
}

// ---- Vectors ----

struct VectorCase {
    std::string name;
    // A length of 1 selects the plain scalar type below, not a 1x1 matrix, so these cases also
    // cover a scalar operand that is reused for every element.
    size_t nU;  // 1: scalar u
    size_t nS;  // 1: scalar amount
    int direction;
    int checkRange;
};

void PrintTo(const VectorCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class ArithShiftVectorTest : public ArithShiftTest, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(ArithShiftVectorTest, ElementByElementInALoop)
{
    const VectorCase& c = GetParam();
    // y takes the longer of the two lengths. The length lists below hold four values, so a case
    // may use 1 or 4.
    const size_t n = std::max(c.nU, c.nS);
    CG::Type* s16 = integer(16, true);
    CG::Type* uT = c.nU > 1 ? t().staticMatrixType(s16, {c.nU, 1}) : s16;
    CG::Type* sT = c.nS > 1 ? t().staticMatrixType(integer(8, true), {c.nS, 1}) : integer(8, true);
    CG::Type* yT = t().staticMatrixType(s16, {n, 1});
    Flags flags;
    flags.direction = c.direction;
    flags.checkRange = c.checkRange;
    CG::Fcn* f = shiftFcn("f", uT, sT, yT, flags);
    lowerShifts();
    std::string text = CG::Printer::print(f);
    // The comparison of values further down would also hold for unrolled code; this check is what
    // demands a loop.
    EXPECT_NE(text.find("for ("), std::string::npos) << text;

    const std::vector<int64_t> us = {-30001, 12345, -2, 77};
    // With 16-bit limits of -15 and 15 these amounts cover a left shift, a right shift, one above
    // the range and one below it. For u = -30001 in both directions the expected results are
    // 22136, -7501, -1 and 0.
    const std::vector<int64_t> ss = {-3, 2, 17, -20};
    CG::Value uIn = c.nU > 1 ? storedMatrix(uT, us) : interp().makeStored(uT, us[0]);
    // A scalar operand uses one fixed entry, us[0] or ss[1], and the loop that builds the expected
    // values must pick the same entries.
    CG::Value sIn = c.nS > 1 ? storedMatrix(sT, ss) : interp().makeStored(sT, ss[1]);
    std::vector<int64_t> expected;
    for (size_t i = 0; i < n; ++i) {
        expected.push_back(modelShift(c.nU > 1 ? us[i] : us[0], c.nS > 1 ? ss[i] : ss[1], c.direction, 16, true, false));
    }
    EXPECT_EQ(storedOut(f, {uIn, sIn}), expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ArithShiftVectorTest,
                         ::testing::ValuesIn(std::vector<VectorCase>{
                             {"ScalarUVectorAmountBoth", 1, 4, BOTH, 1},
                             {"ScalarUVectorAmountLeftUnchecked", 1, 4, LEFT, 0},
                             {"VectorUVectorAmountRight", 4, 4, RIGHT, 1},
                             {"VectorUVectorAmountBothUnchecked", 4, 4, BOTH, 0},
                             {"VectorUScalarAmountLeft", 4, 1, LEFT, 1},
                         }),
                         [](const ::testing::TestParamInfo<VectorCase>& aInfo) { return aInfo.param.name; });

// One amount applies to both parts, and each part wraps and fills on its own: s = -1 turns -100
// and 37 into 56 and 74, and s = 8 turns them into -1 and 0.
TEST_F(ArithShiftTest, ComplexPartsShiftTogether)
{
    CG::Type* c8 = t().complexType(integer(8, true));
    Flags flags;
    flags.direction = BOTH;
    CG::Fcn* f = shiftFcn("f", c8, integer(8, true), c8, flags);
    lowerShifts();
    for (int64_t s = -9; s <= 9; ++s) {
        CG::Value out = interp().run(f, {interp().makeComplex(c8, -100, 37), interp().makeStored(integer(8, true), s)}).at(0);
        EXPECT_EQ(out.re().stored().toInt64(), modelShift(-100, s, BOTH, 8, true, false)) << s;
        EXPECT_EQ(out.im().stored().toInt64(), modelShift(37, s, BOTH, 8, true, false)) << s;
    }
}

// ---- Power of two ----

TEST_F(ArithShiftTest, PowerOfTwoMovesTheBinaryPointAndScalesTheBias)
{
    // u = Q/16 + 2.5; with exponent 3 y = 8u = Q/2 + 20, stored Q unchanged.
    CG::Type* uT = t().fixptType(true, 16, 1.0, -4, 2.5);
    // The slope exponent goes from -4 to -1, which is +3, and the bias from 2.5 to 8 * 2.5 = 20.
    // Both must follow the exponent for the stored integer to pass through unchanged.
    CG::Type* yT = t().fixptType(true, 16, 1.0, -1, 20.0);
    Flags flags;
    flags.power2 = 1;
    CG::Fcn* f = shiftFcn("f", uT, integer(8, true), yT, flags, [](CG::FixptConstructionFacade& a, CG::Fcn* g) {
        // The constant exponent travels in input 3. Input 2 is still supplied from s, which the
        // runs below set to 0.
        return Amounts{a.derefE(g->inputVar(1)), a.numericConstE(a.sint16T(), 3)};
    });
    lowerShifts();
    for (int64_t q : {-32768, -12345, -1, 0, 1, 999, 32767}) {
        std::vector<CG::Value> in = {interp().makeStored(uT, q), interp().makeStored(integer(8, true), 0)};
        CG::Value out = interp().run(f, in).at(0);
        EXPECT_EQ(out.re().stored().toInt64(), q);
        // The second check is on the real-world value: Q = 999 gives 8 * (62.4375 + 2.5) = 519.5,
        // the same as 999 / 2 + 20. All these values are exact in double, so plain equality is
        // enough.
        EXPECT_EQ(out.toDouble(), 8 * (q / 16.0 + 2.5));
    }
}

TEST_F(ArithShiftTest, PowerOfTwoWithAVectorOfExponents)
{
    for (size_t nU : {1, 4}) {
        SCOPED_TRACE(nU);
        CG::Type* elemU = fix(true, 16, 4);
        CG::Type* uT = nU > 1 ? t().staticMatrixType(elemU, {4, 1}) : elemU;
        // y's 8 fraction bits hold every result exactly: u has 4, and the smallest exponent, -2,
        // needs 2 more. That is why the results can be compared with ldexp without any rounding.
        CG::Type* yT = t().staticMatrixType(fix(true, 32, 8), {4, 1});
        CG::Type* eT = t().staticMatrixType(integer(16, true), {4, 1});
        Flags flags;
        flags.power2 = 1;
        CG::Fcn* f = shiftFcn(nU > 1 ? "v" : "s", uT, integer(8, true), yT, flags,
                              [&](CG::FixptConstructionFacade& a, CG::Fcn* g) {
                                  // The exponents are a constant matrix in input 3, one per
                                  // element of y. The list k used for the expected values repeats
                                  // them and must stay equal to this one.
                                  CG::MatrixConst* k = CG::ConstFactory(ctx.get()).matrixFromDoubles(
                                      eT, nullptr, nullptr, {1, -2, 3, 0});
                                  return Amounts{a.derefE(g->inputVar(1)), a.constE(k)};
                              });
        lowerShifts();
        const std::vector<double> us = {-3.25, 100.0625, 0.5, -2048};
        CG::Value uIn = nU > 1 ? interp().makeMatrix(uT, us) : interp().make(uT, us[0]);
        CG::Value out = interp().run(f, {uIn, interp().makeStored(integer(8, true), 0)}).at(0);
        const std::vector<int> k = {1, -2, 3, 0};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(out.elements().at(i).toDouble(), std::ldexp(nU > 1 ? us[i] : us[0], k[i])) << i;
        }
    }
}

// ---- Floating point ----

struct FloatShiftCase {
    std::string name;
    // A function pointer rather than a type, because the parameter lists are built before any
    // fixture, and so any type factory, exists.
    CG::Type* (*type)(CG::TypeFactory&);
    int direction;
    bool complex;
};

void PrintTo(const FloatShiftCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

CG::Type* doubleType(CG::TypeFactory& t) { return t.doubleType(); }
CG::Type* singleType(CG::TypeFactory& t) { return t.singleType(); }

class ArithShiftFloatTest : public ArithShiftTest, public ::testing::WithParamInterface<FloatShiftCase> {};

TEST_P(ArithShiftFloatTest, ScalesByTwoToTheBinaryPointShiftMinusTheAmount)
{
    const FloatShiftCase& c = GetParam();
    CG::Type* real = c.type(t());
    CG::Type* vT = c.complex ? t().complexType(real) : real;
    Flags flags;
    flags.direction = c.direction;
    flags.checkRange = 1;
    CG::Fcn* f = shiftFcn("f", vT, integer(8, true), vT, flags, [](CG::FixptConstructionFacade& a, CG::Fcn* g) {
        return Amounts{a.derefE(g->inputVar(1)), a.numericConstE(a.doubleT(), 2)};
    });
    // The target object collects queries, so it is cleared just before the pass; the count below
    // then covers this lowering alone.
    CG::TflTarget::of(ctx.get()).clearQueries();
    lowerShifts();
    const auto& queries = CG::TflTarget::of(ctx.get()).queries();
    // A complex value needs one query per part. This is an ASSERT because the lines after it read
    // queries[0].
    ASSERT_EQ(queries.size(), c.complex ? 2u : 1u);
    EXPECT_EQ(queries[0].mId, 43);
    // The second argument is an int32 although the amount is an int8 and the binary-point shift a
    // double: the two are combined into one integer exponent before the target is asked.
    EXPECT_EQ(queries[0].inTypeNames(), std::vector<std::string>({real == dbl() ? "double" : "single", "int32"}));
    bool single = real == sgl();
    // The extremes matter most in single precision: 1e-300 becomes 0 when converted, and 3e38
    // overflows to infinity as soon as the exponent is positive.
    for (double u : {1.5, -0.375, 1e-300, 3e38, -7.0}) {
        for (int s = -10; s <= 10; ++s) {
            // The constant 2 is the binary-point shift given to the call. An amount of -10 gives
            // an exponent of -8 for LEFT and 12 for the other two directions.
            int e = c.direction == LEFT ? 2 + s : 2 - s;
            auto scaled = [&](double x) {
                // The float overload of ldexp rounds and overflows in single precision, as the
                // lowered code should; scaling in double and converting later would hide that
                // step.
                return single ? static_cast<double>(std::ldexp(static_cast<float>(x), e)) : std::ldexp(x, e);
            };
            double uIn = single ? static_cast<double>(static_cast<float>(u)) : u;
            CG::Value in = c.complex ? interp().makeComplex(vT, uIn, -uIn / 2) : interp().make(vT, uIn);
            CG::Value out = interp().run(f, {in, interp().makeStored(integer(8, true), s)}).at(0);
            EXPECT_TRUE(qxtest::sameFloat(out.toDouble(), scaled(uIn))) << u << " " << s;
            if (c.complex) {
                EXPECT_TRUE(qxtest::sameFloat(out.im().toDouble(), scaled(-uIn / 2))) << u << " " << s;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ArithShiftFloatTest,
                         ::testing::ValuesIn(std::vector<FloatShiftCase>{
                             {"DoubleRight", &doubleType, RIGHT, false},
                             {"DoubleLeft", &doubleType, LEFT, false},
                             {"DoubleBoth", &doubleType, BOTH, false},
                             {"SingleLeft", &singleType, LEFT, false},
                             {"ComplexDoubleRight", &doubleType, RIGHT, true},
                         }),
                         [](const ::testing::TestParamInfo<FloatShiftCase>& aInfo) { return aInfo.param.name; });

TEST_F(ArithShiftTest, FloatingPowerOfTwoReadsTheExponentVariable)
{
    Flags flags;
    flags.power2 = 1;
    CG::Fcn* f = shiftFcn("f", dbl(), integer(16, true), dbl(), flags, [](CG::FixptConstructionFacade& a, CG::Fcn* g) {
        // Here input 2 is the exponent variable itself, an address, where the other tests pass the
        // value read from it.
        return Amounts{a.varE(g->inputVar(1)), a.numericConstE(a.doubleT(), 0)};
    });
    lowerShifts();
    // The ends test the limits of double: 0.75 * 2^-1074 is below the smallest subnormal and
    // rounds up to it, while 0.75 * 2^1023 is still finite.
    for (int k : {-1074, -3, 0, 5, 1023}) {
        CG::Value out = interp().run(f, {interp().make(dbl(), 0.75), interp().makeStored(integer(16, true), k)}).at(0);
        EXPECT_TRUE(qxtest::sameFloat(out.toDouble(), std::ldexp(0.75, k))) << k;
    }
}

// ---- Reported calls stay unchanged ----

struct BadShiftCase {
    std::string name;
    // Construction is deferred to a callable because the function can only be built once the
    // running test has its fixture.
    std::function<CG::Fcn*(ArithShiftTest&)> build;
    std::string report;
};

void PrintTo(const BadShiftCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class ArithShiftReportTest : public ArithShiftTest, public ::testing::WithParamInterface<BadShiftCase> {};

TEST_P(ArithShiftReportTest, IsReportedAndLeftUnchanged)
{
    const BadShiftCase& c = GetParam();
    CG::Fcn* f = c.build(*this);
    // The snapshot is taken after the build and before the pass, so locals added by an edit
    // callback are already part of the text.
    std::string before = CG::Printer::print(f);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    // One facade pass (the entry point's passes would report the call once each).
    CG::AlgorithmLoweringFacade pass(f, &checker, utilities, nullptr, nullptr, nullptr, nullptr, nullptr);
    pass.lowerAlgorithmCalls(f, utilities, nullptr, nullptr, true, true);
    // The whole list is compared, so a second report for the same call fails the test just as a
    // missing or reworded one does.
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.report});
    EXPECT_EQ(CG::Printer::print(f), before);
}

std::vector<BadShiftCase> badShiftCases()
{
    auto s8 = [](ArithShiftTest& t) { return t.integer(8, true); };
    // The type arguments are plain function pointers, so the lambdas passed in must capture
    // nothing and return exactly CG::Type*; that is the reason for the casts and the explicit
    // return type below. The flags are copied into the returned callable, which outlives this
    // function.
    auto shift = [=](Flags aFlags, CG::Type* (*aU)(ArithShiftTest&), CG::Type* (*aY)(ArithShiftTest&)) {
        return [=](ArithShiftTest& t) { return t.shiftFcn("f", aU(t), s8(t), aY(t), aFlags); };
    };
    auto int8 = [](ArithShiftTest& t) { return t.integer(8, true); };
    auto biased = [](ArithShiftTest& t) -> CG::Type* { return t.t().fixptType(true, 8, 1.0, 0, 1.0); };
    auto complex16 = [](ArithShiftTest& t) { return static_cast<CG::Type*>(t.t().complexType(t.integer(16, true))); };
    auto int16 = [](ArithShiftTest& t) { return t.integer(16, true); };
    auto vector3 = [](ArithShiftTest& t) { return static_cast<CG::Type*>(t.t().staticMatrixType(t.integer(8, true), {3, 1})); };
    auto vector4d = [](ArithShiftTest& t) { return static_cast<CG::Type*>(t.t().staticMatrixType(t.dbl(), {4, 1})); };
    auto dblT = [](ArithShiftTest& t) { return t.dbl(); };
    Flags twoWay;
    // 2 is none of the three directions. The integer and the floating form report it with
    // different texts, hence the two table entries.
    twoWay.direction = 2;
    Flags plain;
    return {
        {"DirectionTwoOfAShift", shift(twoWay, int8, int8), "shiftDirection == 1"},
        {"DirectionTwoOfAFloatingShift", shift(twoWay, dblT, dblT), "shiftDirection == -1"},
        {"BiasedU", shift(plain, biased, biased), "fxpDtpU.getBias() == 0"},
        {"ComplexUIntoRealY", shift(plain, complex16, int16), "isComplex(yV)"},
        {"VectorLengthsDiffer",
         [](ArithShiftTest& t) {
             CG::Type* s4 = t.t().staticMatrixType(t.integer(8, true), {4, 1});
             return t.shiftFcn("f", t.t().staticMatrixType(t.integer(8, true), {3, 1}),
                                                                    s4, s4, Flags());
         },
         "the vector operands of an arithmetic shift have different lengths"},
        {"VectorUIntoScalarY", shift(plain, vector3, int8),
         "the vector operands of an arithmetic shift have different lengths"},
        {"FloatingVector", shift(plain, vector4d, vector4d), "the floating-point arithmetic shift takes scalar operands"},
        {"PowerOfTwoVectorExponentsOfABiasedU",
         [](ArithShiftTest& t) {
             Flags flags;
             flags.power2 = 1;
             // A single constant exponent may scale a bias, as the test with 2.5 and 20 shows.
             // Exponents 1 and 2 would turn a bias of 0.5 into 1 and 2, and the elements of y
             // share one type with one bias.
             CG::Type* uT = t.t().fixptType(true, 16, 1.0, -4, 0.5);
             CG::Type* eT = t.t().staticMatrixType(t.integer(16, true), {2, 1});
             return t.shiftFcn(
                 "f", uT, t.integer(8, true), t.t().staticMatrixType(uT, {2, 1}), flags,
                 [&](CG::FixptConstructionFacade& a, CG::Fcn* g) {
                     CG::MatrixConst* k = CG::ConstFactory(t.ctx.get()).matrixFromDoubles(eT, nullptr, nullptr, {1, 2});
                     return ArithShiftTest::Amounts{a.derefE(g->inputVar(1)), a.constE(k)};
                 });
         },
         "fxpDtpU.getBias() == 0"},
        {"UByValue",
         [=](ArithShiftTest& t) {
             return t.shiftFcn("f", int8(t), int8(t), int8(t), Flags(), nullptr,
                               [](std::vector<CG::Expr*>& in, CG::FixptConstructionFacade& a, CG::Fcn* f) {
                                   // Replaces u's address with its value, so the input is no
                                   // longer a pointer.
                                   in[0] = a.derefE(f->inputVar(0));
                               });
         },
         "isPointer(u->type())"},
        {"UPointsToAPointer",
         [=](ArithShiftTest& t) {
             return t.shiftFcn("f", int8(t), int8(t), int8(t), Flags(), nullptr,
                               [](std::vector<CG::Expr*>& in, CG::FixptConstructionFacade& a, CG::Fcn*) {
                                   // The address of a pointer variable is itself a pointer, so
                                   // this input passes the check in the previous case and is
                                   // stopped by the check on the pointed-to type.
                                   in[0] = a.varE(a.localV(a.pointerT(a.sint8T()), "p"));
                               });
         },
         "isNumeric(pTypeU)"},
        {"YComplexOfAPointer",
         [=](ArithShiftTest& t) {
             return t.shiftFcn("f", int8(t), int8(t), int8(t), Flags(), nullptr,
                               [](std::vector<CG::Expr*>& in, CG::FixptConstructionFacade& a, CG::Fcn*) {
                                   // y's address is valid here, but the elements of the 2x1 matrix
                                   // it points to are pointers, not numbers.
                                   in[1] = a.varE(a.localV(a.staticMatrixT(a.pointerT(a.sint8T()), 2, 1), "q"));
                               });
         },
         "isNumeric(pTypeY)"},
        {"EightInputs",
         [=](ArithShiftTest& t) {
             // Dropping the last input removes the overflow flag. The types are collected
             // afterwards, so the call is consistent in itself and just one input short.
             return t.shiftFcn("f", int8(t), int8(t), int8(t), Flags(), nullptr,
                               [](std::vector<CG::Expr*>& in, CG::FixptConstructionFacade&, CG::Fcn*) { in.pop_back(); });
         },
         "an arithmetic shift call has 9 inputs"},
        {"RoundingFlagsOutOfRange",
         [=](ArithShiftTest& t) {
             Flags flags;
             flags.rounding = 9;
             return t.shiftFcn("f", int8(t), int8(t), int8(t), flags);
         },
         "inputs 7 and 8 of an arithmetic shift call are rounding and overflow flags"},
    };
}

INSTANTIATE_TEST_SUITE_P(Calls, ArithShiftReportTest, ::testing::ValuesIn(badShiftCases()),
                         [](const ::testing::TestParamInfo<BadShiftCase>& aInfo) { return aInfo.param.name; });

}  // namespace
