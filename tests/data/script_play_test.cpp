// The game scripts run against a small stand-in of the game (mockworld.js): they must use only the API it
// offers, raise no script error, and do their job: the computer player expands, researches, produces and
// attacks, and rebuilds; the rules apply the base setting and end the game; the scavengers build and raid.
#include "tests/data/read_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <quickjs/quickjs.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

class ScriptRun
{
public:
	ScriptRun() : m_rt(JS_NewRuntime()), m_ctx(JS_NewContext(m_rt))
	{
		eval(readText(fs::path(VX_TEST_SOURCE_DIR) / "tests/data/mockworld.js"), "mockworld.js");
	}
	~ScriptRun()
	{
		JS_FreeContext(m_ctx);
		JS_FreeRuntime(m_rt);
	}
	// Runs code; an exception is recorded as a failure with its message.
	void eval(const std::string &code, const std::string &name)
	{
		JSValue v = JS_Eval(m_ctx, code.c_str(), code.size(), name.c_str(), JS_EVAL_TYPE_GLOBAL);
		if (JS_IsException(v))
		{
			JSValue e = JS_GetException(m_ctx);
			const char *text = JS_ToCString(m_ctx, e);
			JSValue stack = JS_GetPropertyStr(m_ctx, e, "stack");
			const char *where = JS_ToCString(m_ctx, stack);
			ADD_FAILURE() << name << ": " << (text ? text : "?") << "\n" << (where ? where : "");
			JS_FreeCString(m_ctx, where);
			JS_FreeCString(m_ctx, text);
			JS_FreeValue(m_ctx, stack);
			JS_FreeValue(m_ctx, e);
		}
		JS_FreeValue(m_ctx, v);
	}
	void load(const std::string &dataPath) { eval(readText(fs::path(VX_TEST_DATA_DIR) / dataPath), dataPath); }
	json summary()
	{
		const std::string code =
		    "JSON.stringify({calls: world.calls, errors: world.errors, over: world.over, "
		    "usertype: world.usertype, reticule: world.reticule, guide: world.guide, "
		    "alive: mockLive().map(function (o) { return o.stat || o.name; })})";
		JSValue v = JS_Eval(m_ctx, code.c_str(), code.size(), "summary", JS_EVAL_TYPE_GLOBAL);
		const char *text = JS_ToCString(m_ctx, v);
		json result = json::parse(text ? text : "{}");
		JS_FreeCString(m_ctx, text);
		JS_FreeValue(m_ctx, v);
		return result;
	}

private:
	JSRuntime *m_rt;
	JSContext *m_ctx;
};

int calls(const json &s, const std::string &name)
{
	return s["calls"].value(name, 0);
}

const char *twoBases = R"(
	["A0CommandCentre", "A0LightFactory", "A0ResearchFacility", "A0PowerGenerator", "A0ResourceExtractor",
	 "A0PowMod1", "A0ResearchModule1", "A0FacMod1", "TowerRivet"].forEach(function (id) {
		enableStructure(id, 0); enableStructure(id, 1);
	});
	world.calls = {};
	mockAddStruct(0, "A0CommandCentre", 8, 8); mockAddStruct(0, "A0LightFactory", 12, 8);
	mockAddStruct(1, "A0CommandCentre", 40, 40); mockAddStruct(1, "A0LightFactory", 36, 40);
	mockAddStruct(1, "A0ResearchFacility", 40, 36); mockAddStruct(1, "A0PowerGenerator", 36, 36);
	for (var i = 0; i < 4; ++i) { mockAddUnit(1, DROID_CONSTRUCT, 38, 38 + i); }
	[[43, 38], [33, 42], [42, 33], [34, 34], [30, 30], [24, 24], [28, 36]].forEach(function (p) { mockAddOil(p[0], p[1]); });
)";

