// Symbols (variables and constants, functions among them) and the scopes that hold them.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qxir/Obj.hpp"

class CG_Ctx;
struct MemPool;

namespace CG {

class Scope;
class Type;
class Fcn;
class Const;

class Symbol : public CG_Obj {
public:
    enum SymbolKind { VAR_SYMBOL, CONST_SYMBOL };

    SymbolKind symbolKind() const { return fSymbolKind; }
    // The interned name; null for an anonymous constant.
    const char* name() const { return fName; }
    // The scope that holds the symbol; null when it is in none (literals, destroyed functions).
    Scope* scope() const { return fScope; }
    CG_Ctx* ctx() const { return fCtx; }
    bool isExportedComplete() const { return fExportedComplete; }
    void setIsExportedComplete(bool aOn) { fExportedComplete = aOn; }
    // Gives the symbol another name (interned in the symbol's context).
    void rename(const char* aName);

protected:
    Symbol(CG_Ctx* aCtx, SymbolKind aKind, const char* aName) : fCtx(aCtx), fSymbolKind(aKind), fName(aName) {}
    void setName(const char* aName);

private:
    friend class Scope;
    CG_Ctx* fCtx;
    SymbolKind fSymbolKind;
    const char* fName;
    Scope* fScope = nullptr;
    bool fExportedComplete = false;
};

class Var : public Symbol {
public:
    enum Role { LOCAL, INPUT, OUTPUT, GLOBAL };

    static bool isa(const Symbol* aSymbol) { return aSymbol != nullptr && aSymbol->symbolKind() == VAR_SYMBOL; }
    static Var* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<Var*>(aSymbol) : nullptr; }

    Type* type() const { return fType; }
    void setType(Type* aType) { fType = aType; }
    Role role() const { return fRole; }
    // Inputs and outputs: their position among the function's parameters.
    unsigned index() const { return fIndex; }
    bool isReadOnly() const { return testFlags(FLAG_READ_ONLY); }
    void setReadOnly(bool aOn) { aOn ? setFlags(FLAG_READ_ONLY) : clearFlags(FLAG_READ_ONLY); }
    // The function whose local scope holds the variable; null for globals.
    Fcn* ownerFcn() const { return fOwner; }
    // The constant value the variable is known to hold (a table or breakpoint vector whose
    // values the generated code does not change); null when it has none.
    Const* constValue() const { return fConstValue; }
    void setConstValue(Const* aValue) { fConstValue = aValue; }

private:
    friend class ::CG_Ctx;
    Var(CG_Ctx* aCtx, const char* aName, Type* aType, Role aRole, unsigned aIndex, Fcn* aOwner)
        : Symbol(aCtx, VAR_SYMBOL, aName), fType(aType), fRole(aRole), fIndex(aIndex), fOwner(aOwner)
    {
    }
    Type* fType;
    Role fRole;
    unsigned fIndex;
    Fcn* fOwner;
    Const* fConstValue = nullptr;
};

// The value of one numeric scalar: the stored integer for fixed point and boolean (sign-extended
// for signed types, zero-extended bits for unsigned ones), the value for double, single (exactly
// representable in a double) and scaled double.
struct ScalarValue {
    __int128 stored = 0;
    double real = 0.0;
    bool operator==(const ScalarValue& aOther) const { return stored == aOther.stored && real == aOther.real; }
};

class Const : public Symbol {
public:
    enum ConstKind { NUMERIC, MATRIX_NUMERIC, STRING, FUNCTION };

    static bool isa(const Symbol* aSymbol) { return aSymbol != nullptr && aSymbol->symbolKind() == CONST_SYMBOL; }
    static Const* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<Const*>(aSymbol) : nullptr; }

    ConstKind constKind() const { return fConstKind; }
    Type* type() const { return fType; }

protected:
    Const(CG_Ctx* aCtx, ConstKind aKind, const char* aName, Type* aType)
        : Symbol(aCtx, CONST_SYMBOL, aName), fConstKind(aKind), fType(aType)
    {
    }
    void setType(Type* aType) { fType = aType; }

private:
    ConstKind fConstKind;
    Type* fType;
};

