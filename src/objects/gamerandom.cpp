// MT19937 as in the reference algorithm; the game generator starts seeded with 42.
#include "objects/gamerandom.h"

#include "objects/objexternal.h"

#include <algorithm>
#include <iterator>

// Expands one seed into 624 words and hands them out in tempered form, renewing the whole block
// when it runs out. Starting index at 624 makes the first draw renew the block. The game functions
// share one static generator, so a draw through either of them, logged or not, shifts the later
// results of both.
MersenneTwister::MersenneTwister(uint32_t seed) : index(624)
{
	state[0] = seed;
	for (uint32_t i = 1; i < 624; ++i)
	{
		state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
	}
}

void MersenneTwister::twist()
{
	for (uint32_t i = 0; i < 624; ++i)
	{
		// Renewal is in place, so later steps read words already renewed: at i = 227, (227 + 397)
		// % 624 is word 0.
		uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % 624] & 0x7FFFFFFFu);
		state[i] = state[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
	}
	index = 0;
}

uint32_t MersenneTwister::u32()
{
	if (index == 624)
	{
		twist();
	}
	uint32_t y = state[index++];
	y ^= y >> 11;
	y ^= (y << 7) & 0x9D2C5680u;
	y ^= (y << 15) & 0xEFC60000u;
	y ^= y >> 18;
	return y;
}

std::vector<uint32_t> MersenneTwister::words() const
{
	std::vector<uint32_t> result{index};
	result.insert(result.end(), std::begin(state), std::end(state));
	return result;
}

bool MersenneTwister::setWords(const std::vector<uint32_t> &words)
{
	if (words.size() != 625 || words[0] > 624)
	{
		return false;
	}
	index = words[0];
	std::copy(words.begin() + 1, words.end(), std::begin(state));
	return true;
}

static MersenneTwister gameRandom(42);
// Keeps the last seed passed to gameSRand; restoring a state leaves it unchanged.
static uint32_t gameRandomSeed = 0;

void gameSRand(uint32_t seed)
{
	gameRandomSeed = seed;
	gameRandom = MersenneTwister(seed);
}

uint32_t gameRandGetSeed()
{
	return gameRandomSeed;
}

uint32_t gameRand(uint32_t limit)
{
	syncLogLine("gameRand", "Used a random number.");
	// A zero limit is logged but consumes no draw, and it must return before the modulo.
	if (limit == 0)
	{
		return 0;
	}
	return gameRandom.u32() % limit;
}

uint32_t gameRandNextUnlogged()
{
	return gameRandom.u32();
}

std::vector<uint32_t> gameRandGetState()
{
	return gameRandom.words();
}

bool gameRandSetState(const std::vector<uint32_t> &words)
{
	return gameRandom.setWords(words);
}
