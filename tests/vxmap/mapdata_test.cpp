// game.map reading and writing, its limits and messages, and the checksum helpers.
#include "lib/vxmap/mapdata.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

using namespace VxMapTest;
using VxMap::MapData;
using VxMap::OutputFormat;

namespace
{

// Fills a map with predictable tiles. Heights run 0, 2, ... 510 and repeat after 256 tiles, so
// they stay even and within the limit. Textures are i * 7 cut to 16 bits: tile 65535 gets 65529.
MapData makeMap(uint32_t w, uint32_t h)
{
	MapData map;
	map.width = w;
	map.height = h;
	for (uint32_t i = 0; i < w * h; ++i)
	{
		map.mMapTiles.push_back({static_cast<uint16_t>((i % 256) * 2), static_cast<uint16_t>(i * 7)});
	}
	// The gateway is a vertical line at x = 1 from y = 1 to y = 5. On a map of 2 by 2 it reaches
	// past the edge, which the writer does not refuse.
	map.mGateways.push_back({1, 1, 1, 5});
	return map;
}

// Joins header, tiles and tail without checking that they agree, so a test can declare a size or
// version that the remaining bytes contradict.
Bytes mapFile(const std::string &magic, uint32_t version, uint32_t w, uint32_t h, const Bytes &tiles, const Bytes &tail)
{
	ByteWriter b;
	b.raw(magic).u32(version).u32(w).u32(h);
	b.bytes.insert(b.bytes.end(), tiles.begin(), tiles.end());
	b.bytes.insert(b.bytes.end(), tail.begin(), tail.end());
	return b.bytes;
}

// The count is independent of the records supplied, which makes truncated gateway lists possible.
Bytes gateways(uint32_t version, uint32_t count, const Bytes &records = {})
{
	ByteWriter b;
	b.u32(version).u32(count);
	b.bytes.insert(b.bytes.end(), records.begin(), records.end());
	return b.bytes;
}

} // namespace

TEST(VxMapGameMap, RoundTripInEveryFormat)
{
	for (auto format : {OutputFormat::VER1_BINARY_OLD, OutputFormat::VER2, OutputFormat::VER3})
	{
		MemoryIO io;
		CaptureLogger logger;
		// 256 * 256 is 65536 tiles, the largest area the reader accepts, and it covers all 256
		// even heights.
		MapData map = makeMap(256, 256);
		ASSERT_TRUE(VxMap::writeMapData(map, "m/game.map", io, format, &logger));
		auto loaded = VxMap::loadMapData("m/game.map", io, &logger);
		ASSERT_TRUE(loaded);
		EXPECT_EQ(*loaded, map); // heights are even, so the 8-bit formats keep them
		EXPECT_EQ(logger.count(VxMap::LoggingProtocol::LogLevel::Error), 0u);
	}
	MemoryIO io;
	MapData odd = makeMap(257, 255);
	// The older formats store half the height in one byte: 509 becomes 254 and reads back as 508.
	// VER3 keeps 16 bits, so 509 survives.
	odd.mMapTiles[0].height = 509;
	ASSERT_TRUE(VxMap::writeMapData(odd, "odd", io, OutputFormat::VER2, nullptr));
	EXPECT_EQ(VxMap::loadMapData("odd", io, nullptr)->mMapTiles[0].height, 508);
	ASSERT_TRUE(VxMap::writeMapData(odd, "odd40", io, OutputFormat::VER3, nullptr));
	EXPECT_EQ(VxMap::loadMapData("odd40", io, nullptr)->mMapTiles[0].height, 509);
}

