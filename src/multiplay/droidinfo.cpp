// The droid-information queue and GAME_DROIDINFO.
//
// Layout: u8 player, u32 entry count, then per entry: u8 kind; an order carries i32 type, u8 target kind
// (0 location, 1 object: u32 id, u8 object type, u8 object player), i32 x, i32 y, for BUILD and LINEBUILD
// u32 stats ref and u16 direction, for LINEBUILD i32 x2 and i32 y2, for BUILDMODULE u32 module index, for RTR and
// RTR_SPECIFIED i32 repair-point kind, then bool add; a secondary change carries u32 order and u32 state. Every
// entry ends with u32 unit count and the unit ids. Identical consecutive entries share one entry.
#include "src/multiplay/droidinfo.h"

#include "droid/orderlist.h"
#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"
#include "lib/netplay/syncdebug.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/group.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/objectlookup.h"
#include "structure/structurestats.h"

#include <algorithm>
#include <vector>

namespace
{
enum DroidInfoKind : uint8_t
{
	DROIDINFO_ORDER = 0,
	DROIDINFO_SECONDARY = 1,
};

enum TargetKind : uint8_t
{
	TARGET_LOCATION = 0,
	TARGET_OBJECT = 1,
};

// Highest secondary order number.
constexpr uint32_t kLastSecondaryOrder = 14;
// Payload a message is filled to before the next one starts; leaves room for one more entry.
constexpr size_t kMessageFill = 48000;

// One entry as it travels: an order (its target by id) or a secondary change, and the units it is for.
struct DroidInfoEntry
{
	uint8_t player = 0;
	uint8_t kind = DROIDINFO_ORDER;
	int32_t order = DORDER_NONE;
	uint8_t targetKind = TARGET_LOCATION;
	uint32_t targetId = 0;
	uint8_t targetType = OBJ_DROID;
	uint8_t targetPlayer = 0;
	int32_t x = 0, y = 0, x2 = 0, y2 = 0;
	uint32_t structRef = 0;
	uint16_t direction = 0;
	uint32_t moduleIndex = 0;
	int32_t rtrType = RTR_TYPE_NONE;
	bool add = false;
	uint32_t secondary = 0;
	uint32_t secondaryState = 0;
	std::vector<uint32_t> units;

	bool sameContent(const DroidInfoEntry &o) const
	{
		return player == o.player && kind == o.kind && order == o.order && targetKind == o.targetKind &&
		       targetId == o.targetId && targetType == o.targetType && targetPlayer == o.targetPlayer && x == o.x &&
		       y == o.y && x2 == o.x2 && y2 == o.y2 && structRef == o.structRef && direction == o.direction &&
		       moduleIndex == o.moduleIndex && rtrType == o.rtrType && add == o.add && secondary == o.secondary &&
		       secondaryState == o.secondaryState;
	}
};

std::vector<DroidInfoEntry> queuedInfo;

bool isBuild(int32_t order)
{
	return order == DORDER_BUILD || order == DORDER_LINEBUILD;
}

bool isRtr(int32_t order)
{
	return order == DORDER_RTR || order == DORDER_RTR_SPECIFIED;
}

bool validOrderType(int32_t order)
{
	return order >= DORDER_NONE && order <= DORDER_HOLD && !(order >= 36 && order <= 39);
}

void fileEntry(DroidInfoEntry entry, uint32_t unitId)
{
	if (queuedInfo.empty() || !queuedInfo.back().sameContent(entry))
	{
		queuedInfo.push_back(std::move(entry));
	}
	queuedInfo.back().units.push_back(unitId);
}

template <typename Coder> void codeEntryBody(Coder &c, DroidInfoEntry &e)
{
	NETuint8_t(c, e.kind);
	if (e.kind == DROIDINFO_SECONDARY)
	{
		NETuint32_t(c, e.secondary);
		NETuint32_t(c, e.secondaryState);
		return;
	}
	NETint32_t(c, e.order);
	NETuint8_t(c, e.targetKind);
	if (e.targetKind == TARGET_OBJECT)
	{
		NETuint32_t(c, e.targetId);
		NETuint8_t(c, e.targetType);
		NETuint8_t(c, e.targetPlayer);
	}
	NETint32_t(c, e.x);
	NETint32_t(c, e.y);
	if (isBuild(e.order))
	{
		NETuint32_t(c, e.structRef);
		NETuint16_t(c, e.direction);
	}
	if (e.order == DORDER_LINEBUILD)
	{
		NETint32_t(c, e.x2);
		NETint32_t(c, e.y2);
	}
	if (e.order == DORDER_BUILDMODULE)
	{
		NETuint32_t(c, e.moduleIndex);
	}
	if (isRtr(e.order))
	{
		NETint32_t(c, e.rtrType);
	}
	NETbool(c, e.add);
}

void sendEntries(uint8_t player, const std::vector<DroidInfoEntry *> &entries)
{
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_DROIDINFO);
	NETuint8_t(w, player);
	const uint32_t count = static_cast<uint32_t>(entries.size());
	NETuint32_t(w, count);
	for (DroidInfoEntry *e : entries)
	{
		codeEntryBody(w, *e);
		const uint32_t units = static_cast<uint32_t>(e->units.size());
		NETuint32_t(w, units);
		for (uint32_t id : e->units)
		{
			NETuint32_t(w, id);
		}
	}
	NETend(w);
}

