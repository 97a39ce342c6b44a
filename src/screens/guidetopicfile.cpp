// Guide topic files: the id and path rules, reading a topic and its visuals, loading a topic by id.
#include "src/screens/guidetopicfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/jsonfile.h"

#include <unordered_map>

using nlohmann::json;

namespace
{
// Both throw helpers are [[noreturn]], so functions such as reticuleButton() can end on one
// without a return value. The two topic loaders below catch what is thrown as std::exception and
// log it with the file's path.
[[noreturn]] void throwOther(const std::string &text, const json &at)
{
	throw json::other_error::create(600, text, &at);
}

[[noreturn]] void throwType(const std::string &text, const json &at)
{
	throw json::type_error::create(302, text, &at);
}

[[noreturn]] void throwUnknown(const std::string &value, const json &at)
{
	throwOther("Unknown value (\"" + value + "\")", at);
}

// The string of a value that must be one, else the type error naming what it was.
std::string expectString(const json &value)
{
	if (!value.is_string())
	{
		throwType(std::string("invalid type of value - expecting string, got: ") + value.type_name(), value);
	}
	return value.get<std::string>();
}

// Accepts a name or a whole number from 0 to 6, so "BUILD" and 3 both yield 3. A number out of
// range, or one stored as floating point such as 2.5, is an unknown value; a boolean, null, array
// or object is a type error.
int32_t reticuleButton(const json &value)
{
	static const std::unordered_map<std::string, int32_t> names = {
	    {"CANCEL", 0}, {"FACTORY", 1}, {"RESEARCH", 2}, {"BUILD", 3}, {"DESIGN", 4}, {"INTELMAP", 5}, {"COMMAND", 6}};
	if (value.is_string())
	{
		const auto it = names.find(value.get<std::string>());
		if (it == names.end())
		{
			throwUnknown(value.get<std::string>(), value);
		}
		return it->second;
	}
	if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 6)
	{
		return static_cast<int32_t>(value.get<int64_t>());
	}
	if (value.is_number())
	{
		throwUnknown(value.dump(), value);
	}
	throwType(std::string("invalid type of value: ") + value.type_name(), value);
}

// baseFolder joined with path, each leading "../" taking one folder off the base.
std::string resolveImagePath(std::string base, const std::string &path, const json &at)
{
	// One slash at the end is dropped first, so that "guidetopics/units/" and "guidetopics/units"
	// lose the same folder to a "../".
	if (!base.empty() && base.back() == '/')
	{
		base.pop_back();
	}
	size_t pos = 0;
	// With base "guidetopics/units", "../img/a.png" leaves "guidetopics" and gives
	// "guidetopics/img/a.png". A second "../" empties the base and a third throws. Only leading
	// steps are resolved: a "../" further inside the path stays as written.
	while (path.compare(pos, 3, "../") == 0)
	{
		if (base.empty())
		{
			throwOther("Invalid imagePath (\"" + path + "\"), has too many \"../\"", at);
		}
		const size_t slash = base.rfind('/');
		base = (slash == std::string::npos || slash == 0) ? std::string() : base.substr(0, slash);
		pos += 3;
	}
	// An emptied base gets no slash, so that none is put in front of the remaining path.
	if (!base.empty() && base.back() != '/')
	{
		base += '/';
	}
	return base + path.substr(pos);
}

// Cuts at the last slash: "guidetopics/units/tanks.json" gives "guidetopics/units". A path without
// a slash gives an empty folder.
std::string folderOf(const std::string &path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
} // namespace

std::optional<std::string> convertGuideTopicIdToExpectedJSONFilePath(const std::string &topicId, bool withExtension)
{
	if (topicId.empty())
	{
		ASSERT(false, "Empty guide topic id");
		return std::nullopt;
	}
	std::string path = "guidetopics";
	size_t start = 0;
	// Each "::" closes one folder name. For units::tanks the loop adds "/units" and leaves start
	// at 7; the remaining "tanks" is added after it.
	for (size_t sep = topicId.find("::"); sep != std::string::npos; sep = topicId.find("::", start))
	{
		path += "/" + topicId.substr(start, sep - start);
		start = sep + 2;
	}
	// An id ending in "::" has nothing left here, so "units::" gives "guidetopics/units" without a
	// slash at the end. loadWildcardTopicIds() adds that slash itself.
	if (start < topicId.size())
	{
		path += "/" + topicId.substr(start);
	}
	if (withExtension)
	{
		path += ".json";
	}
	return path;
}

