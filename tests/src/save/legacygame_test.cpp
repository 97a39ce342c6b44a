// Older binary game files: the raw little-endian record images of versions 9 to 34 and the big-endian form of
// version 39, read on their own and as the game file of a save that then loads.
#include "levelstart_fixture.h"

#include "src/control/launchstate.h"
#include "src/data/levels.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/main/clparse.h"
#include "src/multiplay/aidata.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/objmem.h"
#include "src/save/gamedata.h"
#include "src/save/gamefile.h"
#include "src/save/gameload.h"
#include "src/save/jsonsave.h"
#include "src/save/legacygame.h"
#include "src/save/loadstate.h"
#include "src/save/savegame.h"
#include "src/stats/power.h"
#include "src/structure/structuredef.h"
#include "src/titleui/challenge.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace fs = std::filesystem;

namespace
{
// A record with a different value in every field.
SAVE_GAME sampleRecord(uint32_t seed)
{
	// Successive values come from one counter, so the result depends on the seed alone. With seed
	// 1000 the game time is 1001 and ScrollMinX is 1002. The order of the calls below decides
	// which field gets which number.
	uint32_t next = seed;
	auto v = [&next]() { return ++next; };
	SAVE_GAME r;
	r.gameTime = v();
	r.GameType = GTYPE_SAVE_MIDMISSION;
	r.ScrollMinX = int32_t(v());
	r.ScrollMinY = int32_t(v());
	// The 100 added keeps each maximum above its minimum: seed 1000 gives 1003 for ScrollMinY and
	// 1105 for ScrollMaxY.
	r.ScrollMaxX = v() + 100;
	r.ScrollMaxY = v() + 100;
	r.levelName = "Lvl" + std::to_string(seed);
	for (auto &p : r.power)
	{
		p = SaveGamePlayerPower{v(), v()};
	}
	// Braced initialisers are evaluated left to right, so the counter runs through x, y and z in
	// order. The negated values check that the sign survives a trip through unsigned words.
	r.viewDataP = SaveGameCoords{int32_t(v()), -int32_t(v()), int32_t(v())};
	r.viewDataR = SaveGameCoords{int32_t(v()), int32_t(v()), -int32_t(v())};
	r.missionTime = v();
	r.saveKey = v();
	r.missionOffTime = -int32_t(v());
	r.missionETA = int32_t(v());
	r.missionHomeLZ_X = uint16_t(v());
	r.missionHomeLZ_Y = uint16_t(v());
	r.missionPlayerX = int32_t(v());
	r.missionPlayerY = int32_t(v());
	for (auto &d : r.data)
	{
		d = SaveGamePlayerData{uint16_t(v()), uint16_t(v()), uint16_t(v()), uint16_t(v()), v(), v(), v()};
	}
	r.offWorldKeepLists = int32_t(v());
	r.RubbleTile = v();
	r.WaterTile = v();
	r.unusedWords = {v(), v()};
	for (auto &z : r.landingZones)
	{
		z = SaveGameLandingZone{uint8_t(v()), uint8_t(v()), uint8_t(v()), uint8_t(v())};
	}
	r.objId = v();
	r.buildDate = "built " + std::to_string(v());
	r.oldestVersion = v();
	r.validityKey = v();
	for (auto &row : r.alliances)
	{
		for (auto &a : row)
		{
			// The remainder keeps the values small, within 0 to 3 here and 0 to 15 for the
			// colours, so neighbouring entries differ but values repeat across the table.
			a = uint8_t(v() % 4);
		}
	}
	for (auto &c : r.colours)
	{
		c = uint8_t(v() % 16);
	}
	r.radarZoom = uint8_t(v());
	r.bDroidsToSafetyFlag = 1;
	for (auto &p : r.VTOLReturnPos)
	{
		p = SaveGameCoords{int32_t(v()), int32_t(v()), 0};
	}
	for (auto &d : r.runData)
	{
		d = SaveGameRunData{int32_t(v()), int32_t(v()), uint8_t(v()), uint8_t(v()), uint8_t(v())};
	}
	r.reinforceTime = v();
	// The one-byte flags get fixed values of 0 or 1 instead of counter values, since a reader may
	// treat other values as not being flags at all.
	r.bPlayCountDown = 1;
	r.bPlayerHasWon = 0;
	r.bPlayerHasLost = 1;
	r.outcomePadding = uint8_t(v());
	r.missionScrollMinX = uint16_t(v());
	r.missionScrollMinY = uint16_t(v());
	r.missionScrollMaxX = uint16_t(v());
	r.missionScrollMaxY = uint16_t(v());
	r.scrGameLevel = int32_t(v());
	r.bExtraVictoryFlag = 1;
	r.bExtraFailFlag = 0;
	r.bTrackTransporter = 1;
	r.missionCheatTime = int32_t(v());
	r.savePlayer = 1;
	r.sPname = "Local" + std::to_string(seed);
	r.multiPlayer = 1;
	for (auto &i : r.sPlayerIndices)
	{
		i = v();
	}
	for (size_t i = 0; i < r.playerNames.size(); ++i)
	{
		r.playerNames[i] = "Name " + std::to_string(seed + i);
	}
	return r;
}

// The record as the program that wrote raw blocks kept it in memory: little-endian, padded, 17272 bytes.
std::vector<uint8_t> recordImage(const SAVE_GAME &r)
{
	// Starting from zeros gives the padding bytes their value and ends each text that is shorter
	// than its field. The offsets below are absolute, so adding or moving one field means
	// recomputing those after it.
	std::vector<uint8_t> b(17272, 0);
	auto put = [&b](size_t at, uint32_t value, size_t width)
	{
		for (size_t i = 0; i < width; ++i)
		{
			b[at + i] = uint8_t(value >> (8 * i));
		}
	};
	auto u32 = [&](size_t at, uint32_t value) { put(at, value, 4); };
	auto u16 = [&](size_t at, uint16_t value) { put(at, value, 2); };
	// Copies the characters and nothing else. The string has to fit its field, because a longer
	// one would run on into the next field.
	auto text = [&](size_t at, const std::string &s) { std::copy(s.begin(), s.end(), b.begin() + long(at)); };
	u32(0, r.gameTime);
	u32(4, r.GameType);
	u32(8, uint32_t(r.ScrollMinX));
	u32(12, uint32_t(r.ScrollMinY));
	u32(16, r.ScrollMaxX);
	u32(20, r.ScrollMaxY);
	text(24, r.levelName);
	for (size_t i = 0; i < 11; ++i)
	{
		// Current and extracted power alternate in pairs of eight bytes, so player 2 has them at
		// 60 and 64. The transporter tiles and default components below are laid out the other
		// way, as one array of 11 for each field.
		u32(44 + 8 * i, r.power[i].currentPower);
		u32(48 + 8 * i, r.power[i].extractedPower);
		u16(184 + 2 * i, r.data[i].iTranspEntryTileX);
		u16(206 + 2 * i, r.data[i].iTranspEntryTileY);
		u16(228 + 2 * i, r.data[i].iTranspExitTileX);
		u16(250 + 2 * i, r.data[i].iTranspExitTileY);
		u32(272 + 4 * i, r.data[i].aDefaultSensor);
		u32(316 + 4 * i, r.data[i].aDefaultECM);
		u32(360 + 4 * i, r.data[i].aDefaultRepair);
		for (size_t j = 0; j < 11; ++j)
		{
			b[5692 + 11 * i + j] = r.alliances[i][j];
		}
		b[5813 + i] = r.colours[i];
		u32(5828 + 8 * i, uint32_t(r.VTOLReturnPos[i].x));
		u32(5832 + 8 * i, uint32_t(r.VTOLReturnPos[i].y));
		// Each run entry takes 12 bytes although its fields need 11: two words, three single bytes
		// and one byte of padding. The version 39 form writes the same entry without that last
		// byte.
		u32(5916 + 12 * i, uint32_t(r.runData[i].x));
		u32(5920 + 12 * i, uint32_t(r.runData[i].y));
		b[5924 + 12 * i] = r.runData[i].forceLevel;
		b[5925 + 12 * i] = r.runData[i].healthLevel;
		b[5926 + 12 * i] = r.runData[i].leadership;
		u32(16520 + 4 * i, r.sPlayerIndices[i]);
		text(16564 + 64 * i, r.playerNames[i]);
	}
	const SaveGameCoords *camera[] = {&r.viewDataP, &r.viewDataR};
	for (size_t c = 0; c < 2; ++c)
	{
		u32(132 + 12 * c, uint32_t(camera[c]->x));
		u32(136 + 12 * c, uint32_t(camera[c]->y));
		u32(140 + 12 * c, uint32_t(camera[c]->z));
	}
	u32(156, r.missionTime);
	u32(160, r.saveKey);
	u32(164, uint32_t(r.missionOffTime));
	u32(168, uint32_t(r.missionETA));
	u16(172, r.missionHomeLZ_X);
	u16(174, r.missionHomeLZ_Y);
	u32(176, uint32_t(r.missionPlayerX));
	u32(180, uint32_t(r.missionPlayerY));
	u32(404, uint32_t(r.offWorldKeepLists));
	// Offset 408 is the first byte of 11 * 450 = 4950 bytes of experience. They end at 5358, and
	// two bytes of padding bring the next word to 5360.
	b[408] = 77; // recycled experience stays in the image
	u32(5360, r.RubbleTile);
	u32(5364, r.WaterTile);
	u32(5368, r.unusedWords[0]);
	u32(5372, r.unusedWords[1]);
	for (size_t z = 0; z < 12; ++z)
	{
		const auto &lz = r.landingZones[z];
		b[5376 + 4 * z] = lz.x1;
		b[5377 + 4 * z] = lz.y1;
		b[5378 + 4 * z] = lz.x2;
		b[5379 + 4 * z] = lz.y2;
	}
	u32(5424, r.objId);
	text(5428, r.buildDate);
	u32(5684, r.oldestVersion);
	u32(5688, r.validityKey);
	b[5824] = uint8_t(r.radarZoom);
	b[5825] = uint8_t(r.bDroidsToSafetyFlag);
	u32(6048, r.reinforceTime);
	b[6052] = r.bPlayCountDown;
	b[6053] = r.bPlayerHasWon;
	b[6054] = r.bPlayerHasLost;
	b[6055] = r.outcomePadding;
	// The second experience table starts here with 16-bit entries: 11 * 450 * 2 = 9900 bytes,
	// ending at 15956 where the mission scroll limits begin. The value 9 belongs to player 0, as
	// does the 77 above.
	u16(6056, 9);
	u16(15956, r.missionScrollMinX);
	u16(15958, r.missionScrollMinY);
	u16(15960, r.missionScrollMaxX);
	u16(15962, r.missionScrollMaxY);
	u32(15964, uint32_t(r.scrGameLevel));
	b[15968] = r.bExtraVictoryFlag;
	b[15969] = r.bExtraFailFlag;
	b[15970] = r.bTrackTransporter;
	u32(15972, uint32_t(r.missionCheatTime));
	// These 504 bytes are filled with a pattern so that a reader which took settings from them
	// would produce values that differ from the running game's.
	std::fill(b.begin() + 15976, b.begin() + 16480, uint8_t(0xAB)); // the writer's settings image
	u32(16480, r.savePlayer);
	text(16484, r.sPname);
	u32(16516, uint32_t(r.multiPlayer));
	return b;
}

// The version-39 form, field by field, big-endian.
class BigEndianWriter
{
public:
	std::vector<uint8_t> bytes;
	// The cast keeps the low eight bits, which u16 and u32 rely on: u32(0x01020304) splits into
	// 0x0102 and 0x0304 and appends 01 02 03 04.
	void u8(uint32_t v) { bytes.push_back(uint8_t(v)); }
	void u16(uint32_t v)
	{
		u8(v >> 8);
		u8(v);
	}
	void u32(uint32_t v)
	{
		u16(v >> 16);
		u16(v);
	}
	// Writes exactly width bytes. Shorter text is filled up with zeros and longer text is cut, so
	// the fields after it stay at their offsets.
	void text(const std::string &s, size_t width)
	{
		std::string field = s;
		field.resize(width, '\0');
		bytes.insert(bytes.end(), field.begin(), field.end());
	}
};

// Values that the version 39 form holds but SAVE_GAME does not, or that a test has to set apart
// from the record. The defaults describe a plain save: no experience, a full hash, player 0, no
// scavengers, no challenge and no computer player names.
struct Version39Extras
{
	std::array<std::vector<uint8_t>, 11> recycled8{};
	std::array<std::vector<uint16_t>, 11> recycled16{};
	uint8_t hashLength = 32;
	uint32_t selectedPlayer = 0;
	uint32_t scavengers = 0;
	uint8_t challenge = 0;                 // the second of the 13 bytes after the hash
	std::array<std::string, 11> aiNames{}; // the computer player named in each slot
};

// Fields follow each other with no padding, so the order of the calls is the format. Adding,
// dropping or reordering one shifts all that follows, including the offsets that the short-read
// tests count from the start and the end of the form.
std::vector<uint8_t> version39Form(const SAVE_GAME &r, const Version39Extras &x = {})
{
	BigEndianWriter w;
	w.u32(r.gameTime);
	w.u32(r.GameType);
	w.u32(uint32_t(r.ScrollMinX));
	w.u32(uint32_t(r.ScrollMinY));
	w.u32(r.ScrollMaxX);
	w.u32(r.ScrollMaxY);
	w.text(r.levelName, 20);
	for (const auto &p : r.power)
	{
		w.u32(p.currentPower);
		w.u32(p.extractedPower);
	}
	for (const SaveGameCoords *c : {&r.viewDataP, &r.viewDataR})
	{
		w.u32(uint32_t(c->x));
		w.u32(uint32_t(c->y));
		w.u32(uint32_t(c->z));
	}
	w.u32(r.missionTime);
	w.u32(r.saveKey);
	w.u32(uint32_t(r.missionOffTime));
	w.u32(uint32_t(r.missionETA));
	w.u16(r.missionHomeLZ_X);
	w.u16(r.missionHomeLZ_Y);
	w.u32(uint32_t(r.missionPlayerX));
	w.u32(uint32_t(r.missionPlayerY));
	// Member pointers let one loop write field after field: all 11 entry X tiles, then all 11
	// entry Y tiles, and so on. Looping over the players outside and the fields inside would
	// interleave them.
	for (auto field : {&SaveGamePlayerData::iTranspEntryTileX, &SaveGamePlayerData::iTranspEntryTileY,
	                   &SaveGamePlayerData::iTranspExitTileX, &SaveGamePlayerData::iTranspExitTileY})
	{
		for (const auto &d : r.data)
		{
			w.u16(d.*field);
		}
	}
	for (auto field :
	     {&SaveGamePlayerData::aDefaultSensor, &SaveGamePlayerData::aDefaultECM, &SaveGamePlayerData::aDefaultRepair})
	{
		for (const auto &d : r.data)
		{
			w.u32(d.*field);
		}
	}
	w.u32(uint32_t(r.offWorldKeepLists));
	for (const auto &player : x.recycled8)
	{
		// Every player takes 450 entries however few the test supplies. The missing ones are
		// written as 0, and entries past the 450th are left out.
		for (size_t i = 0; i < 450; ++i)
		{
			w.u8(i < player.size() ? player[i] : 0);
		}
	}
	w.u32(r.RubbleTile);
	w.u32(r.WaterTile);
	w.u32(r.unusedWords[0]);
	w.u32(r.unusedWords[1]);
	for (const auto &z : r.landingZones)
	{
		w.u8(z.x1);
		w.u8(z.y1);
		w.u8(z.x2);
		w.u8(z.y2);
	}
	w.u32(r.objId);
	w.text(r.buildDate, 256);
	w.u32(r.oldestVersion);
	w.u32(r.validityKey);
	for (const auto &row : r.alliances)
	{
		for (uint8_t a : row)
		{
			w.u8(a);
		}
	}
	for (uint8_t c : r.colours)
	{
		w.u8(c);
	}
	w.u8(r.radarZoom);
	w.u8(r.bDroidsToSafetyFlag);
	for (const auto &p : r.VTOLReturnPos)
	{
		w.u32(uint32_t(p.x));
		w.u32(uint32_t(p.y));
	}
	for (const auto &d : r.runData)
	{
		w.u32(uint32_t(d.x));
		w.u32(uint32_t(d.y));
		w.u8(d.forceLevel);
		w.u8(d.healthLevel);
		w.u8(d.leadership);
	}
	w.u32(r.reinforceTime);
	w.u8(r.bPlayCountDown);
	w.u8(r.bPlayerHasWon);
	w.u8(r.bPlayerHasLost);
	w.u8(r.outcomePadding);
	for (const auto &player : x.recycled16)
	{
		for (size_t i = 0; i < 450; ++i)
		{
			w.u16(i < player.size() ? player[i] : 0);
		}
	}
	w.u16(r.missionScrollMinX);
	w.u16(r.missionScrollMinY);
	w.u16(r.missionScrollMaxX);
	w.u16(r.missionScrollMaxY);
	w.u32(uint32_t(r.scrGameLevel));
	w.u8(r.bExtraVictoryFlag);
	w.u8(r.bExtraFailFlag);
	w.u8(r.bTrackTransporter);
	w.u32(uint32_t(r.missionCheatTime));
	w.u8(uint32_t(r.multiType));
	w.text(r.multiMapName, 128);
	w.text("", 8);
	w.u8(r.multiMaxPlayers);
	w.text(r.multiGameName, 128);
	w.u32(0);
	w.u32(r.multiPower);
	w.u8(r.multiBase);
	w.u8(r.multiAlliance);
	// The length is written even when it is not 32, but the hash bytes follow just for 32. A form
	// with another length is therefore 32 bytes shorter, and the fields after it move up.
	w.u8(x.hashLength);
	if (x.hashLength == 32)
	{
		w.bytes.insert(w.bytes.end(), r.multiHash.bytes.begin(), r.multiHash.bytes.end());
	}
	// Two zero bytes come first, then a group of 13: one zero, the challenge flag and 11 more
	// zeros. The flag is thus the second byte of that group.
	w.u16(0);
	w.u8(0);
	w.u8(x.challenge);
	w.text("", 11);
	for (size_t i = 0; i < r.netPlayers.size(); ++i)
	{
		const SaveGameNetSlot &s = r.netPlayers[i];
		w.u32(uint32_t(s.position));
		w.text(s.name, 64);
		// A slot stores the name of its computer player, not the index in its ai field. The reader
		// has to look the name up, and ai itself is never written here. One slot takes 4 + 64 + 40
		// + 1 + 1 + 4 + 4 = 118 bytes.
		w.text(x.aiNames[i], 40);
		w.u8(uint8_t(s.difficulty));
		w.u8(s.allocated ? 1 : 0);
		w.u32(uint32_t(s.colour));
		w.u32(uint32_t(s.team));
	}
	w.u32(r.netbComms ? 1 : 0);
	w.u32(r.netPlayerCount);
	w.u32(r.netHostPlayer);
	// The selected player and the scavenger setting go to globals of the running game when read,
	// not into the record, so they come from the extras.
	w.u32(x.selectedPlayer);
	w.u32(x.scavengers);
	w.u32(0);
	w.u32(0);
	w.u32(r.savePlayer);
	w.text(r.sPname, 32);
	w.u32(uint32_t(r.multiPlayer));
	for (uint32_t i : r.sPlayerIndices)
	{
		w.u32(i);
	}
	for (const auto &name : r.playerNames)
	{
		w.text(name, 64);
	}
	w.text(r.modList, 255);
	return w.bytes;
}

SAVE_GAME sampleVersion39Record()
{
	SAVE_GAME r = sampleRecord(500);
	r.multiType = 14;
	r.multiMapName = "Sk-Proving";
	r.multiMaxPlayers = 4;
	r.multiGameName = "A game";
	r.multiPower = 700;
	r.multiBase = 2;
	r.multiAlliance = 1;
	// A hash other than zero makes it possible to tell a hash that was read from one that was
	// cleared.
	r.multiHash.bytes.fill(0x5A);
	for (size_t i = 0; i < r.netPlayers.size(); ++i)
	{
		SaveGameNetSlot &s = r.netPlayers[i];
		// Positions run backwards, from 10 in slot 0 to 0 in slot 10, so a reader that took the
		// slot number for the position would fail everywhere but in slot 5.
		s.position = int32_t(10 - i);
		s.name = "Slot " + std::to_string(i);
		s.difficulty = int8_t(i % 3);
		s.allocated = i == 0;
		s.ai = -1;
		s.colour = int32_t(i + 3);
		s.team = int32_t(i % 2);
	}
	r.netPlayerCount = 2;
	r.netHostPlayer = 0;
	r.netbComms = true;
	r.modList = "one.vxz, two.vxz";
	return r;
}

// Reading a version 39 form directly changes the selected player and the scavenger setting of the
// running game. The fixture saves both, along with the player limit, before each test and puts
// them back afterwards.
class LegacyGameDataTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		selected = selectedPlayer;
		scavengers = game.scavengers;
		maxPlayers = game.maxPlayers;
		// The form in these tests names 4 players, yet no slot is looked up while this is 0, so
		// the limit that counts is the running game's and not the one in the file. A test that
		// wants look-ups has to raise it.
		game.maxPlayers = 0; // no slot is checked for its computer player
		droidInit();
	}
	void TearDown() override
	{
		selectedPlayer = selected;
		game.scavengers = scavengers;
		game.maxPlayers = maxPlayers;
		droidInit();
	}
	uint32_t selected = 0;
	uint8_t scavengers = 0, maxPlayers = 0;
};

