// Reading the structure stats file.
#include "tests/src/data/datatest.h"
#include "tests/src/stats/ruleset_fixture.h"

#include "lib/framework/vxconfig.h"
#include "lib/ivis_opengl/imd.h"
#include "src/stats/componentfiles.h"
#include "src/stats/stats.h"

#include "src/structure/favoritestructs.h"
#include "src/structure/structurestats.h"
#include "src/structure/structurestatsfile.h"
#include <physfs.h>

#include <nlohmann/json.hpp>

namespace
{
// Writes small JSON documents to a test directory, loads them as structure stats and checks the
// resulting table, the logged messages and the shared damage level. Each call of load() releases
// the previous stats first, so a test can load several documents in turn without one affecting the
// next. Tests that name weapons or other components load the test ruleset beforehand. TearDown
// releases structures before the components they refer to.
class StructureStatsFile : public datatest::VfsTest
{
protected:
	void TearDown() override
	{
		releaseStructureStats();
		releaseComponentStats();
		datatest::VfsTest::TearDown();
	}

	bool load(const std::string &text)
	{
		datatest::writeFile(writeDir / "structure.json", text);
		PHYSFS_mount(writeDir.c_str(), nullptr, 1);
		// Also resets the damage level, so a test that needs two documents in a row without a
		// reset must not use this helper for the second.
		releaseStructureStats();
		VxConfig ini(VxString::fromUtf8("structure.json"), VxConfig::OpenReadOnly);
		return loadStructureStats(ini);
	}
};

TEST_F(StructureStatsFile, FieldsDefaultsAndRefusals)
{
	// Gives the weapon name Gun a meaning; without it the Tower's list would have no valid entry.
	loadTestRuleset();
	datatest::LogCapture log;
	ASSERT_TRUE(load(R"({
		"Bad": {"type": "PALACE"},
		"Gone": {"type": "DEMOLISH"},
		"Tower": {"type": "DEFENSE", "strength": "STEEL", "width": 101, "breadth": 100, "buildPoints": 250,
		          "buildPower": 60, "userLimits": [0, 5, 10], "weapons": ["Gun", "Nope", "Gun"],
		          "flags": ["Connected", "Other"], "combinesWithWall": true},
		"Hut": {"type": "GENERIC", "breadth": 99},
		"Shed": {"type": "GENERIC", "width": -1, "breadth": -2}
	})"));
	// Five records go in and four remain: an unknown type drops only its own record, and the load
	// still succeeds.
	ASSERT_EQ(asStructureStats.size(), 4u);
	EXPECT_EQ(structStatsIndexByName("Bad"), -1);
	EXPECT_TRUE(log.contains("Invalid type 'PALACE' of structure 'Bad'"));
	const STRUCTURE_STATS &tower = asStructureStats[structStatsIndexByName("Tower")];
	// STEEL is no known strength, so the record falls back to soft.
	EXPECT_EQ(tower.strength, STRENGTH_SOFT);
	// Width may be at most 100 and breadth at most 99. Values beyond that take the maximum, so 101
	// becomes 100 and 100 becomes 99. The Shed below shows the same for negative values.
	EXPECT_EQ(tower.baseWidth, 100);
	EXPECT_EQ(tower.baseBreadth, 99);
	EXPECT_EQ(tower.buildPoints, 250u);
	EXPECT_EQ(tower.buildPower, 60u);
	// Of the limits 0, 5 and 10 the middle one becomes each player's limit, read here for player
	// 7, and the last one the maximum.
	EXPECT_EQ(tower.upgrade[7].limit, 5u);
	EXPECT_EQ(tower.maxLimit, 10);
	// Of Gun, Nope, Gun only the first counts; the unknown name is reported and the Gun after it
	// is not taken.
	EXPECT_EQ(tower.numWeaps, 1u);
	EXPECT_TRUE(log.contains("Invalid item 'Nope' in list of weapons of structure 'Tower' "));
	EXPECT_EQ(tower.flags, STRUCTURE_FLAG_CONNECTED);
	EXPECT_TRUE(tower.combinesWithWall);
	const STRUCTURE_STATS &hut = asStructureStats[structStatsIndexByName("Hut")];
	EXPECT_EQ(hut.baseBreadth, 99);
	EXPECT_EQ(hut.baseWidth, 0);
	// A record without hitpoints gets 1, not 0, and one without userLimits gets the largest value,
	// which means no limit.
	EXPECT_EQ(hut.upgrade[0].hitpoints, 1u);
	EXPECT_EQ(hut.upgrade[0].limit, UINT32_MAX);
	const STRUCTURE_STATS &shed = asStructureStats[structStatsIndexByName("Shed")];
	EXPECT_EQ(shed.baseWidth, 100);
	EXPECT_EQ(shed.baseBreadth, 99);
	EXPECT_TRUE(log.contains("Invalid width '-1' for structure 'Shed'"));
	EXPECT_EQ(g_psStatDestroyStruct, &asStructureStats[structStatsIndexByName("Gone")]);
}

// The player's favourites mark the stats they name when the stats load, and the marks go back into the list when
// the stats are released, so the file written at shutdown holds what the player marked in the game.
TEST_F(StructureStatsFile, FavouritesAreMarkedAtLoadAndCollectedAtRelease)
{
	loadTestRuleset();
	datatest::writeFile(writeDir / "favoriteStructures.json",
	                    R"({"favoriteStructures": ["Hut", "Elsewhere"], "version": 1})");
	PHYSFS_mount(writeDir.c_str(), nullptr, 1);
	// Has to come before the stats are loaded, since the marks are set during that load.
	ASSERT_TRUE(loadFavoriteStructsFile("favoriteStructures.json"));
	ASSERT_TRUE(load(R"({"Gone": {"type": "DEMOLISH"}, "Hut": {"type": "GENERIC"}, "Tower": {"type": "DEFENSE"}})"));
	STRUCTURE_STATS &hut = asStructureStats[structStatsIndexByName("Hut")];
	STRUCTURE_STATS &tower = asStructureStats[structStatsIndexByName("Tower")];
	EXPECT_TRUE(hut.isFavorite);
	EXPECT_FALSE(tower.isFavorite);
	EXPECT_EQ(favoriteStructIds(), (std::vector<std::string>{"Hut", "Elsewhere"})); // unknown ids wait

	hut.isFavorite = false;
	tower.isFavorite = true;
	// The list is rebuilt from the marks alone, so Elsewhere, which has no record to carry one,
	// drops out along with Hut. The references hut and tower must not be used after this.
	releaseStructureStats();
	EXPECT_EQ(favoriteStructIds(), (std::vector<std::string>{"Tower"}));
	EXPECT_FALSE(loadFavoriteStructsFile("nosuch.json"));
	ASSERT_TRUE(load(R"({"Gone": {"type": "DEMOLISH"}, "Hut": {"type": "GENERIC"}})"));
	EXPECT_FALSE(asStructureStats[structStatsIndexByName("Hut")].isFavorite); // an empty list clears every mark
}

// Repairs keep body points to 16 bits, so a structure may have at most 65,535 of them.
TEST_F(StructureStatsFile, HitpointsAbove16BitsAreRefused)
{
	datatest::LogCapture log;
	// 65535 is the largest 16-bit value; 65536 would wrap to 0. One such record makes the whole
	// load fail, unlike an unknown type.
	EXPECT_TRUE(load(R"({"Gone": {"type": "DEMOLISH"}, "Keep": {"type": "GENERIC", "hitpoints": 65535}})"));
	EXPECT_FALSE(load(R"({"Gone": {"type": "DEMOLISH"}, "Fort": {"type": "GENERIC", "hitpoints": 65536}})"));
	EXPECT_TRUE(log.contains("Structure 'Fort' has 65536 hitpoints, more than 65535"));
}

TEST_F(StructureStatsFile, MissingModelsKeepTheirStage)
{
	// Empty models registered under these names let the lookup succeed without any model files.
	for (const char *name : {"lab.pie", "lab1.pie", "pad.pie"})
	{
		auto model = std::make_unique<iIMDShape>();
		model->modelName = name;
		modelRegister(std::move(model));
	}
	datatest::LogCapture log;
	ASSERT_TRUE(load(R"({
		"Gone": {"type": "DEMOLISH"},
		"Lab": {"type": "RESEARCH", "structureModel": [" lab.pie", "nowhere.pie", "LAB1.pie "], "baseModel": "pad.pie"},
		"Hut": {"type": "GENERIC", "baseModel": "nowhere.pie"}
	})"));
	const STRUCTURE_STATS &lab = asStructureStats[structStatsIndexByName("Lab")];
	// A model that is not found keeps its place as a null entry. If it were left out, the third
	// stage would move to index 1 and the lab would show the wrong model for its stage.
	ASSERT_EQ(lab.pIMD.size(), 3u);
	EXPECT_EQ(lab.pIMD[0], modelFind("lab.pie"));
	EXPECT_EQ(lab.pIMD[1], nullptr);
	// Names are trimmed and matched without regard to case, so "LAB1.pie " finds lab1.pie.
	EXPECT_EQ(lab.pIMD[2], modelFind("lab1.pie"));
	// Without this check, two failed lookups would compare equal above and pass.
	EXPECT_NE(lab.pIMD[0], nullptr);
	EXPECT_EQ(lab.pBaseIMD, modelFind("pad.pie"));
	EXPECT_TRUE(log.contains("Cannot find the PIE structureModel 'nowhere.pie' for structure 'Lab'"));
	const STRUCTURE_STATS &hut = asStructureStats[structStatsIndexByName("Hut")];
	EXPECT_TRUE(hut.pIMD.empty());
	EXPECT_EQ(hut.pBaseIMD, nullptr);
	EXPECT_TRUE(log.contains("Cannot find the PIE baseModel 'nowhere.pie' for structure 'Hut'"));
	modelShutdown();
}

TEST_F(StructureStatsFile, DamageLevelMustBeBelowTen)
{
	EXPECT_TRUE(load(R"({"_config_": {"baseStructDamageExpLevel": 9}, "D": {"type": "DEMOLISH"}})"));
	EXPECT_EQ(structDamageExpLevel(), 9u);
	releaseStructureStats();
	// Releasing the stats sets the level back to 1, its default.
	EXPECT_EQ(structDamageExpLevel(), 1u);
	EXPECT_FALSE(load(R"({"_config_": {"baseStructDamageExpLevel": 10}, "D": {"type": "DEMOLISH"}})"));
	releaseStructureStats();
	// A value that is not a number, here a list, is ignored and leaves the default; only a number
	// out of range fails the load.
	EXPECT_TRUE(load(R"({"_config_": {"baseStructDamageExpLevel": [4]}, "D": {"type": "DEMOLISH"}})"));
	EXPECT_EQ(structDamageExpLevel(), 1u);
	// A document without a DEMOLISH structure is refused, which is why every other one in these
	// tests has such a record.
	EXPECT_FALSE(load(R"({"W": {"type": "WALL"}})"));
}

// A second structure document with another damage level keeps the first level and names the document in its message.
TEST_F(StructureStatsFile, ASecondDocumentWithAnotherDamageLevelIsNamedAndKeepsTheFirst)
{
	ASSERT_TRUE(load(R"({"_config_": {"baseStructDamageExpLevel": 3}, "D": {"type": "DEMOLISH"}})"));
	for (const STRUCTURE_STATS &s : asStructureStats)
	{
		unregisterStatsId(&s); // the second document replaces the table
	}
	datatest::writeFile(writeDir / "more.json", R"({"_config_": {"baseStructDamageExpLevel": 4}, "D2": {"type": "DEMOLISH"}})");
	datatest::LogCapture log;
	// Loaded directly because load() would release the stats and with them the level 3 that the
	// new document has to disagree with.
	VxConfig ini(VxString::fromUtf8("more.json"), VxConfig::OpenReadOnly);
	// The mismatch is only reported; the document itself is still accepted.
	EXPECT_TRUE(loadStructureStats(ini));
	EXPECT_EQ(structDamageExpLevel(), 3u);
	EXPECT_TRUE(log.contains("Non-matching structure JSON baseStructDamageExpLevel"));
	EXPECT_TRUE(log.contains("Structure JSON file \"more.json\" has specified a baseStructDamageExpLevel (\"4\")"));
}

// Limits no 32-bit value can hold are refused whole (the record keeps no limit), not wrapped into a limit.
TEST_F(StructureStatsFile, UserLimitsOutOfRangeAreRefused)
{
	loadTestRuleset();
	datatest::LogCapture log;
	// Float has its bad value in the middle and Big at the end, as 5000000000 is more than the
	// 4294967295 that 32 bits hold. Big's 5 would fit by itself but is refused with the rest.
	ASSERT_TRUE(load(R"({
		"Gone": {"type": "DEMOLISH"},
		"Float": {"type": "GENERIC", "userLimits": [0, 1e10, 10]},
		"Big": {"type": "GENERIC", "userLimits": [0, 5, 5000000000]},
		"Cut": {"type": "GENERIC", "userLimits": [0, 4.75, -1]}
	})"));
	for (const char *name : {"Float", "Big"})
	{
		const STRUCTURE_STATS &s = asStructureStats[structStatsIndexByName(name)];
		EXPECT_EQ(s.upgrade[0].limit, UINT32_MAX) << name;
		EXPECT_EQ(s.maxLimit, -1) << name;
		EXPECT_TRUE(log.contains(std::string("Invalid userLimits of structure '") + name + "'")) << name;
	}
	const STRUCTURE_STATS &cut = asStructureStats[structStatsIndexByName("Cut")];
	// A fraction is cut, not rounded, so 4.75 gives 4. A maximum of -1 is accepted and is the same
	// value a record without limits has.
	EXPECT_EQ(cut.upgrade[0].limit, 4u);
	EXPECT_EQ(cut.maxLimit, -1);
}
} // namespace
