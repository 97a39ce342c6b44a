// Per-player upgraded rule values: "Upgrades" from real scripts, the value rules of reads and writes, and the
// objects that follow a write.
#include "api_world.h"

#include "lib/netplay/syncdebug.h"
#include "src/objects/missionlists.h"
#include "src/stats/gameentityrules.h"
#include "src/stats/research.h"
#include "src/stats/researchresult.h"
#include "src/stats/upgrades.h"

#include <fstream>

namespace
{
// Gives the tests two helpers for checking rule values that are held per player. A read or write
// names a player, a kind, an index into that kind's stats table and a property, and works on that
// player's upgrade slot beside the unchanged base value. Scripts go through
// Upgrades[player].Kind.Name.Property, while most tests call getUpgradeStats and setUpgradeStats
// directly so that a RecordingContext can collect the failed checks. A write can also reach
// objects that already exist, by marking them or by changing their resistance and body points.
class ScriptUpgradesTest : public ScriptWorldTest
{
protected:
	// The id must name a record of the test world, since the lookup's result is used at once. The
	// index is the position that the upgrade functions expect.
	static unsigned index(const char *id) { return static_cast<unsigned>(lookupStatsById(id)->index); }
	// Builds an entry that knows a single property, so that a test can ask it for one it was not
	// given.
	static vxapi::GameEntityRules rules(int player, unsigned index, const char *property, int type)
	{
		return vxapi::GameEntityRules(player, index, {{property, type}});
	}
};
} // namespace

TEST_F(ScriptUpgradesTest, ScriptsReadAndWriteOnePlayersValues)
{
	auto *instance = load("t.js", "var before = Upgrades[2].Weapon.Gun.Damage;\n"
	                              "Upgrades[2].Weapon.Gun.Damage = 15;\n"
	                              "var after = Upgrades[2].Weapon.Gun.Damage;\n"
	                              "var other = Upgrades[3].Weapon.Gun.Damage;\n"
	                              "var thresholds = Upgrades[0].Brain.ZNULLBRAIN;\n"
	                              "var slots = Upgrades.length;\n"
	                              "var kinds = Object.keys(Upgrades[10]).join(',');\n"
	                              "var factoryLimit = Upgrades[1].Building.A0LightFactory.Limit;\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["before"], 10);
	EXPECT_EQ(g["after"], 15);
	EXPECT_EQ(g["other"], 10);
	// The slots run from 0 to 10, so the script's Upgrades[10] is the last of them.
	EXPECT_EQ(g["slots"], 11);
	EXPECT_EQ(g["kinds"], "Body,Brain,Building,Construct,ECM,Propulsion,Repair,Sensor,Weapon");
	EXPECT_EQ(g["factoryLimit"], 4294967295u);
	const WEAPON_STATS &gun = asWeaponStats[index("Gun")];
	// The new value is in player 2's slot alone: the slot of player 3 and the base both keep 10,
	// so neither shares storage with it.
	EXPECT_EQ(gun.upgrade[2].damage, 15u);
	EXPECT_EQ(gun.upgrade[3].damage, 10u);
	EXPECT_EQ(gun.base.damage, 10u);
}

TEST_F(ScriptUpgradesTest, DescriptionHasEverySlotKindAndRecordInTableOrder)
{
	// Names need not be unique. If the entries were keyed by name, one of these two records would
	// vanish from the list.
	asWeaponStats[index("Bomb")].name = "Gun"; // two records of one name
	const vxapi::PerPlayerUpgrades upgrades = vxapi::getUpgradesObject();
	ASSERT_EQ(upgrades.size(), size_t(MAX_PLAYERS));
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		EXPECT_EQ(upgrades[player].player, player);
		// The nine kinds are the ones whose names the script test above reads from Object.keys.
		EXPECT_EQ(upgrades[player].kinds.size(), 9u);
	}
	const vxapi::GameEntityRulesList &weapons = upgrades[4].kinds.at("Weapon");
	ASSERT_EQ(weapons.size(), asWeaponStats.size());
	std::vector<unsigned> gunEntries;
	for (const auto &[name, entry] : weapons)
	{
		EXPECT_EQ(entry.getPlayer(), 4);
		if (name == "Gun")
		{
			gunEntries.push_back(entry.getIndex());
		}
	}
	// Both records named Gun are listed, each with its own index, in the order of the stats table.
	EXPECT_EQ(gunEntries, (std::vector<unsigned>{index("Gun"), index("Bomb")}));
	EXPECT_EQ(upgrades[0].kinds.at("Building").size(), asStructureStats.size());
	// For a building, the number kept with a property picks the value itself, so Limit carries
	// UPGRADE_LIMIT and not a general type for buildings.
	EXPECT_EQ(upgrades[0].kinds.at("Building")[0].second.getProperties().at("Limit"), vxapi::UPGRADE_LIMIT);
}

