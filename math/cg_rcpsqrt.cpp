// The reciprocal-square-root coder.
#include "math/cg_rcpsqrt.hpp"

#include <algorithm>

#include "fxp/fxpTypeRules.hpp"
#include "math/cordictools.hpp"
#include "math/nrtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

// Builds 1/sqrt(u) for real scalars, either as a division by a square root or by Newton-Raphson
// steps in floating or fixed point. configure settles the operation type mCgDtpForOp, checkCall
// tests it, and buildBodyR picks the form from it and the algorithm id, so they depend on this
// order. Both Newton-Raphson forms scale u by a power of 4 into [0.25, 1), share buildNRIterations
// there, and undo the scaling with a power of 2. guardedR handles the inputs for which the formula
// does not hold.
bool isRealNumber(const CG::Type* aType) { return !CG::ComplexType::isa(aType) && !CG::BoolType::isa(aType); }

// The normalised input type of a fixed-point Newton-Raphson: the caller's pre-set description.
const char* normalise(MathConstructionFacade& aBuild, CG::Type* aU, fxpDataTypeProp& aNormalized, int& aShift,
                      FXP_FLAGS::NormBranch& aBranch)
{
    // A null return means success; otherwise it is the error text. checkCall and buildFixptNRBodyR
    // both come through here, so they judge the input type by the same settings.
    fxpBlockProperties properties;
    aBuild.initFixptBlockProperties("cg_rcpsqrt_OperationType", properties);
    aNormalized = fxpDataTypeProp::fixpt(false, 16, 0, 1.0, 0.0);
    aShift = 0;
    return fxpNormalizationAssignment(properties, MathConstructionFacade::fxpDtProp(aU), &aNormalized, &aShift,
                                      &aBranch);
}

}  // namespace

void RSqrtCoder::configure()
{
    MathNRCoder::configure();
    if (mCgDtpForOp != nullptr) {
        return;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* in = callee->inputType(0);
    CG::Type* out = callee->outputType(0);
    mCgDtpForOp = getCgDtpForOp(in, out);
    if (mCgDtpForOp->containsRealOrSingle() || isExactAlgorithm() || !CG::FixptType::isa(mCgDtpForOp)) {
        return;
    }
    // Three bits more than y's word, held between 16 and 64, with the exponent set so that T spans
    // [-4, 4). A 16-bit y gives 19 bits and exponent -16. The range is needed because the
    // estimate's constants go up to 3.18 and the steps form 3 - u y^2.
    unsigned wordLength = std::min(64u, std::max(16u, fxpDtProp(CG::TypeTools::scalarBase(out)).wordLength + 3));
    mCgDtpForOp = typeFactory().fixptType(true, wordLength, 1.0, 3 - static_cast<int>(wordLength), 0.0);
}

bool RSqrtCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isRealNumber, "real numbers")) {
        return false;
    }
    std::string refusal = CordicTools::algorithmRefusal(lowerFcnCallExpr(), UINT32_MAX, "Newton-Raphson");
    if (getAlgorithmId() > 1) {
        return refuseCall(refusal);
    }
    CG::Type* t = mCgDtpForOp;
    if (!CG::NumericType::isa(t) || CG::BoolType::isa(t)) {
        return refuseCall(std::string("the operation type ") + t->name() + " is not a real number type");
    }
    if (t->containsRealOrSingle()) {
        return true;
    }
    if (isExactAlgorithm()) {
        return refuseCall(std::string("the exact reciprocal square root is taken in floating point, not in ") + t->name());
    }
    fxpDataTypeProp tp = fxpDtProp(t);
    // Signed, because the initial estimate passes through negative values; word length plus
    // exponent at least 3, because the numbers formed reach beyond 2. 19 bits with exponent -16
    // just pass.
    if (!tp.isFixedPoint() || !tp.isSigned || !tp.isUnitSlopeAdjustmentFactorZeroBias() ||
        static_cast<int>(tp.wordLength) + tp.fixedExponent < 3) {
        return refuseCall(std::string("the Newton-Raphson operation type ") + t->name() +
                          " is not signed binary-point fixed point with three integer bits or more");
    }
    CG::Type* u = CG::TypeTools::scalarBase(lowerFcnCallExpr()->calleeFcn()->inputType(0));
    if (u->containsRealOrSingle()) {
        return refuseCall(std::string("a floating-point input ") + u->name() + " for the fixed-point operation type " +
                          t->name());
    }
    // A trial run of the normalisation: its results are dropped, and an error becomes a refusal
    // with a message here instead of a failed requirement in buildFixptNRBodyR.
    fxpDataTypeProp normalized;
    int shift = 0;
    FXP_FLAGS::NormBranch branch = FXP_FLAGS::UNDEFINED;
    const char* errmsg = normalise(*this, u, normalized, shift, branch);
    return errmsg == nullptr || refuseCall(std::string("input ") + u->name() + ": " + errmsg);
}

