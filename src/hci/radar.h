// The radar (minimap) in the bottom-right corner: terrain, objects and the camera's view of the scrollable
// area, turning with the camera; clicks order the selection or move the camera. The light queries every
// caller needs (zoom, pointer over the radar) are in radarzoom.h.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "src/hci/radarzoom.h"

#include <array>
#include <cstdint>
#include <memory>

class WIDGET;
union PIELIGHT;

// The radar's colour for a player colour index (0-15); the lobby's map preview uses the same table.
PIELIGHT radarPlayerColour(unsigned colourIndex);

void radarInitVars();
bool InitRadar();
bool resizeRadar();
bool shutdownRadar();
// Attaches the radar widget to the interface screen behind every other widget.
bool intAddRadarWidget();
std::shared_ptr<WIDGET> getRadarWidget();
void drawRadar();
// The selected player's proximity blips over the radar, origin at its centre (strobing while unread).
void drawRadarBlips(int radarX, int radarY, float pixSizeH, float pixSizeV, const glm::mat4 &matrix);
// The corners of the camera's view outline, in radar pixels from the picture's top-left corner, kept on the
// picture (width x height pixels).
std::array<glm::ivec3, 4> radarViewInsideRadar(std::array<glm::ivec3, 4> corners, int width, int height);
// The map tile under a screen position on the radar (clamped into the scroll area).
void radarScreenToTile(int screenX, int screenY, int *tileX, int *tileY);

// The radar's picture as built now (for tests): RGBA texels, columns x rows of the scroll area.
struct RadarPictureView
{
	const uint8_t *texels = nullptr;
	unsigned columns = 0, rows = 0;
};
// Rebuilds the tiles and objects now and returns the picture.
RadarPictureView radarRebuildPicture();
// The radar's size in screen pixels and its centre.
struct RadarGeometry
{
	unsigned width = 0, height = 0;
	int centreX = 0, centreY = 0;
};
RadarGeometry radarGeometry();
