// The interpolation-using-prelookup lowerers (library 17): the lowerer and its design-
// verification variant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lookup/cg_lookup.hpp"

namespace CG {

class AlgorithmFcnInfo;
class CallExpr;
class Region;
class SeseStmt;
class SymbolicSize;

// Lowers an interpolation call from prelookup results: per interpolated dimension an index
// and a fraction, per selection dimension an index, the table and the output. The call's
// statement is replaced by clipping (at model level), the start of the selected sub-table, and
// flat, nearest or linear interpolation, inline or through a shared utility function
// "[prefix]intrp[c]<N>d_<types><method>[a][_<rounding><overflow>[e]]" (or its packed short
// name), found by name and reused when its parameters and its inner-step form fit.
//
// mInitFromCallExpr reads the call, its algorithm internals, types and modes into the fields
// below; mLowerCall builds and inserts the replacement. A step that finds the call unfit
// reports it and returns false, and the call stays as it is.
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

    // The stride of dimension d (from the constants when they may be used and no variable is
    // given) and its maximum index (one less under classic indexing), as uint32.
    Expr* mGetStride(Var* v, uint32_t d);
    Expr* mGetMaxIndex(Var* v, uint32_t d);

    // The linear interpolation body over dimensions 0 to aLevel, its 1-D base and one step
    // yL + f * (yR - yL) along aDim (null when a check failed).
    Region* mGenerateInterpBody(uint32_t aLevel, Var* aIndexVar, Var* aFractionVar, Var* aMaxIndexVar, Var* aTableVar,
                                Var* aStrideVar, Expr* aIndexOffset, Var* aOutputVar);
    Region* mGenerateInterpBody1d(Var* aIndexVar, Var* aOffsetVar, Var* aFractionVar, Var* aTableVar,
                                  Var* aMaxIndexVar, Var* aOutputVar);
    Region* mGenerateInterpStep(uint32_t aDim, Var* aFractionVar, Var* yL, Var* yR, Var* aOutputVar, bool aFirst);

    // The utility function of aDims + 1 dimensions (found or built) and the block that calls it.
    Region* mGenerateUtilFcn(uint32_t aDims, Var* aIndexVar, Var* aFractionVar, Var* aMaxIndexVar, Var* aTableVar,
                             Var* aStrideVar, Var* aSubTableOffset, Var* aOutputVar);
    Expr* mGenerateUtilFcnCall(uint32_t aDims, Fcn* aFcn, Var* aIndexVar, Var* aFractionVar, Var* aMaxIndexVar,
                               Var* aTableVar, Var* aStrideVar, Var* aSubTableOffset, Var* aOutputVar);
    // The long name (and, without a shared-utility interface, the packed short name).
    void mGenerateUtilFcnName(uint32_t aDims);
    void mGenerateShortUtilFcnName(uint32_t aDims, const fxpDataTypeProp& aTableProp);
    SeseStmt* mGenerateFcnComment(uint32_t aDims);

    const MathModes& getNamingMathModes() const { return fNamingMathModes; }
    // The overflow modes of the final cast and of the first and inner fraction products.
    int getFinalOverflowMode() const { return fFinalOverflow; }
    int getFirstProductOverflowMode() const { return fProductOverflow1; }
    int getInnerProductOverflowMode() const { return fProductOverflow2; }
    uint32_t getNumFractions() const { return numFractions; }
    uint32_t getNumSelections() const { return numSelections; }

protected:
    // Reading the call: the internals of the record, the inputs, the checks, the types and the
    // modes.
    bool readInternals(AlgorithmFcnInfo* aInfo);
    bool readInputs();
    bool checkInputs();
    bool deriveTypes();
    void deriveModes(int aRoundingFlags, int aOverflowFlags);
    // F by the range test: saturate when the table's range, one LSB of I beyond it, leaves Y.
    int rangeTestOverflow();
    // Checks the dimension sizes' type (a matrix of them from three fractions on) and keeps
    // its element type.
    bool setDimSizeType(Type* aDimSizesType, unsigned aNumFractions);
    // Checks that the table input is a variable pointing to a matrix or pointer and gives the
    // type it holds (complex types still complex).
    bool readTableType(Expr* aTable, Type*& aTableType);
    // Setters the positional lowerer shares.
    void setTypesOfTable(Type* aTableType);
    void setBiasFreeTypes();
    void setComplexTypes();

