// Unit records of a save: base fields, weapons, orders, action, group, components and movement.
#include "src/save/droidfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonvariant.h"
#include "lib/framework/vxconfig.h"
#include "map/objectgrid.h"
#include "src/droid/action.h"
#include "src/droid/cmddroid.h"
#include "src/droid/orderdef.h"
#include "src/map/formation.h"
#include "src/map/mapgrid.h"
#include "src/map/pathfinding.h"
#include "src/map/visibility.h"
#include "src/mission/transporter.h"
#include "src/objects/missionlists.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/experience.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/save/gamedata.h"
#include "src/save/jsonsave.h"
#include "src/save/objectfields.h"
#include "src/save/objectrecords.h"
#include "src/script/startpositions.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <map>
#include <unordered_map>

using nlohmann::json;

namespace
{
// Positions are stored as arrays of two numbers, the form recordPair reads back.
json pair(const Vector2i &v)
{
	return json::array({v.x, v.y});
}

Vector2i recordPair(const json &record, const char *key)
{
	int32_t v[2];
	recordNumbers(record, key, v, 2);
	return Vector2i{v[0], v[1]};
}

const char *componentId(const BASE_STATS *psStats)
{
	return psStats ? psStats->id.c_str() : "";
}

// Component ids are written instead of table indices, so a save still fits when the stats tables
// change their order; componentIndex looks the ids up again on loading.
json parts(const DROID *psDroid)
{
	json p = json::object();
	p["body"] = componentId(psDroid->getBodyStats());
	p["propulsion"] = componentId(psDroid->getPropulsionStats());
	p["brain"] = componentId(psDroid->getBrainStats());
	p["repair"] = componentId(psDroid->getRepairStats());
	p["ecm"] = componentId(psDroid->getECMStats());
	p["sensor"] = componentId(psDroid->getSensorStats());
	p["construct"] = componentId(psDroid->getConstructStats());
	for (unsigned i = 0; i < psDroid->numWeaps && i < MAX_WEAPONS; ++i)
	{
		// Weapon keys count from 1, so slot 0 is "weapon/1", while the attackRun and actionTarget
		// keys count from 0. The reader relies on both.
		p["weapon/" + std::to_string(i + 1)] = componentId(psDroid->getWeaponStats(int(i)));
	}
	return p;
}
} // namespace

// The slash is part of a flat key, not a nested object: with prefix "order" the type is stored
// under "order/type". getIniDroidOrder reads the same names, so the two must change together.
void setIniDroidOrder(json &record, const std::string &prefix, const DroidOrderInfo &order)
{
	record[prefix + "/type"] = int(order.type);
	record[prefix + "/pos"] = pair(order.pos);
	record[prefix + "/pos2"] = pair(order.pos2);
	record[prefix + "/direction"] = order.direction;
	record[prefix + "/index"] = order.index;
	record[prefix + "/rtrType"] = int(order.rtrType);
	setIniBaseObject(record, prefix + "/obj", order.psObj);
	// The stats key is left out when the order has none, as there is no id to write.
	if (order.psStats != nullptr)
	{
		record[prefix + "/stats"] = order.psStats->id;
	}
}

