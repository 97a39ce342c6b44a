// Zip archives: archives made by the zip tool and by Python, layouts, unsafe names and damaged archives.
#include "lib/vxmap/zipio.h"
#include "tests/vxmap/testio.h"
#include "tests/vxmap/testzip.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <fstream>
#include <iterator>

using namespace VxMapTest;
using VxMap::LoadFullFileResult;

namespace
{

// A file that cannot be opened gives an empty vector, not an error, so a test that expects a
// refusal should first check that its fixture is not empty.
std::vector<uint8_t> fixture(const std::string &name)
{
	std::ifstream in(std::string(VX_TEST_SOURCE_DIR) + "/tests/vxmap/data/" + name, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The archive gets its own heap copy of the bytes, so callers can go on using or altering theirs
// after opening.
std::shared_ptr<VxMapZipIO> open(const std::vector<uint8_t> &bytes)
{
	return VxMapZipIO::openZipArchiveMemory(std::make_unique<std::vector<uint8_t>>(bytes));
}

// Runs a listing to its end and sorts the names, so that expectations do not depend on the order
// in which the archive reports them. The walk's own return value is ignored.
std::vector<std::string> collect(const std::function<bool(const VxMap::IOProvider::EnumerateCallback &)> &walk)
{
	std::vector<std::string> names;
	walk(
	    [&](const char *n)
	    {
		    names.emplace_back(n);
		    return true;
	    });
	std::sort(names.begin(), names.end());
	return names;
}

// Offset of the first central-directory record.
size_t centralDirectory(const std::vector<uint8_t> &zip)
{
	// Written as an addition because size() - 4 would wrap round for inputs shorter than four
	// bytes.
	for (size_t i = 0; i + 4 <= zip.size(); ++i)
	{
		// The bytes "PK", 1, 2 mark a central-directory record. The first match wins, so the
		// fixtures must not hold this sequence earlier in their entry data.
		if (zip[i] == 0x50 && zip[i + 1] == 0x4b && zip[i + 2] == 0x01 && zip[i + 3] == 0x02)
		{
			return i;
		}
	}
	return std::string::npos;
}

} // namespace

TEST(VxMapZip, ReadsArchivesOfTheZipTool)
{
	auto zip = open(fixture("harbour-zip-tool.vx"));
	ASSERT_TRUE(zip);
	EXPECT_TRUE(zip->fileExists("multiplay/maps/Harbour/game.map"));
	EXPECT_FALSE(zip->fileExists("multiplay/maps/Harbour/nothing"));
	std::vector<char> data;
	ASSERT_EQ(zip->loadFullFile("multiplay/maps/Harbour/ttypes.ttp", data, 0, true), LoadFullFileResult::SUCCESS);
	// The file's 18 bytes plus the null that the last argument asks for.
	EXPECT_EQ(data.size(), 19u);
	EXPECT_EQ(data.back(), 0);
	// Folder names come back relative to the base and end in a slash. The base itself may be given
	// with or without one, as the calls below show.
	EXPECT_EQ(collect([&](auto cb) { return zip->enumerateFolders("multiplay/maps", cb); }),
	          std::vector<std::string>{"Harbour/"});
	EXPECT_EQ(collect([&](auto cb) { return zip->enumerateFoldersRecursive("", cb); }),
	          (std::vector<std::string>{"multiplay/", "multiplay/maps/", "multiplay/maps/Harbour/"}));
	EXPECT_EQ(collect([&](auto cb) { return zip->enumerateFiles("multiplay/maps/Harbour/", cb); }).size(), 6u);
	// The listing does not descend: "multiplay" holds files only further down, so it reports none.
	EXPECT_TRUE(collect([&](auto cb) { return zip->enumerateFiles("multiplay", cb); }).empty());
}

TEST(VxMapZip, StreamsAndLimits)
{
	auto zip = open(fixture("flatland-zipfile.vx"));
	ASSERT_TRUE(zip);
	auto stream = zip->openBinaryStream("notes/readme.txt", VxMap::BinaryIOStream::OpenMode::READ);
	ASSERT_TRUE(stream);
	char text[4] = {};
	ASSERT_EQ(stream->readBytes(text, 4), 4u);
	EXPECT_FALSE(stream->endOfStream());
	uint8_t last = 0;
	EXPECT_TRUE(stream->readULE8(&last));
	EXPECT_EQ(last, 'o');
	// The end is reported as soon as the fifth and last byte is consumed, with no failing read
	// needed first.
	EXPECT_TRUE(stream->endOfStream());

	std::vector<char> data;
	// The entry is 5 bytes long, so a limit equal to its size passes and a limit of 4 is refused.
	EXPECT_EQ(zip->loadFullFile("notes/readme.txt", data, 5), LoadFullFileResult::SUCCESS);
	EXPECT_EQ(zip->loadFullFile("notes/readme.txt", data, 4), LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE);
	// This entry fails with the same result as a missing name, so callers cannot tell the two
	// apart by the code.
	EXPECT_EQ(zip->loadFullFile("packed.bz2.txt", data, 0), LoadFullFileResult::FAILURE_OPEN);
	EXPECT_FALSE(zip->openBinaryStream("packed.bz2.txt", VxMap::BinaryIOStream::OpenMode::READ));
	EXPECT_EQ(zip->loadFullFile("missing", data, 0), LoadFullFileResult::FAILURE_OPEN);

	EXPECT_FALSE(zip->openBinaryStream("", VxMap::BinaryIOStream::OpenMode::WRITE));
	EXPECT_FALSE(zip->writeFullFile("new.txt", "abc", 3)); // archives are opened read-only
}

TEST(VxMapZip, UnsafeNamesAreNeverListed)
{
	auto zip = open(fixture("flatland-zipfile.vx"));
	ASSERT_TRUE(zip);
	auto files = collect([&](auto cb) { return zip->enumerateFilesRecursive("", cb); });
	for (const auto &name : files)
	{
		EXPECT_EQ(name.find(".."), std::string::npos) << name;
		EXPECT_NE(name.front(), '/') << name;
		// Searching backwards from position 0 can match only at the start, so this tests for a
		// prefix without scanning the whole name.
		EXPECT_NE(name.rfind("C:", 0), 0u) << name;
	}
	// The exact count keeps the loop above from passing merely because nothing was listed.
	EXPECT_EQ(files.size(), 7u);
	EXPECT_EQ(collect([&](auto cb) { return zip->enumerateFolders("", cb); }), std::vector<std::string>{"notes/"});
}

TEST(VxMapZip, WindowsSeparatorWorkaround)
{
	auto zip = open(fixture("backslashes.zip"));
	ASSERT_TRUE(zip);
	// The names of this archive are looked up and listed with forward slashes.
	EXPECT_TRUE(zip->fileExists("maps/x/game.map"));
	EXPECT_EQ(collect([&](auto cb) { return zip->enumerateFilesRecursive("", cb); }),
	          (std::vector<std::string>{"maps/x/game.map", "maps/x/notes.txt"}));
	EXPECT_EQ(collect([&](auto cb) { return zip->enumerateFolders("maps", cb); }), std::vector<std::string>{"x/"});

	auto mixed = open(fixture("mixed-separators.zip"));
	ASSERT_TRUE(mixed);
	// The conversion does not apply to this archive: the name keeps its backslash and is found
	// only in that form.
	EXPECT_FALSE(mixed->fileExists("maps/b.txt"));
	EXPECT_TRUE(mixed->fileExists("maps\\b.txt"));
}

TEST(VxMapZip, FolderListingsOfOddAndHostileNames)
{
	// "a//b/c.txt" has a folder with an empty name between its two slashes, and "a/b/" is an entry
	// for a folder itself, with no file in it.
	auto odd = open(makeZip({{"a//b/c.txt", "x"}, {"a/b/", ""}, {"a-b/c", "x"}, {"top.txt", "x"}}));
	ASSERT_TRUE(odd);
	// Unlike collect, this leaves the names unsorted, because the order of the listing is itself
	// under test.
	auto all = [&](const std::string &base)
	{
		std::vector<std::string> names;
		odd->enumerateFoldersRecursive(base, [&](const char *n) { return names.emplace_back(n), true; });
		return names;
	};
	// '-' sorts before '/', which sorts before letters, so "a-b/" precedes "a/" and "a//b/"
	// precedes "a/b/".
	EXPECT_EQ(all(""), (std::vector<std::string>{"a-b/", "a/", "a//", "a//b/", "a/b/"})) << "byte order";
	// The base "a" stands for the prefix "a/", so "a//b/" is reported as "/b/" and "a-b/" is left
	// out.
	EXPECT_EQ(all("a"), (std::vector<std::string>{"/", "/b/", "b/"}));
	EXPECT_EQ(all("a//"), std::vector<std::string>{"b/"});
	EXPECT_TRUE(all("nothing/here").empty());
	EXPECT_EQ(collect([&](auto cb) { return odd->enumerateFolders("a", cb); }), (std::vector<std::string>{"/", "b/"}));

	// Deeply nested names: each folder is kept once, so listing them stays cheap.
	std::vector<std::pair<std::string, std::string>> deep;
	// Declared outside the loop because its final length is compared with the longest listed
	// folder at the end.
	std::string name;
	for (char top : {'a', 'b', 'c', 'd'})
	{
		name.clear();
		// 32767 levels of two characters make 65534, and the final "x" brings the name to 65535,
		// the most that the 16-bit name length of a zip entry can hold.
		for (int depth = 0; depth < 32767; ++depth)
		{
			name += top;
			name += '/';
		}
		deep.push_back({name + "x", "x"});
	}
	auto zip = open(makeZip(deep));
	ASSERT_TRUE(zip);
	EXPECT_EQ(collect([&](auto cb) { return zip->enumerateFolders("", cb); }),
	          (std::vector<std::string>{"a/", "b/", "c/", "d/"}));
	EXPECT_EQ(collect([&](auto cb) { return zip->enumerateFolders("c/c/c/", cb); }), std::vector<std::string>{"c/"});
	size_t count = 0, longest = 0;
	EXPECT_TRUE(zip->enumerateFoldersRecursive("",
	                                           [&](const char *n)
	                                           {
		                                           ++count;
		                                           longest = std::max(longest, strlen(n));
		                                           return true;
	                                           }));
	// The four chains share no folder, so each adds one folder per level: 131068 in all.
	EXPECT_EQ(count, 4u * 32767u);
	EXPECT_EQ(longest, name.size());
}

TEST(VxMapZip, DamagedArchivesAreRefused)
{
	const auto good = fixture("harbour-zip-tool.vx");
	// An empty fixture would let the refusals below pass for the wrong reason.
	ASSERT_FALSE(good.empty());
	EXPECT_FALSE(VxMapZipIO::openZipArchiveMemory(nullptr));
	// The directory of a zip archive lies at its end, so the first half alone has lost it.
	EXPECT_FALSE(open(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2))); // truncated
	EXPECT_FALSE(open(std::vector<uint8_t>{'P', 'K', 3, 4}));

	auto corrupt = good;
	const size_t cd = centralDirectory(corrupt);
	ASSERT_NE(cd, std::string::npos);
	corrupt[cd] = 'X'; // central directory signature
	EXPECT_FALSE(open(corrupt));

	// A central directory that declares an enormous size for the first entry.
	auto huge = fixture("flatland-zipfile.vx");
	const size_t first = centralDirectory(huge);
	for (int k = 0; k < 4; ++k)
	{
		// The uncompressed size lies 24 bytes into a central-directory record and takes four
		// bytes. Filling them with 0xF0 declares 4042322160 bytes.
		huge[first + 24 + k] = 0xF0;
	}
	auto zip = open(huge);
	// The false size does not stop the archive from opening; it is refused when that entry is
	// loaded or streamed.
	ASSERT_TRUE(zip);
	std::vector<char> data;
	// A limit of 0 does not mean unlimited here, unlike in MemoryIO: a default limit still
	// applies.
	EXPECT_EQ(zip->loadFullFile("level.json", data, 0), LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE);
	EXPECT_FALSE(zip->openBinaryStream("level.json", VxMap::BinaryIOStream::OpenMode::READ));
	EXPECT_EQ(zip->loadFullFile("game.map", data, 0), LoadFullFileResult::SUCCESS); // the rest still reads

	// Consistency checks catch a local header that disagrees with the directory.
	EXPECT_FALSE(VxMapZipIO::openZipArchiveMemory(std::make_unique<std::vector<uint8_t>>(huge), true));
}

TEST(VxMapZip, DefaultEntrySizeLimit)
{
	// Declared sizes at and just over 100 MiB: the first passes the limit (and then fails to read, as the data
	// is not there), the second is refused before anything is read.
	for (auto [declared, expected] : {std::pair{104857600u, LoadFullFileResult::FAILURE_READ},
	                                  std::pair{104857601u, LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE}})
	{
		auto bytes = fixture("flatland-zipfile.vx");
		const size_t first = centralDirectory(bytes);
		for (int k = 0; k < 4; ++k)
		{
			// Stores the size low byte first: 104857601 is 0x06400001, which gives 01 00 40 06.
			bytes[first + 24 + k] = static_cast<uint8_t>(declared >> (8 * k));
		}
		auto zip = open(bytes);
		ASSERT_TRUE(zip);
		std::vector<char> data;
		EXPECT_EQ(zip->loadFullFile("level.json", data, 0), expected) << declared;
	}
}

TEST(VxMapZip, ReadsThroughTheVirtualFileSystem)
{
	ASSERT_NE(PHYSFS_init(nullptr), 0);
	// The data folder appears under "pkg" in the virtual tree, hence the prefix on the paths
	// below. PhysFS has to be initialised before anything is mounted.
	ASSERT_NE(PHYSFS_mount((std::string(VX_TEST_SOURCE_DIR) + "/tests/vxmap/data").c_str(), "pkg", 1), 0);
	EXPECT_FALSE(VxZipIOPHYSFSSourceReadProvider::make("pkg/missing.vx"));
	auto source = VxZipIOPHYSFSSourceReadProvider::make("pkg/harbour-zip-tool.vx");
	ASSERT_TRUE(source);
	EXPECT_TRUE(source->modTime().has_value());
	EXPECT_EQ(source->fileSize(), fixture("harbour-zip-tool.vx").size());

	// The command handler over the source.
	zip_stat_t st;
	// A buffer one byte too small for the record must be refused. The handler returns -1 and
	// leaves the reason in the source's error, which is read next.
	EXPECT_EQ(vxZipIOSourceCallback(source.get(), &st, sizeof(st) - 1, ZIP_SOURCE_STAT), -1);
	EXPECT_EQ(zip_error_code_zip(source->error()), ZIP_ER_INVAL);
	// Success is reported as the number of bytes filled in, here the whole record.
	EXPECT_EQ(vxZipIOSourceCallback(source.get(), &st, sizeof(st), ZIP_SOURCE_STAT), zip_int64_t(sizeof(st)));
	EXPECT_EQ(st.size, *source->fileSize());
	EXPECT_TRUE(st.valid & ZIP_STAT_MTIME);
	const zip_int64_t supports = vxZipIOSourceCallback(source.get(), nullptr, 0, ZIP_SOURCE_SUPPORTS);
	// The bitmap names the reading and seeking commands and no writing ones, which agrees with the
	// refusal of ZIP_SOURCE_BEGIN_WRITE below. The -1 ends the argument list.
	EXPECT_EQ(supports,
	          zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
	                                         ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, -1));
	EXPECT_EQ(vxZipIOSourceCallback(source.get(), nullptr, 0, ZIP_SOURCE_BEGIN_WRITE), -1);
	EXPECT_EQ(zip_error_code_zip(source->error()), ZIP_ER_OPNOTSUPP);
	// An offset of -10 from the end must leave the position ten bytes short of the file size.
	zip_source_args_seek_t fromEnd{-10, SEEK_END};
	EXPECT_EQ(vxZipIOSourceCallback(source.get(), &fromEnd, sizeof(fromEnd), ZIP_SOURCE_SEEK), 0);
	EXPECT_EQ(source->tell(), *source->fileSize() - 10);

	CaptureLogger logger;
	auto zip = VxMapZipIO::openZipArchiveReadIOProvider(source, &logger);
	ASSERT_TRUE(zip);
	// The open archive accounts for one reference held by libzip. Resetting the archive must give
	// it back, while the test's own pointer keeps the source alive.
	EXPECT_EQ(source->libzipReferences(), 1u);
	std::vector<char> data;
	EXPECT_EQ(zip->loadFullFile("multiplay/maps/Harbour/game.map", data), LoadFullFileResult::SUCCESS);
	zip.reset();
	EXPECT_EQ(source->libzipReferences(), 0u);

	// Any readable file makes a source; that it is no zip archive shows only when it is opened as
	// one.
	auto notZip = VxZipIOPHYSFSSourceReadProvider::make("pkg/islands.js");
	ASSERT_TRUE(notZip);
	EXPECT_FALSE(VxMapZipIO::openZipArchiveReadIOProvider(notZip, &logger));
	EXPECT_EQ(logger.lines.back().function, "openZipArchiveReadIOProvider");
	// Both sources came from PhysFS, so they are released before it is shut down.
	source.reset();
	notZip.reset();
	PHYSFS_deinit();
}
