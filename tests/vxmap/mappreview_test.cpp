// Map previews: terrain colours, structure footprints, start positions and features.
#include "lib/vxmap/mappreview.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

using namespace VxMapTest;
using VxMap::MapPreviewColor;

namespace
{

// A 16 x 16 map: texture i % 4 with terrain types ground, water, cliff, type 6; heights given per tile.
std::shared_ptr<VxMap::Map> makeMap(MemoryIO &io, const std::string &structures, const std::string &features,
                                    uint16_t height = 0, uint16_t texture = 0)
{
	// Callers must keep io alive for as long as they use the returned map, because the map gets a
	// pointer that does not own it.
	VxMap::MapData data;
	data.width = 16;
	data.height = 16;
	// All 256 tiles (16 * 16) get the same height and texture, so a test may sample whichever
	// pixel no object covers.
	data.mMapTiles.assign(256, {height, texture});
	VxMap::writeMapData(data, "m/game.map", io, VxMap::OutputFormat::LATEST, nullptr);
	// A tile's texture number picks its entry in this list. Only 0 to 3 have one, which is what
	// the texture 200 case below relies on.
	VxMap::TerrainTypeData types{
	    {VxMap::TYPE_OF_TERRAIN(0), VxMap::TER_WATER, VxMap::TER_CLIFFFACE, VxMap::TYPE_OF_TERRAIN(6)}};
	VxMap::writeTerrainTypes(types, "m/ttypes.ttp", io, VxMap::OutputFormat::LATEST, nullptr);
	// The argument is pasted between the brackets as it stands: comma-separated JSON objects, or
	// an empty string for an empty list.
	io.put("m/struct.json", R"({"version": 2, "structures": [)" + structures + "]}");
	io.put("m/feature.json", R"({"version": 2, "features": [)" + features + "]}");
	// The deleter does nothing because io belongs to the caller's stack frame; a normal deleter
	// would try to free it.
	auto shared = std::shared_ptr<MemoryIO>(&io, [](MemoryIO *) {});
	return VxMap::Map::loadFromPath("m", VxMap::MapType::SKIRMISH, 4, 0, nullptr, shared);
}

VxMap::MapPreviewColorScheme scheme()
{
	// The three object colours differ from each other, so one pixel is enough to tell which kind
	// was drawn. No playerColorProvider is set; a test that needs one adds it.
	VxMap::MapPreviewColorScheme s;
	s.tilesetColors = VxMap::TilesetColorScheme::TilesetArizona();
	s.hqColor = {255, 0, 255, 255};
	s.oilResourceColor = {1, 2, 3, 255};
	s.oilBarrelColor = {4, 5, 6, 255};
	return s;
}

std::array<uint8_t, 3> pixel(const VxMap::MapPreviewImage &image, int x, int y)
{
	// Three bytes per pixel, row after row: in a 16 wide image pixel (5, 5) starts at (5 * 16 + 5)
	// * 3 = 255. Nothing checks the range, so x and y must lie inside the image.
	const size_t o = (static_cast<size_t>(y) * image.width + x) * 3;
	return {image.imageData[o], image.imageData[o + 1], image.imageData[o + 2]};
}

std::array<uint8_t, 3> rgb(const MapPreviewColor &c)
{
	// Alpha is dropped because the image has only three channels.
	return {c.r, c.g, c.b};
}

std::string structure(const std::string &name, int tx, int ty, int player, int direction = 0)
{
	// A tile is 128 world units wide and 64 is its middle, so tile 10 becomes 10 * 128 + 64 =
	// 1344. The rotation counts 16384 for a quarter turn.
	return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(tx * 128 + 64) + ", " +
	       std::to_string(ty * 128 + 64) + R"(], "rotation": )" + std::to_string(direction) + R"(, "player": )" +
	       std::to_string(player) + "}";
}

} // namespace

