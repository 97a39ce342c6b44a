// View data registry and its four file formats: the line-oriented text format and the research, proximity and
// briefing JSON files.
#include "src/mission/viewdata.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonfile.h"
#include "lib/framework/resource.h"
#include "lib/framework/strres.h"
#include "lib/framework/vxconfig.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/sound/audio_id.h"
#include "src/mission/message.h"
#include "src/objects/viewnotify.h"

#include <libintl.h>
#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

// Parses message files into named records and keeps them in one registry, from which getViewData
// lends out raw pointers. Each loader builds a VIEW_DATA whose pData class matches its type,
// stamps it with the source file name and passes it to registerViewData once it is complete. The
// handle a loader returns carries the same file name, and viewDataShutDown compares it with the
// stamp to choose what to release. Text ids are resolved while loading, so globalStringTable has
// to be set up first. Records registered before a load fails stay registered.
bool releaseObjectives = true;

namespace
{
// Exclusive upper bound for soundId: ids 0 to 356 pass and 357 is refused.
constexpr int ID_MAX_SOUND = 357;

// Owns the records by name. The unique_ptr keeps a record at one address while entries around it
// come and go, which the raw pointers held by messages depend on.
std::map<std::string, std::unique_ptr<VIEW_DATA>> apsViewData;
// Records whose name a later file took over: messages may still show them.
std::vector<std::unique_ptr<VIEW_DATA>> replacedViewData;

// Allocated with strdup because the owner releases it with free(); a handle made with new would
// not match that.
const char *makeHandle(const std::string &fileName)
{
	return strdup(fileName.c_str());
}

// The newest record of a name wins. The previous one is moved aside instead of destroyed, because
// a MESSAGE may still point to it through pViewData. After two files both define "A",
// getViewData("A") gives the second file's record while older messages keep the first.
void registerViewData(std::unique_ptr<VIEW_DATA> record)
{
	auto &slot = apsViewData[record->name];
	if (slot)
	{
		replacedViewData.push_back(std::move(slot));
	}
	slot = std::move(record);
}

// Copies the text for a string table id. A missing table or an unknown id is reported and gives an
// empty string, which most callers store as it is, so textMsg keeps its place for that id and the
// load goes on.
std::string viewDataString(const char *id)
{
	const char *str = globalStringTable ? strresGetString(globalStringTable, id) : nullptr;
	if (!str)
	{
		debug(LOG_ERROR, "Cannot find the view data string with id \"%s\"", id);
		ASSERT(str, "Cannot find the view data string with id \"%s\"", id);
		return std::string();
	}
	return str;
}

// A sound file name as a sound id: "0" is none (-1); false when the name has no valid id.
bool soundId(const std::string &name, int32_t &audioID)
{
	// audioID is written only on success; on a false return it keeps what the caller had in it.
	if (name == "0")
	{
		audioID = -1;
		return true;
	}
	const int id = audioID_GetIDFromStr(name.c_str());
	if (id < 0)
	{
		debug(LOG_ERROR, "couldn't get ID %d for weapon sound %s", -1, name.c_str());
		ASSERT(false, "couldn't get ID %d for weapon sound %s", -1, name.c_str());
		return false;
	}
	if (id >= ID_MAX_SOUND)
	{
		debug(LOG_ERROR, "Invalid Weapon Sound ID - %d for weapon %s", id, name.c_str());
		ASSERT(false, "Invalid Weapon Sound ID - %d for weapon %s", id, name.c_str());
		return false;
	}
	audioID = id;
	return true;
}

// One comma-separated field. The width of 255 leaves room for the NUL in the char[256] buffers, so
// the two sizes have to change together. The scan set needs at least one character, so an empty
// field (",,") fails to match; optional fields hold "0" instead. Stopping at '\r' lets lines with
// Windows endings parse.
#define VX_FIELD "%255[^,'\r\n]"

// Reads one record of the text format from line; false fails the whole load.
bool readTextRecord(const char *line, const std::string &fileName)
{
	auto record = std::make_unique<VIEW_DATA>();
	char name[256] = {}, text[256] = {};
	unsigned count = 0;
	int pos = 0, n = 0;
	// %n stores the characters consumed and is not counted in sscanf's result, hence 2 and not 3.
	// For "MSG,2,ID_A,ID_B,..." the name is MSG, count is 2 and n is 5, so pos then stands on the
	// comma before ID_A. Every later read starts with that comma and moves pos on in the same way.
	if (sscanf(line, VX_FIELD ",%u%n", name, &count, &n) != 2)
	{
		debug(LOG_ERROR, "Malformed view data line in %s", fileName.c_str());
		return false;
	}
	pos += n;
	record->name = name;
	debug(LOG_MESSAGE, "Loaded %s", name);
	for (unsigned i = 0; i < count; ++i)
	{
		n = 0;
		if (sscanf(line + pos, "," VX_FIELD "%n", text, &n) != 1)
		{
			debug(LOG_ERROR, "Malformed view data line for %s", name);
			return false;
		}
		pos += n;
		record->textMsg.push_back(viewDataString(text));
	}
	int kind = -1;
	n = 0;
	// The kinds 0 to 3 are accepted, so VIEW_BEACON (4) cannot come from a file. The range check
	// has to precede the cast to VIEW_TYPE and the choice of field layout below.
	if (sscanf(line + pos, ",%d%n", &kind, &n) != 1 || kind < 0 || kind > int(VIEW_RPLX))
	{
		debug(LOG_ERROR, "Unknown ViewData type");
		ASSERT(false, "Unknown ViewData type");
		return false;
	}
	pos += n;
	record->type = static_cast<VIEW_TYPE>(kind);
	// Research layout: two model names, a sequence name, a sound name and a number that must be
	// present but is not used. The first model is required, while "0" stands for no second model
	// or no sound.
	if (kind == int(VIEW_RES))
	{
		char imd[256] = {}, imd2[256] = {}, seq[256] = {}, audio[256] = {};
		int unused = 0;
		n = 0;
		if (sscanf(line + pos, "," VX_FIELD "," VX_FIELD "," VX_FIELD "," VX_FIELD ",%d%n", imd, imd2, seq, audio,
		           &unused, &n) != 5)
		{
			debug(LOG_ERROR, "Malformed research view data %s", name);
			return false;
		}
		auto research = std::make_unique<VIEW_RESEARCH>();
		research->pIMD = modelGet(imd);
		if (!research->pIMD)
		{
			debug(LOG_ERROR, "Cannot find the PIE for message %s", name);
			ASSERT(false, "Cannot find the PIE for message %s", name);
			return false;
		}
		if (strcmp(imd2, "0") != 0)
		{
			research->pIMD2 = modelGet(imd2);
			if (!research->pIMD2)
			{
				debug(LOG_ERROR, "Cannot find the 2nd PIE for message %s", name);
				ASSERT(false, "Cannot find the 2nd PIE for message %s", name);
				return false;
			}
		}
		research->sequenceName = seq;
		if (strcmp(audio, "0") != 0)
		{
			research->audio = audio;
		}
		record->pData = std::move(research);
	}
	else if (kind == int(VIEW_PROX))
	{
		// The coordinates are read as signed numbers so that a negative one can be reported.
		// Converted straight to the unsigned members, -1 would turn into 4294967295 and look like
		// a large position.
		int x = 0, y = 0, z = 0, proxType = 0;
		char audio[256] = {};
		n = 0;
		if (sscanf(line + pos, ", %d,%d,%d," VX_FIELD ",%d%n", &x, &y, &z, audio, &proxType, &n) != 5)
		{
			debug(LOG_ERROR, "Malformed proximity view data %s", name);
			return false;
		}
		auto prox = std::make_unique<VIEW_PROXIMITY>();
		if (!soundId(audio, prox->audioID))
		{
			return false;
		}
		// Picks the message for the first negative coordinate in the order x, y, z; null means
		// that all three are acceptable. Each text has a single %s, filled with the record name.
		const char *negative = x < 0   ? "Negative X coord for prox message - %s"
		                       : y < 0 ? "Negative Y coord for prox message - %s"
		                       : z < 0 ? "Negative Z coord for prox message - %s"
		                               : nullptr;
		if (negative)
		{
			debug(LOG_ERROR, negative, name);
			return false;
		}
		if (proxType < 0 || proxType > 2)
		{
			debug(LOG_ERROR, "Invalid proximity message sub type - %s", name);
			return false;
		}
		prox->x = uint32_t(x);
		prox->y = uint32_t(y);
		prox->z = uint32_t(z);
		prox->proxType = uint32_t(proxType);
		record->pData = std::move(prox);
	}
	else
	{
		// Both briefing kinds come here: a sequence count, then for each sequence its header, its
		// subtitle ids and a sound field with a number.
		unsigned sequences = 0;
		n = 0;
		if (sscanf(line + pos, ",%u%n", &sequences, &n) != 1)
		{
			debug(LOG_ERROR, "Malformed briefing view data %s", name);
			return false;
		}
		pos += n;
		auto replay = std::make_unique<VIEW_REPLAY>();
		for (unsigned s = 0; s < sequences; ++s)
		{
			SEQ_ENTRY entry;
			char video[256] = {};
			unsigned lines = 0, loop = 0;
			int loopedLines = 0;
			n = 0;
			bool read = false;
			// The two kinds differ only in the sequence header. VIEW_RPL has "video,lines" and
			// leaves loop at 0; VIEW_RPLX has "video,loop,lines". With VIEW_RPLX, "intro,1,2"
			// means that intro has loop 1 and two subtitle ids follow. A negative line count there
			// is taken as 0.
			if (kind == int(VIEW_RPL))
			{
				read = sscanf(line + pos, "," VX_FIELD ",%u%n", video, &lines, &n) == 2;
			}
			else
			{
				read = sscanf(line + pos, "," VX_FIELD ",%u,%d%n", video, &loop, &loopedLines, &n) == 3;
				lines = unsigned(std::max(loopedLines, 0));
			}
			if (!read)
			{
				debug(LOG_ERROR, "Malformed briefing sequence in %s", name);
				return false;
			}
			pos += n;
			entry.sequenceName = video;
			entry.loop = uint8_t(loop);
			for (unsigned i = 0; i < lines; ++i)
			{
				n = 0;
				if (sscanf(line + pos, "," VX_FIELD "%n", text, &n) != 1)
				{
					debug(LOG_ERROR, "Malformed briefing subtitle in %s", name);
					return false;
				}
				pos += n;
				entry.textMsg.push_back(viewDataString(text));
			}
			char audio[256] = {};
			int unused = 0;
			n = 0;
			// The sound name and the number after it must be present even when there is no sound,
			// or the next sequence would be read from the wrong position. The number itself is
			// dropped.
			if (sscanf(line + pos, "," VX_FIELD ",%d%n", audio, &unused, &n) != 2)
			{
				debug(LOG_ERROR, "Malformed briefing sound in %s", name);
				return false;
			}
			pos += n;
			// A sound name other than "0" is reported but still stored in the entry, and the load
			// continues.
			if (strcmp(audio, "0") != 0)
			{
				debug(LOG_ERROR, "Unexpected separate audio track provided (%s), for %s in %s - this is deprecated!",
				      audio, video, fileName.c_str());
				ASSERT(false, "Unexpected separate audio track provided (%s), for %s in %s - this is deprecated!",
				       audio, video, fileName.c_str());
				entry.audio = audio;
			}
			replay->seqList.push_back(std::move(entry));
		}
		// Once parsed, both briefing layouts have the same shape, so VIEW_RPLX is stored as
		// VIEW_RPL and readers of the registry need to handle just one kind.
		record->type = VIEW_RPL;
		record->pData = std::move(replay);
	}
	// The stamp that ties the record to its file for viewDataShutDown. It must be set before the
	// record is moved into the registry.
	record->fileName = fileName;
	registerViewData(std::move(record));
	return true;
}

// True means the file is absent and the caller has to give up; the error has been logged by then.
bool fileMissing(const char *fileName)
{
	if (PHYSFS_exists(fileName))
	{
		return false;
	}
	debug(LOG_ERROR, "%s not found", fileName);
	ASSERT(PHYSFS_exists(fileName), "%s not found", fileName);
	return true;
}

// "text" of a research record: a string or an array of strings.
std::vector<std::string> researchText(const nlohmann::json &value)
{
	// Each line is cleaned in a fixed order. Tabs go first because gettext looks the text up by
	// its exact characters, and the doubled percent signs are reduced afterwards, in the
	// translated text.
	std::vector<std::string> lines;
	auto add = [&](std::string line)
	{
		line.erase(std::remove(line.begin(), line.end(), '\t'), line.end());
		line = gettext(line.c_str());
		// Turns "%%" into "%". The search resumes one past the sign that was kept, so that sign is
		// not paired again: "100%%" becomes "100%" and "%%%%" becomes "%%", not "%".
		for (size_t at = line.find("%%"); at != std::string::npos; at = line.find("%%", at + 1))
		{
			line.erase(at, 1);
		}
		lines.push_back(std::move(line));
	};
	for (const VxString &line : json_variant(value).toVxStringList())
	{
		add(line.toUtf8());
	}
	return lines;
}

// A missing member and one that is not a string both read as empty, so callers cannot tell the two
// apart and treat them as not given.
std::string stringMember(const nlohmann::json &object, const char *key)
{
	const auto it = object.find(key);
	return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Read as every configuration value is: 1024.0 is 1024, and a negative number wraps (so a negative kind fails).
uint32_t unsignedMember(const nlohmann::json &object, const char *key)
{
	return json_getKeyValue(object, key, json_variant(0)).toUInt();
}

// The document's "type" must name the format and its list member must be an object; null otherwise.
const nlohmann::json *checkedList(const nlohmann::json &root, const char *fileName, const char *type,
                                  const char *listKey, const char *notObjectMessage)
{
	// The result points into root, so root has to outlive it and stay unchanged while the list is
	// walked. notObjectMessage is used as a format string and must hold exactly one %s, for the
	// file name.
	const auto typeIt = root.find("type");
	if (typeIt == root.end())
	{
		debug(LOG_ERROR, "Missing required \"type\" key: %s", fileName);
		return nullptr;
	}
	if (!typeIt->is_string() || typeIt->get<std::string>() != type)
	{
		debug(LOG_ERROR, "Unexpected \"type\" - expecting \"%s\": %s", type, fileName);
		return nullptr;
	}
	const auto listIt = root.find(listKey);
	if (listIt == root.end())
	{
		debug(LOG_ERROR, "Missing required \"%s\" key: %s", listKey, fileName);
		return nullptr;
	}
	if (!listIt->is_object())
	{
		debug(LOG_ERROR, notObjectMessage, fileName);
		return nullptr;
	}
	return &*listIt;
}

// One "sequences" element of a briefing; false when a member has the wrong type.
bool readSequence(const nlohmann::json &element, SEQ_ENTRY &entry)
{
	// entry may be partly filled when this returns false, so the caller must drop it. The members
	// video, loop and subtitles are all required.
	if (!element.is_object())
	{
		return false;
	}
	const auto video = element.find("video");
	const auto loop = element.find("loop");
	const auto subtitles = element.find("subtitles");
	if (video == element.end() || !video->is_string() || loop == element.end() ||
	    !(loop->is_number() || loop->is_boolean()) || subtitles == element.end())
	{
		return false;
	}
	entry.sequenceName = video->get<std::string>();
	// Accepts true or false as well as numbers. A fraction is cut off, so 2.7 gives 2. The clamp
	// comes before the conversion because turning a double outside the int range into an int is
	// undefined behaviour.
	entry.loop = uint8_t(loop->is_boolean()          ? int(loop->get<bool>())
	                     : loop->is_number_integer() ? loop->get<int>()
	                                                 : int(std::clamp(loop->get<double>(), -2147483648.0, 2147483647.0)));
	debug(LOG_VX, "Sequence name: %s", entry.sequenceName.c_str());
	debug(LOG_VX, "Sequence loop: %d", int(entry.loop));
	// Subtitles may be a list of string ids or one id. Empty ids are skipped before the lookup, so
	// a sequence without subtitles logs no error; any other JSON type rejects the sequence.
	if (subtitles->is_array())
	{
		debug(LOG_VX, "Sequence subtitle array: %s", subtitles->dump().c_str());
		for (const auto &line : *subtitles)
		{
			if (!line.is_string())
			{
				return false;
			}
			if (!line.get<std::string>().empty())
			{
				entry.textMsg.push_back(viewDataString(line.get<std::string>().c_str()));
			}
		}
		return true;
	}
	if (!subtitles->is_string())
	{
		return false;
	}
	debug(LOG_VX, "Sequence subtitle string: %s", subtitles->get<std::string>().c_str());
	if (!subtitles->get<std::string>().empty())
	{
		entry.textMsg.push_back(viewDataString(subtitles->get<std::string>().c_str()));
	}
	return true;
}
} // namespace

// The registry keeps ownership: the pointer is good until viewDataShutDown releases the record. A
// null name is looked up as an empty one. A miss is logged as an error, with the list of known
// names first when LOG_VX is on, so this is not a quiet way to test whether a name exists.
VIEW_DATA *getViewData(const char *name)
{
	const auto it = apsViewData.find(name ? name : "");
	VIEW_DATA *ptr = it != apsViewData.end() ? it->second.get() : nullptr;
	if (ptr)
	{
		return ptr;
	}
	if (debugPartEnabled[LOG_VX])
	{
		for (const auto &entry : apsViewData)
		{
			debug(LOG_VX, "\t%s", entry.first.c_str());
		}
	}
	debug(LOG_ERROR, "Message %s not found, run with --debug=vx to get a list of all known messages", name ? name : "");
	ASSERT(ptr, "Message %s not found", name ? name : "");
	return nullptr;
}

// The names are copied, so the list stays usable after records are loaded or released. The map
// keeps its keys sorted, which makes the order independent of load order.
std::list<std::string> getViewDataKeys()
{
	std::list<std::string> keys;
	for (const auto &entry : apsViewData)
	{
		keys.push_back(entry.first);
	}
	return keys;
}

// Unlike the JSON loaders, this one receives the file's contents and asks the resource system for
// the name, so it has to run while that file is the current resource. The size bounds the copy, so
// the buffer needs no closing NUL.
const char *loadViewData(const char *buffer, uint32_t size)
{
	const char *current = resCurrentFileName();
	const std::string fileName = current ? current : "";
	const std::string text(buffer ? buffer : "", buffer ? size : 0);
	size_t start = 0;
	// A record counts only when a newline ends it; text after the last newline is not read. An
	// empty line does not parse as a record and so fails the load.
	for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
	{
		const std::string line = text.substr(start, end - start);
		start = end + 1;
		if (!readTextRecord(line.c_str(), fileName))
		{
			return nullptr;
		}
	}
	return makeHandle(fileName);
}

// The top-level keys are the record names, and members that are not objects are passed over.
// Models, sequence and sound are optional here: an absent name leaves the pointer null or the
// string empty, where the text format requires a first model and writes "0" for no sound.
const char *loadResearchViewData(const char *fileName)
{
	if (fileMissing(fileName))
	{
		return nullptr;
	}
	// Opened as a configuration document, so the mods' overlays apply; a file that does not parse reads as an
	// empty document and registers nothing.
	const VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadOnly);
	for (const auto &[key, value] : ini.currentJsonValue().items())
	{
		if (!value.is_object())
		{
			continue;
		}
		auto record = std::make_unique<VIEW_DATA>();
		record->name = key;
		record->type = VIEW_RES;
		if (const auto text = value.find("text"); text != value.end())
		{
			record->textMsg = researchText(*text);
		}
		auto research = std::make_unique<VIEW_RESEARCH>();
		if (const std::string imd = stringMember(value, "imdName"); !imd.empty())
		{
			research->pIMD = modelGet(imd);
		}
		if (const std::string imd2 = stringMember(value, "imdName2"); !imd2.empty())
		{
			research->pIMD2 = modelGet(imd2);
		}
		research->sequenceName = stringMember(value, "sequenceName");
		research->audio = stringMember(value, "audioName");
		record->pData = std::move(research);
		record->fileName = fileName;
		registerViewData(std::move(record));
	}
	return makeHandle(fileName);
}

