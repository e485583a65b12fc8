// The arithmetic shift lowerer.
#include "math/cg_arithshift.hpp"

#include <algorithm>
#include <cmath>

#include "facade/checks.hpp"
#include "fxp/DataType.hpp"
#include "fxp/DataValue.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Expr.hpp"
#include "qxir/ExprTools.hpp"
#include "qxir/NodeCloner.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/Tags.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeFactory.hpp"
#include "tfl/CoreTflFacade.hpp"
#include "tfl/TflFacade.hpp"

namespace CG {

namespace {

// The type of the value a variable gives: a pointer variable's pointee, else its own type.
Type* valueType(const Var* aVar) { return PointerType::isa(aVar->type()) ? PointerType::cast(aVar->type())->pointee() : aVar->type(); }
// A matrix's element type, else the type.
Type* elementOf(Type* aType) { return MatrixType::isa(aType) ? MatrixType::cast(aType)->elementType() : aType; }
// The element count of a static matrix, else 1.
size_t countOf(const Type* aType)
{
    // A matrix without a static size also counts as 1, so a count of 1 does not prove that the
    // type is a scalar.
    const StaticMatrixType* m = StaticMatrixType::cast(const_cast<Type*>(aType));
    return m != nullptr ? m->numElements() : 1;
}
// The component type of a complex type, else the type.
Type* realOf(Type* aType) { return ComplexType::isa(aType) ? ComplexType::cast(aType)->baseType() : aType; }

}  // namespace

// The call is read once, here, and mCallFits keeps the outcome. The members taken from the call
// are complete only when it is true, which is why lower() tests it first.
CGArithShiftLower::CGArithShiftLower(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope, const char* aPrefix,
                                     CG_Prop* aNameMap, AbstractCallExpr* aCallExpr, const MathModes* aMathModes,
                                     SCM::SharedUtilityInterface* aSharedUtilities)
    : AlgorithmLoweringFacade(aFcn, aTypeChecker, aUtilityScope, aPrefix, aNameMap, aCallExpr, aMathModes,
                              aSharedUtilities)
{
    fxpDtpU = fxpDataTypeProp();
    fxpDtpY = fxpDataTypeProp();
    // Must follow the two resets above, because reading the call fills both descriptions.
    mCallFits = mInitFromCallExpr();
}

CGArithShiftLower::~CGArithShiftLower() = default;

// ---- Reading the call ----

bool CGArithShiftLower::mInitFromCallExpr()
{
    // The inputs by position: 0 and 1 are the addresses of u and y; 2 is the shift amount, or the
    // exponent of a floating-point power-of-two shift; 3 is the binary-point shift, or the
    // exponent of a fixed-point power-of-two shift; 4 is the direction, 5 the range check, 6 the
    // power-of-two switch, 7 the rounding and 8 the overflow flag.
    AbstractCallExpr* call = lowerFcnCallExpr();
    ALG_CHECK_OR_RETURN(CallExpr::isa(call), "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())", false);
    ALG_CHECK_OR_RETURN(call->numInputs() == 9, "an arithmetic shift call has 9 inputs", false);
    // These inputs choose the body that is built, so their values must be known while lowering,
    // not when the generated code runs.
    for (unsigned i = 4; i <= 8; ++i) {
        ALG_CHECK_OR_RETURN(ConstExpr::isa(call->input(i)), "inputs 4 to 8 of an arithmetic shift call are constants",
                            false);
    }
    int32_t roundingFlags = sint32Value(call->input(7));
    int32_t overflowFlags = sint32Value(call->input(8));
    // The flags are checked before they are converted to math modes below.
    ALG_CHECK_OR_RETURN(roundingFlags >= 0 && roundingFlags <= 6 && overflowFlags >= 0 && overflowFlags <= 2,
                        "inputs 7 and 8 of an arithmetic shift call are rounding and overflow flags", false);
    u = call->input(0);
    y = call->input(1);

    MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false);
    modes.setRoundingMode(CGFlags2MathModesRounding(roundingFlags));
    modes.setOverflowMode(CGFlags2MathModesOverflow(overflowFlags));
    setMathModes(modes);

