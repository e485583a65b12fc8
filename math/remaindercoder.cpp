// The shared base of the remainder and modulus coders.
#include "math/remaindercoder.hpp"

#include <algorithm>

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

// Accepts only types whose scaling is a pure power of two with no bias. typeHoldingBoth can then
// describe a type by its sign, integer bits and fraction length alone.
const CG::FixptType* binaryPointFixpt(CG::Type* aType)
{
    const CG::FixptType* f = CG::FixptType::cast(CG::TypeTools::scalarBase(aType));
    if (f == nullptr || f->isScaledDouble() || !f->getDtprop().isUnitSlopeAdjustmentFactorZeroBias()) {
        return nullptr;
    }
    return f;
}

}  // namespace

bool RemainderCoder::isRealNumber(const CG::Type* aType)
{
    return CG::NumericType::isa(aType) && !CG::BoolType::isa(aType) && !CG::ComplexType::isa(aType);
}

CG::SeseStmt* RemainderCoder::assignY(CG::Var* aY, CG::Expr* aValue) { return assignS(aY, castE(aValue, aY->type())); }

CG::Type* RemainderCoder::typeHoldingBoth(CG::TypeFactory& aTypes, CG::Type* aType1, CG::Type* aType2)
{
    const CG::FixptType* a = binaryPointFixpt(aType1);
    const CG::FixptType* b = binaryPointFixpt(aType2);
    if (a == nullptr || b == nullptr) {
        return nullptr;
    }
    FixptShape sa = CoderTools::fixptShape(a->getDtprop());
    FixptShape sb = CoderTools::fixptShape(b->getDtprop());
    // The sign is held as 0 or 1 so that it can be added to the word length as one bit.
    int isSigned = std::max(sa.isSigned, sb.isSigned);
    int fraction = std::max(sa.fractionLength, sb.fractionLength);
    int integer = std::max(sa.integerBits(), sb.integerBits());
    // Signed 16 bits with 8 fraction bits has 7 integer bits, and unsigned 8 bits without fraction
    // has 8. Together they need 1 + 8 + 8 = 17 bits, more than either operand has.
    int wordLength = isSigned + integer + fraction;
    if (wordLength < 1 || wordLength > 128) {
        return nullptr;
    }
    return aTypes.fixptType(isSigned != 0, static_cast<unsigned>(wordLength), 1.0, -fraction, 0.0);
}

void RemainderCoder::configure()
{
    // The base class must run first because the operation type tested next is the one from the
    // record.
    ScalarMathCoder::configure();
    if (mCgDtpForOp != nullptr) {
        return;  // the record's operation type is never overridden
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* u1 = callee->inputType(0);
    CG::Type* u2 = callee->inputType(1);
    mCgDtpForOp = typeHoldingBoth(typeFactory(), u1, u2);
    if (mCgDtpForOp == nullptr) {
        // Reached when one operand is not a binary-point type or the common type would be too
        // wide. The choice folds over y and u1 first, then u2.
        mCgDtpForOp = getCgDtpForOp(u2, getCgDtpForOp(callee->outputType(0), u1));
    }
}

bool RemainderCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isRealNumber, "real numbers")) {
        return false;
    }
    CG::Type* op = mCgDtpForOp;
    if (!isRealNumber(op)) {
        return refuseCall(std::string("the operation type ") + op->name() + " is not a real number type");
    }
    // An unsigned quotient is never larger than its dividend, so it needs no extra bit and even
    // the full width is accepted.
    if (!op->containsRealOrSingle() && !CG::FixptType::cast(op)->isSigned()) {
        return true;
    }
    // signedRemainderE works with one bit more than the operation type, and 128 bits would need
    // 129.
    if (!op->containsRealOrSingle() && CG::FixptType::cast(op)->wordLength() >= 128) {
        return refuseCall(std::string("no quotient type holds the quotients of ") + op->name());
    }
    return true;
}

CG::Expr* RemainderCoder::epsilonE(CG::Type* aType)
{
    // The target-function library's constant 23 is the machine epsilon.
    if (CG::Var* eps = getTflConstantVar(23, aType)) {
        return derefE(eps);
    }
    return numericConstE(aType, CG::SingleType::isa(aType) ? 1.1920928955078125e-7 : 2.220446049250313e-16);
}

