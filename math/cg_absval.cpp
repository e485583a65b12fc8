// The absolute-value coder.
#include "math/cg_absval.hpp"

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

// Real floating point, integers and fixed point; complex floating point. The stored-integer
// views below take no scaled doubles, and booleans have no magnitude to take.
bool handledByAbs(const CG::Type* aType)
{
    if (CG::ComplexType::isa(aType)) {
        return CoderTools::isRealOrComplexFloatingPoint(aType);
    }
    const CG::FixptType* f = CG::FixptType::cast(aType);
    return CoderTools::isFloatingPoint(aType) || (f != nullptr && !f->isScaledDouble());
}

}  // namespace

bool AbsCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() ||
        !checkScalarOperands(&handledByAbs, "floating point, integers and fixed point; complex floating point")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    bool complexInput = CG::ComplexType::isa(callee->inputType(0));
    CG::Type* y = callee->outputType(0);
    if (complexInput && !CoderTools::isFloatingPoint(y)) {
        return refuseCall(std::string("the modulus of a complex value is real floating point, not ") + y->name());
    }
    if (!complexInput && CG::ComplexType::isa(y)) {
        return refuseCall("a complex result of a real absolute value");
    }
    return true;
}

// Complex u: y = hypot(re u, im u). Unsigned u: y = u. Signed u: y = u < 0 ? neg : pos, where
// neg and pos are u's magnitude in a type that holds it. A bias is part of the value, not of the
// stored integer: the stored-integer negation serves types without one.
CG::Region* AbsCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* uType = getBaseType(uV->type());
    CG::Type* yType = getBaseType(yV->type());
    ALG_REQUIRE(isNumeric(baseT(uType)));

    // 2. The modulus of a complex value.
    if (isComplex(uType)) {
        ALG_REQUIRE(CG::DoubleType::isa(baseT(uType)) || CG::SingleType::isa(baseT(uType)));
        ALG_REQUIRE(CG::DoubleType::isa(yType) || CG::SingleType::isa(yType));
        CG::Type* op = CG::TypeTools::scalarBase(getCgDtpForOp(uType, yType));
        CG::Expr* hypot = intrinsicCallE(CG::INTRINSIC_HYPOT, {op, op}, {op}, {reVar(uV, op), imVar(uV, op)});
        ALG_REQUIRE(hypot != 0);
        return basicBlockR(assignS(yV, castE(hypot, yType)));
    }
    ALG_REQUIRE(isNumeric(uType));
    fxpDataTypeProp uProp = fxpDtProp(uType);
    fxpDataTypeProp yProp = fxpDtProp(yType);
    auto inY = [&](CG::Expr* aMagnitude) {
        return aMagnitude->type() == yType ? aMagnitude : castE(aMagnitude, yType);
    };

    // 3. Every value of an unsigned type is its own magnitude, unless a negative bias gives the
    // type negative values too; those take the signed way.
    if (!uProp.isSigned && uProp.bias >= 0.0) {
        return basicBlockR(assignS(yV, inY(derefE(uV))));
    }

    // 4. Signed u (or unsigned with a negative bias).
    CG::MathModes m = getMathModes();
    m.setOverflowMode(OVERFLOW_MODE_WRAP);
    m.setRoundingMode(FXP_ROUND_ZERO);
    CG::Expr* neg = nullptr;
    CG::Expr* pos = nullptr;
    if ((uProp.kind == yProp.kind && uProp.isEqualIgnoreMode(yProp)) || CoderTools::isFloatingPoint(uType)) {
        neg = unaryMinusE(derefE(uV));
        pos = derefE(uV);
    } else if (uProp.bias == 0.0) {
        // The stored integer negated in the unsigned type of the same word length keeps the
        // magnitude of the most negative value.
        fxpDataTypeProp usProp = uProp;
        fxpChangeFixptSigned2Unsigned(&usProp);
        CG::Type* uCGTypeSafe = fxpDtProp2T(usProp);
        ALG_REQUIRE(uCGTypeSafe != 0);
        CG::Type* ti = intT(uProp.wordLength, true);
        CG::Type* tiu = intT(uProp.wordLength, false);
        CG::Expr* negatedStored = unaryMinusE(fxpReInterpretE(derefE(uV), ti), ti, &m);
        neg = fxpReInterpretE(castE(negatedStored, tiu, &m), uCGTypeSafe);
        pos = fxpReInterpretWithSignChangeE(derefE(uV), &m, uCGTypeSafe);
    } else {
        // A bias is not part of the stored integer: -u is taken of the value itself, into y's type.
        neg = unaryMinusE(derefE(uV), yType);
        pos = derefE(uV);
    }
    return ifR(lessThanE(derefE(uV), comparisonZeroE(uType)), basicBlockR(assignS(yV, inY(neg))),
               basicBlockR(assignS(yV, inY(pos))));
}

}  // namespace ALG
