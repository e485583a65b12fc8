// The logarithm coder.
#include "math/cg_logarithm.hpp"

#include <cmath>

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"
#include "tfl/TflFacade.hpp"

namespace ALG {

// Builds log and log10 bodies for real and complex scalars, with one set of builders for both
// bases. buildBodyR chooses among three builders by whether input and output are complex. The real
// builder ends in a raw call of the target's function; the two complex-result builders compose the
// result from a logarithm of the modulus and an angle, through logE and angleE. These helpers ask
// isBase10 for the base, so both parts are scaled alike.
void LogarithmCoder::configure() { ScalarMathCoder::configure(); }

bool LogarithmCoder::checkCall()
{
    return ScalarMathCoder::checkCall() &&
           checkScalarOperands(&CoderTools::isRealOrComplexFloatingPoint, "floating point, real or complex") &&
           checkComplexResult();
}

// A callee that is not an intrinsic counts as natural logarithm.
bool LogarithmCoder::isBase10() const
{
    CG::IntrinsicFcn* callee = CG::IntrinsicFcn::cast(mLowerFcnCallExpr->calleeFcn());
    return callee != nullptr && callee->intrinsic() == CG::INTRINSIC_LOG10;
}

CG::Expr* LogarithmCoder::logE(CG::Type* aType, CG::Expr* aArg)
{
    return intrinsicCallE(isBase10() ? CG::INTRINSIC_LOG10 : CG::INTRINSIC_LOG, aType, aType, aArg);
}

// Prefers the shared constant variable and falls back to a literal when there is none for this
// type.
CG::Expr* LogarithmCoder::ln10E(CG::Type* aType)
{
    CG::Var* ln10 = getTflConstantVar(CG::TflFacade::TFL_LN10, aType);
    return ln10 != nullptr ? derefE(ln10) : numericConstE(aType, std::log(10.0));
}

// The imaginary part of the logarithm is the angle itself in base e and the angle divided by ln 10
// in base 10: for u = -1 that is pi / 2.302585, about 1.3644. A null from the atan2 call is handed
// on, and the callers check for it.
CG::Expr* LogarithmCoder::angleE(CG::Type* aType, CG::Expr* aIm, CG::Expr* aRe)
{
    CG::Expr* angle = intrinsicCallE(CG::INTRINSIC_ATAN2, {aType, aType}, {aType}, {aIm, aRe});
    if (angle == nullptr || !isBase10()) {
        return angle;
    }
    return divisionE(angle, ln10E(aType));
}

CG::Region* LogarithmCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    // A complex input requires a complex output. A real input may have either, so the output is
    // tested only after the input.
    if (isComplex(uV)) {
        ALG_REQUIRE(isComplex(yV));
        return buildComplexBodyR(uV, yV);
    }
    if (isComplex(yV)) {
        return buildRealToComplexBodyR(uV, yV);
    }
    return buildRealBodyR(uV, yV);
}

// y = the target's log or log10 of u; with non-finite support log(0) = -inf and the logarithm
// of a negative value or NaN is NaN.
CG::Region* LogarithmCoder::buildRealBodyR(CG::Var* aU, CG::Var* aY)
{
    ALG_REQUIRE(!isComplex(aU) && !isComplex(aY));
    CG::Type* tu = CG::TypeTools::scalarBase(aU->type());
    CG::Type* ty = CG::TypeTools::scalarBase(aY->type());
    // The raw call is needed here: logE would emit the same logarithm intrinsic that is being
    // lowered.
    CG::Expr* logUrE = conceptualCallE(isBase10() ? "raw_log10" : "raw_log", tu, derefE(aU));
    ALG_REQUIRE(logUrE != 0);
    CG::Region* logarithm = basicBlockR(assignS(aY, castE(logUrE, aY->type())));
    if (!getSupportNonFinites()) {
        return logarithm;
    }
    // A NaN fails both comparisons and so shares the last branch with the negative values. A
    // negative zero equals 0 and gives -inf.
    return ifR(greaterThanE(derefE(aU), numericConstE(tu, 0)), equalE(derefE(aU), numericConstE(tu, 0)), logarithm,
               basicBlockR(assignS(aY, getNonFiniteE(CG::INTRINSIC_GET_MINUS_INF, ty))),
               basicBlockR(assignS(aY, getNonFiniteE(CG::INTRINSIC_GET_NAN, ty))));
}

// y = complex(log |u|, u < 0 ? atan2(0, u) : 0): a negative u has the angle pi.
CG::Region* LogarithmCoder::buildRealToComplexBodyR(CG::Var* aU, CG::Var* aY)
{
    ALG_REQUIRE(!CG::MatrixType::isa(aU->type()) && !CG::ComplexType::isa(aU->type()) &&
                CG::ComplexType::isa(aY->type()));
    CG::Type* t = CG::TypeTools::scalarBase(aU->type());
    CG::Var* p = localV(t);
    CG::Var* q = localV(t);
    CG::Expr* absUrE = intrinsicCallE(CG::INTRINSIC_ABS, t, t, derefE(aU));
    ALG_REQUIRE(absUrE);
    CG::Expr* logAbsUrE = logE(t, absUrE);
    ALG_REQUIRE(logAbsUrE);
    CG::Expr* yiTrueE = angleE(t, numericConstE(t, 0), derefE(aU));
    ALG_REQUIRE(yiTrueE);
    CG::Region* body = basicBlockR(assignS(p, logAbsUrE));
    // For log10 and u = -100, p is 2 and q is about 1.3644. Zero, positive values and NaN take the
    // constant 0 as their angle.
    body->append(ifR(lessThanE(derefE(aU), numericConstE(t, 0)), basicBlockR(assignS(q, yiTrueE)),
                     basicBlockR(assignS(q, numericConstE(t, 0)))));
    body->append(assignS(aY, complexE(derefE(p), derefE(q), aY->type())));
    return body;
}

