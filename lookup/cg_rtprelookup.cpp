// The index-search lowerer: reading the call, the utility-function name, the function with
// its linear, binary or previous-index binary search, and the replacement of the call; and the
// prelookup lowerer with its evenly spaced and searching utility functions.
#include "lookup/cg_rtprelookup.hpp"

#include "facade/checks.hpp"
#include "fxp/fxpRelopRules.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/SymbolicSize.hpp"
#include "qxir/Tags.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/SourceLoc.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/Type.hpp"

#include <algorithm>
#include <cmath>

namespace CG {

// ---- Index search ----

CGIndexSearchLower::~CGIndexSearchLower() = default;

// Works in two phases: readCall takes the operands and options from the call and checks them, and
// replaceCall builds the function and rewrites the call. The call is rewritten last, so a failed
// check in either phase leaves it as it stands.
void CGIndexSearchLower::lower()
{
    if (readCall()) {
        replaceCall();
    }
}

// Refuses an even search after the call has been read, because nothing further on can build one:
// the switches over searchMeth know a linear and a binary search and raise an assertion for the
// rest. Evenly spaced breakpoints are handled by CGPrelookupLower, which computes the index by
// arithmetic and issues no index-search call for them.
bool CGIndexSearchLower::readCall()
{
    if (!mInitFromCallExpr()) {
        return false;
    }
    ALG_CHECK_OR_RETURN(searchMeth != LOOKUP_EVEN_SEARCH, "searchMeth !=LOOKUP_EVEN_SEARCH", false);
    return true;
}

// The order is fixed by what each step leaves for the next: the name is stored with
// setUtilityFcnName, the function is looked up or built under that name, and the call is replaced
// by one to the stored function. The && chain stops at the first step that fails.
void CGIndexSearchLower::replaceCall()
{
    if (mGenerateUtilFcnName() && mGenerateUtilFcn()) {
        mReplaceCallExpr();
    }
}

// Narrows the facade's call to a plain CallExpr. The index search has one answer and stores it
// through a pointer input, so it is not a multi-output call as the prelookup is.
CallExpr* CGIndexSearchLower::indexSearchLowerFcnCallExpr() const
{
    ALG_REQUIRE_TEXT(CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr()),
                     "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())");
    return CallExpr::cast(AlgorithmLoweringFacade::lowerFcnCallExpr());
}

// Fills the members that the later steps work from. The twelve inputs are found by position, and
// mGenerateSearchUtilFcn below builds the same list: u, breakpoints, start index, search method,
// overflow mode, index, maximum index, previous-index flag, classic-indexing flag, power-of-two
// flag, its log2, and the range flag. A change of the order on one side must be made on the other
// as well.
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

    // The index is an input but carries the answer: it has to be a pointer because the replacement
    // assigns the result through it.
    ALG_CHECK_OR_RETURN(isPointer(indexExpr->type()), "isPointer(indexExpr->type())", false);
    indexType = baseT(indexExpr->type());
    ALG_CHECK_OR_RETURN(isNumeric(indexType), "isNumeric(indexType)", false);
    // bpType is peeled in two steps, from the pointer to the matrix of unknown size and from the
    // matrix to its element. After this line sequence it names the element type, which is what the
    // signature, the function name and the comparisons need.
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
    // A constant maximum index is passed on by value and a pointer is read through, as
    // mGetSearchArgs does. Another non-pointer expression is refused, because knownMaxIndex and
    // mGetSearchArgs tell just these two forms apart.
    ALG_CHECK_OR_RETURN(isNumeric(maxIndexValueType) && (isPointer(maxIndexExpr->type()) || ConstExpr::isa(maxIndexExpr)),
                        "the maximum index of an index search is a reference or a constant", false);

    Expr* searchMethExpr = in(3);
    Expr* overflowModeExpr = in(4);
    Expr* usePrevIndexExpr = in(7);
    Expr* classicIndexingExpr = in(8);
    Expr* hasPower2EvenSpacingExpr = in(9);
    Expr* log2EvenspacingExpr = in(10);
    Expr* checkRangeInCodeExpr = in(11);
    // These settings choose which code is generated, so their values must be known now and not
    // when the generated program runs. The type checks that follow let uint32Value and boolValue
    // read them in the expected form.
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
    // The log2 of the spacing is a shift distance within u's stored integer, so it has to be below
    // u's word length: for a 16-bit u the largest accepted value is 15.
    if (hasPower2EvenSpacing) {
        ALG_CHECK_OR_RETURN(log2Evenspacing < fFxpDtpU.getUWordLength(), "log2Evenspacing < fFxpDtpU.getUWordLength()",
                            false);
    }
    // Index arithmetic and casts in the search bodies wrap and round down. Both are cheap forms,
    // and the loops are written so that an index is not stepped below 0 or past its bound before
    // it is used.
    fMathModes = MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false);
    // When the caller has already excluded u at or above the last breakpoint, the answer is at
    // most maxIndex - 1, which is just what classic indexing gives. Setting the flag here keeps
    // the rule that mGenerateUtilFcnName checks first, and gives both settings of the caller one
    // function name.
    if (checkRangeInCode) {
        classicIndexing = true;
    }
    // Classic indexing answers the last interval, which a single breakpoint does not have.
    uint32_t maxIndex = 0;
    // The order of the operands matters: knownMaxIndex fills maxIndex, and the comparison after it
    // reads that value. A maximum index known only at run time passes, since there is nothing to
    // compare yet; clampStartIndex covers a run-time 0 by testing for it before it subtracts 1.
    ALG_CHECK_OR_RETURN(!classicIndexing || !knownMaxIndex(maxIndex) || maxIndex > 0,
                        "classic indexing needs two or more breakpoints", false);
    return true;
}

// Leaves aValue untouched when the maximum index is not a constant, so the caller must look at the
// return value before using it.
bool CGIndexSearchLower::knownMaxIndex(uint32_t& aValue) const
{
    if (!ConstExpr::isa(maxIndexExpr)) {
        return false;
    }
    aValue = uint32Value(maxIndexExpr);
    return true;
}

// True when u and a breakpoint have the same kind and the same numeric properties, so their stored
// integers mean the same value. bpElementE relies on it to compare without a conversion.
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

// Puts into the name what changes the signature or the body: the method, the index type, u's type,
// the breakpoint type where it differs, and the variant marks. Two calls with the same name can
// then share a function, which findFittingFcn looks for. A new option that alters the body needs a
// mark here or an entry in the body options.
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
    // The bounds marks belong to the linear search alone. Its loops differ with the range flag and
    // with classic indexing, while the two binary bodies read neither flag, so a mark for them
    // would only split equal functions. An example: linear with bounds and without classic
    // indexing ends in "ga", with classic indexing in "g".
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
    // The first three parameters are common to both searches; whatever mNumSearchArgs counts
    // beyond them is a uint32 such as the maximum index. The count must agree with the parameters
    // that mCreateIndexInputs adds, because the builder takes the signature and the names from
    // these two places.
    for (uint32_t i = 3; i < mNumSearchArgs(); ++i) {
        aInputs.push_back(uint32T());
    }
    aOutputs = {containerT(fFxpDtpIndex)};
}

// Reuses a function that fits the name, signature and body options, and otherwise builds one under
// the free name that findFittingFcn hands back. Either way setUtilityFcn records the result for
// mReplaceCallExpr. In the reuse case the parameter variables are not set, and no body is
// generated that would need them.
bool CGIndexSearchLower::mGenerateUtilFcn()
{
    const char* name = getUtilityFcnName();
    ALG_CHECK_OR_RETURN(name != nullptr, "the index search has a utility-function name", false);
    std::vector<Type*> inputs;
    std::vector<Type*> outputs;
    utilityFcnSignature(inputs, outputs);
    std::string options = searchBodyOptions();
    const char* freeName = nullptr;
    Fcn* found = findFittingFcn(name, inputs, outputs, options, freeName);
    if (found != nullptr) {
        setUtilityFcn(found);
        return true;
    }
    FcnBuilder builder(utilityScope(), freeName, pool(), 0, false, 1);
    builder.addInput("u", inputs[0]);
    builder.addInput("bp", inputs[1]);
    mCreateIndexInputs(builder);
    builder.addOutput("bpIndex", outputs[0]);
    Fcn* fcn = builder.create();
    ALG_CHECK_OR_RETURN(fcn != nullptr, "indexSearchFcn != 0", false);
    if (!options.empty()) {
        fcn->setBodyOptions(context()->intern(options));
    }
    insertFcn(freeName, fcn);
    // The body generators refer to the parameters through these members, so they must be bound
    // before mGenerateSearchBody runs. The positions follow the order in which the builder
    // received the inputs.
    uVar = fcn->inputVar(0);
    bpVar = fcn->inputVar(1);
    startIndexVar = fcn->inputVar(2);
    // The maximum index is absent for a linear search whose caller has checked the range. The
    // member is then null, and generateLinearSearch takes the branch that does not touch it.
    maxIndexVar = fcn->numInputs() > 3 ? fcn->inputVar(3) : nullptr;
    bpIndexVar = fcn->outputVar(0);
    // insertRegionAtEnd adds to the function under construction, so the new function is made
    // current while its body is generated. The previous one is put back afterwards, or later
    // insertions would land in the search function.
    Fcn* previous = setCurrentConstructionFcn(fcn);
    mGenerateSearchBody(fcn);
    setCurrentConstructionFcn(previous);
    setUtilityFcn(fcn);
    return true;
}

// Builds the call to the utility function and puts an assignment of its result where the
// index-search call stood. The operands are cloned, since the originals still belong to the old
// call, which leaves the tree with the swap.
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
        // The breakpoint matrix is passed as it is, while each scalar is reinterpreted as the
        // parameter's type with its bits unchanged. A converting cast here would change the
        // number, for example a fixed-point 2.5 stored as 10 would arrive as 2 and not as 10.
        if (!MatrixType::isa(args[i]->type())) {
            args[i] = sameBitsAs(args[i], indexSearchFcn->inputType(i));
        }
    }
    Expr* call = callE(indexSearchFcn, args);
    Expr* target = indexExpr->clone();
    // The function returns the index's stored integer in a container type, so the result is
    // reinterpreted as the type of the caller's index variable before it is stored.
    Expr* assignment = assignE(target, sameBitsAs(call, baseT(target->type())));
    Expr::swap(indexSearchLowerFcnCallExpr(), assignment);
    return true;
}

// ---- The searches (virtual: the design-verification variant replaces them) ----

