// Game time, graphics time and real time; the lock-step over per-slot game times, the latency that
// all peers agree on, and the game-time message.
#include "lib/gamelib/gtime.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/netstatus.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sdl/vxwindow.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

// Advances the simulation in fixed steps of GAME_TICKS_PER_UPDATE while graphicsTime follows the
// clock smoothly and never passes gameTime. Each frame begins with gameTimeUpdateBegin;
// gameTimeUpdate then returns nonzero for each tick to run and 0 once graphics time has been
// settled. A tick starts only when every slot that matters has announced a game time that reaches
// gameTime. Those announcements are sent by broadcastPlayerGameTime and stored by
// recvPlayerGameTime, together with checksums and the latency each peer wants, from which
// updateLatency derives the common delay.
uint32_t gameTime = 2;
uint32_t deltaGameTime = 0;
uint32_t graphicsTime = 2;
uint32_t deltaGraphicsTime = 0;
float graphicsTimeFraction = 0.f;
uint32_t realTime = 0;
uint32_t deltaRealTime = 0;
float realTimeFraction = 0.f;

namespace
{
constexpr uint32_t kInitialGameTime = 2;
constexpr uint8_t kConnectionStatusDesync = 2;
constexpr uint8_t kConnectionStatusWaiting = 3;

uint64_t (*clockSource)() = nullptr;
GameTimeRules rules;
uint32_t updateRealTime = 0;
GameTimeFraction gameTimeModifier;
// Counts nested stops; time runs only at 0.
int32_t stopCounter = 0;
uint32_t forcedTicks = 0;

// Starts level with gameTime, so no slot blocks the first tick before any message has arrived.
std::array<uint32_t, GAMETIME_SLOTS> playerGameTimes = []
{
	std::array<uint32_t, GAMETIME_SLOTS> times;
	times.fill(kInitialGameTime);
	return times;
}();
std::array<uint32_t, GAMETIME_SLOTS> checkTimes{};
std::array<uint16_t, GAMETIME_SLOTS> checkCrcs{};
std::array<uint16_t, GAMETIME_SLOTS> playerWantedLatencies{};

// The smoothed value follows the peers' wishes gradually, the discrete one is its rounded form
// used for sending, and wantedLatency is this process's own wish for the next message.
uint16_t smoothedLatency = 200;
uint16_t discreteLatency = 200;
uint16_t wantedLatency = 200;
std::array<bool, GAMETIME_SLOTS> leavingSlots{};
// Clock readings for the current tick: when graphics first needed it, and when every slot's time
// had arrived. 0 means not yet set.
uint32_t tickWantedTime = 0;
uint32_t tickReadyTime = 0;
bool waiting = false;
uint32_t waitStart = 0;
bool syncError = false;

uint32_t now32()
{
	// Cutting to 32 bits makes a millisecond clock wrap after about 49.7 days.
	return static_cast<uint32_t>(clockSource ? clockSource() : vxGetTicks());
}

bool slotAllocated(unsigned slot)
{
	return slot < NetPlay.players.size() && NetPlay.players[slot].allocated;
}

bool slotSpectator(unsigned slot)
{
	return slot < NetPlay.players.size() && NetPlay.players[slot].isSpectator;
}

// Without this rule the answer is false, and slotHoldsTheLockStep then lets every slot hold the
// lock-step, spectators included.
bool everyoneInGame()
{
	return rules.everyoneInGame && rules.everyoneInGame();
}

int32_t maxPlayers()
{
	return rules.maxPlayers ? rules.maxPlayers() : INT32_MAX;
}

bool sendsGameTimeFor(unsigned slot)
{
	return rules.sendsGameTimeFor && rules.sendsGameTimeFor(slot);
}

bool gameEnded()
{
	return rules.gameEnded && rules.gameEnded();
}

// The first relevant slot whose game time holds back the current tick, or -1.
int firstBlockingSlot(unsigned from, unsigned to)
{
	for (unsigned i = from; i < to; ++i)
	{
		if (playerGameTimeMatters(i) && playerGameTimes[i] < gameTime)
			return static_cast<int>(i);
	}
	return -1;
}

// Runs once per tick, from the wishes that arrived in the messages, and clears both marks for the
// next tick.
void updateLatency()
{
	uint16_t maxWanted = 0;
	for (unsigned i = 0; i < GAMETIME_LOCKSTEP_SLOTS; ++i)
	{
		if (slotAllocated(i) && NetPlay.players[i].position < maxPlayers() &&
		    (!slotSpectator(i) || i == NetPlay.hostPlayer))
			maxWanted = std::max(maxWanted, playerWantedLatencies[i]);
	}
	// Rises by up to 60 per tick but falls by at most 5, so one quick tick does not undo the delay
	// that a slow peer needs.
	int diff = std::clamp(static_cast<int>(maxWanted) - static_cast<int>(smoothedLatency), -5, 60);
	smoothedLatency = static_cast<uint16_t>(smoothedLatency + diff);
	// Rounds to the nearest 100, within 100 to 1000. From 200 with a wish of 400, the smoothed
	// value becomes 260 and the discrete one 300. When falling from 200, the discrete value stays
	// at 200 until the smoothed one drops below 150.
	uint32_t rounded = std::min<uint32_t>((smoothedLatency + 50u) / 100u * 100u, 1000u);
	uint16_t newDiscrete = static_cast<uint16_t>(rounded >= 101 ? rounded : 100);
	if (newDiscrete != discreteLatency)
		debug(LOG_SYNC, "Adjusting latency %d -> %d", discreteLatency, newDiscrete);
	discreteLatency = newDiscrete;
	// Asks for the delay that would have made the times arrive 10 ms early. At latency 200, times
	// complete 30 ms after the tick was needed give 240; complete 80 ms before it, they give 130.
	int64_t wanted = static_cast<int64_t>(discreteLatency) + static_cast<int64_t>(tickReadyTime) -
	                 static_cast<int64_t>(tickWantedTime) + 10;
	wantedLatency = static_cast<uint16_t>(std::clamp<int64_t>(wanted, 0, 65535));
	tickWantedTime = 0;
	tickReadyTime = 0;
}

std::string joinTimes(const uint32_t *values, unsigned count, const char *format)
{
	std::string out;
	char buf[32];
	for (unsigned i = 0; i < count; ++i)
	{
		snprintf(buf, sizeof(buf), format, values[i]);
		if (i)
			out += ", ";
		out += buf;
	}
	return out;
}
} // namespace

