// Component rule files: record order, defaults, conversions and the failures that end a load.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "objects/objexternal.h"
#include "stats/componentfiles.h"
#include "stats/stats.h"
#include "stats/upgrades.h"

using nlohmann::json;

namespace
{
// The loaders fill global tables and a lookup by id that all component kinds share. Each test must
// leave them empty, or an id from one test could still be found in the next.
class ComponentFiles : public ::testing::Test
{
protected:
	void TearDown() override { releaseComponentStats(); }
};

// A fragment without braces, to be spliced into a weapon's object. The subclass is left out
// because the cases differ in it.
const char *const weaponBasics = R"("weaponClass": "KINETIC", "weaponEffect": "ANTI TANK", "movement": "DIRECT")";

// Builds a weapon file that starts with a valid empty weapon, which the loader requires. The
// groups are raw JSON members: "A": {} becomes a second member after ZNULLWEAPON. The comma is
// added only when there are groups, because JSON allows no trailing comma and parse would throw.
json weaponFile(const std::string &groups)
{
	return json::parse(std::string("{\"ZNULLWEAPON\": {\"weaponSubClass\": \"CANNON\", ") + weaponBasics + "}" +
	                   (groups.empty() ? "" : ", " + groups) + "}");
}
} // namespace

TEST_F(ComponentFiles, EmptyComponentBecomesRecordZero)
{
	json file = json::parse(R"({"Body5": {"size": "LIGHT"}, "Body1": {"size": "HEAVY"}, "ZNULLBODY": {"size": "LIGHT"}})");
	ASSERT_TRUE(loadBodyStats(file, "body.json"));
	ASSERT_EQ(asBodyStats.size(), 3u);
	// The JSON library keeps object keys sorted, so the records arrive as Body1, Body5, ZNULLBODY.
	// The empty body then changes places with the first record, which gives ZNULLBODY, Body5,
	// Body1. Code must therefore not rely on the order written in the file.
	EXPECT_EQ(asBodyStats[0].id, "ZNULLBODY");
	EXPECT_EQ(asBodyStats[1].id, "Body5");
	EXPECT_EQ(asBodyStats[2].id, "Body1");
	// A record's ref is the base number of its kind plus its index in the table.
	EXPECT_EQ(asBodyStats[2].ref, STAT_BODY + 2);
	EXPECT_EQ(asBodyStats[2].size, SIZE_HEAVY);
	EXPECT_EQ(asBodyStats[1].base.resistance, 150);
	EXPECT_EQ(getCompFromID(COMP_BODY, "Body1"), 2);
	EXPECT_EQ(getCompFromID(COMP_PROPULSION, "Body1"), -1); // wrong kind
	EXPECT_EQ(getCompFromID(COMP_BODY, "NoSuchBody"), -1);
}

TEST_F(ComponentFiles, LoadingAKindAgainRepointsItsLookups)
{
	ASSERT_TRUE(loadBodyStats(json::parse(R"({"ZNULLBODY": {"size": "LIGHT"}, "Body1": {"size": "LIGHT"}})"), "b"));
	// A bigger second file moves the table; every lookup must follow it.
	json second = json::parse(R"({"ZNULLBODY": {"size": "LIGHT"}, "Body2": {"size": "LIGHT"}})");
	// With these 40 the second file has 43 records against the first file's two. Body1 sorts first
	// and trades places with ZNULLBODY, so it moves from index 1 to index 42, and a pointer kept
	// from the first load would be stale.
	for (int i = 0; i < 40; ++i)
	{
		second["Extra" + std::to_string(i)] = json::parse(R"({"size": "LIGHT"})");
	}
	second["Body1"] = json::parse(R"({"size": "HEAVY"})");
	ASSERT_TRUE(loadBodyStats(second, "b"));
	const int body1 = getCompFromID(COMP_BODY, "Body1");
	ASSERT_GT(body1, 0);
	EXPECT_EQ(lookupStatsById("Body1"), &asBodyStats[size_t(body1)]);
	EXPECT_EQ(lookupAnyStatsById("Body1"), &asBodyStats[size_t(body1)]);
	EXPECT_EQ(asBodyStats[size_t(body1)].size, SIZE_HEAVY);
	EXPECT_EQ(lookupStatsById("ZNULLBODY"), &asBodyStats[0]);
	// Records of another kind keep their lookups.
	ASSERT_TRUE(loadECMStats(json::parse(R"({"ZNULLECM": {}, "Jammer": {}})"), "e"));
	// Loading bodies again drops the lookups of bodies that are gone, so Body1 gives null instead
	// of a pointer into the old table. The ECM table is untouched.
	ASSERT_TRUE(loadBodyStats(json::parse(R"({"ZNULLBODY": {"size": "LIGHT"}})"), "b"));
	EXPECT_EQ(lookupStatsById("Jammer"), &asECMStats[1]);
	EXPECT_EQ(lookupStatsById("Body1"), nullptr);
}

