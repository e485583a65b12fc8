// The builders of the construction facade.
#include "qxir/Assert.hpp"
#include "qxir/SimpleConstructionFacade.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

namespace {
MathModes defaultModes() { return MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR); }
}  // namespace

SimpleConstructionFacade::SimpleConstructionFacade(Fcn* aFcn, TypeChecker* aTypeChecker, const MathModes* aModes)
    : CoreAnalysisFacade(aFcn, aTypeChecker),
      fModes(aModes ? *aModes : defaultModes()),
      fCurrentFcn(aFcn),
      fFactory(aFcn->cfg(), aTypeChecker)
{
}

SimpleConstructionFacade::~SimpleConstructionFacade() = default;

Fcn* SimpleConstructionFacade::setCurrentConstructionFcn(Fcn* aFcn)
{
    CG_ASSERT_TEXT(aFcn != nullptr && aFcn->cfg() != nullptr, "a construction function needs a graph");
    Fcn* previous = fCurrentFcn;
    if (aFcn != nullptr && aFcn->cfg() != nullptr) {
        fCurrentFcn = aFcn;
        fFactory = NodeFactory(aFcn->cfg(), typeChecker());
    }
    return previous;
}

Cfg* SimpleConstructionFacade::currentCfg() const { return fCurrentFcn->cfg(); }

Type* SimpleConstructionFacade::doubleT() const { return typeFactory().doubleType(); }
Type* SimpleConstructionFacade::singleT() const { return typeFactory().singleType(); }
Type* SimpleConstructionFacade::boolT() const { return typeFactory().boolType(); }
Type* SimpleConstructionFacade::voidT() const { return typeFactory().voidType(); }
Type* SimpleConstructionFacade::intT(unsigned aBits, bool aSigned) const { return typeFactory().integerType(aBits, aSigned); }
Type* SimpleConstructionFacade::indexT() const { return intT(static_cast<unsigned>(current_BitsPerInt()), true); }
Type* SimpleConstructionFacade::complexT(Type* aBase) const { return typeFactory().complexType(aBase); }
Type* SimpleConstructionFacade::pointerT(Type* aPointee) const { return typeFactory().pointerType(aPointee); }
Type* SimpleConstructionFacade::staticMatrixT(Type* aElement, const std::vector<size_t>& aDims) const
{
    return typeFactory().staticMatrixType(aElement, aDims);
}
Type* SimpleConstructionFacade::staticUnknownMatrixT(Type* aElement) const
{
    return typeFactory().staticUnknownMatrixType(aElement);
}
Type* SimpleConstructionFacade::containerT(Type* aType) const { return typeFactory().containerType(aType); }

Var* SimpleConstructionFacade::localV(Type* aType, const char* aName)
{
    Fcn* f = fCurrentFcn;
    CG_Ctx* ctx = context();
    const char* name = aName ? ctx->intern(aName) : ctx->intern(f->nextTempName());
    Var* v = ctx->newVar(name, aType, Var::LOCAL, 0, f);
    f->localScope()->addSymbol(v);
    return v;
}

Const* SimpleConstructionFacade::numericC(Type* aType, double aValue)
{
    return context()->newNumericConst(nullptr, aType, ConstTools::scalarFromDouble(aType, aValue), ScalarValue());
}

Const* SimpleConstructionFacade::complexC(Type* aType, double aRe, double aIm)
{
    return context()->newNumericConst(nullptr, aType, ConstTools::scalarFromDouble(aType, aRe),
                                      ConstTools::scalarFromDouble(aType, aIm));
}

Const* SimpleConstructionFacade::boolC(bool aValue) { return numericC(boolT(), aValue ? 1.0 : 0.0); }

