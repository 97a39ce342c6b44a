// A small, coherent rule set loaded through the real loaders, for tests that need components.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "stats/componentfiles.h"
#include "stats/propulsiontypes.h"
#include "stats/stats.h"
#include "stats/template.h"

// Loads one small table per component kind, each with its ZNULL entry, and stops at the first
// loader that fails. The tables are global, so the calling fixture has to release them with
// releaseComponentStats().
inline void loadTestRuleset()
{
	using nlohmann::json;
	// Fields shared by all three weapons, spliced into their objects as plain text. It carries no
	// braces and no comma at either end, because the surrounding pieces supply them.
	const char *basics = R"("weaponClass": "KINETIC", "weaponEffect": "ANTI TANK", "movement": "DIRECT")";
	// The propulsion types come before the propulsion stats, which refer to them by names such as
	// Wheeled and Lift.
	ASSERT_TRUE(loadPropulsionTypesJson(json::parse(R"({"Half-Tracked": {"multiplier": 125}, "Hover": {"multiplier": 110},
		"Legged": {"multiplier": 90}, "Lift": {"multiplier": 140, "flightName": "AIR"}, "Propellor": {"multiplier": 100},
		"Tracked": {"multiplier": 150}, "Wheeled": {"multiplier": 100}})")));
	ASSERT_TRUE(loadTerrainTableJson(json::parse(R"({"t0": {"id": 0, "speedFactor": {"wheeled": 50}}})")));
	ASSERT_TRUE(loadWeaponStats(json::parse(std::string(R"({"ZNULLWEAPON": {"weaponSubClass": "CANNON", )") + basics +
	                                        R"(}, "Gun": {"name": "Gun", "weaponSubClass": "CANNON", )" + basics +
	                                        R"(, "hitpoints": 20, "weight": 100, "buildPower": 10, "buildPoints": 30,
		"numRounds": 2, "damage": 10},
		"Bomb": {"weaponSubClass": "BOMB", )" + basics + R"(, "numAttackRuns": 2}})"),
	                            "weapons.json"));
	// Rotor gives little more than type and speed, so the loader also has to cope with entries
	// that omit the name, weight and costs.
	ASSERT_TRUE(loadPropulsionStats(json::parse(R"({"ZNULLPROP": {"type": "Wheeled"},
		"Wheels": {"name": "Wheels", "type": "Wheeled", "hitpointPctOfBody": 50, "weight": 50, "buildPower": 20, "buildPoints": 10, "speed": 700},
		"Rotor": {"type": "Lift", "speed": 900}})"),
	                                "propulsion.json"));
	// Light is the fully described body, while Medium leaves out its name, costs and weapon slots.
	// Changing these numbers affects every test that includes this rule set.
	ASSERT_TRUE(loadBodyStats(json::parse(R"({"ZNULLBODY": {"size": "LIGHT"},
		"Light": {"name": "Light", "size": "LIGHT", "hitpoints": 100, "weight": 200, "buildPower": 40, "buildPoints": 100,
		          "powerOutput": 1000, "resistance": 100, "weaponSlots": 1},
		"Medium": {"size": "MEDIUM", "hitpoints": 300, "weight": 400, "powerOutput": 1000}})"),
	                          "body.json"));
	// Each rank has its threshold at the same position, so Green goes with 4. The null brain has
	// no ranks at all.
	ASSERT_TRUE(loadBrainStats(json::parse(R"({"ZNULLBRAIN": {"ranks": []},
		"Cmd": {"ranks": ["Rookie", "Green"], "thresholds": [0, 4], "maxDroids": 6}})"),
	                           "brain.json"));
	ASSERT_TRUE(loadSensorStats(json::parse(R"({"ZNULLSENSOR": {"location": "DEFAULT", "type": "STANDARD"},
		"Mast": {"location": "TURRET", "type": "STANDARD", "range": 1000}})"),
	                            "sensor.json"));
	ASSERT_TRUE(loadECMStats(json::parse(R"({"ZNULLECM": {"location": "DEFAULT"}})"), "ecm.json"));
	ASSERT_TRUE(loadRepairStats(json::parse(R"({"ZNULLREPAIR": {"location": "DEFAULT", "time": 1},
		"Kit": {"location": "TURRET", "time": 2, "repairPoints": 15}})"),
	                            "repair.json"));
	ASSERT_TRUE(loadConstructStats(json::parse(R"({"ZNULLCONSTRUCT": {}, "Arm": {"constructPoints": 12, "weight": 30}})"),
	                               "construction.json"));
}

// Builds a template from JSON text for use in a single expression. A failed load is reported
// together with the text, but the template is still returned: the fatal gtest checks cannot be
// used in a function that returns a value.
inline DROID_TEMPLATE makeTemplate(const char *text)
{
	DROID_TEMPLATE t;
	EXPECT_TRUE(loadTemplateCommon(nlohmann::json::parse(text), t)) << text;
	return t;
}
