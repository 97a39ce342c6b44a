// The light map, the frame's light list and the per-pixel point-light manager.
#include "lib/ivis_opengl/pielighting.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/gfx_api_frustum.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

// Replaces the map with a zero-filled one of the new size. References obtained earlier from
// operator() dangle afterwards.
void LightMap::reset(size_t width, size_t height)
{
	mapWidth = static_cast<int32_t>(width);
	mapHeight = static_cast<int32_t>(height);
	data = std::make_unique<int32_t[]>(width * height);
}

// Turns a tile position into a row-major index, after clamping it to the map. On a 64x64 map (64,
// -1) becomes (63, 0), index 63. The map must not be empty, since the upper clamp would then give
// -1; both operators check that first.
size_t LightMap::indexOf(int32_t x, int32_t y) const
{
	ASSERT(x >= -1, "mapTile: x value is too small (%d,%d) in %dx%d", x, y, mapWidth, mapHeight);
	ASSERT(y >= -1, "mapTile: y value is too small (%d,%d) in %dx%d", x, y, mapWidth, mapHeight);
	x = std::max(x, 0);
	y = std::max(y, 0);
	ASSERT(x < mapWidth + 1, "mapTile: x value is too big (%d,%d) in %dx%d", x, y, mapWidth, mapHeight);
	ASSERT(y < mapHeight + 1, "mapTile: y value is too big (%d,%d) in %dx%d", x, y, mapWidth, mapHeight);
	x = std::min(x, mapWidth - 1);
	y = std::min(y, mapHeight - 1);
	return static_cast<size_t>(x) + static_cast<size_t>(mapWidth) * static_cast<size_t>(y);
}

int32_t &LightMap::operator()(int32_t x, int32_t y)
{
	// Shared by all empty maps and set back to zero on each such access, so a value written
	// through the reference is not seen by the next caller.
	static int32_t none = 0;
	// An empty map has no tile to give: a scratch value keeps the caller safe.
	return data && mapWidth > 0 && mapHeight > 0 ? data[indexOf(x, y)] : (none = 0);
}

const int32_t &LightMap::operator()(int32_t x, int32_t y) const
{
	static const int32_t none = 0;
	return data && mapWidth > 0 && mapHeight > 0 ? data[indexOf(x, y)] : none;
}

