// The drawn-tile grid: which of the 64 x 64 tiles around the camera reach the screen this frame.
#include "src/scene/viewgrid.h"

#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/piestate.h"
#include "src/map/mapgrid.h"
#include "src/scene/camera.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Finds the tiles near the camera that reach the screen by projecting a lattice of tile corners
// and testing the four corners of each cell. buildDrawnTileGrid must run before the lookups,
// because it rewrites the corner array, the marks and the saved matrix that they read. The lookups
// subtract the camera position at the time of the call, so they match the marks only while the
// camera stays where it was during the build.
uint8_t drawnTileGrid[VIEW_GRID_SIZE][VIEW_GRID_SIZE];
TileCornerProjection tileCornerProjections[VIEW_GRID_SIZE][VIEW_GRID_SIZE];

namespace
{
glm::mat4 gridMatrix(1.f);

// Corners off the map count as height 0. Under water the surface counts, not the bed: height 10
// with water level 30 gives 30.
int32_t cornerHeight(int32_t x, int32_t y)
{
	if (!tileOnMap(x, y))
		return 0;
	const TERRAIN_TILE *tile = mapTile(x, y);
	return std::max(tile->height, tile->waterLevel);
}

bool onScreen(const TileCornerProjection &p, int width, int height)
{
	return p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height;
}
} // namespace

const glm::mat4 &drawnTileGridMatrix()
{
	return gridMatrix;
}

void buildDrawnTileGrid(const glm::mat4 &projectionBaseView)
{
	gridMatrix = projectionBaseView;
	const int32_t camX = playerCamera.p.x, camY = playerCamera.p.z;
	const int32_t tileX = camX / TILE_UNITS, tileY = camY / TILE_UNITS;
	// Moves the lattice back to the camera tile's corner. A camera 50 units into its tile on both
	// axes gives offsetX -50 and offsetY +50, as the projected depth axis runs opposite to map y.
	const int32_t offsetX = camX / TILE_UNITS * TILE_UNITS - camX, offsetY = camY - camY / TILE_UNITS * TILE_UNITS;
	LightMap &lightMap = pie_CurrentLightMap();
	const bool hasLightMap = lightMap.width() > 0;
	for (int r = 0; r < VIEW_GRID_SIZE; ++r)
	{
		for (int c = 0; c < VIEW_GRID_SIZE; ++c)
		{
			const int32_t x = tileX + c - 32, y = tileY + r - 32;
			if (hasLightMap && tileOnMap(x, y))
				lightMap(x, y) = int32_t(0xff000000u);
			const glm::ivec3 point(offsetX + TILE_UNITS * (c - 32), cornerHeight(x, y),
			                       offsetY - TILE_UNITS * (r - 32));
			glm::ivec2 screen;
			const int32_t depth = pie_ProjectPoint(point, projectionBaseView, screen);
			tileCornerProjections[r][c] = {screen.x, screen.y, depth};
		}
	}
	memset(drawnTileGrid, 0, sizeof(drawnTileGrid));
	const int width = pie_GetRenderWidth(), height = pie_GetRenderHeight();
	// A cell needs the corners to its right and below, so the last row and column only supply
	// corners and their marks stay 0.
	for (int r = 0; r < VIEW_GRID_SIZE - 1; ++r)
		for (int c = 0; c < VIEW_GRID_SIZE - 1; ++c)
			drawnTileGrid[r][c] = onScreen(tileCornerProjections[r][c], width, height) ||
			                      onScreen(tileCornerProjections[r][c + 1], width, height) ||
			                      onScreen(tileCornerProjections[r + 1][c], width, height) ||
			                      onScreen(tileCornerProjections[r + 1][c + 1], width, height);
}

uint8_t worldPosInViewGrid(int32_t x, int32_t y)
{
	const int32_t dx = x - playerCamera.p.x, dy = y - playerCamera.p.z;
	if (std::abs(dx) >= 4352 || std::abs(dy) >= 4352)
		return 0;
	// Rounds towards minus infinity, where plain division would round towards zero: dx -1 gives
	// column 31, not 32.
	const int32_t c = (dx >= 0 ? dx / TILE_UNITS : -((-dx + TILE_UNITS - 1) / TILE_UNITS)) + 32;
	const int32_t r = (dy >= 0 ? dy / TILE_UNITS : -((-dy + TILE_UNITS - 1) / TILE_UNITS)) + 32;
	if (c < 0 || r < 0 || c > 64 || r > 64)
		return 0;
	return drawnTileGrid[r][c];
}

bool tileInViewGrid(int32_t tileX, int32_t tileY)
{
	const int32_t c = tileX - playerCamera.p.x / TILE_UNITS + 32, r = tileY - playerCamera.p.z / TILE_UNITS + 32;
	return c >= 0 && r >= 0 && c < VIEW_GRID_SIZE && r < VIEW_GRID_SIZE && drawnTileGrid[r][c];
}
