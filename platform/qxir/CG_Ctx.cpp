// The context: ownership, interning, target queries and source-location propagation.
#include "qxir/CG_Ctx.hpp"

#include <iterator>

#include "qxir/MemPool.hpp"
#include "qxir/Node.hpp"
#include "qxir/Prop.hpp"
#include "qxir/TypeFactory.hpp"

// The scopes are made in the body because they need the object storage, the string table and the
// pool, all of which are ready by then. Each gets a null parent.
CG_Ctx::CG_Ctx()
    : fTypes(new CG::TypeFactory(this)),
      fPool(cg_pool_create_(this)),
      fRoot(nullptr),
      fCalleeScope(nullptr),
      fExternScope(nullptr)
{
    fRoot = create<CG::Scope>(this, nullptr, intern("<root>"), fPool, nullptr);
    // Shared callees live in a scope of their own, outside any module scope.
    fCalleeScope = create<CG::Scope>(this, nullptr, intern("<callees>"), fPool, nullptr);
    fExternScope = create<CG::Scope>(this, nullptr, intern("<externs>"), fPool, nullptr);
}

// After the body, members are destroyed in reverse order of declaration: the type factory goes
// before the strings and records, and the object storage, declared first, goes last.
CG_Ctx::~CG_Ctx()
{
    cg_pool_destroy(fPool);
    // Maps in pools that outlive the context must not call back into it.
    for (CG_Prop* map : fNameMaps) {
        // The loop walks fNameMaps itself, so this call must not register or unregister a map.
        cg_prop_forget_ctx(map);
    }
    fNameMaps.clear();
}

const char* CG_Ctx::intern(const char* aText)
{
    if (aText == nullptr) {
        return nullptr;
    }
    // Inserting a text that is already there returns the existing element. The set is node-based,
    // so a rehash does not move its strings and the returned pointer stays valid as the table
    // grows.
    return fStrings.insert(aText).first->c_str();
}

CG::Scope* CG_Ctx::createScope(const char* aName, CG::Scope* aParent, MemPool* aPool)
{
    CG::Scope* parent = aParent ? aParent : fRoot;
    CG::Scope* scope = create<CG::Scope>(this, parent, intern(aName), aPool ? aPool : fPool, nullptr);
    parent->fChildren.push_back(scope);
    return scope;
}

void CG_Ctx::applyCalleeDefaults(CG::CalleeFcn* aCallee, const CG_CalleeDefaults& aDefaults) const
{
    CG::CalleeAttributes& a = aCallee->attributes();
    // A negative default takes the target's setting as it is at this moment; 0 gives false and any
    // other value true. With -1 and a target that supports non-finite values the result is true,
    // while 0 gives false on the same target.
    a.supportNonFinites = aDefaults.supportNonFinites < 0 ? fTarget.supportsNonFinites : aDefaults.supportNonFinites != 0;
    a.strictRounding = aDefaults.strictRounding < 0 ? fTarget.strictRounding : aDefaults.strictRounding != 0;
    a.generateInlinedCode = aDefaults.generateInlinedCode;
    a.hasTflImpl = aDefaults.hasTflImpl;
    a.loweredByOZT = aDefaults.loweredByOZT;
    // Either a script path or an implementing function is enough to count as an implementation.
    a.hasImplementation = aDefaults.scriptPath != nullptr || aDefaults.tflImplFcn != nullptr;
    a.implementation.scriptPath = aDefaults.scriptPath;
    a.implementation.tflImplFcn = aDefaults.tflImplFcn;
}

CG::CalleeFcn* CG_Ctx::findCallee(const std::string& aKey) const
{
    // Using find rather than operator[] keeps a failed lookup from adding a null entry under the
    // key.
    auto it = fCallees.find(aKey);
    return it == fCallees.end() ? nullptr : it->second;
}

CG::Fcn* CG_Ctx::findExtern(const std::string& aKey) const
{
    auto it = fExterns.find(aKey);
    return it == fExterns.end() ? nullptr : it->second;
}

CG::Var* CG_Ctx::newVar(const char* aName, CG::Type* aType, CG::Var::Role aRole, unsigned aIndex, CG::Fcn* aOwner)
{
    return create<CG::Var>(this, aName, aType, aRole, aIndex, aOwner);
}

CG::NumericConst* CG_Ctx::newNumericConst(const char* aName, CG::Type* aType, CG::ScalarValue aReal,
                                          CG::ScalarValue aImag)
{
    return create<CG::NumericConst>(this, aName, aType, aReal, aImag);
}

CG::MatrixConst* CG_Ctx::newMatrixConst(const char* aName, CG::Type* aType, std::vector<CG::ScalarValue> aReal,
                                        std::vector<CG::ScalarValue> aImag)
{
    return create<CG::MatrixConst>(this, aName, aType, std::move(aReal), std::move(aImag));
}

CG::StringConst* CG_Ctx::newStringConst(const char* aName, const char* aValue)
{
    return create<CG::StringConst>(this, aName, nullptr, aValue);
}

CG::IntrinsicFcn* CG_Ctx::newIntrinsicFcn(const char* aName, CG::Intrinsic aIntrinsic)
{
    return create<CG::IntrinsicFcn>(this, aName, aIntrinsic);
}

