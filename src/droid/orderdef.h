// Order, action and movement records that units carry.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/baseobject.h"

struct BASE_STATS;
struct STRUCTURE;

// Numbers are stored in saved games and sent in messages; 36 to 39 are not used.
enum DroidOrderType : int32_t
{
	DORDER_NONE = 0,
	DORDER_STOP = 1,
	DORDER_MOVE = 2,
	DORDER_ATTACK = 3,
	DORDER_BUILD = 4,
	DORDER_HELPBUILD = 5,
	DORDER_LINEBUILD = 6,
	DORDER_DEMOLISH = 7,
	DORDER_REPAIR = 8,
	DORDER_OBSERVE = 9,
	DORDER_FIRESUPPORT = 10,
	DORDER_UNUSED_4 = 11,
	DORDER_UNUSED_2 = 12,
	DORDER_RTB = 13,
	DORDER_RTR = 14,
	DORDER_UNUSED_5 = 15,
	DORDER_EMBARK = 16,
	DORDER_DISEMBARK = 17,
	DORDER_ATTACKTARGET = 18,
	DORDER_COMMANDERSUPPORT = 19,
	DORDER_BUILDMODULE = 20,
	DORDER_RECYCLE = 21,
	DORDER_TRANSPORTOUT = 22,
	DORDER_TRANSPORTIN = 23,
	DORDER_TRANSPORTRETURN = 24,
	DORDER_GUARD = 25,
	DORDER_DROIDREPAIR = 26,
	DORDER_RESTORE = 27,
	DORDER_SCOUT = 28,
	DORDER_UNUSED_3 = 29,
	DORDER_UNUSED = 30,
	DORDER_PATROL = 31,
	DORDER_REARM = 32,
	DORDER_RECOVER = 33,
	DORDER_UNUSED_6 = 34,
	DORDER_RTR_SPECIFIED = 35,
	DORDER_CIRCLE = 40,
	DORDER_HOLD = 41,
};
constexpr int32_t DORDER_COUNT = 42;

enum DROID_ACTION : int32_t
{
	DACTION_NONE = 0,
	DACTION_MOVE = 1,
	DACTION_BUILD = 2,
	DACTION_BUILD_FOUNDATION = 3,
	DACTION_DEMOLISH = 4,
	DACTION_REPAIR = 5,
	DACTION_ATTACK = 6,
	DACTION_OBSERVE = 7,
	DACTION_FIRESUPPORT = 8,
	DACTION_SULK = 9,
	DACTION_DESTRUCT = 10,
	DACTION_TRANSPORTOUT = 11,
	DACTION_TRANSPORTWAITTOFLYIN = 12,
	DACTION_TRANSPORTIN = 13,
	DACTION_DROIDREPAIR = 14,
	DACTION_RESTORE = 15,
	DACTION_UNUSED = 16,
	DACTION_MOVEFIRE = 17,
	DACTION_MOVETOBUILD = 18,
	DACTION_MOVETODEMOLISH = 19,
	DACTION_MOVETOREPAIR = 20,
	DACTION_BUILDWANDER = 21,
	DACTION_FOUNDATION_WANDER = 22,
	DACTION_MOVETOATTACK = 23,
	DACTION_ROTATETOATTACK = 24,
	DACTION_MOVETOOBSERVE = 25,
	DACTION_WAITFORREPAIR = 26,
	DACTION_MOVETOREPAIRPOINT = 27,
	DACTION_WAITDURINGREPAIR = 28,
	DACTION_MOVETODROIDREPAIR = 29,
	DACTION_MOVETORESTORE = 30,
	DACTION_UNUSED2 = 31,
	DACTION_MOVETOREARM = 32,
	DACTION_WAITFORREARM = 33,
	DACTION_MOVETOREARMPOINT = 34,
	DACTION_WAITDURINGREARM = 35,
	DACTION_VTOLATTACK = 36,
	DACTION_CLEARREARMPAD = 37,
	DACTION_RETURNTOPOS = 38,
	DACTION_FIRESUPPORT_RETREAT = 39,
	DACTION_UNKNOWN = 40,
	DACTION_CIRCLE = 41,
};
constexpr int32_t DACTION_COUNT = 42;

enum SECONDARY_ORDER : int32_t
{
	SECORDER_ATTACK_RANGE = 1,
	SECORDER_REPAIR_LEVEL = 2,
	SECORDER_ATTACK_LEVEL = 3,
	SECORDER_ASSIGN_PRODUCTION = 4,
	SECORDER_ASSIGN_CYBORG_PRODUCTION = 5,
	SECORDER_CLEAR_PRODUCTION = 6,
	SECORDER_RECYCLE = 7,
	SECORDER_PATROL = 8,
	SECORDER_HALT = 9,
	SECORDER_RETURN_TO_LOC = 10,
	SECORDER_FIRE_DESIGNATOR = 11,
	SECORDER_ASSIGN_VTOL_PRODUCTION = 12,
	SECORDER_CIRCLE = 13,
	SECORDER_ACCEPT_RETREAT = 14,
};