const char *loadProximityViewData(const char *fileName)
{
	if (fileMissing(fileName))
	{
		return nullptr;
	}
	const VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadOnly);
	// The returned list lies inside the document held by ini, which therefore has to stay alive
	// through the loop below.
	const nlohmann::json *msgs =
	    checkedList(ini.currentJsonValue(), fileName, "vexmoor.proxmsgs.v1", "msgs", "Missing valid \"msgs\" value: %s");
	if (!msgs)
	{
		return nullptr;
	}
	for (const auto &[key, value] : msgs->items())
	{
		if (!value.is_object())
		{
			continue;
		}
		auto record = std::make_unique<VIEW_DATA>();
		record->name = key;
		record->type = VIEW_PROX;
		// A list gives one text per string id, and other elements are logged and skipped. A single
		// value that is not a string is looked up under its JSON text, so the number 12 becomes
		// the id "12".
		if (const auto message = value.find("message"); message != value.end())
		{
			if (message->is_array())
			{
				for (const auto &id : *message)
				{
					if (!id.is_string())
					{
						debug(LOG_ERROR, "\"message\" value is not a string: %s", fileName);
						continue;
					}
					record->textMsg.push_back(viewDataString(id.get<std::string>().c_str()));
				}
			}
			else
			{
				const std::string id = message->is_string() ? message->get<std::string>() : message->dump();
				record->textMsg.push_back(viewDataString(id.c_str()));
			}
		}
		auto prox = std::make_unique<VIEW_PROXIMITY>();
		prox->x = unsignedMember(value, "x");
		prox->y = unsignedMember(value, "y");
		prox->z = unsignedMember(value, "z");
		prox->proxType = unsignedMember(value, "type");
		// The member is unsigned, so this one comparison leaves 0, 1 and 2. A bad sub type or
		// sound ends the whole load, whereas an entry that is not an object is merely skipped.
		if (prox->proxType > 2)
		{
			debug(LOG_ERROR, "Invalid proximity message sub type - %s", key.c_str());
			ASSERT(false, "Invalid proximity message sub type - %s", key.c_str());
			return nullptr;
		}
		const std::string audio = stringMember(value, "audio");
		// soundId treats "0" as no sound, so a record without "audio" gets the id -1 instead of a
		// failed lookup.
		if (!soundId(audio.empty() ? "0" : audio, prox->audioID))
		{
			return nullptr;
		}
		record->pData = std::move(prox);
		record->fileName = fileName;
		registerViewData(std::move(record));
	}
	return makeHandle(fileName);
}

