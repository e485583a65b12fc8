// The index-search lowerer: reading the call, the utility-function name, the function with
// its linear, binary or previous-index binary search, and the replacement of the call; and the
// frame of the prelookup lowerer.
#include "lookup/cg_rtprelookup.hpp"

#include "facade/checks.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/SourceLoc.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/Type.hpp"

namespace CG {

// ---- Index search ----

CGIndexSearchLower::~CGIndexSearchLower() = default;

void CGIndexSearchLower::lower()
{
    if (readCall()) {
        replaceCall();
    }
}

bool CGIndexSearchLower::readCall()
{
    if (!mInitFromCallExpr()) {
        return false;
    }
    ALG_CHECK_OR_RETURN(searchMeth != LOOKUP_EVEN_SEARCH, "searchMeth !=LOOKUP_EVEN_SEARCH", false);
    return true;
}

void CGIndexSearchLower::replaceCall()
{
    if (mGenerateUtilFcnName() && mGenerateUtilFcn()) {
        mReplaceCallExpr();
    }
}

CallExpr* CGIndexSearchLower::indexSearchLowerFcnCallExpr() const
{
    ALG_REQUIRE_TEXT(CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr()),
                     "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())");
    return CallExpr::cast(AlgorithmLoweringFacade::lowerFcnCallExpr());
}