TEST_F(ComponentFiles, MissingEmptyComponentOrBadBodySizeFails)
{
	EXPECT_FALSE(loadBodyStats(json::parse(R"({"Body1": {"size": "LIGHT"}})"), "body.json"));
	EXPECT_EQ(lookupStatsById("Body1"), nullptr); // nothing read
	releaseComponentStats();
	EXPECT_FALSE(loadBodyStats(json::parse(R"({"ZNULLBODY": {"size": "LIGHT"}, "Body1": {"size": "HUGE"}})"), "b"));
	EXPECT_FALSE(loadWeaponStats(json::parse(R"({"GunA": {}})"), "weapons.json"));
}

TEST_F(ComponentFiles, CommonKeys)
{
	// The values are deliberately of mixed types: a number in a string and a 1 for a boolean are
	// both converted.
	json file = json::parse(R"({
		"ZNULLCONSTRUCT": {},
		"A": {"usageClass": "SuperCyborgs", "droidType": "CYBORG_CONSTRUCT", "buildPower": "25", "hitpoints": 40},
		"B": {"usageClass": "Cyborg", "droidType": "droid", "designable": 1, "hitpointPct": 120},
		"C": {"usageClass": "Tank", "constructPoints": 8}
	})");
	ASSERT_TRUE(loadConstructStats(file, "construction.json"));
	const CONSTRUCT_STATS *a = static_cast<CONSTRUCT_STATS *>(lookupStatsById("A"));
	const CONSTRUCT_STATS *b = static_cast<CONSTRUCT_STATS *>(lookupStatsById("B"));
	const CONSTRUCT_STATS *c = static_cast<CONSTRUCT_STATS *>(lookupStatsById("C"));
	ASSERT_TRUE(a && b && c);
	EXPECT_EQ(a->usageClass, 2);
	EXPECT_EQ(b->usageClass, 1);
	EXPECT_EQ(c->usageClass, 0);
	EXPECT_EQ(a->droidTypeOverride, DROID_CYB_CONSTRUCT);
	EXPECT_EQ(b->droidTypeOverride, DROID_ANY); // wrong case is not recognised
	EXPECT_EQ(a->buildPower, 25u);
	EXPECT_TRUE(b->designable);
	EXPECT_EQ(b->base.hitpointPct, 120u);
	// Base values are copied to every player's upgrade record at load, and 10 is the last player's
	// index.
	EXPECT_EQ(a->upgrade[10].hitpoints, 40u);
	EXPECT_EQ(constructorPoints(c, 4), 8u);
	EXPECT_EQ(c->compType, COMP_CONSTRUCT);
}

