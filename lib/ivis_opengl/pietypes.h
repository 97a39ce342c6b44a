// The one colour type of every drawing call.
#pragma once

#include <cstdint>

#include <glm/vec4.hpp>

// Four bytes red, green, blue, alpha; as one word red is the lowest byte and alpha the highest.
union PIELIGHT
{
	struct
	{
		uint8_t r, g, b, a;
	};
	uint32_t rgba;
};
static_assert(sizeof(PIELIGHT) == 4);

// A colour as a shader sees it: each byte divided by 255.
inline glm::vec4 pal_PIELIGHTtoVec4(PIELIGHT colour)
{
	return glm::vec4(colour.r, colour.g, colour.b, colour.a) / 255.f;
}

inline PIELIGHT pal_RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
	PIELIGHT colour;
	colour.r = r;
	colour.g = g;
	colour.b = b;
	colour.a = a;
	return colour;
}
