// Terrain sectors, tile vertices, the lightmap and the drawn-tile grid on the headless renderer.
#include "tests/framework/log_capture.h"
#include "tests/ivis_opengl/gfx_fixture.h"
#include "tests/src/map/map_fixture.h"

#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/piestate.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/scene/terrain_local.h"
#include "src/scene/terrainquality.h"
#include "src/scene/viewgrid.h"

#include <glm/gtc/matrix_transform.hpp>

#include <set>
#include <vector>
#include <utility>

namespace
{
class TerrainTest : public MapTest
{
protected:
	FakeFactory factory;
	void SetUp() override
	{
		MapTest::SetUp();
		gfx_api::context::shutdownContext();
		ASSERT_TRUE(gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_on,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_headless));
	}
	void TearDown() override
	{
		shutdownTerrain();
		// What a level start made on this renderer goes with it, as in the game's shutdown: the scene's triangle
		// left behind was drawn by the next window's renderer, whose game then showed black.
		releaseSceneGpuObjects();
		gfx_api::context::shutdownContext();
		MapTest::TearDown();
	}
	std::set<std::pair<int, int>> dirtySectors()
	{
		std::set<std::pair<int, int>> out;
		for (int x = 0; x < terrain.xSectors; ++x)
			for (int y = 0; y < terrain.ySectors; ++y)
				if (terrain.sector(x, y).dirty)
					out.insert({x, y});
		return out;
	}
};

TEST_F(TerrainTest, SectorsHoldFullVertexSquaresAndIndicesOnlyForTilesOnTheMap)
{
	ASSERT_TRUE(load(makeMap(20, 20)));
	ASSERT_TRUE(initTerrain());
	ASSERT_EQ(terrain.xSectors, 2);
	ASSERT_EQ(terrain.ySectors, 2);
	const int tiles[2][2] = {{15 * 15, 15 * 5}, {5 * 15, 5 * 5}};
	for (int x = 0; x < 2; ++x)
		for (int y = 0; y < 2; ++y)
		{
			EXPECT_EQ(terrain.sector(x, y).geometrySize, 512);
			EXPECT_EQ(terrain.sector(x, y).geometryIndexSize, 12 * tiles[x][y]);
			EXPECT_EQ(terrain.sector(x, y).terrainAndDecalSize, 12 * tiles[x][y]);
		}
	// No water tile: no water indices, but the water vertices exist.
	EXPECT_EQ(terrain.waterIndexVBO, nullptr);
	EXPECT_NE(terrain.waterVBO, nullptr);
}

TEST_F(TerrainTest, AChangedTileMarksOnlyTheSectorsHoldingItsCorner)
{
	ASSERT_TRUE(load(makeMap(64, 64)));
	ASSERT_TRUE(initTerrain());
	const struct
	{
		int x, y;
		std::set<std::pair<int, int>> marked;
	} cases[] = {{15, 30, {{1, 2}, {0, 2}, {1, 1}, {0, 1}}}, {16, 31, {{1, 2}}}, {0, 0, {{0, 0}}}};
	for (const auto &c : cases)
	{
		terrainMarkTileChanged(c.x, c.y);
		EXPECT_EQ(dirtySectors(), c.marked) << c.x << "," << c.y;
		// A frame with the camera over the map rebuilds the dirty sectors it draws.
		playerCamera.p = {32 * 128, 500, 32 * 128};
		updateSectorGeometry(pie_CurrentLightMap());
		EXPECT_TRUE(dirtySectors().empty());
	}
}

TEST_F(TerrainTest, TileTextureCoordinatesFollowMirrorAndRotationBits)
{
	VxMap::MapData data = makeMap(8, 8, 100);
	setTile(data, 3, 3, GRASS | (1 << TILE_ROTATION_SHIFT), 100);
	setTile(data, 4, 3, GRASS | TILE_MIRROR_X, 100);
	ASSERT_TRUE(load(data));
	DecalVertex v[12];
	// Triangles (C, BL, TL), (C, BR, BL), (C, TR, BR), (C, TL, TR): TL is v[2], BL v[1], BR v[4], TR v[7].
	terrainTileVertices(3, 3, v);
	EXPECT_EQ(v[2].uv, glm::vec2(0.f, 1.f));
	EXPECT_EQ(v[7].uv, glm::vec2(0.f, 0.f));
	EXPECT_EQ(v[4].uv, glm::vec2(1.f, 0.f));
	EXPECT_EQ(v[1].uv, glm::vec2(1.f, 1.f));
	EXPECT_EQ(v[0].uv, glm::vec2(0.5f, 0.5f));
	terrainTileVertices(4, 3, v);
	EXPECT_EQ(v[2].uv, glm::vec2(1.f, 0.f));
	// Corners weigh their own ground slot fully, the centre none; a flat tile has upward normals.
	EXPECT_EQ(v[2].groundWeights[0], 255);
	EXPECT_EQ(v[1].groundWeights[1], 255);
	EXPECT_EQ(v[0].groundWeights[0] + v[0].groundWeights[1] + v[0].groundWeights[2] + v[0].groundWeights[3], 0);
	EXPECT_NEAR(v[0].normal.y, 1.f, 1e-5f);
	// The outer ring of corners lies at 0, the centre of an edge tile averages it in.
	EXPECT_EQ(terrainCornerHeight(0, 2), 0);
	EXPECT_EQ(terrainCornerHeight(3, 3), 100);
	EXPECT_EQ(terrainCentreHeight(0, 1), 50);
}