TEST_F(LegacyGameDataTest, EachRawBlockFillsTheFrontOfTheRecordAndKeepsTheRest)
{
	const SAVE_GAME saved = sampleRecord(1000);
	const SAVE_GAME before = sampleRecord(50000);
	// One full image serves every version, because the block of each version is a leading part of
	// the longest one. Version 12, for instance, is its first 164 bytes.
	const std::vector<uint8_t> image = recordImage(saved);
	using Check = std::function<bool(const SAVE_GAME &)>;
	struct Case
	{
		uint32_t version;
		uint32_t size;
		Check lastRead;    // equals the saved record
		Check firstUnread; // equals the record before the read; null when the block is the whole record
	};
	// Each size is the offset in recordImage where the first unread field starts, apart from
	// version 33 and the full block of 34. Version 33 ends at 16568, four bytes beyond the last
	// player index, and those four bytes must not reach playerNames, which begins at 16564 in the
	// longer image.
	const Case cases[] = {
	    {9, 132, [&](auto &r) { return r.power == saved.power && r.levelName == saved.levelName; },
	     [&](auto &r) { return r.viewDataP == before.viewDataP; }},
	    {10, 132, [&](auto &r) { return r.power[10] == saved.power[10]; },
	     [&](auto &r) { return r.viewDataR == before.viewDataR; }},
	    {11, 156, [&](auto &r) { return r.viewDataR == saved.viewDataR; },
	     [&](auto &r) { return r.missionTime == before.missionTime; }},
	    {12, 164, [&](auto &r) { return r.saveKey == saved.saveKey; },
	     [&](auto &r) { return r.missionOffTime == before.missionOffTime; }},
	    {14, 404, [&](auto &r) { return r.data == saved.data && r.missionPlayerY == saved.missionPlayerY; },
	     [&](auto &r) { return r.offWorldKeepLists == before.offWorldKeepLists; }},
	    {15, 5376,
	     [&](auto &r)
	     {
		     // The 4950 bytes of experience lie between offWorldKeepLists at 404 and RubbleTile at
		     // 5360. Checking both sides shows that the block is skipped with its padding and not
		     // misread.
		     return r.WaterTile == saved.WaterTile && r.offWorldKeepLists == saved.offWorldKeepLists &&
		            r.unusedWords == saved.unusedWords;
	     },
	     [&](auto &r) { return r.landingZones == before.landingZones && r.objId == before.objId; }},
	    {16, 5424, [&](auto &r) { return r.landingZones == saved.landingZones; },
	     [&](auto &r) { return r.objId == before.objId; }},
	    {17, 5428, [&](auto &r) { return r.objId == saved.objId; },
	     [&](auto &r) { return r.buildDate == before.buildDate; }},
	    {18, 5692, [&](auto &r) { return r.buildDate == saved.buildDate && r.validityKey == saved.validityKey; },
	     [&](auto &r) { return r.alliances == before.alliances; }},
	    {19, 5828,
	     [&](auto &r)
	     {
		     return r.alliances == saved.alliances && r.colours == saved.colours && r.radarZoom == saved.radarZoom &&
		            r.bDroidsToSafetyFlag == 1;
	     },
	     [&](auto &r) { return r.VTOLReturnPos == before.VTOLReturnPos; }},
	    {21, 5916, [&](auto &r) { return r.VTOLReturnPos == saved.VTOLReturnPos; },
	     [&](auto &r) { return r.runData == before.runData; }},
	    {23, 6048, [&](auto &r) { return r.runData == saved.runData; },
	     [&](auto &r) { return r.reinforceTime == before.reinforceTime; }},
	    {26, 6056,
	     [&](auto &r) {
		     // The outcome bytes at 6052 to 6055 are the last of this block. The second experience
		     // table, which starts at 6056, is first covered by the longer blocks.
		     return r.reinforceTime == saved.reinforceTime && r.bPlayerHasLost == 1 &&
		            r.outcomePadding == saved.outcomePadding;
	     },
	     [&](auto &r) { return r.missionScrollMinX == before.missionScrollMinX; }},
	    {29, 15964, [&](auto &r) { return r.missionScrollMaxY == saved.missionScrollMaxY; },
	     [&](auto &r) { return r.scrGameLevel == before.scrGameLevel; }},
	    {30, 15972, [&](auto &r) { return r.scrGameLevel == saved.scrGameLevel && r.bTrackTransporter == 1; },
	     [&](auto &r) { return r.missionCheatTime == before.missionCheatTime; }},
	    {32, 15976, [&](auto &r) { return r.missionCheatTime == saved.missionCheatTime; },
	     [&](auto &r) { return r.sPlayerIndices == before.sPlayerIndices; }},
	    {33, 16568, [&](auto &r) { return r.sPname == saved.sPname && r.sPlayerIndices == saved.sPlayerIndices; },
	     [&](auto &r) { return r.playerNames == before.playerNames; }},
	    {34, 17272, [&](auto &r) { return r.playerNames == saved.playerNames && r.multiPlayer == 1; }, nullptr},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.version);
		EXPECT_EQ(gameDataBlockSize(c.version), c.size);
		SAVE_GAME record = before;
		// One byte less than the block must be refused before anything is stored, so the record
		// still equals its earlier state. This differs from the version 39 form, where a short
		// read keeps the fields before it.
		EXPECT_FALSE(deserializeSaveGameData_block(c.version, image.data(), c.size - 1, record));
		EXPECT_EQ(record, before);
		ASSERT_TRUE(deserializeSaveGameData_block(c.version, image.data(), c.size, record));
		EXPECT_EQ(record.gameTime, saved.gameTime);
		EXPECT_TRUE(c.lastRead(record));
		if (c.firstUnread)
		{
			EXPECT_TRUE(c.firstUnread(record));
		}
		// The settings no raw block carries whole are the running game's.
		EXPECT_EQ(record.multiType, int32_t(game.type));
		EXPECT_EQ(record.multiMaxPlayers, game.maxPlayers);
	}
	// A size of 0 marks a version that has no raw block: 8 lies before the range and 35 and 39
	// after it.
	for (uint32_t version : {8u, 35u, 39u})
	{
		EXPECT_EQ(gameDataBlockSize(version), 0u);
	}
	// Nothing of the recycled experience in the image is queued.
	EXPECT_TRUE(copyRecycledExperience(0).empty());
}

