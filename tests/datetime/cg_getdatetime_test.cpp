// The date-and-time coder against a proleptic-Gregorian calendar written in the test: quick
// cases of every shape, full 400-year cycles (sweeps) and leap seconds of a fixture table.
#include "DateTimeFixture.hpp"
#include "qxir/Assert.hpp"

namespace {

using BXDateTime::DateTimeType;
using qxtest::CivilTime;
using qxtest::civilFromSeconds;
using qxtest::daysFromCivil;

// Seconds from 00:00:00 on 1 January of aBase to the date at 00:00:00.
int64_t secondsTo(int64_t aBase, int64_t aYear, unsigned aMonth, unsigned aDay)
{
    // Both day numbers come from the same calendar, so their difference does not depend on its day
    // zero. From 1 January 1970 to 6 January 1980 it is 3652 + 5 = 3657 days, or 315964800
    // seconds.
    return (daysFromCivil(aYear, aMonth, aDay) - daysFromCivil(aBase, 1, 1)) * 86400;
}

// The parameter chooses where the algorithm's code goes: true expands it in the calling function,
// false puts it into a utility function.
class DateTest : public qxtest::DateTimeTest, public ::testing::WithParamInterface<bool> {};

std::string inlineName(const ::testing::TestParamInfo<bool>& aInfo) { return aInfo.param ? "Inline" : "UtilityFcn"; }

TEST_P(DateTest, YearEndsAndTheEndOfFebruary)
{
    const DateTimeType from1601(1601, 0, false);
    const DateTimeType from1970(1970, 0, false);
    // Counted from 6 January 1980, an epoch inside the base year's calendar.
    const uint32_t epoch1980 = static_cast<uint32_t>(secondsTo(1970, 1980, 1, 6));
    // The epoch is given in seconds from 1 January of the base year, so count 0 means 6 January
    // 1980 here.
    const DateTimeType from1980(1970, epoch1980, false);
    CG::Fcn* wide = dateFcn("wide", &from1601, integer(64, false), GetParam());
    CG::Fcn* narrow = dateFcn("narrow", &from1970, integer(32, false), GetParam(),
                              {integer(16, false), dbl(), integer(16), integer(32), u8(), sgl()});
    CG::Fcn* shifted = dateFcn("shifted", &from1980, integer(64), GetParam());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(remainingCallees(module).empty());
    struct Case {
        int64_t year;
        unsigned month;
        unsigned day;
        int64_t secondsInDay;
    };
    const Case cases[] = {{1899, 12, 31, 86399}, {1900, 1, 1, 0},   {1900, 2, 28, 86399}, {1900, 3, 1, 0},
                          {1999, 12, 31, 86399}, {2000, 2, 29, 0},  {2000, 2, 29, 86399}, {2000, 12, 31, 86399},
                          {2001, 1, 1, 0},       {2004, 2, 29, 3723}, {2100, 2, 28, 86399}, {2100, 3, 1, 0},
                          {2100, 12, 31, 86399}, {1970, 1, 1, 0},   {1970, 1, 1, 86399},  {1972, 2, 29, 43200},
                          {1972, 3, 1, 0},       {2038, 1, 19, 11647}, {2105, 12, 31, 86399}};
    for (const Case& c : cases) {
        int64_t fromBase = secondsTo(1601, c.year, c.month, c.day) + c.secondsInDay;
        CivilTime expected = civilFromSeconds(1601, fromBase);
        EXPECT_EQ(runDate(wide, fromBase), expected);
        // 2105 is the last year that fits whole into an unsigned 32-bit count from 1970: the
        // largest count, 4294967295, falls on 7 February 2106.
        if (c.year >= 1970 && c.year < 2106) {
            int64_t from1970Count = secondsTo(1970, c.year, c.month, c.day) + c.secondsInDay;
            EXPECT_EQ(runDate(narrow, from1970Count), expected);
            // Dates before 6 January 1980, such as those of 1970 and 1972, would need a negative
            // count and are left out for shifted.
            if (from1970Count >= epoch1980) {
                EXPECT_EQ(runDate(shifted, from1970Count - epoch1980), expected);
            }
        }
    }
}

TEST_P(DateTest, DayFiftyNineOfALeapAndACommonBaseYear)
{
    const DateTimeType leap(2024, 0, false);
    const DateTimeType common(2023, 0, false);
    CG::Fcn* inLeap = dateFcn("leap", &leap, integer(32, false), GetParam());
    CG::Fcn* inCommon = dateFcn("common", &common, integer(32, false), GetParam());
    lower();
    ASSERT_EQ(verifyAll(), "");
    // Days count from 0, so day 59 follows the 31 + 28 days of January and February: 29 February
    // in 2024, but 1 March in 2023.
    EXPECT_EQ(runDate(inLeap, 59 * 86400), (CivilTime{2024, 2, 29, 0, 0, 0}));
    EXPECT_EQ(runDate(inCommon, 59 * 86400), (CivilTime{2023, 3, 1, 0, 0, 0}));
    EXPECT_EQ(runDate(inCommon, 0), (CivilTime{2023, 1, 1, 0, 0, 0}));
    EXPECT_EQ(runDate(inCommon, 86399), (CivilTime{2023, 1, 1, 23, 59, 59}));
}

// A count narrower than 64 bits wraps neither its sum with the epoch nor the year: an 8-bit
// count of a base year beyond its range, a 32-bit count up to its largest value.
TEST_P(DateTest, NarrowCountsWrapNeitherTheEpochNorTheYear)
{
    // The base year 6396 does not fit an int8, and neither does the largest count plus the epoch,
    // 127 + 9 = 136. The expected time is therefore 136 s, or 2 min 16 s.
    const DateTimeType from6396(6396, 9, false);
    const DateTimeType from1900(1900, 0, false);
    const uint32_t epoch1980 = static_cast<uint32_t>(secondsTo(1970, 1980, 1, 6));
    const DateTimeType from1980(1970, epoch1980, false);
    CG::Fcn* wide = dateFcn("wide", &from1980, integer(32, false), GetParam());
    CG::Fcn* signed8 = dateFcn("signed8", &from6396, integer(8), GetParam());
    // The year 1900 exceeds 255 as well, so the year has to be computed in a type wider than this
    // function's input.
    CG::Fcn* unsigned8 = dateFcn("unsigned8", &from1900, u8(), GetParam(),
                                 {integer(64), u8(), u8(), u8(), dbl(), u8()});
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runDate(signed8, 0), (CivilTime{6396, 1, 1, 0, 0, 9}));
    EXPECT_EQ(runDate(signed8, 127), (CivilTime{6396, 1, 1, 0, 2, 16}));
    EXPECT_EQ(runDate(unsigned8, 14), (CivilTime{1900, 1, 1, 0, 0, 14}));
    EXPECT_EQ(runDate(unsigned8, 255), (CivilTime{1900, 1, 1, 0, 4, 15}));
    // The middle count brings the sum with the epoch to exactly 4294967295; the last one takes it
    // to 4610932095, which 32 bits would wrap. The expected sum is formed in int64_t.
    for (int64_t count : {int64_t(0), int64_t(4294967295) - epoch1980, int64_t(4294967295)}) {
        EXPECT_EQ(runDate(wide, count), civilFromSeconds(1970, count + epoch1980)) << count;
    }
}

