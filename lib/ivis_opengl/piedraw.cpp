// The model draw queue: world draws are queued per frame and drawn in fixed passes, instanced where the
// renderer allows (one draw call per level and flag set), one draw each otherwise.
#include "lib/framework/debug.h"
#include "lib/framework/memory_pool.h"
#include "lib/framework/pool_allocator.h"
#include "lib/ivis_opengl/piedraw_priv.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/piestate.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Tested as a mask, so either flag is enough. It decides both which models queue a shadow volume
// and which ranges the instanced depth pass keeps.
constexpr int shadowFlags = PIE_DRAW_CASTS_SHADOW | PIE_DRAW_FIXED_SHADOW;

// The per-frame containers draw their blocks from the renderer's own pool, so that a frame's queueing does not
// go through the general heap.
template <typename T> using PoolVector = std::vector<T, PoolAllocator<T>>;
using RecordList = PoolVector<MeshDrawRecord>;
template <typename Value>
using PoolHashMap = std::unordered_map<MeshKey, Value, MeshKeyHash, std::equal_to<MeshKey>,
                                       PoolAllocator<std::pair<const MeshKey, Value>>>;

// Keys in order of their first draw of the frame; clearing keeps every list's storage.
class OrderedMeshMap
{
public:
	// Keeps a copy of the record allocator so that lists created later also take their storage
	// from the pool.
	explicit OrderedMeshMap(MemoryPool &pool)
	    : entries(PoolAllocator<std::pair<MeshKey, RecordList>>(pool)),
	      index(PoolAllocator<std::pair<const MeshKey, size_t>>(pool)), recordAllocator(pool)
	{
	}

	// Finds or creates the list for a key. The first used entries are live; those behind them are
	// empty lists left from earlier frames. If a frame used keys A and B, then after clear a new
	// key C takes slot 0 and inherits the capacity of A's list. Use the returned reference at
	// once: adding another key can grow entries and move the lists.
	RecordList &operator[](const MeshKey &key)
	{
		auto found = index.find(key);
		if (found != index.end())
		{
			return entries[found->second].second;
		}
		// The slot number is recorded before used is advanced, so the index and the entry returned
		// below agree.
		index.emplace(key, used);
		if (used == entries.size())
		{
			entries.emplace_back(key, RecordList(recordAllocator));
		}
		else
		{
			entries[used].first = key;
		}
		return entries[used++].second;
	}
	// Only the live slots need emptying, as the rest were emptied by an earlier call. This has to
	// happen before used drops to 0, or their records would reappear when the slot is reused.
	void clear()
	{
		for (size_t i = 0; i < used; ++i)
		{
			entries[i].second.clear();
		}
		used = 0;
		index.clear();
	}
	// Visits the live slots in index order, that is, the order in which the keys first appeared
	// since clear. The hash map plays no part, so the order is the same for the same sequence of
	// draws.
	template <typename Visit> void forEach(Visit &&visit) const
	{
		for (size_t i = 0; i < used; ++i)
		{
			visit(entries[i].first, entries[i].second);
		}
	}

private:
	PoolVector<std::pair<MeshKey, RecordList>> entries;
	PoolHashMap<size_t> index;
	PoolAllocator<MeshDrawRecord> recordAllocator;
	size_t used = 0;
};

class InstancedMeshRenderer
{
public:
	// Blocks of 32 to 65536 bytes; the smallest class starts with 512 blocks, every class with at least 8.
	static constexpr MemoryPoolOptions memPoolOpts{32, 65536, 512, 8};

	// Containers receive their pool allocator here because they cannot be given one later without
	// being rebuilt.
	InstancedMeshRenderer()
	    : opaque(PoolAllocator<std::pair<const MeshKey, RecordList>>(memPool)),
	      opaqueKeysUsed(PoolAllocator<MeshKey>(memPool)), translucent(memPool), translucentNoDepth(memPool),
	      additive(memPool), opaqueList(PoolAllocator<MeshDrawRecord>(memPool)),
	      translucentList(PoolAllocator<MeshDrawRecord>(memPool)), recordAllocator(memPool)
	{
	}

