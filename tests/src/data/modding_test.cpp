/*
 * Builds small mod folders and archives under the test root, mounts them with addSubdirs and
 * checks what the loaded mod list, the digests and PhysFS then report. The fixture mounts its base
 * folder into PhysFS first, so a virtual path such as mods/m/a.vx and the real path below base
 * name the same file. The list of loaded mods is global and keeps growing with each addSubdirs
 * call, so it is cleared around each fixture test. The last test needs no files and covers only
 * the parsing of the override list.
 */
#include "datatest.h"
#include "src/data/modding.h"
#include "src/services/crashhandling.h"

#include <physfs.h>

#include <fstream>
#include <iterator>

using namespace datatest;
namespace fs = std::filesystem;

namespace
{
class ModdingTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		clearLoadedMods();
		base = root / "data";
		// b.vx is written before a.vx, so the sorted order the tests expect cannot come from the
		// order of creation. The dot file must be left out, and the folder c must count as a mod
		// beside the two archives.
		writeZip(base / "mods/m/b.vx", {{"b.txt", "b"}});
		writeZip(base / "mods/m/a.vx", {{"a.txt", "a"}});
		writeFile(base / "mods/m/.hidden", "h");
		writeFile(base / "mods/m/c/c.txt", "c");
		ASSERT_NE(PHYSFS_mount(base.c_str(), nullptr, 1), 0);
	}
	void TearDown() override
	{
		clearLoadedMods();
		datatest::VfsTest::TearDown();
	}
	// The trailing slash matters: a mod's mounted path is this string with the virtual path put
	// straight behind it.
	std::string basedir() const { return base.string() + "/"; }
	fs::path base;
};

TEST_F(ModdingTest, MountsEveryVisibleEntryInOrderOnce)
{
	EXPECT_EQ(addSubdirs(basedir().c_str(), "mods/m", true, nullptr, true), 3u);
	const auto &mods = getLoadedMods();
	ASSERT_EQ(mods.size(), 3u);
	EXPECT_EQ(mods[0].name, "a.vx");
	EXPECT_EQ(mods[1].name, "b.vx");
	EXPECT_EQ(mods[2].name, "c");
	EXPECT_EQ(mods[0].vfsPath, "mods/m/a.vx");
	EXPECT_EQ(mods[0].mountedPath, basedir() + "mods/m/a.vx");
	EXPECT_TRUE(PHYSFS_exists("a.txt"));
	EXPECT_TRUE(PHYSFS_exists("c.txt"));
	EXPECT_NE(crashDumpInfo().find("]mod: b.vx\n"), std::string::npos) << "a crash report names the mods";

	LogCapture log;
	// A second pass over the same folder mounts nothing and returns 0, with one log line for each
	// of the three mods already there.
	EXPECT_EQ(addSubdirs(basedir().c_str(), "mods/m", true, nullptr, true), 0u);
	EXPECT_EQ(log.count("Already loaded: "), 3u);

	removeSubdirs(basedir().c_str(), "mods/m");
	EXPECT_FALSE(PHYSFS_exists("a.txt"));
}

TEST_F(ModdingTest, WantedListFiltersByExactName)
{
	// Of the three wanted names only b.vx matches an entry: missing.vx has no file, and A.vx
	// differs from a.vx in case.
	const std::vector<std::string> wanted{"b.vx", "missing.vx", "A.vx"};
	EXPECT_EQ(addSubdirs(basedir().c_str(), "mods/m", true, &wanted, true), 1u);
	ASSERT_EQ(getLoadedMods().size(), 1u);
	EXPECT_EQ(getLoadedMods()[0].name, "b.vx");
}

TEST_F(ModdingTest, BrokenArchiveIsLoggedAndSkipped)
{
	// The file starts with a zip signature but has no directory behind it, so opening it fails.
	// The good archive beside it must still mount, which makes the count 1.
	writeFile(base / "mods/bad/broken.vx", "PK\x03\x04 this is not really a zip archive");
	writeZip(base / "mods/bad/good.vx", {{"g.txt", "g"}});
	LogCapture log;
	EXPECT_EQ(addSubdirs(basedir().c_str(), "mods/bad", true, nullptr, true), 1u);
	EXPECT_TRUE(log.contains("Failed to load mod from path: " + basedir() + "mods/bad/broken.vx"));
	EXPECT_TRUE(PHYSFS_exists("g.txt"));
}

