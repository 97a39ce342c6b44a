// The settings of the game being played that the simulation reads.
#include "objects/gamesettings.h"

#include <nlohmann/json.hpp>

bool bInTutorial = false;
bool radarPermitted = true;

namespace
{
bool paused = false;
unsigned campaignNumber = 1;
nlohmann::json campaignTweakOptions = nlohmann::json::object();
} // namespace

bool isGamePaused()
{
	return paused;
}

void setGamePaused(bool value)
{
	paused = value;
}

unsigned getCampaignNumber()
{
	return campaignNumber;
}

void storeCampaignNumber(unsigned number)
{
	campaignNumber = number;
}

namespace
{
// A tweak counts only as a JSON boolean; anything else reads as off.
bool tweakFlag(const char *id)
{
	const auto it = campaignTweakOptions.find(id);
	return it != campaignTweakOptions.end() && it->is_boolean() && it->get<bool>();
}
} // namespace

bool campaignTweakAutosavesOnly()
{
	return tweakFlag("autosavesOnly");
}

bool campaignTweakPs1Modifiers()
{
	return tweakFlag("ps1Modifiers");
}

bool campaignTweakFastExp()
{
	return tweakFlag("fastExp");
}

nlohmann::json getCampaignTweakOptions()
{
	return campaignTweakOptions;
}

void setCampaignTweakOptions(const nlohmann::json &options)
{
	if (&options != &campaignTweakOptions)
		campaignTweakOptions = options.is_object() ? options : nlohmann::json::object();
}

void clearCampaignTweakOptions()
{
	campaignTweakOptions = nlohmann::json::object();
}
