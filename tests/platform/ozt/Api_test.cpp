// The compiler object's own promises: positions in buffers, paths, options and directories,
// per-session math settings.
#include <gtest/gtest.h>

#include "OztFixture.hpp"

namespace {

using ozttest::OztTest;

TEST(TextBuffer, MapsPositionsToRowsAndColumnsFromOne)
{
    OZT::TextBuffer b(OZT::ResourcePath::getDefault(u"t"), u"ab\n\tc\r\n\nxyz");
    struct Case {
        uint32_t pos;
        int row;
        int column;
    };
    // A line break belongs to the row it ends, so position 2 is column 3 of row 1. A tab counts as
    // one column: position 4, just after it, is column 2. Position 11 is the end of the text, and
    // anything beyond, such as 999, is held there.
    const Case cases[] = {{0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {4, 2, 2}, {7, 3, 1}, {8, 4, 1}, {10, 4, 3}, {11, 4, 4}, {999, 4, 4}};
    for (const Case& c : cases) {
        int row = 0;
        int column = 0;
        b.mapPos2RowCol(c.pos, row, column);
        EXPECT_EQ(row, c.row) << "position " << c.pos;
        EXPECT_EQ(column, c.column) << "position " << c.pos;
    }
    // The row text leaves out both characters of the \r\n ending, and a row past the last gives an
    // empty text instead of failing.
    EXPECT_EQ(b.rowText(2), u"\tc");
    EXPECT_EQ(b.rowText(5), u"");
}

TEST(ResourcePath, DefaultPathsCarryTheirBufferIdFilesTheirPath)
{
    OZT::ResourcePath p = OZT::ResourcePath::getDefault(L"host.cpp:compile");
    EXPECT_EQ(p.text(), u"host.cpp:compile");
    // The suffix appears once an id is set; before that the text is the bare name.
    p.setBufferId(7);
    EXPECT_EQ(p.text(), u"host.cpp:compile#7");
    EXPECT_EQ(OZT::ResourcePath::fromFile("/d/impl.qn").text(), u"/d/impl.qn");
}

TEST(Message, FormatsCodeAndTextAndKeepsItsPlace)
{
    OZT::TextBuffer b(OZT::ResourcePath::fromFile("/x/y.qn"), u"one\ntwo");
    // Position 5 is the w of "two": the first row takes positions 0 to 3 with its line break, so
    // the message lands on row 2, column 2.
    OZT::Message m(OZT::MSG_ERROR, OZT::Location(&b, 5), "check:type", "a fault");
    CG::StringBuffer text;
    m.messageLCP(text);
    EXPECT_EQ(text.str(), "check:type: a fault");
    EXPECT_EQ(m.row(), 2);
    EXPECT_EQ(m.column(), 2);
    EXPECT_EQ(m.path(), "/x/y.qn");
}

using ApiTest = OztTest;

TEST_F(ApiTest, OptionsAreCopiedAndDirectoriesListedOnce)
{
    OZT::GlobalOptions global;
    global.setMustInlineFlag(4);
    OZT::SessionOptions session;
    session.setFixedPointWidthLimit(40);
    OZT::API a(&ctx, common, machine, &global, &session);
    // Changing the caller's objects after construction must not reach the compiler, which still
    // reports 4 and 40 below.
    global.setMustInlineFlag(64);
    session.setFixedPointWidthLimit(12);
    EXPECT_EQ(a.globalOptions().mustInlineFlag(), 4u);
    EXPECT_EQ(a.sessionOptions().fixedPointWidthLimit(), 40);
    EXPECT_EQ(a.quenor_scope(), machine);
    a.add_directory("b", true);
    a.add_directory("a", false);
    a.add_directory("b", true);
    a.add_directory("c", true);
    // True adds at the end and false puts the directory in front: b, then a b, then the repeated b
    // is ignored, then a b c.
    EXPECT_EQ(a.directories(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ApiTest, DirectoriesAreSearchedInOrder)
{
    ozttest::TempDir first;
    first.write("alg_scale.qn", "function y = alg_scale(u)\n    y = u * 100;\nend\n");
    // This directory goes in front, so its alg_scale hides the fixture of the same name. The input
    // 2 then gives 200, where the fixture's 3.25 u + 1 would give 7.5.
    api->add_directory(first.path(), false);
    CG::Fcn* k = compile("alg_scale", {d()}, {d()});
    ASSERT_NE(k, nullptr) << lastFailure;
    EXPECT_EQ(run(k, {{2}}).at(0).toDouble(), 200.0);
}

TEST_F(ApiTest, MathSettingsOfOneSessionOverrideTheDefault)
{
    // 3.25 u + 1 for u = 1/256 is 1 + 3.25/256: floor gives 1 + 3/256, nearest 1 + 3/256 too,
    // ceiling 1 + 4/256.
    zumath ceiling;
    ceiling.fRoundingMode = FXP_ROUND_CEIL;
    ceiling.fOverflowMode = OVERFLOW_MODE_SATURATE;
    CG::Type* t = fx(true, 16, 8);
    CG::Fcn* floored = compile("alg_scale", {t}, {t});
    ASSERT_NE(floored, nullptr) << lastFailure;
    // The next session is number 2.
    api->set_default_zumath(&ceiling, 2);
    CG::Fcn* ceiled = compile("alg_scale", {t}, {t});
    ASSERT_NE(ceiled, nullptr) << lastFailure;
    // This kernel runs after the setting was made and must still floor: the mode is fixed when a
    // kernel is compiled, not when it runs.
    EXPECT_EQ(run(floored, {{1.0 / 256}}).at(0).toDouble(), 1 + 3.0 / 256);
    EXPECT_EQ(run(ceiled, {{1.0 / 256}}).at(0).toDouble(), 1 + 4.0 / 256);
}

TEST_F(ApiTest, ParseCheckAndCompileLeaveTheResetFunctionAlone)
{
    // Two inputs and two outputs are compiled so that a stray statement or parameter would have
    // cause to appear in the reset function, which must stay empty.
    CG::Fcn* k = compile("alg_sumdiff", {d(), d()}, {d(), d()});
    ASSERT_NE(k, nullptr) << lastFailure;
    EXPECT_TRUE(reset->cfg()->statementsInOrder().empty());
    EXPECT_EQ(reset->numInputs() + reset->numOutputs(), 0u);
    EXPECT_EQ(flatten(run(k, {{5}, {3}})), (std::vector<double>{8, 2}));
}

}  // namespace
