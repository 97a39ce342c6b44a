// The unit record: construction defaults, destruction, queries and consistency checks.
#include "objects/droid.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>

#include "lib/netplay/syncdebug.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "map/pathfinding.h"
#include "map/visibility.h"
#include "objects/missionlists.h"
#include "objects/group.h"
#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "objects/synclinewriter.h"
#include "stats/stats.h"

// Covers a unit record's own lifetime and the questions other code asks of it. The constructor
// sets neutral defaults that reallyBuildDroid later fills in, and the destructor unhooks the unit
// from its group and formation, taking a transporter's cargo with it. The underRepair counter ties
// droidRepairStarted, droidRepairStopped and droidUnderRepair together, so starts and stops must
// balance. checkDroid holds the field rules that CHECK_DROID tests in builds without NDEBUG. The
// last part packs a unit into a fixed record of 32-bit values and formats that as sync log text.
DROID::DROID(uint32_t id, unsigned player) : BASE_OBJECT(OBJ_DROID, id, player)
{
	// UINT8_MAX means that the unit is in no control group; droidDamage and removeDroidBase test
	// for it.
	group = UINT8_MAX;
	for (unsigned vPlayer = 0; vPlayer < MAX_PLAYERS; ++vPlayer)
	{
		visible[vPlayer] = hasSharedVision(vPlayer, player) ? UINT8_MAX : 0;
	}
	std::fill(std::begin(seenInTick), std::end(seenInTick), 0);
	sDisplay.screenX = 9999;
	sDisplay.screenY = 9999;
	sDisplay.screenR = 0;
	numWeaps = 0;
}

DROID::~DROID()
{
	if (isTransporter() && psGroup != nullptr)
	{
		// The cargo stands before the transporter in the group list.
		std::vector<DROID *> cargo;
		// The cargo is copied out first because a destroyed unit removes itself from psList in
		// this same destructor, which would disturb a loop still walking that list.
		for (DROID *psMember : psGroup->psList)
		{
			if (psMember == this)
			{
				break;
			}
			cargo.push_back(psMember);
		}
		for (DROID *psCargo : cargo)
		{
			DroidContainer::Location loc;
			if (!droidStorage().findSlot(psCargo, loc))
			{
				ASSERT(false, "Droid not found in the global container! (it != droidContainer.end())");
				continue;
			}
			droidStorage().eraseRetire(loc);
		}
	}
	fpathForgetDroid(id);
	formationLeaveAny(this);
	// removeDroidBase clears psGroup once the unit has left its group, so this step serves units
	// destroyed without passing through it.
	if (psGroup != nullptr)
	{
		psGroup->remove(this);
	}
}

bool isRepairKind(DROID_TYPE type)
{
	return type == DROID_REPAIR || type == DROID_CYB_REPAIR;
}

PROPULSION_TYPE droidPropulsionType(const DROID *psDroid)
{
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	return psProp ? psProp->propulsionType : PROPULSION_TYPE_WHEELED;
}

bool DROID::isConstructionDroid() const
{
	return droidType == DROID_CONSTRUCT || droidType == DROID_CYB_CONSTRUCT;
}

// Covers the whole rearming cycle, from flying back to sitting on the pad, but just for
// DROID_WEAPON units with lift propulsion; a transporter doing the same gives false.
bool DROID::isVtolRearming() const
{
	return propulsionType() == PROPULSION_TYPE_LIFT && droidType == DROID_WEAPON &&
	       (action == DACTION_MOVETOREARM || action == DACTION_WAITFORREARM || action == DACTION_MOVETOREARMPOINT ||
	        action == DACTION_WAITDURINGREARM);
}

bool DROID::isAttacking() const
{
	// The kind is tested before the action, so a DROID_COMMAND unit gives false even while its
	// action is DACTION_ATTACK.
	if (droidType != DROID_WEAPON && droidType != DROID_CYBORG && droidType != DROID_CYB_SUPER)
	{
		return false;
	}
	return action == DACTION_ATTACK || action == DACTION_MOVEFIRE || action == DACTION_MOVETOATTACK ||
	       action == DACTION_ROTATETOATTACK || action == DACTION_VTOLATTACK;
}

