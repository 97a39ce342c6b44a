// The light map's edge handling and the per-pixel point-light manager: frustum, merging, limits, cells.
#include "lib/ivis_opengl/pielighting.h"

#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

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