TEST_F(LegacyGameDataTest, Version39FormReadsEveryFieldAndQueuesRecycledExperience)
{
	const SAVE_GAME saved = sampleVersion39Record();
	Version39Extras extras;
	extras.recycled8[2] = {3, 0, 5};
	extras.recycled16[4] = {0, 7, 65535};
	extras.selectedPlayer = 3;
	extras.scavengers = 2;
	const std::vector<uint8_t> form = version39Form(saved, extras);

	// The record starts out with other values, so the comparison below also catches a field that
	// the reader leaves alone.
	SAVE_GAME record = sampleRecord(9);
	record.netPlayers[5].ai = 3; // from an earlier load; no slot is looked up here, so it stays
	ASSERT_TRUE(deserializeSaveGameData_bin(form.data(), form.size(), record));
	SAVE_GAME expected = saved;
	expected.netPlayers[5].ai = 3;
	EXPECT_EQ(record, expected);
	EXPECT_EQ(selectedPlayer, 3u);
	EXPECT_EQ(game.scavengers, 2);
	auto sorted = [](std::vector<int32_t> v)
	{
		std::sort(v.begin(), v.end());
		return v;
	};
	// Stored experience is scaled by 65536 and zeros are dropped, so {3, 0, 5} becomes 3 * 65536 =
	// 196608 and 5 * 65536 = 327680. Both sides are sorted because the order in the queue is not
	// what is tested.
	EXPECT_EQ(sorted(copyRecycledExperience(2)), (std::vector<int32_t>{196608, 327680}));
	// A stored value too large for the experience scale is taken at the largest.
	EXPECT_EQ(sorted(copyRecycledExperience(4)), (std::vector<int32_t>{7 * 65536, INT32_MAX}));

	// A hash length other than 32 reads no hash and leaves it zero.
	extras.hashLength = 31;
	const std::vector<uint8_t> noHash = version39Form(saved, extras);
	EXPECT_EQ(noHash.size(), form.size() - 32);
	ASSERT_TRUE(deserializeSaveGameData_bin(noHash.data(), noHash.size(), record));
	// The record still held the 0x5A hash from the read above, so a zero hash shows that the field
	// was cleared and not just skipped. The names compared next lie well after the hash and would
	// be shifted if 32 bytes had been consumed anyway.
	EXPECT_TRUE(record.multiHash.isZero());
	EXPECT_EQ(record.playerNames, saved.playerNames);

	// A save made in a challenge runs the challenge again; one made outside it ends a running one.
	for (const uint8_t challenge : {uint8_t(1), uint8_t(0)})
	{
		extras.challenge = challenge;
		const std::vector<uint8_t> made = version39Form(saved, extras);
		ASSERT_TRUE(deserializeSaveGameData_bin(made.data(), made.size(), record));
		EXPECT_EQ(challengeActive(), challenge != 0);
	}
}

