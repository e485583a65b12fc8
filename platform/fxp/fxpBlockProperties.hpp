// Properties of a block that fixed-point type rules read: its name, the rounding it chooses for
// operations, and the production hardware it runs on.
#pragma once

#include <string>

// The production hardware: word lengths of the C types and how integer division rounds
// (rounding mode numbers: 0 toward zero, 3 floor).
struct fxpProdHardware {
    int bitsPerChar = 8;
    int bitsPerShort = 16;
    int bitsPerInt = 32;
    int bitsPerLong = 64;
    int intDivRoundingMode = 0;
};

struct fxpBlockProperties {
    std::string name;
    // The rounding mode the block's operations use (3: floor).
    int roundingChoice = 3;
    fxpProdHardware prodHardware;
};
