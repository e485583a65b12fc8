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

Const* cg_const(Symbol* aSymbol) { return Const::cast(aSymbol); }

bool cg_const_is_function(const Const* aConst) { return aConst != nullptr && aConst->constKind() == Const::FUNCTION; }

double NumericConst::doubleValue() const { return ConstTools::scalarToDouble(type(), fReal); }

long long NumericConst::integerValue() const
{
    double v = doubleValue();
    if (std::isnan(v)) {
        return 0;
    }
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
// Small scopes (a function's parameters and locals) are searched; larger ones keep counts.
constexpr size_t NAMES_COUNTED_FROM = 32;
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
    if (aSymbol->fScope != nullptr) {
        aSymbol->fScope->removeSymbol(aSymbol);
    }
    if (aSymbol->fName != nullptr && !keepsItsName(aSymbol)) {
        aSymbol->fName = freeName(aSymbol->fName);
    }
    fSymbols.push_back(aSymbol);
    aSymbol->fScope = this;
    if (fNamesCounted) {
        if (aSymbol->fName != nullptr) {
            ++fNameCounts[aSymbol->fName];
        }
    } else if (fSymbols.size() >= NAMES_COUNTED_FROM) {
        for (const Symbol* s : fSymbols) {
            if (s->fName != nullptr) {
                ++fNameCounts[s->fName];
            }
        }
        fNamesCounted = true;
    }
}

void Scope::removeSymbol(Symbol* aSymbol)
{
    auto it = std::find(fSymbols.begin(), fSymbols.end(), aSymbol);
    if (it != fSymbols.end()) {
        fSymbols.erase(it);
        aSymbol->fScope = nullptr;
        auto count = fNamesCounted && aSymbol->fName ? fNameCounts.find(aSymbol->fName) : fNameCounts.end();
        if (count != fNameCounts.end() && --count->second == 0) {
            fNameCounts.erase(count);
        }
    }
}

unsigned Scope::numNamed(const char* aName) const
{
    if (aName == nullptr) {
        return 0;
    }
    if (!fNamesCounted) {
        unsigned n = 0;
        for (const Symbol* s : fSymbols) {
            n += s->fName != nullptr && std::strcmp(s->fName, aName) == 0 ? 1 : 0;
        }
        return n;
    }
    auto it = fNameCounts.find(aName);
    return it == fNameCounts.end() ? 0 : it->second;
}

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
    if (aName == nullptr) {
        return nullptr;
    }
    for (Symbol* s : fSymbols) {
        bool kindMatches = aObjId == CG_OBJ_ANY || (aObjId == CG_OBJ_VAR && Var::isa(s)) ||
                           (aObjId == CG_OBJ_CONST && Const::isa(s));
        if (kindMatches && s->name() != nullptr && std::strcmp(s->name(), aName) == 0) {
            return s;
        }
    }
    return nullptr;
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

void Symbol::rename(const char* aName) { fName = fCtx ? fCtx->intern(aName) : aName; }

Scope* cg_scope_create(Scope* aParent, const char* aName, MemPool* aPool)
{
    return aParent ? aParent->ctx()->createScope(aName, aParent, aPool) : nullptr;
}

void cg_scope_destroy(Scope* aScope)
{
    if (aScope == nullptr || aScope->fDestroyed) {
        return;
    }
    aScope->fDestroyed = true;
    while (!aScope->fChildren.empty()) {
        Scope* child = aScope->fChildren.back();
        cg_scope_destroy(child);
    }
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

void SymbolIterator::skipGone()
{
    while (fIndex < fSnapshot.size() && fSnapshot[fIndex]->scope() != fScope) {
        ++fIndex;
    }
}

}  // namespace CG
