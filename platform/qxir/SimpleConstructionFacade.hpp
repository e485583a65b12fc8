// Builders bound to a current construction function, named by what they yield: ...T a type,
// ...V a variable, ...C a constant, ...E an expression, ...S a statement, ...R a region.
// Every node built carries the facade's math modes unless modes are given. Builders fold
// nothing: the IR they return is exactly what was asked for.
//
// Result types of operations built without one: comparisons and logical operations give
// boolean; arithmetic gives the operands' type when both have the same type, else double when
// either involves double, else single when either involves single, else the first operand's
// type, made complex when either operand is complex; shifts and bit operations give the first
// operand's type; a conditional gives the type of its first alternative.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "qxir/CoreAnalysisFacade.hpp"
#include "qxir/Expr.hpp"
#include "qxir/NodeFactory.hpp"

namespace CG {

class Const;
class Region;
class Scope;
class SeseStmt;

class SimpleConstructionFacade : public CoreAnalysisFacade {
public:
    // Null modes: overflow 0 (wrap), rounding 3 (floor).
    SimpleConstructionFacade(Fcn* aFcn, TypeChecker* aTypeChecker, const MathModes* aModes = nullptr);
    ~SimpleConstructionFacade() override;

    const MathModes& getMathModes() const { return fModes; }
    void setMathModes(const MathModes& aModes) { fModes = aModes; }

    // The function new nodes and locals are made for; returns the previous one.
    Fcn* getCurrentConstructionFcn() const { return fCurrentFcn; }
    Fcn* setCurrentConstructionFcn(Fcn* aFcn);
    Cfg* currentCfg() const;
    NodeFactory& nodeFactory() { return fFactory; }

    // Where utility functions go by default.
    virtual Scope* getDefaultUtilityFcnScope() const { return fDefaultUtilityScope; }
    virtual void setDefaultUtilityFcnScope(Scope* aScope) { fDefaultUtilityScope = aScope; }

    // Types.
    Type* doubleT() const;
    Type* singleT() const;
    Type* boolT() const;
    Type* voidT() const;
    Type* intT(unsigned aBits, bool aSigned) const;
    Type* uint8T() const { return intT(8, false); }
    Type* uint16T() const { return intT(16, false); }
    Type* uint32T() const { return intT(32, false); }
    Type* uint64T() const { return intT(64, false); }
    Type* sint8T() const { return intT(8, true); }
    Type* sint16T() const { return intT(16, true); }
    Type* sint32T() const { return intT(32, true); }
    Type* sint64T() const { return intT(64, true); }
    // Loop indices and element counts: the target's signed int.
    Type* indexT() const;
    Type* complexT(Type* aBase) const;
    Type* pointerT(Type* aPointee) const;
    Type* staticMatrixT(Type* aElement, const std::vector<size_t>& aDims) const;
    Type* staticMatrixT(Type* aElement, size_t aRows, size_t aCols) const { return staticMatrixT(aElement, {aRows, aCols}); }
    Type* staticUnknownMatrixT(Type* aElement) const;
    Type* containerT(Type* aType) const;

    // A local of the current construction function; a null name lets the IR choose ("tmp%u").
    // A name may be asked for more than once: each call makes a distinct variable.
    Var* localV(Type* aType, const char* aName = nullptr);

    // Constants (literals in no scope). Numeric values are quantised into fixed-point types by
    // rounding to nearest (ties away from zero) with saturation.
    Const* numericC(Type* aType, double aValue);
    Const* complexC(Type* aType, double aRe, double aIm);
    Const* boolC(bool aValue);

    // Leaves and references.
    Expr* varE(Var* aVar);
    Expr* derefE(Var* aVar);
    Expr* derefE(Expr* aAddress);
    Expr* constE(Const* aConst);
    Expr* fcnE(Fcn* aFcn);
    Expr* uint32E(uint32_t aValue);
    Expr* sint32E(int32_t aValue);
    Expr* boolE(bool aValue);
    Expr* numericConstE(Type* aType, double aValue);
    Expr* nilE();

    // Conversions and arithmetic (the result type and modes as given, see the file comment).
    Expr* castE(Expr* aExpr, Type* aType, const MathModes* aModes = nullptr);
    Expr* addE(Expr* aA, Expr* aB, Type* aType = nullptr, const MathModes* aModes = nullptr);
    Expr* minusE(Expr* aA, Expr* aB, Type* aType = nullptr, const MathModes* aModes = nullptr);
    Expr* multiplyE(Expr* aA, Expr* aB, Type* aType = nullptr, const MathModes* aModes = nullptr);
    Expr* divisionE(Expr* aA, Expr* aB, Type* aType = nullptr, const MathModes* aModes = nullptr);
    // A division whose denominator the caller knows is not zero: no guard is built.
    Expr* divisionWithNonZeroDenE(Expr* aA, Expr* aB, Type* aType = nullptr, const MathModes* aModes = nullptr);
    Expr* moduloE(Expr* aA, Expr* aB, Type* aType = nullptr, const MathModes* aModes = nullptr);
    Expr* unaryMinusE(Expr* aA, Type* aType = nullptr, const MathModes* aModes = nullptr);