int DROID::droidResistance() const
{
	CHECK_DROID(this);
	const BODY_STATS *psStats = getBodyStats();
	// A negative upgrade counts as 0. Experience then raises the result in proportion to the base:
	// with resistance 16 the divisor is 65536 / 16 = 4096, so experience 131072 gives 32, and the
	// larger of 16 and 32 is returned. With resistance 0 the divisor is 65536.
	uint32_t resistance = uint32_t(std::max(psStats->upgrade[player].resistance, 0));
	// A resistance upgraded past 65536 (a script may set any value) would make the divisor 0; the result is capped at
	// 32767 then anyway.
	uint32_t fromExperience = experience / std::max(65536u / std::max(resistance, 1u), 1u);
	uint32_t result = std::max(resistance, fromExperience);
	return int(std::min<uint32_t>(result, INT16_MAX));
}

const char *droidGetName(const DROID *psDroid)
{
	ASSERT_OR_RETURN("", psDroid != nullptr, "%s should not be nullptr", "psDroid");
	return psDroid->name;
}

void droidSetName(DROID *psDroid, const char *name)
{
	// strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
	// A name of 300 bytes keeps its first 255.
	std::strncpy(psDroid->name, name, MAX_DROID_NAME - 1);
	psDroid->name[MAX_DROID_NAME - 1] = '\0';
}

bool droidOnMap(const DROID *psDroid)
{
	// These cases pass without a bounds test: units off the current lists, transporters, positions
	// marked INVALID_XY, offworld missions and a map of height 0. A true result therefore doesn't
	// prove that the position can index a tile.
	if (psDroid->died == OFF_CURRENT_LISTS || psDroid->isTransporter() || psDroid->pos.x == INVALID_XY ||
	    psDroid->pos.y == INVALID_XY || missionIsOffworld() || mapHeight == 0)
	{
		return true;
	}
	return psDroid->pos.x >= 0 && psDroid->pos.y >= 0 && psDroid->pos.x < mapWidth * TILE_UNITS &&
	       psDroid->pos.y < mapHeight * TILE_UNITS;
}

bool droidIsSelectable(const DROID *psDroid)
{
	// The flag wins over everything else; after it, transporters can be selected in multiplayer
	// but not in a campaign.
	if (psDroid->testFlag(OBJECT_FLAG_UNSELECTABLE))
	{
		return false;
	}
	return !(psDroid->isTransporter() && !bMultiPlayer);
}

bool objIsConstructionDroid(const BASE_OBJECT *psObject)
{
	// The type test must come before the cast, since reading droidType from another kind of object
	// would read foreign memory.
	return psObject != nullptr && psObject->type == OBJ_DROID &&
	       static_cast<const DROID *>(psObject)->isConstructionDroid();
}

int32_t droidMaxShieldPoints(const DROID *)
{
	return 0;
}

bool droidUnderRepair(const DROID *psDroid)
{
	CHECK_DROID(psDroid);
	// underRepair counts repairers, so a unit at full body gives false even while a repairer is
	// still attached.
	return psDroid->body < psDroid->originalBody && psDroid->underRepair != 0;
}

void droidRepairStarted(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Null droid");
	// The counter is 16 bits wide; one more start at 65535 would wrap it to 0 and make the unit
	// look unattended.
	ASSERT_OR_RETURN(, psDroid->underRepair < std::numeric_limits<decltype(psDroid->underRepair)>::max(),
	                 "underRepair hit max for droid: [%d] %s", (int)psDroid->id, objDescription(psDroid));
	psDroid->underRepair++;
}

