// The signed multi-input sum coder.
#include "math/cg_sum.hpp"

#include <cstring>

#include "facade/codertools.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Turns a signed sum call into one assignment whose right side is a single nested expression.
// checkCall refuses a sign text that is too short and a seed index that is too high;
// buildInlineBodyR then indexes the signs without a length test of its own. It reads the callee's
// record into the members first, because accumulatorOperandE and accumulateE both take the
// accumulator type from fAccType. Seed and inputs go through accumulatorOperandE before
// accumulateE joins them to the running expression, while the end correction is joined as it is.
bool Sum::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(mLowerFcnCallExpr->calleeFcn());
    CG::AlgorithmFcnInfo* info = callee->getAlgorithmInfo();
    if (info == nullptr) {
        return true;  // the body reports the missing record
    }
    int nInps = static_cast<int>(callee->numInputs());
    // A negative index means that the key is absent. A record without the text passes here, and
    // the body asserts on it.
    int signs = info->getAParamIdx("Inputs");
    const char* text = signs >= 0 ? info->getParamValue(signs) : nullptr;
    // Signs are looked up by input position, the seed's place included, so three inputs need three
    // characters: "+-" is refused, while the surplus in "+-+-" is never read.
    if (text != nullptr && static_cast<int>(std::strlen(text)) < nInps) {
        return refuseCall("the \"Inputs\" text \"" + std::string(text) + "\" has fewer signs than the " +
                          std::to_string(nInps) + " inputs");
    }
    int seed = info->getAInterIdx("InitAccumulatorValue");
    // With three inputs the seeds 0 to 2 pass and 3 is refused. A negative value passes too: it
    // selects the "Bias" internal as the start instead of an input.
    if (seed >= 0 && info->internals().getValueI(seed) >= nInps) {
        return refuseCall("\"InitAccumulatorValue\" " + std::to_string(info->internals().getValueI(seed)) +
                          " names no input of " + std::to_string(nInps));
    }
    return true;
}

// Works in two steps whose order matters: the bias is dropped by reinterpretation, which changes
// the value, and only then is the operand cast to the accumulator's base. With slope 0.5 and bias
// 10, a stored 6 stands for 13 before the first step and for 3 after it.
CG::Expr* Sum::accumulatorOperandE(CG::Expr* aOperand)
{
    CG::Type* type = aOperand->type();
    CG::Type* base = CG::TypeTools::scalarBase(type);
    CG::Expr* e = aOperand;
    if (CG::FixptType::isa(base) && !CG::FixptType::cast(base)->isScaledDouble()) {
        fxpDataTypeProp prop = fxpDtProp(base);
        prop.bias = 0.0;
        CG::Type* biasFree = CG::TypeTools::replacePrimitiveBase(type, fxpDtProp2T(prop));
        // The type comes back unchanged when there was no bias to remove, and then no
        // reinterpretation is added.
        if (biasFree != type) {
            e = fxpReInterpretWithContainerChangeE(e, biasFree);
        }
    }
    CG::Type* accBase = CG::TypeTools::scalarBase(fAccType);
    // Only the scalar bases are compared, so a matrix or complex operand whose elements already
    // match is returned without a cast.
    if (CG::TypeTools::scalarBase(e->type()) == accBase) {
        return e;
    }
    CG::Type* converted = CG::TypeTools::replacePrimitiveBase(e->type(), accBase);
    ALG_REQUIRE_TEXT(e != 0 && converted != 0, "inp != 0 && oType != 0");
    return castE(e, converted);
}

// The operation type is built anew at each step from fAccType and the two sides. The running sum
// therefore starts as narrow as its seed and becomes complex or a matrix at the first operand that
// is; it stays so, since its own type is tested as well.
CG::Expr* Sum::accumulateE(CG::Expr* aAcc, CG::Expr* aOperand, bool aAdd)
{
    CG::Type* base = CG::TypeTools::scalarBase(fAccType);
    if (aAcc->type()->containsComplexHigh() || aOperand->type()->containsComplexHigh()) {
        base = complexT(base);
    }
    CG::Type* shape = CG::MatrixType::isa(aAcc->type()) ? aAcc->type()
                      : CG::MatrixType::isa(aOperand->type()) ? aOperand->type()
                                                              : nullptr;
    CG::Type* opType = shape ? staticMatrixT(base, CG::MatrixType::cast(shape)->dimensions()) : base;
    ALG_REQUIRE_TEXT(aAcc != 0 && aOperand != 0 && opType != 0, "inp1 != 0 && inp2 != 0 && oType != 0");
    return aAdd ? addE(aAcc, aOperand, opType) : minusE(aAcc, aOperand, opType);
}

