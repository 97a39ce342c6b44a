// Object visibility: how well each player sees each object this tick, and the per-tick update that moves every
// object's visibility levels towards it (units fade, buildings and features stay known once seen).
#include "map/visibility.h"
#include "objects/controlhooks.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxworkers.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "map/raycast.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "stats/stats.h"
#include "stats/statsqueries.h"
#include "structure/structuredef.h"
#include "structure/structurequeries.h"

#include <algorithm>
#include <iterator>
#include "objects/viewnotify.h"
#include "objects/gamesettings.h"
#include "objects/tickprofile.h"

bool godMode = false;

namespace
{
bool revealAllShown = true;
}

bool revealAllEnabled()
{
	return revealAllShown;
}

void setRevealStatus(bool on)
{
	debug(LOG_FOG, "avSetRevealStatus: Setting reveal to %s", on ? "ON" : "OFF");
	revealAllShown = on;
}

uint32_t satelliteUplinkBits()
{
	return getSatUplinkBits();
}

bool tileSeenBySelectedPlayer(const TERRAIN_TILE *tile)
{
	if (godMode)
		return true;
	if (selectedPlayer >= MAX_PLAYER_SLOTS || !tile)
		return false;
	return ((uint32_t(tile->sensorBits) | satelliteUplinkBits()) & alliancebits[selectedPlayer]) != 0;
}

int visLevelGain = 1;
int visLevelLoss = 0;

namespace
{
struct WallSearch
{
	bool enabled = false;
	int count = 0;
	Vector2i position;
};
WallSearch wallSearch; // filled for findBlockingWall only

struct LosData
{
	bool wallsBlock;
	Vector2i targetTile;
	int numWalls;
	Vector2i wall;
	bool wallFound;
};

bool isVtolDroid(const BASE_OBJECT *psObj)
{
	return psObj->type == OBJ_DROID && static_cast<const DROID *>(psObj)->isVtol();
}

bool posOffMap(const Vector3i &pos)
{
	return pos.x < 0 || pos.y < 0 || pos.x >= world_coord(mapWidth) || pos.y >= world_coord(mapHeight);
}

bool rayLOSCallback(Vector2i pos, void *data)
{
	auto *help = static_cast<LosData *>(data);
	if (pos.x < 0 || pos.x >= world_coord(mapWidth) || pos.y < 0 || pos.y >= world_coord(mapHeight))
	{
		ASSERT(pos.x >= 0 && pos.x < world_coord(mapWidth) && pos.y >= 0 && pos.y < world_coord(mapHeight),
		       "rayLOSCallback: coords off map");
		return true;
	}
	if (!help->wallsBlock || Vector2i{map_coord(pos.x), map_coord(pos.y)} == help->targetTile)
	{
		return true;
	}
	const TERRAIN_TILE *psTile = mapTile(map_coord(pos.x), map_coord(pos.y));
	if (psTile == nullptr || psTile->psObject == nullptr || psTile->psObject->type != OBJ_STRUCTURE)
	{
		return true;
	}
	const auto *psStruct = static_cast<const STRUCTURE *>(psTile->psObject);
	const STRUCTURE_STATS *psStats = psStruct->pStructureType;
	if (psStats == nullptr || !(isWallKind(psStats->type) || psStats->combinesWithWall))
	{
		return true;
	}
	const bool openGate = psStats->type == REF_GATE && psStruct->state == 1;
	if (psStats->height != 1 && !openGate)
	{
		help->wall = pos;
		help->wallFound = true;
		++help->numWalls;
	}
	return true;
}

bool hasCounterBatterySensor(const STRUCTURE *psStruct)
{
	return structHasCBSensor(psStruct) || structHasVtolCBSensor(psStruct);
}

bool structureStandsOn(const FEATURE *psFeature)
{
	const TERRAIN_TILE *psTile = mapTile(map_coord(psFeature->pos.x), map_coord(psFeature->pos.y));
	return psTile != nullptr && psTile->psObject != nullptr && psTile->psObject->type == OBJ_STRUCTURE;
}

// An artefact, or an oil resource nobody has built on, announces itself when first seen: a proximity message
// for the player, and a sound for the local one.
void featureFirstSeen(FEATURE *psFeature, unsigned player, bool &addedMessage)
{
	const FEATURE_TYPE kind = psFeature->psStats ? psFeature->psStats->subType : FEAT_COUNT;
	if (kind != FEAT_GEN_ARTE && (kind != FEAT_OIL_RESOURCE || structureStandsOn(psFeature)))
	{
		return;
	}
	if (MESSAGE *psMessage = control::addMessage(MSG_PROXIMITY, true, player))
	{
		psMessage->psObj = psFeature;
		debug(LOG_MESSAGE, "Added message for oil well or artefact, pViewData=%p",
		      static_cast<const void *>(psMessage->pViewData));
		addedMessage = true;
	}
	if (!bInTutorial && player == selectedPlayer)
	{
		audio_EnqueueTrackAt(kind == FEAT_GEN_ARTE ? ID_SOUND_ARTEFACT_FOUND : ID_SOUND_RESOURCE_HERE, psFeature->pos.x,
		                     psFeature->pos.y, psFeature->pos.z);
	}
}
} // namespace

