// The globals every script receives (constants, player slots, map tiles) and the shared argument checks.
#include "script_fixture.h"

#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "script/api/apienum.h"
#include "script/api/apiglobals.h"
#include "script/api/apipower.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/stats/power.h"

#include <functional>
#include <stdexcept>

// Checks the data that scripts find in place when they start, such as constants, player slots and
// map tiles, and the way API functions treat bad arguments. Globals are read back from small
// scripts, while argument checks are also called directly with a recording context that keeps each
// failed condition. Further tests cover power, alliances, unit limits and the game story. Player
// slots, game settings, power and alliances are process-wide, so the world is arranged before
// load() and tests put back part of what they change.
TEST_F(ScriptTest, ConstantsAreGlobalsOfTheirOwnNames)
{
	const nlohmann::json constants = vxapi::getUsefulConstants();
	EXPECT_EQ(constants.size(), 103u); // 102 numbers and the quick-chat object
	// The player messages only: scripts cannot send the game's own notices by name.
	EXPECT_EQ(constants["VxQuickChatMessages"].size(), 57u);
	EXPECT_EQ(constants["VxQuickChatMessages"]["REACTIONS_CENSORED"], 20);
	auto *instance = load("c.js", "var seen = [ALL_PLAYERS, ALLIES, ENEMIES, LZ_COMPROMISED_TIME, DORDER_REARM,\n"
	                              "  DORDER_HOLD, DROID_SUPERTRANSPORTER, LASSAT, RADIUS, TER_CLIFFFACE,\n"
	                              "  VxQuickChatMessages.LOBBY_GREETING_WAVE,\n"
	                              "  typeof VxQuickChatMessages.INTERNAL_LOCALIZED_LOBBY_NOTICE,\n"
	                              "  VxQuickChatMessages.TEAM_NOTICE_DONT_HAVE_POWER, typeof DORDER_NONE];\n"
	                              "DORDER_MOVE = 99; var move = DORDER_MOVE;");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	// The two "undefined" entries are names that scripts must not find: an internal lobby notice
	// and DORDER_NONE. The rest pins the numbers that scripts see.
	EXPECT_EQ(g["seen"], nlohmann::json::parse(R"([-1, -2, -3, 99999, 32, 41, 13, 23, 9, 8, 0, "undefined", 41, "undefined"])"));
	// Constants are read-only: assigning 99 neither changes the value nor stops the script, and
	// DORDER_MOVE still reads 2.
	EXPECT_EQ(g["move"], 2);
	EXPECT_FALSE(g.contains("DORDER_MOVE")); // not saved
}

// Keeps copies of the player slots and the game settings, both global, so that a test can rewrite
// them freely. The base fixture is set up first and torn down last, which means the originals are
// back in place before its own clean-up runs.
class ScriptPlayerDataTest : public ScriptTest
{
protected:
	std::vector<PLAYER> savedPlayers;
	MULTIPLAYERGAME savedGame;

	void SetUp() override
	{
		ScriptTest::SetUp();
		savedPlayers = NetPlay.players;
		savedGame = game;
	}
	void TearDown() override
	{
		NetPlay.players = savedPlayers;
		game = savedGame;
		// The list of computer players is emptied rather than restored, so each test that needs
		// one fills it.
		getAIData().clear();
		ScriptTest::TearDown();
	}
};

