// Guide topic files: one JSON object per topic below "guidetopics", addressed by ids such as units::tanks.
#pragma once

#include "lib/framework/localizedstring.h"
#include "src/droid/orderdef.h"
#include "src/services/activity.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

struct VxStatVisual
{
	enum class OnlyIfKnown : uint8_t
	{
		False = 0,
		Campaign = 1,
		True = 2,
	};
	std::string id;
	OnlyIfKnown onlyIfKnown = OnlyIfKnown::False;
};

// A picture shown with a topic; at most one member is set.
struct VxGuideVisual
{
	std::optional<std::string> imagePath; // full data path
	std::optional<VxStatVisual> stat;
	std::optional<int32_t> retButId; // 0 to 6
	std::optional<SECONDARY_ORDER> secondaryUnitOrderButtons;
	std::optional<nlohmann::json> droidTemplate;
};

struct VxGuideTopic
{
	std::string id;
	std::optional<std::string> sort;
	std::string version = "0";
	VxJsonLocalizedString title;
	// Present but empty means every mode, as does absent.
	std::optional<std::unordered_set<ActivityManager::GameMode>> applicableModes;
	std::vector<VxGuideVisual> visuals;
	std::vector<VxJsonLocalizedString> contents;
	std::vector<std::string> links;
};

// "guidetopics/a/b.json" for a::b (without ".json" when asked); nothing for an empty id.
std::optional<std::string> convertGuideTopicIdToExpectedJSONFilePath(const std::string &topicId, bool withExtension);
// The id of the topic stored at path ("guidetopics/units/tanks.json" gives units::tanks).
std::string guideTopicFilePathToTopicId(const std::string &path);
// The topic of that id, read from its file or its folder's "_index.json"; null when there is none or it is
// not a valid topic.
std::shared_ptr<VxGuideTopic> loadVXGuideTopicByTopicId(const std::string &topicId);

// Hands every topic file of a wildcard's category folder ("units::"; with recursive, its sub-folders too) that
// loads to onTopic, leaving out "_index.json" files and excluded ids; false, with nothing listed, when categoryId
// is not a category.
bool loadWildcardTopicIds(const std::string &categoryId, bool recursive,
                          const std::unordered_set<std::string> &excludedTopicIds,
                          const std::function<void(const std::shared_ptr<VxGuideTopic> &)> &onTopic);

// Readers of the topic records; they throw the JSON library's type_error 302 or other_error 600.
void from_json(const nlohmann::json &json, VxStatVisual::OnlyIfKnown &value);
void from_json(const nlohmann::json &json, VxStatVisual &value);
void from_json(const nlohmann::json &json, SECONDARY_ORDER &value);
void from_json(const nlohmann::json &json, ActivityManager::GameMode &value);
// Reads one visual; imagePath stays as written until resolved against the topic's folder.
void from_json(const nlohmann::json &json, VxGuideVisual &value);
// Reads a topic that must carry expectedId; image paths are resolved against baseFolder.
VxGuideTopic readGuideTopic(const nlohmann::json &json, const std::string &expectedId, const std::string &baseFolder);
