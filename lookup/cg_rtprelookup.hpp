// The index-search lowerer (library 25) and the prelookup lowerer (library 14), with the entry
// sequences that the facade pass's dispatcher runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lookup/cg_lookup.hpp"

namespace CG {

class CallExpr;
class MultiOutputCallExpr;
class FcnBuilder;
class SymbolicSize;
class SeseStmt;

// Lowers an index-search call: index = the interval of the ascending breakpoints bp that holds
// u, found by a linear search, a binary search or a binary search that starts from the previous
// result. The call is replaced by an assignment of the index from a call of a shared utility
// function "[prefix]{lin|bin}search_<index><u>[<bp>][g][a][_prevIdx]" with inputs "u", "bp",
// "startIndex" and (unless a linear search checks its range in code) "maxIndex", and output
// "bpIndex".
//
// The call's twelve inputs: 0 u, 1 bp (pointer to a static matrix of unknown size), 2
// startIndex (uint32 reference), 3 searchMeth (uint32 constant, 1 linear, 2 binary), 4 an
// overflow mode (uint32 constant, unused), 5 the index target (reference), 6 maxIndex (a
// reference, or a uint32 constant for a fixed table), 7 usePrevIndex, 8 classicIndexing, 9
// hasPower2EvenSpacing (bool constants), 10 log2Evenspacing (uint32 constant), 11
// checkRangeInCode (bool constant: the caller ensures bp[0] <= u < bp[maxIndex]). u and the
// breakpoints reach the search as stored integers in their container types (or as double u
// with single breakpoints), as the prelookup functions pass them.
//
// The searches never read outside bp: the start index is clamped into the range a search
// walks (with classic indexing into the last interval), the previous-index search answers 0
// below the breakpoints and maxIndex at or above the last one and stops when its bounds meet,
// and a maximum index of 0 gives 0. A known maximum index of 0 with classic indexing is
// reported and the call left unchanged. The range-checked linear search alone has no bounds
// and no maximum index: its caller keeps bp[0] <= u < bp[maxIndex] and the start index in
// range, as the prelookup functions do.
class CGIndexSearchLower : public CGLookupLower {
public:
    using CGLookupLower::CGLookupLower;
    ~CGIndexSearchLower() override;

    // mInitFromCallExpr; the search method must not be the even one; mGenerateUtilFcnName;
    // mGenerateUtilFcn; mReplaceCallExpr. The first step that fails ends it.
    void lower();

    // The call being lowered (reported when it is not a CallExpr).
    CallExpr* indexSearchLowerFcnCallExpr() const;

    // Reads and checks the twelve inputs.
    bool mInitFromCallExpr();
    // The utility-function name, handed to setUtilityFcnName.
    bool mGenerateUtilFcnName();
    // Finds the function by name (one of the same signature) or builds it; sets mUtilityFcn.
    bool mGenerateUtilFcn();
    // Swaps the library call for "index = fcn(u, bp, startIndex[, maxIndex])".
    bool mReplaceCallExpr();

    // The search-specific inputs of the function ("startIndex", "maxIndex").
    virtual void mCreateIndexInputs(FcnBuilder& aBuilder);
    // Appends the search to the new function's graph.
    virtual void mGenerateSearchBody(Fcn* aFcn);
    // The number of call arguments and the arguments themselves (the dereferenced inputs).
    virtual uint32_t mNumSearchArgs();
    virtual std::vector<Expr*> mGetSearchArgs(uint32_t aNumInputs);

