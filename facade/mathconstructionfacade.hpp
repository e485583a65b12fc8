// The construction facade of every coder: complex values with part casts, operation types,
// algorithm records, conceptual calls with their extern fallback, non-finite constants, target
// constants and fixed-point block properties.
#pragma once

#include <vector>

#include "fxp/fxpBlockProperties.hpp"
#include "facade/checks.hpp"
#include "qxir/FixptConstructionFacade.hpp"

namespace CG {
class AlgorithmFcnInfo;
}

namespace ALG {

// The math modes of a call built with none of its own: such a call carries wrap and floor.
constexpr const CG::MathModes* NO_MATH_MODES = nullptr;

class MathConstructionFacade : public CG::FixptConstructionFacade {
public:
    MathConstructionFacade(CG::Fcn* aFcn, CG::TypeChecker* aTypeChecker, CG::Scope* aUtilityScope, const char* aPrefix,
                           CG_Prop* aNameMap, const CG::MathModes* aMathModes);
    ~MathConstructionFacade() override;

    // complex(aRe, aIm): with a type, a part of another scalar base is cast to that base first.
    CG::Expr* complexE(CG::Expr* aRe, CG::Expr* aIm, CG::Type* aType = nullptr);
    // The operation type of two operand types.
    CG::Type* getCgDtpForOp(CG::Type* aType1, CG::Type* aType2);
    // The algorithm record of a library or intrinsic function; null otherwise (reported).
    CG::AlgorithmFcnInfo* getAlgorithmInfo(CG::Fcn* aFcn);

    // A call of the target's conceptual function aName, or of the extern function of that name
    // without a leading "raw_" when the target has none; math modes and type are the caller's.
    CG::AbstractCallExpr* getConceptualFcnCall(const char* aName, const std::vector<CG::Type*>& aInTypes,
                                               const std::vector<CG::Expr*>& aInputs, const std::vector<CG::Type*>& aOutTypes);
    CG::AbstractCallExpr* getConceptualFcnCall(const char* aName, CG::Type* aType, CG::Expr* aInput1, CG::Expr* aInput2);
    CG::AbstractCallExpr* getConceptualFcnCall(const char* aName, CG::Type* aType, CG::Expr* aInput);

    // A call of the intrinsic or algorithm with the facade's math modes, or with aModes
    // (NO_MATH_MODES for none); null when a type or input is missing or the counts differ.
    CG::AbstractCallExpr* intrinsicCallE(CG::Intrinsic aIntrinsic, const std::vector<CG::Type*>& aInTypes,
                                         const std::vector<CG::Type*>& aOutTypes, const std::vector<CG::Expr*>& aInputs);
    CG::AbstractCallExpr* intrinsicCallE(CG::Intrinsic aIntrinsic, const std::vector<CG::Type*>& aInTypes,
                                         const std::vector<CG::Type*>& aOutTypes, const std::vector<CG::Expr*>& aInputs,
                                         const CG::MathModes* aModes);
    // One input of type aIn, one output of type aOut.
    CG::AbstractCallExpr* intrinsicCallE(CG::Intrinsic aIntrinsic, CG::Type* aIn, CG::Type* aOut, CG::Expr* aInput);
    CG::AbstractCallExpr* algorithmCallE(CG::AlgorithmIntrinsic aAlgorithm, const std::vector<CG::Type*>& aInTypes,
                                         const std::vector<CG::Type*>& aOutTypes, const std::vector<CG::Expr*>& aInputs,
                                         const CG::AlgorithmFcnInfo* aInfo = nullptr);
    // getConceptualFcnCall with inputs and output of aType, carrying the facade's math modes.
    CG::AbstractCallExpr* conceptualCallE(const char* aName, CG::Type* aType, CG::Expr* aInput);
    CG::AbstractCallExpr* conceptualCallE(const char* aName, CG::Type* aType, CG::Expr* aInput1, CG::Expr* aInput2);

    // The value of a non-finite intrinsic (NaN, +Inf, -Inf) in aType.
    CG::Expr* getNonFiniteE(CG::Intrinsic aIntrinsic, CG::Type* aType);
    // The target's variable holding a constant (epsilon, ln 10, pi), or null.
    CG::Var* getTflConstantVar(int aIntrinsic, CG::Type* aType);
    // Block properties named aName, with the target's signed-division rounding.
    void initFixptBlockProperties(const char* aName, fxpBlockProperties& aProperties);

    // aValue, of the floating-point type aType, lies within the finite range of aType: false for
    // infinities and NaN. Built of comparisons alone, so it asks nothing of the target's support
    // of non-finite values.
    CG::Expr* withinFiniteRangeE(CG::Expr* aValue, CG::Type* aType);
    // A zero that values of the numeric type aType compare with exactly: the zero of aType, or an
    // integer zero when aType holds no zero (a slope and bias that miss it).
    CG::Expr* comparisonZeroE(CG::Type* aType);

    static bool isBuiltInInteger(const CG::Type* aType);
    static bool isFloatType(const CG::Type* aType);
};

}  // namespace ALG
