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

#include <algorithm>
#include <cmath>
#include <cstring>

// Every property name of the objects handed to scripts; each context makes them atoms once.
#define VX_OBJECT_PROPERTIES(X)                                                                                        \
	X(id)                                                                                                              \
	X(x) X(y) X(z) X(player) X(armour) X(thermal) X(type) X(selected) X(name) X(born) X(group) X(action) X(range)      \
	    X(order) X(cost) X(hasIndirect) X(bodySize) X(cargoCapacity) X(cargoLeft) X(cargoCount) X(isRadarDetector)     \
	        X(isCB) X(isSensor) X(canHitAir) X(canHitGround) X(isVTOL) X(isFlying) X(droidType) X(experience)          \
	            X(health) X(body) X(propulsion) X(armed) X(weapons) X(cargoSize) X(fullname) X(lastFired) X(status)    \
	                X(direction) X(stattype) X(modules) X(damageable) X(power) X(points) X(started) X(done) X(results) \
	                    X(brain) X(repair) X(ecm) X(sensor) X(construct)

namespace
{
enum class Prop : uint8_t
{
#define VX_PROPERTY_ENUM(n) n,
	VX_OBJECT_PROPERTIES(VX_PROPERTY_ENUM)
#undef VX_PROPERTY_ENUM
	    Count
};

constexpr const char *PROPERTY_NAMES[] = {
#define VX_PROPERTY_NAME(n) #n,
    VX_OBJECT_PROPERTIES(VX_PROPERTY_NAME)
#undef VX_PROPERTY_NAME
};
static_assert(std::size(PROPERTY_NAMES) == size_t(Prop::Count));

constexpr int READ_ONLY = JS_PROP_ENUMERABLE;

// Writes the properties of one conversion with the context's prepared atoms.
class ObjectWriter
{
public:
	explicit ObjectWriter(JSContext *ctx) : ctx(ctx)
	{
		auto it = contextToInstanceMap.find(ctx);
		instance = it != contextToInstanceMap.end() ? it->second : nullptr;
		if (instance)
		{
			atoms = instance->objectPropertyAtoms().data();
			if (!instance->objectTextCache().empty())
			{
				texts = &instance->objectTextCache();
			}
		}
		else
		{
			ownAtoms = newObjectPropertyAtoms(ctx);
			atoms = ownAtoms.data();
		}
	}
	~ObjectWriter()
	{
		if (!ownAtoms.empty())
		{
			freeObjectPropertyAtoms(ctx, ownAtoms);
		}
	}
	ObjectWriter(const ObjectWriter &) = delete;
	ObjectWriter &operator=(const ObjectWriter &) = delete;

	// A value or definition that fails (the heap at its limit) marks the whole conversion failed.
	void define(JSValueConst obj, Prop prop, JSValue value, int flags = READ_ONLY) const
	{
		if (JS_IsException(value) || JS_IsException(obj) ||
		    JS_DefinePropertyValue(ctx, obj, atoms[size_t(prop)], value, flags) < 0)
		{
			if (!JS_IsException(value) && JS_IsException(obj))
			{
				JS_FreeValue(ctx, value);
			}
			failed = true;
		}
	}
	// The finished value, or the exception marker (with the engine's error pending) when any part failed.
	JSValue result(JSValue value) const
	{
		if (!failed && !JS_IsException(value))
		{
			return value;
		}
		JS_FreeValue(ctx, value);
		if (!JS_HasException(ctx))
		{
			JS_ThrowOutOfMemory(ctx);
		}
		return JS_EXCEPTION;
	}
	// A text of the game's stats, from the context's atoms where it can be.
	JSValue text(const std::string &value) const { return text(value.data(), value.size()); }
	JSValue text(const char *data, size_t size) const
	{
		if (texts != nullptr)
		{
			const uintptr_t mix = reinterpret_cast<uintptr_t>(data) * uintptr_t(0x9E3779B97F4A7C15ULL);
			ObjectText &entry = (*texts)[(mix >> 40) % texts->size()];
			if (entry.source != data || entry.text.size() != size || std::memcmp(entry.text.data(), data, size) != 0)
			{
				const JSAtom atom = JS_NewAtomLen(ctx, data, size);
				if (atom == JS_ATOM_NULL)
				{
					return JS_EXCEPTION; // no room: the engine's error is pending, as for a string
				}
				JS_FreeAtom(ctx, entry.atom);
				entry = ObjectText{data, std::string(data, size), atom};
			}
			return JS_AtomToString(ctx, entry.atom);
		}
		return JS_NewStringLen(ctx, data, size);
	}

