// Connection-status events, traffic counters and the net log file.
#include "lib/netplay/netstatus.h"
#include "lib/netplay/netlogbudget.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netmessagetypes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <physfs.h>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

// Expiry per status and slot; time_point{} means not set.
std::array<std::array<Clock::time_point, MAX_CONNECTED_PLAYERS>, CONNECTIONSTATUS_KINDS> statusUntil;

std::mutex statisticsMutex;
// The second index is the direction: 0 for received, 1 for sent.
std::array<std::array<size_t, 2>, NET_STATISTIC_KINDS> statistics = {};

// Held during the writes as well, so NETstopLogging cannot close the file while an entry is being
// written.
std::mutex netLogMutex;
PHYSFS_File *netLogFile = nullptr;

// The event is used as an index unchecked, so callers pass one below CONNECTIONSTATUS_KINDS. A
// player that is neither a slot nor NET_ALL_PLAYERS changes nothing.
void setStatus(uint32_t event, uint32_t player, Clock::time_point until)
{
	if (player == NET_ALL_PLAYERS)
	{
		statusUntil[event].fill(until);
	}
	else if (player < MAX_CONNECTED_PLAYERS)
	{
		statusUntil[event][player] = until;
	}
}
} // namespace

void NETrecordPlayerConnectionEvent(uint32_t event, uint32_t player)
{
	if (!debugAssert(player < MAX_CONNECTED_PLAYERS || player == NET_ALL_PLAYERS, "Invalid player %u", player))
	{
		return;
	}
	// Handled before the range check below, because NORMAL is a request to clear every kind and
	// not a status stored under its own index.
	if (event == CONNECTIONSTATUS_NORMAL)
	{
		for (uint32_t kind = 0; kind < CONNECTIONSTATUS_KINDS; ++kind)
		{
			setStatus(kind, player, Clock::time_point{});
		}
		return;
	}
	if (!debugAssert(event < CONNECTIONSTATUS_KINDS, "Invalid connection event %u", event))
	{
		return;
	}
	// A repeated event restarts the period and does not add to it: recorded at 0 ms and again at
	// 3000 ms, the status ends at 8000 ms.
	setStatus(event, player, Clock::now() + std::chrono::milliseconds(NET_CONNECTION_EVENT_DURATION_MS));
}

bool NETcheckPlayerConnectionStatus(uint32_t kind, uint32_t player)
{
	if (kind >= CONNECTIONSTATUS_KINDS)
	{
		return false;
	}
	const Clock::time_point now = Clock::now();
	if (player == NET_ALL_PLAYERS)
	{
		for (const Clock::time_point &until : statusUntil[kind])
		{
			if (until > now)
			{
				return true;
			}
		}
		return false;
	}
	return player < MAX_CONNECTED_PLAYERS && statusUntil[kind][player] > now;
}

size_t NETgetStatistic(uint32_t kind, bool sent)
{
	std::lock_guard<std::mutex> lock(statisticsMutex);
	return kind < NET_STATISTIC_KINDS ? statistics[kind][sent ? 1 : 0] : 0;
}

void NETaddStatistic(uint32_t kind, bool sent, size_t amount)
{
	std::lock_guard<std::mutex> lock(statisticsMutex);
	if (kind < NET_STATISTIC_KINDS)
	{
		statistics[kind][sent ? 1 : 0] += amount;
	}
}

void NETresetStatistics()
{
	std::lock_guard<std::mutex> lock(statisticsMutex);
	statistics = {};
}

bool NETstartLogging()
{
	std::lock_guard<std::mutex> lock(netLogMutex);
	if (netLogFile)
	{
		return true;
	}
	if (!PHYSFS_isInit() || !PHYSFS_getWriteDir())
	{
		return false;
	}
	const std::time_t now = std::time(nullptr);
	// This text stays in the file name when the local time cannot be obtained.
	char stamp[32] = "unknown";
	if (const std::tm *local = std::localtime(&now))
	{
		std::strftime(stamp, sizeof(stamp), "%Y-%m-%d_%H%M%S", local);
	}
	PHYSFS_mkdir("logs");
	const std::string path = std::string("logs/netplay-") + stamp + ".log";
	netLogFile = PHYSFS_openWrite(path.c_str());
	if (!netLogFile)
	{
		debug(LOG_ERROR, "Could not create net log %s: %s", path.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		return false;
	}
	const char header[] = "NETPLAY log\n";
	// The length leaves out the terminating NUL, which does not belong in a text file.
	PHYSFS_writeBytes(netLogFile, header, sizeof(header) - 1);
	return true;
}

void NETstopLogging()
{
	std::lock_guard<std::mutex> lock(netLogMutex);
	if (netLogFile)
	{
		// Shutting PhysFS down closes its open files, so after that the handle is only forgotten,
		// not closed again.
		if (PHYSFS_isInit())
		{
			PHYSFS_close(netLogFile);
		}
		netLogFile = nullptr;
	}
}

void NETlogEntry(const char *text, uint32_t type, uint32_t player)
{
	std::lock_guard<std::mutex> lock(netLogMutex);
	// The check comes before the cast, which would cut a larger value to its low byte: 0x101 would
	// be named as type 1.
	const char *typeName = type <= 0xFF ? NETmessageTypeName(static_cast<uint8_t>(type)) : "(NONE)";
	debug(LOG_NET, "%s type %u (%s) player %u", text ? text : "", type, typeName, player);
	if (!netLogFile || !PHYSFS_isInit())
	{
		return;
	}
	char line[1200];
	const int length =
	    snprintf(line, sizeof(line), "%s \t: %s(%u) \t: player %u\n", text ? text : "", typeName, type, player);
	if (length > 0 && NETlogChargeAllows(size_t(length)))
	{
		// The length from snprintf is what the full text needs, and that is what gets charged. The
		// write is capped at what the buffer holds: for a length of 1500 it writes 1199 bytes.
		PHYSFS_writeBytes(netLogFile, line, std::min<size_t>(size_t(length), sizeof(line) - 1));
	}
}