TEST_F(ComponentFiles, DuplicateIdsKeepTheFirstRecord)
{
	// Ids are shared between kinds. A second kind can't take over an id that is in use, unlike a
	// second load of the same kind, which replaces its own entries.
	ASSERT_TRUE(loadECMStats(json::parse(R"({"ZNULLECM": {"location": "DEFAULT"}, "Shared": {"location": "TURRET"}})"), "e"));
	ASSERT_TRUE(loadConstructStats(json::parse(R"({"ZNULLCONSTRUCT": {}, "Shared": {}})"), "c"));
	EXPECT_EQ(lookupStatsById("Shared"), &asECMStats[1]);
	EXPECT_EQ(lookupAnyStatsById("Shared"), &asECMStats[1]);
	EXPECT_EQ(asConstructStats[1].id, "Shared"); // still loaded, reachable by index
}

TEST_F(ComponentFiles, PropulsionDefaultsAndBadType)
{
	// Wheeled gives only its type, to show the defaults, while Legs has an explicit zero that must
	// not be mistaken for a missing value.
	json file = json::parse(R"({"ZNULLPROP": {"type": "Wheeled"}, "Legs": {"type": "Legged", "turnSpeed": 0},
		"Odd": {"type": "Rolling"}})");
	EXPECT_FALSE(loadPropulsionStats(file, "propulsion.json"));
	const PROPULSION_STATS &zero = asPropulsionStats[0];
	EXPECT_EQ(zero.turnSpeed, 60);
	EXPECT_EQ(zero.acceleration, 250);
	EXPECT_EQ(zero.spinSpeed, 136);
	EXPECT_EQ(zero.deceleration, 800);
	const auto *legs = static_cast<PROPULSION_STATS *>(lookupStatsById("Legs"));
	ASSERT_NE(legs, nullptr);
	EXPECT_EQ(legs->turnSpeed, 0);
	const auto *odd = static_cast<PROPULSION_STATS *>(lookupStatsById("Odd"));
	ASSERT_NE(odd, nullptr); // the other records still load
	// An unknown type makes the load return false, but the record is still stored, with hover as
	// its type.
	EXPECT_EQ(odd->propulsionType, PROPULSION_TYPE_HOVER);
}

TEST_F(ComponentFiles, RepairTimeAndSensorChecks)
{
	EXPECT_TRUE(loadRepairStats(json::parse(R"({"ZNULLREPAIR": {"time": 1}, "Kit": {"time": 2, "location": "TURRET"}})"), "r"));
	// Times in the file are multiplied by 100, so 2 becomes 200.
	EXPECT_EQ(asRepairStats[1].time, 200u);
	EXPECT_EQ(asRepairStats[1].location, LOC_TURRET);
	releaseComponentStats();
	// The missing time of the empty repair unit fails the load. That record still gets a time of
	// 1, not 0, and Kit is converted as usual: 3 becomes 300.
	EXPECT_FALSE(loadRepairStats(json::parse(R"({"ZNULLREPAIR": {}, "Kit": {"time": 3}})"), "r"));
	EXPECT_EQ(asRepairStats[0].time, 1u);
	EXPECT_EQ(asRepairStats[1].time, 300u);

	ASSERT_TRUE(loadSensorStats(json::parse(R"({"ZNULLSENSOR": {}, "Det": {"type": "RADAR DETECTOR", "range": 900}})"), "s"));
	EXPECT_EQ(asSensorStats[0].location, LOC_DEFAULT);
	EXPECT_EQ(asSensorStats[0].type, STANDARD_SENSOR);
	EXPECT_EQ(asSensorStats[1].type, RADAR_DETECTOR_SENSOR);
	for (unsigned p = 0; p < 11; ++p)
	{
		EXPECT_EQ(sensorRange(&asSensorStats[1], p), 900u);
	}
	// Players run from 0 to 10. An index past them gives 0 instead of reading beyond the upgrade
	// array.
	EXPECT_EQ(sensorRange(&asSensorStats[1], 11), 0u);
}

