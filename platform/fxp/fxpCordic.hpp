// CORDIC constants: the angle table and the gain of n micro-rotations.
#pragma once

// aTable[i] = atan(2^-i) for i = 0 .. aN-1 (radians); nothing for aN <= 0.
void fxp_cordic_getDblLutData(int aN, double* aTable);
// The gain that undoes the lengthening of aN micro-rotations: the product over i < aN of
// 1 / sqrt(1 + 2^-2i) (about 0.60725 for large aN); 1 for aN <= 0.
double fxp_cordic_getDblKFactor(int aN);
