// Team strategy plans: per player and per weapon subclass or unit kind, whether it is planned, focused or never
// used; the local player's own plan is stepped by clicks and sent to the human teammates.
#pragma once

#include "lib/netplay/netqueue.h"

#include <array>
#include <cstdint>

enum class StrategyPlan : uint8_t
{
	None = 0,
	Planned = 1,
	Focus = 2,
	Never = 3,
};

enum VxStrategyPlanningUnitTypes : uint8_t
{
	Tanks = 0,
	VTOL = 1,
	Cyborgs = 2,
};

constexpr size_t STRATEGY_WEAPON_CELLS = 17;
constexpr size_t STRATEGY_UNIT_TYPE_CELLS = 3;

struct PlayerStrategyPlan
{
	std::array<StrategyPlan, STRATEGY_WEAPON_CELLS> weaponPlans{};
	std::array<StrategyPlan, STRATEGY_UNIT_TYPE_CELLS> unitTypePlans{};
	bool hasPlan = false;
};

// One cell of the table: a weapon subclass or a unit kind.
struct StrategyCell
{
	bool unitType = false;
	uint32_t index = 0;
};

const PlayerStrategyPlan &playerStrategyPlan(uint32_t player);
// The team a slot plans with: its team under locked teams, otherwise a team of its own.
uint32_t strategyTeam(uint32_t player);
void resetTeamStrategyPlans();
// Steps the local player's cell; `sendNow` while the view's live exchange is on. False for anybody else's cell.
bool cyclePlanValue(uint32_t player, StrategyCell cell, bool forward, bool sendNow);
void sendStrategyPlanUpdate(uint32_t forPlayer);
bool recvStrategyPlanUpdate(NETQUEUE queue);
