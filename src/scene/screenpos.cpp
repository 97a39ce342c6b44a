// Screen positions: a unit's projected position and radius, screen tests, and the tile under a screen point.
#include "src/scene/screenpos.h"

#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piestate.h"
#include "src/hci/worldmouse.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/objgeometry.h"
#include "src/scene/camera.h"
#include "src/scene/viewgrid.h"

#include <algorithm>
#include <climits>

#include <glm/matrix.hpp>

// Converts between world and screen positions in both directions. Units are projected as a point
// raised by their pick radius, and the same radius, scaled by depth, gives their size on screen.
// Going back, a screen point is first looked for among the projected tile corners, or else
// followed as a line of sight down to the ground. The results depend on this frame's camera, tile
// corners and matrices, so those must be current before a call.
int32_t unitPickRadius(const DROID *psDroid)
{
	const BODY_STATS *body = psDroid->getBodyStats();
	if (body && body->pIMD && body->pIMD->displayModel())
		return std::max(22, body->pIMD->displayModel()->sphereRadius);
	return 22;
}

void updateUnitScreenPosition(DROID *psDroid, const glm::mat4 &perspectiveViewModelMatrix)
{
	const int32_t r = unitPickRadius(psDroid);
	glm::ivec2 screen;
	const int32_t w = pie_ProjectPoint(glm::ivec3(0, r, 0), perspectiveViewModelMatrix, screen);
	const float s = float(w) * 0.1f;
	// Drag selection happens here because the unit's position for this frame has just been
	// projected. Outside multiplayer, transporters are left out of the box.
	if (dragBox.status == DRAG_RELEASED && psDroid->player == selectedPlayer &&
	    (!psDroid->isTransporter() || bMultiPlayer))
	{
		const Vector2i box[4] = {{dragBox.x1, dragBox.y1}, {dragBox.x2, dragBox.y1}, {dragBox.x2, dragBox.y2},
		                         {dragBox.x1, dragBox.y2}};
		if (pointInQuadrilateral({screen.x, screen.y}, box))
			selectClickedDroid(psDroid, true);
	}
	psDroid->sDisplay.screenX = screen.x;
	psDroid->sDisplay.screenY = screen.y;
	// A larger depth shrinks the radius: r = 22 with w = 100 gives s = 10 and 2.2 times the view
	// scale, cut to a whole number. Zero or negative depth gives 1 and avoids the division.
	psDroid->sDisplay.screenR = s > 0.f ? int32_t(float(r) / s * float(pie_ViewScale())) : 1;
}

void findTileUnderScreenPoint(const Vector2i &point, Vector2i &world, int32_t &tileX, int32_t &tileY)
{
	// The smallest depth wins where projected tiles overlap. If no tile contains the point, world
	// is (0, 0) and tileX and tileY keep the caller's values.
	int32_t best = INT_MAX;
	world = {0, 0};
	const int32_t camX = playerCamera.p.x, camY = playerCamera.p.z;
	for (int i = 0; i < VIEW_GRID_SIZE - 1; ++i)
	{
		for (int j = 0; j < VIEW_GRID_SIZE - 1; ++j)
		{
			const TileCornerProjection &c = tileCornerProjections[i][j];
			if (c.depth > best)
				continue;
			const auto corner = [](const TileCornerProjection &p) { return Vector2i{p.x, p.y}; };
			const Vector2i quad[4] = {corner(tileCornerProjections[i][j]), corner(tileCornerProjections[i][j + 1]),
			                          corner(tileCornerProjections[i + 1][j + 1]),
			                          corner(tileCornerProjections[i + 1][j])};
			if (!pointInQuadrilateral(point, quad))
				continue;
			const Vector2i offset = quadrilateralCoordinates(point, quad);
			// Cell 32 is the camera's own tile, so j = 33 starts one tile further along x. The
			// inner max keeps the clamp's bounds in order on an empty map.
			world.x = std::clamp(camX - camX % TILE_UNITS + (j - 32) * TILE_UNITS + offset.x, 0,
			                     std::max(0, (mapWidth - 1) * TILE_UNITS));
			world.y = std::clamp(camY - camY % TILE_UNITS + (i - 32) * TILE_UNITS + offset.y, 0,
			                     std::max(0, (mapHeight - 1) * TILE_UNITS));
			tileX = world.x / TILE_UNITS;
			tileY = world.y / TILE_UNITS;
			best = c.depth;
		}
	}
}