TEST(GameScripts, ComputerPlayerExpandsResearchesProducesAttacksAndRebuilds)
{
	ScriptRun run;
	run.eval(std::string("me = 1; difficulty = HARD;") + twoBases, "setup");
	run.load("mp/multiplay/skirmish/vexbot.js");
	// Both start events arrive; the bot must start once.
	run.eval("eventGameInit(); eventStartLevel(); for (var i = 0; i < 300; ++i) { mockStep(500); }", "first half");
	json s = run.summary();
	EXPECT_EQ(calls(s, "setTimer"), 1);
	EXPECT_GE(calls(s, "build A0ResourceExtractor"), 5);
	EXPECT_GE(calls(s, "build A0PowerGenerator"), 1); // seven derricks need a second generator
	EXPECT_GE(calls(s, "build A0PowMod1"), 1);
	EXPECT_GE(calls(s, "build A0ResearchFacility"), 1);
	EXPECT_GE(calls(s, "built truck"), 1);
	EXPECT_GE(calls(s, "built tank"), 7);
	EXPECT_GE(calls(s, "pursueResearch"), 3);
	EXPECT_GE(calls(s, "orderDroidLoc 28"), 7); // a wave went out
	EXPECT_EQ(s["errors"], json::array()) << s.dump();

	// A lost factory is rebuilt.
	run.eval("world.calls = {}; enumStruct(1, FACTORY).forEach(function (f) { mockKill(f.id); });"
	         "for (var i = 0; i < 60; ++i) { mockStep(500); }",
	         "second half");
	s = run.summary();
	EXPECT_GE(calls(s, "build A0LightFactory"), 1) << s.dump();
	EXPECT_EQ(s["errors"], json::array()) << s.dump();
}

TEST(GameScripts, ComputerPlayerOfTheLocalSlotRunsThroughTheExtraScript)
{
	ScriptRun run;
	run.eval(std::string("me = 0; difficulty = -1;") + twoBases +
	             "for (var i = 0; i < 2; ++i) { mockAddUnit(0, DROID_CONSTRUCT, 9, 10 + i); }",
	         "setup");
	run.load("mp/tests/p0bot.js"); // the engine resolves its include; the stand-in loads the bot itself
	run.load("mp/multiplay/skirmish/vexbot.js");
	run.eval("eventStartLevel(); for (var i = 0; i < 100; ++i) { mockStep(500); }", "run");
	json s = run.summary();
	EXPECT_EQ(calls(s, "include"), 1);
	EXPECT_GE(calls(s, "build A0ResourceExtractor"), 1);
	EXPECT_EQ(s["errors"], json::array()) << s.dump();
}

// A map covered in oil: the trucks go for the pieces nearest the base, and each look for oil weighs each piece
// about once (sorting them all, about 2 log2 n times a piece, made the game crawl on a map of 64,000).
TEST(GameScripts, ComputerPlayerFindsTheNearestOfManyOilResourcesInOnePass)
{
	ScriptRun run;
	run.eval(std::string("me = 1; difficulty = HARD;") + twoBases +
	             R"(for (var y = 50; y < 150; ++y) { for (var x = 50; x < 150; ++x) { mockAddOil(x, y); } }
	                var nearest = enumFeature(ALL_PLAYERS, "OilResource").map(function (o) {
		                return {at: o.x + "," + o.y, d: distBetweenTwoPoints(40, 40, o.x, o.y), id: o.id};
	                }).sort(function (a, b) { return a.d - b.d || a.id - b.id; }).slice(0, 4).map(function (o) {
		                return o.at;
	                }).join(" ");
	                var weighed = 0, distance = distBetweenTwoPoints;
	                distBetweenTwoPoints = function (a, b, c, d) { ++weighed; return distance(a, b, c, d); };
	                var taken = [], build = orderDroidBuild;
	                orderDroidBuild = function (truck, order, id, x, y) {
		                if (id === "A0ResourceExtractor") { taken.push(x + "," + y); }
		                return build(truck, order, id, x, y);
	                };)",
	         "setup");
	run.load("mp/multiplay/skirmish/vexbot.js");
	run.eval("eventStartLevel(); for (var i = 0; i < 20; ++i) { mockStep(500); }", "run");
	json s = run.summary();
	EXPECT_EQ(s["errors"], json::array()) << s.dump().substr(0, 2000);
	run.eval("world.calls = {looks: taken.length, weighed: weighed,"
	         " nearestFirst: taken.slice(0, 4).join(' ') === nearest ? 1 : 0};",
	         "figures");
	s = run.summary();
	ASSERT_GE(calls(s, "looks"), 4);
	EXPECT_EQ(calls(s, "nearestFirst"), 1) << "the first derricks went up away from the oil nearest the base";
	EXPECT_LT(calls(s, "weighed"), 3 * 10007 * calls(s, "looks")) << s["calls"].dump();
}

