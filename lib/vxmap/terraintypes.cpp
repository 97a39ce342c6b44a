// Reader and writer of the "ttyp" terrain-type table.
#include "lib/vxmap/terraintypes.h"

#include <cstring>

namespace VxMap
{

namespace
{
constexpr uint32_t MAX_TERRAIN_ENTRIES = 254;
}

// Returns the whole table or null: one unreadable or out-of-range value discards what was read
// before it.
std::unique_ptr<TerrainTypeData> loadTerrainTypes(const std::string &path, IOProvider &mapIO, LoggingProtocol *logger)
{
	auto stream = mapIO.openBinaryStream(path, BinaryIOStream::OpenMode::READ);
	if (!stream)
	{
		return nullptr;
	}
	VXMAP_LOG(logger, Info, "Loading: %s", path.c_str());

	char magic[4] = {};
	uint32_t version = 0, count = 0;
	auto magicCount = stream->readBytes(magic, 4);
	// The || chain also fixes the read order: four magic bytes, then version, then count, both
	// little-endian. The first failure skips the reads after it.
	if (!magicCount.has_value() || *magicCount != 4 || memcmp(magic, "ttyp", 4) != 0 || !stream->readULE32(&version) ||
	    !stream->readULE32(&count))
	{
		VXMAP_LOG(logger, Error, "%s: Bad header", path.c_str());
		return nullptr;
	}
	if (version < 7 || version > 39)
	{
		VXMAP_LOG(logger, Error, "%s: Unsupported binary ttp file version: %u", path.c_str(), version);
		return nullptr;
	}
	// A larger count is cut, not refused, which also bounds the reserve below. With a count of 300
	// the first 254 values load, and the unread rest leads to the end-of-stream warning.
	if (count > MAX_TERRAIN_ENTRIES)
	{
		count = MAX_TERRAIN_ENTRIES;
	}

	auto data = std::make_unique<TerrainTypeData>();
	data->terrainTypes.reserve(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		uint16_t value = 0;
		if (!stream->readULE16(&value))
		{
			VXMAP_LOG(logger, Error, "%s: Failed to read value # %u", path.c_str(), i);
			return nullptr;
		}
		// Checked before the cast, so the table holds only 0 to 12.
		if (value >= TER_MAX)
		{
			VXMAP_LOG(logger, Error, "%s: Terrain type #%u (value: %hu) out of range", path.c_str(), i, value);
			return nullptr;
		}
		data->terrainTypes.push_back(static_cast<TYPE_OF_TERRAIN>(value));
	}
	// Leftover bytes only cause a warning; the values already read are returned.
	if (!stream->endOfStream())
	{
		VXMAP_LOG(logger, Warning, "%s: Unexpectedly did not reach end of stream - data may be corrupted",
		          path.c_str());
	}
	return data;
}

bool writeTerrainTypes(const TerrainTypeData &data, const std::string &path, IOProvider &mapIO, OutputFormat format,
                       LoggingProtocol *logger)
{
	// Both numbers lie within the 7 to 39 that loadTerrainTypes() accepts.
	const uint32_t version = (format == OutputFormat::VER3) ? 39 : 8;
	auto stream = openFileForWriter(mapIO, path, "ttyp", {version, static_cast<uint32_t>(data.terrainTypes.size())},
	                                logger, __func__);
	if (!stream)
	{
		return false;
	}
	for (auto type : data.terrainTypes)
	{
		if (!stream->writeULE16(static_cast<uint16_t>(type)))
		{
			VXMAP_LOG(logger, Error, "Error writing terrain type data to: %s", path.c_str());
			return false;
		}
	}
	return true;
}

} // namespace VxMap