    // -1 shifts left, 1 shifts right, and 0 lets the sign of the amount decide. Other values are
    // refused later, by the body that uses the direction.
    shiftDirection = sint32Value(call->input(4));
    checkShiftRange = sint32Value(call->input(5));
    isPower2Shift = sint32Value(call->input(6)) != 0;

    // describeElement() reads the pointee of both types without a test of its own, so the pointer
    // checks must come first.
    ALG_CHECK_OR_RETURN(isPointer(u->type()), "isPointer(u->type())", false);
    ALG_CHECK_OR_RETURN(isPointer(y->type()), "isPointer(y->type())", false);
    if (!describeElement(u, pTypeU, fxpDtpU, "isNumeric(baseT(pTypeU))", "isNumeric(pTypeU)") ||
        !describeElement(y, pTypeY, fxpDtpY, "isNumeric(baseT(pTypeY))", "isNumeric(pTypeY)")) {
        return false;
    }

    uVar = ExprTools::canBeFcnInput(u, true);
    yVar = ExprTools::canBeFcnInput(y, true);
    ALG_CHECK_OR_RETURN(uVar != nullptr && yVar != nullptr, "u and y of an arithmetic shift call name variables", false);

    if (isPower2Shift) {
        // The two bodies take their exponent from different inputs: floatingBodyR() reads a
        // variable through input 2, power2BodyR() a constant from input 3. The condition must
        // match the choice of body in lower().
        power2Exponent = isFloatingKind(fxpDtpU.getKind()) || isFloatingKind(fxpDtpY.getKind()) ? call->input(2)
                                                                                              : call->input(3);
    } else {
        bitShift = ExprTools::canBeFcnInput(call->input(2), false);
        binPtShift = call->input(3);
        ALG_CHECK_OR_RETURN(bitShift != 0, "bitShift!=0", false);
    }

    // The limits follow the container that holds u, not u's own word length. A 32-bit container
    // gives 0 to 31, or -31 to 31 when the sign of the amount picks the direction. A
    // floating-point u needs no limits, as its body does not shift bits.
    if (!DoubleType::isa(pTypeU) && !SingleType::isa(pTypeU)) {
        shiftLowerLimit = 0;
        shiftUpperLimit = static_cast<int32_t>(current_GetContainerWordLength(fxpDtpU.getUWordLength(), 1)) - 1;
        if (shiftDirection == 0) {
            shiftLowerLimit = -shiftUpperLimit;
        }
    }

    nU = countOf(PointerType::cast(u->type())->pointee());
    nY = countOf(PointerType::cast(y->type())->pointee());
    // One complex side is enough; partE() supplies a zero imaginary part for a real operand.
    mComplex = isComplex(pTypeU) || isComplex(pTypeY);
    mIntT = typeFactory().integerType(static_cast<unsigned>(current_BitsPerInt()), true);
    return true;
}

// The element type behind an address (of a matrix: its element type) and the description of
// its real component; false (reported) when it is not numeric.
bool CGArithShiftLower::describeElement(Expr* aAddress, Type*& aType, fxpDataTypeProp& aDesc, const char* aComplexText,
                                        const char* aRealText)
{
    aType = elementOf(PointerType::cast(aAddress->type())->pointee());
    if (isComplex(aType)) {
        ALG_CHECK_OR_RETURN(isNumeric(baseT(aType)), aComplexText, false);
    } else {
        ALG_CHECK_OR_RETURN(isNumeric(aType), aRealText, false);
    }
    // For a complex type the description covers one component, so the bodies can treat the real
    // and imaginary parts alike.
    aDesc = fxpDtProp(realOf(aType));
    return true;
}

// ---- Lowering ----

