// Load and release operations of the game's resource types.
#include "datatypes.h"

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/framework/strres.h"
#include "lib/framework/vxconfig.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/sound/audio.h"
#include "src/stats/availability.h"
#include "src/data/datahash.h"
#include "src/mission/viewdata.h"
#include "src/objects/feature.h"
#include "src/script/scriptmanager.h"
#include "src/stats/componentfiles.h"
#include "src/stats/propulsiontypes.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/structure/structurestatsfile.h"
#include "src/texture/texture.h"

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace
{
// Marks data that lives in another module's tables, so the loader still calls the release operation.
void *const keptMarker = reinterpret_cast<void *>(1);

using RuleLoader = bool (*)(VxConfig &ini);

// Opens a rule file as a required document (a missing one ends the process), feeds its compact text
// to the data hash and hands the document to its loader.
bool loadRuleFile(const char *fileName, unsigned hashSlot, RuleLoader loader)
{
	VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadOnlyRequired);
	// The hash covers the parsed document written out again, not the bytes on disk. It is fed
	// before the loader runs, so a file whose loader then fails has already changed the slot. Two
	// files sent to one slot continue the same running value, which makes their order count.
	// Outside multiplayer calcDataHash returns at once and the slot stays as it was.
	const std::string compact = ini.compactStringRepresentation(false);
	calcDataHash(compact.data(), compact.size(), hashSlot);
	return loader(ini);
}

// The loader, slot and kind are template parameters so that each instantiation is a plain function
// that fits the load column of the type table.
template <RuleLoader loader, DataHashSlot slot, COMPONENT_TYPE kind> bool componentLoad(const char *fileName, void **)
{
	// The order matters: the loader fills the stats first, and only then does componentCount give
	// the number of entries to make availability for. If the loader fails, && skips the
	// allocation.
	return loadRuleFile(fileName, slot, loader) && allocComponentAvailability(kind, componentCount(kind));
}

// Does the work of componentLoad and then hands back the marker, which componentLoad itself never
// sets. A failed load leaves *data untouched.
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

// For rule tables that are hashed like components but have no per-component availability, such as
// the terrain table and the modifiers.
template <RuleLoader loader, DataHashSlot slot> bool tableLoad(const char *fileName, void **)
{
	return loadRuleFile(fileName, slot, loader);
}

// Takes the path straight to its loader, so this function opens no VxConfig and feeds no hash
// slot.
bool propulsionSoundsLoad(const char *fileName, void **)
{
	return loadPropulsionSounds(fileName);
}

bool templatesLoad(const char *fileName, void **data)
{
	if (!loadDroidTemplates(fileName))
	{
		return false;
	}
	*data = keptMarker;
	return true;
}

void templatesRelease(void *)
{
	freeAllTemplates();
}

bool researchLoad(const char *fileName, void **)
{
	// Research already in memory is released first, so a second load replaces the list instead of
	// adding to it. The hash slot is not reset here: DATA_RESCH then covers both files.
	if (!asResearch.empty())
	{
		researchReleaseAll();
	}
	return loadRuleFile(fileName, DATA_RESCH, [](VxConfig &ini) { return loadResearch(ini); });
}

void researchRelease(void *)
{
	researchReleaseAll();
}

bool stringTableLoad(const char *fileName, void **data)
{
	// All string files share one global table. The first load creates it, and later ones add to
	// the table they find.
	if (!globalStringTable && !strresCreateGlobalTable())
	{
		return false;
	}
	if (!strresLoad(globalStringTable, fileName))
	{
		return false;
	}
	*data = globalStringTable;
	return true;
}

void stringTableRelease(void *)
{
	// Every string file handed back the same table pointer, so this may run once per file. The
	// first call frees the table and clears the pointer; the following ones find null and do
	// nothing. Without the reset the table would be freed twice.
	if (globalStringTable)
	{
		strresFree(globalStringTable);
		globalStringTable = nullptr;
	}
}

bool imageFileLoad(const char *fileName, void **data)
{
	IMAGEFILE *imageFile = iV_LoadImageFile(fileName);
	*data = imageFile;
	// A failed load has already written null to *data, so no stale pointer is left behind.
	return imageFile != nullptr;
}

