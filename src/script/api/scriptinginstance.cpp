// The backend-neutral parts of a script instance: its log file, include search and object lookups.
#include "script/api/scriptinginstance.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/pathinfo.h"
#include "lib/netplay/netconstants.h"
#include "src/data/datahash.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/objectlookup.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <cstdio>
#include <physfs.h>

namespace vxapi
{
// Holds what a script instance needs whatever its language: its identity, given here and used to
// name its log and find its includes, and the lookups that turn selections or ids into game
// objects. An include search builds a list of candidate paths, reads the first that exists and may
// add its bytes to the script data hash. Object lookups read the global object lists directly, so
// the player is checked before it is used as an index there.
scripting_instance::scripting_instance(int player, std::string scriptName, std::string scriptPath)
    : m_player(player), m_scriptName(std::move(scriptName)), m_scriptPath(std::move(scriptPath))
{
}

scripting_instance::~scripting_instance() = default;

void scripting_instance::dumpScriptLog(const std::string &info) const
{
	dumpScriptLog(info, m_player);
}

void scripting_instance::dumpScriptLog(const std::string &info, int player) const
{
	// The log is written with stdio rather than PhysicsFS, so the real directory is needed; it is
	// null when no write directory is set.
	const char *writeDir = PHYSFS_getWriteDir();
	if (writeDir == nullptr)
	{
		return;
	}
	const std::string path =
	    std::string(writeDir) + "/logs/" + m_scriptName + "." + std::to_string(player) + ".log";
	// Opened and closed on each call, so the text is handed to the system at once. The directory
	// is not created here: if it is missing, the open fails and the text is dropped.
	FILE *file = std::fopen(path.c_str(), "a");
	if (file == nullptr)
	{
		return;
	}
	std::fwrite(info.data(), 1, info.size(), file);
	std::fclose(file);
}

bool scripting_instance::isHostAI() const
{
	// The condition's text is the one the assertion reports; the player is known not to be negative where it meets
	// the unsigned size.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
	ASSERT_OR_RETURN(false, m_player >= 0 && m_player < NetPlay.players.size(), "Invalid player: %d", m_player);
#pragma GCC diagnostic pop
	if (!NetPlay.isHost || !myResponsibility(m_player) || isHumanPlayer(m_player))
	{
		return false;
	}
	// A slot without a computer player's index is still the host's to run when it is the scavengers'.
	return NetPlay.players[m_player].ai >= 0 || m_player == scavengerPlayer();
}

bool scripting_instance::loadFileForInclude(const std::string &filePath, std::string &foundPath,
                                            std::vector<char> &data, unsigned searchFlags) const
{
	data.clear();
	std::vector<std::string> candidates;
	// The order of these blocks sets the priority, not the flag values. With all flags, "a/b.js"
	// and script path "p" give "a/b.js", "scripts/a/b.js", "p/b.js" and "p/a/b.js".
	if (searchFlags & DataDir)
	{
		candidates.push_back(filePath);
	}
	if (searchFlags & DataDir_ScriptsDir)
	{
		candidates.push_back("scripts/" + filePath);
	}
	if (searchFlags & ScriptPath_FileNameOnlyBackwardsCompat)
	{
		candidates.push_back(m_scriptPath + "/" + VxPathInfo::fromPlatformIndependentPath(filePath).fileName());
	}
	if (searchFlags & ScriptPath)
	{
		candidates.push_back(m_scriptPath + "/" + filePath);
	}
	for (const std::string &candidate : candidates)
	{
		if (!PHYSFS_exists(candidate.c_str()))
		{
			continue;
		}
		// A candidate that exists but cannot be read ends the search with an error; later
		// candidates are not tried in its place.
		if (!loadFileToBufferVector(candidate.c_str(), data, true, false))
		{
			debug(LOG_ERROR, "Failed to read file \"%s\" (name=\"%s\")", candidate.c_str(), filePath.c_str());
			data.clear();
			return false;
		}
		// A computer player run by this host is left out of the hash, since isHostAI can hold only
		// on the host.
		if (!isHostAI())
		{
			calcDataHash(data.data(), data.size(), DATA_SCRIPT);
		}
		foundPath = candidate;
		return true;
	}
	// On failure data is empty and foundPath keeps its old value.
	debug(LOG_ERROR, "Failed to find file: %s", filePath.c_str());
	return false;
}

const std::string &object_request::getLabel() const
{
	ASSERT(requestType == vxapi::object_request::RequestType::LABEL_REQUEST, "Not a label request");
	return str;
}

std::pair<int, int> object_request::getMapPosition() const
{
	ASSERT(requestType == vxapi::object_request::RequestType::MAPPOS_REQUEST, "Not a map position request");
	return {val1, val2};
}

game_object_identifier object_request::getObjectIDRequest() const
{
	ASSERT(requestType == vxapi::object_request::RequestType::OBJECTID_REQUEST, "Not an object ID request");
	return {val1, val2, val3};
}

int execution_context::player() const
{
	// The owner is used without a test, so a context must have an instance.
	return ownerInstance()->player();
}

std::vector<const BASE_OBJECT *> enumSelected()
{
	std::vector<const BASE_OBJECT *> matches;
	// A local player number outside the lists yields an empty selection rather than an
	// out-of-range index.
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return matches;
	}
	for (const DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		if (psDroid->selected)
		{
			matches.push_back(psDroid);
		}
	}
	for (const STRUCTURE *psStruct : apsStructLists[selectedPlayer])
	{
		if (psStruct->selected)
		{
			matches.push_back(psStruct);
		}
	}
	return matches;
}
} // namespace vxapi

BASE_OBJECT *objectFromTypeAndId(int type, int id, int player)
{
	switch (type)
	{
	case OBJ_FEATURE:
		// The player is ignored for features.
		return findFeatureById(static_cast<uint32_t>(id));
	case OBJ_STRUCTURE:
		return lookupObjectByIdForPlayer(static_cast<uint32_t>(id), static_cast<uint32_t>(player));
	case OBJ_DROID:
		break;
	default:
		return nullptr;
	}
	// Tested before the range check so that the any-player value is not judged as a slot number.
	if (static_cast<uint32_t>(player) == ANYPLAYER)
	{
		// Lists are tried in slot order and the first match is returned.
		for (unsigned p = 0; p < MAX_PLAYERS; ++p)
		{
			if (BASE_OBJECT *psObj = getBaseObjFromData(static_cast<unsigned>(id), p, OBJ_DROID))
			{
				return psObj;
			}
		}
		return nullptr;
	}
	// Any other player outside the lists finds nothing rather than reading past them.
	if (player < 0 || player >= MAX_PLAYERS)
	{
		return nullptr;
	}
	return getBaseObjFromData(static_cast<unsigned>(id), static_cast<unsigned>(player), OBJ_DROID);
}
