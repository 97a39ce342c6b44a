// Drawing the map preview.
#include "lib/vxmap/mappreview.h"

#include <algorithm>

namespace VxMap
{

namespace
{

// Paints a map into an RGB image with one pixel per tile. generate2DMapPreview fetches tiles and
// terrain types, colours the ground and then has structures and features painted over it, so later
// layers cover earlier ones. Both of these go through setPixel, which pulls positions outside the
// map to its edge. Missing tiles or terrain types give no image, while missing structures or
// features are logged and leave out that layer.
MapPreviewColor opaque(uint8_t r, uint8_t g, uint8_t b)
{
	return MapPreviewColor{r, g, b, 255};
}

// The floor of (high - low) * h / 256 even when high < low.
uint8_t blendChannelFloor(uint8_t low, uint8_t high, int h)
{
	const int numerator = (static_cast<int>(high) - low) * h;
	int quotient = numerator / 256;
	// Integer division truncates toward zero, so a negative result with a remainder has to go down
	// by one. From 22 to 10 at h 100, -1200 / 256 gives -4, corrected to -5, and the channel
	// becomes 17.
	if (numerator < 0 && numerator % 256 != 0)
	{
		--quotient;
	}
	return static_cast<uint8_t>(low + quotient);
}

void setPixel(MapPreviewImage &image, int32_t x, int32_t y, const MapPreviewColor &color)
{
	if (image.width == 0 || image.height == 0 || image.channels < 3 ||
	    image.imageData.size() < static_cast<size_t>(image.width) * image.height * image.channels)
	{
		return; // an empty map has no pixel to clamp to
	}
	x = std::clamp<int32_t>(x, 0, static_cast<int32_t>(image.width) - 1);
	y = std::clamp<int32_t>(y, 0, static_cast<int32_t>(image.height) - 1);
	// Rows follow each other without padding: with width 64 and 3 channels, x 3 and y 2 give (2 *
	// 64 + 3) * 3 = 393.
	const size_t offset = (static_cast<size_t>(y) * image.width + x) * image.channels;
	image.imageData[offset] = color.r;
	image.imageData[offset + 1] = color.g;
	image.imageData[offset + 2] = color.b;
}

void plotVxMapFeature(Map &map, const MapPreviewColorScheme &scheme, MapPreviewImage &image, LoggingProtocol *logger)
{
	auto features = map.mapFeatures();
	if (!features)
	{
		VXMAP_LOG_AS(logger, Error, "plotVxMapFeature", "Missing map features data");
		return;
	}
	for (const auto &feature : *features)
	{
		const MapPreviewColor *color = nullptr;
		// rfind with start 0 tests for a prefix, so longer names beginning with OilResource match
		// too. Other features keep the null colour and are skipped.
		if (scheme.drawOptions.drawFeatures && feature.name.rfind("OilResource", 0) == 0)
		{
			color = &scheme.oilResourceColor;
		}
		else if (scheme.drawOptions.drawFeatures && feature.name.rfind("OilDrum", 0) == 0)
		{
			color = &scheme.oilBarrelColor;
		}
		if (color == nullptr || color->a == 0)
		{
			continue;
		}
		// A tile is 128 world units wide: 300 >> 7 is tile 2.
		setPixel(image, feature.position.x >> 7, feature.position.y >> 7, *color);
	}
}

} // namespace

TilesetColorScheme TilesetColorScheme::TilesetArizona()
{
	return {opaque(104, 60, 36),   opaque(232, 132, 92), opaque(63, 104, 154), opaque(36, 31, 22),
	        opaque(178, 154, 102), opaque(36, 31, 22),   opaque(204, 178, 128)};
}

TilesetColorScheme TilesetColorScheme::TilesetUrban()
{
	return {opaque(60, 60, 60), opaque(132, 132, 132), opaque(63, 104, 154), opaque(0, 0, 0),
	        opaque(36, 31, 22), opaque(31, 31, 31),    opaque(178, 178, 178)};
}

TilesetColorScheme TilesetColorScheme::TilesetRockies()
{
	return {opaque(60, 60, 60), opaque(255, 255, 255), opaque(63, 104, 154), opaque(36, 31, 22),
	        opaque(61, 33, 10), opaque(0, 28, 14),     opaque(255, 255, 255)};
}

// The default gives every player the same colour; override it to tell players apart.
MapPreviewColor MapPlayerColorProvider::getPlayerColor(int8_t)
{
	return MapPreviewColor{0, 255, 2, 255};
}

std::unique_ptr<MapPreviewImage> generate2DMapPreview(Map &map, const MapPreviewColorScheme &colorScheme,
                                                      const MapStatsConfiguration &mapStats, LoggingProtocol *logger)
{
	auto mapData = map.mapData();
	if (!mapData)
	{
		VXMAP_LOG(logger, Error, "Failed to load map data from: %s", map.mapFolderPath().c_str());
		return nullptr;
	}
	auto terrainTypes = map.mapTerrainTypes();
	if (!terrainTypes)
	{
		VXMAP_LOG(logger, Error, "Failed to load terrain types from: %s", map.mapFolderPath().c_str());
		return nullptr;
	}
	auto image = std::make_unique<MapPreviewImage>();
	image->width = mapData->width;
	image->height = mapData->height;
	image->channels = 3;
	// Zero is black, which remains where no terrain is drawn.
	image->imageData.assign(static_cast<size_t>(image->width) * image->height * image->channels, 0);
	// A grid whose tile list does not match its size draws what it has.
	const size_t tileCount = std::min(mapData->mMapTiles.size(), static_cast<size_t>(image->width) * image->height);

	if (colorScheme.drawOptions.drawTerrain)
	{
		const TilesetColorScheme &colors = colorScheme.tilesetColors;
		for (size_t i = 0; i < tileCount; ++i)
		{
			const auto &tile = mapData->mMapTiles[i];
			// A tile height of 256 gives h 128, the midpoint: ground red in TilesetArizona runs
			// from 36 to 204 and comes out as 120.
			const int h = tile.height / 2;
			// The low nine bits index the terrain types, so 0x8005 looks up entry 5. An index past
			// the table gives type -1 and ends up with the ground colours.
			const size_t t = tile.texture & 0x1FF;
			const int32_t type = t < terrainTypes->terrainTypes.size() ? terrainTypes->terrainTypes[t] : -1;
			const MapPreviewColor *low = &colors.groundLow, *high = &colors.groundHigh;
			if (type == TER_CLIFFFACE)
			{
				low = &colors.cliffLow;
				high = &colors.cliffHigh;
			}
			else if (type == TER_WATER)
			{
				low = high = &colors.water;
			}
			else if (type == 6)
			{
				low = &colors.type6Low;
				high = &colors.type6High;
			}
			uint8_t *pixel = &image->imageData[i * 3];
			pixel[0] = blendChannelFloor(low->r, high->r, h);
			pixel[1] = blendChannelFloor(low->g, high->g, h);
			pixel[2] = blendChannelFloor(low->b, high->b, h);
		}
	}
	// Start positions are collected by the structure pass, so switching structures off also leaves
	// playerStartPositions empty.
	if (colorScheme.drawOptions.drawStructures)
	{
		plotStructurePreviewVxMap(map, colorScheme, mapStats, *image, logger);
	}
	else
	{
		VXMAP_LOG(logger, Info_Verbose, "Skipping structure output (due to drawOptions)");
	}
	plotVxMapFeature(map, colorScheme, *image, logger);
	return image;
}

void plotStructurePreviewVxMap(Map &map, const MapPreviewColorScheme &colorScheme,
                               const MapStatsConfiguration &mapStats, MapPreviewImage &image, LoggingProtocol *logger)
{
	auto structures = map.mapStructures();
	if (!structures)
	{
		VXMAP_LOG(logger, Error, "Missing map structures data");
		return;
	}
	MapPlayerColorProvider fallback;
	MapPlayerColorProvider *colors =
	    colorScheme.playerColorProvider ? colorScheme.playerColorProvider.get() : &fallback;
	for (const auto &structure : *structures)
	{
		const bool isHQ = structure.name.rfind("A0CommandCentre", 0) == 0;
		// Recorded before the checks that skip drawing, so a transparent hqColor does not lose the
		// start position. A second HQ of the same player replaces the first.
		if (isHQ)
		{
			image.playerStartPositions[structure.player] = {structure.position.x >> 7, structure.position.y >> 7};
		}
		MapPreviewColor color = colors->getPlayerColor(structure.player);
		if (isHQ)
		{
			color = colorScheme.hqColor;
		}
		if (mapStats.isStructExpansionModule(structure.name))
		{
			continue;
		}
		auto size = mapStats.getStructureSize(structure.name).value_or(MapStatsConfiguration::StructureSize{1, 1});
		// Rounds to quarter turns of 16384 and swaps the sides for odd ones: 16384 + 8192 has bit
		// 16384 set, 32768 + 8192 has not.
		if (((structure.direction + 8192) & 16384) != 0)
		{
			std::swap(size.width, size.breadth);
		}
		if (size.width <= 0 || size.breadth <= 0 || color.a == 0)
		{
			continue;
		}
		// Width 3 at tile 10 covers tiles 9 to 11, width 2 covers 9 and 10.
		const int32_t firstX = (structure.position.x >> 7) - size.width / 2;
		const int32_t firstY = (structure.position.y >> 7) - size.breadth / 2;
		for (int32_t dx = 0; dx < size.width; ++dx)
		{
			for (int32_t dy = 0; dy < size.breadth; ++dy)
			{
				setPixel(image, firstX + dx, firstY + dy, color);
			}
		}
	}
}

} // namespace VxMap