// Writes one unit as a flat record. Enum values go in as plain numbers, so renumbering an enum
// changes the meaning of saves already written. Links to other objects are stored as ids and
// resolved by loadSaveDroidPointers.
json writeDroid(const DROID *psDroid, bool onMission)
{
	json r = json::object();
	r["name"] = psDroid->name;
	r["originalBody"] = psDroid->originalBody;
	writeSaveObject(r, psDroid);
	writeWeaponSlots(r, psDroid->asWeaps, psDroid->numWeaps);
	for (unsigned i = 0; i < MAX_WEAPONS; ++i)
	{
		// Written for all slots, armed or not, because the loader reads all of them back.
		setIniBaseObject(r, "actionTarget/" + std::to_string(i), psDroid->psActionTarget[i]);
	}
	// Leaves out zeros to keep records small. A key written this way must be read with a default
	// of 0, as buildFromRecord does.
	const auto writeIfSet = [&r](const char *key, uint32_t value)
	{
		if (value != 0)
		{
			r[key] = value;
		}
	};
	writeIfSet("lastFrustratedTime", psDroid->lastFrustratedTime);
	writeIfSet("experience", psDroid->experience);
	writeIfSet("kills", psDroid->kills);
	// A negative value is left out, and buildFromRecord reads a missing key as -1, so 0 points
	// stay distinct from a negative value.
	if (psDroid->shieldPoints >= 0)
	{
		r["shieldPoints"] = psDroid->shieldPoints;
	}
	writeIfSet("shieldRegenTime", psDroid->shieldRegenTime);
	writeIfSet("shieldInterruptRegenTime", psDroid->shieldInterruptRegenTime);
	setIniDroidOrder(r, "order", psDroid->order);
	r["orderList/size"] = psDroid->listSize;
	// Stops at the shorter of listSize and the vector, so that a listSize ahead of the stored
	// orders doesn't read past the end.
	for (int i = 0; i < psDroid->listSize && size_t(i) < psDroid->asOrderList.size(); ++i)
	{
		setIniDroidOrder(r, "orderList/" + std::to_string(i), psDroid->asOrderList[size_t(i)]);
	}
	r["secondaryOrder"] = psDroid->secondaryOrder;
	r["action"] = int(psDroid->action);
	// The name is there for people reading the save; loading uses the number under "action".
	const char *actionName = getDroidActionName(psDroid->action);
	r["actionString"] = actionName ? actionName : "ACTION UNKNOWN";
	r["action/pos"] = pair(psDroid->actionPos);
	r["actionStarted"] = psDroid->actionStarted;
	r["actionPoints"] = psDroid->actionPoints;
	// Id, player and type together are what loadSaveDroidPointers needs to look the structure up
	// again.
	if (const STRUCTURE *base = psDroid->psBaseStruct)
	{
		r["baseStruct/id"] = base->id;
		r["baseStruct/player"] = base->player;
		r["baseStruct/type"] = int(base->type);
	}
	if (psDroid->psGroup != nullptr)
	{
		// This id links records within the save. The loader maps it to a newly made group, whose
		// own id may differ.
		r["aigroup"] = psDroid->psGroup->id;
		r["aigroup/type"] = int(psDroid->psGroup->type);
	}
	r["group"] = psDroid->group;
	r["repairGroup"] = psDroid->repairGroup;
	// A commander that is already dead isn't named, since the loader would look for a unit that
	// the save may not hold.
	if (hasCommander(psDroid) && psDroid->psGroup->psCommander->died <= 1)
	{
		r["commander"] = psDroid->psGroup->psCommander->id;
	}
	if (psDroid->resistance > 0)
	{
		r["resistance"] = psDroid->resistance;
	}
	// Also decides when the record is read: see readingBonus.
	r["droidType"] = int(psDroid->droidType);
	r["weapons"] = psDroid->numWeaps;
	r["parts"] = parts(psDroid);
	const MOVE_CONTROL &move = psDroid->sMove;
	r["moveStatus"] = int(move.Status);
	r["pathIndex"] = move.pathIndex;
	// The count comes with one numbered key per node, and the reader sizes the path by it before
	// reading the nodes.
	r["pathLength"] = move.asPath.size();
	for (size_t i = 0; i < move.asPath.size(); ++i)
	{
		r["pathNode/" + std::to_string(i)] = pair(move.asPath[i]);
	}
	r["moveDestination"] = pair(move.moveDestination);
	r["moveSource"] = pair(move.moveSource);
	r["moveTarget"] = pair(move.moveTarget);
	r["moveSpeed"] = move.moveSpeed;
	r["moveDirection"] = move.moveDirection;
	r["bumpDir"] = move.bumpDir;
	r["vertSpeed"] = move.vertSpeed;
	r["bumpTime"] = move.bumpTime;
	r["shuffleStart"] = move.shuffleStart;
	// How long it has crept round its next path point: past a while it counts the point as reached from further off.
	if (move.ticksNearTarget != 0)
	{
		r["ticksNearTarget"] = move.ticksNearTarget;
	}
	for (unsigned i = 0; i < MAX_WEAPONS; ++i)
	{
		// Despite its key, this holds the slot's used ammunition.
		r["attackRun/" + std::to_string(i)] = psDroid->asWeaps[i].usedAmmo;
	}
	r["lastBump"] = move.lastBump;
	r["pauseTime"] = move.pauseTime;
	// Only x and y are kept; readMovement sets the height to 0.
	r["bumpPosition"] = json::array({move.bumpPosition.x, move.bumpPosition.y});
	if (const UNIT_FORMATION *formation = psDroid->psFormation)
	{
		// The pace of its slowest unit so far, which stays when that unit leaves.
		r["formation"] = {{"direction", formation->dir},
		                  {"x", formation->x},
		                  {"y", formation->y},
		                  {"speedLimit", formation->speedLimit}};
	}
	r["underRepair"] = psDroid->underRepair;
	r["onMission"] = onMission;
	return r;
}

bool writeDroidFile(const char *fileName, const PerPlayerDroidLists &lists)
{
	// Compared by address, so the caller must pass the mission lists themselves: a copy would be
	// written as units on the map.
	const bool onMission = &lists == &mission.apsDroidLists;
	json document = json::object();
	// Runs on across players and passengers, so that no two records share a number.
	size_t counter = 0;
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		for (const DROID *psDroid : lists[player])
		{
			std::string lastKey = objectRecordKey("droid_", counter++);
			document[lastKey] = writeDroid(psDroid, onMission);
			if (!psDroid->isTransporter())
			{
				continue;
			}
			if (psDroid->psGroup != nullptr)
			{
				// Passengers are in the carrier's group and not in the player's list, so they are
				// written here, right after their carrier. The carrier is in the group too and
				// would otherwise be written twice.
				for (const DROID *passenger : psDroid->psGroup->psList)
				{
					if (passenger != psDroid)
					{
						lastKey = objectRecordKey("droid_", counter++);
						document[lastKey] = writeDroid(passenger, onMission);
					}
				}
			}
			if (onMission)
			{
				document[lastKey]["position"] = json::array({OFF_MAP_POS, OFF_MAP_POS, -1});
			}
		}
	}
	return saveJSONToFile(document, fileName);
}