// Tanks cannot shoot an aircraft in flight, and a crowd of them below keeps it from landing: when an enemy has
// nothing left but aircraft, the computer player raises anti-air beneath them, once.
TEST(GameScripts, ComputerPlayerRaisesAntiAirUnderAnEnemysLastAircraft)
{
	struct Case
	{
		const char *name;
		const char *enemy; // what player 1 has left besides an aircraft at 40,40
		int sitesThere;
	};
	const Case cases[] = {
	    {"only the aircraft", "", 1},
	    {"a tank too", "mockAddUnit(1, DROID_WEAPON, 30, 30);", 0},
	    {"a factory too", "mockAddStruct(1, 'A0LightFactory', 36, 40);", 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ScriptRun run;
		run.eval(std::string("me = 0; difficulty = HARD;") + twoBases +
		             "enableStructure('AASite-SkyLance', 0);"
		             "for (var i = 0; i < 2; ++i) { mockAddUnit(0, DROID_CONSTRUCT, 9, 10 + i); }"
		             "mockLive().forEach(function (o) { if (o.player === 1) { mockKill(o.id); } });"
		             "mockAddUnit(1, DROID_WEAPON, 40, 40).vtol = true;" +
		             c.enemy,
		         "setup");
		run.load("mp/multiplay/skirmish/vexbot.js");
		run.eval("eventStartLevel(); for (var i = 0; i < 60; ++i) { mockStep(500); }"
		         "world.calls.sitesThere = mockLive().filter(function (o) { return o.player === 0 &&"
		         "  o.stat === 'AASite-SkyLance' && Math.abs(o.x - 40) <= 5 && Math.abs(o.y - 40) <= 5; }).length;",
		         "run");
		const json s = run.summary();
		EXPECT_EQ(calls(s, "sitesThere"), c.sitesThere) << s.dump();
		EXPECT_EQ(s["errors"], json::array()) << s.dump();
	}
}

// The easy levels are an opponent for a player still learning the game: they leave the oil on the enemy's side
// alone, field their first tank late and then one at a time, rest their lab between topics, attack in small waves,
// keep no army larger than their largest wave, leave the heavier bodies unresearched for their first attacks and
// send their waves at a factory before a nearer generator. Medium is paced the same way, sooner and larger, and takes
// the enemy's oil; neither puts defences out by derricks in the enemy's base. Hard is the control: the same fixture
// leads it into each of these.
TEST(GameScripts, ComputerPlayerOnTheEasyLevelsKeepsToItsSideStartsLateAndAttacksInSmallWaves)
{
	struct Case
	{
		const char *level;
		bool gentle;        // keeps to its side and spares the economy
		bool paced;         // spaces its tanks and research, keeps its army small, no defences in the enemy's base
		int firstTankAfter; // ms of game time
		int tankGap;        // ms between tank orders, at least
		int firstWave;      // units in the first attack, at most
		int researchGap;    // ms between topics of one lab, at least
		int army;           // tanks standing at once, at most
		int minutes;        // of play, enough for the first attack and for more tanks than the army may hold
	};
	const Case cases[] = {
	    {"SUPEREASY", true, true, 720000, 180000, 2, 60000, 2, 20},
	    {"EASY", true, true, 600000, 120000, 2, 60000, 3, 18},
	    {"MEDIUM", false, true, 480000, 90000, 3, 30000, 5, 20},
	    // Its stream of tanks makes the stand-in slow: a minute shows each difference.
	    {"HARD", false, false, 0, 0, 100, 0, 0, 1},
	};
	// Player 0's base at 8,8 has free oil beside it; plenty of power opens every way to spend it.
	const std::string watch = R"(
		mockAddOil(12, 14); mockAddOil(6, 15); mockAddOil(15, 6);
		mockAddStruct(0, "A0PowerGenerator", 20, 20); // the enemy building nearest to player 1's base
		world.power[1] = 3000;
		var m = {enemyOil: 0, defencesAway: 0, firstTank: -1, lastTank: -1, tankGap: 1e9, tanks: 0, army: 0, wave: 0,
			waveAt: -1, waveX: -1, inWave: {}, labStart: {}, researchGap: 1e9, topics: 0, bodyTopics: 0};
		var realBuild = orderDroidBuild, realDroid = buildDroid, realLoc = orderDroidLoc, realResearch = pursueResearch;
		orderDroidBuild = function (truck, order, id, x, y) {
			if (id === "A0ResourceExtractor" && distBetweenTwoPoints(x, y, 8, 8) < distBetweenTwoPoints(x, y, 40, 40)) {
				++m.enemyOil;
			}
			if (STRUCTURE_KINDS[id] === DEFENSE && distBetweenTwoPoints(x, y, 8, 8) < distBetweenTwoPoints(x, y, 40, 40)) {
				++m.defencesAway;
			}
			return realBuild(truck, order, id, x, y);
		};
		buildDroid = function (factory, name, body, prop, r1, r2, turret) {
			var ok = realDroid(factory, name, body, prop, r1, r2, turret);
			if (ok && turret !== "BuilderArm") {
				if (m.firstTank < 0) { m.firstTank = gameTime; }
				if (m.lastTank >= 0) { m.tankGap = Math.min(m.tankGap, gameTime - m.lastTank); }
				m.lastTank = gameTime;
				++m.tanks;
				// The tank ordered now joins the army only later, so it is counted with it.
				m.army = Math.max(m.army, enumDroid(1, DROID_WEAPON).length + 1);
			}
			return ok;
		};
		orderDroidLoc = function (unit, order, x, y) {
			if (order === DORDER_SCOUT && (m.waveAt < 0 || m.waveAt === gameTime) && !m.inWave[unit.id]) {
				m.waveAt = gameTime;
				m.waveX = x;
				m.inWave[unit.id] = true;
				++m.wave;
			}
			return realLoc(unit, order, x, y);
		};
		pursueResearch = function (lab, topics) {
			if (m.labStart.hasOwnProperty(lab.id)) {
				m.researchGap = Math.min(m.researchGap, gameTime - m.labStart[lab.id]);
			}
			m.labStart[lab.id] = gameTime;
			++m.topics;
			[].concat(topics).forEach(function (t) { if (/^R-Vehicle-(Warden|Armour|Engine)/.test(t)) { ++m.bodyTopics; } });
			return realResearch(lab, topics);
		};
	)";
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.level);
		ScriptRun run;
		run.eval(std::string("me = 1; difficulty = ") + c.level + ";" + twoBases, "setup");
		run.load("mp/multiplay/skirmish/vexbot.js");
		run.eval(watch, "watch");
		run.eval("eventStartLevel(); for (var i = 0; i < " + std::to_string(c.minutes * 120) +
		             "; ++i) { mockStep(500); }"
		             "for (var k in m) { if (typeof m[k] === 'number') { world.calls[k] = m[k]; } }",
		         "run");
		const json s = run.summary();
		EXPECT_EQ(s["errors"], json::array()) << s.dump();
		EXPECT_GE(calls(s, "firstTank"), c.firstTankAfter);
		EXPECT_GT(calls(s, "waveAt"), 0) << "no attack";
		EXPECT_GE(calls(s, "topics"), 10);
		if (c.gentle)
		{
			EXPECT_EQ(calls(s, "enemyOil"), 0);
			EXPECT_EQ(calls(s, "bodyTopics"), 0);
			EXPECT_EQ(calls(s, "waveX"), 12) << "the first wave goes for the factory";
		}
		else
		{
			EXPECT_GE(calls(s, "enemyOil"), 1);
			EXPECT_EQ(calls(s, "waveX"), 20) << "the first wave goes for the nearest building";
		}
		if (c.paced)
		{
			EXPECT_EQ(calls(s, "defencesAway"), 0);
			EXPECT_GE(calls(s, "tankGap"), c.tankGap);
			EXPECT_LE(calls(s, "wave"), c.firstWave);
			EXPECT_GE(calls(s, "researchGap"), c.researchGap);
			EXPECT_EQ(calls(s, "army"), c.army) << calls(s, "tanks") << " tanks ordered";
		}
		else
		{
			EXPECT_GE(calls(s, "defencesAway"), 1);
			EXPECT_LT(calls(s, "tankGap"), 35000);
			EXPECT_GT(calls(s, "wave"), 6);
			EXPECT_LT(calls(s, "researchGap"), 20000);
			EXPECT_GE(calls(s, "bodyTopics"), 1);
		}
	}
}

