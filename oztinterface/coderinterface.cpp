// The coder interface: queueing scripted algorithm calls, compiling them at the end of a driver
// iteration and putting the compiled kernels into their utility functions.
#include "oztinterface/coderinterface.hpp"

#include <algorithm>

#include <boost/filesystem/path.hpp>

#include "facade/codertools.hpp"
#include "lowering/idcontainers.hpp"
#include "oztinterface/coderapi.hpp"
#include "oztinterface/codercallback.hpp"
#include "oztinterface/coderinliner.hpp"
#include "oztinterface/poolobject.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/CallExprBuilder.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Intrinsic.hpp"
#include "qxir/Node.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/Tags.hpp"
#include "qxir/TypeChecker.hpp"
#include "services/vzpPrintf.hpp"
#include "support/CallGraph.hpp"
#include "support/DefaultServices.hpp"
#include "support/ScopeTools.hpp"
#include "xform/ConvertUnstructuredRegions.hpp"
#include "xform/ElimUnreachableFcns.hpp"
#include "xform/FcnInline.hpp"
#include "xform/HoistVarsFromSubScopes.hpp"

namespace {

MemPool* poolOf(CG::Scope* aScope) { return aScope ? aScope->pool() : nullptr; }

using ImplMap = CG::IdMap<CG::Fcn*, CG::Fcn*>;
using CallExprMap = CG::IdMap<CG::Fcn*, CG::AbstractCallExpr*>;
using RecordMap = CG::IdMap<CG::AbstractCallExpr*, CoderFcnInfo*>;

// A function of the placeholder's parameter types (or none) in the session scope, exported
// complete: the compiler's entry points.
CG::Fcn* createSessionFcn(const std::string& aName, CG::Fcn* aPlaceholder, bool aWithParameters, CG::Scope* aScope,
                          OztCtx* aCtx)
{
    CG::StringBuffer name;
    name.append(aName);
    unsigned numInputs = aWithParameters ? aPlaceholder->numInputs() : 0;
    unsigned numOutputs = aWithParameters ? aPlaceholder->numOutputs() : 0;
    CG::Array<CG::Type*> inTypes(aCtx->pool(), static_cast<int>(numInputs));
    CG::Array<CG::Type*> outTypes(aCtx->pool(), static_cast<int>(numOutputs));
    for (unsigned i = 0; i < numInputs; ++i) {
        inTypes.set(static_cast<int>(i), aPlaceholder->inputType(i));
    }
    for (unsigned j = 0; j < numOutputs; ++j) {
        outTypes.set(static_cast<int>(j), aPlaceholder->outputType(j));
    }
    return ALG::CoderTools::createFcn(name, inTypes, outTypes, aScope, aCtx->context(), aCtx->pool());
}

}  // namespace

CoderFcnInfo::CoderFcnInfo(OztCtx* aCtx, CG::Fcn* iFcn, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                           CG::AbstractCallExpr* origCallExpr, bool constArgs)
    : mFcn(aFcn),
      mOztCtx(aCtx),
      mAbsCallExpr(aCallExpr),
      mOrigCallExpr(origCallExpr),
      mConstArgs(constArgs),
      mImplFcn(iFcn)
{
    CG_ASSERT(iFcn != 0);
    CG_ASSERT(mFcn != 0);
    CG_ASSERT(mOztCtx != 0);
    CG_ASSERT(mAbsCallExpr != 0);
    const char* path = iFcn != nullptr ? ALG::CoderTools::getImplementationPath(iFcn) : nullptr;
    CG_ASSERT_TEXT(path != 0, "Quenor Coder implementation cannot be empty");
    if (path == nullptr) {
        return;  // the empty name is refused when the algorithm is compiled
    }
    // "/dir/impl" is the file "impl" in "/dir"; a bare name lies in the working directory ("").
    // No extension is removed: the file name is the implementation's function name.
    boost::filesystem::path implPath(path);
    mImplPath = path;
    mImplName = implPath.filename().string();
    mImplDir = implPath.remove_filename().string();
}

CoderFcnInfo::~CoderFcnInfo() = default;