bool groundUnderScreenPoint(const Vector2i &point, Vector2i &world)
{
	const int width = pie_GetRenderWidth(), height = pie_GetRenderHeight();
	// The sizes are divisors below, and an empty map would turn the clamp bounds around. On every
	// false return, world is left untouched.
	if (width <= 0 || height <= 0 || mapWidth <= 0 || mapHeight <= 0)
		return false;
	const glm::mat4 inverse = glm::inverse(drawnTileGridMatrix());
	// Maps pixels to the range -1 to 1 with y flipped: in a window 800 wide, x = 400 gives 0, and
	// y = 0 gives 1, the top.
	const float nx = 2.f * float(point.x) / float(width) - 1.f, ny = 1.f - 2.f * float(point.y) / float(height);
	const auto unproject = [&](float nz)
	{
		const glm::vec4 p = inverse * glm::vec4(nx, ny, nz, 1.f);
		return glm::vec3(p) / p.w;
	};
	const glm::vec3 nearPoint = unproject(-1.f), direction = unproject(1.f) - nearPoint;
	if (direction.y >= 0.f)
		return false; // level or upwards: the sky
	const int32_t camX = playerCamera.p.x, camY = playerCamera.p.z;
	// The ground's height is taken where the line of sight meets it, found again from the height found last.
	float ground = float(map_Height(std::clamp(camX, 0, (mapWidth - 1) * TILE_UNITS),
	                                std::clamp(camY, 0, (mapHeight - 1) * TILE_UNITS)));
	glm::vec3 hit(0.f);
	// Three rounds bring the height and the meeting point closer together on sloping ground. A
	// negative t means that the ground height lies above the start of the line.
	for (int i = 0; i < 3; ++i)
	{
		const float t = (ground - nearPoint.y) / direction.y;
		if (t < 0.f)
			return false;
		hit = nearPoint + t * direction;
		// The hit is relative to the camera, and its z runs against map y, hence the subtraction.
		// Clamping keeps the height lookup on the map.
		const int32_t x = std::clamp(camX + int32_t(hit.x), 0, (mapWidth - 1) * TILE_UNITS);
		const int32_t y = std::clamp(camY - int32_t(hit.z), 0, (mapHeight - 1) * TILE_UNITS);
		ground = float(map_Height(x, y));
	}
	world.x = std::clamp(camX + int32_t(hit.x), 0, (mapWidth - 1) * TILE_UNITS);
	world.y = std::clamp(camY - int32_t(hit.z), 0, (mapHeight - 1) * TILE_UNITS);
	return true;
}

bool pointOnScreen(int32_t x, int32_t y, int32_t height, const glm::mat4 &m, int32_t &depth)
{
	glm::ivec2 screen;
	// The depth is written even when the point turns out to be off screen.
	depth = pie_ProjectPoint(glm::ivec3(x, height, -y), m, screen);
	return screen.x >= 0 && screen.x < pie_GetRenderWidth() && screen.y >= 0 && screen.y < pie_GetRenderHeight();
}

bool unitOnScreen(const DROID *psDroid, const glm::mat4 &m, int margin)
{
	const int32_t R = unitPickRadius(psDroid);
	const int32_t h = psDroid->heightAboveMap;
	// Height widens the margin in whole steps of 20: at height 100 a margin of 10 becomes 50,
	// while at 30 it stays 10.
	if (h > 0)
		margin *= std::max(1, h / 20);
	glm::ivec2 screen;
	const int32_t w = pie_ProjectPoint(glm::ivec3(0, R, 0), m, screen);
	const float s = float(w) * 0.1f;
	const int32_t r = s > 0.f ? int32_t(float(R) / s * float(pie_ViewScale())) : 1;
	return screen.x + r > -margin && screen.x - r < pie_GetRenderWidth() + margin && screen.y + r > -margin &&
	       screen.y - r < pie_GetRenderHeight() + margin;
}
