// Reading the structures and features of legacy binary object files: a 12-byte header ("stru" or "feat", version,
// record count) and fixed-size little-endian records.
#include "src/save/legacyobjects.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netplayer.h"
#include "src/map/mapgrid.h"
#include "src/map/tilestructure.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/legacybytes.h"
#include "src/save/mapobjects.h"
#include "src/script/startpositions.h"
#include "src/structure/construction.h"
#include "src/structure/structurestats.h"

#include <physfs.h>

#include <cstring>
#include <string>

namespace
{
// Rebuilds structures and features on the map in play from a legacy file held in memory. Both
// loaders follow one path: check the kind, read version and count, prove that the buffer holds
// every record, then place the records one by one through a single LegacyBytes reader. That size
// check comes first because the placing functions ignore the results of their reads. They also
// consume a full record before they can give up on it, so a skipped object leaves the reader at
// the start of the next one.
constexpr size_t HEADER_BYTES = 12;
constexpr size_t OBJECT_NAME_BYTES = 40;
constexpr size_t STRUCTURE_RECORD_BYTES = 120;
constexpr int LAST_PLAYER_SLOT = MAX_PLAYERS - 1;
// Both the range of stored player numbers and the count of visibility bytes in a feature record.
constexpr uint32_t SAVE_SLOTS = 11;

struct LegacyHeader
{
	uint32_t version = 0;
	uint32_t records = 0;
};

// Compares four bytes without a terminator; null data or fewer than four bytes is no match.
bool readKind(const uint8_t *data, size_t size, const char kind[4])
{
	return data && size >= 4 && memcmp(data, kind, 4) == 0;
}

// Degrees to a 16-bit angle, with the 32-bit product wrapping as the files were written.
uint16_t directionFromDegrees(uint32_t degrees)
{
	// 90 degrees gives 16384, a quarter of the 16-bit circle; 360 gives 65536, which the cast cuts
	// to 0.
	return uint16_t((degrees * 8192u) / 45u);
}

// The fields both record kinds share at the front.
struct CommonRecord
{
	std::string name;
	uint32_t id = 0;
	int32_t x = 0, y = 0;
	uint32_t direction = 0;
	uint32_t player = 0;
};

bool readCommon(LegacyBytes &in, CommonRecord &rec)
{
	// Takes 64 bytes: 40 of name, then six 4-byte values, one of them skipped.
	return in.text(rec.name, OBJECT_NAME_BYTES) && in.u32le(rec.id) && in.i32le(rec.x) && in.i32le(rec.y) && in.skip(4) &&
	       in.u32le(rec.direction) && in.u32le(rec.player);
}

// A stored player number as a slot; counts numbers that no slot can take.
uint32_t legacyStructurePlayer(uint32_t stored, int &invalid)
{
	if (game.type == CAMPAIGN)
	{
		// The number is unsigned, so a stored -1 also lands here. The record still gets an owner,
		// and the count makes the loader return false at the end.
		if (stored >= SAVE_SLOTS)
		{
			++invalid;
			return uint32_t(LAST_PLAYER_SLOT);
		}
		return stored;
	}
	// Elsewhere the number is a start position.
	for (uint32_t slot = 0; slot < SAVE_SLOTS && slot < NetPlay.players.size(); ++slot)
	{
		if (NetPlay.players[slot].position == int32_t(stored))
		{
			// A structure owned by the scavenger slot is what marks the map as having scavengers.
			if (slot == scavengerSlotIndex())
			{
				game.mapHasScavengers = true;
			}
			return slot;
		}
	}
	ASSERT(false, "Found no player position for player %d", int(stored));
	// An unmatched number falls back to slot 0 and leaves the invalid count unchanged.
	return 0;
}

void placeStructure(LegacyBytes &in, int &invalid)
{
	CommonRecord rec;
	uint32_t damageStart = 0, damage = 0;
	uint8_t status = 0;
	readCommon(in, rec);
	in.skip(4);
	in.u32le(damageStart);
	in.u32le(damage);
	in.u8(status);
	// Ends the record: 64 shared bytes, 4 skipped, 4 + 4 of damage, 1 of status and these 43 make
	// 120.
	in.skip(43);

	// Done before the name lookup, so a bad player number counts even when the structure itself is
	// then skipped.
	const uint32_t player = legacyStructurePlayer(rec.player, invalid);
	const int32_t index = structStatsIndexByName(rec.name.c_str());
	if (index < 0)
	{
		debug(LOG_ERROR, "This structure no longer exists - %s", rec.name.c_str());
		return;
	}
	STRUCTURE_STATS *psStats = &asStructureStats[size_t(index)];
	const int32_t tx = map_coord(rec.x), ty = map_coord(rec.y);
	// A module needs a structure already on its tile, so its base must come earlier in the file.
	if (structStatsIsModule(psStats) && !getTileStructure(tx, ty))
	{
		debug(LOG_ERROR, "No owning structure for module - %s for player - %d", rec.name.c_str(), int(player));
		return;
	}
	// On a map 64 tiles wide, tiles 3 to 61 pass.
	if (tx < 3 || tx > mapWidth - 3)
	{
		debug(LOG_ERROR, "Structure %s, x coord too near the edge of the map. id - %d", rec.name.c_str(), int(rec.id));
		return;
	}
	if (ty < 3 || ty > mapHeight - 3)
	{
		debug(LOG_ERROR, "Structure %s, y coord too near the edge of the map. id - %d", rec.name.c_str(), int(rec.id));
		return;
	}
	STRUCTURE *psStruct =
	    buildStructureDirNewId(psStats, rec.x, rec.y, directionFromDegrees(rec.direction), player, true);
	if (!psStruct)
	{
		ASSERT(false, "Unable to create structure");
		return;
	}
	psStruct->periodicalDamageStart = damageStart;
	psStruct->periodicalDamage = damage;
	// Any other byte is a building still under construction.
	psStruct->status = STATUS_BEING_BUILT;
	if (status == 1)
	{
		buildingComplete(psStruct);
	}
	announceStructure(psStruct);
}

void placeFeature(LegacyBytes &in, uint32_t version)
{
	CommonRecord rec;
	uint32_t damage = 0;
	uint8_t visible[SAVE_SLOTS] = {};
	readCommon(in, rec);
	in.skip(8);
	in.u32le(damage);
	// Earlier versions end here, at 76 bytes; the 11 visibility bytes and one skipped byte bring
	// later ones to 88.
	if (version >= 14)
	{
		in.bytes(visible, sizeof(visible));
		in.skip(1);
	}

	const int index = featureStatsIndexById(rec.name.c_str());
	if (index < 0)
	{
		debug(LOG_ERROR, "This feature no longer exists - %s;%i", rec.name.c_str(), int(rec.id));
		return;
	}
	FEATURE_STATS *psStats = &asFeatureStats[size_t(index)];
	// Id 0 is no object's id.
	FEATURE *psFeature = rec.id != 0 ? buildFeature(psStats, rec.x, rec.y, true, rec.id)
	                                 : buildFeatureNewId(psStats, rec.x, rec.y, true);
	if (!psFeature)
	{
		debug(LOG_ERROR, "Unable to create feature %s", rec.name.c_str());
		return;
	}
	if (psStats->subType == FEAT_OIL_RESOURCE)
	{
		// Uses the position of the built feature, not the one in the record.
		scriptAddDerrickPos(psFeature->pos.x, psFeature->pos.y);
	}
	psFeature->rot.direction = directionFromDegrees(rec.direction);
	psFeature->periodicalDamage = damage;
	// For older versions the visibility stays as the build call left it.
	if (version >= 14)
	{
		memcpy(psFeature->visible, visible, sizeof(visible));
	}
}

bool readHeader(LegacyBytes &in, LegacyHeader &header)
{
	return in.skip(4) && in.u32le(header.version) && in.u32le(header.records);
}
} // namespace