bool CGIndexSearchLower::mInitFromCallExpr()
{
    CallExpr* indexSearchLowerFcnCallExpr = this->indexSearchLowerFcnCallExpr();
    if (indexSearchLowerFcnCallExpr == nullptr) {
        return false;
    }
    LibraryFcn* callee = LibraryFcn::cast(indexSearchLowerFcnCallExpr->calleeFcn());
    ALG_CHECK_OR_RETURN(callee != nullptr && callee->intrinsic() == AlgorithmIntrinsic::INDEXSEARCH,
                        "LibraryFcn::cast(indexSearchLowerFcnCallExpr->calleeFcn())->intrinsic()== "
                        "AlgorithmIntrinsic::INDEXSEARCH",
                        false);
    ALG_CHECK_OR_RETURN(indexSearchLowerFcnCallExpr->numInputs() == 12, "an index-search call has 12 inputs", false);
    auto in = [&](unsigned aIndex) { return indexSearchLowerFcnCallExpr->input(aIndex); };
    uExpr = in(0);
    bpExpr = in(1);
    startIndexExpr = in(2);
    indexExpr = in(5);
    maxIndexExpr = in(6);

    ALG_CHECK_OR_RETURN(isPointer(indexExpr->type()), "isPointer(indexExpr->type())", false);
    indexType = baseT(indexExpr->type());
    ALG_CHECK_OR_RETURN(isNumeric(indexType), "isNumeric(indexType)", false);
    bpType = bpExpr->type();
    ALG_CHECK_OR_RETURN(isPointer(bpType), "isPointer(bpType)", false);
    bpType = baseT(bpType);
    ALG_CHECK_OR_RETURN(isStaticUnknownSizeMatrix(bpType), "isStaticUnknownSizeMatrix(bpType)", false);
    bpType = baseT(bpType);
    ALG_CHECK_OR_RETURN(isNumeric(bpType), "isNumeric(bpType)", false);
    uType = uExpr->type();
    ALG_CHECK_OR_RETURN(isPointer(uType), "isPointer(uType)", false);
    uType = baseT(uType);
    ALG_CHECK_OR_RETURN(isNumeric(uType), "isNumeric(uType)", false);

    fFxpDtpBp = fxpDtProp(bpType);
    fFxpDtpU = fxpDtProp(uType);
    fFxpDtpIndex = fxpDtProp(indexType);

    ALG_CHECK_OR_RETURN(isPointer(startIndexExpr->type()) && baseT(startIndexExpr->type()) == uint32T(),
                        "baseT(startIndex->type()) == uint32T()", false);
    // The maximum index is read through its reference, or given as a constant.
    Type* maxIndexValueType = isPointer(maxIndexExpr->type()) ? baseT(maxIndexExpr->type()) : maxIndexExpr->type();
    ALG_CHECK_OR_RETURN(isNumeric(maxIndexValueType) && (isPointer(maxIndexExpr->type()) || ConstExpr::isa(maxIndexExpr)),
                        "the maximum index of an index search is a reference or a constant", false);

    Expr* searchMethExpr = in(3);
    Expr* overflowModeExpr = in(4);
    Expr* usePrevIndexExpr = in(7);
    Expr* classicIndexingExpr = in(8);
    Expr* hasPower2EvenSpacingExpr = in(9);
    Expr* log2EvenspacingExpr = in(10);
    Expr* checkRangeInCodeExpr = in(11);
    ALG_CHECK_OR_RETURN(ConstExpr::isa(searchMethExpr), "ConstExpr::isa(searchMethExpr)", false);
    ALG_CHECK_OR_RETURN(ConstExpr::isa(overflowModeExpr), "ConstExpr::isa(overflowModeExpr)", false);
    ALG_CHECK_OR_RETURN(ConstExpr::isa(usePrevIndexExpr), "ConstExpr::isa(usePrevIndexExpr)", false);
    ALG_CHECK_OR_RETURN(ConstExpr::isa(classicIndexingExpr), "ConstExpr::isa(classicIndexingExpr)", false);
    ALG_CHECK_OR_RETURN(ConstExpr::isa(checkRangeInCodeExpr), "ConstExpr::isa(checkRangeInCodeExpr)", false);
    ALG_CHECK_OR_RETURN(searchMethExpr->type()->equals(uint32T()), "searchMethConst->type()->equals(uint32T())", false);
    ALG_CHECK_OR_RETURN(overflowModeExpr->type()->equals(uint32T()), "overflowModeConst->type()->equals(uint32T())",
                        false);
    ALG_CHECK_OR_RETURN(usePrevIndexExpr->type()->equals(boolT()), "usePrevIndexConst->type()->equals(boolT())", false);
    ALG_CHECK_OR_RETURN(classicIndexingExpr->type()->equals(boolT()), "classicIndexingConst->type()->equals(boolT())",
                        false);
    ALG_CHECK_OR_RETURN(checkRangeInCodeExpr->type()->equals(boolT()),
                        "checkRangeInCodeConst->type()->equals(boolT())", false);
    ALG_CHECK_OR_RETURN(hasPower2EvenSpacingExpr->type()->equals(boolT()),
                        "hasPower2EvenSpacingConst->type()->equals(boolT())", false);
    ALG_CHECK_OR_RETURN(log2EvenspacingExpr->type()->equals(uint32T()), "log2EvenspacingConst->type()->equals(uint32T())",
                        false);

    searchMeth = uint32Value(searchMethExpr);
    usePrevIndex = boolValue(usePrevIndexExpr);
    classicIndexing = boolValue(classicIndexingExpr);
    hasPower2EvenSpacing = boolValue(hasPower2EvenSpacingExpr);
    log2Evenspacing = uint32Value(log2EvenspacingExpr);
    checkRangeInCode = boolValue(checkRangeInCodeExpr);
    if (hasPower2EvenSpacing) {
        ALG_CHECK_OR_RETURN(log2Evenspacing < fFxpDtpU.getUWordLength(), "log2Evenspacing < fFxpDtpU.getUWordLength()",
                            false);
    }
    fMathModes = MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false);
    if (checkRangeInCode) {
        classicIndexing = true;
    }
    // Classic indexing answers the last interval, which a single breakpoint does not have.
    uint32_t maxIndex = 0;
    ALG_CHECK_OR_RETURN(!classicIndexing || !knownMaxIndex(maxIndex) || maxIndex > 0,
                        "classic indexing needs two or more breakpoints", false);
    return true;
}

bool CGIndexSearchLower::knownMaxIndex(uint32_t& aValue) const
{
    if (!ConstExpr::isa(maxIndexExpr)) {
        return false;
    }
    aValue = uint32Value(maxIndexExpr);
    return true;
}

bool CGIndexSearchLower::uAndBpAlike() const
{
    return fFxpDtpU.getKind() == fFxpDtpBp.getKind() && fFxpDtpU.isEqualIgnoreMode(fFxpDtpBp);
}

namespace {

// The name of u or of the breakpoints when the two types do not match.
std::string unmatchedTypeName(const fxpDataTypeProp& aProp, const fxpDataTypeProp& aOther)
{
    return aProp.hasSameSlopeAdjustmentFactor(aOther) ? FixptConstructionFacade::typeName(aProp, true, true, true)
                                                      : cg_type_fixed_point_name_from_props(aProp);
}

}  // namespace

