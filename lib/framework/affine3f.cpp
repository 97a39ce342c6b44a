// Rotations use 64-bit products shifted arithmetically by 16, as the sine table is scaled by 65536.
#include "lib/framework/affine3f.h"

#include "lib/framework/trig.h"

namespace
{
// Adds both products before shifting, so rounding happens once, and downwards: a sum of -1 gives
// -1, not 0.
int32_t mix(int64_t a, int64_t b)
{
	return int32_t((a + b) >> 16);
}
} // namespace

Affine3F &Affine3F::RotX(uint16_t angle)
{
	const int64_t c = iCosine(angle), s = iSine(angle);
	for (auto &row : m)
	{
		// Both new columns need both old values, hence the copies. With c 0 and s 65536, a row
		// holding (4096, 0) here becomes (0, -4096).
		const int64_t m1 = row[1], m2 = row[2];
		row[1] = mix(c * m1, s * m2);
		row[2] = mix(c * m2, -s * m1);
	}
	return *this;
}

Affine3F &Affine3F::RotY(uint16_t angle)
{
	const int64_t c = iCosine(angle), s = iSine(angle);
	for (auto &row : m)
	{
		const int64_t m0 = row[0], m2 = row[2];
		row[0] = mix(c * m0, -s * m2);
		row[2] = mix(s * m0, c * m2);
	}
	return *this;
}

Affine3F &Affine3F::RotZ(uint16_t angle)
{
	const int64_t c = iCosine(angle), s = iSine(angle);
	for (auto &row : m)
	{
		const int64_t m0 = row[0], m1 = row[1];
		row[0] = mix(c * m0, s * m1);
		row[1] = mix(c * m1, -s * m0);
	}
	return *this;
}

Affine3F &Affine3F::Trans(int32_t a, int32_t b, int32_t c)
{
	// Moves along the already rotated axes. On the identity, a = 10 adds 40960, which operator*
	// divides back to 10.
	for (auto &row : m)
	{
		// 32-bit arithmetic that wraps, computed unsigned to stay defined.
		row[3] = int32_t(uint32_t(row[3]) + uint32_t(a) * uint32_t(row[0]) + uint32_t(b) * uint32_t(row[1]) +
		                 uint32_t(c) * uint32_t(row[2]));
	}
	return *this;
}

glm::ivec3 Affine3F::operator*(const glm::ivec3 &v) const
{
	glm::ivec3 out;
	for (int i = 0; i < 3; ++i)
	{
		const int64_t sum = int64_t(v.x) * m[i][0] + int64_t(v.y) * m[i][1] + int64_t(v.z) * m[i][2] + m[i][3];
		// Division truncates towards zero, unlike the shift in mix: -4097 gives -1, not -2.
		out[i] = int32_t(sum / 4096);
	}
	return out;
}
