// Feature kinds and single features: loading, placing, damage, removal and the per-tick update.
#include "objects/feature.h"
#include "objects/controlhooks.h"
#include "src/objects/scoreindex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "droid/combat.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/framework/vxconfig.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "objects/gamerandom.h"
#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "stats/jsonvalues.h"
#include "objects/viewnotify.h"

// Keeps the table of feature kinds and runs single features from placement to removal. Kinds are
// loaded from JSON first, because each feature holds a pointer to its kind. Placing a feature
// registers it, checks its whole footprint, and only then claims tiles and sets movement blocking.
// Damage leads to destruction, which adds effects and rubble and then goes through the same
// removal that pickups can use. A tile's psObject ties these steps together: it shows which
// feature owns the tile, and removal releases only tiles that still point at the feature.
std::vector<FEATURE_STATS> asFeatureStats;
FEATURE_STATS *oilResourceStats = nullptr;

// Features belong to PLAYER_FEATURE, not to a playing side, and carry no weapons. The kind is kept
// as a pointer, so the table entry must outlive the feature.
FEATURE::FEATURE(uint32_t id, FEATURE_STATS const *psStats)
    : BASE_OBJECT(OBJ_FEATURE, id, PLAYER_FEATURE), psStats(psStats)
{
	numWeaps = 0;
}

void featureStatsShutdown()
{
	asFeatureStats.clear();
	// The pointer refers into the table just cleared, so it has to go with it.
	oilResourceStats = nullptr;
}

// A linear search that returns the first match, or -1 when no kind has this id.
int featureStatsIndexById(const char *id)
{
	for (size_t i = 0; i < asFeatureStats.size(); ++i)
	{
		if (asFeatureStats[i].id == id)
		{
			return int(i);
		}
	}
	return -1;
}

// Turns a centre position into the top left tile and size. At x = 576 a width of 3 gives 4 - 1 =
// 3, so tiles 3 to 5; at x = 512 a width of 2 also starts at 3 and covers 3 and 4.
StructureBounds featureStatsBounds(const FEATURE_STATS *psStats, int32_t x, int32_t y)
{
	Vector2i size{psStats->width, psStats->breadth};
	Vector2i map{(x >> 7) - size.x / 2, (y >> 7) - size.y / 2};
	return {map, size};
}

StructureBounds featureBounds(const FEATURE *psFeature)
{
	return featureStatsBounds(psFeature->psStats, psFeature->pos.x, psFeature->pos.y);
}

void _syncDebugFeature(const char *function, const FEATURE *psFeature, char ch)
{
	// A wrong type is reported and logged, but the entry below is still written. A missing kind is
	// logged as subtype -1.
	if (psFeature->type != OBJ_FEATURE)
	{
		ASSERT(false, "%c Broken psFeature->type %u!", ch, (unsigned)psFeature->type);
		syncLogLine(function, "Broken psFeature->type %u!", (unsigned)psFeature->type);
	}
	syncLogNumbers<"%c feature%d = p%d;pos(%d,%d,%d),subtype%d,damageable%d,body%d">(
	    function, ch, (int)psFeature->id, (int)psFeature->player, psFeature->pos.x, psFeature->pos.y, psFeature->pos.z,
	    psFeature->psStats != nullptr ? (int)psFeature->psStats->subType : -1,
	    psFeature->psStats != nullptr ? (int)psFeature->psStats->damageable : 0, (int)psFeature->body);
}

// ---------------------------------------------------------------------------------------------------------------
// Loading feature kinds

static FEATURE_TYPE featureTypeFromText(const std::string &text)
{
	static const std::pair<const char *, FEATURE_TYPE> names[] = {
	    {"TANK WRECK", FEAT_TANK},           {"GENERIC ARTEFACT", FEAT_GEN_ARTE},
	    {"OIL RESOURCE", FEAT_OIL_RESOURCE}, {"BOULDER", FEAT_BOULDER},
	    {"VEHICLE", FEAT_VEHICLE},           {"BUILDING", FEAT_BUILDING},
	    {"OIL DRUM", FEAT_OIL_DRUM},         {"TREE", FEAT_TREE},
	    {"SKYSCRAPER", FEAT_SKYSCRAPER},
	};
	for (const auto &entry : names)
	{
		if (text == entry.first)
		{
			return entry.second;
		}
	}
	// An unknown type does not stop loading: the kind stays in the table with FEAT_COUNT, which
	// matches none of the special cases below.
	ASSERT(false, "Unknown feature type: %s", text.c_str());
	return FEAT_COUNT;
}