// On the easy levels, a base whose trucks have fallen to an enemy's tanks among its buildings sends out no new
// trucks to repair and die: the factory makes what fights instead, and trucks again once the base is clear. Hard is
// the control.
TEST(GameScripts, ComputerPlayerOnTheEasyLevelsSendsNoTrucksIntoAnEnemyInItsBase)
{
	for (const char *level : {"EASY", "HARD"})
	{
		SCOPED_TRACE(level);
		const bool easy = level == std::string("EASY");
		ScriptRun run;
		run.eval(std::string("me = 1; difficulty = ") + level + ";" + twoBases +
		             "enumDroid(1, DROID_CONSTRUCT).forEach(function (t) { mockKill(t.id); });"
		             "var raider = mockAddUnit(0, DROID_WEAPON, 37, 38);",
		         "setup");
		run.load("mp/multiplay/skirmish/vexbot.js");
		run.eval("eventStartLevel(); for (var i = 0; i < 40; ++i) { mockStep(500); }", "raided");
		json s = run.summary();
		EXPECT_EQ(s["errors"], json::array()) << s.dump();
		EXPECT_EQ(calls(s, "built truck") > 0, !easy) << s.dump();
		if (!easy)
			continue;
		run.eval("world.calls = {}; mockKill(raider.id); for (var i = 0; i < 40; ++i) { mockStep(500); }", "clear");
		s = run.summary();
		EXPECT_GE(calls(s, "built truck"), 1) << s.dump();
	}
}

