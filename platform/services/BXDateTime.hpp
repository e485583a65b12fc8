// The date-and-time library: date/time types (a calendar base year, an epoch, whether leap
// seconds are counted) and the leap-second table.
//
// The leap-second table is a list of entries (instant, offset), in ascending order of instant:
//   first   the instant of a leap second (the inserted second 23:59:60) as a count of SI seconds
//           since the epoch of the date/time types that count leap seconds, every earlier leap
//           second of the table included in the count;
//   second  the same value in every entry: the number of seconds by which that count runs ahead
//           of the leap-free count before the first leap second of the table (0 when both start
//           at the epoch).
// So for a count n, the leap-free count is n minus the offset minus the number of table
// instants below n. The standard table lists the leap seconds from 30 June 1972 to 31 December
// 2016 on the count since 1 January 1970 00:00:00 (offset 0); its first instant is 78796800.
// A test can install a table of its own with LeapSecond::setLeapSecondTable.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace BXDateTime {

class DateTimeType {
public:
    // aEpochElapseSISecond: the seconds from 00:00:00 on 1 January of the base year to the epoch.
    DateTimeType(int64_t aBaseYear, uint32_t aEpochElapseSISecond, bool aHasLeapSecond)
        : fBaseYear(aBaseYear), fEpochElapseSISecond(aEpochElapseSISecond), fHasLeapSecond(aHasLeapSecond)
    {
    }
    int64_t getBaseYear() const { return fBaseYear; }

private:
    friend class DurationTime;
    friend class LeapSecond;
    int64_t fBaseYear;
    uint32_t fEpochElapseSISecond;
    bool fHasLeapSecond;
};

class DurationTime {
public:
    // The seconds between 00:00:00 on 1 January of the type's base year and its epoch.
    static uint32_t getEpochElapseSISecond(const DateTimeType* aType);
};

class LeapSecond {
public:
    using Table = std::vector<std::pair<uint32_t, int32_t>>;

    // Whether counts of the type include leap seconds.
    static bool hasLeapSecond(const DateTimeType* aType);
    // The table in use (see the file comment for its layout).
    static const Table& getLeapSecondTable();
    // Installs a table as it is given; returns the one it replaces.
    static Table setLeapSecondTable(Table aTable);
    // The standard table.
    static const Table& standardTable();
};

}  // namespace BXDateTime