// Resolves the target object at once, so it may run only when the objects it can name have been
// created. That is why orders are read by loadSaveDroidPointers and not while units are being
// built.
void getIniDroidOrder(const json &record, const std::string &prefix, DroidOrderInfo &order)
{
	order.type = static_cast<DroidOrderType>(recordInt(record, (prefix + "/type").c_str(), 0));
	order.pos = recordPair(record, (prefix + "/pos").c_str());
	order.pos2 = recordPair(record, (prefix + "/pos2").c_str());
	order.direction = uint16_t(recordInt(record, (prefix + "/direction").c_str(), 0));
	order.index = uint32_t(recordInt(record, (prefix + "/index").c_str(), 0));
	order.rtrType = static_cast<RtrType>(recordInt(record, (prefix + "/rtrType").c_str(), 0));
	order.psObj = getIniBaseObject(record, prefix + "/obj");
	order.psStats = getIniStructureStats(record, prefix);
}

namespace
{
// Transporters first, then commanders (unless units are being moved to safety), then the rest.
int readingBonus(const json &record)
{
	// While units are being moved to safety, commanders are read in key order among the others.
	const bool droidsToSafety = getDroidsToSafetyFlag();
	// Normally a transporter gets 3, a super transporter 2, a commander 1 and the rest 0. While
	// units go to safety these are 2, 1, 0 and 0, so commanders tie with ordinary units.
	const int extra = droidsToSafety ? 0 : 1;
	switch (static_cast<DROID_TYPE>(recordInt(record, "droidType", 0)))
	{
	case DROID_TRANSPORTER:
		return 2 + extra;
	case DROID_SUPERTRANSPORTER:
		return 1 + extra;
	case DROID_COMMAND:
		return extra;
	default:
		return 0;
	}
}

// A missing id is replaced by the id given in `empty`. An id that isn't found, like any index
// below 1, becomes 0, so an unknown component leaves the part empty instead of failing the load.
uint8_t componentIndex(const json &partsRecord, const char *key, COMPONENT_TYPE type, const char *empty)
{
	std::string id = recordText(partsRecord, key);
	if (id.empty())
	{
		id = empty;
	}
	const int index = getCompFromID(type, id);
	return uint8_t(index < 1 ? 0 : index);
}

// The design a record names, or one made from its parts; null (with a message) when a named design is unknown.
const DROID_TEMPLATE *recordTemplate(const json &record, int player, DROID_TEMPLATE &made)
{
	// A design found by name belongs to the template store and leaves `made` untouched. Otherwise
	// the result points at `made`, so the caller must keep that alive while it uses the design.
	if (record.contains("template"))
	{
		const std::string id = recordText(record, "template");
		const DROID_TEMPLATE *design = findTemplateById(id.c_str());
		if (design == nullptr)
		{
			debug(LOG_ERROR, "Unable to find template for %s for player %d -- unit skipped", id.c_str(), player);
		}
		return design;
	}
	made.name = record.contains("name") ? recordText(record, "name") : std::string("UNKNOWN");
	made.droidType = static_cast<DROID_TYPE>(recordInt(record, "droidType", 0));
	int64_t weapons = recordInt(record, "weapons", 0);
	// Too many weapons are reported and cut to MAX_WEAPONS, a negative number becomes 0, and the
	// unit is still built.
	if (weapons > MAX_WEAPONS)
	{
		debug(LOG_ERROR, "Invalid numWeaps (%d)", int(std::min<int64_t>(weapons, INT32_MAX)));
		weapons = MAX_WEAPONS;
	}
	made.numWeaps = int8_t(std::max<int64_t>(weapons, 0));
	// Without a usable parts object the lookups run on an empty one, so the components all take
	// their fallback ids.
	const json partsRecord =
	    record.contains("parts") && record.at("parts").is_object() ? record.at("parts") : json::object();
	made.asParts[COMP_BODY] = componentIndex(partsRecord, "body", COMP_BODY, "ZNULLBODY");
	made.asParts[COMP_PROPULSION] = componentIndex(partsRecord, "propulsion", COMP_PROPULSION, "ZNULLPROP");
	made.asParts[COMP_BRAIN] = componentIndex(partsRecord, "brain", COMP_BRAIN, "ZNULLBRAIN");
	made.asParts[COMP_REPAIRUNIT] = componentIndex(partsRecord, "repair", COMP_REPAIRUNIT, "ZNULLREPAIR");
	made.asParts[COMP_ECM] = componentIndex(partsRecord, "ecm", COMP_ECM, "ZNULLECM");
	made.asParts[COMP_SENSOR] = componentIndex(partsRecord, "sensor", COMP_SENSOR, "ZNULLSENSOR");
	made.asParts[COMP_CONSTRUCT] = componentIndex(partsRecord, "construct", COMP_CONSTRUCT, "ZNULLCONSTRUCT");
	for (int i = 0; i < MAX_WEAPONS; ++i)
	{
		// Fills all slots, whatever numWeaps says, so none is left unset.
		made.asWeaps[i] =
		    componentIndex(partsRecord, ("weapon/" + std::to_string(i + 1)).c_str(), COMP_WEAPON, "ZNULLWEAPON");
	}
	return &made;
}

// Joins the unit to the group its record names; transporters and commanders bring their own.
void mapGroup(DROID *psDroid, const json &record, const std::string &key, std::map<int64_t, DROID_GROUP *> &groups)
{
	// Works because leaders are read first. A transporter saved with group 7 enters its own new
	// group under 7; a passenger read later with 7 finds that entry and joins. A missing key reads
	// as -1, meaning no group.
	const int64_t saved = recordInt(record, "aigroup", -1);
	const bool leads = psDroid->isTransporter() || psDroid->droidType == DROID_COMMAND;
	if (saved < 0)
	{
		// Transporters and commanders are expected to be built with a group of their own, even
		// when the record names none.
		if (leads && debugAssert(psDroid->psGroup != nullptr, "Droid did not get created with group!: %s", key.c_str()))
		{
			ASSERT(groups.count(psDroid->psGroup->id) == 0, "Droid created with conflicting group id (%d)!: %s",
			       int(psDroid->psGroup->id), key.c_str());
		}
		return;
	}
	DROID_GROUP *joined = nullptr;
	const auto found = groups.find(saved);
	if (found != groups.end())
	{
		found->second->add(psDroid);
		joined = found->second;
	}
	else if (!leads)
	{
		// No leader has claimed this id, so the unit stays in the game without the saved group.
		debug(LOG_ERROR, "Failed to find & map group (%d) for droid: %s", int(saved), key.c_str());
	}
	else if (debugAssert(psDroid->psGroup != nullptr, "Droid did not get created with group!: %s", key.c_str()))
	{
		// First leader seen with this id: its own group now stands for the saved one.
		groups[saved] = psDroid->psGroup;
		joined = psDroid->psGroup;
	}
	// Cargo isn't on the map, so it can't stay selected and must not go on lighting up terrain.
	// The carrier itself keeps its visibility.
	if (joined != nullptr && joined->type == GT_TRANSPORT)
	{
		psDroid->selected = false;
		if (!psDroid->isTransporter())
		{
			visRemoveVisibility(psDroid);
		}
	}
}

void readMovement(DROID *psDroid, const json &record)
{
	MOVE_CONTROL &move = psDroid->sMove;
	move.Status = static_cast<MOVE_STATUS>(recordInt(record, "moveStatus", 0));
	move.pathIndex = int32_t(recordInt(record, "pathIndex", 0));
	// Bounds the length before the path is sized, so that a damaged record can't ask for an
	// enormous amount of memory.
	const int64_t length = std::clamp<int64_t>(recordInt(record, "pathLength", 0), 0, 65535);
	move.asPath.resize(size_t(length));
	for (size_t i = 0; i < move.asPath.size(); ++i)
	{
		move.asPath[i] = recordPair(record, ("pathNode/" + std::to_string(i)).c_str());
	}
	move.moveDestination = recordPair(record, "moveDestination");
	move.moveSource = recordPair(record, "moveSource");
	move.moveTarget = recordPair(record, "moveTarget");
	move.moveSpeed = int32_t(recordInt(record, "moveSpeed", 0));
	move.moveDirection = uint16_t(recordInt(record, "moveDirection", 0));
	move.bumpDir = uint16_t(recordInt(record, "bumpDir", 0));
	move.vertSpeed = int32_t(recordInt(record, "vertSpeed", 0));
	move.bumpTime = uint32_t(recordInt(record, "bumpTime", 0));
	move.shuffleStart = uint32_t(recordInt(record, "shuffleStart", 0));
	// Clamped before the cast: a plain cast would turn -1 into the largest count.
	move.ticksNearTarget = uint32_t(std::clamp<int64_t>(recordInt(record, "ticksNearTarget", 0), 0, UINT32_MAX));
	for (int i = 0; i < MAX_WEAPONS; ++i)
	{
		// Takes back the used ammunition that writeDroid stored under this key.
		psDroid->asWeaps[i].usedAmmo = uint32_t(recordInt(record, ("attackRun/" + std::to_string(i)).c_str(), 0));
	}
	move.lastBump = uint16_t(recordInt(record, "lastBump", 0));
	move.pauseTime = uint16_t(recordInt(record, "pauseTime", 0));
	const Vector2i bump = recordPair(record, "bumpPosition");
	move.bumpPosition = Vector3i{bump.x, bump.y, 0};
}

void readFormation(DROID *psDroid, const json &record)
{
	if (!record.contains("formation") || !record.at("formation").is_object())
	{
		return;
	}
	const json &formation = record.at("formation");
	if (!debugAssert(formation.contains("direction") && formation.contains("x") && formation.contains("y"),
	                 "Missing one or more expected formation details"))
	{
		return;
	}
	const int32_t x = int32_t(recordInt(formation, "x", 0));
	const int32_t y = int32_t(recordInt(formation, "y", 0));
	// The first unit of a formation to be read creates it; later ones of the same player find it
	// by its position and join.
	psDroid->psFormation = formationFind(psDroid->player, x, y);
	if (psDroid->psFormation != nullptr)
	{
		formationJoin(psDroid->psFormation, psDroid);
	}
	else if (formationNew(&psDroid->psFormation, psDroid->player, FS_LINE, x, y,
	                      uint16_t(recordInt(formation, "direction", 0))))
	{
		formationJoin(psDroid->psFormation, psDroid);
	}
	if (psDroid->psFormation != nullptr && formation.contains("speedLimit"))
	{
		// Applied after joining and able to lower the limit but not raise it: with a present limit
		// of 100, a saved 80 gives 80 and a saved 150 stays at 100.
		const int64_t limit = recordInt(formation, "speedLimit", psDroid->psFormation->speedLimit);
		psDroid->psFormation->speedLimit =
		    uint32_t(std::clamp<int64_t>(limit, 0, int64_t(psDroid->psFormation->speedLimit)));
	}
}

// Units of the load saved while waiting for their routes, in the order they were read, with their ids.
std::vector<std::pair<DROID *, uint32_t>> routesToAskAgain;

// A unit saved while waiting for its route asks for it again and goes on waiting: its movement collects the route
// on the tick it would have in the game that was saved, and sets off then. One that cannot ask sulks. It asks once
// the whole save is loaded, not while its record is read, when the save's buildings that the route must go round
// are not placed yet.
void restartRoute(DROID *psDroid)
{
	MOVE_CONTROL &move = psDroid->sMove;
	if (move.Status != MOVEWAITROUTE)
	{
		return;
	}
	// The request is made from the inactive state and not as a unit already waiting; the waiting
	// state returns only when the path finder answers FPR_WAIT.
	move.Status = MOVEINACTIVE;
	if (fpathDroidRoute(psDroid, move.moveDestination.x, move.moveDestination.y, FMT_MOVE) == FPR_WAIT)
	{
		move.Status = MOVEWAITROUTE;
		return;
	}
	// Any other answer ends here, so the unit isn't left waiting for a route that nobody is
	// working out.
	move.Status = MOVEINACTIVE;
	actionDroid(psDroid, DACTION_SULK);
}

void readWeaponSlots(DROID *psDroid, const json &record)
{
	// numWeaps must be right by now; the build has set it from the design.
	readWeaponSlots(record, psDroid->asWeaps, psDroid->numWeaps);
}

// Builds the unit of one record; null when the record is skipped, false in failed when the build itself failed.
DROID *buildFromRecord(const char *fileName, const std::string &key, const json &record, size_t position, bool &failed)
{
	// The player is checked first, since it indexes the per-player tables further on. A bad player
	// or an unknown design skips this record, while a failed build sets `failed` and ends the
	// load.
	const int player = getPlayer(record);
	if (player < 0 || player >= MAX_PLAYERS)
	{
		debug(LOG_ERROR, "%s: %s has no valid player", fileName, key.c_str());
		return nullptr;
	}
	const int64_t id = savedObjectId(record, fileName);
	int32_t pos[3], rot[3];
	recordTriple(record, "position", pos);
	recordTriple(record, "rotation", rot);
	const bool onMission = savedFlag(record, "onMission");
	DROID_TEMPLATE made;
	const DROID_TEMPLATE *design = recordTemplate(record, player, made);
	if (design == nullptr)
	{
		return nullptr;
	}
	// Keeps units one tile inside the edges: on a map 64 tiles wide, x lies between 1 and 63
	// tiles. The inner max keeps the upper bound from falling below the lower on a tiny map, which
	// std::clamp doesn't allow. Mission units are left alone, as they may be saved with a position
	// off the map.
	if (!onMission)
	{
		pos[0] = std::clamp(pos[0], TILE_UNITS, std::max(TILE_UNITS, (mapWidth - 1) * TILE_UNITS));
		pos[1] = std::clamp(pos[1], TILE_UNITS, std::max(TILE_UNITS, (mapHeight - 1) * TILE_UNITS));
	}
	const Vector3i at{pos[0], pos[1], pos[2]};
	const Rotation rotation{uint16_t(rot[0]), uint16_t(rot[1]), uint16_t(rot[2])};
	// Building a saved unit isn't news for other players, so messages are held back. The switch
	// must go off again before any return below, or later messages would be lost too.
	suppressMultiMessages(true);
	// The saved id is kept when it fits 32 bits and isn't 0, because orders, targets and
	// commanders in other records refer to it. Otherwise the build picks one.
	DROID *psDroid = id > 0 && id <= int64_t(UINT32_MAX)
	                     ? reallyBuildDroid(design, at, unsigned(player), onMission, rotation, uint32_t(id))
	                     : reallyBuildDroid(design, at, unsigned(player), onMission, rotation);
	suppressMultiMessages(false);
	if (!debugAssert(psDroid != nullptr, "Failed to build unit %s", key.c_str()))
	{
		failed = true;
		return nullptr;
	}
	if (!onMission)
	{
		// Back at the height it stood at: a unit beside ground that a building levelled since it last moved does
		// not stand on that ground, and its height decides what it sees and where its shots start.
		psDroid->pos.z = std::clamp(pos[2], -TILE_MAX_HEIGHT, 4 * TILE_MAX_HEIGHT);
		psDroid->prevSpacetime.pos = psDroid->pos;
		// And at the tilt it was saved with, not the one its creation aligned it to.
		psDroid->rot = rotation;
		psDroid->prevSpacetime.rot = rotation;
	}
	ASSERT(recordInt(record, "id", -1) != 0, "Droid ID should never be zero here");
	// Read before the health, whose fallback is the full body value.
	if (record.contains("originalBody"))
	{
		psDroid->originalBody = uint32_t(recordInt(record, "originalBody", 0));
	}
	psDroid->body = uint32_t(healthValue(record, int(psDroid->originalBody)));
	ASSERT(psDroid->body != 0, "%s : %d has zero hp!", fileName, int(position));
	psDroid->experience = uint32_t(recordInt(record, "experience", 0));
	psDroid->shieldPoints = int32_t(recordInt(record, "shieldPoints", -1));
	psDroid->shieldRegenTime = uint32_t(recordInt(record, "shieldRegenTime", 0));
	psDroid->shieldInterruptRegenTime = uint32_t(recordInt(record, "shieldInterruptRegenTime", 0));
	psDroid->kills = uint32_t(recordInt(record, "kills", 0));
	// A record without this key keeps the secondary orders the unit was built with. The pending
	// copy is set equal, so no change appears to be under way.
	psDroid->secondaryOrder = uint32_t(recordInt(record, "secondaryOrder", psDroid->secondaryOrder));
	psDroid->secondaryOrderPending = psDroid->secondaryOrder;
	// Set after the build, so the saved action replaces the one a new unit starts with. Its
	// targets are filled in later by loadSaveDroidPointers.
	psDroid->action = static_cast<DROID_ACTION>(recordInt(record, "action", 0));
	psDroid->actionPos = recordPair(record, "action/pos");
	psDroid->actionStarted = uint32_t(recordInt(record, "actionStarted", 0));
	psDroid->actionPoints = uint32_t(recordInt(record, "actionPoints", 0));
	psDroid->resistance = int16_t(recordInt(record, "resistance", 0));
	psDroid->lastFrustratedTime = uint32_t(recordInt(record, "lastFrustratedTime", 0));
	loadSaveObject(record, psDroid);
	// Follows the build, which made fresh weapon slots from the design; earlier values would have
	// been overwritten.
	readWeaponSlots(psDroid, record);
	psDroid->group = uint8_t(recordInt(record, "group", 255));
	psDroid->repairGroup = uint8_t(recordInt(record, "repairGroup", 255));
	return psDroid;
}
} // namespace

