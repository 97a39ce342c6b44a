// Map labels: named positions, areas, circles, objects and groups, shared by every script; their area and
// sighting triggers, their tile highlights and the labels file.
#include "script/scriptmanager.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/framework/vxconfig.h"
#include "lib/framework/vxstring.h"
#include "src/control/viewhooks.h"
#include "src/map/mapgrid.h"
#include "src/map/objectgrid.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/objectlookup.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/structure/structuredef.h"

#include <physfs.h>

#include <optional>
#include <utility>

namespace
{

// Tiles where mapTile gives null are skipped, so callers may pass coordinates past the map edge.
// The bit is ORed in, which leaves the tile's other information bits as they were.
void markTile(int x, int y)
{
	if (TERRAIN_TILE *tile = mapTile(x, y))
	{
		tile->tileInfoBits |= TILE_HIGHLIGHT;
	}
}

// The lower bound is applied last, so it wins should high ever be less than low.
int clampInt(int value, int low, int high)
{
	return std::max(low, std::min(value, high));
}
} // namespace

// The factories take tile coordinates and leave fields that a kind doesn't use at their defaults.
// type decides how the other fields are read, so it has to be set together with them.
generic_script_object generic_script_object::fromPosition(int x, int y)
{
	generic_script_object value;
	value.x = x;
	value.y = y;
	value.type = SCRIPT_POSITION;
	return value;
}

generic_script_object generic_script_object::fromArea(int x1, int y1, int x2, int y2)
{
	generic_script_object value;
	value.x = x1;
	value.y = y1;
	value.x2 = x2;
	value.y2 = y2;
	value.type = SCRIPT_AREA;
	return value;
}

// The radius travels in x2, counted in tiles, and y2 stays unused. addLabel and getRadius both
// rely on that slot.
generic_script_object generic_script_object::fromRadius(int x, int y, int radius)
{
	generic_script_object value;
	value.x = x;
	value.y = y;
	value.x2 = radius;
	value.type = SCRIPT_RADIUS;
	return value;
}

generic_script_object generic_script_object::fromGroup(int group)
{
	generic_script_object value;
	value.id = group;
	value.type = SCRIPT_GROUP;
	return value;
}

// A null pointer gives a default value, which lets getObject pass on the result of a failed lookup
// or an empty tile without a test of its own. Only id, player and type are kept, never the
// pointer.
generic_script_object generic_script_object::fromObject(const BASE_OBJECT *psObj)
{
	generic_script_object value;
	if (psObj)
	{
		value.id = static_cast<int32_t>(psObj->id);
		value.player = psObj->player;
		value.type = psObj->type;
	}
	return value;
}

std::pair<int, int> generic_script_object::getPosition() const
{
	ASSERT(isPosition(), "generic_script_object is not a position; type: %d", type);
	return {x, y};
}

// The order is x1, y1, x2, y2: first corner, then far corner.
std::vector<int> generic_script_object::getArea() const
{
	ASSERT(isArea(), "generic_script_object is not an area; type: %d", type);
	return {x, y, x2, y2};
}

std::vector<int> generic_script_object::getRadius() const
{
	ASSERT(isRadius(), "generic_script_object is not a radius; type: %d", type);
	return {x, y, x2};
}

int generic_script_object::getGroupId() const
{
	ASSERT(isGroup(), "generic_script_object is not a group; type: %d", type);
	return id;
}

// Looks the object up afresh on each call, so a value that outlives its object gives whatever the
// lookup finds now, not a stale pointer. Callers must be ready for null.
BASE_OBJECT *generic_script_object::getObject() const
{
	ASSERT(isObject(), "generic_script_object is not an object; type: %d", type);
	return objectFromTypeAndId(type, id, player);
}

namespace
{
// Labels are kept for the whole game and walked every tick: scripts may not add them without end.
constexpr size_t MAX_LABELS = 65536;
} // namespace