TEST_F(ComponentFiles, BrainArraysAndTurret)
{
	// Weapons come first because a brain's turret is resolved to a weapon record while the brains
	// load.
	ASSERT_TRUE(loadWeaponStats(weaponFile(R"("CmdGun": {"weaponSubClass": "COMMAND", )" + std::string(weaponBasics) + "}"), "w"));
	json file = json::parse(R"({
		"ZNULLBRAIN": {"ranks": []},
		"Brain1": {"ranks": "Rookie", "thresholds": [0, 4.7, true], "cmdExpRange": [1, 2], "turret": "CmdGun"},
		"Brain2": {"ranks": ["A"], "turret": "Missing"}
	})");
	EXPECT_FALSE(loadBrainStats(file, "brain.json")); // Brain2's turret does not resolve
	const auto *b1 = static_cast<BRAIN_STATS *>(lookupStatsById("Brain1"));
	ASSERT_NE(b1, nullptr);
	// A single string is taken as a list of one.
	EXPECT_EQ(b1->ranks, std::vector<std::string>{"Rookie"});
	// Thresholds become whole numbers: 4.7 is cut to 4 and true counts as 1.
	EXPECT_EQ(b1->base.rankThresholds, (std::vector<int32_t>{0, 4, 1}));
	EXPECT_EQ(b1->upgrade[3].rankThresholds, b1->base.rankThresholds);
	EXPECT_EQ(b1->cmdExpRange, (std::vector<int32_t>{1, 2}));
	ASSERT_NE(b1->turretWeapon, nullptr);
	EXPECT_EQ(b1->turretWeapon->id, "CmdGun");
}

TEST_F(ComponentFiles, WeaponDefaultsAndConversions)
{
	json file = weaponFile(std::string(R"("A": {"weaponSubClass": "MACHINE GUN", )") + weaponBasics +
	                       R"(, "reloadTime": 35, "numRounds": 300, "flags": ["AirOnly", "shootair"]},
		"B": {"weaponSubClass": "A-A GUN", "weaponEffect": "ALL ROUNDER", "weaponClass": "HEAT", "movement": "INDIRECT",
		      "flags": "nofriendlyfire", "periodicalDamageWeaponClass": "WARM"},
		"C": {"weaponSubClass": "MORTARS", )" + weaponBasics + R"(, "flags": ["shootair"], "firePause": 4})");
	ASSERT_TRUE(loadWeaponStats(file, "weapons.json"));
	const auto *a = static_cast<WEAPON_STATS *>(lookupStatsById("A"));
	const auto *b = static_cast<WEAPON_STATS *>(lookupStatsById("B"));
	const auto *c = static_cast<WEAPON_STATS *>(lookupStatsById("C"));
	ASSERT_TRUE(a && b && c);
	EXPECT_EQ(a->base.longHit, 100u);
	EXPECT_EQ(a->flightSpeed, 1u);
	EXPECT_TRUE(a->fireOnMove);
	EXPECT_EQ(a->weaponSize, WEAPON_SIZE_ANY);
	EXPECT_EQ(a->fireSoundId, -1);
	// A and C share the same class, effect and movement, so the difference between 120 and 150
	// comes from their subclasses.
	EXPECT_EQ(a->flightRangePct, 120u);
	EXPECT_EQ(b->flightRangePct, 100u);
	EXPECT_EQ(c->flightRangePct, 150u);
	// Reload and pause times are also scaled by 100: 35 gives 3500 here, and a firePause of 4
	// gives 400 below.
	EXPECT_EQ(a->base.reloadTime, 3500u);
	EXPECT_EQ(a->upgrade[10].reloadTime, 3500u);
	// The count is kept in eight bits, so 300 wraps around to 300 - 256 = 44.
	EXPECT_EQ(a->base.numRounds, 44);
	// The layers are bits, 1 for ground and 2 for air. "shootair" adds air to ground, which gives
	// 3 for C, while "AirOnly" leaves only air, even with "shootair" beside it.
	EXPECT_EQ(a->targetLayers, 2);
	EXPECT_EQ(c->targetLayers, 3);
	// Flags may be given as one string as well as a list.
	EXPECT_EQ(b->flags, 1);
	EXPECT_EQ(b->weaponEffect, WE_ANTI_AIRCRAFT);
	EXPECT_EQ(b->periodicalDamageWeaponClass, WC_HEAT); // bad name: the weapon's own class
	// Without a name of its own, the periodical damage takes the weapon's subclass.
	EXPECT_EQ(a->periodicalDamageWeaponSubClass, WSC_MGUN);
	EXPECT_EQ(c->base.firePause, 400u);
	EXPECT_EQ(a->muzzleGfx, nullptr); // effect models are read only in a running game
}

