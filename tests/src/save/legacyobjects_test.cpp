// Legacy binary object files of older off-world saves: the home map's structures and features, placed on a started
// level.
#include "legacyfiles.h"
#include "levelstart_fixture.h"

#include "src/map/tilestructure.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/legacyobjects.h"
#include "src/structure/structuredef.h"

namespace
{
// Gives the world coordinate of a tile's centre at 128 units per tile: tile 5 becomes 5 * 128 + 64
// = 704.
int32_t world(int tile)
{
	return tile * 128 + 64;
}

bool placeStructures(const std::string &bytes)
{
	return loadSaveStructure(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

bool placeFeatures(const std::string &bytes)
{
	return loadSaveFeature(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// The building of a player standing on the tile of a world position.
STRUCTURE *structureAt(unsigned player, int32_t x, int32_t y)
{
	// The integer division drops the offset inside the tile, so any position on a tile finds its
	// building. A building of another player counts as none, which lets a test check both place
	// and owner with one null test.
	STRUCTURE *s = getTileStructure(x / 128, y / 128);
	return s && s->player == player ? s : nullptr;
}

class LegacyObjectFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		// The default map is flat, 16 by 16 tiles and has no objects of its own, so whatever a
		// test finds came from its legacy file.
		ASSERT_TRUE(startLevel(levelmap::LevelMap{}));
	}
	void TearDown() override
	{
		// These are process-wide settings that the tests below change, so they are put back before
		// the base class takes the level down.
		game.type = SKIRMISH;
		game.mapHasScavengers = true;
		for (int i = 0; i < MAX_PLAYERS; ++i)
		{
			NetPlay.players[i].position = i;
		}
		LevelStartTest::TearDown();
	}
};

TEST_F(LegacyObjectFileTest, BadHeadersAndShortFilesPlaceNothing)
{
	// One file image and what its loader must answer; `structures` picks the loader, and a null
	// `message` marks a file that is accepted.
	struct Case
	{
		bool structures;
		std::string bytes;
		bool result;
		const char *message;
	};
	// The sizes sit on the boundary. Two version 13 features need 152 bytes after the header, so
	// 151 fails; two of version 14 need 176, so 175 fails. The huge counts check that the size
	// test does not overflow: 0x40000000 times 88 bytes is a multiple of 2^32 and would wrap to 0
	// in 32 bits, making a short file look long enough. The last two rows return true yet place
	// nothing, as a record that cannot be placed does not fail the load.
	const Case cases[] = {
	    {true, fileHeader("feat", 8, 0), false, "loadSaveStructure: Incorrect file type"},
	    {true, fileHeader("stru", 8, 0).substr(0, 10), false, "structureLoad: unexpected end of file"},
	    {true, fileHeader("stru", 9, 0), false, "StructLoad: unsupported save format version 9"},
	    {true, "st", false, "loadSaveStructure: Incorrect file type"},
	    {true, fileHeader("stru", 6, 0), false, "StructLoad: unsupported save format version 6"},
	    {true, structFile({{"TowerRivet"}, {"TowerRivet"}}).substr(0, 12 + 239), false,
	     "structureLoad: unexpected end of file"},
	    {true, fileHeader("stru", 7, 0xffffffffu) + std::string(240, '\0'), false,
	     "structureLoad: unexpected end of file"},
	    {true, fileHeader("stru", 7, 0), true, nullptr},
	    {false, fileHeader("stru", 13, 0), false, "loadSaveFeature: Incorrect file type"},
	    {false, fileHeader("feat", 6, 0), false, "Unsupported save format version 6"},
	    {false, fileHeader("feat", 20, 0), false, "Unsupported save format version 20"},
	    {false, fileHeader("feat", 13, 2) + std::string(151, '\0'), false, "featureLoad: unexpected end of file"},
	    {false, fileHeader("feat", 14, 2) + std::string(175, '\0'), false, "featureLoad: unexpected end of file"},
	    {false, fileHeader("feat", 19, 0x40000000u) + std::string(176, '\0'), false,
	     "featureLoad: unexpected end of file"},
	    {false, fileHeader("feat", 13, 2) + std::string(152, '\0'), true, nullptr},
	    {false, fileHeader("feat", 14, 2) + std::string(176, '\0'), true, nullptr},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.message ? c.message : "accepted");
		// Both lists are counted whichever loader runs, so a refused file must leave no object of
		// either kind.
		const size_t structures = apsStructLists[0].size(), features = apsFeatures.size();
		LogCapture log;
		EXPECT_EQ(c.structures ? placeStructures(c.bytes) : placeFeatures(c.bytes), c.result);
		if (c.message)
		{
			EXPECT_TRUE(log.contains(LOG_ERROR, c.message));
		}
		EXPECT_EQ(apsStructLists[0].size(), structures);
		EXPECT_EQ(apsFeatures.size(), features);
	}
}

TEST_F(LegacyObjectFileTest, StructuresArePlacedWithNewIdsOrSkippedWithTheirMessage)
{
	NetPlay.players[1].position = 5; // in a skirmish the stored number is a start position
	// Values after the name are x, y, degrees, player, built status, id, then damage start and
	// damage. The first two records straddle the edge limit: x 383 is still on tile 2 and refused,
	// 384 is the first unit of tile 3 and accepted.
	const std::vector<StructRecord> records = {
	    {"TowerRivet", 383, world(8), 90, 0},          {"TowerRivet", 384, world(8), 90, 0, 1, 4242, 7, 25},
	    {"TowerRivet", world(9), world(9), 360, 5, 0}, {"TowerRivet", world(6), world(14), 0, 0},
	    {"NoSuchBuilding", world(6), world(6), 0, 0},  {"A0FacMod1", world(11), world(11), 0, 0},
	    {"TowerRivet", world(12), world(4), 0, 0, 3},
	};
	LogCapture log;
	// Four of the seven records are skipped, yet the load succeeds: a bad record costs only
	// itself.
	EXPECT_TRUE(placeStructures(structFile(records)));

	EXPECT_TRUE(log.contains(LOG_ERROR, "Structure TowerRivet, x coord too near the edge of the map. id - 900"));
	EXPECT_EQ(structureAt(0, 383, world(8)), nullptr);
	STRUCTURE *edge = structureAt(0, 384, world(8));
	ASSERT_NE(edge, nullptr);
	EXPECT_NE(edge->id, 4242u);
	// A full turn is 65536 units, so 90 degrees are 90 * 65536 / 360 = 16384.
	EXPECT_EQ(edge->rot.direction, 16384);
	EXPECT_EQ(edge->status, STATUS_BUILT);
	EXPECT_EQ(edge->periodicalDamageStart, 7u);
	EXPECT_EQ(edge->periodicalDamage, 25u);

	// The record names player 5, which is the start position given to slot 1 above, so the
	// building belongs to player 1.
	STRUCTURE *unbuilt = structureAt(1, world(9), world(9));
	ASSERT_NE(unbuilt, nullptr);
	// 360 degrees come to 65536, a whole turn, which is direction 0 again.
	EXPECT_EQ(unbuilt->rot.direction, 0);
	EXPECT_EQ(unbuilt->status, STATUS_BEING_BUILT);
	// A status byte that is neither 0 nor 1 still means under construction.
	STRUCTURE *odd = structureAt(0, world(12), world(4));
	ASSERT_NE(odd, nullptr);
	EXPECT_EQ(odd->status, STATUS_BEING_BUILT);

	EXPECT_TRUE(log.contains(LOG_ERROR, "Structure TowerRivet, y coord too near the edge of the map. id - 900"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "This structure no longer exists - NoSuchBuilding"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "No owning structure for module - A0FacMod1 for player - 0"));
}

TEST_F(LegacyObjectFileTest, PlayerNumbersByGameType)
{
	const uint32_t scavengers = scavengerSlotIndex();
	ASSERT_LT(scavengers, 11u);
	// A position unlike any slot number shows that the owner is found through the position and not
	// by using the stored number as an index.
	NetPlay.players[scavengers].position = 30;
	// Cleared first, so that finding it true afterwards proves the load set it on placing a
	// scavenger building.
	game.mapHasScavengers = false;
	{
		SCOPED_TRACE("skirmish");
		LogCapture log;
		EXPECT_TRUE(placeStructures(
		    structFile({{"TowerRivet", world(5), world(5), 0, 30}, {"TowerRivet", world(6), world(5), 0, 40}})));
		EXPECT_NE(structureAt(scavengers, world(5), world(5)), nullptr);
		EXPECT_TRUE(game.mapHasScavengers);
		EXPECT_TRUE(log.contains("Found no player position for player 40"));
		// Position 40 belongs to no slot: the building falls to player 0 and the load still
		// succeeds.
		EXPECT_NE(structureAt(0, world(6), world(5)), nullptr);
	}
	{
		SCOPED_TRACE("campaign");
		game.type = CAMPAIGN;
		LogCapture log;
		// In a campaign the stored number is the slot itself. Number 12 is out of range, so its
		// building goes to player 10 and the load returns false, although both buildings are
		// placed.
		EXPECT_FALSE(placeStructures(
		    structFile({{"TowerRivet", world(7), world(7), 0, 12}, {"TowerRivet", world(8), world(7), 0, 3}})));
		EXPECT_NE(structureAt(10, world(7), world(7)), nullptr);
		EXPECT_NE(structureAt(3, world(8), world(7)), nullptr);
		EXPECT_TRUE(log.contains(LOG_ERROR, "structureLoad: invalid player number in 1 structures"));
	}
}

TEST_F(LegacyObjectFileTest, FeaturesKeepTheirIdsAndFromVersion14TheirVisibility)
{
	for (uint32_t version : {13u, 14u})
	{
		SCOPED_TRACE(version);
		const uint32_t id = 7000 + version;
		// Both passes run in the same level, so id and tile depend on the version: 13 uses id 7013
		// on row 5, 14 uses id 7014 on row 6, and neither pass meets the other's features.
		FeatRecord oil{"OilResource", id, world(5), world(int(version) - 8), 90, 33, {}};
		oil.visible[0] = 255;
		oil.visible[10] = 17;
		const FeatRecord unknown{"NoSuchFeature", 12, world(7), world(7)};
		// Tile 40 lies outside the 16-tile map, so creating this feature fails and is only logged.
		const FeatRecord offMap{"OilResource", 13, world(40), world(7)};
		const FeatRecord noId{"OilResource", 0, world(9), world(int(version) - 8)};
		LogCapture log;
		EXPECT_TRUE(placeFeatures(featFile(version, {oil, unknown, offMap, noId})));

		// Finding the feature by the file's id shows that the id was kept, whereas a structure
		// gets a new one.
		const auto *placed = dynamic_cast<FEATURE *>(getBaseObjFromId(id));
		ASSERT_NE(placed, nullptr);
		EXPECT_EQ(placed->pos.x, world(5));
		EXPECT_EQ(placed->rot.direction, 16384);
		EXPECT_EQ(placed->periodicalDamage, 33u);
		EXPECT_EQ(placed->visible[0], version >= 14 ? 255 : 0);
		EXPECT_EQ(placed->visible[10], version >= 14 ? 17 : 0);
		EXPECT_TRUE(log.contains(LOG_ERROR, "This feature no longer exists - NoSuchFeature;12"));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Unable to create feature OilResource"));
		// Id 0 is no object's id: the feature gets a new one.
		const FEATURE *fresh = nullptr;
		// The new id is not known beforehand, so the feature is looked up by its position.
		for (const FEATURE *f : apsFeatures)
		{
			if (f->pos.x == world(9) && f->pos.y == world(int(version) - 8))
			{
				fresh = f;
			}
		}
		ASSERT_NE(fresh, nullptr);
		EXPECT_NE(fresh->id, 0u);
	}
}
} // namespace