// Turns a script value into a stored label. Scripts count in tiles and records in world units, 128
// to a tile, so tile 5 is stored as 640 and getObjectFromLabel brings it back with 640 >> 7 = 5.
// Every check runs before the shared map is touched, so a refused call leaves the labels
// unchanged.
void scripting_engine::addLabel(const vxapi::execution_context &context, const generic_script_object &value,
                                const std::string &label, std::optional<int> trigger)
{
	LabelRecord record;
	record.pos1x = value.x * 128;
	record.pos1y = value.y * 128;
	switch (value.type)
	{
	// pos2x holds the radius here, not a corner: 3 tiles become 384 world units, the same unit
	// areaLabelCheck compares distances in.
	case SCRIPT_RADIUS:
		record.pos2x = value.x2 * 128;
		break;
	case SCRIPT_AREA:
		record.pos2x = value.x2 * 128;
		record.pos2y = value.y2 * 128;
		break;
	// The record will hold only id, type and player, so the object is looked up once now to refuse
	// a label that refers to nothing.
	case OBJ_DROID:
	case OBJ_STRUCTURE:
	case OBJ_FEATURE:
		if (!objectFromTypeAndId(value.type, value.id, value.player))
		{
			debug(LOG_ERROR, "Object id %d not found belonging to player %d", value.id, value.player);
			context.reportScriptError("psObj", __LINE__, "addLabel");
			return;
		}
		break;
	default:
		break;
	}
	// A position has no inside to enter, and areaLabelCheck tests only radius and area labels.
	if (trigger.has_value() && value.type == SCRIPT_POSITION)
	{
		debug(LOG_ERROR, "Cannot assign a trigger to a position");
		context.reportScriptError("value.type != SCRIPT_POSITION", __LINE__, "addLabel");
		return;
	}
	// The limit stops new names only. Replacing an existing label doesn't make the map grow, so
	// that still works when it is full.
	if (labels.size() >= MAX_LABELS && labels.count(label) == 0)
	{
		debug(LOG_ERROR, "Too many labels (%zu): %s not added", labels.size(), label.c_str());
		context.reportScriptError("labels.size() < MAX_LABELS", __LINE__, "addLabel");
		return;
	}
	// Indexing creates a default record for a new name. For a known name it gives the old record,
	// whose subscriber is carried over, so adding a label again keeps the player filter that
	// resetLabel set.
	LabelRecord &stored = labels[label];
	record.subscriber = stored.subscriber;
	record.id = value.id;
	record.type = value.type;
	record.player = value.player;
	// triggered has three states: -1 is a label without a trigger, 0 is armed and waiting, and any
	// other value is the id of the object that set it off.
	record.triggered = trigger.value_or(-1);
	stored = record;
	view::jsDebugNotifyLabelsChanged();
}

// Returns 1 if the label existed and 0 if not; an unknown name is no script error. The debug view
// is told in both cases.
int scripting_engine::removeLabel(const vxapi::execution_context &, const std::string &label)
{
	const int removed = static_cast<int>(labels.erase(label));
	view::jsDebugNotifyLabelsChanged();
	return removed;
}

// Arms a label again, including one that was added without a trigger, since -1 becomes 0 as well.
// The player filter is replaced too: leaving it out opens the label to all players, even if an
// earlier call had narrowed it.
void scripting_engine::resetLabel(const vxapi::execution_context &context, const std::string &labelName,
                                  std::optional<int> playerFilter)
{
	auto it = labels.find(labelName);
	if (it == labels.end())
	{
		debug(LOG_ERROR, "Label %s not found", labelName.c_str());
		context.reportScriptError("labels.count(labelName) > 0", __LINE__, "resetLabel");
		return;
	}
	it->second.triggered = 0;
	it->second.subscriber = playerFilter.value_or(-1);
}

// Without a filter every name is returned; with one, the type must match exactly. No match gives
// an empty list.
std::vector<std::string> scripting_engine::enumLabels(const vxapi::execution_context &,
                                                      std::optional<int> filterLabelType)
{
	std::vector<std::string> result;
	for (const auto &label : labels)
	{
		if (!filterLabelType.has_value() || label.second.type == *filterLabelType)
		{
			result.push_back(label.first);
		}
	}
	return result;
}

// Walks all labels, so the cost grows with their number. Id, type and player must all agree, and
// if several labels name the same object, only the first in map order is returned.
std::optional<std::string> scripting_engine::_findMatchingLabel(const vxapi::game_object_identifier &obj) const
{
	debug(LOG_NEVER, "looking for label %i;%i;%i", obj.id, obj.player, obj.type);
	for (const auto &label : labels)
	{
		const LabelRecord &l = label.second;
		if (l.id == obj.id && l.type == obj.type && l.player == obj.player)
		{
			return label.first;
		}
	}
	return std::nullopt;
}

std::optional<std::string> scripting_engine::getLabelJS(const vxapi::execution_context &,
                                                        const vxapi::game_object_identifier &obj)
{
	return _findMatchingLabel(obj);
}

// Serves three kinds of request: by label, by object identity and by map tile. Each failure gives
// a default object; a bad player index or tile is also reported as a script error, while an object
// that isn't found is not.
generic_script_object scripting_engine::getObject(const vxapi::execution_context &context,
                                                  const vxapi::object_request &request)
{
	using RequestType = vxapi::object_request::RequestType;
	switch (request.requestType)
	{
	case RequestType::LABEL_REQUEST:
		return getObjectFromLabel(context, request.getLabel());
	case RequestType::OBJECTID_REQUEST:
	{
		const vxapi::game_object_identifier id = request.getObjectIDRequest();
		// The index comes straight from a script, so it is checked before the lookup uses it.
		if (id.player < 0 || id.player >= MAX_PLAYERS)
		{
			debug(LOG_ERROR, "Invalid player index %d", id.player);
			context.reportScriptError("player >= 0 && player < MAX_PLAYERS", __LINE__, "getObject");
			return {};
		}
		return generic_script_object::fromObject(objectFromTypeAndId(id.type, id.id, id.player));
	}
	case RequestType::MAPPOS_REQUEST:
	{
		const auto pos = request.getMapPosition();
		if (!tileOnMap(pos.first, pos.second))
		{
			debug(LOG_ERROR, "Map position (%d, %d) not on the map!", pos.first, pos.second);
			context.reportScriptError("tileOnMap(x, y)", __LINE__, "getObject");
			return {};
		}
		// Whatever stands on the tile is returned, and an empty tile ends up as a default object
		// through fromObject.
		return generic_script_object::fromObject(mapTile(pos.first, pos.second)->psObject);
	}
	case RequestType::INVALID_REQUEST:
		break;
	}
	return {};
}

