// Older binary game data: raw little-endian images of the game data record (versions 9 to 34) and the big-endian
// field-by-field form of version 39.
#include "src/save/legacygame.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droidlife.h"
#include "src/save/gamedata.h"
#include "src/save/legacybytes.h"
#include "src/mission/challengestate.h"

#include <physfs.h>

#include <climits>
#include <vector>

namespace
{
constexpr uint32_t RECYCLED_PER_PLAYER = 450;
constexpr size_t NAME_BYTES = 64;
constexpr size_t SETTINGS_NAME_BYTES = 128;

// Experience is kept in 1/65536 steps; a stored value too large for that is taken at the largest. A read into
// scratch queues nothing: the queues belong to the game that is still running.
void queueExperience(uint32_t player, uint32_t stored, bool applyToGame)
{
	if (applyToGame && stored != 0)
	{
		const uint64_t experience = uint64_t(stored) * 65536u;
		queueRecycledExperience(player, experience > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(experience));
	}
}

bool readScroll(LegacyBytes &in, SAVE_GAME &r, bool bigEndian)
{
	auto u32 = [&](uint32_t &v) { return bigEndian ? in.u32be(v) : in.u32le(v); };
	auto i32 = [&](int32_t &v) { return bigEndian ? in.i32be(v) : in.i32le(v); };
	return u32(r.gameTime) && u32(r.GameType) && i32(r.ScrollMinX) && i32(r.ScrollMinY) && u32(r.ScrollMaxX) &&
	       u32(r.ScrollMaxY) && in.text(r.levelName, 20);
}

// The fields of the raw blocks, group by group, each read only when the block reaches its end.
struct BlockGroup
{
	uint32_t end;
	bool (*read)(LegacyBytes &in, SAVE_GAME &r);
};

bool blockPower(LegacyBytes &in, SAVE_GAME &r)
{
	for (auto &p : r.power)
	{
		in.u32le(p.currentPower);
		in.u32le(p.extractedPower);
	}
	return true;
}

bool blockCamera(LegacyBytes &in, SAVE_GAME &r)
{
	for (SaveGameCoords *c : {&r.viewDataP, &r.viewDataR})
	{
		in.i32le(c->x);
		in.i32le(c->y);
		in.i32le(c->z);
	}
	return true;
}

bool blockMissionTime(LegacyBytes &in, SAVE_GAME &r)
{
	return in.u32le(r.missionTime) && in.u32le(r.saveKey);
}

bool blockMission(LegacyBytes &in, SAVE_GAME &r)
{
	in.i32le(r.missionOffTime);
	in.i32le(r.missionETA);
	in.u16le(r.missionHomeLZ_X);
	in.u16le(r.missionHomeLZ_Y);
	in.i32le(r.missionPlayerX);
	in.i32le(r.missionPlayerY);
	for (auto field : {&SaveGamePlayerData::iTranspEntryTileX, &SaveGamePlayerData::iTranspEntryTileY,
	                   &SaveGamePlayerData::iTranspExitTileX, &SaveGamePlayerData::iTranspExitTileY})
	{
		for (auto &d : r.data)
		{
			in.u16le(d.*field);
		}
	}
	for (auto field :
	     {&SaveGamePlayerData::aDefaultSensor, &SaveGamePlayerData::aDefaultECM, &SaveGamePlayerData::aDefaultRepair})
	{
		for (auto &d : r.data)
		{
			in.u32le(d.*field);
		}
	}
	return true;
}

// The 8-bit recycled experience stays in the image and is not used.
bool blockKeepLists(LegacyBytes &in, SAVE_GAME &r)
{
	in.i32le(r.offWorldKeepLists);
	in.skip(SAVE_PLAYER_SLOTS * RECYCLED_PER_PLAYER + 2);
	in.u32le(r.RubbleTile);
	in.u32le(r.WaterTile);
	return in.u32le(r.unusedWords[0]) && in.u32le(r.unusedWords[1]);
}

bool blockLandingZones(LegacyBytes &in, SAVE_GAME &r)
{
	for (auto &z : r.landingZones)
	{
		in.u8(z.x1);
		in.u8(z.y1);
		in.u8(z.x2);
		in.u8(z.y2);
	}
	return true;
}

bool blockObjId(LegacyBytes &in, SAVE_GAME &r)
{
	return in.u32le(r.objId);
}

bool blockBuild(LegacyBytes &in, SAVE_GAME &r)
{
	return in.text(r.buildDate, 256) && in.u32le(r.oldestVersion) && in.u32le(r.validityKey);
}

bool blockAlliances(LegacyBytes &in, SAVE_GAME &r)
{
	for (auto &row : r.alliances)
	{
		in.bytes(row.data(), row.size());
	}
	in.bytes(r.colours.data(), r.colours.size());
	uint8_t zoom = 0, safety = 0;
	in.u8(zoom);
	in.u8(safety);
	r.radarZoom = zoom;
	r.bDroidsToSafetyFlag = safety;
	return in.skip(2);
}

bool blockVtol(LegacyBytes &in, SAVE_GAME &r)
{
	for (auto &p : r.VTOLReturnPos)
	{
		in.i32le(p.x);
		in.i32le(p.y);
	}
	return true;
}

bool blockRunData(LegacyBytes &in, SAVE_GAME &r)
{
	for (auto &d : r.runData)
	{
		in.i32le(d.x);
		in.i32le(d.y);
		in.u8(d.forceLevel);
		in.u8(d.healthLevel);
		in.u8(d.leadership);
		in.skip(1);
	}
	return true;
}

bool blockOutcome(LegacyBytes &in, SAVE_GAME &r)
{
	return in.u32le(r.reinforceTime) && in.u8(r.bPlayCountDown) && in.u8(r.bPlayerHasWon) && in.u8(r.bPlayerHasLost) &&
	       in.u8(r.outcomePadding);
}

// The 16-bit recycled experience stays in the image and is not used.
bool blockRecycled16(LegacyBytes &in, SAVE_GAME &)
{
	return in.skip(SAVE_PLAYER_SLOTS * RECYCLED_PER_PLAYER * 2);
}

bool blockMissionScroll(LegacyBytes &in, SAVE_GAME &r)
{
	return in.u16le(r.missionScrollMinX) && in.u16le(r.missionScrollMinY) && in.u16le(r.missionScrollMaxX) &&
	       in.u16le(r.missionScrollMaxY);
}

bool blockLevelFlags(LegacyBytes &in, SAVE_GAME &r)
{
	return in.i32le(r.scrGameLevel) && in.u8(r.bExtraVictoryFlag) && in.u8(r.bExtraFailFlag) &&
	       in.u8(r.bTrackTransporter) && in.skip(1);
}

bool blockCheatTime(LegacyBytes &in, SAVE_GAME &r)
{
	return in.i32le(r.missionCheatTime);
}

// From 15976 the block holds an in-memory image of the writer's game settings and network state, which cannot be
// taken over; the record keeps the running game's settings there. The local player's values follow the image.
bool blockLocalPlayer(LegacyBytes &in, SAVE_GAME &r)
{
	in.skip(16480 - 15976);
	in.u32le(r.savePlayer);
	in.text(r.sPname, 32);
	in.i32le(r.multiPlayer);
	for (uint32_t &index : r.sPlayerIndices)
	{
		in.u32le(index);
	}
	return true;
}

bool blockPlayerNames(LegacyBytes &in, SAVE_GAME &r)
{
	for (std::string &name : r.playerNames)
	{
		in.text(name, NAME_BYTES);
	}
	return true;
}

bool blockFront(LegacyBytes &in, SAVE_GAME &r)
{
	return readScroll(in, r, false);
}

// Offsets of each group's end in the record image; the 4 bytes of tail padding of versions 33 and 34 are not part
// of a group.
constexpr BlockGroup BLOCK_GROUPS[] = {
    {44, blockFront},        {132, blockPower},         {156, blockCamera},          {164, blockMissionTime},
    {404, blockMission},     {5376, blockKeepLists},    {5424, blockLandingZones},   {5428, blockObjId},
    {5692, blockBuild},      {5828, blockAlliances},    {5916, blockVtol},           {6048, blockRunData},
    {6056, blockOutcome},    {15956, blockRecycled16},  {15964, blockMissionScroll}, {15972, blockLevelFlags},
    {15976, blockCheatTime}, {16564, blockLocalPlayer}, {17268, blockPlayerNames},
};

bool readSettings(LegacyBytes &in, SAVE_GAME &r, bool applyToGame)
{
	r.multiHash.setZero();
	uint8_t type = 0, hashLength = 0;
	if (!in.u8(type))
	{
		return false;
	}
	r.multiType = type;
	if (!in.text(r.multiMapName, SETTINGS_NAME_BYTES) || !in.skip(8) || !in.u8(r.multiMaxPlayers))
	{
		return false;
	}
	if (r.multiMaxPlayers > SAVE_PLAYER_SLOTS)
	{
		// Every per-player loop of the game runs to it, as in the document's form.
		debug(LOG_ERROR, "multiMaxPlayers %u is not a number of players", unsigned(r.multiMaxPlayers));
		return false;
	}
	if (!in.text(r.multiGameName, SETTINGS_NAME_BYTES) || !in.skip(4) || !in.u32be(r.multiPower) ||
	    !in.u8(r.multiBase) || !in.u8(r.multiAlliance) || !in.u8(hashLength))
	{
		return false;
	}
	if (hashLength == Sha256::Bytes && !in.bytes(r.multiHash.bytes.data(), Sha256::Bytes))
	{
		return false;
	}
	uint8_t tail[13] = {};
	if (!in.skip(2) || !in.bytes(tail, sizeof(tail)))
	{
		return false;
	}
	// A scratch read must leave the running game's challenge as it is, or a refused save would end or start one.
	if (applyToGame)
	{
		setChallengeActive(tail[1] != 0);
	}
	return true;
}

// Each field is stored as soon as it is read; a slot past the game's players keeps the computer player it had.
bool deserializePlayer(LegacyBytes &in, uint32_t slot, SaveGameNetSlot &s, bool applyToGame)
{
	uint32_t word = 0;
	uint8_t byte = 0;
	std::string aiName;
	if (!in.u32be(word))
	{
		return false;
	}
	s.position = int32_t(word);
	if (!in.text(s.name, NAME_BYTES) || !in.text(aiName, 40) || !in.u8(byte))
	{
		return false;
	}
	s.difficulty = int8_t(byte);
	if (!in.u8(byte))
	{
		return false;
	}
	s.allocated = byte != 0;
	if (!in.u32be(word))
	{
		return false;
	}
	s.colour = int32_t(word);
	if (!in.u32be(word))
	{
		return false;
	}
	s.team = int32_t(word);
	if (applyToGame && slot < game.maxPlayers)
	{
		const int ai = findAIByName(aiName.c_str());
		s.ai = int8_t(ai);
		ASSERT(ai != -99 || aiNameIsNoComputerPlayer(aiName), "AI \"%s\" not found -- script loading will fail (player %d / %d)", aiName.c_str(), int(slot),
		       int(game.maxPlayers));
	}
	return true;
}

// Items 1 to 23 of the version-39 form. Outside the record it queues recycled experience and sets the challenge
// flag, the selected player and the scavenger setting, unless it reads into scratch.
bool readVersion39(LegacyBytes &in, SAVE_GAME &r, bool applyToGame)
{
	auto u16s = [&](std::initializer_list<uint16_t *> fields)
	{
		for (uint16_t *f : fields)
		{
			if (!in.u16be(*f))
			{
				return false;
			}
		}
		return true;
	};
	auto i32s = [&](std::initializer_list<int32_t *> fields)
	{
		for (int32_t *f : fields)
		{
			if (!in.i32be(*f))
			{
				return false;
			}
		}
		return true;
	};
	if (!readScroll(in, r, true))
	{
		return false;
	}
	for (auto &p : r.power)
	{
		if (!in.u32be(p.currentPower) || !in.u32be(p.extractedPower))
		{
			return false;
		}
	}
	if (!i32s({&r.viewDataP.x, &r.viewDataP.y, &r.viewDataP.z, &r.viewDataR.x, &r.viewDataR.y, &r.viewDataR.z}) ||
	    !in.u32be(r.missionTime) || !in.u32be(r.saveKey) || !i32s({&r.missionOffTime, &r.missionETA}) ||
	    !u16s({&r.missionHomeLZ_X, &r.missionHomeLZ_Y}) || !i32s({&r.missionPlayerX, &r.missionPlayerY}))
	{
		return false;
	}
	for (auto field : {&SaveGamePlayerData::iTranspEntryTileX, &SaveGamePlayerData::iTranspEntryTileY,
	                   &SaveGamePlayerData::iTranspExitTileX, &SaveGamePlayerData::iTranspExitTileY})
	{
		for (auto &d : r.data)
		{
			if (!in.u16be(d.*field))
			{
				return false;
			}
		}
	}
	for (auto field :
	     {&SaveGamePlayerData::aDefaultSensor, &SaveGamePlayerData::aDefaultECM, &SaveGamePlayerData::aDefaultRepair})
	{
		for (auto &d : r.data)
		{
			if (!in.u32be(d.*field))
			{
				return false;
			}
		}
	}
	if (!in.i32be(r.offWorldKeepLists))
	{
		return false;
	}
	for (uint32_t player = 0; player < SAVE_PLAYER_SLOTS; ++player)
	{
		for (uint32_t i = 0; i < RECYCLED_PER_PLAYER; ++i)
		{
			uint8_t b = 0;
			if (!in.u8(b))
			{
				return false;
			}
			queueExperience(player, b, applyToGame);
		}
	}
	if (!in.u32be(r.RubbleTile) || !in.u32be(r.WaterTile) || !in.u32be(r.unusedWords[0]) || !in.u32be(r.unusedWords[1]))
	{
		return false;
	}
	for (auto &z : r.landingZones)
	{
		if (!in.u8(z.x1) || !in.u8(z.y1) || !in.u8(z.x2) || !in.u8(z.y2))
		{
			return false;
		}
	}
	if (!in.u32be(r.objId) || !in.text(r.buildDate, 256) || !in.u32be(r.oldestVersion) || !in.u32be(r.validityKey))
	{
		return false;
	}
	for (auto &row : r.alliances)
	{
		if (!in.bytes(row.data(), row.size()))
		{
			return false;
		}
	}
	uint8_t zoom = 0, safety = 0;
	if (!in.bytes(r.colours.data(), r.colours.size()) || !in.u8(zoom) || !in.u8(safety))
	{
		return false;
	}
	r.radarZoom = zoom;
	r.bDroidsToSafetyFlag = safety;
	for (auto &p : r.VTOLReturnPos)
	{
		if (!i32s({&p.x, &p.y}))
		{
			return false;
		}
	}
	for (auto &d : r.runData)
	{
		if (!i32s({&d.x, &d.y}) || !in.u8(d.forceLevel) || !in.u8(d.healthLevel) || !in.u8(d.leadership))
		{
			return false;
		}
	}
	if (!in.u32be(r.reinforceTime) || !in.u8(r.bPlayCountDown) || !in.u8(r.bPlayerHasWon) || !in.u8(r.bPlayerHasLost) ||
	    !in.u8(r.outcomePadding))
	{
		return false;
	}
	for (uint32_t player = 0; player < SAVE_PLAYER_SLOTS; ++player)
	{
		for (uint32_t i = 0; i < RECYCLED_PER_PLAYER; ++i)
		{
			uint16_t w = 0;
			if (!in.u16be(w))
			{
				return false;
			}
			queueExperience(player, w, applyToGame);
		}
	}
	if (!u16s({&r.missionScrollMinX, &r.missionScrollMinY, &r.missionScrollMaxX, &r.missionScrollMaxY}) ||
	    !in.i32be(r.scrGameLevel) || !in.u8(r.bExtraVictoryFlag) || !in.u8(r.bExtraFailFlag) ||
	    !in.u8(r.bTrackTransporter) || !in.i32be(r.missionCheatTime) || !readSettings(in, r, applyToGame))
	{
		return false;
	}
	for (uint32_t slot = 0; slot < SAVE_PLAYER_SLOTS; ++slot)
	{
		if (!deserializePlayer(in, slot, r.netPlayers[slot], applyToGame))
		{
			return false;
		}
	}
	uint32_t comms = 0, selected = 0, scavengers = 0;
	if (!in.u32be(comms))
	{
		return false;
	}
	r.netbComms = comms != 0;
	if (!in.u32be(r.netPlayerCount) || !in.u32be(r.netHostPlayer) || !in.u32be(selected))
	{
		return false;
	}
	if (selected >= MAX_PLAYERS)
	{
		// Every per-player table is indexed by it.
		debug(LOG_ERROR, "netSelectedPlayer %u is not a player slot", selected);
		return false;
	}
	if (applyToGame)
	{
		selectedPlayer = selected;
	}
	if (!in.u32be(scavengers))
	{
		return false;
	}
	if (applyToGame)
	{
		game.scavengers = uint8_t(scavengers);
	}
	if (!in.skip(8) || !in.u32be(r.savePlayer) || !in.text(r.sPname, 32) || !in.i32be(r.multiPlayer))
	{
		return false;
	}
	for (uint32_t &index : r.sPlayerIndices)
	{
		if (!in.u32be(index))
		{
			return false;
		}
	}
	return true;
}
} // namespace