    Type* getUType() const { return uType; }
    Type* getBpType() const { return bpType; }
    Type* getIndexType() const { return indexType; }
    const fxpDataTypeProp& getFxpDtpU() const { return fFxpDtpU; }
    void setFxpDtpU(const fxpDataTypeProp& aProp) { fFxpDtpU = aProp; }
    uint32_t getSearchMeth() const { return searchMeth; }
    void setSearchMeth(uint32_t aMethod) { searchMeth = aMethod; }
    Expr* getStartIndexExpr() const { return startIndexExpr; }
    Expr* getMaxIndexExpr() const { return maxIndexExpr; }
    Var* getUVar() const { return uVar; }
    Var* getBpVar() const { return bpVar; }
    Var* getStartIndexVar() const { return startIndexVar; }
    Var* getMaxIndexVar() const { return maxIndexVar; }
    Var* getBpIndexVar() const { return bpIndexVar; }

protected:
    // The steps of lower(): mInitFromCallExpr and the check of the search method; then naming,
    // finding or building the function and replacing the call.
    bool readCall();
    void replaceCall();
    // u and the breakpoints have the same description: the search compares stored integers.
    bool uAndBpAlike() const;
    // Breakpoint i in the form the comparisons with u use.
    Expr* bpElementE(Expr* aIndex);
    // "bpIndex" = the found index cast to the index type.
    SeseStmt* assignIndexS(Var* aFound);
    // Clamps the local holding the start index into [0, maxIndex], and with aLastInterval
    // into the last interval (maxIndex - 1, 0 for a single breakpoint).
    void clampStartIndex(Var* aIndex, bool aLastInterval);
    // The input and output types of the function for this call.
    void utilityFcnSignature(std::vector<Type*>& aInputs, std::vector<Type*>& aOutputs);
    // What shapes the body beyond the name and the signature: "" here, the scan of the
    // design-verification variant, whose functions share the names of these.
    virtual std::string searchBodyOptions() const { return std::string(); }
    // The value of the maximum index when the call gives it as a constant.
    bool knownMaxIndex(uint32_t& aValue) const;

    Expr* uExpr = nullptr;
    Expr* bpExpr = nullptr;
    Expr* startIndexExpr = nullptr;
    Expr* indexExpr = nullptr;
    Expr* maxIndexExpr = nullptr;
    Type* uType = nullptr;
    Type* bpType = nullptr;
    Type* indexType = nullptr;
    fxpDataTypeProp fFxpDtpBp;
    fxpDataTypeProp fFxpDtpU;
    fxpDataTypeProp fFxpDtpIndex;
    uint32_t searchMeth = 0;
    bool usePrevIndex = false;
    bool classicIndexing = false;
    bool hasPower2EvenSpacing = false;
    bool checkRangeInCode = false;
    uint32_t log2Evenspacing = 0;
    // The utility function's parameters while it is built.
    Var* uVar = nullptr;
    Var* bpVar = nullptr;
    Var* startIndexVar = nullptr;
    Var* maxIndexVar = nullptr;
    Var* bpIndexVar = nullptr;

private:
    void generateLinearSearch();
    void generateBinarySearch();
    void generateBinarySearchWithPrevIndex();
};

// Lowers a prelookup call (a MultiOutputCallExpr of library 14): the index of the breakpoint
// interval that holds u and the fraction within it, from a shared utility function that
// either computes the index of evenly spaced breakpoints or checks the range and leaves the
// search to an index-search call, which the facade pass lowers next.
//
// mInitFromCallExpr reads the call and its algorithm internals, mGenerateUtilFcnName names the
// function "[prefix]plook[_<types>]_<search><options>[_<g><rounding><overflow>]",
// mGenerateUtilFcn finds or builds it and mReplaceCallExpr replaces the call's statement by
// "index = fcn(u, bp..., [maxIndex], [fraction], [prevIndex])".
//
// A function found by name serves the call only when its signature fits and it was built with
// the same output mode, which its name leaves out; otherwise the call gets a function of its own
// under the name with "_<n>" appended. u and the breakpoints must have equal biases (they are
// dropped); a power-of-two spacing needs fixed-point u and breakpoints and a log2 below 128 and
// below u's word length; only clip and linear extrapolation are built; an even search needs
// two or more breakpoints; linear extrapolation with a power-of-two spacing is refused (its
// formulas need the spacing the function does not receive). A refused call is reported and left
// unchanged. The nearest and use-above choices compare u with its breakpoints in one exact type;
// a fraction that rounds up to 1.0 saturates in its type.
class CGPrelookupLower : public CGLookupLower {
public:
    using CGLookupLower::CGLookupLower;
    ~CGPrelookupLower() override;

    // mInitFromCallExpr; mGenerateUtilFcnName; mGenerateUtilFcn; mReplaceCallExpr. The first
    // step that fails ends it.
    void lower();

    // The call being lowered (reported when it is not a MultiOutputCallExpr).
    MultiOutputCallExpr* preLookupLowerFcnCallExpr() const;

    bool mInitFromCallExpr();
    bool mGenerateUtilFcnName();
    bool mGenerateUtilFcn();
    bool mReplaceCallExpr();
    // The description comment that opens the utility function's body.
    std::string mDescriptionComment() const;

    bool getIndexOnly() const { return indexOnly; }
    bool getUsePrevIndex() const { return usePrevIndex; }
    bool getInputCanBeOOR() const { return inputCanBeOOR; }
    bool getOutputAsBus() const { return outputAsBus; }

protected:
    // The evenly spaced and the searching function (their bodies: the steps of each builder).
    void mGenerateEvenSpacingUtilFcn();
    void mGenerateSearchUtilFcn();

