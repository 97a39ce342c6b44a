// Base classes of world objects: construction defaults, interpolation and dispatch by kind.
#include "objects/baseobject.h"

#include "droid/projectile.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "stats/stats.h"
#include "structure/structuredef.h"
#include "stats/statsqueries.h"

// Implements the state and queries that world objects share. The constructors stamp the birth time
// from gameTime and leave the death time at 0, which isDead reads as alive. Most of the free
// functions choose by the object's type field and then static_cast to the concrete struct, so type
// has to match the real class, and a new kind needs a case in each of those switches. For drawing
// between ticks, objSpacetimeAtTime hands an object's previous and current states to
// interpolateSpacetime, which lerpSpacetime also uses for rotations alone.
SIMPLE_OBJECT::SIMPLE_OBJECT(OBJECT_TYPE type, uint32_t id, unsigned player)
	: type(type), id(id), player(uint8_t(player)), born(gameTime), died(0), time(0)
{
}

SIMPLE_OBJECT::~SIMPLE_OBJECT()
{
	// Marks the record so that a pointer still reaching it reads an invalid kind and owner. The stores are
	// volatile: the compiler may otherwise drop writes to an object whose lifetime is ending.
	volatile OBJECT_TYPE *markType = &type;
	volatile uint8_t *markPlayer = &player;
	*markType = OBJECT_TYPE(uint32_t(type) + 1000000000u);
	*markPlayer = uint8_t(player + 100);
}

BASE_OBJECT::BASE_OBJECT(OBJECT_TYPE type, uint32_t id, unsigned player) : SIMPLE_OBJECT(type, id, player)
{
}

BASE_OBJECT::~BASE_OBJECT()
{
	// Comes first, while the watched tile records still exist and before the base destructor
	// overwrites type and player.
	visRemoveVisibility(this);
	std::vector<WatchedTile>().swap(watchedTiles);
}

WEAPON_STATS *BASE_OBJECT::getWeaponStats(int weaponSlot) const
{
	// A corrupt slot or stats index (a broken save or message) answers null, which the callers' guards turn into
	// their own error, instead of a read past the tables.
	if (weaponSlot < 0 || weaponSlot >= MAX_WEAPONS || asWeaps[weaponSlot].nStat >= asWeaponStats.size())
	{
		return nullptr;
	}
	return &asWeaponStats[asWeaps[weaponSlot].nStat];
}

uint8_t BASE_OBJECT::visibleForLocalDisplay() const
{
	if (godMode)
	{
		return UINT8_MAX;
	}
	// selectedPlayer may lie outside the player slots; it then sees nothing, instead of indexing
	// past the array.
	return selectedPlayer < MAX_PLAYERS ? visible[selectedPlayer] : 0;
}

Spacetime interpolateSpacetime(Spacetime st1, Spacetime st2, uint32_t time)
{
	// The signed difference stays right when the unsigned clock wraps between the two states.
	int32_t span = int32_t(st2.time - st1.time);
	// Has to precede the lambdas' use, since they divide by span; equal times give the later
	// state.
	ASSERT_OR_RETURN(st2, st1.time != st2.time, "Spacetime overlap!");
	// Not clamped: a time outside the two states extrapolates along the same line.
	int32_t dt = int32_t(time - st1.time);
	auto lerp = [&](int32_t a, int32_t b) { return a + (b - a) * dt / span; };
	// The 16-bit cast picks the shorter way round. From 65000 to 500 the difference wraps to 1036,
	// so halfway gives 65000 + 518 = 65518 and not a long turn back through 32750.
	auto lerpAngle = [&](uint16_t a, uint16_t b) { return uint16_t(a + int16_t(uint16_t(b - a)) * dt / span); };
	Spacetime result;
	result.time = time;
	result.pos = {lerp(st1.pos.x, st2.pos.x), lerp(st1.pos.y, st2.pos.y), lerp(st1.pos.z, st2.pos.z)};
	result.rot = {lerpAngle(st1.rot.direction, st2.rot.direction), lerpAngle(st1.rot.pitch, st2.rot.pitch),
	              lerpAngle(st1.rot.roll, st2.rot.roll)};
	return result;
}

Rotation lerpSpacetime(Rotation r1, Rotation r2, uint32_t t1, uint32_t t2, uint32_t t)
{
	// Equal times are a normal case here, so they are answered before interpolateSpacetime would
	// assert on them.
	if (t1 == t2)
	{
		return r2;
	}
	return interpolateSpacetime({t1, {}, r1}, {t2, {}, r2}, t).rot;
}

Spacetime objSpacetimeAtTime(const SIMPLE_OBJECT *obj, uint32_t time)
{
	Spacetime current = getSpacetime(obj);
	switch (obj->type)
	{
	case OBJ_DROID: return interpolateSpacetime(static_cast<const DROID *>(obj)->prevSpacetime, current, time);
	case OBJ_PROJECTILE:
		return interpolateSpacetime(static_cast<const PROJECTILE *>(obj)->previousSpacetime, current, time);
	// Other kinds keep no previous state here, so they stand still, and the result carries the
	// object's own time, not the one asked for.
	default: return current;
	}
}

