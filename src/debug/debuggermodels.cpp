// The documents the script debugger builds from the game: the selected object's model with its component stats,
// and the main model of the game's settings, mission state and object counts.
#include "src/debug/debuggerwindow.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "src/data/levels.h"
#include "src/droid/difficulty.h"
#include "src/droid/orderdef.h"
#include "src/stats/templatevalidation.h"
#include "src/main/loop.h"
#include "src/objects/missionlists.h"
#include "src/mission/transporter.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/stats/stats.h"
#include "src/stats/templaterules.h"
#include "src/structure/construction.h"
#include "src/structure/structuredef.h"
#include "src/structure/transporter.h"
#include "src/titleui/challenge.h"

#include <array>
#include <cstdio>
#include <string>

namespace
{
// Formats twice, as the pattern is itself made from a pattern; each step into a buffer of 4096 bytes.
std::string positionText(std::initializer_list<int> coordinates)
{
	char pattern[4096];
	if (coordinates.size() == 2)
	{
		// The "%d" texts are arguments in this pass and become conversions in the next: 3 and 7
		// give "ivec2(%d, %d)" and then "ivec2(3, 7)".
		std::snprintf(pattern, sizeof(pattern), "%svec2(%s, %s)", "i", "%d", "%d");
	}
	else
	{
		// Any count other than two ends up here, and three values are then read, so callers must
		// pass exactly two or three.
		std::snprintf(pattern, sizeof(pattern), "%svec3(%s, %s, %s)", "i", "%d", "%d", "%d");
	}
	const int *c = coordinates.begin();
	char result[4096];
	if (coordinates.size() == 2)
	{
		std::snprintf(result, sizeof(result), pattern, c[0], c[1]);
	}
	else
	{
		std::snprintf(result, sizeof(result), pattern, c[0], c[1], c[2]);
	}
	return result;
}

// Taking the array by reference fixes its length at compile time. The bytes are printed as
// numbers, not characters, as in "255, 0, 0".
std::string perPlayerText(const uint8_t (&values)[MAX_PLAYERS])
{
	std::string result;
	for (int i = 0; i < MAX_PLAYERS; ++i)
	{
		if (i > 0)
		{
			result += ", ";
		}
		result += std::to_string(values[i]);
	}
	return result;
}

// A player outside the upgrade table gets the values without upgrades. As the number is unsigned,
// a converted negative player is very large and falls into that case too.
template <typename Values> const Values &upgradedValues(const ComponentWithUpgrades<Values> &stats, unsigned player)
{
	return player < unsigned(MAX_PLAYERS_STATS) ? stats.upgrade[player] : stats.base;
}

// Puts ", " between values and none at the ends: 0, 4 and 8 give "0, 4, 8", and an empty list
// gives an empty string.
template <typename T> std::string joined(const std::vector<T> &values)
{
	std::string result;
	for (size_t i = 0; i < values.size(); ++i)
	{
		if (i > 0)
		{
			result += ", ";
		}
		// Decided at compile time, because std::to_string has no overload for strings and the
		// other branch would not compile for them.
		if constexpr (std::is_same_v<T, std::string>)
		{
			result += values[i];
		}
		else
		{
			result += std::to_string(values[i]);
		}
	}
	return result;
}

// The component record a unit's slot names; an empty object when the index lies past the table (no stats loaded).
template <typename Stats>
nlohmann::ordered_json componentModelAt(const std::vector<Stats> &table, size_t index, unsigned player)
{
	return index < table.size() ? componentStatsModel(table[index], player) : nlohmann::ordered_json::object();
}

// The default also covers a type value outside the known kinds, so the model always has a readable
// name.
const char *objectKindName(OBJECT_TYPE type)
{
	switch (type)
	{
	case OBJ_DROID:
		return "Droid";
	case OBJ_STRUCTURE:
		return "Structure";
	case OBJ_FEATURE:
		return "Feature";
	case OBJ_PROJECTILE:
		return "Projectile";
	default:
		return "Unknown";
	}
}

// Adds to the model that already holds the keys common to all objects. The JSON type keeps
// insertion order, so the order of these lines is the order of the entries. Assigning a key that
// exists would replace its value, hence each label must be unique within the model.
void addDroidKeys(nlohmann::ordered_json &model, const DROID &droid)
{
	const MOVE_CONTROL &move = droid.sMove;
	// Enum values are stored as plain numbers here and below.
	model["Droid type"] = int32_t(droid.droidType);
	model["Weight"] = droid.weight;
	model["Base speed"] = droid.baseSpeed;
	model["Original hit points"] = droid.originalBody;
	model["Experience"] = droid.experience;
	model["Frustrated time"] = droid.lastFrustratedTime;
	model["Resistance"] = int32_t(droid.resistance);
	model["Secondary order"] = droid.secondaryOrder;
	const char *actionName = getDroidActionName(droid.action);
	// A string must not be built from a null pointer, so an action without a name is shown as
	// empty text.
	model["Action"] = actionName != nullptr ? actionName : "";
	model["Action position"] = positionText({droid.actionPos.x, droid.actionPos.y});
	model["Action started"] = droid.actionStarted;
	model["Action points"] = droid.actionPoints;
	model["Illumination"] = unsigned(droid.illumination);
	model["Blocked bits"] = unsigned(droid.blockingFlags);
	model["Move status"] = int32_t(move.Status);
	model["Move index"] = move.pathIndex;
	model["Move points"] = unsigned(move.asPath.size());
	model["Move destination"] = positionText({move.moveDestination.x, move.moveDestination.y});
	model["Move source"] = positionText({move.moveSource.x, move.moveSource.y});
	model["Move target"] = positionText({move.moveTarget.x, move.moveTarget.y});
	model["Move bump pos"] = positionText({move.bumpPosition.x, move.bumpPosition.y, move.bumpPosition.z});
	model["Move speed"] = move.moveSpeed;
	model["Move direction"] = unsigned(move.moveDirection);
	model["Move bump dir"] = unsigned(move.bumpDir);
	model["Move bump time"] = move.bumpTime;
	model["Move last bump"] = unsigned(move.lastBump);
	// The value is cut to 16 bits before it is widened, so -1 appears as 65535 and not as
	// 4294967295.
	model["Move pause time"] = unsigned(uint16_t(move.pauseTime));
	model["Move shuffle start"] = move.shuffleStart;
	model["Move vert speed"] = move.vertSpeed;
	const unsigned player = droid.player;
	// Each slot of asBits is an index into the table of its own component kind, so slot and table
	// must be paired correctly. The droid's player selects which upgrades the values include.
	model["Body"] = componentModelAt(asBodyStats, droid.asBits[COMP_BODY], player);
	model["Brain"] = componentModelAt(asBrainStats, droid.asBits[COMP_BRAIN], player);
	model["Propulsion"] = componentModelAt(asPropulsionStats, droid.asBits[COMP_PROPULSION], player);
	model["ECM"] = componentModelAt(asECMStats, droid.asBits[COMP_ECM], player);
	model["Sensor"] = componentModelAt(asSensorStats, droid.asBits[COMP_SENSOR], player);
	model["Construct"] = componentModelAt(asConstructStats, droid.asBits[COMP_CONSTRUCT], player);
	model["Repair"] = componentModelAt(asRepairStats, droid.asBits[COMP_REPAIRUNIT], player);
}

// Writes the state of this one structure first, then what its type record says, mostly under
// labels with a leading "^". The mark also keeps "Build points", the current amount, apart from
// "^Build points", the amount needed for completion.
void addStructureKeys(nlohmann::ordered_json &model, const STRUCTURE &structure)
{
	model["Build points"] = structure.currentBuildPts;
	model["Build rate"] = structure.buildRate;
	model["Resistance"] = int32_t(structure.resistance);
	model["Foundation depth"] = structure.foundationDepth;
	model["Capacity"] = unsigned(structure.capacity);
	const STRUCTURE_STATS *stats = structure.pStructureType;
	// Without a type record the model keeps only the keys written so far.
	if (stats == nullptr)
	{
		return;
	}
	model["^Type"] = int32_t(stats->type);
	model["^Build points"] = structureBuildPointsToCompletion(structure);
	model["^Power points"] = stats->buildPower;
	model["^Height"] = stats->height;
	// ECM and sensor are optional for a structure type. An empty object stands in, so the key
	// exists either way.
	model["ECM"] =
	    stats->pECM != nullptr ? componentStatsModel(*stats->pECM, structure.player) : nlohmann::ordered_json::object();
	model["Sensor"] = stats->pSensor != nullptr ? componentStatsModel(*stats->pSensor, structure.player)
	                                            : nlohmann::ordered_json::object();
	// The rearm pad part is read only for a structure of that type, and only when it has
	// functionality data.
	if (stats->type == REF_REARM_PAD && structure.pFunctionality != nullptr)
	{
		const auto &pad = structure.pFunctionality->rearmPad;
		model[":timeStarted"] = pad.timeStarted;
		model[":timeLastUpdated"] = pad.timeLastUpdated;
		model[":Rearm target"] = objDescription(pad.psObj.get());
	}
}

// The values here come from the feature's type record alone; without one nothing is added.
void addFeatureKeys(nlohmann::ordered_json &model, const FEATURE &feature)
{
	const FEATURE_STATS *stats = feature.psStats;
	if (stats == nullptr)
	{
		return;
	}
	model["^Feature type"] = int32_t(stats->subType);
	model["^Needs drawn"] = stats->tileDraw;
	model["^Visible at start"] = stats->startVisible;
	model["^Damageable"] = stats->damageable;
	model["^Hit points"] = stats->hitpoints;
	model["^Armour"] = stats->armour;
}

// Indexed by the numeric level type, so 14 gives "SKIRMISH". The empty texts at 13, 15, 16 and 17
// hold the place of numbers without a name; removing one would shift every name after it.
const std::array<const char *, 21> lev_type = {"LDS_COMPLETE",
                                               "LDS_CAMPAIGN",
                                               "LDS_CAMSTART",
                                               "LDS_CAMCHANGE",
                                               "LDS_EXPAND",
                                               "LDS_BETWEEN",
                                               "LDS_MKEEP",
                                               "LDS_MCLEAR",
                                               "LDS_EXPAND_LIMBO",
                                               "LDS_MKEEP_LIMBO",
                                               "LDS_NONE",
                                               "LDS_MULTI_TYPE_START",
                                               "CAMPAIGN",
                                               "",
                                               "SKIRMISH",
                                               "",
                                               "",
                                               "",
                                               "MULTI_SKIRMISH2",
                                               "MULTI_SKIRMISH3",
                                               "MULTI_SKIRMISH4"};
// Indexed by the numeric difficulty level: 0 gives "SUPEREASY", 2 gives "NORMAL" and 4 gives
// "INSANE".
const std::array<const char *, 5> difficulty_type = {"SUPEREASY", "EASY", "NORMAL", "HARD", "INSANE"};

} // namespace