std::string guideTopicFilePathToTopicId(const std::string &path)
{
	if (path.empty())
	{
		ASSERT(false, "Empty path?");
		return {};
	}
	std::vector<std::string> parts;
	size_t start = 0;
	for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start))
	{
		parts.push_back(path.substr(start, slash - start));
		start = slash + 1;
	}
	parts.push_back(path.substr(start));
	std::string id;
	// The root folder is dropped only when it is the first part; a path that starts elsewhere
	// keeps all its parts in the id.
	const size_t first = parts.front() == "guidetopics" ? 1 : 0;
	for (size_t i = first; i < parts.size(); ++i)
	{
		id += (i > first ? "::" : "") + parts[i];
	}
	const std::string extension = ".json";
	// Only a ".json" at the very end is removed. The size test comes first because the subtraction
	// would wrap for an id shorter than the extension.
	if (id.size() >= extension.size() && id.compare(id.size() - extension.size(), extension.size(), extension) == 0)
	{
		id.resize(id.size() - extension.size());
	}
	return id;
}

// JSON booleans and the strings "true" and "false" mean the same; "campaign" exists only as a
// string. Matching is case-sensitive, so "True" throws.
void from_json(const json &value, VxStatVisual::OnlyIfKnown &result)
{
	if (value.is_boolean())
	{
		result = value.get<bool>() ? VxStatVisual::OnlyIfKnown::True : VxStatVisual::OnlyIfKnown::False;
		return;
	}
	if (!value.is_string())
	{
		throwType(std::string("invalid type of value: ") + value.type_name(), value);
	}
	const std::string text = value.get<std::string>();
	if (text == "false")
	{
		result = VxStatVisual::OnlyIfKnown::False;
	}
	else if (text == "true")
	{
		result = VxStatVisual::OnlyIfKnown::True;
	}
	else if (text == "campaign")
	{
		result = VxStatVisual::OnlyIfKnown::Campaign;
	}
	else
	{
		throwUnknown(text, value);
	}
}

void from_json(const json &value, VxStatVisual &result)
{
	// Reset first, so that nothing from an earlier use of result survives. A bare string is
	// shorthand for an object with just that id and leaves onlyIfKnown at False.
	result = {};
	if (value.is_string())
	{
		result.id = value.get<std::string>();
		return;
	}
	if (!value.is_object())
	{
		throwType(std::string("invalid type of value for \"stat\": ") + value.type_name(), value);
	}
	result.id = value.at("id").get<std::string>();
	if (value.contains("onlyIfKnown"))
	{
		result.onlyIfKnown = value.at("onlyIfKnown").get<VxStatVisual::OnlyIfKnown>();
	}
}

void from_json(const json &value, SECONDARY_ORDER &result)
{
	// The names in topic files do not all match the enumerators: "HALTTYPE" gives SECORDER_HALT
	// and "ACCEPT_RETREP" gives SECORDER_ACCEPT_RETREAT.
	static const std::unordered_map<std::string, SECONDARY_ORDER> names = {
	    {"ATTACK_RANGE", SECORDER_ATTACK_RANGE},
	    {"REPAIR_LEVEL", SECORDER_REPAIR_LEVEL},
	    {"ATTACK_LEVEL", SECORDER_ATTACK_LEVEL},
	    {"ASSIGN_PRODUCTION", SECORDER_ASSIGN_PRODUCTION},
	    {"ASSIGN_CYBORG_PRODUCTION", SECORDER_ASSIGN_CYBORG_PRODUCTION},
	    {"CLEAR_PRODUCTION", SECORDER_CLEAR_PRODUCTION},
	    {"RECYCLE", SECORDER_RECYCLE},
	    {"PATROL", SECORDER_PATROL},
	    {"HALTTYPE", SECORDER_HALT},
	    {"RETURN_TO_LOC", SECORDER_RETURN_TO_LOC},
	    {"FIRE_DESIGNATOR", SECORDER_FIRE_DESIGNATOR},
	    {"ASSIGN_VTOL_PRODUCTION", SECORDER_ASSIGN_VTOL_PRODUCTION},
	    {"CIRCLE", SECORDER_CIRCLE},
	    {"ACCEPT_RETREP", SECORDER_ACCEPT_RETREAT}};
	const std::string name = expectString(value);
	const auto it = names.find(name);
	if (it == names.end())
	{
		throwUnknown(name, value);
	}
	result = it->second;
}