// Bits of the secondary-order word.
enum SECONDARY_STATE_BITS : uint32_t
{
	SECSTATE_RANGE_SHORT = 0x1,
	SECSTATE_RANGE_LONG = 0x2,
	SECSTATE_RANGE_OPTIMUM = 0x3,
	SECSTATE_REPAIR_NEVER = 0x0,
	SECSTATE_REPAIR_MEDIUM = 0x4,
	SECSTATE_REPAIR_HEAVY = 0x8,
	SECSTATE_ALEV_ALWAYS = 0x10,
	SECSTATE_ALEV_ATTACKED = 0x20,
	SECSTATE_ALEV_NEVER = 0x30,
	SECSTATE_HALT_HOLD = 0x40,
	SECSTATE_HALT_GUARD = 0x80,
	SECSTATE_HALT_PURSUE = 0xC0,
	SECSTATE_RECYCLE = 0x100,
	SECSTATE_ACCEPT_RETREAT = 0x400,
	SECSTATE_RTL_REPAIR = 0x80000,
	SECSTATE_RTL_BASE = 0x100000,
	SECSTATE_RTL_TRANSPORT = 0x200000,
	SECSTATE_PATROL = 0x400000,
	SECSTATE_FIRE_DESIGNATOR = 0x800000,
	SECSTATE_CIRCLE = 0x400100,
};

using SECONDARY_STATE = uint32_t;

// What a return-for-repair order goes to.
enum RtrType : int32_t
{
	RTR_TYPE_NONE = 0,
	RTR_TYPE_FACILITY = 1,
	RTR_TYPE_DROID = 2,
	RTR_TYPE_HQ = 3,
};

struct DroidOrderInfo
{
	DroidOrderType type = DORDER_NONE;
	Vector2i pos;
	Vector2i pos2;
	uint16_t direction = 0;
	uint32_t index = 0;
	RtrType rtrType = RTR_TYPE_NONE;
	ObjRef<BASE_OBJECT> psObj;
	const BASE_STATS *psStats = nullptr;
};

enum MOVE_STATUS : int32_t
{
	MOVEINACTIVE = 0,
	MOVENAVIGATE = 1,
	MOVETURN = 2,
	MOVEPAUSE = 3,
	MOVEPOINTTOPOINT = 4,
	MOVETURNTOTARGET = 5,
	MOVEHOVER = 6,
	MOVEWAITROUTE = 7,
	MOVESHUFFLE = 8,
};

struct MOVE_CONTROL
{
	MOVE_STATUS Status = MOVEINACTIVE;
	int32_t pathIndex = 0;
	std::vector<Vector2i> asPath;
	Vector2i moveDestination;
	Vector2i moveSource;
	Vector2i moveTarget;
	int32_t moveSpeed = 0;
	uint16_t moveDirection = 0;
	uint16_t bumpDir = 0;
	uint32_t bumpTime = 0;
	uint16_t lastBump = 0;
	uint16_t pauseTime = 0;
	Vector3i bumpPosition;
	uint32_t ticksNearTarget = 0;
	uint32_t shuffleStart = 0;
	int32_t vertSpeed = 0;
};

// A chosen repair point: what kind it is and the object (null for RTR_TYPE_NONE).
struct RtrChoice
{
	RtrType type = RTR_TYPE_NONE;
	BASE_OBJECT *psObj = nullptr;
};

struct DROID;
// Changes a secondary order state; mode 0 queues the change for every peer, non-zero applies it now.
// False only when a transporter was asked for and none was found.
bool secondarySetState(DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state, int mode);

// "DORDER_…" names; out of range gives "DORDER_#INVALID#" with a log line.
const char *getDroidOrderName(DroidOrderType order);
// Short keys drawn next to units in the debug view; "Err" for unused or out-of-range values.
const char *getDroidOrderKey(DroidOrderType order);
// "DACTION_…" names; null with a log line for values past the table.
const char *getDroidActionName(DROID_ACTION action);
// Orders that may carry a target object or a location.
bool validOrderForObj(DroidOrderType order);
bool validOrderForLoc(DroidOrderType order);
// The unit's current order is this kind (RTR also matches RTR_SPECIFIED).
bool orderStateMatches(const DROID *psDroid, DroidOrderType kind);
// The target of the unit's current order when it is carrying out an order of that kind, else null.
BASE_OBJECT *orderStateTarget(const DROID *psDroid, DroidOrderType kind);
// True with the stats while a build order's unit is still on its way to the site.
bool orderPendingBuildStats(const DROID *psDroid, DroidOrderType kind, const BASE_STATS **ppsStats);
