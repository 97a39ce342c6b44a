// The lobby player row's rank marks and the identity a right click copies.
#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/screens/lobbyscreen/playerrow.h"

#include <gtest/gtest.h>

TEST(LobbyPlayerRow, RankLevelsFollowKillsGamesWinsAndTheWinRatio)
{
	struct Case
	{
		uint32_t kills, played, wins, losses;
		int killsLevel, playedLevel, winsLevel, ratioLevel;
	};
	const Case cases[] = {
	    {0, 0, 0, 0, 0, 0, 0, 0},
	    {150, 50, 10, 0, 0, 0, 0, 3},   // every threshold is "more than"; 10 wins and no loss is a level 3 ratio
	    {151, 51, 11, 6, 3, 3, 3, 0},   // 11 wins over 6 losses is not more than twice as many
	    {301, 101, 41, 6, 2, 2, 2, 2},  // 41 > 4 x 6 but not > 8 x 6
	    {601, 201, 81, 11, 1, 1, 1, 2}, // 81 > 8 x 11 fails, 81 > 4 x 11 holds
	    {0, 30, 24, 2, 0, 0, 3, 1},
	    {0, 30, 5, 0, 0, 0, 0, 0},      // fewer than 6 wins never give a ratio mark
	};
	for (const Case &c : cases)
	{
		PLAYERSTATS stats;
		stats.totalKills = c.kills;
		stats.played = c.played;
		stats.wins = c.wins;
		stats.losses = c.losses;
		const PlayerRankLevels levels = playerRankLevels(stats);
		EXPECT_EQ(levels.kills, c.killsLevel) << c.kills;
		EXPECT_EQ(levels.played, c.playedLevel) << c.played;
		EXPECT_EQ(levels.wins, c.winsLevel) << c.wins;
		EXPECT_EQ(levels.ratio, c.ratioLevel) << c.wins << "/" << c.losses;
	}
}

TEST(LobbyPlayerRow, ABlindGameOrAPlayerWithoutIdentityCopiesNothing)
{
	NET_InitPlayers(true, true);
	// Slot 1 is seated by hand: no statistics (and identity) an earlier lobby's player left there stay.
	clearMultiStats();
	NetPlay.players[1].allocated = true;
	game.blindMode = BLIND_LOBBY;
	const bool wasHost = NetPlay.isHost;
	NetPlay.isHost = false;
	EXPECT_FALSE(copyPlayerIdentityToClipboard(1));
	game.blindMode = BLIND_MODE_NONE;
	EXPECT_FALSE(copyPlayerIdentityToClipboard(1)); // slot 1 has presented no identity
	game = MULTIPLAYERGAME();
	NET_InitPlayers(true, true);
	NetPlay.isHost = wasHost;
}
