// The two-argument arctangent coder.
#include "math/cg_atan2.hpp"

#include "facade/codertools.hpp"
#include "math/cordictools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Lowers a two-argument arctangent, with u1 as the ordinate and u2 as the abscissa. The algorithm
// id and iteration count are read from the call expression each time they are needed, and they
// steer the checks, the utility function's name and the choice of engine. buildBodyR does not look
// at the id: it builds the exact form with its special cases. buildOztBodyR handles id 1 by
// preparing operands and an angle table for the base class's engine, and passes other ids straight
// to the base class. Both builders assert conditions that checkCall tests beforehand.
uint32_t Atan2Coder::getAlgorithmId()
{
    return CordicTools::readAlgorithmId(lowerFcnCallExpr(), CordicTools::INTRINSIC_CALLEE, __FILE__, __LINE__);
}

uint32_t Atan2Coder::getNumIterations()
{
    return CordicTools::readNumIterations(lowerFcnCallExpr(), CordicTools::INTRINSIC_CALLEE, __FILE__, __LINE__);
}

void Atan2Coder::configure() { ScalarMathCoder::configure(); }

bool Atan2Coder::arity(unsigned& aInputs, unsigned& aOutputs) const
{
    aInputs = 2;
    aOutputs = 1;
    return true;
}

bool Atan2Coder::checkCall()
{
    // The predicate admits complex numbers for the operands because a complex result is allowed,
    // so complex inputs need the separate refusal below.
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&CoderTools::isRealOrComplexNumber, "real inputs, real or complex results")) {
        return false;
    }
    CG::Fcn* callee = lowerFcnCallExpr()->calleeFcn();
    if (CG::ComplexType::isa(callee->inputType(0)) || CG::ComplexType::isa(callee->inputType(1))) {
        return refuseCall("a complex input");
    }
    // An empty text means the algorithm record is acceptable; refuseCall runs only when there is a
    // reason to report. The limit 128 is the same bound that buildOztBodyR asserts for the
    // iteration count.
    std::string refusal = CordicTools::algorithmRefusal(lowerFcnCallExpr(), 128, "CORDIC");
    return refusal.empty() || refuseCall(refusal);
}

void Atan2Coder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    ScalarMathCoder::buildUtilityFcnName(aName);
    // The count becomes part of the name because the angle table depends on it: 11 iterations
    // append "_cordic11", 15 append "_cordic15". The exact algorithm adds nothing.
    if (getAlgorithmId() == 1) {
        aName.appendFormat("_cordic%u", getNumIterations());
    }
}

