// A one-pixel-per-tile picture of a map: terrain by type and height, structures, oil, start positions.
#pragma once

#include "lib/vxmap/map.h"
#include "lib/vxmap/mapstats.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace VxMap
{

// Describes what goes into a map preview and what comes out. The caller fills a
// MapPreviewColorScheme with tile set, marker and player colours and the layers to draw;
// generate2DMapPreview hands back an image the caller owns, with its pixels and the players' start
// tiles.
struct MapPreviewColor
{
	uint8_t r = 0, g = 0, b = 0, a = 0; // alpha 0 hides structures and features of this colour
};

// Each low and high pair is blended by tile height; water has one colour at any height.
struct TilesetColorScheme
{
	MapPreviewColor cliffLow, cliffHigh, water, type6Low, type6High, groundLow, groundHigh;

	static TilesetColorScheme TilesetArizona();
	static TilesetColorScheme TilesetUrban();
	static TilesetColorScheme TilesetRockies();
};

class MapPlayerColorProvider
{
public:
	virtual ~MapPlayerColorProvider() = default;
	virtual MapPreviewColor getPlayerColor(int8_t mapPlayer);
};

struct MapPreviewColorScheme
{
	TilesetColorScheme tilesetColors;
	MapPreviewColor hqColor;
	MapPreviewColor oilResourceColor;
	MapPreviewColor oilBarrelColor;
	// When null, the colour of MapPlayerColorProvider itself is used. Being a unique_ptr, it makes
	// the scheme movable but not copyable.
	std::unique_ptr<MapPlayerColorProvider> playerColorProvider;
	struct DrawOptions
	{
		bool drawTerrain = true;
		bool drawStructures = true;
		bool drawFeatures = true;
	} drawOptions;
};

struct MapPreviewImage
{
	struct TilePos
	{
		int32_t x = 0, y = 0;
		bool operator==(const TilePos &) const = default;
	};
	std::vector<uint8_t> imageData; // rows from the map's first row, RGB
	// Tile of each player's HQ, not clamped to the image; a player without an HQ has no entry.
	std::unordered_map<int8_t, TilePos> playerStartPositions;
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t channels = 3;
};

std::unique_ptr<MapPreviewImage> generate2DMapPreview(Map &map, const MapPreviewColorScheme &colorScheme,
                                                      const MapStatsConfiguration &mapStats, LoggingProtocol *logger);
void plotStructurePreviewVxMap(Map &map, const MapPreviewColorScheme &colorScheme,
                               const MapStatsConfiguration &mapStats, MapPreviewImage &image, LoggingProtocol *logger);

} // namespace VxMap
