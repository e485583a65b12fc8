// The differential sweep: a fixed seed over 20,000 random calls of every identity, none of which
// may mismatch, crash or fail verification.
#include <gtest/gtest.h>

#include "Differential.hpp"

namespace {

TEST(DifferentialSweep, TwentyThousandCallsFromAFixedSeed)
{
    qxdiff::RunSummary summary = qxdiff::runMany(20260101, 0, 20000);
    std::string failures;
    for (size_t i = 0; i < summary.failures.size() && i < 20; ++i) {
        failures += summary.failures[i] + "\n";
    }
    EXPECT_EQ(summary.failed(), 0u) << failures << qxdiff::summaryTable(summary);
    for (const qxdiff::Tally& t : summary.perIdentity) {
        EXPECT_GT(t.inputs, 0u);
    }
}

// A handful of calls of each identity, quick enough for every run.
TEST(Differential, EveryIdentityPassesAFewCalls)
{
    for (const qxdiff::Identity& id : qxdiff::identities()) {
        qxdiff::RunSummary summary = qxdiff::runMany(7, 0, 10, &id);
        EXPECT_EQ(summary.failed(), 0u) << (summary.failures.empty() ? "" : summary.failures[0]);
    }
}

}  // namespace
