// Implementation functions of the coder base: finding, naming, making and calling the function
// that implements a call, and the body handed to the script compiler.
#include <cstring>

#include "facade/codertools.hpp"
#include "math/scalarmathcoder.hpp"
#include "oztinterface/coderinterface.hpp"
#include "qxir/CallExprBuilder.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "services/SharedUtilityInterface.hpp"

namespace ALG {

namespace {

// The variables of an array (for the types of a new function's parameters).
std::vector<CG::Type*> typesOf(const CG::Array<CG::Var*>& aVars)
{
    std::vector<CG::Type*> types;
    for (int i = 0; i < aVars.size(); ++i) {
        types.push_back(aVars.get(i) ? aVars.get(i)->type() : nullptr);
    }
    return types;
}

}  // namespace

CG::Fcn* ScalarMathCoder::findKnownImplementation()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    if (CG::LibraryFcn* library = CG::LibraryFcn::cast(calleeFcn)) {
        return mLowering->getLibraryFcnImpl(library);
    }
    CG::IntrinsicFcn* intrinsicFcn = CG::IntrinsicFcn::cast(calleeFcn);
    CG_ASSERT(intrinsicFcn != 0);
    if (intrinsicFcn == nullptr) {
        return nullptr;
    }
    CG_ASSERT(!intrinsicFcn->isRealizedInIR());
    return mLowering->getConcreteIntrinsic(intrinsicFcn);
}

std::pair<uint32_t, CG::Fcn*> ScalarMathCoder::getImplementationFcn()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    CG::IntrinsicFcn* intrinsic = CG::IntrinsicFcn::cast(calleeFcn);
    if (intrinsic != nullptr && intrinsic->isRealizedInIR()) {
        return {0, calleeFcn};
    }
    CoderInterface* coders = mLowering->getCoderInterface();
    if (CoderTools::isLoweredByOZT(calleeFcn) && coders != nullptr && coders->getReplacementFcn(calleeFcn) != nullptr) {
        return {0, coders->getReplacementFcn(calleeFcn)};
    }
    if (CG::Fcn* known = findKnownImplementation()) {
        return {0, known};
    }
    std::string name;
    if (CoderTools::hasTflImpl(calleeFcn)) {
        CG_ASSERT(ALG::CoderTools::isLoweredByOZT(calleeFcn));
        CG::Fcn* tflImplFcn = CoderTools::getTflImplFcn(calleeFcn);
        CG_ASSERT(tflImplFcn != 0);
        if (tflImplFcn == nullptr || tflImplFcn->name() == nullptr) {
            return {0, nullptr};
        }
        name = tflImplFcn->name();
    } else {
        CG::StringBuffer proposed;
        buildUtilityFcnName(proposed);
        name = proposed.str();
        if (SCM::SharedUtilityInterface* shared = mLowering->getSharedUtilities()) {
            SCM::SCMBasicUtilityIdentity* identity = new SCM::SCMBasicUtilityIdentity(("ScalarMath" + name).c_str());
            SCM::SCMBasicUtilityData* data = new SCM::SCMBasicUtilityData(name.c_str());
            const char* answer = shared->registerSharedUtility(*identity, *data);
            // The answer is copied before the records go; no answer keeps the proposed name.
            if (answer != nullptr && answer[0] != '\0') {
                name = answer;
            }
            delete identity;
            delete data;
        }
    }
    CG::Scope* scope = moduleScope;
    if (!mUtilitiesInModuleScope) {
        if (CG::Fcn* found = findFcn(name.c_str())) {
            return {0, found};
        }
        scope = utilityScope();
    }
    CG::Fcn* created = createImplementationFcn(name.c_str(), scope);
    uint32_t isNew = (created != nullptr && mUtilitiesInModuleScope) ? 1 : 0;
    return {isNew, created};
}

CG::Fcn* ScalarMathCoder::createShell(CG::Scope* aScope, const char* aName, const std::vector<CG::Type*>& aInTypes,
                                      const std::vector<CG::Type*>& aOutTypes, bool aWithBody)
{
    CG::FcnBuilder builder(aScope, context()->intern(aName), pool(), 0, false, 1);
    builder.addParameters(aInTypes, aOutTypes);
    if (!aWithBody) {
        builder.setNoBody();
    }
    return builder.create();
}

CG::Fcn* ScalarMathCoder::createFcnShell(const char* aName, CG::Scope* aScope)
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    std::vector<CG::Type*> inTypes;
    for (unsigned i = 0; i < callee->numInputs(); ++i) {
        inTypes.push_back(callee->inputType(i));
    }
    std::vector<CG::Type*> outTypes;
    for (unsigned j = 0; j < callee->numOutputs(); ++j) {
        outTypes.push_back(callee->outputType(j));
    }
    CG::IntrinsicFcn* intrinsicCalleeFcn = CG::IntrinsicFcn::cast(callee);
    if (intrinsicCalleeFcn != nullptr) {
        CG_ASSERT(!intrinsicCalleeFcn->isRealizedInIR());
        if (intrinsicCalleeFcn->loweredByCore()) {
            return CG::IntrinsicFcnBuilder(aScope, context()->intern(aName), pool())
                .setIntrinsic(intrinsicCalleeFcn)
                .addParameters(inTypes, outTypes)
                .create();
        }
    }
    return createShell(aScope, aName, inTypes, outTypes);
}

