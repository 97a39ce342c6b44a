// The game state table: one line per computer-player slot with power, kills, structures and units.
#include "src/mission/gamestatetable.h"

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/objects/objmem.h"
#include "src/services/activity.h"
#include "src/stats/power.h"
#include "src/structure/structuredef.h"

#include <cstdio>
#include <optional>
#include <string>

namespace
{
// Prints the table to standard output and remembers when, so that later calls can be held back by
// the interval. It reads the live player, structure and unit lists and changes none of them. In
// campaign mode just the heading and separators appear.
std::optional<uint32_t> lastTableTime;

bool builtAndAlive(const STRUCTURE *structure)
{
	return structure->status == STATUS_BUILT && !structure->died;
}

bool isFactory(STRUCTURE_TYPE type, bool withVtol)
{
	return type == REF_FACTORY || type == REF_CYBORG_FACTORY || (withVtol && type == REF_VTOL_FACTORY);
}
} // namespace

void printGameStateTable(unsigned intervalSeconds, bool flush)
{
	// Interval 0 prints on every call, and so does the first call with any interval. With 10
	// seconds and a table at 5000 ms, the next comes from 15000 ms on.
	if (intervalSeconds != 0 && lastTableTime && realTime - *lastTableTime < intervalSeconds * 1000u)
		return;
	const std::string separator(86, '-');
	printf("Game State [gameTime: %u]\n%s\n", gameTime, separator.c_str());
	if (ActivityManager::instance().getCurrentGameMode() != ActivityManager::GameMode::CAMPAIGN)
	{
		printf(" # | Player Name | Extrct Pwr | Units Killed | Structs (F/R) | Units Alive |  Power  |\n");
		printf("-- | ----------- | ---------- | ------------ | ------------- | ----------- | ------- |\n");
		const unsigned players = std::min<unsigned>(game.maxPlayers, MAX_PLAYERS);
		for (unsigned i = 0; i < players && i < NetPlay.players.size(); ++i)
		{
			// Slots with a negative ai value get no line.
			if (NetPlay.players[i].ai < 0)
				continue;
			unsigned factories = 0, labs = 0, baseFactories = 0;
			for (const STRUCTURE *structure : apsStructLists[i])
			{
				if (!builtAndAlive(structure) || !structure->pStructureType)
					continue;
				const STRUCTURE_TYPE type = structure->pStructureType->type;
				// VTOL factories count in the F column but not in baseFactories, which decides the
				// closing mark.
				factories += isFactory(type, true) ? 1 : 0;
				baseFactories += isFactory(type, false) ? 1 : 0;
				labs += type == REF_RESEARCH ? 1 : 0;
			}
			// The leading number is the whole list, unfinished structures included; the bracketed
			// ones cover finished, living structures.
			const std::string structs = std::to_string(apsStructLists[i].size()) + " (" +
			                            std::to_string(factories) + "/" + std::to_string(labs) + ")";
			const size_t units = apsDroidLists[i].size();
			// The "x" marks a player without units and without a working ground or cyborg factory,
			// even if a VTOL factory stands.
			printf("%2u | %11.11s | %10lli | %12i | %13.13s | %11i | %7i | %s\n", i, getPlayerName(i),
			       static_cast<long long>(getExtractedPower(i)), multiStatsOf(i).recentKills, structs.c_str(),
			       static_cast<int>(units), getPower(i), units == 0 && baseFactories == 0 ? "x" : "");
		}
	}
	printf("%s\n", separator.c_str());
	if (flush)
		fflush(stdout);
	lastTableTime = realTime;
}
