// The interpolation-using-prelookup lowerers (library 17): the lowerer and its design-
// verification variant.
#pragma once

#include <cstdint>
#include <vector>

#include "lookup/cg_lookup.hpp"

namespace CG {

class CallExpr;
class SymbolicSize;

// Lowers an interpolation call from prelookup results: per interpolated dimension an index
// and a fraction, per selection dimension an index, the table and the output. The call's
// statement is replaced by clipping (at model level), the start of the selected sub-table, and
// flat, nearest or linear interpolation, inline or through a shared utility function.
//
// The steps are the seams of the interpolation work that fills them: mInitFromCallExpr reads
// the call, its algorithm internals, types and modes into the fields below; mLowerCall builds
// and inserts the replacement (ending with mergeOutputCopy); mMarkUtilFcn marks a utility
// function of six or more dimensions while it is built. Until they are filled,
// mInitFromCallExpr returns false and the call stays as it is (the dispatcher's row is off).
class CGInterpndLower : public CGLookupLower {
public:
    using CGLookupLower::CGLookupLower;
    ~CGInterpndLower() override;

    // mInitFromCallExpr; mLowerCall.
    void lower();

    // The call being lowered (reported when it is not a CallExpr).
    CallExpr* interpndLowerFcnCallExpr() const;

    bool mInitFromCallExpr();
    bool mLowerCall();
    // Called while a utility function of six or more interpolated dimensions is built (aDims is
    // the number of dimensions minus one); does nothing here.
    virtual void mMarkUtilFcn(Fcn* aFcn, uint32_t aDims);

    const MathModes& getNamingMathModes() const { return fNamingMathModes; }

protected:
    fxpDataTypeProp fFxpDtpIndex;
    fxpDataTypeProp fFxpDtpFraction;
    fxpDataTypeProp fFxpDtpOutput;
    fxpDataTypeProp fFxpDtpTable;
    fxpDataTypeProp fFxpDtpIntermediate;
    // The modes the names and comments are built from (overflow 0, rounding 3 until read).
    MathModes fNamingMathModes{OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false};
    // The per-dimension maximum-index constants.
    std::vector<SymbolicSize*> fMaxIndexConsts;
    Type* fIndexType = nullptr;
    Type* fFractionType = nullptr;
    Type* fTableElementType = nullptr;
    Type* fDimSizeType = nullptr;
    Type* fOutputType = nullptr;
    Type* mIntermediateType = nullptr;
    Type* fMaxIndexType = nullptr;
    Expr* fBpIndicesExpr = nullptr;
    Expr* fFractionsExpr = nullptr;
    Expr* fTableExpr = nullptr;
    Expr* fDimSizesExpr = nullptr;
    Expr* fMaxIndexExpr = nullptr;
    Expr* fOutputExpr = nullptr;
    Var* fLoopVar = nullptr;
    // The form of the first interpolation step (cgLinterpHow).
    int32_t fLinterpHow = 0;
    // Counts the names generated for locals.
    uint32_t fNameCounter = 0;
};

// The interpolation lowerer of the design-verification configuration: utility functions of
// six or more linearly interpolated dimensions must not be inlined.
class CGVQInterpndLower : public CGInterpndLower {
public:
    using CGInterpndLower::CGInterpndLower;
    ~CGVQInterpndLower() override;

    // The interpolation work fills this: object flag 8 on the function for six or more
    // dimensions with linear interpolation.
    void mMarkUtilFcn(Fcn* aFcn, uint32_t aDims) override;
};

}  // namespace CG
