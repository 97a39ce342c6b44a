// The batched rectangle renderer: records are built when added, uploaded once per clear cycle into the next of
// a ring of instance buffers (so a frame still in flight never sees its data overwritten), drawn per group.
#include "lib/ivis_opengl/batchedrects.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/piestate.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>

namespace
{
// initialize compares these two limits with what the context reports; falling below either one
// selects one draw per rectangle.
constexpr uint64_t NEEDED_VERTEX_ATTRIBS = 12;
constexpr uint64_t NEEDED_VERTEX_OUTPUT_COMPONENTS = 44;

// Draws straight from the records kept in memory, so this path needs neither an upload nor an
// instance buffer. The corner buffer stays bound for the whole loop, and only the constants change
// between rectangles.
void drawRectGroupFallback(const std::vector<RectInstanceData> &group)
{
	if (group.empty())
		return;
	auto &pipeline = gfx_api::BoxFillPSO::instance();
	pipeline.use(true);
	const glm::mat4 screen = pie_ScreenOrthoMatrix();
	pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
	for (const RectInstanceData &rect : group)
	{
		gfx_api::constant_buffer_type<SHADER_RECT> block{};
		// The record's matrix places the unit rectangle in screen coordinates first; the screen
		// matrix then takes it to clip space.
		block.transform_matrix = screen * rect.transform;
		// Colour bytes become fractions, so 255 gives 1.0 and 51 gives 0.2.
		block.colour = glm::vec4(rect.colour.r, rect.colour.g, rect.colour.b, rect.colour.a) / 255.f;
		pipeline.set_constants(block);
		pipeline.draw(0, 4);
	}
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
}
} // namespace

BatchedMultiRectRenderer::~BatchedMultiRectRenderer() = default;

bool BatchedMultiRectRenderer::initialize()
{
	// Buffers made by an earlier call are dropped first, so this may be called again; the number
	// of groups survives.
	reset();
	gfx_api::context &ctx = gfx_api::context::get();
	if (!ctx.supportsInstancedRendering())
	{
		useInstancedRendering = false;
		return true;
	}
	const auto attribs =
	    static_cast<uint32_t>(ctx.get_context_value(gfx_api::context::context_value::MAX_VERTEX_ATTRIBS));
	const auto outputs =
	    static_cast<uint32_t>(ctx.get_context_value(gfx_api::context::context_value::MAX_VERTEX_OUTPUT_COMPONENTS));
	if (attribs < NEEDED_VERTEX_ATTRIBS)
	{
		debug(LOG_INFO, "Disabling instanced rendering - Insufficient MAX_VERTEX_ATTRIBS (%i; need: %zu)",
		      static_cast<int>(attribs), static_cast<size_t>(NEEDED_VERTEX_ATTRIBS));
		useInstancedRendering = false;
		return true;
	}
	if (outputs < NEEDED_VERTEX_OUTPUT_COMPONENTS)
	{
		debug(LOG_INFO, "Disabling instanced rendering - Insufficient MAX_VERTEX_OUTPUT_COMPONENTS (%i; need: %zu)",
		      static_cast<int>(outputs), static_cast<size_t>(NEEDED_VERTEX_OUTPUT_COMPONENTS));
		useInstancedRendering = false;
		return true;
	}
	// One buffer more than the frames in flight: with 2 frames the ring has 3 buffers, so the one
	// being filled is not one the GPU still reads, as long as there is one upload per frame.
	instanceDataBuffers.resize(ctx.maxFramesInFlight() + 1);
	for (size_t i = 0; i < instanceDataBuffers.size(); ++i)
	{
		instanceDataBuffers[i].reset(ctx.create_buffer_object(
		    gfx_api::buffer::usage::vertex_buffer, gfx_api::context::buffer_storage_hint::refill_per_frame,
		    "BatchedMultiRectRenderer::instanceDataBuffer[" + std::to_string(i) + "]"));
	}
	useInstancedRendering = true;
	return true;
}

// Call this while the groups are empty: totalAddedRects is not adjusted here, and the upload
// asserts that it equals the number of records.
void BatchedMultiRectRenderer::resizeRectGroups(uint64_t count)
{
	rectGroups.resize(count);
}

// The corners (10, 20) and (40, 60) become a move by (10, 20) and a scale of (30, 40), which sends
// the unit corner (1, 1) to (40, 60).
void BatchedMultiRectRenderer::addRecord(float x0, float y0, float x1, float y1, PIELIGHT colour, uint64_t group)
{
	RectInstanceData record{};
	record.transform = glm::translate(glm::mat4(1.f), glm::vec3(x0, y0, 0.f)) *
	                   glm::scale(glm::mat4(1.f), glm::vec3(x1 - x0, y1 - y0, 1.f));
	record.packedValues = glm::vec4(0.f);
	record.colour = colour;
	rectGroups[group].push_back(record);
	// This count is compared with the uploaded number at each instanced draw, so every record
	// pushed has to raise it.
	++totalAddedRects;
}

void BatchedMultiRectRenderer::addRect(PIERECT_DrawRequest request, uint64_t group)
{
	// Corners may come in either order. Without the swap, x0 = 40 and x1 = 10 would give a width
	// of -30 and a mirrored rectangle.
	if (request.x0 > request.x1)
		std::swap(request.x0, request.x1);
	if (request.y0 > request.y1)
		std::swap(request.y0, request.y1);
	addRecord(static_cast<float>(request.x0), static_cast<float>(request.y0), static_cast<float>(request.x1),
	          static_cast<float>(request.y1), request.colour, group);
}

