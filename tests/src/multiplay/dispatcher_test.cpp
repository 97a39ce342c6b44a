// The game-message dispatcher in a local game: the lock-step runs on the local player's own game-time messages,
// a wrong checksum is seen as a desync, queued orders come back and are applied, refused messages change nothing.
#include "gamequeue_fixture.h"

#include "droid/orderlist.h"
#include "lib/netplay/netstatus.h"
#include "src/comms/console.h"
#include "src/data/init.h"
#include "src/objects/gamemode.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/droidinfo.h"
#include "structure/structurestats.h"
#include "tests/framework/log_capture.h"
#include "tests/netplay/loopbackhost.h"

namespace
{
using Dispatcher = LocalGame;

DroidOrderInfo moveTo(int32_t x, int32_t y)
{
	DroidOrderInfo order;
	order.type = DORDER_MOVE;
	order.pos = {x, y};
	return order;
}

std::vector<uint8_t> moveMessage(uint8_t player, uint32_t unitId, bool add, uint32_t entries = 1)
{
	return encode(GAME_DROIDINFO,
	              [&](MessageWriter &w)
	              {
		              NETuint8_t(w, player);
		              NETuint32_t(w, entries);
		              NETuint8_t(w, 0); // an order
		              NETint32_t(w, DORDER_MOVE);
		              NETuint8_t(w, 0); // at a location
		              NETint32_t(w, 1024);
		              NETint32_t(w, 2048);
		              NETbool(w, add);
		              NETuint32_t(w, 1); // units
		              NETuint32_t(w, unitId);
	              });
}
} // namespace

TEST_F(Dispatcher, LocalGameTicksOnItsOwnGameTimeMessages)
{
	// One tick per frame; a frame may wait while the agreed latency shrinks, and catches up after.
	const uint32_t ticks = runFrames(100);
	EXPECT_GE(ticks, 99u);
	EXPECT_LE(ticks, 100u);
	// Only the messages of the ticks still inside the latency wait in the queue.
	EXPECT_LE(NETreceiveQueue(NETgameQueue(0))->numMessagesForProcessing(), 3u);
}

TEST_F(Dispatcher, WrongChecksumFromAPeerIsADesync)
{
	runFrames(5);
	NetPlay.players[1].allocated = true;
	const uint32_t checkTime = gameTime - GAME_TICKS_PER_UPDATE; // a tick still in the ring
	LogCapture log;
	deliver(1, GAME_GAME_TIME,
	        encode(GAME_GAME_TIME,
	               [&](MessageWriter &w)
	               {
		               NETuint32_t(w, 2);
		               NETuint32_t(w, checkTime);
		               const uint16_t wrongCrc = 0x1234;
		               NETuint16_t(w, wrongCrc);
		               const uint16_t wanted = 200;
		               NETuint16_t(w, wanted);
	               }));
	gameTimeSetPlayerTime(1, 0); // slot 1 holds the lock-step until its message is read
	recvMessage();
	EXPECT_TRUE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_DESYNC, 1));
	EXPECT_TRUE(log.contains("Found CRC error when receiving GAME_GAME_TIME for player: 1"));
	runFrames(3);
	EXPECT_TRUE(log.contains("Synch error, CRCs were"));
}

TEST_F(Dispatcher, QueuedOrderComesBackAndIsAppliedInALaterTick)
{
	runFrames(2);
	DROID *unit = makeDroid(0);
	const DroidOrderInfo order = moveTo(1024, 2048);
	queueDroidOrderInfo(unit, &order, false);
	// Only the pending copy exists until the message has gone round.
	ASSERT_EQ(unit->asOrderList.size(), 1u);
	EXPECT_EQ(unit->listSize, 0);
	EXPECT_EQ(unit->listPendingBegin, 0u);

	runFrames(5);
	EXPECT_TRUE(unit->asOrderList.empty()); // the replacing order erased its own pending copy
	EXPECT_EQ(unit->listSize, 0);
}

TEST_F(Dispatcher, OrderQueuedWithAddJoinsTheQueueOfABusyUnit)
{
	runFrames(2);
	DROID *unit = makeDroid(0);
	unit->order.type = DORDER_ATTACK; // busy: the added order must wait in the queue
	unit->order.psObj = makeDroid(1);
	const DroidOrderInfo order = moveTo(512, 640);
	queueDroidOrderInfo(unit, &order, true);
	runFrames(5);
	ASSERT_EQ(unit->asOrderList.size(), 1u);
	EXPECT_EQ(unit->listSize, 1);
	EXPECT_EQ(unit->asOrderList[0].type, DORDER_MOVE);
	EXPECT_EQ(unit->asOrderList[0].pos, Vector2i(512, 640));
}

TEST_F(Dispatcher, OrdersOfOtherPlayersUnitsAreNotQueuedByAClient)
{
	NetPlay.players[1].allocated = true; // another human runs slot 1
	DROID *theirs = makeDroid(1);
	const DroidOrderInfo order = moveTo(128, 128);
	queueDroidOrderInfo(theirs, &order, false);
	EXPECT_TRUE(theirs->asOrderList.empty());
	flushQueuedDroidInfo();
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(0)));
}