void CGIndexSearchLower::mCreateIndexInputs(FcnBuilder& aBuilder)
{
    // The parameters added here after u and bp must match mNumSearchArgs in number and
    // mGetSearchArgs in order. A linear search gets the maximum index just when it has to test
    // bounds itself; a binary search needs it in each case as its first right bound.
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

// Counts u, the breakpoints and the start index, plus the maximum index where the search takes
// one: 3 for a linear search with the range already checked, 4 otherwise.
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

// Reads the operands in parameter order: u, breakpoints, start index, then the maximum index if
// the search has that parameter. An empty list means failure, which mReplaceCallExpr tests for.
// The count from mNumSearchArgs is compared at the end so that the two rules for the fourth
// argument cannot drift apart unnoticed.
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

// Dispatches on the method alone for a linear search, which steps from the start index in either
// case and so gains nothing from a special form for a previous index. A binary search has a
// separate body for it, because the plain one uses the start index just for its first probe.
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

// Yields bp[aIndex] in the form in which u is held, so that the searches can compare two values of
// one type. When the types are alike a reinterpretation is enough; otherwise the breakpoint is
// converted to u's type first, rounding down.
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

// The searches count in uint32 locals. The result is converted to the index's numeric type first
// and then reinterpreted as the container of the output, so the stored integer returned is the one
// the caller's index type expects.
SeseStmt* CGIndexSearchLower::assignIndexS(Var* aFound)
{
    Expr* index = castE(derefE(aFound), indexType, &fMathModes);
    return assignS(bpIndexVar, sameBitsAs(index, bpIndexVar->type()));
}

// Brings a start index that is out of date or too large back into the breakpoints before the first
// read of bp. With maxIndex 4, a start of 9 becomes 4, and with aLastInterval it then becomes 3,
// the left end of the last interval. With maxIndex 0 the second step is skipped, so the
// subtraction does not wrap.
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

// Walks from the start index down while u lies below the breakpoint, then up while u has reached
// the next one. With breakpoints 0, 10, 20, 30, 40 and u = 25, a start of 4 is clamped to 3 under
// classic indexing, steps down to 2, and the upward loop stops at once as 25 < 30. A start of 0
// steps up to 2.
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
        // Runs after the downward loop, so at most one of the two loops moves the index. It ends
        // without a bound because u lies below the last breakpoint: at the latest, index maxIndex
        // - 1 sees bp[maxIndex] above u.
        insertRegionAtEnd(whileR(greaterThanEqualE(derefE(uVar), bpElementE(plusOne())),
                                 basicBlockR(assignS(bpIdx, plusOne()))));
    } else {
        clampStartIndex(bpIdx, classicIndexing);
        // The second condition ends the walk at index 0 for a u below the first breakpoint.
        // Without it the index would be decremented past 0 and wrap to the largest uint32.
        Expr* down = logicalAndE(lessThanE(u, bpElementE(derefE(bpIdx))), greaterThanE(derefE(bpIdx), uint32E(0)));
        insertRegionAtEnd(whileR(down, basicBlockR(assignS(bpIdx, minusE(derefE(bpIdx), uint32E(1), uint32T(),
                                                                           &fMathModes)))));
        // The bound is maxIndex - 1 with classic indexing, else maxIndex; the classic bound is
        // tested as bpIdx + 1 < maxIndex, which holds for a single breakpoint too.
        Type* maxIndexType = maxIndexVar->type();
        Expr* below = classicIndexing
                          ? lessThanE(castE(plusOne(), maxIndexType, &fMathModes), derefE(maxIndexVar))
                          : lessThanE(castE(derefE(bpIdx), maxIndexType, &fMathModes), derefE(maxIndexVar));
        // The bound stands first so that bp[bpIdx + 1] is read just when that element exists. With
        // maxIndex 4 and no classic indexing the last upward test is made at index 3 and reads
        // bp[4]; at index 4 the bound is already false.
        Expr* up = logicalAndE(below, greaterThanEqualE(derefE(uVar), bpElementE(plusOne())));
        insertRegionAtEnd(whileR(up, basicBlockR(assignS(bpIdx, plusOne()))));
    }
    insertRegionAtEnd(basicBlockR(assignIndexS(bpIdx)));
}

// Halves the range between iLeft and iRght until they are neighbours; iLeft is the answer. With
// breakpoints 0, 10, 20, 30, 40, maxIndex 4, start 2 and u = 25: 25 is not below 20, so iLeft = 2
// and the probe moves to 3; 25 < 30 gives iRght = 3, the bounds are neighbours, and the result is
// 2.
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
    // The loop runs while the bounds are more than one apart. With a maximum index of 0 or 1 it
    // does not run at all and the answer is 0. For u at or above the last breakpoint iLeft climbs
    // to maxIndex - 1, so this search does not answer maxIndex itself.
    Expr* wide = greaterThanE(minusE(derefE(iRght), derefE(iLeft), uint32T(), &fMathModes), uint32E(1));
    Region* step = ifR(lessThanE(derefE(uVar), bpElementE(castE(derefE(bpIdx), uint32T(), &fMathModes))),
                       basicBlockR(assignS(iRght, derefE(bpIdx))), basicBlockR(assignS(iLeft, derefE(bpIdx))));
    // Appended after the branch, so the new midpoint is taken from the bound that has just moved.
    // A midpoint computed before the branch would probe the same element again.
    step->append(assignS(bpIdx, shiftRightArithE(addE(derefE(iRght), derefE(iLeft), uint32T(), &fMathModes),
                                                 uint32E(1), uint32T())));
    insertRegionAtEnd(whileR(wide, step));
    // The answer is taken from iLeft, not from the last probe: when the loop ends the probe may
    // not have been compared, and with a start that never entered the loop it need not lie in the
    // interval found.
    insertRegionAtEnd(basicBlockR({assignS(bpIdx, derefE(iLeft)), assignIndexS(iLeft)}));
}

// Tests the start interval first, so a u that has stayed in its interval is found in one step.
// With breakpoints 0, 10, 20, 30, 40, u = 25 and start 0: 25 is not below 0, nor below 10, so
// iLeft = 1 and the probe is (4 + 1) >> 1 = 2; 20 <= 25 < 30 ends the search with 2.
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
    // Here the start may stay at the last breakpoint, unlike in generateBinarySearch: this search
    // can answer maxIndex, for u at or above the last breakpoint. The prelookup keeps such a u out
    // by testing it against the last breakpoint first.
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
    // The bound is tested before the value. A probe at iRght needs no further comparison, because
    // the right bound is either maxIndex or was set to one less than a breakpoint above u. The
    // order also keeps bp[bpIdx + 1] from being read when bpIdx is the last breakpoint.
    Expr* inInterval = logicalOrE(greaterThanEqualE(derefE(bpIdx), derefE(iRght)),
                                  lessThanE(derefE(uVar), bpElementE(addE(derefE(bpIdx), uint32E(1), uint32T(),
                                                                          &fMathModes))));
    Region* left = basicBlockR(
        {assignS(iRght, minusE(derefE(bpIdx), uint32E(1), uint32T(), &fMathModes)), halve()});
    Region* right = basicBlockR(
        {assignS(iLeft, addE(derefE(bpIdx), uint32E(1), uint32T(), &fMathModes)), halve()});
    Region* step = ifR(goLeft, inInterval, left, basicBlockR(assignS(found, uint32E(1))), right);
    // The found flag ends the loop when the interval is hit; the comparison of the bounds ends it
    // when they have crossed. The answer is then in bpIdx, not in iLeft as in the plain binary
    // search.
    Expr* searching = logicalAndE(equalE(derefE(found), uint32E(0)), lessThanEqualE(derefE(iLeft), derefE(iRght)));
    insertRegionAtEnd(whileR(searching, step));
    insertRegionAtEnd(basicBlockR(assignIndexS(bpIdx)));
}

// ---- Prelookup ----

CGPrelookupLower::~CGPrelookupLower() = default;

// The same chain as for the index search: operands, name, function, replacement. Each step reads
// members that the one before it has set, and the call stays in place unless all of them succeed.
void CGPrelookupLower::lower()
{
    if (mInitFromCallExpr() && mGenerateUtilFcnName() && mGenerateUtilFcn()) {
        mReplaceCallExpr();
    }
}

// The prelookup delivers an index and a fraction, so its call has to be a multi-output call,
// unlike that of the index search.
MultiOutputCallExpr* CGPrelookupLower::preLookupLowerFcnCallExpr() const
{
    ALG_REQUIRE_TEXT(MultiOutputCallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr()),
                     "MultiOutputCallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())");
    return MultiOutputCallExpr::cast(AlgorithmLoweringFacade::lowerFcnCallExpr());
}

namespace {

// Reads the internals of a record by key; a key the record lacks is reported once and ends the
// reading (ok() turns false), as the list's index check does.
class InternalsReader {
public:
    explicit InternalsReader(AlgorithmFcnInfo* aInfo) : fInfo(aInfo) {}
    // Tests for a key without reporting it, for entries that a record may lack. The reading
    // methods treat an absent key as an error.
    bool has(const char* aKey) const { return fInfo->getAInterIdx(aKey) >= 0; }
    // Gives 0 once a key was missing, in this call or an earlier one. This lets a caller read a
    // row of entries and test ok() once at the end; until that test the values must not be relied
    // on, as a 0 may stand for a failed reading.
    int32_t i(const char* aKey) { return fOk && index(aKey) ? fInfo->internals().getValueI(fIndex) : 0; }
    bool flag(const char* aKey) { return i(aKey) != 0; }
    Var* v(const char* aKey) { return fOk && index(aKey) ? fInfo->internals().getValueV(fIndex) : nullptr; }
    SymbolicSize* size(const char* aKey) { return fOk && index(aKey) ? fInfo->internals().getValueS(fIndex) : nullptr; }
    bool ok() const { return fOk; }

private:
    // Looks the key up and leaves its position in fIndex for the value read that follows. The
    // failure is sticky: fOk is not set back to true, and the callers test it before they come
    // here, which is why a missing key is reported a single time.
    bool index(const char* aKey)
    {
        fIndex = fInfo->getAInterIdx(aKey);
        if (fIndex < 0 || fIndex >= fInfo->internals().size()) {
            client_assertion_failed(__FILE__, __LINE__, "aIndex>=0 && aIndex<fSize");
            fOk = false;
        }
        return fOk;
    }
    AlgorithmFcnInfo* fInfo;
    int fIndex = -1;
    bool fOk = true;
};

// Works on a copy of the properties, so the caller's value keeps its bias.
fxpDataTypeProp withoutBias(fxpDataTypeProp aProp)
{
    aProp.setBias(0.0);
    return aProp;
}

}  // namespace