// A numeric scalar (real or complex) constant of a numeric or complex type.
class NumericConst : public Const {
public:
    static bool isa(const Symbol* aSymbol) { return Const::isa(aSymbol) && static_cast<const Const*>(aSymbol)->constKind() == NUMERIC; }
    static NumericConst* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<NumericConst*>(aSymbol) : nullptr; }

    const ScalarValue& real() const { return fReal; }
    const ScalarValue& imag() const { return fImag; }
    // The value as a host number: the real-world value, correctly rounded to double (real part).
    double doubleValue() const;
    // The real-world value as a host integer (truncated toward zero).
    long long integerValue() const;

private:
    friend class ::CG_Ctx;
    NumericConst(CG_Ctx* aCtx, const char* aName, Type* aType, ScalarValue aReal, ScalarValue aImag)
        : Const(aCtx, NUMERIC, aName, aType), fReal(aReal), fImag(aImag)
    {
    }
    ScalarValue fReal;
    ScalarValue fImag;
};

// A static matrix constant; elements in column-major order.
class MatrixConst : public Const {
public:
    static bool isa(const Symbol* aSymbol) { return Const::isa(aSymbol) && static_cast<const Const*>(aSymbol)->constKind() == MATRIX_NUMERIC; }
    static MatrixConst* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<MatrixConst*>(aSymbol) : nullptr; }

    size_t numElements() const { return fReal.size(); }
    const ScalarValue& realAt(size_t aIndex) const { return fReal.at(aIndex); }
    const ScalarValue& imagAt(size_t aIndex) const { return fImag.at(aIndex); }
    double matrixElementDoubleValue(size_t aIndex) const;

private:
    friend class ::CG_Ctx;
    MatrixConst(CG_Ctx* aCtx, const char* aName, Type* aType, std::vector<ScalarValue> aReal,
                std::vector<ScalarValue> aImag)
        : Const(aCtx, MATRIX_NUMERIC, aName, aType), fReal(std::move(aReal)), fImag(std::move(aImag))
    {
    }
    std::vector<ScalarValue> fReal;
    std::vector<ScalarValue> fImag;
};

class StringConst : public Const {
public:
    static bool isa(const Symbol* aSymbol) { return Const::isa(aSymbol) && static_cast<const Const*>(aSymbol)->constKind() == STRING; }
    static StringConst* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<StringConst*>(aSymbol) : nullptr; }
    // The text; may be null.
    const char* value() const { return fValue; }

private:
    friend class ::CG_Ctx;
    StringConst(CG_Ctx* aCtx, const char* aName, Type* aType, const char* aValue)
        : Const(aCtx, STRING, aName, aType), fValue(aValue)
    {
    }
    const char* fValue;
};

// The constant of a constant symbol, or null for any other symbol.
Const* cg_const(Symbol* aSymbol);
// The constant is a function.
bool cg_const_is_function(const Const* aConst);

// A named container of symbols under a parent scope. Symbols are kept in insertion order.
//
// Names are unique in a scope: a symbol added to a scope that already holds a symbol of its name
// takes the first free name of the form "<name>_<n>", counting n from 1 (a second "sqrt" becomes
// "sqrt_1", a third "sqrt_2"). This holds for functions (utility functions meeting in the module
// scope), variables (a temporary named like a parameter of its function) and named constants.
// Declarations that stand for something outside the IR keep their names, which several of them
// may share: callees without a body (named by the identity they stand for) and the functions of
// the context's extern scope (named by the C function they call).
class Scope : public CtxObject {
public:
    CG_Ctx* ctx() const { return fCtx; }
    const char* name() const { return fName; }
    Scope* parent() const { return fParent; }
    MemPool* pool() const { return fPool; }
    // The function whose local scope this is; null otherwise.
    Fcn* ownerFcn() const { return fOwner; }

