// Structure limits: the state of the limiter data, the limit set and its application at game start.
#include "src/multiplay/limits.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/resource.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/objmem.h"
#include "src/stats/researchcontrol.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structurestats.h"
#include "src/control/launchstate.h"
#include "src/control/viewhooks.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

// Keeps the structure limits from lobby to game start, with player 0's limits as the working copy.
// resetLimits and randomizeLimit change that copy, createLimitSet collects it into
// ingame.structureLimits and, on the host, sends it, and applyLimitSet later writes the set to all
// players and empties it. ingame.flags runs alongside: its low bits mirror kinds whose limit is 0,
// while the force bit is a separate choice that recomputing the others must preserve.
uint32_t requesterPlayerFilter = 4;

namespace
{
bool limiterLoaded = false;

constexpr uint32_t kNoLightFactories = 0x01;
constexpr uint32_t kNoCyborgFactories = 0x02;
constexpr uint32_t kNoVtolFactories = 0x04;
constexpr uint32_t kNoSatUplink = 0x08;
constexpr uint32_t kNoLasSat = 0x10;
constexpr uint32_t kForceLimits = 0x20;
// Marks a kind without a limit; such kinds get no entry in the limit set.
constexpr uint32_t kNoLimit = UINT32_MAX;

// Removes the player's buildings of the kind's type, first in the list first, until the kind's count is within its
// limit or none of that type is left. Each building is removed once, whether or not it leaves the list at once.
void removeAboveLimit(const STRUCTURE_STATS &kind, unsigned player, uint32_t limit)
{
	// A removed building may still be in the list with the count unchanged; without this record it
	// would be picked again and the loop would not end.
	std::unordered_set<const STRUCTURE *> removed;
	while (uint32_t(kind.curCount[player]) > limit)
	{
		STRUCTURE *victim = nullptr;
		// The search starts from the head each time, since removeStruct may change the list.
		for (STRUCTURE *psStruct : apsStructLists[player])
		{
			if (psStruct->pStructureType && psStruct->pStructureType->type == kind.type && !removed.count(psStruct))
			{
				victim = psStruct;
				break;
			}
		}
		if (!victim)
		{
			return;
		}
		removed.insert(victim);
		removeStruct(victim, true);
	}
}
} // namespace

bool limiterDataLoaded()
{
	return limiterLoaded;
}

void setLimiterDataLoaded(bool loaded)
{
	limiterLoaded = loaded;
}

void resetLimits()
{
	for (STRUCTURE_STATS &kind : asStructureStats)
	{
		kind.upgrade[0].limit = kind.base.limit;
	}
}

void updateLimitFlags()
{
	if (ingame.side != InGameSide::HOST_OR_SINGLEPLAYER)
	{
		return;
	}
	const struct
	{
		const char *id;
		uint32_t bit;
	} switchable[] = {
	    {"A0LightFactory", kNoLightFactories}, {"A0CyborgFactory", kNoCyborgFactories},
	    {"A0VTolFactory1", kNoVtolFactories},  {"A0Sat-linkCentre", kNoSatUplink},
	    {"A0LasSatCommand", kNoLasSat},
	};
	// Rebuilt from the force bit alone, so that a kind allowed again loses its bit. With flags
	// 0x25, a light factory limit of 0 and VTOL factories allowed again, the result is 0x21.
	uint32_t flags = ingame.flags & kForceLimits;
	for (const auto &row : switchable)
	{
		const int32_t index = structStatsIndexByName(row.id);
		// A kind that the loaded stats do not contain leaves its bit clear.
		if (index >= 0 && asStructureStats[size_t(index)].upgrade[0].limit == 0)
		{
			flags |= row.bit;
		}
	}
	ingame.flags = flags;
}

void createLimitSet()
{
	debug(LOG_NET, "LimitSet created");
	ingame.structureLimits.clear();
	// A challenge leaves the set empty, so applyLimitSet then changes nothing and returns false.
	if (challengeActive())
	{
		return;
	}
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		const uint32_t limit = asStructureStats[i].upgrade[0].limit;
		if (limit != kNoLimit)
		{
			ingame.structureLimits.push_back(StructureLimitEntry{uint32_t(i), limit});
		}
	}
	if (NetPlay.isHost)
	{
		// Has to come first: the listing call below reads these flags.
		updateLimitFlags();
		sendOptions();
		// A listed game shows which factory kinds it has switched off.
		NETsetLobbyListingLimitFlags(
		    uint8_t(ingame.flags & (kNoLightFactories | kNoCyborgFactories | kNoVtolFactories)));
	}
}