// Reads the call's operands and the settings in its algorithm record into the members, then checks
// the types and derives the working ones. Without an input for the spacing the call has three
// inputs: u, breakpoints and their number. With evenSpacingFormat it has four: u, first
// breakpoint, spacing and number.
bool CGPrelookupLower::mInitFromCallExpr()
{
    MultiOutputCallExpr* preLookupLowerFcnCallExpr = this->preLookupLowerFcnCallExpr();
    if (preLookupLowerFcnCallExpr == nullptr) {
        return false;
    }
    Fcn* aLibraryFcn = preLookupLowerFcnCallExpr->calleeFcn();
    ALG_CHECK_OR_RETURN(LibraryFcn::isa(aLibraryFcn), "CG::LibraryFcn::isa(aLibraryFcn)", false);
    AlgorithmFcnInfo* info = getAlgorithmInfo(aLibraryFcn);
    ALG_CHECK_OR_RETURN(info != nullptr, "algInfo!=0", false);
    InternalsReader rd(info);
    numCallInputs = preLookupLowerFcnCallExpr->numInputs();
    ALG_CHECK_OR_RETURN(numCallInputs >= 3, "fcnArgIdx == preLookupLowerFcnCallExpr->numInputs()", false);

    u = preLookupLowerFcnCallExpr->input(0);
    bp = preLookupLowerFcnCallExpr->input(1);
    evenSpacingFormat = rd.flag("evenSpacingFormat");
    unsigned fcnArgIdx = 2;
    bpSpace = nullptr;
    if (evenSpacingFormat) {
        bpSpace = preLookupLowerFcnCallExpr->input(2);
        fcnArgIdx = 3;
    }
    // The key is asked for with has first because a record may do without it; the entry then
    // counts as off and no error is reported.
    outputAsBus = rd.has("cgOutputAsBus") && rd.flag("cgOutputAsBus");
    // The number of breakpoints is skipped.
    Expr* numBreakpoints = fcnArgIdx < numCallInputs ? preLookupLowerFcnCallExpr->input(fcnArgIdx) : nullptr;
    ++fcnArgIdx;

    // With a bus output, index and fraction are references to its first two members, found by
    // position, with the names taken from the struct type. With separate outputs they are the two
    // outputs themselves. The rest of the class uses index and fraction and does not need to know
    // which form the call had.
    if (outputAsBus) {
        ALG_CHECK_OR_RETURN(preLookupLowerFcnCallExpr->numOutputs() >= 1, "numOutputs == 1", false);
        busOutput = preLookupLowerFcnCallExpr->output(0);
        ALG_CHECK_OR_RETURN(isPointer(busOutput->type()), "PointerType::isa(output->type())", false);
        kfBusType = baseT(busOutput->type());
        ALG_CHECK_OR_RETURN(StructType::isa(kfBusType), "StructType::isa(kfBusType)", false);
        StructType* bus = StructType::cast(kfBusType);
        ALG_CHECK_OR_RETURN(bus->numMembers() >= 2, "the bus output has an index and a fraction member", false);
        index = structMemberRefE(busOutput->clone(), bus->member(0).name.c_str());
        fraction = structMemberRefE(busOutput->clone(), bus->member(1).name.c_str());
    } else {
        ALG_CHECK_OR_RETURN(preLookupLowerFcnCallExpr->numOutputs() == 2, "numOutputs == 2", false);
        index = preLookupLowerFcnCallExpr->output(0);
        fraction = preLookupLowerFcnCallExpr->output(1);
    }

    // These two flags are read ahead of the others because readPrevIndexExpr branches on them. Its
    // result arrives through the return value and through ok, and either one being false ends the
    // initialisation.
    usePrevIndex = rd.flag("BeginIndexSearchUsingPreviousIndexResult");
    preLookupBlock = rd.flag("PreLookupBlock");
    bool ok = rd.ok();
    if (!ok || !readPrevIndexExpr(info, ok) || !ok) {
        return false;
    }

    searchMeth = static_cast<uint32_t>(rd.i("IndexSearchMethod"));
    interpMethod = static_cast<uint32_t>(rd.i("cgInterpMeth"));
    rndMeth = rd.i("cgRndMeth");
    useMaxIndexValue = rd.flag("cgUseMaxIndexValue");
    Var* cgmaxIndexVar = rd.v("cgmaxIndexVar");
    maxIndexConst = rd.size("cgmaxIndexConst");
    indexOnly = rd.flag("OutputOnlyTheIndex");
    extrapMethod = rd.i("ExtrapMethod");
    classicIndexing = rd.flag("cgIndexingMode");
    hasPower2EvenSpacing = rd.flag("cgHasPower2EvenSpacing");
    log2Evenspacing = static_cast<uint32_t>(rd.i("cgLog2Evenspacing"));
    outputMode = rd.flag("cgOutputMode");
    inputCanBeOOR = rd.flag("cgInputCanBeOOR");
    if (!rd.ok()) {
        return false;
    }
    // After the optional spacing and the number of breakpoints no input may be left over, so the
    // call has three or four inputs depending on evenSpacingFormat. This catches a record that
    // does not fit its call.
    ALG_CHECK_OR_RETURN(fcnArgIdx == numCallInputs, "fcnArgIdx == preLookupLowerFcnCallExpr->numInputs()", false);
    ALG_CHECK_OR_RETURN(cgmaxIndexVar != nullptr, "cgmaxIndexVar != 0", false);
    maxIndex = varE(cgmaxIndexVar);
    ALG_CHECK_OR_RETURN(!useMaxIndexValue || maxIndexConst != nullptr, "cgmaxIndexConst != 0", false);

    if (!checkOperandTypes() || !deriveTypes()) {
        return false;
    }
    // The spacing of an even search without its own input is bp[1] - bp[0].
    if (searchMeth == LOOKUP_EVEN_SEARCH && !evenSpacingFormat) {
        StaticMatrixType* bpMatrix = StaticMatrixType::cast(baseT(bp->type()));
        // The count may be known from the size of the matrix, from a constant input, or not at
        // all; either known source is enough to refuse the call. With a single breakpoint the
        // caller side would read bp[1] past the end to form the spacing.
        bool tooFew = (bpMatrix != nullptr && !isStaticUnknownSizeMatrix(bpMatrix) && bpMatrix->numElements() < 2) ||
                      (numBreakpoints != nullptr && ConstExpr::isa(numBreakpoints) && uint32Value(numBreakpoints) < 2);
        ALG_CHECK_OR_RETURN(!tooFew, "an even search needs two or more breakpoints", false);
    }
    return true;
}

// Finds where the previous index of this table dimension is kept and leaves a reference to it in
// prevIndex. The place depends on whether the call stems from a prelookup block, whether the code
// is inlined, whether several previous indices are kept, and whether a loop surrounds the call.
// aOk reports a missing record entry, the return value any failure.
bool CGPrelookupLower::readPrevIndexExpr(AlgorithmFcnInfo* aInfo, bool& aOk)
{
    InternalsReader rd(aInfo);
    if (preLookupBlock) {
        Var* prevIndexVar = rd.v("prevIndexVar");
        aOk = rd.ok();
        ALG_CHECK_OR_RETURN(!aOk || prevIndexVar != nullptr, "prevIndexVar != 0", false);
        prevIndex = aOk ? varE(prevIndexVar) : nullptr;
        return aOk;
    }
    bool multiplePrevIndices = rd.flag("MultiplePrevIndices");
    Var* cgPrevIndexUtilVars = rd.v("PrevIndexUtilVars");
    Var* cgLoopUtilVar = rd.v("LoopUtilVar");
    Var* cgPrevIndexUtilVar = rd.v("PrevIndexUtilVar");
    int32_t idx = rd.i("Idx");
    int32_t cgNumDims = rd.i("cgNumDims");
    bool cgInlineFunction = rd.flag("cgInlineFunction");
    bool cgOriginalUsIsScalar = rd.flag("cgOriginalUsIsScalar");
    bool cgInputHasScalarBeforeScalarization = rd.flag("cgInputHasScalarBeforeScalarization");
    bool cgInputHasVectorBeforeScalarization = rd.flag("cgInputHasVectorBeforeScalarization");
    aOk = rd.ok();
    if (!aOk) {
        return false;
    }
    ALG_CHECK_OR_RETURN(cgPrevIndexUtilVar != nullptr, "cgPrevIndexUtilVar != 0", false);
    ALG_CHECK_OR_RETURN(idx >= 0 && cgNumDims >= 1 && cgNumDims <= MAX_NUM_TABLE_DIMS && idx < cgNumDims,
                        "Idx < cgNumDims", false);
    if (!usePrevIndex) {
        // Only its type is used.
        prevIndex = varE(cgPrevIndexUtilVar);
    } else if (!cgInlineFunction) {
        ALG_CHECK_OR_RETURN(isPointer(cgPrevIndexUtilVar), "isPointer(cgPrevIndexUtilVar)", false);
        // In a separate function the state arrives through a pointer variable, so it is
        // dereferenced once and then indexed by the dimension.
        prevIndex = elementRefE(derefE(cgPrevIndexUtilVar), uint32E(static_cast<uint32_t>(idx)));
    } else if (!multiplePrevIndices) {
        if (cgLoopUtilVar != nullptr) {
            Type* loopT = cgLoopUtilVar->type();
            // One array holds the previous indices of all dimensions, grouped by loop pass:
            // position = loop * cgNumDims + idx. With two dimensions, pass 3 and dimension 1 give
            // 3 * 2 + 1 = 7. Without a loop there is one group, and the dimension alone is the
            // position.
            Expr* position = addE(multiplyE(derefE(cgLoopUtilVar), numericConstE(loopT, cgNumDims), loopT),
                                  numericConstE(loopT, idx), loopT);
            prevIndex = varElementRefE(cgPrevIndexUtilVar, position);
        } else {
            ALG_CHECK_OR_RETURN(cgInputHasScalarBeforeScalarization && !cgInputHasVectorBeforeScalarization,
                                "cgInputHasScalarBeforeScalarization && !cgInputHasVectorBeforeScalarization", false);
            ALG_CHECK_OR_RETURN(cgOriginalUsIsScalar, "cgOriginalUsIsScalar", false);
            prevIndex = varElementRefE(cgPrevIndexUtilVar, uint32E(static_cast<uint32_t>(idx)));
        }
    } else if (cgOriginalUsIsScalar) {
        ALG_CHECK_OR_RETURN(cgPrevIndexUtilVars != nullptr, "cgPrevIndexUtilVars != 0", false);
        prevIndex = varE(cgPrevIndexUtilVars);
    } else {
        ALG_CHECK_OR_RETURN(cgLoopUtilVar != 0, "cgLoopUtilVar != 0", false);
        ALG_CHECK_OR_RETURN(cgPrevIndexUtilVars != nullptr, "cgPrevIndexUtilVars != 0", false);
        // With several previous indices the variable belongs to this dimension, so the loop
        // variable alone selects the element; for a scalar u the branch above uses the variable as
        // a whole.
        prevIndex = varElementRefE(cgPrevIndexUtilVars, cgLoopUtilVar);
    }
    ALG_CHECK_OR_RETURN(prevIndex != nullptr, "the previous index", false);
    return true;
}

// Checks the form of each operand and finds the type of the value behind it, as an operand may be
// a variable reference or a value. It sets uType and bpType without their bias, and the index,
// fraction, maximum index and previous index types that deriveTypes builds on.
bool CGPrelookupLower::checkOperandTypes()
{
    // u: a reference, a value read through one, or a constant value.
    ALG_CHECK_OR_RETURN(VarExpr::isa(u) || DerefExpr::isa(u) || ConstExpr::isa(u),
                        "VarExpr::isa(u) || DerefExpr::isa(u) || MatrixValExpr::isa(u)", false);
    // A VarExpr is a reference, so its type is a pointer and the value type is one level down; a
    // dereference or a constant already has the value's type.
    Type* uTypeT = VarExpr::isa(u) ? baseT(u->type()) : u->type();
    ALG_CHECK_OR_RETURN(!MatrixType::isa(uTypeT), "!MatrixType::isa(uTypeT)", false);
    ALG_CHECK_OR_RETURN(isNumeric(uTypeT), "isNumeric(uTypeT)", false);
    // bp, or bp0 with the spacing.
    Type* bpTypeT = nullptr;
    // In this form bp is the first breakpoint, a scalar that may be a reference or a value, and
    // the spacing is checked in the same way. In the other form bp must be a variable pointing to
    // a matrix or to a pointer, and the element type is taken from there.
    if (evenSpacingFormat) {
        bpTypeT = VarExpr::isa(bp) ? baseT(bp->type()) : bp->type();
        ALG_CHECK_OR_RETURN(isNumeric(bpTypeT), "isNumeric(bpTypeT)", false);
        ALG_CHECK_OR_RETURN(bpSpace != nullptr, "bpSpace != 0", false);
        Type* spaceT = VarExpr::isa(bpSpace) ? baseT(bpSpace->type()) : bpSpace->type();
        ALG_CHECK_OR_RETURN(isNumeric(spaceT), "isNumeric(bpSpaceType)", false);
    } else {
        ALG_CHECK_OR_RETURN(VarExpr::isa(bp), "VarExpr::isa(bp)", false);
        ALG_CHECK_OR_RETURN(PointerType::isa(bp->type()), "PointerType::isa(bp->type())", false);
        bpTypeT = baseT(bp->type());
        ALG_CHECK_OR_RETURN(isStaticMatrix(bpTypeT) || isPointer(bpTypeT), "isStaticMatrix(bpTypeT) || isPointer(bpTypeT)",
                            false);
        bpTypeT = baseT(bpTypeT);
        ALG_CHECK_OR_RETURN(isNumeric(bpTypeT), "isNumeric(bpTypeT)", false);
    }
    fxpDataTypeProp uProp = fxpDtProp(uTypeT);
    fxpDataTypeProp bpProp = fxpDtProp(bpTypeT);
    // The biases are dropped below: u and the breakpoints compare as stored integers only when
    // they agree.
    ALG_CHECK_OR_RETURN(uProp.hasSameBias(bpProp), "the biases of u and the breakpoints are equal", false);
    // An equal bias cancels in u - bp and does not alter a comparison. With slope 0.5 and bias 5
    // on both sides, stored 12 and 8 are 11 and 9: the difference 2 equals (12 - 8) * 0.5 with no
    // bias in it.
    fxpDtpU = withoutBias(uProp);
    fxpDtpBp = withoutBias(bpProp);
    uType = fxpDtProp2T(fxpDtpU);
    bpType = fxpDtProp2T(fxpDtpBp);

    // The maximum index, fraction, index and previous index.
    Type* maxIndexPtrType = maxIndex->type();
    ALG_CHECK_OR_RETURN(PointerType::isa(maxIndexPtrType), "PointerType::isa(maxIndexType)", false);
    maxIndexType = baseT(maxIndexPtrType);
    ALG_CHECK_OR_RETURN(isNumeric(maxIndexType), "isNumeric(maxIndexType)", false);
    ALG_CHECK_OR_RETURN(PointerType::isa(fraction->type()), "PointerType::isa(fraction->type())", false);
    fractionType = baseT(fraction->type());
    ALG_CHECK_OR_RETURN(!MatrixType::isa(fractionType), "!MatrixType::isa(fractionType)", false);
    ALG_CHECK_OR_RETURN(isNumeric(fractionType), "isNumeric(fractionType)", false);
    ALG_CHECK_OR_RETURN(PointerType::isa(index->type()), "PointerType::isa(index->type())", false);
    indexType = baseT(index->type());
    ALG_CHECK_OR_RETURN(!MatrixType::isa(indexType), "!MatrixType::isa(indexType)", false);
    ALG_CHECK_OR_RETURN(isNumeric(indexType), "isNumeric(indexType)", false);
    ALG_CHECK_OR_RETURN(isPointer(prevIndex->type()), "isPointer(prevIndex->type())", false);
    prevIndexType = baseT(prevIndex->type());
    // Where the previous index is still a matrix, its element type is what counts.
    // mReplaceCallExpr later picks the element for the current loop pass.
    if (MatrixType::isa(prevIndexType)) {
        prevIndexType = baseT(prevIndexType);
        ALG_CHECK_OR_RETURN(!PointerType::isa(prevIndexType), "!PointerType::isa(prevIndexType)", false);
    }
    ALG_CHECK_OR_RETURN(isNumeric(prevIndexType), "isNumeric(prevIndexType)", false);
    return true;
}

