// The identities of the algorithm coders: random numbers, date and time, CORDIC, Newton-Raphson
// and index search.
#include "Differential.hpp"

namespace qxdiff {

std::vector<Identity> algorithmIdentities() { return {}; }

}  // namespace qxdiff
