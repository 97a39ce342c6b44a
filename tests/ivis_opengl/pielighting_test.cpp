// The light map's edge handling and the per-pixel point-light manager: frustum, merging, limits, cells.
#include "lib/ivis_opengl/pielighting.h"

#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
FrameLight light(int x, int y, uint32_t range, uint8_t red)
{
	FrameLight l;
	l.position = glm::ivec3(x, y, 0);
	l.range = range;
	l.colour = pal_RGBA(red, 0, 0, 255);
	return l;
}

// Maps world x, y in [-1000, 1000] to device coordinates, z to depth 0.5.
glm::mat4 viewProjection()
{
	glm::mat4 m(1.f / 1000.f);
	m[2][2] = 0.f;
	m[3] = glm::vec4(0.f, 0.f, 0.5f, 1.f);
	return m;
}

TEST(LightMap, EdgesAreAcceptedAndFurtherOutClamps)
{
	LogCapture log;
	LightMap map;
	map.reset(64, 64);
	map(0, 5) = 11;
	map(63, 63) = 22;
	map(63, 0) = 33;
	EXPECT_EQ(map(-1, 5), 11);
	EXPECT_EQ(map(64, 64), 22);
	EXPECT_TRUE(log.lines.empty());
	EXPECT_EQ(map(65, 0), 33);
	EXPECT_TRUE(log.contains("mapTile: x value is too big (65,0) in 64x64"));
}

// Before a map sizes it the light map has no tiles; the clamp would index before its first value, so every
// access reads a zero that a write does not keep.
TEST(LightMap, AnEmptyMapGivesZeroForEveryTile)
{
	LightMap map;
	map(3, 4) = 7;
	EXPECT_EQ(map(3, 4), 0);
	const LightMap &constant = map;
	EXPECT_EQ(constant(0, 0), 0);
	map.reset(0, 16);
	EXPECT_EQ(map(0, 2), 0);
}

TEST(PointLights, MergingLimitsAndCells)
{
	LightMap unused;
	const struct
	{
		const char *what;
		std::vector<FrameLight> lights;
		size_t accepted;
	} cases[] = {
	    {"range below 5", {light(0, 0, 4, 255)}, 0},
	    {"outside the view", {light(5000, 0, 100, 255)}, 0},
	    {"40 apart on one tile", {light(0, 0, 100, 255), light(40, 0, 100, 255)}, 2},
	    {"20 apart merge", {light(0, 0, 100, 255), light(20, 0, 200, 255)}, 1},
	};
	for (const auto &c : cases)
	{
		renderingNew::LightingManager manager;
		manager.ComputeFrameData(LightingData{c.lights}, unused, viewProjection());
		size_t count = 0;
		while (count < 128 && manager.frameData.PointLightsColorAndEnergy[count].w > 0.f)
			++count;
		EXPECT_EQ(count, c.accepted) << c.what;
	}

	// The smaller light first: the merged light takes the second's place and range.
	renderingNew::LightingManager manager;
	manager.ComputeFrameData(LightingData{{light(0, 0, 100, 102), light(20, 0, 200, 51)}}, unused, viewProjection());
	EXPECT_EQ(manager.frameData.PointLightsPosition[0], glm::vec4(20.f, 0.f, 0.f, 0.f));
	EXPECT_FLOAT_EQ(manager.frameData.PointLightsColorAndEnergy[0].x, 102.f / 255.f * 0.5f + 51.f / 255.f);
	EXPECT_FLOAT_EQ(manager.frameData.PointLightsColorAndEnergy[0].w, 200.f);
	// The larger light first keeps its place; the second adds half its colour.
	manager.ComputeFrameData(LightingData{{light(0, 0, 200, 102), light(20, 0, 100, 51)}}, unused, viewProjection());
	EXPECT_EQ(manager.frameData.PointLightsPosition[0], glm::vec4(0.f, 0.f, 0.f, 0.f));
	EXPECT_FLOAT_EQ(manager.frameData.PointLightsColorAndEnergy[0].x, 102.f / 255.f + 51.f / 255.f * 0.5f);

	// Seventeen lights on one tile key that do not merge: the seventeenth is dropped.
	LightingData crowded;
	for (int i = 0; i < 17; ++i)
		crowded.lights.push_back(light((i % 7) * 20, (i / 7) * 20, 10, 255));
	manager.ComputeFrameData(crowded, unused, viewProjection());
	EXPECT_EQ(manager.frameData.PointLightsColorAndEnergy[16].w, 0.f);
	EXPECT_GT(manager.frameData.PointLightsColorAndEnergy[15].w, 0.f);

	// No lights: empty cells on the full grid.
	manager.ComputeFrameData(LightingData{}, unused, viewProjection());
	EXPECT_EQ(manager.frameData.bucketDimensionUsed, 8u);
	for (const glm::ivec4 &cell : manager.frameData.bucketOffsetAndSize)
		EXPECT_EQ(cell, glm::ivec4(0));
	// One light in the middle of the view lands in the cells it touches, and only there.
	manager.ComputeFrameData(LightingData{{light(0, 0, 100, 255)}}, unused, viewProjection());
	int touched = 0;
	for (const glm::ivec4 &cell : manager.frameData.bucketOffsetAndSize)
		touched += cell.y;
	EXPECT_EQ(touched, 4);
}
} // namespace

