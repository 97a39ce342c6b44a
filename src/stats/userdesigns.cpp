// Reading and writing the user's kept designs.
#include "userdesigns.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxconfig.h"
#include "src/stats/templatevalidation.h"
#include "src/objects/objexternal.h"
#include "src/objects/objmem.h"
#include "src/stats/ruleset.h"
#include "src/stats/template.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <physfs.h>

namespace
{
// Loads the selected player's kept unit designs from a JSON file and writes them back. Loading
// takes an element through loadTemplateCommon, intValidTemplate and a comparison with the player's
// present templates, and then adds it both to the player and to localTemplates. The stored flag
// ties the two directions together: loading sets it, and saving picks templates by it. sameDesign
// compares what makes up a design and leaves out ids and flags, so a design that is already
// present is recognised.
bool sameDesign(const DROID_TEMPLATE &a, const DROID_TEMPLATE &b)
{
	return a.droidType == b.droidType && a.name == b.name && a.numWeaps == b.numWeaps &&
	       std::equal(std::begin(a.asWeaps), std::end(a.asWeaps), std::begin(b.asWeaps)) &&
	       std::equal(std::begin(a.asParts), std::end(a.asParts), std::begin(b.asParts));
}
} // namespace

std::string userDesignsPath()
{
	return "userdata/" + rulesetUserdataTag() + "/templates.json";
}

bool initTemplates()
{
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return false;
	}
	const std::string path = userDesignsPath();
	VxConfig ini(VxString::fromUtf8(path), VxConfig::OpenReadOnly);
	if (!ini.isUsable())
	{
		debug(LOG_VX, "Could not open %s", path.c_str());
		return false;
	}
	const nlohmann::json &root = ini.currentJsonValue();
	const auto version = root.find("version");
	// A file without a usable version or templates array is not a failure: nothing is loaded and
	// the answer is still true.
	if (version == root.end() || !version->is_number() || version->get<int64_t>() == 0)
	{
		return true;
	}
	const auto templates = root.find("templates");
	if (templates == root.end() || !templates->is_array())
	{
		return true;
	}
	for (const nlohmann::json &element : *templates)
	{
		DROID_TEMPLATE design;
		const bool loaded = loadTemplateCommon(element, design);
		design.multiPlayerID = newLocalObjectId();
		design.prefab = false;
		design.stored = true;
		if (!loaded)
		{
			debug(LOG_ERROR, "Stored template \"%s\" contains an unknown component.", design.name.c_str());
			continue;
		}
		const std::string newName = element.is_object() && element.contains("name") && element["name"].is_string()
		                                ? element["name"].get<std::string>()
		                                : design.name;
		// Validation also fills in default parts and the unit kind, so it has to come before
		// sameDesign, which compares both.
		if (!intValidTemplate(&design, newName.c_str(), false, static_cast<int>(selectedPlayer)))
		{
			debug(LOG_ERROR, "Invalid template \"%s\" from stored templates", design.name.c_str());
			continue;
		}
		bool present = false;
		enumerateTemplates(static_cast<int>(selectedPlayer),
		                   [&](DROID_TEMPLATE *existing)
		                   {
			                   if (sameDesign(*existing, design))
			                   {
				                   // An equal template that was there already is marked as kept,
				                   // or the next save would leave it out.
				                   existing->stored = true;
				                   present = true;
				                   return false;
			                   }
			                   return true;
		                   });
		if (present)
		{
			continue;
		}
		// Replaces the true that intValidTemplate has set: while designing is not allowed, the
		// design is added but not enabled.
		design.enabled = allowDesign;
		copyTemplateForPlayer(static_cast<int>(selectedPlayer), design);
		localTemplates.push_back(design);
	}
	return true;
}

bool storeTemplates()
{
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return false;
	}
	const std::string path = userDesignsPath();
	// A fresh configuration folder has no user-data folder yet; the document is written on close.
	PHYSFS_mkdir(path.substr(0, path.rfind('/')).c_str());
	VxConfig ini(VxString::fromUtf8(path), VxConfig::OpenReadWrite);
	if (!ini.isUsable())
	{
		debug(LOG_ERROR, "Could not open %s", path.c_str());
		return false;
	}
	std::vector<DROID_TEMPLATE *> kept;
	enumerateTemplates(static_cast<int>(selectedPlayer),
	                   [&](DROID_TEMPLATE *psTemplate)
	                   {
		                   if (psTemplate->stored)
		                   {
			                   kept.push_back(psTemplate);
		                   }
		                   return true;
	                   });
	// Sorting by id fixes the order in the file, whatever order the enumeration delivers.
	std::sort(kept.begin(), kept.end(),
	          [](const DROID_TEMPLATE *a, const DROID_TEMPLATE *b) { return a->multiPlayerID < b->multiPlayerID; });
	nlohmann::json list = nlohmann::json::array();
	for (const DROID_TEMPLATE *psTemplate : kept)
	{
		list.push_back(saveTemplateCommon(psTemplate));
	}
	ini.setValue("version", 1);
	ini.setValue("templates", list);
	return true;
}

bool templateShutDown()
{
	// The result of the save is dropped, so the answer is true even if the file could not be
	// opened.
	storeTemplates();
	return true;
}