CG::Region* RSqrtCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (bodyOutput(aOutputs) == nullptr) {
        return basicBlockR();
    }
    if (getAlgorithmId() == 0) {
        return buildExactBodyR(aInputs, aOutputs);
    }
    if (!mCgDtpForOp->containsRealOrSingle()) {
        return buildFixptNRBodyR(aInputs, aOutputs);
    }
    return buildFloatNRBodyR(aInputs, aOutputs);
}

CG::Region* RSqrtCoder::guardedR(CG::Var* aU, CG::Var* aY, CG::Region* aMain, bool aFixedPoint, bool aInfinityTest)
{
    // aMain goes into the branch for u > 0, so it may rely on a positive u. The infinity test sits
    // inside that branch and gives y = 0; the Newton-Raphson form needs it because frexp leaves
    // the exponent of an infinity unspecified.
    CG::Type* t = mCgDtpForOp;
    CG::Type* ub = CG::TypeTools::scalarBase(aU->type());
    CG::Type* yb = CG::TypeTools::scalarBase(aY->type());
    CG::Region* positive = aMain;
    if (aInfinityTest) {
        CG::Expr* isInfU = intrinsicCallE(CG::INTRINSIC_ISINF, t, boolT(), reVar(aU, t));
        ALG_REQUIRE(isInfU != 0);
        positive = ifR(isInfU, basicBlockR(assignS(aY, castE(numericConstE(t, 0.0), aY->type()))), aMain);
    }
    // A fixed-point y holds no infinity and no NaN: the largest y for 0, and 0 below.
    CG::Expr* atZero = aFixedPoint ? NRTools::maxValueE(*this, yb) : getNonFiniteE(CG::INTRINSIC_GET_INF, yb);
    CG::Expr* below = aFixedPoint ? numericConstE(yb, 0.0) : getNonFiniteE(CG::INTRINSIC_GET_NAN, yb);
    ALG_REQUIRE(atZero != 0 && below != 0);
    // Three ways: above zero, equal to zero, and the rest. A floating-point NaN fails both
    // comparisons and so ends in the last branch with the negatives; -0 compares equal to zero and
    // takes the middle one.
    return ifR(greaterThanE(derefE(aU), numericConstE(ub, 0.0)), equalE(derefE(aU), numericConstE(ub, 0.0)), positive,
               basicBlockR(assignS(aY, atZero)), basicBlockR(assignS(aY, below)));
}

// y = 1 / sqrt(u) in T.
CG::Region* RSqrtCoder::buildExactBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    ALG_REQUIRE(!isComplex(uV) && !isComplex(yV));
    CG::Type* t = mCgDtpForOp;
    CG::Expr* sqrtExpr = intrinsicCallE(CG::INTRINSIC_SQRT, t, t, reVar(uV, t));
    ALG_REQUIRE(sqrtExpr != 0);
    CG::Region* main = basicBlockR(assignS(yV, castE(divisionE(numericConstE(t, 1.0), sqrtExpr, t), yV->type())));
    return getSupportNonFinites() ? guardedR(uV, yV, main, false, true) : main;
}

