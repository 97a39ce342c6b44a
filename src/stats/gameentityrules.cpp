// The scripts' view of the rule data, built from the stats tables by the script API.
#include "stats/gameentityrules.h"

#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/structure/structurestats.h"

namespace vxapi
{
namespace
{
using nlohmann::json;

// Anything that is not WC_KINETIC comes out as "HEAT", so both the direct and the repeat damage
// class of a weapon get a name, whatever value the record holds.
const char *impactType(WEAPON_CLASS weaponClass)
{
	return weaponClass == WC_KINETIC ? "KINETIC" : "HEAT";
}

// The lookups' own answers for values outside their tables, without their assertion for every unset field.
const char *subclassName(WEAPON_SUBCLASS value)
{
	return value >= 0 && value < WSC_NUM_WEAPON_SUBCLASSES ? getWeaponSubClass(value) : "Bad weapon subclass";
}

const char *effectName(WEAPON_EFFECT value)
{
	return value >= 0 && value < WE_NUMEFFECTS ? getWeaponEffect(value) : "Bad weapon effect";
}

// Builds the members shared by all component kinds; componentGroup then lets the kind's own
// callback add to them. The hit points come through getBaseValues, which must not return null here
// because the result is dereferenced unchecked.
json commonMembers(const COMPONENT_STATS &psStats)
{
	const ComponentUpgradeBase *base = psStats.getBaseValues();
	// The JSON library turns this nested list into an object only because each inner pair starts
	// with a string. One pair with a non-string first element would make the whole value an array.
	return json{{"Id", psStats.id},
	            {"Weight", psStats.weight},
	            {"BuildPower", psStats.buildPower},
	            {"BuildTime", psStats.buildPoints},
	            {"HitPoints", base->hitpoints},
	            {"HitPointPct", static_cast<int32_t>(base->hitpointPct)}};
}

// One group of component entries, keyed by display name; a later record of the same name replaces an earlier one.
template <typename Stats, typename Extra> json componentGroup(const std::vector<Stats> &table, Extra extra)
{
	// Starting from an explicit object makes an empty table come out as {} and not as null.
	json group = json::object();
	for (const Stats &psStats : table)
	{
		json entry = commonMembers(psStats);
		// The callback runs after the common members are in place, so a key it shares with them,
		// such as "Id", would overwrite the common value.
		extra(psStats, entry);
		group[psStats.name] = std::move(entry);
	}
	return group;
}

// Reduces the structure types to the four names scripts see. Defensive structures, gates and
// fortresses count as "Wall" along with real walls, and a type not listed here falls through to
// "Structure", so a new enum value needs a case only if it should read differently.
const char *buildingType(STRUCTURE_TYPE type)
{
	switch (type)
	{
	case REF_DEFENSE:
	case REF_WALL:
	case REF_CORNER_WALL:
	case REF_GATE:
	case REF_FORTRESS:
		return "Wall";
	case REF_GENERIC:
		return "Generic";
	case REF_DEMOLISH:
		return "Demolish";
	default:
		return "Structure";
	}
}
} // namespace

// Takes a snapshot of the loaded tables: one member per component kind, then "WeaponClass",
// "Building" and "Research". Upgradeable values are read from each record's base part, not from a
// player's, so the result is the same for all players. The tables must be filled before the call,
// and later changes to them do not reach the returned object.
nlohmann::json constructStatsObject()
{
	json stats = json::object();
	stats["Body"] = componentGroup(asBodyStats,
	                               [](const BODY_STATS &s, json &e)
	                               {
		                               // The JSON library stores signed and unsigned integers as
		                               // different number kinds, and these casts fix which one a
		                               // member gets.
		                               e["Power"] = static_cast<uint32_t>(s.base.powerOutput);
		                               e["Armour"] = static_cast<uint32_t>(s.base.armourKinetic);
		                               e["Thermal"] = s.base.armourHeat;
		                               e["Resistance"] = s.base.resistance;
		                               e["Size"] = static_cast<int32_t>(s.size);
		                               e["WeaponSlots"] = static_cast<uint32_t>(s.weaponSlots);
		                               e["BodyClass"] = s.bodyClass;
	                               });
	stats["Sensor"] = componentGroup(asSensorStats, [](const SENSOR_STATS &s, json &e) { e["Range"] = s.base.range; });
	stats["ECM"] = componentGroup(asECMStats, [](const ECM_STATS &s, json &e) { e["Range"] = s.base.range; });
	stats["Propulsion"] = componentGroup(asPropulsionStats,
	                                     [](const PROPULSION_STATS &s, json &e)
	                                     {
		                                     e["HitpointPctOfBody"] = static_cast<int32_t>(s.base.hitpointPctOfBody);
		                                     e["MaxSpeed"] = static_cast<uint32_t>(s.speed);
		                                     e["TurnSpeed"] = static_cast<uint32_t>(s.turnSpeed);
		                                     e["SpinSpeed"] = static_cast<uint32_t>(s.spinSpeed);
		                                     e["SpinAngle"] = static_cast<uint32_t>(s.spinAngle);
		                                     e["SkidDeceleration"] = static_cast<uint32_t>(s.skidDeceleration);
		                                     e["Acceleration"] = static_cast<uint32_t>(s.acceleration);
		                                     e["Deceleration"] = static_cast<uint32_t>(s.deceleration);
	                                     });
	stats["Repair"] =
	    componentGroup(asRepairStats, [](const REPAIR_STATS &s, json &e) { e["RepairPoints"] = s.base.repairPoints; });
	stats["Construct"] = componentGroup(asConstructStats, [](const CONSTRUCT_STATS &s, json &e)
	                                    { e["ConstructorPoints"] = s.base.constructPoints; });
	stats["Brain"] = componentGroup(asBrainStats,
	                                [](const BRAIN_STATS &s, json &e)
	                                {
		                                e["BaseCommandLimit"] = s.base.maxDroids;
		                                e["CommandLimitByLevel"] = s.base.maxDroidsMult;
		                                e["RankThresholds"] = s.base.rankThresholds;
		                                e["RankNames"] = s.ranks;
	                                });
	stats["Weapon"] = componentGroup(asWeaponStats,
	                                 [](const WEAPON_STATS &s, json &e)
	                                 {
		                                 e["MaxRange"] = s.base.longRange;
		                                 e["ShortRange"] = s.base.shortRange;
		                                 e["MinRange"] = s.base.minRange;
		                                 e["HitChance"] = s.base.longHit;
		                                 e["ShortHitChance"] = s.base.shortHit;
		                                 e["FirePause"] = s.base.firePause;
		                                 e["ReloadTime"] = s.base.reloadTime;
		                                 e["Rounds"] = static_cast<uint32_t>(s.base.numRounds);
		                                 e["Damage"] = s.base.damage;
		                                 e["MinimumDamage"] = static_cast<uint32_t>(s.base.minimumDamage);
		                                 e["RadiusDamage"] = s.base.radiusDamage;
		                                 e["RepeatDamage"] = s.base.periodicalDamage;
		                                 e["RepeatRadius"] = s.base.periodicalDamageRadius;
		                                 e["RepeatTime"] = s.base.periodicalDamageTime;
		                                 e["Radius"] = s.base.radius;
		                                 e["EmpRadius"] = s.base.empRadius;
		                                 e["ImpactType"] = impactType(s.weaponClass);
		                                 e["RepeatType"] = impactType(s.periodicalDamageWeaponClass);
		                                 e["ImpactClass"] = subclassName(s.weaponSubClass);
		                                 e["RepeatClass"] = subclassName(s.periodicalDamageWeaponSubClass);
		                                 e["FireOnMove"] = s.fireOnMove;
		                                 e["Effect"] = effectName(s.weaponEffect);
		                                 // The layers are bits: 1 is ground and 2 is air, so a
		                                 // value of 3 sets both ShootInAir and ShootOnGround.
		                                 e["ShootInAir"] = (s.targetLayers & 2) != 0;
		                                 e["ShootOnGround"] = (s.targetLayers & 1) != 0;
		                                 // The three flags are independent bits. A value of 5 is 4
		                                 // + 1, which gives NoFriendlyFire and TeleportCapture
		                                 // true and AllowedOnTransporter false.
		                                 e["NoFriendlyFire"] = (s.flags & 1) != 0;
		                                 e["AllowedOnTransporter"] = (s.flags & 2) != 0;
		                                 e["TeleportCapture"] = (s.flags & 4) != 0;
		                                 e["FlightSpeed"] = s.flightSpeed;
		                                 e["Rotate"] = static_cast<int16_t>(s.rotate);
		                                 e["MinElevation"] = s.minElevation;
		                                 e["MaxElevation"] = s.maxElevation;
		                                 e["Recoil"] = s.recoilValue;
		                                 e["Penetrate"] = s.penetrate;
	                                 });
	// The names are pushed in enum order, so an entry's position in the array equals its
	// WEAPON_SUBCLASS value.
	json weaponClasses = json::array();
	for (int subclass = 0; subclass < WSC_NUM_WEAPON_SUBCLASSES; ++subclass)
	{
		weaponClasses.push_back(subclassName(static_cast<WEAPON_SUBCLASS>(subclass)));
	}
	stats["WeaponClass"] = std::move(weaponClasses);

	json buildings = json::object();
	for (const STRUCTURE_STATS &s : asStructureStats)
	{
		// Built as an array up front so that a structure without weapons shows [] and not null.
		json weapons = json::array();
		for (const WEAPON_STATS *psWeapon : s.psWeapStat)
		{
			// Empty weapon slots are skipped, which closes the gaps: slots holding A, null, B give
			// a list of two, so a position in the list is not a slot number.
			if (psWeapon)
			{
				weapons.push_back(psWeapon->id);
			}
		}
		// Entries are keyed by display name, so a later structure with the same name replaces an
		// earlier one. The weapons are listed by id, to be matched against the "Id" members of the
		// "Weapon" group and not against its keys.
		buildings[s.name] = json{{"Id", s.id},
		                         {"Type", buildingType(s.type)},
		                         {"ResearchPoints", s.base.research},
		                         {"RepairPoints", s.base.repair},
		                         {"PowerPoints", s.base.power},
		                         {"ProductionPoints", s.base.production},
		                         {"RearmPoints", s.base.rearm},
		                         {"Armour", s.base.armour},
		                         {"Thermal", s.base.thermal},
		                         {"HitPoints", s.base.hitpoints},
		                         {"Resistance", static_cast<uint32_t>(s.base.resistance)},
		                         {"BuildPower", s.buildPower},
		                         {"Weapons", std::move(weapons)}};
	}
	stats["Building"] = std::move(buildings);

	json research = json::object();
	for (const RESEARCH &topic : asResearch)
	{
		// Topics refer to other records by table index or pointer, which mean nothing to a script,
		// so the three lists translate them into ids.
		json required = json::array(), structures = json::array(), components = json::array();
		for (uint16_t index : topic.requiredResearch)
		{
			// An index past the end of the table is dropped silently. With 10 topics, index 9
			// yields an id and index 10 yields nothing. The lookup goes to the table and not to
			// the object being built, so a topic may require one that stands later in the table.
			if (index < asResearch.size())
			{
				required.push_back(asResearch[index].id);
			}
		}
		for (uint16_t index : topic.resultStructures)
		{
			if (index < asStructureStats.size())
			{
				structures.push_back(asStructureStats[index].id);
			}
		}
		for (const COMPONENT_STATS *psComponent : topic.resultComponents)
		{
			if (psComponent)
			{
				components.push_back(psComponent->id);
			}
		}
		research[topic.name] = json{{"Id", topic.id},
		                            {"Requires", std::move(required)},
		                            {"ResultStructures", std::move(structures)},
		                            {"ResultComponents", std::move(components)}};
	}
	stats["Research"] = std::move(research);
	return stats;
}

// Builds the per-player directory of upgradeable properties. It stores no values, only what
// getUpgradeStats and setUpgradeStats need to find one: player, record index, property name and
// upgrade type. Entries refer to records by position, so the tables must be loaded first, and the
// result has to be built again if their order changes.
PerPlayerUpgrades getUpgradesObject()
{
	using Properties = std::vector<std::pair<std::string, int>>;
	// Gives all names of a component kind the same type, so for components it takes type and name
	// together to identify a value.
	const auto componentProperties = [](int type, std::initializer_list<const char *> names)
	{
		Properties properties;
		for (const char *name : names)
		{
			properties.emplace_back(name, type);
		}
		return properties;
	};
	// The component property names repeat the member names used by constructStatsObject, which
	// lets a script set an upgraded value beside its base value. Renaming one side means renaming
	// the other.
	const Properties body =
	    componentProperties(COMP_BODY, {"HitPoints", "HitPointPct", "Power", "Armour", "Thermal", "Resistance"});
	const Properties sensor = componentProperties(COMP_SENSOR, {"Range", "HitPoints", "HitPointPct"});
	const Properties propulsion =
	    componentProperties(COMP_PROPULSION, {"HitPoints", "HitPointPct", "HitPointPctOfBody"});
	const Properties ecm = componentProperties(COMP_ECM, {"Range", "HitPoints", "HitPointPct"});
	const Properties repair = componentProperties(COMP_REPAIRUNIT, {"RepairPoints", "HitPoints", "HitPointPct"});
	const Properties construct = componentProperties(COMP_CONSTRUCT, {"ConstructorPoints", "HitPoints", "HitPointPct"});
	const Properties brain = componentProperties(
	    COMP_BRAIN, {"BaseCommandLimit", "CommandLimitByLevel", "RankThresholds", "HitPoints", "HitPointPct"});
	const Properties weapon = componentProperties(
	    COMP_WEAPON, {"MaxRange", "ShortRange", "MinRange", "HitChance", "ShortHitChance", "FirePause", "ReloadTime",
	                  "Rounds", "Radius", "Damage", "MinimumDamage", "RadiusDamage", "RepeatDamage", "RepeatTime",
	                  "RepeatRadius", "HitPoints", "HitPointPct", "EmpRadius"});
	// Buildings differ from components in that each property has its own type, from 8 for
	// ResearchPoints to 20 for Limit. "HitPoints" therefore maps to 19 here but to COMP_BODY in
	// the body list.
	const Properties building = {{"ResearchPoints", UPGRADE_RESEARCH_POINTS},
	                             {"ModuleResearchPoints", UPGRADE_MODULE_RESEARCH_POINTS},
	                             {"RepairPoints", UPGRADE_REPAIR_POINTS},
	                             {"PowerPoints", UPGRADE_POWER_POINTS},
	                             {"ModulePowerPoints", UPGRADE_MODULE_POWER_POINTS},
	                             {"ProductionPoints", UPGRADE_PRODUCTION_POINTS},
	                             {"ModuleProductionPoints", UPGRADE_MODULE_PRODUCTION_POINTS},
	                             {"RearmPoints", UPGRADE_REARM_POINTS},
	                             {"Armour", UPGRADE_ARMOUR},
	                             {"Thermal", UPGRADE_THERMAL},
	                             {"Resistance", UPGRADE_RESISTANCE},
	                             {"HitPoints", UPGRADE_HITPOINTS},
	                             {"Limit", UPGRADE_LIMIT}};

	PerPlayerUpgrades upgrades;
	// Exactly MAX_PLAYERS records are added, so this one allocation is enough and no record moves
	// while the loop runs.
	upgrades.reserve(MAX_PLAYERS);
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		// Records are appended in player order, which keeps record i belonging to player i. The
		// reference is captured by fill below and is used only within this pass.
		PlayerUpgradeRules &rules = upgrades.emplace_back();
		rules.player = player;
		// The table parameter is generic because each kind has its own record type; all that is
		// needed of a record is its name.
		const auto fill = [&](const char *kind, const auto &table, const Properties &properties)
		{
			GameEntityRulesList list;
			list.reserve(table.size());
			for (size_t index = 0; index < table.size(); ++index)
			{
				// The list position equals the table index. Records sharing a name all stay in the
				// list, unlike in constructStatsObject: with the same name at 0 and 3, the list
				// has both, while the stats group keeps only record 3. Each entry copies the
				// properties into its own map, so the vectors above may go out of scope.
				list.emplace_back(table[index].name, GameEntityRules(player, static_cast<unsigned>(index), properties));
			}
			rules.kinds[kind] = std::move(list);
		};
		fill("Body", asBodyStats, body);
		fill("Sensor", asSensorStats, sensor);
		fill("Propulsion", asPropulsionStats, propulsion);
		fill("ECM", asECMStats, ecm);
		fill("Repair", asRepairStats, repair);
		fill("Construct", asConstructStats, construct);
		fill("Brain", asBrainStats, brain);
		fill("Weapon", asWeaponStats, weapon);
		fill("Building", asStructureStats, building);
	}
	return upgrades;
}
} // namespace vxapi
