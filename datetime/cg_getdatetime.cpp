// The date-and-time coder.
#include "datetime/cg_getdatetime.hpp"

#include "fxp/DataValue.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/TypeFactory.hpp"
#include "services/BXDateTime.hpp"

namespace ALG {

namespace {

const int64_t monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

GetDateTimeCoder::GetDateTimeCoder(CoderServices* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                                   const CG::MathModes* aMathModes)
    : ScalarMathCoder(aLowering, aFcn, aCallExpr, aMathModes), fBaseYear(nullptr), fEpoch(nullptr), fDateTimeType(nullptr)
{
}

GetDateTimeCoder::~GetDateTimeCoder() = default;

bool GetDateTimeCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isRealNumberType, "real numbers")) {
        return false;
    }
    // Divisions of the count must be integer divisions.
    CG::Type* in = mLowerFcnCallExpr->calleeFcn()->inputType(0);
    const CG::FixptType* count = CG::FixptType::cast(in);
    if (count == nullptr || count->isScaledDouble() || count->fixedExponent() != 0 || count->slopeAdjustmentFactor() != 1.0 ||
        count->bias() != 0.0) {
        return refuseCall(std::string("input 0 has type ") + in->name() + "; handled: a count of seconds of an integer type");
    }
    return true;
}

void GetDateTimeCoder::buildUtilityFcnOptions(CG::StringBuffer& aOptions)
{
    CG::AlgorithmFcnInfo* info = getAlgorithmInfo(mLowerFcnCallExpr->calleeFcn());
    int idx = info != nullptr ? info->getAInterIdx("DateTimeType") : -1;
    const BXDateTime::DateTimeType* type = idx >= 0 ? info->internals().getDateTimeType(idx) : nullptr;
    if (type == nullptr) {
        return;  // no body is built
    }
    std::string options = "base year " + std::to_string(type->getBaseYear()) + ", epoch " +
                          std::to_string(BXDateTime::DurationTime::getEpochElapseSISecond(type));
    if (BXDateTime::LeapSecond::hasLeapSecond(type)) {
        options += ", leap seconds";
        for (const auto& entry : BXDateTime::LeapSecond::getLeapSecondTable()) {
            options += " " + std::to_string(entry.first) + "/" + std::to_string(entry.second);
        }
    }
    aOptions.append(options);
}

CG::Expr* GetDateTimeCoder::divE(CG::Expr* aA, CG::Expr* aB, CG::Type* aType)
{
    CG::MathModes modes = getMathModes();
    modes.setRoundingMode(FXP_ROUND_ZERO);
    return divisionWithNonZeroDenE(aA, aB, aType, &modes);
}

CG::Expr* GetDateTimeCoder::modE(CG::Expr* aA, CG::Expr* aB)
{
    CG::Type* aType = aA->type();
    CG::Expr* quotient = divE(aA->clone(), aB->clone(), aType);
    return minusE(aA, multiplyE(aB->clone(), quotient, aType), aB->type());
}

CG::SeseStmt* GetDateTimeCoder::assignOutS(CG::Var* aY, CG::Expr* aValue)
{
    return assignS(aY, aValue->type() == aY->type() ? aValue : castE(aValue, aY->type()));
}