	bool initialize();
	void reset();
	void clear();
	bool Draw3DShape(const iIMDShape *shape, int frame, PIELIGHT teamcolour, PIELIGHT colour, int pieFlag,
	                 int pieFlagData, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix, float stretch);
	bool FinalizeInstances();
	bool DrawAll(uint64_t frameNumber, const glm::mat4 &projection, const glm::mat4 &view, const glm::vec3 &cameraPos,
	             const ShadowCascadesInfo &cascades, int passMask, bool depthPass);
	// Stores a plain pointer without taking ownership. clear drops it again, so the lightmap has
	// to be set after the queue is cleared and before the draws that use it.
	void setLightmap(gfx_api::texture *texture, const glm::mat4 &matrix)
	{
		lightmap = texture;
		lightmapMatrix = matrix;
	}
	bool instanced() const { return useInstancedRendering; }

private:
	void Draw3DShapes_Instanced(uint64_t frameNumber, const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals,
	                            int passMask, bool depthPass);
	void Draw3DShapes_Old(uint64_t frameNumber, const gfx_api::Draw3DShapeGlobalUniforms &globals, int passMask);
	void drawRanges(size_t begin, size_t end, const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals,
	                bool depthPass, bool skipNonCasters);
	void drawList(const RecordList &list, const gfx_api::Draw3DShapeGlobalUniforms &globals);

	// Made first and released last: every container below takes its storage from it.
	MemoryPool memPool{memPoolOpts};
	// The keys and their lists survive clear, so a model drawn again next frame finds its storage
	// ready; only reset removes them. Most lists may be empty in a given frame, which is why the
	// used keys are tracked separately.
	PoolHashMap<RecordList> opaque;
	PoolVector<MeshKey> opaqueKeysUsed; // lists of the map that hold records this frame
	OrderedMeshMap translucent;
	OrderedMeshMap translucentNoDepth;
	OrderedMeshMap additive;
	RecordList opaqueList;
	RecordList translucentList;
	PoolAllocator<MeshDrawRecord> recordAllocator;
	// Records queued per group since the last clear. Their sum is the number of instances that
	// FinalizeInstances will produce.
	size_t opaqueCount = 0;
	size_t translucentCount = 0;
	size_t additiveCount = 0;

	std::vector<MeshInstanceData> instances;
	std::vector<MeshRange> ranges;
	// These ends index ranges, not instances. Opaque ranges run from 0 to opaqueEnd, then follow
	// translucent, translucent without depth writes, and additive up to the end of the vector.
	size_t opaqueEnd = 0;
	size_t translucentEnd = 0;
	size_t translucentNoDepthEnd = 0;
	std::vector<std::unique_ptr<gfx_api::buffer>> instanceBuffers;
	size_t currentBuffer = 0;

	bool useInstancedRendering = false;
	gfx_api::texture *lightmap = nullptr;
	glm::mat4 lightmapMatrix{0.f};
	ShaderOnce once;
};

InstancedMeshRenderer meshRenderer;

