// "guidetopics.json": the topic ids in the guide's order and the "disable_topic_popups" option.
#include "src/save/guidetopicsfile.h"

#include "lib/framework/debug.h"
#include "src/control/viewhooks.h"
#include "src/save/jsonsave.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

// Saves the guide's state as one JSON object and restores it through the view functions that
// supply it. On loading, the pop-up option is optional and applied first, while the topic list is
// required and handed over only after all of it has converted.
void writeGuideTopics(const char *fileName)
{
	const nlohmann::json document = {{"loaded_topics", view::saveLoadedGuideTopics()},
	                                 {"options", {{"disable_topic_popups", view::getDisableGuideTopicPopups()}}}};
	saveJSONToFile(document, fileName);
}

bool loadSaveGuideTopics(const char *fileName)
{
	if (!PHYSFS_exists(fileName))
	{
		return true;
	}
	const auto document = parseJsonFile(fileName);
	ASSERT_OR_RETURN(false, document.has_value(), "guidetopics.json looks broken");
	ASSERT_OR_RETURN(false, document->is_object(), "guidetopics.json looks broken - expected object");
	// Missing or wrongly typed options are skipped without an error, and the current pop-up
	// setting stays.
	if (const auto options = document->find("options"); options != document->end() && options->is_object())
	{
		if (const auto disable = options->find("disable_topic_popups");
		    disable != options->end() && disable->is_boolean())
		{
			view::setDisableGuideTopicPopups(disable->get<bool>());
		}
	}
	// A file refused from here on may already have changed the pop-up setting.
	const auto topics = document->find("loaded_topics");
	ASSERT_OR_RETURN(false, topics != document->end(),
	                 "guidetopics.json looks broken - missing expected \"loaded_topics\" key");
	std::vector<std::string> ids;
	try
	{
		// The conversion throws unless this is an array of strings: ["a", 5] ends in the handler,
		// with no topic restored.
		ids = topics->get<std::vector<std::string>>();
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "JSON document from %s is invalid: %s", fileName, e.what());
		return false;
	}
	return view::restoreLoadedGuideTopics(ids);
}
