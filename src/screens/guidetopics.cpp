// The game guide's interface: adding topics by id or wildcard, applying their show flags, shutting the guide down
// and its saved state. The guide screen is not built yet.
#include "src/screens/guidetopics.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "src/screens/guideregistry.h"

namespace
{
using OnTopicClosed = std::function<void(const std::string &)>;

bool disableTopicPopups = false;

bool showGuideTopicImmediately(const std::string &, const OnTopicClosed &)
{
	VX_NOT_BUILT_YET("game guide screen");
	return false;
}

bool addLoadedGuideTopic(const std::shared_ptr<VxGuideTopic> &topic, int showFlags, const OnTopicClosed &onTopicClosed)
{
	const auto node = guideTopicsRegistry->addTopicImpl(topic, false);
	if (showFlags != 0)
	{
		if (node)
		{
			handleShowTopicFlags(node, showFlags, true, onTopicClosed);
		}
		else if (const auto it = guideTopicsRegistry->topicsById.find(topic->id);
		         it != guideTopicsRegistry->topicsById.end())
		{
			handleShowTopicFlags(it->second, showFlags, false, onTopicClosed);
		}
	}
	return node != nullptr;
}

bool addGuideTopicImpl(const std::string &topicId, int showFlags, const OnTopicClosed &onTopicClosed,
                       const std::unordered_set<std::string> &excludedTopicIds)
{
	VxGuideTopicsRegistry &registry = *guideTopicsRegistry;
	if (const auto it = registry.topicsById.find(topicId); it != registry.topicsById.end())
	{
		debug(LOG_VX, "Guide topic with identifier \"%s\" was already added", topicId.c_str());
		handleShowTopicFlags(it->second, showFlags, false, onTopicClosed);
		return false;
	}
	if (!topicId.empty() && topicId.back() == '*')
	{
		const bool recursive = topicId.size() >= 2 && topicId[topicId.size() - 2] == '*';
		const std::string categoryId = topicId.substr(0, topicId.size() - (recursive ? 2 : 1));
		std::vector<VxGuideTopicsRegistry::Node> added;
		const auto onTopic = [&](const std::shared_ptr<VxGuideTopic> &topic)
		{
			if (auto node = registry.addTopicImpl(topic, false))
			{
				added.push_back(std::move(node));
			}
		};
		if (loadWildcardTopicIds(categoryId, recursive, excludedTopicIds, onTopic))
		{
			if (showFlags != 0 && !disableTopicPopups)
			{
				for (const auto &node : added)
				{
					if (handleShowTopicFlags(node, showFlags, true, onTopicClosed))
					{
						break; // at most one topic of a wildcard is shown
					}
				}
			}
			return true;
		}
	}
	ASSERT(excludedTopicIds.empty(), "excludedTopicIDs provided, but did not specify a wildcard topic ID to add");
	const auto topic = loadVXGuideTopicByTopicId(topicId);
	if (!topic)
	{
		debug(LOG_ERROR, "Failed to open / load guide topic: %s", topicId.c_str());
		return false;
	}
	return addLoadedGuideTopic(topic, showFlags, onTopicClosed);
}
} // namespace

bool addGuideTopic(const std::string &topicId, int showFlags, const std::unordered_set<std::string> &excludedTopicIds)
{
	return addGuideTopicImpl(topicId, showFlags, OnTopicClosed(), excludedTopicIds);
}

bool handleShowTopicFlags(const std::shared_ptr<VxWrappedGuideTopic> &node, int showFlags, bool newlyAdded,
                          const OnTopicClosed &onTopicClosed)
{
	if (showFlags == 0)
	{
		return true;
	}
	const bool selected = newlyAdded || (showFlags & SHOWTOPIC_FIRSTADD) == 0;
	if ((showFlags & SHOWTOPIC_NEVERVIEWED) != 0)
	{
		// Read marks live in the statistics database; without it every topic is unread.
		VX_NOT_BUILT_YET("guide topic preferences");
	}
	if (!selected || !node)
	{
		return false;
	}
	if (!disableTopicPopups)
	{
		showGuideTopicImmediately(node->topic->id, onTopicClosed);
	}
	return true;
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
