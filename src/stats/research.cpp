// Research topics: loading the research document, prerequisite resolution, cycle and category checks.
#include "stats/research.h"
#include "objects/controlhooks.h"

#include <algorithm>
#include <map>
#include <set>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imd.h"
#include "stats/jsonvalues.h"
#include "stats/stats.h"
#include "structure/structurestats.h"

using nlohmann::json;
using namespace statsjson;

// Builds the research topics from a JSON document and answers questions about them. loadResearch
// first reads every topic, then turns prerequisite names into indices, rejects cycles, and finally
// checks and numbers the categories; each stage relies on the one before. Topics refer to one
// another by their position in asResearch, so that order must not change once they are loaded. The
// remaining functions look up topics and icons, keep the self-repair flags and reset the shared
// state.
std::vector<RESEARCH> asResearch;
std::vector<PlayerResearchState> playerResearchLists[MAX_PLAYERS];
ResearchCalculationMode researchCalculationMode = ResearchCalculationMode::Unset;
int32_t aDefaultSensor[MAX_PLAYERS];
int32_t aDefaultECM[MAX_PLAYERS];
int32_t aDefaultRepair[MAX_PLAYERS];

// Maps a category name to the indices of its topics. After checkAndOrderCategories it holds only
// categories that passed the check.
static std::map<std::string, std::vector<size_t>> researchCategoryIndex;
static bool selfRepairFlags[MAX_PLAYERS];

