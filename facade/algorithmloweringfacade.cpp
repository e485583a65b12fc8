// The facade of the facade lowerers: utility-function names, element builders, loop queries,
// and the facade pass's dispatcher with the target-library replacement of convolution,
// correlation, 2-D FIR and n-D lookup calls.
#include "facade/algorithmloweringfacade.hpp"

#include <algorithm>

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "facade/checks.hpp"
#include "facade/facadelowerers.hpp"
#include "facade/loweringswitches.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/ExprTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Tags.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeChecker.hpp"
#include "services/SharedUtilityInterface.hpp"
#include "support/LoopAnalyzer.hpp"
#include "tfl/CoreTflFacade.hpp"
#include "tfl/TflFacade.hpp"

namespace CG {

// ---- The convolution record ----

AlgorithmTflInfoConvCorr1d::AlgorithmTflInfoConvCorr1d() : AlgorithmTflInfo(TflAlgorithmId::CONVCORR1D) {}

AlgorithmTflInfoConvCorr1d::~AlgorithmTflInfoConvCorr1d() = default;

bool AlgorithmTflInfoConvCorr1d::operator==(const AlgorithmTflInfo& aOther) const
{
    // sameBase establishes that aOther is a convolution record before its fields are read.
    if (!sameBase(aOther)) {
        return false;
    }
    const AlgorithmTflInfoConvCorr1d& o = static_cast<const AlgorithmTflInfoConvCorr1d&>(aOther);
    return fParam0 == o.fParam0 && fParam1 == o.fParam1 && fParam2 == o.fParam2;
}

// The copy is built in aPool's memory by placement new, so it must not be freed with delete.
// Without a pool, or when the allocation fails, the answer is null.
AlgorithmTflInfo* AlgorithmTflInfoConvCorr1d::getCopy(MemPool* aPool) const
{
    void* block = aPool ? mempool_alloc_fast(aPool, sizeof(AlgorithmTflInfoConvCorr1d)) : nullptr;
    return block ? new (block) AlgorithmTflInfoConvCorr1d(*this) : nullptr;
}

AlgorithmTflInfoConvCorr1d* AlgorithmTflInfoConvCorr1d::cast(AlgorithmTflInfo* aInfo)
{
    if (aInfo == nullptr) {
        return nullptr;
    }
    ALG_REQUIRE_TEXT(aInfo->isAlgorithm(TflAlgorithmId::CONVCORR1D), "(info -> getAlgorithmID()) == CONVCORR1D");
    return dynamic_cast<AlgorithmTflInfoConvCorr1d*>(aInfo);
}

// ---- Construction and names ----

AlgorithmLoweringFacade::AlgorithmLoweringFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope,
                                                 const char* aPrefix, CG_Prop* aNameMap,
                                                 AbstractCallExpr* aLowerFcnCallExpr, const MathModes* aMathModes,
                                                 SCM::SharedUtilityInterface* aSharedUtilities, bool aLower4BXVQ,
                                                 Scope* aModuleScope, bool aLower4PLC)
    : FixptConstructionFacade(aFcn, aTypeChecker, aUtilityScope, aPrefix, aNameMap, aMathModes),
      mSharedUtilities(aSharedUtilities),
      mLower4BXVQ(aLower4BXVQ),
      mLowerFcnCallExpr(aLowerFcnCallExpr),
      mModuleScope(aModuleScope),
      mLower4PLC(aLower4PLC)
{
}

AlgorithmLoweringFacade::~AlgorithmLoweringFacade()
{
    releaseName(mUtilityFcnName);
    releaseName(mAltUtilityFcnName);
}

char* AlgorithmLoweringFacade::copyName(const char* aName, size_t aLength)
{
    // Two bytes more than the text are taken, and releaseName hands back strlen + 2, so the two
    // sizes must change together: abc takes 5 bytes and gives back 5. One of the two holds the
    // terminator.
    char* copy = static_cast<char*>(mempool_alloc_fast(pool(), aLength + 2));
    if (copy != nullptr) {
        std::memcpy(copy, aName, aLength);
        copy[aLength] = '\0';
    }
    return copy;
}

