// Fixed-point trigonometry and exact integer square roots for synchronised game logic.
// Angles are 16-bit (65536 = one turn); sines and cosines are scaled by 65536.
#pragma once

#include <cmath>
#include <cstdint>

bool trigInitialise();

// The quarter-wave sine table and the arctangent table, exposed for their self-test.
extern uint16_t trigSinTable[16385];
extern uint16_t trigAtanTable[8193];

// Inline: movement and steering take several sines per unit per tick.
inline int32_t iSine(uint16_t a)
{
	const uint32_t q = a >> 14;
	const uint32_t o = a & 0x3FFF;
	const uint32_t index = (q == 1 || q == 3) ? 0x4000 - o : o;
	const int32_t value = int32_t(trigSinTable[index]) + (index != 0 ? 1 : 0);
	return q >= 2 ? -value : value;
}

inline int32_t iCosine(uint16_t a)
{
	const uint32_t q = a >> 14;
	const uint32_t o = a & 0x3FFF;
	const uint32_t index = (q == 0 || q == 2) ? 0x4000 - o : o;
	const int32_t value = int32_t(trigSinTable[index]) + (index != 0 ? 1 : 0);
	return q == 1 || q == 2 ? -value : value;
}

// Scaled by r, rounded toward zero.
inline int32_t iSineR(uint16_t a, int32_t r)
{
	return int32_t(int64_t(r) * iSine(a) / 65536);
}

inline int32_t iCosineR(uint16_t a, int32_t r)
{
	return int32_t(int64_t(r) * iCosine(a) / 65536);
}

int32_t iSineFraction(int32_t numerator, int32_t denominator, int32_t r);
int32_t iCosineFraction(int32_t numerator, int32_t denominator, int32_t r);
uint16_t iArcTan2(int32_t y, int32_t x);

uint32_t iSqrt(uint32_t n);
void i64SqrtReportBroken(uint64_t n, uint64_t r);
// One floating-point root, then integer corrections to the exact floor.
inline uint32_t i64Sqrt(uint64_t n)
{
	// Below 2^50 the root is already the floor: n converts exactly, the root is rounded to the nearest double, and
	// a root under k + 1 stays under it, as it lies at least 1 / (2k + 2) >= 2^-26 below, farther than the half unit
	// in the last place there (at most 2^-29); a root at or above k cannot round below the whole number k.
	if (n < (uint64_t(1) << 50))
	{
		return uint32_t(std::sqrt(double(n)));
	}
	uint64_t r = uint64_t(std::sqrt(double(n)));
	if (r > 0xFFFFFFFFu)
	{
		r = 0xFFFFFFFFu;
	}
	while (r * r > n)
	{
		--r;
	}
	// (r + 1)² overflows at r = 2^32 - 1, where no larger root exists anyway.
	while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n)
	{
		++r;
	}
	if (r * r > n || (r != 0xFFFFFFFFu && (r + 1) * (r + 1) <= n))
	{
		i64SqrtReportBroken(n, r);
	}
	return uint32_t(r);
}
inline int32_t iHypotenuse(int32_t x, int32_t y)
{
	return int32_t(i64Sqrt(uint64_t(int64_t(x) * x + int64_t(y) * y)));
}
int32_t iHypotenuse3D(int32_t x, int32_t y, int32_t z);
