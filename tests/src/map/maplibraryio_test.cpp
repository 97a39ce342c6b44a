// The map library over the virtual file system and the game's log.
#include "src/map/maplibraryio.h"

#include "lib/vxmap/mappackage.h"
#include "lib/vxmap/zipio.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <algorithm>

namespace
{

// Checks the adapters that let the map library read and write through the game's virtual file
// system and report to its log. The tests built on this fixture write small files, then list, load
// or stream them through a `VxMapPhysFSIO`. Later ones stack the layers: a whole map is saved and
// loaded again as a package, and a zip archive is read through a PhysFS source. The logger test
// needs no files and works on the global log switches instead.
class MapLibraryIOTest : public VfsTest
{
protected:
	// Runs one enumeration and returns the names sorted, so the expectations do not depend on the
	// order in which the file system lists them. The callback returns true each time to keep the
	// walk going.
	std::vector<std::string> list(const std::function<bool(const VxMap::IOProvider::EnumerateCallback &)> &walk)
	{
		std::vector<std::string> names;
		EXPECT_TRUE(walk(
		    [&](const char *n)
		    {
			    names.emplace_back(n);
			    return true;
		    }));
		std::sort(names.begin(), names.end());
		return names;
	}
};

} // namespace

TEST_F(MapLibraryIOTest, ListingsSeparateFilesAndFolders)
{
	writeFile("top/a.txt", "a");
	writeFile("top/b/c.txt", "c");
	VxMapPhysFSIO io;
	EXPECT_EQ(list([&](auto cb) { return io.enumerateFiles("top", cb); }), std::vector<std::string>{"a.txt"});
	EXPECT_EQ(list([&](auto cb) { return io.enumerateFolders("top", cb); }), std::vector<std::string>{"b"});
	// Names come back relative to the folder walked: top/b/c.txt is listed as b/c.txt.
	EXPECT_EQ(list([&](auto cb) { return io.enumerateFilesRecursive("top", cb); }),
	          (std::vector<std::string>{"a.txt", "b/c.txt"}));
	EXPECT_TRUE(io.fileExists("top/a.txt"));
	EXPECT_FALSE(io.fileExists("top/b"));
}

TEST_F(MapLibraryIOTest, WholeFilesAndStreams)
{
	writeFile("top/a.txt", "abc");
	writeFile("top/b/c.txt", "c");
	VxMapPhysFSIO io;
	std::vector<char> data;
	// With the last argument true a zero byte is appended, so the three-byte file gives four
	// elements. The 0 before it does not cut the file short.
	EXPECT_EQ(io.loadFullFile("top/a.txt", data, 0, true), VxMap::LoadFullFileResult::SUCCESS);
	EXPECT_EQ(data, (std::vector<char>{'a', 'b', 'c', 0}));
	EXPECT_EQ(io.loadFullFile("top/missing.txt", data), VxMap::LoadFullFileResult::FAILURE_OPEN);
	{
		LogCapture log;
		EXPECT_EQ(io.loadFullFile("top/b", data), VxMap::LoadFullFileResult::FAILURE_OPEN);
	}

	EXPECT_TRUE(io.makeDirectory("out/maps"));
	EXPECT_TRUE(io.writeFullFile("out/maps/x.bin", "xyz", 3));
	auto stream = io.openBinaryStream("out/maps/x.bin", VxMap::BinaryIOStream::OpenMode::READ);
	ASSERT_TRUE(stream);
	uint16_t v = 0;
	EXPECT_TRUE(stream->readULE16(&v));
	// The first byte is the low one whatever the host's byte order: 'x' (0x78) and 'y' (0x79) give
	// 0x7978. One byte is still unread, so the stream is not at its end.
	EXPECT_EQ(v, 'x' | ('y' << 8));
	EXPECT_FALSE(stream->endOfStream());
	EXPECT_TRUE(stream->close());
	EXPECT_FALSE(stream->close());
	EXPECT_FALSE(io.openBinaryStream("nothing/here", VxMap::BinaryIOStream::OpenMode::READ));

	// A base folder is put before each path, so maps/x.bin here is the out/maps/x.bin written
	// above.
	VxMapPhysFSIO based("out");
	EXPECT_TRUE(based.fileExists("maps/x.bin"));
}

// Small and large reads across the stream's read-ahead give the file's bytes in order, and the end comes after
// the last byte, not when the last piece was read ahead.
TEST_F(MapLibraryIOTest, ReadsInPiecesOfAnySizeGiveTheFileInOrder)
{
	std::string content(10000, '\0');
	// Since 7 * 256 is a multiple of 256, i * 7 alone would repeat every 256 bytes. Adding i / 256
	// makes each block differ, so a block that is skipped or read twice shows up.
	for (size_t i = 0; i < content.size(); ++i)
		content[i] = char(i * 7 + i / 256);
	writeFile("top/big.bin", content);
	VxMapPhysFSIO io;
	auto stream = io.openBinaryStream("top/big.bin", VxMap::BinaryIOStream::OpenMode::READ);
	ASSERT_TRUE(stream);
	std::string got;
	// The pieces add up to 9996 of the 10000 bytes, which leaves 4 for the short read below.
	for (size_t piece : {size_t(1), size_t(3), size_t(4090), size_t(5000), size_t(2), size_t(900)})
	{
		std::string part(piece, '\0');
		ASSERT_EQ(stream->readBytes(part.data(), piece), std::optional<size_t>(piece));
		got += part;
		EXPECT_FALSE(stream->endOfStream());
	}
	std::string rest(100, '\0');
	EXPECT_EQ(stream->readBytes(rest.data(), rest.size()), std::optional<size_t>(4));
	got += rest.substr(0, 4);
	EXPECT_EQ(got, content);
	EXPECT_TRUE(stream->endOfStream());
	// Reading at the end is a successful read of 0 bytes, not an empty optional.
	EXPECT_EQ(stream->readBytes(rest.data(), 1), std::optional<size_t>(0));
}

