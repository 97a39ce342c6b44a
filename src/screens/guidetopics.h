// The game guide's interface for the rest of the program: adding topics, shutting down, and its saved state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct VxWrappedGuideTopic;

enum ShowTopicFlags : int
{
	SHOWTOPIC_NONE = 0,
	SHOWTOPIC_FIRSTADD = 1,
	SHOWTOPIC_NEVERVIEWED = 2,
};

// Adds a topic (or, for an id ending in "*", the topics of its category except the excluded ones) to the guide;
// whether a plain topic was newly added or a wildcard was handled.
bool addGuideTopic(const std::string &topicId, int showFlags, const std::unordered_set<std::string> &excludedTopicIds);
// Whether the flags select the registered topic for showing (newlyAdded: this call registered it); a selected
// topic is shown unless topic pop-ups are disabled.
bool handleShowTopicFlags(const std::shared_ptr<VxWrappedGuideTopic> &node, int showFlags, bool newlyAdded,
                          const std::function<void(const std::string &)> &onTopicClosed);
// Empties the guide for the next game, forgets its screen and clears its pop-up setting.
void shutdownGameGuide();
// Whether any topic is registered; the in-game menu offers the guide only then.
bool guideHasTopics();
// Opens the guide (or brings its screen back) at its last topic, or the first one; false without a screen.
bool showGameGuide(const std::function<void()> &onClose, bool expandSidebar);
// Closes an open guide at once.
void closeGameGuide();
class VxGameGuideScreen;
std::shared_ptr<VxGameGuideScreen> currentGameGuideScreen();

// What a saved game keeps of the guide: the loaded topic ids and whether added topics may open the guide.
std::vector<std::string> saveLoadedGuideTopics();
bool restoreLoadedGuideTopics(const std::vector<std::string> &topicIds);
bool getDisableGuideTopicPopups();
void setDisableGuideTopicPopups(bool disabled);
