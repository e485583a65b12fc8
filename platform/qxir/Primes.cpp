// Primes and the shared empty bucket.
#include "qxir/Primes.hpp"

namespace CG {

int32_t MapDummyBucket::MAP_DUMMY_BUCKET = 2147483646;

int32_t Primes::nextPrime(int32_t aN)
{
    if (aN <= 2) {
        return 2;
    }
    // Counting in 64 bits keeps d * d from overflowing; 2147483647 is itself prime, so the search
    // ends within int32_t.
    for (int64_t n = aN;; ++n) {
        bool prime = n % 2 != 0;
        for (int64_t d = 3; prime && d * d <= n; d += 2) {
            prime = n % d != 0;
        }
        if (prime) {
            return static_cast<int32_t>(n);
        }
    }
}

}  // namespace CG
