// The design inspector: findings reach the innermost recorder, with null texts empty, and go
// nowhere without one.
#include "xform/DesignInspector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CG::analysis::DesignInspector;
using CG::analysis::DesignNoticeRecorder;

// Sends a finding of kind 3 and severity 1 with ten texts, the third of them null, and the test
// follows which recorder gets it. Recorders nest by lifetime: a new one takes over until it is
// destroyed.
void notifyNamed(const char* aName, const CG::AbstractCallExpr* aCall = nullptr)
{
    DesignInspector::notify(3, 1, aCall, "FunctionName", aName, nullptr, "", "", "", "", "", "", "last");
}

TEST(DesignInspectorTest, FindingsReachTheInnermostRecorder)
{
    notifyNamed("unrecorded");
    DesignNoticeRecorder outer;
    notifyNamed("first");
    {
        DesignNoticeRecorder inner;
        // The address of inner serves only as a non-null pointer value to compare; the test never
        // reads a call through it.
        notifyNamed("second", reinterpret_cast<const CG::AbstractCallExpr*>(&inner));
        ASSERT_EQ(inner.notices().size(), 1u);
        EXPECT_EQ(inner.notices()[0].call, reinterpret_cast<const CG::AbstractCallExpr*>(&inner));
        EXPECT_EQ(inner.notices()[0].texts,
                  (std::vector<std::string>{"FunctionName", "second", "", "", "", "", "", "", "", "last"}));
    }
    // With inner gone, findings go to outer again, which so holds "first" and "third" but not
    // "second".
    notifyNamed("third");
    ASSERT_EQ(outer.notices().size(), 2u);
    EXPECT_EQ(outer.notices()[0].kind, 3);
    EXPECT_EQ(outer.notices()[0].severity, 1);
    EXPECT_EQ(outer.notices()[0].texts[1], "first");
    EXPECT_EQ(outer.notices()[1].texts[1], "third");
}

}  // namespace