CG::Region* GetDateTimeCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::AlgorithmFcnInfo* algInfo = getAlgorithmInfo(mLowerFcnCallExpr->calleeFcn());
    ALG_REQUIRE_TEXT(algInfo != 0, "algInfo!=0");
    const CG::CGAlgorithmInternals* algInternalsPtr = &algInfo->internals();
    ALG_REQUIRE_TEXT(algInternalsPtr != 0, "algInternalsPtr != 0");
    int idx = algInfo->getAInterIdx("DateTimeType");
    const BXDateTime::DateTimeType* type = algInternalsPtr->getDateTimeType(idx);
    if (idx < 0) {
        return nullptr;  // reported by the read
    }
    ALG_REQUIRE_TEXT(type != 0, "dateTimeType != 0");
    fDateTimeType = type;

    fxpDataTypeProp yearProp = fxpDataTypeProp::fixpt(true, 64, 0);
    fBaseYear = CG::cg_const_create_numeric_from_fxp(
        fxpDtProp2T(yearProp), FXP::DataValue::fromCompact(FXP::DataType(yearProp), type->getBaseYear()));
    fxpDataTypeProp epochProp = fxpDataTypeProp::fixpt(false, 32, 0);
    fEpoch = CG::cg_const_create_numeric_from_fxp(
        fxpDtProp2T(epochProp),
        FXP::DataValue::fromCompact(FXP::DataType(epochProp), BXDateTime::DurationTime::getEpochElapseSISecond(type)));
    ALG_REQUIRE(fBaseYear != 0 && fEpoch != 0);

    CG::Var* u0 = bodyInput(aInputs, 0);
    for (int j = 0; j < 6; ++j) {
        ALG_REQUIRE_TEXT(bodyOutput(aOutputs, j) != nullptr, "aIndex>=0 && aIndex<fSize");
    }
    if (!BXDateTime::LeapSecond::hasLeapSecond(type)) {
        return buildDateR(u0, aOutputs);
    }
    const BXDateTime::LeapSecond::Table& table = BXDateTime::LeapSecond::getLeapSecondTable();
    // The correction reads the offset of entry 1.
    ALG_REQUIRE_TEXT(table.size() >= 2, "leapSecondTable.size() >= 2");
    CG::Var* isLeapSecond = localV(boolT(), "isLeapSecond");
    // The correction works on a copy: the input may be the caller's own variable.
    CG::Var* seconds = localV(u0->type(), "elapseSec");
    CG::Region* body = basicBlockR(assignS(seconds, derefE(u0)));
    body->append(buildLeapSecondR(seconds, isLeapSecond, table));
    body->append(buildDateR(seconds, aOutputs));
    CG::Region* second60 = basicBlockR(assignOutS(aOutputs.get(5), numericConstE(uint8T(), 60)));
    body->append(ifR(equalE(derefE(isLeapSecond), boolE(true)), second60));
    return body;
}

// index = the number of table instants below the count; the count is a leap second when it
// equals the next one. The leap-free count is the count less index and the table's offset, and
// a leap second counts as the last second before it (second 59, shown as 60).
CG::Region* GetDateTimeCoder::buildLeapSecondR(CG::Var* aSeconds, CG::Var* aIsLeapSecond,
                                               const std::vector<std::pair<uint32_t, int32_t>>& aTable)
{
    CG::Type* u32 = uint32T();
    CG::Region* body = basicBlockR(assignS(aIsLeapSecond, boolE(false)));
    std::vector<int64_t> instants;
    for (const auto& entry : aTable) {
        instants.push_back(entry.first);
    }
    CG::Type* tableType = context()->types().vectorType(u32, instants.size());
    CG::ConstFactory constants(context());
    CG::MatrixConst* leapTable = constants.staticMatrixConstOfIntegers(
        tableType, context()->cgString("leapTable"), getCurrentConstructionFcn()->localScope(), instants);
    ALG_REQUIRE(leapTable != 0);
    CG::Var* leapTableVar = localV(tableType, "leapTableVar");
    body->append(assignS(leapTableVar, constE(leapTable)));
    CG::Var* index = localV(u32, "index");
    body->append(assignS(index, uint32E(0)));
    uint32_t length = static_cast<uint32_t>(instants.size());
    auto instantAtIndex = [&]() { return matrixElementE(derefE(leapTableVar), derefE(index)); };
    // && stops before the element past the table's end is read.
    CG::Expr* below = logicalAndE(lessThanE(derefE(index), uint32E(length)), greaterThanE(derefE(aSeconds), instantAtIndex()));
    body->append(whileR(below, basicBlockR(assignS(index, addE(derefE(index), uint32E(1), u32)))));
    CG::Expr* atInstant = logicalAndE(lessThanE(derefE(index), uint32E(length)), equalE(derefE(aSeconds), instantAtIndex()));
    CG::Type* secondsType = aSeconds->type();
    CG::Region* leap = basicBlockR({assignS(aIsLeapSecond, boolE(true)),
                                    assignS(aSeconds, minusE(derefE(aSeconds), numericConstE(secondsType, 1), secondsType))});
    body->append(ifR(atInstant, leap));
    CG::Expr* taken = addE(derefE(index), uint32E(static_cast<uint32_t>(aTable[1].second)), u32);
    body->append(assignS(aSeconds, minusE(derefE(aSeconds), taken, secondsType)));
    return body;
}