// Describes one component as a player has it. The keys common to all components come first, then
// those of the kind named by compType. It serves droid parts, the ECM and sensor of structures,
// and the weapons of any object.
nlohmann::ordered_json componentStatsModel(const COMPONENT_STATS &stats, unsigned player)
{
	nlohmann::ordered_json model = nlohmann::ordered_json::object();
	model["Name"] = stats.name;
	// An empty name is handled apart because gettext returns the catalogue's header for an empty
	// string, not an empty translation.
	model["NameLocalized"] = stats.name.empty() ? std::string() : std::string(gettext(stats.name.c_str()));
	model["^Id"] = stats.id;
	model["^Power"] = stats.buildPower;
	model["^Build Points"] = stats.buildPoints;
	model["^Weight"] = stats.weight;
	// Follows the same rule as upgradedValues, but through the accessors of the base class, since
	// the concrete kind is not yet known here.
	const ComponentUpgradeBase *values =
	    player < unsigned(MAX_PLAYERS_STATS) ? stats.getPlayerValues(player) : stats.getBaseValues();
	model["^Hit points"] = values->hitpoints;
	model["^Hit points +% of total"] = int32_t(values->hitpointPct);
	model["^Designable"] = stats.designable;
	// The casts below are unchecked. They rely on compType telling the true type of the record, so
	// a new case must pair the two correctly.
	switch (stats.compType)
	{
	case COMP_BODY:
	{
		const auto &body = static_cast<const BODY_STATS &>(stats);
		model["^Size"] = int32_t(body.size);
		// Raised to zero before the conversion; otherwise -1 slots would appear as 4294967295.
		model["^Max weapons"] = unsigned(std::max(body.weaponSlots, 0));
		model["^Body class"] = body.bodyClass;
		break;
	}
	case COMP_BRAIN:
	{
		const auto &brain = static_cast<const BRAIN_STATS &>(stats);
		const BrainUpgrade &upgraded = upgradedValues(brain, player);
		model["^Base command limit"] = upgraded.maxDroids;
		model["^Extra command limit by level"] = upgraded.maxDroidsMult;
		// The rank names belong to the component itself, while the thresholds come from the
		// player's upgrades. Both lists are flattened into one line of text each.
		model["^Rank names"] = joined(brain.ranks);
		model["^Rank thresholds"] = joined(upgraded.rankThresholds);
		break;
	}
	case COMP_PROPULSION:
	{
		const auto &propulsion = static_cast<const PROPULSION_STATS &>(stats);
		// Only this percentage follows the player's upgrades; speed, turning and acceleration
		// below are read from the component record.
		model["^Hit points +% of body"] = int32_t(upgradedValues(propulsion, player).hitpointPctOfBody);
		model["^Max speed"] = unsigned(propulsion.speed);
		model["^Propulsion type"] = int32_t(propulsion.propulsionType);
		model["^Turn speed"] = unsigned(propulsion.turnSpeed);
		model["^Spin speed"] = unsigned(propulsion.spinSpeed);
		model["^Spin angle"] = unsigned(propulsion.spinAngle);
		model["^Skid decelaration"] = unsigned(propulsion.skidDeceleration);
		model["^Deceleration"] = unsigned(propulsion.deceleration);
		model["^Acceleration"] = unsigned(propulsion.acceleration);
		break;
	}
	case COMP_REPAIRUNIT:
	{
		const auto &repair = static_cast<const REPAIR_STATS &>(stats);
		model["^Repair time"] = repair.time;
		// The points depend on the player's upgrades, the time above does not.
		model["^Base repair points"] = upgradedValues(repair, player).repairPoints;
		break;
	}
	case COMP_ECM:
		// The range shown includes the player's upgrades and is the plain one only for a player
		// outside the upgrade table.
		model["^Base range"] = upgradedValues(static_cast<const ECM_STATS &>(stats), player).range;
		break;
	case COMP_SENSOR:
	{
		const auto &sensor = static_cast<const SENSOR_STATS &>(stats);
		model["^Sensor type"] = int32_t(sensor.type);
		model["^Base range"] = upgradedValues(sensor, player).range;
		break;
	}
	case COMP_CONSTRUCT:
		model["^Base construct points"] =
		    upgradedValues(static_cast<const CONSTRUCT_STATS &>(stats), player).constructPoints;
		break;
	case COMP_WEAPON:
	{
		// All weapon figures below come from this one set of values, so they agree with each other
		// for the chosen player.
		const WeaponUpgrade &w = upgradedValues(static_cast<const WEAPON_STATS &>(stats), player);
		model["Max range"] = w.longRange;
		model["Min range"] = w.minRange;
		model["EMP Radius"] = w.empRadius;
		model["Radius"] = w.radius;
		model["Number of Rounds"] = unsigned(w.numRounds);
		model["Damage"] = w.damage;
		// Raised to zero first, so that a negative minimum does not turn into a huge unsigned
		// number.
		model["Minimum damage"] = unsigned(std::max(w.minimumDamage, 0));
		model["Periodical damage"] = w.periodicalDamage;
		model["Periodical damage radius"] = w.periodicalDamageRadius;
		model["Periodical damage time"] = w.periodicalDamageTime;
		model["Radius damage"] = w.radiusDamage;
		model["Reload time"] = w.reloadTime;
		model["Hit chance"] = w.longHit;
		model["Short hit chance"] = w.shortHit;
		model["Short range"] = w.shortRange;
		break;
	}
	// Other kinds keep just the common keys.
	default:
		break;
	}
	return model;
}

