// Scopes, constants and symbol walks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"

namespace CG {

// Keeps each scope's symbols in insertion order and, from 32 symbols on, also in a hash index by
// name that is built on demand and dropped when a member is renamed. Adding a symbol takes it out
// of its old scope, settles its name and then files it, so lookups and name counts read the same
// lists. Destroying a scope works from the innermost children outwards and empties each one, while
// iterators walk a copy and skip symbols that have left. The numeric constants turn their stored
// scalars into host numbers through ConstTools.
Const* cg_const(Symbol* aSymbol) { return Const::cast(aSymbol); }

Const* constFromVarInfoValue(const Var* aVar) { return aVar != nullptr ? aVar->constValue() : nullptr; }

bool cg_const_is_function(const Const* aConst) { return aConst != nullptr && aConst->constKind() == Const::FUNCTION; }

double NumericConst::doubleValue() const { return ConstTools::scalarToDouble(type(), fReal); }

// Goes through the double value, so NaN and out-of-range values need an answer before the cast,
// which is undefined for them: NaN gives 0 and the rest saturate.
long long NumericConst::integerValue() const
{
    double v = doubleValue();
    if (std::isnan(v)) {
        return 0;
    }
    // The literal is 2^63, one more than INT64_MAX, so equality has to clamp as well.
    if (v >= 9.2233720368547758e18) {
        return INT64_MAX;
    }
    if (v <= -9.2233720368547758e18) {
        return INT64_MIN;
    }
    return static_cast<long long>(v);
}

double MatrixConst::matrixElementDoubleValue(size_t aIndex) const
{
    const MatrixType* m = MatrixType::cast(type());
    Type* element = m ? m->elementType() : nullptr;
    return aIndex < fReal.size() ? ConstTools::scalarToDouble(element, fReal[aIndex]) : 0.0;
}

namespace {
// Small scopes (a function's parameters and locals) are searched; larger ones keep an index.
constexpr size_t NAMES_INDEXED_FROM = 32;
}  // namespace

Scope::Scope(CG_Ctx* aCtx, Scope* aParent, const char* aName, MemPool* aPool, Fcn* aOwner)
    : fCtx(aCtx), fParent(aParent), fName(aName), fPool(aPool), fOwner(aOwner)
{
}

void Scope::addSymbol(Symbol* aSymbol)
{
    if (aSymbol == nullptr) {
        return;
    }
    // Leaving the old scope comes before the name check: a symbol added again to its own scope
    // then does not clash with itself, and it moves to the end.
    if (aSymbol->fScope != nullptr) {
        aSymbol->fScope->removeSymbol(aSymbol);
    }
    if (aSymbol->fName != nullptr && !keepsItsName(aSymbol)) {
        aSymbol->fName = freeName(aSymbol->fName);
    }
    fSymbols.push_back(aSymbol);
    aSymbol->fScope = this;
    // Appending keeps each name's list in scope order, which findNamed relies on to return the
    // first match. The 32nd symbol triggers the first build of the index.
    if (fIndexed) {
        if (aSymbol->fName != nullptr) {
            fByName[aSymbol->fName].push_back(aSymbol);
        }
    } else if (fSymbols.size() >= NAMES_INDEXED_FROM) {
        indexNames();
    }
}

void Scope::removeSymbol(Symbol* aSymbol)
{
    auto it = std::find(fSymbols.begin(), fSymbols.end(), aSymbol);
    if (it == fSymbols.end()) {
        return;
    }
    fSymbols.erase(it);
    aSymbol->fScope = nullptr;
    // The index is consulted only while it is valid. A rename invalidates it, so a valid index
    // still lists the symbol under its present name and the find below succeeds.
    auto named = fIndexed && aSymbol->fName ? fByName.find(aSymbol->fName) : fByName.end();
    if (named != fByName.end()) {
        std::vector<Symbol*>& list = named->second;
        list.erase(std::find(list.begin(), list.end(), aSymbol));
        if (list.empty()) {
            fByName.erase(named);
        }
    }
}

// Const because queries rebuild the index lazily; the clear drops entries left under names from
// before a rename.
void Scope::indexNames() const
{
    fByName.clear();
    for (Symbol* s : fSymbols) {
        if (s->fName != nullptr) {
            fByName[s->fName].push_back(s);
        }
    }
    fIndexed = true;
}

// Null means the scope is small and unindexed, so the caller must search fSymbols itself; a
// pointer to an empty list means that no symbol has the name.
const std::vector<Symbol*>* Scope::named(const char* aName) const
{
    if (!fIndexed) {
        if (fSymbols.size() < NAMES_INDEXED_FROM) {
            return nullptr;
        }
        indexNames();
    }
    auto it = fByName.find(aName);
    static const std::vector<Symbol*> none;
    return it == fByName.end() ? &none : &it->second;
}

unsigned Scope::numNamed(const char* aName) const
{
    if (aName == nullptr) {
        return 0;
    }
    if (const std::vector<Symbol*>* list = named(aName)) {
        return static_cast<unsigned>(list->size());
    }
    unsigned n = 0;
    for (const Symbol* s : fSymbols) {
        n += s->fName != nullptr && std::strcmp(s->fName, aName) == 0 ? 1 : 0;
    }
    return n;
}

// With "x" and "x_1" taken, the loop tries "x_1", then returns "x_2". A name that is free comes
// back as the caller's own pointer; only a built one is interned here.
const char* Scope::freeName(const char* aName) const
{
    if (aName == nullptr || numNamed(aName) == 0) {
        return aName;
    }
    std::string name;
    for (unsigned n = 1;; ++n) {
        name = std::string(aName) + "_" + std::to_string(n);
        if (numNamed(name.c_str()) == 0) {
            return fCtx->intern(name.c_str());
        }
    }
}

// Only functions can keep a shared name: all of them in the extern scope, elsewhere just callees
// that are not intrinsics realised in the IR.
bool Scope::keepsItsName(const Symbol* aSymbol) const
{
    const Fcn* f = Fcn::cast(const_cast<Symbol*>(aSymbol));
    if (f == nullptr) {
        return false;
    }
    const IntrinsicFcn* intrinsic = IntrinsicFcn::cast(const_cast<Fcn*>(f));
    bool realised = intrinsic != nullptr && intrinsic->isRealizedInIR();
    return this == fCtx->externScope() || (CalleeFcn::isa(f) && !realised);
}

Symbol* Scope::findByName(const char* aName, int aObjId) const
{
    return findNamed(aName, [aObjId](Symbol* aSymbol) {
        return aObjId == CG_OBJ_ANY || (aObjId == CG_OBJ_VAR && Var::isa(aSymbol)) ||
               (aObjId == CG_OBJ_CONST && Const::isa(aSymbol));
    });
}

Scope* Scope::nextSibling() const
{
    if (fParent == nullptr) {
        return nullptr;
    }
    const auto& siblings = fParent->fChildren;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end() || ++it == siblings.end()) {
        return nullptr;
    }
    return *it;
}