void CGArithShiftLower::lower()
{
    if (!mCallFits) {
        return;
    }
    AbstractCallExpr* call = lowerFcnCallExpr();
    ALG_CHECK_OR_RETURN(CallExpr::isa(call), "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())", );
    // The bodies assign to y themselves and replace the whole statement, so the call must be the
    // root of one.
    SeseStmt* callStmt = SeseStmt::cast(call->root());
    ALG_CHECK_OR_RETURN(callStmt != nullptr, "CG::SeseStmt::isa(callRootStmt)", );
    Region* region = nullptr;
    {
        SourceLocPropagator located(context(), call);
        // Floating point is tested before the power-of-two switch, because floatingBodyR() also
        // serves floating-point power-of-two shifts.
        if (isFloatingKind(fxpDtpU.getKind()) || isFloatingKind(fxpDtpY.getKind())) {
            region = floatingBodyR();
        } else if (isPower2Shift) {
            region = power2BodyR();
        } else {
            region = shiftBodyR();
        }
    }
    // A builder that met an operand it does not handle returned null; the call statement then
    // stays as it was.
    if (region == nullptr) {
        return;
    }
    replaceStmtWithRegion(callStmt, region);
    deriveTagsInRegion(region, call);
}

// ---- Operands ----

Expr* CGArithShiftLower::valueE(const Operand& aOperand)
{
    // A loop index takes precedence over a fixed element number; with neither, the operand is the
    // whole variable. For a pointer variable the inner dereference reads the pointer and the outer
    // one the value it points to.
    if (aOperand.index != nullptr) {
        return varElementE(aOperand.var, derefE(aOperand.index));
    }
    if (aOperand.element >= 0) {
        return varElementE(aOperand.var, uint32E(static_cast<uint32_t>(aOperand.element)));
    }
    return isPointer(aOperand.var) ? derefE(derefE(aOperand.var)) : derefE(aOperand.var);
}

Expr* CGArithShiftLower::addressE(const Operand& aOperand)
{
    // The cases must stay in step with valueE(): this gives the address of the same place, so a
    // pointer variable is dereferenced once instead of twice.
    if (aOperand.index != nullptr) {
        return varElementRefE(aOperand.var, derefE(aOperand.index));
    }
    if (aOperand.element >= 0) {
        return varElementRefE(aOperand.var, uint32E(static_cast<uint32_t>(aOperand.element)));
    }
    return isPointer(aOperand.var) ? derefE(aOperand.var) : varE(aOperand.var);
}

Expr* CGArithShiftLower::partE(const Operand& aOperand, int aPart)
{
    Expr* value = valueE(aOperand);
    // A negative part asks for the whole value, 0 for the real part and 1 for the imaginary part.
    if (aPart < 0) {
        return value;
    }
    if (isComplex(value)) {
        return aPart == 0 ? complexRealE(value) : complexImagE(value);
    }
    // A real operand of a complex shift: its imaginary part is 0.
    return aPart == 0 ? value : numericConstE(value->type(), 0.0);
}

bool CGArithShiftLower::vectorLengthsAgree(size_t aAmountCount, size_t& aCount)
{
    // A single u or a single amount is spread over the other's elements, but y must have exactly
    // the resulting count. Four values with one amount need a y of 4; four values with three
    // amounts fail, since 3 is neither 1 nor 4.
    aCount = std::max(nU, aAmountCount);
    bool agree = (nU == 1 || nU == aCount) && (aAmountCount == 1 || aAmountCount == aCount) && nY == aCount;
    ALG_CHECK_OR_RETURN(agree, "the vector operands of an arithmetic shift have different lengths", false);
    return true;
}

// ---- Floating-point body ----

