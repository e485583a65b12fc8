// The region conversions on graphs that are structured by construction.
#include "xform/ConvertUnstructuredRegions.hpp"

#include "ModuleFixture.hpp"
#include "qxir/Assert.hpp"

namespace {

using xformtest::ModuleTest;

using ConversionTest = ModuleTest;

// Runs both conversions over the fixture's module, whose only branch is the if of rec, and expects
// no reported change, no counted change and no recorded assertion.
TEST_F(ConversionTest, StructuredGraphsAreLeftAsTheyAre)
{
    CG::AssertionRecorder recorder;
    CG::DefaultServices services;
    CG::transform::ConvertUnstructuredRegions first(false, 0);
    CG::transform::ConvertCyclicUnstructuredRegions cyclic(true, false);
    // Printed before either conversion runs, so the last comparison also catches a change that was
    // made but not counted.
    std::string text = CG::Printer::print(module);
    EXPECT_FALSE(CG::ScopeTransform::apply(module, first, services));
    EXPECT_FALSE(CG::ScopeTransform::apply(module, cyclic, services));
    EXPECT_EQ(services.numChanges(), 0u);
    EXPECT_TRUE(recorder.reports().empty());
    EXPECT_EQ(CG::Printer::print(module), text);
}

}  // namespace
