// Translation of the zero-crossing and sign calls that the code generator knows only by name
// into calls of the algorithms the coders lower.
#pragma once

#include <cstdint>

#include "qxir/CoreConstructionFacade.hpp"

namespace CG {

class AlgLoweringXlateFacade : public CoreConstructionFacade {
public:
    AlgLoweringXlateFacade(Fcn* aFcn, TypeChecker* aTypeChecker, uint32_t aLowerConfig);
    ~AlgLoweringXlateFacade() override;

    // Translates every matching call of the function's graph, then compacts the graph.
    void translate(Fcn* aFcn);
    // Translates one call when its callee's name matches; other calls are left alone.
    void translateCall(Fcn* aCallee, AbstractCallExpr* aCallExpr);

private:
    uint32_t fLowerConfig;
};

}  // namespace CG
