// Feeds one JSON document to every rule loader in turn, the structure stats through the virtual file system as
// the game reads them; a broken document must be refused, never crash.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "fuzz/fuzzsetup.h"
#include "lib/framework/vxconfig.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "stats/componentfiles.h"
#include "stats/propulsiontypes.h"
#include "stats/research.h"
#include "stats/stats.h"
#include "stats/template.h"
#include "structure/structurestatsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool initialised = [] {
		fuzzQuietLog();
		return !fuzzScratchFolder("vx-fuzz-stats").empty();
	}();
	(void)initialised;
	// The final false turns parse exceptions off: broken text comes back as a discarded value.
	// Valid JSON that is no object, such as [1], is turned away as well.
	nlohmann::json root = nlohmann::json::parse(data, data + size, nullptr, false);
	if (root.is_discarded() || !root.is_object())
	{
		return 0;
	}
	// No loader's result is looked at, so a document refused by one still reaches the next.
	loadPropulsionTypesJson(root);
	loadTerrainTableJson(root);
	loadWeaponModifiersJson(root);
	loadWeaponStats(root, "fuzz.json");
	loadPropulsionStats(root, "fuzz.json");
	loadBodyStats(root, "fuzz.json");
	loadBrainStats(root, "fuzz.json");
	loadSensorStats(root, "fuzz.json");
	loadECMStats(root, "fuzz.json");
	loadRepairStats(root, "fuzz.json");
	loadConstructStats(root, "fuzz.json");
	loadPropulsionSoundsJson(root);
	researchInitVars();
	loadResearch(root, "fuzz.json");
	objmemSetUp();
	loadDroidTemplatesJson(root);
	loadFeatureStatsJson(root);
	// The raw input is written, not root dumped again. Closing the file before VxConfig opens the
	// same name lets the reader see all of it; if it cannot be opened, only the structure stats
	// are skipped.
	if (PHYSFS_File *file = PHYSFS_openWrite("structure.json"))
	{
		PHYSFS_writeBytes(file, data, size);
		PHYSFS_close(file);
		VxConfig ini(VxString::fromUtf8("structure.json"), VxConfig::OpenReadOnly);
		loadStructureStats(ini);
		releaseStructureStats();
	}

	// The next input runs in the same process, so what the loaders kept is released here. The
	// early return above comes before any loading.
	freeAllTemplates();
	featureStatsShutdown();
	researchReleaseAll();
	releaseComponentStats();
	return 0;
}