// The paced levels keep attacking as their waves fall: a wave never needs more tanks than their army may hold, so
// the next one goes as soon as the army is whole again. Every wave here dies as it sets out.
TEST(GameScripts, ComputerPlayerOnThePacedLevelsSendsWaveAfterWaveAsTheyFall)
{
	for (const char *level : {"EASY", "MEDIUM"})
	{
		SCOPED_TRACE(level);
		ScriptRun run;
		run.eval(std::string("me = 1; difficulty = ") + level + ";" + twoBases, "setup");
		run.load("mp/multiplay/skirmish/vexbot.js");
		run.eval(R"(
			var waves = 0, lastWaveAt = -1, sent = {}, realLoc = orderDroidLoc;
			orderDroidLoc = function (unit, order, x, y) {
				if (order === DORDER_SCOUT && !sent[unit.id]) {
					sent[unit.id] = true;
					if (gameTime !== lastWaveAt) { ++waves; lastWaveAt = gameTime; }
					mockLater(function () { mockKill(unit.id); });
				}
				return realLoc(unit, order, x, y);
			};
			eventStartLevel(); for (var i = 0; i < 40 * 60; ++i) { mockStep(1000); }
			world.calls.waves = waves;
		)",
		         "run");
		const json s = run.summary();
		EXPECT_EQ(s["errors"], json::array()) << s.dump();
		EXPECT_GE(calls(s, "waves"), 4) << calls(s, "built tank") << " tanks built in 40 minutes";
	}
}

struct RulesCase
{
	const char *name;
	const char *setup;  // before eventGameInit
	const char *during; // after some play
	int removed;        // structures the base setting takes away
	const char *winner; // "0", "1" or "" when the game must not end
};