// The pointer is taken by reference and cleared, so a second release of the same name does
// nothing.
void AlgorithmLoweringFacade::releaseName(char*& aName)
{
    if (aName != nullptr) {
        mempool_recycle(pool(), aName, std::strlen(aName) + 2);
        aName = nullptr;
    }
}

const char* AlgorithmLoweringFacade::getUtilityFcnName() const
{
    return mUseAltUtilityFcnName ? mAltUtilityFcnName : mUtilityFcnName;
}

// Stores the long name after asking the shared-utility interface, if there is one, for another.
// The old name is released before aName is copied, so aName must not point at the stored name
// itself; null clears the name.
void AlgorithmLoweringFacade::setUtilityFcnName(const char* aName)
{
    size_t length = aName ? std::strlen(aName) : 0;
    CG_ASSERT_TEXT(length <= static_cast<size_t>(INT_MAX), "the name is longer than 2147483647 characters");
    // The previous long name goes back to the pool as the new one replaces it.
    releaseName(mUtilityFcnName);
    if (aName == nullptr) {
        // Without a long name there is no name to use, also when an interface answered one.
        mUseAltUtilityFcnName = false;
    } else if (length <= static_cast<size_t>(INT_MAX)) {
        if (mSharedUtilities != nullptr && length > 0) {
            std::string identityText = std::string("AlgorithmLowering") + aName;
            SCM::SCMBasicUtilityIdentity identity(identityText.c_str());
            SCM::SCMBasicUtilityData data(aName);
            const char* answer = mSharedUtilities->registerSharedUtility(identity, data);
            // A null or empty answer means "use the proposed name"; another name is copied into
            // the pool before the records go.
            if (answer == nullptr || *answer == '\0' || std::strcmp(answer, aName) == 0) {
                setAltUtilityFcnName(nullptr);
                mUseAltUtilityFcnName = false;
            } else {
                // The setter copies the answer at any length, since the limit of 31 characters
                // holds only without an interface.
                setAltUtilityFcnName(answer);
                mUseAltUtilityFcnName = mAltUtilityFcnName != nullptr;
            }
        }
        mUtilityFcnName = copyName(aName, length);
    }
    if (mSharedUtilities == nullptr) {
        // Without an interface the alternative stands in for long names only: 31 characters keep
        // the long name, 32 switch to the alternative if one is stored.
        mUseAltUtilityFcnName = length >= 32 && mAltUtilityFcnName != nullptr;
    }
    // This comes last because it overrides each choice made above.
    if (BXFEAT_KMZCGUtilFunctionSanityChecker->isOn()) {
        mUseAltUtilityFcnName = false;
    }
}

// The flag is taken as given: with true and no alternative stored, getUtilityFcnName answers null.
void AlgorithmLoweringFacade::setUseAltUtilityFcnName(bool aUse) { mUseAltUtilityFcnName = aUse; }

void AlgorithmLoweringFacade::setAltUtilityFcnName(const char* aName)
{
    releaseName(mAltUtilityFcnName);
    size_t length = aName ? std::strlen(aName) : 0;
    if (mSharedUtilities == nullptr) {
        // A longer alternative is dropped, not shortened: one of 40 characters leaves no
        // alternative at all.
        if (length >= 1 && length <= 31) {
            mAltUtilityFcnName = copyName(aName, length);
        }
        // The long name is measured here as well, so that setting the alternative after the long
        // name also updates the flag.
        size_t longLength = mUtilityFcnName ? std::strlen(mUtilityFcnName) : 0;
        mUseAltUtilityFcnName = mAltUtilityFcnName != nullptr && longLength > 31;
    } else {
        if (length > 0) {
            mAltUtilityFcnName = copyName(aName, length);
        }
        mUseAltUtilityFcnName = mAltUtilityFcnName != nullptr;
    }
}