Expr* SimpleConstructionFacade::varE(Var* aVar) { return fFactory.varExpr(aVar, fModes); }
Expr* SimpleConstructionFacade::derefE(Var* aVar) { return fFactory.derefExpr(varE(aVar), fModes); }
Expr* SimpleConstructionFacade::derefE(Expr* aAddress) { return fFactory.derefExpr(aAddress, fModes); }
Expr* SimpleConstructionFacade::constE(Const* aConst) { return fFactory.constExpr(aConst, fModes); }
Expr* SimpleConstructionFacade::fcnE(Fcn* aFcn) { return fFactory.constExpr(aFcn, fModes); }
Expr* SimpleConstructionFacade::uint32E(uint32_t aValue) { return constE(numericC(uint32T(), static_cast<double>(aValue))); }
Expr* SimpleConstructionFacade::sint32E(int32_t aValue) { return constE(numericC(sint32T(), static_cast<double>(aValue))); }
Expr* SimpleConstructionFacade::boolE(bool aValue) { return constE(boolC(aValue)); }
Expr* SimpleConstructionFacade::numericConstE(Type* aType, double aValue) { return constE(numericC(aType, aValue)); }
Expr* SimpleConstructionFacade::nilE() { return fFactory.nilExpr(); }

Expr* SimpleConstructionFacade::castE(Expr* aExpr, Type* aType, const MathModes* aModes)
{
    return fFactory.opExpr(OP_CAST, aType, modesOr(aModes), {aExpr});
}

Type* SimpleConstructionFacade::arithmeticType(Expr* aA, Expr* aB) const
{
    Type* a = aA ? aA->type() : nullptr;
    Type* b = aB ? aB->type() : nullptr;
    if (a == nullptr || b == nullptr || a == b) {
        return a ? a : b;
    }
    Type* ra = ComplexType::isa(a) ? ComplexType::cast(a)->baseType() : a;
    Type* rb = ComplexType::isa(b) ? ComplexType::cast(b)->baseType() : b;
    Type* real = ra;
    if (DoubleType::isa(ra) || DoubleType::isa(rb)) {
        real = doubleT();
    } else if (SingleType::isa(ra) || SingleType::isa(rb)) {
        real = singleT();
    }
    return (ComplexType::isa(a) || ComplexType::isa(b)) ? complexT(real) : real;
}

Expr* SimpleConstructionFacade::binaryE(OP aOp, Expr* aA, Expr* aB, Type* aType, const MathModes* aModes)
{
    Type* t = aType ? aType : arithmeticType(aA, aB);
    return fFactory.opExpr(aOp, t, modesOr(aModes), {aA, aB});
}

Expr* SimpleConstructionFacade::addE(Expr* aA, Expr* aB, Type* aType, const MathModes* aModes)
{
    return binaryE(OP_ADD, aA, aB, aType, aModes);
}
Expr* SimpleConstructionFacade::minusE(Expr* aA, Expr* aB, Type* aType, const MathModes* aModes)
{
    return binaryE(OP_SUB, aA, aB, aType, aModes);
}
Expr* SimpleConstructionFacade::multiplyE(Expr* aA, Expr* aB, Type* aType, const MathModes* aModes)
{
    return binaryE(OP_MUL, aA, aB, aType, aModes);
}
Expr* SimpleConstructionFacade::divisionE(Expr* aA, Expr* aB, Type* aType, const MathModes* aModes)
{
    return binaryE(OP_DIV, aA, aB, aType, aModes);
}
Expr* SimpleConstructionFacade::divisionWithNonZeroDenE(Expr* aA, Expr* aB, Type* aType, const MathModes* aModes)
{
    return binaryE(OP_DIV, aA, aB, aType, aModes);
}
Expr* SimpleConstructionFacade::moduloE(Expr* aA, Expr* aB, Type* aType, const MathModes* aModes)
{
    return binaryE(OP_MOD, aA, aB, aType, aModes);
}
Expr* SimpleConstructionFacade::unaryMinusE(Expr* aA, Type* aType, const MathModes* aModes)
{
    return fFactory.opExpr(OP_NEG, aType ? aType : (aA ? aA->type() : nullptr), modesOr(aModes), {aA});
}

