// Region conversions: turn a function's graph into structured regions.
#pragma once

#include "support/DefaultServices.hpp"

namespace CG {
namespace transform {

// Graphs of this IR are built only from single-entry single-exit regions, so there is never an
// unstructured region to convert: each conversion compacts the graph (statements no edge
// reaches and joins left with one in-edge go) and checks that it has a structured shape,
// reporting one that has none ("a graph without structured shape", CG_ASSERT_TEXT). It changes
// something only when compaction removes statements. The arguments are accepted for the
// callers that pass them and change nothing.
class ConvertUnstructuredRegions : public FcnTransform {
public:
    ConvertUnstructuredRegions(bool aAllowGotos, int aMode);
    const char* name() const override { return "ConvertUnstructuredRegions"; }
    bool transformFcn(Fcn* aFcn, DefaultServices& aServices) override;
};

// The conversion of unstructured loops; in this IR the same check and compaction as above.
class ConvertCyclicUnstructuredRegions : public FcnTransform {
public:
    ConvertCyclicUnstructuredRegions(bool aConvertLoops, bool aAllowGotos);
    const char* name() const override { return "ConvertCyclicUnstructuredRegions"; }
    bool transformFcn(Fcn* aFcn, DefaultServices& aServices) override;
};

}  // namespace transform
}  // namespace CG
