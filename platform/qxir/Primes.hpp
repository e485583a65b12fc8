// Helpers the IR's hash containers share: prime table sizes and the bucket every empty map
// points at.
#pragma once

#include <cstdint>

namespace CG {

class Primes {
public:
    // The smallest prime at or above aN (2 for aN below 2).
    static int32_t nextPrime(int32_t aN);
};

class MapDummyBucket {
public:
    // Holds the end marker of a chain; never written.
    static int32_t MAP_DUMMY_BUCKET;
};

}  // namespace CG