// Derives the numeric properties and working types and refuses combinations of settings that the
// body generators do not cover. The generators rely on these checks, for example on classic
// indexing whenever a fraction is extrapolated linearly.
bool CGPrelookupLower::deriveTypes()
{
    fxpDtpFraction = fxpDtProp(fractionType);
    fxpDtpIndex = fxpDtProp(indexType);
    fxpDtpPrevIndex = fxpDtProp(prevIndexType);
    fMathModes = MathModes(OVERFLOW_MODE_WRAP, CGFlags2MathModesRounding(rndMeth), false, false);
    // A fraction rounded up to 1.0 in a type without an integer bit saturates rather than wraps
    // to 0.
    fFractionModes = fMathModes;
    fFractionModes.setOverflowMode(OVERFLOW_MODE_SATURATE);

    // The method and interpolation codes come from the record as plain integers, so their ranges
    // are tested before the name tables and the generators branch on them.
    ALG_CHECK_OR_RETURN(searchMeth <= LOOKUP_BINARY_SEARCH, "0", false);
    // An even search computes its index by division and has no use for a starting point, so asking
    // for the previous index with it is refused.
    ALG_CHECK_OR_RETURN(searchMeth != LOOKUP_EVEN_SEARCH || usePrevIndex == false,
                        "searchMeth != LOOKUP_EVEN_SEARCH || usePrevIndex == false", false);
    // Without a fraction the last breakpoint can only be expressed by its own index, hence no
    // classic indexing. Linear extrapolation is the reverse case: it needs the last interval with
    // a fraction beyond 1, so the index must stop at maxIndex - 1.
    if (indexOnly) {
        ALG_CHECK_OR_RETURN(classicIndexing == false, "classicIndexing == false", false);
    } else if (extrapMethod == LOOKUP_LINEAR_EXTRP) {
        ALG_CHECK_OR_RETURN(classicIndexing == true, "classicIndexing == true", false);
    }
    ALG_CHECK_OR_RETURN(extrapMethod == LOOKUP_CLIP_EXTRP || extrapMethod == LOOKUP_LINEAR_EXTRP,
                        "invalid extrapolation method", false);
    ALG_CHECK_OR_RETURN(interpMethod <= LOOKUP_NEAREST_INTRP, "invalid interpolation method", false);
    if (hasPower2EvenSpacing) {
        ALG_CHECK_OR_RETURN(searchMeth == LOOKUP_EVEN_SEARCH, "searchMeth == LOOKUP_EVEN_SEARCH", false);
        ALG_CHECK_OR_RETURN(log2Evenspacing < 128, "log2Evenspacing < 128", false);
        ALG_CHECK_OR_RETURN(!isFloat(uType) && !isFloat(bpType),
                            "a power-of-two spacing needs fixed-point u and breakpoints", false);
        ALG_CHECK_OR_RETURN(log2Evenspacing < fxpDtpU.getUWordLength(), "log2Evenspacing < fxpDtpU.getUWordLength()",
                            false);
        // Linear extrapolation divides by the spacing, which such a function does not receive.
        ALG_CHECK_OR_RETURN(indexOnly || extrapMethod != LOOKUP_LINEAR_EXTRP || nearestOrAbove(),
                            "linear extrapolation with a power-of-two spacing", false);
    }
    // Moving the index to the nearest breakpoint or the one above gives a final position, and a
    // fraction measured from the left breakpoint would no longer belong to it.
    if (nearestOrAbove()) {
        ALG_CHECK_OR_RETURN(indexOnly, "indexOnly", false);
    }
    // An extrapolated fraction leaves the range 0 to 1: for breakpoints 0 to 40 in steps of 10, u
    // = 45 gives 1.5 and u = -5 gives -0.5. A floating type can hold both.
    if (!indexOnly && extrapMethod == LOOKUP_LINEAR_EXTRP) {
        ALG_CHECK_OR_RETURN(isFloat(fractionType), "isFloat(fractionType)", false);
    }

    // The type of u - bp and its unsigned form.
    fxpBlockProperties props;
    props.roundingChoice = CGFlags2MathModesRounding(rndMeth);
    initializeFixptBlockProperties(props, "cg_prelookup_Types");
    // Set again after the initialisation, so that the type calculation sees this rounding whatever
    // the initialisation has stored.
    props.roundingChoice = CGFlags2MathModesRounding(rndMeth);
    fxpDtpSubtraction = fxpCalculatePrelookupSubtractionType(props, fxpDtpU, fxpDtpBp);
    // The unsigned form is for a difference known not to be negative. It has the same word length,
    // and the sign bit becomes one more bit of magnitude.
    fxpDtpSubtractionUnsigned = fxpDtpSubtraction;
    fxpChangeFixptSigned2Unsigned(&fxpDtpSubtractionUnsigned);
    subtractionType = fxpDtProp2T(fxpDtpSubtraction);

    spacingType = nullptr;
    spacingContainerType = nullptr;
    if (searchMeth == LOOKUP_EVEN_SEARCH) {
        if (evenSpacingFormat) {
            spacingType = VarExpr::isa(bpSpace) ? baseT(bpSpace->type()) : bpSpace->type();
        } else {
            // The spacing of rising breakpoints is not negative but can exceed the signed range of
            // their type. For signed 8-bit breakpoints -100 and 100 the spacing is 200, which the
            // unsigned 8-bit form holds and the signed one does not.
            fxpDataTypeProp spacing = fxpDtpBp;
            fxpChangeFixptSigned2Unsigned(&spacing);
            spacingType = fxpDtProp2T(spacing);
        }
        // Used for the parameter that carries the spacing's stored integer, and for uAdjust when
        // the types of u and the breakpoints match.
        spacingContainerType = containerT(spacingType);
    }
    return true;
}

// Stricter in purpose than typesAreMatching, which goes by typesMatch: this one decides whether u
// and the breakpoints can be calculated with in one of their own types, or have to go to double
// first.
bool CGPrelookupLower::uAndBpAlike() const
{
    return fxpDtpU.getKind() == fxpDtpBp.getKind() && fxpDtpU.isEqualIgnoreMode(fxpDtpBp);
}

bool CGPrelookupLower::typesAreMatching() const { return typesMatch(uType, bpType); }

// Encodes the types and the options that shape the body. What the name leaves out is covered by
// bodyOptions, so that findFittingFcn does not share a function between calls that need different
// bodies.
bool CGPrelookupLower::mGenerateUtilFcnName()
{
    // The name carries no type of its own for the previous index. It is therefore required to
    // equal the index type, which is in the name.
    ALG_CHECK_OR_RETURN(!usePrevIndex || ((&fxpDtpPrevIndex)->fxpDataTypeProp::isEqual(*&fxpDtpIndex)),
                        "!usePrevIndex || ( (&fxpDtpPrevIndex)->fxpDataTypeProp::isEqual(*&fxpDtpIndex) )", false);
    std::string bpName;
    std::string uName;
    if (typesAreMatching()) {
        uName = typeName(fxpDtpU, true, false, true);
    } else if (!fxpDtpBp.hasSameSlopeAdjustmentFactor(fxpDtpU)) {
        uName = cg_type_fixed_point_name_from_props(fxpDtpU);
        bpName = cg_type_fixed_point_name_from_props(fxpDtpBp);
    } else {
        uName = typeName(fxpDtpU, true, true, true);
        bpName = typeName(fxpDtpBp, true, true, true);
    }
    std::string indexName = typeName(fxpDtpIndex, true, false, true);
    std::string fractionName = indexOnly ? "" : typeName(fxpDtpFraction, true, true, true);

    // The rounding mark appears only where rounding shows in the result: a fraction is delivered
    // and it is not a floating type.
    const char* rounding = !indexOnly && !isFloat(fractionType) ? roundingModeShortName(fMathModes) : "";
    const char* search = searchMethodShortName(searchMeth);
    if (search == nullptr) {
        return false;
    }
    std::string log2Text;
    if (hasPower2EvenSpacing) {
        ALG_CHECK_OR_RETURN(searchMeth == LOOKUP_EVEN_SEARCH, "searchMeth == LOOKUP_EVEN_SEARCH", false);
        ALG_CHECK_OR_RETURN(log2Evenspacing < 128, "log2Evenspacing < 128", false);
        log2Text = std::to_string(log2Evenspacing);
    }
    const char* extrap = "";
    // Without out-of-range input the extrapolation is left out of the name; bodyOptions adds it in
    // the one case where it still matters.
    if (inputCanBeOOR) {
        extrap = extrapMethodShortName(extrapMethod);
        if (extrap == nullptr) {
            return false;
        }
    }
    const char* interp = "";
    if (nearestOrAbove()) {
        interp = interpMethodShortName(interpMethod);
    }
    const char* overflow = overflowModeShortName(fMathModes);
    // The common case of a double u with matching breakpoints, a uint32 index and a double
    // fraction gets the short name without types. Since bpName is empty here, there is nothing
    // left to clear for the breakpoints.
    bool dropTypes = uName == "d" && bpName.empty() && indexName == "u32" && fractionName == "d";
    if (dropTypes) {
        uName.clear();
        indexName.clear();
        fractionName.clear();
    }
    StringBuffer name;
    name.appendFormat("%splook%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s", prefix() ? prefix() : "", dropTypes ? "" : "_",
                      indexName.c_str(), uName.c_str(), bpName.c_str(), fractionName.c_str(), "_", search,
                      log2Text.c_str(), extrap, indexOnly ? "k" : "", usePrevIndex ? "p" : "",
                      classicIndexing ? "" : "a", interp, (*rounding == 0 && *overflow == 0) ? "" : "_",
                      inputCanBeOOR ? "" : "g", rounding, overflow);
    setUtilityFcnName(name.c_str());
    return true;
}

// Describes the settings for the reader of the generated code. Two lines are phrased the opposite
// way to their members: "Use last breakpoint" is on when classicIndexing is false, and "Remove
// protection" is on when inputCanBeOOR is false.
std::string CGPrelookupLower::mDescriptionComment() const
{
    StringBuffer text;
    text.append(indexOnly ? "Prelookup - Index only\n" : "Prelookup - Index and Fraction\n");
    text.appendFormat("   Index Search method: '%s'\n", searchMethodName(searchMeth));
    if (nearestOrAbove()) {
        text.appendFormat("   Interpolation method: '%s'\n",
                          interpMethod == LOOKUP_ABOVE_INTRP ? "Use above" : "Use nearest");
    }
    if (inputCanBeOOR) {
        text.appendFormat("   Extrapolation method: '%s'\n", extrapMethod == LOOKUP_CLIP_EXTRP ? "Clip" : "Linear");
    }
    text.appendFormat("   Use previous index: '%s'\n", usePrevIndex ? "on" : "off");
    text.appendFormat("   Use last breakpoint for index at or above upper limit: '%s'\n", classicIndexing ? "off" : "on");
    text.appendFormat("   Remove protection against out-of-range input in generated code: '%s'\n",
                      inputCanBeOOR ? "off" : "on");
    if (!indexOnly && !isFloat(fractionType)) {
        text.appendFormat("   Rounding mode: '%s'\n", roundingModeFullName(fMathModes));
    }
    return text.c_str();
}

