// A small local world for the game-message tests: slot 0 is the local human, game queues are local, the clock is
// driven by the test.
#pragma once

#include "../objects/objects_fixture.h"

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/netstatus.h"
#include "lib/netplay/syncdebug.h"
#include "src/main/loop.h"
#include "src/main/mainloop.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/multiplay.h"

#include <vector>

inline uint64_t gameQueueTestNow = 50000;
inline uint64_t gameQueueTestClock()
{
	return gameQueueTestNow;
}

class LocalGame : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		gameQueueTestNow = 50000;
		gameTimeSetClock(gameQueueTestClock);
		installGameTimeRules(); // as start-up does
		NET_InitPlayers();
		// The game queues as a game's start makes them: what an earlier game filed and never sent, or left on its
		// queues, goes with that game, unsent.
		dropQueuedDroidInfo();
		for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
		{
			NETcreateQueue(NETgameQueue(slot));
			NETsetQueueLocalOnly(NETgameQueue(slot));
		}
		NetPlay.players[0].allocated = true;
		NetPlay.hostPlayer = 0;
		selectedPlayer = realSelectedPlayer = 0;
		bMultiPlayer = true;
		bMultiMessages = true;
		game = MULTIPLAYERGAME();
		game.maxPlayers = 4;
		ingame = MULTIPLAYERINGAME();
		resetAlliances();
		resetGameTimeState();
		setAllSubPauses(false);
		setGamePaused(false);
		loopMissionState = 0;
	}
	void TearDown() override
	{
		gameTimeSetClock(nullptr);
		gameTimeSetRules(GameTimeRules());
		NET_InitPlayers();
		NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_NORMAL, NET_ALL_PLAYERS); // a desync seen here ends here
		// The game's state of who is in it goes with the game, as its shutdown lets it go: a game loop run here marks
		// everyone in the game, and a lobby's commands after it were refused as a running game's.
		ingame = MULTIPLAYERINGAME();
		bMultiPlayer = false;
		bMultiMessages = false;
		ObjectWorld::TearDown();
	}

	// Runs the waiting game messages now: every slot with a waiting message holds the lock-step back, the others
	// have sent their game time, so the messages run in slot order.
	static void runQueued()
	{
		for (unsigned slot = 0; slot < GAMETIME_SLOTS; ++slot)
		{
			gameTimeSetPlayerTime(slot, NETqueueHasMessage(NETgameQueue(slot)) ? 0 : UINT32_MAX / 2);
		}
		recvMessage();
	}

	// Runs frames of 100 ms; returns the ticks that ran.
	uint32_t runFrames(int frames)
	{
		const uint32_t before = gameTime;
		for (int i = 0; i < frames; ++i)
		{
			gameQueueTestNow += 100;
			gameLoop();
		}
		return (gameTime - before) / GAME_TICKS_PER_UPDATE;
	}
};

// Puts a ready-made message at the end of a slot's game queue, as if it had arrived from that slot.
inline void deliver(uint32_t slot, uint8_t type, const std::vector<uint8_t> &payload)
{
	std::vector<uint8_t> frame = {type, static_cast<uint8_t>(payload.size() >> 8),
	                              static_cast<uint8_t>(payload.size() & 0xFF)};
	frame.insert(frame.end(), payload.begin(), payload.end());
	NETqueueInsertRaw(NETgameQueue(slot), frame.data(), frame.size());
}

// Encodes a message with the real coders on a scratch queue and returns its payload.
template <typename F> std::vector<uint8_t> encode(uint8_t type, F &&fields)
{
	const NETQUEUE scratch = NETgameQueue(MAX_CONNECTED_PLAYERS);
	MessageWriter w = NETbeginEncodePlain(scratch, type);
	fields(w);
	NETend(w);
	NetQueue *q = NETreceiveQueue(scratch);
	const NetMessage &m = q->getMessage();
	std::vector<uint8_t> payload(m.payload(), m.payload() + m.payloadSize());
	q->popMessage();
	return payload;
}
