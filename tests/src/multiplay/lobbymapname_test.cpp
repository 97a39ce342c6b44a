// The map a hosted game is listed with on the lobby server.
#include "src/multiplay/hosting.h"
#include "src/multiplay/multiplay.h"

#include <gtest/gtest.h>

TEST(LobbyMapName, TheListingNamesTheMapWithoutItsTechLevelThenTheGamesLevelAndPlayers)
{
	const MULTIPLAYERGAME saved = game;
	const struct
	{
		const char *map;
		uint32_t techLevel;
		uint8_t players;
		const char *listed;
	} cases[] = {
	    {"Ridge-T1", 2, 4, "Ridge (T2 4P)"}, // the game's level is listed, not the one the name carries
	    {"Ridge", 1, 2, "Ridge (T1 2P)"},
	    {"Sk-Rush-T3", 3, 10, "Sk-Rush (T3 10P)"}, // only the trailing suffix goes
	    {"Ridge-T12", 1, 2, "Ridge-T12 (T1 2P)"},  // a suffix has one digit
	    {"Ridge-Tx", 1, 2, "Ridge-Tx (T1 2P)"},
	    {"Fjäll-T2", 2, 8, "Fjäll (T2 8P)"},
	    {"", 4, 2, " (T4 2P)"},
	};
	for (const auto &c : cases)
	{
		game.techLevel = c.techLevel;
		game.maxPlayers = c.players;
		EXPECT_EQ(formatLobbyMapName(VxString::fromUtf8(c.map)).toUtf8(), c.listed) << c.map;
	}
	game = saved;
}