namespace
{
// researchIconIndexFromImage hands out positions in this table, so inserting or reordering entries
// changes its results.
const struct
{
	const char *name;
	uint16_t id;
} researchIcons[] = {
    {"IMAGE_ROCKET", 103},           {"IMAGE_CANNON", 104},
    {"IMAGE_HOVERCRAFT", 105},       {"IMAGE_ECM", 107},
    {"IMAGE_PLASCRETE", 108},        {"IMAGE_TRACKS", 144},
    {"IMAGE_RES_DROIDTECH", 148},    {"IMAGE_RES_WEAPONTECH", 149},
    {"IMAGE_RES_COMPUTERTECH", 150}, {"IMAGE_RES_POWERTECH", 151},
    {"IMAGE_RES_SYSTEMTECH", 152},   {"IMAGE_RES_STRUCTURETECH", 153},
    {"IMAGE_RES_CYBORGTECH", 253},   {"IMAGE_RES_DEFENCE", 314},
    {"IMAGE_RES_QUESTIONMARK", 154}, {"IMAGE_RES_GRPACC", 318},
    {"IMAGE_RES_GRPUPG", 315},       {"IMAGE_RES_GRPREP", 316},
    {"IMAGE_RES_GRPROF", 317},       {"IMAGE_RES_GRPDAM", 319},
};

std::string trim(const std::string &text)
{
	const char *ws = " \t\r\n";
	size_t begin = text.find_first_not_of(ws);
	// Text made up only of white space has no first character to keep and gives an empty string;
	// without this test the substr below would start out of range.
	if (begin == std::string::npos)
	{
		return std::string();
	}
	size_t end = text.find_last_not_of(ws);
	return text.substr(begin, end - begin + 1);
}

const char *modeName(ResearchCalculationMode mode)
{
	switch (mode)
	{
	case ResearchCalculationMode::Compat:
		return "compat";
	case ResearchCalculationMode::Improved:
		return "improved";
	default:
		return "invalid";
	}
}

std::vector<std::string> textList(const json &group, const char *key)
{
	// A missing key counts as an empty list, so the readers below need no test of their own for
	// optional lists.
	return has(group, key) ? toTextList(group.at(key)) : std::vector<std::string>();
}

void readComponentList(const json &group, const char *key, const char *listName, const RESEARCH &topic,
                       std::vector<COMPONENT_STATS *> &out)
{
	for (const std::string &raw : textList(group, key))
	{
		std::string item = trim(raw);
		COMPONENT_STATS *psComp = lookupStatsById(item);
		if (psComp == nullptr)
		{
			ASSERT(false, "Invalid item '%s' in list of %s of research '%s' ", item.c_str(), listName,
			       topic.name.c_str());
			// An unknown item is reported and left out; the rest of the list is still used and the
			// load does not fail.
			continue;
		}
		out.push_back(psComp);
	}
}

void readStructureList(const json &group, const char *key, const char *listName, const RESEARCH &topic,
                       std::vector<uint16_t> &out)
{
	for (const std::string &raw : textList(group, key))
	{
		std::string item = trim(raw);
		int32_t index = structStatsIndexByName(item.c_str());
		// The sign has to be tested before narrowing, since a negative index would turn into a
		// large valid-looking uint16_t.
		if (index < 0)
		{
			ASSERT(false, "Invalid item '%s' in list of %s of research '%s' ", item.c_str(), listName,
			       topic.name.c_str());
			continue;
		}
		out.push_back(uint16_t(index));
	}
}

// Reads one topic group; false when a rule of the file format fails the load.
bool readTopic(const json &g, RESEARCH &topic)
{
	// The name is read first because the messages further down use it to identify the topic.
	topic.name = textValue(g, "name", "");
	topic.category = textValue(g, "category", "");
	// The new topic joins asResearch only after this function succeeds, so it cannot collide with
	// itself here.
	for (const RESEARCH &other : asResearch)
	{
		if (other.id == topic.id)
		{
			ASSERT(false, "Research name has already been used - %s", topic.id.c_str());
			ASSERT(false, "Research name '%s' used already", topic.id.c_str());
			return false;
		}
	}
	topic.results = has(g, "results") ? g.at("results") : json::array();
	std::string subIcon = textValue(g, "subgroupIconID", "");
	if (!subIcon.empty())
	{
		topic.subGroupIconID = setIconID(subIcon.c_str(), topic.name.c_str());
	}
	uint32_t keyTopic = uintValue(g, "keyTopic", 0);
	// Checked at full width, before narrowing to 8 bits, where 256 would become 0 and pass. A bad
	// value is reported and replaced by 0 without failing the load.
	if (keyTopic > 1)
	{
		ASSERT(false, "Invalid keyTopic for research topic - '%s' ", topic.name.c_str());
		keyTopic = 0;
	}
	topic.keyTopic = uint8_t(keyTopic);
	uint32_t exclude = uintValue(g, "excludeFromCheats", 0);
	if (exclude > 1)
	{
		ASSERT(false, "Invalid excludeFromCheats for research topic - '%s' ", topic.name.c_str());
		exclude = 0;
	}
	topic.excludeFromCheats = uint8_t(exclude);
	topic.techCode = uint8_t(uintValue(g, "techCode", 0));
	if (topic.techCode > 1)
	{
		ASSERT(false, "Invalid tech code for research topic - '%s' ", topic.name.c_str());
		topic.techCode = 1;
	}
	topic.disabledWhen = uint8_t(uintValue(g, "disabledWhen", 0));
	// Only the low six bits may be set: 63 passes and 64 is reported. The value is kept either
	// way.
	ASSERT((topic.disabledWhen & 0xC0) == 0, "Invalid disabled tech flag for research topic - '%s' ",
	       topic.name.c_str());
	std::string icon = textValue(g, "iconID", "");
	if (!icon.empty())
	{
		topic.iconID = setIconID(icon.c_str(), topic.name.c_str());
	}
	std::string statID = textValue(g, "statID", "");
	if (!statID.empty())
	{
		topic.psStat = lookupAnyStatsById(statID);
		// A statID that names nothing fails the whole load, unlike an unknown entry in the
		// component and structure lists, which is just skipped.
		if (topic.psStat == nullptr)
		{
			ASSERT(false, "Could not find stats for %s research %s", statID.c_str(), topic.name.c_str());
			return false;
		}
	}
	std::string imdName = textValue(g, "imdName", "");
	if (!imdName.empty())
	{
		topic.pIMD = modelGet(imdName);
		// A missing model is only reported; the topic loads with a null pointer here.
		ASSERT(topic.pIMD != nullptr, "Cannot find the research PIE '%s' for record '%s'", imdName.c_str(),
		       topic.name.c_str());
	}
	std::string imdName2 = textValue(g, "imdName2", "");
	if (!imdName2.empty())
	{
		topic.pIMD2 = modelGet(imdName2);
		ASSERT(topic.pIMD2 != nullptr, "Cannot find the 2nd research '%s' PIE for record '%s'", imdName2.c_str(),
		       topic.name.c_str());
	}
	std::string msgName = textValue(g, "msgName", "");
	if (!msgName.empty())
	{
		// Depends on techCode having been read and corrected above. A minor topic's message is
		// ignored and leaves pViewData untouched.
		if (topic.techCode == TC_MINOR)
		{
			ASSERT(false,
			       "This research should not have a message associated with it, '%s' the message will be ignored!",
			       topic.name.c_str());
		}
		else
		{
			topic.pViewData = control::getViewData(msgName.c_str());
		}
	}
	uint32_t points = uintValue(g, "researchPoints", 0);
	// The points are stored in 16 bits, so 65535 is the largest value accepted. Anything higher
	// fails the load instead of wrapping round.
	if (points >= 65536)
	{
		ASSERT(false, "Research Points too high for research topic - '%s' ", topic.name.c_str());
		return false;
	}
	topic.researchPoints = uint16_t(points);
	uint32_t power = uintValue(g, "researchPower", 0);
	if (power >= 65536)
	{
		ASSERT(false, "Research Power too high for research topic - '%s' ", topic.name.c_str());
		return false;
	}
	topic.researchPower = power;

	readComponentList(g, "resultComponents", "result components", topic, topic.resultComponents);
	for (const std::string &item : textList(g, "replacedComponents"))
	{
		std::vector<std::string> parts;
		size_t start = 0;
		// Splits at every colon, and the piece after the last one is added below the loop. "A:B"
		// gives two parts and is accepted; "A" gives one and "A:B:C" three, and both are skipped.
		for (size_t pos; (pos = item.find(':', start)) != std::string::npos; start = pos + 1)
		{
			parts.push_back(item.substr(start, pos - start));
		}
		parts.push_back(item.substr(start));
		if (parts.size() != 2)
		{
			ASSERT(false,
			       "Invalid item '%s' in list of replaced components of research '%s'. Required format: "
			       "'oldItem:newItem, item1:item2'",
			       item.c_str(), topic.name.c_str());
			continue;
		}
		// Trimming each side allows spaces around the colon, as in "A : B".
		std::string oldId = trim(parts[0]), newId = trim(parts[1]);
		COMPONENT_STATS *oldComp = lookupStatsById(oldId);
		COMPONENT_STATS *newComp = lookupStatsById(newId);
		if (oldComp == nullptr || newComp == nullptr)
		{
			ASSERT(false, "Invalid item '%s' in list of replaced components of research '%s'. Wrong component code.",
			       (oldComp == nullptr ? oldId : newId).c_str(), topic.name.c_str());
			continue;
		}
		topic.replacedComponents.emplace_back(oldComp, newComp);
	}
	readComponentList(g, "redComponents", "redundant components", topic, topic.redComponents);
	readStructureList(g, "resultStructures", "result structures", topic, topic.resultStructures);
	readStructureList(g, "requiredStructures", "required structures", topic, topic.requiredStructures);
	readStructureList(g, "redStructures", "redundant structures", topic, topic.redStructures);
	return true;
}

// Depth-first search for a cycle; fills the path from the root to the topic that closes it.
bool findCycleFrom(size_t topic, std::set<size_t> &finished, std::set<size_t> &onPath, std::vector<size_t> &path)
{
	// A finished topic has had all its prerequisites followed without meeting a cycle, so topics
	// shared by several others are explored only once.
	if (finished.count(topic) != 0)
	{
		return false;
	}
	// Meeting a topic that is still being explored means that it requires itself through the
	// topics in between.
	if (onPath.count(topic) != 0)
	{
		path = {topic};
		return true;
	}
	onPath.insert(topic);
	for (uint16_t required : asResearch[topic].requiredResearch)
	{
		if (findCycleFrom(required, finished, onPath, path))
		{
			// Each caller puts itself in front while the recursion unwinds. If A requires B, B
			// requires C and C requires B, the path grows from B to C B, then B C B, then A B C B.
			path.insert(path.begin(), topic);
			return true;
		}
	}
	onPath.erase(topic);
	finished.insert(topic);
	return false;
}

bool findResearchDependencyCycle(std::vector<size_t> &path)
{
	std::set<size_t> finished, onPath;
	// Every topic serves as a starting point, because a cycle need not be reachable from the first
	// one. The shared finished set keeps later starts from repeating work.
	for (size_t root = 0; root < asResearch.size(); ++root)
	{
		if (findCycleFrom(root, finished, onPath, path))
		{
			return true;
		}
	}
	return false;
}

// Accepts a category only if exactly one member is not a prerequisite of another member. If C
// needs B and B needs A, only C is such an end and the category passes; two unrelated topics make
// two ends and fail. A rejected category is removed from the index and from its topics, but the
// load goes on.
void checkAndOrderCategories()
{
	for (auto it = researchCategoryIndex.begin(); it != researchCategoryIndex.end();)
	{
		std::vector<size_t> &members = it->second;
		size_t endNodes = 0;
		for (size_t a : members)
		{
			bool prerequisiteOfOther =
			    std::any_of(members.begin(), members.end(), [&](size_t b) { return isTransitivePrerequisite(a, b); });
			if (!prerequisiteOfOther)
			{
				++endNodes;
			}
		}
		if (endNodes != 1)
		{
			debug(LOG_VX, "Category graph has %zu potential source / edge nodes.", endNodes);
			debug(LOG_ERROR, "Research category items do not exist on a valid connected dependency graph: \"%s\"",
			      it->first.c_str());
			for (size_t member : members)
			{
				asResearch[member].category.clear();
			}
			// erase returns the next entry, which is why the loop header does not advance the
			// iterator and accepted categories do so at the bottom.
			it = researchCategoryIndex.erase(it);
			continue;
		}
		std::stable_sort(members.begin(), members.end(),
		                 [](size_t a, size_t b) { return isTransitivePrerequisite(a, b); });
		for (size_t i = 0; i < members.size(); ++i)
		{
			// Positions count from 1, so the chain A, B, C gets 1, 2 and 3, each with a size of 3.
			asResearch[members[i]].categoryPosition = uint16_t(i + 1);
			asResearch[members[i]].categorySize = uint16_t(members.size());
		}
		++it;
	}
}
} // namespace

