// Game messages about units: creation (GAME_DROID), leaving a transporter (GAME_DROIDDISEMBARK) and the debug
// removal of a unit (GAME_DEBUG_REMOVE_DROID).
//
// GAME_DROID: u8 player, u32 x, u32 y, u32 sender's id, the design (designcoder.h), then bool has-orders and,
// when set, u32 secondary order, i32 move x, i32 move y, u32 factory id.
// GAME_DROIDDISEMBARK: u8 player, u32 unit id, u32 transporter id.
// GAME_DEBUG_REMOVE_DROID: u32 unit id.
#include "src/multiplay/unitmessages.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/syncdebug.h"
#include "map/mapgrid.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/group.h"
#include "objects/objmem.h"
#include "src/droid/order.h"
#include "src/control/gameloopstate.h"
#include "src/objects/gamesettings.h"
#include "src/objects/unitcounts.h"
#include "src/multiplay/designcoder.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/objectlookup.h"
#include "src/structure/transporter.h"
#include "stats/template.h"

namespace
{
// Writes and applies the three unit messages. The sending functions only put a message on the game
// queue of realSelectedPlayer and leave the units alone; the change happens in the matching recv
// function. Each receiver reads its fields in exactly the order they were written, refuses a cut
// message, and asks mayActForPlayer whether the queue's sender may act for the owner before it
// changes anything. onMap bounds the position recvDroid accepts, in world units with exclusive
// upper limits, so x equal to mapWidth * TILE_UNITS is already outside.
bool onMap(uint32_t x, uint32_t y)
{
	return x < uint32_t(mapWidth) * TILE_UNITS && y < uint32_t(mapHeight) * TILE_UNITS;
}
} // namespace

// The result is that of NETend for the message, not news of a built unit; recvDroid can still
// refuse the design or the position.
bool SendDroid(const DROID_TEMPLATE *psTemplate, uint32_t x, uint32_t y, uint8_t player, uint32_t id,
               const INITIAL_DROID_ORDERS *initialOrders)
{
	ASSERT_OR_RETURN(false, psTemplate != nullptr, "No design to build");
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player %u", unsigned(player));
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_DROID);
	NETuint8_t(w, player);
	NETuint32_t(w, x);
	NETuint32_t(w, y);
	NETuint32_t(w, id);
	encodeDesign(w, *psTemplate);
	// This flag tells the reader whether four more fields follow, so it must be written even when
	// there are no orders.
	const bool hasOrders = initialOrders != nullptr;
	NETbool(w, hasOrders);
	if (hasOrders)
	{
		NETuint32_t(w, initialOrders->secondaryOrder);
		NETint32_t(w, initialOrders->moveToX);
		NETint32_t(w, initialOrders->moveToY);
		NETuint32_t(w, initialOrders->factoryId);
	}
	return NETend(w);
}

bool recvDroid(NETQUEUE queue)
{
	uint8_t player = 0;
	uint32_t x = 0, y = 0, senderId = 0;
	DROID_TEMPLATE design;
	bool hasOrders = false;
	INITIAL_DROID_ORDERS orders;
	MessageReader r = NETbeginDecodePlain(queue, GAME_DROID);
	NETuint8_t(r, player);
	NETuint32_t(r, x);
	NETuint32_t(r, y);
	NETuint32_t(r, senderId);
	// The result is kept for later so that the remaining fields are still read and NETendDecode
	// can judge the whole message; a cut message is then reported as cut before the design is
	// considered.
	const bool designKnown = decodeDesign(r, design);
	NETbool(r, hasOrders);
	if (hasOrders)
	{
		NETuint32_t(r, orders.secondaryOrder);
		NETint32_t(r, orders.moveToX);
		NETint32_t(r, orders.moveToY);
		NETuint32_t(r, orders.factoryId);
	}
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_DROID from %u is cut", unsigned(queue.index));
		return false;
	}
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "Droid (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(player));
		syncLogLine("recvDroid", "Wrong player.");
		return false;
	}
	if (!designKnown)
	{
		debug(LOG_WARNING, "GAME_DROID from %u names an unknown design", unsigned(queue.index));
		return false;
	}
	// Tested while the values are still unsigned: 4294967295, the unsigned form of -1, is refused
	// here and never reaches the int32_t casts below as a negative coordinate.
	if (!onMap(x, y))
	{
		debug(LOG_WARNING, "GAME_DROID from %u places a unit off the map (%u, %u)", unsigned(queue.index), x, y);
		return false;
	}
	syncLogLine("recvDroid", "%u builds %s at (%u, %u)", unsigned(player), design.name.c_str(), x, y);
	// The new unit's id comes from the synchronised generator instead of senderId, so peers that
	// apply the same messages in the same order agree on it.
	DROID *psDroid = reallyBuildDroid(&design, {int32_t(x), int32_t(y), 0}, player, false, Rotation(),
	                                  generateSynchronisedObjectId());
	if (psDroid == nullptr)
	{
		debug(LOG_ERROR, "Packet from %u refers to unknown design, droid creation for player %u failed",
		      unsigned(queue.index), unsigned(player));
		return false;
	}
	// Listing and counting come after the null check, so a failed build leaves both the unit list
	// and the player's count unchanged.
	addDroid(psDroid, apsDroidLists);
	adjustDroidCount(psDroid, 1);
	if (hasOrders)
	{
		// Current and pending orders are set together, so no differing pending value is left over.
		psDroid->secondaryOrder = psDroid->secondaryOrderPending = orders.secondaryOrder;
		// Only the pair (0, 0) means no move: (0, 500) still orders one, while (0, 0) leaves the
		// unit where it was built.
		if (orders.moveToX != 0 || orders.moveToY != 0)
		{
			orderDroidLoc(psDroid, DORDER_MOVE, orders.moveToX, orders.moveToY, ModeImmediate);
		}
	}
	return true;
}

