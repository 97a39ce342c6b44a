// Reading the ruleset's user-data tag.
#include "stats/ruleset.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonfile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace
{
std::string userdataTag;

bool validTag(const std::string &tag)
{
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
	if (it == root->end())
	{
		debug(LOG_ERROR, "ruleset tag not found in ruleset.json!");
	}
	// Read as text, as the settings document does: a missing tag reads as "[]", which is refused below.
	std::string tag = it == root->end() ? std::string("[]") : it->is_string() ? it->get<std::string>() : it->dump();
	tag.resize(std::min<size_t>(tag.size(), 39));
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