void from_json(const json &value, ActivityManager::GameMode &result)
{
	using Mode = ActivityManager::GameMode;
	static const std::unordered_map<std::string, Mode> names = {{"campaign", Mode::CAMPAIGN},
	                                                            {"challenge", Mode::CHALLENGE},
	                                                            {"skirmish", Mode::SKIRMISH},
	                                                            {"multiplayer", Mode::MULTIPLAYER}};
	const std::string name = expectString(value);
	const auto it = names.find(name);
	if (it == names.end())
	{
		throwUnknown(name, value);
	}
	result = it->second;
}

void from_json(const json &value, VxGuideVisual &result)
{
	result = {};
	if (!value.is_object())
	{
		return; // drawn as an empty visual
	}
	bool found = false;
	// The keys are tried in this order, not in the file's, so the error for a second key names
	// whichever comes later in this list. Other keys are ignored, and an object with none of these
	// leaves an empty visual.
	for (const char *key : {"stat", "droidTemplate", "retButId", "imagePath", "secondaryUnitOrderButtons"})
	{
		const auto it = value.find(key);
		if (it == value.end())
		{
			continue;
		}
		if (found)
		{
			throwOther(std::string("Visual must be a single type, but found additional key: (\"") + key + "\")", value);
		}
		found = true;
		const std::string name = key;
		if (name == "stat")
		{
			result.stat = it->get<VxStatVisual>();
		}
		else if (name == "droidTemplate")
		{
			// Kept as raw JSON; its content is not checked while the topic is read.
			result.droidTemplate = *it;
		}
		else if (name == "retButId")
		{
			result.retButId = reticuleButton(*it);
		}
		else if (name == "imagePath")
		{
			result.imagePath = it->get<std::string>();
		}
		else
		{
			result.secondaryUnitOrderButtons = it->get<SECONDARY_ORDER>();
		}
	}
}

VxGuideTopic readGuideTopic(const json &value, const std::string &expectedId, const std::string &baseFolder)
{
	if (!value.is_object())
	{
		throwType(std::string("type must be an object, but is ") + value.type_name(), value);
	}
	VxGuideTopic topic;
	// at() throws on a missing key, which makes "id", "title" and "contents" required. The keys
	// tested with contains() or find() are optional and otherwise keep the defaults of
	// VxGuideTopic.
	topic.id = value.at("id").get<std::string>();
	// Ties a topic to its place: id and path are derived from each other, so a file moved to
	// another folder with its old id is rejected.
	if (topic.id != expectedId)
	{
		throwOther("\"id\" must match expected (\"" + expectedId + "\"), but is \"" + topic.id + "\"", value);
	}
	if (value.contains("version"))
	{
		topic.version = value.at("version").get<std::string>();
	}
	if (value.contains("sort"))
	{
		topic.sort = value.at("sort").get<std::string>();
	}
	topic.title = value.at("title").get<VxJsonLocalizedString>();
	if (const auto it = value.find("visual"); it != value.end())
	{
		if (!it->is_object() && !it->is_array())
		{
			throwType(std::string("type must be an object or array, but is ") + it->type_name(), *it);
		}
		// A single object becomes a one-element array, so that both forms go through the same
		// loop.
		const json list = it->is_object() ? json::array({*it}) : *it;
		for (const json &element : list)
		{
			VxGuideVisual visual = element.get<VxGuideVisual>();
			// Resolved here because from_json() does not know the topic's folder. An empty path
			// stays empty; resolving it would turn it into the folder itself.
			if (visual.imagePath && !visual.imagePath->empty())
			{
				visual.imagePath = resolveImagePath(baseFolder, *visual.imagePath, element);
			}
			topic.visuals.push_back(std::move(visual));
		}
	}
	topic.contents = value.at("contents").get<std::vector<VxJsonLocalizedString>>();
	if (value.contains("links"))
	{
		topic.links = value.at("links").get<std::vector<std::string>>();
	}
	if (const auto it = value.find("applicableModes"); it != value.end())
	{
		const auto modes = it->get<std::vector<ActivityManager::GameMode>>();
		// The set makes a mode listed twice count once. An empty array still sets the optional, to
		// an empty set.
		topic.applicableModes.emplace(modes.begin(), modes.end());
	}
	return topic;
}

