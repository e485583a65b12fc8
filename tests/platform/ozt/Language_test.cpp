// The typing rules of the language: result types of fixed-point and floating-point operations,
// the formats numbers of the text take, and the rules on names, loops and branches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "OztFixture.hpp"
#include "ozt/internal/Checker.hpp"

namespace {

using ozttest::OztTest;
using ozttest::TempDir;

// Three tables check the language at different depths: literalFormat is called directly, single
// expressions are compiled to read the type of the variable that receives them, and whole programs
// are run or must fail at a given row. The last two write their text to a temporary directory, add
// it to the compiler object and compile through the fixture. Two single tests at the end cover
// complex kernel types and the nesting limit.
struct LiteralCase {
    double value;
    int maxWordLength;
    bool isSigned;
    int wordLength;
    int fractionLength;
};

TEST(LiteralFormat, TheSmallestExactTypeOrTheBestPrecisionOfThePartnerLength)
{
    // 3.25 is 13 * 2^-2 and 13 needs 4 bits, hence length 4 and fraction 2. 1024 is 1 * 2^10: one
    // bit, fraction -10. Where the length is too short, as many fraction bits are kept as fit: 0.1
    // * 2^11 = 204.8 rounds to 205, within 8 unsigned bits, while 2^12 would give 410. 255.9 would
    // round to 256, one too many for 8 bits, so its fraction length drops to -1 and 128 is stored.
    const LiteralCase cases[] = {
        {3.25, 16, false, 4, 2},  {1, 16, false, 1, 0},    {-1, 16, true, 1, 0},     {1024, 16, false, 1, -10},
        {-3, 16, true, 3, 0},     {0.1, 8, false, 8, 11},  {-0.1, 8, true, 8, 10},   {255.9, 8, false, 8, -1},
        {0, 16, false, 1, 0},     {-4, 8, true, 1, -2},     {0.75, 2, false, 2, 2},   {5, 2, false, 2, -1},
    };
    for (const LiteralCase& c : cases) {
        OZT::detail::FixedFormat f = OZT::detail::literalFormat(c.value, c.maxWordLength);
        EXPECT_EQ(f.isSigned, c.isSigned) << c.value;
        EXPECT_EQ(f.wordLength, c.wordLength) << c.value;
        EXPECT_EQ(f.fractionLength, c.fractionLength) << c.value;
        // The format holds the value rounded to nearest.
        double stored = std::round(std::ldexp(c.value, f.fractionLength));
        // One signed bit holds -1 and 0, which is why -1 and -4 (-1 * 2^2) need a length of only
        // 1.
        double lo = f.isSigned ? -std::ldexp(1, f.wordLength - 1) : 0;
        double hi = f.isSigned ? std::ldexp(1, f.wordLength - 1) - 1 : std::ldexp(1, f.wordLength) - 1;
        EXPECT_TRUE(stored >= lo && stored <= hi) << c.value;
    }
}

using TypeOf = std::function<CG::Type*(CG::TypeFactory&)>;

// Binary-point types only: factor 1, bias 0, and the fraction length negated as the exponent. A
// fraction length of 8 gives steps of 2^-8.
CG::Type* fx(CG::TypeFactory& aF, bool aSigned, unsigned aWordLength, int aFractionLength)
{
    return aF.fixptType(aSigned, aWordLength, 1.0, -aFractionLength, 0.0);
}

// Exactly one of result and code is set, by the helper typing or refused that builds the row. The
// test decides by result which of the two outcomes to expect.
struct TypingCase {
    const char* name;
    const char* expr;  // of a and b
    TypeOf a;
    TypeOf b;
    TypeOf result;       // the type of s = expr; null when an error is expected
    const char* code;    // the error's code
};

TypingCase typing(const char* aName, const char* aExpr, TypeOf aA, TypeOf aB, TypeOf aResult)
{
    return TypingCase{aName, aExpr, std::move(aA), std::move(aB), std::move(aResult), nullptr};
}
TypingCase refused(const char* aName, const char* aExpr, TypeOf aA, TypeOf aB, const char* aCode)
{
    return TypingCase{aName, aExpr, std::move(aA), std::move(aB), nullptr, aCode};
}

// Gives a function that makes the type, not the type itself: the table is built before any test
// has a factory.
TypeOf F(bool aSigned, unsigned aWordLength, int aFractionLength)
{
    return [=](CG::TypeFactory& f) { return fx(f, aSigned, aWordLength, aFractionLength); };
}
// Also fills the place of b in the rows whose expression does not use it.
const TypeOf D = [](CG::TypeFactory& f) -> CG::Type* { return f.doubleType(); };
const TypeOf S = [](CG::TypeFactory& f) -> CG::Type* { return f.singleType(); };
const TypeOf B = [](CG::TypeFactory& f) -> CG::Type* { return f.boolType(); };
// Three elements indexed from 0, so a[2] is the last one and a[3] is refused.
const TypeOf V3 = [](CG::TypeFactory& f) -> CG::Type* { return f.staticMatrixType(f.doubleType(), {3, 1}); };
// A factor other than 1 and a bias other than 0, which the types from F cannot have; arithmetic on
// it is refused.
const TypeOf SLOPED = [](CG::TypeFactory& f) -> CG::Type* { return f.fixptType(true, 16, 0.5, -4, 1.0); };

// The lengths follow from the bits needed. Unsigned 8 bits plus signed 8 bits with 4 fraction
// bits: 8 integer + 4 fraction + sign + carry = 14. In a + 0.1 the number takes a's length of 8
// with 11 fraction bits, so the sum needs 3 integer + 11 fraction + sign + carry = 16. Factors of
// 64 and 100 bits would need 164; the limit of 128 drops 36 bits from the 30 fraction bits, which
// leaves -6.
std::vector<TypingCase> typingCases()
{
    return {
        typing("fixed_sum_grows_one_bit", "a + b", F(true, 16, 8), F(true, 16, 8), F(true, 17, 8)),
        typing("unsigned_operand_of_a_signed_sum", "a + b", F(false, 8, 0), F(true, 8, 4), F(true, 14, 4)),
        typing("difference_of_unsigned_values_is_signed", "a - b", F(false, 8, 0), F(false, 8, 0), F(true, 10, 0)),
        typing("product_adds_lengths", "a * b", F(true, 16, 8), F(false, 8, 8), F(true, 24, 16)),
        typing("negation_is_signed_and_one_bit_longer", "-a", F(false, 8, 2), D, F(true, 9, 2)),
        typing("quotient_has_the_dividend_format", "a / b", F(true, 16, 8), F(false, 4, 0), F(true, 16, 8)),
        typing("quotient_by_a_signed_divisor_is_signed", "a / b", F(false, 16, 8), F(true, 4, 0), F(true, 17, 8)),
        typing("exact_number_of_the_text", "a * 3.25", F(true, 16, 8), D, F(true, 20, 10)),
        typing("inexact_number_takes_the_best_precision", "a + 0.1", F(true, 8, 4), D, F(true, 16, 11)),
        typing("width_limit_drops_fraction_bits", "a * b", F(true, 64, 10), F(true, 100, 20), F(true, 128, -6)),
        typing("double_and_single_give_double", "a + b", D, S, D),
        typing("an_integer_meets_floating_point_as_its_value", "a * b", F(true, 32, 0), D, D),
        typing("single_and_a_number_stay_single", "a * 2", S, D, S),
        typing("numbers_of_the_text_fold", "a + 2 * 3 - 1", D, D, D),
        typing("comparison_is_boolean", "a < b", F(true, 16, 8), D, B),
        typing("shift_keeps_the_type", "a >> 3", F(true, 16, 8), D, F(true, 16, 8)),
        typing("element_of_a_vector", "a[2]", V3, D, D),
        refused("fixed_and_double_mix", "a + b", F(true, 16, 8), D, "check:type"),
        refused("boolean_arithmetic", "(a > 0) + 1", D, D, "check:type"),
        refused("matrix_arithmetic", "a + 1", V3, D, "check:type"),
        refused("shift_of_a_double", "a >> 1", D, D, "check:type"),
        refused("slope_bias_arithmetic", "a + a", SLOPED, D, "check:type"),
        refused("index_outside_the_vector", "a[3]", V3, D, "check:index"),
        refused("index_that_is_no_integer", "a[0.5]", V3, D, "check:index"),
        refused("fixed_division_by_zero", "a / 0", F(true, 16, 8), D, "check:type"),
        refused("comparisons_do_not_chain", "a < b < 1", D, D, "parse:unexpected"),
        refused("boolean_compared_with_a_number", "(a > 0) == 1", D, D, "check:type"),
    };
}

class Typing : public OztTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, GivesTheResultTypeOrRefuses)
{
    const TypingCase& c = GetParam();
    TempDir dir;
    // The expression stands in row 2, where the refused cases expect their error. double(s[0])
    // lets one text serve all result types: a scalar is its own element 0, and the cast fits the
    // kernel's double output.
    dir.write("probe.qn", std::string("function y = probe(a, b)\n    s = ") + c.expr + ";\n    y = double(s[0]);\nend\n");
    api->add_directory(dir.path(), false);
    CG::Fcn* k = compile("probe", {c.a(types()), c.b(types())}, {d()});
    // A refused case ends here, since there is no compiled function to look into.
    if (c.result == nullptr) {
        EXPECT_EQ(k, nullptr);
        ASSERT_EQ(api->reported.size(), 1u);
        EXPECT_EQ(api->reported[0].getCode(), c.code) << api->reported[0].getText();
        EXPECT_EQ(api->reported[0].row(), 2);
        return;
    }
    ASSERT_NE(k, nullptr) << lastFailure;
    // s is a local of the implementation and not of the kernel k that calls it.
    CG::Fcn* probe = compiledFunction("probe");
    CG::Var* s = CG::Var::cast(probe->localScope()->findByName("s", CG_OBJ_VAR));
    ASSERT_NE(s, nullptr) << CG::Printer::print(probe);
    CG::Type* want = c.result(types());
    // Compares pointers, so it relies on the factory giving the same object for equal types.
    EXPECT_EQ(s->type(), want) << "got " << s->type()->name() << ", want " << want->name();
}

