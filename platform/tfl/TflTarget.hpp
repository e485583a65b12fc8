// The target function library's configuration per context (the functions, constants and
// builders a test installs) and the record of every query its facade was asked.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class CG_Ctx;

namespace CG {

class AlgorithmTflInfo;
class Cfg;
class Expr;
class Fcn;
class Type;
class Var;

// One query of the library's facade, as it was asked.
struct TflQuery {
    enum Kind { REPLACEMENT, CONCEPTUAL_FCN, CONCEPTUAL_EXPR, CONSTANT };

    Kind mKind = REPLACEMENT;
    // The library id; -1 for a conceptual-function query, which names a function instead.
    int mId = -1;
    std::string mName;
    // Replacement and conceptual queries: the input and output types; constant queries: the
    // constant's type as output (types live as long as their context, and so does the record).
    std::vector<const Type*> mInTypes;
    std::vector<const Type*> mOutTypes;
    // Replacement: inputs; conceptual expression: arguments; others 0.
    size_t mNumInputs = 0;
    // Replacement queries: the output expressions given (0 when none were).
    size_t mNumOutputs = 0;
    // Conceptual-function queries: the lookup mode asked for.
    int mLookupMode = 0;
    // Replacement queries with a record: its id and modes at the time of the query.
    bool mHasInfo = false;
    int mInfoAlgorithmId = 0;
    int mInfoRoundingMode = 0;
    int mInfoOverflowMode = 0;
    // The query got a non-null answer.
    bool mAnswered = false;

    // The type names (Type::name(); "<null>" for a missing type).
    std::vector<std::string> inTypeNames() const { return namesOf(mInTypes); }
    std::vector<std::string> outTypeNames() const { return namesOf(mOutTypes); }
    static std::vector<std::string> namesOf(const std::vector<const Type*>& aTypes);
};

class TflTarget {
public:
    using ReplacementBuilder =
        std::function<Expr*(Cfg* aCfg, const std::vector<Expr*>& aInputs, const AlgorithmTflInfo* aInfo)>;
    using ConceptualExprBuilder = std::function<Expr*(Cfg* aCfg, const std::vector<Expr*>& aArgs,
                                                      const std::vector<Type*>& aArgTypes,
                                                      const std::vector<Type*>& aResultTypes)>;

    // The configuration of a context, made empty on first use. It lives until forget(aCtx), or
    // until the context's pool is destroyed with the context, whichever comes first; a test
    // forgets its context when done (or holds a ScopedTflTarget) so that its settings never
    // reach a later context. The reference stays valid until then.
    static TflTarget& of(CG_Ctx* aCtx);
    // Removes the context's configuration and query record; a context without one is left alone.
    static void forget(CG_Ctx* aCtx);
    // The context has a configuration.
    static bool isKnown(CG_Ctx* aCtx);

    CG_Ctx* ctx() const { return fCtx; }

    // The function a conceptual-function query of exactly this name and these types (identical
    // type objects) answers; null removes the entry.
    void addConceptualFcn(const std::string& aName, const std::vector<Type*>& aInTypes,
                          const std::vector<Type*>& aOutTypes, Fcn* aFcn);
    // The same, under the function's own name and signature.
    void addConceptualFcn(Fcn* aFcn);
    Fcn* findConceptualFcn(const std::string& aName, const std::vector<Type*>& aInTypes,
                           const std::vector<Type*>& aOutTypes) const;

    // The variable a constant query of this id and type answers; null removes the entry.
    void addConstantVar(int aTflIntrinsic, Type* aType, Var* aVar);
    Var* findConstantVar(int aTflIntrinsic, Type* aType) const;

    // The builder a replacement query of this id runs; an empty builder removes it.
    void setReplacement(int aTflIntrinsic, ReplacementBuilder aBuilder);
    const ReplacementBuilder* findReplacement(int aTflIntrinsic) const;

    // The builder a conceptual-expression query of this id runs, in place of the built-in one
    // (ldexp); an empty builder removes it, restoring the built-in one.
    void setConceptualExpr(int aTflIntrinsic, ConceptualExprBuilder aBuilder);
    const ConceptualExprBuilder* findConceptualExpr(int aTflIntrinsic) const;

    // Every query since the configuration was made or last cleared, in order.
    const std::vector<TflQuery>& queries() const { return fQueries; }
    void clearQueries() { fQueries.clear(); }
    void recordQuery(TflQuery aQuery) { fQueries.push_back(std::move(aQuery)); }

    TflTarget(const TflTarget&) = delete;
    TflTarget& operator=(const TflTarget&) = delete;
    ~TflTarget();

private:
    explicit TflTarget(CG_Ctx* aCtx) : fCtx(aCtx) {}
    static void forgetOnPoolDestroy(void* aTarget);

    using FcnKey = std::tuple<std::string, std::vector<Type*>, std::vector<Type*>>;
    CG_Ctx* fCtx;
    std::map<FcnKey, Fcn*> fConceptualFcns;
    std::map<std::pair<int, Type*>, Var*> fConstantVars;
    std::map<int, ReplacementBuilder> fReplacements;
    std::map<int, ConceptualExprBuilder> fConceptualExprs;
    std::vector<TflQuery> fQueries;
};

// Forgets the context's configuration when it goes out of scope.
class ScopedTflTarget {
public:
    explicit ScopedTflTarget(CG_Ctx* aCtx) : fCtx(aCtx) { TflTarget::of(aCtx); }
    ~ScopedTflTarget() { TflTarget::forget(fCtx); }
    ScopedTflTarget(const ScopedTflTarget&) = delete;
    ScopedTflTarget& operator=(const ScopedTflTarget&) = delete;

    TflTarget& target() const { return TflTarget::of(fCtx); }
    TflTarget* operator->() const { return &target(); }

private:
    CG_Ctx* fCtx;
};

}  // namespace CG