bool visInitLevelStep()
{
	visLevelGain = 1;
	visLevelLoss = 0;
	return true;
}

void visUpdateLevelStep()
{
	const uint64_t now = gameTime, next = uint64_t(gameTime) + deltaGameTime;
	visLevelGain = int(next * 510 / 1000 - now * 510 / 1000);
	visLevelLoss = int(next / 20 - now / 20);
}

namespace
{
// The viewer's sight range against this target: air defence sees aircraft further.
int32_t sightRangeAgainst(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget)
{
	int32_t range = objSightRange(psViewer);
	if (psViewer->type == OBJ_STRUCTURE && isVtolDroid(psTarget))
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psViewer);
		if (psStruct->numWeaps > 0)
		{
			const uint32_t index = psStruct->asWeaps[0].nStat;
			if (index < asWeaponStats.size() && asWeaponStats[index].targetLayers == 2)
			{
				range = range * 3 / 2;
			}
		}
	}
	return range;
}
} // namespace

namespace
{
// The sighting once the viewer passed its own tests: the target's tile, aircraft and radar. Whether the viewer flies
// and detects radar are asked only where the answer needs them.
template <typename ViewerFlies, typename ViewerDetectsRadar>
unsigned sightOfTarget(const BASE_OBJECT *psViewer, ViewerFlies &&viewerFlies, ViewerDetectsRadar &&viewerDetectsRadar,
                       const BASE_OBJECT *psTarget, bool wallsBlock)
{
	// The sight range and the distance (neither has any effect of its own) matter only to aircraft on either end and
	// to radar detection: most sightings are settled by the target's tile without them.
	const int32_t dx = psTarget->pos.x - psViewer->pos.x, dy = psTarget->pos.y - psViewer->pos.y;
	if (dx == 0 && dy == 0)
	{
		return 255; // the distance is 0
	}
	if ((isVtolDroid(psTarget) || viewerFlies()) && iHypotenuse(dx, dy) < sightRangeAgainst(psViewer, psTarget))
	{
		return 255;
	}

	// The walls on the ray matter only to the wall search: what is seen comes from the tiles' counts below.
	if (wallSearch.enabled)
	{
		LosData help{wallsBlock, {map_coord(psTarget->pos.x), map_coord(psTarget->pos.y)}, 0, {}, false};
		rayCast({psViewer->pos.x, psViewer->pos.y}, {psTarget->pos.x, psTarget->pos.y}, rayLOSCallback, &help);
		wallSearch.count = help.numWalls;
		wallSearch.position = help.wall;
	}

	const TERRAIN_TILE *psTile = mapTile(map_coord(psTarget->pos.x), map_coord(psTarget->pos.y));
	const unsigned p = psViewer->player;
	const bool watched = psTile->watchers[p] > 0;
	const bool sensed = psTile->sensors[p] > 0;
	const bool jammed = (psTile->jammerBits & ~allyMask[p]) != 0;
	if (watched || (sensed && !jammed))
	{
		return 255;
	}
	if (sensed)
	{
		return 127; // jammed radar contact
	}
	if (viewerDetectsRadar() && objActiveRadar(psTarget) != nullptr &&
	    int64_t(iHypotenuse(dx, dy)) < int64_t(sightRangeAgainst(psViewer, psTarget)) * 10)
	{
		return 127;
	}
	return 0;
}
} // namespace

