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
// search to an index-search call.
//
// The steps are the seams of the prelookup work that fills them: mInitFromCallExpr reads the
// call and its algorithm internals into the fields below, mGenerateUtilFcnName names the
// function, mGenerateUtilFcn finds or builds it (the evenly spaced or the searching body) and
// mReplaceCallExpr replaces the call's statement. Until they are filled, mInitFromCallExpr
// returns false and the call stays as it is (the dispatcher's row is off).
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

    bool getIndexOnly() const { return indexOnly; }
    bool getUsePrevIndex() const { return usePrevIndex; }
    bool getInputCanBeOOR() const { return inputCanBeOOR; }
    bool getOutputAsBus() const { return outputAsBus; }

protected:
    fxpDataTypeProp fxpDtpU;
    fxpDataTypeProp fxpDtpBp;
    fxpDataTypeProp fxpDtpFraction;
    fxpDataTypeProp fxpDtpIndex;
    fxpDataTypeProp fxpDtpPrevIndex;
    fxpDataTypeProp fxpDtpSubtraction;
    Type* uType = nullptr;
    Type* bpType = nullptr;
    Type* indexType = nullptr;
    Type* fractionType = nullptr;
    Type* kfBusType = nullptr;
    Type* prevIndexType = nullptr;
    bool indexOnly = false;
    bool usePrevIndex = false;
    bool inputCanBeOOR = true;
    bool outputAsBus = false;
    // Variables of the utility function while it is built.
    Var* uAdjust = nullptr;
    Var* bpSpace = nullptr;
    Var* invSpc = nullptr;
};

}  // namespace CG
