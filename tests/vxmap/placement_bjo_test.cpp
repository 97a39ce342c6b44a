// The binary placement files struct.bjo, dinit.bjo and feat.bjo.
#include "lib/vxmap/placement.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

using namespace VxMapTest;

namespace
{

// Values shared by the three kinds of record. The defaults cause no warnings when loaded, so a
// test sets only the field it is about; id is 1 because 0 is reported.
struct Common
{
	std::string name = "Obj";
	uint32_t id = 1;
	int32_t x = 0, y = 0;
	uint32_t direction = 0, player = 0;
	int32_t inFire = 0;
	uint32_t damageStart = 0, damage = 0;
};

void common(ByteWriter &b, const Common &c, size_t nameWidth)
{
	// The order is the file's layout: the padded name, then nine 32-bit values, 36 bytes in all.
	// Casting a signed value keeps its bits, so -3 is written as 0xFFFFFFFD.
	b.fixed(c.name, nameWidth).u32(c.id).u32(static_cast<uint32_t>(c.x)).u32(static_cast<uint32_t>(c.y)).u32(0);
	b.u32(c.direction).u32(c.player).u32(static_cast<uint32_t>(c.inFire)).u32(c.damageStart).u32(c.damage);
}

// The count defaults to ~0u, which stands for the real number of records. Another value lets the
// header promise more records than follow.
Bytes droidFile(uint32_t version, const std::vector<Common> &records, uint32_t count = ~0u)
{
	ByteWriter b;
	b.raw("dint").u32(version).u32(count == ~0u ? static_cast<uint32_t>(records.size()) : count);
	for (const auto &r : records)
	{
		// Droid names take 60 bytes from version 20 on and 40 before. With the wrong width every
		// later field would be read from the wrong place.
		common(b, r, version >= 20 ? 60 : 40);
	}
	return b.bytes;
}

Bytes structFile(uint32_t version, const std::vector<Common> &records, uint8_t status = 1, uint32_t capacity = 0)
{
	ByteWriter b;
	b.raw("stru").u32(version).u32(static_cast<uint32_t>(records.size()));
	for (const auto &r : records)
	{
		common(b, r, 40);
		// The bytes around status and capacity hold other values than those two default to, so
		// reading either from a wrong offset would raise a warning.
		b.u8(status).u8(9).u8(9).u8(9).u32(5);
		for (int k = 0; k < 7; ++k)
		{
			b.u32(k);
		}
		b.u32(capacity).u32(3);
	}
	return b.bytes;
}

Bytes featFile(uint32_t version, const std::vector<Common> &records, uint8_t visibility = 0)
{
	ByteWriter b;
	b.raw("feat").u32(version).u32(static_cast<uint32_t>(records.size()));
	for (const auto &r : records)
	{
		common(b, r, 40);
		// From version 14 on eight visibility bytes follow each record; only the one at index 3
		// can be set here.
		if (version >= 14)
		{
			for (int k = 0; k < 8; ++k)
			{
				b.u8(k == 3 ? visibility : 0);
			}
		}
	}
	return b.bytes;
}

} // namespace

TEST(VxMapPlacementBjo, DroidRecordWidthsPositionsAndPlayers)
{
	Common a;
	a.x = 300;
	a.y = 1000;
	a.direction = 90;
	a.player = 7;
	a.name = std::string(45, 'N');
	// Versions 19 and 20 lie on either side of the change in name width, and 1000 is read like 20.
	for (uint32_t version : {19u, 20u, 1000u})
	{
		MemoryIO io;
		io.put("d", droidFile(version, {a}));
		auto list = VxMap::loadBJODroidInit("d", io, 4, nullptr);
		ASSERT_TRUE(list.has_value()) << version;
		ASSERT_EQ(list->size(), 1u);
		// Droids are moved to the middle of their tile: 300 / 128 is tile 2, and 2 * 128 + 64 =
		// 320; 1000 falls in tile 7, which gives 960.
		EXPECT_EQ((*list)[0].position, (VxMap::WorldPos{320, 960}));
		EXPECT_EQ((*list)[0].direction, 16384);
		// Player 7 does not exist on a map for 4 players, so the droid gets -1.
		EXPECT_EQ((*list)[0].player, -1);
		// The 45 letters fill a 40 byte field completely, without a closing zero, and the reader
		// must stop at 40.
		EXPECT_EQ((*list)[0].name.size(), version >= 20 ? 45u : 40u);
	}
	MemoryIO io;
	Common p10 = a, p7 = a;
	p10.player = 10;
	io.put("d", droidFile(8, {p10, p7}));
	auto list = VxMap::loadBJODroidInit("d", io, 10, nullptr);
	ASSERT_TRUE(list.has_value());
	// With 10 players the valid numbers are 0 to 9, so 10 itself already becomes -1.
	EXPECT_EQ((*list)[0].player, -1);
	EXPECT_EQ((*list)[1].player, 7);
}

TEST(VxMapPlacementBjo, DirectionsAndNames)
{
	// Degrees are scaled by 65536 / 360 and cut off: 359 gives 65353.9 and is stored as 65353. 360
	// would be 65536, which wraps to 0.
	const std::pair<uint32_t, uint16_t> directions[] = {{90, 16384}, {359, 65353}, {360, 0}, {0, 0}};
	for (auto [degrees, expected] : directions)
	{
		Common c;
		c.direction = degrees;
		c.name = "A0LightFactory";
		c.x = 300;
		c.y = 1000;
		MemoryIO io;
		io.put("s", structFile(8, {c}));
		auto list = VxMap::loadBJOStructureInit("s", io, 4, nullptr);
		ASSERT_TRUE(list.has_value());
		EXPECT_EQ((*list)[0].direction, expected) << degrees;
		EXPECT_EQ((*list)[0].name, "A0LightFactory");
		// Structures keep the exact position from the file, unlike droids.
		EXPECT_EQ((*list)[0].position, (VxMap::WorldPos{300, 1000}));
		EXPECT_EQ((*list)[0].modules, 0);
	}
}

