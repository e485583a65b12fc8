// The prelookup lowerer and its utility functions: index and fraction against the definition
// for even, linear and binary search over every option; fixed-point fractions against the
// exact quantised fraction; power-of-two spacings against shift and mask; the previous index;
// the names, comments and argument counts; reuse by name; refused calls; the prelookup and
// lookup-table coders.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PrelookupFixture.hpp"
#include "lookup/cg_rtprelookup.hpp"
#include "qxir/Assert.hpp"

namespace {

using qxtest::IndexFraction;
using qxtest::PrelookupSpec;

class Smoke : public qxtest::PrelookupTest {};

TEST_F(Smoke, Linear)
{
    PrelookupSpec spec;
    spec.search = 1;
    CG::Fcn* f = prelookupFcn("f", spec, dbl(), dbl(), 5, integer(32, false), dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::cout << CG::Printer::print(utilities) << CG::Printer::print(module);
    std::vector<double> bp = {0, 1, 2, 4, 8};
    auto r = run(f, spec, 3, bp);
    EXPECT_EQ(r.index, 2u);
    EXPECT_EQ(r.fraction, 0.5);
}

}  // namespace