// A file that does not parse gives null here. Within a readable file a faulty briefing is logged
// and skipped, and the others still load.
const char *loadFlicViewData(const char *fileName)
{
	if (fileMissing(fileName))
	{
		return nullptr;
	}
	const auto root = vxLoadJsonObjectFromFile(fileName);
	if (!root)
	{
		debug(LOG_ERROR, "Failed to load JSON: %s", fileName);
		return nullptr;
	}
	const nlohmann::json *briefs =
	    checkedList(*root, fileName, "vexmoor.briefs.v1", "briefs", "\"briefs\" value is not an object: %s");
	if (!briefs)
	{
		return nullptr;
	}
	for (const auto &[key, value] : briefs->items())
	{
		debug(LOG_VX, "Sequence video set: %s", key.c_str());
		if (!value.is_object())
		{
			debug(LOG_ERROR, "\"briefs\"[%s] value is not an object: %s", key.c_str(), fileName);
			continue;
		}
		const auto sequences = value.find("sequences");
		if (sequences == value.end())
		{
			debug(LOG_ERROR, "\"briefs\"[%s] lacks a \"sequences\" property: %s", key.c_str(), fileName);
			continue;
		}
		if (!sequences->is_array())
		{
			debug(LOG_ERROR, "\"briefs\"[%s] \"sequences\" property must have an array value: %s", key.c_str(),
			      fileName);
			continue;
		}
		auto replay = std::make_unique<VIEW_REPLAY>();
		// A briefing is taken whole or not at all: one bad sequence drops the set before a record
		// is made, so no shortened briefing is registered.
		bool ok = true;
		for (const auto &element : *sequences)
		{
			SEQ_ENTRY entry;
			if (!readSequence(element, entry))
			{
				ok = false;
				break;
			}
			replay->seqList.push_back(std::move(entry));
		}
		if (!ok)
		{
			debug(LOG_ERROR, "Failed to parse \"briefs\"[%s] \"sequences\" property value: %s", key.c_str(), fileName);
			continue;
		}
		debug(LOG_VX, "Sequence list size: %zu", replay->seqList.size());
		auto record = std::make_unique<VIEW_DATA>();
		record->name = key;
		record->type = VIEW_RPL;
		record->pData = std::move(replay);
		record->fileName = fileName;
		registerViewData(std::move(record));
	}
	return makeHandle(fileName);
}