// Chooses between instanced and single draws. Falling back is not an error, so the result is true
// on each path. The flag is raised last, once the buffers exist, so an early return leaves
// instancing off.
bool InstancedMeshRenderer::initialize()
{
	reset();
	useInstancedRendering = false;
	if (!gfx_api::context::isInitialized())
	{
		return true;
	}
	gfx_api::context &ctx = gfx_api::context::get();
	if (!ctx.supportsInstancedRendering())
	{
		return true;
	}
	const int attribs = ctx.get_context_value(gfx_api::context::context_value::MAX_VERTEX_ATTRIBS);
	const int outputs = ctx.get_context_value(gfx_api::context::context_value::MAX_VERTEX_OUTPUT_COMPONENTS);
	// At least 12 attributes are needed, and below that at least 48 output components; one short
	// of either selects the fallback.
	if (attribs <= 11)
	{
		debug(LOG_INFO, "Disabling instanced rendering - Insufficient MAX_VERTEX_ATTRIBS (%i; need: %zu)", attribs,
		      size_t(12));
		return true;
	}
	if (outputs <= 47)
	{
		debug(LOG_INFO, "Disabling instanced rendering - Insufficient MAX_VERTEX_OUTPUT_COMPONENTS (%i; need: %zu)",
		      outputs, size_t(48));
		return true;
	}
	// One buffer more than the frames in flight, so that the upload of a new frame can go to a
	// buffer that those frames are not using.
	instanceBuffers.resize(ctx.maxFramesInFlight() + 1);
	for (size_t i = 0; i < instanceBuffers.size(); ++i)
	{
		const std::string name = "InstancedMeshRenderer::instanceDataBuffer[" + std::to_string(i) + "]";
		instanceBuffers[i].reset(ctx.create_buffer_object(
		    gfx_api::buffer::usage::vertex_buffer, gfx_api::context::buffer_storage_hint::refill_per_frame, name));
	}
	useInstancedRendering = true;
	return true;
}

// Empties the queue but keeps the storage of the lists. Ranges and instances are left alone; the
// next FinalizeInstances rebuilds them.
void InstancedMeshRenderer::clear()
{
	for (const MeshKey &key : opaqueKeysUsed)
	{
		// The lookup is not checked because a used key was inserted into the map when it was
		// recorded, and entries are only removed by reset, which calls this function first.
		opaque.find(key)->second.clear();
	}
	opaqueKeysUsed.clear();
	translucent.clear();
	translucentNoDepth.clear();
	additive.clear();
	opaqueList.clear();
	translucentList.clear();
	opaqueCount = translucentCount = additiveCount = 0;
	lightmap = nullptr;
	lightmapMatrix = glm::mat4(0.f);
}

void InstancedMeshRenderer::reset()
{
	// Must come before opaque.clear, since clear looks up each used key in that map.
	clear();
	opaque.clear();
	instances.clear();
	ranges.clear();
	instanceBuffers.clear();
}