// Rebuilds the script value from the stored record. An unknown label quietly gives an empty
// object, so a script can use this to ask whether a label exists.
generic_script_object scripting_engine::getObjectFromLabel(const vxapi::execution_context &context,
                                                           const std::string &label)
{
	auto it = labels.find(label);
	if (it == labels.end())
	{
		return {};
	}
	const LabelRecord &p = it->second;
	switch (p.type)
	{
	case OBJ_DROID:
	case OBJ_STRUCTURE:
	case OBJ_FEATURE:
	{
		// The label may outlive its object. The lookup then fails and the script gets an empty
		// object, though the label itself stays in the map.
		BASE_OBJECT *psObj = objectFromTypeAndId(p.type, p.id, p.player);
		return psObj ? generic_script_object::fromObject(psObj) : generic_script_object();
	}
	case SCRIPT_POSITION:
		// The shift rounds down to the tile that holds the point. Labels from a file needn't lie
		// on a tile corner: 700 >> 7 gives tile 5, and the remainder of 60 is lost.
		return generic_script_object::fromPosition(p.pos1x >> 7, p.pos1y >> 7);
	case SCRIPT_AREA:
		return generic_script_object::fromArea(p.pos1x >> 7, p.pos1y >> 7, p.pos2x >> 7, p.pos2y >> 7);
	case SCRIPT_GROUP:
		return generic_script_object::fromGroup(p.id);
	case SCRIPT_RADIUS:
		return generic_script_object::fromRadius(p.pos1x >> 7, p.pos1y >> 7, p.pos2x >> 7);
	default:
		debug(LOG_ERROR, "Bad object label type found for label %s!", label.c_str());
		context.reportScriptError("false", __LINE__, "getObjectFromLabel");
		return {};
	}
}

std::vector<const BASE_OBJECT *> scripting_engine::enumAreaJS(const vxapi::execution_context &context,
                                                              const area_by_values_or_area_label_lookup &area,
                                                              std::optional<int> playerFilter, std::optional<bool> seen)
{
	if (area.isLabel)
	{
		return enumAreaByLabel(context, area.label, playerFilter, seen);
	}
	// A script may pass any tile number: one past the world's range means "everything that way", never a wrapped,
	// negative edge.
	return _enumAreaWorldCoords(context, world_coord_saturated(area.x1), world_coord_saturated(area.y1),
	                            world_coord_saturated(area.x2), world_coord_saturated(area.y2), playerFilter, seen);
}

// The stored corners are already in world units, so they go on without the conversion that
// enumAreaJS needs. Only area labels are accepted; a radius label is reported as an error.
std::vector<const BASE_OBJECT *> scripting_engine::enumAreaByLabel(const vxapi::execution_context &context,
                                                                   const std::string &label,
                                                                   std::optional<int> playerFilter,
                                                                   std::optional<bool> seen)
{
	auto it = labels.find(label);
	if (it == labels.end())
	{
		debug(LOG_ERROR, "Label %s not found", label.c_str());
		context.reportScriptError("instance().labels.count(label) > 0", __LINE__, "enumAreaByLabel");
		return {};
	}
	const LabelRecord &p = it->second;
	if (p.type != SCRIPT_AREA)
	{
		debug(LOG_ERROR, "Wrong label type for %s", label.c_str());
		context.reportScriptError("p.type == SCRIPT_AREA", __LINE__, "enumAreaByLabel");
		return {};
	}
	return _enumAreaWorldCoords(context, p.pos1x, p.pos1y, p.pos2x, p.pos2y, playerFilter, seen);
}