// The count plus the epoch offset is split into seconds of the day and whole days; the days
// into 400-year cycles of 146097 days and the days of the current cycle, which give the year,
// then the month and the day.
CG::Region* GetDateTimeCoder::buildDateR(CG::Var* aSeconds, CG::Array<CG::Var*>& aOutputs)
{
    CG::Type* u8 = uint8T();
    CG::Type* u16 = uint16T();
    CG::Type* u32 = uint32T();
    // The count plus the epoch, the days and the years are summed in 64 bits: in a narrower
    // count's type they would wrap (an 8-bit count of a base year after 127, a 32-bit count
    // past 2^32 less the epoch).
    CG::Type* countType = CG::FixptType::cast(aSeconds->type())->wordLength() == 64 ? aSeconds->type() : fBaseYear->type();
    CG::Var* y[6];
    for (int j = 0; j < 6; ++j) {
        y[j] = aOutputs.get(j);
    }
    CG::Region* body = basicBlockR();
    CG::Expr* t = addE(derefE(aSeconds), constE(fEpoch), countType);

    // Time of day.
    CG::Var* elapseSecInDay = localV(u32, "elapseSecInDay");
    body->append(assignS(elapseSecInDay, castE(modE(t->clone(), uint32E(86400)), u32)));
    body->append(assignOutS(y[5], castE(modE(derefE(elapseSecInDay), uint32E(60)), u8)));
    CG::Expr* minutes = divE(derefE(elapseSecInDay), uint32E(60), u16);
    body->append(assignOutS(y[4], castE(modE(minutes->clone(), uint32E(60)), u8)));
    body->append(assignOutS(y[3], divE(minutes, uint32E(60), u8)));

    // Whole days, whole 400-year cycles and the days of the current cycle.
    CG::Var* totalDays = localV(countType, "totalDays");
    body->append(assignS(totalDays, divE(t, uint32E(86400), countType)));
    CG::Expr* cycles = divE(derefE(totalDays), uint32E(146097), u32);
    CG::Expr* firstYear = addE(multiplyE(cycles->clone(), numericConstE(u16, 400), countType), constE(fBaseYear), countType);
    CG::Var* start400Year = localV(firstYear->type(), "start400Year");
    CG::Type* yearType = start400Year->type();
    body->append(assignS(start400Year, firstYear));
    CG::Var* elapseDays = localV(u32, "elapseDays");
    body->append(assignS(elapseDays, castE(minusE(derefE(totalDays), multiplyE(cycles, uint32E(146097), countType), countType), u32)));
    // Whole years of the cycle, or one less.
    CG::Expr* years = divE(derefE(elapseDays), uint32E(366), u16);

    // Multiples of K among the years start400Year to start400Year + years.
    CG::Var* counts[3];
    const uint32_t ks[3] = {4, 100, 400};
    const char* names[3] = {"numCount4", "numCount100", "numCount400"};
    for (int i = 0; i < 3; ++i) {
        counts[i] = localV(u8, names[i]);
        body->append(assignS(counts[i], divE(years->clone(), uint32E(ks[i]), u8)));
        CG::Expr* startRest = castE(modE(derefE(start400Year), uint32E(ks[i])), u32);
        // Up to 2 K - 2: a sum that uint8 cannot hold for K = 400.
        CG::Expr* restSum = addE(startRest->clone(), castE(modE(years->clone(), uint32E(ks[i])), u32), u16);
        CG::Expr* oneMore = logicalOrE(equalE(startRest, uint32E(0)), greaterThanEqualE(restSum, uint32E(ks[i])));
        body->append(ifR(oneMore, basicBlockR(assignS(counts[i], addE(derefE(counts[i]), numericConstE(u8, 1), u8)))));
    }
    // Days from the start of the cycle to the end of year start400Year + years.
    CG::Var* estimatedElapseDays = localV(u32, "estimatedElapseDays");
    CG::Expr* leapDays = addE(minusE(derefE(counts[0]), derefE(counts[1]), u8), derefE(counts[2]), u8);
    CG::Expr* days = addE(addE(multiplyE(years->clone(), uint32E(365), u32), uint32E(365), u32), leapDays, u32);
    body->append(assignS(estimatedElapseDays, castE(days, u32)));
    auto inNextYear = [&]() { return greaterThanEqualE(derefE(elapseDays), derefE(estimatedElapseDays)); };

    // The year, kept in start400Year's type for the leap-year rule (the output's type may be
    // narrower or not an integer).
    body->append(assignS(start400Year, addE(derefE(start400Year), years, yearType)));
    body->append(ifR(inNextYear(), basicBlockR(assignS(start400Year, addE(derefE(start400Year), numericConstE(u8, 1), yearType)))));
    body->append(assignOutS(y[0], derefE(start400Year)));

    CG::Var* isLeapYear = localV(boolT(), "isLeapYear");
    auto notMultiple = [&](uint32_t aK) { return notEqualE(castE(modE(derefE(start400Year), uint32E(aK)), u32), uint32E(0)); };
    body->append(assignS(isLeapYear, boolE(true)));
    body->append(ifR(notMultiple(4), notMultiple(100), basicBlockR(assignS(isLeapYear, boolE(false))),
                     basicBlockR(assignS(isLeapYear, boolE(true))),
                     ifR(notMultiple(400), basicBlockR(assignS(isLeapYear, boolE(false))))));

    CG::Type* monthsType = context()->types().vectorType(u8, 12);
    CG::ConstFactory constants(context());
    CG::MatrixConst* monthDaysConst = constants.staticMatrixConstOfIntegers(
        monthsType, context()->cgString("monthDays"), getCurrentConstructionFcn()->localScope(),
        std::vector<int64_t>(monthDays, monthDays + 12));
    ALG_REQUIRE(monthDaysConst != 0);
    CG::Var* monthDaysVar = localV(monthsType, "monthDaysVar");
    body->append(assignS(monthDaysVar, constE(monthDaysConst)));
    body->append(ifR(derefE(isLeapYear),
                     basicBlockR(assignS(matrixElementRefE(varE(monthDaysVar), uint32E(1)), numericConstE(u8, 29)))));

    // The day of the year: counted from the end of the year before (the estimated year or the
    // one before it).
    CG::Expr* yearLength = logicalConditionE(derefE(isLeapYear), uint32E(366), uint32E(365), u32);
    CG::Expr* daysBefore = minusE(derefE(estimatedElapseDays), yearLength, u32);
    body->append(ifR(inNextYear(),
                     basicBlockR(assignS(elapseDays, minusE(derefE(elapseDays), derefE(estimatedElapseDays), u32))),
                     basicBlockR(assignS(elapseDays, minusE(derefE(elapseDays), daysBefore, u32)))));

    // The month walk: months 0 to 11 while the day lies beyond them.
    CG::Var* month = localV(u8);
    body->append(assignS(month, numericConstE(u8, 0)));
    auto monthLength = [&]() { return matrixElementE(derefE(monthDaysVar), derefE(month)); };
    CG::Expr* beyond = logicalAndE(lessThanE(derefE(month), numericConstE(u8, 11)),
                                   greaterThanEqualE(derefE(elapseDays), monthLength()));
    body->append(whileR(beyond, basicBlockR({assignS(elapseDays, minusE(derefE(elapseDays), monthLength(), u32)),
                                             assignS(month, addE(derefE(month), numericConstE(u8, 1), u8))})));
    body->append(assignOutS(y[2], addE(derefE(elapseDays), uint32E(1), u32)));
    body->append(assignOutS(y[1], addE(derefE(month), numericConstE(u8, 1), u8)));
    return body;
}

}  // namespace ALG