void gameTimeSetClock(uint64_t (*clockMs)())
{
	clockSource = clockMs;
}

void gameTimeSetRules(const GameTimeRules &newRules)
{
	rules = newRules;
}

// Clears the state of a game but keeps the clock source and the rules.
void resetGameTimeState()
{
	gameTime = graphicsTime = kInitialGameTime;
	playerGameTimes.fill(kInitialGameTime);
	leavingSlots.fill(false);
	deltaGameTime = deltaGraphicsTime = deltaRealTime = 0;
	graphicsTimeFraction = realTimeFraction = 0.f;
	stopCounter = 0;
	forcedTicks = 0;
	checkTimes.fill(0);
	checkCrcs.fill(0);
	playerWantedLatencies.fill(0);
	// The times of the tick in wait go with the game that waited: read against a new game's clock they would
	// give its first tick a latency the earlier game's frames made.
	tickWantedTime = tickReadyTime = 0;
	syncError = false;
	realTime = updateRealTime = now32();
	gameTimeModifier = GameTimeFraction();
	smoothedLatency = discreteLatency = wantedLatency = 200;
	resetSyncDebug();
}

// Overwrites every slot's game time, so values for single slots or a saved lock-step must be set
// after this call. Stops, latencies and leaving marks stay as they are.
void setGameTime(uint32_t newGameTime)
{
	gameTime = graphicsTime = newGameTime;
	playerGameTimes.fill(newGameTime);
	deltaGameTime = deltaGraphicsTime = 0;
	graphicsTimeFraction = 0.f;
	updateRealTime = realTime = now32();
	deltaRealTime = 0;
	gameTimeModifier = GameTimeFraction();
}

void gameTimeUpdateBegin()
{
	deltaGameTime = 0;
	deltaGraphicsTime = 0;
	forcedTicks = 0;
}

uint32_t gameTimeForcedTicksThisFrame()
{
	return forcedTicks;
}

