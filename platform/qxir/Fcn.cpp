// Functions, callees and the function builder.
#include "qxir/Assert.hpp"
#include "qxir/Fcn.hpp"

#include "qxir/Assert.hpp"

#include "qxir/Cfg.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

// Builds functions and callees, retires them, and keeps their effect flags. A Fcn starts as a
// shell with a null type; FcnBuilder gathers the parameters first, and one of its create methods
// then picks the class and hands the shell to finish, which enters it in the scope and fills in
// parameters, signature and graph. Parameters added to the builder after that do not reach the
// function already made.
Fcn::Fcn(CG_Ctx* aCtx, const char* aName, int aKind, bool aVariadic, int aExternal, FcnClass aClass)
    : Const(aCtx, FUNCTION, aName, nullptr), fKind(aKind), fVariadic(aVariadic), fExternal(aExternal), fClass(aClass)
{
}

FunctionType* Fcn::fcnType() const { return FunctionType::cast(type()); }

void Fcn::initSignature(FunctionType* aType) { setType(aType); }

// The counter belongs to the function and steps on each call, giving tmp0, then tmp1.
std::string Fcn::nextTempName() { return "tmp" + std::to_string(fTempCounter++); }

void cg_fcn_destroy(Fcn* aFcn)
{
    // Null and a second call are both no-ops, so a function is taken out of its scope and the
    // context once.
    if (aFcn == nullptr || aFcn->fDestroyed) {
        return;
    }
    aFcn->fDestroyed = true;
    if (aFcn->scope() != nullptr) {
        aFcn->scope()->removeSymbol(aFcn);
    }
    aFcn->ctx()->forgetFunction(aFcn);
}

bool isFloatingFcn(const Fcn* aFcn)
{
    // A function with neither inputs nor outputs would pass both loops without a test, so it is
    // ruled out here.
    if (aFcn == nullptr || (aFcn->numInputs() == 0 && aFcn->numOutputs() == 0)) {
        return false;
    }
    for (unsigned i = 0; i < aFcn->numInputs(); ++i) {
        if (!aFcn->inputType(i)->containsRealOrSingle()) {
            return false;
        }
    }
    for (unsigned i = 0; i < aFcn->numOutputs(); ++i) {
        if (!aFcn->outputType(i)->containsRealOrSingle()) {
            return false;
        }
    }
    return true;
}

FcnBuilder::FcnBuilder(Scope* aScope, const char* aName, MemPool* /*aPool*/, int aKind, bool aVariadic, int aExternal)
    : fScope(aScope),
      fCtx(aScope ? aScope->ctx() : nullptr),
      fName(aName),
      fKind(aKind),
      fVariadic(aVariadic),
      fExternal(aExternal)
{
    CG_ASSERT_TEXT(fCtx != nullptr, "FcnBuilder needs a scope");
    // The builder holds the interned pointers, not the caller's. addParameters relies on this for
    // parameter names: it passes the text of a temporary string that dies with the statement.
    fName = fCtx->intern(aName);
}

FcnBuilder& FcnBuilder::addInput(const char* aName, Type* aType, bool aReadOnly)
{
    fInputs.push_back(Param{fCtx->intern(aName), aType, aReadOnly});
    return *this;
}

FcnBuilder& FcnBuilder::addOutput(const char* aName, Type* aType)
{
    fOutputs.push_back(Param{fCtx->intern(aName), aType, false});
    return *this;
}

std::string FcnBuilder::parameterName(const char* aStem, size_t aIndex, size_t aCount)
{
    return aCount == 1 ? std::string(aStem) : std::string(aStem) + std::to_string(aIndex);
}

FcnBuilder& FcnBuilder::addParameters(const std::vector<Type*>& aInputs, const std::vector<Type*>& aOutputs)
{
    for (size_t i = 0; i < aInputs.size(); ++i) {
        addInput(parameterName("u", i, aInputs.size()).c_str(), aInputs[i]);
    }
    for (size_t j = 0; j < aOutputs.size(); ++j) {
        addOutput(parameterName("y", j, aOutputs.size()).c_str(), aOutputs[j]);
    }
    return *this;
}