// Turns one model level into a record and files it by blending group. Nothing is drawn here; the
// matrix is copied with the flag-dependent changes already applied, so the caller may reuse its
// own.
bool InstancedMeshRenderer::Draw3DShape(const iIMDShape *shape, int frame, PIELIGHT teamcolour, PIELIGHT colour,
                                        int pieFlag, int pieFlagData, const glm::mat4 &modelMatrix,
                                        const glm::mat4 &viewMatrix, float stretch)
{
	// A level without animation frames counts as having one, which keeps the modulo below from
	// dividing by zero. Frame numbers wrap: frame 7 of 4 becomes 3.
	const int frames = shape->numFrames ? shape->numFrames : 1;
	// Blended draws go unlit unless the ECM effect or the keep-lighting flag asks for the full
	// shader. Draws that are not blended use the full one.
	const bool plain = (pieFlag & blendedFlags) && !(pieFlag & (PIE_DRAW_ECM_EFFECT | PIE_DRAW_KEEP_LIGHTING));
	uint32_t shader = plain ? SHADER_NOLIGHT : SHADER_COMPONENT;
	if (useInstancedRendering)
	{
		// Relies on the order of SHADER_MODE: the instanced variant must directly follow its
		// single-draw shader in the enumeration.
		shader += 1;
	}
	// Records share an instanced draw only when shader, level and the complete flag set match.
	// pieFlagData is not part of the key; it is already worked into the matrix or goes into the
	// colour of the instance.
	const MeshKey key{static_cast<SHADER_MODE>(shader), shape, pieFlag};

	glm::mat4 matrix = modelMatrix;
	if (pieFlag & PIE_DRAW_SHIELD)
	{
		// Scaling the three axis columns and leaving the fourth enlarges the model by an eighth
		// about its own origin without moving it.
		matrix[0] *= 1.125f;
		matrix[1] *= 1.125f;
		matrix[2] *= 1.125f;
	}
	if (pieFlag & PIE_DRAW_SCALE_Y)
	{
		// Height in 256ths: a value of 128 halves the model along its own Y axis, and 256 leaves
		// it unchanged.
		matrix[1] *= static_cast<float>(pieFlagData) / 256.f;
	}
	if (pieFlag & PIE_DRAW_LIFT)
	{
		// At 256 the vertical shift is 0, and smaller values sink the model. With 128 and a top of
		// 40, v is -128 * 40 / 256 = -20. The shift is along the model's own axes, so any scaling
		// applied above affects it too.
		const float v = static_cast<float>((pieFlagData - 256) * shape->boundsMax.y) / 256.f;
		matrix[3] = matrix[3] + matrix[0] + v * matrix[1] + matrix[2];
	}
	const MeshDrawRecord record{matrix, shape, frame % frames, colour, teamcolour, pieFlag, pieFlagData, stretch};

	// Tested before the translucent flag, so a draw carrying both goes to the additive group.
	// Without instancing both groups share translucentList and keep their common queue order.
	if (pieFlag & (PIE_DRAW_ADDITIVE | PIE_DRAW_PREMULTIPLIED))
	{
		(useInstancedRendering ? additive[key] : translucentList).push_back(record);
		++additiveCount;
	}
	else if (pieFlag & PIE_DRAW_TRANSLUCENT)
	{
		if (useInstancedRendering)
			((pieFlag & PIE_DRAW_NO_DEPTH_WRITE) ? translucentNoDepth[key] : translucent[key]).push_back(record);
		else
			translucentList.push_back(record);
		++translucentCount;
	}
	else
	{
		// Shadow volumes belong to mode 0 only, the same mode for which pie_DrawAllMeshes switches
		// on the shadow pass. They are gathered while queueing because the view matrix is at hand
		// here and not kept in the record.
		if (pie_getShadows() && pie_getShadowMode() == 0 && (pieFlag & shadowFlags))
		{
			const glm::mat4 modelView = viewMatrix * modelMatrix;
			const glm::vec3 eye(modelView[3]);
			// Compares squared distances to avoid a root: 64000000 is 8000 squared, so models 8000
			// units or more from the eye queue no volume.
			if (glm::dot(eye, eye) < 64000000.f)
			{
				// Brings the light into model space. The fourth component 0 makes it a direction,
				// so the model's position has no influence.
				const glm::vec4 light = glm::inverse(modelView) * glm::vec4(pie_GetLightPosition(), 0.f);
				pie_QueueShadowVolume(ShadowVolumeRequest{modelView, shape, pieFlag, pieFlagData, light});
			}
		}
		if (useInstancedRendering)
		{
			// try_emplace leaves an existing list as it is and builds a pooled one only for a new
			// key. An empty list means the first record of this frame, so the key enters
			// opaqueKeysUsed exactly once.
			RecordList &list = opaque.try_emplace(key, recordAllocator).first->second;
			if (list.empty())
			{
				opaqueKeysUsed.push_back(key);
			}
			list.push_back(record);
		}
		else
		{
			opaqueList.push_back(record);
		}
		++opaqueCount;
	}
	return true;
}