TEST_F(LegacyGameDataTest, Version39FormStopsAtTheFirstShortReadAndKeepsWhatItStored)
{
	const SAVE_GAME saved = sampleVersion39Record();
	Version39Extras extras;
	extras.selectedPlayer = 1;
	extras.scavengers = 1;
	const std::vector<uint8_t> form = version39Form(saved, extras);
	// Offsets inside the form: the end of item 4, the communications flag, the scavenger setting.
	const size_t afterMission = 44 + 88 + 24 + 28;
	// Counted back from the end: mod list, player names, player indices, multiPlayer, sPname,
	// savePlayer and seven words, 1071 bytes together. What remains ends with the last player
	// slot.
	const size_t afterSlots = form.size() - (255 + 11 * 64 + 44 + 4 + 32 + 4 + 7 * 4);
	struct Case
	{
		size_t length;
		bool commsStored, selectedStored, scavengersStored;
	};
	// After the slots come the communications flag, player count, host, selected player and
	// scavengers, four bytes each. The flag is therefore complete at + 4, the selected player at +
	// 16 and the scavengers at + 20. The last case lacks a single byte of the mod list.
	const Case cases[] = {
	    {0, false, false, false},
	    {afterMission, false, false, false},
	    {afterSlots + 4, true, false, false},
	    {afterSlots + 16, true, true, false},
	    {afterSlots + 20, true, true, true},
	    {form.size() - 1, true, true, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.length);
		// Both globals are reset for each case, because the case before may have stored a 1 in
		// them.
		selectedPlayer = 0;
		game.scavengers = 0;
		SAVE_GAME record;
		EXPECT_FALSE(deserializeSaveGameData_bin(form.data(), c.length, record));
		EXPECT_EQ(record.gameTime, c.length >= 4 ? saved.gameTime : 0u);
		EXPECT_EQ(record.missionPlayerY, c.length >= afterMission ? saved.missionPlayerY : 0);
		EXPECT_EQ(record.netbComms, c.commsStored);
		EXPECT_EQ(selectedPlayer, c.selectedStored ? 1u : 0u);
		EXPECT_EQ(game.scavengers, c.scavengersStored ? 1 : 0);
	}
	// A selected player outside the slots, or a player count past them, would index past every per-player table.
	extras.selectedPlayer = 11;
	const std::vector<uint8_t> badPlayer = version39Form(saved, extras);
	selectedPlayer = 0;
	SAVE_GAME record;
	LogCapture log;
	EXPECT_FALSE(deserializeSaveGameData_bin(badPlayer.data(), badPlayer.size(), record));
	EXPECT_EQ(selectedPlayer, 0u);
	EXPECT_TRUE(log.contains(LOG_ERROR, "netSelectedPlayer 11 is not a player slot"));
	extras.selectedPlayer = 1;
	SAVE_GAME manyPlayers = saved;
	manyPlayers.multiMaxPlayers = 12;
	const std::vector<uint8_t> badCount = version39Form(manyPlayers, extras);
	EXPECT_FALSE(deserializeSaveGameData_bin(badCount.data(), badCount.size(), record));
	// The form asks for player 1, which is valid, but stores it after the player count. The global
	// must keep its 0 when the count is refused.
	EXPECT_EQ(selectedPlayer, 0u);
	EXPECT_TRUE(log.contains(LOG_ERROR, "multiMaxPlayers 12 is not a number of players"));
}

