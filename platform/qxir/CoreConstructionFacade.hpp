// Construction with the callees of intrinsics and library algorithms, and utility functions
// found and registered by name.
#pragma once

#include <vector>

#include "qxir/Intrinsic.hpp"
#include "qxir/SimpleConstructionFacade.hpp"

struct CG_Prop;

namespace CG {

class AbstractCallExpr;
class AlgorithmFcnInfo;
class CalleeFcn;

class CoreConstructionFacade : public SimpleConstructionFacade {
public:
    CoreConstructionFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope = nullptr,
                           const char* aPrefix = nullptr, CG_Prop* aNameMap = nullptr, const MathModes* aModes = nullptr);
    ~CoreConstructionFacade() override;

    // Where utility functions are found and placed: the default utility-function scope.
    Scope* utilityScope() const { return getDefaultUtilityFcnScope(); }
    const char* prefix() const { return fPrefix; }
    CG_Prop* nameMap() const { return fNameMap; }

    // A new call of the intrinsic or algorithm with these types and inputs; null when the
    // counts do not match or a type is missing. Callees are shared per (identity, types, modes,
    // record) and kept out of the module scope; the record is copied. A call with two or more
    // outputs needs output variables and is a multi-output call writing through their addresses.
    // Null modes: overflow 0 (wrap), rounding 3 (floor).
    AbstractCallExpr* getIntrinsicFcnCall(Intrinsic aIntrinsic, const std::vector<Type*>& aInTypes,
                                          const std::vector<Type*>& aOutTypes, const std::vector<Expr*>& aInputs,
                                          const MathModes* aModes, const AlgorithmFcnInfo* aInfo = nullptr,
                                          const std::vector<Var*>* aOutputs = nullptr);
    AbstractCallExpr* getIntrinsicFcnCall(AlgorithmIntrinsic aIntrinsic, const std::vector<Type*>& aInTypes,
                                          const std::vector<Type*>& aOutTypes, const std::vector<Expr*>& aInputs,
                                          const MathModes* aModes, const AlgorithmFcnInfo* aInfo = nullptr,
                                          const std::vector<Var*>* aOutputs = nullptr);
    // One input, one output.
    AbstractCallExpr* getIntrinsicFcnCall(Intrinsic aIntrinsic, Type* aInType, Type* aOutType, Expr* aInput,
                                          const MathModes* aModes);

    // The function registered under the name: the first live entry of the name map, else the
    // function of that name among the utility scope's function symbols; null otherwise.
    Fcn* findFcn(const char* aName) const;
    // Registers a function under a name in the name map.
    void insertFcn(const char* aName, Fcn* aFcn);

    // The shared callee itself (the call builders above use it).
    CalleeFcn* lookupCallee(bool aIsIntrinsic, int aIdentity, const std::vector<Type*>& aInTypes,
                            const std::vector<Type*>& aOutTypes, const MathModes& aModes, const AlgorithmFcnInfo* aInfo);

private:
    AbstractCallExpr* buildCall(bool aIsIntrinsic, int aIdentity, const std::vector<Type*>& aInTypes,
                                const std::vector<Type*>& aOutTypes, const std::vector<Expr*>& aInputs,
                                const MathModes* aModes, const AlgorithmFcnInfo* aInfo, const std::vector<Var*>* aOutputs);

    const char* fPrefix;
    CG_Prop* fNameMap;
};

}  // namespace CG