CG::Fcn* CoderFcnInfo::getOutputFcn()
{
    if (mOutputFcn == nullptr) {
        CG::Fcn* placeholder = mAbsCallExpr->calleeFcn();
        mOutputFcn = createSessionFcn(std::string("kernel_") + placeholder->name(), placeholder, true, mSessionScope,
                                      mOztCtx);
        CG_ASSERT(mOutputFcn != 0);
        if (mOutputFcn != nullptr) {
            mOutputFcn->setIsExportedComplete(true);
            mOutputFcn->setFlags(CG_Obj::FLAG_MUST_NOT_INLINE);
        }
    }
    return mOutputFcn;
}

CG::Fcn* CoderFcnInfo::getResetFcn()
{
    if (mResetFcn == nullptr) {
        CG::Fcn* placeholder = mAbsCallExpr->calleeFcn();
        mResetFcn = createSessionFcn(std::string("init_") + placeholder->name(), placeholder, false, mSessionScope,
                                     mOztCtx);
        CG_ASSERT(mResetFcn != 0);
        if (mResetFcn != nullptr) {
            mResetFcn->setIsExportedComplete(true);
        }
    }
    return mResetFcn;
}

CoderInterface::CoderInterface(CG::Scope* aScope, uint32_t aLoweringConfig)
    : fScope(aScope),
      fPool(poolOf(aScope)),
      fCallee2ImplMap(nullptr),
      fCallee2CallExprMap(nullptr),
      fFcnInfoMap(nullptr),
      fOztCtx(nullptr),
      fLoweringConfig(aLoweringConfig),
      fFailedCallees(nullptr)
{
    CG_ASSERT(fScope != 0);
    CG_ASSERT(fPool != 0);
    if (fPool == nullptr) {
        return;  // nothing can be queued; run finds nothing to do
    }
    try {
        fCallee2ImplMap = ALG::makeInPool<ImplMap>(fPool, fPool, 5);
        fCallee2CallExprMap = ALG::makeInPool<CallExprMap>(fPool, fPool, 5);
        fFcnInfoMap = ALG::makeInPool<RecordMap>(fPool, fPool, 5);
        fFailedCallees = ALG::makeInPool<ImplMap>(fPool, fPool, 5);
        fOztCtx = ALG::makeInPool<OztCtx>(fPool, fScope->ctx(), fPool);
    } catch (...) {
        release();
        throw;
    }
}

CoderInterface::~CoderInterface() { release(); }

void CoderInterface::release()
{
    ALG::destroyInPool(fPool, fCallee2ImplMap);
    ALG::destroyInPool(fPool, fCallee2CallExprMap);
    fCallee2ImplMap = nullptr;
    fCallee2CallExprMap = nullptr;
    ALG::destroyInPool(fPool, fOztCtx);
    fOztCtx = nullptr;
    if (fFcnInfoMap != nullptr) {
        clearFcnInfos();
    }
    ALG::destroyInPool(fPool, fFcnInfoMap);
    fFcnInfoMap = nullptr;
    ALG::destroyInPool(fPool, fFailedCallees);
    fFailedCallees = nullptr;
}

bool CoderInterface::isConstantSpecialised(CG::AbstractCallExpr* aCallExpr)
{
    CG::LibraryFcn* library = aCallExpr != nullptr ? CG::LibraryFcn::cast(aCallExpr->calleeFcn()) : nullptr;
    if (library == nullptr || library->intrinsic() != CG::LOOKUP) {
        return false;
    }
    for (unsigned i = 0; i < aCallExpr->numInputs(); ++i) {
        if (CG::ConstExpr::isa(aCallExpr->input(i))) {
            return true;
        }
    }
    return false;
}

bool CoderInterface::hasFailed(CG::Fcn* aCallee) const
{
    return fFailedCallees != nullptr && aCallee != nullptr && fFailedCallees->contains(aCallee);
}

void CoderInterface::addCall(CG::Fcn* iFcn, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                             CG::AbstractCallExpr* origCallExpr)
{
    CG_ASSERT(iFcn != 0 && aFcn != 0 && aCallExpr != 0);
    if (iFcn == nullptr || aFcn == nullptr || aCallExpr == nullptr) {
        return;
    }
    CG_ASSERT(fCallee2CallExprMap != 0);
    if (fCallee2CallExprMap == nullptr || fCallee2CallExprMap->contains(aFcn)) {
        return;  // the first registration of a utility function wins
    }
    addImpl(aFcn, iFcn);
    addCallExpr(aFcn, aCallExpr);
    CG::LibraryFcn* library = CG::LibraryFcn::cast(iFcn);
    bool constArgs = library != nullptr && library->intrinsic() == CG::LOOKUP;
    CoderFcnInfo* record = ALG::makeInPool<CoderFcnInfo>(fPool, fOztCtx, iFcn, aFcn, aCallExpr, origCallExpr, constArgs);
    record->mSpecialised = isConstantSpecialised(origCallExpr);
    fFcnInfoMap->insert(aCallExpr, record);
    ALG::CoderApi* api = fOztCtx->getCoderApi();
    api->pushDirectory(record->mImplDir);
    api->addDirectories();
}

