// Game time: ticks of 100 ms in lock-step with the other players, graphics time that follows real
// time scaled by the game speed, real time per frame, and the game-time message that carries both
// the lock-step limit and a checksum of the synchronised state.
#pragma once

#include <array>
#include <cstdint>

struct NETQUEUE;

constexpr uint32_t GAME_TICKS_PER_SEC = 10;
constexpr uint32_t GAME_TICKS_PER_UPDATE = 100;
constexpr uint32_t MAX_REALTIME_DELTA = 166;
// Slots the lock-step looks at (0 to 22) and the arrays' size.
constexpr unsigned GAMETIME_SLOTS = 24;
constexpr unsigned GAMETIME_LOCKSTEP_SLOTS = 23;

extern uint32_t gameTime;
extern uint32_t deltaGameTime;
extern uint32_t graphicsTime;
extern uint32_t deltaGraphicsTime;
extern float graphicsTimeFraction;
extern uint32_t realTime;
extern uint32_t deltaRealTime;
extern float realTimeFraction;

struct GameTimeFraction
{
	int16_t numerator = 1;
	int16_t denominator = 1;
};

void resetGameTimeState();
void setGameTime(uint32_t newGameTime);
void gameTimeUpdateBegin();
// 0 no tick, 1 a due tick was granted, 2 a forced tick was granted.
int gameTimeUpdate(bool mayAdvance, bool forceTryTick);
void gameTimeUpdateEnd();
float realTimeUpdate();
void stopGameTime();
void resumeGameTime();
bool isGameTimeStopped();
void resetGameTimeModifier();
void setGameTimeModifier(GameTimeFraction modifier);
GameTimeFraction getGameTimeModifier();
uint32_t graphicsTimeModScaled(uint32_t period, uint32_t range);
uint32_t realTimeModScaled(uint32_t period, uint32_t range);
void splitTimeMs(uint32_t ms, uint32_t &hours, uint32_t &minutes, uint32_t &seconds, uint32_t &millis);
bool checkPlayerGameTime(unsigned slot);
// Once everybody is in the game, spectators other than the host no longer hold the lock-step.
bool slotHoldsTheLockStep(unsigned slot);
bool playerGameTimeMatters(unsigned slot);
// Whether the tick that is due waits on the slot's own progress: the game waits for the slot's game time, and the
// slot has not reached what the others' game times let it reach. A slot whose last game-time message came from a
// tick the others hold back has sent all it could, and is held by the game rather than holding it.
bool gameTimeWaitsOnSlot(unsigned slot);
// A player who left (its connection is gone, or it said goodbye) plays on in the lock-step until every message it
// sent before it went has been read and its game time has passed: each peer has the same messages from it, so each
// lets it go at the same tick, however late it heard of the leave.
void gameTimeSlotLeaving(unsigned slot);
bool gameTimeSlotIsLeaving(unsigned slot);
// Whether a leaving slot's player is gone at this tick; it then stops leaving.
bool gameTimeTakeGoneSlot(unsigned slot);
void broadcastPlayerGameTime();
void recvPlayerGameTime(NETQUEUE queue);
uint32_t gameTimeForcedTicksThisFrame();

// Latency and lock-step state, for the interface and for checks.
uint16_t gameTimeSmoothedLatency();
uint16_t gameTimeDiscreteLatency();
uint16_t gameTimeWantedLatency();
uint32_t gameTimePlayerTime(unsigned slot);
void gameTimeSetPlayerTime(unsigned slot, uint32_t time);
void gameTimeSetPlayerWantedLatency(unsigned slot, uint16_t latency);
// What the lock-step knows of every slot and the latency it agreed on: a saved game keeps it with the game-time
// messages still waiting, so that a loaded game carries out each waiting message on the tick it was due.
struct GameTimeLockStep
{
	std::array<uint32_t, GAMETIME_SLOTS> playerTimes{};
	std::array<uint32_t, GAMETIME_SLOTS> checkTimes{};
	std::array<uint16_t, GAMETIME_SLOTS> checkCrcs{};
	std::array<uint16_t, GAMETIME_SLOTS> wantedLatencies{};
	uint16_t smoothedLatency = 200;
	uint16_t discreteLatency = 200;
	uint16_t wantedLatency = 200;
	// Which of the two wall-clock marks of the tick under way are set and, when both are, how many milliseconds the
	// ready mark lies after the wanted one. The next latency wish is measured between them and goes out in the next
	// game-time message, so a game loaded in a new process sends the wish the game that never stopped sent; no
	// reading of the clock itself is kept, so a state taken twice is the same.
	bool wantedMarkSet = false;
	bool readyMarkSet = false;
	int32_t readyAfterWanted = 0;
};
GameTimeLockStep gameTimeLockStep();
void gameTimeSetLockStep(const GameTimeLockStep &state);
// The clock gameTimeUpdate and friends read; null restores the window system's ticks.
void gameTimeSetClock(uint64_t (*clockMs)());

// What the lock-step reads of the multiplayer rules, which live in the game above this library; start-up
// installs them. Left unset: no game has everyone in it, every position sets the latency, no slot's game time
// is this process's to send and no game has ended.
struct GameTimeRules
{
	// Every player has entered the game; from then on spectators other than the host stop counting.
	bool (*everyoneInGame)() = nullptr;
	// Positions from this one on do not set the latency.
	int32_t (*maxPlayers)() = nullptr;
	// This process sends the slot's game time: it runs the slot and a connected human holds it.
	bool (*sendsGameTimeFor)(uint32_t slot) = nullptr;
	// The local player has won or lost; received checksums are no longer checked.
	bool (*gameEnded)() = nullptr;
};
void gameTimeSetRules(const GameTimeRules &rules);

// Finishes the sync log of the current tick, labelled with the game time; its checksum.
uint16_t nextDebugSync();
