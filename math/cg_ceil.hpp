// The ceil coder: rounds toward +inf through fix in lowering configuration 2; in any other
// configuration it builds nothing and the call stays for the target's own ceil.
#pragma once

#include "math/roundingtools.hpp"

namespace ALG {

class CeilCoder : public CeilOrFloorCoder {
public:
    using CeilOrFloorCoder::CeilOrFloorCoder;

protected:
    bool roundsUp() const override { return true; }
};

}  // namespace ALG
