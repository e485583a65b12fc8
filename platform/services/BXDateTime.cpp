// The date-and-time library's types and leap-second table.
#include "services/BXDateTime.hpp"

namespace BXDateTime {

namespace {

// Days from 1 January 1970 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t aYear, unsigned aMonth, unsigned aDay)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls last in its year.
    aYear -= aMonth <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to make the 400-year era
    // round down.
    int64_t era = (aYear >= 0 ? aYear : aYear - 399) / 400;
    int64_t yearOfEra = aYear - era * 400;
    int64_t dayOfYear = (153 * (aMonth + (aMonth > 2 ? -3 : 9)) + 2) / 5 + aDay - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 30 June 1972, era 4 gives 584388 and dayOfEra is 135991; less 719468 that leaves day 911
    // since 1970.
    return era * 146097 + dayOfEra - 719468;
}

LeapSecond::Table buildStandardTable()
{
    // The days that ended with a leap second.
    static const int dates[][3] = {
        {1972, 6, 30},  {1972, 12, 31}, {1973, 12, 31}, {1974, 12, 31}, {1975, 12, 31}, {1976, 12, 31},
        {1977, 12, 31}, {1978, 12, 31}, {1979, 12, 31}, {1981, 6, 30},  {1982, 6, 30},  {1983, 6, 30},
        {1985, 6, 30},  {1987, 12, 31}, {1989, 12, 31}, {1990, 12, 31}, {1992, 6, 30},  {1993, 6, 30},
        {1994, 6, 30},  {1995, 12, 31}, {1997, 6, 30},  {1998, 12, 31}, {2005, 12, 31}, {2008, 12, 31},
        {2012, 6, 30},  {2015, 6, 30},  {2016, 12, 31}};
    LeapSecond::Table table;
    int64_t earlier = 0;
    for (const auto& d : dates) {
        // 23:59:60 of that day: the leap-free count of the next midnight, plus the earlier leap seconds.
        int64_t nextMidnight = (daysFromCivil(d[0], static_cast<unsigned>(d[1]), static_cast<unsigned>(d[2])) + 1) * 86400;
        // The first entry is (911 + 1) * 86400 + 0 = 78796800, the second 94694400 + 1, because
        // one leap second has already been counted by then.
        table.emplace_back(static_cast<uint32_t>(nextMidnight + earlier), 0);
        ++earlier;
    }
    return table;
}

LeapSecond::Table& installedTable()
{
    // Starts as a copy, so installing another table leaves the standard one intact.
    static LeapSecond::Table table = LeapSecond::standardTable();
    return table;
}

}  // namespace

uint32_t DurationTime::getEpochElapseSISecond(const DateTimeType* aType)
{
    return aType != nullptr ? aType->fEpochElapseSISecond : 0;
}

bool LeapSecond::hasLeapSecond(const DateTimeType* aType) { return aType != nullptr && aType->fHasLeapSecond; }

const LeapSecond::Table& LeapSecond::standardTable()
{
    static const Table table = buildStandardTable();
    return table;
}

const LeapSecond::Table& LeapSecond::getLeapSecondTable() { return installedTable(); }

LeapSecond::Table LeapSecond::setLeapSecondTable(Table aTable)
{
    // Copied out before the assignment overwrites it. A reference from getLeapSecondTable names
    // this same object and so shows the new entries, but iterators into the old ones must not be
    // kept.
    Table previous = installedTable();
    installedTable() = std::move(aTable);
    return previous;
}

}  // namespace BXDateTime
