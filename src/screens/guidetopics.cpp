// The game guide's topics. Loading a topic from its file, the registry and the guide screen are not built yet.
#include "src/screens/guidetopics.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"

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
