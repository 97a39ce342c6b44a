// Structure limits: the state of the limiter data, the limit set and its application at game start.
#include "src/multiplay/limits.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netlisting.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/objmem.h"
#include "src/stats/researchcontrol.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structurestats.h"
#include "src/titleui/frontend.h"

#include <unordered_set>

namespace
{
bool limiterLoaded = false;

constexpr uint32_t kNoLightFactories = 0x01;
constexpr uint32_t kNoCyborgFactories = 0x02;
constexpr uint32_t kNoVtolFactories = 0x04;
constexpr uint32_t kNoSatUplink = 0x08;
constexpr uint32_t kNoLasSat = 0x10;
constexpr uint32_t kForceLimits = 0x20;
constexpr uint32_t kNoLimit = UINT32_MAX;

// Removes the player's buildings of the kind's type, first in the list first, until the kind's count is within its
// limit or none of that type is left. Each building is removed once, whether or not it leaves the list at once.
void removeAboveLimit(const STRUCTURE_STATS &kind, unsigned player, uint32_t limit)
{
	std::unordered_set<const STRUCTURE *> removed;
	while (uint32_t(kind.curCount[player]) > limit)
	{
		STRUCTURE *victim = nullptr;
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
	uint32_t flags = ingame.flags & kForceLimits;
	for (const auto &row : switchable)
	{
		const int32_t index = structStatsIndexByName(row.id);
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
	uint32_t flags = ingame.flags & kForceLimits;
	for (const StructureLimitEntry &entry : ingame.structureLimits)
	{
		if (entry.id >= asStructureStats.size())
		{
			continue;
		}
		STRUCTURE_STATS &kind = asStructureStats[entry.id];
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			kind.upgrade[player].limit = entry.limit;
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
		disableResearchByFlags(uint8_t(flags & 0x57));
	}
	if (flags & kNoLasSat)
	{
		disableResearchByFlags(uint8_t(kNoLasSat));
		if (flags & kNoSatUplink)
		{
			disableResearchByFlags(uint8_t(kNoSatUplink));
		}
	}
	ingame.lastAppliedStructureLimits = ingame.structureLimits;
	ingame.structureLimits.clear();
	return true;
}