void droidRepairStopped(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Null droid");
	// Without this test a surplus stop would wrap the count from 0 to 65535, and droidUnderRepair
	// would report a damaged unit as being repaired from then on.
	if (psDroid->underRepair == 0)
	{
		debug(LOG_WARNING, "underRepair count already 0 for droid: [%d] %s", (int)psDroid->id, objDescription(psDroid));
		return;
	}
	psDroid->underRepair--;
}

void checkDroid(const DROID *droid, const char *location, const char *function, int recurse)
{
	// A negative depth turns the check off; CHECK_DROID passes 4.
	if (recurse < 0)
	{
		return;
	}
	ASSERT_HELPER(droid != nullptr, location, function, "CHECK_DROID: NULL pointer");
	// The assertion above reports the null pointer, and this return keeps the checks below from
	// reading through it.
	if (droid == nullptr)
	{
		return;
	}
	ASSERT_HELPER(droid->type == OBJ_DROID, location, function, "CHECK_DROID: Not droid (type %d)", (int)droid->type);
	ASSERT_HELPER(droid->numWeaps <= MAX_WEAPONS, location, function, "CHECK_DROID: Bad number of droid weapons %d",
	              (int)droid->numWeaps);
	// The cast to unsigned lets one comparison catch both ends: a listSize of -1 becomes
	// 4294967295 and fails. Both values may equal the vector's size, which for listPendingBegin
	// means that nothing is pending.
	ASSERT_HELPER((unsigned)droid->listSize <= droid->asOrderList.size() &&
	                  (unsigned)droid->listPendingBegin <= droid->asOrderList.size(),
	              location, function, "CHECK_DROID: Bad number of droid orders %d %d %d", (int)droid->listSize,
	              (int)droid->listPendingBegin, (int)droid->asOrderList.size());
	ASSERT_HELPER(droid->player < MAX_PLAYERS, location, function, "CHECK_DROID: Bad droid owner %d",
	              (int)droid->player);
	ASSERT_HELPER(droidOnMap(droid), location, function, "CHECK_DROID: Droid off map");
	ASSERT_HELPER(droid->body <= droid->originalBody, location, function,
	              "CHECK_DROID: More body points (%u) than original body points (%u).", droid->body,
	              droid->originalBody);
	// Walks all MAX_WEAPONS slots rather than numWeaps, so even an unused slot must not hold a
	// firing time in the future.
	for (unsigned i = 0; i < MAX_WEAPONS; ++i)
	{
		ASSERT_HELPER(droid->asWeaps[i].lastFired <= gameTime, location, function,
		              "CHECK_DROID: Bad last fired time for turret %u", i);
	}
}

