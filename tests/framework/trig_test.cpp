// Fixed-point trigonometry, square roots, Affine3F and the UTF-8 decoder.
#include "lib/framework/affine3f.h"
#include "lib/framework/crc.h"
#include "lib/framework/trig.h"
#include "lib/framework/utf8decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{
class Trig : public ::testing::Test
{
protected:
	// Runs once before the first test of the suite, since the lookups below read the tables this
	// fills.
	static void SetUpTestSuite() { ASSERT_TRUE(trigInitialise()); }
};
} // namespace

TEST_F(Trig, TablesMatchTheirChecksums)
{
	// 16385 entries cover a quarter turn, 0 to 0x4000, with both ends included.
	EXPECT_EQ(~crcSumU16(0, trigSinTable, 16385), 0x6D3C8DB5u);
	EXPECT_EQ(~crcSumU16(0, trigAtanTable, 8193), 0xD2797F85u);
	// The last 41 entries sit at 65535, the largest value 16 bits hold, although iSine(0x4000) has
	// to return 65536.
	for (int k = 16344; k <= 16384; ++k)
	{
		EXPECT_EQ(trigSinTable[k], 65535) << k;
	}
}

TEST_F(Trig, SineCosineAndArcTangent)
{
	struct Case
	{
		uint16_t angle;
		int32_t sine, cosine;
	};
	// A full turn is 65536 units and 1.0 is 65536, so these are the four quarter turns.
	for (const Case &c : {Case{0, 0, 65536}, Case{0x4000, 65536, 0}, Case{0x8000, 0, -65536}, Case{0xC000, -65536, 0}})
	{
		EXPECT_EQ(iSine(c.angle), c.sine) << c.angle;
		EXPECT_EQ(iCosine(c.angle), c.cosine) << c.angle;
	}
	EXPECT_EQ(iSineR(0x4000, -1), -1);
	EXPECT_EQ(iSineR(1, 1), 0);
	EXPECT_EQ(iCosineR(0x8000, 1000), -1000);
	// The fraction is of a full turn: 1/4 is the peak of the sine, and -1/2 gives a cosine of -1.
	EXPECT_EQ(iSineFraction(1, 4, 1000), 1000);
	EXPECT_EQ(iCosineFraction(-1, 2, 1000), -1000);
	EXPECT_EQ(iSineFraction(1, 0, 1000), 0); // asserted, not a division by zero
	EXPECT_EQ(iCosineFraction(1, 0, 1000), 0);

	struct Atan
	{
		int32_t y, x;
		uint16_t angle;
	};
	for (const Atan &c : {Atan{0, 0, 0}, Atan{0, 5, 0}, Atan{5, 0, 0x4000}, Atan{0, -5, 0x8000}, Atan{-5, 0, 0xC000},
	                      Atan{1, 0, 0x4000}, Atan{1, -1, 0x6000}, Atan{-1, 1, 0xE000}, Atan{1, 1, 0x2000}})
	{
		EXPECT_EQ(iArcTan2(c.y, c.x), c.angle) << c.y << "," << c.x;
	}
	// Inverse of iSineR/iCosineR around the circle, within one table step.
	for (uint32_t a = 0; a < 65536; a += 997)
	{
		const uint16_t got = iArcTan2(iSineR(uint16_t(a), 100000), iCosineR(uint16_t(a), 100000));
		// Subtracting in 16 bits and reading the result as signed measures the short way round: 3
		// against 65530 is 9, not -65527.
		EXPECT_LE(std::abs(int16_t(uint16_t(got - a))), 8) << a;
	}
}

