// Reading the ruleset's user-data tag.
#include "stats/ruleset.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxconfig.h"

#include <physfs.h>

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
	if (!PHYSFS_exists("ruleset.json"))
	{
		debug(LOG_ERROR, "ruleset.json not found! User generated data will not work.");
		return false;
	}
	// Read through the document reader, so a mod's overlays apply and a broken file says why.
	const VxConfig ruleset("ruleset.json", VxConfig::OpenReadOnly);
	if (!ruleset.contains("tag"))
	{
		debug(LOG_ERROR, "ruleset tag not found in ruleset.json!");
	}
	// As text with the lenient conversion: a missing tag reads as "[]", which is refused below; a value that is
	// not text, a number or a truth value reads as empty.
	std::string tag = ruleset.value("tag", json_variant("[]")).toVxString().toUtf8();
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
