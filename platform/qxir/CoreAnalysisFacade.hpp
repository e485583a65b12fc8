// Queries bound to one function: the function's graph, pool and context, type predicates,
// constant values, names of rounding and overflow modes, and the target's settings.
#pragma once

#include <cstdint>

#include "fxp/fxpDataTypeProp.hpp"
#include "qxir/MathModes.hpp"

class CG_Ctx;
struct MemPool;

namespace CG {

class Cfg;
class Expr;
class Fcn;
class Type;
class TypeChecker;
class TypeFactory;
class Var;

class CoreAnalysisFacade {
public:
    CoreAnalysisFacade(Fcn* aFcn, TypeChecker* aTypeChecker);
    virtual ~CoreAnalysisFacade();
    CoreAnalysisFacade(const CoreAnalysisFacade&) = delete;
    CoreAnalysisFacade& operator=(const CoreAnalysisFacade&) = delete;

    // The function the facade was made for, and its graph.
    Fcn* fcn() const { return fFcn; }
    Cfg* cfg() const;
    CG_Ctx* context() const { return fCtx; }
    // The facade's pool (the scope pool of its function).
    MemPool* pool() const { return fPool; }
    TypeChecker* typeChecker() const { return fTypeChecker; }
    TypeFactory& typeFactory() const;

    // Type predicates; a variable or expression is judged by its type.
    static bool isNumeric(const Type* aType);
    static bool isComplex(const Type* aType);
    static bool isPointer(const Type* aType);
    static bool isMatrix(const Type* aType);
    static bool isStaticMatrix(const Type* aType);
    static bool isStaticUnknownSizeMatrix(const Type* aType);
    static bool isFloat(const Type* aType);
    static bool isSigned(const Type* aType);
    static bool isNumeric(const Expr* aExpr);
    static bool isComplex(const Expr* aExpr);
    static bool isPointer(const Expr* aExpr);
    static bool isMatrix(const Expr* aExpr);
    static bool isNumeric(const Var* aVar);
    static bool isComplex(const Var* aVar);
    static bool isPointer(const Var* aVar);
    static bool isMatrix(const Var* aVar);
    // Pointer: the pointee; matrix: the element type; complex: the base; otherwise the type.
    static Type* baseT(Type* aType);
    // Same type up to enum, scope and name differences.
    static bool typesMatch(const Type* aA, const Type* aB);
    // The description of a numeric type (complex: of its base; matrix: of its element);
    // the default description for any other type.
    static fxpDataTypeProp fxpDtProp(const Type* aType);

    // Values of constant expressions (0 / false when the expression is not a constant).
    static uint32_t uint32Value(const Expr* aExpr);
    static int32_t sint32Value(const Expr* aExpr);
    static bool boolValue(const Expr* aExpr);
    static double doubleValue(const Expr* aExpr);

    // Mode names. Short: "zero", "near", "ceil", "floor", "simplest", "round", "converge";
    // overflow "" (wrap and portable wrap) and "sat". Full: "Zero", "Nearest", "Ceiling",
    // "Floor", "Simplest", "Round", "Convergent"; "Wrap", "Saturate", "PortableWrap".
    static const char* roundingModeShortName(const MathModes& aModes);
    static const char* overflowModeShortName(const MathModes& aModes);
    static const char* roundingModeFullName(const MathModes& aModes);
    static const char* overflowModeFullName(const MathModes& aModes);
    // Rounding as 3 bits and overflow as 2 bits: the mode number itself.
    static void roundingModeBinary(const MathModes& aModes, unsigned& aValue, unsigned& aBits);
    static void overflowModeBinary(const MathModes& aModes, unsigned& aValue, unsigned& aBits);
    // Record flags to modes: the flag value is the mode number (rounding 0-6, overflow 0-2).
    static int CGFlags2MathModesRounding(int aFlags);
    static int CGFlags2MathModesOverflow(int aFlags);
    static int CGFlags2FxpHWRounding(int aFlags);

    // Target settings of the facade's context.
    int current_BitsPerInt() const;
    int current_SignedDivRounding() const;
    // The smallest C container word length (8, 16, 32, 64, 128) that holds aWordLength bits.
    static unsigned current_GetContainerWordLength(unsigned aWordLength, int aContainerKind = 1);

private:
    Fcn* fFcn;
    TypeChecker* fTypeChecker;
    CG_Ctx* fCtx;
    MemPool* fPool;
};

}  // namespace CG