std::shared_ptr<VxGuideTopic> loadVXGuideTopicByTopicId(const std::string &topicId)
{
	const auto path = convertGuideTopicIdToExpectedJSONFilePath(topicId, true);
	if (!path)
	{
		return nullptr;
	}
	std::string readPath = *path;
	auto object = vxLoadJsonObjectFromFile(readPath);
	// For units::tanks, "guidetopics/units/tanks.json" is tried first and
	// "guidetopics/units/tanks/_index.json" second. The second is read only when the first yields
	// no object; a first file that loads but is not a valid topic gives null at once.
	if (!object)
	{
		const auto indexPath = convertGuideTopicIdToExpectedJSONFilePath(topicId + "::_index", true);
		readPath = indexPath.value_or(std::string());
		object = indexPath ? vxLoadJsonObjectFromFile(readPath) : std::nullopt;
		if (!object)
		{
			return nullptr;
		}
	}
	try
	{
		// An index file must carry the plain id too, without "::_index". Images resolve against
		// the folder of the plain path for both files, which is "guidetopics/units" for
		// units::tanks.
		return std::make_shared<VxGuideTopic>(readGuideTopic(*object, topicId, folderOf(*path)));
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "JSON document from %s is invalid: %s", readPath.c_str(), e.what());
		return nullptr;
	}
}

bool loadWildcardTopicIds(const std::string &categoryId, bool recursive,
                          const std::unordered_set<std::string> &excludedTopicIds,
                          const std::function<void(const std::shared_ptr<VxGuideTopic> &)> &onTopic)
{
	// categoryId is the wildcard without its stars. This refuses "*" and "::*", which name no
	// category, and "units*", which lacks the separator.
	if (categoryId.size() <= 2 || categoryId.compare(categoryId.size() - 2, 2, "::") != 0)
	{
		ASSERT(false, "Unexpected wildcard guide topic id: %s", (categoryId + (recursive ? "**" : "*")).c_str());
		return false;
	}
	std::string folder = convertGuideTopicIdToExpectedJSONFilePath(categoryId, false).value_or(std::string());
	if (folder.empty() || folder.back() != '/')
	{
		folder += '/';
	}
	const std::string extension = ".json";
	VX_PHYSFS_enumerateFilesEx(
	    folder.c_str(),
	    [&](const char *name)
	    {
		    const std::string path = folder + name;
		    // folder ends in a slash, so one is found for each name and the "_index.json"
		    // comparison starts right after it.
		    const size_t slash = path.rfind('/');
		    if (path.size() < extension.size() ||
		        path.compare(path.size() - extension.size(), extension.size(), extension) != 0 ||
		        path.compare(slash + 1, std::string::npos, "_index.json") == 0)
		    {
			    return true;
		    }
		    const std::string id = guideTopicFilePathToTopicId(path);
		    if (excludedTopicIds.count(id) != 0)
		    {
			    return true;
		    }
		    const auto object = vxLoadJsonObjectFromFile(path);
		    if (!object)
		    {
			    return true;
		    }
		    std::shared_ptr<VxGuideTopic> topic;
		    try
		    {
			    topic = std::make_shared<VxGuideTopic>(readGuideTopic(*object, id, folderOf(path)));
		    }
		    catch (const std::exception &e)
		    {
			    // An invalid file is logged and left out while the others still reach onTopic.
			    // That call stands outside the try block, so an exception of its own is not logged
			    // as invalid JSON.
			    debug(LOG_ERROR, "JSON document from %s is invalid: %s", path.c_str(), e.what());
			    return true;
		    }
		    onTopic(topic);
		    return true;
	    },
	    recursive);
	// True says that the category id was well formed, even if no topic reached onTopic.
	return true;
}
