// Type rules of the expression kinds: which operand and result types each operation accepts.
#pragma once

#include <string>

class CG_Ctx;

namespace CG {

class AbstractCallExpr;
class Expr;
class Type;
class TypeFactory;

class TypeChecker {
public:
    virtual ~TypeChecker() = default;
    // Empty when the node's operand and result types fit its kind; the fault otherwise.
    virtual std::string check(const Expr* aExpr) const = 0;
};

// The rules of the core domain (see TypeChecker.cpp for each operation's rule).
class CoreDomainTypeChecker : public TypeChecker {
public:
    explicit CoreDomainTypeChecker(CG_Ctx* aCtx, TypeFactory* aTypeFactory = nullptr);
    std::string check(const Expr* aExpr) const override;

    // A value of aActual may be passed where aFormal is expected: equal types (ignoring enum,
    // scope and name differences), or a matrix (of any size) where a matrix of unknown size with
    // the same element type is expected, also behind pointers.
    static bool argumentFits(const Type* aFormal, const Type* aActual);
    // The actual is a matrix of known size whose elements fit a formal that takes one element:
    // an element-wise argument.
    static bool elementsFit(const Type* aFormal, const Type* aActual);
    // A call of one output that applies its callee element by element: some input is an
    // element-wise argument. Every such input and the call's result are matrices of one size,
    // the result's elements of the callee's output type; the other inputs fit as they are.
    static bool isElementwiseApplication(const AbstractCallExpr* aCall);
    // An integer (fixed point of exponent 0, slope 1 and bias 0), a boolean or an enumeration:
    // what indexes, shift amounts and loop bounds must be.
    static bool isIntegerLike(const Type* aType);

    CG_Ctx* ctx() const { return fCtx; }

private:
    CG_Ctx* fCtx;
};

}  // namespace CG
