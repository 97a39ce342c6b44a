// Spectators, gifts, transporter loading, beacon removal and level changes, from real scripts.
#include "api_world.h"

#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsecured.h"
#include "src/comms/console.h"
#include "src/objects/gamemode.h"
#include "src/mission/message.h"
#include "src/objects/missionlists.h"
#include "src/multiplay/alliances.h"
#include "src/objects/droidlife.h"
#include "src/objects/group.h"
#include "src/script/scriptevents.h"

// Runs script calls against a small live world and checks both what the script got back and what
// the engine did. Each test sets up units, lists or player slots first, loads a script or
// evaluates a line in it, reads the script's globals back as JSON, and then looks at the C++
// objects and the captured log. Some effects show at once, others after frames have run or scripts
// have been prepared, so the order of steps matters. The tests write to shared state such as
// NetPlay, the mission lists and the game settings.
TEST_F(ScriptWorldTest, SpectatorsGiftsTransportersBeaconsAndLevels)
{
	resetMessageLists();
	DROID *leaving = unit(1);
	DROID *gift = unit(0);
	DROID *commander = unit(0, DROID_COMMAND);
	// Builds the source text of a script lookup, because unit ids are only known at run time. A
	// unit with id 12 of player 0 becomes getObject(DROID, 12, 0).
	auto object = [](const DROID *d)
	{ return "getObject(DROID, " + std::to_string(d->id) + ", " + std::to_string(d->player) + ")"; };
	// The calls run from top to bottom, and array elements from left to right. The limit of 0
	// commanders for player 2 has to be set before the gifts, or the commander would not be
	// refused. Index 11 is out of range in both the spectator and the gift call, and ALL_PLAYERS
	// reaches removeBeacon as -1, which is the number in the log message.
	auto *instance = load("g.js", "var spectator = [transformPlayerToSpectator(11), transformPlayerToSpectator(1),\n"
	                              "  isSpectator(1)];\n"
	                              "setCommanderLimit(2, 0);\n"
	                              "var gifts = [donateObject(" +
	                                  object(commander) + ", 2), donateObject(" + object(gift) + ", 2), donateObject(" +
	                                  object(gift) +
	                                  ", 11)];\n"
	                                  "var beacons = [addBeacon(3, 3, 2), removeBeacon(ALL_PLAYERS)];\n");
	ASSERT_NE(instance, nullptr);
	nlohmann::json g = globals(instance);
	EXPECT_EQ(g["spectator"], nlohmann::json::parse("[false, true, true]"));
	// Player 1's unit is dead as soon as the script has loaded, with no frame run in between.
	EXPECT_TRUE(leaving->died != 0);
	EXPECT_TRUE(NetPlay.players[1].isSpectator);
	EXPECT_EQ(g["gifts"], nlohmann::json::parse("[false, true, false]"));
	EXPECT_EQ(g["beacons"], nlohmann::json::parse("[true, false]"));
	for (const char *message : {"Invalid player index 11", "Message to invalid player filter -1"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}

	// The unit changes hands when the gift message runs; the commander over the limit was never sent.
	runFrames(5);
	EXPECT_EQ(gift->player, 2);
	EXPECT_EQ(commander->player, 0);

	// The beacon for player 2 is taken back.
	ASSERT_EQ(apsMessages[2].size(), 1u);
	// The var evaluated here becomes a global of the running script, which is why the next line
	// can read it through globals().
	ASSERT_TRUE(instance->debugEvaluateCommand("var removed = removeBeacon(2);"));
	EXPECT_EQ(globals(instance)["removed"], true);
	EXPECT_TRUE(apsMessages[2].empty());
	// The spectator flag lives in the global NetPlay, so it is cleared by hand or player 1 would
	// still be a spectator in later tests.
	NetPlay.players[1].isSpectator = false;
	resetMessageLists();
}

TEST_F(ScriptWorldTest, UnitsBoardATransporterOffWorld)
{
	DROID *transporter = makeDroid(0, DROID_TRANSPORTER, false);
	// Boarding looks units up in the mission lists, so the transporter and the passenger are both
	// entered there. The unit called onMap is not, and the call that names it is refused.
	addDroid(transporter, mission.apsDroidLists);
	// The group has to be a transport group with the transporter in it before the script runs. It
	// is the group the passenger is expected to join.
	DROID_GROUP *cargo = grpCreate();
	cargo->type = GT_TRANSPORT;
	cargo->add(transporter);
	DROID *passenger = makeDroid(0, DROID_WEAPON, false);
	addDroid(passenger, mission.apsDroidLists);
	DROID *onMap = unit(0);
	// Unlike a getObject lookup, this writes a plain object literal. The boarding call needs just
	// the id and player properties to find a unit, which also lets the script name a transporter
	// 999 that does not exist.
	auto object = [](const DROID *d)
	{ return "{type: DROID, id: " + std::to_string(d->id) + ", player: " + std::to_string(d->player) + "}"; };
	// Six calls in order: an unknown transporter, a passenger posing as a transporter, a unit
	// outside the mission list, the valid boarding, a bare number, and null with undefined. The
	// passenger must survive the refused calls in the mission list, or the fourth could not find
	// it.
	auto *instance =
	    load("t.js", "var boarded = [addDroidToTransporter({type: DROID, id: 999, player: 0}, " + object(passenger) +
	                     "), addDroidToTransporter(" + object(passenger) + ", " + object(passenger) +
	                     "), addDroidToTransporter(" + object(transporter) + ", " + object(onMap) +
	                     "), addDroidToTransporter(" + object(transporter) + ", " + object(passenger) +
	                     "), addDroidToTransporter(7), addDroidToTransporter(null, undefined)];\n");
	ASSERT_NE(instance, nullptr);
	// A transporter argument that is no object names transporter 0 of player 0, its properties reading as 0; those
	// of null and undefined cannot be read at all, which the conversion asserts.
	EXPECT_EQ(globals(instance)["boarded"], nlohmann::json::parse("[false, false, false, true, false, false]"));
	EXPECT_TRUE(log.contains("Failed"));
	const std::string passengerId = std::to_string(passenger->id);
	for (const std::string &message : {std::string("No such transporter id 999 belonging to player 0"),
	                                   std::string("No such transporter id 0 belonging to player 0"),
	                                   "Droid id " + passengerId + " belonging to player 0 is not a transporter",
	                                   "No such droid id " + std::to_string(onMap->id) + " belonging to player 0"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}
	// Boarding moves the unit: it must be gone from the mission list and be a member of the cargo
	// group. Checking one without the other would miss a unit held in both places or in neither.
	bool inMissionList = false;
	for (DROID *psDroid : mission.apsDroidLists[0])
	{
		inMissionList = inMissionList || psDroid == passenger;
	}
	EXPECT_FALSE(inMissionList);
	EXPECT_EQ(passenger->psGroup, cargo);
}

TEST_F(ScriptWorldTest, ChatReachesTheSendersOwnScripts)
{
	auto *instance = load("c.js", "var chats = [];\n"
	                              "function eventChat(from, to, message) { chats.push([from, to, message]); }\n"
	                              "var sent = [];\n");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false); // events reach scripts once they are prepared
	// Chat is sent only after the scripts are prepared, so that eventChat can fire. Players -3 and
	// 11 are refused without an event. The message to everyone arrives exactly once, as sender 0,
	// receiver 0 and the text.
	ASSERT_TRUE(instance->debugEvaluateCommand("sent = [chat(-3, 'x'), chat(11, 'x'), chat(ALL_PLAYERS, 'hello')];"));
	nlohmann::json g = globals(instance);
	EXPECT_EQ(g["sent"], nlohmann::json::parse("[false, false, true]"));
	EXPECT_EQ(g["chats"], nlohmann::json::parse(R"([[0, 0, "hello"]])"));
	EXPECT_TRUE(log.contains("Message to invalid player -3"));
	EXPECT_TRUE(log.contains("Message to invalid player 11"));
}

TEST_F(ScriptWorldTest, QuickChatReachesComputerTeammatesAndRefusesBadArguments)
{
	// A running team game: slot 1 a computer teammate, 2 a computer opponent, 3 a human teammate elsewhere.
	SetGameMode(GS_NORMAL);
	game.alliance = ALLIANCES_TEAMS;
	for (uint32_t slot : {1u, 2u})
	{
		NetPlay.players[slot].ai = 0;
		NetPlay.players[slot].difficulty = AIDifficulty::MEDIUM;
	}
	// Slots 0, 1 and 3 share team 0 while slot 2 is alone in team 1. With alliances by team, this
	// decides who counts as an ally of the sender.
	for (uint32_t slot : {0u, 1u, 3u})
	{
		NetPlay.players[slot].team = 0;
	}
	NetPlay.players[2].team = 1;
	NetPlay.players[3].allocated = true;
	NetPlay.players[2].setName("Opponent");
	// With no session keys left from earlier tests, the secured message to slot 3 is bound to
	// fail, and the log check below depends on that.
	NETclearAllSessionKeys();
	debug_enable_switch("net");
	debug_enable_switch("console");
	initConsoleMessages();
	const std::string listener = "var heard = [];\n"
	                             "function eventQuickChat(from, to, message, team) { heard.push([from, to, message, "
	                             "team]); }\n";
	// The same listener source is loaded for players 1 and 2, and each instance keeps its own
	// heard list, so a message delivered to the wrong player would show.
	auto *teammate = load("t.js", listener, 1);
	auto *opponent = load("o.js", listener, 2);
	auto *sender = load("s.js", "var sent = [];\n");
	ASSERT_NE(teammate, nullptr);
	ASSERT_NE(opponent, nullptr);
	ASSERT_NE(sender, nullptr);
	prepareScripts(false);
	// Two bad receivers come first, then two message numbers outside the enum, then two valid
	// sends. The listeners get the enum as a plain number: the group-up request arrives as 26 and
	// the yes as 12.
	ASSERT_TRUE(sender->debugEvaluateCommand(
	    "sent = [quickChat(-3, 0), quickChat(11, 0), quickChat(ALL_PLAYERS, 61), quickChat(ALL_PLAYERS, -1),\n"
	    "  quickChat(ALLIES, VxQuickChatMessages.TEAM_REQUEST_GROUP_UP), quickChat(2, "
	    "VxQuickChatMessages.REACTIONS_YES)];"));
	EXPECT_EQ(globals(sender)["sent"], nlohmann::json::parse("[false, false, false, false, true, true]"));
	for (const char *message : {"Message to invalid player -3", "Message to invalid player 11",
	                            "Invalid messageEnum value: 61", "Invalid messageEnum value: -1"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}
	// Allies: the computer teammate with the team flag, not the opponent; one player alone: no team flag.
	EXPECT_EQ(globals(teammate)["heard"], nlohmann::json::parse("[[0, 1, 26, true]]"));
	EXPECT_EQ(globals(opponent)["heard"], nlohmann::json::parse("[[0, 2, 12, false]]"));
	// The human teammate's copy goes encrypted, and there are no keys with that machine yet.
	EXPECT_TRUE(log.contains("Failed to encode secured message for queue.index: 3"));
	// The sender sees its own lines.
	EXPECT_TRUE(log.contains("(Allies): Group up"));
	EXPECT_TRUE(log.contains("(private to Opponent): Yes"));
	// Game mode, alliance type and player slots are global, so they are set back for the tests
	// that follow.
	SetGameMode(GS_TITLE_SCREEN);
	game.alliance = NO_ALLIANCES;
	NET_InitPlayers(true, true);
}
