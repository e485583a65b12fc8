// The query facade of the target function library: replacement expressions for algorithm calls,
// the target's conceptual functions and expressions, and variables holding its constants.
#pragma once

#include <vector>

class CG_Ctx;
struct MemPool;

namespace CG {

class AlgorithmFcnInfo;
class AlgorithmTflInfo;
class Cfg;
class Expr;
class Fcn;
class Type;
class Var;

// Answers from the context's TflTarget configuration; every query is recorded there, answered
// or not. Expressions are built in the facade's graph and are detached.
class CoreTflFacade {
public:
    // aCfg is the graph replacement and conceptual expressions are built in; the context is
    // aCfg's, or the pool's when aCfg is null (then expression queries answer null).
    CoreTflFacade(Cfg* aCfg, MemPool* aPool);

    Cfg* cfg() const { return fCfg; }
    MemPool* pool() const { return fPool; }
    CG_Ctx* ctx() const { return fCtx; }

    // The replacement of an algorithm call with these inputs, built by the builder installed for
    // the id (TflFacade::Intrinsic); null when none is installed or it declines.
    Expr* getReplacementExpr(int aTflIntrinsic, const std::vector<Type*>& aInTypes, const std::vector<Expr*>& aInputs,
                             const std::vector<Type*>& aOutTypes, const std::vector<Expr*>* aOutputs,
                             const AlgorithmTflInfo* aInfo);

    // The target's function of that name and exactly these types; null when it has none.
    Fcn* getConceptualFcn(const char* aName, const std::vector<Type*>& aInTypes, const std::vector<Type*>& aOutTypes,
                          int aLookupMode = 1, const AlgorithmFcnInfo* aInfo = nullptr);

    // The conceptual operation applied to the arguments, or null. The target always has
    // TFL_LDEXP: for (x, e) and one result type, a call of the extern function "ldexp" with
    // the argument types as its input types, of the result type, modes wrap and floor.
    // A builder installed for an id takes precedence, also for TFL_LDEXP.
    Expr* getConceptualExpr(int aTflIntrinsic, const std::vector<Expr*>& aArgs, const std::vector<Type*>& aArgTypes,
                            const std::vector<Type*>& aResultTypes);

    // The variable holding the constant of that id and type; null when the target has none.
    Var* getConstantVar(int aTflIntrinsic, Type* aType);

private:
    Expr* builtInConceptualExpr(int aTflIntrinsic, const std::vector<Expr*>& aArgs,
                                const std::vector<Type*>& aArgTypes, const std::vector<Type*>& aResultTypes);

    Cfg* fCfg;
    MemPool* fPool;
    CG_Ctx* fCtx;
};

}  // namespace CG