// Two players with a base each, the rules started and played for ten seconds.
void startRulesGame(ScriptRun &run, const char *setup)
{
	run.eval(std::string("me = 0;") + setup, "setup");
	run.eval("mockAddStruct(0, 'A0CommandCentre', 8, 8); mockAddStruct(0, 'A0LightFactory', 12, 8);"
	         "mockAddStruct(0, 'TowerRivet', 16, 10); mockAddStruct(0, 'A0ResearchFacility', 8, 12);"
	         "mockAddStruct(1, 'A0CommandCentre', 40, 40); mockAddStruct(1, 'A0LightFactory', 36, 40);"
	         "mockAddStruct(1, 'WallBlock', 32, 38); mockAddStruct(1, 'A0PowerGenerator', 36, 36);"
	         "mockAddUnit(0, DROID_CONSTRUCT, 9, 10); mockAddUnit(1, DROID_CONSTRUCT, 38, 38);",
	         "world");
	run.load("base/script/reticule.js"); // the engine resolves the rules' include; the stand-in loads it
	run.load("mp/multiplay/script/rules/init.js");
	run.eval("eventGameInit(); mockStep(100); for (var i = 0; i < 20; ++i) { mockStep(500); }", "start");
}

TEST(GameScripts, RulesApplyTheBaseSettingAndEndTheGame)
{
	const RulesCase cases[] = {
	    {"bases keep buildings, lose defences", "baseType = CAMP_BASE;", "", 2, ""},
	    {"advanced bases keep everything", "baseType = CAMP_WALLS;", "", 0, ""},
	    {"clean start removes every building", "baseType = CAMP_CLEAN;", "", 8, ""},
	    {"player without units or factories loses", "baseType = CAMP_WALLS;",
	     "mockLive().forEach(function (o) { if (o.player === 1 && (o.type === DROID || o.stattype === FACTORY)) "
	     "{ mockKill(o.id); } });",
	     0, "0"},
	    {"the other player leaving loses, whatever it leaves on the map", "baseType = CAMP_WALLS;",
	     "eventPlayerLeft(1);", 0, "0"},
	    {"time limit goes to the stronger side",
	     "baseType = CAMP_WALLS; gameTimeLimit = 60000;"
	     "mockAddUnit(1, DROID_WEAPON, 30, 30); mockAddUnit(1, DROID_WEAPON, 31, 30);",
	     "", 0, "1"},
	};
	for (const RulesCase &c : cases)
	{
		SCOPED_TRACE(c.name);
		ScriptRun run;
		startRulesGame(run, c.setup);
		json s = run.summary();
		EXPECT_EQ(calls(s, "removeObject"), c.removed);
		EXPECT_EQ(calls(s, "setPower"), 2);
		EXPECT_GE(calls(s, "enableStructure"), 10);
		EXPECT_EQ(calls(s, "applyLimitSet"), 1);
		run.eval(c.during, "during");
		run.eval("for (var i = 0; i < 120; ++i) { mockStep(500); }", "play");
		s = run.summary();
		if (std::string(c.winner).empty())
		{
			EXPECT_TRUE(s["over"].is_null()) << s.dump();
		}
		else
		{
			ASSERT_FALSE(s["over"].is_null()) << s.dump();
			EXPECT_EQ(calls(s, "gameOverMessage"), 1);
			const std::string winner = c.winner, loser = winner == "0" ? "1" : "0";
			EXPECT_EQ(s["usertype"][winner], "winner");
			EXPECT_EQ(s["usertype"][loser], "loser");
			EXPECT_EQ(s["over"]["won"], winner == "0"); // the rules run for player 0
		}
		EXPECT_EQ(s["errors"], json::array()) << s.dump();
	}
}

// Each machine hears a spectator's leave when its word arrives, not at a tick they share: the rules check nothing
// then, and the defeat of a player who has just lost everything is found by every machine at the same timed check.
TEST(GameScripts, RulesCheckNothingWhenASpectatorLeaves)
{
	ScriptRun run;
	startRulesGame(run, "baseType = CAMP_WALLS;");
	run.eval("mockLive().forEach(function (o) { if (o.player === 1 && (o.type === DROID || o.stattype === FACTORY)) "
	         "{ mockKill(o.id); } }); eventPlayerLeft(7);",
	         "spectator leaves");
	EXPECT_TRUE(run.summary()["over"].is_null()) << "the game ended when the spectator's word arrived";
	run.eval("for (var i = 0; i < 10; ++i) { mockStep(500); }", "play");
	EXPECT_FALSE(run.summary()["over"].is_null()) << "the timed check found no defeat";
}