// Packs a record into the layout of the instance buffer. The alpha is worked out first because the
// premultiplied colours depend on it.
MeshInstanceData instanceOf(const MeshDrawRecord &record)
{
	const uint8_t alpha = pie_DrawAlpha(record.colour, record.pieFlag, record.pieFlagData);
	PIELIGHT colour = record.colour;
	PIELIGHT teamcolour = record.teamcolour;
	if (record.pieFlag & PIE_DRAW_PREMULTIPLIED)
	{
		// Integer scaling that truncates: a red of 200 with alpha 128 gives 25600 / 255 = 100. The
		// team colour is scaled by its own alpha instead of the draw's.
		for (uint8_t *c : {&colour.r, &colour.g, &colour.b})
			*c = static_cast<uint8_t>(unsigned(*c) * alpha / 255);
		for (uint8_t *c : {&teamcolour.r, &teamcolour.g, &teamcolour.b})
			*c = static_cast<uint8_t>(unsigned(*c) * teamcolour.a / 255);
	}
	colour.a = alpha;
	// The four floats are stretch, an ECM switch, a switch that is 0 for premultiplied draws and 1
	// otherwise, and the animation frame.
	const glm::vec4 packed(record.stretch, (record.pieFlag & PIE_DRAW_ECM_EFFECT) ? 1.f : 0.f,
	                       (record.pieFlag & PIE_DRAW_PREMULTIPLIED) ? 0.f : 1.f, static_cast<float>(record.frame));
	return MeshInstanceData{record.modelMatrix, packed, colour, teamcolour, {0, 0}};
}

// Flattens the queued lists into one instance array, notes where each list lies and uploads the
// array. Call it after the last model of the frame is queued and before DrawAll: records added
// later would not be drawn. Without instancing there is nothing to prepare.
bool InstancedMeshRenderer::FinalizeInstances()
{
	if (!useInstancedRendering)
	{
		return true;
	}
	instances.clear();
	ranges.clear();
	const size_t total = opaqueCount + translucentCount + additiveCount;
	// With nothing queued the ranges stay empty, which makes the instanced draw return early, and
	// the buffer turn does not advance.
	if (total == 0)
	{
		return true;
	}
	if (instances.capacity() < total)
	{
		instances.reserve(total);
	}
	auto addRange = [&](const MeshKey &key, const RecordList &list)
	{
		if (list.empty())
			return;
		// Taken before the records are appended, so it is the position of the list's first
		// instance. Two lists of 3 and 2 records give ranges starting at 0 and 3.
		const size_t first = instances.size();
		for (const MeshDrawRecord &record : list)
			instances.push_back(instanceOf(record));
		ranges.push_back(MeshRange{key, list.size(), first});
	};
	// The groups are appended in the order of their end markers. With two opaque lists and one
	// translucent list, opaqueEnd is 2 and translucentEnd is 3; an empty group ends up with equal
	// begin and end.
	for (const MeshKey &key : opaqueKeysUsed)
	{
		addRange(key, opaque.find(key)->second);
	}
	opaqueEnd = ranges.size();
	translucent.forEach(addRange);
	translucentEnd = ranges.size();
	translucentNoDepth.forEach(addRange);
	translucentNoDepthEnd = ranges.size();
	additive.forEach(addRange);
	// Advance first, then upload: draws made until the next call read the buffer at currentBuffer.
	// With three buffers the turn goes 1, 2, 0.
	currentBuffer = (currentBuffer + 1) % instanceBuffers.size();
	instanceBuffers[currentBuffer]->upload(instances.size() * sizeof(MeshInstanceData), instances.data());
	return true;
}