// What a write stores and how it reads back, and every failed check with its report.
TEST_F(ScriptUpgradesTest, WritesStoreBitPatternsAndFailedChecksReportAndChangeNothing)
{
	const unsigned light = index("Light"), gun = index("Gun");
	struct Case
	{
		const char *name;
		int player, type;
		unsigned index;
		const char *property;
		nlohmann::json value;
		bool written;
		nlohmann::json readBack;
		const char *reported; // condition, or "" for no report
	};
	// Stored values follow the width and sign of their field: -1 becomes 4294967295 in the
	// unsigned armour but stays -1 in the signed thermal value, and 300 in 8 bits leaves 300 - 256
	// = 44. Null, an object and text without digits all store 0. The building row shows that its
	// type alone decides, since the property name there is ignored.
	const Case cases[] = {
	    {"unsigned armour", 5, COMP_BODY, light, "Armour", -1, true, 4294967295u, ""},
	    {"signed thermal", 5, COMP_BODY, light, "Thermal", -1, true, -1, ""},
	    {"rounds keep 8 bits", 0, COMP_WEAPON, gun, "Rounds", 300, true, 44u, ""},
	    {"decimal text", 0, COMP_WEAPON, gun, "Damage", "25", true, 25u, ""},
	    {"text without digits", 0, COMP_WEAPON, gun, "Damage", "abc", true, 0u, ""},
	    {"null", 1, COMP_WEAPON, gun, "Damage", nullptr, true, 0u, ""},
	    {"object", 2, COMP_WEAPON, gun, "Damage", {{"a", 1}}, true, 0u, ""},
	    {"fraction dropped", 3, COMP_BODY, light, "Resistance", 7.9, true, 7, ""},
	    {"building by type", 0, vxapi::UPGRADE_LIMIT, 0, "ignored", 3, true, 3u, ""},
	    {"bad body index", 0, COMP_BODY, 99, "Armour", 1, false, nullptr, "index < asBodyStats.size()"},
	    {"bad building index", 0, vxapi::UPGRADE_ARMOUR, 99, "Armour", 1, false, nullptr, "index < numStructureStats"},
	    {"unknown body property", 0, COMP_BODY, light, "Damage", 1, false, nullptr, "false"},
	    {"unknown weapon property", 0, COMP_WEAPON, gun, "Armour", 1, false, nullptr, "false"},
	    {"player outside the slots", 11, COMP_WEAPON, gun, "Damage", 1, false, nullptr,
	     "player >= 0 && player < MAX_PLAYERS"},
	};
	for (const Case &c : cases)
	{
		RecordingContext context;
		// Taken before the write, so that the comparison below covers that one call.
		const uint32_t crc = syncLogGetCrc();
		EXPECT_EQ(vxapi::setUpgradeStats(context, c.player, c.property, c.type, c.index, c.value), c.written) << c.name;
		EXPECT_NE(syncLogGetCrc(), crc) << c.name; // logged for the sync check, failed or not
		const nlohmann::json read = vxapi::getUpgradeStats(context, c.player, c.property, c.type, c.index);
		EXPECT_EQ(read, c.readBack) << c.name;
		// JSON numbers compare equal across signed and unsigned, 7 and 7u for instance, so the
		// type is checked on its own.
		EXPECT_EQ(read.type(), c.readBack.type()) << c.name;
		// The write and the read share one context and pass the same check in locate, so a bad
		// argument is reported twice, once by each.
		const std::vector<std::string> expected =
		    *c.reported ? std::vector<std::string>(2, std::string(c.reported) + " failed in locate")
		                : std::vector<std::string>();
		EXPECT_EQ(context.reports, expected) << c.name;
	}
	EXPECT_TRUE(log.contains("Upgrade component Damage not found"));
	EXPECT_TRUE(log.contains("Invalid weapon method"));
	EXPECT_EQ(asBodyStats[light].upgrade[4].armourKinetic, 0); // other players untouched

	// A type outside the table: a read is silently null, a write is reported.
	RecordingContext context;
	// 21 stands for no known type. The function that answers here differs too: the report names
	// setUpgradeStats, where the cases above failed in locate.
	EXPECT_EQ(vxapi::getUpgradeStats(context, 0, "Armour", 21, 0), nullptr);
	EXPECT_TRUE(context.reports.empty());
	EXPECT_FALSE(vxapi::setUpgradeStats(context, 0, "Armour", 21, 0, 1));
	EXPECT_EQ(context.reports, std::vector<std::string>{"false failed in setUpgradeStats"});

	// An entry answers only for its own properties.
	vxapi::GameEntityRules entry = rules(0, light, "Armour", COMP_BODY);
	RecordingContext quiet;
	// The entry was built with Armour alone. Thermal is a valid body property, yet reading or
	// writing it here gives null without a report, and the heat armour checked at the end is still
	// 0.
	EXPECT_EQ(entry.getPropertyValue(quiet, "Thermal"), nullptr);
	EXPECT_EQ(entry.setPropertyValue(quiet, "Thermal", 9), nullptr);
	EXPECT_EQ(entry.setPropertyValue(quiet, "Armour", 9), true);
	EXPECT_EQ(entry.getPropertyValue(quiet, "Armour"), 9u);
	EXPECT_TRUE(quiet.reports.empty());
	EXPECT_EQ(asBodyStats[light].upgrade[0].armourHeat, 0);
}