    Expr* lessThanE(Expr* aA, Expr* aB);
    Expr* lessThanEqualE(Expr* aA, Expr* aB);
    Expr* greaterThanE(Expr* aA, Expr* aB);
    Expr* greaterThanEqualE(Expr* aA, Expr* aB);
    Expr* equalE(Expr* aA, Expr* aB);
    Expr* notEqualE(Expr* aA, Expr* aB);
    // && and || evaluate their second operand only when the first does not decide.
    Expr* logicalAndE(Expr* aA, Expr* aB);
    Expr* logicalOrE(Expr* aA, Expr* aB);
    Expr* logicalNotE(Expr* aA);
    // aCondition ? aA : aB.
    Expr* logicalConditionE(Expr* aCondition, Expr* aA, Expr* aB, Type* aType = nullptr);

    // On stored integers.
    Expr* bitwiseAndE(Expr* aA, Expr* aB, Type* aType = nullptr);
    Expr* bitwiseOrE(Expr* aA, Expr* aB, Type* aType = nullptr);
    Expr* bitwiseXorE(Expr* aA, Expr* aB, Type* aType = nullptr);
    Expr* bitwiseNotE(Expr* aA, Type* aType = nullptr);
    Expr* shiftLeftE(Expr* aA, Expr* aShift, Type* aType = nullptr, const MathModes* aModes = nullptr);
    Expr* shiftRightArithE(Expr* aA, Expr* aShift, Type* aType = nullptr);
    Expr* shiftRightLogicE(Expr* aA, Expr* aShift, Type* aType = nullptr);

    // Complex values.
    Expr* complexE(Expr* aRe, Expr* aIm, Type* aType = nullptr);
    Expr* complexRealE(Expr* aExpr);
    Expr* complexImagE(Expr* aExpr);
    Expr* complexConjugateE(Expr* aExpr);
    // The matrix product a * b typed aType (see OP_MATRIX_MULTIPLY), and the transposed matrix.
    Expr* matrixMultiplyE(Expr* aA, Expr* aB, Type* aType, const MathModes* aModes = nullptr);
    Expr* transposeE(Expr* aExpr);
    // The real part of a variable (the value itself for a real one) read in aType: cast when the
    // part's type differs.
    Expr* reVar(Var* aVar, Type* aType);
    // The imaginary part of a variable read in aType; a real variable gives 0 of aType.
    Expr* imVar(Var* aVar, Type* aType);
    // The type without matrix dimensions (complex kept).
    Type* getBaseType(Type* aType) const;

    // Elements (linear indices, column-major).
    Expr* matrixElementE(Expr* aMatrix, Expr* aIndex);
    Expr* matrixElementRefE(Expr* aMatrixAddress, Expr* aIndex);
    Expr* elementE(Expr* aPointer, Expr* aIndex);
    Expr* elementRefE(Expr* aPointer, Expr* aIndex);
    Expr* structMemberRefE(Expr* aStructAddress, const char* aMember);
    // The elements of a matrix value from element aOffset on, as a matrix of unknown size: a
    // read-only view of a sub-table (OP_SUBMATRIX).
    Expr* subMatrixE(Expr* aMatrix, Expr* aOffset);

    Expr* assignE(Expr* aLhs, Expr* aRhs);
    Expr* callE(Fcn* aCallee, const std::vector<Expr*>& aInputs, Type* aType = nullptr);
    Expr* multiOutputCallE(Fcn* aCallee, const std::vector<Expr*>& aInputs, const std::vector<Expr*>& aOutputs);

    // Statements.
    SeseStmt* assignS(Expr* aLhs, Expr* aRhs);
    SeseStmt* assignS(Var* aVar, Expr* aRhs);
    SeseStmt* exprS(Expr* aExpr);
    SeseStmt* commentS(const char* aText);

    // Regions.
    Region* basicBlockR();
    Region* basicBlockR(SeseStmt* aStmt);
    Region* basicBlockR(std::initializer_list<SeseStmt*> aStmts);
    // if (c) aThen else aElse (null: empty).
    Region* ifR(Expr* aCondition, Region* aThen, Region* aElse = nullptr);
    // if (c1) r1 else if (c2) r2 else r3.
    Region* ifR(Expr* aCondition1, Expr* aCondition2, Region* aR1, Region* aR2, Region* aR3);
    Region* whileR(Expr* aCondition, Region* aBody);
    Region* doWhileR(Region* aBody, Expr* aCondition);
    // The index runs from 0 to aLast inclusive.
    Region* forLoopR(Var* aIndex, Expr* aLast, Region* aBody);

    void replaceStmtWithRegion(SeseStmt* aStmt, Region* aRegion);
    // Inserts at the start or end edge of the current construction function.
    void insertRegionAtStart(Region* aRegion);
    void insertRegionAtEnd(Region* aRegion);

protected:
    const MathModes& modesOr(const MathModes* aModes) const { return aModes ? *aModes : fModes; }
    Type* arithmeticType(Expr* aA, Expr* aB) const;
    Expr* binaryE(OP aOp, Expr* aA, Expr* aB, Type* aType, const MathModes* aModes);

private:
    MathModes fModes;
    Fcn* fCurrentFcn;
    NodeFactory fFactory;
    Scope* fDefaultUtilityScope = nullptr;
};

}  // namespace CG
