// Each broken text gives one error message of the right kind and code, at the right path, row
// and column, and the compiler object compiles the next algorithm as if nothing had happened.
#include <gtest/gtest.h>

#include "OztFixture.hpp"

namespace {

using ozttest::OztTest;

// A table of broken texts drives one parameterized test, and four single tests cover what the
// table cannot: a compiler object that keeps its own messages, a warning, the step limit, and
// calls out of order. The table test goes through the fixture's compile, which leaves messages in
// api->reported and the reason of a failure in lastFailure. Two of the single tests drive the
// steps by hand instead: start a session, parse, check, compile.
struct ErrorCase {
    const char* name;
    const char* impl;
    // Number of kernel inputs, all of them double. Only the row whose wrapper passes one argument
    // too many to alg_scale has two.
    unsigned inputs;
    const char* code;
    const char* file;  // the fixture the error is in; null: the wrapper
    int row;
    // Counted from 1, like the row: in "[y] = alg_scale( u );" the called name starts at column 7,
    // and in "function [y] = k..." the kernel name starts at column 16.
    int column;
    const char* wrapper;  // a wrapper of its own, or null
};

// A wrapper whose kernel name is one character longer than a name may be.
const std::string LONG_NAME_WRAPPER = "function [y] = k" + std::string(255, 'x') + "( u )\n[y] = alg_scale( u );\n";

// This table must stay below LONG_NAME_WRAPPER: one row stores its c_str(), and objects of one
// source file are initialized in the order of their definitions. The string must not be changed
// afterwards either, or the stored pointer dangles.
const ErrorCase ERROR_CASES[] = {
    {"syntax_error", "bad_syntax", 1, "parse:unexpected", "bad_syntax.qn", 2, 18, nullptr},
    {"type_error", "bad_type", 1, "check:type", "bad_type.qn", 3, 11, nullptr},
    {"recursion", "bad_recursive", 1, "check:recursion", "bad_recursive.qn", 7, 13, nullptr},
    {"missing_file", "no_such_impl", 1, "resolve:noFile", nullptr, 2, 7, nullptr},
    {"persistent_state", "bad_persistent", 1, "check:persistent", "bad_persistent.qn", 2, 5, nullptr},
    {"undefined_name", "bad_undefined", 1, "check:undefined", "bad_undefined.qn", 2, 13, nullptr},
    {"file_and_function_names_differ", "bad_name", 1, "resolve:nameMismatch", "bad_name.qn", 1, 14, nullptr},
    {"output_not_set_on_every_path", "bad_unset_output", 1, "check:notAssigned", "bad_unset_output.qn", 1, 10, nullptr},
    {"wrapper_names_another_kernel", "alg_scale", 1, "bind:kernelMismatch", nullptr, 1, 16,
     "function [y] = kernel_other( u )\n[y] = alg_scale( u );\n"},
    {"name_longer_than_a_name_may_be", "alg_scale", 1, "parse:unexpected", nullptr, 1, 16, LONG_NAME_WRAPPER.c_str()},
    {"too_many_arguments", "alg_scale", 2, "check:arity", nullptr, 2, 7,
     "function [y] = kernel_alg_scale_internal( u0, u1 )\n[y] = alg_scale( u0, u1 );\n"},
};

class ErrorFixture : public OztTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorFixture, OneMessageAtTheRightPlaceThenTheNextCompilationWorks)
{
    const ErrorCase& c = GetParam();
    std::vector<CG::Type*> ins(c.inputs, d());
    // A local copy, because compile takes a pointer to a string. A row without its own wrapper
    // passes null and leaves the wrapper text to the fixture.
    std::string wrapper = c.wrapper ? c.wrapper : "";
    EXPECT_EQ(compile(c.impl, ins, {d()}, c.wrapper ? &wrapper : nullptr), nullptr);
    // An ASSERT and not an EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(api->reported.size(), 1u) << lastFailure;
    const OZT::Message& m = api->reported.front();
    EXPECT_EQ(m.getKind(), OZT::MSG_ERROR);
    EXPECT_EQ(m.getCode(), c.code) << m.getText();
    // An error in the wrapper is reported under the default path of its buffer, which ends in the
    // buffer's number. nextBufferId - 1 is the number the failed compile used, so the path has to
    // be built before the second compile below takes another one.
    std::string path = c.file ? ozttest::fixtureDir() + "/" + c.file
                              : "tests/platform/ozt/OztFixture.hpp:compile#" + std::to_string(nextBufferId - 1);
    EXPECT_EQ(m.path(), path);
    EXPECT_EQ(m.row(), c.row) << m.getText();
    EXPECT_EQ(m.column(), c.column) << m.getText();
    EXPECT_FALSE(m.getText().empty());

    // Without this the emptiness check below would still see the message of the broken text.
    api->reported.clear();
    CG::Fcn* k = compile("alg_scale", {d()}, {d()});
    ASSERT_NE(k, nullptr) << lastFailure;
    EXPECT_TRUE(api->reported.empty());
    EXPECT_EQ(run(k, {{2}}).at(0).toDouble(), 7.5);
}

// The row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BrokenTexts, ErrorFixture, ::testing::ValuesIn(ERROR_CASES),
                         [](const ::testing::TestParamInfo<ErrorCase>& aInfo) { return std::string(aInfo.param.name); });

using Diagnostics = OztTest;