TEST(VxMapPlacementBjo, RefusedFiles)
{
	Common c;
	// A refused file gives no list at all. The droid file promises 3 records and holds 2, and
	// although both were readable they are dropped; the number in the message counts from 0.
	const struct
	{
		std::string file;
		Bytes bytes;
		const char *message;
	} cases[] = {
	    {"s", structFile(9, {c}), "s: Unsupported binary struct file version: 9"},
	    {"s", structFile(6, {c}), "s: Unsupported binary struct file version: 6"},
	    {"f", featFile(6, {c}), "f: Unsupported binary feat file version: 6"},
	    {"f", featFile(20, {c}), "f: Unsupported binary feat file version: 20"},
	    {"d", droidFile(8, {c, c}, 3), "d: Failed to read droid 2"},
	    {"s", Bytes{'s', 't', 'r'}, "s: Bad header"},
	    {"d", Bytes{'d', 'i', 'n', 'x', 8, 0, 0, 0, 0, 0, 0, 0}, "d: Bad header"},
	};
	for (const auto &t : cases)
	{
		MemoryIO io;
		CaptureLogger logger;
		io.put(t.file, t.bytes);
		// The three loaders return lists of different types, so each result is reduced to an
		// optional size for the common check.
		std::optional<size_t> size;
		if (t.file == "s")
		{
			auto l = VxMap::loadBJOStructureInit("s", io, 4, &logger);
			size = l ? std::optional<size_t>(l->size()) : std::nullopt;
		}
		else if (t.file == "f")
		{
			auto l = VxMap::loadBJOFeatureInit("f", io, 4, &logger);
			size = l ? std::optional<size_t>(l->size()) : std::nullopt;
		}
		else
		{
			auto l = VxMap::loadBJODroidInit("d", io, 4, &logger);
			size = l ? std::optional<size_t>(l->size()) : std::nullopt;
		}
		EXPECT_FALSE(size.has_value()) << t.message;
		EXPECT_TRUE(logger.contains(t.message)) << t.message;
	}
	MemoryIO io;
	CaptureLogger logger;
	EXPECT_FALSE(VxMap::loadBJOFeatureInit("missing", io, 4, &logger).has_value());
	// A missing file gives no list but is not reported, which sets it apart from a damaged one.
	EXPECT_TRUE(logger.lines.empty());
}

TEST(VxMapPlacementBjo, WarningsKeepRecords)
{
	// Every unusual value here is reported and ignored, and the record itself stays.
	Common zero;
	zero.id = 0;
	zero.inFire = -3;
	zero.damage = 4;
	{
		MemoryIO io;
		CaptureLogger logger;
		io.put("s", structFile(7, {zero}, 0, 2));
		auto list = VxMap::loadBJOStructureInit("s", io, 4, &logger);
		ASSERT_TRUE(list.has_value());
		EXPECT_FALSE((*list)[0].id.has_value());
		for (const char *m : {"s: Structure 0 has id = 0 - ignoring id value", "s: Ignoring inFire(-3) for struct 0",
		                      "s: Ignoring periodicalDamage(4) for struct 0", "s: Ignoring status(0) for struct 0",
		                      "s: Ignoring capacity(2) for struct 0"})
		{
			EXPECT_TRUE(logger.contains(m)) << m;
		}
	}
	{
		MemoryIO io;
		CaptureLogger logger;
		io.put("s", structFile(8, {Common{}}));
		ASSERT_TRUE(VxMap::loadBJOStructureInit("s", io, 4, &logger).has_value());
		// This is the counterpart: a record with the default values raises no warning.
		EXPECT_EQ(logger.count(VxMap::LoggingProtocol::LogLevel::Warning), 0u);
	}
	// The player of a feature is dropped in every case, and 4, 7 and 255 pass without a message
	// while 2 is reported.
	for (auto [player, warned] :
	     {std::pair{4u, false}, std::pair{7u, false}, std::pair{255u, false}, std::pair{2u, true}})
	{
		Common f;
		f.player = player;
		MemoryIO io;
		CaptureLogger logger;
		io.put("f", featFile(14, {f}, 5));
		auto list = VxMap::loadBJOFeatureInit("f", io, 4, &logger);
		ASSERT_TRUE(list.has_value());
		EXPECT_FALSE((*list)[0].player.has_value());
		EXPECT_EQ(logger.contains("f: Ignoring player(2) for feature 0"), warned) << player;
		EXPECT_TRUE(logger.contains("f: Ignoring non-0 visibility[3]=5 for feature 0"));
	}
	MemoryIO io;
	CaptureLogger logger;
	Bytes withExtra = featFile(13, {Common{}, Common{}});
	// Version 13 has no visibility bytes, so the single extra byte lies behind the last record.
	// Both records are kept and the rest is only reported.
	withExtra.push_back(1);
	io.put("f", withExtra);
	auto list = VxMap::loadBJOFeatureInit("f", io, 4, &logger);
	ASSERT_TRUE(list.has_value());
	EXPECT_EQ(list->size(), 2u);
	EXPECT_TRUE(logger.contains("f: Unexpectedly did not reach end of stream - data may be corrupted"));
}
