// Each player's power: 32.32 fixed-point amounts, per-tick income from derricks, and a first-come,
// first-served queue of structure requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct STRUCTURE;

constexpr int64_t FP_ONE = int64_t(1) << 32;

struct PowerRequest
{
	int64_t amount = 0;
	uint32_t id = 0;
};

struct PlayerPower
{
	int64_t currentPower = 0;
	std::vector<PowerRequest> powerQueue;
	int32_t powerModifier = 100;
	int64_t maxStorage = 1000000 * FP_ONE;
	int64_t extractedPower = 0;
	int64_t wastedPower = 0;
	int64_t powerLastUpdate = 0;
};

// Cleared when a game starts loading and set once its power state is complete again.
extern bool powerCalculated;

void powerInitPlayers();
void powerResetPlayers();
void powerCalc(bool on);
// Whether power is accounted (requests charged); cleared by the infinite-power cheat.
bool powerCalcIsOn();
void setPowerModifier(int player, int32_t modifier);
void setPowerStorageMaximum(int player, uint32_t max);
void usePower(int player, uint32_t quantity);
void addPower(int player, int32_t quantity);
void setPower(unsigned player, int32_t power);
int32_t getPower(unsigned player);
// The part of a power point a player has gathered beyond getPower (in 1/2^32), which a save keeps so that a loaded
// game reaches each next point at the same tick as the game that never stopped.
uint32_t getPowerFraction(unsigned player);
void setPowerFraction(unsigned player, uint32_t fraction);
int32_t getExtractedPower(unsigned player);
int32_t getWastedPower(unsigned player);
int32_t getQueuedPower(int player);
int32_t getPowerMinusQueued(unsigned player);
std::string powerIncomeText(unsigned player);
void updatePlayerPower(unsigned player, int ticks = 1);
bool requestPrecisePowerFor(STRUCTURE *psStruct, int64_t amount);
bool requestWholePowerFor(STRUCTURE *psStruct, uint32_t amount);
int32_t checkPrecisePowerRequest(const STRUCTURE *psStruct);
void delPowerRequest(const STRUCTURE *psStruct);
const PlayerPower &playerPowerRecord(unsigned player);
// Puts back a player's waiting power requests in their order, as a save kept them: which structure is served first
// decides the game's next ticks.
void setPowerQueue(unsigned player, std::vector<PowerRequest> queue);
