// The owning player of saved and placed objects.
#include "src/save/objectfields.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonvariant.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxwindow.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"
#include "src/objects/objmem.h"
#include "src/save/loadstate.h"
#include "src/save/objectrecords.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

using nlohmann::json;

int RemapVxMapPlayerNumber(int8_t mapPlayer)
{
	if (mapPlayer < 0)
	{
		game.mapHasScavengers = true;
		return int(scavengerSlotIndex());
	}
	if (game.type == CAMPAIGN)
	{
		return mapPlayer;
	}
	for (int i = 0; i < MAX_PLAYERS; ++i)
	{
		if (NetPlay.players[i].position == mapPlayer)
		{
			if (uint32_t(i) == scavengerSlotIndex())
			{
				game.mapHasScavengers = true;
			}
			return i;
		}
	}
	ASSERT(false, "Found no player position for player %d", int(mapPlayer));
	return 0;
}

int64_t recordInt(const json &record, const char *key, int64_t fallback)
{
	if (!record.is_object() || !record.contains(key))
	{
		return fallback;
	}
	return json_getKeyValue(record, key).toInt();
}

std::string recordText(const json &record, const char *key)
{
	if (!record.is_object() || !record.contains(key))
	{
		return std::string();
	}
	return json_getKeyValue(record, key).toVxString().toStdString();
}

void recordNumbers(const json &record, const char *key, int32_t *out, size_t count)
{
	const json value = record.is_object() && record.contains(key) ? record.at(key) : json();
	const bool numbers = value.is_array() && value.size() == count &&
	                     std::all_of(value.begin(), value.end(), [](const json &v) { return v.is_number(); });
	if (!value.is_null() && !numbers)
	{
		debug(LOG_ERROR, "Bad list of %s in the record of object %lld: %s", key,
		      static_cast<long long>(recordInt(record, "id", -1)), value.dump().substr(0, 60).c_str());
	}
	for (size_t i = 0; i < count; ++i)
	{
		out[i] = json_variant(json_getValue(value.is_array() ? value : json::array(), i, 0)).toInt();
	}
}

void recordTriple(const json &record, const char *key, int32_t out[3])
{
	recordNumbers(record, key, out, 3);
}

bool savedFlag(const json &record, const char *key)
{
	return record.is_object() && record.contains(key) && json_getKeyValue(record, key).toBool();
}

uint32_t savedObjectId(const json &record, const char *fileName)
{
	const int64_t id = recordInt(record, "id", -1);
	if (id < 1 || id > int64_t(UINT32_MAX))
	{
		return 0;
	}
	bool several[3] = {};
	const bool taken = droidStorage().findUniqueId(uint32_t(id), &several[0]) != nullptr ||
	                   structureStorage().findUniqueId(uint32_t(id), &several[1]) != nullptr ||
	                   featureStorage().findUniqueId(uint32_t(id), &several[2]) != nullptr || several[0] ||
	                   several[1] || several[2];
	if (!taken)
	{
		return uint32_t(id);
	}
	// The load's own id counter still stands below the saved ids: the new id comes from past all of them (where
	// the game goes on counting after the load), and the counter the game goes on with is moved past it.
	if (savedObjId != 0)
	{
		objIdCountersFromSave(savedObjId);
	}
	uint32_t fresh = generateSynchronisedObjectId();
	while (droidStorage().findUniqueId(fresh) || structureStorage().findUniqueId(fresh) ||
	       featureStorage().findUniqueId(fresh))
	{
		fresh = generateSynchronisedObjectId();
	}
	if (savedObjId != 0)
	{
		savedObjId = objIdCounterForSave();
	}
	const std::string name = recordText(record, "name");
	debug(LOG_ERROR, "%s: object id %lld is used twice; this %s gets the new id %u", fileName,
	      static_cast<long long>(id), name.empty() ? "object" : name.c_str(), fresh);
	return fresh;
}

void setPlayerJSON(json &record, int player)
{
	if (uint32_t(player) == scavengerSlotIndex())
	{
		record["player"] = "scavenger";
	}
	else
	{
		record["player"] = player;
	}
}

