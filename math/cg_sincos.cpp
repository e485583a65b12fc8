// The joint sine and cosine coder.
#include "math/cg_sincos.hpp"

#include "facade/codertools.hpp"
#include "fxp/fxpCordic.hpp"
#include "math/cordictools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

// Computes sine and cosine together, either by two intrinsic calls or by a CORDIC engine, and
// holds the shared parts for coders that want only one of the two. The algorithm id read from the
// call decides: buildBodyR requires id 0, while buildOztBodyR prepares the engine for id 1 and
// leaves other ids to the base class. The single-result variants go through the same
// buildCordicBodyR with a local in place of the unwanted output. The order sine, then cosine,
// holds in all output arrays.
bool isRealNumber(const CG::Type* aType) { return !CG::ComplexType::isa(aType) && !CG::BoolType::isa(aType); }


}  // namespace

uint32_t SinCosCoder::getAlgorithmId()
{
    return CordicTools::readAlgorithmId(lowerFcnCallExpr(), CordicTools::INTRINSIC_CALLEE, __FILE__, __LINE__);
}

uint32_t SinCosCoder::getNumIterations()
{
    return CordicTools::readNumIterations(lowerFcnCallExpr(), CordicTools::INTRINSIC_CALLEE, __FILE__, __LINE__);
}

bool SinCosCoder::arity(unsigned& aInputs, unsigned& aOutputs) const
{
    aInputs = 1;
    aOutputs = 2;
    return true;
}

bool SinCosCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isRealNumber, "real numbers")) {
        return false;
    }
    // The limit 128 goes with the requirement numIterations < 128 in buildCordicBodyR; the two
    // have to change together.
    std::string refusal = CordicTools::algorithmRefusal(lowerFcnCallExpr(), 128, "CORDIC");
    return refusal.empty() || refuseCall(refusal);
}

void SinCosCoder::configure()
{
    ScalarMathCoder::configure();
    if (CG::MatrixType::isa(lowerFcnCallExpr()->input(0)->type())) {
        mUseElementLoop = 1;
    }
}

void SinCosCoder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    ScalarMathCoder::buildUtilityFcnName(aName);
    // The iteration count, the gain and the table are built into the body as constants, so two
    // calls with different counts need different functions. The count in the name keeps them
    // apart: 12 iterations give the suffix "_cordic12".
    if (getAlgorithmId() == 1) {
        aName.appendFormat("_cordic%u", getNumIterations());
    }
}

CG::Region* SinCosCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE(isExactAlgorithm());
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* y0 = bodyOutput(aOutputs, 0);
    CG::Var* y1 = bodyOutput(aOutputs, 1);
    ALG_REQUIRE_TEXT(y0 != nullptr && y1 != nullptr, "the outputs of the call have no variables");
    // Both results go to locals before either output is written. If an output were the same
    // variable as u, writing the sine straight to it would make the cosine read the sine instead
    // of the angle.
    CG::Var* sinOut = localV(y0->type(), "sinOut");
    CG::Var* cosOut = localV(y1->type(), "cosOut");
    mCgDtpForOp = CG::TypeTools::stripMatrix(uV->type());
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    CG::Expr* sinE = intrinsicCallE(CG::INTRINSIC_SIN, mCgDtpForOp, CG::TypeTools::stripMatrix(y0->type()), derefE(uV));
    CG::Expr* cosE = intrinsicCallE(CG::INTRINSIC_COS, mCgDtpForOp, CG::TypeTools::stripMatrix(y1->type()), derefE(uV));
    ALG_REQUIRE(sinE != 0 && cosE != 0);
    return basicBlockR({assignS(sinOut, castE(sinE, sinOut->type())), assignS(cosOut, castE(cosE, cosOut->type())),
                        assignS(y0, derefE(sinOut)), assignS(y1, derefE(cosOut))});
}

CG::Region* SinCosCoder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (getAlgorithmId() != 1) {
        return ScalarMathCoder::buildOztBodyR(aInputs, aOutputs);
    }
    return buildCordicBodyR(aInputs, aOutputs);
}