// A save loaded over a running game: an order filed in the game's last frame, not sent yet, goes with that game,
// and no unit of the loaded one (whose ids start over from the save's) receives it.
TEST_F(Dispatcher, AnOrderFiledBeforeASaveIsLoadedOverTheGameIsNotSentInIt)
{
	runFrames(2);
	DROID *unit = makeDroid(0);
	const DroidOrderInfo order = moveTo(1024, 2048);
	queueDroidOrderInfo(unit, &order, false);
	ASSERT_FALSE(queuedDroidInfoFrames().empty());
	EXPECT_TRUE(saveGameReset());
	EXPECT_TRUE(queuedDroidInfoFrames().empty());
	flushQueuedDroidInfo();
	for (const NetMessage &message : NETreceiveQueue(NETgameQueue(0))->messagesForProcessing())
	{
		EXPECT_NE(message.type(), GAME_DROIDINFO);
	}
}

TEST_F(Dispatcher, RefusedDroidInfoChangesNothing)
{
	NetPlay.players[1].allocated = true;
	DROID *mine = makeDroid(0);
	DROID *theirs = makeDroid(1);
	struct Case
	{
		const char *what;
		uint32_t sender;
		std::vector<uint8_t> payload;
		const char *logged;
	};
	std::vector<uint8_t> cut = moveMessage(0, mine->id, true);
	cut.resize(cut.size() - 2);
	const Case cases[] = {
	    {"sender may not act for the player", 1, moveMessage(0, mine->id, true), "for wrong player (0)"},
	    {"cut message", 0, cut, "cut or malformed"},
	    {"unit of another player", 0, moveMessage(0, theirs->id, true), "does not exist"},
	    {"unit that does not exist", 0, moveMessage(0, 999999, true), "does not exist"},
	    {"entry count beyond the message", 0, moveMessage(0, mine->id, true, 4000000000u), "cut or malformed"},
	    {"player out of range", 0, moveMessage(200, mine->id, true), "for wrong player (200)"},
	};
	// Neighbouring cases log different lines: the log folds a repeated line.
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		LogCapture log;
		debugPartEnabled[LOG_WARNING] = debugPartEnabled[LOG_SYNC] = true;
		deliver(c.sender, GAME_DROIDINFO, c.payload);
		recvDroidInfo(NETgameQueue(c.sender));
		NETpopCurrentMessage(NETgameQueue(c.sender));
		EXPECT_TRUE(log.contains(c.logged)) << (log.lines.empty() ? std::string("(nothing)") : log.lines.back().text);
		EXPECT_TRUE(mine->asOrderList.empty());
		EXPECT_TRUE(theirs->asOrderList.empty());
	}
}

// No sender files a build order for a unit that cannot build; one that comes all the same (a replay played back at
// other ticks, a peer's bad message) is refused with its line, not taken for a fault of the game.
TEST_F(Dispatcher, ABuildOrderForAUnitThatCannotBuildIsRefused)
{
	asStructureStats.resize(1);
	asStructureStats[0].ref = STAT_STRUCTURE;
	DROID *tank = makeDroid(0);
	const std::vector<uint8_t> build = encode(GAME_DROIDINFO,
	                                          [&](MessageWriter &w)
	                                          {
		                                          NETuint8_t(w, 0);
		                                          NETuint32_t(w, 1);
		                                          NETuint8_t(w, 0); // an order
		                                          NETint32_t(w, DORDER_BUILD);
		                                          NETuint8_t(w, 0); // at a location
		                                          NETint32_t(w, 1024);
		                                          NETint32_t(w, 2048);
		                                          NETuint32_t(w, STAT_STRUCTURE);
		                                          NETuint16_t(w, 0);
		                                          NETbool(w, false);
		                                          NETuint32_t(w, 1); // units
		                                          NETuint32_t(w, tank->id);
	                                          });
	LogCapture log;
	debugPartEnabled[LOG_WARNING] = true;
	deliver(0, GAME_DROIDINFO, build);
	EXPECT_TRUE(recvDroidInfo(NETgameQueue(0)));
	NETpopCurrentMessage(NETgameQueue(0));
	EXPECT_TRUE(log.contains("cannot build; its build order is refused"));
	EXPECT_FALSE(log.contains("Assert in"));
	EXPECT_EQ(tank->order.type, DORDER_NONE);
	EXPECT_TRUE(tank->asOrderList.empty());
	asStructureStats.clear();
}

TEST_F(Dispatcher, ResponsibleMachineAndDebugModeMayActForAPlayer)
{
	NetPlay.players[1].allocated = true; // a human in slot 1; slots 2 and 3 are computer players run by the host
	struct Case
	{
		uint32_t sender, player;
		bool may;
	};
	const Case cases[] = {
	    {1, 1, true}, {0, 1, false}, {0, 2, true}, {1, 2, false}, {0, 11, false}, {11, 11, false}, {22, 3, false},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(mayActForPlayer(c.sender, c.player), c.may) << c.sender << " for " << c.player;
	}
}