// Collects the objects in a rectangle, as seen by the calling script's player. A filter of 0 or
// more picks that player, -1 takes everything, -2 takes allied objects and -3 those not allied.
// Any other negative number matches nothing. Without a seen argument, only visible objects are
// returned.
std::vector<const BASE_OBJECT *> scripting_engine::_enumAreaWorldCoords(const vxapi::execution_context &context, int x1,
                                                                        int y1, int x2, int y2,
                                                                        std::optional<int> playerFilter,
                                                                        std::optional<bool> seen)
{
	const int me = context.player();
	const int filter = playerFilter.value_or(-1);
	const bool seenOnly = seen.value_or(true);
	std::vector<const BASE_OBJECT *> matches;
	for (const BASE_OBJECT *psObj : gridObjectsInRect(x1, y1, x2, y2))
	{
		// The range test on me has to come before visible[me], which it guards. A script whose
		// player is out of range therefore sees nothing while seenOnly holds. Dead objects are
		// left out even when unseen ones are asked for.
		if ((seenOnly && (me < 0 || me >= MAX_PLAYERS || psObj->visible[me] == 0)) || psObj->died != 0)
		{
			continue;
		}
		// Features take no side, so neither -2 nor -3 returns them, although -1 does.
		const bool isFeature = psObj->type == OBJ_FEATURE;
		// Both indexes are checked before the alliance table is read. If either is out of range,
		// the object counts as not allied and so falls under -3.
		const bool allied = me >= 0 && me < static_cast<int>(MAX_PLAYER_SLOTS) && psObj->player < MAX_PLAYER_SLOTS &&
		                    alliances[psObj->player][me] == ALLIANCE_FORMED;
		if ((filter >= 0 && psObj->player == filter) || filter == -1 || (filter == -2 && !isFeature && allied) ||
		    (filter == -3 && !isFeature && !allied))
		{
			matches.push_back(psObj);
		}
	}
	return matches;
}

// Adds highlights for an area or radius label on top of those already shown. Labels of other types
// are left unmarked without an error.
void scripting_engine::hackMarkTiles_ByLabel(const vxapi::execution_context &context, const std::string &label)
{
	auto it = labels.find(label);
	if (it == labels.end())
	{
		debug(LOG_ERROR, "Label %s not found", label.c_str());
		context.reportScriptError("labels.count(label) > 0", __LINE__, "hackMarkTiles_ByLabel");
		return;
	}
	const LabelRecord &l = it->second;
	if (l.type == SCRIPT_AREA)
	{
		// The far edge is excluded: an area from 256 to 640 marks tiles 2, 3 and 4, but not 5.
		for (int x = l.pos1x >> 7; x < (l.pos2x >> 7); ++x)
		{
			for (int y = l.pos1y >> 7; y < (l.pos2y >> 7); ++y)
			{
				markTile(x, y);
			}
		}
	}
	else if (l.type == SCRIPT_RADIUS)
	{
		// Scans the square around the circle, then keeps the tiles whose distance in whole tiles
		// is below the radius. With the centre at 1280 (tile 10) and r at 384, x runs from 7 to
		// 12; on the centre row tile 7 is at distance 3 and drops out, leaving 8 to 12.
		const int r = l.pos2x;
		for (int x = (l.pos1x - r) >> 7; x < ((l.pos1x + r) >> 7); ++x)
		{
			for (int y = (l.pos1y - r) >> 7; y < ((l.pos1y + r) >> 7); ++y)
			{
				// Tiles up to one step outside the map pass this test and are then pulled back to
				// the border by clampInt, so x = -1 is drawn at 0. Anything further out is dropped
				// before its distance is computed.
				if (x >= -1 && x <= mapWidth && y >= -1 && y <= mapHeight &&
				    iHypotenuse((l.pos1x >> 7) - x, (l.pos1y >> 7) - y) < (r >> 7))
				{
					markTile(clampInt(x, 0, mapWidth - 1), clampInt(y, 0, mapHeight - 1));
				}
			}
		}
	}
}

// Clears the highlight on the whole map, whichever label or script call set it. The mask keeps
// every other bit of the tile.
void scriptClearTileMarks()
{
	for (int y = 0; y < mapHeight; ++y)
	{
		for (int x = 0; x < mapWidth; ++x)
		{
			mapTile(x, y)->tileInfoBits &= static_cast<uint8_t>(~TILE_HIGHLIGHT);
		}
	}
}

