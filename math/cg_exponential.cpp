// The exponential coder.
#include "math/cg_exponential.hpp"

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Builds a body for an exponential with a complex side and leaves the purely real one as a call.
// leavesCallToTarget and the null return in buildBodyR express the same split and must stay in
// step. A complex u is split into magnitude and angle, computed in the operation type merged from
// u and y.
void ExponentialCoder::configure() { ScalarMathCoder::configure(); }

bool ExponentialCoder::checkCall()
{
    return ScalarMathCoder::checkCall() &&
           checkScalarOperands(&CoderTools::isRealOrComplexFloatingPoint, "floating point, real or complex") &&
           checkComplexResult();
}

bool ExponentialCoder::leavesCallToTarget()
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    return !CG::ComplexType::isa(callee->inputType(0)) && !CG::ComplexType::isa(callee->outputType(0));
}

CG::Region* ExponentialCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(uV->type()->containsRealOrSingle());
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* yType = yV->type();
    if (!isComplex(uV)) {
        // A real u into a complex y: complex(e^u, 0).
        if (!isComplex(yV)) {
            return nullptr;  // the real exponential stays a call
        }
        // The exponential is taken in u's own type, and complexE then builds the value in y's
        // type.
        CG::Type* u = CG::TypeTools::stripMatrix(uV->type());
        CG::Expr* expUr = intrinsicCallE(CG::INTRINSIC_EXP, u, u, derefE(uV));
        ALG_REQUIRE(expUr != 0);
        return basicBlockR(assignS(yV, complexE(expUr, numericConstE(CG::TypeTools::scalarBase(yType), 0), yType)));
    }
    // A complex u: e^(re u) (cos(im u) + i sin(im u)), without cos and sin on the real axis.
    mCgDtpForOp = getCgDtpForOp(uV->type(), yType);
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    ALG_REQUIRE(isComplex(uV) && isComplex(yV));
    CG::Type* op = mCgDtpForOp;
    CG::Var* e = localV(CG::TypeTools::getRealType(uV->type(), op));
    CG::Expr* expUr = intrinsicCallE(CG::INTRINSIC_EXP, op, op, reVar(uV, op));
    ALG_REQUIRE(expUr != 0);
    CG::Expr* cosUi = intrinsicCallE(CG::INTRINSIC_COS, op, op, imVar(uV, op));
    CG::Expr* sinUi = intrinsicCallE(CG::INTRINSIC_SIN, op, op, imVar(uV, op));
    ALG_REQUIRE_TEXT(cosUi != 0 && sinUi != 0, "expUr != 0");
    // The magnitude is stored before the branch, since both branches read it.
    CG::Region* body = basicBlockR(assignS(e, expUr));
    CG::Region* onRealAxis = basicBlockR(assignS(yV, complexE(derefE(e), numericConstE(op, 0), yType)));
    CG::Region* offAxis =
        basicBlockR(assignS(yV, complexE(multiplyE(derefE(e), cosUi, op), multiplyE(derefE(e), sinUi, op), yType)));
    // The branch is more than a shortcut: for u = 1000 + 0i in double, e^1000 overflows to
    // infinity, and infinity times sin(0) would be NaN. Taking the real axis apart gives an
    // imaginary part of 0.
    body->append(ifR(equalE(imVar(uV, op), numericConstE(op, 0)), onRealAxis, offAxis));
    return body;
}

}  // namespace ALG