CG::Region* Atan2Coder::buildBodyR(CG::Array<CG::Var*>& aInp, CG::Array<CG::Var*>& aOut)
{
    ALG_REQUIRE(!isComplex(aInp.get(0)) && !isComplex(aInp.get(1)));
    CG::Var* u1V = bodyInput(aInp, 0);
    CG::Var* u2V = bodyInput(aInp, 1);
    CG::Var* yV = bodyOutput(aOut);
    // Without an output variable there is nothing to assign, so the body is an empty block.
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* yb = CG::TypeTools::scalarBase(yV->type());

    // A complex result: complex(atan2(u1, u2), 0).
    if (isComplex(yV)) {
        ALG_REQUIRE(!u1V->type()->containsComplexHigh() && !u2V->type()->containsComplexHigh());
        ALG_REQUIRE(yV->type()->containsComplexHigh());
        // The angle is computed in y's scalar base and becomes the real part. This path returns
        // before the non-finite handling, so the intrinsic receives NaN, infinite and zero
        // arguments as they are.
        CG::Expr* atan2E = intrinsicCallE(CG::INTRINSIC_ATAN2,
                                          {CG::TypeTools::stripMatrix(u1V->type()), CG::TypeTools::stripMatrix(u2V->type())},
                                          {yb}, {derefE(u1V), derefE(u2V)});
        ALG_REQUIRE(atan2E);
        return basicBlockR(assignS(yV, complexE(atan2E, numericConstE(yb, 0.0), yV->type())));
    }

    ALG_REQUIRE(!isComplex(u1V) && !isComplex(u2V));
    // One working type is folded from both inputs and the output. Operands are brought to it
    // before raw_atan2, and results are cast back to y's type on assignment.
    CG::Type* t = getCgDtpForOp(yV->type(), getCgDtpForOp(u1V->type(), u2V->type()));
    mCgDtpForOp = t;
    auto c = [&](double aValue) { return numericConstE(t, aValue); };
    // Each zero is built in the scalar base of the input it is compared with, not in the working
    // type t. As lambdas, these helpers build a new constant expression for every use.
    auto zero1 = [&] { return numericConstE(CG::TypeTools::scalarBase(u1V->type()), 0.0); };
    auto zero2 = [&] { return numericConstE(CG::TypeTools::scalarBase(u2V->type()), 0.0); };
    // Without non-finite support none of the special cases is generated, so a zero u2 also goes
    // straight to raw_atan2.
    if (!getSupportNonFinites()) {
        CG::Expr* rawAtan2 = getConceptualFcnCall("raw_atan2", t, reVar(u1V, t), reVar(u2V, t));
        ALG_REQUIRE(rawAtan2 != 0);
        return basicBlockR(assignS(yV, castE(rawAtan2, yV->type())));
    }

    // 1. A NaN argument gives NaN.
    CG::Expr* u1IsNaN = intrinsicCallE(CG::INTRINSIC_ISNAN, u1V->type(), boolT(), derefE(u1V));
    ALG_REQUIRE(u1IsNaN != 0);
    CG::Expr* u2IsNaN = intrinsicCallE(CG::INTRINSIC_ISNAN, u2V->type(), boolT(), derefE(u2V));
    ALG_REQUIRE(u2IsNaN != 0);
    CG::Region* nanR = basicBlockR(assignS(yV, getNonFiniteE(CG::INTRINSIC_GET_NAN, yb)));

    // 2. Two infinite arguments: the angle of (+-1, +-1).
    CG::Expr* u1IsInf = intrinsicCallE(CG::INTRINSIC_ISINF, u1V->type(), boolT(), derefE(u1V));
    ALG_REQUIRE(u1IsInf != 0);
    CG::Expr* u2IsInf = intrinsicCallE(CG::INTRINSIC_ISINF, u2V->type(), boolT(), derefE(u2V));
    ALG_REQUIRE(u2IsInf != 0);
    CG::Var* t2 = localV(t);
    CG::Var* t1 = localV(t);
    // Only the signs matter here, so each infinity is replaced by 1 or -1 before the call. For u1
    // = -inf and u2 = +inf, t1 = -1 and t2 = 1, which gives -pi/4; with both signs swapped the
    // result is 3pi/4.
    CG::Region* infR = basicBlockR();
    infR->append(ifR(greaterThanE(derefE(u2V), zero2()), basicBlockR(assignS(t2, c(1.0))),
                     basicBlockR(assignS(t2, c(-1.0)))));
    infR->append(ifR(greaterThanE(derefE(u1V), zero1()), basicBlockR(assignS(t1, c(1.0))),
                     basicBlockR(assignS(t1, c(-1.0)))));
    CG::Expr* rawAtan2Inf = getConceptualFcnCall("raw_atan2", t, derefE(t1), derefE(t2));
    ALG_REQUIRE_TEXT(rawAtan2Inf != 0, "rawAtan2 != 0");
    infR->append(assignS(yV, castE(rawAtan2Inf, yV->type())));

    // 3. u2 == 0: +-pi/2 by the sign of u1, 0 for u1 == 0.
    CG::Var* pTfl = getTflConstantVar(77, yb);
    auto p = [&]() -> CG::Expr* {
        // The target's constant is used when there is one; otherwise a literal is built in t, with
        // its digits chosen by y's scalar base.
        if (pTfl != nullptr) {
            return derefE(pTfl);
        }
        return c(CG::SingleType::isa(yb) ? 3.1415927 : 3.141592653589793);
    };
    auto halfP = [&] { return divisionE(p(), c(2.0), t); };
    // The two conditions pair with the first two blocks, and the last block is the remainder. u1 =
    // 3 gives pi/2, u1 = -3 gives -pi/2.
    CG::Region* zeroR = ifR(greaterThanE(derefE(u1V), zero1()), lessThanE(derefE(u1V), zero1()),
                            basicBlockR(assignS(yV, castE(halfP(), yV->type()))),
                            basicBlockR(assignS(yV, castE(unaryMinusE(halfP(), t), yV->type()))),
                            basicBlockR(assignS(yV, castE(c(0.0), yV->type()))));

    // 4. Otherwise the target's arctangent.
    CG::Expr* rawAtan2 = getConceptualFcnCall("raw_atan2", t, reVar(u1V, t), reVar(u2V, t));
    ALG_REQUIRE(rawAtan2 != 0);
    CG::Region* rawR = basicBlockR(assignS(yV, castE(rawAtan2, yV->type())));

    // The tests run in order: NaN, both infinite, u2 equal to zero, then the general call. A
    // single infinity is not caught by the second test: u1 = +inf with u2 = 0 gives pi/2 through
    // zeroR, while u2 = 5 leaves it to raw_atan2.
    CG::Region* rest = ifR(logicalAndE(u1IsInf, u2IsInf), equalE(derefE(u2V), zero2()), infR, zeroR, rawR);
    return ifR(logicalOrE(u1IsNaN, u2IsNaN), nanR, rest);
}