TEST_F(LegacyGameDataTest, Version39SlotsLookUpTheComputerPlayerOnlyBelowTheGamesPlayers)
{
	const std::vector<AIDATA> ais = getAIData();
	// A slot's ai is an index into this list: Vex is 0 and Other is 1. The earlier list is put
	// back at the end of the test.
	getAIData() = {{"Vex", "vexbot.js"}, {"Other", "other.js"}};
	game.maxPlayers = 4;
	struct Case
	{
		uint32_t slot;
		const char *aiName;
		int8_t ai;
	};
	// With four players, slots 1 to 3 are looked up: an empty name gives -1, "other" finds index 1
	// although the entry is spelled "Other", and an unknown name gives -99. Slots 4 and 6 lie
	// beyond the limit, so even "Vex", which is in the list, leaves their 3 in place.
	const Case cases[] = {
	    {1, "", -1},   {2, "other", 1}, {3, "NoSuchAI", -99}, {4, "NoSuchAI", 3}, // not looked up: keeps the ai it had
	    {6, "Vex", 3},
	};
	const SAVE_GAME saved = sampleVersion39Record();
	Version39Extras extras;
	for (const Case &c : cases)
	{
		extras.aiNames[c.slot] = c.aiName;
	}
	const std::vector<uint8_t> form = version39Form(saved, extras);
	SAVE_GAME record;
	for (SaveGameNetSlot &s : record.netPlayers)
	{
		// 3 is not an index in the two-entry list, nor either of the negative results, so a 3
		// found afterwards means that the slot was not looked up.
		s.ai = 3;
	}
	LogCapture log;
	// An unknown computer player does not make the read fail. It is logged and marked with -99 in
	// the slot.
	ASSERT_TRUE(deserializeSaveGameData_bin(form.data(), form.size(), record));
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.slot);
		EXPECT_EQ(record.netPlayers[c.slot].ai, c.ai);
		EXPECT_EQ(record.netPlayers[c.slot].name, saved.netPlayers[c.slot].name);
	}
	EXPECT_TRUE(log.contains("AI \"NoSuchAI\" not found -- script loading will fail (player 3 / 4)"));
	// Slot 4 holds the same unknown name as slot 3, so the missing message shows that the look-up
	// was skipped and did not merely keep its result back.
	EXPECT_FALSE(log.contains("(player 4 / 4)"));
	getAIData() = ais;
}