// The caller's choice counts here and not the stored flag; the answer is null when that name is
// not set.
const char* AlgorithmLoweringFacade::selectUtilityFcnName(bool aAlt) const
{
    return aAlt ? mAltUtilityFcnName : mUtilityFcnName;
}

// ---- Records, loops and elements ----

AlgorithmFcnInfo* AlgorithmLoweringFacade::getAlgorithmInfo(Fcn* aFcn)
{
    ALG_REQUIRE_TEXT(LibraryFcn::isa(aFcn), "CG::LibraryFcn::isa(aFcn)");
    return LibraryFcn::cast(aFcn)->getAlgorithmInfo();
}

ForEntryStmt* AlgorithmLoweringFacade::getEnclosingForLoop(Expr* aExpr)
{
    Stmt* stmt = aExpr ? aExpr->root() : nullptr;
    // Loops are analysed afresh for the whole function on each call, so the answer fits the graph
    // as it now stands, at the cost of a full analysis.
    analysis::LoopAnalyzer loops(stmt ? stmt->fcn() : nullptr);
    loops.analyzeLoops();
    analysis::LoopDescriptor* aLD = stmt ? loops.getLoopDescriptor(stmt) : nullptr;
    ALG_REQUIRE(aLD != 0);
    Stmt* aStmt2 = aLD->header();
    ALG_REQUIRE(aStmt2 != 0);
    ALG_REQUIRE_TEXT(ForEntryStmt::isa(aStmt2), "ForLoopStmt::isa(aStmt2)");
    return ForEntryStmt::cast(aStmt2);
}

void AlgorithmLoweringFacade::insertRegionBeforeLoop(ForEntryStmt* aForLoopStmt, Region* aRegion)
{
    ALG_CHECK_OR_RETURN(aForLoopStmt != 0, "aForLoopStmt != 0", );
    ALG_CHECK_OR_RETURN(aRegion != 0, "aRegion != 0", );
    aForLoopStmt->cfg()->insertRegion(aForLoopStmt->loopEntryEdge(), aRegion);
}

Expr* AlgorithmLoweringFacade::varElementE(Var* v, Var* idx)
{
    ALG_REQUIRE(isNumeric(v) || isPointer(v) || isMatrix(v));
    ALG_REQUIRE(isNumeric(idx));
    return varElementE(v, derefE(idx));
}

Expr* AlgorithmLoweringFacade::varElementE(Var* v, unsigned idx)
{
    ALG_REQUIRE(isNumeric(v) || isPointer(v) || isMatrix(v));
    if (isPointer(v)) {
        return elementE(derefE(v), uint32E(idx));
    }
    if (isMatrix(v)) {
        return matrixElementE(derefE(v), uint32E(idx));
    }
    // A scalar counts as one element: index 0 is the scalar itself and a larger constant index
    // fails. The overload that takes an expression makes no such test and drops the index.
    ALG_REQUIRE(idx == 0);
    return derefE(v);
}

Expr* AlgorithmLoweringFacade::varElementE(Var* v, Expr* e)
{
    ALG_REQUIRE(isNumeric(v) || isPointer(v) || isMatrix(v));
    ALG_REQUIRE(isNumeric(e));
    if (isPointer(v)) {
        return elementE(derefE(v), e);
    }
    if (isMatrix(v)) {
        return matrixElementE(derefE(v), e);
    }
    return derefE(v);
}

Expr* AlgorithmLoweringFacade::varElementRefE(Var* v, Expr* idx)
{
    ALG_REQUIRE(isNumeric(v) || isPointer(v) || isMatrix(v) || isComplex(v));
    // A pointer variable is read for the address it holds, whereas a matrix or a scalar variable
    // supplies its own address.
    if (isPointer(v)) {
        return elementRefE(derefE(v), idx);
    }
    if (isMatrix(v)) {
        return matrixElementRefE(varE(v), idx);
    }
    return varE(v);
}

Expr* AlgorithmLoweringFacade::varElementRefE(Var* v, Var* idx)
{
    ALG_REQUIRE(isNumeric(idx));
    return varElementRefE(v, derefE(idx));
}

