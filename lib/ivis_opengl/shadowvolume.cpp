// Stencil shadow volumes: the silhouette of each nearby caster is extruded away from the light, counted
// into the stencil buffer, and the inside is darkened by one half-transparent rectangle.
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
		return std::memcmp(&light, &o.light, sizeof(light)) < 0;
	}
};

struct CachedVolume
{
	uint64_t lastUsed = 0;
	std::vector<glm::vec3> positions;
};

std::vector<ShadowVolumeRequest> requests;
uint64_t currentFrame = 0;
std::unordered_map<const iIMDShape *, std::map<VolumeKey, CachedVolume>> volumes;
std::vector<glm::vec3> frameVertices;
std::vector<ShadowEdge> facingEdges, reversedEdges, silhouette;

ShadowEdge edge(int32_t from, int32_t to)
{
	return ShadowEdge{from, to, (uint64_t(uint32_t(from)) << 32) + uint32_t(to)};
}

glm::vec3 adjusted(glm::vec3 p, int pieFlag, int pieFlagData)
{
	const float data = static_cast<float>(pieFlagData);
	if (pieFlag & PIE_DRAW_LIFT)
		p.y = std::max(0.f, p.y - data);
	else if ((pieFlag & PIE_DRAW_SCALE_Y) && p.y > 0.f)
		p.y = p.y * data / 256.f;
	return p;
}

void findSilhouette(const iIMDShape &shape, int pieFlag, int pieFlagData, const glm::vec3 &light)
{
	const std::vector<glm::vec3> &points = shape.shadowPoints();
	facingEdges.clear();
	for (const iIMDPolygon &poly : shape.shadowPolys())
	{
		const glm::vec3 p0 = adjusted(points[poly.pindex[0]], pieFlag, pieFlagData);
		const glm::vec3 p1 = adjusted(points[poly.pindex[1]], pieFlag, pieFlagData);
		const glm::vec3 p2 = adjusted(points[poly.pindex[2]], pieFlag, pieFlagData);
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
	std::sort(facingEdges.begin(), facingEdges.end(), byKey);
	std::sort(reversedEdges.begin(), reversedEdges.end(), byKey);
	silhouette.clear();
	std::set_difference(facingEdges.begin(), facingEdges.end(), reversedEdges.begin(), reversedEdges.end(),
	                    std::back_inserter(silhouette), byKey);
}

const std::vector<glm::vec3> &volumeFor(const ShadowVolumeRequest &request)
{
	std::map<VolumeKey, CachedVolume> &forShape = volumes[request.shape];
	const VolumeKey key{request.pieFlag, request.pieFlagData, request.light};
	auto found = forShape.find(key);
	if (found != forShape.end())
	{
		found->second.lastUsed = currentFrame;
		return found->second.positions;
	}
	const iIMDShape &shape = *request.shape;
	const glm::vec3 light(request.light);
	const std::vector<ShadowEdge> *edges = &silhouette;
	if ((request.pieFlag & PIE_DRAW_FIXED_SHADOW) && !shape.shadowEdgeCache.empty())
	{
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
	CachedVolume volume{currentFrame, {}};
	const std::vector<glm::vec3> &points = shape.shadowPoints();
	volume.positions.reserve(edges->size() * 6);
	for (const ShadowEdge &e : *edges)
	{
		const glm::vec3 a = adjusted(points[size_t(e.from)], request.pieFlag, request.pieFlagData);
		const glm::vec3 b = adjusted(points[size_t(e.to)], request.pieFlag, request.pieFlagData);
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
	pipeline.use();
	gfx_api::context &ctx = gfx_api::context::get();
	gfx_api::constant_buffer_type<SHADER_GENERIC_COLOR> block{};
	block.transform_matrix = projection;
	pipeline.set_constants(block);
	constexpr size_t chunk = 24576;
	for (size_t first = 0; first < frameVertices.size(); first += chunk)
	{
		const size_t count = std::min(chunk, frameVertices.size() - first);
		ctx.bind_streamed_vertex_buffers(frameVertices.data() + first, count * sizeof(glm::vec3));
		pipeline.draw(0, count);
	}
	ctx.disable_all_vertex_buffers();
}

void darkenInsideVolumes()
{
	using namespace gfx_api;
	using Pipeline = pipeline_state_helper<
	    rasterizer_state<REND_MODE::blend_alpha, DEPTH_MODE::depth_notest_nowrite, 255, polygon_offset::offset_off,
	                     stencil_mode::stencil_draw_where_set, cull_mode::cull_off>,
	    primitive_type::triangle_chain, index_type::index16, std::tuple<constant_buffer_type<SHADER_RECT>>,
	    std::tuple<
	        vertex_buffer_description<4, vertex_attribute_input_rate::per_vertex,
	                                  vertex_attribute_description<0, vertex_attribute_type::bytes4_normalised, 0>>>,
	    std::tuple<>, SHADER_RECT>;
	if (!pie_internal::rectBuffer)
	{
		return;
	}
	constant_buffer_type<SHADER_RECT> block{};
	// The unit square stretched over the whole render target (origin top left, y down).
	block.transform_matrix = glm::mat4(glm::vec4(2.f, 0.f, 0.f, 0.f), glm::vec4(0.f, -2.f, 0.f, 0.f),
	                                   glm::vec4(0.f, 0.f, 1.f, 0.f), glm::vec4(-1.f, 1.f, 0.f, 1.f));
	block.colour = glm::vec4(0.f, 0.f, 0.f, 128.f / 255.f);
	auto &pipeline = Pipeline::instance();
	pipeline.promote();
	if (!pipeline.usable())
		return; // the renderer has reported the failed build
	pipeline.use();
	pipeline.set_constants(block);
	pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
	pipeline.draw(0, 4);
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
}
} // namespace

void pie_QueueShadowVolume(const ShadowVolumeRequest &request)
{
	requests.push_back(request);
}

void pie_DrawShadowVolumes(uint64_t frameNumber, const glm::mat4 &projection)
{
	currentFrame = frameNumber;
	for (const ShadowVolumeRequest &request : requests)
	{
		for (const glm::vec3 &p : volumeFor(request))
			frameVertices.push_back(glm::vec3(request.modelViewMatrix * glm::vec4(p, 1.f)));
	}
	if (!frameVertices.empty())
	{
		drawVolumes(projection);
	}
	frameVertices.clear();
	darkenInsideVolumes();
	requests.clear();
	for (auto shape = volumes.begin(); shape != volumes.end();)
	{
		std::erase_if(shape->second, [](const auto &entry) { return entry.second.lastUsed != currentFrame; });
		shape = shape->second.empty() ? volumes.erase(shape) : std::next(shape);
	}
}

void pie_ClearShadowVolumes()
{
	requests.clear();
}