// Shading follows the ground that is drawn: the bank of a pond slopes down to its bed in the qualities that draw the
// bed, and lies flat in Classic, which draws the bed at the water's surface.
TEST_F(TerrainTest, ShoreNormalsFollowTheDrawnHeights)
{
	const TerrainShaderQuality before = currentTerrainShaderQuality();
	ASSERT_TRUE(load(makeMap(8, 8, 100)));
	mapTile(4, 4)->height = 0;
	mapTile(4, 4)->waterLevel = 100;
	const struct
	{
		TerrainShaderQuality quality;
		bool tilted;
	} cases[] = {{CLASSIC, false}, {MEDIUM, true}, {HIGH_QUALITY, true}};
	int checked = 0;
	for (const auto &c : cases)
	{
		// Once the renderer chose its qualities, one without its texture pack cannot be switched to.
		if (!setTerrainShaderQuality(c.quality, true, false) || currentTerrainShaderQuality() != c.quality)
			continue;
		++checked;
		DecalVertex v[12];
		terrainTileVertices(5, 4, v); // v[2] is the tile's top-left corner (5, 4), beside the pond's corner (4, 4)
		EXPECT_EQ(v[2].normal.x < -0.05f, c.tilted) << int(c.quality) << ": " << v[2].normal.x;
		EXPECT_NEAR(glm::length(v[2].normal), 1.f, 1e-4f);
	}
	EXPECT_GT(checked, 0);
	setTerrainShaderQuality(before, true, false);
}

TEST_F(TerrainTest, LightmapIsAPowerOfTwoOfAtLeastTwoPerSide)
{
	const struct
	{
		uint32_t w, h;
		float lw, lh;
	} cases[] = {{64, 64, 64, 64}, {65, 40, 128, 64}, {1, 1, 2, 2}};
	for (const auto &c : cases)
	{
		ASSERT_TRUE(load(makeMap(c.w, c.h)));
		ASSERT_TRUE(initTerrain());
		const glm::mat4 &m = getTerrainLightmapMatrix();
		EXPECT_FLOAT_EQ(m[0][0], 1.f / (128.f * c.lw)) << c.w << "x" << c.h;
		EXPECT_FLOAT_EQ(m[2][1], -1.f / (128.f * c.lh)) << c.w << "x" << c.h;
		// Texel (x, y) is centred on grid corner (x, y).
		const glm::vec4 uv = m * glm::vec4(128.f, 0.f, -128.f, 1.f);
		EXPECT_FLOAT_EQ(uv.x, 1.5f / c.lw);
		EXPECT_FLOAT_EQ(uv.y, 1.5f / c.lh);
		shutdownTerrain();
	}
}

TEST_F(TerrainTest, MissingGroundTexturesFallBackWithALogLine)
{
	LogCapture log;
	ASSERT_TRUE(load(makeMap(8, 8)));
	// The fixture's tileset names ground pages that do not exist.
	EXPECT_EQ(terrainTextures.groundTexArr, nullptr);
	EXPECT_TRUE(log.contains("Failed to load terrain textures"));
	ASSERT_TRUE(initTerrain());
	playerCamera.p = {4 * 128, 500, 4 * 128};
	updateSectorGeometry(pie_CurrentLightMap());
	renderTerrainFrame(glm::mat4(1.f), glm::mat4(1.f), glm::vec3(0.f), glm::vec3(0.f, 1.f, 0.f), ShadowCascadesInfo{});
}