// y = u * 2^e through the target library's scaling by a power of two, per part for complex values.
Region* CGArithShiftLower::floatingBodyR()
{
    // The counts alone would let a one-element matrix through, so the types are tested as well.
    // bitShift and binPtShift are null for a power-of-two shift.
    bool scalars = nU == 1 && nY == 1 && !isMatrix(PointerType::cast(u->type())->pointee()) &&
                   !isMatrix(PointerType::cast(y->type())->pointee()) &&
                   (bitShift == nullptr || !isMatrix(valueType(bitShift))) &&
                   (binPtShift == nullptr || !isMatrix(binPtShift->type()));
    ALG_REQUIRE_TEXT(scalars, "the floating-point arithmetic shift takes scalar operands");
    int kindU = fxpDtpU.getKind();
    int kindY = fxpDtpY.getKind();
    Type* opT = (kindU == 1 || kindU == 2 || kindY == 1 || kindY == 2) ? doubleT() : singleT();
    Expr* e = exponentE();
    if (e == nullptr) {
        return nullptr;
    }
    power2Exponent = e;
    CoreTflFacade tfl(cfg(), pool());
    auto scaledE = [&](Expr* aX, Expr* aExponent) {
        return tfl.getConceptualExpr(TflFacade::TFL_LDEXP, {aX, aExponent}, {opT, mIntT}, {opT});
    };
    Operand x{uVar};
    Expr* value = nullptr;
    if (!mComplex) {
        value = scaledE(castE(valueE(x), opT), e);
    } else {
        Expr* re = scaledE(castE(partE(x, 0), opT), e);
        // The exponent already belongs to the real part's expression, so the imaginary part gets a
        // copy.
        Expr* im = scaledE(castE(partE(x, 1), opT), NodeCloner(cfg()).clone(e));
        value = re && im ? complexE(re, im, complexT(opT)) : nullptr;
    }
    ALG_REQUIRE_TEXT(value != nullptr, "the target library scales by a power of two");
    return basicBlockR(assignS(addressE(Operand{yVar}), castE(value, pTypeY)));
}

Expr* CGArithShiftLower::exponentE()
{
    if (isPower2Shift) {
        ALG_REQUIRE_TEXT(isPointer(power2Exponent->type()), "isPointer(power2Exponent->type())");
        Var* exponent = ExprTools::canBeFcnInput(power2Exponent, true);
        ALG_REQUIRE_TEXT(exponent != nullptr, "the exponent of a power-of-two shift names a variable");
        // The target library takes the exponent as an int.
        Expr* value = valueE(Operand{exponent});
        return value->type() == mIntT ? value : castE(value, mIntT);
    }
    ALG_REQUIRE_TEXT(bitShift != 0, "bitShift!=0");
    ALG_REQUIRE_TEXT(binPtShift != 0, "binPtShift!=0");
    Type* bT = elementOf(valueType(bitShift));
    Type* pT = elementOf(binPtShift->type());
    // The exponent is computed in single only when both terms are single; every other mix,
    // integers included, goes through double.
    if (!SingleType::isa(bT) || !SingleType::isa(pT)) {
        bT = doubleT();
        pT = doubleT();
    }
    Expr* b = castE(valueE(Operand{bitShift}), bT);
    // Input 3 is still part of the call's own expression, so a copy is used.
    Expr* p = castE(NodeCloner(cfg()).clone(binPtShift), pT);
    Expr* e = nullptr;
    // A right shift by b multiplies by 2^-b, and a negative b turns that into a left shift, so
    // directions 0 and 1 share one formula. With p = 0 and b = 2 the exponent is -2, and u = 12
    // gives 3.
    if (shiftDirection == 0 || shiftDirection == 1) {
        e = minusE(p, b);
    } else {
        ALG_REQUIRE_TEXT(shiftDirection == -1, "shiftDirection == -1");
        e = addE(p, b);
    }
    return castE(e, mIntT);
}

// ---- Power-of-two body ----

