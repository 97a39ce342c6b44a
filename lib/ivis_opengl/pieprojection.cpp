// Render size, projection centre, the cached perspectives and the projection of world points.
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piestate.h"

#include <algorithm>
#include <cmath>

namespace
{
int renderWidth = 0;
int renderHeight = 0;
int xcentre = 0;
int ycentre = 0;
int surfaceWidth = 0;

// The matrix together with the inputs it was built from; a difference in any of them causes a
// rebuild.
struct PerspectiveCache
{
	glm::mat4 matrix{0.f};
	float width = 0.f;
	float height = 0.f;
	int xcentre = 0;
	int ycentre = 0;
	float zFar = 0.f;
};
PerspectiveCache perspectives[3];

constexpr float worldZFar = 45000.f;
constexpr float skyZFar = 100000.f;
constexpr float nearPlane = 330.f;

// Returns a reference into the cache, so a later call for the same slot can change the matrix
// behind it. Sizes are raised to at least 1 to avoid dividing by zero before a render size is set.
const glm::mat4 &pie_PerspectiveGetInternal(int slot, float zFar)
{
	const float w = static_cast<float>(std::max(renderWidth, 1));
	const float h = static_cast<float>(std::max(renderHeight, 1));
	PerspectiveCache &cache = perspectives[slot];
	if (cache.width == w && cache.height == h && cache.xcentre == xcentre && cache.ycentre == ycentre &&
	    cache.zFar == zFar)
	{
		return cache.matrix;
	}
	// A frustum of half extents W/6 and H/6 at the near plane, shifted so that the view axis lands on
	// the projection centre.
	glm::mat4 m(0.f);
	m[0][0] = 2.f * nearPlane * 3.f / w;
	m[1][1] = 2.f * nearPlane * 3.f / h;
	// With w equal to view-space z, these terms map the near plane to -1 and zFar to 1.
	m[2][2] = (zFar + nearPlane) / (zFar - nearPlane);
	m[2][3] = 1.f;
	m[3][2] = -2.f * nearPlane * zFar / (zFar - nearPlane);
	// Zero when the centre is in the middle. At width 800, an xcentre of 600 gives 0.5, halfway to
	// the right edge.
	m[2][0] = (2.f * static_cast<float>(xcentre) - w) / w;
	m[2][1] = (h - 2.f * static_cast<float>(ycentre)) / h;
	cache = {m, w, h, xcentre, ycentre, zFar};
	return cache.matrix;
}
} // namespace

bool pie_SetRenderWidth(int width)
{
	renderWidth = width;
	return true;
}

bool pie_SetRenderHeight(int height)
{
	renderHeight = height;
	return true;
}

int pie_GetRenderWidth()
{
	return renderWidth;
}

int pie_GetRenderHeight()
{
	return renderHeight;
}

// Call this after setting the render size: the setters alone change neither the surface width nor
// the projection centre.
void pie_ResetRenderSurface()
{
	surfaceWidth = renderWidth;
	pie_SetProjectionCentre(renderWidth / 2, renderHeight / 2);
}

int pie_GetSurfaceWidth()
{
	return surfaceWidth;
}

void pie_SetProjectionCentre(int x, int y)
{
	xcentre = x;
	ycentre = y;
}

const glm::mat4 &pie_PerspectiveGet()
{
	return pie_PerspectiveGetInternal(0, worldZFar);
}

const glm::mat4 &pie_SkyboxPerspectiveGet()
{
	return pie_PerspectiveGetInternal(1, skyZFar);
}

const glm::mat4 &pie_UIPerspectiveGet()
{
	return pie_PerspectiveGetInternal(2, skyZFar);
}

float pie_PerspectiveZFar()
{
	return worldZFar;
}

// Builds a fresh matrix each time and ignores the projection centre. The two distances must
// differ.
glm::mat4 pie_PerspectiveGetNearFar(float n, float f)
{
	const float w = static_cast<float>(std::max(renderWidth, 1));
	const float h = static_cast<float>(std::max(renderHeight, 1));
	glm::mat4 m(0.f);
	m[0][0] = 6.f * n / w;
	m[1][1] = 6.f * n / h;
	m[2][2] = (f + n) / (f - n);
	m[2][3] = 1.f;
	m[3][2] = -2.f * f * n / (f - n);
	return m;
}

int32_t pie_ProjectPoint(const glm::ivec3 &point, const glm::mat4 &matrix, glm::ivec2 &out)
{
	const glm::vec4 v(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z), 1.f);
	const glm::vec4 clip = matrix * v;
	const float w = clip.w;
	// Points behind or almost at the eye have no usable projection and get 0x8000 in both
	// coordinates. Test `out` for this, since the returned depth is truncated and can be 0 for a
	// valid point as well.
	if (w < 256.f / 990.f)
	{
		out = glm::ivec2(0x8000, 0x8000);
		return static_cast<int32_t>(w);
	}
	const float x = clip.x / w;
	const float y = clip.y / w;
	out.x = static_cast<int>(renderWidth * (x * 0.5 + 0.5));
	// The factor is negative because screen rows grow downwards: y = 1 lands on row 0.
	out.y = static_cast<int>(renderHeight * (y * -0.5 + 0.5));
	return static_cast<int32_t>(w);
}

int pie_ViewScale()
{
	const int w = renderWidth;
	const int h = renderHeight;
	// Caps the width at 5:4 of the height. For 1920x1080 that is 1350, giving a scale of 225;
	// widths of 5 or less give 1 instead of 0.
	const int b = 4 * w > 5 * h ? (5 * h) / 4 : w;
	return (b >= -5 && b <= 5) ? 1 : b / 6;
}

void pie_UseFullDepthRange()
{
	gfx_api::context::get().set_depth_range(0.f, 1.f);
}

void pie_UseNearDepthRange()
{
	gfx_api::context::get().set_depth_range(0.f, 0.1f);
}

int pie_MaxSampleCount()
{
	return gfx_api::context::get().get_context_value(gfx_api::context::context_value::MAX_SAMPLES);
}