void CoderInterface::addImpl(CG::Fcn* aFcn, CG::Fcn* iFcn)
{
    CG_ASSERT(fCallee2ImplMap != 0);
    if (!fCallee2ImplMap->contains(aFcn)) {
        fCallee2ImplMap->insert(aFcn, iFcn);
    }
}

void CoderInterface::addCallExpr(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr)
{
    CG_ASSERT(fCallee2CallExprMap != 0);
    if (!fCallee2CallExprMap->contains(aFcn)) {
        fCallee2CallExprMap->insert(aFcn, aCallExpr);
    }
}

CoderFcnInfo* CoderInterface::recordOf(CG::Fcn* aFcn) const
{
    CG::AbstractCallExpr* call = fCallee2CallExprMap != nullptr ? fCallee2CallExprMap->get(aFcn) : nullptr;
    return call != nullptr ? fFcnInfoMap->get(call) : nullptr;
}

CG::Fcn* CoderInterface::getImplFcn(CG::Fcn* aFcn) const
{
    CG_ASSERT(fCallee2ImplMap != 0);
    return fCallee2ImplMap != nullptr ? fCallee2ImplMap->get(aFcn) : nullptr;
}

CG::Fcn* CoderInterface::getReplacementFcn(CG::Fcn* aCallee) const
{
    CG_ASSERT(fCallee2ImplMap != 0);
    if (fCallee2ImplMap == nullptr) {
        return nullptr;
    }
    for (auto it = fCallee2ImplMap->begin(); !it.atEnd(); it.advance()) {
        if (it.value() != aCallee) {
            continue;
        }
        // A body specialised on one call's constants serves that call alone.
        CoderFcnInfo* record = recordOf(it.key());
        if (record == nullptr || !record->mSpecialised) {
            return it.key();
        }
    }
    return nullptr;
}

CG::Fcn* CoderInterface::getReplacementFcnForCall(CG::AbstractCallExpr* aCallExpr) const
{
    if (aCallExpr == nullptr || fFcnInfoMap == nullptr) {
        return nullptr;
    }
    if (isConstantSpecialised(aCallExpr)) {
        for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
            CoderFcnInfo* record = it.value();
            if (record->mSpecialised && record->mOrigCallExpr == aCallExpr && record->mState == CoderFcnInfo::REPLACED) {
                return record->mFcn;
            }
        }
        return nullptr;
    }
    return getReplacementFcn(aCallExpr->calleeFcn());
}

std::vector<CG::AbstractCallExpr*> CoderInterface::queuedCalls() const
{
    std::vector<CG::AbstractCallExpr*> calls;
    if (fFcnInfoMap != nullptr) {
        for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
            calls.push_back(it.key());
        }
    }
    return calls;
}

uint32_t CoderInterface::run()
{
    if (fCallee2CallExprMap == nullptr || fCallee2CallExprMap->empty()) {
        return 0;
    }
    bool replacedAny = false;
    try {
        {
            // Nodes made while compiling carry no source location.
            CG::DisableTagHandlerSourceLocationPutTag noLocations(fScope->ctx());
            for (auto it = fCallee2CallExprMap->begin(); !it.atEnd(); it.advance()) {
                CG::Fcn* aFcn = it.key();
                CG_ASSERT(aFcn != 0);
                CoderFcnInfo* record = fFcnInfoMap->get(it.value());
                if (aFcn != nullptr && aFcn->cfg() != nullptr && record != nullptr) {
                    ALG::CoderCallback(record).compileAlgorithm();
                }
            }
            compileFunctions();
        }
        replaceCallsWithGeneratedFcns();
        for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
            replacedAny = replacedAny || it.value()->mState == CoderFcnInfo::REPLACED;
        }
        {
            CoderInliner inliner(this);
            inliner.run();
        }
        fCallee2ImplMap->clear();
        fCallee2CallExprMap->clear();
        clearFcnInfos();
    } catch (...) {
        abandonRun();
        throw;
    }
    return replacedAny ? 1 : 0;
}