uint32_t gameDataBlockSize(uint32_t version)
{
	static constexpr uint32_t SIZES[] = {132,   132,   156,   164,   404,   404,   5376,  5424, 5428,
	                                     5692,  5828,  5916,  5916,  6048,  6048,  6056,  6056, 6056,
	                                     15956, 15956, 15964, 15972, 15976, 15976, 16568, 17272};
	return version >= 9 && version <= 34 ? SIZES[version - 9] : 0;
}

bool deserializeSaveGameData_block(uint32_t version, const uint8_t *data, size_t size, SAVE_GAME &record)
{
	const uint32_t blockSize = gameDataBlockSize(version);
	if (blockSize == 0 || size < blockSize)
	{
		return false;
	}
	// Settings that older blocks lack, or hold only as an image, are those of the running game: applying the record
	// then leaves them as they are instead of taking what an earlier load left in it.
	fillSaveGameSettings(record);
	LegacyBytes in(data, blockSize);
	for (const BlockGroup &group : BLOCK_GROUPS)
	{
		if (group.end > blockSize)
		{
			break;
		}
		group.read(in, record);
		ASSERT(in.offset() == group.end, "record image out of step at %zu, expected %u", in.offset(), group.end);
	}
	return true;
}

bool deserializeSaveGameData_bin(const uint8_t *data, size_t size, SAVE_GAME &record, bool applyToGame)
{
	LegacyBytes in(data, size);
	if (!readVersion39(in, record, applyToGame))
	{
		return false;
	}
	for (std::string &name : record.playerNames)
	{
		if (!in.text(name, NAME_BYTES))
		{
			return false;
		}
	}
	return in.text(record.modList, 255);
}

bool readGameBinaryData(const char *fileName, uint32_t version, SAVE_GAME &record, bool applyToGame)
{
	constexpr size_t HEADER_BYTES = 8;
	std::vector<uint8_t> bytes;
	const char *reason = "unexpected end of file";
	if (!PHYSFS_exists(fileName) || !loadFileToBufferVectorT(fileName, bytes, false, false))
	{
		const char *fsError = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
		reason = fsError && *fsError ? fsError : "file not found";
		bytes.clear();
	}
	const uint8_t *data = bytes.size() > HEADER_BYTES ? bytes.data() + HEADER_BYTES : nullptr;
	const size_t size = data ? bytes.size() - HEADER_BYTES : 0;
	if (version <= 34)
	{
		if (!deserializeSaveGameData_block(version, data, size, record))
		{
			debug(LOG_ERROR, "gameLoadV: error while reading file (with version number %u): %s", version, reason);
			return false;
		}
		return true;
	}
	if (!deserializeSaveGameData_bin(data, size, record, applyToGame))
	{
		debug(LOG_ERROR,
		      "gameLoadV: error while reading data from file for deserialization (with version number %u): %s", version,
		      reason);
		return false;
	}
	return true;
}