// Returns false on a bad calculation mode, a topic that readTopic refuses or a prerequisite cycle.
// Topics read before the failure stay in asResearch.
bool loadResearch(const json &root, const std::string &path)
{
	ASSERT(root.is_object(), "VxConfig instance is in the middle of traversal");
	std::vector<std::vector<std::string>> requiredNames;
	for (const std::string &key : childGroups(root))
	{
		const json &g = root.at(key);
		// This group holds settings, not a topic, so it must be diverted before a topic is made
		// from it. Groups come in byte order, so topics whose names start with a capital letter
		// are read before it; reading a topic does not depend on the mode.
		if (key == "_config_")
		{
			std::string modeText = textValue(g, "calculationMode", "compat");
			ResearchCalculationMode mode;
			if (modeText == "compat")
			{
				mode = ResearchCalculationMode::Compat;
			}
			else if (modeText == "improved")
			{
				mode = ResearchCalculationMode::Improved;
			}
			else
			{
				ASSERT(false, "Invalid _config_ \"calculationMode\" value: \"%s\"", modeText.c_str());
				return false;
			}
			// The first mode set wins: a different one is logged and ignored, and loading
			// continues.
			if (researchCalculationMode != ResearchCalculationMode::Unset && researchCalculationMode != mode)
			{
				debug(LOG_ERROR, "Non-matching research JSON calculationModes");
				debug(
				    LOG_INFO,
				    "Research JSON file \"%s\" has specified a calculationMode (\"%s\") that does not match the first "
				    "loaded research JSON's calculationMode (\"%s\")",
				    path.c_str(), modeName(mode), modeName(researchCalculationMode));
			}
			else
			{
				researchCalculationMode = mode;
			}
			continue;
		}
		for (auto &list : playerResearchLists)
		{
			list.push_back(PlayerResearchState());
		}
		RESEARCH topic;
		topic.id = key;
		// The index equals the position the topic takes when it is appended below; the
		// prerequisite lists and the category index rely on this.
		topic.index = uint32_t(asResearch.size());
		topic.ref = STAT_RESEARCH + topic.index;
		if (!readTopic(g, topic))
		{
			return false;
		}
		// Only the names are collected here, because a prerequisite may come later in key order
		// and not exist yet. They are resolved once all topics are in place.
		requiredNames.push_back(textList(g, "requiredResearch"));
		asResearch.push_back(std::move(topic));
	}

	for (size_t i = 0; i < asResearch.size(); ++i)
	{
		for (const std::string &raw : requiredNames[i])
		{
			std::string name = trim(raw);
			RESEARCH *required = getResearch(name.c_str());
			if (required == nullptr)
			{
				ASSERT(false, "Invalid item '%s' in list of pre-requisites of research '%s' ", name.c_str(),
				       asResearch[i].name.c_str());
				// An unknown prerequisite is dropped, so the topic then depends only on those that
				// were found.
				continue;
			}
			asResearch[i].requiredResearch.push_back(uint16_t(required->index));
		}
	}

	std::vector<size_t> cycle;
	// Must follow the resolving of names, since the search runs over requiredResearch.
	if (findResearchDependencyCycle(cycle))
	{
		debug(LOG_ERROR, "A cycle was detected in the research dependency graph:");
		for (size_t topic : cycle)
		{
			debug(LOG_ERROR, "\t-> %s", asResearch[topic].id.c_str());
		}
		return false;
	}

	researchCategoryIndex.clear();
	for (const RESEARCH &topic : asResearch)
	{
		if (!topic.category.empty())
		{
			researchCategoryIndex[topic.category].push_back(topic.index);
		}
	}
	checkAndOrderCategories();

	// Compat is filled in only after all groups are read; setting it earlier would make a document
	// asking for "improved" look like a mismatch.
	if (researchCalculationMode == ResearchCalculationMode::Unset)
	{
		researchCalculationMode = ResearchCalculationMode::Compat;
	}
	return true;
}