void imageFileRelease(void *data)
{
	iV_FreeImageFile(static_cast<IMAGEFILE *>(data));
}

bool structuresLoad(const char *fileName, void **data)
{
	// Availability is allocated only after the structure stats have loaded, as with components;
	// either step failing fails the entry.
	if (!loadRuleFile(fileName, DATA_SSTRUCT, loadStructureStats) || !allocStructureAvailability())
	{
		return false;
	}
	*data = keptMarker;
	return true;
}

void structuresRelease(void *)
{
	// Undoes structuresLoad in reverse order: availability first, then the stats it was made for.
	freeStructureAvailability();
	releaseStructureStats();
}

bool featureLoad(const char *fileName, void **data)
{
	if (!loadRuleFile(fileName, DATA_SFEAT, loadFeatureStats))
	{
		return false;
	}
	*data = keptMarker;
	return true;
}

void featureRelease(void *)
{
	featureStatsShutdown();
}

bool dataImageLoad(const char *fileName, void **data)
{
	// This function owns the image until the PNG has loaded. On failure it deletes the image
	// itself; on success ownership passes through *data to dataImageRelease, which has to cast
	// back to the same type before deleting.
	auto *image = new iV_Image();
	if (!iV_loadImage_PNG(fileName, *image))
	{
		debug(LOG_ERROR, "IMGPAGE load failed");
		delete image;
		return false;
	}
	*data = image;
	return true;
}

void dataImageRelease(void *data)
{
	delete static_cast<iV_Image *>(data);
}

bool dataWavLoad(const char *fileName, void **data)
{
	// With audio disabled the entry still counts as loaded, so a level's data does not fail for
	// lack of sound. *data is left untouched because there is no track to own.
	if (audio_Disabled())
	{
		return true;
	}
	SOUND_TRACK *track = sound_LoadTrackFromFile(fileName);
	*data = track;
	return track != nullptr;
}

void dataWavRelease(void *data)
{
	sound_ReleaseTrack(static_cast<SOUND_TRACK *>(data));
}

bool dataAudioCfgLoad(const char *fileName, void **data)
{
	// The name is tested before audio is, so a file of the wrong kind fails the load even when
	// sound is disabled.
	if (!strstr(fileName, ".json"))
	{
		ASSERT(false, "Audio effect file must be JSON format!");
		return false;
	}
	if (audio_Disabled())
	{
		return true;
	}
	// The effect list is required: a missing one ends the program; a broken one fails its load.
	VxConfig config(VxString::fromUtf8(fileName), VxConfig::OpenReadOnlyRequired);
	if (!config.isUsable())
	{
		debug(LOG_ERROR, "Could not read the effect list %s", fileName);
		return false;
	}
	// An effect of the wrong shape is a broken data file: reported, and the load fails instead of the program.
	try
	{
		if (!loadAudioEffectFileData(config))
		{
			return false;
		}
	}
	catch (const nlohmann::json::exception &e)
	{
		debug(LOG_ERROR, "%s: %s", fileName, e.what());
		return false;
	}
	*data = reinterpret_cast<void *>(uintptr_t(1));
	return true;
}

// The view-data types keep the handle their loader returns: a heap text naming the file.
bool keepViewDataHandle(const char *handle, void **data)
{
	*data = const_cast<char *>(handle);
	return handle != nullptr;
}

// The only loader here that receives the text already in memory with its size; the other view-data
// types pass a file name. All of them end in the same kind of handle and share dataSMSGRelease.
bool dataSMSGLoad(const char *buffer, uint32_t size, void **data)
{
	return keepViewDataHandle(loadViewData(buffer, size), data);
}

bool dataResearchMsgLoad(const char *fileName, void **data)
{
	return keepViewDataHandle(loadResearchViewData(fileName), data);
}

bool dataProximityLoad(const char *fileName, void **data)
{
	return keepViewDataHandle(loadProximityViewData(fileName), data);
}

bool dataFlicLoad(const char *fileName, void **data)
{
	return keepViewDataHandle(loadFlicViewData(fileName), data);
}