bool loadFeatureStatsJson(const nlohmann::json &root)
{
	using namespace statsjson;
	std::vector<std::string> groups = childGroups(root);
	asFeatureStats.reserve(asFeatureStats.size() + groups.size());
	for (size_t i = 0; i < groups.size(); ++i)
	{
		const nlohmann::json &g = root.at(groups[i]);
		// The reference number follows the group's position in the file, starting at STAT_FEATURE.
		FEATURE_STATS stats(STAT_FEATURE + uint32_t(i));
		stats.name = textValue(g, "name", "");
		stats.id = groups[i];
		stats.subType = featureTypeFromText(textValue(g, "type", ""));
		std::string model = textValue(g, "model", "");
		stats.model = model.empty() ? nullptr : modelGet(model);
		stats.width = uint16_t(intValue(g, "width", 1));
		stats.breadth = uint16_t(intValue(g, "breadth", 1));
		stats.tileDraw = intValue(g, "tileDraw", 1) != 0;
		stats.lineOfSight = intValue(g, "lineOfSight", 1) != 0;
		stats.startVisible = intValue(g, "startVisible", 1) != 0;
		stats.damageable = intValue(g, "damageable", 1) != 0;
		stats.hitpoints = uint32_t(intValue(g, "hitpoints", 1));
		stats.armour = uint32_t(intValue(g, "armour", 1));
		asFeatureStats.push_back(stats);
	}
	// Pointers into the table are taken after it stops growing.
	for (FEATURE_STATS &stats : asFeatureStats)
	{
		// If several kinds are oil resources, the last one in the table wins.
		if (stats.subType == FEAT_OIL_RESOURCE)
		{
			oilResourceStats = &stats;
		}
	}
	return true;
}

bool loadFeatureStats(VxConfig &ini)
{
	ASSERT(ini.isAtDocumentRoot(), "VxConfig instance is in the middle of traversal");
	return loadFeatureStatsJson(ini.currentJsonValue());
}

// ---------------------------------------------------------------------------------------------------------------
// Placing, removing, damaging

static int32_t tileHeightAt(int32_t tileX, int32_t tileY)
{
	// Corners off the map count as height 0, so measuring a footprint at the edge reads no tile
	// outside it.
	return tileOnMap(tileX, tileY) ? mapTile(tileX, tileY)->height : 0;
}

// Takes a half-placed feature back out of the world.
static void discardFeature(FEATURE *psFeature)
{
	auto it = std::find(apsFeatures.begin(), apsFeatures.end(), psFeature);
	if (it != apsFeatures.end())
	{
		apsFeatures.erase(it);
	}
	if (psFeature->hasExtraFunction)
	{
		removeObjectFromFuncList(apsOilResources, psFeature);
	}
	for (size_t i = 0; psMapTiles && i < size_t(mapWidth) * size_t(mapHeight); ++i)
	{
		if (psMapTiles[i].psObject == psFeature)
		{
			psMapTiles[i].psObject = nullptr;
		}
	}
	FeatureContainer::Location loc;
	if (featureStorage().findSlot(psFeature, loc))
	{
		featureStorage().eraseRetire(loc);
	}
}