template <class F>
F* FcnBuilder::finish(F* aFcn, bool aWithBody)
{
    // The creation calls for callees take just a name and an identity, so these three settings
    // reach them here.
    aFcn->fKind = fKind;
    aFcn->fVariadic = fVariadic;
    aFcn->fExternal = fExternal;
    // The scope gives the function its final name first, so its local scope carries that name.
    fScope->addSymbol(aFcn);
    aFcn->fLocalScope = fCtx->create<Scope>(fCtx, fScope, aFcn->name(), fScope->pool(), aFcn);
    std::vector<Type*> ins;
    std::vector<Type*> outs;
    for (size_t i = 0; i < fInputs.size(); ++i) {
        // The index is the position among the inputs; outputs count from 0 again, and the variable
        // kind tells the two apart.
        Var* v = fCtx->newVar(fInputs[i].name, fInputs[i].type, Var::INPUT, static_cast<unsigned>(i), aFcn);
        v->setReadOnly(fInputs[i].readOnly);
        aFcn->fLocalScope->addSymbol(v);
        aFcn->fInputs.push_back(v);
        aFcn->fInputTypes.push_back(fInputs[i].type);
        ins.push_back(fInputs[i].type);
    }
    for (size_t i = 0; i < fOutputs.size(); ++i) {
        Var* v = fCtx->newVar(fOutputs[i].name, fOutputs[i].type, Var::OUTPUT, static_cast<unsigned>(i), aFcn);
        aFcn->fLocalScope->addSymbol(v);
        aFcn->fOutputs.push_back(v);
        aFcn->fOutputTypes.push_back(fOutputs[i].type);
        outs.push_back(fOutputs[i].type);
    }
    // The signature can be set only now, when both type lists are complete; until here the
    // function's type is null.
    aFcn->initSignature(fCtx->types().functionType(ins, outs));
    if (aWithBody) {
        aFcn->fCfg = fCtx->create<Cfg>(fCtx, aFcn);
    }
    return aFcn;
}

Fcn* FcnBuilder::create()
{
    // An ideal intrinsic decides both class and body: the result is an IntrinsicFcn with a graph,
    // and fHasBody is not consulted.
    if (fIdeal != nullptr) {
        IntrinsicFcn* realised = fCtx->newIntrinsicFcn(fName, fIdeal->intrinsic());
        realised->fIdeal = fIdeal;
        return finish(realised, true);
    }
    return finish(fCtx->newFcn(fName, fKind, fVariadic, fExternal), fHasBody);
}

IntrinsicFcn* FcnBuilder::createIntrinsic(Intrinsic aIntrinsic)
{
    IntrinsicFcn* callee = fCtx->newIntrinsicFcn(fName, aIntrinsic);
    // Defaults are loaded before the callee is returned, so attributes the caller sets afterwards
    // win.
    fCtx->applyCalleeDefaults(callee, fCtx->intrinsicDefaults(aIntrinsic));
    return finish(callee, false);
}

LibraryFcn* FcnBuilder::createLibrary(AlgorithmIntrinsic aIntrinsic)
{
    LibraryFcn* callee = fCtx->newLibraryFcn(fName, aIntrinsic);
    fCtx->applyCalleeDefaults(callee, fCtx->algorithmDefaults(aIntrinsic));
    return finish(callee, false);
}

}  // namespace CG

namespace CG {

IntrinsicFcn* IntrinsicFcnBuilder::create()
{
    CG_ASSERT_TEXT(fBuilder.realizes(), "IntrinsicFcnBuilder needs the intrinsic it realises");
    // With an ideal set, create() takes its intrinsic branch, so the cast finds an IntrinsicFcn.
    return fBuilder.realizes() ? IntrinsicFcn::cast(fBuilder.create()) : nullptr;
}

bool EffectTools::hasUserVisibleEffect(const Fcn* aFcn)
{
    const FcnEffects& e = aFcn->effects();
    return e.userVisible || e.readsGlobalData || e.breakpointEffect != 0;
}

void EffectTools::lowerClassicFcnLevel(Fcn* aFcn, int aLevel)
{
    // Level 0 counts as not yet set, so any level replaces it: lowering to 3 turns 0 or 5 into 3
    // and leaves 2 alone.
    if (aFcn->effects().classicLevel > aLevel || aFcn->effects().classicLevel == 0) {
        aFcn->effects().classicLevel = aLevel;
    }
}

void EffectTools::raiseClassicFcnLevel(Fcn* aFcn, int aLevel)
{
    if (aFcn->effects().classicLevel < aLevel) {
        aFcn->effects().classicLevel = aLevel;
    }
}

void EffectTools::markAllEffects(FcnEffects& aEffects, int aLevel)
{
    // Clears the three fields that hasUserVisibleEffect reads, so it answers false until one is
    // set again; classicLevel keeps its value.
    aEffects.userVisible = false;
    aEffects.readsGlobalData = false;
    aEffects.breakpointEffect = 0;
    aEffects.markedLevel = aLevel;
}

void EffectTools::setReadsGlobalData(Fcn* aFcn) { aFcn->effects().readsGlobalData = true; }

void EffectTools::setBreakpointEffect(Fcn* aFcn, int aEffect) { aFcn->effects().breakpointEffect = aEffect; }

}  // namespace CG