// y = u's stored integer read with the fixed exponent moved by the exponent (and the bias scaled
// by its power of two), element by element for vectors.
Region* CGArithShiftLower::power2BodyR()
{
    const Const* constant = ConstExpr::isa(power2Exponent) ? power2Exponent->constant() : nullptr;
    bool isConstant = NumericConst::isa(constant) || MatrixConst::isa(constant);
    // The exponent becomes part of a type below, so it has to be known while lowering.
    ALG_REQUIRE_TEXT(isConstant, "the exponent of a power-of-two shift is a numeric constant");
    size_t nE = countOf(power2Exponent->type());
    if (nE > 1) {
        ALG_REQUIRE_TEXT(fxpDtpU.getBias() == 0, "fxpDtpU.getBias() == 0");
    }
    size_t n = 1;
    if (!vectorLengthsAgree(nE, n)) {
        return nullptr;
    }
    const MatrixConst* exponents = MatrixConst::cast(const_cast<Const*>(constant));
    // Matrix exponents are cut toward zero and held to the 16-bit range: -2.7 gives -2 and 40000
    // gives 32767. The clamp comes before the conversion, which could not represent a larger
    // double.
    auto exponentAt = [&](size_t aIndex) -> int {
        if (nE <= 1) {
            return cg_const_sint16_value(constant);
        }
        double k = std::trunc(exponents->matrixElementDoubleValue(aIndex));
        return static_cast<int16_t>(std::min(32767.0, std::max(-32768.0, k)));
    };
    Region* body = basicBlockR();
    // Written out per element instead of as a loop, because each exponent can give a different
    // type.
    for (size_t i = 0; i < n; ++i) {
        int k = exponentAt(nE > 1 ? i : 0);
        // With one exponent the bias scales with the value; with several the bias is 0.
        fxpDataTypeProp d = fxpDtpU;
        // No bits move; the same stored integer is read with another scaling. With fixed exponent
        // -4, bias 1 and k = 2, a stored 16 means 16/16 + 1 = 2 before. Afterwards the exponent is
        // -2 and the bias 4, so it means 16/4 + 4 = 8, which is 2 * 2^2.
        d.setFixedExponent(d.getFixedExponent() + k);
        d.setBias(d.getBias() * std::ldexp(1.0, k));
        Type* movedT = fxpDtProp2T(d);
        ALG_REQUIRE_TEXT(movedT != nullptr, "the moved binary point gives a type");
        // Element -1 selects the whole variable, so a scalar u is reused for every element of y.
        Operand x{uVar, nullptr, nU > 1 ? static_cast<int>(i) : -1};
        Operand target{yVar, nullptr, n > 1 ? static_cast<int>(i) : -1};
        Expr* value = nullptr;
        if (mComplex) {
            value = complexE(fxpReInterpretWithContainerChangeE(partE(x, 0), movedT),
                             fxpReInterpretWithContainerChangeE(partE(x, 1), movedT), complexT(movedT));
        } else {
            value = fxpReInterpretWithContainerChangeE(valueE(x), movedT);
        }
        // Any rounding or overflow happens in this cast to y's type, not in the reinterpretation
        // before it.
        body->append(assignS(addressE(target), castE(value, pTypeY)));
    }
    return body;
}

// ---- Shift body ----

Region* CGArithShiftLower::shiftBodyR()
{
    // Shifting the stored integer scales the value only when there is no bias; a bias would be
    // left unscaled.
    ALG_REQUIRE_TEXT(fxpDtpU.getBias() == 0, "fxpDtpU.getBias() == 0");
    ALG_REQUIRE_TEXT(shiftDirection == -1 || shiftDirection == 0 || shiftDirection == 1, "shiftDirection == 1");
    // A complex u writes both parts; y must have them.
    ALG_REQUIRE_TEXT(!isComplex(pTypeU) || isComplex(pTypeY), "isComplex(yV)");
    Type* p2EType = elementOf(valueType(bitShift));
    ALG_REQUIRE_TEXT(NumericType::isa(p2EType), "NumericType::isa(p2EType)");
    size_t nS = countOf(valueType(bitShift));
    size_t n = 1;
    if (!vectorLengthsAgree(nS, n)) {
        return nullptr;
    }
    // Set before any call of shiftR(), which reads it.
    mGuarded = needsRangeGuard(p2EType);
    Operand x{uVar};
    Operand s{bitShift};
    Operand target{yVar};
    if (n < 2) {
        return shiftR(x, s, target);
    }
    Var* i = localV(sint32T(), nullptr);
    // One loop variable serves all three operands. An operand with a single element keeps a null
    // index and so gives the same value in each turn. The loop's bound is the last index: 3 for n
    // = 4.
    x.index = nU >= 2 ? i : nullptr;
    s.index = nS >= 2 ? i : nullptr;
    target.index = i;
    return forLoopR(i, sint32E(static_cast<int32_t>(n - 1)), shiftR(x, s, target));
}

