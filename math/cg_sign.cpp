// The sign coder.
#include "math/cg_sign.hpp"

#include "facade/codertools.hpp"
#include "fxp/DataValue.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

void SignCoder::configure() { ScalarMathCoder::configure(); }

namespace {

// Real numbers and booleans without scaled doubles (their values are not stored integers);
// complex floating point.
bool handledBySign(const CG::Type* aType)
{
    if (CG::ComplexType::isa(aType)) {
        return CoderTools::isRealOrComplexFloatingPoint(aType);
    }
    const CG::FixptType* f = CG::FixptType::cast(aType);
    return CG::NumericType::isa(aType) && !(f != nullptr && f->isScaledDouble());
}

}  // namespace

bool SignCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() ||
        !checkScalarOperands(&handledBySign,
                             "floating point, integers, fixed point and booleans; complex floating point")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* y = callee->outputType(0);
    bool complexInput = CG::ComplexType::isa(callee->inputType(0));
    if (complexInput && !CG::ComplexType::isa(y)) {
        return refuseCall(std::string("the sign of a complex value is complex floating point, not ") + y->name());
    }
    if (!complexInput && CG::ComplexType::isa(y)) {
        return refuseCall("a complex result of the sign of a real value");
    }
    return true;
}

CG::Region* SignCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    mCgDtpForOp = getCgDtpForOp(uV->type(), yV->type());
    if (!mCgDtpForOp->containsRealOrSingle()) {
        return buildFixptBodyR(uV, yV);
    }
    return isComplex(uV) ? buildComplexBodyR(uV, yV) : buildRealFloatBodyR(uV, yV);
}

// -1, 0 or 1 in y's type from comparisons of u's stored integer. Where real-world zero falls
// between two stored integers, "below zero" is compared with the one above it and "above zero"
// with the one below it; a type whose values all lie on one side of zero has a constant sign.
CG::Region* SignCoder::buildFixptBodyR(CG::Var* aU, CG::Var* aY)
{
    CG::Type* cgBaseDtpY = CG::TypeTools::scalarBase(aY->type());
    ALG_REQUIRE(CG::NumericType::isa(cgBaseDtpY));
    // 1. The three results in y's type.
    auto result = [&](int aSign) -> CG::Expr* {
        if (CG::BoolType::isa(cgBaseDtpY)) {
            return boolE(aSign != 0);
        }
        if (aSign >= 0) {
            return numericConstE(cgBaseDtpY, aSign);
        }
        CG::ScalarValue minusOne = CG::ConstTools::convertImprecise(-1.0, cgBaseDtpY, CG::ConstTools::defaultMathMode);
        return constE(context()->newNumericConst(nullptr, cgBaseDtpY, minusOne, CG::ScalarValue()));
    };
    auto assignY = [&](CG::Expr* aValue) {
        return basicBlockR(assignS(aY, aValue->type() == aY->type() ? aValue : castE(aValue, aY->type())));
    };
    // 2. and 3. An unsigned type with a positive bias holds positive values only.
    fxpDataTypeProp p = fxpDtProp(mCgDtpForOp);
    if (!p.isSigned && p.bias > 0) {
        return assignY(result(1));
    }
    // 4. s, u's stored integer in the container of the operation type, against the ground.
    CG::Type* cgDtpForOpCont = containerT(mCgDtpForOp);
    ALG_REQUIRE(CG::NumericType::isa(cgDtpForOpCont));
    CG::Expr* s = aU->type() == cgDtpForOpCont ? derefE(aU)
                                               : fxpReInterpretWithContainerChangeE(derefE(aU), cgDtpForOpCont);
    auto storedConstE = [&](const FXP::StoredInteger& aStored) -> CG::Expr* {
        if (CG::BoolType::isa(cgDtpForOpCont)) {
            return boolE(!aStored.isZero());
        }
        CG::ScalarValue v;
        v.stored = static_cast<__int128>(aStored.bits());
        return constE(context()->newNumericConst(nullptr, cgDtpForOpCont, v, CG::ScalarValue()));
    };
    FXP::DataType type(p);
    FXP::DataValue zero = FXP::DataValue::fromDouble(FXP::DataType::doubleT(), 0.0, FXP::MathMode());
    FXP::StoredInteger atOrAbove = fxpDataTypeGetGround(p, FXP::ROUND_CEILING);
    FXP::StoredInteger atOrBelow = fxpDataTypeGetGround(p, FXP::ROUND_FLOOR);
    bool allBelow = type.hasStoredInteger() &&
                    FXP::DataValue::compare(FXP::DataValue::fromStored(type, atOrAbove), zero) < 0;
    bool allAbove = type.hasStoredInteger() &&
                    FXP::DataValue::compare(FXP::DataValue::fromStored(type, atOrBelow), zero) > 0;
    if (!p.isSigned && p.bias == 0.0) {
        return assignY(greaterThanE(s, storedConstE(atOrBelow)));
    }
    if (allBelow || allAbove) {
        return assignY(result(allBelow ? -1 : 1));
    }
    return ifR(lessThanE(s, storedConstE(atOrAbove)), greaterThanE(s->clone(), storedConstE(atOrBelow)),
               assignY(result(-1)), assignY(result(1)), assignY(result(0)));
}