// Returns 1 for a tick that was due, 2 for one run early because of forceTryTick, and 0 when no
// tick is to run. After a nonzero result the caller runs the tick and calls again: graphicsTime
// and updateRealTime have not moved, so the same elapsed time is measured against the new
// gameTime.
int gameTimeUpdate(bool mayAdvance, bool forceTryTick)
{
	const uint32_t now = now32();
	if (now < updateRealTime)
	{
		debug(LOG_WARNING, "Time travel is occurring! Clock went back in time a bit from %d to %d!\n",
		      static_cast<int>(updateRealTime), static_cast<int>(now));
		// Moves the mark back to the present, since a start later than `now` would give a negative
		// step.
		updateRealTime = now;
	}
	if (isGameTimeStopped())
		return 0;

	const int64_t num = gameTimeModifier.numerator, den = gameTimeModifier.denominator;
	// Scales both readings before subtracting, so fractions are not lost between frames. At speed
	// 3/2, two steps of 1 ms from 0 give 1 and then 2, together 3; scaling each step by itself
	// would give 1 twice.
	int64_t newDelta = num * static_cast<int64_t>(now) / den - num * static_cast<int64_t>(updateRealTime) / den;
	ASSERT(newDelta >= 0, "Something very wrong.");
	newDelta = std::max<int64_t>(newDelta, 0);
	int64_t newGraphicsTime = static_cast<int64_t>(graphicsTime) + newDelta;
	// Without permission for a tick, graphics stops at gameTime. The time beyond it is dropped,
	// because updateRealTime still moves to `now` below.
	if (newGraphicsTime > gameTime && !mayAdvance)
	{
		newGraphicsTime = gameTime;
		newDelta = static_cast<int64_t>(gameTime) - graphicsTime;
	}
	// Set only once per tick, so a long wait is measured from its beginning.
	if (tickWantedTime == 0 && newGraphicsTime >= gameTime)
		tickWantedTime = now;

	const bool due = newGraphicsTime > gameTime;
	int result = 0;
	if (due || forceTryTick)
	{
		if (firstBlockingSlot(0, GAMETIME_LOCKSTEP_SLOTS) < 0)
		{
			deltaGameTime = GAME_TICKS_PER_UPDATE;
			gameTime += GAME_TICKS_PER_UPDATE;
			waiting = false;
			if (!due)
				++forcedTicks;
			result = due ? 1 : 2;
			updateLatency();
			if (syncError && debugPartEnabled[LOG_ERROR])
			{
				std::string times = joinTimes(checkTimes.data(), GAMETIME_SLOTS, "%7u");
				// The checksums are widened because joinTimes reads 32-bit values.
				std::array<uint32_t, GAMETIME_SLOTS> crcs{};
				std::copy(checkCrcs.begin(), checkCrcs.end(), crcs.begin());
				std::string crcText = joinTimes(crcs.data(), GAMETIME_SLOTS, " 0x%04X");
				debug(LOG_ERROR, "Synch error, gameTimes were: {%s}", times.c_str());
				debug(LOG_ERROR, "Synch error, CRCs were:      {%s}", crcText.c_str());
			}
			// Cleared on every tick, whether or not the error was logged, so one mismatch is
			// reported once.
			syncError = false;
		}
		else
		{
			if (!waiting)
			{
				waiting = true;
				waitStart = realTime;
			}
			const bool spectator = slotSpectator(selectedPlayer);
			// A spectator who is not the host reports a wait only after 101 ms; players and the
			// host report it at once. An early try that fails is not reported.
			if (due && (!spectator || NetPlay.isHost || realTime - waitStart >= 101))
			{
				if (debugPartEnabled[LOG_SYNC])
				{
					std::string times = joinTimes(playerGameTimes.data(), GAMETIME_LOCKSTEP_SLOTS, "%u");
					debug(LOG_SYNC, "Waiting for other players. gameTime = %u, player times are {%s}", gameTime,
					      times.c_str());
				}
				int blocker = firstBlockingSlot(0, GAMETIME_LOCKSTEP_SLOTS);
				if (blocker >= 0)
					NETrecordPlayerConnectionEvent(kConnectionStatusWaiting, static_cast<uint32_t>(blocker));
			}
			// Holds graphics at gameTime while waiting, so the wait is not made up afterwards by a
			// burst of ticks.
			newGraphicsTime = gameTime;
			newDelta = static_cast<int64_t>(gameTime) - graphicsTime;
		}
	}
	if (result == 0)
	{
		if (forcedTicks > 0)
		{
			// Forced ticks moved gameTime ahead of the clock, so graphics jumps the whole gap.
			deltaGraphicsTime = gameTime - graphicsTime;
			graphicsTime = gameTime;
		}
		else
		{
			graphicsTime = static_cast<uint32_t>(newGraphicsTime);
			deltaGraphicsTime = static_cast<uint32_t>(newDelta);
		}
		updateRealTime = now;
	}
	graphicsTimeFraction = static_cast<float>(deltaGraphicsTime) / 1000.f;
	ASSERT(graphicsTime <= gameTime, "Trying to see the future.");
	return result;
}