Expr* AlgorithmLoweringFacade::varElementRefE(Var* v, unsigned idx)
{
    Type* type = v ? v->type() : nullptr;
    // Element 0 of a matrix of unknown size is reached by reading the variable, and of another
    // static matrix by the variable's own address; no element expression is built for either.
    if (idx == 0 && isStaticUnknownSizeMatrix(type)) {
        return derefE(v);
    }
    if (idx == 0 && isStaticMatrix(type)) {
        return varE(v);
    }
    return varElementRefE(v, uint32E(idx));
}

Expr* AlgorithmLoweringFacade::exprElementRefE(Expr* aExpr, Expr* idx)
{
    if (VarExpr::isa(aExpr)) {
        return varElementRefE(aExpr->var(), idx);
    }
    // An address that points at a static matrix needs the matrix form of the element address;
    // other addresses are indexed directly.
    PointerType* pointer = PointerType::cast(aExpr->type());
    if (pointer != nullptr && isStaticMatrix(pointer->pointee())) {
        return matrixElementRefE(aExpr, idx);
    }
    return elementRefE(aExpr, idx);
}

// ---- The dispatcher ----

void AlgorithmLoweringFacade::lowerAlgorithmCalls(Fcn* aFcn, Scope* aUtilityScope, const char* aPrefix,
                                                  CG_Prop* aNameMap, bool /*aUseUtilityScope*/,
                                                  bool /*aLowerLibraryFcns*/)
{
    lowerAlgorithmCalls(FacadeLowerers::standard(), aFcn, aUtilityScope, aPrefix, aNameMap);
}

bool AlgorithmLoweringFacade::hasLibraryCalls(Cfg* aCfg)
{
    const std::vector<Fcn*>& callees = aCfg->callSiteCallees();
    return std::any_of(callees.begin(), callees.end(), [](Fcn* aCallee) { return LibraryFcn::isa(aCallee); });
}

// Each library call goes one of three ways: convolution, correlation and 2-D FIR calls go to the
// target library alone, n-D lookup calls try it first and fall back on a lowerer, and the other
// listed intrinsics are given to a lowerer from aLowerers. A call whose intrinsic is not listed is
// left as it is.
void AlgorithmLoweringFacade::lowerAlgorithmCalls(const FacadeLowerers& aLowerers, Fcn* aFcn, Scope* aUtilityScope,
                                                  const char* aPrefix, CG_Prop* aNameMap)
{
    Cfg* cfg = aFcn->cfg();
    // Only calls of library functions are dispatched: a graph without any is only compacted.
    if (!hasLibraryCalls(cfg)) {
        cfg->makeCompact();
        return;
    }
    // The graph's calls as the walk begins (lowerers edit the graph, which rebuilds the list).
    const std::vector<AbstractCallExpr*> calls = cfg->callSites();
    for (AbstractCallExpr* call : calls) {
        // A call that an earlier lowering of this walk took out of the graph is not lowered.
        if (!LibraryFcn::isa(call->calleeFcn()) || !call->isAttached()) {
            continue;
        }
        // args keeps the address of this checker, so the chosen lowerer has to run within the same
        // turn of the loop.
        CoreDomainTypeChecker typeChecker(cfg->ctx());
        LibraryFcn* callee = LibraryFcn::cast(call->calleeFcn());
        if (callee == nullptr) {
            continue;
        }
        FacadeLowererArgs args{aFcn, &typeChecker, aUtilityScope, aPrefix, aNameMap, call, mSharedUtilities};
        FacadeLowererRun run = nullptr;
        switch (callee->intrinsic()) {
        case CONV_CORR_1D:
        case FIR_2D: {
            // The replacement methods work on mLowerFcnCallExpr, hence a facade is made for this
            // one call. run stays null, so no lowerer from the table follows.
            AlgorithmLoweringFacade tfl(aFcn, &typeChecker, aUtilityScope, aPrefix, aNameMap, call, nullptr, nullptr,
                                        mLower4BXVQ);
            if (callee->intrinsic() == CONV_CORR_1D) {
                tfl.lowerConvCorr1dByTfl();
            } else {
                tfl.lowerFir2dByTfl();
            }
            break;
        }
        case ARITHSHIFT:
            run = aLowerers.arithShift;
            break;
        case PRELOOKUP:
            run = aLowerers.prelookup;
            break;
        case INTERPND:
            run = mLower4BXVQ ? aLowerers.vqInterpnd : aLowerers.interpnd;
            break;
        case INTERP_POSITIONAL:
            run = aLowerers.interpndSfun;
            break;
        case INDEXSEARCH:
            run = mLower4BXVQ ? aLowerers.vqIndexSearch : aLowerers.indexSearch;
            break;
        case LOOKUPND: {
            bool unfit = false;
            // There are three outcomes: a call that was replaced is done, a call for which no
            // query could be built is left alone, and a call for which the library has no
            // replacement goes to the ordinary lowerer.
            if (!lowerLookupndByTfl(call, unfit) && !unfit) {
                run = mLower4BXVQ ? aLowerers.vqLookupnd : aLowerers.lookupnd;
            }
            break;
        }
        default:
            break;
        }
        if (run != nullptr) {
            run(args);
        }
    }
    cfg->makeCompact();
}