TEST_F(Dispatcher, MessagesOfAnotherTypeOnAGameQueueAreRefused)
{
	LogCapture log;
	debugPartEnabled[LOG_WARNING] = true;
	deliver(0, NET_TEXTMSG, {0, 0, 0});
	gameTimeSetPlayerTime(0, 0);
	recvMessage();
	EXPECT_TRUE(log.contains("Refused"));
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(0)));
}

// A spectator in a game everybody has entered sends its game time every tick, though nobody runs it any more: it is
// let go as it comes, so that a long game never fills the spectator's queue (at its bound the host would drop it),
// while a player's messages wait for their tick.
TEST_F(Dispatcher, ASpectatorsGameTimeIsLetGoOnceEverybodyIsInTheGame)
{
	ingame.timeEveryoneIsInGame = std::chrono::steady_clock::now();
	for (const uint32_t slot : {1u, 13u})
		NetPlay.players[slot].allocated = true;
	NetPlay.players[13].isSpectator = true;
	const auto gameTimeMessage = [](uint32_t checkTime)
	{
		return encode(GAME_GAME_TIME,
		              [&](MessageWriter &w)
		              {
			              NETuint32_t(w, 2);
			              NETuint32_t(w, checkTime);
			              NETuint16_t(w, 0);
			              NETuint16_t(w, 200);
		              });
	};
	for (uint32_t tick = 0; tick < 50; ++tick)
	{
		deliver(13, GAME_GAME_TIME, gameTimeMessage(gameTime + tick * GAME_TICKS_PER_UPDATE));
		deliver(1, GAME_GAME_TIME, gameTimeMessage(gameTime + tick * GAME_TICKS_PER_UPDATE));
	}
	gameTimeSetPlayerTime(1, gameTime + 100 * GAME_TICKS_PER_UPDATE); // the player's messages are for later ticks
	recvMessage();
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(13))) << "the spectator's game time piles up";
	EXPECT_EQ(NETreceiveQueue(NETgameQueue(1))->numMessagesForProcessing(), 50u);
}

// A player who leaves during a game is announced once on the console, whichever way the news arrives (its own
// goodbye, then the host's drop of its connection); a departure from the lobby is not announced here.
TEST_F(Dispatcher, APlayerWhoLeavesDuringTheGameIsAnnouncedOnce)
{
	std::vector<std::string> lines;
	auto listener = std::make_shared<std::function<void(const ConsoleMessage &)>>(
	    [&lines](const ConsoleMessage &m) { lines.emplace_back(m.text); });
	addConsoleMessageListener(listener);
	for (const int mode : {GS_TITLE_SCREEN, GS_NORMAL})
	{
		SCOPED_TRACE(mode);
		lines.clear();
		ingame.playerLeftGameTime.fill(std::nullopt);
		SetGameMode(mode);
		NetPlay.players[1].allocated = true;
		NetPlay.players[1].ai = AI_OPEN;
		setPlayerName(1, "Rival");
		MultiPlayerLeave(1);
		MultiPlayerLeave(1);
		EXPECT_FALSE(NetPlay.players[1].allocated);
		const std::vector<std::string> expected =
		    mode == GS_NORMAL ? std::vector<std::string>{"Rival has left the game"} : std::vector<std::string>{};
		EXPECT_EQ(lines, expected);
		EXPECT_EQ(ingame.playerLeftGameTime[1].has_value(), mode == GS_NORMAL);
	}
	SetGameMode(GS_TITLE_SCREEN);
	removeConsoleMessageListener(listener);
}

// A client told by its host that the host is quitting stops waiting for it; the news is an ordinary end of the game,
// so nothing is logged as an error (an error line would alarm an operator and fail every test that reads the log).
// Only the host's own queue can tell it.
TEST_F(Dispatcher, AClientLearnsThatItsHostHasQuitWithoutAnErrorLine)
{
	ASSERT_TRUE(startLoopbackNetwork());
	NetPlay.bComms = true;
	NetPlay.isHost = false;
	NetPlay.hostPlayer = 1;
	NetPlay.isHostAlive = true;
	const auto hostDropped = [](uint32_t sender)
	{
		const uint8_t frame[] = {NET_HOST_DROPPED, 0, 0};
		NETqueueInsertRaw(NETnetQueue(sender), frame, sizeof(frame));
		recvNetMessages();
	};
	LogCapture log;
	const bool netPartWasOn = debugPartEnabled[LOG_NET];
	debugPartEnabled[LOG_NET] = true;
	hostDropped(2);
	EXPECT_TRUE(NetPlay.isHostAlive) << "another player cannot end the game";
	hostDropped(1);
	EXPECT_FALSE(NetPlay.isHostAlive);
	EXPECT_TRUE(log.contains("The host has quit!"));
	for (const CapturedLine &line : log.lines)
		EXPECT_NE(line.part, LOG_ERROR) << line.text;
	debugPartEnabled[LOG_NET] = netPartWasOn;
	stopLoopbackNetwork();
}