TEST(VxMapPreview, TerrainColours)
{
	const VxMap::MapStatsConfiguration stats(VxMap::MapType::SKIRMISH);
	const auto colors = VxMap::TilesetColorScheme::TilesetArizona();
	// Half the height is the blend weight, out of 256. Height 510 gives 255, so red is 36 + 168 *
	// 255 / 256 = 203 and stops one short of the high colour 204. Water keeps its one colour at
	// height 300, and texture 200, which has no terrain type, is drawn as ground.
	const struct
	{
		uint16_t height, texture;
		std::array<uint8_t, 3> expected;
	} cases[] = {
	    {0, 0, rgb(colors.groundLow)},
	    {510, 0, {36 + (204 - 36) * 255 / 256, 31 + (178 - 31) * 255 / 256, 22 + (128 - 22) * 255 / 256}},
	    {300, 1, rgb(colors.water)},
	    {0, 2 | 0x4000, rgb(colors.cliffLow)}, // rotation bits are ignored
	    {0, 3, rgb(colors.type6Low)},
	    {510, 200, {36 + (204 - 36) * 255 / 256, 31 + (178 - 31) * 255 / 256, 22 + (128 - 22) * 255 / 256}},
	};
	for (const auto &c : cases)
	{
		MemoryIO io;
		auto map = makeMap(io, "", "", c.height, c.texture);
		auto image = VxMap::generate2DMapPreview(*map, scheme(), stats, nullptr);
		ASSERT_TRUE(image);
		EXPECT_EQ(image->channels, 3u);
		EXPECT_EQ(image->imageData.size(), 16u * 16u * 3u);
		EXPECT_EQ(pixel(*image, 5, 5), c.expected) << c.height << " " << c.texture;
	}
	// Blending down (Rockies type 6 blue runs from 22 to 10) rounds toward minus infinity.
	MemoryIO io;
	auto map = makeMap(io, "", "", 2, 3);
	auto rockies = scheme();
	rockies.tilesetColors = VxMap::TilesetColorScheme::TilesetRockies();
	// Height 2 gives weight 1, and -12 * 1 / 256 rounds down to -1, hence 22 - 1 = 21. Rounding
	// toward zero would leave 22.
	EXPECT_EQ(pixel(*VxMap::generate2DMapPreview(*map, rockies, stats, nullptr), 0, 0)[2], 21);
}

TEST(VxMapPreview, StructuresAndStartPositions)
{
	const VxMap::MapStatsConfiguration stats(VxMap::MapType::SKIRMISH);
	MemoryIO io;
	auto map =
	    makeMap(io,
	            structure("A0LightFactory", 10, 10, 1) + "," + structure("A0CyborgFactory", 4, 4, 2, 16384) + "," +
	                structure("A0LightFactory", 0, 0, 1) + "," + structure("A0PowMod1", 12, 2, 1) + "," +
	                structure("A0CommandCentre", 3, 12, 3) + "," + structure("A0CommandCentre", 6, 13, 3),
	            R"({"name": "OilResource", "position": [1984, 64]}, {"name": "OilDrum", "position": [-500, 99999]},
	                      {"name": "Tree", "position": [64, 1984]})");
	auto s = scheme();
	auto image = VxMap::generate2DMapPreview(*map, s, stats, nullptr);
	ASSERT_TRUE(image);
	// Players 1 and 2 are both expected in this colour, since the scheme has no provider to tell
	// them apart.
	const auto green = std::array<uint8_t, 3>{0, 255, 2};
	// A 3 x 3 footprint is centred on its tile, so tile 10 covers 9 to 11 and column 12 below must
	// stay free.
	for (int x = 9; x <= 11; ++x)
	{
		for (int y = 9; y <= 11; ++y)
		{
			EXPECT_EQ(pixel(*image, x, y), green) << x << "," << y;
		}
	}
	EXPECT_NE(pixel(*image, 12, 10), green);
	// Cyborg factory (1 x 2) turned a quarter: 2 columns, 1 row starting at (4 - 1, 4).
	EXPECT_EQ(pixel(*image, 3, 4), green);
	// Without the turn the factory would cover column 4 only, so it is the pixel at column 3 that
	// proves width and height were swapped.
	EXPECT_EQ(pixel(*image, 4, 4), green);
	EXPECT_NE(pixel(*image, 4, 5), green);
	// At the corner the footprint is clamped into the image.
	EXPECT_EQ(pixel(*image, 0, 0), green);
	EXPECT_EQ(pixel(*image, 1, 1), green);
	// The factory on tile 0 would span -1 to 1, and only 0 to 1 is left. Had it been moved inward
	// instead of cut, it would reach 2 and colour this pixel.
	EXPECT_NE(pixel(*image, 2, 2), green);
	// Modules are not drawn.
	EXPECT_NE(pixel(*image, 12, 2), green);
	// The later command centre of player 3 gives the start position; both are drawn in the HQ colour.
	EXPECT_EQ(image->playerStartPositions.at(3), (VxMap::MapPreviewImage::TilePos{6, 13}));
	EXPECT_EQ(pixel(*image, 6, 13), rgb(s.hqColor));
	EXPECT_EQ(pixel(*image, 3, 12), rgb(s.hqColor));
	// Oil at the edge, a drum far outside (clamped), a tree not drawn.
	EXPECT_EQ(pixel(*image, 15, 0), rgb(s.oilResourceColor));
	// World y 99999 is row 781, clamped to 15, and x -500 is clamped to column 0. The tree, listed
	// after the drum, stands on this same tile, so drawing it would show here.
	EXPECT_EQ(pixel(*image, 0, 15), rgb(s.oilBarrelColor));
}