void sendDroidDisembarkMessage(const DROID *psTransporter, const DROID *psDroid)
{
	ASSERT_OR_RETURN(, psTransporter != nullptr && psDroid != nullptr, "Missing unit");
	if (!bMultiMessages)
	{
		return;
	}
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_DROIDDISEMBARK);
	// The owner of the transporter is sent, not that of the passenger, because the receiver looks
	// the transporter up under this player.
	uint8_t player = static_cast<uint8_t>(psTransporter->player);
	NETuint8_t(w, player);
	NETuint32_t(w, psDroid->id);
	NETuint32_t(w, psTransporter->id);
	NETend(w);
}

bool recvDroidDisEmbark(NETQUEUE queue)
{
	uint8_t player = 0;
	uint32_t droidId = 0, transporterId = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_DROIDDISEMBARK);
	NETuint8_t(r, player);
	NETuint32_t(r, droidId);
	NETuint32_t(r, transporterId);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_DROIDDISEMBARK from %u is cut", unsigned(queue.index));
		return false;
	}
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "Disembark (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(player));
		return false;
	}
	// The lookup is tied to the player just checked, so a sender who may act for player 2 cannot
	// name a transporter of player 3 this way.
	DROID *psTransporter = IdToDroid(transporterId, player);
	if (psTransporter == nullptr || !psTransporter->isTransporter())
	{
		debug(LOG_WARNING, "GAME_DROIDDISEMBARK: no transporter %u of player %u", transporterId, unsigned(player));
		return false;
	}
	DROID *psDroid = nullptr;
	if (psTransporter->psGroup != nullptr)
	{
		// Searching the transporter's own group, not all units, proves that the unit is aboard.
		// The transporter's own id is excluded, so it cannot be unloaded from itself.
		for (DROID *psMember : psTransporter->psGroup->psList)
		{
			if (psMember->id == droidId && psMember != psTransporter)
			{
				psDroid = psMember;
				break;
			}
		}
	}
	if (psDroid == nullptr)
	{
		debug(LOG_WARNING, "GAME_DROIDDISEMBARK: unit %u is not in transporter %u", droidId, transporterId);
		return false;
	}
	// Called after the loop has ended, so the group list is not altered while it is being walked.
	transporterRemoveDroid(psTransporter, psDroid, ModeImmediate);
	return true;
}

// Only the id travels; the receiver takes the owner from the unit it finds, so the message cannot
// claim a wrong one.
void SendDestroyDroid(const DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "No unit");
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_DEBUG_REMOVE_DROID);
	NETuint32_t(w, psDroid->id);
	NETend(w);
}

bool recvDestroyDroid(NETQUEUE queue)
{
	uint32_t id = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_DEBUG_REMOVE_DROID);
	NETuint32_t(r, id);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_DEBUG_REMOVE_DROID from %u is cut", unsigned(queue.index));
		return false;
	}
	// With no owner in the message the search covers any player, and the permission check has to
	// wait until the unit is found, because it needs psDroid->player.
	DROID *psDroid = IdToDroid(id, ANYPLAYER);
	if (psDroid == nullptr)
	{
		debug(LOG_WARNING, "GAME_DEBUG_REMOVE_DROID: no unit %u", id);
		return false;
	}
	if (!mayActForPlayer(queue.index, psDroid->player))
	{
		debug(LOG_WARNING, "Remove droid (by %u) for wrong player (%u).", unsigned(queue.index),
		      unsigned(psDroid->player));
		return false;
	}
	syncLogLine("recvDestroyDroid", "droid%u removed", id);
	// The debug removal is instant: no wreck and no explosion.
	removeDroidBase(psDroid);
	return true;
}
