// The design-verification n-D lookup lowerer: the exact lookup wrapped in a choice of an
// approximated or stub table for suitable tables; the feature switch of the approximated tables.
#include "lookup/cg_vq_lookupnd.hpp"

#include "facade/checks.hpp"
#include "facade/loweringswitches.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeFactory.hpp"

namespace {

// Consulted only by approximationMayApply, and only once a table has turned out to involve no
// floating-point type; floating-point tables are accepted whatever its setting.
BxFeature approxFxpLUT("bxvqApproxFxpLUT", "Approximate integer/fixed point LUT's in BXVQ", "lookup/cg_vq_lookupnd",
                       "Vquarel", 1255600, 1, nullptr);

}  // namespace

BxFeature* const BXFEAT_bxvqApproxFxpLUT = &approxFxpLUT;

namespace CG {

CGVQLookupndLower::~CGVQLookupndLower() = default;

const char* CGVQLookupndLower::getUtilityFcnName() const { return AlgorithmLoweringFacade::getUtilityFcnName(); }

// The base class's answer is discarded: only the even-spacing format decides. mFinalizeRegion
// leaves that same format as the plain exact lookup.
bool CGVQLookupndLower::mMustInline()
{
    CGLookupndLower::mMustInline();
    return fEvenSpacingFormat;
}

bool CGVQLookupndLower::mNameForcesInline() { return false; }

// The constant, the flag and the multiple-index setting are cleared together so that they agree
// that no previous index is in use.
void CGVQLookupndLower::mInitPrevIndex()
{
    Const* never = boolC(false);
    setUsePrevIndexConst(never);
    setUsePrevIndex(false);
    setMultiplePrevIndices(false);
}

void CGVQLookupndLower::mMarkUtilFcn(Fcn* aFcn)
{
    // Six dimensions is also where mFinalizeRegion stops wrapping the lookup, so a linear table
    // marked here has no stub or approximated alternative.
    if (getNumDims() >= 6 && getInterpMethod() == LOOKUP_LINEAR_INTRP) {
        aFcn->setFlags(8);
    }
}

// The parameters made here pair with the arguments that mAddBpArgs appends, so the two have to
// change together.
void CGVQLookupndLower::mAddBpInputs(FcnBuilder& aBuilder) { mCreateBpInputs(aBuilder); }

void CGVQLookupndLower::mEmptyHook() {}

void CGVQLookupndLower::mAddBpArgs(std::vector<Expr*>& aArgs, uint32_t& aIndex) { mAppendBpArgs(aArgs, aIndex); }

// ---- The approximation call ----

void CGVQLookupndLower::makeApproximation(Var* aLoopVar)
{
    // Slots for n dimensions: 0 to n-1 hold u, then come n pairs of breakpoints and their count,
    // then the table at 3n. The variant, a zero of the output type and, for n up to 2, the
    // rounding mode follow, and approximationR fills those. With n = 2 that is 10 slots, with n =
    // 3 it is 12.
    const uint32_t n = getNumDims();
    fApprox = Approximation();
    size_t size = n <= 2 ? 3 * n + 4 : 3 * n + 3;
    fApprox.inputs.assign(size, nullptr);
    fApprox.inputTypes.assign(size, nullptr);
    for (uint32_t i = 0; i < n; ++i) {
        // With a single input port, element i of the one variable is dimension i and the loop
        // variable plays no part; otherwise each dimension has its own variable, indexed by the
        // loop.
        Expr* input = fOneInputPort ? varElementE(fUVars[0], i) : varElementE(fUVars[i], aLoopVar);
        Type* inputType = input != nullptr ? input->type() : nullptr;
        ALG_CHECK_OR_RETURN(!MatrixType::isa(inputType), "!MatrixType::isa(inputType)", );
        fApprox.inputs[i] = input;
        fApprox.inputTypes[i] = inputType;
    }
    // The count is an int of the target (signed).
    Type* countType = typeFactory().integerType(static_cast<unsigned>(current_BitsPerInt()), true);
    for (uint32_t i = 0; i < n; ++i) {
        Const* bp = constFromVarInfoValue(fBpVars[i]);
        // Breakpoints without a known constant value leave their two slots null, which makes
        // approximationMayApply refuse the table.
        if (bp != nullptr) {
            // A constant that is not a matrix counts as one breakpoint.
            size_t count = MatrixConst::isa(bp) ? MatrixConst::cast(bp)->numElements() : 1;
            fApprox.inputs[n + 2 * i] = constE(bp);
            fApprox.inputTypes[n + 2 * i] = bp->type();
            fApprox.inputs[n + 2 * i + 1] = numericConstE(countType, static_cast<double>(count));
            fApprox.inputTypes[n + 2 * i + 1] = countType;
        }
    }
    Const* table = constFromVarInfoValue(fTableVar);
    if (table != nullptr) {
        fApprox.inputs[3 * n] = constE(table);
        fApprox.inputTypes[3 * n] = table->type();
    }
    Type* outType = fYVar->type();
    fApprox.outputType = StaticMatrixType::isa(outType) ? baseT(outType) : outType;
    // The record gets 1 for linear interpolation with extrapolation method 0, 2 for linear with
    // method 1, and 0 for every other combination.
    bool linear = getInterpMethod() == LOOKUP_LINEAR_INTRP && (getExtrapMethod() == 0 || getExtrapMethod() == 1);
    fApprox.record = std::make_unique<AlgorithmFcnInfo>(nullptr, linear ? 1U + static_cast<uint32_t>(getExtrapMethod()) : 0U,
                                                        static_cast<uint32_t>(-1), static_cast<int32_t>(n));
    fApprox.record->setNumDims(static_cast<int32_t>(n));
}

// Assigning an empty description also destroys the record it owns.
void CGVQLookupndLower::releaseApproximation() { fApprox = Approximation(); }

Region* CGVQLookupndLower::approximationR(uint32_t aVariant, Var* aLoopVar)
{
    const uint32_t n = getNumDims();
    Type* outType = fApprox.outputType;
    ALG_REQUIRE_TEXT(NumericType::isa(outType), "NumericType::isa(outType)");
    std::vector<Expr*> inputs = fApprox.inputs;
    std::vector<Type*> inTypes = fApprox.inputTypes;
    // The entries are copies, so that the description serves a second call.
    for (Expr*& e : inputs) {
        // The trailing slots are still null at this point; they are filled below.
        if (e != nullptr) {
            e = e->clone();
        }
    }
    inputs[3 * n + 1] = uint32E(aVariant);
    inTypes[3 * n + 1] = uint32T();
    inputs[3 * n + 2] = numericConstE(outType, 0.0);
    inTypes[3 * n + 2] = outType;
    // This condition must match the size chosen in makeApproximation: the slot 3n + 3 exists only
    // for one or two dimensions.
    if (n < 3) {
        inputs[3 * n + 3] = sint32E(getRndMeth());
        inTypes[3 * n + 3] = sint32T();
    }
    // The variant travels twice, as an input of the call and in the record, and both must carry
    // the same value.
    fApprox.record->setInternals({{context()->intern("variantType"), static_cast<int32_t>(aVariant)}});
    AbstractCallExpr* call = getIntrinsicFcnCall(LOOKUP, inTypes, {outType}, inputs, nullptr, fApprox.record.get());
    ALG_REQUIRE_TEXT(call != nullptr, "the table lookup call is built");
    return basicBlockR(assignS(varElementRefE(fYVar, aLoopVar), call));
}

bool CGVQLookupndLower::approximationMayApply() const
{
    const uint32_t n = getNumDims();
    bool fixedSeen = false;
    bool floatSeen = false;
    // Only the slots that makeApproximation fills are examined, 0 to 6 for two dimensions; the
    // later ones are null until approximationR runs.
    for (uint32_t k = 0; k < 3 * n + 1; ++k) {
        if (fApprox.inputs[k] == nullptr) {
            return false;
        }
        Type* type = fApprox.inputTypes[k];
        if (StaticMatrixType::isa(type)) {
            type = baseT(type);
        }
        if (ComplexType::isa(type)) {
            return false;
        }
        // Fixed point here means a scaled fixed-point type, not a plain integer.
        FixptType* fixpt = FixptType::cast(type);
        // Plain integers set neither flag, so the integer counts do not influence the outcome and
        // an integer table may go with a floating-point u.
        if (fixpt != nullptr && !fixpt->isStandardInteger()) {
            fxpDataTypeProp prop = fxpDtProp(type);
            // Only scaling by a pure power of two with no bias is accepted.
            if (prop.getSlopeAdjustmentFactor() != 1.0 || prop.getBias() != 0.0) {
                return false;
            }
            fixedSeen = true;
        }
        floatSeen = floatSeen || isFloat(type);
    }
    if (fixedSeen && floatSeen) {
        return false;
    }
    Type* out = fApprox.outputType;
    if (ComplexType::isa(out)) {
        return false;
    }
    FixptType* outFixpt = FixptType::cast(out);
    bool outFixed = outFixpt != nullptr && !outFixpt->isStandardInteger();
    // Scaled fixed point and floating point may not meet between inputs and output either.
    if ((fixedSeen || outFixed) && (floatSeen || isFloat(out))) {
        return false;
    }
    // A floating-point type anywhere is enough from here on, with no limit on the interpolation
    // method.
    if (!fixedSeen && !outFixed && (floatSeen || isFloat(out))) {
        return true;
    }
    if (n > 2 || !BXFEAT_bxvqApproxFxpLUT->enabled() || getInterpMethod() != LOOKUP_LINEAR_INTRP ||
        getExtrapMethod() != 0) {
        return false;
    }
    // One dimension whose u and breakpoints are described differently rules out the whole table.
    for (uint32_t i = 0; i < n; ++i) {
        const fxpDataTypeProp& u = getFxpDtpU(i);
        const fxpDataTypeProp& bp = getFxpDtpBp(i);
        if (u.getKind() != bp.getKind() || !u.isEqualIgnoreMode(bp)) {
            return false;
        }
    }
    return true;
}

Region* CGVQLookupndLower::mFinalizeRegion(Var* aLoopVar, Region* aPreRegion, Region* aBodyRegion,
                                           ForEntryStmt* aLoopStmt)
{
    // The exact lookup is built first, because it is the result when nothing else applies and the
    // last alternative of every choice below.
    Region* r0 = CGLookupndLower::mFinalizeRegion(aLoopVar, aPreRegion, aBodyRegion, aLoopStmt);
    const uint32_t n = getNumDims();
    if (fEvenSpacingFormat || n > 5 || r0 == nullptr) {
        return r0;
    }
    makeApproximation(aLoopVar);
    if (!approximationMayApply()) {
        releaseApproximation();
        return r0;
    }
    bool linear = getInterpMethod() == LOOKUP_LINEAR_INTRP;
    const char* stubName = getExtrapMethod() == 0 ? "vqStubBoundedLookupTable" : "vqStubLookupTable";
    Region* result = nullptr;
    // Floating-point u and output get both alternatives. If u is floating point but the output is
    // an integer, neither this case nor the next one holds and only the stub is offered.
    if (n <= 2 && linear && (getExtrapMethod() == 0 || getExtrapMethod() == 1) && allUTypesFloat() &&
        isFloat(fApprox.outputType)) {
        Region* s1 = approximationR(1, aLoopVar);
        // The pre-region is passed only to the exact lookup; the alternatives are finished without
        // it.
        Region* r1 = CGLookupndLower::mFinalizeRegion(aLoopVar, nullptr, s1, aLoopStmt);
        Var* approximate = localV(boolT(), "vqApproximateLookupTable");
        releaseApproximation();
        // The first approximationR wrote variant 1 into the record, so the description is built
        // anew before variant 0 is requested.
        makeApproximation(aLoopVar);
        Region* s2 = approximationR(0, aLoopVar);
        Var* stub = localV(boolT(), stubName);
        Region* r2 = CGLookupndLower::mFinalizeRegion(aLoopVar, nullptr, s2, aLoopStmt);
        // The approximated table is tested first, then the stub, and the exact lookup remains when
        // neither flag is set.
        result = ifR(derefE(approximate), derefE(stub), r1, r2, r0);
    } else if (n <= 2 && linear && getExtrapMethod() == 0 && getSearchMethod() != LOOKUP_EVEN_SEARCH &&
               noUTypeFloat() && !isFloat(fApprox.outputType)) {
        Region* s1 = approximationR(1, aLoopVar);
        Var* approximate = localV(boolT(), "vqApproximateLookupTable");
        Region* r1 = CGLookupndLower::mFinalizeRegion(aLoopVar, nullptr, s1, aLoopStmt);
        result = ifR(derefE(approximate), r1, r0);
    } else {
        // Everything else that qualified gets the stub alone, for example a linear floating-point
        // table of three dimensions, or a fixed-point one with an even search.
        Region* s2 = approximationR(0, aLoopVar);
        Var* stub = localV(boolT(), stubName);
        Region* r2 = CGLookupndLower::mFinalizeRegion(aLoopVar, nullptr, s2, aLoopStmt);
        result = ifR(derefE(stub), r2, r0);
    }
    releaseApproximation();
    return result;
}

}  // namespace CG
