// Load and release operations of the game's resource types.
#include "datatypes.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/frameresource.h"
#include "src/data/availability.h"
#include "src/data/datahash.h"
#include "src/stats/componentfiles.h"
#include "src/stats/propulsiontypes.h"
#include "src/stats/stats.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <physfs.h>

namespace
{
// Marks data that lives in another module's tables, so the loader still calls the release operation.
void *const keptMarker = reinterpret_cast<void *>(1);

using RuleLoader = bool (*)(const nlohmann::json &root, const std::string &fileName);

// Reads a rule file (a missing one ends the process), feeds its compact text to the data hash and
// hands it to its loader.
bool loadRuleFile(const char *fileName, unsigned hashSlot, RuleLoader loader)
{
	char *buffer = nullptr;
	uint32_t size = 0;
	if (!PHYSFS_exists(fileName) || !loadFile(fileName, &buffer, &size, true))
	{
		debug(LOG_FATAL, "Missing required file %s", fileName);
		abort();
	}
	nlohmann::json root;
	try
	{
		root = nlohmann::json::parse(buffer, buffer + size);
	}
	catch (const std::exception &e)
	{
		free(buffer);
		debug(LOG_ERROR, "JSON document from %s is invalid: %s", fileName, e.what());
		return false;
	}
	free(buffer);
	const std::string compact = root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	calcDataHash(compact.data(), compact.size(), hashSlot);
	return loader(root, fileName);
}

template <RuleLoader loader, DataHashSlot slot, COMPONENT_TYPE kind>
bool componentLoad(const char *fileName, void **)
{
	return loadRuleFile(fileName, slot, loader) && allocComponentAvailability(kind, componentCount(kind));
}

template <RuleLoader loader, DataHashSlot slot, COMPONENT_TYPE kind>
bool componentLoadKept(const char *fileName, void **data)
{
	if (!componentLoad<loader, slot, kind>(fileName, data))
	{
		return false;
	}
	*data = keptMarker;
	return true;
}

template <bool (*loader)(const nlohmann::json &), DataHashSlot slot>
bool tableLoad(const char *fileName, void **)
{
	return loadRuleFile(fileName, slot, [](const nlohmann::json &root, const std::string &) { return loader(root); });
}

bool propulsionSoundsLoad(const char *fileName, void **)
{
	char *buffer = nullptr;
	uint32_t size = 0;
	if (!PHYSFS_exists(fileName) || !loadFile(fileName, &buffer, &size, true))
	{
		debug(LOG_FATAL, "Missing required file %s", fileName);
		abort();
	}
	nlohmann::json root = nlohmann::json::parse(buffer, buffer + size, nullptr, false);
	free(buffer);
	return !root.is_discarded() && loadPropulsionSoundsJson(root);
}

// Entries that are accepted and load nothing (models and textures are found by name when used).
bool bufferLoadNothing(const char *, uint32_t, void **)
{
	return true;
}

bool fileLoadNothing(const char *, void **)
{
	return true;
}

void componentRelease(void *)
{
	freeComponentAvailability();
	releaseComponentStats();
}

struct BufferType
{
	const char *name;
	RES_BUFFERLOAD load;
	RES_FREE release;
};

struct FileType
{
	const char *name;
	RES_FILELOAD load;
	RES_FREE release;
};
} // namespace

bool dataRegisterResourceTypes()
{
	resetDataHash();
	const BufferType bufferTypes[] = {
		{"IMD", bufferLoadNothing, nullptr},
	};
	const FileType fileTypes[] = {
		{"SWEAPON", componentLoad<loadWeaponStats, DATA_SWEAPON, COMP_WEAPON>, componentRelease},
		{"SBPIMD", fileLoadNothing, componentRelease},
		{"SBRAIN", componentLoad<loadBrainStats, DATA_SBRAIN, COMP_BRAIN>, componentRelease},
		{"SSENSOR", componentLoad<loadSensorStats, DATA_SSENSOR, COMP_SENSOR>, componentRelease},
		{"SECM", componentLoad<loadECMStats, DATA_SECM, COMP_ECM>, componentRelease},
		{"SREPAIR", componentLoad<loadRepairStats, DATA_SREPAIR, COMP_REPAIRUNIT>, componentRelease},
		{"SCONSTR", componentLoad<loadConstructStats, DATA_SCONSTR, COMP_CONSTRUCT>, componentRelease},
		{"SPROP", componentLoadKept<loadPropulsionStats, DATA_SPROP, COMP_PROPULSION>, componentRelease},
		{"SPROPTYPES", tableLoad<loadPropulsionTypes, DATA_SPROPTY>, componentRelease},
		{"STERRTABLE", tableLoad<loadTerrainTable, DATA_STERRT>, componentRelease},
		{"SBODY", componentLoadKept<loadBodyStats, DATA_SBODY, COMP_BODY>, componentRelease},
		{"SWEAPMOD", tableLoad<loadWeaponModifiers, DATA_SWEAPMOD>, componentRelease},
		{"SPROPSND", propulsionSoundsLoad, componentRelease},
		{"TEXPAGE", fileLoadNothing, nullptr},
		{"TCMASK", fileLoadNothing, nullptr},
	};
	for (const auto &type : bufferTypes)
	{
		if (!resRegisterBufferType(type.name, type.load, type.release))
		{
			return false;
		}
	}
	for (const auto &type : fileTypes)
	{
		if (!resRegisterFileType(type.name, type.load, type.release))
		{
			return false;
		}
	}
	return true;
}