void gameTimeUpdateEnd()
{
	deltaGameTime = 0;
}

float realTimeUpdate()
{
	const uint32_t now = now32();
	// The unsigned difference stays right when the 32-bit clock wraps, and the cap keeps a long
	// stall from appearing as one huge step.
	deltaRealTime = std::min<uint32_t>(now - realTime, MAX_REALTIME_DELTA);
	realTime = now;
	realTimeFraction = static_cast<float>(deltaRealTime) / 1000.f;
	return realTimeFraction;
}

void stopGameTime()
{
	++stopCounter;
	graphicsTimeFraction = 0.f;
}

void resumeGameTime()
{
	// While stopped, gameTimeUpdate returns before it moves this mark; without the reset the whole
	// pause would be applied as elapsed time.
	updateRealTime = now32();
	// Two stops need two resumes, and a surplus resume leaves the counter at 0.
	stopCounter = std::max(stopCounter - 1, 0);
}

bool isGameTimeStopped()
{
	return stopCounter > 0;
}

void resetGameTimeModifier()
{
	updateRealTime = now32();
	gameTimeModifier = GameTimeFraction();
}

void setGameTimeModifier(GameTimeFraction newModifier)
{
	if (newModifier.denominator == 0)
	{
		debug(LOG_ERROR, "Game speed %d/0 refused: the denominator must not be 0", newModifier.numerator);
		return;
	}
	// Time not yet consumed is dropped, so the new speed applies from now on and not to the past.
	updateRealTime = now32();
	gameTimeModifier = newModifier;
}

GameTimeFraction getGameTimeModifier()
{
	return gameTimeModifier;
}

// A sawtooth from 0 to just below `range`: at graphicsTime 2750 with period 1000 and range 8 the
// result is 8 * 750 / 1000 = 6. The product is formed in 64 bits so that it cannot overflow, and a
// period of 0 counts as 1.
uint32_t graphicsTimeModScaled(uint32_t period, uint32_t range)
{
	period = period == 0 ? 1 : period;
	return static_cast<uint32_t>(static_cast<uint64_t>(range) * (graphicsTime % period) / period);
}

uint32_t realTimeModScaled(uint32_t period, uint32_t range)
{
	period = period == 0 ? 1 : period;
	return static_cast<uint32_t>(static_cast<uint64_t>(range) * (realTime % period) / period);
}

// For example, 3725042 ms splits into 1 h, 2 min, 5 s and 42 ms.
void splitTimeMs(uint32_t ms, uint32_t &hours, uint32_t &minutes, uint32_t &seconds, uint32_t &millis)
{
	hours = ms / 3600000;
	minutes = ms / 60000 % 60;
	seconds = ms / 1000 % 60;
	millis = ms % 1000;
}

bool slotHoldsTheLockStep(unsigned slot)
{
	if (!everyoneInGame())
		return true;
	// Once everyone is in the game, spectators no longer hold it back, except the host's slot.
	return !slotSpectator(slot) || slot == NetPlay.hostPlayer;
}

bool playerGameTimeMatters(unsigned slot)
{
	if (!slotAllocated(slot))
		return false;
	// A leaving slot still counts while its queue has messages, so what it sent before leaving is
	// played out first.
	if (slot < GAMETIME_SLOTS && leavingSlots[slot] && !NETqueueHasMessage(NETgameQueue(slot)))
		return false;
	return slotHoldsTheLockStep(slot);
}

