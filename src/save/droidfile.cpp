// Unit records of a save: base fields, weapons, orders, action, group, components and movement.
#include "src/save/droidfile.h"

#include "lib/framework/notbuilt.h"
#include "src/droid/orderdef.h"
#include "src/mission/missionlists.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/group.h"
#include "src/save/jsonsave.h"
#include "src/save/objectfields.h"
#include "src/save/objectrecords.h"
#include "src/stats/stats.h"
#include "src/structure/structuredef.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace
{
json pair(const Vector2i &v)
{
	return json::array({v.x, v.y});
}

const char *componentId(const BASE_STATS *psStats)
{
	return psStats ? psStats->id.c_str() : "";
}

void writeWeaponSlots(json &record, const DROID *psDroid)
{
	for (unsigned i = 0; i < psDroid->numWeaps && i < MAX_WEAPONS; ++i)
	{
		const WEAPON &weapon = psDroid->asWeaps[i];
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
		p["weapon/" + std::to_string(i + 1)] = componentId(psDroid->getWeaponStats(int(i)));
	}
	return p;
}
} // namespace

void setIniDroidOrder(json &record, const std::string &prefix, const DroidOrderInfo &order)
{
	record[prefix + "/type"] = int(order.type);
	record[prefix + "/pos"] = pair(order.pos);
	record[prefix + "/pos2"] = pair(order.pos2);
	record[prefix + "/direction"] = order.direction;
	record[prefix + "/index"] = order.index;
	record[prefix + "/rtrType"] = int(order.rtrType);
	setIniBaseObject(record, prefix + "/obj", order.psObj);
	if (order.psStats != nullptr)
	{
		record[prefix + "/stats"] = order.psStats->id;
	}
}

json writeDroid(const DROID *psDroid, bool onMission)
{
	json r = json::object();
	r["name"] = psDroid->name;
	r["originalBody"] = psDroid->originalBody;
	writeSaveObject(r, psDroid);
	writeWeaponSlots(r, psDroid);
	for (unsigned i = 0; i < MAX_WEAPONS; ++i)
	{
		setIniBaseObject(r, "actionTarget/" + std::to_string(i), psDroid->psActionTarget[i]);
	}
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
	if (psDroid->shieldPoints >= 0)
	{
		r["shieldPoints"] = psDroid->shieldPoints;
	}
	writeIfSet("shieldRegenTime", psDroid->shieldRegenTime);
	writeIfSet("shieldInterruptRegenTime", psDroid->shieldInterruptRegenTime);
	setIniDroidOrder(r, "order", psDroid->order);
	r["orderList/size"] = psDroid->listSize;
	for (int i = 0; i < psDroid->listSize && size_t(i) < psDroid->asOrderList.size(); ++i)
	{
		setIniDroidOrder(r, "orderList/" + std::to_string(i), psDroid->asOrderList[size_t(i)]);
	}
	r["secondaryOrder"] = psDroid->secondaryOrder;
	r["action"] = int(psDroid->action);
	const char *actionName = getDroidActionName(psDroid->action);
	r["actionString"] = actionName ? actionName : "ACTION UNKNOWN";
	r["action/pos"] = pair(psDroid->actionPos);
	r["actionStarted"] = psDroid->actionStarted;
	r["actionPoints"] = psDroid->actionPoints;
	if (const STRUCTURE *base = psDroid->psBaseStruct)
	{
		r["baseStruct/id"] = base->id;
		r["baseStruct/player"] = base->player;
		r["baseStruct/type"] = int(base->type);
	}
	if (psDroid->psGroup != nullptr)
	{
		r["aigroup"] = psDroid->psGroup->id;
		r["aigroup/type"] = int(psDroid->psGroup->type);
	}
	r["group"] = psDroid->group;
	r["repairGroup"] = psDroid->repairGroup;
	if (hasCommander(psDroid) && psDroid->psGroup->psCommander->died <= 1)
	{
		r["commander"] = psDroid->psGroup->psCommander->id;
	}
	if (psDroid->resistance > 0)
	{
		r["resistance"] = psDroid->resistance;
	}
	r["droidType"] = int(psDroid->droidType);
	r["weapons"] = psDroid->numWeaps;
	r["parts"] = parts(psDroid);
	const MOVE_CONTROL &move = psDroid->sMove;
	r["moveStatus"] = int(move.Status);
	r["pathIndex"] = move.pathIndex;
	r["pathLength"] = move.asPath.size();
	for (size_t i = 0; i < move.asPath.size(); ++i)
	{
		r["pathNode/" + std::to_string(i)] = pair(move.asPath[i]);
	}
	r["moveDestination"] = pair(move.destination);
	r["moveSource"] = pair(move.src);
	r["moveTarget"] = pair(move.target);
	r["moveSpeed"] = move.speed;
	r["moveDirection"] = move.moveDir;
	r["bumpDir"] = move.bumpDir;
	r["vertSpeed"] = move.iVertSpeed;
	r["bumpTime"] = move.bumpTime;
	r["shuffleStart"] = move.shuffleStart;
	for (unsigned i = 0; i < MAX_WEAPONS; ++i)
	{
		r["attackRun/" + std::to_string(i)] = psDroid->asWeaps[i].usedAmmo;
	}
	r["lastBump"] = move.lastBump;
	r["pauseTime"] = move.pauseTime;
	r["bumpPosition"] = json::array({move.bumpPos.x, move.bumpPos.y});
	if (psDroid->psFormation != nullptr)
	{
		VX_NOT_BUILT_YET("writeDroid: formation");
	}
	r["underRepair"] = psDroid->underRepair;
	r["onMission"] = onMission;
	return r;
}

bool writeDroidFile(const char *fileName, const PerPlayerDroidLists &lists)
{
	const bool onMission = &lists == &mission.apsDroidLists;
	json document = json::object();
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
