// The translate step's walk. The translations themselves come with the zero-crossing and sign
// algorithms; until then every call is left alone.
#include "facade/algloweringxlatefacade.hpp"

#include "math/coderservices.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"

namespace CG {

AlgLoweringXlateFacade::AlgLoweringXlateFacade(Fcn* aFcn, TypeChecker* aTypeChecker, uint32_t aLowerConfig)
    : CoreConstructionFacade(aFcn, aTypeChecker), fLowerConfig(aLowerConfig)
{
}

AlgLoweringXlateFacade::~AlgLoweringXlateFacade() = default;

void AlgLoweringXlateFacade::translate(Fcn* aFcn)
{
    CG_ASSERT_TEXT(fLowerConfig == ALG::CoderServices::LOWER4BXVQ || fLowerConfig == ALG::CoderServices::LOWER4PLC,
                   "fLowerConfig==ALG::AlgorithmLoweringInterface::LOWER4BXVQ || "
                   "fLowerConfig==ALG::AlgorithmLoweringInterface::LOWER4PLC");
    Cfg* cfg = aFcn->cfg();
    for (Node* n = cfg->firstNode(); n != nullptr; n = n->nextNode()) {
        if (AbstractCallExpr* call = AbstractCallExpr::cast(n)) {
            translateCall(call->calleeFcn(), call);
        }
    }
    cfg->makeCompact();
}

void AlgLoweringXlateFacade::translateCall(Fcn* /*aCallee*/, AbstractCallExpr* /*aCallExpr*/) {}

}  // namespace CG