bool gameTimeWaitsOnSlot(unsigned slot)
{
	if (!waiting || isGameTimeStopped() || slot >= GAMETIME_LOCKSTEP_SLOTS || !playerGameTimeMatters(slot) ||
	    playerGameTimes[slot] >= gameTime)
		return false;
	// After its tick at checkTime the slot runs the next one once every other relevant game time has reached
	// checkTime; what it has of the others came through here, so it knows no more than this process does.
	for (unsigned other = 0; other < GAMETIME_LOCKSTEP_SLOTS; ++other)
	{
		if (other != slot && playerGameTimeMatters(other) && playerGameTimes[other] < checkTimes[slot])
			return false;
	}
	return true;
}

bool checkPlayerGameTime(unsigned slot)
{
	unsigned from = slot, to = slot + 1;
	if (slot == NET_ALL_PLAYERS)
	{
		from = 0;
		to = GAMETIME_LOCKSTEP_SLOTS;
	}
	// A slot outside the table has no time to wait for.
	if (from >= GAMETIME_SLOTS)
		return true;
	return firstBlockingSlot(from, std::min(to, GAMETIME_SLOTS)) < 0;
}

void gameTimeSlotLeaving(unsigned slot)
{
	if (slot < GAMETIME_SLOTS)
		leavingSlots[slot] = true;
}

bool gameTimeSlotIsLeaving(unsigned slot)
{
	return slot < GAMETIME_SLOTS && leavingSlots[slot];
}

// Hands out each leave once: true clears the mark, so the caller must carry out the removal then.
bool gameTimeTakeGoneSlot(unsigned slot)
{
	if (slot >= GAMETIME_SLOTS || !leavingSlots[slot])
		return false;
	// A slot that no longer holds the lock-step has no tick the peers agree on: it goes at once. One that holds it
	// goes at the first tick that no peer could have run without hearing of the leave: its last game time lets
	// every peer run the tick after it (the game moves on from a time every slot has reached), so a peer that hears
	// late has run that tick with the slot still seated.
	if (slotHoldsTheLockStep(slot) && (NETqueueHasMessage(NETgameQueue(slot)) ||
	                                   playerGameTimes[slot] + GAME_TICKS_PER_UPDATE >= gameTime))
		return false;
	leavingSlots[slot] = false;
	return true;
}

void broadcastPlayerGameTime()
{
	// Sent in units of 100, so a latency of 300 goes out as 3. The receiver multiplies by
	// GAME_TICKS_PER_UPDATE, which allows its ticks to run up to three steps past checkTime.
	const uint32_t latency = discreteLatency / 100u;
	const uint32_t checkTime = gameTime;
	// Taken once before the loop, so all messages of this tick carry the same checksum.
	const uint16_t checkCrc = nextDebugSync();
	const uint16_t wanted = wantedLatency;
	for (unsigned slot = 0; slot < GAMETIME_LOCKSTEP_SLOTS; ++slot)
	{
		if (!sendsGameTimeFor(slot))
			continue;
		MessageWriter w = NETbeginEncodePlain(NETgameQueue(slot), GAME_GAME_TIME);
		// The four fields must be written in the order in which recvPlayerGameTime reads them.
		NETuint32_t(w, latency);
		NETuint32_t(w, checkTime);
		NETuint16_t(w, checkCrc);
		NETuint16_t(w, wanted);
		NETend(w);
	}
	debugVerboseLogSyncIfNeeded();
}

