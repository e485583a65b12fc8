// Static helpers of the coders: callee predicates, names of generated utility functions with
// their compact type codes, and plain functions with the standard parameter names.
#pragma once

#include "fxp/fxpDataTypeProp.hpp"
#include "qxir/Array.hpp"
#include "qxir/MathModes.hpp"
#include "qxir/StringBuffer.hpp"

class CG_Ctx;
struct MemPool;

namespace CG {
class Fcn;
class Type;
class Scope;
class AbstractCallExpr;
class CGAlgorithmInternals;
}  // namespace CG

namespace ALG {

// Word length, signedness (0 or 1) and fraction length of a fixed-point description.
struct FixptShape {
    int wordLength;
    int isSigned;
    int fractionLength;
    int integerBits() const { return wordLength - isSigned - fractionLength; }
};

class CoderTools {
public:
    static FixptShape fixptShape(const fxpDataTypeProp& aProp);
    // Rounding modes that can give a result above the truncated one of a positive value:
    // ceiling and the three modes that round to the nearest value.
    static bool mayRoundUp(int aRoundingMode);
    // Nearest, round and convergent: to the nearest value, differing only in their ties.
    static bool roundsToNearest(int aRoundingMode);
    // Type predicates of what coders handle: a real number (numeric, not boolean); a real or
    // complex number (its scalar base not boolean); double or single; double or single, real or
    // complex.
    static bool isRealNumber(const CG::Type* aType);
    static bool isRealOrComplexNumber(const CG::Type* aType);
    static bool isFloatingPoint(const CG::Type* aType);
    static bool isRealOrComplexFloatingPoint(const CG::Type* aType);

    // Callee queries; a function that is neither an intrinsic nor a library function reports
    // "CG::LibraryFcn::isa(aFcn)" and answers false or null.
    static bool isLoweredByOZT(CG::Fcn* aFcn);
    static bool isLoweredByCore(CG::Fcn* aFcn);
    static bool getGenerateInlinedCode(CG::Fcn* aFcn);
    // The callee asks for the exact forms of the rounding intrinsics.
    static bool isStrictRounding(CG::Fcn* aFcn);
    static bool hasTflImpl(CG::Fcn* aFcn);
    static CG::Fcn* getTflImplFcn(CG::Fcn* aFcn);
    static const char* getImplementationPath(CG::Fcn* aFcn);
    static const CG::CGAlgorithmInternals* getAlgorithmInternals(CG::AbstractCallExpr* lowerFcnCallE);

    static bool isElementwiseCall(CG::AbstractCallExpr* aCallExpr);
    static void setScalarKernel(CG::Fcn* aFcn);
    static bool hasFloatTypes(CG::Fcn* aFcn);

    // Appends the compact code of a type ("s16En10", "pcd", "dM2x3", ...).
    static void getTypeCode(CG::StringBuffer& aName, CG::Type* aType, bool aAppend);
    // Appends the utility-function name part of a callee and its modes.
    static void buildFcnName(CG::StringBuffer& aName, CG::Fcn* aFcn, const CG::MathModes& aMathModes, bool aAppend,
                             CG::Type* aOpType, bool aSupportNonFinites, const char* aBase);
    // A function with a graph named aName, inputs "u" or "u%d", outputs "y" or "y%d".
    static CG::Fcn* createFcn(CG::StringBuffer& aName, const CG::Array<CG::Type*>& aInTypes,
                              const CG::Array<CG::Type*>& aOutTypes, CG::Scope* aScope, CG_Ctx* aCtx, MemPool* aPool);
};

}  // namespace ALG