TEST_F(Trig, SquareRoots)
{
	EXPECT_EQ(i64Sqrt(0), 0u);
	EXPECT_EQ(i64Sqrt(UINT64_MAX), 4294967295u);
	// One below a perfect square must round down, not up to 4294967295.
	EXPECT_EQ(i64Sqrt(uint64_t(4294967295u) * 4294967295u - 1), 4294967294u);
	// Around the edge of the double's exact range and across magnitudes, against a plain search.
	const auto reference = [](uint64_t n)
	{
		uint64_t lo = 0, hi = 0xFFFFFFFFu;
		while (lo < hi)
		{
			// Rounding up keeps the loop moving: with lo = 4 and hi = 5, mid is 5. mid is at most
			// 2^32 - 1, so its square fits in 64 bits.
			const uint64_t mid = (lo + hi + 1) / 2;
			(mid * mid <= n) ? lo = mid : hi = mid - 1;
		}
		return uint32_t(lo);
	};
	std::vector<uint64_t> values;
	for (uint64_t k :
	     {uint64_t(1) << 26, (uint64_t(1) << 26) - 1, uint64_t(94906265), uint64_t(94906266), uint64_t(65535)})
	{
		// k * k + 2 * k is (k + 1)^2 - 1, the last value whose root is still k.
		for (uint64_t n : {k * k - 1, k * k, k * k + 1, k * k + 2 * k})
		{
			values.push_back(n);
		}
	}
	for (uint64_t n : {(uint64_t(1) << 52) - 1, uint64_t(1) << 52, (uint64_t(1) << 53) + 1})
	{
		values.push_back(n);
	}
	std::mt19937_64 rng(7);
	for (int i = 0; i < 20000; ++i)
	{
		// The shift spreads the values over all magnitudes, from 64 bits down to one; the fixed
		// seed repeats them in every run.
		values.push_back(rng() >> (i % 64));
	}
	for (uint64_t n : values)
	{
		ASSERT_EQ(i64Sqrt(n), reference(n)) << n;
	}
	EXPECT_EQ(iSqrt(UINT32_MAX), 65535u);
	EXPECT_EQ(iSqrt(24), 4u);
	EXPECT_EQ(iHypotenuse(3, 4), 5);
	EXPECT_EQ(iHypotenuse(-3, -4), 5);
	EXPECT_EQ(iHypotenuse3D(2, 3, 6), 7);
}

TEST_F(Trig, Affine3F)
{
	const glm::ivec3 v(123, -456, 789);
	EXPECT_EQ(Affine3F() * v, v);
	Affine3F moved;
	moved.Trans(10, -20, 30);
	EXPECT_EQ(moved * v, v + glm::ivec3(10, -20, 30));
	EXPECT_EQ(Affine3F().RotX(0) * v, v);

	Affine3F z;
	z.RotZ(0x4000);
	// 4096 stands for 1.0 and the fourth column is the translation. For (1000, 0, 0) the second
	// row gives 4096 * 1000 / 4096 = 1000.
	const int32_t want[3][4] = {{0, -4096, 0, 0}, {4096, 0, 0, 0}, {0, 0, 4096, 0}};
	for (int r = 0; r < 3; ++r)
	{
		for (int c = 0; c < 4; ++c)
		{
			EXPECT_EQ(z.m[r][c], want[r][c]) << r << "," << c;
		}
	}
	EXPECT_EQ(z * glm::ivec3(1000, 0, 0), glm::ivec3(0, 1000, 0));
	// A half turn about Y negates x and z.
	EXPECT_EQ(Affine3F().RotY(0x8000) * glm::ivec3(1000, 7, 2000), glm::ivec3(-1000, 7, -2000));
}

TEST(Utf8Decode, DecodesAndSurvivesBrokenText)
{
	size_t size = 0;
	uint32_t *cps = UTF8toUTF32("a\xC3\xA9", &size);
	ASSERT_NE(cps, nullptr);
	EXPECT_EQ(cps[0], 0x61u);
	EXPECT_EQ(cps[1], 0xE9u);
	EXPECT_EQ(cps[2], 0u);
	// The size is in bytes and includes the terminator: three values of 4 bytes.
	EXPECT_EQ(size, 12u);
	// The caller owns the returned buffer and releases it with free.
	std::free(cps);

	const char *end = nullptr;
	EXPECT_EQ(UTF8DecodeChar("\xF0\x9F\x98\x80", &end), 0x1F600u);
	const char *bad = "\xFF";
	EXPECT_EQ(UTF8DecodeChar(bad, &end), 0u);
	// On an invalid lead byte the end pointer does not move, so a loop over text has to step past
	// it itself.
	EXPECT_EQ(end, bad);

	// An invalid lead byte and a sequence cut short by the terminator neither hang nor overrun.
	cps = UTF8toUTF32("x\xFFy\xE2\x82", &size);
	ASSERT_NE(cps, nullptr);
	// Broken parts are dropped without a replacement character, so y follows x directly.
	EXPECT_EQ(cps[0], 'x');
	EXPECT_EQ(cps[1], 'y');
	EXPECT_EQ(cps[2], 0u);
	std::free(cps);
}