// Gathers the frame's lighting, fog and matrices into one uniform block and runs the passes
// selected by passMask. It leaves the records queued, so it can run several times after one
// FinalizeInstances, for example for depth passes and then the colour pass.
bool InstancedMeshRenderer::DrawAll(uint64_t frameNumber, const glm::mat4 &projection, const glm::mat4 &view,
                                    const glm::vec3 &cameraPos, const ShadowCascadesInfo &cascades, int passMask,
                                    bool depthPass)
{
	once.clear();
	const PieRenderState fog = pie_CopyRenderState();
	const glm::vec4 fogColour = fog.fogEnabled ? pal_PIELIGHTtoVec4(fog.fogColour) : glm::vec4(0.f);
	// The light carries a fourth component of 0, which marks it as a direction in matrix products.
	const glm::vec4 lightPosition(pie_GetLightPosition(), 0.f);
	if (useInstancedRendering)
	{
		// Heap-allocated: the block carries the point-light tables and is too large for the stack.
		auto globals = std::make_unique<gfx_api::Draw3DShapeInstancedGlobalUniforms>();
		globals->ProjectionMatrix = projection;
		globals->ViewMatrix = view;
		globals->ModelUVLightmapMatrix = lightmapMatrix;
		for (int i = 0; i < 3; ++i)
			globals->ShadowMapMVPMatrix[i] = cascades.shadowMVPMatrix[i];
		globals->cameraPos = glm::vec4(cameraPos, 0.f);
		globals->sunPos = lightPosition;
		globals->sceneColour = pie_GetLighting(0);
		globals->ambient = pie_GetLighting(1);
		globals->diffuse = pie_GetLighting(2);
		globals->specular = pie_GetLighting(3);
		globals->fogColour = fogColour;
		// Three cascade ends, with the far plane as the fourth value.
		globals->ShadowMapCascadeSplits = glm::vec4(cascades.splitDistance[0], cascades.splitDistance[1],
		                                            cascades.splitDistance[2], pie_PerspectiveZFar());
		globals->ShadowMapSize = cascades.shadowMapSize;
		// The shader's fog range is crossed on purpose: its end takes the begin distance.
		globals->fogEnd = fog.fogBegin;
		globals->fogBegin = fog.fogEnd;
		globals->timeState = pie_GraphicsCycle();
		globals->fogEnabled = fog.fogEnabled ? 1 : 0;
		const auto drawable = gfx_api::context::get().getDrawableDimensions();
		globals->viewportWidth = static_cast<int>(drawable.first);
		globals->viewportHeight = static_cast<int>(drawable.second);
		pie_CopyPointLightFrameData(*globals);
		Draw3DShapes_Instanced(frameNumber, *globals, passMask, depthPass);
	}
	else
	{
		gfx_api::Draw3DShapeGlobalUniforms globals{};
		globals.ProjectionMatrix = projection;
		globals.ViewMatrix = view;
		// The fallback block has room for one shadow matrix, so it gets the first cascade only.
		globals.ShadowMapMVPMatrix = cascades.shadowMVPMatrix[0];
		globals.sunPos = lightPosition;
		globals.sceneColour = pie_GetLighting(0);
		globals.ambient = pie_GetLighting(1);
		globals.diffuse = pie_GetLighting(2);
		globals.specular = pie_GetLighting(3);
		globals.fogColour = fogColour;
		// Begin and end are crossed in the same way as in the instanced block.
		globals.fogEnd = fog.fogBegin;
		globals.fogBegin = fog.fogEnd;
		globals.timeState = pie_GraphicsCycle();
		globals.fogEnabled = fog.fogEnabled ? 1 : 0;
		Draw3DShapes_Old(frameNumber, globals, passMask);
	}
	return true;
}

// Draws ranges begin to end, one instanced call for each. All of them read the buffer filled last,
// at the byte offset of their first instance: a range starting at instance 3 begins at three times
// the record size.
void InstancedMeshRenderer::drawRanges(size_t begin, size_t end,
                                       const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals, bool depthPass,
                                       bool skipNonCasters)
{
	gfx_api::buffer *buffer = instanceBuffers[currentBuffer].get();
	for (size_t i = begin; i < end; ++i)
	{
		const MeshRange &range = ranges[i];
		if (skipNonCasters && !(range.key.pieFlag & shadowFlags))
		{
			continue;
		}
		drawInstanced3dShape(once, globals, range.key.shape, range.key.pieFlag, buffer,
		                     range.first * sizeof(MeshInstanceData), range.count, depthPass, lightmap);
	}
	if (end > begin)
	{
		gfx_api::context::get().unbind_index_buffer(*ranges[end - 1].key.shape->indexBuffer);
	}
}

