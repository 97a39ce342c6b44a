// Reading the ruleset's user-data tag.
#include "stats/ruleset.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonfile.h"

#include <nlohmann/json.hpp>

namespace
{
std::string userdataTag;

bool validTag(const std::string &tag)
{
	if (tag.size() > 39)
	{
		return false;
	}
	for (char c : tag)
	{
		if (c < 'a' || c > 'z')
		{
			return false;
		}
	}
	return true;
}
} // namespace

bool loadRulesetJson()
{
	userdataTag.clear();
	const auto root = vxLoadJsonObjectFromFile("ruleset.json", true);
	if (!root)
	{
		debug(LOG_ERROR, "ruleset.json not found! User generated data will not work.");
		return false;
	}
	const auto it = root->find("tag");
	const std::string tag = (it != root->end() && it->is_string()) ? it->get<std::string>() : std::string();
	if (!validTag(tag))
	{
		debug(LOG_ERROR, "ruleset.json userdata tag contains invalid characters!");
		debug(LOG_ERROR, "User generated data will not work.");
		return true;
	}
	userdataTag = tag;
	return true;
}

const std::string &rulesetUserdataTag()
{
	return userdataTag;
}