// Returns null when the kind has no model or when part of the footprint is off the map; in both
// cases the feature has already been taken out of the lists and storage. The feature is registered
// first, so every early return must go through discardFeature.
FEATURE *buildFeature(FEATURE_STATS *psStats, int32_t x, int32_t y, bool fromSave, uint32_t id)
{
	FEATURE *psFeature = &featureStorage().emplace(id, psStats);
	addFeatureToLists(psFeature);

	int32_t width = psStats->width, breadth = psStats->breadth;
	if (!fromSave)
	{
		// An odd size centres on the middle of a tile and an even size on a tile border. With
		// 128-unit tiles, x = 300 becomes 320 for a width of 1 and 256 for a width of 2. Saved
		// positions are kept as they are, with only a warning if they do not fit this.
		x = (x & ~(TILE_UNITS - 1)) + ((width & 1) ? TILE_UNITS / 2 : 0);
		y = (y & ~(TILE_UNITS - 1)) + ((breadth & 1) ? TILE_UNITS / 2 : 0);
	}
	else if ((x & (TILE_UNITS - 1)) != ((width & 1) ? TILE_UNITS / 2 : 0) ||
	         (y & (TILE_UNITS - 1)) != ((breadth & 1) ? TILE_UNITS / 2 : 0))
	{
		debug(LOG_WARNING, "Feature not aligned. position (%d,%d), size (%d,%d)", x, y, width, breadth);
	}
	psFeature->pos.x = x;
	psFeature->pos.y = y;

	StructureBounds b = featureStatsBounds(psStats, x, y);
	int32_t lowest = INT32_MAX, highest = INT32_MIN;
	// The upper bounds are included because heights sit at tile corners: a footprint of 2 by 2
	// tiles has 3 by 3 corners.
	for (int32_t cy = b.map.y; cy <= b.map.y + breadth; ++cy)
	{
		for (int32_t cx = b.map.x; cx <= b.map.x + width; ++cx)
		{
			int32_t h = tileHeightAt(cx, cy);
			lowest = std::min(lowest, h);
			highest = std::max(highest, h);
		}
	}

	// Only trees draw a random number; other kinds face direction 0 and leave the game's sequence
	// untouched.
	psFeature->rot.direction = psStats->subType == FEAT_TREE ? uint16_t(gameRand(65536)) : 0;
	psFeature->body = psStats->hitpoints;
	psFeature->periodicalDamage = 0;
	psFeature->periodicalDamageStart = 0;
	std::fill(std::begin(psFeature->visible), std::end(psFeature->visible), 0);
	std::fill(std::begin(psFeature->seenInTick), std::end(psFeature->seenInTick), 0);
	psFeature->footprintFloor = float(std::min(lowest, 510));
	psFeature->sDisplay.imd = psStats->model;
	if (psFeature->sDisplay.imd == nullptr)
	{
		ASSERT(false, "No IMD for feature");
		discardFeature(psFeature);
		return nullptr;
	}

	// The whole footprint is checked before any tile changes, so a refused feature leaves the map as it was.
	for (int32_t ty = b.map.y; ty < b.map.y + breadth; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + width; ++tx)
		{
			bool onMap = true;
			if (tx >= mapWidth)
			{
				onMap = false;
				ASSERT(b.map.x + width < mapWidth, "x coord bigger than map width - %s, id = %d", psStats->name.c_str(),
				       (int)id);
			}
			else if (ty >= mapHeight)
			{
				onMap = false;
				ASSERT(b.map.y + breadth < mapHeight, "y coord bigger than map height - %s, id = %d",
				       psStats->name.c_str(), (int)id);
			}
			else if (tx < 0 || ty < 0)
			{
				// A position near the top or left edge would reach tiles before the first one.
				onMap = false;
				ASSERT(b.map.x >= 0 && b.map.y >= 0, "coord below zero - %s, id = %d", psStats->name.c_str(), (int)id);
			}
			if (!onMap)
			{
				discardFeature(psFeature);
				return nullptr;
			}
		}
	}
	for (int32_t ty = b.map.y; ty < b.map.y + breadth; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + width; ++tx)
		{
			TERRAIN_TILE *tile = mapTile(tx, ty);
			if (tile->psObject != nullptr && tile->psObject != psFeature && tile->psObject->type == OBJ_FEATURE)
			{
				auto *old = static_cast<FEATURE *>(tile->psObject);
				debug(LOG_ERROR,
				      "%s(%d) already placed at (%d+%d, %d+%d) when trying to place %s(%d) at (%d+%d, %d+%d) - "
				      "removing it",
				      old->psStats->name.c_str(), (int)old->id, old->pos.x / TILE_UNITS, (int)old->psStats->width,
				      old->pos.y / TILE_UNITS, (int)old->psStats->breadth, psStats->name.c_str(), (int)id, b.map.x,
				      width, b.map.y, breadth);
				// Removal releases only tiles that still point at the old feature, so tiles
				// already claimed in this loop stay with the new one. The tile is assigned
				// afterwards, or the removal would not find it and clear its blocking.
				removeFeature(old);
			}
			tile->psObject = psFeature;
			if (psStats->model->boundsMax.y > 200)
			{
				auxSetBlocking(tx, ty, BLOCKMAP_BUILDING);
			}
			// Artefacts and oil drums leave movement open, so units can reach them to pick them
			// up.
			if (psStats->subType != FEAT_GEN_ARTE && psStats->subType != FEAT_OIL_DRUM)
			{
				auxSetAll(tx, ty, AUXBITS_ALL_MOVES);
			}
			if (!fromSave && !psStats->tileDraw)
			{
				// Flattens to the middle of the heights measured earlier: a lowest of 100 and a
				// highest of 140 give 120. A saved map keeps the heights it came with.
				setTileHeight(tx, ty, (lowest + highest) / 2);
			}
		}
	}

	// Sampled after the tiles were flattened, so the resting height and tilt follow the final
	// ground. Reading these earlier would use the old terrain.
	int32_t left = x >= 20 ? map_Height(x - 20, y) : 0;
	int32_t right = map_Height(x + 20, y);
	int32_t top = y >= 20 ? map_Height(x, y - 20) : 0;
	int32_t bottom = map_Height(x, y + 20);
	// Takes the highest of the tile's own height and the two averages across the centre, so the
	// feature does not sink into a ridge.
	psFeature->pos.z = std::max({tileHeightAt(x / TILE_UNITS, y / TILE_UNITS), (left + right) / 2, (top + bottom) / 2});
	// Buildings, trees and skyscrapers stay upright; other kinds tilt with the slope.
	if (psStats->subType != FEAT_BUILDING && psStats->subType != FEAT_TREE && psStats->subType != FEAT_SKYSCRAPER)
	{
		int64_t s = iSine(psFeature->rot.direction), c = iCosine(psFeature->rot.direction);
		int64_t dx = right - left, dy = bottom - top;
		psFeature->rot.pitch = iArcTan2(int32_t((c * dy + s * dx) / 1), 2621440);
		psFeature->rot.roll = iArcTan2(int32_t((c * dx - s * dy) / 1), 2621440);
	}
	return psFeature;
}