// Integer divisions truncate whatever the callee's rounding: 91 s is 1 min 31 s.
TEST_P(DateTest, TheCalleesRoundingDoesNotRoundTheDivisions)
{
    const DateTimeType from1970(1970, 0, false);
    CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
    info.setInternals({{"DateTimeType", &from1970}});
    qxtest::Callee callee = qxtest::Callee::algorithm(CG::GETDATETIME).withRecord(info).inlined(GetParam());
    // Rounded to nearest, 91 / 60 = 1.52 would become 2 minutes.
    CG::Fcn* nearest = callFcn("nearest", callee.withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST),
                               {integer(32, false)}, standardOutputs());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runDate(nearest, 91), (CivilTime{1970, 1, 1, 0, 1, 31}));
    // This is the last second of day 199: 17279999 / 86400 is just below 200, so a quotient
    // rounded to nearest would name the following day.
    EXPECT_EQ(runDate(nearest, 86400 * 200 - 1), civilFromSeconds(1970, 86400 * 200 - 1));
}

INSTANTIATE_TEST_SUITE_P(Both, DateTest, ::testing::Bool(), inlineName);

// Leap seconds: the table's instants count every earlier leap second; each is shown as second 60
// of the last minute of the day it ends.
class LeapSecondTest : public qxtest::DateTimeTest {
public:
    // Days (from 1 January 1970) that end with a leap second.
    static std::vector<int64_t> leapDays() { return {181, 365, 730, 2000}; }
    // Entry i is the midnight after leapDays()[i], plus the i leap seconds before it, plus the
    // offset. With offset 10 the second entry is 366 * 86400 + 1 + 10 = 31622411. The days ascend,
    // so the instants do too.
    static BXDateTime::LeapSecond::Table fixtureTable(int32_t aOffset)
    {
        BXDateTime::LeapSecond::Table table;
        for (size_t i = 0; i < leapDays().size(); ++i) {
            table.emplace_back(static_cast<uint32_t>((leapDays()[i] + 1) * 86400 + static_cast<int64_t>(i) + aOffset), aOffset);
        }
        return table;
    }
};

