// A proleptic-Gregorian calendar written from its definition (days to civil dates and back) and
// a fixture that builds functions calling the date-and-time algorithms.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "services/BXDateTime.hpp"

namespace qxtest {

struct CivilTime {
    int64_t year;
    unsigned month;
    unsigned day;
    unsigned hour;
    unsigned minute;
    unsigned second;
    bool operator==(const CivilTime& aOther) const
    {
        return year == aOther.year && month == aOther.month && day == aOther.day && hour == aOther.hour &&
               minute == aOther.minute && second == aOther.second;
    }
};

inline std::ostream& operator<<(std::ostream& aOut, const CivilTime& aTime)
{
    return aOut << aTime.year << "-" << aTime.month << "-" << aTime.day << " " << aTime.hour << ":" << aTime.minute << ":"
                << aTime.second;
}

inline bool isLeapYear(int64_t aYear) { return aYear % 4 == 0 && (aYear % 100 != 0 || aYear % 400 == 0); }

// Days from 1 January of year 0 to the date, counting every day of every year before it.
inline int64_t daysFromCivil(int64_t aYear, unsigned aMonth, unsigned aDay)
{
    static const unsigned lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int64_t y = aYear;  // years 0 .. y-1, with y >= 0
    int64_t days = 365 * y + (y + 3) / 4 - (y + 99) / 100 + (y + 399) / 400;
    for (unsigned m = 1; m < aMonth; ++m) {
        days += lengths[m - 1] + (m == 2 && isLeapYear(aYear) ? 1 : 0);
    }
    return days + aDay - 1;
}

// The date aDays days after 1 January of year 0: whole 400-year cycles, then year by year
// and month by month.
inline CivilTime civilFromDays(int64_t aDays)
{
    static const unsigned lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    CivilTime c{400 * (aDays / 146097), 1, 1, 0, 0, 0};
    int64_t rest = aDays % 146097;
    while (rest >= (isLeapYear(c.year) ? 366 : 365)) {
        rest -= isLeapYear(c.year) ? 366 : 365;
        ++c.year;
    }
    while (rest >= lengths[c.month - 1] + (c.month == 2 && isLeapYear(c.year) ? 1 : 0)) {
        rest -= lengths[c.month - 1] + (c.month == 2 && isLeapYear(c.year) ? 1 : 0);
        ++c.month;
    }
    c.day = static_cast<unsigned>(rest) + 1;
    return c;
}

// The calendar time aSeconds seconds after 00:00:00 on 1 January of aBaseYear.
inline CivilTime civilFromSeconds(int64_t aBaseYear, int64_t aSeconds)
{
    CivilTime c = civilFromDays(daysFromCivil(aBaseYear, 1, 1) + aSeconds / 86400);
    int64_t inDay = aSeconds % 86400;
    c.hour = static_cast<unsigned>(inDay / 3600);
    c.minute = static_cast<unsigned>(inDay / 60 % 60);
    c.second = static_cast<unsigned>(inDay % 60);
    return c;
}

// Installs a leap-second table for the fixture's lifetime.
class LeapTableScope {
public:
    explicit LeapTableScope(BXDateTime::LeapSecond::Table aTable)
        : fPrevious(BXDateTime::LeapSecond::setLeapSecondTable(std::move(aTable)))
    {
    }
    ~LeapTableScope() { BXDateTime::LeapSecond::setLeapSecondTable(fPrevious); }

private:
    BXDateTime::LeapSecond::Table fPrevious;
};

class DateTimeTest : public LoweringTest {
public:
    // Year, month, day, hour, minute and second types.
    std::vector<CG::Type*> standardOutputs() { return {integer(32), u8(), u8(), u8(), u8(), u8()}; }
    CG::Type* u8() { return integer(8, false); }

    // "name"(count) -> (year, month, day, hour, minute, second) of the date/time type.
    CG::Fcn* dateFcn(const char* aName, const BXDateTime::DateTimeType* aType, CG::Type* aCountType, bool aInline,
                     std::vector<CG::Type*> aOutputs = {})
    {
        CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
        info.setInternals({{"DateTimeType", aType}});
        Callee callee = Callee::algorithm(CG::GETDATETIME).withRecord(info).inlined(aInline);
        return callFcn(aName, callee, {aCountType}, aOutputs.empty() ? standardOutputs() : aOutputs);
    }

    CivilTime runDate(CG::Fcn* aFcn, int64_t aCount)
    {
        std::vector<CG::Value> out = interp().run(aFcn, {interp().makeStored(aFcn->inputType(0), aCount)});
        return {static_cast<int64_t>(out[0].toDouble()), static_cast<unsigned>(out[1].toDouble()),
                static_cast<unsigned>(out[2].toDouble()),        static_cast<unsigned>(out[3].toDouble()),
                static_cast<unsigned>(out[4].toDouble()),        static_cast<unsigned>(out[5].toDouble())};
    }
};

}  // namespace qxtest
