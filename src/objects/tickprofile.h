// Where a simulation tick spends its time, by system: off unless a benchmark turns it on, when every scope below
// adds the time it ran (less that of the scopes it holds) to its system.
#pragma once

#include <cstdint>

enum class TickSystem : uint8_t
{
	Other, // orders, actions and whatever no scope below claims
	Movement,
	Searches, // the object grid: building it and every radius search
	Visibility,
	Targeting,
	Projectiles,
	Count
};

namespace tickprofile
{
extern bool enabled;
void enter(TickSystem system);
void leave();
// Nanoseconds spent in the system since the last reset.
uint64_t nanoseconds(TickSystem system);
const char *name(TickSystem system);
void reset();

class Scope
{
public:
	explicit Scope(TickSystem system) : on(enabled)
	{
		if (on)
		{
			enter(system);
		}
	}
	~Scope()
	{
		if (on)
		{
			leave();
		}
	}
	Scope(const Scope &) = delete;
	Scope &operator=(const Scope &) = delete;

private:
	const bool on;
};
} // namespace tickprofile
