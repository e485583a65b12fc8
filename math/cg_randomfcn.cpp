// The random-number library functions' kinds and the seed scramble.
#include "math/cg_randomfcn.hpp"

#include "math/cg_urand.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

bool RandomFcnCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(mLowerFcnCallExpr->calleeFcn());
    const CG::AlgorithmFcnInfo* info = callee->getAlgorithmInfo();
    uint32_t kind = info != nullptr ? info->getFcnKind() : 0;
    // The state: the output of kinds 0 and 2, input 0 (by address) of kind 1.
    for (unsigned i = 0; i < callee->numInputs(); ++i) {
        CG::Type* in = callee->inputType(i);
        const CG::PointerType* p = CG::PointerType::cast(in);
        bool handled = (kind == 1 && i == 0) ? p != nullptr && isUint32Type(p->pointee()) : isRealNumberType(in);
        if (!handled) {
            return refuseCall("input " + std::to_string(i) + " has type " + in->name() + "; handled: " +
                              (kind == 1 && i == 0 ? "a pointer to the uint32 state" : "real numbers"));
        }
    }
    for (unsigned j = 0; j < callee->numOutputs(); ++j) {
        CG::Type* out = callee->outputType(j);
        bool state = j == 0 && kind != 1;
        if (state ? !isUint32Type(out) : !isRealNumberType(out)) {
            return refuseCall("output " + std::to_string(j) + " has type " + out->name() + "; handled: " +
                              (state ? "the uint32 state" : "real numbers"));
        }
    }
    // The draws read the record's "Transformation": a record without it leaves the call as it is.
    int32_t transformation = 0;
    return kind == 0 || readTransformation(transformation);
}

bool RandomFcnCoder::readTransformation(int32_t& aTransformation)
{
    CG::AlgorithmFcnInfo* info = getAlgorithmInfo(mLowerFcnCallExpr->calleeFcn());
    const CG::CGAlgorithmInternals* algInternalsPtr = info != nullptr ? &info->internals() : nullptr;
    ALG_CHECK_OR_RETURN(algInternalsPtr != 0, "algInternalsPtr != 0", false);
    int idx = info->getAInterIdx("Transformation");
    // A missing key is reported by the read.
    aTransformation = algInternalsPtr->getValueI(idx);
    return idx >= 0;
}

CG::Expr* RandomFcnCoder::assignedTarget()
{
    CG::Node* parent = mLowerFcnCallExpr->parent();
    ALG_REQUIRE(CG::AssignExpr::isa(parent));
    return CG::AssignExpr::cast(parent)->lhs()->clone();
}

// state = seed, brought into the generator's range.
CG::Region* RandomFcnCoder::buildKind0BodyR()
{
    ALG_REQUIRE_TEXT(mLowerFcnCallExpr->numInputs() == 1, "nInputs == 1");
    ALG_REQUIRE_TEXT(mLowerFcnCallExpr->numOutputs() == 1, "nOutputs == 1");
    CG::Expr* target = assignedTarget();
    if (target == nullptr) {
        return nullptr;
    }
    return buildStateInRangeR(*this, callInput(0), target, true);
}

CG::Region* RandomFcnCoder::buildKind1BodyR()
{
    ALG_REQUIRE_TEXT(mLowerFcnCallExpr->numInputs() == 3, "nInputs == 3");
    ALG_REQUIRE_TEXT(mLowerFcnCallExpr->numOutputs() == 1, "nOutputs == 1");
    CG::Expr* target = assignedTarget();
    if (target == nullptr) {
        return nullptr;
    }
    return buildDrawIntoR(callInput(0), target);
}

// The seed's two 16-bit halves exchanged (bit 15 kept in place, bit 31 dropped), brought into
// the generator's range; the first number is drawn from the new state.
CG::Region* RandomFcnCoder::buildKind2BodyR()
{
    ALG_REQUIRE_TEXT(mLowerFcnCallExpr->numInputs() == 3, "nInps == 3");
    CG::Type* u32 = uint32T();
    // Wrapping arithmetic whatever the callee's overflow mode: the scramble works on bits.
    CG::MathModes bits(OVERFLOW_MODE_PORTWRAP, getMathModes().getRoundingMode());
    CG::Var* tseed = localV(u32, "tseed");
    CG::Var* r = localV(u32, "r");
    CG::Var* t = localV(u32, "t");
    CG::Var* n6V = localV(u32, "n6V");
    CG::Region* body = basicBlockR(assignS(tseed, castE(callInput(0), u32)));
    body->append(assignS(r, shiftRightLogicE(derefE(tseed), uint32E(16), u32)));
    body->append(assignS(t, bitwiseAndE(derefE(tseed), uint32E(32768), u32)));
    CG::Expr* low = minusE(derefE(tseed), minusE(shiftLeftE(derefE(r), uint32E(16), u32, &bits), derefE(t), u32, &bits),
                           u32, &bits);
    CG::Expr* swapped = addE(addE(shiftLeftE(low, uint32E(16), u32, &bits), derefE(t), u32, &bits), derefE(r), u32, &bits);
    body->append(assignS(n6V, swapped));
    body->append(buildStateInRangeR(*this, derefE(n6V), varE(n6V), false));

    ALG_REQUIRE_TEXT(mLowerFcnCallExpr->numOutputs() == 2, "nOutputs == 2");
    CG::Var* outputs[2] = {nullptr, nullptr};
    for (unsigned j = 0; j < 2; ++j) {
        CG::VarExpr* v = CG::VarExpr::cast(mLowerFcnCallExpr->output(j));
        outputs[j] = v != nullptr ? v->var() : makeTempOutputVar(static_cast<int>(j));
        if (outputs[j] == nullptr) {
            return nullptr;  // reported
        }
    }
    body->append(assignS(outputs[0], derefE(n6V)));
    CG::Region* draw = buildDrawIntoR(varE(outputs[0]), varE(outputs[1]));
    if (draw == nullptr) {
        return nullptr;
    }
    body->append(draw);
    return body;
}

}  // namespace ALG