// Amounts outside the limits would make an undefined shift in C (and a failed one in the
// interpreter), so they are guarded whether or not range handling was asked for: they give the
// range-handled results. Only an amount type whose every value lies within the limits goes
// without the guards.
bool CGArithShiftLower::needsRangeGuard(Type* aAmountType) const
{
    // A floating-point amount type has no stored range to compare with the limits, so it is
    // guarded.
    if (checkShiftRange != 0 || !FixptType::isa(aAmountType)) {
        return true;
    }
    ScalarValue lowest;
    ScalarValue highest;
    lowest.stored = ConstTools::minStored(aAmountType);
    highest.stored = ConstTools::maxStored(aAmountType);
    // The comparison uses real values, not stored integers, so a scaled amount type is judged by
    // what it means. With limits 0 to 31, an unscaled unsigned 4-bit amount (0 to 15) needs no
    // guard, while uint8 (up to 255) and int8 (down to -128) do.
    return ConstTools::scalarToDouble(aAmountType, lowest) < shiftLowerLimit ||
           ConstTools::scalarToDouble(aAmountType, highest) > shiftUpperLimit;
}

Region* CGArithShiftLower::shiftR(const Operand& x, const Operand& s, const Operand& target)
{
    // A function instead of an expression: the amount occurs in both range tests and in the shift,
    // for complex values once per part, and each use needs nodes of its own.
    AmountE amount = [this, s] { return valueE(s); };
    switch (shiftDirection) {
    case -1: return shiftLeftR(x, amount, target, mGuarded);
    case 0: return shiftBothR(x, s, target);
    default: return shiftRightR(x, amount, target, mGuarded);
    }
}

Region* CGArithShiftLower::shiftLeftR(const Operand& x, const AmountE& s, const Operand& target, bool aGuarded)
{
    // The shift is typed in u's type; y's type comes in only when the result is assigned.
    Type* shiftT = realOf(pTypeU);
    Region* block = assignTargetR(target, [&](int aPart) { return shiftLeftE(partE(x, aPart), castE(s(), mIntT), shiftT); });
    if (!aGuarded) {
        return block;
    }
    // Below the lower limit, 0 here, u passes through unshifted; above the upper limit every bit
    // has been shifted out and y is 0.
    return ifR(belowLimitE(s), aboveLimitE(s), assignTargetR(target, [&](int aPart) { return partE(x, aPart); }),
               assignTargetR(target, [&](int) { return zeroE(); }), block);
}

Region* CGArithShiftLower::shiftRightR(const Operand& x, const AmountE& s, const Operand& target, bool aGuarded)
{
    Type* shiftT = realOf(pTypeU);
    // A signed u needs copies of the sign bit shifted in, so that -8 >> 1 is -4; an unsigned u
    // takes zeros.
    bool arithmetic = isSigned(shiftT);
    Region* block = assignTargetR(target, [&](int aPart) {
        Expr* amount = castE(s(), mIntT);
        return arithmetic ? shiftRightArithE(partE(x, aPart), amount, shiftT)
                          : shiftRightLogicE(partE(x, aPart), amount, shiftT);
    });
    if (!aGuarded) {
        return block;
    }
    // A right shift past the width leaves copies of the sign: with an upper limit of 7, an amount
    // of 9 turns -100 into -1 and 100 into 0.
    return ifR(belowLimitE(s), aboveLimitE(s), assignTargetR(target, [&](int aPart) { return partE(x, aPart); }),
               assignTargetR(target, [&](int aPart) { return signFillE(x, aPart); }), block);
}

// Right by s when s >= 0, else left by -s.
Region* CGArithShiftLower::shiftBothR(const Operand& x, const Operand& s, const Operand& target)
{
    AmountE amount = [this, s] { return valueE(s); };
    AmountE negated = [this, s] { return unaryMinusE(valueE(s)); };
    Type* sType = elementOf(valueType(s.var));
    // Both inner shifts go unguarded because one test around the pair covers both directions: an
    // amount within -31 to 31 stays within 0 to 31 after the negation.
    Region* r = ifR(greaterThanEqualE(amount(), numericConstE(sType, 0.0)), shiftRightR(x, amount, target, false),
                    shiftLeftR(x, negated, target, false));
    if (!mGuarded) {
        return r;
    }
    // Here an amount below the lower limit is a left shift past the width and gives 0, unlike the
    // one-direction shifts, which pass u through.
    return ifR(belowLimitE(amount), aboveLimitE(amount), assignTargetR(target, [&](int) { return zeroE(); }),
               assignTargetR(target, [&](int aPart) { return signFillE(x, aPart); }), r);
}