TEST_F(ScriptUpgradesTest, RankThresholdsArePartlyReplacedNeverResized)
{
	const unsigned cmd = index("Cmd");
	// This refers to the stored values of player 1 and is no copy, so it shows the effect of each
	// write, and a case starts from what the one before it left.
	std::vector<int32_t> &thresholds = asBrainStats[cmd].upgrade[1].rankThresholds;
	ASSERT_EQ(thresholds, (std::vector<int32_t>{0, 4}));
	struct Case
	{
		nlohmann::json value;
		bool written;
		std::vector<int32_t> after;
		const char *logged;
		std::string reported; // the condition text the script's error names
	};
	// A braced value such as {10} is a JSON array, while the bare 7 is a number. One element
	// replaces the first threshold and leaves the 4; an empty array succeeds and changes nothing;
	// three elements exceed the two stored, so none is written. The text "5" is converted to a
	// number.
	const Case cases[] = {
	    {{10}, true, {10, 4}, "", ""},
	    {nlohmann::json::array(), true, {10, 4}, "", ""},
	    {{1, 2, 3}, false, {10, 4}, "Invalid thresholds array length",
	     "length <= psStats->upgrade[player].rankThresholds.size()"},
	    {7, false, {10, 4}, "Level thresholds not an array!", "newValue.is_array()"},
	    {{"5", 6}, true, {5, 6}, "", ""},
	};
	for (const Case &c : cases)
	{
		RecordingContext context;
		EXPECT_EQ(vxapi::setUpgradeStats(context, 1, "RankThresholds", COMP_BRAIN, cmd, c.value), c.written) << c.value;
		EXPECT_EQ(thresholds, c.after) << c.value;
		// Just the write runs in this context, so a refused value is reported once, and by
		// setUpgradeStats itself.
		EXPECT_EQ(context.reports, c.written ? std::vector<std::string>{}
		                                     : std::vector<std::string>{c.reported + " failed in setUpgradeStats"})
		    << c.value;
		if (*c.logged)
		{
			EXPECT_TRUE(log.contains(c.logged)) << c.value;
		}
	}
	RecordingContext context;
	EXPECT_EQ(vxapi::getUpgradeStats(context, 1, "RankThresholds", COMP_BRAIN, cmd), nlohmann::json({5, 6}));
}

