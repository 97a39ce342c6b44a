// The game guide's topics.
#pragma once

#include <string>
#include <unordered_set>

enum ShowTopicFlags : int
{
	SHOWTOPIC_NONE = 0,
	SHOWTOPIC_FIRSTADD = 1,
	SHOWTOPIC_NEVERVIEWED = 2,
};

// Adds a topic (or, for an id ending in "*", the topics of its category except the excluded ones) to the guide;
// whether a topic was added.
bool addGuideTopic(const std::string &topicId, int showFlags, const std::unordered_set<std::string> &excludedTopicIds);
