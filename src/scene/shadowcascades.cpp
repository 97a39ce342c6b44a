// Shadow cascades: splits mixing logarithmic and linear spacing, each slice enclosed in a sphere that an
// orthographic light camera looking along the sun covers.
#include "src/scene/shadowcascades.h"

#include "lib/ivis_opengl/piestate.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

// Splits the view range into count slices and builds one light camera for each. It picks the far
// distance from the camera's pitch, finds the eight corners of the whole view volume, then cuts
// the edges between near and far corners at the split fractions. Each slice gets a bounding
// sphere, whose radius sizes the orthographic projection.
void computeShadowCascades(const CameraView &camera, const glm::mat4 &baseViewMatrix, const glm::vec3 &sunDirection,
                           size_t count, std::vector<ShadowCascade> &out, float viewDistance)
{
	out.clear();
	if (count == 0)
		return;
	constexpr float nearDistance = 330.f, lambda = 0.3f;
	// The casts wrap the angle into a signed half turn, so 49152 reads as -90 degrees.
	const float a = glm::radians(float(int16_t(uint16_t(-camera.r.x))) * (-360.f / 65536.f));
	const float farDistance = std::pow(std::max(0.f, (a + 1.57f) / 1.57f), 0.9f) * 4000.f + 2000.f + viewDistance;
	std::vector<float> splits(count + 1, 0.f);
	for (size_t i = 1; i <= count; ++i)
	{
		const float d = float(i) / float(count);
		const float logSplit = nearDistance * std::pow(farDistance / nearDistance, d);
		const float linSplit = nearDistance + d * (farDistance - nearDistance);
		// Stored as a fraction of the range, 0 to 1. With far 6000 and two slices, the middle
		// split mixes 1407 and 3165 into about 2638, or 0.41.
		splits[i] = ((logSplit - linSplit) * lambda + linSplit - nearDistance) / (farDistance - nearDistance);
	}
	const glm::mat4 view = glm::translate(baseViewMatrix, glm::vec3(-camera.p.x, 0.f, camera.p.z));
	const glm::mat4 inverse = glm::inverse(pie_PerspectiveGetNearFar(nearDistance, farDistance) * view);
	glm::vec3 corners[8];
	for (int k = 0; k < 8; ++k)
	{
		// Bit 2 of k picks the depth, so corners k and k + 4 share an edge, which the slicing
		// below relies on.
		const glm::vec4 ndc(k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f, 1.f);
		const glm::vec4 world = inverse * ndc;
		corners[k] = glm::vec3(world) / world.w;
	}
	for (size_t i = 1; i <= count; ++i)
	{
		glm::vec3 slice[8];
		glm::vec3 centre(0.f);
		for (int k = 0; k < 4; ++k)
		{
			const glm::vec3 ray = corners[k + 4] - corners[k];
			slice[k] = corners[k] + ray * splits[i - 1];
			slice[k + 4] = corners[k] + ray * splits[i];
		}
		for (const glm::vec3 &c : slice)
			centre += c / 8.f;
		float radius = 0.f;
		for (const glm::vec3 &c : slice)
			radius = std::max(radius, glm::length(c - centre));
		// Rounding up to sixteenths keeps the radius steady against tiny float changes.
		radius = std::ceil(radius * 16.f) / 16.f;
		ShadowCascade cascade;
		cascade.viewMatrix = glm::lookAt(centre + glm::normalize(sunDirection), centre, glm::vec3(0.f, 1.f, 0.f));
		cascade.projectionMatrix = glm::ortho(-radius, radius, -radius, radius, -radius, radius);
		cascade.splitDistance = splits[i] * (farDistance - nearDistance) - nearDistance;
		out.push_back(cascade);
	}
}
