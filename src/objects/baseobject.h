// The two base classes every world object shares, the weapon slot record and smooth drawing between ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/objref.h"
#include "stats/statsdef.h"

struct iIMDBaseShape;
struct WEAPON_STATS;

constexpr int MAX_PLAYERS = 11;
constexpr int MAX_WEAPONS = 3;
constexpr int OBJECT_FLAG_COUNT = 4;
constexpr uint8_t PLAYER_FEATURE = 12;
constexpr uint32_t OFF_CURRENT_LISTS = 1;

enum OBJECT_TYPE : int32_t
{
	OBJ_DROID,
	OBJ_STRUCTURE,
	OBJ_FEATURE,
	OBJ_PROJECTILE,
	OBJ_NUM_TYPES
};

enum OBJECT_FLAG
{
	OBJECT_FLAG_JAMMED_TILES,
	OBJECT_FLAG_TARGETED,
	OBJECT_FLAG_STATS_CHANGED,
	OBJECT_FLAG_UNSELECTABLE,
};

struct Vector3i
{
	int32_t x = 0, y = 0, z = 0;
	bool operator==(const Vector3i &) const = default;
};

struct Vector2i
{
	int32_t x = 0, y = 0;
	bool operator==(const Vector2i &) const = default;
};

// Angles are 16-bit: 65536 is a full turn, so arithmetic wraps.
struct Rotation
{
	uint16_t direction = 0, pitch = 0, roll = 0;
	bool operator==(const Rotation &) const = default;
};

struct Spacetime
{
	uint32_t time = 0;
	Vector3i pos;
	Rotation rot;
};

struct WEAPON
{
	uint32_t nStat = 0;
	uint32_t ammo = 0;
	uint32_t lastFired = 0;
	uint32_t shotsFired = 0;
	Rotation rotation;
	Rotation prevRotation;
	uint32_t usedAmmo = 0;
	uint32_t origin = 0;
};

struct WatchedTile
{
	uint8_t x = 0, y = 0, type = 0; // type 0 vision, 1 radar
};

// When and for which player the visibility code last wrote an object's watched tiles. A copy of an object starts
// with none known, so that the records it copied are never taken for counted ones.
struct WatchedTilesStamp
{
	uint64_t epoch = 0; // 0: not written by the visibility code
	uint64_t sweep = 0; // the kept sweep the records are a copy of, in its order; 0: none
	uint8_t player = 0;
	WatchedTilesStamp() = default;
	WatchedTilesStamp(const WatchedTilesStamp &) {}
	WatchedTilesStamp &operator=(const WatchedTilesStamp &)
	{
		epoch = 0;
		sweep = 0;
		return *this;
	}
};

struct SCREEN_DISP_DATA
{
	iIMDBaseShape *imd = nullptr;
	uint32_t frameNumber = 0;
	int32_t screenX = 0, screenY = 0, screenR = 0;
};

struct StructureBounds
{
	Vector2i map;  // top-left tile
	Vector2i size; // in tiles
	bool operator==(const StructureBounds &) const = default;
};

struct SIMPLE_OBJECT
{
	SIMPLE_OBJECT(OBJECT_TYPE type, uint32_t id, unsigned player);
	virtual ~SIMPLE_OBJECT();

	OBJECT_TYPE type;
	uint32_t id;
	Vector3i pos;
	Rotation rot;
	uint8_t player;
	uint32_t born;
	uint32_t died;
	uint32_t time;
};

// Destroyed: a death time of 1 only marks an object taken off its list (a unit aboard a transporter, say).
inline bool isDead(const SIMPLE_OBJECT *psObj)
{
	return psObj->died > OFF_CURRENT_LISTS;
}

struct BASE_OBJECT : SIMPLE_OBJECT
{
	BASE_OBJECT(OBJECT_TYPE type, uint32_t id, unsigned player);
	~BASE_OBJECT() override;

	SCREEN_DISP_DATA sDisplay;
	uint8_t group = 0;
	uint8_t repairGroup = 255;
	bool selected = false;
	uint8_t visible[MAX_PLAYERS] = {};
	uint8_t seenInTick[MAX_PLAYERS];
	uint32_t gridIndex = UINT32_MAX; // the object grid's insertion number for it this tick
	uint64_t weighedInSearch = 0; // the last target search that weighed it (a search's own number, from 1)
	uint32_t lastEmission = 0;
	WEAPON_SUBCLASS lastHitSubClass = WSC_NUM_WEAPON_SUBCLASSES;
	uint32_t timeLastHit = UINT32_MAX;
	uint32_t body = 0;
	uint32_t periodicalDamageStart = 0;
	uint32_t periodicalDamage = 0;
	std::vector<WatchedTile> watchedTiles;
	WatchedTilesStamp watchedStamp;
	uint32_t timeAnimationStarted = 0;
	uint8_t animationEvent = 0;
	uint32_t numWeaps;
	WEAPON asWeaps[MAX_WEAPONS] = {};
	uint8_t flags = 0; // bit set of OBJECT_FLAG
	bool hasExtraFunction = false;
	ObjRefList refHolders; // the checked pointers that point at this object

	bool testFlag(int flag) const { return (flags >> flag) & 1; }
	// Whether the object's registrations on its watched tiles also count as jamming.
	bool isJammer() const { return testFlag(OBJECT_FLAG_JAMMED_TILES); }
	void setFlag(int flag, bool value)
	{
		flags = value ? uint8_t(flags | (1u << flag)) : uint8_t(flags & ~(1u << flag));
	}

	WEAPON_STATS *getWeaponStats(int weaponSlot) const;
	uint8_t visibleForLocalDisplay() const;
};

Spacetime interpolateSpacetime(Spacetime st1, Spacetime st2, uint32_t time);
Rotation lerpSpacetime(Rotation r1, Rotation r2, uint32_t t1, uint32_t t2, uint32_t t);
Spacetime objSpacetimeAtTime(const SIMPLE_OBJECT *obj, uint32_t time);
inline Spacetime getSpacetime(const SIMPLE_OBJECT *obj)
{
	return {obj->time, obj->pos, obj->rot};
}

void checkObject(const SIMPLE_OBJECT *obj, const char *location, const char *function, int recurse);
#define CHECK_OBJECT(object) checkObject((object), __FILE__ ":" VX_STRINGIFY(__LINE__), __func__, 0)
#define VX_STRINGIFY_(x) #x
#define VX_STRINGIFY(x) VX_STRINGIFY_(x)

void _syncDebugObject(const char *function, const SIMPLE_OBJECT *obj, char ch);
#define syncDebugObject(obj, ch) _syncDebugObject(__func__, obj, ch)

void resetObjectAnimationState(BASE_OBJECT *obj);

struct BASE_STATS;
Vector2i statsFootprint(const BASE_STATS *stats, uint16_t direction);
StructureBounds objectBounds(const BASE_OBJECT *obj);
StructureBounds objectStatsBounds(const BASE_STATS *stats, int32_t x, int32_t y, uint16_t direction);
