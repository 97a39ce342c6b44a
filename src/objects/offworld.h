// Off-world: landing zones, where transporters set down and nobody may build, the points where transporters enter
// and leave the map, and units made straight into the off-world list.
#pragma once

#include <cstdint>

constexpr int MAX_NOGO_AREAS = 12; // one per player, and the last for units placed from limbo
constexpr int LIMBO_LANDING = MAX_NOGO_AREAS - 1;

// Inclusive tile corners; all zero is no zone.
struct LANDING_ZONE
{
	uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

LANDING_ZONE *getLandingZone(int i);
// The centre of the zone in world units.
uint16_t getLandingX(int iPlayer);
uint16_t getLandingY(int iPlayer);
void setPlayerNoGoArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t area);
void resetLandingZones();
// Whether the tile is in any landing zone.
bool withinLandingZone(uint32_t x, uint32_t y);
// Tile positions where the player's transporters come in and leave; kept inside the scroll limits.
void missionSetTransporterEntry(int iPlayer, int32_t x, int32_t y);
void missionSetTransporterExit(int iPlayer, int32_t x, int32_t y);
// The entry in tiles; left unchanged for a player out of range.
void missionGetTransporterEntry(int iPlayer, int32_t *pX, int32_t *pY);
// The exit in world units; left unchanged for a player out of range.
void missionGetTransporterExit(int iPlayer, int32_t *pX, int32_t *pY);
// When the current reinforcement interval started (game time, ms).
void setReinforceStartTime(uint32_t time);
uint32_t getReinforceStartTime();

struct DROID;
struct DROID_TEMPLATE;
// A unit made straight into the off-world list (at the off-map position), or null.
DROID *buildMissionDroid(const DROID_TEMPLATE *psTempl, int32_t x, int32_t y, unsigned player);
