// Game objects as script values: read-only snapshots that name the object by "id", "player" and "type".
#include "script/qjsinstance.h"

#include "lib/framework/debug.h"
#include "src/droid/combat.h"
#include "src/droid/projectile.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/feature.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/objects/unitstats.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/statsqueries.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"
#include "src/structure/transporter.h"

#include <cmath>

namespace
{
constexpr int READ_ONLY = JS_PROP_ENUMERABLE;

void define(JSContext *ctx, JSValueConst obj, const char *name, JSValue value)
{
	QuickJS_DefinePropertyValue(ctx, obj, name, value, READ_ONLY);
}

JSValue newText(JSContext *ctx, const std::string &text)
{
	return JS_NewStringLen(ctx, text.data(), text.size());
}

std::string componentId(COMPONENT_TYPE type, size_t index)
{
	const COMPONENT_STATS *psStats = componentStats(type, index);
	return psStats ? psStats->id : std::string();
}

struct WeaponSummary
{
	int range = -1;
	bool canHitAir = false;
	bool canHitGround = false;
	bool hasIndirect = false;
};

WeaponSummary summariseWeapons(const BASE_OBJECT *psObj)
{
	WeaponSummary summary;
	for (uint32_t i = 0; i < psObj->numWeaps && i < MAX_WEAPONS; ++i)
	{
		const uint32_t nStat = psObj->asWeaps[i].nStat;
		if (nStat == 0)
		{
			continue;
		}
		if (!debugAssert(
		        nStat < asWeaponStats.size(),
		        "Invalid nStat (%d) referenced for asWeaps[%d]; numWeaponStats (%zu); droid: \"%s\" (numWeaps: %u)",
		        static_cast<int>(nStat), static_cast<int>(i), asWeaponStats.size(), objDescription(psObj),
		        psObj->numWeaps))
		{
			continue;
		}
		const WEAPON_STATS &stats = asWeaponStats[nStat];
		summary.canHitAir = summary.canHitAir || (stats.targetLayers & 2);
		summary.canHitGround = summary.canHitGround || (stats.targetLayers & 1);
		summary.hasIndirect =
		    summary.hasIndirect || stats.movementModel == MM_INDIRECT || stats.movementModel == MM_HOMINGINDIRECT;
		summary.range = std::max(summary.range, proj_GetLongRange(stats, psObj->player));
	}
	return summary;
}

JSValue weaponEntries(const BASE_OBJECT *psObj, JSContext *ctx, bool withArmed)
{
	JSValue weapons = JS_NewArray(ctx);
	for (uint32_t i = 0; i < psObj->numWeaps && i < MAX_WEAPONS; ++i)
	{
		const uint32_t nStat = psObj->asWeaps[i].nStat;
		const WEAPON_STATS *stats = nStat < asWeaponStats.size() ? &asWeaponStats[nStat] : nullptr;
		JSValue entry = JS_NewObject(ctx);
		define(ctx, entry, "fullname", newText(ctx, stats ? stats->name : ""));
		define(ctx, entry, "name", newText(ctx, stats ? stats->id : ""));
		define(ctx, entry, "id", newText(ctx, stats ? stats->id : ""));
		define(ctx, entry, "lastFired", JS_NewUint32(ctx, psObj->asWeaps[i].lastFired));
		if (withArmed)
		{
			const DROID *psDroid = static_cast<const DROID *>(psObj);
			define(ctx, entry, "armed",
			       JS_NewInt32(ctx, calcDroidReloadState(psDroid, &psObj->asWeaps[i], static_cast<int>(i))));
		}
		JS_DefinePropertyValueUint32(ctx, weapons, i, entry, READ_ONLY);
	}
	return weapons;
}

int foldDroidType(DROID_TYPE type)
{
	switch (type)
	{
	case DROID_GENERIC:
		return DROID_WEAPON;
	case DROID_CYB_CONSTRUCT:
		return DROID_CONSTRUCT;
	case DROID_CYB_REPAIR:
		return DROID_REPAIR;
	case DROID_CYB_SUPER:
		return DROID_CYBORG;
	default:
		return type;
	}
}
} // namespace