// The order record an entry describes, or false (with the log line) when it names what does not exist.
bool orderFromEntry(const DroidInfoEntry &e, DroidOrderInfo &order)
{
	if (!validOrderType(e.order))
	{
		debug(LOG_WARNING, "GAME_DROIDINFO: invalid order type %d", e.order);
		return false;
	}
	order = DroidOrderInfo();
	order.type = static_cast<DroidOrderType>(e.order);
	order.pos = {e.x, e.y};
	order.pos2 = {e.x2, e.y2};
	order.direction = e.direction;
	order.index = e.moduleIndex;
	if (e.targetKind == TARGET_OBJECT)
	{
		if (e.targetType > OBJ_FEATURE || (e.targetType != OBJ_FEATURE && e.targetPlayer >= MAX_PLAYERS))
		{
			debug(LOG_WARNING, "GAME_DROIDINFO: invalid target type %u or player %u", unsigned(e.targetType),
			      unsigned(e.targetPlayer));
			return false;
		}
		order.psObj = IdToPointer(e.targetId, e.targetPlayer, static_cast<OBJECT_TYPE>(e.targetType));
		if (order.psObj == nullptr)
		{
			debug(LOG_SYNC, "GAME_DROIDINFO: target %u of player %u does not exist (any more)", e.targetId,
			      unsigned(e.targetPlayer));
			return false;
		}
	}
	else if (e.targetKind != TARGET_LOCATION)
	{
		debug(LOG_WARNING, "GAME_DROIDINFO: invalid target kind %u", unsigned(e.targetKind));
		return false;
	}
	if (isBuild(e.order))
	{
		const uint32_t index = e.structRef - STAT_STRUCTURE;
		if (e.structRef < STAT_STRUCTURE || index >= asStructureStats.size() ||
		    asStructureStats[index].ref != e.structRef)
		{
			debug(LOG_WARNING, "GAME_DROIDINFO: invalid structure stats 0x%x", e.structRef);
			return false;
		}
		order.psStats = &asStructureStats[index];
	}
	if (isRtr(e.order))
	{
		if (e.rtrType < RTR_TYPE_NONE || e.rtrType > RTR_TYPE_HQ)
		{
			debug(LOG_WARNING, "GAME_DROIDINFO: invalid repair-point kind %d", e.rtrType);
			return false;
		}
		order.rtrType = static_cast<RtrType>(e.rtrType);
	}
	return true;
}

void applyOrder(DROID *psDroid, const DroidOrderInfo &order, bool add)
{
	syncLogLine("recvDroidInfo", "droid%u order%d add%d", psDroid->id, static_cast<int>(order.type), add ? 1 : 0);
	if (hasCommander(psDroid) && !isRtr(order.type))
	{
		psDroid->psGroup->remove(psDroid);
	}
	if (add)
	{
		orderDroidAdd(psDroid, &order);
		return;
	}
	orderListErase(psDroid, 0, static_cast<size_t>(std::max(psDroid->listSize, 0)) + 1);
	orderDroidBase(psDroid, &order);
}