// For features placed during play, where no id exists yet; the new id comes from the synchronised
// source.
FEATURE *buildFeatureNewId(FEATURE_STATS *psStats, int32_t x, int32_t y, bool fromSave)
{
	return buildFeature(psStats, x, y, fromSave, generateSynchronisedObjectId());
}

// Releases the footprint, clears messages that point at the feature, and only then kills it. A
// null or already dead feature is refused with false, so a second call changes nothing.
bool removeFeature(FEATURE *psDel)
{
	ASSERT_OR_RETURN(false, psDel != nullptr, "Invalid feature pointer");
	ASSERT_OR_RETURN(false, !psDel->died, "Feature already dead");
	StructureBounds b = featureBounds(psDel);
	for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
		{
			if (!tileOnMap(tx, ty))
			{
				continue;
			}
			TERRAIN_TILE *tile = mapTile(tx, ty);
			// A tile may have passed to another feature meanwhile, and its owner and blocking must
			// then be left alone.
			if (tile->psObject == psDel)
			{
				tile->psObject = nullptr;
				auxClearBlocking(tx, ty, BLOCKMAP_BUILDING);
				auxClearAll(tx, ty, AUXBITS_ALL_MOVES);
			}
		}
	}
	const FEATURE_TYPE kind = psDel->psStats ? psDel->psStats->subType : FEAT_COUNT;
	if (kind == FEAT_OIL_DRUM || kind == FEAT_GEN_ARTE)
	{
		// What is picked up vanishes in a flash; an artefact counts in the mission's statistics.
		notifyEffect({Vector3i{psDel->pos.x, map_Height(psDel->pos.x, psDel->pos.y) + 30, psDel->pos.y},
		              EFFECT_EXPLOSION, EXPLOSION_VANISH, false, nullptr, 0, gameTime - deltaGameTime + 1});
		if (kind == FEAT_GEN_ARTE)
		{
			control::scoreUpdateVar(WD_ARTEFACTS_FOUND);
			notifyRefreshPanels();
		}
	}
	if (kind == FEAT_GEN_ARTE || kind == FEAT_OIL_RESOURCE)
	{
		// Proximity messages point at the feature; none may outlive it.
		bool removedMessage = false;
		for (unsigned player = 0; player < unsigned(MAX_PLAYERS); ++player)
		{
			// Searches again after each removal, so it also clears several messages for the same
			// player.
			while (MESSAGE *psMessage = control::findMessage(psDel, MSG_PROXIMITY, player))
			{
				control::removeMessage(psMessage, player);
				removedMessage = true;
			}
		}
		if (removedMessage)
		{
			notifyMessagesChanged();
		}
	}
	debug(LOG_DEATH, "Killing off feature %s id %d (%p)", objDescription(psDel), (int)psDel->id,
	      static_cast<void *>(psDel));
	killFeature(psDel);
	return true;
}