void CoderInterface::compileFunctions()
{
    if (fFcnInfoMap->empty()) {
        return;
    }
    ALG::CoderApi* api = fOztCtx->getCoderApi();
    bool failed = true;
    try {
        api->compile_functions(true);
        failed = false;
    } catch (ALG::OztFail& e) {
        vzpPrintf("\n\n%s\n", e.text().c_str());
        CG_ASSERT_TEXT(false, "Quenor Coder reported an error during compilation.");
    } catch (OZT::FatalException&) {
        CG_ASSERT_TEXT(false, "Quenor Coder compilation failed.");
    }
    api->forget_specializations();
    if (failed) {
        // Which kernels the final compilation filled is not known: none of them is used.
        for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
            it.value()->mState = CoderFcnInfo::FAILED;
        }
    }
}

void CoderInterface::replaceCallsWithGeneratedFcns()
{
    if (fFcnInfoMap->empty()) {
        return;
    }
    // What a failed compilation made goes first, so nothing below sees it.
    for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
        if (it.value()->mState == CoderFcnInfo::FAILED) {
            discard(it.value());
        }
    }
    CG::Scope* common = fOztCtx->getCommonScope();
    CG::DefaultServices services;
    CG::transform::ConvertUnstructuredRegions structure(false, 0);
    CG::transform::ConvertCyclicUnstructuredRegions structureLoops(true, false);
    CG::ScopeTransform::apply(common, structure, services);
    CG::ScopeTransform::apply(common, structureLoops, services);
    CG::ScopeTransform::apply(common, structure, services);
    {
        CoderTransformInline inlineImplementations(common, fFcnInfoMap);
        inlineImplementations.run();
    }
    {
        CG::CallGraph callGraph(common);
        CG::ElimUnreachableFcns(callGraph).transform();
    }
    // In the order the algorithms were queued; the emptied session scopes go.
    for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
        CG::Scope* session = it.value()->mSessionScope;
        if (session != nullptr && !session->isDestroyed()) {
            CG::cg_move_scope_contents_to_another_scope(session, common, nullptr, nullptr, nullptr);
            cg_scope_destroy(session);
        }
        it.value()->mSessionScope = nullptr;
    }
    CG::cg_move_scope_contents_to_another_scope(common, fScope, nullptr, nullptr, nullptr);

    std::vector<CG::Fcn*> kernels;
    for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
        CoderFcnInfo* record = it.value();
        if (record->mState != CoderFcnInfo::QUEUED) {
            continue;
        }
        if (replaceWithKernel(record, kernels)) {
            record->mState = CoderFcnInfo::REPLACED;
        } else {
            discard(record);
        }
    }
    for (CG::Fcn* kernel : kernels) {
        kernel->clearFlags(CG_Obj::FLAG_MUST_INLINE);
        kernel->setFlags(CG_Obj::FLAG_COMPILED_KERNEL);
        CG::cg_fcn_destroy(kernel);
    }
}

