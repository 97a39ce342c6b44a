// The radar's zoom: how many screen pixels a map tile takes on the radar.
#pragma once

#include <cstdint>

// The current zoom; the "radarZoom" setting until something sets it.
uint8_t radarZoomLevel();
// Clamped to 8 to 64.
void SetRadarZoom(uint8_t zoom);

// Whether the radar widget exists and the mouse is over it.
bool radarUnderPointer();
// Whether the pointer is dragging the camera across the radar.
bool radarBeingDragged();
