// Propulsion types, terrain speeds, weapon modifiers, sounds and the upgraded-value getters.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "stats/propulsiontypes.h"
#include "stats/stats.h"
#include "stats/upgrades.h"

using nlohmann::json;

TEST(RuleTables, WeaponModifiers)
{
	// One object mixes propulsion names and body sizes: "Tracked" goes to weaponModifiers, "HEAVY"
	// to weaponBodyModifiers. The unknown key "Bogus" and the unknown effect are passed over, and
	// the load still succeeds.
	ASSERT_TRUE(loadWeaponModifiersJson(json::parse(R"({"ANTI TANK": {"Tracked": 50, "HEAVY": 120, "Bogus": 7},
		"ALL ROUNDER": {"Lift": 30}, "NOT AN EFFECT": {"Tracked": 1}})")));
	EXPECT_EQ(weaponModifiers[WE_ANTI_TANK][PROPULSION_TYPE_TRACKED], 50);
	EXPECT_EQ(weaponBodyModifiers[WE_ANTI_TANK][SIZE_HEAVY], 120);
	// "ALL ROUNDER" fills the WE_ANTI_AIRCRAFT row, so that row is where its Lift value of 30 has
	// to appear.
	EXPECT_EQ(weaponModifiers[WE_ANTI_AIRCRAFT][PROPULSION_TYPE_LIFT], 30);
	// Pairs the file leaves out stand at 100, that is, damage unchanged.
	EXPECT_EQ(weaponModifiers[WE_ANTI_TANK][PROPULSION_TYPE_WHEELED], 100);
	EXPECT_EQ(weaponBodyModifiers[WE_FLAMER][SIZE_LIGHT], 100);
}

TEST(RuleTables, PropulsionTypesTerrainAndSounds)
{
	json types = json::parse(R"({"Half-Tracked": {"multiplier": 125, "flightName": "GROUND"},
		"Hover": {"multiplier": 70000, "flightName": "GROUND"}, "Legged": {"multiplier": 90, "flightName": "WALK"},
		"Lift": {"multiplier": 140, "flightName": "AIR"}, "Propellor": {}, "Tracked": {"multiplier": 150},
		"Wheeled": {"multiplier": 100}})");
	ASSERT_TRUE(loadPropulsionTypesJson(types));
	ASSERT_EQ(asPropulsionTypes.size(), 7u);
	// 70000 does not fit in 16 bits. The result is the plain 100, not the wrapped 70000 - 65536 =
	// 4464.
	EXPECT_EQ(asPropulsionTypes[PROPULSION_TYPE_HOVER].multiplier, 100);
	EXPECT_EQ(asPropulsionTypes[PROPULSION_TYPE_LIFT].travelMedium, AIR);
	EXPECT_EQ(asPropulsionTypes[PROPULSION_TYPE_HALF_TRACKED].multiplier, 125);

	json sounds = json::parse(R"({"Wheeled": {"szStart": "-1", "szIdle": "-1", "szMoveOff": "beep1.ogg",
		"szMove": "-1", "szHiss": "-1", "szShutDown": "-1"}})");
	ASSERT_TRUE(loadPropulsionSoundsJson(sounds));
	// The text "-1" means no sound and gives -1; a file name gives the sound's number, here 0.
	EXPECT_EQ(asPropulsionTypes[PROPULSION_TYPE_WHEELED].soundMoveOff, 0);
	EXPECT_EQ(asPropulsionTypes[PROPULSION_TYPE_WHEELED].soundHiss, -1);
	ASSERT_TRUE(loadPropulsionTypesJson(types)); // a reload resets the sounds
	EXPECT_EQ(asPropulsionTypes[PROPULSION_TYPE_WHEELED].soundMoveOff, -1);
	// An entry that leaves out sound keys fails the load, unlike the propulsion types, where
	// "Propellor" may be empty.
	EXPECT_FALSE(loadPropulsionSoundsJson(json::parse(R"({"Wheeled": {"szStart": "-1"}})")));

	EXPECT_FALSE(loadPropulsionTypesJson(json::parse(R"({"Boat": {"multiplier": 1}})")));

	ASSERT_TRUE(loadTerrainTableJson(json::parse(R"({"a": {"id": 3, "speedFactor": {"tracked": 80}}, "b": {"id": 7}})")));
	EXPECT_EQ(getSpeedFactor(3, PROPULSION_TYPE_TRACKED), 80u);
	// A propulsion without a speed factor, or a terrain with no table at all, moves at 100.
	EXPECT_EQ(getSpeedFactor(3, PROPULSION_TYPE_LIFT), 100u);
	EXPECT_EQ(getSpeedFactor(7, PROPULSION_TYPE_WHEELED), 100u);
	releaseComponentStats();
	EXPECT_TRUE(asPropulsionTypes.empty());
}

TEST(Upgrades, RateOfFireAndArmour)
{
	struct Case
	{
		uint8_t numRounds;
		uint32_t reloadTime, firePause;
		int rof;
	};
	// The rate is rounds per minute from milliseconds. 3 rounds in 2000 give 60000 * 3 / 2000 =
	// 90, and the pause of 100 is ignored. A reload of 100000 rounds down to 0, so the pause
	// decides: 60000 / 400 = 150, or 0 when there is no pause either.
	for (const Case &c : {Case{3, 2000, 100, 90}, Case{1, 0, 400, 150}, Case{1, 100000, 0, 0}, Case{1, 100000, 400, 150}})
	{
		WEAPON_STATS w;
		w.upgrade[2].numRounds = c.numRounds;
		w.upgrade[2].reloadTime = c.reloadTime;
		w.upgrade[2].firePause = c.firePause;
		EXPECT_EQ(weaponROF(&w, 2), c.rof);
	}
	WEAPON_STATS w;
	w.upgrade[0].damage = 5;
	EXPECT_EQ(weaponDamage(&w, 0), 5u);
	// Player 11 lies past the last slot and reads 0.
	EXPECT_EQ(weaponDamage(&w, 11), 0u);
	BODY_STATS body;
	body.upgrade[1].armourKinetic = 7;
	body.upgrade[1].armourHeat = 3;
	EXPECT_EQ(bodyArmour(&body, 1, WC_KINETIC), 7);
	EXPECT_EQ(bodyArmour(&body, 1, WC_HEAT), 3);
	EXPECT_EQ(bodyArmour(&body, 1, WEAPON_CLASS(2)), 0);
}