void dataSMSGRelease(void *data)
{
	ASSERT_OR_RETURN(, data != nullptr, "pData unexpectedly null");
	// The handle tells viewDataShutDown which file's messages to drop, so it must stay valid until
	// that call returns and is freed only afterwards. It is released with free, so a loader must
	// return text from the malloc family, not from new.
	viewDataShutDown(static_cast<const char *>(data));
	free(data);
}

bool dataTERTILESLoad(const char *fileName, void **data)
{
	if (!texLoad(fileName))
	{
		ASSERT(false, "Error loading tertiles!");
		return false;
	}
	debug(LOG_TEXTURE, "HW Tiles loaded");
	// The tile arrays go with the block that loaded them: kept to the end, the renderer reports them as leaked.
	*data = keptMarker;
	return true;
}

void dataTERTILESRelease(void *)
{
	texRelease();
}

bool jsLoad(const char *fileName, void **data)
{
	debug(LOG_VX, "jsload: %s", fileName);
	*data = nullptr;
	// The resource entry holds nothing for a script: *data is null and the type is registered
	// without a release operation. Only the success of the load is reported.
	return loadScriptForSelectedPlayer(VxString::fromUtf8(fileName));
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

// Shared by the component types and their tables. It ignores which entry is being released and
// drops the availability and stats as a whole, so releasing one such entry affects the data of the
// others too.
void componentRelease(void *)
{
	freeComponentAvailability();
	releaseComponentStats();
}

struct BufferType
{
	const char *name;
	RES_BUFFERLOAD load;
	// Null where the type leaves nothing to release.
	RES_FREE release;
};

struct FileType
{
	const char *name;
	RES_FILELOAD load;
	RES_FREE release;
};
} // namespace

// Must run before any game data is loaded: it clears the hash registers that the loaders feed and
// makes the type names known to the resource loader. Calling it later would discard what had
// already been hashed.
bool dataRegisterResourceTypes()
{
	resetDataHash();
	const BufferType bufferTypes[] = {
	    {"SMSG", dataSMSGLoad, dataSMSGRelease},
	    {"IMD", bufferLoadNothing, nullptr},
	};
	// Each row ties a type name to its operations. For example, an SBODY entry runs
	// componentLoadKept, which hashes the file into slot 1 (DATA_SBODY), lets loadBodyStats fill
	// the stats, allocates availability for COMP_BODY and returns the marker; componentRelease
	// later clears it.
	const FileType fileTypes[] = {
	    {"SFEAT", featureLoad, featureRelease},
	    {"STEMPL", templatesLoad, templatesRelease},
	    {"WAV", dataWavLoad, dataWavRelease},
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
	    {"AUDIOCFG", dataAudioCfgLoad, nullptr},
	    {"IMGPAGE", dataImageLoad, dataImageRelease},
	    {"TERTILES", dataTERTILESLoad, dataTERTILESRelease},
	    {"IMG", imageFileLoad, imageFileRelease},
	    {"TEXPAGE", fileLoadNothing, nullptr},
	    {"TCMASK", fileLoadNothing, nullptr},
	    {"STR_RES", stringTableLoad, stringTableRelease},
	    {"RESEARCHMSG", dataResearchMsgLoad, dataSMSGRelease},
	    {"SSTRMOD", tableLoad<loadStructureStrengthModifiers, DATA_SSTRMOD>, nullptr},
	    {"JAVASCRIPT", jsLoad, nullptr},
	    {"SSTRUCT", structuresLoad, structuresRelease},
	    {"RESCH", researchLoad, researchRelease},
	    {"PROX", dataProximityLoad, dataSMSGRelease},
	    {"FLIC", dataFlicLoad, dataSMSGRelease},
	};
	for (const auto &type : bufferTypes)
	{
		if (!resRegisterBufferType(type.name, type.load, type.release))
		{
			return false;
		}
	}
	// The first refused registration ends the set-up with false. Types registered before it,
	// buffer types included, are not taken back here.
	for (const auto &type : fileTypes)
	{
		if (!resRegisterFileType(type.name, type.load, type.release))
		{
			return false;
		}
	}
	return true;
}