TEST(VxMapPreview, DrawOptionsAndHiddenColours)
{
	const VxMap::MapStatsConfiguration stats(VxMap::MapType::SKIRMISH);
	MemoryIO io;
	auto map = makeMap(io, structure("A0LightFactory", 8, 8, 1) + "," + structure("A0CommandCentre", 2, 2, 1), "");

	struct Hidden : VxMap::MapPlayerColorProvider
	{
		// Alpha 0 marks the colour as hidden. The 9s would turn up in the picture if the alpha
		// were ignored.
		MapPreviewColor getPlayerColor(int8_t) override { return {9, 9, 9, 0}; }
	};
	auto hidden = scheme();
	hidden.playerColorProvider = std::make_unique<Hidden>();
	auto image = VxMap::generate2DMapPreview(*map, hidden, stats, nullptr);
	EXPECT_EQ(pixel(*image, 8, 8), rgb(hidden.tilesetColors.groundLow));
	// A command centre takes hqColor, so hiding the player's colour does not hide it.
	EXPECT_EQ(pixel(*image, 2, 2), rgb(hidden.hqColor));

	auto off = scheme();
	off.drawOptions.drawStructures = false;
	off.drawOptions.drawTerrain = false;
	CaptureLogger logger;
	image = VxMap::generate2DMapPreview(*map, off, stats, &logger);
	// Start positions are gathered while structures are drawn, so switching that off leaves the
	// list empty although the map has a command centre.
	EXPECT_TRUE(image->playerStartPositions.empty());
	// With terrain off as well nothing paints this pixel, and it keeps the zero the image starts
	// with.
	EXPECT_EQ(pixel(*image, 8, 8), (std::array<uint8_t, 3>{0, 0, 0}));
	EXPECT_TRUE(logger.contains("Skipping structure output (due to drawOptions)"));
}

TEST(VxMapPreview, MissingParts)
{
	const VxMap::MapStatsConfiguration stats(VxMap::MapType::SKIRMISH);
	auto io = std::make_shared<MemoryIO>();
	CaptureLogger logger;
	auto map = VxMap::Map::loadFromPath("nothing", VxMap::MapType::SKIRMISH, 4, 0, nullptr, io);
	// Loading a path without files still yields a Map object; the failure shows only when the
	// preview asks for the map data.
	EXPECT_FALSE(VxMap::generate2DMapPreview(*map, scheme(), stats, &logger));
	EXPECT_TRUE(logger.contains("Failed to load map data from: nothing"));

	MemoryIO partial;
	// Called for the files it leaves in partial. The map it returns is not used, because the files
	// have to be gone before a map is asked for them.
	auto withoutPlacements = makeMap(partial, "", "");
	partial.files.erase("m/struct.json");
	partial.files.erase("m/feature.json");
	auto fresh = VxMap::Map::loadFromPath("m", VxMap::MapType::SKIRMISH, 4, 0, nullptr,
	                                      std::shared_ptr<MemoryIO>(&partial, [](MemoryIO *) {}));
	CaptureLogger log2;
	// Placements are optional: each missing file is logged and the picture is still made. Terrain
	// types are not, as the second half shows.
	EXPECT_TRUE(VxMap::generate2DMapPreview(*fresh, scheme(), stats, &log2));
	EXPECT_TRUE(log2.contains("Missing map structures data"));
	EXPECT_TRUE(log2.contains("Missing map features data"));
	partial.files.erase("m/ttypes.ttp");
	// A new Map is needed after each erase, since the previous one has already been used for a
	// preview and may hold what it read.
	fresh = VxMap::Map::loadFromPath("m", VxMap::MapType::SKIRMISH, 4, 0, nullptr,
	                                 std::shared_ptr<MemoryIO>(&partial, [](MemoryIO *) {}));
	EXPECT_FALSE(VxMap::generate2DMapPreview(*fresh, scheme(), stats, &log2));
	EXPECT_TRUE(log2.contains("Failed to load terrain types from: m"));

	// A generated map that never set its size draws an empty picture without touching memory.
	VxMap::Map empty;
	auto image = VxMap::generate2DMapPreview(empty, scheme(), stats, nullptr);
	ASSERT_TRUE(image);
	EXPECT_TRUE(image->imageData.empty());
}