// ---- The utility function ----

bool CGPrelookupLower::hasMaxIndexInput() const
{
    // The signature, the parameter names and the argument list all ask this method, so they agree
    // on whether the parameter exists. An even search without out-of-range input and without
    // classic indexing takes its index straight from the quotient and compares it with nothing.
    // The condition for an even search must stay equal to rangeTested in its generator.
    return searchMeth != LOOKUP_EVEN_SEARCH || inputCanBeOOR || classicIndexing;
}

bool CGPrelookupLower::hasSpacingInput() const
{
    // With a power-of-two spacing a shift or a change of scaling replaces the division, so the
    // spacing itself is not needed. Nearest and above are the exception: they rebuild breakpoints
    // as bp0 + i * spacing.
    return searchMeth == LOOKUP_EVEN_SEARCH && (!hasPower2EvenSpacing || nearestOrAbove());
}

// Lists the parameter types in the order u, breakpoints or bp0, spacing, maximum index, fraction,
// previous index. createUtilityFcn names them and mReplaceCallExpr supplies the arguments in this
// same order, each under the same conditions, so the three have to be changed together.
void CGPrelookupLower::utilityFcnSignature(std::vector<Type*>& aInputs, std::vector<Type*>& aOutputs) const
{
    // An integer index wider than 32 bits may count past what a uint32 holds, so the maximum index
    // then comes in the largest unsigned integer type.
    Type* maxIndexParamType =
        (!isFloat(indexType) && fxpDtpIndex.getUWordLength() > 32) ? current_uLargestIntT() : uint32T();
    aInputs = {containerT(fxpDtpU)};
    if (searchMeth == LOOKUP_EVEN_SEARCH) {
        aInputs.push_back(containerT(fxpDtpBp));
        if (hasSpacingInput()) {
            aInputs.push_back(spacingContainerType);
        }
    } else {
        aInputs.push_back(staticUnknownMatrixT(containerT(fxpDtpBp)));
    }
    if (hasMaxIndexInput()) {
        aInputs.push_back(maxIndexParamType);
    }
    // The fraction and the previous index are written through pointers to their own types: a
    // value keeps its type where it is stored, so a container written there would change the
    // type of the caller's variable.
    if (!indexOnly) {
        aInputs.push_back(pointerT(fractionType));
    }
    if (usePrevIndex) {
        aInputs.push_back(pointerT(prevIndexType));
    }
    aOutputs = {containerT(fxpDtpIndex)};
}

std::string CGPrelookupLower::bodyOptions() const
{
    // The output mode changes the arithmetic; with classic indexing and no range protection the
    // extrapolation still shapes the region above the breakpoints. Neither is in the name.
    StringBuffer options;
    options.appendFormat("outputMode=%d", outputMode ? 1 : 0);
    if (!inputCanBeOOR && classicIndexing && !indexOnly) {
        options.appendFormat(" extrap=%d", extrapMethod);
    }
    return options.c_str();
}

// Builds the function, or accepts an existing one. createUtilityFcn returns false both when it has
// failed and when it has found a fitting function; found tells the two apart, and in the second
// case there is no body to generate.
bool CGPrelookupLower::mGenerateUtilFcn()
{
    bool found = false;
    if (!createUtilityFcn(found)) {
        return found;
    }
    Fcn* fcn = getUtilityFcn();
    Fcn* previous = setCurrentConstructionFcn(fcn);
    // The description comment opens the body.
    std::string comment = mDescriptionComment();
    insertRegionAtEnd(basicBlockR(commentS(context()->intern(comment))));
    if (searchMeth == LOOKUP_EVEN_SEARCH) {
        mGenerateEvenSpacingUtilFcn();
    } else {
        mGenerateSearchUtilFcn();
    }
    finishUtilityFcn(previous);
    return true;
}

// Looks for a fitting function and otherwise creates one with its signature, options and parameter
// variables, but without a body. True means that a body must follow; false with aFound set means
// that the stored function is complete.
bool CGPrelookupLower::createUtilityFcn(bool& aFound)
{
    aFound = false;
    const char* name = getUtilityFcnName();
    ALG_CHECK_OR_RETURN(name != nullptr, "the prelookup has a utility-function name", false);
    std::vector<Type*> inputs;
    std::vector<Type*> outputs;
    utilityFcnSignature(inputs, outputs);
    std::string options = bodyOptions();
    const char* freeName = nullptr;
    Fcn* existing = findFittingFcn(name, inputs, outputs, options, freeName);
    if (existing != nullptr) {
        setUtilityFcn(existing);
        aFound = true;
        return false;
    }
    FcnBuilder builder(utilityScope(), freeName, pool(), 0, false, 1);
    unsigned next = 0;
    // next moves through the list from utilityFcnSignature, so the conditions here have to follow
    // that method's conditions one for one. A parameter skipped on one side would give the types
    // after it to the wrong names.
    builder.addInput("u", inputs[next++]);
    if (searchMeth == LOOKUP_EVEN_SEARCH) {
        builder.addInput("bp0", inputs[next++]);
        if (hasSpacingInput()) {
            builder.addInput("bpSpace", inputs[next++]);
        }
    } else {
        builder.addInput("bp", inputs[next++]);
    }
    if (hasMaxIndexInput()) {
        builder.addInput("maxIndex", inputs[next++]);
    }
    if (!indexOnly) {
        builder.addInput("fraction", inputs[next++]);
    }
    if (usePrevIndex) {
        builder.addInput("prevIndex", inputs[next++]);
    }
    builder.addOutput("bpIndex", outputs[0]);
    Fcn* fcn = builder.create();
    ALG_CHECK_OR_RETURN(fcn != nullptr, "preLookupFcn != 0", false);
    fcn->setBodyOptions(context()->intern(options));
    insertFcn(freeName, fcn);
    if (!inputCanBeOOR && (searchMeth != LOOKUP_BINARY_SEARCH || (classicIndexing && !usePrevIndex))) {
        fcn->setFlags(128);
    }
    // The parameters by name.
    uVar = bp0Var = bpVar = bpSpaceVar = maxIndexVar = fractionVar = prevIndexVar = nullptr;
    for (unsigned i = 0; i < fcn->numInputs(); ++i) {
        Var* v = fcn->inputVar(i);
        std::string n = v->name();
        Var** slot = n == "u" ? &uVar
                     : n == "bp0" ? &bp0Var
                     : n == "bp" ? &bpVar
                     : n == "bpSpace" ? &bpSpaceVar
                     : n == "maxIndex" ? &maxIndexVar
                     : n == "fraction" ? &fractionVar
                                       : &prevIndexVar;
        *slot = v;
    }
    bpIndexVar = fcn->outputVar(0);
    // These are locals of a body and are set as the generator creates them. invSpc in particular
    // is tested for null to choose between multiplying by the reciprocal and dividing.
    uAdjust = fbpIndex = invSpc = nullptr;
    setUtilityFcn(fcn);
    return true;
}

// Stores the final index as the starting point of the next search, which is why it is added after
// the whole body: the index is settled in different branches, and this one statement at the end
// serves them all. It then makes the earlier function current again.
void CGPrelookupLower::finishUtilityFcn(Fcn* aPrevious)
{
    if (usePrevIndex) {
        insertRegionAtEnd(basicBlockR(
            assignS(derefE(prevIndexVar), castE(sameBitsAs(derefE(bpIndexVar), indexType), prevIndexType, &fMathModes))));
    }
    setCurrentConstructionFcn(aPrevious);
}

// ---- Body pieces ----

Expr* CGPrelookupLower::kE(Type* aType, double aValue)
{
    // Constants saturate: 1.0 in a type without an integer bit is its largest value.
    return numericConstE(aType, aValue);
}

SeseStmt* CGPrelookupLower::fractionS(Expr* aValue)
{
    return assignS(derefE(fractionVar), sameBitsAs(aValue, fractionType));
}

SeseStmt* CGPrelookupLower::bpIndexS(Expr* aValue) { return assignS(bpIndexVar, sameBitsAs(aValue, bpIndexVar->type())); }

// Gives the index for u at or above the last breakpoint. With five breakpoints maxIndex is 4:
// classic indexing answers 3, the left end of the last interval, and otherwise the answer is 4.
// clipFractionE adds the matching fraction, so both forms name the same point.
SeseStmt* CGPrelookupLower::aboveIndexS()
{
    Type* maxT = maxIndexVar->type();
    Expr* last = classicIndexing ? minusE(derefE(maxIndexVar), numericConstE(maxT, 1), maxT, &fMathModes)
                                 : derefE(maxIndexVar);
    return bpIndexS(castE(last, containerT(fxpDtpIndex), &fMathModes));
}

// Classic indexing puts the last breakpoint at the right end of the last interval, so its fraction
// is 1; in the other cases the index already names the breakpoint and the fraction is 0. In an
// unsigned 8-bit type with eight fraction bits the 1.0 becomes 255/256.
Expr* CGPrelookupLower::clipFractionE(bool aAbove)
{
    return kE(fractionType, aAbove && classicIndexing ? 1.0 : 0.0);
}

// Sets the flag for u below the first breakpoint. Two of the forms use <= and so send u = bp0
// below as well, which changes nothing: index 0 and fraction 0 are also what the path within the
// range gives for it.
SeseStmt* CGPrelookupLower::lessThanBp0S(Var* aLessThanBp0, Expr* aBp0)
{
    Expr* uValue = sameBitsAs(derefE(uVar), uType);
    Expr* bp0Value = sameBitsAs(aBp0, bpType);
    Expr* test = nullptr;
    if (DoubleType::isa(uType) && SingleType::isa(bpType)) {
        // The single breakpoint is widened to double, which is exact. Narrowing u instead could
        // round it onto the breakpoint and change the outcome.
        test = lessThanEqualE(uValue, castE(bp0Value, uType, &fMathModes));
    } else if (!typesAreMatching()) {
        fxpBlockProperties props;
        initializeFixptBlockProperties(props, "cg_getprelookup");
        // Types that do not match are compared in a common type chosen from both, since their
        // stored integers have different scales: stored 8 may be 2.0 on one side and 0.5 on the
        // other.
        fxpDataTypeProp relop =
            fxpPromoteToDeploymentInt(props, fxpSelectRelopDataType(props, fxpDtpU, fxpDtpBp, getMaxPrecisionDataTypeOptions()));
        Type* T = fxpDtProp2T(relop);
        test = lessThanE(castE(uValue, T, &fMathModes), castE(bp0Value, T, &fMathModes));
    } else {
        test = lessThanEqualE(uValue, bp0Value);
    }
    return assignS(aLessThanBp0, test);
}

namespace {

// Limits the word length to 128 bits before a common comparison type is chosen. The quotient type
// of an even search can otherwise come out wider.
fxpDataTypeProp cappedProp(fxpDataTypeProp aProp)
{
    if (aProp.getUWordLength() > 128) {
        aProp.setWordLength(128);
    }
    return aProp;
}

}  // namespace

// ---- Evenly spaced breakpoints ----