void writeSaveObject(json &record, const BASE_OBJECT *psObj)
{
	record["id"] = psObj->id;
	setPlayerJSON(record, psObj->player);
	record["health"] = psObj->body;
	record["position"] = json::array({psObj->pos.x, psObj->pos.y, psObj->pos.z});
	record["rotation"] = json::array({psObj->rot.direction, psObj->rot.pitch, psObj->rot.roll});
	const auto writeIfSet = [&record](const char *key, uint32_t value, uint32_t unset)
	{
		if (value != unset)
		{
			record[key] = value;
		}
	};
	writeIfSet("timeAnimationStarted", psObj->timeAnimationStarted, 0);
	writeIfSet("animationEvent", psObj->animationEvent, 0);
	record["selected"] = psObj->selected ? 1 : 0;
	writeIfSet("lastEmission", psObj->lastEmission, 0);
	writeIfSet("periodicalDamageStart", psObj->periodicalDamageStart, 0);
	writeIfSet("periodicalDamage", psObj->periodicalDamage, 0);
	record["born"] = psObj->born;
	writeIfSet("died", psObj->died, 0);
	writeIfSet("timeLastHit", psObj->timeLastHit, UINT32_MAX);
	// What hit it last: a unit hit by a pulse weapon stands still a while, and the next pulse hit is judged by it.
	writeIfSet("lastHitSubClass", uint32_t(psObj->lastHitSubClass), uint32_t(WSC_NUM_WEAPON_SUBCLASSES));
	for (unsigned i = 0; i < game.maxPlayers && i < MAX_PLAYERS; ++i)
	{
		if (psObj->visible[i] != 0)
		{
			record["visible/" + std::to_string(i)] = psObj->visible[i];
		}
	}
}

void loadSaveObject(const json &record, BASE_OBJECT *psObj)
{
	psObj->died = uint32_t(recordInt(record, "died", 0));
	std::fill(std::begin(psObj->visible), std::end(psObj->visible), uint8_t(0));
	for (unsigned i = 0; i < game.maxPlayers && i < MAX_PLAYERS; ++i)
	{
		psObj->visible[i] = uint8_t(recordInt(record, ("visible/" + std::to_string(i)).c_str(), 0));
	}
	psObj->periodicalDamage = uint32_t(recordInt(record, "periodicalDamage", 0));
	psObj->periodicalDamageStart = uint32_t(recordInt(record, "periodicalDamageStart", 0));
	psObj->timeAnimationStarted = uint32_t(recordInt(record, "timeAnimationStarted", 0));
	psObj->animationEvent = uint8_t(recordInt(record, "animationEvent", 0));
	psObj->timeLastHit = record.contains("timeLastHit") ? json_getKeyValue(record, "timeLastHit").toUInt() : UINT32_MAX;
	psObj->lastEmission = uint32_t(recordInt(record, "lastEmission", 0));
	const int64_t lastHit = recordInt(record, "lastHitSubClass", WSC_NUM_WEAPON_SUBCLASSES);
	psObj->lastHitSubClass = lastHit >= 0 && lastHit < WSC_NUM_WEAPON_SUBCLASSES ? static_cast<WEAPON_SUBCLASS>(lastHit)
	                                                                            : WSC_NUM_WEAPON_SUBCLASSES;
	psObj->selected = savedFlag(record, "selected");
	psObj->born = uint32_t(recordInt(record, "born", 2));
}

int healthValue(const json &record, int maxBody)
{
	const std::string text = recordText(record, "health");
	if (maxBody == 0 || text.empty())
	{
		return maxBody;
	}
	if (text.find('%') != std::string::npos)
	{
		std::string digits = text;
		digits.erase(std::remove(digits.begin(), digits.end(), '%'), digits.end());
		// A percentage of many digits must not overflow: the share saturates at the largest body points there are.
		const int64_t percent = int64_t(strtol(digits.c_str(), nullptr, 10));
		int64_t value = 0;
		if (__builtin_mul_overflow(percent, int64_t(maxBody), &value))
		{
			value = (percent < 0) == (maxBody < 0) ? INT64_MAX : INT64_MIN;
		}
		return value < 200 ? 1 : int(std::min<int64_t>(value / 100, INT_MAX));
	}
	// Below nothing is no body points: the callers keep them unsigned, where a negative count would be billions.
	return int(std::clamp<int64_t>(strtol(text.c_str(), nullptr, 10), 0, std::max(maxBody, 0)));
}

int getPlayer(const json &record)
{
	if (record.contains("player"))
	{
		const std::string text = recordText(record, "player");
		if (text.rfind("scavenger", 0) == 0)
		{
			game.mapHasScavengers = true;
			return int(scavengerSlotIndex());
		}
		return int(recordInt(record, "player", 0));
	}
	if (record.contains("startpos"))
	{
		const int64_t position = recordInt(record, "startpos", 0);
		for (unsigned i = 0; i < game.maxPlayers && i < NetPlay.players.size(); ++i)
		{
			if (NetPlay.players[i].position == position)
			{
				return int(i);
			}
		}
	}
	ASSERT(false, "No player info found!");
	return 0;
}

