// Which scripts a skirmish or multiplayer game starts, for which player and from which folder.
#include "src/multiplay/multiscripts.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/resource.h"
#include "lib/framework/vxconfig.h"
#include "lib/netplay/netplayer.h"
#include "src/data/levels.h"
#include "src/control/commandline.h"
#include "src/control/launchstate.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/script/scriptmanager.h"
#include "src/data/init.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <physfs.h>

namespace
{
// A headless automatic game without its rules would never end (only the rules call the game over, and they also keep
// the time limit). One whose computer player or extra script did not load would play on without it and end with
// "Autogame completed successfully!" and 0: a failed test launch reported as success. Either ends here, with the
// error already logged.
void failedAutomaticGame()
{
	endFailedAutomaticLaunch("A script of this automatic game failed to load");
}
} // namespace

void loadMultiScripts()
{
	LEVEL_DATASET *psLevel = levFindDataSet(game.map, &game.hash);
	ASSERT_OR_RETURN(, psLevel, "No level found for %s", game.map);
	ASSERT_OR_RETURN(, psLevel->game >= 0 && psLevel->game < LEVEL_MAXFILES,
	                 "Invalid psLevel->game: %hi - may be a corrupt level load (%s; hash: %s)", psLevel->game, game.map,
	                 game.hash.toString().c_str());
	std::string file, folder;
	if (!challengeFileName().empty())
	{
		file = challengeFileName();
		folder = "challenges/";
	}
	if (getHostLaunch() == HostLaunch::Skirmish)
	{
		file = "tests/" + testSettingsKey();
		folder = "tests/";
	}
	else if (getHostLaunch() == HostLaunch::Autohost)
	{
		file = "autohost/" + testSettingsKey();
		folder = "autohost/";
	}
	bool loadDefaultRules = true;
	if (!file.empty() && VX_PHYSFS_isRegularFile(file.c_str()))
	{
		VxConfig ini(VxString::fromUtf8(file), VxConfig::OpenReadOnly);
		debug(LOG_SAVE, "Loading map scripts");
		if (ini.beginGroup("scripts"))
		{
			if (ini.contains("extra") &&
			    !loadScriptForSelectedPlayer(VxString::fromUtf8(folder + ini.string("extra").toUtf8())))
				failedAutomaticGame();
			if (ini.contains("rules"))
			{
				if (!loadScriptForSelectedPlayer(VxString::fromUtf8(folder + ini.string("rules").toUtf8())))
					failedAutomaticGame();
				loadDefaultRules = false;
			}
			ini.endGroup();
		}
	}
	resSetBaseDirectory("messages/");
	resLoadFile("SMSG", "multiplay.txt");
	if (loadDefaultRules)
	{
		debug(LOG_SAVE, "Loading default rules");
		if (!loadScriptForSelectedPlayer(VxString::fromUtf8("multiplay/script/rules/init.js")))
			failedAutomaticGame();
	}
	resSetBaseDirectory("multiplay/skirmish/");
	if (bMultiPlayer && game.type == SKIRMISH)
	{
		const auto &list = getAIData();
		for (unsigned slot = 0; slot < game.maxPlayers && slot < NetPlay.players.size(); ++slot)
		{
			const PLAYER &player = NetPlay.players[slot];
			if (player.allocated || (slot == selectedPlayer && isAutogameEnabled()))
				continue;
			if (player.ai < 0 || !myResponsibility(slot))
				continue;
			if (static_cast<size_t>(player.ai) >= list.size())
			{
				// A named computer player that the list does not have: the slot has no script.
				debug(LOG_ERROR, "Failed to load AI!: unknown computer player for player %d", static_cast<int>(slot));
				failedAutomaticGame();
				continue;
			}
			if (list[player.ai].js.empty())
				continue;
			debug(LOG_SAVE, "Loading javascript AI for player %d", static_cast<int>(slot));
			const std::string path = "multiplay/skirmish/" + list[player.ai].js;
			if (!loadPlayerScript(VxString::fromUtf8(path), static_cast<int>(slot), player.difficulty))
			{
				debug(LOG_ERROR, "Failed to load AI!: %s", path.c_str());
				failedAutomaticGame();
			}
		}
	}
	if (game.scavengers != 0 && myResponsibility(static_cast<uint32_t>(scavengerPlayer())))
	{
		debug(LOG_SAVE, "Loading scavenger AI for player %d", scavengerPlayer());
		loadPlayerScript(VxString::fromUtf8("multiplay/script/scavengers/init.js"), scavengerPlayer(), AIDifficulty::EASY);
	}
	resSetBaseDirectory("");
}
