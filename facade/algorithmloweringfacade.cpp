// The facade of the facade lowerers. The dispatcher walks the library calls; the lowerers it
// hands them to come with their algorithms, so for now every call stays as it is.
#include "facade/algorithmloweringfacade.hpp"

#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"

namespace CG {

AlgorithmLoweringFacade::AlgorithmLoweringFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope,
                                                 const char* aPrefix, CG_Prop* aNameMap, AbstractCallExpr* aCallExpr,
                                                 const MathModes* aMathModes,
                                                 SCM::SharedUtilityInterface* aSharedUtilities, bool aLower4BXVQ,
                                                 Scope* aModuleScope, bool aLower4PLC)
    : FixptConstructionFacade(aFcn, aTypeChecker, aUtilityScope, aPrefix, aNameMap, aMathModes),
      mSharedUtilities(aSharedUtilities),
      mLower4BXVQ(aLower4BXVQ),
      mLowerFcnCallExpr(aCallExpr),
      mModuleScope(aModuleScope),
      mLower4PLC(aLower4PLC)
{
}

AlgorithmLoweringFacade::~AlgorithmLoweringFacade() = default;

void AlgorithmLoweringFacade::lowerAlgorithmCalls(Fcn* aFcn, Scope* /*aUtilityScope*/, const char* /*aPrefix*/,
                                                  CG_Prop* /*aNameMap*/, bool /*aUseUtilityScope*/,
                                                  bool /*aLowerLibraryFcns*/)
{
    Cfg* cfg = aFcn->cfg();
    for (AbstractCallExpr* call : cfg->callSites()) {
        if (!LibraryFcn::isa(call->calleeFcn())) {
            continue;
        }
        // No algorithm of the facade pass has its lowerer yet.
    }
    cfg->makeCompact();
}

}  // namespace CG
