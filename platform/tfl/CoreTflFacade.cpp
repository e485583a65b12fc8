// Queries of the target function library, answered from the context's configuration.
#include "tfl/CoreTflFacade.hpp"

#include <string>

#include "qxir/Cfg.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/Type.hpp"
#include "tfl/AlgorithmTflInfo.hpp"
#include "tfl/TflFacade.hpp"
#include "tfl/TflTarget.hpp"

namespace CG {

namespace {

// Answers library queries from what the context's TflTarget holds and, for expressions, by running
// the builder found there on the facade's graph. Each public query follows one path: fill a
// TflQuery from the arguments, find or build the answer, set mAnswered from the result, then hand
// the record to the target. Because recording comes last, queries that a builder makes on the same
// context appear ahead of the query that started it.
std::vector<const Type*> typesOf(const std::vector<Type*>& aTypes)
{
    return std::vector<const Type*>(aTypes.begin(), aTypes.end());
}

// An empty list passes, so the caller checks the length itself.
bool allPresent(const std::vector<Type*>& aTypes)
{
    for (const Type* t : aTypes) {
        if (t == nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace

CoreTflFacade::CoreTflFacade(Cfg* aCfg, MemPool* aPool)
    : fCfg(aCfg), fPool(aPool), fCtx(aCfg ? aCfg->ctx() : mempool_ctx(aPool))
{
}

Expr* CoreTflFacade::getReplacementExpr(int aTflIntrinsic, const std::vector<Type*>& aInTypes,
                                        const std::vector<Expr*>& aInputs, const std::vector<Type*>& aOutTypes,
                                        const std::vector<Expr*>* aOutputs, const AlgorithmTflInfo* aInfo)
{
    // This reference is used again after the builder has run, so a builder must not forget the
    // configuration of this context.
    TflTarget& target = TflTarget::of(fCtx);
    TflQuery q;
    q.mKind = TflQuery::REPLACEMENT;
    q.mId = aTflIntrinsic;
    q.mInTypes = typesOf(aInTypes);
    q.mOutTypes = typesOf(aOutTypes);
    q.mNumInputs = aInputs.size();
    // A null list and an empty one are both recorded as 0 outputs.
    q.mNumOutputs = aOutputs ? aOutputs->size() : 0;
    // The id and modes are copied before the builder runs, so the record does not depend on how
    // long aInfo lives.
    if (aInfo != nullptr) {
        q.mHasInfo = true;
        q.mInfoAlgorithmId = aInfo->getAlgorithmID();
        q.mInfoRoundingMode = aInfo->getRoundingMode();
        q.mInfoOverflowMode = aInfo->getOverflowMode();
    }
    Expr* result = nullptr;
    const TflTarget::ReplacementBuilder* found = target.findReplacement(aTflIntrinsic);
    if (found != nullptr && fCfg != nullptr) {
        // A copy: the builder may reconfigure the target while it runs.
        TflTarget::ReplacementBuilder builder = *found;
        result = builder(fCfg, aInputs, aInfo);
    }
    // No builder, no graph and a builder that returns null all end up as the same unanswered
    // query.
    q.mAnswered = result != nullptr;
    target.recordQuery(std::move(q));
    return result;
}

Fcn* CoreTflFacade::getConceptualFcn(const char* aName, const std::vector<Type*>& aInTypes,
                                     const std::vector<Type*>& aOutTypes, int aLookupMode, const AlgorithmFcnInfo* aInfo)
{
    (void)aInfo;  // the target's functions are chosen by name and types alone
    TflTarget& target = TflTarget::of(fCtx);
    TflQuery q;
    q.mKind = TflQuery::CONCEPTUAL_FCN;
    q.mName = aName ? aName : "";
    q.mInTypes = typesOf(aInTypes);
    q.mOutTypes = typesOf(aOutTypes);
    q.mLookupMode = aLookupMode;
    // The lookup mode is recorded but does not affect which function is found. A null name is
    // recorded as empty text and gets no answer, even when a function is registered under the
    // empty name.
    Fcn* result = aName ? target.findConceptualFcn(aName, aInTypes, aOutTypes) : nullptr;
    q.mAnswered = result != nullptr;
    target.recordQuery(std::move(q));
    return result;
}

Expr* CoreTflFacade::getConceptualExpr(int aTflIntrinsic, const std::vector<Expr*>& aArgs,
                                       const std::vector<Type*>& aArgTypes, const std::vector<Type*>& aResultTypes)
{
    TflTarget& target = TflTarget::of(fCtx);
    TflQuery q;
    q.mKind = TflQuery::CONCEPTUAL_EXPR;
    q.mId = aTflIntrinsic;
    q.mInTypes = typesOf(aArgTypes);
    q.mOutTypes = typesOf(aResultTypes);
    q.mNumInputs = aArgs.size();
    Expr* result = nullptr;
    if (fCfg != nullptr) {
        // An installed builder has the last word: if it returns null the query stays unanswered,
        // and the built-in expression is not tried.
        if (const TflTarget::ConceptualExprBuilder* found = target.findConceptualExpr(aTflIntrinsic)) {
            // Copied as in getReplacementExpr, since a builder that calls setConceptualExpr for
            // its own id would otherwise destroy the function being run.
            TflTarget::ConceptualExprBuilder builder = *found;
            result = builder(fCfg, aArgs, aArgTypes, aResultTypes);
        } else {
            result = builtInConceptualExpr(aTflIntrinsic, aArgs, aArgTypes, aResultTypes);
        }
    }
    q.mAnswered = result != nullptr;
    target.recordQuery(std::move(q));
    return result;
}

Expr* CoreTflFacade::builtInConceptualExpr(int aTflIntrinsic, const std::vector<Expr*>& aArgs,
                                           const std::vector<Type*>& aArgTypes, const std::vector<Type*>& aResultTypes)
{
    // The counts are tested before the elements are read, so aArgs[0] and aArgs[1] exist when they
    // are compared with null. An id other than TFL_LDEXP, or three arguments instead of two, gives
    // null.
    if (aTflIntrinsic != TflFacade::TFL_LDEXP || aArgs.size() != 2 || aArgTypes.size() != 2 ||
        aResultTypes.size() != 1 || aArgs[0] == nullptr || aArgs[1] == nullptr || !allPresent(aArgTypes) ||
        !allPresent(aResultTypes)) {
        return nullptr;
    }
    // The signature is taken from the query, so the callee's input types match the argument types
    // the caller named, and its one output type is also the type of the call.
    Fcn* ldexp = ConstFactory(fCtx).externFcn("ldexp", aArgTypes, aResultTypes);
    NodeFactory factory(fCfg);
    return factory.callExpr(ldexp, aArgs, MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR), aResultTypes[0]);
}

Var* CoreTflFacade::getConstantVar(int aTflIntrinsic, Type* aType)
{
    TflTarget& target = TflTarget::of(fCtx);
    TflQuery q;
    q.mKind = TflQuery::CONSTANT;
    q.mId = aTflIntrinsic;
    // A constant has no inputs, so its type is recorded as the only output; a null type is kept as
    // a null entry.
    q.mOutTypes = typesOf({aType});
    Var* result = target.findConstantVar(aTflIntrinsic, aType);
    q.mAnswered = result != nullptr;
    target.recordQuery(std::move(q));
    return result;
}

}  // namespace CG
