// The scripts a skirmish starts: a computer player that does not load leaves its slot empty and the game goes on.
#include "script_fixture.h"

#include "lib/netplay/netplayer.h"
#include "src/control/launchstate.h"
#include "src/data/levels.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multiscripts.h"

#include <cstring>

// Starts a headless skirmish between a human slot and one computer player whose script file does
// not exist, and checks that the failed load is logged while the automatic game is not ended. The
// level data, game settings, player slots and launch mode are global state that loadMultiScripts
// reads, so they are all set before that call.
TEST_F(ScriptTest, HeadlessAutomaticGameGoesOnWhenAComputerPlayerDoesNotLoad)
{
	const std::string base = "campaign MULTI_CAM_1\ndata \"wrf/vexbase.vrf\"\n";
	const std::string lev = "level Duel\nplayers 2\ntype 14\ndataset MULTI_CAM_1\ngame \"multiplay/maps/Duel.gam\"\n";
	ASSERT_TRUE(levParse(base.data(), base.size(), SEARCH_PATH_CAMPAIGN, false, nullptr));
	ASSERT_TRUE(levParse(lev.data(), lev.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
	game = MULTIPLAYERGAME();
	strcpy(game.map, "Duel");
	game.type = LEVEL_TYPE::SKIRMISH;
	game.maxPlayers = 2;
	game.scavengers = 0;
	bMultiPlayer = true;
	NetPlay.bComms = false;
	selectedPlayer = 0;
	for (unsigned i = 0; i < 2; ++i)
		NET_InitPlayer(i, true, true, true);
	NetPlay.players[0].allocated = true;
	NetPlay.players[1].allocated = false;
	NetPlay.players[1].ai = 0;
	// Entry 0 is the one slot 1 picks with its ai value of 0, and no missing.js is written, so
	// loading it has to fail.
	getAIData() = {AIDATA("Missing", "missing.js")};
	writeFile("multiplay/script/rules/init.js", "var rulesLoaded = true;\n");
	setHostLaunch(HostLaunch::Skirmish);
	setHeadlessRequested(true);
	ASSERT_TRUE(isHeadlessGameMode());

	loadMultiScripts();

	EXPECT_TRUE(log.contains("Failed to load AI!: multiplay/skirmish/missing.js"));
	EXPECT_FALSE(log.contains("ending this automatic game"));

	setHeadlessRequested(false);
	setHostLaunch(HostLaunch::Normal);
	getAIData().clear();
	levFreeAllDataSets();
	bMultiPlayer = false;
}