void BatchedMultiRectRenderer::addRectF(PIERECT_DrawRequest_f request, uint64_t group)
{
	if (request.x0 > request.x1)
		std::swap(request.x0, request.x1);
	if (request.y0 > request.y1)
		std::swap(request.y0, request.y1);
	addRecord(request.x0, request.y0, request.x1, request.y1, request.colour, group);
}

// Joins the groups into one array in group order and notes where each begins. Groups of 2, 0 and 3
// records of 96 bytes give the ranges (0, 2), (192, 0) and (192, 3), with 5 instances in total.
UploadedRectsInfo BatchedMultiRectRenderer::uploadAllRectInstances()
{
	instancesData.clear();
	if (instancesData.capacity() < totalAddedRects)
	{
		std::vector<RectInstanceData> storage;
		// Reserving the whole count at once keeps the inserts below from growing the storage step
		// by step.
		storage.reserve(static_cast<size_t>(totalAddedRects));
		instancesData.swap(storage);
	}
	UploadedRectsInfo info;
	for (const auto &group : rectGroups)
	{
		// Taken before the insert, while the size of the array is still the position of the
		// group's first record.
		info.groupRanges.emplace_back(instancesData.size() * sizeof(RectInstanceData), group.size());
		instancesData.insert(instancesData.end(), group.begin(), group.end());
	}
	ASSERT(totalAddedRects == instancesData.size(), "totalAddedRects not up-to-date!");
	// An empty cycle leaves the ring where it is; totalInstances stays 0, which makes drawRects
	// stop early.
	if (instancesData.empty())
		return info;
	if (instanceDataBuffers.empty())
	{
		ASSERT(!instanceDataBuffers.empty(), "No buffers available - unexpectedly called before init");
		return {};
	}
	// The index moves before the upload, so the first one goes to buffer 1 when the ring has
	// several. The modulo also brings back into range an index that reset left over from a larger
	// ring.
	currentInstanceDataBuffer = (currentInstanceDataBuffer + 1) % instanceDataBuffers.size();
	gfx_api::buffer *buffer = instanceDataBuffers[currentInstanceDataBuffer].get();
	buffer->upload(instancesData.size() * sizeof(RectInstanceData), instancesData.data());
	info.instanceDataBuffer = buffer;
	info.totalInstances = instancesData.size();
	return info;
}

void BatchedMultiRectRenderer::drawRects(std::optional<uint64_t> group, glm::mat4 projection)
{
	if (rectGroups.empty())
		return;
	if (!useInstancedRendering)
	{
		if (group.has_value())
		{
			if (*group < rectGroups.size())
				drawRectGroupFallback(rectGroups[*group]);
		}
		else
		{
			for (const auto &g : rectGroups)
				drawRectGroupFallback(g);
		}
		return;
	}
	// The result is kept until clear, so drawing several groups one after another costs a single
	// upload.
	if (!uploadedInfo.has_value())
		uploadedInfo = uploadAllRectInstances();
	if (uploadedInfo->totalInstances == 0)
		return;
	// Records added since the upload are not in the buffer. With 5 uploaded and 1 added later, the
	// whole draw is skipped instead of showing an incomplete set.
	if (uploadedInfo->totalInstances != totalAddedRects)
	{
		ASSERT(uploadedInfo->totalInstances == totalAddedRects,
		       "Rects were added after instance data was uploaded - make sure to call clear() before adding rects "
		       "after draw!");
		return;
	}
	uint64_t offset = 0;
	uint64_t count = uploadedInfo->totalInstances;
	if (group.has_value())
	{
		// The group number must be below the number of groups at the time of the upload, since
		// groupRanges has one entry for each of them.
		const auto &range = uploadedInfo->groupRanges[*group];
		if (range.second == 0)
			return;
		offset = range.first;
		count = range.second;
	}
	gfx_api::context &ctx = gfx_api::context::get();
	auto &pipeline = gfx_api::DrawRectInstancedPSO::instance();
	pipeline.use(true);
	gfx_api::constant_buffer_type<SHADER_RECT_INSTANCED> block{projection};
	pipeline.set_constants(block);
	// The group is selected by the byte offset of the second buffer, so instance 0 of the draw is
	// the group's first record.
	ctx.bind_vertex_buffers(0, {{pie_internal::rectBuffer, 0}, {uploadedInfo->instanceDataBuffer, offset}});
	pipeline.draw_instanced(0, 4, count);
	ctx.unbind_vertex_buffers(0, {{pie_internal::rectBuffer, 0}, {uploadedInfo->instanceDataBuffer, 0}});
}

// Empties the groups but keeps them and their storage for the next cycle. Dropping uploadedInfo is
// what makes the next instanced draw upload again.
void BatchedMultiRectRenderer::clear()
{
	for (auto &group : rectGroups)
		group.clear();
	totalAddedRects = 0;
	uploadedInfo.reset();
	instancesData.clear();
}

void BatchedMultiRectRenderer::reset()
{
	// This has to drop uploadedInfo along with the records, because it holds a plain pointer to
	// one of the buffers deleted below.
	clear();
	const size_t groups = rectGroups.size();
	// Clearing and resizing the outer vector frees the storage of every group, which clear alone
	// would keep.
	rectGroups.clear();
	rectGroups.resize(groups);
	instanceDataBuffers.clear();
}