TEST_F(ScriptPlayerDataTest, PlayerDataDescribesEverySlotOfTheGame)
{
	game.maxPlayers = 4;
	game.blindMode = BLIND_MODE_NONE; // the game is set up here; an earlier blind game's is not this one's
	// With one entry in the list, index 0 names a script and index 7 is past its end. The slots
	// below cover both cases, along with a human and a closed slot.
	getAIData() = {{"Bonecrusher", "bonecrusher.js"}};
	NetPlay.players[0].setName("Ann");
	NetPlay.players[0].allocated = true;
	NetPlay.players[0].ai = 0; // a human's slot is never a computer player
	NetPlay.players[0].colour = 5;
	NetPlay.players[0].team = 1;
	NetPlay.players[1].allocated = false;
	NetPlay.players[1].ai = 0;
	NetPlay.players[1].difficulty = AIDifficulty::HARD;
	NetPlay.players[1].faction = 2;
	NetPlay.players[1].position = 3;
	NetPlay.players[2].allocated = false;
	NetPlay.players[2].ai = 7; // beyond the list
	NetPlay.players[3].allocated = false;
	NetPlay.players[3].ai = AI_CLOSED;

	auto *instance = load("p.js", "var copy = playerData;");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json data = globals(instance)["copy"];
	// One entry for each slot up to maxPlayers, whether or not anyone plays in it.
	ASSERT_EQ(data.size(), 4u);
	EXPECT_EQ(data[0]["name"], "Ann");
	EXPECT_EQ(data[0]["isHuman"], true);
	EXPECT_EQ(data[0]["isAI"], false);
	// The slot holds a valid computer player index, yet being allocated to a human decides: no
	// script name is given.
	EXPECT_FALSE(data[0].contains("scriptName"));
	EXPECT_EQ(data[0]["colour"], 5);
	EXPECT_EQ(data[0]["team"], 1);
	EXPECT_EQ(data[0]["type"], 6);
	EXPECT_EQ(data[1]["isAI"], true);
	EXPECT_EQ(data[1]["scriptName"], "bonecrusher.js");
	EXPECT_EQ(data[1]["difficulty"], static_cast<int>(AIDifficulty::HARD));
	EXPECT_EQ(data[1]["faction"], 2);
	EXPECT_EQ(data[1]["position"], 3);
	// An index past the end of the list still counts as a named computer player and falls back to
	// the plain name "AI", so the list must not be read at 7.
	EXPECT_EQ(data[2]["scriptName"], "AI");
	// A closed slot is neither human nor computer player, so a script has to test both flags
	// instead of taking one as the opposite of the other.
	EXPECT_EQ(data[3]["isAI"], false);
	EXPECT_EQ(data[3]["isHuman"], false);
	EXPECT_FALSE(data[3].contains("scriptName"));

	game.blindMode = BLIND_GAME;
	// The data is built again directly, because the loaded script keeps the copy it was given. In
	// a blind game the generic name replaces the real one for humans and computer players alike.
	const nlohmann::json blind = vxapi::constructStaticPlayerData();
	EXPECT_EQ(blind[0]["name"], getPlayerGenericName(0));
	EXPECT_EQ(blind[1]["name"], getPlayerGenericName(1));
}

TEST_F(ScriptTest, MapTilesAreRowsOfTiles)
{
	// The map is wider than it is high, so swapping rows and columns would show. The outer index
	// is y: tile (63, 0) is read as MapTiles[0][63].
	mapGridCreate(64, 32);
	TERRAIN_TILE *tile = mapTile(63, 0);
	// 300 does not fit in a byte, so a height narrowed on its way to the script would fail the
	// check.
	tile->height = 300;
	tile->hoverContinent = 4;
	tile->limitedContinent = 9;
	auto *instance = load("m.js", "var rows = MapTiles.length, cols = MapTiles[0].length, t = MapTiles[0][63];");
	// The script already holds its own copy of the tiles, so the map can go before the checks. The
	// last one needs it gone, since an empty map must give an empty array.
	mapGridCreate(0, 0);
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["rows"], 32);
	EXPECT_EQ(g["cols"], 64);
	EXPECT_EQ(g["t"]["height"], 300);
	EXPECT_EQ(g["t"]["hoverContinent"], 4);
	EXPECT_EQ(g["t"]["limitedContinent"], 9);
	EXPECT_TRUE(g["t"].contains("terrainType"));
	EXPECT_EQ(vxapi::constructMapTilesArray(), nlohmann::json::array());
}