TEST(VxMapGameMap, ReaderRefusesBadFiles)
{
	// Up to version 39 a tile takes three bytes, two for the texture and one for the height, so
	// four tiles need 12.
	const Bytes tiles4v39 = Bytes(4 * 3, 0);
	const Bytes okTail = gateways(1, 0);
	ByteWriter tall;
	for (int i = 0; i < 4; ++i)
	{
		// Version 40 tiles take two 16-bit values, texture then height. The third tile is one
		// above the limit of 510.
		tall.u16(0).u16(i == 2 ? 511 : 0);
	}
	// Rows sit next to the limits. Versions 9 and 41 lie just outside 10 to 40, and 2 * 32769 is
	// 65538, just over 65536 tiles. 65536 * 65536 would wrap to 0 in 32 bits, so the size check
	// must not rely on such a product. Eleven tile bytes are one short of 12. The last row claims
	// 4294967295 gateways but holds one whole record and one stray byte, so the count cannot be
	// believed before reading.
	const struct
	{
		Bytes file;
		const char *message;
	} cases[] = {
	    {mapFile("Map ", 39, 2, 2, tiles4v39, okTail), "Bad header in f"},
	    {Bytes{'m', 'a', 'p'}, "Bad header in f"},
	    {mapFile("map ", 9, 2, 2, tiles4v39, okTail), "f: Unsupported save format version 9"},
	    {mapFile("map ", 41, 2, 2, tiles4v39, okTail), "f: Undefined save format version 41"},
	    {mapFile("map ", 39, 2, 32769, {}, {}), "Map f too large : 2 32769"},
	    {mapFile("map ", 39, 1, 100, {}, {}), "Map f is too small : 1, 100"},
	    {mapFile("map ", 39, 65536, 65536, {}, {}), "too large"}, // product overflows 32 bits
	    {mapFile("map ", 40, 2, 2, tall.bytes, okTail), "f: Tile height (511) exceeds TILE_MAX_HEIGHT (510)"},
	    {mapFile("map ", 39, 2, 2, Bytes(11, 0), {}), "f: Error during savegame load"},
	    {mapFile("map ", 39, 2, 2, tiles4v39, {}), "Bad gateway in f"},
	    {mapFile("map ", 39, 2, 2, tiles4v39, gateways(2, 0)), "Bad gateway in f"},
	    {mapFile("map ", 39, 2, 2, tiles4v39, gateways(1, 0xFFFFFFFF, Bytes{1, 2, 3, 4, 5})),
	     "f: Failed to read gateway info"},
	};
	for (const auto &c : cases)
	{
		MemoryIO io;
		CaptureLogger logger;
		io.put("f", c.file);
		EXPECT_FALSE(VxMap::loadMapData_Internal("f", io, &logger).has_value()) << c.message;
		EXPECT_TRUE(logger.contains(c.message)) << c.message;
	}
	MemoryIO io;
	CaptureLogger logger;
	EXPECT_FALSE(VxMap::loadMapData("missing", io, &logger));
	EXPECT_TRUE(logger.contains("missing not found"));
}

TEST(VxMapGameMap, ReaderAcceptsLooseMagicOddHeightsAndTrailingBytes)
{
	MemoryIO io;
	Bytes tiles;
	for (int i = 0; i < 4; ++i)
	{
		// Texture 5 is stored low byte first. The height byte 255 is doubled to 510, exactly the
		// maximum.
		tiles.insert(tiles.end(), {5, 0, char(255)});
	}
	// One gateway with its ends at (1, 2) and (1, 9). The second lies outside the 2 by 2 map, yet
	// the reader keeps it.
	Bytes tail = gateways(1, 1, Bytes{1, 2, 1, 9});
	tail.push_back(42);
	// The fourth magic character is not compared, so "mapX" passes, and the byte 42 after the last
	// gateway is ignored.
	io.put("f", mapFile("mapX", 10, 2, 2, tiles, tail));
	auto map = VxMap::loadMapData("f", io, nullptr);
	ASSERT_TRUE(map);
	EXPECT_EQ(map->mMapTiles[3].height, 510);
	EXPECT_EQ(map->mMapTiles[3].texture, 5);
	ASSERT_EQ(map->mGateways.size(), 1u);
	EXPECT_EQ(map->mGateways[0].y2, 9);
}

