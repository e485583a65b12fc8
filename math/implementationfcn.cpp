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
#include "qxir/Type.hpp"
#include "services/SharedUtilityInterface.hpp"

namespace ALG {

namespace {

// The variables of an array (for the types of a new function's parameters).
std::vector<CG::Type*> typesOf(const CG::Array<CG::Var*>& aVars)
{
    std::vector<CG::Type*> types;
    for (int i = 0; i < aVars.size(); ++i) {
        // A null entry gives a null type instead of being skipped, so position i of the result
        // still belongs to variable i of the array.
        types.push_back(aVars.get(i) ? aVars.get(i)->type() : nullptr);
    }
    return types;
}

// The same input and output types in the same order.
bool hasSignatureOf(const CG::Fcn* aFcn, const CG::Fcn* aCallee)
{
    // The counts are compared first because the loops below index both functions with aFcn's
    // counts. A callee with fewer parameters would otherwise be read past its last one.
    if (aFcn->numInputs() != aCallee->numInputs() || aFcn->numOutputs() != aCallee->numOutputs()) {
        return false;
    }
    for (unsigned i = 0; i < aFcn->numInputs(); ++i) {
        if (!aFcn->inputType(i)->equals(aCallee->inputType(i))) {
            return false;
        }
    }
    for (unsigned j = 0; j < aFcn->numOutputs(); ++j) {
        if (!aFcn->outputType(j)->equals(aCallee->outputType(j))) {
            return false;
        }
    }
    return true;
}

}  // namespace

FcnUnderConstruction::~FcnUnderConstruction()
{
    // A function still held here was never given out through keep(). An early return from
    // createImplementationFcn, for example when no body could be built, therefore does not leak
    // the shell.
    if (fFcn != nullptr) {
        CG::cg_fcn_destroy(fFcn);
    }
}

// Looks up what an earlier call recorded for the same callee. Library functions and intrinsics are
// kept apart in mLowering, and lowerToImplementationCall fills both records. Null means that
// nothing is recorded yet, and getImplementationFcn goes on to find or make a function.
CG::Fcn* ScalarMathCoder::findKnownImplementation()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    if (CG::LibraryFcn* library = CG::LibraryFcn::cast(calleeFcn)) {
        return mLowering->getLibraryFcnImpl(library);
    }
    CG::IntrinsicFcn* intrinsicFcn = CG::IntrinsicFcn::cast(calleeFcn);
    ALG_REQUIRE(intrinsicFcn != 0);
    // getImplementationFcn returns an intrinsic realized in IR before it comes here, so one that
    // arrives breaks the precondition.
    ALG_REQUIRE(!intrinsicFcn->isRealizedInIR());
    return mLowering->getConcreteIntrinsic(intrinsicFcn);
}