// acc = seed; acc = acc +/- u_i for every other input in order; acc -= EndCorr; y = acc cast to
// the operation's output type and reinterpreted as y's.
CG::Region* Sum::buildInlineBodyR()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    int nInps = static_cast<int>(calleeFcn->numInputs());
    ALG_REQUIRE(nInps >= 2);
    CG::Var* yV = nullptr;
    getOutputVar(yV);
    ALG_REQUIRE_TEXT(CG::LibraryFcn::isa(calleeFcn), "CG::LibraryFcn::isa(lowerFcnCallExpr()->calleeFcn())");
    CG::LibraryFcn* iFcn = CG::LibraryFcn::cast(calleeFcn);
    ALG_REQUIRE(iFcn->getAlgorithmInfo() != 0);
    CG::AlgorithmFcnInfo* algInfo = iFcn->getAlgorithmInfo();
    ALG_REQUIRE_TEXT(algInfo != 0, "algInfo!=0");
    int signsIdx = algInfo->getAParamIdx("Inputs");
    const char* algParamsPtr = signsIdx >= 0 ? algInfo->getParamValue(signsIdx) : nullptr;
    ALG_REQUIRE(algParamsPtr != 0);
    const CG::CGAlgorithmInternals* algInternalsPtr = CoderTools::getAlgorithmInternals(mLowerFcnCallExpr);
    ALG_REQUIRE(algInternalsPtr != 0);
    fSigns = algParamsPtr;
    // Only the type of this internal variable is used; its value is never read.
    int accIdx = algInternalsPtr->indexOf("AccumDataTypeStr");
    CG::Var* accTypeV = accIdx >= 0 ? algInternalsPtr->getValueV(accIdx) : nullptr;
    ALG_REQUIRE(accTypeV != 0);
    CG::Type* accTypeT = accTypeV->type();
    ALG_REQUIRE(accTypeT != 0);
    fAccType = accTypeT;
    int seedIdx = algInternalsPtr->indexOf("InitAccumulatorValue");
    fSeedIndex = seedIdx >= 0 ? algInternalsPtr->getValueI(seedIdx) : -1;
    // Without a seed input the sum starts from "Bias", and the loop below skips nothing because no
    // i equals a negative index.
    if (fSeedIndex < 0) {
        int biasIdx = algInternalsPtr->indexOf("Bias");
        CG::Var* biasV = biasIdx >= 0 ? algInternalsPtr->getValueV(biasIdx) : nullptr;
        ALG_REQUIRE(biasV != 0);
        fSeed = derefE(biasV);
    } else {
        CG::Var* seedInput = getInputVar(fSeedIndex);
        if (seedInput == nullptr) {
            return nullptr;  // reported
        }
        fSeed = derefE(seedInput);
    }
    int endIdx = algInternalsPtr->indexOf("EndCorr");
    fEndCorr = endIdx >= 0 ? algInternalsPtr->getValueV(endIdx) : nullptr;
    int overflowIdx = algInternalsPtr->indexOf("OverflowModeForFinalCast");
    fFinalCastOverflow = overflowIdx >= 0 ? algInternalsPtr->getValueI(overflowIdx) : 0;
    CG::Type* cgOutputTypeForOp = algInfo->getOperationType();
    ALG_REQUIRE(cgOutputTypeForOp != 0);
    fOutputTypeForOp = cgOutputTypeForOp;
    // Tested only after the record has been read, so a call without an output variable still
    // passes through the same assertions.
    if (yV == nullptr) {
        return basicBlockR();  // a result that goes nowhere: nothing to compute
    }

    CG::Expr* acc = accumulatorOperandE(fSeed);
    ALG_REQUIRE(acc != 0);
    // With signs "+-+" and seed 0 this gives (u0 - u1) + u2; with seed 1 it gives (u1 + u0) + u2.
    for (int i = 0; i < nInps; ++i) {
        if (i == fSeedIndex) {
            continue;  // the seed's own sign is not read
        }
        CG::Var* u = getInputVar(i);
        if (u == nullptr) {
            return nullptr;  // reported
        }
        CG::Expr* e = accumulatorOperandE(derefE(u));
        ALG_REQUIRE(e != 0);
        // Any character other than '+' subtracts.
        acc = accumulateE(acc, e, fSigns[static_cast<size_t>(i)] == '+');
        ALG_REQUIRE(acc != 0);
    }
    if (fEndCorr != nullptr) {
        acc = accumulateE(acc, derefE(fEndCorr), false);
        ALG_REQUIRE(acc != 0);
    }
    CG::MathModes modes = getMathModes();
    // Saturation is set on a local copy of the modes, so it reaches the final conversions below
    // but not the additions already built.
    if (fFinalCastOverflow == 1) {
        modes.setOverflowMode(OVERFLOW_MODE_SATURATE);
    }
    // Only the scalar base is exchanged; a matrix or complex sum keeps its shape through the cast.
    CG::Type* oType = CG::TypeTools::replacePrimitiveBase(acc->type(), fOutputTypeForOp);
    CG::Expr* result = acc;
    if (oType != acc->type()) {
        result = castE(result, oType, &modes);
    }
    if (result->type() != yV->type()) {
        result = fxpReInterpretWithContainerChangeE(result, yV->type(), &modes);
    }
    CG::Expr* assign = assignE(varE(yV), result);
    // The assignment takes the modes of the outermost expression, which is the last addition or
    // subtraction when neither conversion was needed.
    assign->setMathModes(result->mathModes());
    return basicBlockR(exprS(assign));
}

}  // namespace ALG