bool CGIndexSearchLower::mGenerateUtilFcnName()
{
    ALG_CHECK_OR_RETURN(!checkRangeInCode || classicIndexing, "!checkRangeInCode || classicIndexing", false);
    const char* method = searchMethodShortName(searchMeth);
    if (method == nullptr) {
        return false;
    }
    bool typesAreMatching = typesMatch(uType, bpType);
    std::string indexName = typeName(fFxpDtpIndex, true, true, true);
    std::string uName =
        typesAreMatching ? typeName(fFxpDtpU, true, false, true) : unmatchedTypeName(fFxpDtpU, fFxpDtpBp);
    std::string bpName = typesAreMatching ? "" : unmatchedTypeName(fFxpDtpBp, fFxpDtpU);
    bool linearWithBounds = searchMeth == LOOKUP_LINEAR_SEARCH && !checkRangeInCode;
    StringBuffer name;
    name.appendFormat("%s%ssearch_%s%s%s%s%s%s", prefix() ? prefix() : "", method, indexName.c_str(), uName.c_str(),
                      bpName.c_str(), linearWithBounds ? "g" : "", linearWithBounds && !classicIndexing ? "a" : "",
                      searchMeth == LOOKUP_BINARY_SEARCH && usePrevIndex ? "_prevIdx" : "");
    setUtilityFcnName(name.c_str());
    return true;
}

void CGIndexSearchLower::utilityFcnSignature(std::vector<Type*>& aInputs, std::vector<Type*>& aOutputs)
{
    // "u" holds u's stored integer in its container (double u for single breakpoints), so the
    // comparisons see u's own value whatever the breakpoints' type. "bp" is the caller's matrix
    // as it is: a matrix cannot be reinterpreted, its elements are, one by one.
    aInputs = {containerT(fFxpDtpU), staticUnknownMatrixT(bpType), uint32T()};
    for (uint32_t i = 3; i < mNumSearchArgs(); ++i) {
        aInputs.push_back(uint32T());
    }
    aOutputs = {containerT(fFxpDtpIndex)};
}

bool CGIndexSearchLower::mGenerateUtilFcn()
{
    const char* name = getUtilityFcnName();
    ALG_CHECK_OR_RETURN(name != nullptr, "the index search has a utility-function name", false);
    std::vector<Type*> inputs;
    std::vector<Type*> outputs;
    utilityFcnSignature(inputs, outputs);
    std::string options = searchBodyOptions();
    std::string freeName;
    Fcn* found = findFittingFcn(
        name, [&](Fcn* aFound) { return hasSignature(aFound, inputs, outputs) && hasBodyOptions(aFound, options); },
        freeName);
    if (found != nullptr) {
        setUtilityFcn(found);
        return true;
    }
    const char* fcnName = cg_string_create(utilityScope()->ctx(), freeName.c_str());
    FcnBuilder builder(utilityScope(), fcnName, pool(), 0, false, 1);
    builder.addInput("u", inputs[0]);
    builder.addInput("bp", inputs[1]);
    mCreateIndexInputs(builder);
    builder.addOutput("bpIndex", outputs[0]);
    Fcn* fcn = builder.create();
    ALG_CHECK_OR_RETURN(fcn != nullptr, "indexSearchFcn != 0", false);
    if (!options.empty()) {
        fcn->setBodyOptions(context()->intern(options));
    }
    insertFcn(fcnName, fcn);
    uVar = fcn->inputVar(0);
    bpVar = fcn->inputVar(1);
    startIndexVar = fcn->inputVar(2);
    maxIndexVar = fcn->numInputs() > 3 ? fcn->inputVar(3) : nullptr;
    bpIndexVar = fcn->outputVar(0);
    Fcn* previous = setCurrentConstructionFcn(fcn);
    mGenerateSearchBody(fcn);
    setCurrentConstructionFcn(previous);
    setUtilityFcn(fcn);
    return true;
}

