// What the non-finite coders share: their operation type, whether a test can be built, and the
// notice of a test folded to a constant.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

// aType's scalar base; double for a fixed-point type whose values are held in double.
CG::Type* nonFiniteOperationType(ScalarMathCoder& aCoder, CG::Type* aType);
// The target supports non-finite values and, only then asked, the callee does.
bool nonFiniteTestsSupported(ScalarMathCoder& aCoder);
// Tells the design inspector that the test aFunctionName ("isFinite", "isInf", "isNaN") of the
// call folded to a constant.
void notifyFoldedTest(const CG::AbstractCallExpr* aCall, const char* aFunctionName);
// y = cast(test(re u) || test(im u)) for a complex u, aTest (isinf or isnan) a call in aType on
// each part, which the next iteration lowers; null when a call could not be built.
CG::Region* buildEitherPartTestR(ScalarMathCoder& aCoder, CG::Intrinsic aTest, CG::Var* aU, CG::Var* aY,
                                 CG::Type* aType);
// An operand of a non-finite test or constant: any number or boolean (what is not floating
// point is finite).
bool isNumberOrBooleanType(const CG::Type* aType);

}  // namespace ALG