	JSContext *const ctx;
	quickjs_scripting_instance *instance = nullptr;
	mutable bool failed = false;

private:
	const JSAtom *atoms = nullptr;
	std::vector<JSAtom> ownAtoms;
	std::vector<ObjectText> *texts = nullptr;
};

const std::string &componentId(COMPONENT_TYPE type, size_t index)
{
	static const std::string none;
	const COMPONENT_STATS *psStats = componentStats(type, index);
	return psStats ? psStats->id : none;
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

JSValue weaponEntries(const ObjectWriter &w, const BASE_OBJECT *psObj, bool withArmed)
{
	JSValue weapons = JS_NewArray(w.ctx);
	for (uint32_t i = 0; i < psObj->numWeaps && i < MAX_WEAPONS; ++i)
	{
		const uint32_t nStat = psObj->asWeaps[i].nStat;
		const WEAPON_STATS *stats = nStat < asWeaponStats.size() ? &asWeaponStats[nStat] : nullptr;
		static const std::string none;
		const std::string &id = stats ? stats->id : none;
		JSValue entry = JS_NewObject(w.ctx);
		w.define(entry, Prop::fullname, w.text(stats ? stats->name : none));
		w.define(entry, Prop::name, w.text(id));
		w.define(entry, Prop::id, w.text(id));
		w.define(entry, Prop::lastFired, JS_NewUint32(w.ctx, psObj->asWeaps[i].lastFired));
		if (withArmed)
		{
			const DROID *psDroid = static_cast<const DROID *>(psObj);
			w.define(entry, Prop::armed,
			         JS_NewInt32(w.ctx, calcDroidReloadState(psDroid, &psObj->asWeaps[i], static_cast<int>(i))));
		}
		if (JS_IsException(entry) || JS_DefinePropertyValueUint32(w.ctx, weapons, i, entry, READ_ONLY) < 0)
		{
			w.failed = true;
		}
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

namespace
{
// The object's description as objDescription gives it: a structure's or feature's is its stats' name, cut at a
// zero byte and to the 1,023 bytes of that function's buffer.
JSValue objectName(const ObjectWriter &w, const BASE_OBJECT *psObj)
{
	const BASE_STATS *stats = nullptr;
	switch (psObj->type)
	{
	case OBJ_STRUCTURE: stats = static_cast<const STRUCTURE *>(psObj)->pStructureType; break;
	case OBJ_FEATURE: stats = static_cast<const FEATURE *>(psObj)->psStats; break;
	default: return JS_NewString(w.ctx, objDescription(psObj));
	}
	if (stats == nullptr)
	{
		return JS_NewString(w.ctx, "");
	}
	const char *name = stats->name.c_str();
	return w.text(name, strnlen(name, std::min<size_t>(stats->name.size(), 1023)));
}

JSValue writeObj(const ObjectWriter &w, const BASE_OBJECT *psObj)
{
	JSContext *ctx = w.ctx;
	JSValue value = JS_NewObject(ctx);
	w.define(value, Prop::id, JS_NewUint32(ctx, psObj->id), 0);
	w.define(value, Prop::x, JS_NewInt32(ctx, psObj->pos.x >> 7));
	w.define(value, Prop::y, JS_NewInt32(ctx, psObj->pos.y >> 7));
	w.define(value, Prop::z, JS_NewInt32(ctx, psObj->pos.z >> 7));
	w.define(value, Prop::player, JS_NewInt32(ctx, psObj->player));
	w.define(value, Prop::armour, JS_NewInt32(ctx, objArmour(psObj, WC_KINETIC)));
	w.define(value, Prop::thermal, JS_NewInt32(ctx, objArmour(psObj, WC_HEAT)));
	w.define(value, Prop::type, JS_NewInt32(ctx, psObj->type));
	w.define(value, Prop::selected, JS_NewInt32(ctx, psObj->selected ? 1 : 0));
	w.define(value, Prop::name, objectName(w, psObj));
	w.define(value, Prop::born, JS_NewUint32(ctx, psObj->born));
	JSValue group = JS_NULL;
	if (w.instance)
	{
		if (scripting_engine::GROUPMAP *psMap = scripting_engine::instance().getGroupMap(w.instance))
		{
			if (auto member = psMap->objectToGroup.find(psObj); member != psMap->objectToGroup.end())
			{
				group = JS_NewInt32(ctx, member->second);
			}
		}
	}
	w.define(value, Prop::group, group);
	return value;
}

JSValue writeDroid(const ObjectWriter &w, const DROID *psDroid)
{
	JSContext *ctx = w.ctx;
	JSValue value = writeObj(w, psDroid);
	const WeaponSummary weapons = summariseWeapons(psDroid);
	w.define(value, Prop::action, JS_NewInt32(ctx, psDroid->action));
	w.define(value, Prop::range, weapons.range >= 0 ? JS_NewInt32(ctx, weapons.range) : JS_NULL);
	w.define(value, Prop::order, JS_NewInt32(ctx, psDroid->order.type));
	w.define(value, Prop::cost, JS_NewUint32(ctx, calcPower(psDroid)));
	w.define(value, Prop::hasIndirect, JS_NewBool(ctx, weapons.hasIndirect));
	const BODY_STATS *psBody = psDroid->getBodyStats();
	w.define(value, Prop::bodySize, JS_NewInt32(ctx, psBody ? psBody->size : 0));
	if (psDroid->droidType == DROID_TRANSPORTER || psDroid->droidType == DROID_SUPERTRANSPORTER)
	{
		w.define(value, Prop::cargoCapacity, JS_NewInt32(ctx, 10));
		w.define(value, Prop::cargoLeft, JS_NewInt32(ctx, calcRemainingCapacity(psDroid)));
		w.define(value, Prop::cargoCount, JS_NewInt32(ctx, psDroid->psGroup ? psDroid->psGroup->getNumMembers() : 0));
	}
	w.define(value, Prop::isRadarDetector, JS_NewBool(ctx, objHasRadarDetector(psDroid)));
	w.define(value, Prop::isCB, JS_NewBool(ctx, droidIsCBSensor(psDroid)));
	w.define(value, Prop::isSensor, JS_NewBool(ctx, droidIsStandardSensor(psDroid)));
	w.define(value, Prop::canHitAir, JS_NewBool(ctx, weapons.canHitAir));
	w.define(value, Prop::canHitGround, JS_NewBool(ctx, weapons.canHitGround));
	w.define(value, Prop::isVTOL, JS_NewBool(ctx, psDroid->isVtol()));
	w.define(value, Prop::isFlying, JS_NewBool(ctx, psDroid->isFlying()));
	w.define(value, Prop::droidType, JS_NewInt32(ctx, foldDroidType(psDroid->droidType)));
	w.define(value, Prop::experience, JS_NewFloat64(ctx, psDroid->experience / 65536.0));
	w.define(value, Prop::health,
	         JS_NewFloat64(ctx, psDroid->originalBody ? 100.0 / psDroid->originalBody * psDroid->body : 0.0));
	w.define(value, Prop::body, w.text(componentId(COMP_BODY, psDroid->asBits[COMP_BODY])));
	w.define(value, Prop::propulsion, w.text(componentId(COMP_PROPULSION, psDroid->asBits[COMP_PROPULSION])));
	w.define(value, Prop::armed, JS_NewInt32(ctx, 0));
	w.define(value, Prop::weapons, weaponEntries(w, psDroid, true));
	w.define(value, Prop::cargoSize, JS_NewInt32(ctx, transporterSpaceRequired(psDroid)));
	return value;
}

JSValue writeStructure(const ObjectWriter &w, const STRUCTURE *psStruct)
{
	JSContext *ctx = w.ctx;
	JSValue value = writeObj(w, psStruct);
	const WeaponSummary weapons = summariseWeapons(psStruct);
	const STRUCTURE_STATS *psStats = psStruct->pStructureType;
	w.define(value, Prop::isCB, JS_NewBool(ctx, structHasCBSensor(psStruct)));
	w.define(value, Prop::isSensor, JS_NewBool(ctx, structHasStandardSensor(psStruct)));
	w.define(value, Prop::canHitAir, JS_NewBool(ctx, weapons.canHitAir));
	w.define(value, Prop::canHitGround, JS_NewBool(ctx, weapons.canHitGround));
	w.define(value, Prop::hasIndirect, JS_NewBool(ctx, weapons.hasIndirect));
	w.define(value, Prop::isRadarDetector, JS_NewBool(ctx, objHasRadarDetector(psStruct)));
	w.define(value, Prop::range, JS_NewInt32(ctx, weapons.range));
	w.define(value, Prop::status, JS_NewInt32(ctx, psStruct->status));
	const uint32_t maxBody = std::max<uint32_t>(structureBody(psStruct), 1);
	w.define(value, Prop::health, JS_NewUint32(ctx, psStruct->body * 100u / maxBody));
	w.define(value, Prop::cost, JS_NewInt32(ctx, psStats ? static_cast<int32_t>(psStats->powerToBuild) : 0));
	const float radians = psStruct->rot.direction * 360.0f / 65536.0f * static_cast<float>(M_PI) / 180.0f;
	w.define(value, Prop::direction, JS_NewInt32(ctx, static_cast<int32_t>(radians)));
	int stattype = psStats ? psStats->type : REF_GENERIC;
	if (stattype == REF_WALLCORNER || stattype == REF_GATE)
	{
		stattype = REF_WALL;
	}
	else if (stattype == REF_FORTRESS)
	{
		stattype = REF_DEFENSE;
	}
	w.define(value, Prop::stattype, JS_NewInt32(ctx, stattype));
	const int type = psStats ? psStats->type : REF_GENERIC;
	const bool hasModules = type == REF_FACTORY || type == REF_POWER_GEN || type == REF_RESEARCH ||
	                        type == REF_CYBORG_FACTORY || type == REF_VTOL_FACTORY;
	w.define(value, Prop::modules, hasModules ? JS_NewInt32(ctx, psStruct->capacity) : JS_NULL);
	w.define(value, Prop::weapons, weaponEntries(w, psStruct, false));
	return value;
}

JSValue writeFeature(const ObjectWriter &w, const FEATURE *psFeature)
{
	JSContext *ctx = w.ctx;
	JSValue value = writeObj(w, psFeature);
	const FEATURE_STATS *psStats = psFeature->psStats;
	const uint32_t hitpoints = psStats ? std::max<uint32_t>(psStats->hitpoints, 1) : 1;
	w.define(value, Prop::health, JS_NewUint32(ctx, psFeature->body * 100u / hitpoints));
	w.define(value, Prop::damageable, JS_NewBool(ctx, psStats && psStats->damageable));
	w.define(value, Prop::stattype, JS_NewInt32(ctx, psStats ? psStats->subType : 0));
	return value;
}
} // namespace

namespace
{
// The properties every game object's conversion starts with, and those of a weapon entry, in the order the
// writers above define them.
constexpr std::pair<Prop, int> OBJECT_LEAD[] = {
    {Prop::id, 0},           {Prop::x, READ_ONLY},      {Prop::y, READ_ONLY},       {Prop::z, READ_ONLY},
    {Prop::player, READ_ONLY}, {Prop::armour, READ_ONLY}, {Prop::thermal, READ_ONLY}, {Prop::type, READ_ONLY},
    {Prop::selected, READ_ONLY}, {Prop::name, READ_ONLY}, {Prop::born, READ_ONLY},  {Prop::group, READ_ONLY}};
constexpr std::pair<Prop, int> WEAPON_ENTRY[] = {{Prop::fullname, READ_ONLY},
                                                 {Prop::name, READ_ONLY},
                                                 {Prop::id, READ_ONLY},
                                                 {Prop::lastFired, READ_ONLY},
                                                 {Prop::armed, READ_ONLY}};
} // namespace

std::vector<JSValue> newObjectShapeKeepers(JSContext *ctx, const std::vector<JSAtom> &atoms)
{
	std::vector<JSValue> keepers;
	auto keepPrefixes = [&](const auto &sequence)
	{
		for (size_t count = 1; count <= std::size(sequence); ++count)
		{
			JSValue keeper = JS_NewObject(ctx);
			if (JS_IsException(keeper))
			{
				return;
			}
			for (size_t i = 0; i < count; ++i)
			{
				JS_DefinePropertyValue(ctx, keeper, atoms[size_t(sequence[i].first)], JS_UNDEFINED,
				                       sequence[i].second);
			}
			keepers.push_back(keeper);
		}
	};
	keepPrefixes(OBJECT_LEAD);
	keepPrefixes(WEAPON_ENTRY);
	return keepers;
}

void freeObjectShapeKeepers(JSContext *ctx, std::vector<JSValue> &keepers)
{
	for (JSValue keeper : keepers)
	{
		JS_FreeValue(ctx, keeper);
	}
	keepers.clear();
}

std::vector<JSAtom> newObjectPropertyAtoms(JSContext *ctx)
{
	std::vector<JSAtom> atoms;
	atoms.reserve(std::size(PROPERTY_NAMES));
	for (const char *name : PROPERTY_NAMES)
	{
		atoms.push_back(JS_NewAtom(ctx, name));
	}
	return atoms;
}

std::vector<ObjectText> newObjectTextCache()
{
	return std::vector<ObjectText>(256);
}

void freeObjectTextCache(JSContext *ctx, std::vector<ObjectText> &texts)
{
	for (ObjectText &entry : texts)
	{
		JS_FreeAtom(ctx, entry.atom);
	}
	texts.clear();
}

void freeObjectPropertyAtoms(JSContext *ctx, std::vector<JSAtom> &atoms)
{
	for (JSAtom atom : atoms)
	{
		JS_FreeAtom(ctx, atom);
	}
	atoms.clear();
}

JSValue convObj(const BASE_OBJECT *psObj, JSContext *ctx)
{
	ASSERT_OR_RETURN(JS_NewObject(ctx), psObj, "No object for conversion");
	const ObjectWriter w(ctx);
	return w.result(writeObj(w, psObj));
}

JSValue convDroid(const DROID *psDroid, JSContext *ctx)
{
	ASSERT_OR_RETURN(JS_NewObject(ctx), psDroid, "No object for conversion");
	const ObjectWriter w(ctx);
	return w.result(writeDroid(w, psDroid));
}

JSValue convStructureObject(const STRUCTURE *psStruct, JSContext *ctx)
{
	ASSERT_OR_RETURN(JS_NewObject(ctx), psStruct, "No object for conversion");
	const ObjectWriter w(ctx);
	return w.result(writeStructure(w, psStruct));
}

JSValue convFeature(const FEATURE *psFeature, JSContext *ctx)
{
	if (!psFeature)
	{
		return JS_NULL;
	}
	const ObjectWriter w(ctx);
	return w.result(writeFeature(w, psFeature));
}

JSValue convMax(const BASE_OBJECT *psObj, JSContext *ctx)
{
	if (!psObj)
	{
		return JS_NULL;
	}
	const ObjectWriter w(ctx);
	switch (psObj->type)
	{
	case OBJ_DROID:
		return w.result(writeDroid(w, static_cast<const DROID *>(psObj)));
	case OBJ_STRUCTURE:
		return w.result(writeStructure(w, static_cast<const STRUCTURE *>(psObj)));
	case OBJ_FEATURE:
		return w.result(writeFeature(w, static_cast<const FEATURE *>(psObj)));
	default:
		ASSERT(false, "No such supported object type: %d", static_cast<int>(psObj->type));
		return w.result(writeObj(w, psObj));
	}
}

JSValue convResearchTopic(const RESEARCH *psResearch, JSContext *ctx, int player)
{
	if (!psResearch)
	{
		return JS_NULL;
	}
	const ObjectWriter w(ctx);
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
	w.define(value, Prop::power, JS_NewInt32(ctx, static_cast<int32_t>(psResearch->researchPower)));
	w.define(value, Prop::points, JS_NewInt32(ctx, psResearch->researchPoints));
	w.define(value, Prop::started, JS_NewBool(ctx, started));
	w.define(value, Prop::done, JS_NewBool(ctx, own && (own->ResearchStatus & RESEARCHED)));
	w.define(value, Prop::fullname, w.text(psResearch->name));
	w.define(value, Prop::name, w.text(psResearch->id));
	w.define(value, Prop::id, w.text(psResearch->id));
	w.define(value, Prop::type, JS_NewInt32(ctx, SCRIPT_RESEARCH));
	w.define(value, Prop::results, mapJsonToQuickJSValue(ctx, psResearch->results, READ_ONLY));
	return w.result(value);
}

JSValue convTemplate(const DROID_TEMPLATE *psTempl, JSContext *ctx)
{
	ASSERT_OR_RETURN(JS_NewObject(ctx), psTempl, "No object for conversion");
	const ObjectWriter w(ctx);
	JSValue value = JS_NewObject(ctx);
	w.define(value, Prop::fullname, w.text(psTempl->name));
	w.define(value, Prop::name, w.text(psTempl->id));
	w.define(value, Prop::id, w.text(psTempl->id));
	w.define(value, Prop::points, JS_NewUint32(ctx, templateBuildPoints(psTempl)));
	w.define(value, Prop::power, JS_NewUint32(ctx, calcPower(psTempl)));
	w.define(value, Prop::cost, JS_NewUint32(ctx, calcPower(psTempl)));
	w.define(value, Prop::droidType, JS_NewInt32(ctx, psTempl->droidType));
	static const std::pair<Prop, COMPONENT_TYPE> parts[] = {{Prop::body, COMP_BODY},
	                                                        {Prop::propulsion, COMP_PROPULSION},
	                                                        {Prop::brain, COMP_BRAIN},
	                                                        {Prop::repair, COMP_REPAIRUNIT},
	                                                        {Prop::ecm, COMP_ECM},
	                                                        {Prop::sensor, COMP_SENSOR},
	                                                        {Prop::construct, COMP_CONSTRUCT}};
	for (const auto &part : parts)
	{
		w.define(value, part.first, w.text(componentId(part.second, psTempl->asParts[part.second])));
	}
	JSValue weapons = JS_NewArray(ctx);
	for (int i = 0; i < psTempl->numWeaps; ++i)
	{
		JSValue weapon = w.text(componentId(COMP_WEAPON, psTempl->asWeaps[i]));
		if (JS_IsException(weapon) || JS_IsException(weapons) ||
		    JS_DefinePropertyValueUint32(ctx, weapons, static_cast<uint32_t>(i), weapon, READ_ONLY) < 0)
		{
			w.failed = true;
		}
	}
	w.define(value, Prop::weapons, weapons);
	return w.result(value);
}