void CGPrelookupLower::mGenerateEvenSpacingUtilFcn()
{
    // The body is put together from regions: below for u under bp0, in for the difference and the
    // fractional index, indexR for the split into index and fraction, and above for the end of the
    // table. They are nested at the end, which is why a region built early may hold code that runs
    // late. floorModes serves the quotient and the index, where rounding up would pick the next
    // interval.
    const MathModes floorModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false);
    bool matching = typesAreMatching();
    bool alike = uAndBpAlike();
    auto uValue = [&]() { return sameBitsAs(derefE(uVar), uType); };
    auto bp0Value = [&]() { return sameBitsAs(derefE(bp0Var), bpType); };
    auto spacingValue = [&]() { return sameBitsAs(derefE(bpSpaceVar), spacingType); };
    // u - (bp0 + aIndex * spacing) over the spacing in aT, the form of the inverse spacing.
    auto inverseSpacingFraction = [&](Expr* aIndex) {
        Type* t = alike ? bpType : doubleT();
        Expr* left = addE(castE(bp0Value(), t, &fMathModes),
                          multiplyE(castE(aIndex, t, &fMathModes), castE(spacingValue(), t, &fMathModes), t, &fMathModes),
                          t, &fMathModes);
        Expr* scaled = invSpc != nullptr
                           ? multiplyE(minusE(castE(uValue(), t, &fMathModes), left, t, &fMathModes),
                                       castE(derefE(invSpc), t, &fMathModes), t, &fMathModes)
                           : divisionE(minusE(castE(uValue(), t, &fMathModes), left, t, &fMathModes),
                                       castE(spacingValue(), t, &fMathModes), t, &fMathModes);
        return castE(scaled, fractionType, &fFractionModes);
    };

    // BELOW: index 0; the fraction 0, or extrapolated from bp0.
    Region* below = nullptr;
    if (inputCanBeOOR) {
        below = basicBlockR(bpIndexS(kE(containerT(fxpDtpIndex), 0.0)));
        if (!indexOnly) {
            if (extrapMethod == LOOKUP_CLIP_EXTRP) {
                below->append(fractionS(clipFractionE(false)));
            } else {
                // Divides by the spacing directly and does not use the reciprocal, since invSpc is
                // assigned in the region for u within the range, which does not run for this u.
                // For bp0 = 0, spacing 10 and u = -5 the fraction is -0.5.
                Type* t = alike ? uType : doubleT();
                Expr* d = minusE(castE(uValue(), t, &fMathModes), castE(bp0Value(), t, &fMathModes), t, &fMathModes);
                Expr* q = divisionE(d, castE(spacingValue(), t, &fMathModes), t, &fMathModes);
                below->append(fractionS(castE(q, fractionType, &fFractionModes)));
            }
        }
    }

    // IN, first part: uAdjust = u - bp0.
    Region* in = basicBlockR();
    if (outputMode) {
        // Single is enough when both operands fit in it exactly; otherwise the difference is
        // formed in double.
        Type* t = fxpDataTypeFitsInFloatSingle(fxpDtpU) && fxpDataTypeFitsInFloatSingle(fxpDtpBp) ? singleT() : doubleT();
        uAdjust = localV(t, "uAdjust");
        in->append(assignS(uAdjust, minusE(castE(uValue(), t, &fMathModes), castE(bp0Value(), t, &fMathModes), t,
                                           &fMathModes)));
    } else if (matching) {
        uAdjust = localV(spacingContainerType, "uAdjust");
        // Matching types have one scale, so the stored integers are subtracted as they are. With
        // out-of-range input the test against bp0 comes first, so the true difference is not
        // negative and the container of the spacing can take it: signed 8-bit 100 and -100 give
        // 200 in an unsigned 8-bit container.
        in->append(assignS(uAdjust, minusE(derefE(uVar), derefE(bp0Var), spacingContainerType, &fMathModes)));
    } else {
        uAdjust = localV(subtractionType, "uAdjust");
        in->append(assignS(uAdjust, minusE(castE(uValue(), subtractionType, &fMathModes),
                                           castE(bp0Value(), subtractionType, &fMathModes), subtractionType,
                                           &fMathModes)));
    }
    Type* uAdjT = uAdjust->type();

    // IN, second part: fbpIndex, the fractional breakpoint index.
    bool inverseSpacing = outputMode || (isFloat(uType) && isFloat(bpType) && isFloat(spacingType));
    if (hasPower2EvenSpacing) {
        if (matching && log2Evenspacing != 0) {
            Type* c = containerT(uAdjT);
            fbpIndex = localV(c, "fbpIndex");
            // Dividing by 2^log2Evenspacing is a shift of the stored difference: with log2 = 2 a
            // difference of 13 gives index 3, and the bits shifted out are picked up later as the
            // fraction. A log2 of 0 needs no shift and is handled by the next branch.
            in->append(assignS(fbpIndex, shiftRightArithE(sameBitsAs(derefE(uAdjust), c), uint32E(log2Evenspacing), c)));
        } else if (matching) {
            fbpIndex = localV(uAdjT, "fbpIndex");
            in->append(assignS(fbpIndex, derefE(uAdjust)));
        } else {
            fxpDataTypeProp D = fxpDtProp(uAdjT);
            ALG_CHECK_OR_RETURN(D.getSlopeAdjustmentFactor() == fxpDtpBp.getSlopeAdjustmentFactor(),
                                "fxpDtpAdjust.getSlopeAdjustmentFactor() == fxpDtpBp.getSlopeAdjustmentFactor()", );
            D.setSlopeAdjustmentFactor(1.0);
            // The division is done by relabelling the bits with a smaller exponent, without an
            // instruction for it. Take a difference exponent of -4, a breakpoint exponent of -2
            // and log2 = 3, that is a spacing of 2: the new exponent is -4 - 3 + 2 = -5, and
            // stored 40, which was 2.5, now reads 1.25 intervals.
            D.setFixedExponent(D.getFixedExponent() - static_cast<int>(log2Evenspacing) - fxpDtpBp.getFixedExponent());
            Type* dT = fxpDtProp2T(D);
            fbpIndex = localV(dT, "fbpIndex");
            in->append(assignS(fbpIndex, sameBitsAs(derefE(uAdjust), dT)));
        }
    } else if (inverseSpacing) {
        fbpIndex = localV(uAdjT, "fbpIndex");
        // 1 / spacing: in the spacing type when it is floating, else in uAdjust's floating type,
        // where a fixed-point spacing type would lose the reciprocal.
        Type* invT = isFloat(spacingType) ? spacingType : uAdjT;
        invSpc = localV(invT, "invSpc");
        // Computed once and used twice, for the fractional index here and for the fraction within
        // the interval, so one division serves both.
        in->append(assignS(invSpc, divisionE(kE(invT, 1.0), castE(spacingValue(), invT, &fMathModes), invT, &fMathModes)));
        in->append(assignS(fbpIndex, multiplyE(derefE(uAdjust), derefE(invSpc), uAdjT, &floorModes)));
    } else if (matching) {
        fbpIndex = localV(uAdjT, "fbpIndex");
        in->append(assignS(fbpIndex, divisionE(derefE(uAdjust), derefE(bpSpaceVar), uAdjT, &floorModes)));
    } else if (!isFloat(uAdjT)) {
        fxpDataTypeProp fxpDtpfbpId = fxpDtProp(uAdjT);
        // Expresses the difference in units of the breakpoints' last bit, so that a spacing stored
        // in those units can divide it directly. With exponents -4 and -2, stored 40 (2.5) reads
        // as 10; a spacing of 2 is stored as 8, and 10 / 8 = 1.25 intervals. The slope factors
        // cancel only if they are equal, hence the check.
        fxpDtpfbpId.setFixedExponent(fxpDtpfbpId.getFixedExponent() - fxpDtpBp.getFixedExponent());
        ALG_CHECK_OR_RETURN(fxpDtpfbpId.getSlopeAdjustmentFactor() == fxpDtpBp.getSlopeAdjustmentFactor(),
                            "fxpDtpfbpId.getSlopeAdjustmentFactor() == fxpDtpBp.getSlopeAdjustmentFactor()", );
        fxpDtpfbpId.setSlopeAdjustmentFactor(1.0);
        Type* dT = fxpDtProp2T(fxpDtpfbpId);
        fbpIndex = localV(dT, "fbpIndex");
        Expr* scaled = sameBitsAs(sameBitsAs(derefE(uAdjust), containerT(uAdjT)), dT);
        in->append(assignS(fbpIndex, divisionE(scaled, derefE(bpSpaceVar), dT, &floorModes)));
    } else {
        fbpIndex = localV(uAdjT, "fbpIndex");
        in->append(assignS(fbpIndex, divisionE(derefE(uAdjust), castE(spacingValue(), uAdjT, &fMathModes), uAdjT,
                                               &floorModes)));
    }

    // ABOVE: the last interval (classic) or the last breakpoint.
    bool rangeTested = inputCanBeOOR || classicIndexing;
    Region* above = nullptr;
    // Classic indexing needs the test even when u stays within the breakpoints: u equal to the
    // last one gives a quotient of maxIndex, which must become index maxIndex - 1 with fraction 1.
    if (rangeTested) {
        above = basicBlockR(aboveIndexS());
        if (!indexOnly) {
            if (extrapMethod == LOOKUP_CLIP_EXTRP) {
                above->append(fractionS(clipFractionE(true)));
            } else {
                ALG_CHECK_OR_RETURN(isFloat(fractionType), "isFloat(fractionType)", );
                ALG_CHECK_OR_RETURN(classicIndexing, "classicIndexing", );
                Type* maxT = maxIndexVar->type();
                Expr* last = minusE(derefE(maxIndexVar), numericConstE(maxT, 1), maxT, &fMathModes);
                // Measures u from the left end of the last interval. With bp0 = 0, spacing 10,
                // maxIndex 4 and u = 45 this is (45 - 30) / 10 = 1.5. The region is nested after
                // the assignment of invSpc, so the reciprocal is available here.
                above->append(fractionS(inverseSpacingFraction(last)));
            }
        }
    }

    // INDEX: the integer part of fbpIndex and the fraction within the interval.
    Region* indexR = basicBlockR(bpIndexS(castE(derefE(fbpIndex), containerT(fxpDtpIndex), &floorModes)));
    if (!indexOnly) {
        Expr* value = nullptr;
        if (hasPower2EvenSpacing) {
            ALG_CHECK_OR_RETURN(uAdjust != 0, "uDiffVar != 0", );
            ALG_CHECK_OR_RETURN(!isFloat(uType), "!isFloat(uType)", );
            ALG_CHECK_OR_RETURN(!isFloat(bpType), "!isFloat(bpType)", );
            if (fxpDtpU.hasSameSlopeAdjustmentFactor(fxpDtpBp)) {
                Expr* A = sameBitsAs(derefE(uAdjust), containerT(uAdjT));
                fxpDataTypeProp D = fxpDtProp(A->type());
                // n is the number of bits of the stored difference that lie below one interval.
                // Matching types have exactly log2Evenspacing of them. Otherwise the finer
                // exponent of the difference adds some: log2 = 3 with exponents -4 and -2 gives 3
                // + 4 - 2 = 5.
                int n = matching ? static_cast<int>(log2Evenspacing)
                                 : static_cast<int>(log2Evenspacing) - fxpDtProp(uAdjT).getFixedExponent() +
                                       fxpDtpBp.getFixedExponent();
                if (n == 0) {
                    value = numericConstE(fractionType, 0.0);
                } else {
                    ALG_CHECK_OR_RETURN(n > 0 && static_cast<unsigned>(n) < D.getUWordLength(),
                                        "the fraction bits fit the difference", );
                    Type* aT = A->type();
                    // The low n bits: 2^n - 1 as an integer of A's type.
                    double mask = std::ldexp(1.0, n) - 1.0;
                    Expr* low = bitwiseAndE(A, numericConstE(aT, mask), aT);
                    fxpDataTypeProp scaled = D;
                    scaled.setFixedExponent(-n);
                    // The masked bits are read with exponent -n, which turns them into a fraction
                    // of the interval without a division. For a difference of 13 and n = 2, 13 & 3
                    // = 1 reads as 1/4, and 13 / 4 is indeed 3.25.
                    value = castE(sameBitsAs(low, fxpDtProp2T(scaled)), fractionType, &fFractionModes);
                }
            } else {
                fxpDataTypeProp D = fxpDtProp(uAdjT);
                // With different slope factors the fraction is not a plain group of bits. The
                // difference is relabelled as a number of intervals, with the ratio of the factors
                // as its slope, and the index is subtracted from it. The result lies between 0 and
                // 1, so the unsigned type can hold it.
                D.setSlopeAdjustmentFactor(D.getSlopeAdjustmentFactor() / fxpDtpBp.getSlopeAdjustmentFactor());
                D.setFixedExponent(D.getFixedExponent() - static_cast<int>(log2Evenspacing) - fxpDtpBp.getFixedExponent());
                Type* dT = fxpDtProp2T(D);
                fxpDataTypeProp unsignedD = D;
                fxpChangeFixptSigned2Unsigned(&unsignedD);
                Expr* diff = minusE(sameBitsAs(derefE(uAdjust), dT), castE(derefE(bpIndexVar), dT, &fMathModes),
                                    fxpDtProp2T(unsignedD), &fMathModes);
                value = castE(diff, fractionType, &fFractionModes);
            }
        } else if (!outputMode) {
            Type* t = matching ? spacingContainerType : spacingType;
            // Removes the whole intervals from the difference and divides the rest by the spacing.
            // With a difference of 27, a spacing of 10 and index 2: 27 - 20 = 7, and 7 / 10 gives
            // 0.7.
            Expr* offset =
                multiplyE(castE(derefE(bpIndexVar), t, &fMathModes), sameBitsAs(derefE(bpSpaceVar), t), t, &fMathModes);
            Expr* diff = minusE(matching ? sameBitsAs(derefE(uAdjust), t) : derefE(uAdjust), offset,
                                matching ? t : uAdjT, &fMathModes);
            value = divisionE(diff, sameBitsAs(derefE(bpSpaceVar), t), fractionType, &fFractionModes);
        } else {
            value = inverseSpacingFraction(derefE(bpIndexVar));
        }
        if (value == nullptr) {
            return;
        }
        indexR->append(fractionS(value));
    }
    // Corrects the left index after it has been found. For u = 26 between 20 and 30, above gives
    // the right one since 26 > 20, while a u of exactly 20 stays. Nearest compares 30 - 26 = 4
    // with 26 - 20 = 6 and goes right too.
    if (nearestOrAbove()) {
        ALG_CHECK_OR_RETURN(indexOnly, "indexOnly", );
        ALG_CHECK_OR_RETURN(!classicIndexing, "!classicIndexing", );
        // The breakpoints next to u in one exact type with u: bp0 + i * spacing.
        Type* t = exactBreakpointType();
        auto breakpointAt = [&](Expr* aIndex) {
            return addE(castE(bp0Value(), t, &fMathModes),
                        multiplyE(castE(aIndex, t, &fMathModes), castE(spacingValue(), t, &fMathModes), t, &fMathModes),
                        t, &fMathModes);
        };
        Expr* moveUp = nullptr;
        if (interpMethod == LOOKUP_ABOVE_INTRP) {
            moveUp = greaterThanE(castE(uValue(), t, &fMathModes), breakpointAt(derefE(bpIndexVar)));
        } else {
            moveUp = nearestIsRightE(breakpointAt(derefE(bpIndexVar)),
                                     breakpointAt(addE(castE(derefE(bpIndexVar), uint32T(), &fMathModes), uint32E(1),
                                                       uint32T(), &fMathModes)),
                                     t);
        }
        indexR->append(ifR(moveUp, basicBlockR(bpIndexS(addE(derefE(bpIndexVar), numericConstE(bpIndexVar->type(), 1),
                                                             bpIndexVar->type(), &fMathModes)))));
    }

    // Assembly.
    if (rangeTested) {
        fxpBlockProperties props;
        initializeFixptBlockProperties(props, "cg_getprelookupEven");
        fxpDataTypeProp relop = fxpPromoteToDeploymentInt(
            props, fxpSelectRelopDataType(props, cappedProp(fxpDtProp(fbpIndex->type())),
                                          cappedProp(fxpDtProp(maxIndexVar->type())), getMaxPrecisionDataTypeOptions()));
        Type* T = fxpDtProp2T(relop);
        Var* lessThanBpnVar = localV(boolT(), "lessThanBpnVar");
        // The limit is tested on fbpIndex and not on the stored index, because the conversion to
        // the index type wraps: a quotient of 300 would become 44 in an 8-bit index and look like
        // a valid interval.
        in->append(assignS(lessThanBpnVar, lessThanE(castE(derefE(fbpIndex), T, &floorModes),
                                                     castE(derefE(maxIndexVar), T, &floorModes))));
        in->append(ifR(derefE(lessThanBpnVar), indexR, above));
        if (inputCanBeOOR) {
            Var* lessThanBp0 = localV(boolT(), "lessThanBp0");
            insertRegionAtEnd(basicBlockR(lessThanBp0S(lessThanBp0, derefE(bp0Var))));
            // The difference is formed inside the else part, after u has been found not to lie
            // below bp0. Moving it in front of this test would let an unsigned difference wrap for
            // a small u.
            insertRegionAtEnd(ifR(derefE(lessThanBp0), below, in));
        } else {
            insertRegionAtEnd(in);
        }
    } else {
        in->append(indexR);
        insertRegionAtEnd(in);
    }
}