// u = x 2^e with x in [0.25, 1) and e even, then 1/sqrt(u) = r(x) 2^(-e/2).
CG::Region* RSqrtCoder::buildFloatNRBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!isComplex(uV) && !isComplex(yV));
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    CG::Type* t = mCgDtpForOp;
    CG::Type* intType = intT(static_cast<unsigned>(current_BitsPerInt()), true);
    CG::MathModes ms = NRTools::simplestModes(getMathModes());
    CG::Var* x = localV(t);
    CG::Var* e = localV(intType);
    CG::Region* main = basicBlockR();

    // 1. x = frexp(u, &e): x in [0.5, 1).
    CG::Expr* frexpE = intrinsicCallE(CG::INTRINSIC_FREXP, {t, pointerT(intType)}, {t}, {castE(derefE(uV), t), varE(e)});
    ALG_REQUIRE_TEXT(frexpE != 0, "frexpE != 0");
    main->append(assignS(x, frexpE));
    // 2. An odd e: x = x / 2 and e = e + 1.
    CG::Expr* odd = notEqualE(bitwiseAndE(derefE(e), numericConstE(intType, 1), intType), numericConstE(intType, 0));
    main->append(ifR(odd, basicBlockR({assignS(x, multiplyE(derefE(x), numericConstE(t, 0.5), t)),
                                       assignS(e, addE(derefE(e), numericConstE(intType, 1), intType, &ms))})));
    // 3. r = 1/sqrt(x) by the iterations.
    CG::Var* r = localV(t);
    buildNRIterations(x, r, main);
    // 4. y = ldexp(r, -(e/2)).
    CG::Expr* halfE = unaryMinusE(divisionE(derefE(e), numericConstE(intType, 2), intType, &ms), intType, &ms);
    CG::Expr* ldexpE = intrinsicCallE(CG::INTRINSIC_LDEXP, {t, intType}, {t}, {derefE(r), halfE});
    ALG_REQUIRE_TEXT(ldexpE != 0, "ldexpE != 0");
    main->append(assignS(yV, castE(ldexpE, yV->type())));
    return getSupportNonFinites() ? guardedR(uV, yV, main, false, true) : main;
}