// ---- Target-library queries ----

template <class Info>
Info* AlgorithmLoweringFacade::newInfo()
{
    void* block = mempool_alloc_fast(pool(), sizeof(Info));
    if (block == nullptr) {
        client_assertion_failed(__FILE__, __LINE__, "out of memory");
        return nullptr;
    }
    return new (block) Info();
}

// The query owns its record and gives it back here, so a caller may return early once info is set.
AlgorithmLoweringFacade::TflQuery::~TflQuery() { AlgorithmTflInfo::destroyCopy(pool, info); }

Expr* AlgorithmLoweringFacade::askTfl(int aTflIntrinsic, const TflQuery& aQuery)
{
    CoreTflFacade tfl(cfg(), pool());
    // The outputs pointer is null unless the query lists outputs, as the lookup query does. A null
    // answer means that there is no replacement.
    return tfl.getReplacementExpr(aTflIntrinsic, aQuery.inTypes, aQuery.inputs, aQuery.outTypes,
                                  aQuery.hasOutputs ? &aQuery.outputs : nullptr, aQuery.info);
}

namespace {

// The value of a constant input that must lie in [aLow, aHigh].
bool constantIn(const Expr* aExpr, int aLow, int aHigh)
{
    // The constant test comes first, as the value is read only from a constant. Both bounds are
    // included: for 0 to 6, 6 passes and 7 does not.
    if (!ConstExpr::isa(aExpr)) {
        return false;
    }
    int32_t v = CoreAnalysisFacade::sint32Value(aExpr);
    return v >= aLow && v <= aHigh;
}

}  // namespace

// Checks the shape the library lowering depends on: the call's statement is followed by an if
// whose successor 0 is the merge. It runs before the library is asked, because applyTflAnswer uses
// the same statements without testing them.
IfStmt* AlgorithmLoweringFacade::fallbackBranchOf(AbstractCallExpr* aCallExpr)
{
    SeseStmt* callStmt = SeseStmt::cast(aCallExpr->root());
    IfStmt* branch = callStmt ? IfStmt::cast(callStmt->successor(0)) : nullptr;
    ALG_REQUIRE_TEXT(branch != nullptr && branch->role() == IfStmt::BRANCH && MergeStmt::isa(branch->successor(0)),
                     "the statement after the call is the if of its fallback branch");
    return branch;
}

