// The terrain grid of a map, its game.map reader and writer, and the checksum helpers.
#pragma once

#include "lib/vxmap/fileaccess.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VxMap
{

constexpr uint32_t MAP_MAXAREA = 65536;
constexpr uint32_t MAP_MAXWIDTH = 256;
constexpr uint32_t MAP_MAXHEIGHT = 256;
constexpr uint16_t TILE_MAX_HEIGHT = 510;

enum class OutputFormat
{
	VER1_BINARY_OLD = 0, // game.map version 10
	VER2 = 1,            // game.map version 39
	VER3 = 2,            // game.map version 40 (16-bit heights); what saved games write
	LATEST = VER3
};

struct WorldPos
{
	int32_t x = 0;
	int32_t y = 0;
	bool operator==(const WorldPos &) const = default;
};

struct MapData
{
	struct MapTile
	{
		uint16_t height = 0;
		uint16_t texture = 0;
		bool operator==(const MapTile &) const = default;
	};
	struct Gateway
	{
		uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
		bool operator==(const Gateway &) const = default;
	};

	uint32_t height = 0;
	uint32_t width = 0;
	std::vector<MapTile> mMapTiles;
	std::vector<Gateway> mGateways;

	uint32_t crcSumMapTiles(uint32_t crc) const;
	bool operator==(const MapData &) const = default;
};

std::optional<MapData> loadMapData_Internal(const std::string &path, IOProvider &mapIO, LoggingProtocol *logger);
std::shared_ptr<MapData> loadMapData(const std::string &path, IOProvider &mapIO, LoggingProtocol *logger);
bool writeMapData(const MapData &mapData, const std::string &path, IOProvider &mapIO, OutputFormat format,
                  LoggingProtocol *logger);

// MSB-first CRC-32 update (polynomial 0x04C11DB7, no reflection, no final XOR).
uint32_t crcSum(uint32_t crc, const void *data, size_t length);
uint32_t crcSumU16(uint32_t crc, const uint16_t *values, size_t count);
uint32_t crcSumU32(uint32_t crc, const uint32_t *values, size_t count);
uint32_t crcSumWorldPos(uint32_t crc, const WorldPos *positions, size_t count);

} // namespace VxMap