// u = x 4^S in a normalised type, x brought into [0.25, 1) by pairs of bits, r = 1/sqrt(x) by
// the iterations, then y = r 2^(-e) by shifts.
CG::Region* RSqrtCoder::buildFixptNRBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!isComplex(uV) && !isComplex(yV));
    ALG_REQUIRE(!mCgDtpForOp->containsRealOrSingle());
    CG::Type* t = mCgDtpForOp;
    CG::Type* intType = intT(static_cast<unsigned>(current_BitsPerInt()), true);
    CG::MathModes ms = NRTools::simplestModes(getMathModes());
    CG::MathModes mn = NRTools::nearestModes(getMathModes());
    CG::Type* ub = CG::TypeTools::scalarBase(uV->type());
    fxpDataTypeProp up = fxpDtProp(ub);
    auto shiftAmount = [&](unsigned aBits, double aValue) {
        return numericConstE(containerT(typeFactory().fixptType(false, aBits, 1.0, 0, 0.0)), aValue);
    };

    // 1. The normalised type N_T and the shift S.
    fxpDataTypeProp normProp;
    int s = 0;
    FXP_FLAGS::NormBranch branchCase = FXP_FLAGS::UNDEFINED;
    const char* errmsg = normalise(*this, ub, normProp, s, branchCase);
    ALG_REQUIRE(errmsg == 0);
    CG::Type* nT = fxpDtProp2T(normProp);
    CG::Var* x = localV(nT);
    CG::Region* main = basicBlockR();
    switch (branchCase) {
    case FXP_FLAGS::BRANCH_0:
    case FXP_FLAGS::BRANCH_3:
        main->append(assignS(x, fxpReInterpretWithSignChangeE(derefE(uV), &ms, nT)));
        break;
    case FXP_FLAGS::BRANCH_1:
        main->append(assignS(x, fxpReInterpretWithSignChangeE(shiftLeftE(derefE(uV), shiftAmount(1, 1)), &ms, nT)));
        break;
    case FXP_FLAGS::BRANCH_2: {
        CG::Type* w = typeFactory().fixptType(false, 128, 1.0, 127 - (up.fixedExponent + static_cast<int>(up.wordLength)),
                                              0.0);
        main->append(assignS(x, fxpReInterpretWithSignChangeE(castE(derefE(uV), w, &mn), &ms, nT)));
        break;
    }
    case FXP_FLAGS::BRANCH_4:
        main->append(assignS(x, castE(derefE(uV), nT, &ms)));
        break;
    default:
        ALG_REQUIRE(branchCase != FXP_FLAGS::UNDEFINED);
        return nullptr;
    }

    // 2. The result adjustment K from the normalised word length L.
    int l = static_cast<int>(normProp.wordLength);
    // K is the room z gets in step 5 for left shifts, growing with about half the word length
    // because step 3 moves x by two bits for each doubling of r. L = 16 gives 6, L = 17 gives 7.
    int k = l < 5 ? 0 : (l % 2 == 0 ? l / 2 - 2 : (l - 1) / 2 - 1);

    // 3. e = S; x into [0.25, 1) two bits at a time.
    CG::Var* e = localV(intType);
    // The loop keeps u = x 4^e: each pass multiplies x by 4 and takes 1 from e, and an x below
    // 0.25 stays below 1. From x = 1/64 and S = 0 it goes to 1/16 and 1/4 with e = -2, so r is
    // about 2 and y about 2 * 4 = 8.
    main->append(assignS(e, numericConstE(intType, s)));
    main->append(whileR(lessThanE(derefE(x), numericConstE(nT, 0.25)),
                        basicBlockR({assignS(x, shiftLeftE(derefE(x), shiftAmount(2, 2), nT)),
                                     assignS(e, minusE(derefE(e), numericConstE(intType, 1), intType, &ms))})));

    // 4. r = 1/sqrt(x) by the iterations.
    CG::Var* r = localV(t);
    buildNRIterations(x, r, main);

    // 5. y = r 2^(-e): shifted left through z for e < 0, right through w for e > 0.
    fxpDataTypeProp tp = fxpDtProp(t);
    int wlT = static_cast<int>(tp.wordLength);
    CG::Expr* zero = numericConstE(intType, 0);
    fxpDataTypeProp zp = tp;
    fxpChangeFixptSigned2Unsigned(&zp);
    // z gets K - S bits more than T while its exponent is not adjusted, so they add range at the
    // top for the doublings. The width is held between 1 and 128 bits.
    zp.wordLength = static_cast<unsigned>(std::min(128, k - s + wlT > 0 ? k - s + wlT : 1));
    CG::Type* zT = fxpDtProp2T(zp);
    CG::Var* z = localV(zT);
    // With z wider than T the cast can use the simplest modes; with z no wider, r may not fit, and
    // the modes of the call decide.
    CG::MathModes zModes = k - s > 0 ? ms : getMathModes();
    CG::Region* left = basicBlockR(assignS(z, castE(derefE(r), zT, &zModes)));
    left->append(whileR(lessThanE(derefE(e), numericConstE(intType, 0)),
                        basicBlockR({assignS(z, shiftLeftE(derefE(z), shiftAmount(1, 1), zT)),
                                     assignS(e, addE(derefE(e), numericConstE(intType, 1), intType, &ms))})));
    left->append(assignS(yV, castE(derefE(z), yV->type())));
    fxpDataTypeProp wp = tp;
    fxpChangeFixptSigned2Unsigned(&wp);
    // S more bits at the low end: the word grows by S and the exponent drops by S. e starts at S
    // and step 3 can only lower it, so at most S right shifts follow and, short of the 128-bit
    // limit, r's low bits survive them.
    wp.wordLength = static_cast<unsigned>(std::max(1, std::min(128, wlT + s)));
    wp.fixedExponent = tp.fixedExponent - s;
    CG::Type* wT = fxpDtProp2T(wp);
    CG::Var* w = localV(wT);
    CG::Region* right = basicBlockR(assignS(w, castE(derefE(r), wT, &ms)));
    right->append(whileR(greaterThanE(derefE(e), numericConstE(intType, 0)),
                         basicBlockR({assignS(w, shiftRightLogicE(derefE(w), shiftAmount(1, 1), wT)),
                                      assignS(e, minusE(derefE(e), numericConstE(intType, 1), intType, &ms))})));
    right->append(assignS(yV, castE(derefE(w), yV->type())));
    CG::Region* same = basicBlockR(assignS(yV, castE(derefE(r), yV->type())));
    main->append(ifR(lessThanE(derefE(e), zero), greaterThanE(derefE(e), numericConstE(intType, 0)), left, right, same));

    bool infinityTest = ub->containsRealOrSingle() && getSupportNonFinites();
    // The guard is put on here whatever the non-finite setting, because a zero x would never leave
    // the loop of step 3.
    return guardedR(uV, yV, main, true, infinityTest);
}