// Compares ids exactly, including case, and logs a warning when nothing matches. The pointer leads
// into asResearch and is valid only until that vector grows or is cleared.
RESEARCH *getResearch(const char *researchName)
{
	for (RESEARCH &topic : asResearch)
	{
		if (topic.id == researchName)
		{
			return &topic;
		}
	}
	debug(LOG_WARNING, "Unknown research - %s", researchName);
	return nullptr;
}

uint16_t setIconID(const char *pIconName, const char *pName)
{
	for (const auto &icon : researchIcons)
	{
		if (std::string(icon.name) == pIconName)
		{
			return icon.id;
		}
	}
	// An unknown icon is reported and gives 0, so the topic still loads.
	ASSERT(false, "Invalid icon graphic %s for topic %s", pIconName, pName);
	return 0;
}

// Gives the position in researchIcons, not the image id: 103 gives 0 and 107 gives 3. An image
// outside the table gives -1.
int32_t researchIconIndexFromImage(uint16_t imageId)
{
	for (size_t i = 0; i < std::size(researchIcons); ++i)
	{
		if (researchIcons[i].id == imageId)
		{
			return int32_t(i);
		}
	}
	return -1;
}

// Goes through the topics in load order, so the first one wins if several share the same view
// data.
RESEARCH *findResearchForViewData(const VIEW_DATA *pViewData)
{
	for (RESEARCH &topic : asResearch)
	{
		if (topic.pViewData == pViewData)
		{
			return &topic;
		}
	}
	return nullptr;
}