// A type in which the sums and differences of nearestIsRightE and the rebuilt breakpoints can be
// compared. The sign is needed because a difference may be negative. A common type of 16 bits
// becomes 19 bits wide, and the width stops at 128.
Type* CGPrelookupLower::exactBreakpointType()
{
    if (isFloat(uType) || isFloat(bpType)) {
        return doubleT();
    }
    // u and the breakpoints with the finer exponent, three bits more for the sums and differences.
    fxpBlockProperties props;
    initializeFixptBlockProperties(props, "cg_getprelookup");
    fxpDataTypeProp t = fxpSelectRelopDataType(props, fxpDtpU, fxpDtpBp, getMaxPrecisionDataTypeOptions());
    t.setIsSigned(true);
    t.setWordLength(std::min(128u, t.getUWordLength() + 3));
    return fxpDtProp2T(t);
}

// Compares bp[i + 1] - u <= u - bp[i]: for 20 and 30, u = 25 gives 5 <= 5 and goes right, u = 24
// gives 6 <= 4 and stays. u is built twice so that each side of the comparison has its own
// expression.
Expr* CGPrelookupLower::nearestIsRightE(Expr* aLeft, Expr* aRight, Type* aT)
{
    // The right breakpoint is at least as close as the left one: a tie goes right.
    Expr* uT = castE(sameBitsAs(derefE(uVar), uType), aT, &fMathModes);
    Expr* uT2 = castE(sameBitsAs(derefE(uVar), uType), aT, &fMathModes);
    return lessThanEqualE(minusE(aRight, uT, aT, &fMathModes), minusE(uT2, aLeft, aT, &fMathModes));
}

// ---- Searched breakpoints ----

void CGPrelookupLower::mGenerateSearchUtilFcn()
{
    // Classifies u against the first and the last breakpoint, issues an index-search call for the
    // interval, and derives the fraction from the breakpoints on either side of the index. The
    // search itself is not written out here: the call is an INDEXSEARCH intrinsic of the kind that
    // CGIndexSearchLower reads.
    const MathModes floorModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false);
    bool matching = typesAreMatching();
    bool alike = uAndBpAlike();
    Type* bpCT = containerT(fxpDtpBp);
    auto uValue = [&]() { return sameBitsAs(derefE(uVar), uType); };
    auto bpAt = [&](Expr* aIndex) { return varElementE(bpVar, aIndex); };
    auto bpValueAt = [&](Expr* aIndex) { return sameBitsAs(bpAt(aIndex), bpType); };
    auto maxIndexU32 = [&]() { return castE(derefE(maxIndexVar), uint32T(), &fMathModes); };
    auto minusOne = [&](Expr* aE) { return minusE(aE, uint32E(1), uint32T(), &fMathModes); };

    // u in the breakpoints' type, saturated and rounded down.
    Var* uCast = localV(bpCT, "uCast");
    MathModes saturateFloor(OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR, false, false);
    // Rounding down does not change the interval of a fixed-point u: a breakpoint is representable
    // in its own type, so u reaches it exactly when the rounded u does. With integer breakpoints,
    // 2.75 becomes 2 and is still below 3. Saturation keeps a u beyond the type's range at its
    // end, where wrapping would bring it back among the breakpoints.
    insertRegionAtEnd(basicBlockR(assignS(uCast, sameBitsAs(castE(uValue(), bpType, &saturateFloor), bpCT))));
    Var* bp0 = localV(bpCT, "bp0");
    insertRegionAtEnd(basicBlockR(assignS(bp0, bpAt(uint32E(0)))));
    Var* lessThanBp0 = localV(boolT(), "lessThanBp0");
    insertRegionAtEnd(basicBlockR(lessThanBp0S(lessThanBp0, derefE(bp0))));

    // (u - bp[aLeft]) / (bp[aRight] - bp[aLeft]) for the extrapolations.
    auto extrapolatedFraction = [&](Expr* aLeft, Expr* aRight) {
        Type* t = alike ? uType : doubleT();
        // aLeft is needed in the numerator and again in the denominator, so the first use takes a
        // clone. Going below passes 0 and 1, going above passes the last two breakpoints; with 30
        // and 40, u = 45 gives 15 / 10 = 1.5.
        Expr* num = minusE(castE(uValue(), t, &fMathModes), castE(bpValueAt(aLeft->clone()), t, &fMathModes), t,
                           &fMathModes);
        Expr* den = minusE(castE(bpValueAt(aRight), t, &fMathModes), castE(bpValueAt(aLeft), t, &fMathModes), t,
                           &fMathModes);
        return castE(divisionE(num, den, t, &fMathModes), fractionType, &fFractionModes);
    };

    // BELOW.
    Region* below = basicBlockR(bpIndexS(kE(containerT(fxpDtpIndex), 0.0)));
    if (!indexOnly) {
        if (extrapMethod == LOOKUP_CLIP_EXTRP) {
            below->append(fractionS(clipFractionE(false)));
        } else {
            ALG_CHECK_OR_RETURN(isFloat(fractionType), "isFloat(fractionType)", );
            below->append(fractionS(extrapolatedFraction(uint32E(0), uint32E(1))));
        }
    }

    // u below the last breakpoint.
    Var* lessThanBpn = localV(boolT(), "lessThanBpn");
    // A fixed-point u can use its rounded form, for which the comparison with a breakpoint comes
    // out the same. A floating u is compared in its own type, as the cast to the breakpoint type
    // may have moved it.
    Expr* belowLast = !isFloat(uType)
                          ? lessThanE(derefE(uCast), bpAt(maxIndexU32()))
                          : lessThanE(uValue(), castE(bpValueAt(maxIndexU32()), uType, &fMathModes));
    insertRegionAtEnd(basicBlockR(assignS(lessThanBpn, belowLast)));

    // SEARCH.
    Region* search = basicBlockR();
    Var* startIndex = localV(uint32T(), "startIndex");
    // The search starts at the stored index if there is one, and otherwise in the middle, at index
    // 2 for a maximum of 4. prevIndexVar is a parameter that is itself a pointer, so the first
    // dereference reads the pointer and the second the index.
    search->append(assignS(startIndex, usePrevIndex ? castE(derefE(derefE(prevIndexVar)), uint32T(), &fMathModes)
                                                    : shiftRightArithE(maxIndexU32(), uint32E(1), uint32T())));
    // A double u is searched in its own precision against single breakpoints. Narrowed to single
    // it could round up onto a breakpoint that it lies just below, and the search would answer the
    // next interval.
    Var* searchU = DoubleType::isa(uType) && SingleType::isa(bpType) ? uVar : uCast;
    // The order is the one CGIndexSearchLower::mInitFromCallExpr reads. Variables are passed as
    // references and settings as constants, as it requires, and the index variable is among the
    // inputs because the answer is written through it. inputCanBeOOR takes the place of the range
    // flag: in that case the call sits behind the tests against both end breakpoints.
    std::vector<Expr*> args = {varE(searchU),
                               varE(bpVar),
                               varE(startIndex),
                               uint32E(searchMeth),
                               uint32E(static_cast<uint32_t>(fMathModes.getOverflowMode())),
                               varE(bpIndexVar),
                               varE(maxIndexVar),
                               boolE(usePrevIndex),
                               boolE(classicIndexing),
                               boolE(hasPower2EvenSpacing),
                               uint32E(log2Evenspacing),
                               boolE(inputCanBeOOR)};
    std::vector<Type*> argTypes;
    for (Expr* a : args) {
        argTypes.push_back(a->type());
    }
    AbstractCallExpr* searchCall = getIntrinsicFcnCall(INDEXSEARCH, argTypes, {}, args, nullptr);
    ALG_CHECK_OR_RETURN(searchCall != nullptr, "the index-search call", );
    search->append(exprS(searchCall));

    auto bpIndexU32 = [&]() { return castE(derefE(bpIndexVar), uint32T(), &fMathModes); };
    // Both helpers read bpIndexVar, so code that uses them has to be appended after the search
    // call. They build a new expression at each use.
    auto left = [&]() { return bpAt(bpIndexU32()); };
    auto right = [&]() { return bpAt(addE(bpIndexU32(), uint32E(1), uint32T(), &fMathModes)); };
    if (!indexOnly) {
        Expr* value = nullptr;
        if (!outputMode) {
            fxpBlockProperties props;
            initializeFixptBlockProperties(props, "cg_prelookup_calculateFraction");
            Type* promotedCT = containerT(fxpPromoteToDeploymentIntOrBiggerWL(props, fxpDtpBp));
            fxpDataTypeProp unsignedBp = fxpDtpBp;
            fxpChangeFixptSigned2Unsigned(&unsignedBp);
            Expr* num = nullptr;
            Expr* den = nullptr;
            if (matching) {
                fxpDataTypeProp unsignedU = fxpDtpU;
                fxpChangeFixptSigned2Unsigned(&unsignedU);
                Var* bpLeftVar = localV(containerT(fxpDtpU), "bpLeftVar");
                search->append(assignS(bpLeftVar, left()));
                // The difference is read as unsigned, since the index found puts bp[left] at or
                // below u. With signed 8-bit breakpoints -100 and 100 and u = 0, the numerator is
                // 100 and the denominator 200, which a signed 8-bit type would show as -56; the
                // fraction is 0.5.
                num = minusE(derefE(uVar), derefE(bpLeftVar), containerT(unsignedU), &fMathModes);
                den = castE(minusE(right(), derefE(bpLeftVar), promotedCT, &fMathModes), containerT(unsignedBp),
                            &floorModes);
            } else {
                // Types that do not match are brought to the subtraction type derived for them
                // before the difference is taken. The result is then read in the unsigned form, on
                // the same ground that u is not below the left breakpoint.
                num = castE(minusE(castE(uValue(), subtractionType, &fMathModes),
                                   castE(sameBitsAs(left(), bpType), subtractionType, &fMathModes), subtractionType,
                                   &fMathModes),
                            fxpDtProp2T(fxpDtpSubtractionUnsigned), &fMathModes);
                den = sameBitsAs(castE(minusE(right(), left(), promotedCT, &fMathModes), containerT(unsignedBp),
                                       &floorModes),
                                 fxpDtProp2T(unsignedBp));
            }
            // The division delivers the fraction type directly, with the saturating modes, so a
            // quotient that rounds up to 1 stays at the type's largest value.
            value = divisionE(num, den, fractionType, &fFractionModes);
        } else if (alike) {
            Expr* num = minusE(uValue(), sameBitsAs(left(), bpType), uType, &fMathModes);
            Expr* den = minusE(sameBitsAs(right(), bpType), sameBitsAs(left(), bpType), uType, &fMathModes);
            value = castE(divisionE(num, den, uType, &fMathModes), fractionType, &fFractionModes);
        } else {
            Type* d = doubleT();
            Expr* num = minusE(castE(uValue(), d, &fMathModes), castE(sameBitsAs(left(), bpType), d, &fMathModes), d,
                               &fMathModes);
            Expr* den = minusE(castE(sameBitsAs(right(), bpType), d, &fMathModes),
                               castE(sameBitsAs(left(), bpType), d, &fMathModes), d, &fMathModes);
            value = divisionE(num, den, fractionType, &fFractionModes);
        }
        search->append(fractionS(value));
    }
    if (nearestOrAbove()) {
        ALG_CHECK_OR_RETURN(indexOnly, "indexOnly", );
        ALG_CHECK_OR_RETURN(!classicIndexing, "!classicIndexing", );
        Type* t = exactBreakpointType();
        auto inT = [&](Expr* aBp) { return castE(sameBitsAs(aBp, bpType), t, &fMathModes); };
        Expr* moveUp = nullptr;
        if (interpMethod == LOOKUP_ABOVE_INTRP) {
            // A u exactly on its left breakpoint keeps the index. Any u above it moves one up, to
            // the first breakpoint that is not below u.
            moveUp = greaterThanE(castE(uValue(), t, &fMathModes), inT(left()));
        } else {
            // Only an interval to the right has a right breakpoint: the test reads it only then.
            moveUp = logicalAndE(lessThanE(castE(derefE(bpIndexVar), maxIndexVar->type(), &fMathModes),
                                           derefE(maxIndexVar)),
                                 nearestIsRightE(inT(left()), inT(right()), t));
        }
        search->append(ifR(moveUp, basicBlockR(bpIndexS(addE(derefE(bpIndexVar), numericConstE(bpIndexVar->type(), 1),
                                                               bpIndexVar->type(), &fMathModes)))));
    }

    // ABOVE.
    Region* above = basicBlockR(aboveIndexS());
    if (!indexOnly) {
        if (extrapMethod == LOOKUP_CLIP_EXTRP) {
            above->append(fractionS(clipFractionE(true)));
        } else {
            ALG_CHECK_OR_RETURN(isFloat(fractionType), "isFloat(fractionType)", );
            ALG_CHECK_OR_RETURN(classicIndexing, "classicIndexing", );
            above->append(fractionS(extrapolatedFraction(minusOne(maxIndexU32()), maxIndexU32())));
        }
    }

    // Assembly.
    if (inputCanBeOOR) {
        // The conditions are tried in order: below the first breakpoint, then below the last, and
        // above for the rest. The search and the fraction behind it therefore run for a u within
        // the breakpoints.
        insertRegionAtEnd(ifR(derefE(lessThanBp0), derefE(lessThanBpn), below, search, above));
    } else if (searchMeth == LOOKUP_BINARY_SEARCH && (!classicIndexing || usePrevIndex)) {
        insertRegionAtEnd(ifR(derefE(lessThanBpn), search, above));
    } else {
        insertRegionAtEnd(search);
    }
}

