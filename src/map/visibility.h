// What each player sees: objects and spotters register on the tiles they can see, per-tile counts give the
// seen-now and explored bits, and a per-tick pass turns them into each object's visibility level.
#pragma once

#include <cstdint>

enum STRUCTURE_TYPE : int32_t;

// A wall, a wall corner or a gate.
bool isWallKind(STRUCTURE_TYPE type);

struct BASE_OBJECT;
struct STRUCTURE;

// Registering the tiles an object sees. Called whenever its position or sight changes.
void visTilesUpdate(BASE_OBJECT *psObj);
// Withdraws the object's vision, radar and jamming contributions from its watched tiles.
void visRemoveVisibility(BASE_OBJECT *psObj);
// Forgets the registrations without touching tiles (the grid they refer to is gone).
void clearWatchedTiles(BASE_OBJECT *psObj);
// A tile array was put in place (a new map, or a map held aside coming back): no viewer's records are taken to be
// counted on its tiles until written again.
void visTileArrayInstalled();
// Tiles' explored bits were cleared outside the visibility code.
void visExploredCleared();
// Radius in world units of an object's sight: its ECM range when it has one, else its sensor range.
int32_t objSightRange(const BASE_OBJECT *psObj);

// Temporary viewers. Tile coordinates, radius in world units; expiryTime 0 never expires. Returns the
// spotter's id, 0 for a bad player.
uint32_t addSpotter(int x, int y, int player, int radius, bool isRadar, uint32_t expiryTime);
bool visRemoveSpotter(uint32_t id);
bool visSpotterExists(uint32_t id);
void visRemoveAllSpotters();
void visUpdateSpotters();

void revealAll(uint8_t player);
// Explores the tiles under and around a structure or feature for the player and its allies.
void visRevealFootprint(const BASE_OBJECT *psObj, unsigned player);
// Whether the viewer sees what the ally sees.
bool hasSharedVision(unsigned viewer, unsigned ally);
void visMarkSeenBy(BASE_OBJECT *psObj, unsigned player, uint8_t level);
void visMarkFullySeen(BASE_OBJECT *psObj, unsigned player);

// The reveal-everything debug mode (a debug key toggles it): the local display sees every object.
extern bool godMode;

// Whether unexplored tiles are shown dimly instead of black.
bool revealAllEnabled();
void setRevealStatus(bool on);
struct TERRAIN_TILE;
// Players owning a completed satellite uplink, one bit each.
uint32_t satelliteUplinkBits();
// Whether an ally of the selected player sees the tile now (always under god mode).
bool tileSeenBySelectedPlayer(const TERRAIN_TILE *tile);

// Per-tick change of visibility levels, from absolute game time.
extern int visLevelGain;
extern int visLevelLoss;
bool visInitLevelStep();
void visUpdateLevelStep();
// Once per game tick, after the level step and the object-grid reset.
void visibilityTick();
// How well the viewer sees the target: 0, 127 (a radar blip) or 255.
unsigned visibleObject(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, bool wallsBlock);
// visibleObject of one viewer at target after target, while the viewer stays as it is: what the answer reads of the
// viewer alone is worked out once, when made.
class SightFrom
{
public:
	explicit SightFrom(const BASE_OBJECT *psViewer);
	unsigned operator()(const BASE_OBJECT *psTarget, bool wallsBlock) const;

	// What the sighting of a target reads of the viewer.
	struct Viewer
	{
		bool vtol = false;
		bool radarDetector = false;
	};

private:
	const BASE_OBJECT *psViewer;
	bool plain = false; // on the map, of a playing player, a unit or a built structure that is no wall
	const BASE_OBJECT *psCounterBatteryTarget = nullptr;
	Viewer viewer;
};
// The wall nearest the target that stands on the viewer's line of sight, or null.
STRUCTURE *findBlockingWall(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget);
void processVisibilityLevel(BASE_OBJECT *psObj, bool &addedMessage);