JSValue convObj(const BASE_OBJECT *psObj, JSContext *ctx)
{
	JSValue value = JS_NewObject(ctx);
	ASSERT_OR_RETURN(value, psObj, "No object for conversion");
	QuickJS_DefinePropertyValue(ctx, value, "id", JS_NewUint32(ctx, psObj->id), 0);
	define(ctx, value, "x", JS_NewInt32(ctx, psObj->pos.x >> 7));
	define(ctx, value, "y", JS_NewInt32(ctx, psObj->pos.y >> 7));
	define(ctx, value, "z", JS_NewInt32(ctx, psObj->pos.z >> 7));
	define(ctx, value, "player", JS_NewInt32(ctx, psObj->player));
	define(ctx, value, "armour", JS_NewInt32(ctx, objArmour(psObj, WC_KINETIC)));
	define(ctx, value, "thermal", JS_NewInt32(ctx, objArmour(psObj, WC_HEAT)));
	define(ctx, value, "type", JS_NewInt32(ctx, psObj->type));
	define(ctx, value, "selected", JS_NewInt32(ctx, psObj->selected ? 1 : 0));
	define(ctx, value, "name", JS_NewString(ctx, objDescription(psObj)));
	define(ctx, value, "born", JS_NewUint32(ctx, psObj->born));
	JSValue group = JS_NULL;
	if (auto it = contextToInstanceMap.find(ctx); it != contextToInstanceMap.end())
	{
		if (scripting_engine::GROUPMAP *psMap = scripting_engine::instance().getGroupMap(it->second))
		{
			if (auto member = psMap->objectToGroup.find(psObj); member != psMap->objectToGroup.end())
			{
				group = JS_NewInt32(ctx, member->second);
			}
		}
	}
	define(ctx, value, "group", group);
	return value;
}

JSValue convDroid(const DROID *psDroid, JSContext *ctx)
{
	JSValue value = convObj(psDroid, ctx);
	const WeaponSummary weapons = summariseWeapons(psDroid);
	define(ctx, value, "action", JS_NewInt32(ctx, psDroid->action));
	define(ctx, value, "range", weapons.range >= 0 ? JS_NewInt32(ctx, weapons.range) : JS_NULL);
	define(ctx, value, "order", JS_NewInt32(ctx, psDroid->order.type));
	define(ctx, value, "cost", JS_NewUint32(ctx, calcPower(psDroid)));
	define(ctx, value, "hasIndirect", JS_NewBool(ctx, weapons.hasIndirect));
	const BODY_STATS *psBody = psDroid->getBodyStats();
	define(ctx, value, "bodySize", JS_NewInt32(ctx, psBody ? psBody->size : 0));
	if (psDroid->droidType == DROID_TRANSPORTER || psDroid->droidType == DROID_SUPERTRANSPORTER)
	{
		define(ctx, value, "cargoCapacity", JS_NewInt32(ctx, 10));
		define(ctx, value, "cargoLeft", JS_NewInt32(ctx, calcRemainingCapacity(psDroid)));
		define(ctx, value, "cargoCount", JS_NewInt32(ctx, psDroid->psGroup ? psDroid->psGroup->getNumMembers() : 0));
	}
	define(ctx, value, "isRadarDetector", JS_NewBool(ctx, objHasRadarDetector(psDroid)));
	define(ctx, value, "isCB", JS_NewBool(ctx, droidIsCBSensor(psDroid)));
	define(ctx, value, "isSensor", JS_NewBool(ctx, droidIsStandardSensor(psDroid)));
	define(ctx, value, "canHitAir", JS_NewBool(ctx, weapons.canHitAir));
	define(ctx, value, "canHitGround", JS_NewBool(ctx, weapons.canHitGround));
	define(ctx, value, "isVTOL", JS_NewBool(ctx, psDroid->isVtol()));
	define(ctx, value, "isFlying", JS_NewBool(ctx, psDroid->isFlying()));
	define(ctx, value, "droidType", JS_NewInt32(ctx, foldDroidType(psDroid->droidType)));
	define(ctx, value, "experience", JS_NewFloat64(ctx, psDroid->experience / 65536.0));
	define(ctx, value, "health",
	       JS_NewFloat64(ctx, psDroid->originalBody ? 100.0 / psDroid->originalBody * psDroid->body : 0.0));
	define(ctx, value, "body", newText(ctx, componentId(COMP_BODY, psDroid->asBits[COMP_BODY])));
	define(ctx, value, "propulsion", newText(ctx, componentId(COMP_PROPULSION, psDroid->asBits[COMP_PROPULSION])));
	define(ctx, value, "armed", JS_NewInt32(ctx, 0));
	define(ctx, value, "weapons", weaponEntries(psDroid, ctx, true));
	define(ctx, value, "cargoSize", JS_NewInt32(ctx, transporterSpaceRequired(psDroid)));
	return value;
}