void applySecondary(DROID *psDroid, uint32_t sec, uint32_t state)
{
	syncLogLine("recvDroidInfo", "droid%u secondary%u state0x%x", psDroid->id, sec, state);
	// Applied as the queued change it was, with the switch off so that it takes effect here and now.
	const bool messages = bMultiMessages;
	bMultiMessages = false;
	secondarySetState(psDroid, static_cast<SECONDARY_ORDER>(sec), state, 0);
	bMultiMessages = messages;
}
// The player and the entries of a GAME_DROIDINFO payload; the reader fails on what is cut or malformed.
void decodeEntries(MessageReader &r, uint8_t &player, std::vector<DroidInfoEntry> &entries)
{
	uint32_t count = 0;
	NETuint8_t(r, player);
	NETuint32_t(r, count);
	// Every entry takes at least three bytes, so a count beyond that is a lie that must not size anything.
	for (uint32_t i = 0; i < count && !r.failed(); ++i)
	{
		if (r.remaining() < 3)
		{
			r.fail();
			break;
		}
		DroidInfoEntry e;
		e.player = player;
		codeEntryBody(r, e);
		if (e.kind > DROIDINFO_SECONDARY)
		{
			r.fail();
			break;
		}
		uint32_t units = 0;
		NETuint32_t(r, units);
		if (units > r.remaining())
		{
			r.fail();
			break;
		}
		e.units.resize(units);
		for (uint32_t &id : e.units)
		{
			NETuint32_t(r, id);
		}
		entries.push_back(std::move(e));
	}
}
} // namespace

void queueDroidOrderInfo(DROID *psDroid, const DroidOrderInfo *psOrder, bool add)
{
	ASSERT_OR_RETURN(, psDroid != nullptr && psOrder != nullptr, "Invalid unit or order pointer");
	if (!myResponsibility(psDroid->player) || NETisReplayPlayback())
	{
		return;
	}
	if (isBuild(psOrder->type) && !psDroid->isConstructionDroid())
	{
		return;
	}
	DroidInfoEntry e;
	e.player = psDroid->player;
	e.kind = DROIDINFO_ORDER;
	e.order = psOrder->type;
	if (psOrder->psObj != nullptr)
	{
		e.targetKind = TARGET_OBJECT;
		e.targetId = psOrder->psObj->id;
		e.targetType = static_cast<uint8_t>(psOrder->psObj->type);
		e.targetPlayer = psOrder->psObj->player;
	}
	e.x = psOrder->pos.x;
	e.y = psOrder->pos.y;
	if (isBuild(psOrder->type))
	{
		e.structRef = psOrder->psStats != nullptr ? psOrder->psStats->ref : 0;
		e.direction = psOrder->direction;
	}
	if (psOrder->type == DORDER_LINEBUILD)
	{
		e.x2 = psOrder->pos2.x;
		e.y2 = psOrder->pos2.y;
	}
	if (psOrder->type == DORDER_BUILDMODULE)
	{
		e.moduleIndex = psOrder->index;
	}
	if (isRtr(psOrder->type))
	{
		e.rtrType = psOrder->rtrType;
	}
	e.add = add;
	fileEntry(std::move(e), psDroid->id);
	if (!add)
	{
		psDroid->listPendingBegin = static_cast<uint32_t>(psDroid->asOrderList.size());
	}
	orderDroidAddPending(psDroid, psOrder);
}

bool sendDroidSecondary(const DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state)
{
	ASSERT_OR_RETURN(false, psDroid != nullptr, "Invalid unit pointer");
	if (!bMultiMessages)
	{
		return true;
	}
	DroidInfoEntry e;
	e.player = psDroid->player;
	e.kind = DROIDINFO_SECONDARY;
	e.secondary = static_cast<uint32_t>(sec);
	e.secondaryState = state;
	fileEntry(std::move(e), psDroid->id);
	return true;
}

void flushQueuedDroidInfo()
{
	for (uint32_t player = 0; player < static_cast<uint32_t>(MAX_PLAYERS); ++player)
	{
		std::vector<DroidInfoEntry *> batch;
		size_t fill = 0;
		for (DroidInfoEntry &e : queuedInfo)
		{
			if (e.player != player)
			{
				continue;
			}
			const size_t size = 64 + 5 * e.units.size();
			if (!batch.empty() && fill + size > kMessageFill)
			{
				sendEntries(static_cast<uint8_t>(player), batch);
				batch.clear();
				fill = 0;
			}
			batch.push_back(&e);
			fill += size;
		}
		if (!batch.empty())
		{
			sendEntries(static_cast<uint8_t>(player), batch);
		}
	}
	queuedInfo.clear();
}