namespace
{
// A crowd of lights that covers the whole view, as a zoomed-out camera over a battle sees: the cells name more
// references than the index table holds until the grid shrinks, and every cell still names only kept lights.
TEST(PointLights, ACrowdedViewShrinksTheGridAndNoCellNamesMoreThanItsLights)
{
	LightMap unused;
	LightingData crowd;
	for (int i = 0; i < 400; ++i)
		crowd.lights.push_back(light(-950 + (i % 20) * 100, -950 + (i / 20) * 100, 900, 255));
	renderingNew::LightingManager manager;
	manager.ComputeFrameData(crowd, unused, viewProjection());
	const size_t lights = manager.acceptedLights();
	ASSERT_EQ(lights, 128u);
	const PointLightFrameData &data = manager.frameData;
	EXPECT_LT(data.bucketDimensionUsed, 8u) << "the references overflowed the full grid";
	EXPECT_GE(data.bucketDimensionUsed, 4u);
	for (const glm::ivec4 &cell : data.bucketOffsetAndSize)
	{
		EXPECT_GE(cell.x, 0);
		EXPECT_LE(size_t(cell.y), lights);
		EXPECT_LE(cell.x + cell.y, 2048);
	}
	glm::ivec4 cells[64];
	std::copy(std::begin(data.bucketOffsetAndSize), std::end(data.bucketOffsetAndSize), cells);
	int dimension = int(data.bucketDimensionUsed);
	EXPECT_TRUE(pie_CheckPointLightCells(cells, data.PointLightsIndex, dimension, lights));

	// A damaged block never reaches a shader: a count past the table, a negative offset, a light beyond those
	// kept and a grid size out of range are each emptied or reset.
	LogCapture log;
	std::fill(std::begin(cells), std::end(cells), glm::ivec4(0));
	int32_t indices[2048] = {};
	indices[1] = 7;
	cells[0] = {2000, 100, 0, 0};
	cells[1] = {-4, 1, 0, 0};
	cells[2] = {0, 2, 0, 0}; // names light 7 of 5
	cells[3] = {0, 1, 0, 0}; // names light 0: sound
	dimension = 0;
	EXPECT_FALSE(pie_CheckPointLightCells(cells, indices, dimension, 5));
	EXPECT_EQ(dimension, 8);
	for (int k = 0; k < 3; ++k)
		EXPECT_EQ(cells[k], glm::ivec4(0)) << "cell " << k;
	EXPECT_EQ(cells[3], glm::ivec4(0, 1, 0, 0));
	EXPECT_TRUE(log.contains("Point-light cells that name lights beyond the 5 of this frame were emptied"));
}
} // namespace