// First of two passes over a unit file. It creates units, groups, paths and formations and puts
// the units in the lists; links to other objects wait for loadSaveDroidPointers. After a failed
// build it stops reading, still orders the units it has, and returns false.
bool loadSaveDroid(const char *fileName, PerPlayerDroidLists &lists)
{
	const auto document = parseObjectFile(fileName, "unit");
	if (!document)
	{
		return false;
	}
	// Holds pointers into the document, so that must stay alive and unchanged until the function
	// ends.
	std::vector<std::pair<std::string, const json *>> records;
	for (const auto &member : document->items())
	{
		if (member.value().is_object())
		{
			records.emplace_back(member.key(), &member.value());
		}
	}
	// Record order is kept for the lists; reading order puts transporters and commanders before the rest.
	std::vector<size_t> reading(records.size());
	for (size_t i = 0; i < reading.size(); ++i)
	{
		reading[i] = i;
	}
	// The sort has to be stable: records of equal rank, which is most of them, keep the order they
	// have in the document.
	std::stable_sort(reading.begin(), reading.end(),
	                 [&records](size_t a, size_t b)
	                 { return readingBonus(*records[a].second) > readingBonus(*records[b].second); });
	// From the group id in the save to the live group. It lives for one call, so ids in one file
	// don't mix with those of another.
	std::map<int64_t, DROID_GROUP *> aigroupToDroidGroupMapping;
	std::vector<DROID *> placed(records.size(), nullptr);
	bool failed = false;
	for (size_t position = 0; position < reading.size() && !failed; ++position)
	{
		// A quit leaves at once: the units read so far stay in the lists without being put in
		// record order.
		if (loadStoppedByQuit(position))
		{
			return false;
		}
		const std::string &key = records[reading[position]].first;
		const json &record = *records[reading[position]].second;
		DROID *psDroid = buildFromRecord(fileName, key, record, position, failed);
		if (psDroid == nullptr)
		{
			continue;
		}
		// Must come before the passenger test below, which looks at the group joined here.
		mapGroup(psDroid, record, key, aigroupToDroidGroupMapping);
		readMovement(psDroid, record);
		if (psDroid->isVtol() && psDroid->sMove.Status != MOVEINACTIVE)
		{
			psDroid->rot.pitch = 0;
		}
		const int64_t underRepair = recordInt(record, "underRepair", 0);
		if (underRepair > 65535)
		{
			debug(LOG_INFO, "Out of bounds underRepair value: %u",
			      unsigned(std::min<int64_t>(underRepair, UINT32_MAX)));
		}
		// Clamped and not just cast: 70000 becomes 65535, while a cast to 16 bits would leave
		// 4464.
		psDroid->underRepair = uint16_t(std::clamp<int64_t>(underRepair, 0, 65535));
		readFormation(psDroid, record);
		if (psDroid->sMove.Status == MOVEWAITROUTE)
		{
			// The id goes with the pointer so that restartSavedRoutes can tell whether the memory
			// still holds the same unit.
			routesToAskAgain.emplace_back(psDroid, psDroid->id);
		}
		// A start position of 0, 0 counts as not set. The first construction unit read for such a
		// player supplies it, and later ones find it set.
		if (scriptGetStartPos(int(psDroid->player)) == Vector2i{0, 0} && psDroid->droidType == DROID_CONSTRUCT)
		{
			scriptSetStartPos(int(psDroid->player), psDroid->pos.x, psDroid->pos.y);
		}
		// Passengers are reached through their carrier's group. Adding them to the list as well
		// would have them handled as units on the map.
		const bool passenger =
		    psDroid->psGroup != nullptr && psDroid->psGroup->type == GT_TRANSPORT && !psDroid->isTransporter();
		if (!passenger)
		{
			addDroid(psDroid, lists);
			// Stored at the record's own place, not at its place in reading order, which is what
			// lets the loop below restore the saved order.
			placed[reading[position]] = psDroid;
		}
	}
	// A saved game goes on as it was: each list keeps the order its records were written in.
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		// The units of one player in record order, without the gaps left by passengers and skipped
		// records.
		std::vector<DROID *> ofPlayer;
		for (DROID *psDroid : placed)
		{
			if (psDroid != nullptr && psDroid->player == player)
			{
				ofPlayer.push_back(psDroid);
			}
		}
		keepRecordOrder(lists[player], ofPlayer);
	}
	return !failed;
}

