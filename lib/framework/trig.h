// Fixed-point trigonometry and exact integer square roots for synchronised game logic.
// Angles are 16-bit (65536 = one turn); sines and cosines are scaled by 65536.
#pragma once

#include <cstdint>

bool trigInitialise();

int32_t iSine(uint16_t a);
int32_t iCosine(uint16_t a);
int32_t iSineR(uint16_t a, int32_t r);
int32_t iCosineR(uint16_t a, int32_t r);
int32_t iSineFraction(int32_t numerator, int32_t denominator, int32_t r);
int32_t iCosineFraction(int32_t numerator, int32_t denominator, int32_t r);
uint16_t iArcTan2(int32_t y, int32_t x);

uint32_t iSqrt(uint32_t n);
uint32_t i64Sqrt(uint64_t n);
int32_t iHypotenuse(int32_t x, int32_t y);
int32_t iHypotenuse3D(int32_t x, int32_t y, int32_t z);

// The quarter-wave sine table and the arctangent table, exposed for their self-test.
extern uint16_t trigSinTable[16385];
extern uint16_t trigAtanTable[8193];