// Inputs 0 to 2 are addresses, 3 and 4 pass with their own type, and 5 to 9 are constants that are
// also copied into the record: 5 to 7 into its fields, 8 as rounding mode and 9 as overflow mode.
bool AlgorithmLoweringFacade::buildConvCorr1dQuery(TflQuery& aQuery)
{
    AbstractCallExpr* call = mLowerFcnCallExpr;
    ALG_CHECK_OR_RETURN(call->numInputs() == 10, "a convolution or correlation call has 10 inputs", false);
    for (unsigned i = 5; i <= 9; ++i) {
        ALG_CHECK_OR_RETURN(ConstExpr::isa(call->input(i)), "inputs 5 to 9 of a convolution or correlation call are constants",
                            false);
    }
    ALG_CHECK_OR_RETURN(constantIn(call->input(8), 0, 6) && constantIn(call->input(9), 0, 2),
                        "inputs 8 and 9 of a convolution or correlation call are a rounding and an overflow mode", false);
    for (unsigned i = 0; i < 10; ++i) {
        Type* type = call->input(i)->type();
        if (i <= 2) {
            ALG_CHECK_OR_RETURN(PointerType::isa(type), "inputs 0 to 2 of a convolution or correlation call are addresses", false);
            type = PointerType::cast(type)->pointee();
        }
        aQuery.inTypes.push_back(type);
        aQuery.inputs.push_back(call->input(i));
    }
    aQuery.outTypes.push_back(voidT());
    AlgorithmTflInfoConvCorr1d* info = newInfo<AlgorithmTflInfoConvCorr1d>();
    if (info == nullptr) {
        return false;
    }
    info->fParam0 = sint32Value(call->input(5));
    info->fParam1 = sint32Value(call->input(6));
    info->fParam2 = sint32Value(call->input(7));
    info->setRoundingMode(sint32Value(call->input(8)));
    info->setOverflowMode(sint32Value(call->input(9)));
    // The query owns the record from this line on, so no return may be put between filling it and
    // here.
    aQuery.info = info;
    return true;
}

// Of the 23 inputs, 0 to 4 and 15 to 22 are addresses, 13 in all, listed by the type they point
// at; the 10 between them are constants, which also fill the record.
bool AlgorithmLoweringFacade::buildFir2dQuery(TflQuery& aQuery)
{
    AbstractCallExpr* call = mLowerFcnCallExpr;
    ALG_CHECK_OR_RETURN(call->numInputs() == 23, "a 2-D FIR call has 23 inputs", false);
    for (unsigned i = 5; i <= 14; ++i) {
        ALG_CHECK_OR_RETURN(ConstExpr::isa(call->input(i)), "inputs 5 to 14 of a 2-D FIR call are constants", false);
    }
    ALG_CHECK_OR_RETURN(constantIn(call->input(13), 0, 6) && constantIn(call->input(14), 0, 2),
                        "inputs 13 and 14 of a 2-D FIR call are a rounding and an overflow mode", false);
    for (unsigned i = 0; i < 23; ++i) {
        Type* type = call->input(i)->type();
        if (i <= 4 || i >= 15) {
            ALG_CHECK_OR_RETURN(PointerType::isa(type), "inputs 0 to 4 and 15 to 22 of a 2-D FIR call are addresses", false);
            type = PointerType::cast(type)->pointee();
        }
        aQuery.inTypes.push_back(type);
        aQuery.inputs.push_back(call->input(i));
    }
    aQuery.outTypes.push_back(voidT());
    AlgorithmTflInfoFir2d* info = newInfo<AlgorithmTflInfoFir2d>();
    if (info == nullptr) {
        return false;
    }
    // Position f holds the number of the input that fills field f: input 7 goes to field 0 and
    // input 5 to field 4. Inputs 5 to 12 each appear once, and reordering the list changes what
    // the record says.
    const unsigned fieldInputs[AlgorithmTflInfoFir2d::kNumFields] = {7, 8, 9, 10, 5, 6, 11, 12};
    for (int f = 0; f < AlgorithmTflInfoFir2d::kNumFields; ++f) {
        info->setField(f, sint32Value(call->input(fieldInputs[f])));
    }
    info->setRoundingMode(sint32Value(call->input(13)));
    info->setOverflowMode(sint32Value(call->input(14)));
    aQuery.info = info;
    return true;
}

