// Trigonometry from tables built once with floating point and checked by CRC, so a
// machine whose maths library differs is caught at start-up.
#include "lib/framework/trig.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"

#include <cmath>
#include <numbers>

// Provides sines, arc tangents and square roots as integers, with 65536 angle units to a full
// turn. trigInitialise must fill both tables before they are used, as iArcTan2 reads its table
// directly. It then compares table checksums with fixed values and tries the square roots at the
// edges where rounding would show.
uint16_t trigSinTable[16385];
// Angles for slopes i/8192 from 0 to 1; the last entry is 8192, or 45 degrees.
uint16_t trigAtanTable[8193];

// The product needs 64 bits, and the cast drops whole turns: 1/4 and 5/4 both give 16384, and -1/4
// gives 49152. The denominator must not be zero.
static uint16_t fractionAngle(int32_t numerator, int32_t denominator)
{
	return uint16_t(int64_t(numerator) * 65536 / denominator);
}

int32_t iSineFraction(int32_t numerator, int32_t denominator, int32_t r)
{
	ASSERT_OR_RETURN(0, denominator != 0, "Zero denominator");
	return iSineR(fractionAngle(numerator, denominator), r);
}

int32_t iCosineFraction(int32_t numerator, int32_t denominator, int32_t r)
{
	ASSERT_OR_RETURN(0, denominator != 0, "Zero denominator");
	return iCosineR(fractionAngle(numerator, denominator), r);
}

uint16_t iArcTan2(int32_t y, int32_t x)
{
	if (x == 0 && y == 0)
	{
		return 0;
	}
	// Each quadrant becomes a base angle plus the arc tangent of p/q, both non-negative. Negating
	// in 64 bits keeps the lowest int32_t from overflowing.
	uint32_t base, p, q;
	if (y >= 0 && x >= 0)
	{
		base = 0, p = uint32_t(y), q = uint32_t(x);
	}
	else if (y >= 0)
	{
		base = 0x4000, p = uint32_t(-int64_t(x)), q = uint32_t(y);
	}
	else if (x >= 0)
	{
		base = 0xC000, p = uint32_t(x), q = uint32_t(-int64_t(y));
	}
	else
	{
		base = 0x8000, p = uint32_t(-int64_t(y)), q = uint32_t(-int64_t(x));
	}
	const uint64_t P = p, Q = q;
	if (p < q)
	{
		return uint16_t(base + trigAtanTable[(P * 8192 + Q / 2) / Q]);
	}
	// Above 45 degrees the inverse slope is looked up and subtracted from a quarter turn, keeping
	// the index within 8192. For y = 1, x = 1 that is 16384 - 8192 = 8192. P cannot be zero here.
	return uint16_t(base + 0x4000 - trigAtanTable[(Q * 8192 + P / 2) / P]);
}

uint32_t iSqrt(uint32_t n)
{
	const uint32_t r = uint32_t(std::sqrt(double(n)));
	// Unsigned wraparound read as signed keeps this right at the top: for n = 0xFFFFFFFF, r + 1
	// squared wraps to 0 and above is 1.
	const int32_t below = int32_t(r * r - n);
	const int32_t above = int32_t((r + 1) * (r + 1) - n);
	ASSERT(!(below > 0 || above <= 0), "Too badly broken sqrt function, iSqrt(%u) = %u.", n, r);
	return r;
}

void i64SqrtReportBroken(uint64_t n, uint64_t r)
{
	ASSERT(false, "Too badly broken sqrt function, i64Sqrt(%llu) = %llu.", (unsigned long long)n,
	       (unsigned long long)r);
}

int32_t iHypotenuse3D(int32_t x, int32_t y, int32_t z)
{
	// Each square is at most 2^62, so the sum of three fits in 64 unsigned bits.
	return int32_t(i64Sqrt(uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y) + uint64_t(int64_t(z) * z)));
}

bool trigInitialise()
{
	trigSinTable[0] = 0;
	for (uint32_t k = 1; k < 16384; ++k)
	{
		const uint32_t t = uint32_t(std::sin(k * std::numbers::pi / 32768) * 65536 + 0.5);
		// Near the quarter turn t rounds to 65536, which would wrap to 0 in 16 bits; subtracting 1
		// stores 65535.
		trigSinTable[k] = uint16_t(t - 1);
	}
	trigSinTable[16384] = 65535;
	for (uint32_t i = 0; i <= 8192; ++i)
	{
		// The factor is 65536 / (2 * pi), turning radians into angle units.
		trigAtanTable[i] = uint16_t(std::atan(i / 8192.0) * 10430.378350470453 + 0.5);
	}

	const uint32_t sinCrc = ~crcSumU16(0, trigSinTable, 16385);
	if (sinCrc != 0x6D3C8DB5u)
	{
		ASSERT(false, "Bad trigSinTable CRC = 0x%08X, sin function is broken.", sinCrc);
	}
	const uint32_t atanCrc = ~crcSumU16(0, trigAtanTable, 8193);
	if (atanCrc != 0xD2797F85u)
	{
		ASSERT(false, "Bad trigAtanTable CRC = 0x%08X, atan function is broken.", atanCrc);
	}

	for (uint32_t i = 0; i < 65536; ++i)
	{
		const uint32_t sq = i * i;
		// The largest number whose root is still i. For i = 65535 the square wraps to 0, giving
		// 0xFFFFFFFF.
		const uint32_t nextMinus1 = (i + 1) * (i + 1) - 1;
		ASSERT(iSqrt(sq) == i, "Sanity check failed, iSqrt(%u) gave %u instead of %u!", sq, iSqrt(sq), i);
		ASSERT(iSqrt(nextMinus1) == i, "Sanity check failed, iSqrt(%u) gave %u instead of %u!", nextMinus1,
		       iSqrt(nextMinus1), i);
	}
	// j wraps past zero, so this covers the highest and the lowest 131072 roots.
	for (uint32_t j = 0xFFFE0000u;; ++j)
	{
		const uint64_t J = j;
		const uint64_t sq = J * J;
		const uint64_t nextMinus1 = (J + 1) * (J + 1) - 1;
		ASSERT(i64Sqrt(sq) == j, "Sanity check failed, i64Sqrt(%llu) gave %u instead of %llu!", (unsigned long long)sq,
		       i64Sqrt(sq), (unsigned long long)J);
		ASSERT(i64Sqrt(nextMinus1) == j, "Sanity check failed, i64Sqrt(%llu) gave %u instead of %llu!",
		       (unsigned long long)nextMinus1, i64Sqrt(nextMinus1), (unsigned long long)J);
		if (j == 0x1FFFFu)
		{
			break;
		}
	}
	return true;
}
