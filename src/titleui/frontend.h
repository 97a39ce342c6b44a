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
// Makes the classic title screen of a mode current: 0-3 menus, 6 start game, 7 intro, 8 quit, 9 load game.
void switchToTitleMode(int mode);
void switchTitleUI(std::shared_ptr<VxTitleUI> screen);
// Tweak options of the current campaign.
bool campaignTweakAutosavesOnly();
// The campaign option "fastExp": experience gains doubled.
bool campaignFastExp();
bool challengeActive();
void setChallengeActive(bool active);
// The settings file of the running challenge; empty outside challenges.
const std::string &challengeFileName();
void setChallengeFileName(const std::string &fileName);
// The campaign tweak options (option id → value) for scripts and saves.
nlohmann::json getCampaignTweakOptions();
// Replaces them with a copy of the object.
void setCampaignTweakOptions(const nlohmann::json &options);
