// The current time: the start time of the record added to the time counter.
#include "LoweringHarness.hpp"
#include "qxir/ConstTools.hpp"

namespace {

class CurrTimeTest : public qxtest::LoweringTest {};

TEST_F(CurrTimeTest, TheStartTimeIsAddedInTheOutputsType)
{
    struct Case {
        const char* name;
        CG::Type* counter;
        CG::Type* startType;
        CG::Type* y;
        bool inlined;
        double start;
        double count;
        double expected;
    };
    // In the third row the fraction of the start is dropped: 10.75 and 5 give 15 in int32. The
    // fourth row's count, 4000000000, is above 2147483647, so a counter read as signed would miss
    // the expected sum.
    const Case cases[] = {
        {"int32", integer(32), integer(32), integer(32), true, 10, 5, 15},
        {"double", dbl(), dbl(), dbl(), false, 10, 5, 15},
        {"a double start into int32", integer(32), dbl(), integer(32), true, 10.75, 5, 15},
        {"a uint32 counter into double", integer(32, false), dbl(), dbl(), false, 0.5, 4000000000.0, 4000000000.5},
    };
    std::vector<CG::Fcn*> fcns;
    for (const Case& c : cases) {
        CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
        // The start travels in the record as a constant of startType; the counter is the
        // function's only argument.
        info.setInternals({{"StartTimeValue", ctx->newNumericConst(nullptr, c.startType, CG::ConstTools::scalarFromDouble(c.startType, c.start), CG::ScalarValue())}});
        qxtest::Callee callee = qxtest::Callee::algorithm(CG::GETCURRTIME).withRecord(info).inlined(c.inlined);
        fcns.push_back(callFcn(c.name, callee, {c.counter}, c.y));
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    // fcns and cases run in parallel, so index i pairs a function with its row.
    for (size_t i = 0; i < fcns.size(); ++i) {
        EXPECT_EQ(runDouble(fcns[i], {cases[i].count}), cases[i].expected) << cases[i].name;
    }
}

}  // namespace