// Every bad argument is reported with the failed condition, logged with its message, answered with the default
// result and changes nothing.
TEST_F(ScriptTest, BadArgumentsAreReportedAndChangeNothing)
{
	powerInitPlayers();
	// A balance other than 0 or 5 lets the check after the loop notice a refused setPower that
	// still wrote something.
	setPower(0, 100);
	struct Case
	{
		const char *name;
		// Every call is reduced to a number so that one loop can check them: lists give their
		// size, and setPower, which has no result to compare, gives a fixed 0.
		std::function<int(const vxapi::execution_context &)> call;
		int result;
		std::string reported;
		const char *logged;
	};
	// A report is the text of the failed condition followed by the function that checked it.
	// Rewording a condition or moving it into another function therefore changes these strings, as
	// with enumStruct, whose check is reported by _enumStruct_fromList.
	const std::string playerCheck = "player >= 0 && player < MAX_PLAYERS failed in ";
	const std::string lookCheck =
	    "(playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS failed in ";
	// The special filters are -1, -2 and -3, so -4 is the first value refused by functions that
	// take them all. enumFeature accepts just -1 of these, which is why -2 is an error there.
	const std::string anyFilterCheck = "(playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == "
	                                   "ALL_PLAYERS || playerFilter == ALLIES || playerFilter == ENEMIES failed in ";
	using C = const vxapi::execution_context &;
	const auto size = [](const auto &list) { return static_cast<int>(list.size()); };
	// The empty braces stand for optional arguments that a script left out. The default result
	// depends on the function: lists come back empty, while playerPower and countDroid answer -1,
	// which cannot be taken for a real amount.
	const Case cases[] = {
	    {"playerPower(11)", [](C c) { return vxapi::playerPower(c, 11); }, -1, playerCheck + "playerPower",
	     "Invalid player index 11"},
	    {"playerPower(-1)", [](C c) { return vxapi::playerPower(c, -1); }, -1, playerCheck + "playerPower",
	     "Invalid player index -1"},
	    {"setPower(5, 11)", [](C c) { return vxapi::setPower(c, 5, 11), 0; }, 0, playerCheck + "setPower",
	     "Invalid player index 11"},
	    {"setPower(5, -3)", [](C c) { return vxapi::setPower(c, 5, -3), 0; }, 0, playerCheck + "setPower",
	     "Invalid player index -3"},
	    {"enumStruct(11)", [&](C c) { return size(vxapi::enumStruct(c, 11, {}, {})); }, 0,
	     playerCheck + "_enumStruct_fromList", "Invalid player index 11"},
	    {"enumStructOffWorld(0, -, 11)", [&](C c) { return size(vxapi::enumStructOffWorld(c, 0, {}, 11)); }, 0,
	     lookCheck + "_enumStruct_fromList", "Player filter index out of range: 11"},
	    {"enumDroid(0, ANY, 11)", [&](C c) { return size(vxapi::enumDroid(c, 0, {}, 11)); }, 0, lookCheck + "enumDroid",
	     "Player filter index out of range: 11"},
	    {"enumDroid(-1)", [&](C c) { return size(vxapi::enumDroid(c, -1, {}, {})); }, 0, playerCheck + "enumDroid",
	     "Invalid player index -1"},
	    {"enumFeature(ALLIES)", [&](C c) { return size(vxapi::enumFeature(c, -2, {})); }, 0, lookCheck + "enumFeature",
	     "Player filter index out of range: -2"},
	    {"enumBlips(11)", [&](C c) { return size(vxapi::enumBlips(c, 11)); }, 0, playerCheck + "enumBlips",
	     "Invalid player index 11"},
	    {"enumRange(0, 0, 5, -4)", [&](C c) { return size(vxapi::enumRange(c, 0, 0, 5, -4, {})); }, 0,
	     anyFilterCheck + "enumRange", "Filter player index out of range: -4"},
	    {"enumCargo(null)", [&](C c) { return size(vxapi::enumCargo(c, nullptr)); }, 0, "psDroid failed in enumCargo",
	     "No valid droid provided"},
	    {"countDroid(15)", [](C c) { return vxapi::countDroid(c, 15, 0); }, -1,
	     "droidType <= DROID_ANY failed in countDroid", "Bad droid type parameter"},
	    {"countDroid(ANY, 12)", [](C c) { return vxapi::countDroid(c, {}, 12); }, -1, anyFilterCheck + "countDroid",
	     "Player index out of range: 12"},
	};
	for (const Case &c : cases)
	{
		// Several cases expect the same message, so the log and the context start empty each
		// round; otherwise an earlier case could satisfy a later one.
		log.lines.clear();
		RecordingContext context;
		EXPECT_EQ(c.call(context), c.result) << c.name;
		// Comparing the whole list also proves that one bad argument is reported once, and that
		// the function stopped at that check.
		EXPECT_EQ(context.reports, std::vector<std::string>{c.reported}) << c.name;
		EXPECT_TRUE(log.contains(c.logged)) << c.name;
	}
	EXPECT_EQ(getPower(0), 100);

	// From a script: a wrong count, a wrong type, a bad player and an unknown object are logged with their
	// messages; the script goes on and the state stays.
	struct ScriptCase
	{
		const char *call;
		const char *logged;
	};
	// These go through the script engine's own conversion of arguments, which the direct calls
	// above pass by. The last one describes an object that does not exist, so its id has to be
	// looked up again before use.
	const ScriptCase scriptCases[] = {
	    {"playerPower(11)", "Invalid player index 11"},
	    {"setPower(5, 11)", "Invalid player index 11"},
	    {"setTimer('f')", "Must have at least two parameters"},
	    {"setTimer(f, 100)", "Timer functions must be quoted"},
	    {"groupAddDroid(newGroup(), {type: DROID, id: 4242, player: 3})",
	     "No such droid id 4242 belonging to player 3"},
	};
	for (const ScriptCase &c : scriptCases)
	{
		log.lines.clear();
		// The function f is declared first so that setTimer(f, 100) fails for passing a function
		// instead of its name, not for an unknown identifier. The variable after is set behind the
		// call, so it shows that the script went on.
		auto *instance = load("t.js", std::string("function f() {}\nvar result = ") + c.call + "; var after = 1;");
		ASSERT_NE(instance, nullptr) << c.call;
		EXPECT_EQ(globals(instance)["after"], 1) << c.call;
		EXPECT_TRUE(log.contains(c.logged)) << c.call;
		// Ends the script before the next round loads another under the same name; instance must
		// not be used past this point.
		shutdownScripts();
	}
	EXPECT_EQ(getPower(0), 100);
	EXPECT_EQ(getPower(3), 0);
}

