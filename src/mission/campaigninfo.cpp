// The campaign number and name, and the campaign list.
#include "src/mission/campaigninfo.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/jsonfile.h"
#include "src/objects/gamesettings.h"
#include "src/multiplay/multiplay.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace
{
// Holds the current campaign's name and the list it is looked up in. Setting a number stores it
// and, outside multiplayer and tutorials, picks the name from the list, which is loaded from disk
// on demand. The name is optional, so an unset name differs from an empty one.
std::optional<std::string> campaignName;
std::vector<CAMPAIGN_FILE> campaignList;

std::optional<CAMPAIGN_FILE> readCampaignFile(const std::string &path)
{
	// The loader reports an unreadable file, a syntax error or a document that is not an object itself.
	const auto object = vxLoadJsonObjectFromFile(path);
	if (!object)
	{
		return std::nullopt;
	}
	try
	{
		return object->get<CAMPAIGN_FILE>();
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "JSON document from %s is invalid: %s", path.c_str(), e.what());
		return std::nullopt;
	}
}
} // namespace

void setCampaignNumber(unsigned number)
{
	ASSERT(number < 4, "Campaign Number too high!");
	storeCampaignNumber(number);
	if (bMultiPlayer || bInTutorial)
	{
		campaignName.reset();
		return;
	}
	// A name already set wins, so a new campaign gets its name from the list only after the old
	// one is cleared.
	if (campaignName)
	{
		return;
	}
	const std::vector<CAMPAIGN_FILE> &list = readCampaignFiles();
	// Numbers count from 1: number 1 takes list[0]. Number 0, or one past the end, stores an empty
	// string, which still counts as set.
	campaignName = number >= 1 && number <= list.size() ? list[number - 1].name : std::string();
}

void setCampaignName(const std::string &name)
{
	campaignName = name;
}

void clearCampaignName()
{
	campaignName.reset();
}

std::string getCampaignName()
{
	return campaignName.value_or(std::string());
}

bool hasCampaignName()
{
	return campaignName.has_value();
}

const std::vector<CAMPAIGN_FILE> &readCampaignFiles()
{
	// An empty list counts as not loaded, so without valid entries the folder is enumerated again
	// on the next call.
	if (!campaignList.empty())
	{
		return campaignList;
	}
	VX_PHYSFS_enumerateFiles("campaigns",
	                         [](const char *file)
	                         {
		                         const std::string path = std::string("campaigns/") + file;
		                         if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0)
		                         {
			                         if (auto entry = readCampaignFile(path))
			                         {
				                         campaignList.push_back(*entry);
			                         }
		                         }
		                         return true;
	                         });
	return campaignList;
}
