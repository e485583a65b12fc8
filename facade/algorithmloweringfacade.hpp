// The construction facade of the facade lowerers: the call being lowered, the utility-function
// names agreed with the shared-utility interface, element builders, loop queries, and the
// dispatcher of the facade pass over a function's library calls with its target-library path.
#pragma once

#include <cstdint>
#include <vector>

#include "qxir/FixptConstructionFacade.hpp"
#include "tfl/AlgorithmTflInfo.hpp"

namespace SCM {
class SharedUtilityInterface;
}

namespace CG {

class ForEntryStmt;
struct FacadeLowerers;

// The most table dimensions an n-D lookup may have.
constexpr int MAX_NUM_TABLE_DIMS = 30;

// The target-library record of a 1-D convolution or correlation: the three integer parameters
// of the call, in call-input order.
class AlgorithmTflInfoConvCorr1d : public AlgorithmTflInfo {
public:
    // Id CONVCORR1D, rounding mode 3, overflow mode 0, the three fields 0.
    AlgorithmTflInfoConvCorr1d();
    AlgorithmTflInfoConvCorr1d(const AlgorithmTflInfoConvCorr1d&) = default;
    AlgorithmTflInfoConvCorr1d& operator=(const AlgorithmTflInfoConvCorr1d&) = default;
    ~AlgorithmTflInfoConvCorr1d() override;

    bool operator==(const AlgorithmTflInfo& aOther) const override;
    AlgorithmTflInfo* getCopy(MemPool* aPool) const override;

    // Null passes; any other record must be a convolution record (reported, then null).
    static AlgorithmTflInfoConvCorr1d* cast(AlgorithmTflInfo* aInfo);

    int32_t fParam0 = 0;
    int32_t fParam1 = 0;
    int32_t fParam2 = 0;
};

class AlgorithmLoweringFacade : public FixptConstructionFacade {
public:
    AlgorithmLoweringFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope, const char* aPrefix,
                            CG_Prop* aNameMap, AbstractCallExpr* aLowerFcnCallExpr, const MathModes* aMathModes,
                            SCM::SharedUtilityInterface* aSharedUtilities, bool aLower4BXVQ = false,
                            Scope* aModuleScope = nullptr, bool aLower4PLC = false);
    ~AlgorithmLoweringFacade() override;

    // Utility-function names: the long name first, then a short alternate where the lowerer has
    // one; getUtilityFcnName is the one to look up, create and call.
    virtual const char* getUtilityFcnName() const;
    virtual void setUtilityFcnName(const char* aName);
    virtual void setUseAltUtilityFcnName(bool aUse);
    virtual void setAltUtilityFcnName(const char* aName);
    virtual const char* selectUtilityFcnName(bool aAlt) const;

    // Visits the function's calls of library functions and hands each to the lowerer of its
    // algorithm or to the target library; the graph is compacted at the end. aUseUtilityScope
    // and aLowerLibraryFcns are not read: the facade lowerers put their utility functions into
    // the utility scope.
    void lowerAlgorithmCalls(Fcn* aFcn, Scope* aUtilityScope, const char* aPrefix, CG_Prop* aNameMap,
                             bool aUseUtilityScope, bool aLowerLibraryFcns);
    // The same over the given lowerers.
    void lowerAlgorithmCalls(const FacadeLowerers& aLowerers, Fcn* aFcn, Scope* aUtilityScope, const char* aPrefix,
                             CG_Prop* aNameMap);
    // Whether the graph has a call the dispatcher hands on (a call of a library function).
    static bool hasLibraryCalls(Cfg* aCfg);

    // The target-library paths of the call of this facade: a replacement is swapped in and the
    // fallback branch after the call bypassed; without one the fallback branch runs
    // unconditionally and the call's statement is removed. A call whose shape does not fit is
    // reported and left unchanged.
    void lowerConvCorr1dByTfl();
    void lowerFir2dByTfl();
    // The target library's replacement of an n-D lookup call, swapped in; false when there is
    // none (the lowerer builds the code) or the call was reported as unfit (left unchanged,
    // aUnfit set).
    bool lowerLookupndByTfl(AbstractCallExpr* aCallExpr, bool& aUnfit);

