// The backend-neutral parts of a script instance: its log file, include search and object lookups.
#include "script/api/scriptinginstance.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/pathinfo.h"
#include "src/data/datahash.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <physfs.h>

namespace vxapi
{
scripting_instance::scripting_instance(int player, std::string scriptName, std::string scriptPath)
    : m_player(player), m_scriptName(std::move(scriptName)), m_scriptPath(std::move(scriptPath))
{
}

scripting_instance::~scripting_instance() = default;

void scripting_instance::dumpScriptLog(const std::string &info) const
{
	const std::string path = "logs/" + m_scriptName + "." + std::to_string(m_player) + ".log";
	PHYSFS_mkdir("logs");
	PHYSFS_File *file = PHYSFS_openAppend(path.c_str());
	if (!file)
	{
		return;
	}
	PHYSFS_writeBytes(file, info.data(), info.size());
	PHYSFS_close(file);
}

bool scripting_instance::isHostAI() const
{
	if (!NetPlay.bComms)
	{
		return false;
	}
	ASSERT_OR_RETURN(false, m_player >= 0 && static_cast<size_t>(m_player) < NetPlay.players.size(),
	                 "Invalid player: %d", m_player);
	return myResponsibility(m_player) && !isHumanPlayer(m_player);
}

bool scripting_instance::loadFileForInclude(const std::string &filePath, std::string &loadedFilePath,
                                            std::vector<char> &data, unsigned searchFlags) const
{
	data.clear();
	// A script reads only inside the data it was loaded from: no absolute paths, no climbing out of a folder.
	const std::vector<std::string> parts = splitOnAnyDelimiter(filePath, "/\\");
	if (filePath.empty() || filePath[0] == '/' || filePath.find('\\') != std::string::npos ||
	    std::find(parts.begin(), parts.end(), "..") != parts.end())
	{
		debug(LOG_ERROR, "Refused include \"%s\": it leaves the script's folder", filePath.c_str());
		return false;
	}
	std::vector<std::string> candidates;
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
		if (!loadFileToBufferVector(candidate.c_str(), data, true, false))
		{
			debug(LOG_ERROR, "Failed to read file \"%s\" (name=\"%s\")", candidate.c_str(), filePath.c_str());
			data.clear();
			return false;
		}
		if (!isHostAI())
		{
			calcDataHash(data.data(), data.size(), DATA_SCRIPT);
		}
		loadedFilePath = candidate;
		return true;
	}
	debug(LOG_ERROR, "Failed to find file: %s", filePath.c_str());
	return false;
}

int execution_context::player() const
{
	return ownerInstance()->player();
}

std::vector<const BASE_OBJECT *> enumSelected()
{
	std::vector<const BASE_OBJECT *> matches;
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
	if (type == OBJ_FEATURE)
	{
		return getBaseObjFromData(static_cast<unsigned>(id), 0, OBJ_FEATURE);
	}
	if ((type != OBJ_DROID && type != OBJ_STRUCTURE) || player < 0 || player >= MAX_PLAYERS)
	{
		return nullptr;
	}
	return getBaseObjFromData(static_cast<unsigned>(id), static_cast<unsigned>(player), static_cast<OBJECT_TYPE>(type));
}