INSTANTIATE_TEST_SUITE_P(Rules, Typing, ::testing::ValuesIn(typingCases()),
                         [](const ::testing::TestParamInfo<TypingCase>& aInfo) { return std::string(aInfo.param.name); });

// Whole functions: the value y takes for u = 3, or the error they make.
struct ProgramCase {
    const char* name;
    const char* text;  // of "prog.qn", a function y = prog(u) of a double
    // Compared exactly, so pick values a double can hold, such as 1.5. Rows that expect an error
    // put 0 here and it is not read.
    double result;
    const char* code;  // the error expected, or null
    // Row of the expected error, counted from 1 at the function line; 0 and not read when a value
    // is expected.
    int row;
};

// Some values traced for u = 3. The counted loop adds 2 + 3 + 4 + 5 = 14. Elements are numbered
// down the columns, so m[1] is m[1, 0] = 3 and m[2] is m[0, 1] = 6, in all 9. With one fraction
// bit, 0.75 becomes 1 by nearest and 0.5 by floor, in all 1.5. The converted complex parts are
// 0.75 and -0.375; with two fraction bits the second is floored to -0.5, which leaves 0.25. The
// branch with u >> 1 is skipped for a double, or its shift would be a type error.
const ProgramCase PROGRAMS[] = {
    {"counted_loop_runs_from_first_to_last", "function y = prog(u)\n y = 0;\n for k = 2 : 5\n  y = y + k;\n end\nend\n", 14, nullptr, 0},
    {"loop_with_last_below_first_runs_no_pass", "function y = prog(u)\n y = u;\n for k = 3 : 2\n  y = y + 1;\n end\nend\n", 3, nullptr, 0},
    {"loop_bounds_are_evaluated_once", "function y = prog(u)\n n = int32(3);\n y = 0;\n for k = 1 : n\n  n = n + 1;\n  y = y + 1;\n end\nend\n",
     3, nullptr, 0},
    {"while_tests_before_each_pass", "function y = prog(u)\n y = u;\n while y < 10\n  y = y * 2;\n end\nend\n", 12, nullptr, 0},
    {"elseif_chain", "function y = prog(u)\n if u < 0\n  y = -1;\n elseif u < 2\n  y = 0;\n elseif u < 4\n  y = 1;\n else\n  y = 2;\n end\nend\n",
     1, nullptr, 0},
    {"constant_condition_skips_the_other_branch", "function y = prog(u)\n if isfixed(u)\n  y = u >> 1;\n else\n  y = u / 2;\n end\nend\n",
     1.5, nullptr, 0},
    {"inputs_can_be_assigned", "function y = prog(u)\n u = u + 1;\n y = u;\nend\n", 4, nullptr, 0},
    {"element_writes_of_a_local_matrix", "function y = prog(u)\n m = zeros(2, 2);\n m[1, 0] = u;\n m[0, 1] = 2 * u;\n y = m[1] + m[2];\nend\n",
     9, nullptr, 0},
    {"a_scalar_is_its_own_element_0", "function y = prog(u)\n y = u[0];\nend\n", 3, nullptr, 0},
    {"casts_with_their_own_modes",
     "function y = prog(u)\n y = double(fixed(u / 4, 1, 8, 1, \"nearest\")) + double(fixed(u / 4, 1, 8, 1, \"floor\"));\nend\n", 1.5, nullptr, 0},
    {"several_outputs_to_new_variables", "function y = prog(u)\n [a, b] = two(u);\n y = a - b;\nend\nfunction [p, q] = two(x)\n p = x * 10;\n q = x;\nend\n",
     27, nullptr, 0},
    {"first_output_in_an_expression", "function y = prog(u)\n y = two(u) + 1;\nend\nfunction [p, q] = two(x)\n p = x * 10;\n q = x;\nend\n",
     31, nullptr, 0},
    {"complex_value_and_its_parts", "function y = prog(u)\n z = complex(u, 2 * u);\n y = real(z) - imag(z) / 4;\nend\n", 1.5, nullptr, 0},
    {"number_part_of_a_complex_takes_the_other_part_type",
     "function y = prog(u)\n z = complex(fixed(u, 1, 8, 2), 0.5);\n y = double(real(z)) + double(imag(z));\nend\n", 3.5, nullptr, 0},
    {"complex_assignment_converts_each_part",
     "function y = prog(u)\n z = complex(fixed(u, 1, 8, 2), fixed(u, 1, 8, 2));\n z = complex(u / 4, -u / 8);\n y = double(real(z)) + "
     "double(imag(z));\nend\n",
     0.25, nullptr, 0},
    {"complex_arithmetic", "function y = prog(u)\n z = complex(u, u);\n y = z + 1;\nend\n", 0, "check:type", 3},
    {"complex_condition", "function y = prog(u)\n z = complex(u, u);\n if z\n  y = 1;\n else\n  y = 0;\n end\nend\n", 0, "check:type", 3},
    {"complex_parts_of_two_types", "function y = prog(u)\n z = complex(u, single(u));\n y = real(z);\nend\n", 0, "check:type", 2},
    {"complex_needs_two_parts", "function y = prog(u)\n z = complex(u);\n y = real(z);\nend\n", 0, "check:arity", 2},
    {"part_of_a_real_value", "function y = prog(u)\n y = imag(u);\nend\n", 0, "check:type", 2},
    {"complex_value_given_to_a_real_output", "function y = prog(u)\n y = complex(u, u);\nend\n", 0, "check:type", 2},
    {"read_before_set", "function y = prog(u)\n y = t;\n t = u;\nend\n", 0, "check:undefined", 2},
    {"set_in_one_branch_only", "function y = prog(u)\n if u > 0\n  t = u;\n end\n y = t;\nend\n", 0, "check:undefined", 5},
    {"loop_variable_assigned_in_its_loop", "function y = prog(u)\n y = 0;\n for k = 0 : 2\n  k = 1;\n end\nend\n", 0, "check:type", 4},
    {"loop_variable_has_no_value_after_its_loop", "function y = prog(u)\n for k = 0 : 2\n  y = u;\n end\n y = k;\nend\n", 0, "check:undefined", 5},
    {"element_write_needs_a_matrix_with_a_value", "function y = prog(u)\n m[0] = u;\n y = u;\nend\n", 0, "check:undefined", 2},
    {"non_integer_loop_bound", "function y = prog(u)\n y = 0;\n for k = 0 : u\n  y = y + 1;\n end\nend\n", 0, "check:type", 3},
    {"outputs_of_a_call_must_match", "function y = prog(u)\n [a, b, c] = two(u);\n y = a;\nend\nfunction [p, q] = two(x)\n p = x;\n q = x;\nend\n",
     0, "check:arity", 2},
    {"boolean_needs_a_comparison", "function y = prog(u)\n b = u > 0;\n b = 1.5;\n y = u;\nend\n", 0, "check:type", 3},
    {"unknown_mode", "function y = prog(u)\n y = double(fixed(u, 1, 8, 1, \"sideways\"));\nend\n", 0, "check:type", 2},
    {"break_is_not_a_statement", "function y = prog(u)\n y = u;\n while true\n  break\n end\nend\n", 0, "parse:unexpected", 4},
    {"global_state_is_refused", "function y = prog(u)\n global g\n y = u;\nend\n", 0, "check:persistent", 2},
    {"unterminated_string", "function y = prog(u)\n y = double(fixed(u, 1, 8, 1, \"near));\nend\n", 0, "parse:unexpected", 2},
    {"stray_character", "function y = prog(u)\n y = u $ 2;\nend\n", 0, "parse:unexpected", 2},
};