JSValue convStructureObject(const STRUCTURE *psStruct, JSContext *ctx)
{
	JSValue value = convObj(psStruct, ctx);
	const WeaponSummary weapons = summariseWeapons(psStruct);
	const STRUCTURE_STATS *psStats = psStruct->pStructureType;
	define(ctx, value, "isCB", JS_NewBool(ctx, structHasCBSensor(psStruct)));
	define(ctx, value, "isSensor", JS_NewBool(ctx, structHasStandardSensor(psStruct)));
	define(ctx, value, "canHitAir", JS_NewBool(ctx, weapons.canHitAir));
	define(ctx, value, "canHitGround", JS_NewBool(ctx, weapons.canHitGround));
	define(ctx, value, "hasIndirect", JS_NewBool(ctx, weapons.hasIndirect));
	define(ctx, value, "isRadarDetector", JS_NewBool(ctx, objHasRadarDetector(psStruct)));
	define(ctx, value, "range", JS_NewInt32(ctx, weapons.range));
	define(ctx, value, "status", JS_NewInt32(ctx, psStruct->status));
	const uint32_t maxBody = std::max<uint32_t>(structureBody(psStruct), 1);
	define(ctx, value, "health", JS_NewUint32(ctx, psStruct->body * 100u / maxBody));
	define(ctx, value, "cost", JS_NewInt32(ctx, psStats ? static_cast<int32_t>(psStats->powerToBuild) : 0));
	const float radians = psStruct->rot.direction * 360.0f / 65536.0f * static_cast<float>(M_PI) / 180.0f;
	define(ctx, value, "direction", JS_NewInt32(ctx, static_cast<int32_t>(radians)));
	int stattype = psStats ? psStats->type : REF_GENERIC;
	if (stattype == REF_WALLCORNER || stattype == REF_GATE)
	{
		stattype = REF_WALL;
	}
	else if (stattype == REF_FORTRESS)
	{
		stattype = REF_DEFENSE;
	}
	define(ctx, value, "stattype", JS_NewInt32(ctx, stattype));
	const int type = psStats ? psStats->type : REF_GENERIC;
	const bool hasModules = type == REF_FACTORY || type == REF_POWER_GEN || type == REF_RESEARCH ||
	                        type == REF_CYBORG_FACTORY || type == REF_VTOL_FACTORY;
	define(ctx, value, "modules", hasModules ? JS_NewInt32(ctx, psStruct->capacity) : JS_NULL);
	define(ctx, value, "weapons", weaponEntries(psStruct, ctx, false));
	return value;
}

JSValue convFeature(const FEATURE *psFeature, JSContext *ctx)
{
	if (!psFeature)
	{
		return JS_NULL;
	}
	JSValue value = convObj(psFeature, ctx);
	const FEATURE_STATS *psStats = psFeature->psStats;
	const uint32_t hitpoints = psStats ? std::max<uint32_t>(psStats->hitpoints, 1) : 1;
	define(ctx, value, "health", JS_NewUint32(ctx, psFeature->body * 100u / hitpoints));
	define(ctx, value, "damageable", JS_NewBool(ctx, psStats && psStats->damageable));
	define(ctx, value, "stattype", JS_NewInt32(ctx, psStats ? psStats->subType : 0));
	return value;
}