    // mLowerCall's pieces.
    bool appendClipping(Region* R, bool aScalarized);
    bool appendIndexClip(Region* aTarget, uint32_t d, bool aElementPass);
    bool appendFractionClip(Region* aTarget, uint32_t i, bool aElementPass, bool aScalar);
    bool appendTableStart(Region* R);
    bool appendFlatOrNearest(Region* R);
    bool appendLinear(Region* R);
    // The place of an output written at LoopVar (the variable itself without one).
    Expr* outputRefE(Var* aVar);
    // The type of the expression's variable with pointer and matrix stripped.
    static Type* elementTypeOf(Type* aType);
    // A record is readable only by key; these give up (false) on a missing key.
    bool keyIndex(AlgorithmFcnInfo* aInfo, const std::string& aKey, int& aIndex);
    bool readI(AlgorithmFcnInfo* aInfo, const std::string& aKey, int32_t& aValue);
    bool readV(AlgorithmFcnInfo* aInfo, const std::string& aKey, Var*& aValue);
    bool readS(AlgorithmFcnInfo* aInfo, const std::string& aKey, SymbolicSize*& aValue);
    // The index element d as uint32, read with the index type's container.
    Expr* indexAsUint32E(Var* aIndexVar, uint32_t d);
    Expr* indexAsUint32E(Expr* aIndexElement);
    // The table element at aOffset read as aType (same stored integer).
    Expr* tableElementE(Var* aTableVar, Expr* aOffset, Type* aType);
    // What the utility function's name leaves out and its body depends on.
    std::string utilityBodyOptions(uint32_t aDims) const;
    // Parameter and result types of the utility function of aDims + 1 dimensions.
    void utilityFcnSignature(uint32_t aDims, std::vector<Type*>& aInputs, std::vector<Type*>& aOutputs);
    // The fixed-point and floating-point forms of a step.
    Region* fixptStep(uint32_t aDim, Var* aFractionVar, Var* yL, Var* yR, Var* aOutputVar, bool aFirst);
    Region* floatStep(uint32_t aDim, Var* aFractionVar, Var* yL, Var* yR, Var* aOutputVar, bool aFirst);
    Expr* fractionValueE(uint32_t aDim, Var* aFractionVar);

    fxpDataTypeProp fFxpDtpIndex;
    fxpDataTypeProp fFxpDtpFraction;
    fxpDataTypeProp fFxpDtpOutput;
    fxpDataTypeProp fFxpDtpTable;
    fxpDataTypeProp fFxpDtpIntermediate;
    // The modes the names and comments are built from (overflow 0, rounding 3 until read).
    MathModes fNamingMathModes{OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false};
    // The per-dimension maximum-index constants (raw and, one less under classic indexing,
    // effective), strides and index widths.
    std::vector<SymbolicSize*> fMaxIndexConsts;
    SymbolicSize* fEffMaxIndexConsts[MAX_NUM_TABLE_DIMS] = {};
    SymbolicSize* fStrideConsts[MAX_NUM_TABLE_DIMS] = {};
    SymbolicSize* fIndexWidths[MAX_NUM_TABLE_DIMS] = {};
    int32_t fClipIndices[MAX_NUM_TABLE_DIMS];
    int32_t fClipFractions[MAX_NUM_TABLE_DIMS];
    // Per dimension at model level: the index and fraction inputs; and the fraction flat and
    // nearest interpolation read.
    Expr* fIndexInputs[MAX_NUM_TABLE_DIMS] = {};
    Expr* fFractionInputs[MAX_NUM_TABLE_DIMS] = {};
    Expr* fFractionExprs[MAX_NUM_TABLE_DIMS] = {};