// Tries the cheapest answer first: the callee itself, a scripted replacement, a recorded
// implementation, a function of a suitable name, and last a new function. The second member is
// null when the call has to stay as it is. The first member is 1 only for a function created by
// this very call while mUtilitiesInModuleScope is set.
std::pair<uint32_t, CG::Fcn*> ScalarMathCoder::getImplementationFcn()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    CG::IntrinsicFcn* intrinsic = CG::IntrinsicFcn::cast(calleeFcn);
    if (intrinsic != nullptr && intrinsic->isRealizedInIR()) {
        // The callee is its own implementation. lowerToImplementationCall recognises this by
        // comparing the two pointers and changes nothing unless an element loop is wanted.
        return {0, calleeFcn};
    }
    CoderInterface* coders = mLowering->getCoderInterface();
    bool scripted = CoderTools::isLoweredByOZT(calleeFcn);
    // A scripted implementation that did not compile is not tried again: the call stays.
    if (scripted && coders != nullptr && coders->hasFailed(calleeFcn)) {
        return {0, nullptr};
    }
    // A call that does not share its utility function skips every lookup of earlier functions
    // below and gets a new function of its own.
    bool shared = sharesUtilityFcn();
    if (shared && scripted && coders != nullptr && coders->getReplacementFcn(calleeFcn) != nullptr) {
        return {0, coders->getReplacementFcn(calleeFcn)};
    }
    if (CG::Fcn* known = shared ? findKnownImplementation() : nullptr) {
        return {0, known};
    }
    std::string name;
    if (CoderTools::hasTflImpl(calleeFcn)) {
        using Found = std::pair<uint32_t, CG::Fcn*>;
        // A callee with such an implementation must also be a scripted one. If it is not, the null
        // pair leaves the call alone.
        ALG_CHECK_OR_RETURN(ALG::CoderTools::isLoweredByOZT(calleeFcn), "ALG::CoderTools::isLoweredByOZT(calleeFcn)",
                            Found(0, nullptr));
        CG::Fcn* tflImplFcn = CoderTools::getTflImplFcn(calleeFcn);
        ALG_CHECK_OR_RETURN(tflImplFcn != 0 && tflImplFcn->name() != nullptr, "tflImplFcn != 0", Found(0, nullptr));
        name = tflImplFcn->name();
    } else {
        CG::StringBuffer proposed;
        buildUtilityFcnName(proposed);
        name = proposed.release();
        // Inside this block the pointer hides the bool of the same name. The tests further down
        // read the bool again.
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
    // The options are built before the search by name because a function found there may be reused
    // only if its options are equal to these.
    CG::StringBuffer options;
    buildUtilityFcnOptions(options);
    // This scope stays in force when mUtilitiesInModuleScope is set. Neither search below runs in
    // that case, and finishShell does not register the name either.
    CG::Scope* scope = moduleScope;
    if (!shared && !mUtilitiesInModuleScope) {
        std::string candidate;
        // The empty candidate forces a first pass. For the name "foo" the loop tries "foo_c1",
        // then "foo_c2" if the first is taken, and so on. The plain "foo" is not taken, which
        // leaves it to calls that do share.
        for (unsigned n = 1; candidate.empty() || findFcn(candidate.c_str()) != nullptr; ++n) {
            candidate = name + "_c" + std::to_string(n);
        }
        name = candidate;
        scope = utilityScope();
    } else if (!mUtilitiesInModuleScope) {
        // A function of the name is reused when it has the callee's signature and was built with
        // the call's options; any other is a collision that lossy names allow: the next free
        // "_%d" name is used.
        std::string candidate;  // empty while the name itself is tried
        // Tries "foo", then "foo_1", "foo_2" and so on, and stops at the first name that is free
        // or whose function fits. If "foo" has another signature but "foo_1" fits, "foo_1" is
        // returned and nothing is created.
        for (unsigned n = 1;; ++n) {
            CG::Fcn* found = findFcn(candidate.empty() ? name.c_str() : candidate.c_str());
            if (found == nullptr) {
                break;
            }
            // Missing body options count as an empty string. This matches the end of this method,
            // which stores no options when they are empty, so a function built without options can
            // be found again by a call without options.
            if (hasSignatureOf(found, calleeFcn) && options.str() == (found->bodyOptions() ? found->bodyOptions() : "")) {
                return {0, found};
            }
            candidate = name + "_" + std::to_string(n);
        }
        // An empty candidate means that the first lookup found the plain name free, so the name is
        // kept.
        if (!candidate.empty()) {
            name = std::move(candidate);
        }
        scope = utilityScope();
    }
    CG::Fcn* created = createImplementationFcn(name.c_str(), scope);
    if (created != nullptr && !options.empty()) {
        // These are the options that the reuse test above compares for later calls. They are
        // interned in the context because the local buffer ends with this method.
        created->setBodyOptions(context()->intern(options.str()));
    }
    uint32_t isNew = (created != nullptr && mUtilitiesInModuleScope) ? 1 : 0;
    return {isNew, created};
}

// Makes a function with the given parameter types and nothing else. Effects, sharing and
// registration are left to finishShell, which the callers run next. Without aWithBody the function
// is marked as having no body, as createOztInternalFcn needs.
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

// Copies the callee's input and output types in order, so hasSignatureOf matches the new function
// when a later call looks for one to reuse.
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
        ALG_REQUIRE(!intrinsicCalleeFcn->isRealizedInIR());
        // An intrinsic lowered by the core gets an intrinsic shell tied to the callee and not a
        // plain function. lowerToImplementationCall casts the result back to an intrinsic before
        // it records it, and a plain function would fail that check.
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
    // The effects are derived from the callee because the new function takes its place at the
    // call.
    if (CG::EffectTools::hasUserVisibleEffect(callee)) {
        CG::EffectTools::lowerClassicFcnLevel(aFcn, 1);
    } else {
        CG::EffectTools::markAllEffects(aFcn->effects(), 1);
    }
    aFcn->setStoreAddr(false);
    if (!CoderTools::getGenerateInlinedCode(callee)) {
        aFcn->setShared(true);
    }
    // The name is entered only when getImplementationFcn searches by name, so that its later
    // searches can meet this function.
    if (!mUtilitiesInModuleScope) {
        insertFcn(aName, aFcn);
    }
}