JSValue convMax(const BASE_OBJECT *psObj, JSContext *ctx)
{
	if (!psObj)
	{
		return JS_NULL;
	}
	switch (psObj->type)
	{
	case OBJ_DROID:
		return convDroid(static_cast<const DROID *>(psObj), ctx);
	case OBJ_STRUCTURE:
		return convStructureObject(static_cast<const STRUCTURE *>(psObj), ctx);
	case OBJ_FEATURE:
		return convFeature(static_cast<const FEATURE *>(psObj), ctx);
	default:
		ASSERT(false, "No such supported object type: %d", static_cast<int>(psObj->type));
		return convObj(psObj, ctx);
	}
}

JSValue convResearchTopic(const RESEARCH *psResearch, JSContext *ctx, int player)
{
	if (!psResearch)
	{
		return JS_NULL;
	}
	JSValue value = JS_NewObject(ctx);
	const size_t index = psResearch->index;
	auto stateOf = [&](int p) -> const PlayerResearchState *
	{
		if (p < 0 || p >= MAX_PLAYERS || index >= playerResearchLists[p].size())
		{
			return nullptr;
		}
		return &playerResearchLists[p][index];
	};
	bool started = false;
	for (int i = 0; i < game.maxPlayers && i < MAX_PLAYERS; ++i)
	{
		const bool counts = i == player || (player >= 0 && player < static_cast<int>(MAX_PLAYER_SLOTS) &&
		                                    alliances[i][player] == ALLIANCE_FORMED);
		const PlayerResearchState *state = stateOf(i);
		if (counts && state &&
		    (state->ResearchStatus & (STARTED_RESEARCH | CANCELLED_RESEARCH_PENDING | STARTED_RESEARCH_PENDING)))
		{
			started = true;
		}
	}
	const PlayerResearchState *own = stateOf(player);
	define(ctx, value, "power", JS_NewInt32(ctx, static_cast<int32_t>(psResearch->researchPower)));
	define(ctx, value, "points", JS_NewInt32(ctx, psResearch->researchPoints));
	define(ctx, value, "started", JS_NewBool(ctx, started));
	define(ctx, value, "done", JS_NewBool(ctx, own && (own->ResearchStatus & RESEARCHED)));
	define(ctx, value, "fullname", newText(ctx, psResearch->name));
	define(ctx, value, "name", newText(ctx, psResearch->id));
	define(ctx, value, "id", newText(ctx, psResearch->id));
	define(ctx, value, "type", JS_NewInt32(ctx, SCRIPT_RESEARCH));
	define(ctx, value, "results", mapJsonToQuickJSValue(ctx, psResearch->results, READ_ONLY));
	return value;
}

JSValue convTemplate(const DROID_TEMPLATE *psTempl, JSContext *ctx)
{
	JSValue value = JS_NewObject(ctx);
	ASSERT_OR_RETURN(value, psTempl, "No object for conversion");
	define(ctx, value, "fullname", newText(ctx, psTempl->name));
	define(ctx, value, "name", newText(ctx, psTempl->id));
	define(ctx, value, "id", newText(ctx, psTempl->id));
	define(ctx, value, "points", JS_NewUint32(ctx, templateBuildPoints(psTempl)));
	define(ctx, value, "power", JS_NewUint32(ctx, calcPower(psTempl)));
	define(ctx, value, "cost", JS_NewUint32(ctx, calcPower(psTempl)));
	define(ctx, value, "droidType", JS_NewInt32(ctx, psTempl->droidType));
	static const std::pair<const char *, COMPONENT_TYPE> parts[] = {
	    {"body", COMP_BODY}, {"propulsion", COMP_PROPULSION}, {"brain", COMP_BRAIN},        {"repair", COMP_REPAIRUNIT},
	    {"ecm", COMP_ECM},   {"sensor", COMP_SENSOR},         {"construct", COMP_CONSTRUCT}};
	for (const auto &part : parts)
	{
		define(ctx, value, part.first, newText(ctx, componentId(part.second, psTempl->asParts[part.second])));
	}
	JSValue weapons = JS_NewArray(ctx);
	for (int i = 0; i < psTempl->numWeaps; ++i)
	{
		JS_DefinePropertyValueUint32(ctx, weapons, static_cast<uint32_t>(i),
		                             newText(ctx, componentId(COMP_WEAPON, psTempl->asWeaps[i])), READ_ONLY);
	}
	define(ctx, value, "weapons", weapons);
	return value;
}
