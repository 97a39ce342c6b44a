// The view-frustum box test.
#include "lib/ivis_opengl/gfx_api_frustum.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace
{
// The low three bits of i pick the sign on x, y and z, so corner 5 (binary 101) lies at +x, -y,
// +z.
std::array<glm::vec3, 8> cube(glm::vec3 centre, float half)
{
	std::array<glm::vec3, 8> corners;
	for (int i = 0; i < 8; ++i)
		corners[i] = centre + glm::vec3(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
	return corners;
}

// The planes bound x and y to -1..1 and z to 0..1. yInverted only swaps the order of the two y
// planes, so a box inside passes either way. The predicates write through calls, which must
// outlive them.
std::array<std::function<bool(const glm::vec3 &)>, 6> planes(bool yInverted, int *calls)
{
	auto count = [calls](auto test)
	{
		return [calls, test](const glm::vec3 &p)
		{
			++*calls;
			return test(p);
		};
	};
	std::function<bool(const glm::vec3 &)> yLow = count([](const glm::vec3 &p) { return p.y >= -1.f; });
	std::function<bool(const glm::vec3 &)> yHigh = count([](const glm::vec3 &p) { return p.y <= 1.f; });
	return {count([](const glm::vec3 &p) { return p.x >= -1.f; }),
	        count([](const glm::vec3 &p) { return p.x <= 1.f; }),
	        yInverted ? yHigh : yLow,
	        yInverted ? yLow : yHigh,
	        count([](const glm::vec3 &p) { return p.z >= 0.f; }),
	        count([](const glm::vec3 &p) { return p.z <= 1.f; })};
}
} // namespace

TEST(FrustumBox, InsideLeftAndInvertedY)
{
	const glm::mat4 identity(1.f);
	std::array<glm::vec3, 8> projected;
	int calls = 0;
	projectBoxCorners(projected, identity, cube({0.f, 0.f, 0.5f}, 0.25f));
	EXPECT_TRUE(boxPassesFrustumPlanes(planes(false, &calls), projected));
	EXPECT_TRUE(boxPassesFrustumPlanes(planes(true, &calls), projected));

	// The box now spans x from -5.25 to -4.75, so its eight corners all fail the first plane, x >=
	// -1.
	projectBoxCorners(projected, identity, cube({-5.f, 0.f, 0.5f}, 0.25f));
	// The two passing checks above have already raised the counter.
	calls = 0;
	EXPECT_FALSE(boxPassesFrustumPlanes(planes(false, &calls), projected));
	EXPECT_EQ(calls, 8); // failed at plane 0 after testing every corner once

	const glm::mat4 perspective = glm::perspective(glm::radians(60.f), 1.f, 1.f, 100.f);
	// Corner 0 is (-1, -1, -11). With a 60 degree view its x becomes -1.732 / 11, about -0.16,
	// after the division by w.
	projectBoxCorners(projected, perspective, cube({0.f, 0.f, -10.f}, 1.f));
	EXPECT_TRUE(std::abs(projected[0].x) < 1.f);

	// w' of 0 gives non-finite coordinates that satisfy no plane.
	glm::mat4 flat(0.f);
	projectBoxCorners(projected, flat, cube({0.f, 0.f, 0.f}, 1.f));
	EXPECT_FALSE(boxPassesFrustumPlanes(planes(false, &calls), projected));
}