bool applyLimitSet()
{
	if (ingame.structureLimits.empty())
	{
		return false;
	}
	// A local working copy: the bits found below steer this call and are not written back to
	// ingame.flags.
	uint32_t flags = ingame.flags & kForceLimits;
	for (const StructureLimitEntry &entry : ingame.structureLimits)
	{
		// The set may come from a host with other stats; an id beyond this machine's kinds is
		// skipped.
		if (entry.id >= asStructureStats.size())
		{
			continue;
		}
		STRUCTURE_STATS &kind = asStructureStats[entry.id];
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			kind.upgrade[player].limit = entry.limit;
			// Buildings that already stand are removed only when limits are forced; otherwise just
			// the limit value changes.
			if ((ingame.flags & kForceLimits) && uint32_t(kind.curCount[player]) > entry.limit)
			{
				removeAboveLimit(kind, player, entry.limit);
			}
		}
		if (entry.limit == 0)
		{
			switch (kind.type)
			{
			case REF_VTOL_FACTORY: flags |= kNoVtolFactories; break;
			case REF_CYBORG_FACTORY: flags |= kNoCyborgFactories; break;
			case REF_LASSAT: flags |= kNoLasSat; break;
			case REF_SAT_UPLINK: flags |= kNoSatUplink; break;
			default: break;
			}
		}
	}
	// Runs after the loop above, so these zeros replace whatever limit the set gave such a
	// defence.
	if ((flags & kForceLimits) && (flags & kNoVtolFactories))
	{
		// Without VTOLs, defences that can only shoot at aircraft have nothing to do.
		for (STRUCTURE_STATS &kind : asStructureStats)
		{
			if (kind.numWeaps > 0 && kind.psWeapStat[0] && kind.psWeapStat[0]->targetLayers == 2)
			{
				for (auto &upgrade : kind.upgrade)
				{
					upgrade.limit = 0;
				}
			}
		}
	}
	if (flags & kForceLimits)
	{
		// The mask drops 0x08, so a missing uplink alone disables no research. With limits forced
		// and VTOL factories and uplink at 0, flags is 0x2C and only 0x04 is passed on.
		disableResearchByFlags(uint8_t(flags & 0x57));
	}
	// Applies whether or not limits are forced; the uplink's bit counts only together with this
	// one.
	if (flags & kNoLasSat)
	{
		disableResearchByFlags(uint8_t(kNoLasSat));
		if (flags & kNoSatUplink)
		{
			disableResearchByFlags(uint8_t(kNoSatUplink));
		}
	}
	// Copied before the clear, since the applied set would otherwise be lost.
	ingame.lastAppliedStructureLimits = ingame.structureLimits;
	ingame.structureLimits.clear();
	return true;
}

bool loadLimiterData()
{
	// The flag alone is not enough: if the structure kinds have been emptied since, the data is
	// loaded again.
	if (limiterLoaded && !asStructureStats.empty())
		return true;
	if (!resLoad("vrf/limiter_data.vrf", 503))
		return false;
	limiterLoaded = true;
	return true;
}