// Effects, storage and sharing of a new function, and its registration by name.
void ScalarMathCoder::finishShell(CG::Fcn* aFcn, const char* aName)
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    if (CG::EffectTools::hasUserVisibleEffect(callee)) {
        CG::EffectTools::lowerClassicFcnLevel(aFcn, 1);
    } else {
        CG::EffectTools::markAllEffects(aFcn->effects(), 1);
    }
    aFcn->setStoreAddr(false);
    if (!CoderTools::getGenerateInlinedCode(callee)) {
        aFcn->setShared(true);
    }
    if (!mUtilitiesInModuleScope) {
        insertFcn(aName, aFcn);
    }
}

CG::Fcn* ScalarMathCoder::createImplementationFcn(const char* aName, CG::Scope* aScope)
{
    // The function's body carries no source location.
    CG::SourceLocPropagator noLocation(context(), nullptr);
    CG::Fcn* implFcn = createFcnShell(aName, aScope);
    if (implFcn == nullptr) {
        return nullptr;
    }
    finishShell(implFcn, implFcn->name());
    CG::Fcn* previous = setCurrentConstructionFcn(implFcn);
    CG::Array<CG::Var*> inputs(pool(), static_cast<int>(implFcn->numInputs()));
    for (unsigned i = 0; i < implFcn->numInputs(); ++i) {
        inputs.set(static_cast<int>(i), implFcn->inputVar(i));
    }
    CG::Array<CG::Var*> outputs(pool(), static_cast<int>(implFcn->numOutputs()));
    for (unsigned j = 0; j < implFcn->numOutputs(); ++j) {
        outputs.set(static_cast<int>(j), implFcn->outputVar(j));
    }
    CG::Region* body = CoderTools::isLoweredByOZT(mLowerFcnCallExpr->calleeFcn()) ? buildOztBodyR(inputs, outputs)
                                                                                    : buildBodyR(inputs, outputs);
    if (body == nullptr) {
        setCurrentConstructionFcn(previous);
        CG::cg_fcn_destroy(implFcn);
        return nullptr;
    }
    implFcn->cfg()->insertRegion(implFcn->cfg()->endEdge(), body);
    setCurrentConstructionFcn(previous);
    noLocation.disable();
    KMZCG::PropagateSizes(implFcn, 1).apply();
    return implFcn;
}

CG::Fcn* ScalarMathCoder::createOztInternalFcn(const char* aName, CG::Array<CG::Var*>& aInputs,
                                               CG::Array<CG::Var*>& aOutputs)
{
    CG::SourceLocPropagator noLocation(context(), nullptr);
    CG::Scope* scope = mUtilitiesInModuleScope ? moduleScope : utilityScope();
    CG::Fcn* internal = createShell(scope, aName, typesOf(aInputs), typesOf(aOutputs), false);
    finishShell(internal, internal->name());
    return internal;
}

CG::Region* ScalarMathCoder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    CG_ASSERT(ALG::CoderTools::isLoweredByOZT(calleeFcn) == true);
    std::string name = std::string(getCurrentConstructionFcn()->name()) + "_internal";
    CG::Fcn* internal = createOztInternalFcn(name.c_str(), aInputs, aOutputs);
    std::vector<CG::Expr*> inputs;
    for (int i = 0; i < aInputs.size(); ++i) {
        inputs.push_back(derefE(aInputs.get(i)));
    }
    CG::Region* body = nullptr;
    CG::AbstractCallExpr* call = nullptr;
    if (aOutputs.size() == 1) {
        call = CG::AbstractCallExpr::cast(callE(internal, inputs, aOutputs.get(0)->type()));
        mPropagateSizes.propNode(call);
        body = basicBlockR(assignS(aOutputs.get(0), call));
    } else {
        std::vector<CG::Expr*> outputs;
        for (int j = 0; j < aOutputs.size(); ++j) {
            outputs.push_back(varE(aOutputs.get(j)));
        }
        call = CG::AbstractCallExpr::cast(multiOutputCallE(internal, inputs, outputs));
        mPropagateSizes.propNode(call);
        body = basicBlockR(exprS(call));
    }
    if (CoderInterface* coders = mLowering->getCoderInterface()) {
        coders->addCall(calleeFcn, getCurrentConstructionFcn(), call, mLowerFcnCallExpr);
    }
    return body;
}

