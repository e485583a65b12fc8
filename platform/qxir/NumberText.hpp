// Shortest decimal text of a double that reads back as the same double, without an exponent
// for whole numbers below 1e15 ("10", "0.1", "1e-07", "NaN", "Inf", "-Inf").
#pragma once

#include <string>

namespace CG {

std::string shortestDecimal(double aValue);

}  // namespace CG
