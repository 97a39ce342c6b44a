// The guide topics registry: registering topics under their categories, listing and restoring them.
#include "src/screens/guideregistry.h"

#include "lib/framework/debug.h"

// Built during static initialization, so static objects in other source files cannot count on it
// while they are constructed. The pointer is constant; the registry behind it is not.
const std::shared_ptr<VxGuideTopicsRegistry> guideTopicsRegistry = std::make_shared<VxGuideTopicsRegistry>();

VxGuideTopicsRegistry::Node VxGuideTopicsRegistry::addTopicImpl(const std::shared_ptr<const VxGuideTopic> &topic,
                                                                bool ignoreGameModes)
{
	// The refusals come before a node is made, so a rejected topic leaves the tree and the index
	// as they were.
	if (!topic)
	{
		ASSERT(false, "Null topic");
		return nullptr;
	}
	// The first registration wins; a second topic with the same id does not replace it.
	if (topicsById.count(topic->id) != 0)
	{
		debug(LOG_VX, "Guide topic with identifier \"%s\" was already added", topic->id.c_str());
		return nullptr;
	}
	// A missing set and an empty set of modes both mean that the topic fits every mode.
	if (topic->applicableModes && !topic->applicableModes->empty() && !ignoreGameModes &&
	    topic->applicableModes->count(ActivityManager::instance().getCurrentGameMode()) == 0)
	{
		debug(LOG_VX, "Skipping topic (not applicable to current game mode): %s", topic->id.c_str());
		return nullptr;
	}
	auto node = std::make_shared<VxWrappedGuideTopic>();
	node->topic = topic;
	// This may load the category and come back into addTopicImpl for it. The recursion ends
	// because a category id is always shorter than the id it was cut from.
	if (Node category = getCategoryTopic(topic->id))
	{
		// The parent link is weak while the category holds its children strongly, so dropping the
		// top-level nodes can free the whole tree.
		node->parent = category;
		category->children.push_back(node);
	}
	else
	{
		topLevelTopics.push_back(node);
	}
	topicsById[topic->id] = node;
	return node;
}

VxGuideTopicsRegistry::Node VxGuideTopicsRegistry::getCategoryTopic(const std::string &id)
{
	if (id.empty())
	{
		return nullptr;
	}
	// Cuts the id at its last separator, then at earlier ones: "units::tanks::light" tries
	// "units::tanks", then "units". A separator at position 0 must end the loop, since 0 - 1 wraps
	// round to npos and the search would start again from the end.
	for (size_t sep = id.rfind("::"); sep != std::string::npos;
	     sep = sep == 0 ? std::string::npos : id.rfind("::", sep - 1))
	{
		const std::string candidate = id.substr(0, sep);
		if (const auto it = topicsById.find(candidate); it != topicsById.end())
		{
			debug(LOG_VX, "Found parent: %s", candidate.c_str());
			return it->second;
		}
		if (missingCategoryIds.count(candidate) != 0)
		{
			continue;
		}
		if (auto category = loadVXGuideTopicByTopicId(candidate))
		{
			debug(LOG_VX, "Loaded category: %s", candidate.c_str());
			return addTopicImpl(category, false);
		}
		debug(LOG_VX, "No category: %s", candidate.c_str());
		missingCategoryIds.insert(candidate);
	}
	return nullptr;
}

void VxGuideTopicsRegistry::clear()
{
	// missingCategoryIds and activityDatabase are left alone, so failed category files are not
	// tried again after a restore.
	topLevelTopics.clear();
	topicsById.clear();
}

void VxGuideTopicsRegistry::enumerateTopicsImpl(const std::vector<Node> &list,
                                                const std::function<void(const Node &)> &callback)
{
	for (const Node &node : list)
	{
		enumerateTopicsImpl(node->children, callback);
		callback(node);
	}
}

std::vector<std::string> VxGuideTopicsRegistry::saveLoadedTopics() const
{
	std::vector<std::string> ids;
	enumerateTopicsImpl(topLevelTopics, [&ids](const Node &node) { ids.push_back(node->topic->id); });
	return ids;
}

bool VxGuideTopicsRegistry::restoreLoadedTopics(const std::vector<std::string> &ids)
{
	clear();
	for (const std::string &id : ids)
	{
		if (auto topic = loadVXGuideTopicByTopicId(id))
		{
			// Saved topics return whatever the current game mode is. As sub-topics come first in a
			// saved list, a category may already have been loaded for one of them; its own id is
			// then refused as a duplicate and changes nothing.
			addTopicImpl(topic, true);
		}
		else
		{
			debug(LOG_INFO, "Failed to open / load guide topic: %s", id.c_str());
		}
	}
	return true;
}

std::string guideText(const VxJsonLocalizedString &text)
{
	const char *localized = text.getLocalizedString("vexmoor_guide");
	// Building a std::string from a null pointer is undefined, so a missing text becomes an empty
	// one.
	return localized ? localized : "";
}

std::optional<std::string> VxGuideTopicsRegistry::getDisplayNameForTopic(const std::string &id) const
{
	const auto it = topicsById.find(id);
	if (it == topicsById.end() || !it->second || !it->second->topic)
	{
		return std::nullopt;
	}
	return guideText(it->second->topic->title);
}

std::optional<ActivityDBProtocol::GuideTopicPrefs> VxGuideTopicsRegistry::getTopicPrefs(const Node &node)
{
	ASSERT_OR_RETURN(std::nullopt, node != nullptr, "Null topic");
	if (node->prefs)
	{
		return node->prefs;
	}
	if (!activityDatabase)
	{
		activityDatabase = ActivityManager::instance().getActivityDatabase();
	}
	std::optional<ActivityDBProtocol::GuideTopicPrefs> stored;
	if (activityDatabase)
	{
		stored = activityDatabase->getGuideTopicPrefs(node->topic->id);
	}
	// Defaults are stored when there is no record, so the next call returns from the node without
	// another query.
	node->prefs = stored.value_or(ActivityDBProtocol::GuideTopicPrefs());
	return node->prefs;
}

void VxGuideTopicsRegistry::setTopicSeen(const Node &node)
{
	ASSERT_OR_RETURN(, node != nullptr, "Null topic");
	// The whole prefs record is written back below. It has to be read first, or storing the read
	// mark would overwrite the saved bookmark with an empty one.
	if (!node->prefs)
	{
		getTopicPrefs(node);
	}
	ASSERT_OR_RETURN(, node->prefs.has_value(), "Failed to initialize topic prefs?");
	if (node->prefs->lastReadVersion == node->topic->version)
	{
		return;
	}
	// The mark is set in memory before the database is looked for, so the topic counts as read
	// even when there is none.
	node->prefs->lastReadVersion = node->topic->version;
	if (!activityDatabase)
	{
		activityDatabase = ActivityManager::instance().getActivityDatabase();
	}
	if (activityDatabase)
	{
		activityDatabase->setGuideTopicPrefs(node->topic->id, *node->prefs);
	}
}
