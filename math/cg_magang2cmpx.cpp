// The coder of magnitude and angle to complex.
#include "math/cg_magang2cmpx.hpp"

#include "facade/codertools.hpp"
#include "fxp/DataTypeRule.hpp"
#include "math/cordictools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Builds a complex value from an angle (input 0) and a magnitude (input 1) in one of two ways. The
// exact body multiplies the magnitude by complex(cos, sin) in plain expressions; the CORDIC body
// prepares an angle table and an iteration count and passes them to the base class's
// buildOztBodyR. Algorithm id and iteration count are read from the call each time they are
// needed, so the name, the check and the bodies follow the same record. Both builders require an
// algorithm of their own kind and stop on the other.
uint32_t MagAng2CmpxCoder::getAlgorithmId()
{
    return CordicTools::readAlgorithmId(lowerFcnCallExpr(), CordicTools::LIBRARY_CALLEE, __FILE__, __LINE__);
}

uint32_t MagAng2CmpxCoder::getNumIterations()
{
    return CordicTools::readNumIterations(lowerFcnCallExpr(), CordicTools::LIBRARY_CALLEE, __FILE__, __LINE__);
}

bool MagAng2CmpxCoder::arity(unsigned& aInputs, unsigned& aOutputs) const
{
    aInputs = 2;
    aOutputs = 1;
    return true;
}

bool MagAng2CmpxCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    CG::Fcn* callee = lowerFcnCallExpr()->calleeFcn();
    // Matrix types are stripped first, so a matrix of complex elements is refused just as a
    // complex scalar is.
    for (unsigned i = 0; i < 2; ++i) {
        if (CG::ComplexType::isa(CG::TypeTools::stripMatrix(callee->inputType(i)))) {
            return refuseCall("input " + std::to_string(i) + " is complex");
        }
    }
    if (!CG::ComplexType::isa(CG::TypeTools::stripMatrix(callee->outputType(0)))) {
        return refuseCall("the result is not complex");
    }
    // An empty text means that the algorithm is handled. The limit of 128 matches the nIterations
    // < 128 requirement in buildOztBodyR and has to change together with it.
    std::string refusal = CordicTools::algorithmRefusal(lowerFcnCallExpr(), 128, "CORDIC");
    return refusal.empty() || refuseCall(refusal);
}

void MagAng2CmpxCoder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    ScalarMathCoder::buildUtilityFcnName(aName);
    // Ten iterations add _cordic10. The count shapes the table and the body, so calls with
    // different counts need different names.
    if (getAlgorithmId() == 1) {
        aName.appendFormat("_cordic%u", getNumIterations());
    }
}

// y = m * complex(cos a, sin a).
CG::Region* MagAng2CmpxCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE(isExactAlgorithm());
    CG::Var* aV = bodyInput(aInputs, 0);
    CG::Var* mV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!aV->type()->containsComplexHigh());
    ALG_REQUIRE(!mV->type()->containsComplexHigh());
    // An unused result needs no code, hence the empty block; the requirements on the inputs have
    // been tested by then.
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* aT = CG::TypeTools::stripMatrix(aV->type());
    // Cosine and sine are taken in the angle's own element type; only complexE below brings them
    // to the element type of y.
    CG::Expr* cosA = intrinsicCallE(CG::INTRINSIC_COS, aT, aT, derefE(aV));
    ALG_REQUIRE(cosA!=0);
    CG::Expr* sinA = intrinsicCallE(CG::INTRINSIC_SIN, aT, aT, derefE(aV));
    ALG_REQUIRE(sinA!=0);
    CG::Type* yBaseT = CG::TypeTools::stripMatrix(yV->type());
    ALG_REQUIRE(CG::ComplexType::isa(yBaseT));
    return basicBlockR(assignS(yV, multiplyE(derefE(mV), complexE(cosA, sinA, yBaseT), yBaseT, NO_MATH_MODES)));
}

// The engine rotates (m, 0) by the angle through the angle table: (angle, magnitude, N, table)
// -> y.
CG::Region* MagAng2CmpxCoder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE(isCORDICAlgorithm());
    ALG_REQUIRE_TEXT(CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn()) == true,
                     "CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn()) == true");
    CG::Var* aV = bodyInput(aInputs, 0);
    CG::Var* mV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE_TEXT(yV != nullptr, "the output of the call has no variable");
    // The engine path takes scalars only, unlike the exact body, which strips matrix types.
    ALG_REQUIRE(!(CG::MatrixType::isa(mV->type())));
    ALG_REQUIRE(!(CG::MatrixType::isa(aV->type())));
    ALG_REQUIRE(!(CG::MatrixType::isa(yV->type())));
    uint32_t nIterations = getNumIterations();
    // The bound also keeps the count within the signed 16-bit constant nC.
    ALG_REQUIRE(nIterations < 128);
    int n = static_cast<int>(nIterations);

    // The table's element type from the angle's.
    fxpBlockProperties properties;
    initFixptBlockProperties("cg_magang2cmpxType", properties);
    FXP::DataTypeRule rule(properties);
    fxpDataTypeProp tableProp;
    const char* errmsg = rule.GetMagAng2CmpxLutDTypeProp(fxpDtProp(CG::TypeTools::scalarBase(aV->type())), tableProp);
    // The rule reports failure through a message, so a null errmsg means that tableProp has been
    // filled in.
    ALG_REQUIRE(errmsg == 0);
    CG::Type* elementT = fxpDtProp2T(tableProp);
    CG::Const* nC = numericC(typeFactory().signedInt16Type(), n);
    CG::Const* tableC = CordicTools::angleTableC(*this, "magang2cmpx_cordicLUT", n, elementT);
    ALG_REQUIRE_TEXT(tableC != nullptr, "the CORDIC angle table");

    CG::Var* table = localV(tableC->type());
    CG::Var* nV = localV(nC->type());
    // Table and count are assigned in the block that comes before the engine, which reads both
    // variables.
    CG::Region* body = basicBlockR({assignS(table, constE(tableC)), assignS(nV, constE(nC))});
    // The position of each variable is its meaning to the engine: swapping the angle and the
    // magnitude would still build when their types agree, but would rotate by the wrong value.
    CG::Array<CG::Var*> engineIn(pool(), {aV, mV, nV, table});
    CG::Array<CG::Var*> engineOut(pool(), {yV});
    ALG_REQUIRE_TEXT(engineIn.size() == 4 && engineOut.size() == 1, "out of memory");
    CG::Region* engine = ScalarMathCoder::buildOztBodyR(engineIn, engineOut);
    ALG_REQUIRE(engine != 0);
    body->append(engine);
    return body;
}

}  // namespace ALG