// With three sides, the local player beaten first is shown its defeat at once and watches on, while the game goes
// on until one side is left; a player whose ally still fights has not lost yet.
TEST(GameScripts, RulesShowAPlayerBeatenFirstItsDefeatWhileTheOthersFightOn)
{
	struct Case
	{
		const char *name;
		const char *teams;
		bool toldAtOnce;  // the local player's defeat is shown when its forces are gone
		bool localWins;   // the game's end, once player 2 is beaten too
	};
	const Case cases[] = {
	    {"three sides", "", true, false},
	    {"the local player's ally fights on", "alliancesType = ALLIANCES_TEAMS; playerData[1].team = 0;", false, true},
	};
	const char *beat = "function beat(p) { mockLive().forEach(function (o) {"
	                   " if (o.player === p && (o.type === DROID || o.stattype === FACTORY)) { mockKill(o.id); } }); }";
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ScriptRun run;
		run.eval(std::string("me = 0; baseType = CAMP_WALLS; maxPlayers = 3; startPositions.push({x: 8, y: 40});"
		                     "playerData.push({isAI: true, isHuman: false, team: 2});") +
		             c.teams + beat,
		         "setup");
		run.eval("[[0, 8, 8], [1, 40, 40], [2, 8, 40]].forEach(function (b) {"
		         " mockAddStruct(b[0], 'A0CommandCentre', b[1], b[2]); mockAddStruct(b[0], 'A0LightFactory', b[1] + 4, b[2]);"
		         " mockAddUnit(b[0], DROID_CONSTRUCT, b[1] + 1, b[2] + 2); });",
		         "world");
		run.load("base/script/reticule.js");
		run.load("mp/multiplay/script/rules/init.js");
		run.eval("eventGameInit(); for (var i = 0; i < 10; ++i) { mockStep(500); }", "start");
		ASSERT_TRUE(run.summary()["over"].is_null());

		run.eval("beat(0); for (var i = 0; i < 40; ++i) { mockStep(500); }", "the local player beaten");
		json s = run.summary();
		if (c.toldAtOnce)
		{
			ASSERT_FALSE(s["over"].is_null()) << s.dump();
			EXPECT_EQ(s["over"]["won"], false);
			EXPECT_EQ(calls(s, "gameOverMessage"), 1) << "told once, not at every check";
			EXPECT_EQ(s["usertype"]["0"], "loser");
			EXPECT_TRUE(s["usertype"]["1"].is_null() && s["usertype"]["2"].is_null()) << "the others play on";
		}
		else
		{
			EXPECT_TRUE(s["over"].is_null()) << s.dump();
		}

		run.eval("beat(2); for (var i = 0; i < 40; ++i) { mockStep(500); }", "the game's end");
		s = run.summary();
		ASSERT_FALSE(s["over"].is_null()) << s.dump();
		EXPECT_EQ(s["over"]["won"], c.localWins);
		EXPECT_EQ(calls(s, "gameOverMessage"), c.toldAtOnce ? 2 : 1);
		EXPECT_EQ(s["usertype"]["0"], c.localWins ? "winner" : "loser");
		EXPECT_EQ(s["usertype"]["1"], "winner");
		EXPECT_EQ(s["usertype"]["2"], "loser");
		EXPECT_EQ(s["errors"], json::array()) << s.dump();
	}
}