// x1, x2 = u1, u2 in the working input type; the engine rotates (x2, x1) onto the positive axis
// through the angle table and gives the angle it turned.
CG::Region* Atan2Coder::buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (getAlgorithmId() != 1) {
        return ScalarMathCoder::buildOztBodyR(aInputs, aOutputs);
    }
    ALG_REQUIRE_TEXT(ALG::CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn()),
                     "ALG::CoderTools::isLoweredByOZT(lowerFcnCallExpr()->calleeFcn())");
    CG::Var* uVar0 = bodyInput(aInputs, 0);
    CG::Var* uVar1 = bodyInput(aInputs, 1);
    CG::Var* yVar = bodyOutput(aOutputs);
    ALG_REQUIRE_TEXT(yVar != nullptr, "the output of the call has no variable");
    ALG_REQUIRE(!uVar0->type()->containsComplexHigh() && !uVar1->type()->containsComplexHigh());
    ALG_REQUIRE(!yVar->type()->containsComplexHigh());
    ALG_REQUIRE(!isExactAlgorithm());

    // 1. Working types: a scaled-double input or output runs the engine in double.
    CG::Type* inT = uVar0->type();
    CG::Type* outT = yVar->type();
    // inT and outT may be changed here, so the table type and the locals below must be derived
    // after this call.
    CordicTools::engineTypes(*this, inT, outT);
    mCgDtpForOp = CG::TypeTools::scalarBase(outT);
    uint32_t numIterations = getNumIterations();
    ALG_REQUIRE(numIterations < 128);
    int n = static_cast<int>(numIterations);

    // 2. The constants: N and the angle table.
    CG::Const* nC = numericC(typeFactory().signedInt16Type(), n);
    CG::Const* tableC = CordicTools::angleTableC(*this, "atan2_cordicLUT", n, mCgDtpForOp);
    ALG_REQUIRE_TEXT(tableC != nullptr, "the CORDIC angle table");

    // 3. The engine's operands.
    CG::Var* x1 = localV(inT);
    CG::Var* x2 = localV(inT);
    CG::Var* r = localV(outT);
    CG::Var* nV = localV(nC->type());
    CG::Var* table = localV(tableC->type());
    // These assignments come first in the block because the engine appended later reads the four
    // locals.
    CG::Region* body = basicBlockR({assignS(x1, castE(derefE(uVar0), inT)), assignS(x2, castE(derefE(uVar1), inT)),
                                    assignS(nV, constE(nC)), assignS(table, constE(tableC))});

    // 4. The engine: (x1, x2, N, table) -> r; then y = r.
    CG::Array<CG::Var*> engineIn(pool(), {x1, x2, nV, table});
    CG::Array<CG::Var*> engineOut(pool(), {r});
    ALG_REQUIRE_TEXT(engineIn.size() == 4 && engineOut.size() == 1, "out of memory");
    // The qualified call is essential: the id is still 1, so an unqualified call would enter this
    // override again with four inputs. The operand order must stay x1, x2, count, table.
    CG::Region* engine = ScalarMathCoder::buildOztBodyR(engineIn, engineOut);
    ALG_REQUIRE(engine != 0);
    body->append(engine);
    // The engine leaves its result in r, in the working output type, so this cast back to y's type
    // must follow it.
    body->append(assignS(yVar, castE(derefE(r), yVar->type())));
    return body;
}

}  // namespace ALG
