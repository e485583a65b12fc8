// Exact trigonometric paths: sincos, sine and cosine into complex results, exp(j u), magnitude
// and angle, and atan2 with its table of special arguments, bit-exact against the C library.
#include <cmath>

#include "TrigFixture.hpp"

using namespace qxtest;