Expr* SimpleConstructionFacade::lessThanE(Expr* aA, Expr* aB) { return binaryE(OP_LT, aA, aB, boolT(), nullptr); }
Expr* SimpleConstructionFacade::lessThanEqualE(Expr* aA, Expr* aB) { return binaryE(OP_LE, aA, aB, boolT(), nullptr); }
Expr* SimpleConstructionFacade::greaterThanE(Expr* aA, Expr* aB) { return binaryE(OP_GT, aA, aB, boolT(), nullptr); }
Expr* SimpleConstructionFacade::greaterThanEqualE(Expr* aA, Expr* aB) { return binaryE(OP_GE, aA, aB, boolT(), nullptr); }
Expr* SimpleConstructionFacade::equalE(Expr* aA, Expr* aB) { return binaryE(OP_EQ, aA, aB, boolT(), nullptr); }
Expr* SimpleConstructionFacade::notEqualE(Expr* aA, Expr* aB) { return binaryE(OP_NE, aA, aB, boolT(), nullptr); }
Expr* SimpleConstructionFacade::logicalAndE(Expr* aA, Expr* aB) { return binaryE(OP_LAND, aA, aB, boolT(), nullptr); }
Expr* SimpleConstructionFacade::logicalOrE(Expr* aA, Expr* aB) { return binaryE(OP_LOR, aA, aB, boolT(), nullptr); }
Expr* SimpleConstructionFacade::logicalNotE(Expr* aA) { return fFactory.opExpr(OP_LNOT, boolT(), fModes, {aA}); }

Expr* SimpleConstructionFacade::logicalConditionE(Expr* aCondition, Expr* aA, Expr* aB, Type* aType)
{
    return fFactory.opExpr(OP_COND, aType ? aType : (aA ? aA->type() : nullptr), fModes, {aCondition, aA, aB});
}

Expr* SimpleConstructionFacade::bitwiseAndE(Expr* aA, Expr* aB, Type* aType)
{
    return binaryE(OP_BAND, aA, aB, aType ? aType : (aA ? aA->type() : nullptr), nullptr);
}
Expr* SimpleConstructionFacade::bitwiseOrE(Expr* aA, Expr* aB, Type* aType)
{
    return binaryE(OP_BOR, aA, aB, aType ? aType : (aA ? aA->type() : nullptr), nullptr);
}
Expr* SimpleConstructionFacade::bitwiseXorE(Expr* aA, Expr* aB, Type* aType)
{
    return binaryE(OP_BXOR, aA, aB, aType ? aType : (aA ? aA->type() : nullptr), nullptr);
}
Expr* SimpleConstructionFacade::bitwiseNotE(Expr* aA, Type* aType)
{
    return fFactory.opExpr(OP_BNOT, aType ? aType : (aA ? aA->type() : nullptr), fModes, {aA});
}
Expr* SimpleConstructionFacade::shiftLeftE(Expr* aA, Expr* aShift, Type* aType, const MathModes* aModes)
{
    return binaryE(OP_SHL, aA, aShift, aType ? aType : (aA ? aA->type() : nullptr), aModes);
}
Expr* SimpleConstructionFacade::shiftRightArithE(Expr* aA, Expr* aShift, Type* aType)
{
    return binaryE(OP_SHRA, aA, aShift, aType ? aType : (aA ? aA->type() : nullptr), nullptr);
}
Expr* SimpleConstructionFacade::shiftRightLogicE(Expr* aA, Expr* aShift, Type* aType)
{
    return binaryE(OP_SHRL, aA, aShift, aType ? aType : (aA ? aA->type() : nullptr), nullptr);
}

Expr* SimpleConstructionFacade::complexE(Expr* aRe, Expr* aIm, Type* aType)
{
    return fFactory.complexExpr(aRe, aIm, aType, fModes);
}

Expr* SimpleConstructionFacade::complexRealE(Expr* aExpr)
{
    return fFactory.opExpr(OP_REAL, aExpr ? baseT(aExpr->type()) : nullptr, fModes, {aExpr});
}

Expr* SimpleConstructionFacade::complexImagE(Expr* aExpr)
{
    return fFactory.opExpr(OP_IMAG, aExpr ? baseT(aExpr->type()) : nullptr, fModes, {aExpr});
}

