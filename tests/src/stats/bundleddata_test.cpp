// The bundled rule set loads through the document entry points, in the order the resource lists use.
#include <gtest/gtest.h>

#include <physfs.h>

#include "../data/datatest.h"
#include "lib/framework/vxconfig.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/sound/audio_id.h"
#include "objects/objmem.h"
#include "stats/componentfiles.h"
#include "stats/propulsiontypes.h"
#include "stats/research.h"
#include "stats/stats.h"
#include "stats/template.h"
#include "structure/structurestatsfile.h"

using BundledRules = datatest::VfsTest;

TEST_F(BundledRules, StatsResearchAndTemplatesLoad)
{
	// The last argument appends the directory to the search path, and PhysFS returns zero on
	// failure. Without the mount no rule file below could be opened, hence the assert.
	ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0);
	// Takes the loader as a function pointer, so one helper serves every kind of document. An
	// unusable file is reported with its path, but the loader still runs and the test goes on to
	// the next file.
	auto load = [](const char *path, bool (*loader)(VxConfig &)) {
		VxConfig ini(VxString::fromUtf8(path), VxConfig::OpenReadOnly);
		EXPECT_TRUE(ini.isUsable()) << path;
		return loader(ini);
	};
	EXPECT_TRUE(load("stats/propulsiontype.json", loadPropulsionTypes));
	// Every propulsion type gets its movement sounds; a hover craft starts, moves and stops audibly.
	ASSERT_TRUE(loadPropulsionSounds("stats/propulsionsounds.json"));
	const PROPULSION_TYPES &hover = asPropulsionTypes[PROPULSION_TYPE_HOVER];
	EXPECT_EQ(hover.soundStart, audioID_GetIDFromStr("hovstart.ogg"));
	EXPECT_EQ(hover.soundMove, audioID_GetIDFromStr("hovmove.ogg"));
	EXPECT_EQ(hover.soundShutDown, audioID_GetIDFromStr("hovstop.ogg"));
	EXPECT_EQ(asPropulsionTypes[PROPULSION_TYPE_LEGGED].soundMove, -1); // cyborgs take their own
	EXPECT_TRUE(load("stats/terraintable.json", loadTerrainTable));
	EXPECT_TRUE(load("stats/weaponmodifier.json", loadWeaponModifiers));
	EXPECT_TRUE(load("stats/weapons.json", loadWeaponStats));
	EXPECT_TRUE(load("stats/propulsion.json", loadPropulsionStats));
	EXPECT_TRUE(load("stats/body.json", loadBodyStats));
	EXPECT_TRUE(load("stats/brain.json", loadBrainStats));
	EXPECT_TRUE(load("stats/sensor.json", loadSensorStats));
	EXPECT_TRUE(load("stats/ecm.json", loadECMStats));
	EXPECT_TRUE(load("stats/repair.json", loadRepairStats));
	EXPECT_TRUE(load("stats/construction.json", loadConstructStats));
	// As the game loads them: the research topics name the components and structures they show.
	EXPECT_TRUE(load("stats/structure.json", loadStructureStats));
	researchInitVars();
	EXPECT_TRUE(load("stats/research.json", loadResearch));
	objmemSetUp();
	EXPECT_TRUE(loadDroidTemplates("stats/templates.json"));

	// The empty component is at index 0 whatever its place in the file.
	EXPECT_EQ(asWeaponStats[0].id, "ZNULLWEAPON");
	EXPECT_EQ(asBodyStats[0].id, "ZNULLBODY");
	EXPECT_FALSE(asResearch.empty());
	EXPECT_NE(findTemplateById("Truck"), nullptr);

	// Released in the reverse order of loading, so that nothing outlives the records it refers to:
	// research topics name structures and components, and therefore go before them.
	freeAllTemplates();
	researchReleaseAll();
	releaseStructureStats();
	releaseComponentStats();
	modelShutdown();
}

// A loader's messages name the rule file the document was opened from, so a modder can tell which file is wrong.
TEST_F(BundledRules, LoadMessagesNameTheRuleFile)
{
	// The empty body is there because a body file without one fails before any record is read, and
	// B1's missing model would then never be reported.
	datatest::writeFile(root / "stats/body.json",
	                    R"({"ZNULLBODY": {"size": "LIGHT"}, "B1": {"name": "Tank", "size": "LIGHT", "model": "nosuchbody.pie"}})");
	// This weapon has no name, so the message expected below has two spaces where the name would
	// stand.
	datatest::writeFile(root / "stats/weapons.json",
	                    R"({"ZNULLWEAPON": {"weaponSubClass": "CANNON", "weaponClass": "KINETIC",
	                        "weaponEffect": "ANTI TANK", "movement": "DIRECT", "model": "nosuchgun.pie"}})");
	datatest::writeFile(root / "stats/research.json", R"({"_config_": {"calculationMode": "improved"}})");
	ASSERT_NE(PHYSFS_mount(root.c_str(), nullptr, 1), 0);
	// Must exist before the loaders run, as it is their messages that are checked.
	datatest::LogCapture log;
	auto load = [](const char *path, bool (*loader)(VxConfig &)) {
		VxConfig ini(VxString::fromUtf8(path), VxConfig::OpenReadOnly);
		return loader(ini);
	};
	// The results of these loads are ignored, since only the logged text matters here.
	load("stats/body.json", loadBodyStats);
	load("stats/weapons.json", loadWeaponStats);
	EXPECT_TRUE(log.contains("Cannot find the PIE model nosuchbody.pie for stat Tank in stats/body.json"));
	EXPECT_TRUE(log.contains("Cannot find the PIE model nosuchgun.pie for stat  in stats/weapons.json"));
	researchInitVars();
	// A mode is already chosen and differs from the "improved" in the file, which is the case the
	// loader reports. It is a global, so it is set back to Unset at the end for the tests that
	// follow.
	researchCalculationMode = ResearchCalculationMode::Compat;
	load("stats/research.json", loadResearch);
	EXPECT_TRUE(log.contains("Research JSON file \"stats/research.json\" has specified a calculationMode"));

	researchCalculationMode = ResearchCalculationMode::Unset;
	researchReleaseAll();
	releaseComponentStats();
	modelShutdown();
}
