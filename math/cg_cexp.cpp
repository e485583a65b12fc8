// The coder of exp(j u).
#include "math/cg_cexp.hpp"

#include "qxir/Type.hpp"

#include "math/cordictools.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Lowers exp(j u) by Euler's formula, with cos u as the real part and sin u as the imaginary part.
// The algorithm id and count come from the library call's record; checkCall vets them along with
// the operand types, and buildBodyR then emits either separate cos and sin calls or one sincos
// call that receives the same id and count.
uint32_t CExpCoder::getAlgorithmId()
{
    return CordicTools::readAlgorithmId(lowerFcnCallExpr(), CordicTools::LIBRARY_CALLEE, __FILE__, __LINE__);
}

uint32_t CExpCoder::getNumIterations()
{
    return CordicTools::readNumIterations(lowerFcnCallExpr(), CordicTools::LIBRARY_CALLEE, __FILE__, __LINE__);
}

void CExpCoder::configure() { ScalarMathCoder::configure(); }

bool CExpCoder::arity(unsigned& aInputs, unsigned& aOutputs) const
{
    aInputs = 1;
    aOutputs = 1;
    return true;
}

bool CExpCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::Fcn* callee = lowerFcnCallExpr()->calleeFcn();
    CG::Type* u = CG::TypeTools::stripMatrix(callee->inputType(0));
    CG::Type* y = CG::TypeTools::stripMatrix(callee->outputType(0));
    // Tested before the element types, so the checks below deal with plain scalars only.
    if (CG::MatrixType::isa(callee->inputType(0)) || CG::MatrixType::isa(callee->outputType(0))) {
        return refuseCall("a matrix operand where an element is handled");
    }
    // The accepted combination is a real single or double u with a complex y; for example, a real
    // y is refused even though u fits.
    if (CG::ComplexType::isa(u) || !CG::ComplexType::isa(y) || !CG::NumericType::isa(u) ||
        !u->containsRealOrSingle()) {
        return refuseCall(std::string("exp(j u) takes a real floating-point u into a complex result, not ") +
                          u->name() + " into " + y->name());
    }
    std::string refusal = CordicTools::algorithmRefusal(lowerFcnCallExpr(), 128, "CORDIC");
    return refusal.empty() || refuseCall(refusal);
}

void CExpCoder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    ScalarMathCoder::buildUtilityFcnName(aName);
    // Ties the name to the iteration count, so 10 iterations append "_cordic10"; the exact form
    // adds no suffix.
    if (getAlgorithmId() == 1) {
        aName.appendFormat("_cordic%u", getNumIterations());
    }
}

CG::Region* CExpCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!uV->type()->containsComplexHigh());
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* ub = CG::TypeTools::scalarBase(uV->type());
    CG::Type* yb = CG::TypeTools::scalarBase(yV->type());
    if (getAlgorithmId() == 0) {
        // Both parts are computed in u's scalar base, and complexE then combines them in y's type.
        // u = 0 gives 1 + 0j.
        CG::Expr* cosE = intrinsicCallE(CG::INTRINSIC_COS, ub, ub, derefE(uV));
        CG::Expr* sinE = intrinsicCallE(CG::INTRINSIC_SIN, ub, ub, derefE(uV));
        ALG_REQUIRE(cosE != 0 && sinE != 0);
        return basicBlockR(assignS(yV, complexE(cosE, sinE, yV->type())));
    }
    // One sincos call with this call's algorithm: the sincos coder lowers it later.
    CG::Var* sinOut = localV(yb, "sinOut");
    CG::Var* cosOut = localV(yb, "cosOut");
    CG::AlgorithmFcnInfo info(nullptr, getAlgorithmId(), getNumIterations(), -1);
    // The order is sine first, then cosine, the reverse of the real and imaginary parts assembled
    // below. Swapping the two would exchange the parts of y.
    std::vector<CG::Var*> outputs{sinOut, cosOut};
    CG::Expr* sincosE = getIntrinsicFcnCall(CG::INTRINSIC_SINCOS, {ub}, {yb, yb}, {derefE(uV)}, &getMathModes(), &info,
                                            &outputs);
    ALG_REQUIRE(sincosE!=0);
    // The sincos statement must come first because it fills both locals. For u near pi/2, sinOut
    // is about 1 and cosOut about 0, so y is about 0 + 1j.
    return basicBlockR({exprS(sincosE), assignS(yV, complexE(derefE(cosOut), derefE(sinOut), yV->type()))});
}

}  // namespace ALG
