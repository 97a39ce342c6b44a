// Reading campaign list entries.
#include "campaignfile.h"

#include <nlohmann/json.hpp>

// Fills a campaign entry from JSON; absent optional members leave the target's strings unchanged,
// and wrongly typed ones throw.
void from_json(const nlohmann::json &j, CAMPAIGN_FILE &file)
{
	file.name = j.at("name").get<std::string>();
	file.level = j.at("level").get<std::string>();
	if (j.contains("video"))
	{
		file.video = j.at("video").get<std::string>();
	}
	if (j.contains("captions"))
	{
		file.captions = j.at("captions").get<std::string>();
	}
}
