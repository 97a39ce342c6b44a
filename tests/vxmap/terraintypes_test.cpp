// ttypes.ttp reading and writing.
#include "lib/vxmap/terraintypes.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

using namespace VxMapTest;
using Level = VxMap::LoggingProtocol::LogLevel;

namespace
{
// The header count is written as given, not taken from values, so a caller can declare more
// entries than it supplies. The header takes 12 bytes, so ttp(8, 3, {1, 2}) is 16 bytes long and
// one entry short.
Bytes ttp(uint32_t version, uint32_t count, const std::vector<uint16_t> &values, size_t extra = 0)
{
	ByteWriter b;
	b.raw("ttyp").u32(version).u32(count);
	for (auto v : values)
	{
		b.u16(v);
	}
	b.bytes.resize(b.bytes.size() + extra, 0);
	return b.bytes;
}
} // namespace

TEST(VxMapTerrainTypes, ReadsValidFiles)
{
	const struct
	{
		Bytes file;
		size_t entries;
		// True expects exactly one warning. A stray byte after the entries causes it, and so does
		// a count of 300, of which 254 entries are kept.
		bool warning;
	} cases[] = {
	    {ttp(8, 0, {}), 0, false},
	    {ttp(7, 2, {0, 12}), 2, false},
	    {ttp(39, 2, {7, 8}), 2, false},
	    {ttp(8, 1, {3}, 1), 1, true},
	    {ttp(8, 300, std::vector<uint16_t>(300, 1)), 254, true},
	};
	for (const auto &c : cases)
	{
		MemoryIO io;
		CaptureLogger logger;
		io.put("t", c.file);
		auto data = VxMap::loadTerrainTypes("t", io, &logger);
		ASSERT_TRUE(data);
		EXPECT_EQ(data->terrainTypes.size(), c.entries);
		EXPECT_EQ(logger.count(Level::Warning), c.warning ? 1u : 0u);
	}
}

TEST(VxMapTerrainTypes, RefusesBadFiles)
{
	const struct
	{
		Bytes file;
		// The version and value cases sit just past what ReadsValidFiles accepts: versions 6 and
		// 40 against 7 and 39, and value 13 against 12.
		const char *message;
	} cases[] = {
	    {ttp(6, 0, {}), "t: Unsupported binary ttp file version: 6"},
	    {ttp(40, 0, {}), "t: Unsupported binary ttp file version: 40"},
	    {ttp(8, 2, {1, 13}), "t: Terrain type #1 (value: 13) out of range"},
	    {ttp(8, 3, {1, 2}), "t: Failed to read value # 2"},
	    {Bytes{'t', 't', 'y', 'p', 1}, "t: Bad header"},
	    {Bytes{'x', 't', 'y', 'p', 8, 0, 0, 0, 0, 0, 0, 0}, "t: Bad header"},
	};
	for (const auto &c : cases)
	{
		MemoryIO io;
		CaptureLogger logger;
		io.put("t", c.file);
		EXPECT_FALSE(VxMap::loadTerrainTypes("t", io, &logger)) << c.message;
		EXPECT_TRUE(logger.contains(c.message)) << c.message;
	}
	MemoryIO io;
	CaptureLogger logger;
	// A file that cannot be opened is refused without a log line, unlike one with bad content.
	EXPECT_FALSE(VxMap::loadTerrainTypes("missing", io, &logger));
	EXPECT_TRUE(logger.lines.empty());
}

TEST(VxMapTerrainTypes, WriteVersionFollowsFormat)
{
	VxMap::TerrainTypeData data{{VxMap::TER_WATER, VxMap::TER_CLIFFFACE, VxMap::TYPE_OF_TERRAIN(0)}};
	for (auto [format, version] : {std::pair{VxMap::OutputFormat::VER3, 39}, std::pair{VxMap::OutputFormat::VER2, 8},
	                               std::pair{VxMap::OutputFormat::VER1_BINARY_OLD, 8}})
	{
		MemoryIO io;
		ASSERT_TRUE(VxMap::writeTerrainTypes(data, "t", io, format, nullptr));
		// Byte 4 follows the four magic bytes and is the low byte of the little-endian version.
		// Both 39 and 8 fit in it, so one byte is enough to compare.
		EXPECT_EQ(io.files["t"][4], version);
		auto back = VxMap::loadTerrainTypes("t", io, nullptr);
		ASSERT_TRUE(back);
		EXPECT_EQ(*back, data);
	}
}
