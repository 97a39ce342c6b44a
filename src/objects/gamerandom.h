// The synchronised game random generator (MT19937), seeded identically on every peer.
#pragma once

#include <cstdint>

class MersenneTwister
{
public:
	explicit MersenneTwister(uint32_t seed);
	uint32_t u32();

private:
	void twist();

	uint32_t index;
	uint32_t state[624];
};

void gameSRand(uint32_t seed);
uint32_t gameRandGetSeed();
// A draw of synchronised game logic: logged to the tick's synchronisation log; 0 for a limit of 0.
uint32_t gameRand(uint32_t limit);
uint32_t gameRandNextUnlogged();