// The tolerance grows with the quotient. In double, q = 6.0000000000000009 is about 8.9e-16 from 6
// and the limit is about 1.3e-15, so it counts as an integer. For q = 0.5 the distance is 0.5 and
// the test fails.
CG::Expr* RemainderCoder::nearIntegerE(CG::Var* aQuotient, CG::Type* aType, const char* aRoundText,
                                       const char* aDifferenceText, const char* aAbsText)
{
    CG::Expr* roundTr = intrinsicCallE(CG::INTRINSIC_ROUND, aType, aType, derefE(aQuotient));
    ALG_REQUIRE_TEXT(roundTr != 0, aRoundText);
    CG::Expr* absTrMinusRoundTr =
        intrinsicCallE(CG::INTRINSIC_ABS, aType, aType, minusE(derefE(aQuotient), roundTr, aType));
    ALG_REQUIRE_TEXT(absTrMinusRoundTr != 0, aDifferenceText);
    CG::Expr* absTr = intrinsicCallE(CG::INTRINSIC_ABS, aType, aType, derefE(aQuotient));
    ALG_REQUIRE_TEXT(absTr != 0, aAbsText);
    return lessThanEqualE(absTrMinusRoundTr, multiplyE(epsilonE(aType), absTr, aType));
}

// With -7 and 2, rounding to zero gives q = -3 and the result -7 + 6 = -1, while floor gives q =
// -4 and -7 + 8 = 1.
CG::Expr* RemainderCoder::signedRemainderE(CG::Expr* aU1, CG::Expr* aU2, int aRounding, const CG::MathModes* aProductModes)
{
    const CG::FixptType* t = CG::FixptType::cast(mCgDtpForOp);
    ALG_REQUIRE(t != 0 && t->wordLength() < 128);
    unsigned wide = t->wordLength() + 1;
    // |q| <= 2^(WL-1) and |q * u2| <= |u1| + |u2|: one bit more than T holds both.
    CG::Type* quotientT = intT(wide, true);
    // The product keeps the fixed exponent of the operation type, so an integer times u2 loses no
    // fraction bits.
    CG::Type* productT = typeFactory().fixptType(true, wide, 1.0, t->fixedExponent(), 0.0);
    CG::MathModes divisionModes(OVERFLOW_MODE_PORTWRAP, aRounding, false, false);
    CG::Expr* q = divisionE(aU1, aU2, quotientT, &divisionModes);
    // The division takes the operands themselves and later uses take clones, so no expression node
    // sits in two places of the tree.
    CG::Expr* product = multiplyE(q, aU2->clone(), productT, aProductModes);
    return minusE(aU1->clone(), product, mCgDtpForOp, aProductModes);
}

CG::Expr* RemainderCoder::isFiniteE(CG::Expr* aValue, CG::Type* aType)
{
    return intrinsicCallE(CG::INTRINSIC_ISFINITE, std::vector<CG::Type*>{aType}, std::vector<CG::Type*>{boolT()},
                          std::vector<CG::Expr*>{aValue});
}

CG::Expr* RemainderCoder::zeroOf(CG::Var* aVar) { return numericConstE(CG::TypeTools::scalarBase(aVar->type()), 0.0); }

CG::Region* RemainderCoder::floatQuotientBodyR(CG::Var* aU1, CG::Var* aU2, CG::Var* aY, CG::Type* aType,
                                               CG::Intrinsic aRoundQuotient, const char* aMissingText)
{
    CG::Var* yV = aY;
    // Each call of these lambdas builds a new expression, because every use in the body needs its
    // own.
    auto u1 = [&] { return reVar(aU1, aType); };
    auto u2 = [&] { return reVar(aU2, aType); };
    CG::Var* q = localV(aType);
    CG::Expr* floorBr = intrinsicCallE(CG::INTRINSIC_FLOOR, aType, aType, u2());
    // Two separate roundings of q are built, one for each branch that uses it.
    CG::Expr* roundQ = intrinsicCallE(aRoundQuotient, aType, aType, derefE(q));
    CG::Expr* roundQ2 = intrinsicCallE(aRoundQuotient, aType, aType, derefE(q));
    CG::Expr* nearInteger = nearIntegerE(q, aType, "roundTr != 0", "absTrMinusRoundTr != 0", "absTr != 0");
    ALG_REQUIRE_TEXT(floorBr != 0 && roundQ != 0 && roundQ2 != 0 && nearInteger != 0, aMissingText);

    CG::Region* body = basicBlockR(assignS(q, divisionE(u1(), u2(), aType)));
    // For 7 and 3, q is 2.33, its rounding is 2 and y = 7 - 6 = 1.
    CG::Region* integral = basicBlockR(assignY(yV, minusE(u1(), multiplyE(roundQ, u2(), aType), aType)));
    // In double, 0.3 / 0.1 gives 2.9999999999999996. Without the near-integer test, rounding to 2
    // would leave a remainder of almost 0.1; with it y is 0.
    CG::Region* other = ifR(nearInteger, basicBlockR(assignS(yV, zeroOf(yV))),
                            basicBlockR(assignY(yV, multiplyE(minusE(derefE(q), roundQ2, aType), u2(), aType))));
    // floor(u2) is never above u2, so this comparison holds only when u2 is an integer.
    body->append(ifR(lessThanEqualE(u2(), floorBr), integral, other));
    return body;
}

}  // namespace ALG
