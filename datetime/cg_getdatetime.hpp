// Date and time: a count of seconds split into year, month, day, hour, minute and second of the
// Gregorian calendar, corrected for leap seconds when the date/time type counts them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "math/scalarmathcoder.hpp"

namespace BXDateTime {
class DateTimeType;
}

namespace ALG {

class GetDateTimeCoder : public ScalarMathCoder {
public:
    GetDateTimeCoder(CoderServices* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                     const CG::MathModes* aMathModes);
    ~GetDateTimeCoder() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 6;
        return true;
    }
    bool checkCall() override;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    // The base year, the epoch and, where leap seconds count, the leap-second table.
    void buildUtilityFcnOptions(CG::StringBuffer& aOptions) override;

private:
    // Leap seconds up to the count in aSeconds are taken out of it; aIsLeapSecond tells whether
    // the count is a leap second itself.
    CG::Region* buildLeapSecondR(CG::Var* aSeconds, CG::Var* aIsLeapSecond,
                                 const std::vector<std::pair<uint32_t, int32_t>>& aTable);
    CG::Region* buildDateR(CG::Var* aSeconds, CG::Array<CG::Var*>& aOutputs);
    // a / b in aType, rounding toward zero whatever the coder's rounding mode.
    CG::Expr* divE(CG::Expr* aA, CG::Expr* aB, CG::Type* aType);
    // a - b * (a / b): division and product in a's type, difference in b's type.
    CG::Expr* modE(CG::Expr* aA, CG::Expr* aB);
    // y = aValue, converted to y's type.
    CG::SeseStmt* assignOutS(CG::Var* aY, CG::Expr* aValue);

    CG::Const* fBaseYear;
    CG::Const* fEpoch;
    const BXDateTime::DateTimeType* fDateTimeType;
};

}  // namespace ALG