void dropQueuedDroidInfo()
{
	queuedInfo.clear();
}

bool recvDroidInfo(NETQUEUE queue)
{
	MessageReader r = NETbeginDecodePlain(queue, GAME_DROIDINFO);
	uint8_t player = 0;
	std::vector<DroidInfoEntry> entries;
	decodeEntries(r, player, entries);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_DROIDINFO from %u is cut or malformed", unsigned(queue.index));
		return false;
	}
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "Droid info (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(player));
		syncLogLine("recvDroidInfo", "Wrong player.");
		return false;
	}
	for (const DroidInfoEntry &e : entries)
	{
		DroidOrderInfo order;
		if (e.kind == DROIDINFO_ORDER && !orderFromEntry(e, order))
		{
			continue;
		}
		if (e.kind == DROIDINFO_SECONDARY && e.secondary > kLastSecondaryOrder)
		{
			debug(LOG_WARNING, "GAME_DROIDINFO: invalid secondary order %u", e.secondary);
			continue;
		}
		for (uint32_t id : e.units)
		{
			DROID *psDroid = IdToDroid(id, player);
			if (psDroid == nullptr)
			{
				debug(LOG_SYNC, "GAME_DROIDINFO: unit %u of player %u does not exist (any more)", id, unsigned(player));
				continue;
			}
			if (e.kind == DROIDINFO_ORDER && isBuild(e.order) && !psDroid->isConstructionDroid())
			{
				// No sender files such an order; one that comes all the same (a replay played back at other ticks
				// than it was recorded, a peer's bad message) is refused, not taken for a fault of the game.
				debug(LOG_WARNING, "GAME_DROIDINFO: unit %u of player %u cannot build; its build order is refused", id,
				      unsigned(player));
				continue;
			}
			if (e.kind == DROIDINFO_ORDER)
			{
				applyOrder(psDroid, order, e.add);
			}
			else
			{
				applySecondary(psDroid, e.secondary, e.secondaryState);
			}
		}
	}
	return true;
}

std::vector<std::vector<uint8_t>> queuedDroidInfoFrames()
{
	// Units per frame: an entry for more than fit one message is kept in pieces, which filing joins again.
	constexpr size_t kUnitsPerFrame = 8000;
	std::vector<std::vector<uint8_t>> frames;
	for (DroidInfoEntry &e : queuedInfo)
	{
		for (size_t first = 0; first < e.units.size(); first += kUnitsPerFrame)
		{
			MessageWriter w(NETgameQueue(realSelectedPlayer), GAME_DROIDINFO);
			NETuint8_t(w, e.player);
			NETuint32_t(w, 1u);
			codeEntryBody(w, e);
			const size_t last = std::min(e.units.size(), first + kUnitsPerFrame);
			NETuint32_t(w, static_cast<uint32_t>(last - first));
			for (size_t i = first; i < last; ++i)
			{
				NETuint32_t(w, e.units[i]);
			}
			const NetMessage message = w.builder.build();
			frames.emplace_back(message.rawData().begin(), message.rawData().end());
		}
	}
	return frames;
}

bool restoreQueuedDroidInfo(const std::vector<uint8_t> &frame)
{
	if (frame.size() < NET_MESSAGE_HEADER_SIZE || frame[0] != GAME_DROIDINFO ||
	    NETcompleteFrameLength(frame.data(), frame.size()) != frame.size())
	{
		return false;
	}
	MessageReader r(NETQUEUE{}, frame.data() + NET_MESSAGE_HEADER_SIZE, frame.size() - NET_MESSAGE_HEADER_SIZE);
	uint8_t player = 0;
	std::vector<DroidInfoEntry> entries;
	decodeEntries(r, player, entries);
	if (r.failed() || r.remaining() != 0 || player >= MAX_PLAYERS)
	{
		return false;
	}
	for (DroidInfoEntry &e : entries)
	{
		std::vector<uint32_t> units = std::move(e.units);
		e.units.clear();
		for (uint32_t id : units)
		{
			fileEntry(e, id);
		}
	}
	return true;
}