    AbstractCallExpr* lowerFcnCallExpr() const { return mLowerFcnCallExpr; }
    Fcn* getUtilityFcn() const { return mUtilityFcn; }
    void setUtilityFcn(Fcn* aFcn) { mUtilityFcn = aFcn; }
    SCM::SharedUtilityInterface* getSharedUtilities() const { return mSharedUtilities; }
    bool isLower4BXVQ() const { return mLower4BXVQ; }
    bool isLower4PLC() const { return mLower4PLC; }
    Scope* getModuleScope() const { return mModuleScope; }

    // The counted loop whose body holds the expression's statement; reported (null) when the
    // statement is in no loop or its innermost loop is not a counted one.
    ForEntryStmt* getEnclosingForLoop(Expr* aExpr);
    // The record of a library function; reported (null) for any other function.
    AlgorithmFcnInfo* getAlgorithmInfo(Fcn* aFcn);

    // Element idx of v: the value of v itself when it is a numeric scalar.
    Expr* varElementE(Var* v, Var* idx);
    Expr* varElementE(Var* v, unsigned idx);
    Expr* varElementE(Var* v, Expr* idx);
    // An assignable reference to element idx.
    Expr* exprElementRefE(Expr* aExpr, Expr* idx);
    Expr* varElementRefE(Var* v, Expr* idx);
    Expr* varElementRefE(Var* v, Var* idx);
    Expr* varElementRefE(Var* v, unsigned idx);

    // Inserts the region on the loop's entry edge, so that it runs once before the loop.
    void insertRegionBeforeLoop(ForEntryStmt* aForLoopStmt, Region* aRegion);

protected:
    // A query of the target library: the types and inputs it is asked with, and the record.
    struct TflQuery {
        explicit TflQuery(MemPool* aPool) : pool(aPool) {}
        ~TflQuery();
        TflQuery(const TflQuery&) = delete;
        TflQuery& operator=(const TflQuery&) = delete;

        MemPool* pool;
        std::vector<Type*> inTypes;
        std::vector<Expr*> inputs;
        std::vector<Type*> outTypes;
        std::vector<Expr*> outputs;
        bool hasOutputs = false;
        AlgorithmTflInfo* info = nullptr;
    };
    // False (reported) when the call does not fit the query.
    bool buildConvCorr1dQuery(TflQuery& aQuery);
    bool buildFir2dQuery(TflQuery& aQuery);
    bool buildLookupQuery(AbstractCallExpr* aCallExpr, TflQuery& aQuery);
    Expr* askTfl(int aTflIntrinsic, const TflQuery& aQuery);
    // The fallback branch that follows a convolution or FIR call's statement: the if whose
    // first successor is its merge; reported (null) when the graph has another shape.
    IfStmt* fallbackBranchOf(AbstractCallExpr* aCallExpr);
    // Swaps the replacement in and bypasses the fallback branch, or without a replacement folds
    // the fallback branch.
    void applyTflAnswer(Expr* aReplacement);
    void foldFallbackBranch(Fcn* afcn, AbstractCallExpr* e);

    Fcn* mUtilityFcn = nullptr;
    char* mUtilityFcnName = nullptr;
    char* mAltUtilityFcnName = nullptr;
    bool mUseAltUtilityFcnName = false;
    SCM::SharedUtilityInterface* mSharedUtilities;
    bool mLower4BXVQ;
    AbstractCallExpr* mLowerFcnCallExpr;
    Scope* mModuleScope;
    bool mLower4PLC;

private:
    char* copyName(const char* aName, size_t aLength);
    void releaseName(char*& aName);
    template <class Info>
    Info* newInfo();
};

}  // namespace CG