CG::Expr* ScalarMathCoder::buildImplementationCall(CG::Fcn* aFcn, bool aUseInputVars)
{
    if (!CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr)) {
        CG::CallExprBuilder builder(pool(), nodeFactory());
        builder.setCallee(aFcn);
        std::vector<CG::Expr*> inputs;
        for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
            inputs.push_back(mLowerFcnCallExpr->input(i));
        }
        for (CG::Expr* input : inputs) {
            builder.addInput(input);
        }
        builder.setMathModes(getMathModes());
        builder.setType(mLowerFcnCallExpr->type());
        CG::CallExpr* call = builder.build();
        mPropagateSizes.propNode(call);
        return call;
    }
    CG_ASSERT(CG::MultiOutputCallExpr::isa(lowerFcnCallExpr()));
    CG::MultiOutputCallExprBuilder builder(pool(), nodeFactory());
    builder.setCallee(aFcn);
    for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
        builder.addInput(aUseInputVars ? derefE(getInputVar(static_cast<int>(i))) : mLowerFcnCallExpr->input(i));
    }
    for (unsigned j = 0; j < mLowerFcnCallExpr->numOutputs(); ++j) {
        builder.addOutput(mLowerFcnCallExpr->output(j)->clone());
    }
    builder.setMathModes(getMathModes());
    CG::MultiOutputCallExpr* call = builder.build();
    mPropagateSizes.propNode(call);
    return call;
}

int ScalarMathCoder::lowerToImplementationCall()
{
    std::pair<uint32_t, CG::Fcn*> found = getImplementationFcn();
    uint32_t isNew = found.first;
    CG::Fcn* proposedReplacementFcn = found.second;
    if (proposedReplacementFcn == nullptr) {
        return 0;
    }
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    if (proposedReplacementFcn != calleeFcn) {
        if (CG::LibraryFcn* library = CG::LibraryFcn::cast(calleeFcn)) {
            CG_ASSERT(!ALG::CoderTools::isLoweredByCore(calleeFcn));
            mLowering->setLibraryFcnImpl(library, proposedReplacementFcn);
        } else if (CoderTools::isLoweredByCore(calleeFcn)) {
            CG::IntrinsicFcn* calleeIntrinsicFcn = CG::IntrinsicFcn::cast(calleeFcn);
            CG_ASSERT(calleeIntrinsicFcn != 0 && !calleeIntrinsicFcn->isRealizedInIR());
            CG::IntrinsicFcn* realised = CG::IntrinsicFcn::cast(proposedReplacementFcn);
            bool proposedReplacementRealizedInIR = realised != nullptr && realised->isRealizedInIR();
            CG_ASSERT(proposedReplacementRealizedInIR);
            if (calleeIntrinsicFcn != nullptr && proposedReplacementRealizedInIR) {
                mLowering->setConcreteIntrinsic(calleeIntrinsicFcn, realised);
            }
        }
    }
    CG::Fcn* utilityFcn = proposedReplacementFcn;
    if (CoderTools::isLoweredByOZT(calleeFcn)) {
        // A function the coder interface still has queued is finished by it at the end of the
        // iteration; one compiled earlier is called like any finished utility function.
        CoderInterface* coders = mLowering->getCoderInterface();
        if (coders != nullptr && coders->getReplacementFcn(calleeFcn) == proposedReplacementFcn) {
            proposedReplacementFcn = calleeFcn;
            if (mUseElementLoop == 0) {
                return 0;
            }
        }
    } else if (proposedReplacementFcn == calleeFcn && mUseElementLoop == 0) {
        return 0;
    }
    if (CoderTools::isElementwiseCall(mLowerFcnCallExpr) && CoderTools::getGenerateInlinedCode(calleeFcn) &&
        utilityFcn->cfg() != nullptr) {
        CoderTools::setScalarKernel(utilityFcn);
    }
    CG::SeseStmt* stmt = callStatement();
    if (CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr)) {
        CG::Region* replacement = nullptr;
        if (mUseElementLoop == 0) {
            CG_ASSERT(proposedReplacementFcn != calleeFcn);
            replacement = basicBlockR(exprS(buildImplementationCall(proposedReplacementFcn, true)));
        } else {
            replacement = buildElementLoopCallR(calleeFcn, true);
        }
        CG_ASSERT(replacement != 0);
        stmt = callStatement();
        if (replacement == nullptr || stmt == nullptr) {
            return 0;
        }
        replaceStmtWithRegion(stmt, replacement);
    } else if (mUseElementLoop == 0) {
        CG_ASSERT(proposedReplacementFcn != calleeFcn);
        CG::Expr* replacement = buildImplementationCall(proposedReplacementFcn, false);
        CG::Expr::swap(mLowerFcnCallExpr, replacement);
    } else {
        CG::Region* loop = buildElementLoopCallR(proposedReplacementFcn, false);
        stmt = callStatement();
        if (loop == nullptr || stmt == nullptr) {
            return 0;
        }
        replaceStmtWithRegion(stmt, loop);
    }
    if (isNew == 1) {
        return 1;
    }
    return proposedReplacementFcn != calleeFcn ? 1 : 0;
}

}  // namespace ALG