// fileName must not be null and has to equal the stored stamp exactly, as the text of the loader's
// handle does. Briefings stay registered while releaseObjectives is false, so a later call with
// the same name can still release them.
void viewDataShutDown(const char *fileName)
{
	debug(LOG_MESSAGE, "calling shutdown for %s", fileName);
	for (auto it = apsViewData.begin(); it != apsViewData.end();)
	{
		VIEW_DATA *record = it->second.get();
		const bool briefing = record->type == VIEW_RPL || record->type == VIEW_RPLX;
		if (record->fileName != fileName || (briefing && !releaseObjectives))
		{
			++it;
			continue;
		}
		bool removed = false;
		for (unsigned player = 0; player < unsigned(MAX_PLAYERS); ++player)
		{
			// Messages of every player that show the record are removed before it is erased, since
			// they point straight to it. They are gathered in a separate list first, so
			// removeMessage is not called while apsMessages is being walked.
			std::vector<MESSAGE *> showing;
			for (MESSAGE *msg : apsMessages[player])
			{
				if (msg->pViewData == record)
				{
					showing.push_back(msg);
				}
			}
			for (MESSAGE *msg : showing)
			{
				removeMessage(msg, player);
			}
			removed = removed || !showing.empty();
		}
		// One notice per record, sent after all players have been handled, and none when no
		// message showed it.
		if (removed)
		{
			notifyMessagesChanged();
		}
		// erase destroys the record and returns the next position; incrementing the erased
		// iterator would be undefined.
		it = apsViewData.erase(it);
	}
}