// Highlights the place or objects a label stands for and, if asked, moves the view there. The name
// is checked before old marks are cleared, so an unknown label leaves the display as it was.
void scripting_engine::showLabel(const std::string &label, bool clearOld, bool jump)
{
	auto it = labels.find(label);
	if (it == labels.end())
	{
		debug(LOG_ERROR, "label %s not found", label.c_str());
		return;
	}
	if (clearOld)
	{
		scriptClearTileMarks();
	}
	const LabelRecord &l = it->second;
	// Stays empty when the label leads to no place, such as a missing object or a group without
	// members; the view then doesn't move.
	std::optional<std::pair<int, int>> jumpTile;
	switch (l.type)
	{
	case OBJ_DROID:
	case OBJ_STRUCTURE:
	case OBJ_FEATURE:
		if (BASE_OBJECT *psObj = objectFromTypeAndId(l.type, l.id, l.player))
		{
			markTile(psObj->pos.x >> 7, psObj->pos.y >> 7);
			jumpTile = {psObj->pos.x >> 7, psObj->pos.y >> 7};
		}
		break;
	case SCRIPT_POSITION:
	case SCRIPT_AREA:
	{
		jumpTile = {l.pos1x >> 7, l.pos1y >> 7};
		const int ex = l.type == SCRIPT_AREA ? l.pos2x >> 7 : std::min(mapWidth, (l.pos2x >> 7) + 1);
		const int ey = l.type == SCRIPT_AREA ? l.pos2y >> 7 : std::min(mapHeight, (l.pos2y >> 7) + 1);
		for (int x = l.pos1x >> 7; x < ex; ++x)
		{
			for (int y = l.pos1y >> 7; y < ey; ++y)
			{
				markTile(x, y);
			}
		}
		break;
	}
	case SCRIPT_GROUP:
		// Each script has its own group map, so the members this id has in every one of them are
		// marked. The first member found becomes the place to jump to.
		for (auto &entry : groupMaps)
		{
			for (const BASE_OBJECT *psObj : entry.second->getGroupObjects(l.id))
			{
				markTile(psObj->pos.x >> 7, psObj->pos.y >> 7);
				if (!jumpTile)
				{
					jumpTile = {psObj->pos.x >> 7, psObj->pos.y >> 7};
				}
			}
		}
		break;
	case SCRIPT_RADIUS:
	{
		jumpTile = {l.pos1x >> 7, l.pos1y >> 7};
		const int r = l.pos2x;
		// Here the loop bounds are cut to the map, so the part of a circle beyond the edge is
		// simply not drawn, unlike hackMarkTiles_ByLabel, which folds one outer row onto the
		// border.
		for (int x = std::max(0, (l.pos1x - r) >> 7); x < std::min(mapWidth, (l.pos1x + r) >> 7); ++x)
		{
			for (int y = std::max(0, (l.pos1y - r) >> 7); y < std::min(mapHeight, (l.pos1y + r) >> 7); ++y)
			{
				if (iHypotenuse((l.pos1x >> 7) - x, (l.pos1y >> 7) - y) < (r >> 7))
				{
					markTile(x, y);
				}
			}
		}
		break;
	}
	default:
		break;
	}
	if (jump && jumpTile)
	{
		view::centreViewOnTile(jumpTile->first, jumpTile->second);
	}
}

// With onlyActive set, labels that have fired are left out, while those without a trigger (-1) are
// still shown.
void scripting_engine::markAllLabels(bool onlyActive)
{
	for (const auto &label : labels)
	{
		if (!onlyActive || label.second.triggered <= 0)
		{
			// clearOld must be false here, or each label would wipe the marks of the one before
			// it. Marks from before this call therefore stay as well.
			showLabel(label.first, false, false);
		}
	}
}

// Tests one droid's position against every armed area and radius label. A label fires once and
// then rests until resetLabel arms it again. Where labels overlap, one call can fire several of
// them.
bool scripting_engine::areaLabelCheck(DROID *psDroid)
{
	const int x = psDroid->pos.x;
	const int y = psDroid->pos.y;
	bool activated = false;
	for (auto &label : labels)
	{
		LabelRecord &l = label.second;
		// Skips labels that have fired as well as those with no trigger. The subscriber is
		// compared with the droid's owner, not with the player of the script that gets the event.
		if (l.triggered != 0 || (l.subscriber != -1 && l.subscriber != psDroid->player))
		{
			continue;
		}
		// All comparisons are strict and in world units, so a droid exactly on the edge is still
		// outside: with a radius of 384, a distance of 383 fires and 384 doesn't.
		const bool inside = (l.type == SCRIPT_RADIUS && iHypotenuse(l.pos1x - x, l.pos1y - y) < l.pos2x) ||
		                    (l.type == SCRIPT_AREA && l.pos1x < x && x < l.pos2x && l.pos1y < y && y < l.pos2y);
		if (!inside)
		{
			continue;
		}
		// Set before the handlers are called, so that a new check during a handler finds the label
		// spent, and a reset made there isn't overwritten afterwards.
		l.triggered = static_cast<int32_t>(psDroid->id);
		activated = true;
		if (!scriptsAreReady())
		{
			// Reported as the trigger that the game calls.
			debug_log(__LINE__, LOG_INFO, "triggerEventArea", "Scripts not initialized yet");
			debug_assertFailed(__LINE__, "triggerEventArea", __FILE__ ":" VX_DEBUG_STRINGIFY(__LINE__), "scriptsReady");
		}
		// Every script hears of the entry, since labels belong to all of them.
		for (const auto &instance : scriptInstancesInOrder())
		{
			instance->handle_eventArea(label.first, psDroid);
		}
	}
	if (activated)
	{
		view::jsDebugNotifyLabelsChanged();
	}
	return activated;
}

