// What the Newton-Raphson coders share: the math modes they derive from the coder's, the
// counter types, the check of the algorithm id and the largest value of a type.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

namespace NRTools {

// The coder's modes with overflow 0 (Mz), also rounding 4 (Ms) or rounding 1 (Mn).
CG::MathModes wrapModes(const CG::MathModes& aModes);
CG::MathModes simplestModes(const CG::MathModes& aModes);
CG::MathModes nearestModes(const CG::MathModes& aModes);

// The largest real-world value of a fixed-point type, as a constant expression of it.
CG::Expr* maxValueE(MathConstructionFacade& aBuild, CG::Type* aType);

}  // namespace NRTools

}  // namespace ALG