// Builds the model in three steps: keys common to all objects, the list of weapons, then the keys
// of the object's kind. With nothing selected the result is an empty object, not a JSON null.
nlohmann::ordered_json fillSelectedObjectModel(const BASE_OBJECT *psObj)
{
	nlohmann::ordered_json model = nlohmann::ordered_json::object();
	if (psObj == nullptr)
	{
		return model;
	}
	model["Name"] = objDescription(psObj);
	model["Type"] = objectKindName(psObj->type);
	model["Id"] = psObj->id;
	model["Player"] = unsigned(psObj->player);
	model["Born"] = psObj->born;
	model["Died"] = psObj->died;
	model["Group"] = unsigned(psObj->group);
	model["Watched tiles"] = unsigned(psObj->watchedTiles.size());
	model["Last hit"] = psObj->timeLastHit;
	model["Hit points"] = psObj->body;
	model["Periodical start"] = psObj->periodicalDamageStart;
	model["Periodical damage"] = psObj->periodicalDamage;
	model["Animation event"] = unsigned(psObj->animationEvent);
	model["Number of weapons"] = psObj->numWeaps;
	model["Last hit weapon"] = int32_t(psObj->lastHitSubClass);
	// One number per player slot, in slot order, joined into a single text.
	model["Visible"] = perPlayerText(psObj->visible);
	model["Seen last tick"] = perPlayerText(psObj->seenInTick);
	nlohmann::ordered_json weapons = nlohmann::ordered_json::array();
	// Bounded by the array's size as well as by the object's own count, so a count that is too
	// high cannot read past the slots.
	for (unsigned i = 0; i < psObj->numWeaps && i < unsigned(MAX_WEAPONS); ++i)
	{
		const WEAPON &slot = psObj->asWeaps[i];
		// Index 0 is treated as an empty slot, and an index past the table as having no record.
		const WEAPON_STATS *stats =
		    slot.nStat != 0 && slot.nStat < asWeaponStats.size() ? &asWeaponStats[slot.nStat] : nullptr;
		if (stats == nullptr)
		{
			// Skipped slots leave no gap, so the list can be shorter than "Number of weapons":
			// with two slots holding 0 and a valid 5, it has one entry.
			continue;
		}
		nlohmann::ordered_json weapon = componentStatsModel(*stats, psObj->player);
		// The record above describes the weapon type; the state of this particular slot is added
		// to the same entry.
		weapon["Ammo"] = slot.ammo;
		weapon["Last fired time"] = slot.lastFired;
		weapon["Shots fired"] = slot.shotsFired;
		weapon["Used ammo"] = slot.usedAmmo;
		weapon["Origin"] = int32_t(slot.origin);
		weapons.push_back(std::move(weapon));
	}
	model["Weapons"] = std::move(weapons);
	// The type tag decides the cast, which is not checked at run time. Projectiles and unknown
	// kinds keep the common keys only.
	switch (psObj->type)
	{
	case OBJ_DROID:
		addDroidKeys(model, static_cast<const DROID &>(*psObj));
		break;
	case OBJ_STRUCTURE:
		addStructureKeys(model, static_cast<const STRUCTURE &>(*psObj));
		break;
	case OBJ_FEATURE:
		addFeatureKeys(model, static_cast<const FEATURE &>(*psObj));
		break;
	default:
		break;
	}
	return model;
}

