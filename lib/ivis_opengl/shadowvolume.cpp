// Stencil shadow volumes: the silhouette of each nearby caster is extruded away from the light, counted
// into the stencil buffer, and the inside is darkened by one half-transparent rectangle.
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piedraw_pipelines.h"
#include "lib/ivis_opengl/piedraw_priv.h"
#include "lib/ivis_opengl/piestate.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace
{
// Identifies one volume of a shape by everything that changes its positions. A caster that moves
// without a change to these values reuses its volume, because the model-view matrix is applied
// later.
struct VolumeKey
{
	int pieFlag;
	int pieFlagData;
	glm::vec4 light;
	bool operator<(const VolumeKey &o) const
	{
		if (pieFlag != o.pieFlag)
			return pieFlag < o.pieFlag;
		if (pieFlagData != o.pieFlagData)
			return pieFlagData < o.pieFlagData;
		// Compares the bytes and not the numbers, which gives a strict order for any light, even
		// one holding NaN. The order itself means nothing; 0.0 and -0.0 merely get separate
		// entries.
		return std::memcmp(&light, &o.light, sizeof(light)) < 0;
	}
};

struct CachedVolume
{
	// Number of the last pass that asked for this volume; pie_DrawShadowVolumes evicts by it.
	uint64_t lastUsed = 0;
	std::vector<glm::vec3> positions;
};

// The volumes of the casters drawn in the last pass, and the view-space vertices of the pass being drawn.
struct ShadowVolumeCache
{
	uint64_t currentFrame = 0;
	std::unordered_map<const iIMDShape *, std::map<VolumeKey, CachedVolume>> volumes;
	std::vector<glm::vec3> frameVertices;
};

// Holds the shape pointers until the pass that draws them, so a queued shape must stay alive until
// then or until the queue is cleared.
std::vector<ShadowVolumeRequest> requests;
ShadowVolumeCache cache;
// Scratch lists shared by every findSilhouette call. Each call overwrites the silhouette, so
// volumeFor turns it into positions before it returns.
std::vector<ShadowEdge> facingEdges, reversedEdges, silhouette;

// Packs the direction into the key: from 2 to 5 gives 2 * 2^32 + 5, while from 5 to 2 gives 5 *
// 2^32 + 2. The cast through uint32_t stops a negative index from spreading its sign into the
// upper half.
ShadowEdge edge(int32_t from, int32_t to)
{
	return ShadowEdge{from, to, (uint64_t(uint32_t(from)) << 32) + uint32_t(to)};
}

// Moves a model point the way the draw flags ask. With PIE_DRAW_LIFT and data 10, a height of 30
// becomes 20 and a height of 5 stops at 0. With PIE_DRAW_SCALE_Y and data 128, a height of 40
// becomes 20, while points at or below 0 stay put. Lift wins when both flags are set.
glm::vec3 adjusted(glm::vec3 p, int pieFlag, int pieFlagData)
{
	const float data = static_cast<float>(pieFlagData);
	if (pieFlag & PIE_DRAW_LIFT)
		p.y = std::max(0.f, p.y - data);
	else if ((pieFlag & PIE_DRAW_SCALE_Y) && p.y > 0.f)
		p.y = p.y * data / 256.f;
	return p;
}

// Collects the directed edges of the triangles facing the light, then removes each edge that also
// occurs in the opposite direction. For facing triangles 0-1-2 and 2-1-3, the shared edge appears
// as 1 to 2 and as 2 to 1 and drops out, leaving 0-1, 2-0, 1-3 and 3-2. This needs consistent
// winding and shared point indices, since edges are matched by index and not by position.
void findSilhouette(const iIMDShape &shape, int pieFlag, int pieFlagData, const glm::vec3 &light)
{
	const std::vector<glm::vec3> &points = shape.shadowPoints();
	facingEdges.clear();
	for (const iIMDPolygon &poly : shape.shadowPolys())
	{
		const glm::vec3 p0 = adjusted(points[poly.pindex[0]], pieFlag, pieFlagData);
		const glm::vec3 p1 = adjusted(points[poly.pindex[1]], pieFlag, pieFlagData);
		const glm::vec3 p2 = adjusted(points[poly.pindex[2]], pieFlag, pieFlagData);
		// The cross product takes p2 before p1, so swapping the operands would select the
		// triangles facing away. A triangle without area yields 0 and is left out.
		if (glm::dot(glm::cross(p2 - p0, p1 - p0), light) > 0.f)
		{
			const int32_t i0 = int32_t(poly.pindex[0]), i1 = int32_t(poly.pindex[1]), i2 = int32_t(poly.pindex[2]);
			facingEdges.push_back(edge(i0, i1));
			facingEdges.push_back(edge(i1, i2));
			facingEdges.push_back(edge(i2, i0));
		}
	}
	reversedEdges.clear();
	for (const ShadowEdge &e : facingEdges)
		reversedEdges.push_back(edge(e.to, e.from));
	auto byKey = [](const ShadowEdge &a, const ShadowEdge &b) { return a.key < b.key; };
	// std::set_difference needs both lists sorted by the same comparison it is given.
	std::sort(facingEdges.begin(), facingEdges.end(), byKey);
	std::sort(reversedEdges.begin(), reversedEdges.end(), byKey);
	silhouette.clear();
	std::set_difference(facingEdges.begin(), facingEdges.end(), reversedEdges.begin(), reversedEdges.end(),
	                    std::back_inserter(silhouette), byKey);
}

// Returns the volume in model space, building it on the first request for its key. The reference
// outlives later insertions, as map nodes do not move, but not the eviction at the end of the
// pass.
const std::vector<glm::vec3> &volumeFor(const ShadowVolumeRequest &request)
{
	std::map<VolumeKey, CachedVolume> &forShape = cache.volumes[request.shape];
	const VolumeKey key{request.pieFlag, request.pieFlagData, request.light};
	auto found = forShape.find(key);
	if (found != forShape.end())
	{
		found->second.lastUsed = cache.currentFrame;
		return found->second.positions;
	}
	const iIMDShape &shape = *request.shape;
	const glm::vec3 light(request.light);
	const std::vector<ShadowEdge> *edges = &silhouette;
	if ((request.pieFlag & PIE_DRAW_FIXED_SHADOW) && shape.shadowEdgeCount() != 0)
	{
		// Reuses the edges found for an earlier light or flag data; only the extrusion below
		// follows the current light.
		edges = &shape.shadowEdgeCache;
	}
	else
	{
		findSilhouette(shape, request.pieFlag, request.pieFlagData, light);
		if ((request.pieFlag & PIE_DRAW_FIXED_SHADOW) && !silhouette.empty())
		{
			// The silhouette of a fixed caster is kept with the level for its life.
			const_cast<iIMDShape &>(shape).shadowEdgeCache = silhouette;
		}
	}
	CachedVolume volume{cache.currentFrame, {}};
	const std::vector<glm::vec3> &points = shape.shadowPoints();
	volume.positions.reserve(edges->size() * 6);
	for (const ShadowEdge &e : *edges)
	{
		const glm::vec3 a = adjusted(points[size_t(e.from)], request.pieFlag, request.pieFlagData);
		const glm::vec3 b = adjusted(points[size_t(e.to)], request.pieFlag, request.pieFlagData);
		// Two triangles form the wall between the edge and its copy shifted by the light vector,
		// so the vector's length is the depth of the volume. Four edges give 24 positions.
		for (const glm::vec3 &p : {b, b + light, a + light, a + light, a, b})
			volume.positions.push_back(p);
	}
	return forShape.emplace(key, std::move(volume)).first->second.positions;
}

void drawVolumes(const glm::mat4 &projection)
{
	auto &pipeline = pie_pipelines::ShadowVolume::instance();
	pipeline.promote();
	if (!pipeline.usable())
		return; // the renderer has reported the failed build
	pipeline.use(true);
	gfx_api::context &ctx = gfx_api::context::get();
	gfx_api::constant_buffer_type<SHADER_GENERIC_COLOR> block{};
	block.transform_matrix = projection;
	pipeline.set_constants(block);
	const std::vector<glm::vec3> &vertices = cache.frameVertices;
	ctx.bind_streamed_vertex_buffers(vertices.data(), vertices.size() * sizeof(glm::vec3));
	// At most 8192 triangles per draw call.
	constexpr size_t chunk = 24576;
	// The chunk is a multiple of three, so no triangle is split: 30000 vertices are drawn as 24576
	// and then 5424.
	for (size_t first = 0; first < vertices.size(); first += chunk)
		pipeline.draw(first, std::min(chunk, vertices.size() - first));
	ctx.disable_all_vertex_buffers();
}

void darkenInsideVolumes()
{
	if (!pie_internal::rectBuffer)
		return;
	pie_FillStencilledRect(0, 0, pie_GetRenderWidth(), pie_GetRenderHeight(), pal_RGBA(0, 0, 0, 128));
}
} // namespace