void InstancedMeshRenderer::Draw3DShapes_Instanced(uint64_t frameNumber,
                                                   const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals,
                                                   int passMask, bool depthPass)
{
	// Leaving here also skips the shadow pass. Draw3DShape queues a volume only together with an
	// opaque record, so its volumes do not occur with an empty queue.
	if (ranges.empty())
	{
		return;
	}
	gfx_api::context &ctx = gfx_api::context::get();
	// Mask bits: 1 opaque, 8 shadow volumes, 2 translucent, 4 additive. The tests stand in drawing
	// order rather than numeric order: shadows come after the opaque models and before anything
	// blended.
	if (passMask & 1)
	{
		ctx.debugStringMarker("Remaining passes - opaque models");
		// depthPass is handed over twice: once for the draw itself and once as skipNonCasters, so
		// a depth pass leaves out models that carry neither shadow flag.
		drawRanges(0, opaqueEnd, globals, depthPass, depthPass);
	}
	if (passMask & 8)
	{
		ctx.debugStringMarker("Remaining passes - shadows");
		if (pie_getShadows())
			pie_DrawShadowVolumes(frameNumber, globals.ProjectionMatrix);
	}
	if (passMask & 2)
	{
		ctx.debugStringMarker("Remaining passes - translucent models");
		// Translucent models that write depth go before those that do not, each group in order of
		// first use.
		drawRanges(opaqueEnd, translucentEnd, globals, depthPass, false);
		ctx.debugStringMarker("Remaining passes - translucent (no depth write) models");
		drawRanges(translucentEnd, translucentNoDepthEnd, globals, depthPass, false);
	}
	if (passMask & 4)
	{
		ctx.debugStringMarker("Remaining passes - additive models");
		drawRanges(translucentNoDepthEnd, ranges.size(), globals, depthPass, false);
	}
	if (passMask != 0)
	{
		ctx.disable_all_vertex_buffers();
	}
	ctx.debugStringMarker("Remaining passes - done");
}

void InstancedMeshRenderer::drawList(const RecordList &list, const gfx_api::Draw3DShapeGlobalUniforms &globals)
{
	// Carries the state of one draw to the next. Both start blank for each list, so nothing is
	// assumed about what was bound before.
	templatedState previous, current;
	for (const MeshDrawRecord &record : list)
	{
		draw3dShapeNonInstanced(once, current, previous, globals, record.shape, record.frame, record.colour,
		                        record.stretch, record.teamcolour, record.pieFlag, record.pieFlagData,
		                        record.modelMatrix);
		previous = current;
	}
	gfx_api::context &ctx = gfx_api::context::get();
	ctx.disable_all_vertex_buffers();
	// Calling back on an empty list is undefined, and with no draws there is no index buffer to
	// unbind.
	if (!list.empty())
	{
		ctx.unbind_index_buffer(*list.back().shape->indexBuffer);
	}
}

void InstancedMeshRenderer::Draw3DShapes_Old(uint64_t frameNumber, const gfx_api::Draw3DShapeGlobalUniforms &globals,
                                             int passMask)
{
	gfx_api::context &ctx = gfx_api::context::get();
	if (passMask & 1)
	{
		// Grouping by shape puts draws of the same model next to each other. std::less gives a
		// valid order even for pointers into unrelated objects. Only the opaque list is sorted,
		// since blended results depend on draw order.
		std::sort(opaqueList.begin(), opaqueList.end(),
		          [](const MeshDrawRecord &a, const MeshDrawRecord &b) { return std::less<>()(a.shape, b.shape); });
		ctx.debugStringMarker("Remaining passes - opaque models");
		drawList(opaqueList, globals);
	}
	if (passMask & 8)
	{
		ctx.debugStringMarker("Remaining passes - shadows");
		if (pie_getShadows())
			pie_DrawShadowVolumes(frameNumber, globals.ProjectionMatrix);
	}
	if (passMask & 2)
	{
		ctx.debugStringMarker("Remaining passes - translucent models");
		// Additive draws are in this list too, so bit 4 needs no branch of its own here.
		drawList(translucentList, globals);
	}
	ctx.debugStringMarker("Remaining passes - done");
}
} // namespace