TEST_F(ScriptUpgradesTest, WritesMarkThePlayersObjectsThatMustFollow)
{
	const unsigned mast = index("Mast"), light = index("Light");
	DROID *unit = makeDroid(2);
	// With false, makeDroid puts the unit in no list, so the test can place it in the mission and
	// limbo lists, where a write has to find it as well.
	DROID *elsewhere = makeDroid(2, DROID_WEAPON, false);
	mission.apsDroidLists[2].push_back(elsewhere);
	DROID *limbo = makeDroid(2, DROID_WEAPON, false);
	apsLimboDroids[2].push_back(limbo);
	STRUCTURE *lab = makeStructure(2, &asStructureStats[2]);
	DROID *otherPlayers = makeDroid(3);
	const auto marked = [](const BASE_OBJECT *o) { return o->testFlag(OBJECT_FLAG_STATS_CHANGED); };
	// The mark stays until it is taken off. Without this step the sensor range case, which marks
	// both units and structures, would hide a missing or wrong mark in the cases after it.
	const auto clear = [&]
	{
		// The list's type is spelled out because it mixes units and structures, from which no
		// common pointer type would be deduced.
		for (BASE_OBJECT *o : std::initializer_list<BASE_OBJECT *>{unit, elsewhere, limbo, lab, otherPlayers})
		{
			o->setFlag(OBJECT_FLAG_STATS_CHANGED, false);
		}
	};
	RecordingContext context;
	struct Case
	{
		int type;
		unsigned index;
		const char *property;
		bool units, structures;
	};
	// Sensor range concerns units and structures alike, while sensor hit points and body power
	// concern units alone. A body armour write marks neither.
	const Case cases[] = {
	    {COMP_SENSOR, mast, "Range", true, true},
	    {COMP_SENSOR, mast, "HitPoints", true, false},
	    {COMP_BODY, light, "Power", true, false},
	    {COMP_BODY, light, "Armour", false, false},
	};
	for (const Case &c : cases)
	{
		clear();
		ASSERT_TRUE(vxapi::setUpgradeStats(context, 2, c.property, c.type, c.index, 5000)) << c.property;
		for (const DROID *d : {unit, elsewhere, limbo})
		{
			EXPECT_EQ(marked(d), c.units) << c.property;
		}
		EXPECT_EQ(marked(lab), c.structures) << c.property;
		// The unit of player 3 exists throughout, so it would show a write for player 2 that
		// marked the objects of others.
		EXPECT_FALSE(marked(otherPlayers)) << c.property;
	}
	// These two units were put in the lists by hand, so the lists are emptied by hand before
	// another test uses them.
	mission.apsDroidLists[2].clear();
	apsLimboDroids[2].clear();
}