class LeapOffsetTest : public LeapSecondTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(LeapOffsetTest, AroundEachInstantAboveTheLastAndBelowTheFirst)
{
    const int32_t offset = GetParam();
    qxtest::LeapTableScope table(fixtureTable(offset));
    const DateTimeType counted(1970, 0, true);
    CG::Fcn* inlined = dateFcn("inlined", &counted, integer(32, false), true);
    CG::Fcn* utility = dateFcn("utility", &counted, integer(64), false);
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (CG::Fcn* fcn : {inlined, utility}) {
        const std::vector<int64_t> days = leapDays();
        for (size_t i = 0; i < days.size(); ++i) {
            // This is the formula of fixtureTable, and the two have to change together. For day
            // 181 with offset 0 the instant is 15724800: the count before it shows 23:59:59, the
            // count itself 23:59:60 and the one after it 00:00:00 of the next day.
            int64_t instant = (days[i] + 1) * 86400 + static_cast<int64_t>(i) + offset;
            CivilTime last = civilFromSeconds(1970, (days[i] + 1) * 86400 - 1);
            CivilTime leap = last;
            leap.second = 60;
            CivilTime next = civilFromSeconds(1970, (days[i] + 1) * 86400);
            EXPECT_EQ(runDate(fcn, instant - 1), last) << fcn->name();
            EXPECT_EQ(runDate(fcn, instant), leap) << fcn->name();
            EXPECT_EQ(runDate(fcn, instant + 1), next) << fcn->name();
        }
        // Past the last entry, all four leap seconds and the offset are in the count and have to
        // come off: with offset 10, count 172887414 shows the time of 172887400.
        int64_t above = (days.back() + 1) * 86400 + 1000;
        EXPECT_EQ(runDate(fcn, above + static_cast<int64_t>(days.size()) + offset), civilFromSeconds(1970, above));
        // Before the first entry only the offset comes off: with offset 10, count 15 shows
        // 00:00:05.
        EXPECT_EQ(runDate(fcn, 5 + offset), civilFromSeconds(1970, 5));
    }
}

std::string offsetName(const ::testing::TestParamInfo<int32_t>& aInfo) { return "Offset" + std::to_string(aInfo.param); }

INSTANTIATE_TEST_SUITE_P(Tables, LeapOffsetTest, ::testing::Values(0, 10), offsetName);

TEST_F(LeapSecondTest, TheStandardTableFromTheFirstToTheLastLeapSecond)
{
    const BXDateTime::LeapSecond::Table& standard = BXDateTime::LeapSecond::standardTable();
    qxtest::LeapTableScope table(standard);
    const DateTimeType counted(1970, 0, true);
    CG::Fcn* fcn = dateFcn("f", &counted, integer(32, false), false);
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_EQ(standard.size(), 27u);
    // 78796800 is exactly 912 days of 86400 s, so neither an earlier leap second nor an offset is
    // in the first instant.
    EXPECT_EQ(standard.front().first, 78796800u);
    EXPECT_EQ(runDate(fcn, 78796800), (CivilTime{1972, 6, 30, 23, 59, 60}));
    EXPECT_EQ(runDate(fcn, standard.back().first), (CivilTime{2016, 12, 31, 23, 59, 60}));
    EXPECT_EQ(runDate(fcn, standard.back().first + 1), (CivilTime{2017, 1, 1, 0, 0, 0}));
}