// The home base after an off-world mission is a map kept in memory: no map file is read, so the terrain's start must
// load the textures the last level's end released (else its ground is drawn black and every frame asserts for the
// water textures). Without a release in between, a start loads nothing again.
TEST_F(TerrainTest, ALevelStartedOnAMapKeptInMemoryLoadsTheReleasedTexturesAgain)
{
	ASSERT_TRUE(load(makeMap(8, 8)));
	{
		LogCapture log;
		ASSERT_TRUE(initTerrain());
		EXPECT_FALSE(log.contains("Failed to load terrain textures"));
	}
	shutdownTerrain();
	LogCapture log;
	ASSERT_TRUE(initTerrain());
	// The fixture's pages do not exist, so the attempt shows as the loader's log line.
	EXPECT_TRUE(log.contains("Failed to load terrain textures"));
}
// A level start applies the player's fog option: with fog switched off in the options it stays off, and with it on
// the level is drawn in fog.
TEST_F(TerrainTest, ALevelStartKeepsThePlayersFogOption)
{
	ASSERT_TRUE(load(makeMap(8, 8)));
	const bool before = pie_IsFogEnabled();
	for (const bool fog : {false, true})
	{
		pie_SetFogActive(false);
		pie_EnableFog(fog);
		ASSERT_TRUE(initSceneView());
		EXPECT_EQ(pie_IsFogEnabled(), fog);
		EXPECT_EQ(pie_IsFogActive(), fog);
		shutdownSceneView();
	}
	pie_SetFogActive(false);
	pie_EnableFog(before);
}

// A level start takes the map-zoom setting as the view distance without touching the near flag, which keeps what the
// last zoom gave it.
TEST_F(TerrainTest, ALevelStartSetsTheViewDistanceAndLeavesTheNearFlag)
{
	ASSERT_TRUE(load(makeMap(8, 8)));
	for (const float zoomedTo : {500.f, 2000.f})
	{
		setViewDistance(zoomedTo);
		ASSERT_TRUE(initSceneView());
		EXPECT_EQ(getViewDistance(), float(vex_getMapZoom()));
		EXPECT_EQ(cameraIsNear(), zoomedTo < 750.f);
		shutdownSceneView();
	}
}

// Index ranges join one draw while each follows the last in the index buffer and the joined range stays within
// both renderer limits; anything else draws what is batched and starts again.
TEST(TerrainRangeBatch, JoinsFollowingRangesWithinTheRendererLimits)
{
	struct RecordingPipeline
	{
		std::vector<std::pair<size_t, size_t>> draws; // byte offset, index count
		void draw_elements(size_t offset, size_t count) { draws.emplace_back(offset, count); }
	};
	struct Range
	{
		int start, end, count, offset;
	};
	struct Case
	{
		const char *what;
		std::vector<Range> ranges;
		std::vector<std::pair<size_t, size_t>> draws;
	};
	const Case cases[] = {
	    {"following ranges join", {{0, 256, 300, 0}, {256, 512, 300, 300}, {512, 768, 60, 600}}, {{0, 660}}},
	    {"a gap in the indices splits", {{0, 256, 300, 0}, {512, 768, 300, 400}}, {{0, 300}, {1600, 300}}},
	    {"the index limit splits", {{0, 256, 600, 0}, {256, 512, 500, 600}}, {{0, 600}, {2400, 500}}},
	    {"exactly at the index limit joins", {{0, 256, 600, 0}, {256, 512, 400, 600}}, {{0, 1000}}},
	    {"the vertex limit splits", {{0, 600, 10, 0}, {600, 1200, 10, 10}}, {{0, 10}, {40, 10}}},
	    {"an empty range draws nothing", {{0, 256, 0, 0}}, {}},
	};
	LogCapture log;
	const int savedVertices = terrain.GLmaxElementsVertices, savedIndices = terrain.GLmaxElementsIndices;
	terrain.GLmaxElementsVertices = 1000;
	terrain.GLmaxElementsIndices = 1000;
	for (const Case &c : cases)
	{
		RecordingPipeline pso;
		for (const Range &r : c.ranges)
			addDrawRangeElements(pso, r.start, r.end, r.count, r.offset);
		finishDrawRangeElements(pso);
		EXPECT_EQ(pso.draws, c.draws) << c.what;
		EXPECT_FALSE(dreOpen) << c.what;
	}
	EXPECT_FALSE(log.contains("too much"));
	{
		// A single range past a limit is reported and still drawn.
		debug_enable_switch("warning");
		RecordingPipeline pso;
		addDrawRangeElements(pso, 0, 2000, 1200, 0);
		finishDrawRangeElements(pso);
		EXPECT_EQ(pso.draws, (std::vector<std::pair<size_t, size_t>>{{0, 1200}}));
		EXPECT_TRUE(log.contains("A single call provided too much vertices"));
		EXPECT_TRUE(log.contains("A single call provided too much indices"));
	}
	terrain.GLmaxElementsVertices = savedVertices;
	terrain.GLmaxElementsIndices = savedIndices;
}
} // namespace