namespace
{
// The size of the explosions a destroyed feature makes follows its footprint.
EFFECT_TYPE featureExplosionType(const FEATURE_STATS *stats)
{
	// The longer side decides: 1 gives small, 2 medium and 3 or more large, so 1 by 2 is medium
	// and 2 by 3 is large.
	const uint16_t w = stats->width, b = stats->breadth;
	if (w > 1)
	{
		return w == 2 && b < 3 ? EXPLOSION_MEDIUM : EXPLOSION_LARGE;
	}
	return b < 2 ? EXPLOSION_SMALL : b == 2 ? EXPLOSION_MEDIUM : EXPLOSION_LARGE;
}

// Explosions, the collapse and its sound; only seen and heard, so the scatter comes from the C library's random
// numbers, never from the game's.
void destructionEffects(const FEATURE *psDel, uint32_t impactTime)
{
	const EFFECT_TYPE explosion = featureExplosionType(psDel->psStats);
	for (int i = 0; i < 4; ++i)
	{
		const int r1 = rand() % 128;
		const int r2 = rand() % 128;
		const int r3 = rand() % 32;
		// Effect positions put height in the second place, unlike the feature's own position.
		// Sideways scatter runs from -63 to +64 around the centre, and height from 32 to 63 above
		// it.
		notifyEffect({Vector3i{psDel->pos.x + 64 - r1, psDel->pos.z + 32 + r3, psDel->pos.y + 64 - r2},
		              EFFECT_EXPLOSION, explosion, false, nullptr, 0, impactTime});
	}
	const bool skyscraper = psDel->psStats->subType == FEAT_SKYSCRAPER;
	if (skyscraper)
	{
		iIMDShape *model = psDel->sDisplay.imd ? psDel->sDisplay.imd->displayModel() : nullptr;
		const Vector3i at{psDel->pos.x, psDel->pos.z, psDel->pos.y};
		notifyEffect({at, EFFECT_DESTRUCTION, DESTRUCTION_SKYSCRAPER, true, model, 0, impactTime});
		notifyFootprintEffects(model, at);
		notifyScreenShake(250);
	}
	notifyEffect({Vector3i{psDel->pos.x, map_Height(psDel->pos.x, psDel->pos.y), psDel->pos.y}, EFFECT_DESTRUCTION,
	              DESTRUCTION_FEATURE, false, nullptr, 0, impactTime});
	audio_PlayTrackAtPosition(psDel->pos.x, psDel->pos.y, skyscraper ? ID_SOUND_BUILDING_FALL : ID_SOUND_EXPLOSION);
}
} // namespace