TEST_F(ScriptUpgradesTest, ExistingStructuresFollowResistanceAndHitPoints)
{
	STRUCTURE_STATS &labStats = asStructureStats[2];
	labStats.upgrade[1].resistance = 100;
	labStats.upgrade[1].hitpoints = 1000;
	STRUCTURE *lab = makeStructure(1, &labStats);
	STRUCTURE *away = makeStructure(1, &labStats);
	// One lab is moved to the off-world list, to show that a write follows the buildings there
	// too.
	apsStructLists[1].remove(away);
	mission.apsStructLists[1].push_back(away);
	STRUCTURE *factory = makeStructure(1, &asStructureStats[0]);
	// All three start with the same values, so any later difference comes from the writes. The
	// factory belongs to another stats record and has to keep both.
	for (STRUCTURE *s : {lab, away, factory})
	{
		s->resistance = 50;
		s->body = 800;
	}
	RecordingContext context;
	// Lowering the resistance leaves the structures; raising it lifts every structure of that kind.
	ASSERT_TRUE(vxapi::setUpgradeStats(context, 1, "Resistance", vxapi::UPGRADE_RESISTANCE, 2, 80));
	EXPECT_EQ(lab->resistance, 50);
	ASSERT_TRUE(vxapi::setUpgradeStats(context, 1, "Resistance", vxapi::UPGRADE_RESISTANCE, 2, 120));
	// The building takes the new value as it stands, 120, and not a share of its old 50.
	EXPECT_EQ(lab->resistance, 120);
	EXPECT_EQ(away->resistance, 120);
	EXPECT_EQ(factory->resistance, 50);

	// In a multiplayer game only raised hit points rescale body points; in a campaign lowering does too.
	ASSERT_TRUE(bMultiPlayer);
	ASSERT_TRUE(vxapi::setUpgradeStats(context, 1, "HitPoints", vxapi::UPGRADE_HITPOINTS, 2, 500));
	// The multiplayer flag is on, so lowering the maximum from 1000 to 500 leaves the 800 body
	// points alone.
	EXPECT_EQ(lab->body, 800u);
	ASSERT_TRUE(vxapi::setUpgradeStats(context, 1, "HitPoints", vxapi::UPGRADE_HITPOINTS, 2, 1000));
	// The scaling starts from the points the building has, and the result is not cut to the new
	// maximum of 1000.
	EXPECT_EQ(lab->body, 1600u); // 800 * 1000 / 500
	bMultiPlayer = false;
	// The rule depends on bMultiPlayer, so it is switched off here and back on at the end.
	// Lowering now scales as well: 1600 * 500 / 1000 = 800.
	ASSERT_TRUE(vxapi::setUpgradeStats(context, 1, "HitPoints", vxapi::UPGRADE_HITPOINTS, 2, 500));
	EXPECT_EQ(lab->body, 800u);
	EXPECT_EQ(away->body, 800u);
	EXPECT_EQ(factory->body, 800u);
	// No old value to scale from: the new one is taken as it is.
	ASSERT_TRUE(vxapi::setUpgradeStats(context, 1, "HitPoints", vxapi::UPGRADE_HITPOINTS, 2, 0));
	// 800 * 0 / 500 = 0: a new maximum of 0 takes all body points away.
	EXPECT_EQ(lab->body, 0u);
	// The old maximum is now 0, by which nothing can be divided, so the building gets the full
	// 300.
	ASSERT_TRUE(vxapi::setUpgradeStats(context, 1, "HitPoints", vxapi::UPGRADE_HITPOINTS, 2, 300));
	EXPECT_EQ(lab->body, 300u);
	bMultiPlayer = true;
	mission.apsStructLists[1].remove(away);
	apsStructLists[1].push_back(away);
}

// The upgrade topics of the bundled research list raise the values of the player who researched them.
TEST_F(ScriptUpgradesTest, BundledResearchResultsRaiseOnePlayersValues)
{
	BODY_STATS &light = asBodyStats[index("Light")];
	light.base.armourKinetic = 40;
	// Research raises the players' slots, so the new base of 40 must first be copied into them.
	resetUpgradesToBase(light);
	const WEAPON_STATS &gun = asWeaponStats[index("Gun")];
	std::ifstream file(VX_TEST_DATA_DIR "/base/stats/research.json");
	nlohmann::json research = nlohmann::json::parse(file);
	// The pictures the topics show name bundled stats this test world does not have.
	for (auto &topic : research)
		topic.erase("statID");
	// The research state is set up before the list is loaded, and researchReleaseAll gives it back
	// at the end.
	ASSERT_TRUE(researchInitVars());
	ASSERT_TRUE(loadResearch(research, "research.json"));
	for (const char *topic : {"R-Wpn-Rivet-Damage01", "R-Vehicle-Armour01"})
	{
		ASSERT_NE(getResearch(topic), nullptr) << topic;
		// The results are applied directly for player 3, without the topic being researched in
		// play.
		eventResearchedHandleUpgrades(getResearch(topic), 3);
	}
	EXPECT_EQ(gun.upgrade[3].damage, 13u); // 10 and 25 %, rounded up
	// 48 is 40 and a fifth more, with nothing to round.
	EXPECT_EQ(light.upgrade[3].armourKinetic, 48);
	// Players on both sides of slot 3 are checked, so a write that landed in a neighbouring slot
	// would be seen.
	for (int player : {0, 2, 4})
	{
		EXPECT_EQ(gun.upgrade[player].damage, 10u) << player;
		EXPECT_EQ(light.upgrade[player].armourKinetic, 40) << player;
	}
	EXPECT_FALSE(log.contains("per-player upgrades"));
	researchReleaseAll();
}