// To be called once everything the save places is there. Units are asked in the order they were
// read, so that each run asks for routes in the same order.
void restartSavedRoutes()
{
	std::vector<std::pair<DROID *, uint32_t>> waiting;
	// Emptied before the work starts, so a unit isn't asked twice and the loop doesn't depend on a
	// list that could change under it.
	waiting.swap(routesToAskAgain);
	for (const auto &[psDroid, id] : waiting)
	{
		// A unit freed since it was read (a load that failed after it) is not asked for.
		if (objmemIsLive(psDroid) && psDroid->id == id)
		{
			restartRoute(psDroid);
		}
	}
}

// Drops the waiting requests without acting on them, so that units of an abandoned load don't
// carry over into the next one.
void forgetSavedRoutes()
{
	routesToAskAgain.clear();
}

// Second pass: fills in what refers to other objects. It needs the units of this file in `lists`
// and the objects they point at already created, or the lookups come back with nothing.
void loadSaveDroidPointers(const char *fileName, PerPlayerDroidLists &lists)
{
	const auto document = parseJsonFile(fileName);
	if (!document || !document->is_object())
	{
		return;
	}
	// The units of each list by id, transporter cargo included, the first in list order for an id: one look-up
	// per record instead of a walk of the list.
	std::array<std::unordered_map<uint32_t, DROID *>, MAX_PLAYERS> byId;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		for (DROID *candidate : lists[player])
		{
			// emplace keeps an entry that is already there, which is what makes the first unit
			// with an id win.
			byId[player].emplace(candidate->id, candidate);
			if (candidate->isTransporter() && candidate->psGroup != nullptr)
			{
				for (DROID *passenger : candidate->psGroup->psList)
				{
					byId[player].emplace(passenger->id, passenger);
				}
			}
		}
	}
	size_t counted = 0;
	for (const auto &member : document->items())
	{
		if (loadStoppedByQuit(counted++))
		{
			return;
		}
		const json &record = member.value();
		if (!record.is_object())
		{
			continue;
		}
		const int64_t id = recordInt(record, "id", -1);
		// Records without an id read as -1 and are passed over like those with 0, since neither
		// can name a unit.
		if (id <= 0)
		{
			continue;
		}
		const int player = getPlayer(record);
		if (player < 0 || player >= MAX_PLAYERS)
		{
			continue;
		}
		// An id beyond 32 bits counts as not found. Cut down, 4294967297 would become 1 and hit
		// another unit.
		const auto found = id <= int64_t(UINT32_MAX) ? byId[player].find(uint32_t(id)) : byId[player].end();
		DROID *psDroid = found != byId[player].end() ? found->second : nullptr;
		// The mission lists are searched just to give a clearer message. The pass ends here, and
		// the records after this one keep their links unset.
		if (psDroid == nullptr)
		{
			for (const DROID *elsewhere : mission.apsDroidLists[player])
			{
				if (elsewhere->id == uint32_t(id))
				{
					debug(LOG_ERROR, "Droid %s (%d) was in wrong file/list (was in %s)...", objDescription(elsewhere),
					      int(id), fileName);
				}
			}
			ASSERT(false, "Droid %d not found", int(id));
			return;
		}
		// The limit guards against a damaged size. assign then replaces the whole list, so no
		// earlier orders remain.
		const int64_t queued = std::clamp<int64_t>(recordInt(record, "orderList/size", 0), 0, 10000);
		psDroid->listSize = int32_t(queued);
		psDroid->asOrderList.assign(size_t(queued), DroidOrderInfo{});
		for (size_t i = 0; i < psDroid->asOrderList.size(); ++i)
		{
			getIniDroidOrder(record, "orderList/" + std::to_string(i), psDroid->asOrderList[i]);
		}
		psDroid->listPendingBegin = 0;
		for (int i = 0; i < MAX_WEAPONS; ++i)
		{
			// The slot's target has changed, so the grid is told right after, as
			// droidApplyTemplate does when it resets the targets.
			psDroid->psActionTarget[i] = getIniBaseObject(record, "actionTarget/" + std::to_string(i));
			gridObjectMarkChanged(psDroid);
		}
		if (record.contains("baseStruct/id"))
		{
			const int64_t baseId = recordInt(record, "baseStruct/id", -1);
			const int64_t basePlayer = recordInt(record, "baseStruct/player", -1);
			const int64_t baseType = recordInt(record, "baseStruct/type", 0);
			// The player is checked before the lookup, and the type before the cast: an object
			// that isn't a structure leaves psBaseStruct null.
			ASSERT(baseId >= 0 && basePlayer >= 0, "Bad ID");
			BASE_OBJECT *base =
			    baseId >= 0 && basePlayer >= 0 && basePlayer < MAX_PLAYERS
			        ? getBaseObjFromData(unsigned(baseId), unsigned(basePlayer), static_cast<OBJECT_TYPE>(baseType))
			        : nullptr;
			ASSERT(base != nullptr, "Failed to find droid base structure");
			ASSERT(base == nullptr || base->type == OBJ_STRUCTURE, "Droid base structure not a structure");
			psDroid->psBaseStruct =
			    base != nullptr && base->type == OBJ_STRUCTURE ? static_cast<STRUCTURE *>(base) : nullptr;
		}
		if (record.contains("commander"))
		{
			const int64_t commanderId = recordInt(record, "commander", -1);
			// Looked up among the units of the same player, as the record holds the commander's id
			// alone.
			BASE_OBJECT *commander =
			    commanderId >= 0 ? getBaseObjFromData(unsigned(commanderId), psDroid->player, OBJ_DROID) : nullptr;
			ASSERT(commander != nullptr, "Failed to find droid commander");
			cmdDroidAddDroid(static_cast<DROID *>(commander), psDroid);
		}
		// Read last, so the saved order stands whatever joining a commander did to it.
		getIniDroidOrder(record, "order", psDroid->order);
	}
}