void AlgorithmLoweringFacade::lowerConvCorr1dByTfl()
{
    if (fallbackBranchOf(mLowerFcnCallExpr) == nullptr) {
        return;
    }
    TflQuery query(pool());
    if (buildConvCorr1dQuery(query)) {
        applyTflAnswer(askTfl(TflFacade::TFL_CONVCORR1D, query));
    }
}

void AlgorithmLoweringFacade::lowerFir2dByTfl()
{
    if (fallbackBranchOf(mLowerFcnCallExpr) == nullptr) {
        return;
    }
    TflQuery query(pool());
    Expr* replacement = nullptr;
    {
        // The braces end this object's scope before the answer is applied, so it covers the
        // building of the query and of the replacement and not the edit of the graph.
        SourceLocPropagator located(context(), mLowerFcnCallExpr);
        if (!buildFir2dQuery(query)) {
            return;
        }
        replacement = askTfl(TflFacade::TFL_FIR2D, query);
    }
    applyTflAnswer(replacement);
}

// fallbackBranchOf must have accepted the call before, since the casts here go untested. A null
// answer removes the call and keeps the if with a constant condition; an expression takes the
// call's place.
void AlgorithmLoweringFacade::applyTflAnswer(Expr* aReplacement)
{
    AbstractCallExpr* call = mLowerFcnCallExpr;
    SeseStmt* callStmt = SeseStmt::cast(call->root());
    IfStmt* branch = IfStmt::cast(callStmt->successor(0));
    if (aReplacement == nullptr) {
        foldFallbackBranch(fcn(), call);
        return;
    }
    // The swap leaves callStmt in the graph with the replacement inside, so its out-edge can be
    // redirected afterwards.
    Expr::swap(call, aReplacement);
    // Control goes from the call straight to the merge: the if and its fallback are bypassed.
    MergeStmt* merge = MergeStmt::cast(branch->successor(0));
    cfg()->connectToEdge(callStmt->outEdge(0), merge->firstEdge());
}

void AlgorithmLoweringFacade::foldFallbackBranch(Fcn* afcn, AbstractCallExpr* e)
{
    ALG_CHECK_OR_RETURN(afcn != 0 && e != 0, "afcn != 0 && e != 0", );
    SeseStmt* callStmt = SeseStmt::cast(e->root());
    IfStmt* branch = IfStmt::cast(callStmt->successor(0));
    Expr* alwaysTrue = nodeFactory().boolExpr(true);
    // The tag is derived while the call is still in the graph, as its statement is removed at the
    // end.
    alwaysTrue->setTag(deriveTag(e));
    branch->setCondition(alwaysTrue);
    afcn->cfg()->removeStmt(callStmt);
}

