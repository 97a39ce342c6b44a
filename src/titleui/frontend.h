// Front-end services: single-player game state, title modes and the current title screen.
#pragma once

#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/main/frontendstate.h"

#include <memory>
#include <nlohmann/json.hpp>

class VxTitleUI
{
public:
	virtual ~VxTitleUI() = default;
	virtual void start() {}
	virtual TITLECODE run() = 0;
	virtual void screenSizeDidChange(unsigned, unsigned, unsigned, unsigned) {}
};

extern std::shared_ptr<VxTitleUI> vxTitleUI;

void initSinglePlayerGameState(LEVEL_TYPE type);
void setupContinueGame();
void switchToTitleMode(int mode);
void switchTitleUI(std::shared_ptr<VxTitleUI> screen);
// Tweak options of the current campaign.
bool campaignTweakAutosavesOnly();
// The campaign option "fastExp": experience gains doubled.
bool campaignFastExp();
bool challengeActive();
// The campaign tweak options (option id → value) for scripts.
nlohmann::json getCampaignTweakOptions();