    unsigned numSymbols() const { return static_cast<unsigned>(fSymbols.size()); }
    Symbol* symbol(unsigned aIndex) const { return aIndex < fSymbols.size() ? fSymbols[aIndex] : nullptr; }
    const std::vector<Symbol*>& symbols() const { return fSymbols; }
    // Adds a symbol at the end, under a free name unless it keeps its own (see above); a symbol
    // is in at most one scope (it leaves its old one).
    void addSymbol(Symbol* aSymbol);
    // Removes a symbol; it stays allocated.
    void removeSymbol(Symbol* aSymbol);
    // The first symbol of that name and kind (CG_OBJ_ANY: any kind), or null.
    Symbol* findByName(const char* aName, int aObjId = CG_OBJ_ANY) const;
    // The first symbol of that name for which aTest holds, or null; hashed in large scopes.
    template <class Test>
    Symbol* findNamed(const char* aName, Test aTest) const;
    // The number of symbols of the scope named aName.
    unsigned numNamed(const char* aName) const;
    // aName when no symbol of the scope holds it, else the first free "aName_<n>" (interned).
    const char* freeName(const char* aName) const;
    // The symbol keeps its name in this scope even when another symbol holds it.
    bool keepsItsName(const Symbol* aSymbol) const;

    unsigned numChildren() const { return static_cast<unsigned>(fChildren.size()); }
    Scope* child(unsigned aIndex) const { return aIndex < fChildren.size() ? fChildren[aIndex] : nullptr; }
    Scope* firstChild() const { return fChildren.empty() ? nullptr : fChildren.front(); }
    Scope* nextSibling() const;
    // Destroyed by cg_scope_destroy: empty and out of its parent; still allocated.
    bool isDestroyed() const { return fDestroyed; }

private:
    friend class ::CG_Ctx;
    friend void cg_scope_destroy(Scope* aScope);
    Scope(CG_Ctx* aCtx, Scope* aParent, const char* aName, MemPool* aPool, Fcn* aOwner);

    CG_Ctx* fCtx;
    Scope* fParent;
    const char* fName;
    MemPool* fPool;
    Fcn* fOwner;
    std::vector<Symbol*> fSymbols;
    std::vector<Scope*> fChildren;
    bool fDestroyed = false;
    friend class Symbol;
    // The symbols of each name in scope order, kept once the scope has grown past a few symbols
    // (names are interned and outlive the scope); a renamed symbol drops the index until the
    // next query rebuilds it.
    void indexNames() const;
    const std::vector<Symbol*>* named(const char* aName) const;
    mutable std::unordered_map<std::string_view, std::vector<Symbol*>> fByName;
    mutable bool fIndexed = false;
};

template <class Test>
Symbol* Scope::findNamed(const char* aName, Test aTest) const
{
    if (aName == nullptr) {
        return nullptr;
    }
    if (const std::vector<Symbol*>* list = named(aName)) {
        for (Symbol* s : *list) {
            if (aTest(s)) {
                return s;
            }
        }
        return nullptr;
    }
    for (Symbol* s : fSymbols) {
        if (s->name() != nullptr && std::strcmp(s->name(), aName) == 0 && aTest(s)) {
            return s;
        }
    }
    return nullptr;
}

// A new scope named aName (interned) under aParent, in aPool (the parent's context pool when
// null); null without a parent.
Scope* cg_scope_create(Scope* aParent, const char* aName, MemPool* aPool);
// Destroys the functions of the scope and of every scope nested in it (cg_fcn_destroy), takes
// every symbol out, and detaches the scope from its parent. Everything stays allocated until
// the context dies.
void cg_scope_destroy(Scope* aScope);

Symbol* cg_scope_find_by_name(Scope* aScope, const char* aName, int aObjId);

// Visits the symbols a scope held when the iterator was made, skipping those that have left the
// scope since (destroyed functions among them). Symbols added meanwhile wait for the next walk.
class SymbolIterator {
public:
    explicit SymbolIterator(const Scope* aScope);
    bool hasCurrent() const { return fIndex < fSnapshot.size(); }
    Symbol* current() const { return hasCurrent() ? fSnapshot[fIndex] : nullptr; }
    void next();

private:
    void skipGone();
    const Scope* fScope;
    std::vector<Symbol*> fSnapshot;
    size_t fIndex = 0;
};

}  // namespace CG