// Takes a snapshot of global game state; nothing in it follows later changes, so it has to be
// built again to show newer values.
nlohmann::ordered_json fillMainModel()
{
	nlohmann::ordered_json model = nlohmann::ordered_json::object();
	// Converting to unsigned turns a negative type into a very large number, so the single
	// upper-bound test below catches both ends.
	const unsigned gameType = unsigned(game.type);
	// The four excluded numbers are the ones without a name in lev_type.
	ASSERT(gameType < lev_type.size() && gameType != 13 && gameType != 15 && gameType != 16 && gameType != 17,
	       "Bad LEVEL_TYPE for game.type");
	// The range is tested again independently of the assertion, so a type past the table gives an
	// empty text and no read outside it.
	model["game.type"] = gameType < lev_type.size() ? lev_type[gameType] : "";
	model["game.scavengers"] = unsigned(game.scavengers);
	model["game.map"] = std::string(game.map);
	model["game.maxPlayers"] = unsigned(game.maxPlayers);
	model["transporterGetLaunchTime"] = transporterGetLaunchTime();
	model["missionIsOffworld"] = missionIsOffworld();
	model["missionCanReEnforce"] = missionCanReEnforce();
	model["missionForReInforcements"] = missionForReInforcements();
	// The mission's type uses the same table and the same checks as the game's type, and the two
	// may differ.
	const unsigned missionType = unsigned(mission.type);
	ASSERT(missionType < lev_type.size() && missionType != 13 && missionType != 15 && missionType != 16 &&
	           missionType != 17,
	       "Bad LEVEL_TYPE for mission.type");
	model["mission.type"] = missionType < lev_type.size() ? lev_type[missionType] : "";
	model["getDroidsToSafetyFlag"] = getDroidsToSafetyFlag();
	model["scavengerSlot"] = int32_t(scavengerSlotIndex());
	model["scavengerPlayer"] = scavengerPlayer();
	model["bMultiPlayer"] = bMultiPlayer;
	model["challenge"] = challengeActive();
	// Kept signed, so the lower bound needs its own test before the value is converted to an
	// index.
	const int difficulty = getDifficultyLevel();
	ASSERT(difficulty >= 0 && unsigned(difficulty) < difficulty_type.size(), "Bad DIFFICULTY_LEVEL");
	model["difficultyLevel"] =
	    difficulty >= 0 && unsigned(difficulty) < difficulty_type.size() ? difficulty_type[unsigned(difficulty)] : "";
	model["loopPieCount"] = loopPieCount;
	model["loopPolyCount"] = loopPolyCount;
	model["allowDesign"] = allowDesign;
	model["includeRedundantDesigns"] = includeRedundantDesigns;
	// objCount hands back its three totals through these pointers, in the order droids,
	// structures, features.
	int droids = 0, structures = 0, features = 0;
	objCount(&droids, &structures, &features);
	model["No. droids"] = droids;
	model["No. structures"] = structures;
	model["No. features"] = features;
	return model;
}