TEST_F(LegacyGameDataTest, AShortReadInsideAVersion39SlotKeepsTheFieldsReadBeforeIt)
{
	const SAVE_GAME saved = sampleVersion39Record();
	const std::vector<uint8_t> form = version39Form(saved);
	constexpr size_t SLOT_BYTES = 4 + 64 + 40 + 1 + 1 + 4 + 4;
	const size_t slotsEnd = form.size() - (255 + 11 * 64 + 44 + 4 + 32 + 4 + 7 * 4);
	// Slots 3 to 10 are eight slots of 118 bytes, so slot 3 begins 944 bytes before the end of the
	// slots.
	const size_t slot3 = slotsEnd - (11 - 3) * SLOT_BYTES;
	// These values differ from what the file has for slot 3, which is position 7, difficulty 0,
	// not allocated, colour 6 and team 1. Each comparison below can thus tell a stored field from
	// an untouched one.
	const SaveGameNetSlot before{99, "Before", 1, true, 2, 42, 5};
	const SaveGameNetSlot &read = saved.netPlayers[3];
	// Bytes of slot 3 in the file, and how many of its fields (position, name, difficulty, allocated, colour, team)
	// are then stored.
	const std::pair<size_t, int> cases[] = {{2, 0},   {4, 1},   {67, 1},  {68, 2}, {108, 2},
	                                        {109, 3}, {110, 4}, {114, 5}, {117, 5}};
	for (const auto &[bytes, fields] : cases)
	{
		SCOPED_TRACE(bytes);
		SAVE_GAME record;
		record.netPlayers.fill(before);
		EXPECT_FALSE(deserializeSaveGameData_bin(form.data(), slot3 + bytes, record));
		SaveGameNetSlot slot2 = saved.netPlayers[2];
		slot2.ai = before.ai; // no slot is looked up here
		EXPECT_EQ(record.netPlayers[2], slot2);
		const SaveGameNetSlot &s = record.netPlayers[3];
		EXPECT_EQ(s.position, fields >= 1 ? read.position : before.position);
		EXPECT_EQ(s.name, fields >= 2 ? read.name : before.name);
		EXPECT_EQ(s.difficulty, fields >= 3 ? read.difficulty : before.difficulty);
		EXPECT_EQ(s.allocated, fields >= 4 ? read.allocated : before.allocated);
		EXPECT_EQ(s.colour, fields >= 5 ? read.colour : before.colour);
		// No case reaches byte 118, so the team keeps its earlier value throughout.
		EXPECT_EQ(s.team, before.team);
		EXPECT_EQ(s.ai, before.ai);
		// The slot after the broken one must be untouched: reading stops at the short read and
		// does not go on with the next slot.
		EXPECT_EQ(record.netPlayers[4], before);
	}
}

// A save of a started level whose game data is then stored in an older binary form.
class LegacyGameFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		levelmap::LevelMap level;
		// Player 0 gets two structures and a droid, player 1 one of each, so that the digest has
		// something to compare for both.
		level.structures = {place("name", "A0CommandCentre", 10, 5, 0), place("name", "A0LightFactory", 5, 5, 0),
		                    place("name", "A0PowerGenerator", 12, 12, 1)};
		level.droids = {place("template", "Truck", 8, 8, 0), place("template", "Truck", 8, 12, 1)};
		startSavableLevel(level);
	}
	void TearDown() override
	{
		// Clears the level name, a global that would otherwise outlive the test, before the base
		// fixture takes the level down.
		aLevelName[0] = '\0';
		LevelStartTest::TearDown();
	}
	// Writes the power, droids and structures of all players as text, so that two states compare
	// with one string and a mismatch shows which line differs. Objects appear in list order, so a
	// load that reverses a list counts as a change too.
	static std::string digest()
	{
		std::ostringstream out;
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			out << "p" << player << " power " << getPower(player) << "\n";
			for (const DROID *d : apsDroidLists[player])
			{
				out << " droid " << d->id << " " << d->pos.x << "," << d->pos.y << " body " << d->body << "\n";
			}
			for (const STRUCTURE *s : apsStructLists[player])
			{
				out << " struct " << s->id << " " << s->pStructureType->id << " " << int(s->status) << "\n";
			}
		}
		return out.str();
	}
	// The game file: header letters, then the version little-endian up to 34 and big-endian after.
	void writeGameFile(const char *name, uint32_t version, const std::vector<uint8_t> &data)
	{
		std::string bytes = "game";
		for (int i = 0; i < 4; ++i)
		{
			// Version 34 is written as 22 00 00 00 in hexadecimal and version 39 as 00 00 00 27.
			// With the four letters the header is 8 bytes, and the data follows at once.
			const int shift = version > 34 ? 24 - 8 * i : 8 * i;
			bytes.push_back(char(uint8_t(version >> shift)));
		}
		bytes.append(data.begin(), data.end());
		writeFile(writeDir / name, bytes);
	}
};

TEST_F(LegacyGameFileTest, ASaveWhoseGameDataIsInAnOlderFormLoads)
{
	// Two different amounts make the digest show a power value that was lost or given to the wrong
	// player.
	setPower(0, 1500);
	setPower(1, 900);
	ASSERT_TRUE(saveGame("savegames/skirmish/Old.gam", GTYPE_SAVE_MIDMISSION));
	const std::string before = digest();
	auto doc = parseJsonFile("savegames/skirmish/Old/gam.json");
	ASSERT_TRUE(doc.has_value());
	// Reading the JSON form fills the global savedGameData. The copy taken from it is the source
	// of the binary forms below, so they describe the same game as the save.
	ASSERT_TRUE(deserializeSaveGameData_json(*doc));
	const SAVE_GAME saved = savedGameData;
	// With the JSON game data gone, the values have to come from the binary Old.gam. The other
	// files of the save stay and supply the rest of the level.
	fs::remove(writeDir / "savegames/skirmish/Old/gam.json");

	Version39Extras extras;
	// Loading the form sets these two globals from the file, so it has to carry the running values
	// for the game to come back the same.
	extras.selectedPlayer = selectedPlayer;
	extras.scavengers = game.scavengers;
	struct Case
	{
		uint32_t version;
		std::vector<uint8_t> data;
	};
	std::vector<uint8_t> block34 = recordImage(saved);
	// Version 24 uses the first 6056 bytes, up to and including the outcome bytes. Mission scroll
	// limits and all later fields are absent from it.
	std::vector<uint8_t> block24(block34.begin(), block34.begin() + 6056);
	const Case cases[] = {{39, version39Form(saved, extras)}, {34, block34}, {24, block24}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.version);
		writeGameFile("savegames/skirmish/Old.gam", c.version, c.data);
		ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Old.gam")));
		EXPECT_EQ(saveGameVersion, c.version);
		// The level is not set up again between the cases. Each load replaces the world that the
		// previous one built, and each must arrive at the state from before the save.
		EXPECT_EQ(digest(), before);
		EXPECT_FALSE(isGameTimeStopped());
	}
}

