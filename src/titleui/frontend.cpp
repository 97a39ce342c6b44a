// Front-end state shared with start-up; the title screens themselves come with the front-end subsystem.
#include "src/titleui/frontend.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "src/data/levels.h"
#include "src/main/clparse.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"

#include <cstdio>

std::shared_ptr<VxTitleUI> vxTitleUI;

void initSinglePlayerGameState(LEVEL_TYPE type)
{
	NetPlay.bComms = false;
	bMultiPlayer = false;
	bMultiMessages = false;
	game.type = type;
	for (unsigned i = 0; i < MAX_PLAYERS; ++i)
		NET_InitPlayer(i, true, true, true);
	NetPlay.players[0].allocated = true;
	selectedPlayer = 0;
	game.maxPlayers = 10;
}

void setupContinueGame()
{
	const bool skirmish = lastSaveIsSkirmish();
	initSinglePlayerGameState(skirmish ? SKIRMISH : CAMPAIGN);
	snprintf(saveGameName, sizeof(saveGameName), "%s", lastSavePath().c_str());
	if (skirmish)
		bMultiPlayer = true;
}

void switchToTitleMode(int mode)
{
	VX_NOT_BUILT_YET("switchToTitleMode");
	debug(LOG_MAIN, "Title mode %d", mode);
}

void switchTitleUI(std::shared_ptr<VxTitleUI> screen)
{
	vxTitleUI = std::move(screen);
	if (vxTitleUI)
		vxTitleUI->start();
}

bool campaignTweakAutosavesOnly()
{
	VX_NOT_BUILT_YET("campaignTweakAutosavesOnly");
	return false;
}

bool campaignFastExp()
{
	VX_NOT_BUILT_YET("campaignFastExp");
	return false;
}

bool challengeActive()
{
	VX_NOT_BUILT_YET("challengeActive");
	return false;
}

nlohmann::json getCampaignTweakOptions()
{
	VX_NOT_BUILT_YET("getCampaignTweakOptions");
	return nlohmann::json::object();
}