// Entry point for drawing a model. Unless singleLevel is set, starting at level 0 covers the whole
// chain of levels; starting further down draws just that one. The call is counted even for a null
// shape, and the result is true in each case.
bool pie_Draw3DShape(iIMDShape *shape, int frame, int team, PIELIGHT colour, int pieFlag, int pieFlagData,
                     const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix, float stretchDepth, bool singleLevel)
{
	pie_CountDraw3DShapeCall();
	ASSERT(frame >= 0, "Negative frame %d", frame);
	ASSERT(team >= 0, "Negative team %d", team);
	if (!shape)
	{
		return true;
	}
	// Looked up once on the level passed in and applied to the whole chain. It has to follow the
	// null check.
	const PIELIGHT teamcolour = shape->getTeamColourForModel(team);
	const bool wholeChain = !singleLevel && shape->level == 0;
	for (const iIMDShape *level = shape; level; level = wholeChain ? level->next.get() : nullptr)
	{
		// A level without GPU data (no renderer, or nothing to draw) is skipped.
		if (!level->indexBuffer || !level->vertexBuffer || level->polys.empty())
		{
			continue;
		}
		// Interface models are drawn at once and do not enter the queue, so they need neither
		// FinalizeInstances nor a pass. Colour, frame and stretch are not used for them.
		if (pieFlag & PIE_DRAW_INTERFACE)
			pie_DrawInterfaceModel(level, teamcolour, modelMatrix, viewMatrix);
		else
			meshRenderer.Draw3DShape(level, frame, teamcolour, colour, pieFlag, pieFlagData, modelMatrix, viewMatrix,
			                         stretchDepth);
	}
	return true;
}

// Start of a new frame's queue. It also drops the lightmap, so pie_SetModelLightmap has to come
// afterwards.
void pie_ClearMeshQueue()
{
	meshRenderer.clear();
}

void pie_SetModelLightmap(gfx_api::texture *lightmap, const glm::mat4 &modelUVLightmapMatrix)
{
	meshRenderer.setLightmap(lightmap, modelUVLightmapMatrix);
}

// Belongs between the last queued world model and the first pie_DrawAllMeshes of the frame.
bool pie_FinalizeMeshes()
{
	return meshRenderer.FinalizeInstances();
}

void pie_DrawAllMeshes(uint64_t frameNumber, const glm::mat4 &projection, const glm::mat4 &view,
                       const glm::vec3 &cameraPos, const ShadowCascadesInfo &cascades, bool depthPass)
{
	int passMask;
	// A depth pass draws the opaque group alone, or nothing when shadows are off. The colour pass
	// uses 15 = 1 + 2 + 4 + 8 in shadow mode 0 and 7 in the other modes, which leaves out the
	// shadow volumes.
	if (depthPass)
		passMask = pie_getShadows() ? 1 : 0;
	else
		passMask = pie_getShadowMode() == 0 ? 15 : 7;
	if (passMask != 0)
	{
		meshRenderer.DrawAll(frameNumber, projection, view, cameraPos, cascades, passMask, depthPass);
	}
}

// May be called again, for instance after the graphics context changes: initialize drops the old
// queue and buffers first and then tests the capabilities anew.
void pie_InitialiseMeshRenderer()
{
	meshRenderer.initialize();
}

// Frees the instance buffers here because meshRenderer is a global object that would otherwise
// hold them until the program ends.
void pie_ShutdownMeshRenderer()
{
	meshRenderer.reset();
	pie_ClearShadowVolumes();
	pie_FreeZeroedVertexBuffer();
}

void pie_ReleaseDrawState()
{
	pie_ShutdownMeshRenderer();
}

// Reports the choice made by the last initialisation. Shutting down does not reset it.
bool pie_MeshRendererInstanced()
{
	return meshRenderer.instanced();
}