TEST_F(ScriptTest, PowerAndSharedHelpersFromAScript)
{
	powerInitPlayers();
	// Without a player, setPower acts on the script's own player, here 0; the second call names
	// player 4.
	auto *instance = load("w.js",
	                      "setPower(750); setPower(20, 4);\n"
	                      "var seen = [playerPower(0), playerPower(4), _(''), _(), syncRandom(0), syncRandom(1)];",
	                      0);
	ASSERT_NE(instance, nullptr);
	// syncRandom(1) can give nothing but 0, because the limit itself is excluded. A limit of 0
	// leaves no value to choose from and also answers 0.
	EXPECT_EQ(globals(instance)["seen"], nlohmann::json::parse(R"([750, 20, "", "", 0, 0])"));
	EXPECT_EQ(getPower(0), 750);
	EXPECT_EQ(getPower(4), 20);
}

TEST_F(ScriptTest, SetAllianceFormsAndBreaksAndRefusesPlayersOutsideTheSlots)
{
	// Starting from a broken alliance makes sure that the formed one comes from the script. Both
	// directions of the table are checked, since they must agree.
	alliances[0][2] = alliances[2][0] = ALLIANCE_BROKEN;
	auto *instance = load("a.js", "var formed = setAlliance(0, 2, true), bad = setAlliance(0, 11, true);", 0);
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(globals(instance)["formed"], true);
	EXPECT_EQ(globals(instance)["bad"], false);
	EXPECT_EQ(alliances[0][2], ALLIANCE_FORMED);
	EXPECT_EQ(alliances[2][0], ALLIANCE_FORMED);
	EXPECT_TRUE(log.contains("Invalid player index 11"));
	// The players are named the other way round here, and the alliance must still end in both
	// directions.
	load("b.js", "setAlliance(2, 0, false);", 0);
	EXPECT_EQ(alliances[0][2], ALLIANCE_BROKEN);
	EXPECT_EQ(alliances[2][0], ALLIANCE_BROKEN);
}

