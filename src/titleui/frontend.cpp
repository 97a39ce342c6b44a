// Front-end state shared with start-up; the title screens themselves come with the front-end subsystem.
#include "src/titleui/frontend.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "src/data/levels.h"
#include "src/main/clparse.h"
#include "src/multiplay/limits.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

namespace
{
std::string challengeFile;
bool challengeIsActive = false;
nlohmann::json campaignTweakOptions = nlohmann::json::object();

// The classic title screen: the four menus and the terminal modes that hand over to the main loop.
class VxOldTitleUI : public VxTitleUI
{
public:
	explicit VxOldTitleUI(int mode) : mode(mode) {}

	void start() override
	{
		switch (mode)
		{
		case 0:
		case 1:
		case 2:
		case 3:
		case 7:
			break;
		case 6:
		case 8:
		case 9:
			setLimiterDataLoaded(false);
			break;
		default:
			debug(LOG_FATAL, "Unknown title mode requested");
			abort();
		}
	}

	TITLECODE run() override
	{
		switch (mode)
		{
		case 6:
			return TITLECODE_STARTGAME;
		case 0:
		case 1:
		case 2:
		case 3:
			VX_NOT_BUILT_YET("title menus");
			return TITLECODE_CONTINUE;
		case 7:
			switchToTitleMode(0);
			return TITLECODE_SHOWINTRO;
		case 8:
			return TITLECODE_QUITGAME;
		case 9:
			return TITLECODE_SAVEGAMELOAD;
		default:
			debug(LOG_FATAL, "unknown title screen mode");
			abort();
		}
	}

private:
	int mode;
};
} // namespace

void switchToTitleMode(int mode)
{
	debug(LOG_MAIN, "Title mode %d", mode);
	switchTitleUI(std::make_shared<VxOldTitleUI>(mode));
}

const std::string &challengeFileName()
{
	return challengeFile;
}

void setChallengeFileName(const std::string &fileName)
{
	challengeFile = fileName;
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
	return challengeIsActive;
}

void setChallengeActive(bool active)
{
	challengeIsActive = active;
}

nlohmann::json getCampaignTweakOptions()
{
	return campaignTweakOptions;
}

void setCampaignTweakOptions(const nlohmann::json &options)
{
	campaignTweakOptions = options;
}
