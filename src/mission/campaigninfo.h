// The campaign being played: its number, its name and the list of campaigns.
#pragma once

#include "src/objects/gamesettings.h" // getCampaignNumber
#include "src/mission/campaignfile.h"

#include <string>
#include <vector>

// Campaign scripts announce their campaign (0 to 3); outside multiplayer and tutorials this also names it.
void setCampaignNumber(unsigned number);
void setCampaignName(const std::string &name);
void clearCampaignName();
// Empty when no name is set.
std::string getCampaignName();
bool hasCampaignName();
// The valid entries of the "campaigns" folder's ".json" files, read once.
const std::vector<CAMPAIGN_FILE> &readCampaignFiles();