void recvPlayerGameTime(NETQUEUE queue)
{
	const uint8_t q = queue.index;
	ASSERT_OR_RETURN(, q < GAMETIME_SLOTS, "Unexpected queue.index: %hhu", q);
	uint32_t latency = 0, checkTime = 0;
	uint16_t checkCrc = 0, wanted = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_GAME_TIME);
	NETuint32_t(r, latency);
	NETuint32_t(r, checkTime);
	NETuint16_t(r, checkCrc);
	NETuint16_t(r, wanted);
	// An incomplete message changes nothing; the tables below are written only after the whole
	// message has been read.
	if (!NETendDecode(r))
		return;
	playerWantedLatencies[q] = wanted;
	playerGameTimes[q] = checkTime + latency * GAME_TICKS_PER_UPDATE;
	checkTimes[q] = checkTime;
	checkCrcs[q] = checkCrc;
	// Times and wishes are stored for any slot, but checksums are compared only for allocated
	// players and the host, and not after the game has ended.
	if (slotAllocated(q) && !gameEnded() && (!slotSpectator(q) || q == NetPlay.hostPlayer))
	{
		syncLogLine("recvPlayerGameTime", "GAME_GAME_TIME p%d;lat%u,ct%u,crc%04X,wlat%u", q, latency, checkTime,
		            checkCrc, wanted);
		if (!checkDebugSync(checkTime, checkCrc))
		{
			if (debugPartEnabled[LOG_ERROR])
				debug(LOG_ERROR,
				      "Found CRC error when receiving GAME_GAME_TIME for player: %hhu (checkTime: %u, checkCrc: %hu)",
				      q, checkTime, checkCrc);
			syncError = true;
			NETrecordPlayerConnectionEvent(kConnectionStatusDesync, q);
		}
	}
	// Must follow the store into playerGameTimes above, since this message may be the one that
	// completes the tick.
	if (tickReadyTime == 0 && checkPlayerGameTime(NET_ALL_PLAYERS))
		tickReadyTime = now32();
}

uint16_t gameTimeSmoothedLatency()
{
	return smoothedLatency;
}

uint16_t gameTimeDiscreteLatency()
{
	return discreteLatency;
}

uint16_t gameTimeWantedLatency()
{
	return wantedLatency;
}

uint32_t gameTimePlayerTime(unsigned slot)
{
	return slot < GAMETIME_SLOTS ? playerGameTimes[slot] : 0;
}

GameTimeLockStep gameTimeLockStep()
{
	GameTimeLockStep state;
	state.playerTimes = playerGameTimes;
	state.checkTimes = checkTimes;
	state.checkCrcs = checkCrcs;
	state.wantedLatencies = playerWantedLatencies;
	state.smoothedLatency = smoothedLatency;
	state.discreteLatency = discreteLatency;
	state.wantedLatency = wantedLatency;
	state.wantedMarkSet = tickWantedTime != 0;
	state.readyMarkSet = tickReadyTime != 0;
	// Kept as a signed distance, because a raw reading means nothing against another clock: wanted
	// at 5000 and ready at 4970 gives -30.
	state.readyAfterWanted =
	    state.wantedMarkSet && state.readyMarkSet ? static_cast<int32_t>(tickReadyTime - tickWantedTime) : 0;
	return state;
}

// Restores what gameTimeLockStep captured. gameTime is not part of it, and setGameTime overwrites
// the slot times, so call that first.
void gameTimeSetLockStep(const GameTimeLockStep &state)
{
	playerGameTimes = state.playerTimes;
	checkTimes = state.checkTimes;
	checkCrcs = state.checkCrcs;
	playerWantedLatencies = state.wantedLatencies;
	smoothedLatency = state.smoothedLatency;
	discreteLatency = state.discreteLatency;
	wantedLatency = state.wantedLatency;
	// The marks are set anew from now; 0 means unset, so a mark that would land on it is taken a millisecond later.
	const uint32_t now = now32();
	const auto mark = [](uint32_t at) { return at == 0 ? 1u : at; };
	tickWantedTime = state.wantedMarkSet ? mark(now) : 0;
	// Rebuilds the saved distance around `now`: with -30 and a clock at 9000 the marks become 9000
	// and 8970, so the next updateLatency computes the same wish.
	tickReadyTime =
	    state.readyMarkSet ? mark(now + static_cast<uint32_t>(state.wantedMarkSet ? state.readyAfterWanted : 0)) : 0;
}

void gameTimeSetPlayerTime(unsigned slot, uint32_t time)
{
	if (slot < GAMETIME_SLOTS)
		playerGameTimes[slot] = time;
}

void gameTimeSetPlayerWantedLatency(unsigned slot, uint16_t latency)
{
	if (slot < GAMETIME_SLOTS)
		playerWantedLatencies[slot] = latency;
}

uint16_t nextDebugSync()
{
	return nextDebugSyncAt(gameTime);
}