    uint32_t numFractions = 0;
    uint32_t numSelections = 0;
    uint32_t interpMethod = LOOKUP_LINEAR_INTRP;
    int extrapMethod = LOOKUP_CLIP_EXTRP;
    bool classicIndexing = true;
    bool inlineFunction = false;
    bool firstLevelFuncCall = false;
    bool expectBusInput = false;
    bool kfOnSeparatePort = false;
    bool generateFractionRangeChecking = false;
    bool fComplexTable = false;
    bool hasBeenScalarized = false;
    bool canUseDimsizesValue = false;
    bool canUseMaxIndexValue = false;
    // Set by the table's or the intermediate's slope or bias, and their re-scaling.
    bool fTableRescaled = false;
    bool fIntermediateRescaled = false;
    bool fRescaling = false;
    // Set once a floating-point step read T0 or I0; later steps use I0.
    bool fNoSlopeBias = false;

    Type* fIndexType = nullptr;
    Type* fFractionType = nullptr;
    Type* fCommonIndexType = nullptr;
    Type* fCommonFractionType = nullptr;
    Type* fTableElementType = nullptr;  // T (complex with a complex table)
    Type* fTableRealType = nullptr;     // T's real type
    Type* fTable0Type = nullptr;        // T0
    Type* fTableCType = nullptr;        // Tc
    Type* fDimSizeType = nullptr;
    Type* fOutputType = nullptr;  // Y
    Type* fOutputRealType = nullptr;
    Type* fDifferenceType = nullptr;       // D
    Type* fDifferenceNoBiasType = nullptr;  // D'
    Type* mIntermediateType = nullptr;      // I
    Type* fIntermediateNoBiasType = nullptr;  // I'
    Type* fIntermediate0Type = nullptr;     // I0
    Type* mActIntermediateCType = nullptr;  // Ic
    Type* fIntermediateRealType = nullptr;  // real I
    Type* fIntermediateNoBiasRealType = nullptr;  // real I'
    Type* fIntermediateCRealType = nullptr;       // real Ic
    Type* fInterDiffType = nullptr;         // E
    Type* fInterDiffNoBiasType = nullptr;   // E'
    Type* fMaxIndexType = nullptr;
    Type* fTableType = nullptr;  // alias of T for the checks' texts
    Expr* fBpIndicesExpr = nullptr;
    Expr* fFractionsExpr = nullptr;
    Expr* fTableExpr = nullptr;
    Expr* fDimSizesExpr = nullptr;
    Expr* fMaxIndexExpr = nullptr;
    Expr* fOutputExpr = nullptr;
    Var* fLoopVar = nullptr;
    // The forms of the first and of the inner interpolation steps.
    int32_t fLinterpHow = 0;
    int32_t fInterLinterpHow = 0;
    // The overflow modes of the final cast (F) and of the fraction products (P1, P2).
    int fFinalOverflow = OVERFLOW_MODE_WRAP;
    int fProductOverflow1 = OVERFLOW_MODE_WRAP;
    int fProductOverflow2 = OVERFLOW_MODE_WRAP;
    // Counts the names generated for locals.
    uint32_t fNameCounter = 0;
    // The scalar checks hoisted before the scalarisation loop, and the "tableStartIdx" local.
    Region* rScalarChecksR = nullptr;
    Var* fTableStartIdx = nullptr;
};

// The interpolation lowerer of the design-verification configuration: utility functions of
// six or more linearly interpolated dimensions must not be inlined.
class CGVQInterpndLower : public CGInterpndLower {
public:
    using CGInterpndLower::CGInterpndLower;
    ~CGVQInterpndLower() override;

    // Object flag 8 on the function for six or more dimensions with linear interpolation.
    void mMarkUtilFcn(Fcn* aFcn, uint32_t aDims) override;
};

}  // namespace CG
