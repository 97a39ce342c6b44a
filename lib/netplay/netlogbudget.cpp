// The host's log shares per peer address.
#include "lib/netplay/netlogbudget.h"

#include "lib/framework/debug.h"
#include "lib/netplay/ipclassify.h"
#include "lib/netplay/netplay_local.h"
#include "lib/netplay/netplayer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <mutex>

namespace
{
using Clock = std::chrono::steady_clock;
// Addresses with a share of their own; beyond them, new addresses share one (their lines are held back together).
constexpr size_t kMaxAddresses = 256;
const std::string kSharedShare = "(other addresses)";

struct Share
{
	double bytes = NET_LOG_BURST_BYTES;
	Clock::time_point refilled = Clock::now();
	double events = NET_LOG_ADDRESS_EVENT_BURST_LINES; // lines about its players, refilled with the bytes
	bool holding = false;
	uint64_t heldLines = 0, heldBytes = 0;
	bool beganHolding = false, endedHolding = false; // notices still to write
};

// Main thread only: charges are set where the network loop runs.
std::map<std::string, Share> shares;
thread_local Share *current = nullptr;
thread_local const std::string *currentAddress = nullptr;
// The lines being written tell of a player joining, being kicked or dropped; or are notices of an address's share.
thread_local bool eventLine = false;
thread_local bool noticeLine = false;
// The thread writes what peers' connections do (the transport's own threads): all of it is charged to the share of
// all addresses, the one share that other threads reach.
thread_local bool peersThread = false;
std::mutex allMutex;

// The share of every address together, and what it held back since it last said so.
struct AllShare
{
	double bytes = NET_LOG_ALL_BURST_BYTES;
	Clock::time_point refilled = Clock::now();
	uint64_t total = 0;
	bool holding = false;
	bool beganHolding = false, endedHolding = false; // notices still to write
	uint64_t heldLines = 0, heldBytes = 0, heldEvents = 0;
	Clock::time_point lastSummary;
	double events = NET_LOG_EVENT_BURST_LINES;
	Clock::time_point eventsRefilled = Clock::now();
};
AllShare all; // under allMutex
// While every address has a share, no share may make room before this time: newcomers share at once.
Clock::time_point noneFullBefore;
// The ban key of each slot's address, as last worked out from the slot's address text.
struct SlotKey
{
	std::string addressText, key;
};
std::array<SlotKey, MAX_CONNECTED_PLAYERS> slotKeys;

void refill(Share &share, Clock::time_point now)
{
	const double seconds = std::chrono::duration<double>(now - share.refilled).count();
	share.bytes = std::min<double>(NET_LOG_BURST_BYTES, share.bytes + seconds * NET_LOG_BYTES_PER_SECOND);
	share.events = std::min<double>(NET_LOG_ADDRESS_EVENT_BURST_LINES,
	                                share.events + seconds * NET_LOG_ADDRESS_EVENT_LINES_PER_MINUTE / 60.0);
	share.refilled = now;
}

// When the share is back to its whole burst, of bytes and of lines about players: a share makes room for a new
// address no sooner, so that addresses that come and go get no more lines than one that stays.
Clock::time_point fullAt(const Share &share)
{
	const double seconds =
	    std::max((NET_LOG_BURST_BYTES - share.bytes) / NET_LOG_BYTES_PER_SECOND,
	             (NET_LOG_ADDRESS_EVENT_BURST_LINES - share.events) * 60.0 / NET_LOG_ADDRESS_EVENT_LINES_PER_MINUTE);
	return share.refilled + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void writeHeldBack(const std::string &address, Share &share)
{
	debug(LOG_INFO, "Held back %llu log lines (%llu bytes) caused by %s", (unsigned long long)share.heldLines,
	      (unsigned long long)share.heldBytes, address.c_str());
	share.heldLines = share.heldBytes = 0;
}

// Called with nothing charged.
std::map<std::string, Share>::iterator shareOf(const std::string &address)
{
	auto it = shares.find(address);
	if (it != shares.end())
		return it;
	if (shares.size() >= kMaxAddresses)
	{
		// A share back to its whole burst tells nothing more than a new one: it makes room (saying first what it held
		// back); without one, the newcomer shares.
		const auto now = Clock::now();
		auto full = shares.end();
		if (now >= noneFullBefore)
		{
			auto earliest = Clock::time_point::max();
			for (auto entry = shares.begin(); entry != shares.end() && full == shares.end(); ++entry)
			{
				if (entry->first == kSharedShare || entry->first == NET_LOG_INCOMING_CONNECTIONS)
					continue;
				const auto at = fullAt(entry->second);
				if (at <= now)
					full = entry;
				else
					earliest = std::min(earliest, at);
			}
			if (full == shares.end())
				noneFullBefore = earliest;
		}
		if (full == shares.end())
			return shares.try_emplace(kSharedShare).first;
		if (full->second.heldLines > 0)
		{
			noticeLine = true;
			writeHeldBack(full->first, full->second);
			noticeLine = false;
		}
		shares.erase(full);
	}
	// A new share is whole at once: it may make room for the next newcomer.
	noneFullBefore = Clock::time_point();
	return shares.try_emplace(address).first;
}

// The notices of the share of all addresses: when it begins to hold back, and then at most once a minute (and when
// it ends) how much it held back. They are the only lines peers cause that no share holds.
void writeAllNotices(Clock::time_point now)
{
	bool began = false, summary = false;
	unsigned long long lines = 0, bytes = 0, events = 0;
	{
		std::lock_guard<std::mutex> lock(allMutex);
		began = all.beganHolding;
		all.beganHolding = false;
		const bool held = all.heldLines > 0 || all.heldEvents > 0;
		summary = held && (all.endedHolding || now - all.lastSummary >= std::chrono::seconds(NET_LOG_SUMMARY_SECONDS));
		if (summary)
		{
			all.endedHolding = false;
			all.lastSummary = now;
			lines = all.heldLines;
			bytes = all.heldBytes;
			events = all.heldEvents;
			all.heldLines = all.heldBytes = all.heldEvents = 0;
		}
	}
	if (began)
		debug(LOG_INFO, "Holding back log lines caused by peers: all addresses together made the log say more than its "
		                "share");
	if (summary)
		debug(LOG_INFO, "Held back %llu log lines (%llu bytes) and %llu lines about players caused by peers", lines, bytes,
		      events);
}

// The notices of the share charged so far, written once nothing is charged; they take from the share of all addresses.
void writeNotices()
{
	Share *share = current;
	const std::string *address = currentAddress;
	current = nullptr;
	currentAddress = nullptr;
	if (share)
	{
		noticeLine = true;
		if (share->beganHolding)
		{
			share->beganHolding = false;
			debug(LOG_INFO, "Holding back log lines caused by %s: it made the log say more than %zu bytes at once",
			      address->c_str(), NET_LOG_BURST_BYTES);
		}
		if (share->endedHolding)
		{
			share->endedHolding = false;
			writeHeldBack(*address, *share);
		}
		noticeLine = false;
	}
	writeAllNotices(Clock::now());
}

// A line about a player, from the bound of all such lines.
bool eventAllows(Clock::time_point now)
{
	std::lock_guard<std::mutex> lock(allMutex);
	const double minutes = std::chrono::duration<double>(now - all.eventsRefilled).count() / 60.0;
	all.events = std::min<double>(NET_LOG_EVENT_BURST_LINES, all.events + minutes * NET_LOG_EVENT_LINES_PER_MINUTE);
	all.eventsRefilled = now;
	if (all.events < 1)
	{
		++all.heldEvents;
		return false;
	}
	all.events -= 1;
	return true;
}

// A line from the share of all addresses, and from what they may write over the process's life.
bool allAllows(size_t length, Clock::time_point now)
{
	std::lock_guard<std::mutex> lock(allMutex);
	const double seconds = std::chrono::duration<double>(now - all.refilled).count();
	all.bytes = std::min<double>(NET_LOG_ALL_BURST_BYTES, all.bytes + seconds * NET_LOG_ALL_BYTES_PER_SECOND);
	all.refilled = now;
	const double cost = double(length) + 1;
	// As for one address: once held back, lines pass again only when half the share is back.
	const double needed = all.holding ? std::max<double>(cost, NET_LOG_ALL_BURST_BYTES / 2.0) : cost;
	if (all.bytes < needed || all.total + uint64_t(cost) > NET_LOG_ALL_TOTAL_BYTES)
	{
		if (!all.holding)
		{
			all.beganHolding = true;
			all.lastSummary = now;
		}
		all.holding = true;
		++all.heldLines;
		all.heldBytes += length;
		return false;
	}
	if (all.holding)
	{
		all.holding = false;
		all.endedHolding = true;
	}
	all.bytes -= cost;
	all.total += uint64_t(cost);
	return true;
}
} // namespace

NetLogEvent::NetLogEvent() : outer_(!eventLine)
{
	eventLine = true;
}

NetLogEvent::~NetLogEvent()
{
	if (outer_)
		eventLine = false;
}

bool NETlogChargeAllows(size_t length)
{
	Share *share = current;
	if (!share && !noticeLine && !peersThread)
		return true;
	const auto now = Clock::now();
	if (eventLine)
	{
		// From the address's own lines about players first; the share that addresses beyond the table share has
		// none of its own.
		if (share && currentAddress && *currentAddress != kSharedShare)
		{
			refill(*share, now);
			if (share->events >= 1)
			{
				share->events -= 1;
				return true;
			}
		}
		return eventAllows(now);
	}
	if (!share)
		return allAllows(length, now);
	refill(*share, now);
	const double cost = double(length) + 1;
	// Once held back, lines pass again only when half the share is back: the notices stay few.
	const double needed = share->holding ? std::max<double>(cost, NET_LOG_BURST_BYTES / 2.0) : cost;
	if (share->bytes < needed)
	{
		if (!share->holding)
			share->beganHolding = true;
		share->holding = true;
		++share->heldLines;
		share->heldBytes += length;
		return false;
	}
	if (share->holding)
	{
		share->holding = false;
		share->endedHolding = true;
	}
	share->bytes -= cost;
	return allAllows(length, now);
}

void NETchargeLogToAddress(const std::string &address)
{
	writeNotices();
	if (address.empty())
		return;
	auto it = shareOf(address);
	current = &it->second;
	currentAddress = &it->first;
}

void NETchargeLogTo(uint32_t slot)
{
	// The slot's address outlives its connection: what its leaving makes the log say is charged too.
	if (!NetPlay.isHost || slot >= MAX_CONNECTED_PLAYERS || slot == NetPlay.hostPlayer ||
	    NetPlay.players[slot].IPtextAddress.empty())
	{
		NETendLogCharge();
		return;
	}
	SlotKey &cached = slotKeys[slot];
	const std::string &text = NetPlay.players[slot].IPtextAddress;
	if (cached.addressText != text)
	{
		cached.addressText = text;
		cached.key = ipBanKey(text);
	}
	NETchargeLogToAddress(cached.key);
}

void NETendLogCharge()
{
	writeNotices();
}

void NETchargeThisThreadToPeers()
{
	peersThread = true;
}

void NETinstallLogBudget()
{
	debug_setLineGate(NETlogChargeAllows);
}

void NETresetLogBudgets()
{
	current = nullptr;
	currentAddress = nullptr;
	shares.clear();
	{
		std::lock_guard<std::mutex> lock(allMutex);
		all = AllShare();
	}
	eventLine = noticeLine = false;
	noneFullBefore = Clock::time_point();
	slotKeys.fill(SlotKey());
}
