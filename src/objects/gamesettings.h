// The settings of the game being played that the simulation reads: whether a tutorial runs, the campaign's number
// and the tweaks chosen when the campaign started; and whether the minimap may be shown, which the game's rules and
// its saves keep. The front end, saves and scripts set them.
#pragma once

#include <nlohmann/json_fwd.hpp>

// The game is paused: no tick runs.
bool isGamePaused();
void setGamePaused(bool paused);

// A tutorial is running.
extern bool bInTutorial;

// Whether the minimap may be shown.
extern bool radarPermitted;

// The campaign being played (0 to 3); setCampaignNumber in the front end stores it here and names the campaign.
unsigned getCampaignNumber();
void storeCampaignNumber(unsigned number);

// Tweak options of the current campaign.
bool campaignTweakAutosavesOnly();
bool campaignTweakPs1Modifiers();
// The campaign option "fastExp": experience gains doubled.
bool campaignTweakFastExp();
// The campaign tweak options (option id → value) for scripts and saves.
nlohmann::json getCampaignTweakOptions();
// Replaces them with a copy of the object.
void setCampaignTweakOptions(const nlohmann::json &options);
// Forgets them: the game that used them is over.
void clearCampaignTweakOptions();
