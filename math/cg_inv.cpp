// The inverse coder.
#include "math/cg_inv.hpp"

#include "qxir/Type.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"

namespace ALG {

// y = reciprocal(u), a call without a record: the exact reciprocal.
CG::Region* InverseCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Fcn* calleeFcn = lowerFcnCallExpr()->calleeFcn();
    // A matrix must have been reduced to scalars before this point.
    ALG_REQUIRE(!CG::MatrixType::isa(calleeFcn->inputType(0)));
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    // The call is typed by the callee's signature, not by the body's variables, so its result may
    // have another type than y and then needs the cast below.
    CG::Expr* yE = algorithmCallE(CG::RECIPROCAL, {calleeFcn->inputType(0)}, {calleeFcn->outputType(0)}, {derefE(uV)});
    ALG_REQUIRE(yE != 0);
    if (yE->type() != yV->type()) {
        yE = castE(yE, yV->type());
    }
    return basicBlockR(assignS(yV, yE));
}

}  // namespace ALG
