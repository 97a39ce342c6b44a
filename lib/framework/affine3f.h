// A 3x4 fixed-point matrix (12 fractional bits) that places muzzles and effects identically on every machine.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

struct Affine3F
{
	// Rows of (rotation x, y, z, translation); 4096 is 1.0.
	int32_t m[3][4] = {{4096, 0, 0, 0}, {0, 4096, 0, 0}, {0, 0, 4096, 0}};

	Affine3F &RotX(uint16_t angle);
	Affine3F &RotY(uint16_t angle);
	Affine3F &RotZ(uint16_t angle);
	Affine3F &Trans(int32_t a, int32_t b, int32_t c);
	glm::ivec3 operator*(const glm::ivec3 &v) const;
};