bool CGIndexSearchLower::mReplaceCallExpr()
{
    Fcn* indexSearchFcn = getUtilityFcn();
    ALG_CHECK_OR_RETURN(indexSearchFcn != 0, "indexSearchFcn != 0", false);
    // The replacement carries the call's source location.
    SourceLocPropagator located(context(), indexSearchLowerFcnCallExpr());
    std::vector<Expr*> args = mGetSearchArgs(mNumSearchArgs());
    if (args.empty()) {
        return false;
    }
    // The arguments hold the parameters' stored integers.
    for (unsigned i = 0; i < args.size(); ++i) {
        if (!MatrixType::isa(args[i]->type())) {
            args[i] = sameBitsAs(args[i], indexSearchFcn->inputType(i));
        }
    }
    Expr* call = callE(indexSearchFcn, args);
    Expr* target = indexExpr->clone();
    Expr* assignment = assignE(target, sameBitsAs(call, baseT(target->type())));
    Expr::swap(indexSearchLowerFcnCallExpr(), assignment);
    return true;
}

// ---- The searches (virtual: the design-verification variant replaces them) ----

void CGIndexSearchLower::mCreateIndexInputs(FcnBuilder& aBuilder)
{
    switch (searchMeth) {
    case LOOKUP_LINEAR_SEARCH:
        aBuilder.addInput("startIndex", uint32T());
        if (!checkRangeInCode) {
            aBuilder.addInput("maxIndex", uint32T());
        }
        break;
    case LOOKUP_BINARY_SEARCH:
        aBuilder.addInput("startIndex", uint32T());
        aBuilder.addInput("maxIndex", uint32T());
        break;
    default:
        client_assertion_failed(__FILE__, __LINE__, "0");
        break;
    }
}

uint32_t CGIndexSearchLower::mNumSearchArgs()
{
    switch (searchMeth) {
    case LOOKUP_LINEAR_SEARCH:
        return checkRangeInCode ? 3 : 4;
    case LOOKUP_BINARY_SEARCH:
        return 4;
    default:
        client_assertion_failed(__FILE__, __LINE__, "0");
        return 0;
    }
}

std::vector<Expr*> CGIndexSearchLower::mGetSearchArgs(uint32_t aNumInputs)
{
    ALG_CHECK_OR_RETURN(searchMeth == LOOKUP_BINARY_SEARCH || searchMeth == LOOKUP_LINEAR_SEARCH,
                        "searchMeth == LOOKUP_BINARY_SEARCH || searchMeth == LOOKUP_LINEAR_SEARCH", {});
    std::vector<Expr*> args = {derefE(uExpr->clone()), derefE(bpExpr->clone()), derefE(startIndexExpr->clone())};
    if (searchMeth == LOOKUP_BINARY_SEARCH || !checkRangeInCode) {
        args.push_back(isPointer(maxIndexExpr->type()) ? derefE(maxIndexExpr->clone()) : maxIndexExpr->clone());
    }
    uint32_t numInputs = aNumInputs;
    uint32_t inputIdx = static_cast<uint32_t>(args.size());
    ALG_CHECK_OR_RETURN(numInputs == inputIdx, "numInputs == inputIdx", {});
    return args;
}

void CGIndexSearchLower::mGenerateSearchBody(Fcn* /*aFcn*/)
{
    switch (searchMeth) {
    case LOOKUP_LINEAR_SEARCH:
        generateLinearSearch();
        break;
    case LOOKUP_BINARY_SEARCH:
        if (usePrevIndex) {
            generateBinarySearchWithPrevIndex();
        } else {
            generateBinarySearch();
        }
        break;
    default:
        client_assertion_failed(__FILE__, __LINE__, "0");
        break;
    }
}

Expr* CGIndexSearchLower::bpElementE(Expr* aIndex)
{
    Expr* element = varElementE(bpVar, aIndex);
    if (uAndBpAlike()) {
        return sameBitsAs(element, containerT(fFxpDtpU));
    }
    // The breakpoint's value in u's type, held as u's stored integer.
    Expr* value = castE(sameBitsAs(element, bpType), uType, &fMathModes);
    return sameBitsAs(value, containerT(fFxpDtpU));
}

SeseStmt* CGIndexSearchLower::assignIndexS(Var* aFound)
{
    Expr* index = castE(derefE(aFound), indexType, &fMathModes);
    return assignS(bpIndexVar, sameBitsAs(index, bpIndexVar->type()));
}

