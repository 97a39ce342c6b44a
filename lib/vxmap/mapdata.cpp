// game.map: the terrain grid (sizes, tile heights and textures, gateways) in versions 10 to 40.
#include "lib/vxmap/mapdata.h"

#include <array>
#include <cstring>

namespace VxMap
{

namespace
{

// Reads and writes the game.map grid and computes checksums over map contents. The file holds a
// header, then texture and height for each tile, then a gateway header and four bytes per gateway;
// loadMapData_Internal and writeMapData must agree on that order. Tile heights are at full scale
// in memory, whichever version the file has. Both functions give up at the first failure, and the
// reader never returns a partly filled map. The checksum helpers end in crcSum, which takes and
// returns the running value.
constexpr uint32_t GATEWAY_FORMAT_VERSION = 1;

// Precomputes the effect of eight single-bit steps for each possible top byte. For i = 1 the value
// starts at 0x01000000, seven shifts bring the bit to the top, and the eighth shifts it out and
// leaves 0x04C11DB7.
std::array<uint32_t, 256> makeCrcTable()
{
	std::array<uint32_t, 256> table{};
	for (uint32_t i = 0; i < 256; ++i)
	{
		uint32_t crc = i << 24;
		for (int bit = 0; bit < 8; ++bit)
		{
			crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : (crc << 1);
		}
		table[i] = crc;
	}
	return table;
}

const std::array<uint32_t, 256> crcTable = makeCrcTable();

uint32_t versionForFormat(OutputFormat format)
{
	switch (format)
	{
	case OutputFormat::VER1_BINARY_OLD:
		return 10;
	case OutputFormat::VER2:
		return 39;
	default:
		return 40;
	}
}

} // namespace

// Handles one byte per step: the top byte of the running value, XORed with the input byte, picks
// the table entry. The start value is the caller's, so summing two blocks in turn equals summing
// them joined, and a length of 0 returns crc unchanged.
uint32_t crcSum(uint32_t crc, const void *data, size_t length)
{
	const auto *bytes = static_cast<const uint8_t *>(data);
	for (size_t i = 0; i < length; ++i)
	{
		crc = (crc << 8) ^ crcTable[(crc >> 24) ^ bytes[i]];
	}
	return crc;
}

// Feeds the high byte first, so the sum does not depend on the host's byte order: 0x1234 goes in
// as 0x12, 0x34.
uint32_t crcSumU16(uint32_t crc, const uint16_t *values, size_t count)
{
	for (size_t i = 0; i < count; ++i)
	{
		const uint8_t bytes[2] = {static_cast<uint8_t>(values[i] >> 8), static_cast<uint8_t>(values[i])};
		crc = crcSum(crc, bytes, 2);
	}
	return crc;
}

uint32_t crcSumU32(uint32_t crc, const uint32_t *values, size_t count)
{
	for (size_t i = 0; i < count; ++i)
	{
		const uint8_t bytes[4] = {static_cast<uint8_t>(values[i] >> 24), static_cast<uint8_t>(values[i] >> 16),
		                          static_cast<uint8_t>(values[i] >> 8), static_cast<uint8_t>(values[i])};
		crc = crcSum(crc, bytes, 4);
	}
	return crc;
}

// Sums x before y. Negative coordinates wrap modulo 2^32, so -1 is summed as 0xFFFFFFFF.
uint32_t crcSumWorldPos(uint32_t crc, const WorldPos *positions, size_t count)
{
	for (size_t i = 0; i < count; ++i)
	{
		const uint32_t xy[2] = {static_cast<uint32_t>(positions[i].x), static_cast<uint32_t>(positions[i].y)};
		crc = crcSumU32(crc, xy, 2);
	}
	return crc;
}

// Sums height before texture, the reverse of the file order; swapping them would change the sums.
// Width, height and gateways of the map are not part of the sum.
uint32_t MapData::crcSumMapTiles(uint32_t crc) const
{
	for (const auto &tile : mMapTiles)
	{
		crc = crcSumU16(crc, &tile.height, 1);
		crc = crcSumU16(crc, &tile.texture, 1);
	}
	return crc;
}

std::optional<MapData> loadMapData_Internal(const std::string &path, IOProvider &mapIO, LoggingProtocol *logger)
{
	auto stream = mapIO.openBinaryStream(path, BinaryIOStream::OpenMode::READ);
	if (!stream)
	{
		VXMAP_LOG(logger, Error, "%s not found", path.c_str());
		return std::nullopt;
	}
	VXMAP_LOG(logger, Info, "Loading: %s", path.c_str());

	char magic[4] = {};
	uint32_t version = 0, width = 0, height = 0;
	auto magicCount = stream->readBytes(magic, 4);
	// The reads run left to right and stop at the first failure, so this order is the header
	// layout. Only the first three magic bytes are compared; the fourth may be anything.
	if (!magicCount.has_value() || *magicCount != 4 || !stream->readULE32(&version) || !stream->readULE32(&width) ||
	    !stream->readULE32(&height) || memcmp(magic, "map", 3) != 0)
	{
		VXMAP_LOG(logger, Error, "Bad header in %s", path.c_str());
		return std::nullopt;
	}
	if (version <= 9)
	{
		VXMAP_LOG(logger, Error, "%s: Unsupported save format version %u", path.c_str(), version);
		return std::nullopt;
	}
	if (version >= 41)
	{
		VXMAP_LOG(logger, Error, "%s: Undefined save format version %u", path.c_str(), version);
		return std::nullopt;
	}
	// Multiplied in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and pass. The test
	// also bounds the reserve below to MAP_MAXAREA tiles.
	if (static_cast<uint64_t>(width) * height > MAP_MAXAREA)
	{
		VXMAP_LOG(logger, Error, "Map %s too large : %d %d", path.c_str(), static_cast<int>(width),
		          static_cast<int>(height));
		return std::nullopt;
	}
	if (width < 2 || height < 2)
	{
		VXMAP_LOG(logger, Error, "Map %s is too small : %u, %u", path.c_str(), width, height);
		return std::nullopt;
	}

	MapData map;
	map.width = width;
	map.height = height;
	const size_t tileCount = static_cast<size_t>(width) * height;
	map.mMapTiles.reserve(tileCount);
	for (size_t i = 0; i < tileCount; ++i)
	{
		MapData::MapTile tile;
		bool ok = stream->readULE16(&tile.texture);
		if (ok && version <= 39)
		{
			uint8_t halfHeight = 0;
			ok = stream->readULE8(&halfHeight);
			// Up to version 39 a height is stored halved in one byte: 200 is read as 400. The
			// largest result is 255 * 2 = 510, exactly TILE_MAX_HEIGHT, so only the 16-bit branch
			// needs a limit test.
			tile.height = static_cast<uint16_t>(halfHeight * 2);
		}
		else if (ok)
		{
			ok = stream->readULE16(&tile.height);
			if (ok && tile.height > TILE_MAX_HEIGHT)
			{
				VXMAP_LOG(logger, Error, "%s: Tile height (%hu) exceeds TILE_MAX_HEIGHT (%zu)", path.c_str(),
				          tile.height, static_cast<size_t>(TILE_MAX_HEIGHT));
				return std::nullopt;
			}
		}
		// Catches a failed read of the texture or of the height in either format.
		if (!ok)
		{
			VXMAP_LOG(logger, Error, "%s: Error during savegame load", path.c_str());
			return std::nullopt;
		}
		map.mMapTiles.push_back(tile);
	}

	// The gateway header is required even when the map has no gateways.
	uint32_t gatewayVersion = 0, gatewayCount = 0;
	if (!stream->readULE32(&gatewayVersion) || !stream->readULE32(&gatewayCount) ||
	    gatewayVersion != GATEWAY_FORMAT_VERSION)
	{
		VXMAP_LOG(logger, Error, "Bad gateway in %s", path.c_str());
		return std::nullopt;
	}
	// The count is not bounded by the format: grow as records arrive rather than trusting it.
	for (uint32_t i = 0; i < gatewayCount; ++i)
	{
		MapData::Gateway gw;
		if (!stream->readULE8(&gw.x1) || !stream->readULE8(&gw.y1) || !stream->readULE8(&gw.x2) ||
		    !stream->readULE8(&gw.y2))
		{
			VXMAP_LOG(logger, Error, "%s: Failed to read gateway info", path.c_str());
			return std::nullopt;
		}
		map.mGateways.push_back(gw);
	}
	return map;
}

// Same as loadMapData_Internal, but moves the result into shared ownership and reports failure as
// null.
std::shared_ptr<MapData> loadMapData(const std::string &path, IOProvider &mapIO, LoggingProtocol *logger)
{
	auto result = loadMapData_Internal(path, mapIO, logger);
	if (!result.has_value())
	{
		return nullptr;
	}
	return std::make_shared<MapData>(std::move(*result));
}

bool writeMapData(const MapData &mapData, const std::string &path, IOProvider &mapIO, OutputFormat format,
                  LoggingProtocol *logger)
{
	const uint32_t version = versionForFormat(format);
	auto stream = openFileForWriter(mapIO, path, "map ", {version, mapData.width, mapData.height}, logger, __func__);
	if (!stream)
	{
		return false;
	}
	if (static_cast<uint64_t>(mapData.width) * mapData.height > MAP_MAXAREA)
	{
		VXMAP_LOG(logger, Error, "Map too large : %u x %u", mapData.width, mapData.height);
		return false;
	}
	if (mapData.width < 2 || mapData.height < 2)
	{
		VXMAP_LOG(logger, Error, "Map is too small : %u x %u", mapData.width, mapData.height);
		return false;
	}
	// The file stores no tile count; the reader derives it from width x height. A mismatch would
	// make it take gateway bytes for tiles or the reverse.
	if (static_cast<uint64_t>(mapData.width) * mapData.height != mapData.mMapTiles.size())
	{
		VXMAP_LOG(logger, Error, "Map width x height (%u x %u) != number of map tiles (%zu)", mapData.width,
		          mapData.height, mapData.mMapTiles.size());
		return false;
	}

	for (const auto &tile : mapData.mMapTiles)
	{
		bool ok = false;
		if (version == 40)
		{
			if (tile.height > TILE_MAX_HEIGHT)
			{
				VXMAP_LOG(logger, Error, "Error writing maptile; tile height (%hu) exceeds maximum tile height (%zu)",
				          tile.height, static_cast<size_t>(TILE_MAX_HEIGHT));
				return false;
			}
			ok = stream->writeULE16(tile.texture) && stream->writeULE16(tile.height);
		}
		else
		{
			if (tile.height > TILE_MAX_HEIGHT)
			{
				VXMAP_LOG(logger, Error,
				          "Error writing maptile; tile height (%hu) exceeds maximum supported by output format (%zu)",
				          tile.height, static_cast<size_t>(255));
				return false;
			}
			// Halving fits the limit of 510 into a byte but loses the lowest bit: 401 is stored as
			// 200 and read back as 400.
			ok = stream->writeULE16(tile.texture) && stream->writeULE8(static_cast<uint8_t>(tile.height / 2));
		}
		if (!ok)
		{
			VXMAP_LOG(logger, Error, "Error writing maptile to: %s", path.c_str());
			return false;
		}
	}

	if (!stream->writeULE32(GATEWAY_FORMAT_VERSION) ||
	    !stream->writeULE32(static_cast<uint32_t>(mapData.mGateways.size())))
	{
		VXMAP_LOG(logger, Error, "Error writing gateway header to: %s", path.c_str());
		return false;
	}
	for (const auto &gw : mapData.mGateways)
	{
		// A gateway is expected to be a straight horizontal or vertical line, so one coordinate
		// pair must match: (3, 5, 3, 9) passes, (3, 5, 4, 9) is reported. This and the next test
		// only warn; the gateway is still written.
		if (gw.x1 != gw.x2 && gw.y1 != gw.y2)
		{
			VXMAP_LOG(logger, Warning, "Invalid gateway coordinates (%u, %u, %u, %u)", gw.x1, gw.y1, gw.x2, gw.y2);
		}
		if (gw.x1 > mapData.width || gw.x2 > mapData.width || gw.y1 > mapData.height || gw.y2 > mapData.height)
		{
			VXMAP_LOG(logger, Warning, "Bad gateway dimensions (exceed map width or height)");
		}
		if (!stream->writeULE8(gw.x1) || !stream->writeULE8(gw.y1) || !stream->writeULE8(gw.x2) ||
		    !stream->writeULE8(gw.y2))
		{
			VXMAP_LOG(logger, Error, "Error writing gateway to: %s", path.c_str());
			return false;
		}
	}
	return true;
}

} // namespace VxMap
