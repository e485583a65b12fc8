// The quantize coder.
#include "math/cg_quantize.hpp"

#include "math/roundingtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Rounds u to a multiple of the real quantum q by building q * round(u / q) for the lowered call.
// checkCall settles the operand types, and buildBodyR requires the matrix and complex-q conditions
// again before it builds any expression. The arithmetic is done in the scalar base of y, and one
// shared lambda serves a real u as well as both parts of a complex u.
void QuantizeCoder::configure() { ScalarMathCoder::configure(); }

bool QuantizeCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* u = callee->inputType(0);
    CG::Type* q = callee->inputType(1);
    CG::Type* y = callee->outputType(0);
    ALG_CHECK_OR_RETURN(!CG::MatrixType::isa(u) && !CG::MatrixType::isa(q),
                        "!CG::MatrixType::isa(uV->type()) && !CG::MatrixType::isa(qV->type())", false);
    ALG_CHECK_OR_RETURN(!q->containsComplexHigh(), "!qV->type()->containsComplexHigh()", false);
    ALG_CHECK_OR_RETURN(CG::TypeTools::scalarBase(q)->containsRealOrSingle(), "qBType->containsRealOrSingle()", false);
    ALG_CHECK_OR_RETURN(CG::TypeTools::scalarBase(y)->containsRealOrSingle(), "yBType->containsRealOrSingle()", false);
    if (!checkScalarOperands(&isFloatingType, "floating point")) {
        return false;
    }
    // The other direction is accepted: for a real u with a complex y the result is computed as a
    // real number and cast to y's type at the end.
    if (isComplex(u) && !isComplex(y)) {
        return refuseCall("a complex input with a real result");
    }
    return true;
}

CG::Region* QuantizeCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs, 0);
    CG::Var* qV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!CG::MatrixType::isa(uV->type()) && !CG::MatrixType::isa(qV->type()));
    ALG_REQUIRE(!qV->type()->containsComplexHigh());
    if (yV == nullptr) {
        return basicBlockR();
    }
    // Divisions, rounding and products in y's scalar base.
    CG::Type* yb = CG::TypeTools::scalarBase(yV->type());
    // For u = 7.3 and q = 0.5 the quotient 14.6 rounds to 15 and the product is 7.5. A null from
    // the round intrinsic is passed on, so each use checks the result first.
    auto quantized = [&](CG::Expr* aPart) -> CG::Expr* {
        CG::Expr* round = intrinsicCallE(CG::INTRINSIC_ROUND, yb, yb, divisionE(aPart, derefE(qV), yb));
        return round != nullptr ? multiplyE(derefE(qV), round, yb) : nullptr;
    };
    // 1. Complex u: both parts with the same real q, read in u's scalar base.
    if (isComplex(uV)) {
        CG::Type* ub = CG::TypeTools::scalarBase(uV->type());
        CG::Expr* roundUrOverQrE = quantized(reVar(uV, ub));
        ALG_REQUIRE(roundUrOverQrE);
        CG::Expr* roundUiOverQrE = quantized(imVar(uV, ub));
        ALG_REQUIRE(roundUiOverQrE);
        return basicBlockR(assignS(yV, complexE(roundUrOverQrE, roundUiOverQrE, yV->type())));
    }
    // 2. Real u.
    CG::Expr* roundUOverQE = quantized(derefE(uV));
    ALG_REQUIRE(roundUOverQE);
    return basicBlockR(assignS(yV, castE(roundUOverQE, yV->type())));
}

}  // namespace ALG