void checkObject(const SIMPLE_OBJECT *obj, const char *location, const char *function, int recurse)
{
	// Bounds the nesting of checks: CHECK_OBJECT starts at 0, so the kind's checker receives -1,
	// and an object it checks with that depth returns here.
	if (recurse < 0)
	{
		return;
	}
	ASSERT_HELPER(obj != nullptr, location, function, "NULL pointer");
	if (obj == nullptr)
	{
		return;
	}
	switch (obj->type)
	{
	case OBJ_DROID: CHECK_DROID_AT(static_cast<const DROID *>(obj), location, function, recurse - 1); break;
	case OBJ_STRUCTURE: checkStructure(static_cast<const STRUCTURE *>(obj), location, function, recurse - 1); break;
	case OBJ_PROJECTILE: checkProjectile(static_cast<const PROJECTILE *>(obj), location, function, recurse - 1); break;
	case OBJ_FEATURE: break;
	default:
		ASSERT_HELPER(false, location, function, "CHECK_OBJECT: Invalid object type (type num %u)", (unsigned)obj->type);
		break;
	}
}

void _syncDebugObject(const char *function, const SIMPLE_OBJECT *obj, char ch)
{
	switch (obj->type)
	{
	case OBJ_DROID: _syncDebugDroid(function, static_cast<const DROID *>(obj), ch); break;
	case OBJ_STRUCTURE: _syncDebugStructure(function, static_cast<const STRUCTURE *>(obj), ch); break;
	case OBJ_FEATURE: _syncDebugFeature(function, static_cast<const FEATURE *>(obj), ch); break;
	case OBJ_PROJECTILE: _syncDebugProjectile(function, static_cast<const PROJECTILE *>(obj), ch); break;
	default:
		// An unknown kind still leaves a line in the sync log before the assertion. obj itself
		// must not be null, as the switch reads it straight away.
		syncLogLine(function, "%c unidentified_object%d = p%d;objectType%d", ch, (int)obj->id, (int)obj->player,
		            (int)obj->type);
		ASSERT(false, "syncDebug: Invalid object type (type num %u)", (unsigned)obj->type);
		break;
	}
}

void resetObjectAnimationState(BASE_OBJECT *obj)
{
	if (obj == nullptr)
	{
		return;
	}
	if (obj->type == OBJ_DROID || obj->type == OBJ_STRUCTURE || obj->type == OBJ_FEATURE)
	{
		obj->timeAnimationStarted = 0;
		obj->animationEvent = 0;
	}
	else
	{
		debug(LOG_WARNING, "Tried resetting animation state on unknown object type");
	}
}

Vector2i statsFootprint(const BASE_STATS *stats, uint16_t direction)
{
	if (isStructureStat(stats))
	{
		auto s = static_cast<const STRUCTURE_STATS *>(stats);
		// Adding 8192, an eighth of a turn, rounds to the nearest quarter, and an odd quarter
		// swaps the sides. 16000 gives 24192 >> 14 = 1, swapped; 60000 wraps to 2656 and gives 0,
		// unswapped.
		bool quarterTurn = ((uint16_t(direction + 8192) >> 14) & 1) != 0;
		return quarterTurn ? Vector2i{s->baseBreadth, s->baseWidth} : Vector2i{s->baseWidth, s->baseBreadth};
	}
	if (isFeatureStat(stats))
	{
		auto f = static_cast<const FEATURE_STATS *>(stats);
		// Features ignore direction: their sides are never swapped.
		return {f->width, f->breadth};
	}
	return {1, 1};
}

StructureBounds objectBounds(const BASE_OBJECT *obj)
{
	if (obj != nullptr)
	{
		switch (obj->type)
		{
		case OBJ_STRUCTURE: return structureBounds(static_cast<const STRUCTURE *>(obj));
		case OBJ_FEATURE: return featureBounds(static_cast<const FEATURE *>(obj));
		default: break;
		}
	}
	// An empty area: the far edge, 32767 - 65535 = -32768, lies below the near one, so no tile
	// falls inside it.
	return {{32767, 32767}, {-65535, -65535}};
}

StructureBounds objectStatsBounds(const BASE_STATS *stats, int32_t x, int32_t y, uint16_t direction)
{
	if (isStructureStat(stats))
	{
		return structureStatsBounds(static_cast<const STRUCTURE_STATS *>(stats), x, y, direction);
	}
	if (isFeatureStat(stats))
	{
		return featureStatsBounds(static_cast<const FEATURE_STATS *>(stats), x, y);
	}
	// A tile is 128 world units, so x = 300 lies in tile 2. Anything that is neither structure nor
	// feature takes that single tile.
	return {{x >> 7, y >> 7}, {1, 1}};
}