void Symbol::setName(const char* aName)
{
    fName = aName;
    if (fScope != nullptr) {
        fScope->fIndexed = false;
    }
}

void Symbol::rename(const char* aName)
{
    fName = fCtx ? fCtx->intern(aName) : aName;
    if (fScope != nullptr) {
        fScope->fIndexed = false;
    }
}

Scope* cg_scope_create(Scope* aParent, const char* aName, MemPool* aPool)
{
    return aParent ? aParent->ctx()->createScope(aName, aParent, aPool) : nullptr;
}

void cg_scope_destroy(Scope* aScope)
{
    if (aScope == nullptr || aScope->fDestroyed) {
        return;
    }
    // Set before any work, so a nested call for the same scope returns at once.
    aScope->fDestroyed = true;
    // Each child erases itself from fChildren as its last step, which is what ends this loop.
    while (!aScope->fChildren.empty()) {
        Scope* child = aScope->fChildren.back();
        cg_scope_destroy(child);
    }
    // A copy, since removeSymbol changes fSymbols during the walk. If destroying a function has
    // already taken it out, the removal below does nothing.
    std::vector<Symbol*> symbols = aScope->fSymbols;
    for (Symbol* s : symbols) {
        if (Fcn* f = Fcn::cast(s)) {
            cg_fcn_destroy(f);
        }
        aScope->removeSymbol(s);
    }
    if (aScope->fParent != nullptr) {
        auto& siblings = aScope->fParent->fChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), aScope), siblings.end());
        aScope->fParent = nullptr;
    }
}

Symbol* cg_scope_find_by_name(Scope* aScope, const char* aName, int aObjId)
{
    return aScope ? aScope->findByName(aName, aObjId) : nullptr;
}

SymbolIterator::SymbolIterator(const Scope* aScope) : fScope(aScope)
{
    if (aScope != nullptr) {
        fSnapshot = aScope->symbols();
    }
    skipGone();
}

void SymbolIterator::next()
{
    if (hasCurrent()) {
        ++fIndex;
    }
    skipGone();
}

// Runs only on construction and in next(), so a symbol that leaves the scope while it is current
// stays current until the walk advances.
void SymbolIterator::skipGone()
{
    while (fIndex < fSnapshot.size() && fSnapshot[fIndex]->scope() != fScope) {
        ++fIndex;
    }
}

}  // namespace CG