// Marks the armed labels that this sighting satisfies and tells the caller which events to raise:
// first is true if an object label matched, second is the id of the matching group or 0 for none.
// It runs once per script because group membership differs between scripts, while the labels it
// marks are shared.
std::pair<bool, int> scripting_engine::seenLabelCheck(vxapi::scripting_instance *instance, const BASE_OBJECT *seen,
                                                      const BASE_OBJECT *viewer)
{
	GROUPMAP *psMap = getGroupMap(instance);
	ASSERT_OR_RETURN(std::make_pair(false, 0), psMap != nullptr, "Non-existent groupmap for engine");
	int groupId = 0;
	// An object that this script has put in no group isn't in the map, and groupId stays 0.
	if (auto it = psMap->objectToGroup.find(seen); it != psMap->objectToGroup.end())
	{
		groupId = it->second;
	}
	bool foundObj = false;
	bool foundGroup = false;
	for (auto &label : labels)
	{
		LabelRecord &l = label.second;
		if (l.triggered != 0 || (l.subscriber != -1 && l.subscriber != viewer->player))
		{
			continue;
		}
		if (l.type == SCRIPT_GROUP && l.id == groupId)
		{
			l.triggered = static_cast<int32_t>(viewer->id);
			foundGroup = true;
		}
		else if (l.type != SCRIPT_GROUP && l.id == static_cast<int32_t>(seen->id))
		{
			l.triggered = static_cast<int32_t>(viewer->id);
			foundObj = true;
		}
	}
	if (foundObj || foundGroup)
	{
		view::jsDebugNotifyLabelsChanged();
	}
	return {foundObj, foundGroup ? groupId : 0};
}

// False only when the scripts are ready and no label exists, which is just the case where
// triggerEventSeen would return without doing anything.
bool scripting_engine::sightingsWanted() const
{
	// Before the scripts are ready every sighting still goes to triggerEventSeen, which says so.
	return !scriptsAreReady() || !labels.empty();
}

// Asks seenLabelCheck for each script in turn and raises that script's events before going on to
// the next. The result is true whether or not a label matched, so it says nothing about the
// sighting.
bool scripting_engine::triggerEventSeen(BASE_OBJECT *psViewer, BASE_OBJECT *psSeen)
{
	ASSERT(scriptsAreReady(), "Scripts not initialized yet");
	// Only a label makes a sighting an event, and most games have none: nothing to look up for each script.
	if (!psViewer || !psSeen || labels.empty())
	{
		return true;
	}
	for (const auto &instance : scriptInstancesInOrder())
	{
		const std::pair<bool, int> result = seenLabelCheck(instance.get(), psSeen, psViewer);
		// The two results are independent: one sighting can raise both the object event and the
		// group event.
		if (result.first)
		{
			instance->handle_eventObjectSeen(psViewer, psSeen);
		}
		if (result.second)
		{
			// Any nonzero id counts, including the negative ones that loadLabels gives to groups.
			instance->handle_eventGroupSeen(psViewer, result.second);
		}
	}
	return true;
}