// An archive is mounted, not read whole: one past the bound of a file read whole (here 3 GiB of leading space, as a
// self-extracting archive has) is mounted like any other.
TEST_F(ModdingTest, AnArchivePastTwoGigabytesIsMounted)
{
	const fs::path small = root / "small.zip";
	writeZip(small, {{"big.txt", "big"}});
	std::string zip;
	{
		std::ifstream in(small, std::ios::binary);
		zip.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	const fs::path large = base / "mods/large/large.vx";
	fs::create_directories(large.parent_path());
	// resize_file needs an existing file, so an empty one is made first. The zip is then appended,
	// which puts its directory at the very end, where a zip reader looks for it.
	std::ofstream(large, std::ios::binary).close();
	fs::resize_file(large, uint64_t(3) << 30); // sparse: no disk is spent on it
	std::ofstream(large, std::ios::binary | std::ios::app).write(zip.data(), std::streamsize(zip.size()));
	LogCapture log;
	EXPECT_EQ(addSubdirs(basedir().c_str(), "mods/large", true, nullptr, true), 1u);
	EXPECT_FALSE(log.contains("too large to read"));
	EXPECT_TRUE(PHYSFS_exists("big.txt"));
}

TEST_F(ModdingTest, DigestsIdentifyFilesAndFoldersStayZero)
{
	addSubdirs(basedir().c_str(), "mods/m", true, nullptr, true);
	// Digests stand in load order, so index 0 is a.vx, 1 is b.vx and 2 is the folder c.
	const auto &hashes = getModHashList();
	ASSERT_EQ(hashes.size(), 3u);
	EXPECT_FALSE(hashes[0].isZero());
	EXPECT_NE(hashes[0], hashes[1]);
	EXPECT_TRUE(hashes[2].isZero()); // folder mod
	EXPECT_EQ(findLoadedModFileByHash(hashes[1]), "mods/m/b.vx");
	Sha256 unknown = hashes[0];
	// Flipping the bits of one byte gives a digest that no loaded mod has; the lookup answers with
	// an empty string.
	unknown.bytes[0] ^= 0xff;
	EXPECT_EQ(findLoadedModFileByHash(unknown), "");
}

TEST_F(ModdingTest, ListTextSortsDropsDuplicatesAndCuts)
{
	// A second b.vx from another folder appears once in the texts, but the digest list keeps an
	// entry for both files, hence 4.
	writeZip(base / "mods/n/b.vx", {{"b2.txt", "b"}});
	addSubdirs(basedir().c_str(), "mods/m", true, nullptr, true);
	addSubdirs(basedir().c_str(), "mods/n", true, nullptr, true);
	EXPECT_EQ(getLoadedModListString(), "a.vx, b.vx, c");
	EXPECT_EQ(getLoadedModNamesForScripts(), (std::vector<std::string>{"a.vx", "b.vx", "c"}));
	EXPECT_EQ(getModHashList().size(), 4u);

	clearLoadedMods();
	EXPECT_EQ(getLoadedModListString(), "");
	// The number at the end keeps the names distinct when the letters start again after 26. Ten
	// names of 21 characters, twenty of 22 and 29 separators of two make 708 characters, well past
	// the cut at 254.
	for (int i = 0; i < 30; ++i)
	{
		writeFile(base / "mods/long" / (std::string(20, 'a' + (i % 26)) + std::to_string(i)) / "x", "x");
	}
	addSubdirs(basedir().c_str(), "mods/long", true, nullptr, true);
	EXPECT_EQ(getLoadedModListString().size(), 254u);
}

TEST(ModListTest, OverrideListSplitsAtCommaSpace)
{
	setOverrideMods("a.vx, b.vx");
	EXPECT_EQ(overrideMods, (std::vector<std::string>{"a.vx", "b.vx"}));
	// A comma without a space does not split, so this is one name.
	setOverrideMods("a,b");
	EXPECT_EQ(overrideMods, (std::vector<std::string>{"a,b"}));
	// An empty text still switches the override on: the list is empty and hasOverrideMods is
	// false, yet useOverrideMods stays true until clearOverrideMods.
	setOverrideMods("");
	EXPECT_TRUE(overrideMods.empty());
	EXPECT_TRUE(useOverrideMods);
	EXPECT_FALSE(hasOverrideMods());
	clearOverrideMods();
	EXPECT_FALSE(useOverrideMods);
}
} // namespace