void pie_QueueShadowVolume(const ShadowVolumeRequest &request)
{
	requests.push_back(request);
}

// Turns the queued requests into one vertex list, draws it, darkens the screen through the stencil
// and empties the queue. The volumes must be drawn before the darkening, which relies on their
// stencil counts.
void pie_DrawShadowVolumes(uint64_t frameNumber, const glm::mat4 &projection)
{
	// Has to precede volumeFor, which stamps volumes with this number.
	cache.currentFrame = frameNumber;
	for (const ShadowVolumeRequest &request : requests)
	{
		// Moving the vertices to view space here lets casters with different matrices share one
		// buffer and one projection.
		for (const glm::vec3 &p : volumeFor(request))
			cache.frameVertices.push_back(glm::vec3(request.modelViewMatrix * glm::vec4(p, 1.f)));
	}
	if (!cache.frameVertices.empty())
	{
		drawVolumes(projection);
	}
	cache.frameVertices.clear();
	darkenInsideVolumes();
	requests.clear();
	for (auto shape = cache.volumes.begin(); shape != cache.volumes.end();)
	{
		// Drops volumes this pass did not use, so a changing light or height does not pile up
		// entries. Passes given the same frame number keep each other's volumes.
		std::erase_if(shape->second, [](const auto &entry) { return entry.second.lastUsed != cache.currentFrame; });
		shape = shape->second.empty() ? cache.volumes.erase(shape) : std::next(shape);
	}
}

// Forgets requests not yet drawn. Cached volumes are left to the eviction in
// pie_DrawShadowVolumes.
void pie_ClearShadowVolumes()
{
	requests.clear();
}