Expr* SimpleConstructionFacade::complexConjugateE(Expr* aExpr)
{
    return fFactory.opExpr(OP_CONJ, aExpr ? aExpr->type() : nullptr, fModes, {aExpr});
}

Expr* SimpleConstructionFacade::matrixMultiplyE(Expr* aA, Expr* aB, Type* aType, const MathModes* aModes)
{
    return fFactory.opExpr(OP_MATRIX_MULTIPLY, aType, modesOr(aModes), {aA, aB});
}

Expr* SimpleConstructionFacade::transposeE(Expr* aExpr)
{
    MatrixType* m = aExpr ? MatrixType::cast(aExpr->type()) : nullptr;
    Type* t = m ? typeFactory().staticMatrixType(m->elementType(), {m->dimensionSize(1), m->dimensionSize(0)}) : nullptr;
    if (m != nullptr && m->numDimensions() == 1) {
        t = typeFactory().staticMatrixType(m->elementType(), {1, m->dimensionSize(0)});
    }
    return fFactory.opExpr(OP_TRANSPOSE, t, fModes, {aExpr});
}

Expr* SimpleConstructionFacade::reVar(Var* aVar, Type* aType)
{
    Expr* part = ComplexType::isa(aVar->type()) ? complexRealE(derefE(aVar)) : derefE(aVar);
    return part->type() == aType ? part : castE(part, aType);
}

Expr* SimpleConstructionFacade::imVar(Var* aVar, Type* aType)
{
    if (!ComplexType::isa(aVar->type())) {
        return numericConstE(aType, 0.0);
    }
    Expr* part = complexImagE(derefE(aVar));
    return part->type() == aType ? part : castE(part, aType);
}

Type* SimpleConstructionFacade::getBaseType(Type* aType) const
{
    MatrixType* m = MatrixType::cast(aType);
    return m ? m->elementType() : aType;
}

Expr* SimpleConstructionFacade::matrixElementE(Expr* aMatrix, Expr* aIndex)
{
    MatrixType* m = aMatrix ? MatrixType::cast(aMatrix->type()) : nullptr;
    return fFactory.opExpr(OP_MATRIX_ELEMENT, m ? m->elementType() : nullptr, fModes, {aMatrix, aIndex});
}

Expr* SimpleConstructionFacade::matrixElementRefE(Expr* aMatrixAddress, Expr* aIndex)
{
    PointerType* p = aMatrixAddress ? PointerType::cast(aMatrixAddress->type()) : nullptr;
    MatrixType* m = p ? MatrixType::cast(p->pointee()) : nullptr;
    return fFactory.opExpr(OP_MATRIX_ELEMENT_REF, m ? pointerT(m->elementType()) : nullptr, fModes,
                           {aMatrixAddress, aIndex});
}

namespace {
Type* elementBehindPointer(Expr* aPointer)
{
    PointerType* p = aPointer ? PointerType::cast(aPointer->type()) : nullptr;
    if (p == nullptr) {
        return nullptr;
    }
    MatrixType* m = MatrixType::cast(p->pointee());
    return m ? m->elementType() : p->pointee();
}
}  // namespace

Expr* SimpleConstructionFacade::elementE(Expr* aPointer, Expr* aIndex)
{
    return fFactory.opExpr(OP_ELEMENT, elementBehindPointer(aPointer), fModes, {aPointer, aIndex});
}

Expr* SimpleConstructionFacade::elementRefE(Expr* aPointer, Expr* aIndex)
{
    Type* element = elementBehindPointer(aPointer);
    return fFactory.opExpr(OP_ELEMENT_REF, element ? pointerT(element) : nullptr, fModes, {aPointer, aIndex});
}

Expr* SimpleConstructionFacade::subMatrixE(Expr* aMatrix, Expr* aOffset)
{
    MatrixType* m = aMatrix ? MatrixType::cast(aMatrix->type()) : nullptr;
    return fFactory.opExpr(OP_SUBMATRIX, m ? staticUnknownMatrixT(m->elementType()) : nullptr, fModes,
                           {aMatrix, aOffset});
}