// Uses an API object of its own in place of the fixture's, so the message is read from messages()
// and not from api->reported. The mistake is one of types: parsing has to succeed, and the
// exception has to come from check_functions.
TEST_F(Diagnostics, WithoutAnOverrideTheMessageIsKeptAndTheStepEndsWithAFatalException)
{
    OZT::API plain(&ctx, common, machine, nullptr, nullptr);
    plain.add_directory(ozttest::fixtureDir(), true);
    CG::Scope* session = cg_scope_create(common, "Session Scope", ctx.pool());
    // The kernel has the name the wrapper text below declares. With another name the error would
    // be bind:kernelMismatch, as in the table above, and not the type error wanted here.
    CG::Fcn* k = CG::FcnBuilder(session, "kernel_bad_type", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    plain.start_new_session(session, nullptr, nullptr, nullptr);
    OZT::TextBuffer* b = plain.new_buffer(OZT::ResourcePath::getDefault(u"plain"),
                                          wq::i18n::to_ustring(ozttest::wrapperText("kernel_bad_type", "bad_type", 1, 1)));
    OZT::FunctionArray* fcns = plain.parse_function(k, b);
    EXPECT_THROW(plain.check_functions(fcns), OZT::FatalException);
    // The array that parse_function gave is released here although the check threw.
    plain.release_functions(fcns);
    ASSERT_EQ(plain.messages().size(), 1u);
    EXPECT_EQ(plain.messages()[0].getCode(), "check:type");
    EXPECT_EQ(plain.messages()[0].row(), 3);
    // The failed session is not compiled: the kernel keeps its empty graph.
    plain.compile_functions(true);
    EXPECT_TRUE(k->cfg()->statementsInOrder().empty());
    plain.forget_specializations();
}

TEST_F(Diagnostics, AWarningIsReportedAndTheCompilationGoesOn)
{
    ozttest::TempDir dir;
    // spare is set and not read, which earns the warning. It stands in row 2 after four blanks,
    // hence column 5. The output does not depend on it, so an input of 3 gives 3.
    dir.write("warn_unused.qn", "function y = warn_unused(u)\n    spare = u * 2;\n    y = u;\nend\n");
    api->add_directory(dir.path(), true);
    CG::Fcn* k = compile("warn_unused", {d()}, {d()});
    ASSERT_NE(k, nullptr) << lastFailure;
    ASSERT_EQ(api->reported.size(), 1u);
    EXPECT_EQ(api->reported[0].getKind(), OZT::MSG_WARNING);
    EXPECT_EQ(api->reported[0].getCode(), "check:unusedVar");
    EXPECT_EQ(api->reported[0].row(), 2);
    EXPECT_EQ(api->reported[0].column(), 5);
    EXPECT_EQ(run(k, {{3}}).at(0).toDouble(), 3.0);
}

TEST_F(Diagnostics, TheStepLimitEndsACompilationThatWorksTooLong)
{
    // Far too few steps for this algorithm. Running out of them is no error in the text, so the
    // reason shows up in lastFailure while api->reported stays empty.
    api->set_step_limit(50);
    EXPECT_EQ(compile("alg_cordic_sincos", {d(), vec(d(), 4), intT(32), d()}, {d(), d()}), nullptr);
    EXPECT_NE(lastFailure.find("step limit"), std::string::npos) << lastFailure;
    EXPECT_TRUE(api->reported.empty());
    // The same object then compiles the same algorithm, so the aborted attempt must leave nothing
    // behind that stops a later one.
    api->set_step_limit(50000000);
    EXPECT_NE(compile("alg_cordic_sincos", {d(), vec(d(), 4), intT(32), d()}, {d(), d()}), nullptr) << lastFailure;
}

// Puts wrong calls between the steps of one good compilation. The good steps use the same kernel,
// buffer and session throughout, so the result of 7.5 at the end shows that the refused calls
// spoiled none of them.
TEST_F(Diagnostics, CallsOutOfOrderEndWithAFatalExceptionAndChangeNothing)
{
    CG::Scope* session = cg_scope_create(common, "Session Scope", ctx.pool());
    CG::Fcn* k = CG::FcnBuilder(session, "kernel_alg_scale_internal", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    OZT::TextBuffer* b = api->new_buffer(OZT::ResourcePath::getDefault(u"order"),
                                         wq::i18n::to_ustring(ozttest::wrapperText("kernel_alg_scale_internal", "alg_scale", 1, 1)));
    // No session yet.
    EXPECT_THROW(api->parse_function(k, b), OZT::FatalException);
    api->start_new_session(session, nullptr, nullptr, nullptr);
    // A buffer the object did not make.
    OZT::TextBuffer foreign(OZT::ResourcePath::getDefault(u"foreign"), u"function y = f(u)\n");
    EXPECT_THROW(api->parse_function(k, &foreign), OZT::FatalException);
    // The first parse that is accepted. The two refused before it used up neither the kernel nor
    // the buffer.
    OZT::FunctionArray* fcns = api->parse_function(k, b);
    // A second kernel for the same session.
    EXPECT_THROW(api->parse_function(k, b), OZT::FatalException);
    api->check_functions(fcns);
    api->compile_functions(true);
    api->forget_specializations();
    // A parsed function of a compilation that was forgotten.
    EXPECT_THROW(api->check_functions(fcns), OZT::FatalException);
    // Forgetting the compilation does not release this array; it is still handed back here. The
    // kernel keeps its compiled body as well, as the run below shows.
    api->release_functions(fcns);
    EXPECT_TRUE(api->reported.empty());
    EXPECT_EQ(run(k, {{2}}).at(0).toDouble(), 7.5);
}

}  // namespace