bool loadLegacyObjectFile(const char *path, std::vector<uint8_t> &bytes)
{
	// Emptied first, so a missing file leaves no bytes of an earlier read behind.
	bytes.clear();
	if (!PHYSFS_exists(path) || !loadFileToBufferVectorT(path, bytes, false, false))
	{
		debug(LOG_ERROR, "Could not read %s", path);
		return false;
	}
	// Measured after the read; a file of exactly the limit is accepted.
	if (bytes.size() > LEGACY_FILE_BUFFER_SIZE)
	{
		debug(LOG_ERROR, "%s is larger than %u bytes", path, LEGACY_FILE_BUFFER_SIZE);
		bytes.clear();
		return false;
	}
	return true;
}

bool loadSaveStructure(const uint8_t *data, size_t fileSize)
{
	if (!readKind(data, fileSize, "stru"))
	{
		debug(LOG_ERROR, "loadSaveStructure: Incorrect file type");
		return false;
	}
	LegacyBytes in(data, fileSize);
	LegacyHeader header;
	if (!readHeader(in, header))
	{
		debug(LOG_ERROR, "structureLoad: unexpected end of file");
		return false;
	}
	debug(LOG_SAVE, "file version is %u ", header.version);
	if (header.version != 7 && header.version != 8)
	{
		debug(LOG_ERROR, "StructLoad: unsupported save format version %d", int(header.version));
		return false;
	}
	// The product is 64-bit: in 32 bits, 35791395 records of 120 bytes would wrap to 104 and pass
	// as a tiny file. Bytes beyond the last record are allowed.
	if (HEADER_BYTES + uint64_t(STRUCTURE_RECORD_BYTES) * header.records > fileSize)
	{
		debug(LOG_ERROR, "structureLoad: unexpected end of file");
		return false;
	}
	int invalid = 0;
	for (uint32_t i = 0; i < header.records; ++i)
	{
		placeStructure(in, invalid);
	}
	if (invalid != 0)
	{
		debug(LOG_ERROR, "structureLoad: invalid player number in %d structures ... assigned to the last player!\n\n",
		      invalid);
		// By now the structures have been placed; the load sequence answers this false by freeing
		// the objects and abandoning the load.
		return false;
	}
	return true;
}

bool loadSaveFeature(const uint8_t *data, size_t fileSize)
{
	if (!readKind(data, fileSize, "feat"))
	{
		debug(LOG_ERROR, "loadSaveFeature: Incorrect file type");
		return false;
	}
	LegacyBytes in(data, fileSize);
	LegacyHeader header;
	if (!readHeader(in, header))
	{
		debug(LOG_ERROR, "featureLoad: unexpected end of file");
		return false;
	}
	debug(LOG_SAVE, "Feature file version is %u ", header.version);
	if (header.version < 7 || header.version > 19)
	{
		debug(LOG_ERROR, "Unsupported save format version %u", header.version);
		return false;
	}
	// Two records need 12 + 2 * 76 = 164 bytes in version 13 and 188 in version 14.
	const uint64_t recordBytes = header.version < 14 ? 76 : 88;
	if (HEADER_BYTES + recordBytes * header.records > fileSize)
	{
		debug(LOG_ERROR, "featureLoad: unexpected end of file");
		return false;
	}
	for (uint32_t i = 0; i < header.records; ++i)
	{
		placeFeature(in, header.version);
	}
	return true;
}
