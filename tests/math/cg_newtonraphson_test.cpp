// Reciprocal square roots, reciprocals and inverses.
#include <cmath>

#include "TrigFixture.hpp"

using namespace qxtest;
