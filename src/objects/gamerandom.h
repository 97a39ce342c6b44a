// The synchronised game random generator (MT19937), seeded identically on every peer.
#pragma once

#include <cstdint>
#include <vector>

class MersenneTwister
{
public:
	explicit MersenneTwister(uint32_t seed);
	uint32_t u32();
	// Its position followed by its 624 words.
	std::vector<uint32_t> words() const;
	// False, changing nothing, unless the words are 625 with a position of at most 624.
	bool setWords(const std::vector<uint32_t> &words);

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
// The generator's whole state, so that a loaded game draws what the saved one would have drawn.
std::vector<uint32_t> gameRandGetState();
bool gameRandSetState(const std::vector<uint32_t> &words);
