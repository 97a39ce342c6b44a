// The multiplayer data hash: running CRC-32 registers over the rule data and scripts a game loads,
// which peers compare to find differing data or mods.
#pragma once

#include <cstddef>
#include <cstdint>

#define DATA_MAXDATA 28

enum DataHashSlot
{
	DATA_SWEAPON = 0,
	DATA_SBODY = 1,
	DATA_SCONSTR = 2,
	DATA_SECM = 3,
	DATA_SPROP = 4,
	DATA_SSENSOR = 5,
	DATA_SREPAIR = 6,
	DATA_SBRAIN = 7,
	DATA_SPROPTY = 8,
	DATA_STERRT = 9,
	DATA_SWEAPMOD = 10,
	DATA_SSTRUCT = 12,
	DATA_SSTRMOD = 15,
	DATA_SFEAT = 16,
	DATA_RESCH = 18,
	DATA_SCRIPT = 26,
};

extern uint32_t DataHash[DATA_MAXDATA];

void resetDataHash();
// Feeds every non-empty line of the text, each followed by one line feed, into a slot (multiplayer games only).
void calcDataHash(const void *buffer, size_t size, unsigned slot);
