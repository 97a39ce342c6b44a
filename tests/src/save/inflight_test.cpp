// Game messages on their way at a save: kept with the lock-step's state and put back in their queue at the load;
// a record that does not read as such messages is refused whole, with its error line, and the load goes on.
#include "src/save/inflight.h"

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace
{
using nlohmann::json;

// Looks for the error line by its fixed beginning, whatever reason follows, and only in the error
// part of the log.
bool refusedLine(const LogCapture &log)
{
	for (const CapturedLine &line : log.lines)
	{
		if (line.part == LOG_ERROR && line.text.find("main.json: \"messagesInFlight\" refused") != std::string::npos)
		{
			return true;
		}
	}
	return false;
}

// Copies the raw bytes of the messages waiting in a slot's queue, in queue order. Being copies,
// they can still be compared after the queue has been replaced.
std::vector<std::vector<uint8_t>> framesIn(uint32_t slot)
{
	std::vector<std::vector<uint8_t>> frames;
	for (const NetMessage &message : NETreceiveQueue(NETgameQueue(slot))->messagesForProcessing())
	{
		frames.emplace_back(message.rawData().begin(), message.rawData().end());
	}
	return frames;
}

// Queues, seats and the lock-step are globals, so SetUp builds a known state in them and TearDown
// clears it for the next test.
class MessagesInFlight : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Slot 3 alone plays here, whatever slots an earlier game seated (a campaign seats slot 0).
		NET_InitPlayers();
		for (uint32_t slot : {0u, 3u})
		{
			NETcreateQueue(NETgameQueue(slot));
			NETsetQueueLocalOnly(NETgameQueue(slot));
		}
		// Two messages of slot 3 and one of slot 0, as the game sends them.
		for (uint32_t slot : {3u, 3u, 0u})
		{
			MessageWriter w = NETbeginEncodePlain(NETgameQueue(slot), GAME_STRUCTUREINFO);
			NETuint8_t(w, uint8_t(slot));
			// The slot is part of the content, 160000 for slot 0 and 160003 for slot 3, so a
			// message put back in the wrong queue shows.
			NETuint32_t(w, 160000u + slot);
			NETuint8_t(w, uint8_t(2));
			ASSERT_TRUE(NETend(w));
		}
		GameTimeLockStep state;
		state.playerTimes.fill(700);
		// Slot 3 gets a time of its own, 900 against 700 for the others, so that a time restored
		// to the wrong slot is noticed.
		state.playerTimes[3] = 900;
		state.checkTimes[3] = 500;
		state.checkCrcs[3] = 0xBEEF;
		state.wantedLatencies[3] = 310;
		state.smoothedLatency = 260;
		state.discreteLatency = 300;
		state.wantedLatency = 310;
		gameTimeSetLockStep(state);
	}
	void TearDown() override
	{
		// Null stands for a save without the record, so that no messages wait for a later restore.
		readMessagesInFlight(nullptr, "main.json");
		resetGameTimeState();
		NET_InitPlayers();
		for (uint32_t slot : {0u, 3u})
		{
			NETcreateQueue(NETgameQueue(slot));
		}
	}
};

// The load goes in two steps: reading checks the record and keeps it aside, and restoring later
// moves it into the queues and the lock-step and keeps it no longer.
TEST_F(MessagesInFlight, ComeBackInTheirQueuesWithTheLockStep)
{
	const auto slot0 = framesIn(0), slot3 = framesIn(3);
	ASSERT_EQ(slot3.size(), 2u);
	const json saved = messagesInFlightForSave();
	// The load makes fresh queues and sets the game time before the messages go back.
	for (uint32_t slot : {0u, 3u})
	{
		// Without fresh queues the original messages would still be there, and the comparison
		// below would not show what the restore did.
		NETcreateQueue(NETgameQueue(slot));
		NETsetQueueLocalOnly(NETgameQueue(slot));
	}
	resetGameTimeState();
	LogCapture log;
	readMessagesInFlight(&saved, "main.json");
	EXPECT_TRUE(messagesInFlightKept());
	restoreMessagesInFlight("main.json");
	EXPECT_FALSE(messagesInFlightKept()) << "put back once";
	EXPECT_EQ(framesIn(0), slot0);
	EXPECT_EQ(framesIn(3), slot3);
	const GameTimeLockStep state = gameTimeLockStep();
	EXPECT_EQ(state.playerTimes[3], 900u);
	EXPECT_EQ(state.playerTimes[0], 700u);
	EXPECT_EQ(state.checkCrcs[3], 0xBEEF);
	EXPECT_EQ(state.discreteLatency, 300);
	EXPECT_EQ(state.wantedLatency, 310);
	EXPECT_FALSE(refusedLine(log));
}