void randomizeLimit()
{
	if (ingame.side != InGameSide::HOST_OR_SINGLEPLAYER)
		return;
	// The players' vote matters once a room is hosted; before hosting starts the host alone decides.
	if (NetPlay.bComms && NetPlay.isHost && ingame.localJoiningInProgress && !canChangeMapOrRandomize())
		return;

	// Positions: humans first, in slot order, then the other slots of the player count last looked at in the map
	// chooser, each then swapped with a random one. Never beyond the map's own start positions: a filter above the
	// map's player count would give players positions the map does not have.
	resetPlayerPositionsAndTeams();
	const uint32_t scavengerPosition = scavengerSlotIndex();
	// A filter of 4 on a two-player map gives 2. A filter of 0 gives 0: no computer slot is
	// placed, and the loop below ends before its modulo by count.
	const uint32_t count = std::min<uint32_t>({requesterPlayerFilter, uint32_t(game.maxPlayers), uint32_t(MAX_PLAYERS)});
	uint32_t next = assignHumanPlayerPositions();
	for (uint32_t slot = 0; slot < count; ++slot)
	{
		if (isHumanPlayer(slot))
			continue;
		if (game.mapHasScavengers && uint32_t(NetPlay.players[slot].position) == scavengerPosition)
			continue;
		// The scavengers' position is passed over, so no slot placed here receives it.
		if (game.mapHasScavengers && next == scavengerPosition)
			++next;
		NetPlay.players[slot].position = int32_t(next++);
		NETBroadcastSinglePlayerInfo(slot);
	}
	for (uint32_t slot = 0; count > 0 && slot < count; ++slot)
		SendPositionRequest(uint8_t(slot), uint8_t(NetPlay.players[uint32_t(rand()) % count].position));

	if (!loadLimiterData())
		debug(LOG_INFO, "Unable to load limiter_data.");
	// Clears every earlier change first, so only the five kinds drawn below can differ from their
	// defaults.
	resetLimits();
	for (const char *name : {"A0LightFactory", "A0CyborgFactory", "A0VTolFactory1", "A0Sat-linkCentre", "A0LasSatCommand"})
	{
		const int32_t stat = structStatsIndexByName(name);
		if (stat < 0)
		{
			ASSERT(stat >= 0, "Invalid struct stat name: %s", name);
			continue;
		}
		STRUCTURE_STATS &kind = asStructureStats[size_t(stat)];
		kind.upgrade[0].limit = (rand() % 2) != 0 ? 0 : kind.base.limit;
	}
	// Drawn before createLimitSet, which on the host sends the options.
	if ((rand() & 1) != 0)
		ingame.flags &= ~kForceLimits;
	else
		ingame.flags |= kForceLimits;
	createLimitSet();
	// Needed when createLimitSet did not get as far as the flags: before hosting has started, or
	// in a challenge.
	updateLimitFlags();

	const LockedOptions &locked = currentLockedOptions();
	if (!locked.scavengers && game.mapHasScavengers)
		game.scavengers = uint8_t(rand() % 3);
	if (!locked.alliances)
		game.alliance = uint8_t(rand() % 4);
	if (!locked.power)
		game.power = uint8_t(rand() % 3);
	if (!locked.bases)
		game.base = uint8_t(rand() % 3);
	// Gives 1 to 4; unlike the options above, it is drawn without looking at a lock.
	game.techLevel = decltype(game.techLevel)(rand() % 4 + 1);

	// A player's ready was given for the settings before the draw, so it does not carry over.
	if (NetPlay.isHost)
		clearAllReadyStatus(true, false);
	if (auto lobby = view::currentLobby(); lobby && view::lobbyIsCurrentScreen(*lobby))
		view::updateGameOptions(*lobby);
	NETsetLobbyListingOptions(game.alliance, uint8_t(game.techLevel), game.power, game.base);
}

void printStructureLimitsInfo(const std::vector<StructureLimitEntry> &limits,
                              const std::function<void(const std::string &)> &output)
{
	const auto line = [&output](const char *format, auto... values)
	{
		// Longer lines are cut to 511 characters.
		char text[512];
		snprintf(text, sizeof(text), format, values...);
		output(text);
	};
	// A set from a host with other mods names kinds this machine does not have.
	for (const StructureLimitEntry &entry : limits)
	{
		if (entry.id >= asStructureStats.size())
		{
			line(_("Host initialized %u limits, unable to show them due to mods"), unsigned(limits.size()));
			return;
		}
	}
	std::vector<const StructureLimitEntry *> changed;
	for (const StructureLimitEntry &entry : limits)
		if (entry.limit != asStructureStats[entry.id].base.limit)
			changed.push_back(&entry);
	if (changed.empty())
	{
		output(_("Limits set to default."));
		return;
	}
	line(_("Changed structure limits [%u]:"), unsigned(changed.size()));
	for (const StructureLimitEntry *entry : changed)
	{
		const STRUCTURE_STATS &kind = asStructureStats[entry->id];
		const std::string name = kind.name.empty() ? kind.id : kind.name;
		// Without this case the default would be printed as 4294967295.
		if (kind.base.limit == kNoLimit)
			line(_("[%d] Limit [%s]: %u (default: no limit)"), int(entry->id), name.c_str(), entry->limit);
		else
			line(_("[%d] Limit [%s]: %u (default: %u)"), int(entry->id), name.c_str(), entry->limit, kind.base.limit);
	}
}