// Replaces all labels with those in the file. A missing file returns false and keeps the current
// labels; otherwise the result is true, even if some entries were skipped. Object and group ids in
// the file are translated to the ids in use now, so the objects must exist before this is called.
// perPlayerIdRemap may be null; if given, it must point to MAX_PLAYER_SLOTS tables.
bool scripting_engine::loadLabels(const char *filename,
                                  const std::unordered_map<uint32_t, uint32_t> &fixedMapToGeneratedId,
                                  const std::unordered_map<uint32_t, uint32_t> *perPlayerIdRemap, bool fromSaveGame)
{
	if (!PHYSFS_exists(filename))
	{
		debug(LOG_SAVE, "No %s found -- not adding any labels", filename);
		return false;
	}
	VxConfig ini(VxString::fromUtf8(filename), VxConfig::OpenReadOnly);
	labels.clear();
	const std::vector<VxString> list = ini.childGroups();
	debug(LOG_SAVE, "Loading %zu labels... (fixedMapToGeneratedId.count = %zu)", list.size(),
	      fixedMapToGeneratedId.size());
	// Groups are numbered downwards in file order: the first gets -1, the second -2.
	int nextGroupId = -1;
	// Both helpers read from the section that is open at the time, so they belong between
	// beginGroup and endGroup.
	auto vec2 = [&](const char *key) { return ini.vector2i(VxString::fromUtf8(key)); };
	auto intValue = [&](const char *key, int fallback)
	{ return ini.value(VxString::fromUtf8(key), json_variant(fallback)).toInt(); };
	for (const VxString &key : list)
	{
		ini.beginGroup(key);
		// The label's name comes from this value. The section name serves only to tell which kind
		// of label it is.
		const std::string name = ini.value(VxString::fromUtf8("label")).toVxString().toUtf8();
		const std::string group = key.toUtf8();
		// The first entry with a name wins. The section has to be closed before moving on, to keep
		// beginGroup and endGroup paired for the next one.
		if (labels.count(name) > 0)
		{
			debug(LOG_ERROR, "Duplicate label found");
			ini.endGroup();
			continue;
		}
		LabelRecord p;
		// rfind with start 0 can match only at the very beginning, so "area_3" counts as an area
		// but "my_area" doesn't.
		auto startsWith = [&](const char *prefix) { return group.rfind(prefix, 0) == 0; };
		if (startsWith("position"))
		{
			const auto pos = vec2("pos");
			// The file holds world units, so nothing is multiplied by 128 as in addLabel. Both
			// corners are the same point.
			p.pos1x = p.pos2x = pos.x;
			p.pos1y = p.pos2y = pos.y;
			p.id = -1;
			p.type = SCRIPT_POSITION;
			p.player = -1;
			p.triggered = intValue("triggered", -1);
			p.subscriber = -1;
		}
		else if (startsWith("area"))
		{
			const auto pos1 = vec2("pos1");
			const auto pos2 = vec2("pos2");
			p.pos1x = pos1.x;
			p.pos1y = pos1.y;
			p.pos2x = pos2.x;
			p.pos2y = pos2.y;
			p.id = -1;
			p.type = SCRIPT_AREA;
			p.player = intValue("player", -1);
			// Areas and radii are armed unless the file says otherwise, while positions, objects
			// and groups default to -1 and have no trigger.
			p.triggered = intValue("triggered", 0);
			p.subscriber = intValue("subscriber", -1);
		}
		else if (startsWith("radius"))
		{
			const auto pos = vec2("pos");
			p.pos1x = pos.x;
			p.pos1y = pos.y;
			p.pos2x = intValue("radius", 0);
			p.pos2y = 0;
			p.id = -1;
			p.type = SCRIPT_RADIUS;
			p.player = intValue("player", -1);
			p.triggered = intValue("triggered", 0);
			p.subscriber = intValue("subscriber", -1);
		}
		else if (startsWith("object"))
		{
			// The id may be translated twice, the second table working on the result of the first.
			// If the file says 12, the first table maps 12 to 500 and the player's table maps 500
			// to 731, the label ends up with 731. An id found in neither table is kept.
			p.id = intValue("id", 0);
			ASSERT(p.id > 0, "Unexpected id %d for object label", p.id);
			if (auto it = fixedMapToGeneratedId.find(static_cast<uint32_t>(p.id)); it != fixedMapToGeneratedId.end())
			{
				debug(LOG_MAP, "replaced fixed map id %d with %d", p.id, static_cast<int>(it->second));
				p.id = static_cast<int32_t>(it->second);
			}
			// Needed before the second translation, because the player selects the table.
			p.player = intValue("player", 0);
			// A player outside the remap tables keeps its id.
			if (perPlayerIdRemap && p.player >= 0 && p.player < static_cast<int>(MAX_PLAYER_SLOTS))
			{
				const auto &remap = perPlayerIdRemap[p.player];
				if (auto it = remap.find(static_cast<uint32_t>(p.id)); it != remap.end())
				{
					debug(LOG_MAP, "replaced with %i;%i", p.id, static_cast<int>(it->second));
					p.id = static_cast<int32_t>(it->second);
				}
			}
			p.type = intValue("type", 0);
			p.triggered = intValue("triggered", -1);
			p.subscriber = intValue("subscriber", -1);
			// A missing object is only reported and the label is stored all the same. After
			// loading a saved game this is expected, as the object may have died while its label
			// lived on.
			if (!objectFromTypeAndId(p.type, p.id, p.player))
			{
				if (fromSaveGame)
				{
					debug(LOG_SAVEGAME,
					      "Failed to find object that label references (probably destroyed before save): %s",
					      name.c_str());
				}
				else
				{
					ASSERT(false, "Failed to find object that label references: %s", name.c_str());
				}
			}
		}
		else if (startsWith("group"))
		{
			p.id = nextGroupId--;
			p.type = SCRIPT_GROUP;
			p.player = intValue("player", 0);
			p.triggered = intValue("triggered", -1);
			p.subscriber = intValue("subscriber", -1);
			// Members are listed as decimal strings, the form writeLabels uses, and are kept as
			// ids rather than pointers.
			for (const VxString &member : ini.value(VxString::fromUtf8("members")).toVxStringList())
			{
				bool ok = false;
				int id = member.toInt(&ok, 10);
				ASSERT(id > 0, "Unexpected id %d for group member", id);
				if (auto it = fixedMapToGeneratedId.find(static_cast<uint32_t>(id)); it != fixedMapToGeneratedId.end())
				{
					debug(LOG_NEVER, "replaced fixed map id %d with %d", id, static_cast<int>(it->second));
					id = static_cast<int>(it->second);
				}
				// The lookup that fills the group from these members before the game starts.
				const DROID *psObj =
				    IdToDroidIncludingMission(static_cast<uint32_t>(id), static_cast<uint32_t>(p.player));
				ASSERT(psObj, "Unit %d belonging to player %d not found from label %s", id, p.player, name.c_str());
				p.members.push_back(static_cast<uint32_t>(id));
			}
		}
		else
		{
			debug(LOG_ERROR, "Misnamed group in %s", filename);
			ini.endGroup();
			continue;
		}
		// Reached only by entries of a known kind, so a misnamed section adds no label.
		labels[name] = p;
		ini.endGroup();
	}
	return true;
}