    // Steps of mInitFromCallExpr.
    bool readPrevIndexExpr(AlgorithmFcnInfo* aInfo, bool& aOk);
    bool checkOperandTypes();
    bool deriveTypes();
    // The utility function's parameter types, in order, and its output type.
    void utilityFcnSignature(std::vector<Type*>& aInputs, std::vector<Type*>& aOutputs) const;
    bool hasMaxIndexInput() const;
    bool hasSpacingInput() const;
    // The common frame: find by name or create and register the function with its parameters;
    // false when a fitting function was found (mUtilityFcn is set) or creation failed.
    bool createUtilityFcn(bool& aFound);
    void finishUtilityFcn(Fcn* aPrevious);

    // Body pieces shared by both functions.
    SeseStmt* lessThanBp0S(Var* aLessThanBp0, Expr* aBp0);
    // The constant of aType with the real-world value aValue (0 or 1), saturated.
    Expr* kE(Type* aType, double aValue);
    // The fraction written through "fraction".
    SeseStmt* fractionS(Expr* aValue);
    SeseStmt* bpIndexS(Expr* aValue);
    // "bpIndex" at or above the last breakpoint: maxIndex - 1 with classic indexing, else maxIndex.
    SeseStmt* aboveIndexS();
    Expr* clipFractionE(bool aAbove);
    bool uAndBpAlike() const;
    bool typesAreMatching() const;
    // A type in which u and the breakpoints next to it, and their differences, are exact.
    Type* exactBreakpointType();
    // u is at least as close to aRight as to aLeft (all in aT).
    Expr* nearestIsRightE(Expr* aLeft, Expr* aRight, Type* aT);
    bool nearestOrAbove() const { return interpMethod == LOOKUP_ABOVE_INTRP || interpMethod == LOOKUP_NEAREST_INTRP; }
    // What shapes the body beyond the name and the signature.
    std::string bodyOptions() const;

    // The call.
    Expr* u = nullptr;
    Expr* bp = nullptr;
    Expr* bpSpace = nullptr;
    Expr* index = nullptr;
    Expr* fraction = nullptr;
    Expr* busOutput = nullptr;
    Expr* prevIndex = nullptr;
    Expr* maxIndex = nullptr;
    SymbolicSize* maxIndexConst = nullptr;
    unsigned numCallInputs = 0;
    // The record's options.
    bool evenSpacingFormat = false;
    bool outputAsBus = false;
    bool usePrevIndex = false;
    bool preLookupBlock = false;
    uint32_t searchMeth = 0;
    uint32_t interpMethod = 0;
    int32_t rndMeth = 0;
    bool useMaxIndexValue = false;
    bool indexOnly = false;
    int32_t extrapMethod = 0;
    bool classicIndexing = false;
    bool hasPower2EvenSpacing = false;
    uint32_t log2Evenspacing = 0;
    bool outputMode = false;
    bool inputCanBeOOR = true;
    // The modes of the last step into the fraction type: fMathModes, saturating.
    MathModes fFractionModes;
    // Types and descriptions.
    fxpDataTypeProp fxpDtpU;
    fxpDataTypeProp fxpDtpBp;
    fxpDataTypeProp fxpDtpFraction;
    fxpDataTypeProp fxpDtpIndex;
    fxpDataTypeProp fxpDtpPrevIndex;
    fxpDataTypeProp fxpDtpSubtraction;
    fxpDataTypeProp fxpDtpSubtractionUnsigned;
    Type* uType = nullptr;
    Type* bpType = nullptr;
    Type* indexType = nullptr;
    Type* fractionType = nullptr;
    Type* kfBusType = nullptr;
    Type* prevIndexType = nullptr;
    Type* maxIndexType = nullptr;
    Type* subtractionType = nullptr;
    Type* spacingType = nullptr;
    Type* spacingContainerType = nullptr;
    // Variables of the utility function while it is built.
    Var* uVar = nullptr;
    Var* bp0Var = nullptr;
    Var* bpVar = nullptr;
    Var* bpSpaceVar = nullptr;
    Var* maxIndexVar = nullptr;
    Var* fractionVar = nullptr;
    Var* prevIndexVar = nullptr;
    Var* bpIndexVar = nullptr;
    Var* uAdjust = nullptr;
    Var* fbpIndex = nullptr;
    Var* invSpc = nullptr;
};

}  // namespace CG