// A reticule button whose panel would have nothing to show is greyed out (no image) with a tip that says what it
// needs, and comes back as soon as the player has it; the game guide gets its topics.
TEST(GameScripts, RulesGreyOutThePanelsThePlayerCannotOpen)
{
	ScriptRun run;
	run.eval("me = 0; baseType = CAMP_WALLS;"
	         "mockAddStruct(0, 'A0CommandCentre', 8, 8); mockAddStruct(0, 'A0LightFactory', 12, 8);"
	         "var truck = mockAddUnit(0, DROID_CONSTRUCT, 9, 10);"
	         "mockAddStruct(1, 'A0CommandCentre', 40, 40); mockAddUnit(1, DROID_CONSTRUCT, 38, 38);",
	         "world");
	run.load("base/script/reticule.js");
	run.load("mp/multiplay/script/rules/init.js");
	run.eval("eventGameInit();", "start");
	const auto usable = [](const json &s)
	{
		std::string shown;
		for (const json &button : s["reticule"])
			shown += button["image"].get<std::string>().empty() ? '-' : '+';
		return shown;
	};
	json s = run.summary();
	// close, manufacture, research, build, design, intelligence, commanders
	EXPECT_EQ(usable(s), "++-+++-");
	EXPECT_EQ(s["reticule"][6]["tip"], "Commanders - manufacture commanders first");
	EXPECT_EQ(s["reticule"][6]["image"], "");
	EXPECT_EQ(s["guide"], json::array({"general", "general::**"}));

	run.eval("var lab = mockAddStruct(0, 'A0ResearchFacility', 8, 12); eventStructureBuilt(lab, truck);"
	         "eventDroidBuilt(mockAddUnit(0, DROID_COMMAND, 10, 10), null);",
	         "built");
	s = run.summary();
	EXPECT_EQ(usable(s), "+++++++");
	EXPECT_EQ(s["reticule"][6]["image"], "image_commanders_up.png");
	EXPECT_EQ(s["reticule"][6]["tip"], "Commanders (F6)");
	run.eval("mockKill(truck.id);", "lost");
	EXPECT_EQ(usable(run.summary()), "+++-+++");
	EXPECT_EQ(run.summary()["errors"], json::array());
}

// Off world the player's trucks and commanders left at the home base are in the game's counts but on no list of this
// map, so neither the build panel nor the commanders' panel could show them: those buttons stay grey until one lands.
TEST(GameScripts, OffWorldTheBuildAndCommanderButtonsWaitForAUnitOnThisMap)
{
	ScriptRun run;
	run.eval("me = 0; mockAddUnit(0, DROID_CONSTRUCT, 2, 2, true); mockAddUnit(0, DROID_COMMAND, 2, 3, true);"
	         "mockAddUnit(0, DROID_WEAPON, 5, 5);",
	         "world");
	run.load("base/script/reticule.js");
	run.eval("resetReticule();", "start");
	json s = run.summary();
	EXPECT_EQ(s["reticule"][3]["image"], "") << s.dump();
	EXPECT_EQ(s["reticule"][3]["tip"], "Build - manufacture constructor droids first");
	EXPECT_EQ(s["reticule"][6]["image"], "");
	run.eval("mockAddUnit(0, DROID_CONSTRUCT, 6, 6); mockAddUnit(0, DROID_COMMAND, 6, 7); updateReticule();", "landed");
	s = run.summary();
	EXPECT_EQ(s["reticule"][3]["image"], "image_build_up.png");
	EXPECT_EQ(s["reticule"][6]["image"], "image_commanders_up.png");
	EXPECT_EQ(s["errors"], json::array());
}

TEST(GameScripts, ScavengersBuildAndRaidNearbyPlayers)
{
	ScriptRun run;
	run.eval("me = 10; scavengerPlayer = 10; scavengers = SCAVENGERS;"
	         "mockAddStruct(10, 'A0BaBaFactory', 24, 24); mockAddStruct(10, 'A0BaBaGunTower', 26, 26);"
	         "mockAddStruct(0, 'A0ResourceExtractor', 30, 28); mockAddStruct(1, 'A0CommandCentre', 40, 40);",
	         "setup");
	run.load("mp/multiplay/script/scavengers/init.js");
	run.eval("eventGameInit(); for (var i = 0; i < 120; ++i) { mockStep(500); }", "run");
	json s = run.summary();
	EXPECT_GE(calls(s, "buildDroid"), 4);
	EXPECT_GE(calls(s, "orderDroidLoc 28"), 4);
	EXPECT_EQ(s["errors"], json::array()) << s.dump();
}

} // namespace
