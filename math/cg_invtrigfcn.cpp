// The coder of the inverse trigonometric functions.
#include "math/cg_invtrigfcn.hpp"

#include "qxir/Type.hpp"

namespace ALG {

CG::Region* InvTrigFcn::buildBodyR(CG::Array<CG::Var*>& aInp, CG::Array<CG::Var*>& aOut)
{
    CG::Var* yV = bodyOutput(aOut);
    ALG_REQUIRE_TEXT(!isComplex(aInp.get(0)) && (yV == nullptr || !isComplex(yV)),
                     "!isComplex(aInp.get(0)) && !isComplex(aOut.get(0))");
    return nullptr;
}

}  // namespace ALG