unsigned visibleObject(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, bool wallsBlock)
{
	ASSERT_OR_RETURN(0, psViewer != nullptr, "Invalid viewer pointer!");
	ASSERT_OR_RETURN(0, psTarget != nullptr, "Invalid viewed pointer!");
	if (posOffMap(psViewer->pos) || posOffMap(psTarget->pos))
	{
		debug(LOG_WARNING, "Trying to view something off map!");
		return 0;
	}
	if (psViewer->type == OBJ_STRUCTURE)
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psViewer);
		const STRUCTURE_STATS *psStats = psStruct->pStructureType;
		if (psStruct->status != STATUS_BUILT || (psStats != nullptr && isWallKind(psStats->type)))
		{
			return 0;
		}
		if (psTarget == psStruct->psTarget[0] && hasCounterBatterySensor(psStruct))
		{
			return 255;
		}
	}
	else if (psViewer->type == OBJ_DROID)
	{
		const auto *psDroid = static_cast<const DROID *>(psViewer);
		if (psTarget == psDroid->order.psObj && droidIsCBSensor(psDroid))
		{
			return 255;
		}
	}
	else
	{
		ASSERT(false, "Visibility checking is only implemented for units and structures");
		return 0;
	}

	if (psViewer->player >= MAX_PLAYERS)
	{
		return 0;
	}
	return sightOfTarget(
	    psViewer, [psViewer]() { return isVtolDroid(psViewer); }, [psViewer]() { return objHasRadarDetector(psViewer); },
	    psTarget, wallsBlock);
}

SightFrom::SightFrom(const BASE_OBJECT *psViewer) : psViewer(psViewer)
{
	// Any other viewer is answered by visibleObject itself, warnings and all.
	if (psViewer == nullptr || posOffMap(psViewer->pos) || psViewer->player >= MAX_PLAYERS)
	{
		return;
	}
	if (psViewer->type == OBJ_STRUCTURE)
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psViewer);
		const STRUCTURE_STATS *psStats = psStruct->pStructureType;
		if (psStruct->status != STATUS_BUILT || (psStats != nullptr && isWallKind(psStats->type)))
		{
			return;
		}
		psCounterBatteryTarget = hasCounterBatterySensor(psStruct) ? psStruct->psTarget[0] : nullptr;
	}
	else if (psViewer->type == OBJ_DROID)
	{
		const auto *psDroid = static_cast<const DROID *>(psViewer);
		psCounterBatteryTarget = droidIsCBSensor(psDroid) ? psDroid->order.psObj : nullptr;
	}
	else
	{
		return;
	}
	plain = true;
	viewer = {isVtolDroid(psViewer), objHasRadarDetector(psViewer)};
}

unsigned SightFrom::operator()(const BASE_OBJECT *psTarget, bool wallsBlock) const
{
	if (!plain || wallSearch.enabled || psTarget == nullptr || posOffMap(psTarget->pos))
	{
		return visibleObject(psViewer, psTarget, wallsBlock);
	}
	if (psTarget == psCounterBatteryTarget)
	{
		return 255;
	}
	return sightOfTarget(
	    psViewer, [this]() { return viewer.vtol; }, [this]() { return viewer.radarDetector; }, psTarget, wallsBlock);
}

STRUCTURE *findBlockingWall(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget)
{
	// The wall a ray meets is looked up among the structures: with none standing, no ray finds one.
	if (std::all_of(std::begin(apsStructLists), std::begin(apsStructLists) + MAX_PLAYERS,
	                [](const StructureList &list) { return list.empty(); }))
	{
		return nullptr;
	}
	wallSearch = {true, 0, {}};
	visibleObject(psViewer, psTarget, true);
	const WallSearch found = wallSearch;
	wallSearch = {};
	if (found.count == 0)
	{
		return nullptr;
	}
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		for (STRUCTURE *psWall : apsStructLists[player])
		{
			if (((psWall->pos.x ^ found.position.x) < 128 && (psWall->pos.x ^ found.position.x) >= 0) &&
			    ((psWall->pos.y ^ found.position.y) < 128 && (psWall->pos.y ^ found.position.y) >= 0))
			{
				return psWall;
			}
		}
	}
	return nullptr;
}