// The game before a load ended won or lost, with its game-over screen still to come. A save that does not say how
// its game stands (older than the outcome flags, or with bytes that are not flags) loads as a game still played:
// marked over, it would end at its first frame, and a networked one would stop checking its peers' checksums.
TEST_F(LegacyGameFileTest, ASaveThatDoesNotSayHowItsGameStandsLoadsNeitherWonNorLost)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Old.gam", GTYPE_SAVE_MIDMISSION));
	auto doc = parseJsonFile("savegames/skirmish/Old/gam.json");
	ASSERT_TRUE(doc.has_value());
	ASSERT_TRUE(deserializeSaveGameData_json(*doc));
	SAVE_GAME saved = savedGameData;
	fs::remove(writeDir / "savegames/skirmish/Old/gam.json");
	const std::vector<uint8_t> block34 = recordImage(saved);
	// The value 2 is neither 0 nor 1. The image for the version 23 case was made before this
	// change and ends ahead of these bytes anyway.
	saved.bPlayerHasWon = saved.bPlayerHasLost = 2;
	const std::vector<uint8_t> notFlags = recordImage(saved);
	struct Case
	{
		uint32_t version;
		std::vector<uint8_t> data;
	};
	// The version 23 block stops at 6048, while the outcome flags start at 6052, so it cannot say
	// how the game stands. Version 34 has the bytes, but with values that are not flags.
	const Case cases[] = {{23, std::vector<uint8_t>(block34.begin(), block34.begin() + 6048)}, {34, notFlags}};
	for (const Case &c : cases)
	{
		// Both earlier outcomes are tried, since a load that cleared just one of the two flags
		// would pass with the other.
		for (const bool won : {true, false})
		{
			SCOPED_TRACE(testing::Message() << "version " << c.version << (won ? ", won before" : ", lost before"));
			setPlayerHasWon(won);
			setPlayerHasLost(!won);
			// A pending result is set as well: 1 goes with a won game and 2 with a lost one. It
			// has to return to 0, or the screen of the old game would come up in the loaded one.
			setPendingGameOverResult(won ? 1 : 2);
			writeGameFile("savegames/skirmish/Old.gam", c.version, c.data);
			ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Old.gam")));
			EXPECT_EQ(saveGameVersion, c.version);
			EXPECT_FALSE(hasPlayerWon());
			EXPECT_FALSE(hasPlayerLost());
			EXPECT_EQ(getPendingGameOverResult(), 0);
		}
	}
}

// A file whose letters are right keeps its version even when it is refused. Versions 35 to 38 are refused only
// after the old level is released and the first pass over "main.json" ran, and the final pass still reads it.
TEST_F(LegacyGameFileTest, BrokenOrRefusedGameFilesFailWithTheirMessage)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Old.gam", GTYPE_SAVE_MIDMISSION));
	fs::remove(writeDir / "savegames/skirmish/Old/gam.json");
	auto main = parseJsonFile("savegames/skirmish/Old/main.json");
	ASSERT_TRUE(main.has_value());
	(*main)["techLevel"] = 3;
	writeFile(writeDir / "savegames/skirmish/Old/main.json", main->dump());
	struct Case
	{
		const char *letters;
		uint32_t version;
		size_t dataBytes;
		const char *message;
	};
	// The first case is one byte short of the 17272 that version 34 needs, and the second has a
	// header with no data. From version 40 on the list, the 20000 bytes are plenty, so it is the
	// version or the letters that cause the refusal.
	const Case cases[] = {
	    {"game", 34, 17271, "gameLoadV: error while reading file (with version number 34): unexpected end of file"},
	    {"game", 9, 0, "gameLoadV: error while reading file (with version number 9): unexpected end of file"},
	    {"game", 39, 100,
	     "gameLoadV: error while reading data from file for deserialization (with version number 39): unexpected end "
	     "of file"},
	    {"game", 40, 20000, "Unsupported main save format version 40"},
	    {"game", 6, 20000, "gameLoad: unsupported save format version 6"},
	    {"gamf", 34, 20000, "gameLoad: Weird file type found? Has header letters - 'g' 'a' 'm' 'f'"},
	    {"game", 36, 20000, "Unsupported savegame version"}, // last: it releases the level
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.message);
		writeGameFile("savegames/skirmish/Old.gam", c.version, std::vector<uint8_t>(c.dataBytes, 0));
		if (std::string(c.letters) != "game")
		{
			std::string bytes = read("savegames/skirmish/Old.gam");
			// writeGameFile puts "game" in front of every file, so other letters have to be
			// patched in afterwards. The version behind them stays valid, which leaves the letters
			// as the reason for the refusal.
			bytes.replace(0, 4, c.letters);
			writeFile(writeDir / "savegames/skirmish/Old.gam", bytes);
		}
		// Recognisable values are set before each case, so that the checks below can tell what the
		// failed load changed.
		savedGameData = sampleRecord(7);
		const SAVE_GAME before = savedGameData;
		saveGameVersion = 1;
		game.techLevel = 1;
		const bool lettersRight = std::string(c.letters) == "game";
		const bool unread = c.version >= 35 && c.version <= 38;
		LogCapture log;
		EXPECT_FALSE(gameLoad("savegames/skirmish/Old.gam"));
		EXPECT_TRUE(log.contains(LOG_ERROR, c.message));
		// Version 39 is left out because its reader stores fields as it goes. The 100 bytes here
		// reach past the 44 up to the level name and into the power of the first seven players.
		if (c.version != 39)
		{
			EXPECT_EQ(savedGameData, before);
		}
		// With wrong letters the version is not taken over, and the 1 set above remains.
		EXPECT_EQ(saveGameVersion, lettersRight ? c.version : 1u);
		EXPECT_EQ(log.contains("gameLoadV: version 36"), unread);
		EXPECT_EQ(apsStructLists[0].empty(), unread) << "the old level is released only on the way to the reader";
		EXPECT_EQ(game.techLevel, unread ? 3u : 1u) << "the final pass reads main.json after the refusal";
	}
	// A header cut short.
	writeFile(writeDir / "savegames/skirmish/Old.gam", "game\x22");
	LogCapture log;
	EXPECT_FALSE(gameLoad("savegames/skirmish/Old.gam"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "gameLoad: error while reading header from file (savegames/skirmish/Old.gam)"));
}

