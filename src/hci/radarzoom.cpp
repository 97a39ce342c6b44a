// The radar's zoom: set by the player's keys and by a loaded game.
#include "src/hci/radarzoom.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/settings/vexmoorconfig.h"

#include <algorithm>
#include <optional>

namespace
{
// Keeps one override of the radar zoom: empty until SetRadarZoom() stores a clamped level, after
// which getRadarZoom() no longer reads the setting.
constexpr uint8_t MIN_RADAR_ZOOM = 8, MAX_RADAR_ZOOM = 64;
std::optional<uint8_t> radarZoomLevel;
} // namespace

uint8_t getRadarZoom()
{
	return radarZoomLevel ? *radarZoomLevel : uint8_t(vex_getRadarZoom());
}

void SetRadarZoom(uint8_t zoom)
{
	// A request of 4 is stored as 8 and one of 200 as 64.
	const uint8_t clamped = std::clamp(zoom, MIN_RADAR_ZOOM, MAX_RADAR_ZOOM);
	debug(LOG_VX, "Setting radar zoom to %u from %u", unsigned(clamped), unsigned(getRadarZoom()));
	radarZoomLevel = clamped;
	VX_NOT_BUILT_YET("resizeRadar");
}

bool isMouseOverRadar()
{
	VX_NOT_BUILT_YET("RadarWidget");
	return false;
}
