// The team strategy table and its message: whole plans sent secured to each human teammate, and the checks a
// received plan must pass before it is merged value by value.
#include "src/multiplay/teamstrategy.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsecured.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/objects/baseobject.h"

#include <algorithm>
#include <vector>

namespace
{
// Keeps one plan per player slot in a file-local array that changes from two directions: clicks on
// the local player's cells and messages from teammates. cyclePlanValue steps a cell and, when
// asked, calls sendStrategyPlanUpdate, which turns the stored plan into bytes once and writes them
// to each qualifying teammate. recvStrategyPlanUpdate reads the fields in that same order and
// touches the sender's slot only after its checks pass. Both ends compare strategyTeam values to
// decide who shares plans.
constexpr uint32_t MAX_PLAN_BYTES = 10000;
std::array<PlayerStrategyPlan, MAX_PLAYERS> playerStrategyPlans;

// An index past the end is clamped to the last cell, not refused: index 40 with unitType false
// lands on weapon cell 16.
StrategyPlan &cellOf(PlayerStrategyPlan &plan, StrategyCell cell)
{
	return cell.unitType ? plan.unitTypePlans[std::min<size_t>(cell.index, STRATEGY_UNIT_TYPE_CELLS - 1)]
	                     : plan.weaponPlans[std::min<size_t>(cell.index, STRATEGY_WEAPON_CELLS - 1)];
}

// Forward runs None, Planned, Focus, Never and back to None; backward is the exact reverse, so one
// step each way restores the value.
StrategyPlan step(StrategyPlan value, bool forward)
{
	switch (value)
	{
	case StrategyPlan::None:
		return forward ? StrategyPlan::Planned : StrategyPlan::Never;
	case StrategyPlan::Planned:
		return forward ? StrategyPlan::Focus : StrategyPlan::None;
	case StrategyPlan::Focus:
		return forward ? StrategyPlan::Never : StrategyPlan::Planned;
	case StrategyPlan::Never:
		return forward ? StrategyPlan::None : StrategyPlan::Focus;
	}
	return StrategyPlan::None; // a stored invalid value
}

// Cells without a received byte keep their value, and surplus bytes are ignored. The bytes {2, 9}
// set cell 0 to Focus and leave cell 1 as it was, because 9 is above Never (3).
template <size_t N>
void merge(std::array<StrategyPlan, N> &plans, const std::vector<uint8_t> &bytes)
{
	for (size_t k = 0; k < std::min(bytes.size(), N); ++k)
	{
		if (bytes[k] <= uint8_t(StrategyPlan::Never))
		{
			plans[k] = StrategyPlan(bytes[k]);
		}
	}
}

template <size_t N>
std::vector<uint8_t> bytesOf(const std::array<StrategyPlan, N> &plans)
{
	std::vector<uint8_t> bytes;
	for (StrategyPlan p : plans)
	{
		bytes.push_back(uint8_t(p));
	}
	return bytes;
}
} // namespace

const PlayerStrategyPlan &playerStrategyPlan(uint32_t player)
{
	static const PlayerStrategyPlan none;
	return player < playerStrategyPlans.size() ? playerStrategyPlans[player] : none;
}

uint32_t strategyTeam(uint32_t player)
{
	if ((game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED) && player < NetPlay.players.size())
	{
		return uint32_t(NetPlay.players[player].team);
	}
	// In the other alliance modes each slot yields its own number, so two different slots never
	// compare as teammates.
	return player;
}

void resetTeamStrategyPlans()
{
	playerStrategyPlans.fill(PlayerStrategyPlan());
}

bool cyclePlanValue(uint32_t player, StrategyCell cell, bool forward, bool sendNow)
{
	if (player != selectedPlayer || player >= playerStrategyPlans.size())
	{
		return false;
	}
	PlayerStrategyPlan &plan = playerStrategyPlans[player];
	StrategyPlan &value = cellOf(plan, cell);
	value = step(value, forward);
	plan.hasPlan = true;
	// Without sendNow the change stays local; a later send carries it anyway, since whole plans
	// are sent.
	if (sendNow)
	{
		sendStrategyPlanUpdate(selectedPlayer);
	}
	return true;
}

void sendStrategyPlanUpdate(uint32_t forPlayer)
{
	ASSERT_OR_RETURN(, forPlayer < playerStrategyPlans.size(), "Unexpected player: %u", forPlayer);
	ASSERT_OR_RETURN(, myResponsibility(forPlayer), "We are not responsible for player: %u", forPlayer);
	const std::vector<uint8_t> weapons = bytesOf(playerStrategyPlans[forPlayer].weaponPlans);
	const std::vector<uint8_t> unitTypes = bytesOf(playerStrategyPlans[forPlayer].unitTypePlans);
	const uint32_t team = strategyTeam(forPlayer);
	const uint32_t last = std::min<uint32_t>(game.maxPlayers, MAX_PLAYERS);
	for (uint32_t i = 0; i < last; ++i)
	{
		if (i == forPlayer || strategyTeam(i) != team || !isHumanPlayer(i))
		{
			continue;
		}
		std::optional<MessageWriter> writer = NETbeginEncodeSecured(NETnetQueue(i, NET_ALL_PLAYERS), NET_TEAM_STRATEGY);
		if (!writer)
		{
			continue; // no session keys with this teammate
		}
		uint32_t sender = forPlayer;
		NETuint32_t(*writer, sender);
		NETbytes(*writer, weapons, MAX_PLAN_BYTES);
		NETbytes(*writer, unitTypes, MAX_PLAN_BYTES);
		NETend(*writer);
	}
}

bool recvStrategyPlanUpdate(NETQUEUE queue)
{
	std::optional<MessageReader> reader = NETbeginDecodeSecured(queue, NET_TEAM_STRATEGY);
	if (!reader)
	{
		return false;
	}
	uint32_t sender = 0;
	std::vector<uint8_t> weapons, unitTypes;
	NETuint32_t(*reader, sender);
	NETbytes(*reader, weapons, MAX_PLAN_BYTES);
	NETbytes(*reader, unitTypes, MAX_PLAN_BYTES);
	NETendDecode(*reader);
	// The range test must come first, because sender indexes NetPlay.players here and the plan
	// table below.
	if (sender >= MAX_PLAYERS || whosResponsible(sender) != queue.index || !NetPlay.players[sender].allocated ||
	    strategyTeam(selectedPlayer) != strategyTeam(sender))
	{
		return false;
	}
	PlayerStrategyPlan &plan = playerStrategyPlans[sender];
	merge(plan.weaponPlans, weapons);
	merge(plan.unitTypePlans, unitTypes);
	plan.hasPlan = true;
	return true;
}