void CGIndexSearchLower::clampStartIndex(Var* aIndex, bool aLastInterval)
{
    // bpIdx > maxIndex: bpIdx = maxIndex.
    Region* clamp = ifR(greaterThanE(derefE(aIndex), derefE(maxIndexVar)),
                        basicBlockR(assignS(aIndex, derefE(maxIndexVar))));
    insertRegionAtEnd(clamp);
    if (aLastInterval) {
        // bpIdx == maxIndex > 0: bpIdx = maxIndex - 1.
        Expr* atLast = logicalAndE(equalE(derefE(aIndex), derefE(maxIndexVar)), greaterThanE(derefE(aIndex), uint32E(0)));
        insertRegionAtEnd(ifR(atLast, basicBlockR(assignS(
                                          aIndex, minusE(derefE(maxIndexVar), uint32E(1), uint32T(), &fMathModes)))));
    }
}

void CGIndexSearchLower::generateLinearSearch()
{
    insertRegionAtEnd(basicBlockR(commentS("Linear Search")));
    Var* bpIdx = localV(uint32T(), "bpIdx");
    insertRegionAtEnd(basicBlockR(assignS(bpIdx, derefE(startIndexVar))));
    Expr* u = derefE(uVar);
    auto plusOne = [&]() { return addE(derefE(bpIdx), uint32E(1), uint32T(), &fMathModes); };
    if (checkRangeInCode) {
        // The caller keeps bp[0] <= u < bp[maxIndex]: the loops need no bounds, and the start
        // is clamped only when the maximum index is passed.
        insertRegionAtEnd(whileR(lessThanE(u, bpElementE(derefE(bpIdx))),
                                 basicBlockR(assignS(bpIdx, minusE(derefE(bpIdx), uint32E(1), uint32T(), &fMathModes)))));
        insertRegionAtEnd(whileR(greaterThanEqualE(derefE(uVar), bpElementE(plusOne())),
                                 basicBlockR(assignS(bpIdx, plusOne()))));
    } else {
        clampStartIndex(bpIdx, classicIndexing);
        Expr* down = logicalAndE(lessThanE(u, bpElementE(derefE(bpIdx))), greaterThanE(derefE(bpIdx), uint32E(0)));
        insertRegionAtEnd(whileR(down, basicBlockR(assignS(bpIdx, minusE(derefE(bpIdx), uint32E(1), uint32T(),
                                                                           &fMathModes)))));
        // The bound is maxIndex - 1 with classic indexing, else maxIndex; the classic bound is
        // tested as bpIdx + 1 < maxIndex, which holds for a single breakpoint too.
        Type* maxIndexType = maxIndexVar->type();
        Expr* below = classicIndexing
                          ? lessThanE(castE(plusOne(), maxIndexType, &fMathModes), derefE(maxIndexVar))
                          : lessThanE(castE(derefE(bpIdx), maxIndexType, &fMathModes), derefE(maxIndexVar));
        Expr* up = logicalAndE(below, greaterThanEqualE(derefE(uVar), bpElementE(plusOne())));
        insertRegionAtEnd(whileR(up, basicBlockR(assignS(bpIdx, plusOne()))));
    }
    insertRegionAtEnd(basicBlockR(assignIndexS(bpIdx)));
}

void CGIndexSearchLower::generateBinarySearch()
{
    ALG_CHECK_OR_RETURN(!usePrevIndex, "!usePrevIndex", );
    insertRegionAtEnd(basicBlockR(commentS("Binary Search")));
    Var* iRght = localV(uint32T(), "iRght");
    Var* iLeft = localV(uint32T(), "iLeft");
    Var* bpIdx = localV(uint32T(), "bpIdx");
    insertRegionAtEnd(basicBlockR({assignS(bpIdx, castE(derefE(startIndexVar), uint32T(), &fMathModes)),
                                   assignS(iLeft, uint32E(0)), assignS(iRght, derefE(maxIndexVar))}));
    // The search answers intervals: a start at the last breakpoint would be kept as the answer
    // for u at or above it.
    clampStartIndex(bpIdx, true);
    Expr* wide = greaterThanE(minusE(derefE(iRght), derefE(iLeft), uint32T(), &fMathModes), uint32E(1));
    Region* step = ifR(lessThanE(derefE(uVar), bpElementE(castE(derefE(bpIdx), uint32T(), &fMathModes))),
                       basicBlockR(assignS(iRght, derefE(bpIdx))), basicBlockR(assignS(iLeft, derefE(bpIdx))));
    step->append(assignS(bpIdx, shiftRightArithE(addE(derefE(iRght), derefE(iLeft), uint32T(), &fMathModes),
                                                 uint32E(1), uint32T())));
    insertRegionAtEnd(whileR(wide, step));
    insertRegionAtEnd(basicBlockR({assignS(bpIdx, derefE(iLeft)), assignIndexS(iLeft)}));
}