// x = u in the working input type; the engine rotates (1, 0) by x through the angle table
// and scales by the gain K; the sine and cosine it gives are cast to the outputs.
CG::Region* SinCosCoder::buildCordicBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE_TEXT(ALG::CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn()),
                     "ALG::CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn())");
    CG::Var* uVar = bodyInput(aInputs);
    CG::Var* yVar0 = bodyOutput(aOutputs, 0);
    CG::Var* yVar1 = bodyOutput(aOutputs, 1);
    ALG_REQUIRE_TEXT(yVar0 != nullptr && yVar1 != nullptr, "the outputs of the call have no variables");
    // The engine's locals s and c are both made with the one type outT, taken from the first
    // output, so the two outputs must have the same type.
    ALG_REQUIRE(yVar0->type() == yVar1->type());
    ALG_REQUIRE(!(CG::MatrixType::isa(uVar->type())));

    // 1. Working types: a scaled-double input or output runs the engine in double.
    CG::Type* inT = uVar->type();
    CG::Type* outT = yVar0->type();
    // inT and outT may be replaced here, so code below uses them for the locals and casts between
    // them and the types of the call's own variables.
    CordicTools::engineTypes(*this, inT, outT);
    mCgDtpForOp = CG::TypeTools::scalarBase(outT);
    uint32_t numIterations = getNumIterations();
    ALG_REQUIRE(numIterations < 128);
    int n = static_cast<int>(numIterations);

    // 2. The constants: N, the gain K for N micro-rotations and the angle table.
    CG::Const* nC = numericC(typeFactory().signedInt16Type(), n);
    // The micro-rotations of CORDIC also change the length of the vector, by a factor that depends
    // on how many there are. The gain and the table must therefore both be made for the same n
    // that the engine receives as N.
    CG::Const* kC = numericC(mCgDtpForOp, fxp_cordic_getDblKFactor(n));
    CG::Const* tableC = CordicTools::angleTableC(*this, "sincos_cordicLUT", n, mCgDtpForOp);
    ALG_REQUIRE_TEXT(tableC != nullptr, "the CORDIC angle table");

    // 3. The engine's operands.
    CG::Var* x = localV(inT);
    CG::Var* s = localV(outT);
    CG::Var* table = localV(tableC->type());
    CG::Var* nV = localV(nC->type());
    CG::Var* k = localV(kC->type());
    CG::Var* c = localV(outT);
    CG::Region* body = basicBlockR({assignS(x, castE(derefE(uVar), inT)), assignS(table, constE(tableC)),
                                    assignS(nV, constE(nC)), assignS(k, constE(kC))});

    // 4. The engine: (x, table, N, K) -> (s, c); then the copies into the outputs.
    CG::Array<CG::Var*> engineIn(pool(), {x, table, nV, k});
    CG::Array<CG::Var*> engineOut(pool(), {s, c});
    ALG_REQUIRE_TEXT(engineIn.size() == 4 && engineOut.size() == 2, "out of memory");
    // The call names the base class on purpose: the virtual buildOztBodyR would see algorithm id 1
    // again, come back to this method and never end. The base class gets the four prepared locals
    // in place of the call's inputs, in the order x, table, N, K.
    CG::Region* engine = ScalarMathCoder::buildOztBodyR(engineIn, engineOut);
    ALG_REQUIRE(engine != 0);
    body->append(engine);
    body->append(assignS(yVar0, castE(derefE(s), yVar0->type())));
    body->append(assignS(yVar1, castE(derefE(c), yVar1->type())));
    return body;
}

bool SinCosCoder::checkSingleCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&CoderTools::isRealOrComplexNumber, "real numbers, complex results")) {
        return false;
    }
    CG::Fcn* callee = lowerFcnCallExpr()->calleeFcn();
    // The operand test above lets complex types pass because a complex result is allowed, so a
    // complex input has to be refused separately. The matrix is stripped first so that the element
    // type is what counts.
    if (CG::ComplexType::isa(CG::TypeTools::stripMatrix(callee->inputType(0)))) {
        return refuseCall("a complex input");
    }
    std::string refusal = CordicTools::algorithmRefusal(lowerFcnCallExpr(), 128, "CORDIC");
    return refusal.empty() || refuseCall(refusal);
}

CG::Region* SinCosCoder::buildSingleExactBodyR(CG::Intrinsic aIntrinsic, CG::Array<CG::Var*>& aInputs,
                                               CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!uV->type()->containsComplexHigh());
    ALG_REQUIRE(isExactAlgorithm());
    if (yV == nullptr || !yV->type()->containsComplexHigh()) {
        return nullptr;
    }
    CG::Type* ub = CG::TypeTools::scalarBase(uV->type());
    CG::Type* yb = CG::TypeTools::scalarBase(yV->type());
    // The function is evaluated in the real type of u; only the finished value is joined with a
    // zero imaginary part.
    CG::Expr* f = intrinsicCallE(aIntrinsic, ub, ub, derefE(uV));
    ALG_REQUIRE(f != 0);
    return basicBlockR(assignS(yV, complexE(f, numericConstE(yb, 0.0), yV->type())));
}

CG::Region* SinCosCoder::buildSingleCordicBodyR(bool aCosine, CG::Array<CG::Var*>& aInputs,
                                                CG::Array<CG::Var*>& aOutputs)
{
    if (getAlgorithmId() != 1) {
        return ScalarMathCoder::buildOztBodyR(aInputs, aOutputs);
    }
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!uV->type()->containsComplexHigh());
    ALG_REQUIRE(!isExactAlgorithm());
    ALG_REQUIRE_TEXT(yV != nullptr, "the output of the call has no variable");
    // The engine yields both values, so the unwanted one needs a variable. It takes y's type
    // because buildCordicBodyR demands equal output types. For the sine the pair is (y, cosOut),
    // for the cosine (sinOut, y).
    CG::Var* other = localV(yV->type(), aCosine ? "sinOut" : "cosOut");
    CG::Array<CG::Var*> outputs(pool(), {aCosine ? other : yV, aCosine ? yV : other});
    ALG_REQUIRE_TEXT(outputs.size() == 2, "out of memory");
    return buildCordicBodyR(aInputs, outputs);
}

}  // namespace ALG