// u < 0: -1; u > 0: 1; otherwise, with non-finite support, 0 for a zero and u itself (a NaN);
// without, u itself.
CG::Region* SignCoder::buildRealFloatBodyR(CG::Var* aU, CG::Var* aY)
{
    CG::Type* u = CG::TypeTools::scalarBase(aU->type());
    CG::Type* yb = CG::TypeTools::scalarBase(aY->type());
    if (CG::BoolType::isa(u)) {
        return basicBlockR(assignS(aY, castE(derefE(aU), aY->type())));
    }
    CG::Region* otherwise = basicBlockR(assignS(aY, castE(derefE(aU), aY->type())));
    if (getSupportNonFinites()) {
        otherwise = ifR(equalE(derefE(aU), comparisonZeroE(u)), basicBlockR(assignS(aY, numericConstE(yb, 0))),
                        otherwise);
    }
    return ifR(lessThanE(derefE(aU), comparisonZeroE(u)), greaterThanE(derefE(aU), comparisonZeroE(u)),
               basicBlockR(assignS(aY, numericConstE(yb, -1))), basicBlockR(assignS(aY, numericConstE(yb, 1))),
               otherwise);
}

// y = u / |u|, or the sign of the real part when u is real. A modulus that overflows is taken of
// the halved parts; an infinite part gives the unit value of its direction.
CG::Region* SignCoder::buildComplexBodyR(CG::Var* aU, CG::Var* aY)
{
    ALG_REQUIRE(isComplex(aY) && isComplex(aU));
    ALG_REQUIRE(aU->type()->containsRealOrSingle() && aY->type()->containsRealOrSingle());
    CG::Type* uType = aU->type();
    CG::Type* yType = aY->type();
    CG::Type* tu = CG::TypeTools::scalarBase(uType);
    CG::Type* ty = CG::TypeTools::scalarBase(yType);
    auto ur = [&] { return complexRealE(derefE(aU)); };
    auto ui = [&] { return complexImagE(derefE(aU)); };
    auto c = [&](double aValue) { return numericConstE(tu, aValue); };
    auto isinf = [&](CG::Expr* aArg) { return intrinsicCallE(CG::INTRINSIC_ISINF, tu, boolT(), aArg); };

    // 1. A real value: the sign of its real part.
    CG::Expr* signUrE = intrinsicCallE(CG::INTRINSIC_SIGN, tu, ty, ur());
    ALG_REQUIRE(signUrE);
    CG::Region* onRealAxis = basicBlockR(assignS(aY, complexE(signUrE, numericConstE(ty, 0), yType)));

    // 2. u / r with r = |u|.
    CG::Var* r = localV(tu, "r");
    CG::Expr* absUE = intrinsicCallE(CG::INTRINSIC_ABS, uType, tu, derefE(aU));
    ALG_REQUIRE(absUE);
    CG::Expr* ifIsInfRE = isinf(derefE(r));
    ALG_REQUIRE(ifIsInfRE);
    CG::Region* plain =
        basicBlockR(assignS(aY, complexE(divisionE(ur(), derefE(r)), divisionE(ui(), derefE(r)), yType)));

    // r overflowed: the halved parts, whose modulus is finite unless a part is infinite; an
    // infinite part becomes +-1 and a finite one +-0, which leaves the direction.
    CG::Var* ur2 = localV(tu, "ur2");
    CG::Var* ui2 = localV(tu, "ui2");
    CG::Var* r2 = localV(tu, "r2");
    CG::Region* scaled = basicBlockR({assignS(ur2, multiplyE(ur(), c(0.5))), assignS(ui2, multiplyE(ui(), c(0.5)))});
    CG::Expr* urInf = isinf(derefE(ur2));
    CG::Expr* uiInf = isinf(derefE(ui2));
    ALG_REQUIRE_TEXT(urInf != 0 && uiInf != 0, "ifIsInfRE");
    CG::Region* direction = basicBlockR();
    for (CG::Var* part : {ur2, ui2}) {
        CG::Expr* partInf = isinf(derefE(part));
        ALG_REQUIRE_TEXT(partInf, "ifIsInfRE");
        CG::Expr* unit = logicalConditionE(lessThanE(derefE(part), c(0)), c(-1), c(1), tu);
        direction->append(assignS(part, logicalConditionE(partInf, unit, multiplyE(derefE(part), c(0)), tu)));
    }
    scaled->append(ifR(logicalOrE(urInf, uiInf), direction));
    CG::Expr* absHalfUE = intrinsicCallE(CG::INTRINSIC_ABS, uType, tu, complexE(derefE(ur2), derefE(ui2), uType));
    ALG_REQUIRE(absHalfUE);
    scaled->append(assignS(r2, absHalfUE));
    scaled->append(
        assignS(aY, complexE(divisionE(derefE(ur2), derefE(r2)), divisionE(derefE(ui2), derefE(r2)), yType)));

    CG::Region* offAxis = basicBlockR(assignS(r, absUE));
    offAxis->append(ifR(ifIsInfRE, scaled, plain));
    return ifR(equalE(ui(), c(0)), onRealAxis, offAxis);
}

}  // namespace ALG
