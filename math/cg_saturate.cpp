// The saturate coder.
#include "math/cg_saturate.hpp"

#include "math/roundingtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

bool SaturateCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    ALG_CHECK_OR_RETURN(!callee->inputType(0)->containsComplexHigh() && !callee->inputType(1)->containsComplexHigh() &&
                            !callee->inputType(2)->containsComplexHigh(),
                        "!uV->type()->containsComplexHigh() && !lLV->type()->containsComplexHigh() && "
                        "!uLV->type()->containsComplexHigh()",
                        false);
    if (!checkScalarOperands(&isNumberType, "real numbers")) {
        return false;
    }
    if (mCgDtpForOp != nullptr && (!CG::NumericType::isa(mCgDtpForOp) || CG::BoolType::isa(mCgDtpForOp))) {
        return refuseCall(std::string("the operation type ") + mCgDtpForOp->name() + " is not a real number type");
    }
    return true;
}

CG::Region* SaturateCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs, 0);
    CG::Var* lLV = bodyInput(aInputs, 1);
    CG::Var* uLV = bodyInput(aInputs, 2);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!uV->type()->containsComplexHigh() && !lLV->type()->containsComplexHigh() &&
                !uLV->type()->containsComplexHigh());
    if (yV == nullptr) {
        return basicBlockR();
    }
    // 1. The comparisons are made in the record's operation type, else in u's scalar base. The
    // results are cast without saturation (overflow mode 0).
    CG::Type* uBase = CG::TypeTools::scalarBase(uV->type());
    bool fromRecord = mCgDtpForOp != nullptr;
    if (!fromRecord) {
        mCgDtpForOp = uBase;
    }
    CG::Type* op = mCgDtpForOp;
    CG::MathModes m = getMathModes();
    m.setOverflowMode(OVERFLOW_MODE_WRAP);
    CG::Region* body = basicBlockR();
    // 2. w = u in the operation type, with the call's own modes.
    CG::Var* w = uV;
    if (!op->equals(uBase, 0, 0, 0)) {
        w = localV(CG::TypeTools::getRealType(uV->type(), op));
        body->append(assignS(w, castE(derefE(uV), w->type())));
    }
    // 3. A limit is read in the operation type. Without a record, a limit of another type than
    // u is compared as it is: rounded into u's type it could move past values of u (and wrap
    // when it lies outside u's range), and comparisons of any two number types are exact.
    auto limit = [&](CG::Var* aLimit) {
        bool inOp = fromRecord || CG::TypeTools::scalarBase(aLimit->type())->equals(op, 0, 0, 0);
        return inOp ? reVar(aLimit, op) : derefE(aLimit);
    };
    bool strict = typesMatch(uV->type(), yV->type());
    CG::Expr* cUp = strict ? greaterThanE(derefE(w), limit(uLV)) : greaterThanEqualE(derefE(w), limit(uLV));
    CG::Expr* cLo = strict ? lessThanE(derefE(w), limit(lLV)) : lessThanEqualE(derefE(w), limit(lLV));
    // 4. Upper first.
    auto y = [&](CG::Var* aValue) { return basicBlockR(assignS(yV, castE(derefE(aValue), yV->type(), &m))); };
    body->append(ifR(cUp, cLo, y(uLV), y(lLV), y(uV)));
    return body;
}

}  // namespace ALG
