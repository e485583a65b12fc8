// Makes the nodes of one graph. Each builder makes exactly the node it names; it folds nothing.
// Expressions given as operands are moved into the new node.
#pragma once

#include <vector>

#include "qxir/Expr.hpp"
#include "qxir/MathModes.hpp"
#include "qxir/Stmt.hpp"

class CG_Ctx;

namespace CG {

class Cfg;
class Fcn;
class Region;
class TypeChecker;
class TypeFactory;
class ComplexType;

class NodeFactory {
public:
    explicit NodeFactory(Cfg* aCfg, TypeChecker* aTypeChecker = nullptr);

    Cfg* cfg() const { return fCfg; }
    CG_Ctx* ctx() const;
    TypeFactory& types() const;

    // Leaves.
    ConstExpr* constExpr(Const* aConst, const MathModes& aModes = MathModes());
    ConstExpr* constExpr(Fcn* aFcn, const MathModes& aModes = MathModes());
    VarExpr* varExpr(Var* aVar, const MathModes& aModes = MathModes());
    NilExpr* nilExpr();
    ConstExpr* boolExpr(bool aValue);

    DerefExpr* derefExpr(Expr* aAddress, const MathModes& aModes = MathModes());
    AssignExpr* assignExpr(Expr* aLhs, Expr* aRhs, const MathModes& aModes = MathModes());
    // Any other operation: the operands and the result type as given.
    Expr* opExpr(OP aOp, Type* aType, const MathModes& aModes, std::vector<Expr*> aOperands);
    Expr* memberRefExpr(Expr* aStructAddress, unsigned aMember, const MathModes& aModes = MathModes());
    // complex(re, im); the type defaults to the complex of re's type.
    Expr* complexExpr(Expr* aRe, Expr* aIm, Type* aType = nullptr, const MathModes& aModes = MathModes());
    // A cast only when the expression's type differs from aType.
    Expr* maybeCastExpr(Expr* aExpr, Type* aType, const MathModes& aModes = MathModes());
    // The element count of a matrix value (a constant of the index type: every matrix of this IR
    // has a static size); null for an expression that is not a matrix of known size.
    Expr* matrixNumelValExpr(Expr* aMatrix, Type* aIndexType = nullptr);

    // Calls. The type of a single-output call is the callee's output 0 (void without outputs).
    CallExpr* callExpr(Fcn* aCallee, const std::vector<Expr*>& aInputs, const MathModes& aModes = MathModes(),
                       Type* aType = nullptr);
    CallExpr* callExpr(Expr* aCalleeExpr, const std::vector<Expr*>& aInputs, Type* aType,
                       const MathModes& aModes = MathModes());
    MultiOutputCallExpr* multiOutputCallExpr(Fcn* aCallee, const std::vector<Expr*>& aInputs,
                                             const std::vector<Expr*>& aOutputs, const MathModes& aModes = MathModes());

    // Statements (detached until a region that holds them is inserted).
    ExprStmt* exprStmt(Expr* aExpr);
    CommentStmt* commentStmt(const char* aText);

    // Regions.
    Region* basicBlockRegion();
    // if (c) aThen else aElse; either branch may be null (empty).
    Region* ifRegion(Expr* aCondition, Region* aThen, Region* aElse);
    // while (c) aBody: the condition is tested before each pass.
    Region* whileRegion(Expr* aCondition, Region* aBody);
    // do aBody while (c): the condition is tested after each pass.
    Region* doWhileRegion(Region* aBody, Expr* aCondition);
    // for (aIndex = 0; aIndex <= aLast; aIndex++) aBody.
    Region* forLoopRegion(Var* aIndex, Expr* aLast, Region* aBody);

    TypeChecker* typeChecker() const { return fTypeChecker; }

private:
    Cfg* fCfg;
    TypeChecker* fTypeChecker;
};

}  // namespace CG