// Effects and terrain changes come first, while the tiles still point at the feature;
// removeFeature clears those links. Returns false if the feature was already dead.
bool destroyFeature(FEATURE *psDel, uint32_t impactTime)
{
	ASSERT_OR_RETURN(false, psDel != nullptr, "Invalid feature pointer");
	ASSERT(gameTime - deltaGameTime < impactTime, "Expected %u < %u, gameTime = %u, bad impactTime",
	       gameTime - deltaGameTime, impactTime, gameTime);
	// Effects depend on what the local player can see, so nothing in this branch may change game
	// state.
	if (psDel->visibleForLocalDisplay() != 0 && psDel->psStats->damageable)
	{
		destructionEffects(psDel, impactTime);
	}
	if (psDel->psStats->subType == FEAT_SKYSCRAPER)
	{
		StructureBounds b = featureBounds(psDel);
		for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
		{
			for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
			{
				if (!tileOnMap(tx, ty))
				{
					continue;
				}
				TERRAIN_TILE *tile = mapTile(tx, ty);
				// Water keeps its surface, and tiles owned by something else are not touched.
				if (tile->psObject != psDel || terrainType(tile) == TER_WATER)
				{
					continue;
				}
				uint16_t newTexture = 54;
				if (terrainType(tile) == TER_CLIFFFACE)
				{
					// Dropping the link now makes removeFeature skip this tile, so its movement
					// blocking stays and the cliff remains impassable.
					tile->psObject = nullptr;
					auxClearBlocking(tx, ty, BLOCKMAP_BUILDING);
					newTexture = 67;
				}
				else
				{
					auxClearBlocking(tx, ty, BLOCKMAP_BUILDING);
					auxClearAll(tx, ty, AUXBITS_ALL_MOVES);
				}
				if (mapTileset == TILESET_URBAN)
				{
					// Replaces only the low nine bits and keeps the flags above them: 0x2205 with
					// texture 54 becomes 0x2236.
					tile->texture = uint16_t((tile->texture & ~0x1FF) | newTexture);
					tile->tileInfoBits |= 2;
					notifyTileChanged(tx, ty);
				}
			}
		}
	}
	if (!removeFeature(psDel))
	{
		return false;
	}
	// Written after removeFeature, so the recorded time of death is the impact and not whatever
	// the removal set. It also means the object's memory must survive killFeature.
	psDel->died = impactTime;
	return true;
}

// objDamage signals destruction with a negative result. The sign is flipped before returning, so
// callers get the amount as a positive number and cannot tell from it that the feature died.
int32_t featureDamage(FEATURE *psFeature, unsigned damage, WEAPON_CLASS weaponClass, WEAPON_SUBCLASS weaponSubClass,
                      unsigned impactTime, bool isDamagePerSecond, int minDamage, bool empRadiusHit)
{
	ASSERT_OR_RETURN(0, psFeature != nullptr, "Invalid feature pointer");
	debug(LOG_ATTACK, "feature (id %d): body %d armour %d damage: %d", (int)psFeature->id, (int)psFeature->body,
	      (int)psFeature->psStats->armour, (int)damage);
	int32_t relativeDamage = objDamage(psFeature, nullptr, damage, psFeature->psStats->hitpoints, weaponClass,
	                                   weaponSubClass, isDamagePerSecond, minDamage, empRadiusHit);
	if (relativeDamage >= 0)
	{
		return relativeDamage;
	}
	debug(LOG_ATTACK, "feature (id %d) DESTROYED", (int)psFeature->id);
	destroyFeature(psFeature, impactTime);
	return -relativeDamage;
}

void featureUpdate(FEATURE *psFeat)
{
	_syncDebugFeature(__func__, psFeat, '<');
	// A start time other than the previous tick's means the periodic damage was not renewed, so
	// its total is cleared and the next exposure starts afresh. Zero means none is running.
	if (psFeat->periodicalDamageStart != 0 && psFeat->periodicalDamageStart != gameTime - deltaGameTime)
	{
		psFeat->periodicalDamage = 0;
		psFeat->periodicalDamageStart = 0;
	}
	_syncDebugFeature(__func__, psFeat, '>');
}
