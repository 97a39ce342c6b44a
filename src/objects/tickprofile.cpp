/*
 * Splits elapsed time among nested systems: each enter or leave charges the time since the last
 * change to the innermost system, so a parent's total excludes its children. Call reset first, as
 * it sets the starting time.
 */
#include "objects/tickprofile.h"

#include <algorithm>
#include <chrono>

namespace tickprofile
{
bool enabled = false;

namespace
{
constexpr int MAX_DEPTH = 32;
uint64_t spent[size_t(TickSystem::Count)] = {};
TickSystem stack[MAX_DEPTH];
int depth = 0;
uint64_t since = 0;

uint64_t now()
{
	return uint64_t(
	    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
	        .count());
}

// Charges the time since the last change to the system running now.
void charge(uint64_t t)
{
	spent[size_t(depth > 0 ? stack[std::min(depth, MAX_DEPTH) - 1] : TickSystem::Other)] += t - since;
	since = t;
}
} // namespace

void enter(TickSystem system)
{
	charge(now());
	if (depth < MAX_DEPTH)
	{
		stack[depth] = system;
	}
	// Depth keeps counting past MAX_DEPTH so that leaves still pair up; deeper levels are charged
	// to the last stored system.
	++depth;
}

void leave()
{
	charge(now());
	if (depth > 0)
	{
		--depth;
	}
}

uint64_t nanoseconds(TickSystem system)
{
	return spent[size_t(system)];
}

const char *name(TickSystem system)
{
	static const char *const names[] = {"other", "movement", "searches", "visibility", "targeting", "projectiles"};
	return names[size_t(system)];
}

void reset()
{
	for (uint64_t &s : spent)
	{
		s = 0;
	}
	depth = 0;
	since = now();
}
} // namespace tickprofile