namespace renderingNew
{
namespace
{
using Predicate = std::function<bool(const glm::vec3 &)>;

// Six tests a box must each pass with at least one corner; `flipY` for backends whose device y points down.
bool touchesRegion(const std::array<glm::vec3, 8> &corners, float left, float right, float bottom, float top,
                   bool flipY)
{
	// Mirrors y in the test instead of in the corners, so the stored corners stay usable for
	// either convention.
	auto y = [flipY](const glm::vec3 &p) { return flipY ? -p.y : p.y; };
	const std::array<Predicate, 6> planes{
	    [=](const glm::vec3 &p) { return p.x >= left; },    [=](const glm::vec3 &p) { return p.x <= right; },
	    [=](const glm::vec3 &p) { return y(p) >= bottom; }, [=](const glm::vec3 &p) { return y(p) <= top; },
	    [](const glm::vec3 &p) { return p.z >= 0.f; },      [](const glm::vec3 &p) { return p.z <= 1.f; }};
	return boxPassesFrustumPlanes(planes, corners);
}
} // namespace

LightingManager::LightingManager()
{
	std::memset(&frameData, 0, sizeof(frameData));
	// The check on the copied block accepts grid sizes 1 to 8 only, so the zeroed data needs a
	// valid size before the first computation.
	frameData.bucketDimensionUsed = 8;
}

// Works in three stages: it filters and merges the lights, copies the survivors into the shader
// arrays, then lists for each screen cell the lights whose projected boxes touch it. The result is
// built in a separate block and assigned to frameData at the end. The light map is not touched.
void LightingManager::ComputeFrameData(const LightingData &lights, LightMap &, const glm::mat4 &viewProjection)
{
	auto data = std::make_unique<PointLightFrameData>();
	std::memset(data.get(), 0, sizeof(PointLightFrameData));
	data->bucketDimensionUsed = 8;
	const bool flipY = gfx_api::context::isInitialized() && gfx_api::context::get().clipSpaceYInverted();

	accepted.clear();
	std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> byTile;
	for (const FrameLight &light : lights.lights)
	{
		// The shader arrays have 128 places. Lights later in the list are dropped, even those that
		// could have been merged.
		if (accepted.size() >= 128)
		{
			break;
		}
		const float r = static_cast<float>(light.range);
		// Only the box used for the visibility tests has z negated; the position stored for the
		// shaders keeps its sign.
		const glm::vec3 centre(light.position.x, light.position.y, -light.position.z);
		std::array<glm::vec3, 8> box;
		for (int i = 0; i < 8; ++i)
		{
			// The three low bits of i pick the sign for x, y and z: i = 5 gives (+r, -r, +r).
			box[i] = centre + glm::vec3(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
		}
		std::array<glm::vec3, 8> corners;
		projectBoxCorners(corners, viewProjection, box);
		// The full-screen region is symmetric in y, so the flip would change nothing here; the
		// cells below do need it.
		if (!touchesRegion(corners, -1.f, 1.f, -1.f, 1.f, false) || light.range < 5)
		{
			continue;
		}
		const glm::vec3 position(light.position);
		const glm::vec3 colour = glm::vec3(light.colour.r, light.colour.g, light.colour.b) / 255.f;
		// Lights are grouped by squares of 128 units, so x = 300 falls in column 2. Merging looks
		// only inside one square, and close lights on either side of a border stay separate.
		std::vector<size_t> &tile = byTile[{light.position.x >> 7, light.position.y >> 7}];
		bool merged = false;
		for (size_t index : tile)
		{
			AcceptedLight &other = accepted[index];
			const float d = glm::distance(other.position, position);
			if (d < 32.f && d < other.range + r)
			{
				// The light with the larger range keeps its place and the other adds its colour,
				// scaled by the ratio of ranges. A light of range 200 meeting one of range 100
				// takes over and adds half the old colour. The corners must change with the range,
				// because the cells are built from them.
				if (r > other.range)
				{
					other.colour = other.colour * (other.range / r) + colour;
					other.position = position;
					other.range = r;
					other.corners = corners;
				}
				else
				{
					other.colour += colour * (r / other.range);
				}
				merged = true;
				break;
			}
		}
		// A square holds at most 16 separate lights; further ones that cannot merge are dropped.
		if (merged || tile.size() > 15)
		{
			continue;
		}
		tile.push_back(accepted.size());
		accepted.push_back(AcceptedLight{position, colour, r, corners});
	}

	for (size_t i = 0; i < accepted.size(); ++i)
	{
		data->PointLightsPosition[i] = glm::vec4(accepted[i].position, 0.f);
		data->PointLightsColorAndEnergy[i] = glm::vec4(accepted[i].colour, accepted[i].range);
	}

	// Starts with 8x8 cells and retries with a coarser grid, down to 4x4, while the index table
	// overflows. Larger cells repeat fewer lights across borders.
	int n = 8;
	for (;;)
	{
		int32_t total = 0;
		int k = 0;
		bool overflow = false;
		for (int j = 0; j < n && !overflow; ++j)
		{
			for (int v = 0; v < n && !overflow; ++v)
			{
				const float left = 2.f * j / n - 1.f, right = 2.f * (j + 1) / n - 1.f;
				const float bottom = 2.f * v / n - 1.f, top = 2.f * (v + 1) / n - 1.f;
				int32_t count = 0;
				for (size_t l = 0; l < accepted.size(); ++l)
				{
					// Tested before each light, so the write below never goes past index 2047. A
					// full table counts as overflow as soon as another light remains to be tested.
					if (total + count > 2047)
					{
						overflow = true;
						break;
					}
					if (touchesRegion(accepted[l].corners, left, right, bottom, top, flipY))
					{
						data->PointLightsIndex[total + count] = static_cast<int32_t>(l);
						++count;
					}
				}
				// Cells are numbered with the vertical step running fastest: on the 8x8 grid j =
				// 1, v = 2 is cell 10. A cell cut short by overflow still records the lights found
				// so far.
				data->bucketOffsetAndSize[k] = glm::ivec4(total, count, 0, 0);
				total += count;
				++k;
			}
		}
		if (!overflow)
		{
			break;
		}
		if (n > 4)
		{
			--n;
			continue;
		}
		// At 4x4 the truncated list is accepted, and the cells not reached are given no lights.
		for (; k < 64; ++k)
		{
			data->bucketOffsetAndSize[k] = glm::ivec4(total, 0, 0, 0);
		}
		break;
	}
	data->bucketDimensionUsed = static_cast<uint64_t>(n);
	frameData = *data;
}
} // namespace renderingNew

LightMap &pie_CurrentLightMap()
{
	static LightMap lightMap;
	return lightMap;
}

LightingData &pie_CurrentLightingData()
{
	static LightingData data;
	return data;
}

static std::unique_ptr<ILightingManager> &lightingManagerSlot()
{
	static std::unique_ptr<ILightingManager> manager;
	return manager;
}

void pie_InstallLightingManager(std::unique_ptr<ILightingManager> manager)
{
	// Holding the old manager until the function returns means it is destroyed only after the new
	// one is in the slot.
	std::unique_ptr<ILightingManager> previous = std::move(lightingManagerSlot());
	lightingManagerSlot() = std::move(manager);
}

ILightingManager *pie_CurrentLightingManager()
{
	return lightingManagerSlot().get();
}

// Both uniform blocks carry the same five point-light fields.
template <typename Block> static void copyPointLightFrameData(Block &globals)
{
	auto *manager = dynamic_cast<renderingNew::LightingManager *>(pie_CurrentLightingManager());
	// The cast also gives null for a manager of another type, so that case yields zero lights too.
	if (!manager)
	{
		std::memset(globals.PointLightsPosition, 0, sizeof(globals.PointLightsPosition));
		std::memset(globals.PointLightsColorAndEnergy, 0, sizeof(globals.PointLightsColorAndEnergy));
		std::memset(globals.bucketOffsetAndSize, 0, sizeof(globals.bucketOffsetAndSize));
		std::memset(globals.PointLightsIndex, 0, sizeof(globals.PointLightsIndex));
		globals.bucketDimensionUsed = 8;
		return;
	}
	const PointLightFrameData &data = manager->frameData;
	std::memcpy(globals.PointLightsPosition, data.PointLightsPosition, sizeof(globals.PointLightsPosition));
	std::memcpy(globals.PointLightsColorAndEnergy, data.PointLightsColorAndEnergy,
	            sizeof(globals.PointLightsColorAndEnergy));
	std::memcpy(globals.bucketOffsetAndSize, data.bucketOffsetAndSize, sizeof(globals.bucketOffsetAndSize));
	std::memcpy(globals.PointLightsIndex, data.PointLightsIndex, sizeof(globals.PointLightsIndex));
	globals.bucketDimensionUsed = static_cast<int>(data.bucketDimensionUsed);
	// The check works on the copy in the uniform block, so mending a cell leaves the manager's
	// frameData as it was.
	pie_CheckPointLightCells(globals.bucketOffsetAndSize, &globals.PointLightsIndex[0][0], globals.bucketDimensionUsed,
	                         manager->acceptedLights());
}

bool pie_CheckPointLightCells(glm::ivec4 (&cells)[64], const int32_t *indices, int &dimension, size_t lights)
{
	constexpr int maxIndices = 2048;
	bool sound = dimension >= 1 && dimension <= 8;
	if (!sound)
		dimension = 8;
	for (glm::ivec4 &cell : cells)
	{
		// Subtracting the count from the limit avoids overflow in an addition. Offset 2040 passes
		// with 8 lights and fails with 9. The index loop reads the table only once this range
		// holds.
		bool ok = cell.x >= 0 && cell.y >= 0 && size_t(cell.y) <= lights && cell.x <= maxIndices - cell.y;
		for (int i = 0; ok && i < cell.y; ++i)
			ok = indices[cell.x + i] >= 0 && size_t(indices[cell.x + i]) < lights;
		if (!ok)
			cell = glm::ivec4(0);
		sound = sound && ok;
	}
	ASSERT(sound, "Point-light cells that name lights beyond the %zu of this frame were emptied", lights);
	return sound;
}

void pie_CopyPointLightFrameData(gfx_api::Draw3DShapeInstancedGlobalUniforms &globals)
{
	copyPointLightFrameData(globals);
}

void pie_CopyPointLightFrameData(gfx_api::TerrainCombinedUniforms &block)
{
	copyPointLightFrameData(block);
}