// Builds the shell, registers it, fills in the body and propagates sizes, in that order. The body
// needs the parameters of the finished shell, and the sizes need the body. Null is returned when
// the shell or the body cannot be made.
CG::Fcn* ScalarMathCoder::createImplementationFcn(const char* aName, CG::Scope* aScope)
{
    // The function's body carries no source location.
    CG::SourceLocPropagator noLocation(context(), nullptr);
    FcnUnderConstruction implFcn(createFcnShell(aName, aScope));
    if (implFcn.get() == nullptr) {
        return nullptr;
    }
    // The name is read back from the function, so it is registered under the name it really
    // carries.
    finishShell(implFcn.get(), implFcn.get()->name());
    {
        // While this object lives, getCurrentConstructionFcn() is the new function. buildOztBodyR
        // depends on that for the name of its internal function and for the record it passes to
        // the coder interface.
        ConstructionFcnSwitch building(*this, implFcn.get());
        unsigned numInputs = implFcn.get()->numInputs();
        unsigned numOutputs = implFcn.get()->numOutputs();
        CG::Array<CG::Var*> inputs(pool(), static_cast<int>(numInputs));
        CG::Array<CG::Var*> outputs(pool(), static_cast<int>(numOutputs));
        // Both arrays must have their full size before the loops below write to them by index.
        ALG_REQUIRE_TEXT(inputs.size() == static_cast<int>(numInputs) && outputs.size() == static_cast<int>(numOutputs),
                         "out of memory");
        for (unsigned i = 0; i < numInputs; ++i) {
            inputs.set(static_cast<int>(i), implFcn.get()->inputVar(i));
        }
        for (unsigned j = 0; j < numOutputs; ++j) {
            outputs.set(static_cast<int>(j), implFcn.get()->outputVar(j));
        }
        CG::Region* body = CoderTools::isLoweredByOZT(mLowerFcnCallExpr->calleeFcn()) ? buildOztBodyR(inputs, outputs)
                                                                                        : buildBodyR(inputs, outputs);
        if (body == nullptr) {
            return nullptr;
        }
        implFcn.get()->cfg()->insertRegion(implFcn.get()->cfg()->endEdge(), body);
    }
    noLocation.disable();
    // Runs over the whole function once the body is in its graph; before that there would be only
    // parameters to work on.
    KMZCG::PropagateSizes(implFcn.get(), 1).apply();
    return implFcn.keep();
}

// Declares the bodiless function that the scripted body calls. Its types come from the variables
// passed in, not from the callee, and its scope follows the same choice as in
// getImplementationFcn.
CG::Fcn* ScalarMathCoder::createOztInternalFcn(const char* aName, CG::Array<CG::Var*>& aInputs,
                                               CG::Array<CG::Var*>& aOutputs)
{
    CG::SourceLocPropagator noLocation(context(), nullptr);
    CG::Scope* scope = mUtilitiesInModuleScope ? moduleScope : utilityScope();
    CG::Fcn* internal = createShell(scope, aName, typesOf(aInputs), typesOf(aOutputs), false);
    finishShell(internal, internal->name());
    return internal;
}

// The body is one call: for a function "foo" it amounts to y = foo_internal(u). The script
// compiler is to provide what is behind that name.
CG::Region* ScalarMathCoder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    ALG_REQUIRE(ALG::CoderTools::isLoweredByOZT(calleeFcn) == true);
    std::string name = std::string(getCurrentConstructionFcn()->name()) + "_internal";
    CG::Fcn* internal = createOztInternalFcn(name.c_str(), aInputs, aOutputs);
    std::vector<CG::Expr*> inputs;
    for (int i = 0; i < aInputs.size(); ++i) {
        inputs.push_back(derefE(aInputs.get(i)));
    }
    CG::Region* body = nullptr;
    CG::AbstractCallExpr* call = nullptr;
    // With one output the call returns the value and an assignment stores it. With any other
    // number the outputs are passed as arguments, and the call stands as a statement of its own.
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
        // Ties together the callee, the function being built, the call inside it and the call
        // being lowered. lowerToImplementationCall later asks the same interface whether the
        // function is still queued.
        coders->addCall(calleeFcn, getCurrentConstructionFcn(), call, mLowerFcnCallExpr);
    }
    return body;
}

// aUseInputVars matters only for a call with several outputs, where the inputs are then read from
// variables. A call with one output passes on the original input expressions in either case. The
// caller still has to put the result in place of the old call.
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
    CG::MultiOutputCallExprBuilder builder(pool(), nodeFactory());
    builder.setCallee(aFcn);
    for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
        if (!aUseInputVars) {
            builder.addInput(mLowerFcnCallExpr->input(i));
            continue;
        }
        CG::Var* u = getInputVar(static_cast<int>(i));
        if (u == nullptr) {
            return nullptr;  // reported
        }
        builder.addInput(derefE(u));
    }
    for (unsigned j = 0; j < mLowerFcnCallExpr->numOutputs(); ++j) {
        // The outputs are cloned because the original call keeps its own until its statement is
        // replaced.
        builder.addOutput(mLowerFcnCallExpr->output(j)->clone());
    }
    builder.setMathModes(getMathModes());
    CG::MultiOutputCallExpr* call = builder.build();
    mPropagateSizes.propNode(call);
    return call;
}

