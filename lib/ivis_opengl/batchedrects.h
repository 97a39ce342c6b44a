// Many small coloured rectangles per frame, sorted into numbered groups, each group drawn with one instanced
// draw (or one draw per rectangle where the backend cannot draw instanced).
#pragma once

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/pieblitfunc.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One rectangle as the instanced program reads it.
struct RectInstanceData
{
	glm::mat4 transform; // translate(left, top) * scale(width, height)
	glm::vec4 packedValues;
	PIELIGHT colour;
	uint8_t padding[12];
};
static_assert(sizeof(RectInstanceData) == 96);

struct UploadedRectsInfo
{
	gfx_api::buffer *instanceDataBuffer = nullptr; // not owned
	uint64_t totalInstances = 0;
	// Per group: byte offset of its first record, number of records.
	std::vector<std::pair<uint64_t, uint64_t>> groupRanges;
};

class BatchedMultiRectRenderer
{
public:
	~BatchedMultiRectRenderer();
	// Always true; chooses instanced or one-by-one drawing and makes the instance buffers.
	bool initialize();
	void resizeRectGroups(uint64_t count);
	// The group number must be below the number of groups.
	void addRect(PIERECT_DrawRequest request, uint64_t group);
	void addRectF(PIERECT_DrawRequest_f request, uint64_t group);
	// Uploads once per clear cycle, at the first draw; no group draws every group.
	void drawRects(std::optional<uint64_t> group, glm::mat4 projection);
	void clear();
	void reset();

	bool instanced() const { return useInstancedRendering; }
	uint64_t currentBuffer() const { return currentInstanceDataBuffer; }
	size_t bufferCount() const { return instanceDataBuffers.size(); }

private:
	UploadedRectsInfo uploadAllRectInstances();
	void addRecord(float x0, float y0, float x1, float y1, PIELIGHT colour, uint64_t group);

	bool useInstancedRendering = false;
	std::vector<std::vector<RectInstanceData>> rectGroups;
	uint64_t totalAddedRects = 0;
	std::vector<RectInstanceData> instancesData;
	std::vector<std::unique_ptr<gfx_api::buffer>> instanceDataBuffers;
	uint64_t currentInstanceDataBuffer = 0;
	std::optional<UploadedRectsInfo> uploadedInfo;
};
