// The guide topics the running game has added, kept as a tree of categories.
#pragma once

#include "lib/online/activitydb.h"
#include "src/screens/guidetopicfile.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct VxWrappedGuideTopic
{
	std::shared_ptr<const VxGuideTopic> topic;                  // never null
	std::weak_ptr<VxWrappedGuideTopic> parent;                  // empty at the top level
	std::vector<std::shared_ptr<VxWrappedGuideTopic>> children; // in order of registration
	std::optional<ActivityDBProtocol::GuideTopicPrefs> prefs;    // read from the database at most once
};

class VxGuideTopicsRegistry
{
public:
	using Node = std::shared_ptr<VxWrappedGuideTopic>;

	// Registers the topic under its category (loaded on demand); null when it is already there or its game
	// modes exclude the current one (unless ignoreGameModes).
	Node addTopicImpl(const std::shared_ptr<const VxGuideTopic> &topic, bool ignoreGameModes);
	// The node of the nearest category of id that exists, loading and registering it when needed.
	Node getCategoryTopic(const std::string &id);
	void clear();
	// The localized title of a registered topic; nothing for an id that is not registered.
	std::optional<std::string> getDisplayNameForTopic(const std::string &id) const;
	// The topic's read mark and bookmark; without a statistics database, empty ones kept in memory.
	std::optional<ActivityDBProtocol::GuideTopicPrefs> getTopicPrefs(const Node &node);
	// Records the topic's current version as read.
	void setTopicSeen(const Node &node);
	// Depth first, each node after its children.
	static void enumerateTopicsImpl(const std::vector<Node> &list, const std::function<void(const Node &)> &callback);
	// Every registered id, sub-topics before their category.
	std::vector<std::string> saveLoadedTopics() const;
	// Replaces the registered topics by those of ids; always true.
	bool restoreLoadedTopics(const std::vector<std::string> &ids);

	std::vector<Node> topLevelTopics;
	std::unordered_map<std::string, Node> topicsById;
	// Categories whose file failed to load; never probed again in this process.
	std::unordered_set<std::string> missingCategoryIds;
	std::shared_ptr<ActivityDBProtocol> activityDatabase;
};

// The localized text of a guide string.
std::string guideText(const VxJsonLocalizedString &text);

// The one registry of the program; it starts empty and is never replaced.
extern const std::shared_ptr<VxGuideTopicsRegistry> guideTopicsRegistry;