namespace
{
// The values of a unit's sync line, in the order the line shows them; all 32-bit, so the record has no padding.
struct DroidSyncRecord
{
	int32_t mark, id, player, pos[3], rot[3], order, orderPos[2], listSize, action;
	uint32_t secondaryOrder;
	int32_t body, status, speed, moveDir, pathIndex, pathSize, src[2], target[2], destination[2], bump[4], bumpPos[2],
	    shuffleStart;
	uint32_t experience;
};
// Guards the layout: a new field must also be added to the count here, to writeDroidSyncLine and
// to the argument list in _syncDebugDroid.
static_assert(sizeof(DroidSyncRecord) == 35 * sizeof(int32_t));

// Same text as "%c droid%d = p%d;pos(%d,%d,%d),rot(%d,%d,%d),order%d(%d,%d)^%d,action%d,secondaryOrder%X,body%d,
// sMove(status%d,speed%d,moveDir%d,path%d/%d,src(%d,%d),target(%d,%d),destination(%d,%d),
// bump(%d,%d,%d,%d,(%d,%d),%d)),exp%u", which peers' logs are compared against.
size_t writeDroidSyncLine(const void *payload, char *text)
{
	DroidSyncRecord r;
	// The payload arrives as untyped bytes, so it is copied into a real record instead of being
	// read through a cast pointer that might be misaligned.
	std::memcpy(&r, payload, sizeof(r));
	SyncLineWriter w;
	w.objectStart(r.mark, "droid", r.id, r.player, r.pos);
	w.text(",rot");
	w.triple(r.rot[0], r.rot[1], r.rot[2]);
	w.text(",order");
	w.num(r.order);
	w.pair(r.orderPos[0], r.orderPos[1]);
	w.ch('^');
	w.num(r.listSize);
	w.text(",action");
	w.num(r.action);
	w.text(",secondaryOrder");
	w.hex(r.secondaryOrder);
	w.text(",body");
	w.num(r.body);
	w.text(",sMove(status");
	w.num(r.status);
	w.text(",speed");
	w.num(r.speed);
	w.text(",moveDir");
	w.num(r.moveDir);
	w.text(",path");
	w.num(r.pathIndex);
	w.ch('/');
	w.num(r.pathSize);
	w.text(",src");
	w.pair(r.src[0], r.src[1]);
	w.text(",target");
	w.pair(r.target[0], r.target[1]);
	w.text(",destination");
	w.pair(r.destination[0], r.destination[1]);
	// The bracket is opened by hand because four plain numbers come before the position, for which
	// pair writes its own brackets.
	w.text(",bump(");
	w.num(r.bump[0]);
	w.ch(',');
	w.num(r.bump[1]);
	w.ch(',');
	w.num(r.bump[2]);
	w.ch(',');
	w.num(r.bump[3]);
	w.ch(',');
	w.pair(r.bumpPos[0], r.bumpPos[1]);
	w.ch(',');
	w.num(r.shuffleStart);
	// The first bracket closes bump, the second closes sMove.
	w.text(")),exp");
	w.num(r.experience);
	return w.finishInto(text);
}

constexpr SyncRecordType kDroidSyncRecord{"droid", writeDroidSyncLine};
} // namespace

void _syncDebugDroid(const char *function, const DROID *psDroid, char ch)
{
	// An object of another type has no unit fields to log, so just the bad type is written and the
	// function stops before reading further.
	if (psDroid->type != OBJ_DROID)
	{
		syncLogLine(function, "Broken psDroid->type %u!", (unsigned)psDroid->type);
		ASSERT(false, "%c Broken psDroid->type %u!", ch, (unsigned)psDroid->type);
		return;
	}
	// The arguments below are matched to the record by position, and nearly all are int32_t, so
	// swapping two of them would still compile and silently change the log line.
	const MOVE_CONTROL &m = psDroid->sMove;
	// The values of DroidSyncRecord in its order, with the casts the line's conversions make of each.
	syncLogRecordValues<DroidSyncRecord>(
	    function, kDroidSyncRecord, int32_t(ch), int32_t(psDroid->id), int32_t(psDroid->player),
	    int32_t(psDroid->pos.x), int32_t(psDroid->pos.y), int32_t(psDroid->pos.z), int32_t(psDroid->rot.direction),
	    int32_t(psDroid->rot.pitch), int32_t(psDroid->rot.roll), int32_t(psDroid->order.type),
	    int32_t(psDroid->order.pos.x), int32_t(psDroid->order.pos.y), int32_t(psDroid->listSize),
	    int32_t(psDroid->action), uint32_t(psDroid->secondaryOrder), int32_t(psDroid->body), int32_t(m.Status),
	    int32_t(m.moveSpeed), int32_t(m.moveDirection), int32_t(m.pathIndex), int32_t(m.asPath.size()),
	    int32_t(m.moveSource.x), int32_t(m.moveSource.y), int32_t(m.moveTarget.x), int32_t(m.moveTarget.y),
	    int32_t(m.moveDestination.x), int32_t(m.moveDestination.y), int32_t(m.bumpDir), int32_t(m.bumpTime),
	    int32_t(m.lastBump), int32_t(m.pauseTime), int32_t(m.bumpPosition.x), int32_t(m.bumpPosition.y),
	    int32_t(m.shuffleStart), uint32_t(psDroid->experience));
}
