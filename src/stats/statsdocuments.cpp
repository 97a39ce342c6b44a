// Entry points that take open rule documents: each checks that the document is at its root and hands the
// document's JSON object (with its mods' overlays applied) to the loader.
#include "lib/framework/debug.h"
#include "lib/framework/vxconfig.h"
#include "stats/componentfiles.h"
#include "stats/propulsiontypes.h"
#include "stats/research.h"
#include "stats/stats.h"
#include "stats/template.h"

namespace
{
// Bridges VxConfig documents to loaders that parse plain JSON objects. Most functions pass their
// config through documentRoot first, then forward the root, usually with the file name. The two
// functions given a path open their own document and hand over its JSON directly. loadStats
// differs from the rest: it needs the config positioned inside a group, because it reads that
// group's key and values.
const nlohmann::json &documentRoot(VxConfig &ini)
{
	ASSERT(ini.isAtDocumentRoot(), "VxConfig instance is in the middle of traversal");
	return ini.currentJsonValue();
}
} // namespace

// Fills the fields common to stats records from the group that json currently stands in, with the
// group's key becoming the id. Registration comes last, once id, name and index are set.
void loadStats(VxConfig &json, BASE_STATS *psStats, size_t index)
{
	psStats->id = json.group().toUtf8();
	psStats->name = json.string("name").toUtf8();
	psStats->index = index;
	registerStatsId(psStats);
}

bool loadBodyStats(VxConfig &ini)
{
	// The two arguments select the JSON overload of the same name, so this does not call itself.
	return loadBodyStats(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadBrainStats(VxConfig &ini)
{
	return loadBrainStats(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadPropulsionStats(VxConfig &ini)
{
	return loadPropulsionStats(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadSensorStats(VxConfig &ini)
{
	return loadSensorStats(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadECMStats(VxConfig &ini)
{
	return loadECMStats(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadRepairStats(VxConfig &ini)
{
	return loadRepairStats(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadConstructStats(VxConfig &ini)
{
	return loadConstructStats(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadWeaponStats(VxConfig &ini)
{
	return loadWeaponStats(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadPropulsionTypes(VxConfig &ini)
{
	return loadPropulsionTypesJson(documentRoot(ini));
}

bool loadTerrainTable(VxConfig &ini)
{
	return loadTerrainTableJson(documentRoot(ini));
}

bool loadWeaponModifiers(VxConfig &ini)
{
	return loadWeaponModifiersJson(documentRoot(ini));
}

bool loadPropulsionSounds(const char *fileName)
{
	// The config is a local that outlives the loader call, so the JSON passed by it remains usable
	// until loading has finished.
	VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadOnlyRequired);
	return loadPropulsionSoundsJson(ini.currentJsonValue());
}

bool loadResearch(VxConfig &ini)
{
	return loadResearch(documentRoot(ini), ini.fileName().toUtf8());
}

bool loadDroidTemplates(const char *fileName)
{
	VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadOnlyRequired);
	return loadDroidTemplatesJson(ini.currentJsonValue());
}
