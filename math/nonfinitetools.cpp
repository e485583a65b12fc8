// What the non-finite coders share.
#include "math/nonfinitetools.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"
#include "xform/DesignInspector.hpp"

namespace ALG {

CG::Type* nonFiniteOperationType(ScalarMathCoder& aCoder, CG::Type* aType)
{
    CG::Type* base = CG::TypeTools::scalarBase(aType);
    return aCoder.fxpDtProp(base).kind == FXP_KIND_SCALED_DOUBLE ? aCoder.doubleT() : base;
}

bool nonFiniteTestsSupported(ScalarMathCoder& aCoder)
{
    return cg_c_target_supports_nonfinites(aCoder.context()) && aCoder.getSupportNonFinites();
}

void notifyFoldedTest(const CG::AbstractCallExpr* aCall, const char* aFunctionName)
{
    CG::analysis::DesignInspector::notify(0, 0, aCall, "FunctionName", aFunctionName, "", "", "", "", "", "", "", "");
}

CG::Region* buildEitherPartTestR(ScalarMathCoder& aCoder, CG::Intrinsic aTest, CG::Var* aU, CG::Var* aY,
                                 CG::Type* aType)
{
    ScalarMathCoder& c = aCoder;
    CG::Expr* reTest = c.intrinsicCallE(aTest, aType, c.boolT(), c.reVar(aU, aType));
    CG::Expr* imTest = c.intrinsicCallE(aTest, aType, c.boolT(), c.imVar(aU, aType));
    // Both calls are built before either is checked, so no region is made from only one of them.
    if (reTest == nullptr || imTest == nullptr) {
        return nullptr;
    }
    // One part is enough: for u = 1 + Inf i, isinf gives false || true, which is true. The cast is
    // needed because y may have a type other than boolean.
    return c.basicBlockR(c.assignS(aY, c.castE(c.logicalOrE(reTest, imTest), aY->type())));
}

// The answer does not depend on the argument, so a coder that must exclude a type has to do that
// elsewhere.
bool isNumberOrBooleanType(const CG::Type*) { return true; }

}  // namespace ALG