TEST_F(LeapSecondTest, OnlyTheLeapSecondVariantHasTheTableAndItsLocals)
{
    qxtest::LeapTableScope table(fixtureTable(0));
    const DateTimeType counted(1970, 0, true);
    const DateTimeType plain(1970, 0, false);
    dateFcn("counted", &counted, integer(32, false), true);
    dateFcn("plain", &plain, integer(32, false), true);
    lower();
    std::string text = CG::Printer::print(module);
    // The printed module is cut at the second function: the text before split holds counted, the
    // text from it on holds plain. This needs counted to be built and printed first.
    size_t split = text.find("fcn plain");
    ASSERT_NE(split, std::string::npos);
    for (const char* name : {"isLeapSecond", "leapTable", "leapTableVar", "index"}) {
        EXPECT_NE(text.substr(0, split).find(name), std::string::npos) << name;
        EXPECT_EQ(text.substr(split).find(name), std::string::npos) << name;
    }
    for (const char* name : {"monthDays", "elapseSecInDay", "totalDays", "start400Year", "elapseDays", "numCount4",
                             "numCount100", "numCount400", "estimatedElapseDays", "isLeapYear", "monthDaysVar"}) {
        EXPECT_NE(text.substr(split).find(name), std::string::npos) << name;
    }
}

TEST_F(LeapSecondTest, ATableOfOneEntryIsReportedAndTheCallStays)
{
    qxtest::LeapTableScope table({{78796800u, 0}});
    const DateTimeType counted(1970, 0, true);
    dateFcn("f", &counted, integer(32, false), true);
    // The text is taken before the lowering; finding it equal afterwards shows that the failed
    // assertion left the module unchanged, call included.
    std::string before = CG::Printer::print(module);
    // RECORD_AND_RETURN lets control come back from the failed assertion, so the test can go on to
    // look at the module.
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    lower();
    ASSERT_FALSE(recorder.texts().empty());
    EXPECT_EQ(recorder.texts().front(), "leapSecondTable.size() >= 2");
    EXPECT_EQ(CG::Printer::print(module), before);
    EXPECT_EQ(verifyAll(), "");
}

// Every day of a 400-year cycle at its first and its last second.
struct CycleSweep {
    int64_t baseYear;
    bool inlined;
};

class DateCycleSweep : public qxtest::DateTimeTest, public ::testing::WithParamInterface<CycleSweep> {};

std::string cycleName(const ::testing::TestParamInfo<CycleSweep>& aInfo)
{
    return "Base" + std::to_string(aInfo.param.baseYear) + (aInfo.param.inlined ? "Inline" : "UtilityFcn");
}

// GoogleTest finds this function by argument-dependent lookup and prints the name in place of the
// raw bytes. cycleName reads only param, so the index 0 has no effect.
void PrintTo(const CycleSweep& aSweep, std::ostream* aOut) { *aOut << cycleName({aSweep, 0}); }

TEST_P(DateCycleSweep, EveryDayOfACycle)
{
    const DateTimeType type(GetParam().baseYear, 0, false);
    CG::Fcn* fcn = dateFcn("f", &type, integer(64, false), GetParam().inlined);
    lower();
    ASSERT_EQ(verifyAll(), "");
    int failures = 0;
    // 146097 is 400 * 365 days plus 97 leap days. The failure limit is tested once per day and a
    // day can add two failures, so up to six are reported.
    for (int64_t day = 0; day < 146097 && failures < 5; ++day) {
        for (int64_t second : {int64_t(0), int64_t(86399)}) {
            int64_t count = day * 86400 + second;
            CivilTime expected = civilFromSeconds(GetParam().baseYear, count);
            CivilTime got = runDate(fcn, count);
            if (!(got == expected)) {
                ADD_FAILURE() << "count " << count << ": got " << got << ", expected " << expected;
                ++failures;
            }
        }
    }
}

// Base 2000 starts at a year divisible by 400. Base 1970 starts inside a cycle, so its sweep
// crosses 2000, 2100, 2200 and 2300 and ends with 2369.
INSTANTIATE_TEST_SUITE_P(Sweep, DateCycleSweep,
                         ::testing::Values(CycleSweep{2000, false}, CycleSweep{1970, true}),
                         cycleName);

}  // namespace