void processVisibilityLevel(BASE_OBJECT *psObj, bool &addedMessage)
{
	const tickprofile::Scope profile(TickSystem::Visibility);
	// Most objects stand where this tick's sightings put them for every player: none rises or fades.
	if (std::equal(std::begin(psObj->visible), std::end(psObj->visible), std::begin(psObj->seenInTick)) &&
	    (psObj->player >= MAX_PLAYERS || psObj->visible[psObj->player] == 255))
	{
		return;
	}
	const bool lasting = psObj->type == OBJ_STRUCTURE || psObj->type == OBJ_FEATURE;
	for (unsigned i = 0; i < MAX_PLAYERS; ++i)
	{
		if (i == psObj->player)
		{
			psObj->visible[i] = 255;
			continue;
		}
		int target = psObj->seenInTick[i];
		const int cur = psObj->visible[i];
		if (lasting)
		{
			target = std::max(target, cur); // buildings and features never fade
		}
		if (cur < target)
		{
			psObj->visible[i] = uint8_t(std::min(cur + visLevelGain, target));
			if (lasting && cur == 0)
			{
				visRevealFootprint(psObj, i);
				if (psObj->type == OBJ_FEATURE)
				{
					featureFirstSeen(static_cast<FEATURE *>(psObj), i, addedMessage);
				}
			}
		}
		else if (cur > target)
		{
			psObj->visible[i] = uint8_t(std::max(cur - visLevelLoss, target));
		}
	}
}

namespace
{
bool seesItself(const BASE_OBJECT *psObj)
{
	return objSightRange(psObj) > 0;
}

bool seesEverything(unsigned q)
{
	if (getSatUplinkExists(q))
	{
		return true;
	}
	const bool spectator = q < NetPlay.players.size() && NetPlay.players[q].isSpectator;
	return godMode && q == selectedPlayer && !spectator;
}

// The players who see everything this tick; most ticks there are none.
struct AllSeeing
{
	bool player[MAX_PLAYERS];
	bool any;
};

void selfStep(BASE_OBJECT *psObj, const AllSeeing &allSeeing)
{
	if (psObj->type != OBJ_FEATURE && seesItself(psObj))
	{
		visMarkSeenBy(psObj, psObj->player, 255);
	}
	for (unsigned q = 0; allSeeing.any && q < MAX_PLAYERS; ++q)
	{
		if (allSeeing.player[q])
		{
			visMarkSeenBy(psObj, q, 255);
		}
	}
	psObj->setFlag(OBJECT_FLAG_TARGETED, false);
	if (psObj->type == OBJ_STRUCTURE)
	{
		auto *psStruct = static_cast<STRUCTURE *>(psObj);
		if (psStruct->status == STATUS_BUILT && hasCounterBatterySensor(psStruct) && psStruct->psTarget[0] != nullptr)
		{
			visMarkFullySeen(psStruct->psTarget[0], psStruct->player);
		}
	}
	else if (psObj->type == OBJ_DROID)
	{
		auto *psDroid = static_cast<DROID *>(psObj);
		if (psDroid->action == DACTION_OBSERVE && droidIsCBSensor(psDroid) && psDroid->psActionTarget[0] != nullptr)
		{
			visMarkFullySeen(psDroid->psActionTarget[0], psDroid->player);
		}
	}
}

// Whether this tick's sightings go to game control: asked at the first sighting. When no script could take one as an
// event, none of the tick's later ones can either: until a script runs, what makes a sighting an event stays as it
// was, and nothing in the sight searches runs one.
enum class Sightings : uint8_t
{
	NotAsked,
	Told,
	Untold
};
Sightings tickSightings = Sightings::NotAsked;

void targetStep(BASE_OBJECT *psObj)
{
	const int32_t range = objSightRange(psObj);
	// The candidates go into a list of this step's own (one per worker lane), kept for its room: the grid's own
	// result list is replaced by the next query (nothing a sighting calls comes back here). Each on a cache line of
	// its own, so that the lanes growing their lists at once do not take one line from each other.
	struct alignas(64) LaneList
	{
		GridList list;
	};
	static LaneList candidatesOfLane[VX_MAX_WORKER_LANES];
	GridList &candidates = candidatesOfLane[vxWorkerLane()].list;
	gridUnseenObjectsInRadius(psObj->pos.x, psObj->pos.y, uint32_t(std::max(range, 0)), psObj->player, candidates);
	for (BASE_OBJECT *psSeen : candidates)
	{
		const unsigned level = visibleObject(psObj, psSeen, false);
		if (level > 0)
		{
			visMarkSeenBy(psSeen, psObj->player, uint8_t(level));
			if (tickSightings == Sightings::NotAsked)
			{
				tickSightings = control::sightingsWanted() ? Sightings::Told : Sightings::Untold;
			}
			if (tickSightings == Sightings::Told)
			{
				control::triggerEventSeen(psObj, psSeen);
			}
		}
	}
}

template <typename F> void forEachUnitAndStructureOf(int player, F &&f)
{
	for (DROID *psDroid : apsDroidLists[player])
	{
		f(psDroid);
	}
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		f(psStruct);
	}
}