// Tells whether b needs a, directly or through other topics, by walking backwards from b. If C
// needs B and B needs A, then A is a prerequisite of C but C is not one of A. A topic never counts
// as its own prerequisite.
bool isTransitivePrerequisite(size_t a, size_t b)
{
	if (a == b)
	{
		return false;
	}
	// Each topic once: trees of shared prerequisites would otherwise be walked once per route through them.
	std::vector<bool> seen(asResearch.size(), false);
	std::vector<size_t> stack{b};
	seen[b] = true;
	while (!stack.empty())
	{
		size_t current = stack.back();
		stack.pop_back();
		for (uint16_t required : asResearch[current].requiredResearch)
		{
			if (required == a)
			{
				return true;
			}
			if (required < seen.size() && !seen[required])
			{
				// Marked when pushed rather than when popped, so a topic reached by two routes is
				// not put on the stack twice.
				seen[required] = true;
				stack.push_back(required);
			}
		}
	}
	return false;
}

// The flag stays set until researchInitVars clears it for all players.
void enableSelfRepair(uint8_t player)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "invalid player: %hhu", player);
	selfRepairFlags[player] = true;
}

bool selfRepairEnabled(uint8_t player)
{
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "invalid player: %hhu", player);
	return selfRepairFlags[player];
}

// Empties the topics and categories and unsets the calculation mode, so that the next document
// loaded decides the mode afresh.
bool researchInitVars()
{
	asResearch.clear();
	researchCalculationMode = ResearchCalculationMode::Unset;
	researchCategoryIndex.clear();
	researchResetResultState(false);
	for (int i = 0; i < MAX_PLAYERS; ++i)
	{
		selfRepairFlags[i] = false;
		aDefaultSensor[i] = 0;
		aDefaultECM[i] = 0;
		aDefaultRepair[i] = 0;
	}
	return true;
}

// Destroys the topics, so pointers obtained from getResearch or findResearchForViewData must not
// be used afterwards. Unlike researchInitVars, it also empties the players' research lists, but
// leaves the self-repair flags and default components alone.
void researchReleaseAll()
{
	asResearch.clear();
	researchCalculationMode = ResearchCalculationMode::Unset;
	researchCategoryIndex.clear();
	for (auto &list : playerResearchLists)
	{
		list.clear();
	}
	researchResetResultState(true);
}

bool researchReleaseAllForResource()
{
	researchReleaseAll();
	// Releasing reports no failure, so the result is always true.
	return true;
}
