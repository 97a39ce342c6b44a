// The game guide's interface. Adding topics from scripts and the guide screen are not built yet.
#include "src/screens/guidetopics.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "src/screens/guideregistry.h"

namespace
{
bool disableTopicPopups = false;
} // namespace

bool addGuideTopic(const std::string &topicId, int, const std::unordered_set<std::string> &excludedTopicIds)
{
	const bool wildcard = !topicId.empty() && topicId.back() == '*';
	if (!wildcard)
	{
		ASSERT(excludedTopicIds.empty(), "excludedTopicIDs provided, but did not specify a wildcard topic ID to add");
	}
	VX_NOT_BUILT_YET("guide topics");
	return false;
}

void shutdownGameGuide()
{
	guideTopicsRegistry->clear();
	disableTopicPopups = false;
}

std::vector<std::string> saveLoadedGuideTopics()
{
	return guideTopicsRegistry->saveLoadedTopics();
}

bool restoreLoadedGuideTopics(const std::vector<std::string> &topicIds)
{
	guideTopicsRegistry->restoreLoadedTopics(topicIds);
	return true;
}

bool getDisableGuideTopicPopups()
{
	return disableTopicPopups;
}

void setDisableGuideTopicPopups(bool disabled)
{
	disableTopicPopups = disabled;
}