CG::LibraryFcn* CG_Ctx::newLibraryFcn(const char* aName, CG::AlgorithmIntrinsic aIntrinsic)
{
    return create<CG::LibraryFcn>(this, aName, aIntrinsic);
}

CG::Fcn* CG_Ctx::newFcn(const char* aName, int aKind, bool aVariadic, int aExternal)
{
    return create<CG::Fcn>(this, aName, aKind, aVariadic, aExternal);
}

CG::AlgorithmFcnInfo* CG_Ctx::copyRecord(const CG::AlgorithmFcnInfo& aInfo)
{
    fRecords.emplace_back(new CG::AlgorithmFcnInfo(aInfo));
    // Each record has its own heap allocation, so this pointer stays valid when fRecords grows and
    // moves its owning pointers.
    CG::AlgorithmFcnInfo* copy = fRecords.back().get();
    // The texts of the copy live as long as the context, whatever became of the caller's.
    std::vector<CG::AlgorithmParameter> parameters = copy->parameters();
    // The loop works on a copy of the list, because parameters() gives only const access; the
    // result is stored back afterwards.
    for (CG::AlgorithmParameter& p : parameters) {
        p.key = p.key ? intern(p.key) : nullptr;
        p.value = p.value ? intern(p.value) : nullptr;
    }
    copy->setParameters(std::move(parameters));
    std::vector<CG::AlgorithmInternals> internals = copy->internals().entries();
    for (CG::AlgorithmInternals& i : internals) {
        i.key = i.key ? intern(i.key) : nullptr;
        // This form of boost::get gives null when the value holds another type, so only texts are
        // replaced. An integer stays as it is, and a variable, constant, size or date type pointer
        // still refers to the caller's object.
        if (const char* const* text = boost::get<const char*>(&i.value)) {
            i.value = *text ? intern(*text) : static_cast<const char*>(nullptr);
        }
    }
    copy->setInternals(std::move(internals));
    return copy;
}

CG::SourceLoc CG_Ctx::currentSourceLoc() const
{
    // Only the innermost propagator is asked. When it is disabled the result is an empty location,
    // not that of an enclosing propagator.
    if (fLocPropagator != nullptr && fLocPropagator->fEnabled) {
        return fLocPropagator->fLoc;
    }
    return CG::SourceLoc();
}

void CG_Ctx::forgetFunction(CG::Fcn* aFcn)
{
    for (CG_Prop* map : fNameMaps) {
        // Removal is by value, so the function's name is not needed here.
        cg_prop_remove_value(map, aFcn);
    }
    // The shared callees and extern declarations are looked up by key: a destroyed one is made
    // anew when asked for again.
    auto forget = [aFcn](auto& aByKey) {
        // The whole map is walked, since one function may be stored under several keys. erase
        // returns the following iterator, which keeps the loop valid after a removal.
        for (auto it = aByKey.begin(); it != aByKey.end();) {
            it = it->second == aFcn ? aByKey.erase(it) : std::next(it);
        }
    };
    forget(fCallees);
    forget(fExterns);
}

CG_Ctx* cg_ctx_create() { return new CG_Ctx(); }

void cg_ctx_destroy(CG_Ctx* aCtx) { delete aCtx; }

const char* cg_string_create(CG_Ctx* aCtx, const char* aText) { return aCtx ? aCtx->intern(aText) : nullptr; }

// A null context answers false here, although a new context supports non-finite values by default.
bool cg_c_target_supports_nonfinites(const CG_Ctx* aCtx) { return aCtx && aCtx->target().supportsNonFinites; }

bool cg_c_map_nan2intzero_enabled(const CG_Ctx* aCtx) { return aCtx && aCtx->target().mapNan2IntZero; }

bool cg_c_cast_float2int_portable_wrapping_enabled(const CG_Ctx* aCtx)
{
    return aCtx && aCtx->target().castFloat2IntPortableWrapping;
}

namespace CG {

bool SourceLoc::operator==(const SourceLoc& aOther) const
{
    // Equal pointers settle it at once; otherwise the texts are compared, so the same name held in
    // two places still matches. A null file equals only another null file.
    bool sameFile = file == aOther.file || (file && aOther.file && std::string(file) == aOther.file);
    return sameFile && line == aOther.line && column == aOther.column;
}

// The node's location is read once, here, and a null node gives an empty one. fOuter takes the
// current propagator before the body replaces it, so aCtx must not be null.
SourceLocPropagator::SourceLocPropagator(CG_Ctx* aCtx, const Node* aFrom)
    : fCtx(aCtx), fLoc(aFrom ? aFrom->sourceLoc() : SourceLoc()), fEnabled(true), fOuter(aCtx->fLocPropagator)
{
    fCtx->fLocPropagator = this;
}

// Propagators must end in the reverse order of their creation, or the context is left pointing at
// the wrong one.
SourceLocPropagator::~SourceLocPropagator() { fCtx->fLocPropagator = fOuter; }

void SourceLocPropagator::enable() { fEnabled = true; }

// Nodes made from now on get an empty location until enable() is called or this propagator ends.
void SourceLocPropagator::disable() { fEnabled = false; }

}  // namespace CG