void CGIndexSearchLower::generateBinarySearchWithPrevIndex()
{
    ALG_CHECK_OR_RETURN(usePrevIndex, "usePrevIndex", );
    insertRegionAtEnd(basicBlockR(commentS("Binary Search using Previous Index")));
    Var* iRght = localV(uint32T(), "iRght");
    Var* iLeft = localV(uint32T(), "iLeft");
    Var* bpIdx = localV(uint32T(), "bpIdx");
    Var* found = localV(uint32T(), "found");
    insertRegionAtEnd(basicBlockR({assignS(bpIdx, castE(derefE(startIndexVar), uint32T(), &fMathModes)),
                                   assignS(iLeft, uint32E(0)), assignS(iRght, derefE(maxIndexVar)),
                                   assignS(found, uint32E(0))}));
    clampStartIndex(bpIdx, false);
    auto halve = [&]() {
        return assignS(bpIdx, shiftRightArithE(addE(derefE(iRght), derefE(iLeft), uint32T(), &fMathModes), uint32E(1),
                                               uint32T()));
    };
    // Below bp[bpIdx]: search left of it (not left of 0). In the interval, or at the right
    // bound: found. Otherwise search right of it. The bounds only close in, so the loop ends
    // also for an input outside the breakpoints.
    Expr* goLeft = logicalAndE(lessThanE(derefE(uVar), bpElementE(castE(derefE(bpIdx), uint32T(), &fMathModes))),
                               greaterThanE(derefE(bpIdx), uint32E(0)));
    Expr* inInterval = logicalOrE(greaterThanEqualE(derefE(bpIdx), derefE(iRght)),
                                  lessThanE(derefE(uVar), bpElementE(addE(derefE(bpIdx), uint32E(1), uint32T(),
                                                                          &fMathModes))));
    Region* left = basicBlockR(
        {assignS(iRght, minusE(derefE(bpIdx), uint32E(1), uint32T(), &fMathModes)), halve()});
    Region* right = basicBlockR(
        {assignS(iLeft, addE(derefE(bpIdx), uint32E(1), uint32T(), &fMathModes)), halve()});
    Region* step = ifR(goLeft, inInterval, left, basicBlockR(assignS(found, uint32E(1))), right);
    Expr* searching = logicalAndE(equalE(derefE(found), uint32E(0)), lessThanEqualE(derefE(iLeft), derefE(iRght)));
    insertRegionAtEnd(whileR(searching, step));
    insertRegionAtEnd(basicBlockR(assignIndexS(bpIdx)));
}

// ---- Prelookup ----

CGPrelookupLower::~CGPrelookupLower() = default;

void CGPrelookupLower::lower()
{
    if (mInitFromCallExpr() && mGenerateUtilFcnName() && mGenerateUtilFcn()) {
        mReplaceCallExpr();
    }
}

MultiOutputCallExpr* CGPrelookupLower::preLookupLowerFcnCallExpr() const
{
    ALG_REQUIRE_TEXT(MultiOutputCallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr()),
                     "MultiOutputCallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())");
    return MultiOutputCallExpr::cast(AlgorithmLoweringFacade::lowerFcnCallExpr());
}

// The prelookup steps are filled by the prelookup work; until then the call is not read.
bool CGPrelookupLower::mInitFromCallExpr() { return false; }
bool CGPrelookupLower::mGenerateUtilFcnName() { return false; }
bool CGPrelookupLower::mGenerateUtilFcn() { return false; }
bool CGPrelookupLower::mReplaceCallExpr() { return false; }

}  // namespace CG