class Programs : public OztTest, public ::testing::WithParamInterface<ProgramCase> {};

// Expects either a value or one error, never both. The kernel has one double input and one double
// output, so a program that computes in another type has to cast its result.
TEST_P(Programs, ComputeTheirValueOrReportTheirError)
{
    const ProgramCase& c = GetParam();
    TempDir dir;
    dir.write("prog.qn", c.text);
    api->add_directory(dir.path(), false);
    CG::Fcn* k = compile("prog", {d()}, {d()});
    if (c.code != nullptr) {
        EXPECT_EQ(k, nullptr);
        // Exactly one message, so a mistake must not bring further errors after it, and a warning
        // beside it would fail the row too.
        ASSERT_EQ(api->reported.size(), 1u) << lastFailure;
        EXPECT_EQ(api->reported[0].getCode(), c.code) << api->reported[0].getText();
        EXPECT_EQ(api->reported[0].row(), c.row) << api->reported[0].getText();
        return;
    }
    ASSERT_NE(k, nullptr) << lastFailure;
    // Includes the helper functions of the text, such as two, and not just the kernel.
    for (CG::Fcn* f : compiledFunctions()) {
        EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(f)), "");
    }
    EXPECT_EQ(run(k, {{3}}).at(0).toDouble(), c.result) << CG::Printer::print(compiledFunction("prog"));
}