// Saves every label in the form loadLabels reads, so section prefixes and key names have to stay
// the same in both. Coordinates are written in world units without rounding, and the trigger state
// goes along, so a label that has fired stays spent after loading.
bool scripting_engine::writeLabels(const char *filename)
{
	VxConfig ini(VxString::fromUtf8(filename), VxConfig::OpenReadWrite);
	// One counter per kind, in the order position, area, group, radius, object. They keep section
	// names unique: position_0, position_1, area_0.
	int c[5] = {};
	for (const auto &label : labels)
	{
		const LabelRecord &l = label.second;
		auto begin = [&](const char *prefix, int &counter)
		{ ini.beginGroup(VxString::fromUtf8(prefix + std::to_string(counter++))); };
		auto key = [](const char *k) { return VxString::fromUtf8(k); };
		switch (l.type)
		{
		case SCRIPT_POSITION:
			// Player and subscriber are left out because loadLabels sets both to -1 for a
			// position.
			begin("position_", c[0]);
			ini.setVector2i(key("pos"), {l.pos1x, l.pos1y});
			ini.setValue(key("label"), label.first);
			ini.setValue(key("triggered"), l.triggered);
			break;
		case SCRIPT_AREA:
			begin("area_", c[1]);
			ini.setVector2i(key("pos1"), {l.pos1x, l.pos1y});
			ini.setVector2i(key("pos2"), {l.pos2x, l.pos2y});
			ini.setValue(key("label"), label.first);
			ini.setValue(key("player"), l.player);
			ini.setValue(key("triggered"), l.triggered);
			ini.setValue(key("subscriber"), l.subscriber);
			break;
		case SCRIPT_GROUP:
		{
			// The group's id isn't written, since loadLabels numbers groups anew; the member list
			// is what carries the group over.
			begin("group_", c[2]);
			ini.setValue(key("player"), l.player);
			ini.setValue(key("triggered"), l.triggered);
			nlohmann::json members = nlohmann::json::array();
			for (uint32_t id : l.members)
			{
				members.push_back(std::to_string(id));
			}
			ini.setValue(key("members"), members);
			ini.setValue(key("label"), label.first);
			ini.setValue(key("subscriber"), l.subscriber);
			break;
		}
		case SCRIPT_RADIUS:
			begin("radius_", c[3]);
			ini.setVector2i(key("pos"), {l.pos1x, l.pos1y});
			ini.setValue(key("radius"), l.pos2x);
			ini.setValue(key("label"), label.first);
			ini.setValue(key("player"), l.player);
			ini.setValue(key("triggered"), l.triggered);
			ini.setValue(key("subscriber"), l.subscriber);
			break;
		// Droids, structures and features share this form, and the type value tells them apart on
		// loading.
		default:
			begin("object_", c[4]);
			ini.setValue(key("id"), l.id);
			ini.setValue(key("player"), l.player);
			ini.setValue(key("type"), l.type);
			ini.setValue(key("label"), label.first);
			ini.setValue(key("triggered"), l.triggered);
			break;
		}
		ini.endGroup();
	}
	return true;
}

// Turns each label into display text for the debug view. The names are indexed by the numeric
// type, so their order must follow those numbers; ERROR fills the numbers that no label should
// have.
std::vector<scripting_engine::LabelInfo> scripting_engine::debug_GetLabelInfo() const
{
	static const char *typeNames[] = {"DROID", "STRUCTURE", "FEATURE", "ERROR",  "POSITION", "AREA",
	                                  "ERROR", "ERROR",     "GROUP",   "RADIUS", "ERROR"};
	std::vector<LabelInfo> result;
	for (const auto &label : labels)
	{
		const LabelRecord &l = label.second;
		LabelInfo info;
		info.label = label.first;
		// The range check matches the table's eleven entries. A type outside it shows as "?"
		// instead of reading past the end.
		info.type = l.type >= 0 && l.type <= 10 ? typeNames[l.type] : "?";
		info.trigger = l.triggered == -1 ? "N/A" : l.triggered == 0 ? "Active" : "Done";
		info.owner = l.player == -1 ? "ALL" : std::to_string(l.player);
		info.subscriber = l.subscriber == -1 ? "ALL" : std::to_string(l.subscriber);
		result.push_back(info);
	}
	return result;
}

// This and the functions below let the game reach the one shared engine without handling it
// directly; they add no checks of their own.
bool triggerEventArea(DROID *psDroid)
{
	return scripting_engine::instance().areaLabelCheck(psDroid);
}

bool triggerEventSeen(BASE_OBJECT *psViewer, BASE_OBJECT *psSeen)
{
	return scripting_engine::instance().triggerEventSeen(psViewer, psSeen);
}

bool sightingsWanted()
{
	return scripting_engine::instance().sightingsWanted();
}

bool loadLabels(const char *filename, const std::unordered_map<uint32_t, uint32_t> &fixedMapToGeneratedId,
                const std::unordered_map<uint32_t, uint32_t> *perPlayerIdRemap, bool fromSaveGame)
{
	return scripting_engine::instance().loadLabels(filename, fixedMapToGeneratedId, perPlayerIdRemap, fromSaveGame);
}

bool writeLabels(const char *filename)
{
	return scripting_engine::instance().writeLabels(filename);
}