template <typename F> void forEachUnitAndStructure(F f)
{
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		forEachUnitAndStructureOf(player, f);
	}
}

// A player's sightings mark what that player and those sharing its vision see, and search only among what that
// player does not see fully yet: players who share no vision, either way, with any player of another group never
// read what the other group's sightings write. Each group, its players in order, is one item of a parallel phase;
// a group's own sightings run in the order of the one-lane pass, so every mark is the same. Sightings that go to
// game control run scripts in between, and the tick's profile counts one thread: those ticks take one lane. So do
// ticks of fewer viewers than a crowded battle has: waking the workers costs more than their share of the sightings.
constexpr size_t PARALLEL_SIGHTINGS_MIN_VIEWERS = 1024;

void targetSteps()
{
	size_t viewers = 0;
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		viewers += apsDroidLists[p].size() + apsStructLists[p].size();
	}
	const bool oneLane = vxWorkerLanes() == 1 || viewers < PARALLEL_SIGHTINGS_MIN_VIEWERS || tickprofile::enabled ||
	                     control::sightingsWanted();
	if (oneLane)
	{
		forEachUnitAndStructure(targetStep);
		return;
	}
	tickSightings = Sightings::Untold;
	int groupOf[MAX_PLAYERS];
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		groupOf[p] = p;
		for (int q = 0; q < p; ++q)
		{
			if (hasSharedVision(unsigned(p), unsigned(q)) || hasSharedVision(unsigned(q), unsigned(p)))
			{
				// p joins q's group, and every later member of p's group so far (none: p is new) follows.
				const int from = groupOf[p], to = groupOf[q];
				for (int r = 0; r <= p; ++r)
				{
					if (groupOf[r] == from)
					{
						groupOf[r] = to;
					}
				}
			}
		}
	}
	int groups[MAX_PLAYERS];
	size_t groupCount = 0;
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		if (groupOf[p] == p && (!apsDroidLists[p].empty() || !apsStructLists[p].empty() ||
		                        std::any_of(groupOf + p + 1, groupOf + MAX_PLAYERS, [p](int g) { return g == p; })))
		{
			groups[groupCount++] = p;
		}
	}
	vxParallelFor(groupCount,
	              [&](size_t item, unsigned)
	              {
		              for (int p = 0; p < MAX_PLAYERS; ++p)
		              {
			              if (groupOf[p] == groups[item])
			              {
				              forEachUnitAndStructureOf(p, targetStep);
			              }
		              }
	              });
}
} // namespace

void visibilityTick()
{
	visUpdateSpotters();

	AllSeeing allSeeing{{}, false};
	for (unsigned q = 0; q < MAX_PLAYERS; ++q)
	{
		allSeeing.player[q] = seesEverything(q);
		allSeeing.any = allSeeing.any || allSeeing.player[q];
	}
	forEachUnitAndStructure([&](BASE_OBJECT *psObj) { selfStep(psObj, allSeeing); });
	for (FEATURE *psFeature : apsFeatures)
	{
		selfStep(psFeature, allSeeing);
	}

	tickSightings = Sightings::NotAsked;
	targetSteps();

	for (BASE_OBJECT *psSensor : apsSensorObjects)
	{
		if (!objHasRadarDetector(psSensor) || psSensor->player >= MAX_PLAYERS)
		{
			continue;
		}
		const int64_t detectRange = int64_t(objSightRange(psSensor)) * 10;
		for (BASE_OBJECT *psRadar : apsSensorObjects)
		{
			if (psRadar != psSensor && psRadar->visible[psSensor->player] <= 126 &&
			    objActiveRadar(psRadar) != nullptr &&
			    iHypotenuse(psRadar->pos.x - psSensor->pos.x, psRadar->pos.y - psSensor->pos.y) < detectRange)
			{
				psRadar->visible[psSensor->player] = 127;
			}
		}
	}

	bool addedMessage = false;
	forEachUnitAndStructure([&](BASE_OBJECT *psObj) { processVisibilityLevel(psObj, addedMessage); });
	for (FEATURE *psFeature : apsFeatures)
	{
		processVisibilityLevel(psFeature, addedMessage);
	}
	if (addedMessage)
	{
		notifyMessagesChanged();
	}
}