TEST_F(MapLibraryIOTest, MapRoundTripThroughTheVirtualFileSystem)
{
	auto io = std::make_shared<VxMapPhysFSIO>();
	VxMap::MapData data;
	data.width = 3;
	data.height = 2;
	// Six different tiles fill the 3 x 2 grid, so a swapped or lost tile breaks the final
	// comparison.
	data.mMapTiles = {{0, 1}, {2, 2}, {4, 3}, {6, 4}, {8, 5}, {510, 6}};
	ASSERT_TRUE(io->makeDirectory("multiplay/maps/Foo"));
	ASSERT_TRUE(VxMap::writeMapData(data, "multiplay/maps/Foo/game.map", *io, VxMap::OutputFormat::LATEST, nullptr));
	const char *level = R"({"name": "Foo", "type": "skirmish", "players": 2, "tileset": "arizona"})";
	ASSERT_TRUE(io->writeFullFile("multiplay/maps/Foo/level.json", level, static_cast<uint32_t>(strlen(level))));
	auto package = VxMap::MapPackage::loadPackage("", std::make_shared<VxMapDebugLogger>(), io);
	ASSERT_TRUE(package);
	auto map = package->loadMap(0);
	ASSERT_TRUE(map);
	EXPECT_EQ(*map->mapData(), data);
}

TEST_F(MapLibraryIOTest, ZipPackagesThroughTheVirtualFileSystemSource)
{
	// Mounts the real test data folder as "maps", after whatever is already on the search path;
	// PhysFS returns 0 on failure.
	ASSERT_NE(PHYSFS_mount((std::string(VX_TEST_SOURCE_DIR) + "/tests/vxmap/data").c_str(), "maps", 1), 0);
	auto source = VxZipIOPHYSFSSourceReadProvider::make("maps/harbour-zip-tool.vx");
	ASSERT_TRUE(source);
	auto zip = VxMapZipIO::openZipArchiveReadIOProvider(source);
	ASSERT_TRUE(zip);
	auto package = VxMap::MapPackage::loadPackage("", nullptr, zip);
	ASSERT_TRUE(package);
	EXPECT_EQ(package->levelDetails().name, "Harbour");
}

TEST(MapLibraryLogger, LevelsMapToLogParts)
{
	LogCapture log;
	VxMapDebugLogger logger;
	// The switches are global, so they are saved here and put back before the captured lines are
	// examined. Only EXPECT checks lie between, so a failed one cannot skip the restoring.
	const bool was[3] = {debugPartEnabled[LOG_NEVER], debugPartEnabled[LOG_WARNING], debugPartEnabled[LOG_ERROR]};
	debugPartEnabled[LOG_WARNING] = debugPartEnabled[LOG_ERROR] = true;
	debugPartEnabled[LOG_NEVER] = false;
	logger.printLog(VxMap::LoggingProtocol::LogLevel::Info_Verbose, "fn", 1, "hidden detail");
	EXPECT_FALSE(log.contains("hidden detail"));
	debugPartEnabled[LOG_NEVER] = true;
	logger.printLog(VxMap::LoggingProtocol::LogLevel::Info_Verbose, "fn", 1, "shown detail %s");
	logger.printLog(VxMap::LoggingProtocol::LogLevel::Warning, "fn", 2, "a warning");
	logger.printLog(VxMap::LoggingProtocol::LogLevel::Error, "fn", 3, "an error");
	debugPartEnabled[LOG_WARNING] = false;
	logger.printLog(VxMap::LoggingProtocol::LogLevel::Warning, "fn", 2, "a quiet warning");
	debugPartEnabled[LOG_NEVER] = was[0];
	debugPartEnabled[LOG_WARNING] = was[1];
	debugPartEnabled[LOG_ERROR] = was[2];
	// Gives the log part of the first line containing the text, or LOG_LAST if there is none, so a
	// message that was never logged fails its comparison.
	auto partOf = [&](const std::string &text)
	{
		for (const auto &line : log.lines)
		{
			if (line.text.find(text) != std::string::npos)
			{
				return line.part;
			}
		}
		return LOG_LAST;
	};
	EXPECT_EQ(partOf("shown detail %s"), LOG_NEVER); // the message is passed through, not formatted again
	EXPECT_EQ(partOf("a warning"), LOG_WARNING);
	EXPECT_EQ(partOf("an error"), LOG_ERROR);
	EXPECT_FALSE(log.contains("a quiet warning"));
}