TEST_F(ScriptTest, LimitsExperienceAlliancesAndSpectators)
{
	powerInitPlayers();
	// 800 lies above the storage maximum of 500 that the script sets later, so the cut is visible
	// in the balance.
	setPower(0, 800);
	resetAlliances();
	alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;
	auto *instance =
	    load("l.js",
	         "var set = [setDroidLimit(1, 40), setDroidLimit(1, 5, DROID_CONSTRUCT), setCommanderLimit(1, 3),\n"
	         "  setExperienceModifier(2, 150)];\n"
	         "var limits = [getDroidLimit(1), getDroidLimit(1, DROID_CONSTRUCT), getDroidLimit(1, "
	         "DROID_COMMAND),\n"
	         "  getDroidLimit(1, 10), getExperienceModifier(2), getDroidLimit(11)];\n"
	         "var allied = [allianceExistsBetween(0, 1), allianceExistsBetween(1, 2), "
	         "allianceExistsBetween(0, 11)];\n"
	         "setPowerStorageMaximum(500);\n"
	         "var power = [playerPower(0), queuedPower(0), typeof getMultiTechLevel()];\n"
	         "var spectators = [isSpectator(-1), isSpectator(-2)];\n",
	         0);
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["set"], nlohmann::json::parse("[true, true, true, true]"));
	// Cyborg construction units count under the unit limit.
	EXPECT_EQ(g["limits"], nlohmann::json::parse("[40, 5, 3, 40, 150, 0]"));
	EXPECT_EQ(g["allied"], nlohmann::json::parse("[true, false, false]"));
	EXPECT_EQ(g["power"], nlohmann::json::parse(R"([500, 0, "number"])")); // cut to the new maximum at once
	// Both calls answer false, so the result alone does not reveal that -2 was refused; the log
	// line does.
	EXPECT_EQ(g["spectators"], nlohmann::json::parse("[false, false]"));
	EXPECT_TRUE(log.contains("Invalid player index -2"));
	resetAlliances();
}

// Scripts name each player's role for the end-of-game report; only that key is kept.
TEST_F(ScriptTest, GameStoryKeepsOnlyTheUserTypeOfAPlayer)
{
	// Starts with no entries, so storing a value for player 1 has to make room for that slot
	// first. The size is asserted before the entry is read.
	NetPlay.scriptSetPlayerDataStrings.clear();
	auto *instance = load("s.js", "var stored = [setGameStoryLogPlayerDataValue(1, 'usertype', 'winner'),\n"
	                              "  setGameStoryLogPlayerDataValue(1, 'color', 'red'),\n"
	                              "  setGameStoryLogPlayerDataValue(11, 'usertype', 'loser')];\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(globals(instance)["stored"], nlohmann::json::parse("[true, false, false]"));
	ASSERT_GT(NetPlay.scriptSetPlayerDataStrings.size(), 1u);
	// Comparing the whole map shows that the refused 'color' key was not stored beside 'usertype'.
	EXPECT_EQ(NetPlay.scriptSetPlayerDataStrings[1], (std::map<std::string, std::string>{{"usertype", "winner"}}));
	EXPECT_TRUE(log.contains("Invalid player index 11"));
	// Leaves one empty entry for every connected player, so the stored role does not reach later
	// tests.
	NetPlay.scriptSetPlayerDataStrings.assign(MAX_CONNECTED_PLAYERS, {});
}