TEST_F(ComponentFiles, WeaponFailuresEndTheLoad)
{
	for (const char *group : {R"("X": {"weaponSubClass": "SPOON", "weaponEffect": "ANTI TANK", "movement": "DIRECT"})",
	                          R"("X": {"weaponSubClass": "CANNON", "weaponEffect": "TICKLE", "movement": "DIRECT"})",
	                          R"("X": {"weaponSubClass": "CANNON", "weaponEffect": "ANTI TANK", "movement": "SIDEWAYS"})",
	                          R"("X": {"weaponSubClass": "CANNON", "weaponEffect": "ANTI TANK", "movement": "DIRECT",
	                                   "weaponWav": "nosuch.ogg"})",
	                          // a shot that never moves would never end
	                          R"("X": {"weaponSubClass": "CANNON", "weaponEffect": "ANTI TANK", "movement": "DIRECT",
	                                   "flightSpeed": 0})"})
	{
		EXPECT_FALSE(loadWeaponStats(weaponFile(group), "weapons.json")) << group;
		// A failed load can leave records behind, so the tables are emptied before the next group
		// is tried.
		releaseComponentStats();
	}
}

TEST(StatsNames, Conversions)
{
	// Starts at a value no name converts to, so the check below proves that the call wrote the
	// result.
	WEAPON_EFFECT effect = WE_NUMEFFECTS;
	EXPECT_TRUE(getWeaponEffect("ALL ROUNDER", &effect));
	EXPECT_EQ(effect, WE_ANTI_AIRCRAFT);
	// The conversion does not round-trip: "ALL ROUNDER" is read as the anti-aircraft effect, which
	// is written back under its own name.
	EXPECT_STREQ(getWeaponEffect(WE_ANTI_AIRCRAFT), "ANTI AIRCRAFT");
	// The count enumerator is one past the last real effect and yields a fixed text instead of an
	// index beyond the names.
	EXPECT_STREQ(getWeaponEffect(WE_NUMEFFECTS), "Bad weapon effect");
	EXPECT_EQ(getWeaponSubClassDisplayName(WSC_MGUN, true), "MG");
	EXPECT_EQ(getWeaponSubClassDisplayName(WSC_MGUN, false), "Machine Guns");
	EXPECT_EQ(getWeaponSubClassDisplayName(WSC_CANNON, true), "Cannons");
	EXPECT_STREQ(getWeaponSubClass(WSC_NUM_WEAPON_SUBCLASSES), "Bad weapon subclass");
	PROPULSION_TYPE type = PROPULSION_TYPE_WHEELED;
	// Names are matched with their case. On failure the output is still written, changing from
	// wheeled to hover, so a caller must look at the returned value.
	EXPECT_FALSE(getPropulsionType("wheeled", &type));
	EXPECT_EQ(type, PROPULSION_TYPE_HOVER);
	// The kind is recovered from the range a ref falls in, so an offset of 3 still means a sensor.
	// A feature is no component and gives the count enumerator.
	EXPECT_EQ(statsCompType(STAT_SENSOR + 3), COMP_SENSOR);
	EXPECT_EQ(statsCompType(STAT_FEATURE), COMP_NUMCOMPONENTS);
}
