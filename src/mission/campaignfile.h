// One entry of a campaign list.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

struct CAMPAIGN_FILE
{
	std::string name;
	std::string level;
	std::string video;    // empty: none
	std::string captions; // empty: none
};

// "name" and "level" are required (the library's out-of-range error 403 when missing).
void from_json(const nlohmann::json &j, CAMPAIGN_FILE &file);