// Works in three steps: get the function, record it for later calls with the same callee, and
// replace the call by an expression, a statement or an element loop. Each failed check returns 0
// before the call is replaced.
int ScalarMathCoder::lowerToImplementationCall()
{
    std::pair<uint32_t, CG::Fcn*> found = getImplementationFcn();
    uint32_t isNew = found.first;
    CG::Fcn* proposedReplacementFcn = found.second;
    if (proposedReplacementFcn == nullptr) {
        return 0;
    }
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    // Only a shared function is recorded. Otherwise findKnownImplementation would hand one call's
    // private function to others.
    if (proposedReplacementFcn != calleeFcn && sharesUtilityFcn()) {
        if (CG::LibraryFcn* library = CG::LibraryFcn::cast(calleeFcn)) {
            mLowering->setLibraryFcnImpl(library, proposedReplacementFcn);
        } else if (CoderTools::isLoweredByCore(calleeFcn)) {
            CG::IntrinsicFcn* calleeIntrinsicFcn = CG::IntrinsicFcn::cast(calleeFcn);
            CG::IntrinsicFcn* realised = CG::IntrinsicFcn::cast(proposedReplacementFcn);
            bool proposedReplacementRealizedInIR = realised != nullptr && realised->isRealizedInIR();
            ALG_CHECK_OR_RETURN(proposedReplacementRealizedInIR, "proposedReplacementRealizedInIR", 0);
            mLowering->setConcreteIntrinsic(calleeIntrinsicFcn, realised);
        }
    }
    // Keeps the implementation itself, because proposedReplacementFcn may be set back to the
    // callee below while the kernel mark must still go to the implementation.
    CG::Fcn* utilityFcn = proposedReplacementFcn;
    if (CoderTools::isLoweredByOZT(calleeFcn)) {
        // A function the coder interface still has queued is finished by it at the end of the
        // iteration; one compiled earlier is called like any finished utility function.
        CoderInterface* coders = mLowering->getCoderInterface();
        if (coders != nullptr && coders->isQueued(proposedReplacementFcn)) {
            proposedReplacementFcn = calleeFcn;
            if (mUseElementLoop == 0) {
                return 0;
            }
        }
    } else if (proposedReplacementFcn == calleeFcn && mUseElementLoop == 0) {
        // Replacing the call by a call of the same function would change nothing.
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
            // The branch for scripted callees above does not compare the two functions, so it is
            // checked here that the call is not replaced by itself.
            ALG_CHECK_OR_RETURN(proposedReplacementFcn != calleeFcn, "proposedReplacementFcn != calleeFcn", 0);
            CG::Expr* call = buildImplementationCall(proposedReplacementFcn, true);
            replacement = call ? basicBlockR(exprS(call)) : nullptr;
        } else {
            replacement = buildElementLoopCallR(calleeFcn, true);
        }
        ALG_CHECK_OR_RETURN(replacement != 0, "replacement != 0", 0);
        // The statement is asked for again after the replacement is built, so the one replaced is
        // the one that holds the call now.
        stmt = callStatement();
        ALG_CHECK_OR_RETURN(stmt != nullptr, "the call is not the expression of a statement", 0);
        replaceStmtWithRegion(stmt, replacement);
    } else if (mUseElementLoop == 0) {
        ALG_CHECK_OR_RETURN(proposedReplacementFcn != calleeFcn, "proposedReplacementFcn != calleeFcn", 0);
        CG::Expr* replacement = buildImplementationCall(proposedReplacementFcn, false);
        ALG_CHECK_OR_RETURN(replacement != 0, "replacement != 0", 0);
        // Swapping expressions also works for a call nested in a larger expression. The other
        // branches need the call to be the whole expression of a statement.
        CG::Expr::swap(mLowerFcnCallExpr, replacement);
    } else {
        CG::Region* loop = buildElementLoopCallR(proposedReplacementFcn, false);
        stmt = callStatement();
        ALG_CHECK_OR_RETURN(loop != nullptr, "loop != 0", 0);
        ALG_CHECK_OR_RETURN(stmt != nullptr, "the call is not the expression of a statement", 0);
        replaceStmtWithRegion(stmt, loop);
    }
    // A new function in module scope counts as a change even if the queue test above set
    // proposedReplacementFcn back to the callee.
    if (isNew == 1) {
        return 1;
    }
    return proposedReplacementFcn != calleeFcn ? 1 : 0;
}

}  // namespace ALG