// One entry for each player with a designating commander; the others have no key, which
// loadSaveFireSupport takes as none.
bool writeFireSupportFile(const char *fileName)
{
	json document = json::object();
	for (unsigned player = 0; player < SAVE_PLAYER_SLOTS; ++player)
	{
		if (const DROID *commander = cmdDroidDesignatorOf(player))
		{
			document["Player_" + std::to_string(player) + "/id"] = commander->id;
		}
	}
	return saveJSONToFile(document, fileName);
}

void loadSaveFireSupport(const char *fileName)
{
	VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadOnly);
	// An unreadable file leaves the designators as they are.
	if (!ini.isUsable())
	{
		return;
	}
	for (unsigned player = 0; player < SAVE_PLAYER_SLOTS; ++player)
	{
		const nlohmann::json value = ini.json(VxString::fromUtf8("Player_" + std::to_string(player) + "/id"), -1);
		// A missing entry, or one that isn't a whole number, becomes -1 and is passed over.
		const int64_t id = value.is_number_integer() ? value.get<int64_t>() : -1;
		if (id == -1)
		{
			continue;
		}
		// The range is tested before the cast, so a large id can't be cut down to that of another
		// object.
		BASE_OBJECT *object = id >= 0 && id <= int64_t(UINT32_MAX) ? getBaseObjFromId(unsigned(id)) : nullptr;
		// An id that belongs to a structure or feature is passed over, because the cast below
		// holds for units alone.
		if (object == nullptr || object->type == OBJ_DROID)
		{
			cmdDroidSetDesignator(static_cast<DROID *>(object));
		}
	}
}