// A level's game file of version 7 or 8 is read and its scroll limits put right, and that is all: the running level
// stays, and "main.json" beside it is not read. A record cut short fails with the reason.
TEST_F(LegacyGameFileTest, ALevelGameFileOfVersion8OnlySetsTheSavedValues)
{
	// The file would set the tech level to 3 if it were read, and the loop expects the level to
	// stay 1.
	writeFile(writeDir / "savegames/skirmish/Lvl/main.json", "{\"techLevel\": 3}");
	struct Case
	{
		uint32_t version;
		int32_t minX, minY;
		uint32_t maxX, maxY;
		int32_t wantMinX, wantMinY, wantWidth, wantHeight;
		bool exchanged;
	};
	// Width and height are maximum minus minimum after any exchange. In the first case 40 and 20
	// become 20 and 40, so the width is 20. In the second, X gives 20 - (-5) = 25 and Y turns 3
	// and 1 into 1 and 3, so the height is 2. Taken as unsigned, -5 would be 4294967291 and seem
	// to lie above 20.
	const Case cases[] = {
	    {8, 40, 2, 20, 30, 20, 2, 20, 28, true}, // a minimum above its maximum is exchanged
	    {7, -5, 3, 20, 1, -5, 1, 25, 2, true},   // a negative minimum never is; Y still is
	    {8, 0, 0, 64, 64, 0, 0, 64, 64, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.version);
		std::vector<uint8_t> record;
		// The six words are game time, game type and the four scroll limits, little-endian like
		// the version in the header. They take 24 bytes, and zeros fill the record up to 44.
		for (uint32_t word : {12345u, 0u, uint32_t(c.minX), uint32_t(c.minY), c.maxX, c.maxY})
		{
			for (int i = 0; i < 4; ++i)
			{
				record.push_back(uint8_t(word >> (8 * i)));
			}
		}
		record.resize(44, 0);
		writeGameFile("savegames/skirmish/Lvl.gam", c.version, record);
		game.techLevel = 1;
		// Set to false first, so that the true expected after the load must come from it.
		gameIsScenario = false;
		LogCapture log;
		ASSERT_TRUE(gameLoad("savegames/skirmish/Lvl.gam"));
		EXPECT_EQ(saveGameVersion, c.version);
		EXPECT_TRUE(gameIsScenario);
		EXPECT_EQ(savedGameTime, 12345u);
		EXPECT_EQ(savedScrollMinX, c.wantMinX);
		EXPECT_EQ(savedScrollMinY, c.wantMinY);
		EXPECT_EQ(savedScrollWidth, c.wantWidth);
		EXPECT_EQ(savedScrollHeight, c.wantHeight);
		EXPECT_EQ(log.contains(LOG_ERROR, "exceeds ScrollMax"), c.exchanged);
		EXPECT_EQ(game.techLevel, 1u) << "main.json is not read";
		EXPECT_FALSE(apsStructLists[0].empty()) << "the running level stays";
	}
	// 30 bytes hold the six words but not the whole record of 44, so the read fails even though
	// the scroll limits are complete.
	writeGameFile("savegames/skirmish/Lvl.gam", 8, std::vector<uint8_t>(30, 0));
	LogCapture log;
	EXPECT_FALSE(gameLoad("savegames/skirmish/Lvl.gam"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "gameLoadV7: error while reading file: unexpected end of file"));
}

// A save is checked while the game it would replace still runs, and that game goes on when the save is refused: a
// version-39 file cut short only in its mod list has had every value read that a load stores outside the game data,
// and none of them may reach the running game.
TEST_F(LegacyGameFileTest, ARefusedVersion39FileLeavesTheRunningGamesPlayerSettingsAndExperience)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Old.gam", GTYPE_SAVE_MIDMISSION));
	fs::remove(writeDir / "savegames/skirmish/Old/gam.json");
	const uint32_t player = selectedPlayer;
	const uint8_t scavengers = game.scavengers;
	const bool challenge = challengeActive();
	// This copy and the three values above it describe the running game. The refused file gets a
	// different setting for each, so that any of them leaking through would show.
	const std::vector<int32_t> experience = copyRecycledExperience(1);
	Version39Extras extras;
	// If these were queued, player 1 would gain 9 * 65536 and 4 * 65536.
	extras.recycled8[1] = {9};
	extras.recycled16[1] = {4};
	// Adding one and wrapping round gives a valid slot that always differs from the current
	// player. The number itself can therefore not be the reason for the refusal.
	extras.selectedPlayer = (player + 1) % MAX_PLAYERS;
	extras.scavengers = scavengers == 0 ? 1 : 0;
	extras.challenge = challenge ? 0 : 1;
	std::vector<uint8_t> form = version39Form(sampleVersion39Record(), extras);
	// The mod list is the last field and takes 255 bytes, so cutting 100 leaves 155 of them and
	// everything before the list complete.
	form.resize(form.size() - 100);
	writeGameFile("savegames/skirmish/Old.gam", 39, form);
	// Both functions take a path and return a bool, so one loop covers them. The check comes
	// first, while no load has touched the game yet.
	const std::pair<const char *, bool (*)(const char *)> checks[] = {{"check", gameLooksLoadable}, {"load", gameLoad}};
	for (const auto &[what, check] : checks)
	{
		SCOPED_TRACE(what);
		LogCapture log;
		EXPECT_FALSE(check("savegames/skirmish/Old.gam"));
		EXPECT_TRUE(log.contains(
		    LOG_ERROR, "gameLoadV: error while reading data from file for deserialization (with version number 39)"));
		EXPECT_EQ(selectedPlayer, player);
		EXPECT_EQ(game.scavengers, scavengers);
		EXPECT_EQ(challengeActive(), challenge);
		EXPECT_EQ(copyRecycledExperience(1), experience);
	}
}
} // namespace

namespace
{
// A campaign save records the mods it was made with; loading it reads the levels and maps again with those mods,
// so the list no longer holds what only the running skirmish's mounts had.
TEST_F(LegacyGameFileTest, ACampaignSaveMadeWithModsRebuildsTheLevelListWithThem)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Old.gam", GTYPE_SAVE_MIDMISSION));
	auto doc = parseJsonFile("savegames/skirmish/Old/gam.json");
	ASSERT_TRUE(doc.has_value());
	struct Case
	{
		LEVEL_TYPE type;
		const char *mods;
		bool rebuilds;
	};
	// The list is rebuilt for a campaign save that names a mod. The other two cases each change
	// one condition, an empty mod list or a skirmish save, and must leave the level list alone.
	const Case cases[] = {{CAMPAIGN, "extra.vx", true}, {CAMPAIGN, "", false}, {SKIRMISH, "extra.vx", false}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.mods) + " " + std::to_string(int(c.type)));
		// The level has to be in the list before each case, or its absence after the load would
		// prove nothing.
		ASSERT_NE(levFindDataSet("Proving"), nullptr);
		(*doc)["multiType"] = int(c.type);
		(*doc)["modList"] = c.mods;
		writeFile(writeDir / "savegames/skirmish/Old/gam.json", doc->dump());
		LogCapture log;
		// The result is not checked, as the test is about the level list. The message and the
		// look-up that follow show whether it was rebuilt.
		gameLoad("savegames/skirmish/Old.gam");
		EXPECT_EQ(log.contains("Rebuilding level list with override mods loaded"), c.rebuilds);
		// Proving comes from the running skirmish, so it disappears exactly when the list is read
		// again.
		EXPECT_EQ(levFindDataSet("Proving") == nullptr, c.rebuilds);
		// The mods named by the save must not stay in force for the next case or for later tests.
		clearOverrideMods();
		if (c.rebuilds)
		{
			// Puts back the entry that the rebuild removed, after the search path is restored to
			// multiplayer. The next case begins by asserting that the level is there.
			const std::string lev =
			    "level Proving players 2 type 14 dataset MULTI_CAM_1 game \"multiplay/maps/Proving.gam\"";
			ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
			ASSERT_TRUE(levParse(lev.data(), lev.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
		}
		// The load may have taken the campaign type from the save, and the next case should start
		// from a skirmish again.
		game.type = SKIRMISH;
	}
}
} // namespace
