// The older binary placement files struct.bjo, dinit.bjo and feat.bjo.
#include "lib/vxmap/placement.h"

#include <algorithm>
#include <cstring>

namespace VxMap
{

namespace
{

// Binary placement files are decoded here into Structure, Droid and Feature lists. Each loader
// opens its file and checks the header, then reads the stated number of records, starting with a
// shared block of fields and followed by whatever its kind and version add. The stream is read
// strictly forward, so the order of the reads is the file layout. A failed read discards the whole
// list, whereas unused state fields and trailing data just cause warnings.
constexpr size_t NAME_WIDTH = 40;
// Also the size of the name buffer in readCommon, so it has to remain the larger of the two
// widths.
constexpr size_t NAME_WIDTH_DROID_V20 = 60;

// Running-state fields every record kind carries; only checked for neutral values.
struct CommonRecord
{
	std::string name;
	uint32_t id = 0;
	int32_t x = 0, y = 0, z = 0;
	uint32_t direction = 0;
	uint32_t player = 0;
	int32_t inFire = 0;
	uint32_t periodicalDamageStart = 0;
	uint32_t periodicalDamage = 0;
};

// On success the stream stands at the first record. The outputs may already be overwritten when
// this returns false, for instance when just the magic is wrong.
bool readHeader(BinaryIOStream &stream, const char *magic, uint32_t &version, uint32_t &count)
{
	char bytes[4] = {};
	auto got = stream.readBytes(bytes, 4);
	return got.has_value() && *got == 4 && stream.readULE32(&version) && stream.readULE32(&count) &&
	       memcmp(bytes, magic, 4) == 0;
}

// Reads nameWidth bytes and then nine 32-bit fields, 76 bytes in all for a 40-byte name. nameWidth
// must not exceed the 60-byte buffer. The && chain stops at the first failed read and fixes the
// field order, so its terms cannot be rearranged.
bool readCommon(BinaryIOStream &stream, size_t nameWidth, CommonRecord &rec)
{
	char name[NAME_WIDTH_DROID_V20] = {};
	auto got = stream.readBytes(name, nameWidth);
	if (!got.has_value() || *got != nameWidth)
	{
		return false;
	}
	// A name that fills its field has no terminating zero, so the length search is bounded by the
	// field width.
	rec.name.assign(name, strnlen(name, nameWidth));
	return stream.readULE32(&rec.id) && stream.readSLE32(&rec.x) && stream.readSLE32(&rec.y) &&
	       stream.readSLE32(&rec.z) && stream.readULE32(&rec.direction) && stream.readULE32(&rec.player) &&
	       stream.readSLE32(&rec.inFire) && stream.readULE32(&rec.periodicalDamageStart) &&
	       stream.readULE32(&rec.periodicalDamage);
}

// Maps 360 degrees to 65536 units by way of 8192 units per 45 degrees: 90 gives 16384, 1 gives 182
// after truncation, and 360 wraps to 0 in the 16-bit result.
uint16_t directionFromDegrees(uint32_t degrees)
{
	return static_cast<uint16_t>(static_cast<uint32_t>(degrees * 8192u) / 45u);
}

// The scavenger number is 7 on maps for up to 7 players and maxPlayers above that. With maxPlayers
// 4 a stored 7 becomes -1; with maxPlayers 10 a stored 7 stays 7 and 10 becomes -1.
int8_t playerFromStored(uint32_t stored, uint32_t maxPlayers)
{
	if (stored == std::max<uint32_t>(7, maxPlayers))
	{
		return -1;
	}
	// Keeps the low eight bits and reads them as signed, so a stored 255 also becomes -1.
	return static_cast<int8_t>(static_cast<uint8_t>(stored));
}

// Copies what the three record types share. The height z is dropped, and the player is left to the
// caller because features do not keep it.
template <typename Record> void fillBase(Record &record, const CommonRecord &rec)
{
	record.name = rec.name;
	if (rec.id != 0)
	{
		record.id = rec.id;
	}
	record.position = WorldPos{rec.x, rec.y};
	record.direction = directionFromDegrees(rec.direction);
}

// Reports nonzero state that the records have no place for; loading goes on. The index counts
// records from 0.
void warnRunningState(const std::string &path, const CommonRecord &rec, const char *kind, uint32_t index,
                      LoggingProtocol *logger)
{
	if (rec.inFire != 0)
	{
		VXMAP_LOG(logger, Warning, "%s: Ignoring inFire(%i) for %s %u", path.c_str(), rec.inFire, kind, index);
	}
	if (rec.periodicalDamageStart != 0)
	{
		VXMAP_LOG(logger, Warning, "%s: Ignoring periodicalDamageStart(%u) for %s %u", path.c_str(),
		          rec.periodicalDamageStart, kind, index);
	}
	if (rec.periodicalDamage != 0)
	{
		VXMAP_LOG(logger, Warning, "%s: Ignoring periodicalDamage(%u) for %s %u", path.c_str(), rec.periodicalDamage,
		          kind, index);
	}
}

void warnIfNotAtEnd(BinaryIOStream &stream, const std::string &path, LoggingProtocol *logger)
{
	if (!stream.endOfStream())
	{
		VXMAP_LOG(logger, Warning, "%s: Unexpectedly did not reach end of stream - data may be corrupted",
		          path.c_str());
	}
}

// Opens a placement file and reads its header; null (with the message, unless the file is missing) on failure.
std::unique_ptr<BinaryIOStream> openPlacementFile(const std::string &path, IOProvider &mapIO, const char *magic,
                                                  uint32_t &version, uint32_t &count, LoggingProtocol *logger)
{
	auto stream = mapIO.openBinaryStream(path, BinaryIOStream::OpenMode::READ);
	if (!stream)
	{
		return nullptr;
	}
	VXMAP_LOG(logger, Info, "Loading: %s", path.c_str());
	if (!readHeader(*stream, magic, version, count))
	{
		VXMAP_LOG(logger, Error, "%s: Bad header", path.c_str());
		return nullptr;
	}
	return stream;
}

} // namespace

std::optional<std::vector<Structure>> loadBJOStructureInit(const std::string &path, IOProvider &mapIO,
                                                           uint32_t maxPlayers, LoggingProtocol *logger)
{
	uint32_t version = 0, count = 0;
	auto stream = openPlacementFile(path, mapIO, "stru", version, count, logger);
	if (!stream)
	{
		return std::nullopt;
	}
	if (version != 7 && version != 8)
	{
		VXMAP_LOG(logger, Error, "%s: Unsupported binary struct file version: %u", path.c_str(), version);
		return std::nullopt;
	}
	std::vector<Structure> result;
	// The count comes from the file and the list grows as records arrive, so an excessive count
	// ends at the first failed read.
	for (uint32_t i = 0; i < count; ++i)
	{
		CommonRecord rec;
		uint8_t status = 0;
		uint32_t capacity = 0;
		bool ok = readCommon(*stream, NAME_WIDTH, rec) && stream->readULE8(&status);
		// These three bytes after status bring the record to a multiple of four, 80 bytes so far.
		// No variable receives them, but the reads must stay or later fields would come from the
		// wrong offset.
		for (int k = 0; ok && k < 3; ++k)
		{
			ok = stream->readULE8(nullptr);
		}
		ok = ok && stream->readSLE32(nullptr);
		for (int k = 0; ok && k < 7; ++k)
		{
			ok = stream->readULE32(nullptr);
		}
		ok = ok && stream->readULE32(&capacity) && stream->readULE32(nullptr);
		if (!ok)
		{
			VXMAP_LOG(logger, Error, "%s: Failed to read structure %u", path.c_str(), i);
			return std::nullopt;
		}
		Structure s;
		if (rec.id == 0)
		{
			VXMAP_LOG(logger, Warning, "%s: Structure %u has id = 0 - ignoring id value", path.c_str(), i);
		}
		fillBase(s, rec);
		s.player = playerFromStored(rec.player, maxPlayers);
		warnRunningState(path, rec, "struct", i, logger);
		if (status != 1)
		{
			VXMAP_LOG(logger, Warning, "%s: Ignoring status(%u) for struct %u", path.c_str(), status, i);
		}
		// Capacity is reported but not turned into a module count.
		if (capacity != 0)
		{
			VXMAP_LOG(logger, Warning, "%s: Ignoring capacity(%u) for struct %u", path.c_str(), capacity, i);
		}
		result.push_back(std::move(s));
	}
	warnIfNotAtEnd(*stream, path, logger);
	return result;
}

std::optional<std::vector<Droid>> loadBJODroidInit(const std::string &path, IOProvider &mapIO, uint32_t maxPlayers,
                                                   LoggingProtocol *logger)
{
	uint32_t version = 0, count = 0;
	auto stream = openPlacementFile(path, mapIO, "dint", version, count, logger);
	if (!stream)
	{
		return std::nullopt;
	}
	// The version decides just the width of the name field; reading 40 bytes from a 60-byte field
	// would shift all fields after it.
	const size_t nameWidth = version >= 20 ? NAME_WIDTH_DROID_V20 : NAME_WIDTH;
	std::vector<Droid> result;
	for (uint32_t i = 0; i < count; ++i)
	{
		CommonRecord rec;
		if (!readCommon(*stream, nameWidth, rec))
		{
			VXMAP_LOG(logger, Error, "%s: Failed to read droid %u", path.c_str(), i);
			return std::nullopt;
		}
		if (rec.id == 0)
		{
			VXMAP_LOG(logger, Warning, "%s: Droid %u has id = 0 - ignoring id value", path.c_str(), i);
		}
		Droid d;
		fillBase(d, rec);
		// Droids stand at the centre of their tile.
		d.position.x = static_cast<int32_t>((static_cast<uint32_t>(rec.x) & ~0x7Fu) | 0x40u);
		// Clearing the low seven bits gives the edge of the 128-unit tile and 0x40 adds half a
		// tile, so 300 becomes 256 and then 320. This must follow fillBase, which stores the raw
		// position.
		d.position.y = static_cast<int32_t>((static_cast<uint32_t>(rec.y) & ~0x7Fu) | 0x40u);
		d.player = playerFromStored(rec.player, maxPlayers);
		warnRunningState(path, rec, "droid", i, logger);
		result.push_back(std::move(d));
	}
	warnIfNotAtEnd(*stream, path, logger);
	return result;
}

std::optional<std::vector<Feature>> loadBJOFeatureInit(const std::string &path, IOProvider &mapIO, uint32_t maxPlayers,
                                                       LoggingProtocol *logger)
{
	uint32_t version = 0, count = 0;
	auto stream = openPlacementFile(path, mapIO, "feat", version, count, logger);
	if (!stream)
	{
		return std::nullopt;
	}
	if (version < 7 || version > 19)
	{
		VXMAP_LOG(logger, Error, "%s: Unsupported binary feat file version: %u", path.c_str(), version);
		return std::nullopt;
	}
	std::vector<Feature> result;
	for (uint32_t i = 0; i < count; ++i)
	{
		CommonRecord rec;
		if (!readCommon(*stream, NAME_WIDTH, rec))
		{
			VXMAP_LOG(logger, Error, "%s: Failed to read feature %u", path.c_str(), i);
			return std::nullopt;
		}
		// Stays zero for versions below 14, which have no such bytes, so the check further down
		// then finds nothing to report.
		uint8_t visibility[8] = {};
		if (version >= 14)
		{
			auto got = stream->readBytes(visibility, 8);
			if (!got.has_value() || *got != 8)
			{
				VXMAP_LOG(logger, Error, "%s: Failed to read feature %u visibility", path.c_str(), i);
				return std::nullopt;
			}
		}
		if (rec.id == 0)
		{
			VXMAP_LOG(logger, Warning, "%s: Feature %u has id = 0 - ignoring id value", path.c_str(), i);
		}
		Feature f;
		fillBase(f, rec);
		// Used for the warning alone; the feature's player remains unset.
		const int8_t owner = playerFromStored(rec.player, maxPlayers);
		// Both the scavenger number and maxPlayers itself pass silently. With maxPlayers 4, stored
		// values 7 and 4 give no warning, while 2 does.
		if (owner != -1 && static_cast<uint32_t>(owner) != maxPlayers)
		{
			VXMAP_LOG(logger, Warning, "%s: Ignoring player(%i) for feature %u", path.c_str(),
			          static_cast<int>(rec.player), i);
		}
		warnRunningState(path, rec, "feature", i, logger);
		for (size_t k = 0; k < 8; ++k)
		{
			if (visibility[k] != 0)
			{
				VXMAP_LOG(logger, Warning, "%s: Ignoring non-0 visibility[%zu]=%u for feature %u", path.c_str(), k,
				          visibility[k], i);
			}
		}
		result.push_back(std::move(f));
	}
	warnIfNotAtEnd(*stream, path, logger);
	return result;
}

} // namespace VxMap