TEST(VxMapGameMap, WriterRefusesBadMapsAndWarnsOnGateways)
{
	// The immediately invoked lambdas damage one property of an otherwise valid map. The same
	// height of 511 appears twice because the format decides which limit is reported.
	const struct
	{
		MapData map;
		OutputFormat format;
		const char *message;
	} refused[] = {
	    {makeMap(1, 100), OutputFormat::VER3, "Map is too small : 1 x 100"},
	    {[]
	     {
		     MapData m = makeMap(4, 4);
		     m.mMapTiles.pop_back();
		     return m;
	     }(),
	     OutputFormat::VER3, "Map width x height (4 x 4) != number of map tiles (15)"},
	    {[]
	     {
		     MapData m = makeMap(2, 2);
		     m.mMapTiles[1].height = 511;
		     return m;
	     }(),
	     OutputFormat::VER3, "exceeds maximum tile height (510)"},
	    {[]
	     {
		     MapData m = makeMap(2, 2);
		     m.mMapTiles[1].height = 511;
		     return m;
	     }(),
	     OutputFormat::VER1_BINARY_OLD, "exceeds maximum supported by output format (255)"},
	};
	for (const auto &c : refused)
	{
		MemoryIO io;
		CaptureLogger logger;
		EXPECT_FALSE(VxMap::writeMapData(c.map, "f", io, c.format, &logger)) << c.message;
		EXPECT_TRUE(logger.contains(c.message)) << c.message;
	}

	MemoryIO io;
	CaptureLogger logger;
	MapData map = makeMap(4, 4);
	// The second gateway sits at x = 4, equal to the width, and draws no warning; the comparison
	// allows the edge itself.
	map.mGateways = {{0, 0, 3, 3}, {4, 0, 4, 2}, {5, 0, 5, 2}};
	ASSERT_TRUE(VxMap::writeMapData(map, "f", io, OutputFormat::VER3, &logger));
	EXPECT_TRUE(logger.contains("Invalid gateway coordinates (0, 0, 3, 3)"));
	EXPECT_EQ(logger.count(VxMap::LoggingProtocol::LogLevel::Warning), 2u); // diagonal, and x = 5 beyond width 4
	// Warnings do not filter anything: all three gateways are written and come back unchanged.
	EXPECT_EQ(VxMap::loadMapData("f", io, nullptr)->mGateways, map.mGateways);
}

TEST(VxMapCrc, KnownValues)
{
	// The first value is the well-known check result of CRC-32/MPEG-2: bits are not reflected and
	// the result is not inverted. The start value is an argument, so one sum can be continued by
	// the next.
	EXPECT_EQ(VxMap::crcSum(0xFFFFFFFF, "123456789", 9), 0x0376E6E7u);
	EXPECT_EQ(VxMap::crcSum(0, "abc", 3), 0x2C17398Cu);
	const uint16_t v = 0x1234;
	EXPECT_EQ(VxMap::crcSumU16(0, &v, 1), 0x77951E50u);
	// 16-bit values are fed high byte first, 0x1234 as 12 then 34, so the sum does not depend on
	// the byte order of the machine.
	EXPECT_EQ(VxMap::crcSumU16(0, &v, 1), VxMap::crcSum(0, "\x12\x34", 2));
	MapData one;
	// A fixed result for one tile of height 2 and texture 5 pins down the order and width in which
	// the fields are summed.
	one.mMapTiles = {{2, 5}};
	EXPECT_EQ(one.crcSumMapTiles(0), 0x14743265u);
	const VxMap::WorldPos pos{-1, 2};
	// Coordinates are summed as 32-bit words, x before y, and -1 has the bit pattern 0xFFFFFFFF.
	const uint32_t raw[2] = {0xFFFFFFFFu, 2};
	EXPECT_EQ(VxMap::crcSumWorldPos(7, &pos, 1), VxMap::crcSumU32(7, raw, 2));
}
