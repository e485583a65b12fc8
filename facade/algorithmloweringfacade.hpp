// The construction facade of the facade lowerers, and the dispatcher of the facade pass over a
// function's library calls.
#pragma once

#include "qxir/FixptConstructionFacade.hpp"

namespace SCM {
class SharedUtilityInterface;
}

namespace CG {

class AlgorithmLoweringFacade : public FixptConstructionFacade {
public:
    AlgorithmLoweringFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope, const char* aPrefix,
                            CG_Prop* aNameMap, AbstractCallExpr* aCallExpr, const MathModes* aMathModes,
                            SCM::SharedUtilityInterface* aSharedUtilities, bool aLower4BXVQ,
                            Scope* aModuleScope = nullptr, bool aLower4PLC = false);
    ~AlgorithmLoweringFacade() override;

    // Visits the function's calls of library functions and hands each to the lowerer of its
    // algorithm; the graph is compacted at the end. aUseUtilityScope and aLowerLibraryFcns are
    // not read.
    void lowerAlgorithmCalls(Fcn* aFcn, Scope* aUtilityScope, const char* aPrefix, CG_Prop* aNameMap,
                             bool aUseUtilityScope, bool aLowerLibraryFcns);

    AbstractCallExpr* lowerFcnCallExpr() const { return mLowerFcnCallExpr; }
    Fcn* getUtilityFcn() const { return mUtilityFcn; }
    void setUtilityFcn(Fcn* aFcn) { mUtilityFcn = aFcn; }

protected:
    Fcn* mUtilityFcn = nullptr;
    char* mUtilityFcnName = nullptr;
    char* mAltUtilityFcnName = nullptr;
    bool mUseAltUtilityFcnName = false;
    SCM::SharedUtilityInterface* mSharedUtilities;
    bool mLower4BXVQ;
    AbstractCallExpr* mLowerFcnCallExpr;
    Scope* mModuleScope;
    bool mLower4PLC;
};

}  // namespace CG
