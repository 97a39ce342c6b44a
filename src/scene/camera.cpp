// The player's camera.
#include "camera.h"
#include "cameraview.h"

#include "lib/framework/debug.h"
#include "src/map/mapgrid.h"
#include "src/objects/baseobject.h"
#include "src/scene/vexcam.h"

#include <algorithm>
#include <cmath>

// Holds the one camera view, which callers read or replace as a whole, along with the zoom
// distance. In the position, x and z are the place on the map and y is the height, so a map y goes
// into p.z. Camera heights are worked out from the terrain around a tile, and the sound listener's
// place and heading are derived from the same view.
CameraView playerCamera;
Vector2i cameraTile;

namespace
{
float viewDistance = 0.f;
bool nearCamera = false;
} // namespace

void getCameraState(CameraView &out)
{
	out = playerCamera;
}

void setCameraState(const CameraView &in)
{
	playerCamera = in;
}

void resetCameraDefaults()
{
	playerCamera.r.y = -45;
	playerCamera.p.y = 1500;
}

void setViewDistance(float distance)
{
	viewDistance = distance;
	nearCamera = distance < 750.f;
	debug(LOG_VX, "Setting zoom to %.0f", static_cast<double>(distance));
}

void setViewDistanceAtLevelStart(float distance)
{
	viewDistance = distance;
}

float getViewDistance()
{
	return viewDistance;
}

bool cameraIsNear()
{
	return nearCamera;
}

// Averages the higher of ground and water over the 9 by 9 tiles around the tile, counting only
// those on the map. The result is never below the tile's own ground, so a lone peak is not
// averaged away. Without a map, or with no tile in reach, it is 256.
int32_t cameraFollowHeight(int32_t tileX, int32_t tileY)
{
	if (!psMapTiles)
	{
		return 256;
	}
	int64_t sum = 0;
	int32_t count = 0;
	for (int32_t y = tileY - 4; y <= tileY + 4; ++y)
	{
		for (int32_t x = tileX - 4; x <= tileX + 4; ++x)
		{
			if (tileOnMap(x, y))
			{
				const TERRAIN_TILE &tile = psMapTiles[static_cast<size_t>(y) * mapWidth + x];
				sum += std::max(tile.height, tile.waterLevel);
				++count;
			}
		}
	}
	if (count == 0)
	{
		return 256;
	}
	const int32_t mean = static_cast<int32_t>(sum / count);
	return tileOnMap(tileX, tileY) ? std::max(mean, int32_t(mapTile(tileX, tileY)->height)) : mean;
}

int32_t cameraTargetHeight(int32_t tileX, int32_t tileY)
{
	const int32_t follow = cameraFollowHeight(tileX, tileY);
	// Rounds up to a multiple of 50 before adding 500: a follow height of 256 becomes 300 and
	// gives 800.
	return (follow + 49) / 50 * 50 + 500;
}

void setPlayerPos(int32_t x, int32_t y)
{
	ASSERT(x >= 0 && x < world_coord(mapWidth) && y >= 0 && y < world_coord(mapHeight), "Position off map");
	playerCamera.p.x = x;
	playerCamera.p.z = y;
	playerCamera.r.z = 0;
}

Vector2i getPlayerPos()
{
	return {playerCamera.p.x, playerCamera.p.z};
}

void centreViewOnTile(int32_t tileX, int32_t tileY)
{
	playerCamera.p.x = world_coord(tileX);
	playerCamera.p.z = world_coord(tileY);
	playerCamera.r.z = 0;
	const int32_t ground = cameraFollowHeight(cameraTile.x, cameraTile.y);
	if (playerCamera.p.y < ground)
	{
		playerCamera.p.y = ground + 450;
	}
	// Moving the view by hand ends the vexCam mode.
	if (vexCamIsActive())
	{
		setVexCamActive(false);
	}
}

// The listener's y runs opposite to the map's, so it is measured from the far edge; height goes
// last.
void audioListenerPosition(float *pX, float *pY, float *pZ)
{
	*pX = static_cast<float>(playerCamera.p.x);
	*pY = static_cast<float>(mapHeight * TILE_UNITS - playerCamera.p.z);
	*pZ = static_cast<float>(playerCamera.p.y);
}

// Turns 65536 to the turn into degrees and then radians: 16384 is 90 degrees, or about 1.571.
void audioListenerHeading(float *pHeading)
{
	*pHeading = static_cast<float>(playerCamera.r.y) / 182.04445f * static_cast<float>(M_PI) / 180.f;
}
