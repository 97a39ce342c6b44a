// The view-frustum box test of point-light culling.
#include "lib/ivis_opengl/gfx_api_frustum.h"

void projectBoxCorners(std::array<glm::vec3, 8> &out, const glm::mat4 &viewProjection,
                       const std::array<glm::vec3, 8> &corners)
{
	for (size_t i = 0; i < corners.size(); ++i)
	{
		// The w of 1 makes the matrix's translation apply to the corner.
		const glm::vec4 clip = viewProjection * glm::vec4(corners[i], 1.f);
		out[i] = glm::vec3(clip) / clip.w;
	}
}

bool boxPassesFrustumPlanes(const std::array<std::function<bool(const glm::vec3 &)>, 6> &planes,
                            const std::array<glm::vec3, 8> &projectedCorners)
{
	// Rejection needs all eight corners to fail one and the same plane; a box whose corners fail
	// different planes still passes, even if no single corner satisfies all six.
	for (const auto &plane : planes)
	{
		bool satisfied = false;
		for (const glm::vec3 &corner : projectedCorners)
		{
			if (plane(corner))
			{
				satisfied = true;
				break;
			}
		}
		if (!satisfied)
			return false;
	}
	return true;
}