Expr* SimpleConstructionFacade::structMemberRefE(Expr* aStructAddress, const char* aMember)
{
    PointerType* p = aStructAddress ? PointerType::cast(aStructAddress->type()) : nullptr;
    StructType* s = p ? StructType::cast(p->pointee()) : nullptr;
    int index = s ? s->memberIndex(aMember) : -1;
    CG_ASSERT_TEXT(index >= 0, "no structure member of that name");
    return fFactory.memberRefExpr(aStructAddress, index >= 0 ? static_cast<unsigned>(index) : 0u, fModes);
}

Expr* SimpleConstructionFacade::assignE(Expr* aLhs, Expr* aRhs) { return fFactory.assignExpr(aLhs, aRhs, fModes); }

Expr* SimpleConstructionFacade::callE(Fcn* aCallee, const std::vector<Expr*>& aInputs, Type* aType)
{
    return fFactory.callExpr(aCallee, aInputs, fModes, aType);
}

Expr* SimpleConstructionFacade::multiOutputCallE(Fcn* aCallee, const std::vector<Expr*>& aInputs,
                                                 const std::vector<Expr*>& aOutputs)
{
    return fFactory.multiOutputCallExpr(aCallee, aInputs, aOutputs, fModes);
}

SeseStmt* SimpleConstructionFacade::assignS(Expr* aLhs, Expr* aRhs) { return exprS(assignE(aLhs, aRhs)); }
SeseStmt* SimpleConstructionFacade::assignS(Var* aVar, Expr* aRhs) { return assignS(varE(aVar), aRhs); }
SeseStmt* SimpleConstructionFacade::exprS(Expr* aExpr) { return fFactory.exprStmt(aExpr); }
SeseStmt* SimpleConstructionFacade::commentS(const char* aText) { return fFactory.commentStmt(aText); }

Region* SimpleConstructionFacade::basicBlockR() { return fFactory.basicBlockRegion(); }

Region* SimpleConstructionFacade::basicBlockR(SeseStmt* aStmt)
{
    Region* r = basicBlockR();
    r->append(aStmt);
    return r;
}

Region* SimpleConstructionFacade::basicBlockR(std::initializer_list<SeseStmt*> aStmts)
{
    Region* r = basicBlockR();
    for (SeseStmt* s : aStmts) {
        r->append(s);
    }
    return r;
}

Region* SimpleConstructionFacade::ifR(Expr* aCondition, Region* aThen, Region* aElse)
{
    return fFactory.ifRegion(aCondition, aThen, aElse);
}

Region* SimpleConstructionFacade::ifR(Expr* aCondition1, Expr* aCondition2, Region* aR1, Region* aR2, Region* aR3)
{
    return fFactory.ifRegion(aCondition1, aR1, fFactory.ifRegion(aCondition2, aR2, aR3));
}

Region* SimpleConstructionFacade::whileR(Expr* aCondition, Region* aBody) { return fFactory.whileRegion(aCondition, aBody); }

Region* SimpleConstructionFacade::doWhileR(Region* aBody, Expr* aCondition)
{
    return fFactory.doWhileRegion(aBody, aCondition);
}

Region* SimpleConstructionFacade::forLoopR(Var* aIndex, Expr* aLast, Region* aBody)
{
    return fFactory.forLoopRegion(aIndex, aLast, aBody);
}

void SimpleConstructionFacade::replaceStmtWithRegion(SeseStmt* aStmt, Region* aRegion)
{
    CG_ASSERT_TEXT(aStmt != nullptr, "replacement of a null statement");
    if (aStmt != nullptr) {
        aStmt->cfg()->replaceStmtWithRegion(aStmt, aRegion);
    }
}

void SimpleConstructionFacade::insertRegionAtStart(Region* aRegion) { currentCfg()->insertRegion(currentCfg()->startEdge(), aRegion); }

void SimpleConstructionFacade::insertRegionAtEnd(Region* aRegion) { currentCfg()->insertRegion(currentCfg()->endEdge(), aRegion); }

}  // namespace CG
