// Shared callees, intrinsic calls and utility-function lookup.
#include "qxir/Assert.hpp"
#include "qxir/CoreConstructionFacade.hpp"

#include <cstring>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Prop.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

// Builds calls to intrinsics and library algorithms, and finds or registers utility functions by
// name. The public call builders funnel into buildCall, which checks the arguments, gets a callee
// from lookupCallee and wraps it in a call node. lookupCallee reduces the request to a text key
// and asks the context for a callee under it, creating and remembering one on a miss, so equal
// requests share one callee across facades of the same context. Name lookup is separate: findFcn
// reads the name map that insertFcn fills, then falls back to the utility scope.
CoreConstructionFacade::CoreConstructionFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope,
                                               const char* aPrefix, CG_Prop* aNameMap, const MathModes* aModes)
    : SimpleConstructionFacade(aFcn, aTypeChecker, aModes),
      fPrefix(aPrefix),
      fNameMap(aNameMap)
{
    // The scope is held by the base class, where utilityScope() reads it back; null leaves findFcn
    // with the name map alone.
    setDefaultUtilityFcnScope(aUtilityScope);
}

// The prefix and the name map are held as plain pointers and not freed here, so both must outlive
// the facade.
CoreConstructionFacade::~CoreConstructionFacade() = default;

namespace {

// Types enter the key by address, so two equal types held as separate objects give different
// callees. Anything that distinguishes callees must be in the key, or lookupCallee would hand out
// a callee made for another request.
std::string calleeKey(bool aIsIntrinsic, int aIdentity, const std::vector<Type*>& aInTypes,
                      const std::vector<Type*>& aOutTypes, const MathModes& aModes, const AlgorithmFcnInfo* aInfo)
{
    // The letter separates the two enumerations, whose numbers may coincide: identity 12 starts
    // "I12(" as an intrinsic and "A12(" as an algorithm.
    std::string key = (aIsIntrinsic ? "I" : "A") + std::to_string(aIdentity) + "(";
    for (Type* t : aInTypes) {
        key += std::to_string(reinterpret_cast<uintptr_t>(t)) + ",";
    }
    key += ")(";
    for (Type* t : aOutTypes) {
        key += std::to_string(reinterpret_cast<uintptr_t>(t)) + ",";
    }
    // With overflow 0, rounding 3 and both break flags set, this part reads ")0/3/bb".
    key += ")" + std::to_string(aModes.getOverflowMode()) + "/" + std::to_string(aModes.getRoundingMode()) + "/" +
           (aModes.getBreakOnOverflow() ? "b" : "-") + (aModes.getBreakOnDivByZero() ? "b" : "-");
    // The braces keep a request with a record distinct from one without, even if the record's
    // content key is empty.
    if (aInfo != nullptr) {
        key += "{" + aInfo->contentKey() + "}";
    }
    return key;
}

}  // namespace

CalleeFcn* CoreConstructionFacade::lookupCallee(bool aIsIntrinsic, int aIdentity, const std::vector<Type*>& aInTypes,
                                                const std::vector<Type*>& aOutTypes, const MathModes& aModes,
                                                const AlgorithmFcnInfo* aInfo)
{
    CG_Ctx* ctx = context();
    std::string key = calleeKey(aIsIntrinsic, aIdentity, aInTypes, aOutTypes, aModes, aInfo);
    if (CalleeFcn* known = ctx->findCallee(key)) {
        return known;
    }
    const char* name = aIsIntrinsic ? intrinsicName(static_cast<Intrinsic>(aIdentity))
                                    : algorithmIntrinsicName(static_cast<AlgorithmIntrinsic>(aIdentity));
    FcnBuilder builder(ctx->calleeScope(), name, pool());
    builder.addParameters(aInTypes, aOutTypes);
    // The casts give both arms of the conditional one common type.
    CalleeFcn* callee = aIsIntrinsic ? static_cast<CalleeFcn*>(builder.createIntrinsic(static_cast<Intrinsic>(aIdentity)))
                                     : static_cast<CalleeFcn*>(builder.createLibrary(static_cast<AlgorithmIntrinsic>(aIdentity)));
    // Modes and record are set before the callee is remembered, since later hits return it as it
    // stands.
    callee->setMathModes(aModes);
    if (aInfo != nullptr) {
        callee->setAlgorithmInfo(ctx->copyRecord(*aInfo));
    }
    ctx->rememberCallee(key, callee);
    return callee;
}

