// The floor coder: rounds toward -inf through fix in lowering configuration 2; in any other
// configuration it builds nothing and the call stays for the target's own floor.
#pragma once

#include "math/roundingtools.hpp"

namespace ALG {

class FloorCoder : public CeilOrFloorCoder {
public:
    using CeilOrFloorCoder::CeilOrFloorCoder;

protected:
    bool roundsUp() const override { return false; }
};

}  // namespace ALG