// Walks the inputs in call order: one variable per dimension, the breakpoints, then the table; the
// output is the last input. The one further input per dimension after the table is counted but not
// put into the query.
bool AlgorithmLoweringFacade::buildLookupQuery(AbstractCallExpr* aCallExpr, TflQuery& aQuery)
{
    AlgorithmFcnInfo* record = getAlgorithmInfo(aCallExpr->calleeFcn());
    ALG_CHECK_OR_RETURN(record != nullptr, "algInfo!=0", false);
    int aNumDims = record->getNumDims();
    ALG_CHECK_OR_RETURN(aNumDims <= MAX_NUM_TABLE_DIMS, "aNumDims <= MAX_NUM_TABLE_DIMS", false);
    ALG_CHECK_OR_RETURN(aNumDims >= 1, "aNumDims >= 1", false);
    const CGAlgorithmInternals& internals = record->internals();
    auto intInternal = [&](const char* aKey) { return internals.getValueI(record->getAInterIdx(aKey)); };
    bool evenSpacing = intInternal("evenSpacingFormat") != 0;
    unsigned n = static_cast<unsigned>(aNumDims);
    // This counts the entries up to and including the table. Two dimensions without even spacing
    // make 2 * 2 + 1 = 5, so the call needs 5 + 2 + 1 = 8 inputs; evenly spaced ones make 3 * 2 +
    // 1 = 7 and need 10.
    unsigned numEntries = (evenSpacing ? 3 * n : 2 * n) + 1;
    // The call has one further input per dimension between the table and the output.
    ALG_CHECK_OR_RETURN(aCallExpr->numInputs() == numEntries + n + 1,
                        "an n-D lookup call has its inputs, breakpoints, table and output", false);
    // An entry read through its variable: the variable's type (the element type of a static
    // matrix, for the inputs) and its value.
    auto varEntry = [&](unsigned aInput, bool aBaseOfMatrix) {
        Var* var = ExprTools::canBeFcnInput(aCallExpr->input(aInput), true);
        ALG_CHECK_OR_RETURN(var != nullptr, "the inputs of an n-D lookup call are variables", false);
        Type* tmpType = var->type();
        // Only the lookup inputs ask for the element type; breakpoints and table keep their matrix
        // type.
        if (aBaseOfMatrix && isStaticMatrix(tmpType)) {
            tmpType = baseT(tmpType);
            ALG_CHECK_OR_RETURN(isNumeric(tmpType), "isNumeric(tmpType)", false);
        }
        aQuery.inTypes.push_back(tmpType);
        aQuery.inputs.push_back(derefE(var));
        return true;
    };
    unsigned input = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (!varEntry(input++, true)) {
            return false;
        }
    }
    for (unsigned i = 0; i < n; ++i) {
        if (!evenSpacing) {
            if (!varEntry(input++, false)) {
                return false;
            }
            continue;
        }
        // An evenly spaced dimension has two inputs, which are passed as they stand and need not
        // be variables.
        for (unsigned k = 0; k < 2; ++k, ++input) {
            aQuery.inTypes.push_back(aCallExpr->input(input)->type());
            aQuery.inputs.push_back(aCallExpr->input(input));
        }
    }
    if (!varEntry(input++, false)) {
        return false;
    }
    Expr* output = aCallExpr->input(aCallExpr->numInputs() - 1);
    Var* outVar = ExprTools::canBeFcnInput(output, true);
    ALG_CHECK_OR_RETURN(outVar != nullptr, "the inputs of an n-D lookup call are variables", false);
    // The output's type is the variable's whole type, also for a matrix, and the output expression
    // is passed itself and not a read of the variable.
    aQuery.outTypes.push_back(outVar->type());
    aQuery.outputs.push_back(output);
    aQuery.hasOutputs = true;
    AlgorithmTflInfoLookup* info = newInfo<AlgorithmTflInfoLookup>();
    if (info == nullptr) {
        return false;
    }
    info->setRoundingMode(intInternal("RndMeth"));
    info->setOverflowMode(intInternal("SaturateOnIntegerOverflow"));
    info->setN(aNumDims);
    info->setIndexSearchMethod(intInternal("IndexSearchMethod"));
    info->setInterpMethod(intInternal("InterpMethod"));
    info->setExtrapMethod(intInternal("ExtrapMethod"));
    aQuery.info = info;
    return true;
}

// aUnfit tells the two kinds of false apart: set, no query could be built and the caller leaves
// the call alone; clear, the library had no replacement and a lowerer may take over.
bool AlgorithmLoweringFacade::lowerLookupndByTfl(AbstractCallExpr* aCallExpr, bool& aUnfit)
{
    TflQuery query(pool());
    Expr* replacement = nullptr;
    {
        SourceLocPropagator located(context(), aCallExpr);
        aUnfit = !buildLookupQuery(aCallExpr, query);
        if (aUnfit) {
            return false;
        }
        replacement = askTfl(TflFacade::TFL_LOOKUPND, query);
    }
    if (replacement != nullptr) {
        // There is no fallback branch to deal with here: the replacement simply takes the call's
        // place in its tree.
        Expr::swap(aCallExpr, replacement);
    }
    return replacement != nullptr;
}

}  // namespace CG