void setIniBaseObject(json &record, const std::string &prefix, const BASE_OBJECT *psObj)
{
	if (psObj == nullptr || psObj->died > 1)
	{
		return;
	}
	record[prefix + "/id"] = psObj->id;
	record[prefix + "/player"] = psObj->player;
	record[prefix + "/type"] = int(psObj->type);
}

BASE_OBJECT *getIniBaseObject(const json &record, const std::string &prefix)
{
	if (!record.contains(prefix + "/id"))
	{
		return nullptr;
	}
	const int64_t tid = recordInt(record, (prefix + "/id").c_str(), -1);
	const int64_t tplayer = recordInt(record, (prefix + "/player").c_str(), -1);
	const int64_t kind = recordInt(record, (prefix + "/type").c_str(), 0);
	if (!debugAssert(tid >= 0 && tplayer >= 0, "Bad ID"))
	{
		return nullptr;
	}
	BASE_OBJECT *object = savedObjectLookup(tid, tplayer, kind);
	ASSERT(object != nullptr, "Failed to find target");
	return object;
}

BASE_OBJECT *savedObjectLookup(int64_t id, int64_t player, int64_t kind)
{
	// Values past 32 bits name nothing; cut, they would name another object. The lookup itself refuses a player
	// past the slots, except for a feature, which it finds by id alone.
	if (id > int64_t(UINT32_MAX))
	{
		return nullptr;
	}
	return getBaseObjFromData(unsigned(id), unsigned(std::min<int64_t>(player, UINT32_MAX)),
	                          static_cast<OBJECT_TYPE>(kind));
}

STRUCTURE_STATS *getIniStructureStats(const json &record, const std::string &prefix)
{
	const std::string key = prefix + "/stats";
	if (!record.is_object() || !record.contains(key))
	{
		return nullptr;
	}
	const std::string name = recordText(record, key.c_str());
	const int32_t tid = structStatsIndexByName(name.c_str());
	if (!debugAssert(tid >= 0, "Target stats not found %s", name.c_str()))
	{
		return nullptr;
	}
	return &asStructureStats[size_t(tid)];
}

std::string objectRecordKey(const char *prefix, size_t counter)
{
	char digits[24];
	snprintf(digits, sizeof(digits), "%010zu", counter);
	return std::string(prefix) + digits;
}

std::vector<const json *> objectRecords(const json &document)
{
	std::vector<const json *> records;
	if (!document.is_object())
	{
		return records;
	}
	for (const auto &member : document.items())
	{
		if (member.value().is_object())
		{
			records.push_back(&member.value());
		}
	}
	return records;
}

void writeWeaponSlots(json &record, const WEAPON *weapons, unsigned count)
{
	for (unsigned i = 0; i < count && i < MAX_WEAPONS; ++i)
	{
		const WEAPON &weapon = weapons[i];
		if (weapon.nStat == 0)
		{
			continue;
		}
		const std::string n = std::to_string(i);
		record["ammo/" + n] = weapon.ammo;
		record["lastFired/" + n] = weapon.lastFired;
		record["shotsFired/" + n] = weapon.shotsFired;
		record["rotation/" + n] = json::array({weapon.rotation.direction, weapon.rotation.pitch, weapon.rotation.roll});
	}
}

void readWeaponSlots(const json &record, WEAPON *weapons, unsigned count)
{
	for (unsigned i = 0; i < count && i < MAX_WEAPONS; ++i)
	{
		WEAPON &weapon = weapons[i];
		if (weapon.nStat == 0)
		{
			continue;
		}
		const std::string n = std::to_string(i);
		weapon.ammo = uint32_t(recordInt(record, ("ammo/" + n).c_str(), 0));
		weapon.lastFired = uint32_t(recordInt(record, ("lastFired/" + n).c_str(), 0));
		weapon.shotsFired = uint32_t(recordInt(record, ("shotsFired/" + n).c_str(), 0));
		int32_t turret[3];
		recordTriple(record, ("rotation/" + n).c_str(), turret);
		weapon.rotation = Rotation{uint16_t(turret[0]), uint16_t(turret[1]), uint16_t(turret[2])};
	}
}

bool loadStoppedByQuit(size_t record)
{
	constexpr size_t kRecordsBetweenChecks = 512;
	if (record % kRecordsBetweenChecks != kRecordsBetweenChecks - 1 || !vxQuitRequested())
	{
		return false;
	}
	debug(LOG_ERROR, "The load stops: the program is asked to quit");
	return true;
}