bool CoderInterface::replaceWithKernel(CoderFcnInfo* aRecord, std::vector<CG::Fcn*>& aKernels)
{
    CG::Fcn* actualGeneratedFcn = aRecord->mOutputFcn;
    CG_ASSERT(actualGeneratedFcn != 0 && actualGeneratedFcn->cfg() != 0);
    if (actualGeneratedFcn == nullptr || actualGeneratedFcn->cfg() == nullptr) {
        return false;
    }
    if (std::find(aKernels.begin(), aKernels.end(), actualGeneratedFcn) == aKernels.end()) {
        aKernels.push_back(actualGeneratedFcn);
        CG::cleanTagsInFcn(actualGeneratedFcn);
    }
    CG::AbstractCallExpr* ce = aRecord->mAbsCallExpr;
    unsigned numInputs = ce->numInputs();
    CG_ASSERT(numInputs == actualGeneratedFcn->numInputs());
    if (numInputs != actualGeneratedFcn->numInputs() || ce->cfg() == nullptr || !ce->isAttached()) {
        return false;
    }
    CG::Cfg* graph = ce->cfg();
    CG::CoreDomainTypeChecker typeChecker(fScope->ctx(), nullptr);
    CG::NodeFactory nodeFactory(graph, &typeChecker);
    CG::AbstractCallExpr* kernelCall = nullptr;
    if (CG::CallExpr::isa(ce)) {
        CG::CallExprBuilder builder(fPool, nodeFactory);
        for (unsigned i = 0; i < numInputs; ++i) {
            builder.addInput(ce->input(i));
        }
        builder.setCallee(actualGeneratedFcn);
        builder.setMathModes(ce->mathModes());
        if (ce->type() != nullptr) {
            builder.setType(ce->type());
        }
        kernelCall = builder.build();
    } else {
        CG_ASSERT(CG::MultiOutputCallExpr::isa(ce));
        unsigned numOutputs = ce->numOutputs();
        CG_ASSERT(numOutputs == actualGeneratedFcn->numOutputs());
        if (!CG::MultiOutputCallExpr::isa(ce) || numOutputs != actualGeneratedFcn->numOutputs()) {
            return false;
        }
        CG::MultiOutputCallExprBuilder builder(fPool, nodeFactory);
        for (unsigned i = 0; i < numInputs; ++i) {
            builder.addInput(ce->input(i));
        }
        for (unsigned j = 0; j < numOutputs; ++j) {
            builder.addOutput(ce->output(j));
        }
        builder.setCallee(actualGeneratedFcn);
        kernelCall = builder.build();
    }
    if (kernelCall == nullptr) {
        return false;
    }
    CG::Expr::swap(ce, kernelCall);
    CG::FcnInline inliner(graph->fcn(), kernelCall, false, nullptr, nullptr, 0, 0);
    inliner.set_sweep_mode(false);
    bool somethingHappened = inliner.do_inline_with_no_sanity_checking();
    CG_ASSERT(somethingHappened);
    if (!somethingHappened) {
        // The utility function now holds a call of the kernel, which goes: the utility function
        // goes with it (discard), so no call of a destroyed function remains.
        return false;
    }
    CG::cg_fcn_destroy(ce->calleeFcn());
    cg_node_mark_for_deletion(ce);
    CG::cg_fcn_destroy(aRecord->mResetFcn);
    cg_cfg_make_compact(graph);
    CG::DefaultServices services;
    CG::transform::HoistVarsFromSubScopes hoist(nullptr, false);
    CG::FcnTransform::apply(graph->fcn(), hoist, services);
    return true;
}

void CoderInterface::discard(CoderFcnInfo* aRecord)
{
    if (aRecord->mSessionScope != nullptr && !aRecord->mSessionScope->isDestroyed()) {
        cg_scope_destroy(aRecord->mSessionScope);  // the kernel, the reset function, what was compiled
    }
    aRecord->mSessionScope = nullptr;
    CG::cg_fcn_destroy(aRecord->mOutputFcn);
    CG::cg_fcn_destroy(aRecord->mResetFcn);
    CG::cg_fcn_destroy(aRecord->mAbsCallExpr->calleeFcn());
    CG::cg_fcn_destroy(aRecord->mFcn);
    if (fCallee2ImplMap != nullptr) {
        fCallee2ImplMap->remove(aRecord->mFcn);
    }
    if (fFailedCallees != nullptr && aRecord->mImplFcn != nullptr && !fFailedCallees->contains(aRecord->mImplFcn)) {
        fFailedCallees->insert(aRecord->mImplFcn, aRecord->mImplFcn);
    }
    aRecord->mState = CoderFcnInfo::FAILED;
}

void CoderInterface::abandonRun()
{
    if (fFcnInfoMap != nullptr) {
        for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
            if (it.value()->mState != CoderFcnInfo::REPLACED) {
                discard(it.value());
            }
        }
    }
    if (fCallee2ImplMap != nullptr) {
        fCallee2ImplMap->clear();
    }
    if (fCallee2CallExprMap != nullptr) {
        fCallee2CallExprMap->clear();
    }
    if (fFcnInfoMap != nullptr) {
        clearFcnInfos();
    }
}

void CoderInterface::clearFcnInfos()
{
    for (auto it = fFcnInfoMap->begin(); !it.atEnd(); it.advance()) {
        ALG::destroyInPool(fPool, it.value());
    }
    fFcnInfoMap->clear();
}