INSTANTIATE_TEST_SUITE_P(Rules, Programs, ::testing::ValuesIn(PROGRAMS),
                         [](const ::testing::TestParamInfo<ProgramCase>& aInfo) { return std::string(aInfo.param.name); });

// A kernel of complex types: its complex input is read by parts and its complex output, of another
// base type, takes a converted value.
TEST_F(OztTest, ComplexKernelInputsAndOutputsConvertPartByPart)
{
    TempDir dir;
    dir.write("swap.qn", "function y = swap(z)\n y = complex(imag(z), real(z));\nend\n");
    api->add_directory(dir.path(), false);
    CG::Type* cd = types().complexType(d());
    // Differs from the input in its base type, so the call has to convert the real and the
    // imaginary part.
    CG::Type* cs16En8 = types().complexType(fx(true, 16, 8));
    CG::Fcn* k = compile("swap", {cd}, {cs16En8});
    ASSERT_NE(k, nullptr) << lastFailure;
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(compiledFunction("swap"))), "");
    CG::Interpreter interp(&ctx);
    // The parts change places: -2.7 * 256 = -691.2 is floored to -692, and 1.3 * 256 = 332.8 to
    // 332. A negative value is needed to tell floor from rounding toward zero.
    CG::Value y = interp.run(k, {interp.makeComplex(cd, 1.3, -2.7)}).at(0);
    // Floor rounding of each part into s16En8; 300 saturates at the type's maximum.
    EXPECT_EQ(y.re().toDouble(), std::floor(-2.7 * 256) / 256);
    EXPECT_EQ(y.im().toDouble(), std::floor(1.3 * 256) / 256);
    // 300 goes in as the real part and comes out as the imaginary one. The type ends at 32767 /
    // 256, just below 128, so the value is held there and does not wrap.
    y = interp.run(k, {interp.makeComplex(cd, 300, 0)}).at(0);
    EXPECT_EQ(y.im().toDouble(), 32767.0 / 256);
}