Expr* CGArithShiftLower::belowLimitE(const AmountE& s)
{
    Expr* amount = s();
    return lessThanE(amount, limitE(amount->type(), shiftLowerLimit));
}

Expr* CGArithShiftLower::aboveLimitE(const AmountE& s)
{
    Expr* amount = s();
    // The comparison is strict, since the limit itself, such as 31 for a 32-bit container, is
    // still a valid shift.
    return greaterThanE(amount, limitE(amount->type(), shiftUpperLimit));
}

// The limit in the amount's type. The default mode saturates, so a lower limit below the range
// of an unsigned amount type becomes 0 (no amount lies below it) instead of a wrapped value
// that would put every ordinary amount below it.
Expr* CGArithShiftLower::limitE(Type* p2EType, int32_t aLimit)
{
    // Saturation serves the upper limit too: 31 in an unscaled signed 4-bit amount type becomes 7,
    // and no amount of that type lies above 7, so the test is simply false.
    ScalarValue v = ConstTools::convertImprecise(static_cast<double>(aLimit), p2EType, ConstTools::defaultMathMode);
    return numericConstE(p2EType, ConstTools::scalarToDouble(p2EType, v));
}

// ---- Values assigned to y ----

Region* CGArithShiftLower::assignTargetR(const Operand& aTarget, const PartE& aPart)
{
    // A complex y calls aPart once per part, a real y once with -1 for the whole value.
    Expr* value = isComplex(pTypeY) ? complexE(inYBaseE(aPart(0)), inYBaseE(aPart(1)), pTypeY) : inYBaseE(aPart(-1));
    return basicBlockR(assignS(addressE(aTarget), value));
}

// A stored integer of another type is assigned with its bits kept (extended or truncated to
// y's word length), as C assigns one integer container to another.
Expr* CGArithShiftLower::inYBaseE(Expr* aValue)
{
    Type* yBase = realOf(pTypeY);
    // This is not a value conversion: a different binary point in y is ignored and the stored
    // integer is carried over.
    return aValue->type() == yBase ? aValue : fxpReInterpretWithContainerChangeE(aValue, yBase);
}

Type* CGArithShiftLower::storedIntegerTypeOfY() const
{
    // Clears slope, bias and exponent but keeps the sign and word length, so a constant of this
    // type states y's stored integer directly.
    fxpDataTypeProp d = fxpDtpY;
    d.setSlopeAdjustmentFactor(1.0);
    d.setBias(0.0);
    d.setFixedExponent(0);
    return fxpDtProp2T(d);
}

Expr* CGArithShiftLower::zeroE() { return numericConstE(storedIntegerTypeOfY(), 0.0); }

// All bits set when x is negative, else 0, in y's type.
Expr* CGArithShiftLower::signFillE(const Operand& x, int aPart)
{
    Type* eT = realOf(pTypeY);
    Type* storedT = storedIntegerTypeOfY();
    Expr* zeroY = numericConstE(eT, 0.0);
    Expr* zeroI = numericConstE(mIntT, 0.0);
    // Wrapping turns -1 into the all-ones pattern for an unsigned type as well: 255 for uint8, -1
    // for int8. A saturating mode would give 0 for uint8. The pattern is then reinterpreted as y's
    // component type, so y's scaling does not alter it.
    FXP::DataValue allBits = FXP::DataValue::fromDouble(FXP::DataType(fxpDtProp(storedT)), -1.0, FXP::MathMode::floorWrap());
    Expr* minusOne = fxpReInterpretE(numericConstE(storedT, allBits.toDouble()), eT);
    // The shift bodies require a u without bias, so the sign of the value is the sign of its
    // stored integer. An unsigned x is not below 0 and takes the zero.
    return logicalConditionE(lessThanE(partE(x, aPart), zeroI), minusOne, zeroY, eT);
}

}  // namespace CG