// ---- The replacement ----

bool CGPrelookupLower::mReplaceCallExpr()
{
    Fcn* preLookupFcn = getUtilityFcn();
    ALG_CHECK_OR_RETURN(preLookupFcn != 0, "preLookupFcn != 0", false);
    size_t loopWidth = 1;
    if (MatrixType* m = MatrixType::cast(VarExpr::isa(u) ? baseT(u->type()) : u->type())) {
        loopWidth = m->numElements();
    }
    ALG_CHECK_OR_RETURN(loopWidth == 1, "loopWidth == 1", false);
    MultiOutputCallExpr* call = preLookupLowerFcnCallExpr();
    SourceLocPropagator located(context(), call);

    // Counts the parameters by the same conditions as the signature, apart from the building of
    // the argument list. The comparisons with args.size() and with the function's own count
    // further down catch a condition changed in one place only.
    uint32_t numInputs = 2;
    if (hasMaxIndexInput()) {
        ++numInputs;
    }
    if (!indexOnly) {
        ++numInputs;
    }
    if (usePrevIndex) {
        ++numInputs;
    }
    if (hasSpacingInput()) {
        ++numInputs;
    }

    std::vector<Expr*> args;
    // A reference is read through and a value is passed as it is; valueOf does the same for the
    // first breakpoint and the spacing.
    args.push_back(VarExpr::isa(u) ? derefE(u->clone()) : u->clone());
    auto valueOf = [&](Expr* aE) { return VarExpr::isa(aE) ? derefE(aE->clone()) : aE->clone(); };
    if (searchMeth != LOOKUP_EVEN_SEARCH) {
        Type* base = baseT(bp->type());
        args.push_back(isPointer(base) || isStaticMatrix(base) ? derefE(bp->clone()) : bp->clone());
    } else if (evenSpacingFormat) {
        args.push_back(valueOf(bp));
        if (hasSpacingInput()) {
            args.push_back(valueOf(bpSpace));
        }
    } else {
        ALG_CHECK_OR_RETURN(bpSpace == 0, "bpSpace == 0", false);
        Var* bpVariable = bp->var();
        args.push_back(varElementE(bpVariable, 0u));
        if (hasSpacingInput()) {
            // The spacing is formed at the call from the first two breakpoints, so the function
            // works the same whether it was given or not. For 10 and 14 it is 4. Its type is the
            // unsigned form of the breakpoint type, which holds a distance that the signed type
            // could not.
            args.push_back(minusE(sameBitsAs(varElementE(bpVariable, 1u), bpType),
                                  sameBitsAs(varElementE(bpVariable, 0u), bpType), spacingType, &fMathModes));
        }
    }
    if (hasMaxIndexInput()) {
        if (useMaxIndexValue) {
            // A size the uint32 maximum index cannot hold, or one known only at run time, is
            // not passed as a constant.
            ALG_CHECK_OR_RETURN(maxIndexConst->isKnown(), "cgmaxIndexConst is a known size", false);
            ALG_CHECK_OR_RETURN(maxIndexConst->toInt64() >= 0 && maxIndexConst->toInt64() <= int64_t(0xFFFFFFFFU),
                                "maxIndex->size64().toSizeT() <= ((uint32_T)(0xFFFFFFFFU))", false);
            Expr* size = maybeCastExpr(*this, maxIndexConst, uint32T());
            ALG_CHECK_OR_RETURN(size != nullptr, "cgmaxIndexConst is a known size", false);
            args.push_back(size);
        } else {
            args.push_back(derefE(maxIndex->clone()));
        }
    }
    if (!indexOnly) {
        // The fraction is passed as a pointer and not read, since the function stores its result
        // through it. The previous index goes in the same way, because it is read at the start and
        // written at the end.
        args.push_back(fraction->clone());
    }
    if (usePrevIndex) {
        Expr* previous = prevIndex->clone();
        CalleeFcn* callee = CalleeFcn::cast(call->calleeFcn());
        // After scalarization the call handles one element per loop pass, while the previous
        // indices are still kept as a matrix. The index variable of the enclosing loop selects the
        // element for this pass, so that each one continues from its own last index.
        if (callee->getAlgorithmInfo() != nullptr && callee->getAlgorithmInfo()->getHasBeenScalarized()) {
            ForEntryStmt* aForLoopStmt = getEnclosingForLoop(call);
            ALG_CHECK_OR_RETURN(aForLoopStmt != 0, "aForLoopStmt != 0", false);
            ALG_CHECK_OR_RETURN(MatrixType::isa(baseT(prevIndex->type())), "MatrixType::isa(baseT(prevIndex->type()))",
                                false);
            previous = exprElementRefE(previous, derefE(aForLoopStmt->indexVar()));
        }
        args.push_back(previous);
    }
    uint32_t inputIdx = static_cast<uint32_t>(args.size());
    ALG_CHECK_OR_RETURN(numInputs == inputIdx, "numInputs == inputIdx", false);
    ALG_CHECK_OR_RETURN(preLookupFcn->numInputs() == numInputs, "numInputs == inputIdx", false);
    // The arguments in the parameters' types: scalars as the same stored integers.
    for (unsigned i = 0; i < args.size(); ++i) {
        if (!MatrixType::isa(args[i]->type()) && !PointerType::isa(args[i]->type())) {
            // The parameters are containers, so a scalar is handed over with its bits unchanged.
            // Pointers and matrices are left alone: their parameter types are already those of the
            // objects they refer to.
            args[i] = sameBitsAs(args[i], preLookupFcn->inputType(i));
        }
    }
    Expr* fcnCall = callE(preLookupFcn, args);
    Expr* target = index->clone();
    SeseStmt* stmt = assignS(target, sameBitsAs(fcnCall, baseT(target->type())));
    Region* region = basicBlockR(stmt);
    // The call has to be the root expression of a statement, because the replacement is a region
    // that takes that statement's place. The arguments and the target were cloned beforehand and
    // so do not depend on the old statement.
    SeseStmt* root = SeseStmt::cast(call->root());
    ALG_CHECK_OR_RETURN(root != nullptr, "the prelookup call is the expression of a statement", false);
    replaceStmtWithRegion(root, region);
    // Runs after the replacement and derives the tags of the new region from the old root
    // statement.
    deriveTagsInRegion(region, root);
    return true;
}
}  // namespace CG