TEST_F(OztTest, NestingBeyondTheLimitIsAnErrorNotAStackOverflow)
{
    TempDir dir;
    // The parentheses balance, so the depth is the only thing wrong with this text.
    std::string deep = "function y = deep(u)\n y = " + std::string(5000, '(') + "u" + std::string(5000, ')') + ";\nend\n";
    std::string chain = "function y = chain(u)\n y = u";
    // No parentheses at all, but additions group to the left, so every further term puts the tree
    // one level deeper. The limit has to cover such chains as well.
    for (int i = 0; i < 5000; ++i) {
        chain += " + u";
    }
    chain += ";\nend\n";
    std::string blocks = "function y = blocks(u)\n y = u;\n";
    // The blocks are left without their end. The expected code therefore also shows that the limit
    // is reached before the end of the text, where the missing end would be a different error.
    for (int i = 0; i < 500; ++i) {
        blocks += "if u > 0\n";
    }
    dir.write("deep.qn", deep);
    dir.write("chain.qn", chain);
    dir.write("blocks.qn", blocks);
    api->add_directory(dir.path(), false);
    // The three texts share one compiler object, so the messages are cleared each time, and a
    // failure must not disturb the next compilation.
    for (const char* name : {"deep", "chain", "blocks"}) {
        api->reported.clear();
        EXPECT_EQ(compile(name, {d()}, {d()}), nullptr) << name;
        ASSERT_EQ(api->reported.size(), 1u) << name;
        EXPECT_EQ(api->reported[0].getCode(), "parse:tooDeep") << name;
    }
}

}  // namespace