// y = complex(log |u|, atan2(ui, ur)); with non-finite support a real u takes the real
// logarithm of |ur| and a modulus that overflows is taken as |u / 2| with ln 2 added.
CG::Region* LogarithmCoder::buildComplexBodyR(CG::Var* aU, CG::Var* aY)
{
    ALG_REQUIRE(!CG::MatrixType::isa(aU->type()) && CG::ComplexType::isa(aU->type()) &&
                CG::ComplexType::isa(aY->type()));
    CG::Type* uType = aU->type();
    CG::Type* yType = aY->type();
    CG::Type* t = CG::TypeTools::scalarBase(uType);
    // Lambdas, so that each use builds its own expression for the part.
    auto ur = [&] { return complexRealE(derefE(aU)); };
    auto ui = [&] { return complexImagE(derefE(aU)); };
    auto c = [&](double aValue) { return numericConstE(t, aValue); };

    // Without non-finite support neither the real axis nor an overflowing modulus gets a branch.
    if (!getSupportNonFinites()) {
        CG::Expr* absUE = intrinsicCallE(CG::INTRINSIC_ABS, uType, t, derefE(aU));
        ALG_REQUIRE(absUE);
        CG::Expr* logRE = logE(t, absUE);
        ALG_REQUIRE(logRE);
        CG::Expr* yiE = angleE(t, ui(), ur());
        ALG_REQUIRE(yiE);
        return basicBlockR(assignS(aY, complexE(logRE, yiE, yType)));
    }
    CG::Var* yr = localV(t, "yr");
    CG::Var* yi = localV(t, "yi");
    double ln2 = std::log(2.0);
    // The logarithm of 2 in the base in use, about 0.6931 or 0.3010; it makes up for the halving
    // of u below.
    CG::Expr* l = c(isBase10() ? ln2 / std::log(10.0) : ln2);

    // 1. On the real axis.
    CG::Expr* absUrE = intrinsicCallE(CG::INTRINSIC_ABS, t, t, ur());
    ALG_REQUIRE(absUrE);
    CG::Expr* yrE = logE(t, absUrE);
    ALG_REQUIRE(yrE);
    // The angle takes ui, not a constant 0, because atan2 looks at the sign of a zero: for ur = -1
    // it gives pi with +0 and -pi with -0.
    CG::Expr* yiTrueE = angleE(t, ui(), ur());
    ALG_REQUIRE(yiTrueE);
    CG::Region* onRealAxis = basicBlockR(assignS(yr, yrE));
    onRealAxis->append(ifR(lessThanE(ur(), c(0)), basicBlockR(assignS(yi, yiTrueE)), basicBlockR(assignS(yi, c(0)))));

    // 2. Off the real axis, r = |u|, scaled when it overflows.
    CG::Var* r = localV(t, "r");
    CG::Expr* absUE = intrinsicCallE(CG::INTRINSIC_ABS, uType, t, derefE(aU));
    ALG_REQUIRE(absUE);
    CG::Expr* ifIsInfRE = intrinsicCallE(CG::INTRINSIC_ISINF, t, boolT(), derefE(r));
    ALG_REQUIRE(ifIsInfRE);
    CG::Expr* absHalfUE = intrinsicCallE(CG::INTRINSIC_ABS, uType, t,
                                         complexE(multiplyE(c(0.5), ur()), multiplyE(c(0.5), ui()), uType));
    ALG_REQUIRE(absHalfUE);
    CG::Expr* logHalfRE = logE(t, derefE(r));
    CG::Expr* logRE = logE(t, derefE(r));
    ALG_REQUIRE(logRE && logHalfRE);
    CG::Expr* yiE = angleE(t, ui(), ur());
    ALG_REQUIRE(yiE);
    CG::Region* offAxis = basicBlockR(assignS(r, absUE));
    // In double, u = 1.5e308 + 1.5e308i has a modulus beyond the largest number, so r is infinite.
    // Half of u has the modulus 1.06e308 with the logarithm 709.255, and adding 0.693 gives
    // 709.948. The new r must be assigned before yr, whose expression reads it. If a part of u is
    // itself infinite, the half is too and yr stays infinite.
    offAxis->append(ifR(ifIsInfRE, basicBlockR({assignS(r, absHalfUE), assignS(yr, addE(logHalfRE, l))}),
                        basicBlockR(assignS(yr, logRE))));
    offAxis->append(assignS(yi, yiE));

    // 3. y = complex(yr, yi).
    CG::Region* body = ifR(equalE(ui(), c(0)), onRealAxis, offAxis);
    body->append(assignS(aY, complexE(derefE(yr), derefE(yi), yType)));
    return body;
}

}  // namespace ALG