// y = 1.59320045511401 u^2 - 3.18258902474452 u + 2.62566612941744, about 1/sqrt(u) on [0.25, 1).
void RSqrtCoder::buildInitialEstimate(CG::Var* aU, CG::Var* aY, CG::Region* aRegion)
{
    if (aRegion == nullptr) {
        return;
    }
    CG_ASSERT_TEXT(!isComplex(aU) && !isComplex(aY), "!isComplex(uV) && !isComplex(yV)");
    // The partial result c[0] u - c[1] is negative on the whole interval, about -2.78 at u = 0.25
    // and -1.59 near 1, so T needs a sign.
    CG_ASSERT_TEXT(fxpDtProp(mCgDtpForOp).isSigned, "mCgDtpForOp->isSigned()");
    CG::Type* t = mCgDtpForOp;
    CG::MathModes mz = NRTools::wrapModes(getMathModes());
    const double coefficients[3] = {1.59320045511401, 3.18258902474452, 2.62566612941744};
    CG::Expr* c[3];
    fxpDataTypeProp tp = fxpDtProp(t);
    fxpBlockProperties properties;
    initFixptBlockProperties("cg_rSqrt_OperationType", properties);
    for (int i = 0; i < 3; ++i) {
        if (t->containsRealOrSingle()) {
            c[i] = numericConstE(t, coefficients[i]);
            continue;
        }
        // [-2, 2) for the first, [-4, 4) for the others, at T's word length.
        fxpDataTypeProp cp = tp;
        cp.fixedExponent = (i == 0 ? 2 : 3) - static_cast<int>(tp.wordLength);
        // Converted to a stored integer and back, so that the constant has a value cp can hold.
        int64_t stored = fhpConvertRwvDbl2Fat(properties, coefficients[i], cp, 1, 0);
        c[i] = numericConstE(fxpDtProp2T(cp), fhpConvertFat2RwvDbl(stored, cp));
    }
    // aY is the accumulator, so the two assignments must stay in this order and aU must be another
    // variable. At u = 0.25: 0.3983 - 3.1826 = -2.7843, then -0.6961 + 2.6257 = 1.9296, near the
    // true 2.
    aRegion->append(assignS(aY, minusE(multiplyE(c[0], derefE(aU), t, &mz), c[1], t, &mz)));
    aRegion->append(assignS(aY, addE(multiplyE(derefE(aY), derefE(aU), t, &mz), c[2], t, &mz)));
}

// N steps of y = y (3 - u y^2) / 2 from the estimate.
void RSqrtCoder::buildNRIterations(CG::Var* aU, CG::Var* aY, CG::Region* aRegion)
{
    buildInitialEstimate(aU, aY, aRegion);
    CG::Type* t = mCgDtpForOp;
    CG::Type* counterT = intT(static_cast<unsigned>(current_BitsPerInt()), false);
    CG::MathModes mz = NRTools::wrapModes(getMathModes());
    CG::MathModes ms = NRTools::simplestModes(getMathModes());
    CG::Var* ni = localV(counterT, "ni");
    aRegion->append(assignS(ni, numericConstE(counterT, 0)));
    CG::Region* step = basicBlockR();
    // u y is formed before the second factor y: near u = 0.25, y^2 comes close to 4, the end of
    // the [-4, 4) range, while u y is about 0.5 and u y^2 about 1.
    CG::Expr* uyy = multiplyE(multiplyE(derefE(aU), derefE(aY), t, &mz), derefE(aY), t, &mz);
    if (t->containsRealOrSingle()) {
        step->append(assignS(aY, multiplyE(derefE(aY),
                                           multiplyE(minusE(numericConstE(t, 3.0), uyy, t, &mz), numericConstE(t, 0.5), t, &mz),
                                           t, &mz)));
    } else {
        // The halving is a logical shift, which suits a tV that is not negative: u y^2 is near 1,
        // so tV is near 2. From y = 1.9296 at u = 0.25, tV is 2.0692, halved 1.0346, and y becomes
        // 1.9963.
        CG::Var* tV = localV(t);
        CG::Expr* three = numericConstE(containerT(typeFactory().fixptType(false, 2, 1.0, 0, 0.0)), 3);
        step->append(assignS(tV, minusE(three, uyy, t, &mz)));
        CG::Expr* one = numericConstE(containerT(typeFactory().fixptType(false, 1, 1.0, 0, 0.0)), 1);
        step->append(assignS(aY, multiplyE(derefE(aY), shiftRightLogicE(derefE(tV), one, t), t, &mz)));
    }
    step->append(assignS(ni, addE(derefE(ni), numericConstE(counterT, 1), counterT, &ms)));
    // The test comes before the first step, so a count of zero leaves the initial estimate as the
    // result.
    aRegion->append(whileR(lessThanE(derefE(ni), numericConstE(counterT, getNumIterations())), step));
}

}  // namespace ALG