AbstractCallExpr* CoreConstructionFacade::buildCall(bool aIsIntrinsic, int aIdentity, const std::vector<Type*>& aInTypes,
                                                    const std::vector<Type*>& aOutTypes, const std::vector<Expr*>& aInputs,
                                                    const MathModes* aModes, const AlgorithmFcnInfo* aInfo,
                                                    const std::vector<Var*>* aOutputs)
{
    // Two input types with one input expression, for example, yield null.
    if (aInTypes.size() != aInputs.size()) {
        return nullptr;
    }
    // These checks come before lookupCallee, so a request refused here adds no callee to the
    // context.
    for (size_t i = 0; i < aInputs.size(); ++i) {
        if (aInputs[i] == nullptr || aInTypes[i] == nullptr) {
            return nullptr;
        }
    }
    for (Type* t : aOutTypes) {
        if (t == nullptr) {
            return nullptr;
        }
    }
    // With zero or one output the result is the value of the call itself, and aOutputs is ignored.
    bool multi = aOutTypes.size() >= 2;
    if (multi && (aOutputs == nullptr || aOutputs->size() != aOutTypes.size())) {
        return nullptr;
    }
    MathModes modes = aModes ? *aModes : MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    CalleeFcn* callee = lookupCallee(aIsIntrinsic, aIdentity, aInTypes, aOutTypes, modes, aInfo);
    if (!multi) {
        // No output types means a call of void type.
        Type* t = aOutTypes.empty() ? voidT() : aOutTypes[0];
        return nodeFactory().callExpr(callee, aInputs, modes, t);
    }
    std::vector<Expr*> outputs;
    for (Var* v : *aOutputs) {
        if (v == nullptr) {
            return nullptr;
        }
        // A variable expression is the variable's address, so it is passed without a dereference
        // for the callee to write through.
        outputs.push_back(nodeFactory().varExpr(v, modes));
    }
    return nodeFactory().multiOutputCallExpr(callee, aInputs, outputs, modes);
}

AbstractCallExpr* CoreConstructionFacade::getIntrinsicFcnCall(Intrinsic aIntrinsic, const std::vector<Type*>& aInTypes,
                                                              const std::vector<Type*>& aOutTypes,
                                                              const std::vector<Expr*>& aInputs, const MathModes* aModes,
                                                              const AlgorithmFcnInfo* aInfo,
                                                              const std::vector<Var*>* aOutputs)
{
    return buildCall(true, aIntrinsic, aInTypes, aOutTypes, aInputs, aModes, aInfo, aOutputs);
}

AbstractCallExpr* CoreConstructionFacade::getIntrinsicFcnCall(AlgorithmIntrinsic aIntrinsic,
                                                              const std::vector<Type*>& aInTypes,
                                                              const std::vector<Type*>& aOutTypes,
                                                              const std::vector<Expr*>& aInputs, const MathModes* aModes,
                                                              const AlgorithmFcnInfo* aInfo,
                                                              const std::vector<Var*>* aOutputs)
{
    return buildCall(false, aIntrinsic, aInTypes, aOutTypes, aInputs, aModes, aInfo, aOutputs);
}

AbstractCallExpr* CoreConstructionFacade::getIntrinsicFcnCall(Intrinsic aIntrinsic, Type* aInType, Type* aOutType,
                                                              Expr* aInput, const MathModes* aModes)
{
    // The counts match by construction; a null type or input still makes buildCall return null.
    return buildCall(true, aIntrinsic, {aInType}, {aOutType}, {aInput}, aModes, nullptr, nullptr);
}

Fcn* CoreConstructionFacade::findFcn(const char* aName) const
{
    if (aName == nullptr) {
        return nullptr;
    }
    // Several entries may share a name; those that are not functions or are already destroyed are
    // passed over.
    for (void* value : cg_prop_values(fNameMap, aName)) {
        Fcn* f = Fcn::cast(static_cast<Symbol*>(value));
        if (f != nullptr && !f->isDestroyed()) {
            return f;
        }
    }
    Scope* utilities = utilityScope();
    if (utilities == nullptr) {
        return nullptr;
    }
    return Fcn::cast(utilities->findNamed(aName, [](Symbol* aSymbol) { return Fcn::isa(aSymbol); }));
}

void CoreConstructionFacade::insertFcn(const char* aName, Fcn* aFcn)
{
    // Without a name map, or with a null name or function, the request is silently dropped.
    if (fNameMap != nullptr && aName != nullptr && aFcn != nullptr) {
        // The interned name serves as the key, so the entry does not depend on the caller's
        // buffer.
        cg_prop_insert_entry(fNameMap, context()->intern(aName), aFcn);
    }
}

}  // namespace CG
