// Spectators, gifts, transporter loading, beacon removal and level changes, from real scripts.
#include "api_world.h"

#include "lib/netplay/netplayer.h"
#include "src/mission/message.h"
#include "src/mission/missionlists.h"
#include "src/multiplay/alliances.h"
#include "src/objects/droidlife.h"
#include "src/objects/group.h"
#include "src/script/scriptevents.h"

TEST_F(ScriptWorldTest, SpectatorsGiftsTransportersBeaconsAndLevels)
{
	messageReset();
	DROID *leaving = unit(1);
	DROID *gift = unit(0);
	DROID *commander = unit(0, DROID_COMMAND);
	auto object = [](const DROID *d)
	{ return "getObject(DROID, " + std::to_string(d->id) + ", " + std::to_string(d->player) + ")"; };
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
	ASSERT_TRUE(instance->debugEvaluateCommand("var removed = removeBeacon(2);"));
	EXPECT_EQ(globals(instance)["removed"], true);
	EXPECT_TRUE(apsMessages[2].empty());
	NetPlay.players[1].isSpectator = false;
	messageReset();
}

TEST_F(ScriptWorldTest, UnitsBoardATransporterOffWorld)
{
	DROID *transporter = makeDroid(0, DROID_TRANSPORTER, false);
	addDroid(transporter, mission.apsDroidLists);
	DROID_GROUP *cargo = grpCreate();
	cargo->type = GT_TRANSPORT;
	cargo->add(transporter);
	DROID *passenger = makeDroid(0, DROID_WEAPON, false);
	addDroid(passenger, mission.apsDroidLists);
	DROID *onMap = unit(0);
	auto object = [](const DROID *d)
	{ return "{type: DROID, id: " + std::to_string(d->id) + ", player: " + std::to_string(d->player) + "}"; };
	auto *instance =
	    load("t.js", "var boarded = [addDroidToTransporter({type: DROID, id: 999, player: 0}, " + object(passenger) +
	                     "), addDroidToTransporter(" + object(passenger) + ", " + object(passenger) +
	                     "), addDroidToTransporter(" + object(transporter) + ", " + object(onMap) +
	                     "), addDroidToTransporter(" + object(transporter) + ", " + object(passenger) + ")];\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(globals(instance)["boarded"], nlohmann::json::parse("[false, false, false, true]"));
	const std::string passengerId = std::to_string(passenger->id);
	for (const std::string &message : {std::string("No such transporter id 999 belonging to player 0"),
	                                   "Droid id " + passengerId + " belonging to player 0 is not a transporter",
	                                   "No such droid id " + std::to_string(onMap->id) + " belonging to player 0"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}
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
	ASSERT_TRUE(instance->debugEvaluateCommand("sent = [chat(-3, 'x'), chat(11, 'x'), chat(ALL_PLAYERS, 'hello')];"));
	nlohmann::json g = globals(instance);
	EXPECT_EQ(g["sent"], nlohmann::json::parse("[false, false, true]"));
	EXPECT_EQ(g["chats"], nlohmann::json::parse(R"([[0, 0, "hello"]])"));
	EXPECT_TRUE(log.contains("Message to invalid player -3"));
	EXPECT_TRUE(log.contains("Message to invalid player 11"));
}
