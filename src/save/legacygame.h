// The binary game data of older game files: the raw little-endian blocks of versions 9 to 34 and the big-endian
// form of version 39. Only read, never written.
#pragma once

#include <cstddef>
#include <cstdint>

struct SAVE_GAME;

// The size of a version's raw block, 0 for versions that have none.
uint32_t gameDataBlockSize(uint32_t version);

// Fills the front of the record that a version's block holds, from the bytes after the header; the fields after
// the block keep what they held. False, with nothing stored, when the bytes are fewer than the block.
bool deserializeSaveGameData_block(uint32_t version, const uint8_t *data, size_t size, SAVE_GAME &record);

// Reads the version-39 form field by field from the bytes after the header. False at the first short read; what
// was stored before it (the record, recycled experience, the challenge flag, the selected player, the scavenger
// setting) stays. Without applyToGame only the record changes and no computer player is looked up: the load checks
// a save this way while the game it would replace is still running and goes on when the save is refused (a read
// that stored into the running game would leave it with another selected player, scavenger setting, challenge
// and recycled experience).
bool deserializeSaveGameData_bin(const uint8_t *data, size_t size, SAVE_GAME &record, bool applyToGame = true);

// Reads the binary game data of a version-9-to-34 or version-39 ".gam" file into the record, with the load's
// message when the file is missing or short. Without applyToGame nothing outside the record changes, so a load
// can see that the data decodes before it releases the running game.
bool readGameBinaryData(const char *fileName, uint32_t version, SAVE_GAME &record, bool applyToGame);