// Each case spoils one thing in an otherwise good record, and nothing of the record may be kept,
// not even the parts that still read well.
TEST_F(MessagesInFlight, ARecordThatIsNotMessagesIsRefusedWhole)
{
	const json good = messagesInFlightForSave();
	// Some cases sit just outside a type's range or form: 70000 is over the 65535 that 16 bits
	// hold, and five hexadecimal digits do not make whole bytes.
	const std::vector<std::pair<const char *, std::function<void(json &)>>> cases = {
	    {"not an object", [](json &j) { j = json::array(); }},
	    {"no lock-step", [](json &j) { j.erase("lockStep"); }},
	    {"player times short", [](json &j) { j["lockStep"]["playerTimes"].erase(0); }},
	    {"latency negative", [](json &j) { j["lockStep"]["latency"][1] = -100; }},
	    {"crc over 16 bits", [](json &j) { j["lockStep"]["checkCrcs"][0] = 70000; }},
	    {"queues not a list", [](json &j) { j["gameQueues"] = "all"; }},
	    {"slot past the viewer's", [](json &j) { j["gameQueues"][0]["slot"] = 24; }},
	    {"slot twice", [](json &j) { j["gameQueues"].push_back(j["gameQueues"][0]); }},
	    {"not hexadecimal", [](json &j) { j["gameQueues"][0]["messages"][0] = "zz0000"; }},
	    {"odd length", [](json &j) { j["gameQueues"][0]["messages"][0] = "6f000"; }},
	    {"cut short", [](json &j) { j["gameQueues"][0]["messages"][0] = "6f000401"; }},
	    {"longer than its frame", [](json &j) { j["gameQueues"][0]["messages"][0] = "6f00000000"; }},
	    {"a network message", [](json &j) { j["gameQueues"][0]["messages"][0] = "210000"; }},
	    {"a number", [](json &j) { j["gameQueues"][0]["messages"][0] = 7; }},
	    {"more than a queue holds",
	     [](json &j) { j["gameQueues"][0]["messages"] = json(std::vector<std::string>(20001, "6f0000")); }},
	    {"unit orders of another kind", [](json &j) { j["droidInfo"] = {j["gameQueues"][0]["messages"][0]}; }},
	};
	for (const auto &[name, spoil] : cases)
	{
		SCOPED_TRACE(name);
		// Each round spoils a fresh copy, so the faults do not pile up and a refusal belongs to
		// the case named.
		json saved = good;
		spoil(saved);
		LogCapture log;
		readMessagesInFlight(&saved, "main.json");
		EXPECT_FALSE(messagesInFlightKept());
		EXPECT_TRUE(refusedLine(log));
	}
	LogCapture log;
	// A missing record is not a bad one: nothing is kept, but no error line is written either.
	readMessagesInFlight(nullptr, "main.json");
	EXPECT_FALSE(messagesInFlightKept()) << "an older save has none";
	EXPECT_FALSE(refusedLine(log));
}

// Here the record itself is well formed, so reading accepts it. Only the restore can refuse it,
// because the answer depends on the running game: who is seated and what time it is.
TEST_F(MessagesInFlight, ALockStepThatWouldWaitForEverIsRefused)
{
	// Slot 3 plays and has reached 900; the next tick, at 1000, needs a game-time message it does not hold.
	NetPlay.players[3].allocated = true;
	const json saved = messagesInFlightForSave();
	// Set after the record is made, so the clock stands at 1000 while the record has slot 3 at
	// 900, with only structure messages waiting.
	setGameTime(1000);
	LogCapture log;
	readMessagesInFlight(&saved, "main.json");
	ASSERT_TRUE(messagesInFlightKept());
	restoreMessagesInFlight("main.json");
	NetPlay.players[3].allocated = false;
	EXPECT_TRUE(refusedLine(log));
	EXPECT_TRUE(log.contains("slot 3 would wait for ever"));
	// Neither the saved 900 nor a half-restored state: after the refusal the slot's time is that
	// of the game clock.
	EXPECT_EQ(gameTimeLockStep().playerTimes[3], 1000u) << "the game goes on as from an older save";
	// These are the two messages from SetUp, as this test does not renew the queues. Had the
	// record been put back as well, there would be four.
	EXPECT_EQ(framesIn(3).size(), 2u) << "nothing was put back in the queue";
}
} // namespace
