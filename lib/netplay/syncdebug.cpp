// The ring of per-tick synchronisation logs and the files written from it.
#include "lib/netplay/syncdebug.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <physfs.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct SyncLog
{
	uint32_t gameTime = 0;
	bool finished = false;
	uint16_t checksum = 0;
	uint32_t crc = vx::crc_init();
	std::string lines; // "[function] text\n" each; one buffer so that a tick's lines cost no allocation
	bool writtenOut = false;
};

std::array<SyncLog, SYNC_DEBUG_RING_SIZE> ring;
size_t current = 0;
uint32_t verboseUntil = 0;

bool writeLogFile(const std::string &path, const char *mode, const SyncLog &log, const std::string &header)
{
	if (!PHYSFS_isInit() || !PHYSFS_getWriteDir())
	{
		return false;
	}
	PHYSFS_mkdir("logs");
	PHYSFS_File *file = std::strcmp(mode, "a") == 0 ? PHYSFS_openAppend(path.c_str()) : PHYSFS_openWrite(path.c_str());
	if (!file)
	{
		debug(LOG_ERROR, "Could not write %s", path.c_str());
		return false;
	}
	const std::string text = header + log.lines;
	const bool ok = PHYSFS_writeBytes(file, text.data(), text.size()) == static_cast<PHYSFS_sint64>(text.size());
	PHYSFS_close(file);
	return ok;
}

void appendLine(const char *function, const char *text)
{
	SyncLog &log = ring[current];
	const char *name = function ? function : "";
	log.crc = vx::crc_update(log.crc, name, std::strlen(name) + 1);
	log.crc = vx::crc_update(log.crc, text, std::strlen(text) + 1);
	log.lines.append("[").append(name).append("] ").append(text).append("\n");
}
} // namespace

void syncLogLine(const char *function, const char *format, ...)
{
	char text[SYNC_LINE_MAX + 1];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	appendLine(function, text);
}

void syncLogIntList(const char *function, const char *format, const int *values, size_t count)
{
	std::string list;
	for (size_t i = 0; i < count; ++i)
	{
		if (i)
		{
			list += ", ";
		}
		list += std::to_string(values[i]);
	}
	char text[SYNC_LINE_MAX + 1];
	// The format is the caller's constant with one %s.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	snprintf(text, sizeof(text), format, list.c_str());
#pragma GCC diagnostic pop
	appendLine(function, text);
}

uint32_t syncLogGetCrc()
{
	return ring[current].crc;
}

void syncLogSetCrc(uint32_t crc)
{
	ring[current].crc = crc;
}

uint16_t nextDebugSyncAt(uint32_t gameTime)
{
	SyncLog &finished = ring[current];
	finished.gameTime = gameTime;
	finished.finished = true;
	finished.checksum = static_cast<uint16_t>(~finished.crc & 0xFFFF);
	const uint16_t checksum = finished.checksum;
	current = (current + 1) % ring.size();
	std::string reused = std::move(ring[current].lines);
	reused.clear();
	ring[current] = SyncLog{};
	ring[current].lines = std::move(reused);
	return checksum;
}

void resetSyncDebug()
{
	ring.fill(SyncLog{});
	current = 0;
}

bool checkDebugSync(uint32_t checkTime, uint16_t checkCrc)
{
	for (SyncLog &log : ring)
	{
		if (!log.finished || log.gameTime != checkTime)
		{
			continue;
		}
		if (log.checksum == checkCrc)
		{
			return true;
		}
		if (!log.writtenOut)
		{
			log.writtenOut = true;
			char header[160];
			snprintf(header, sizeof(header), "Desync at game time %u: local checksum 0x%04X, peer checksum 0x%04X\n",
			         checkTime, unsigned(log.checksum), unsigned(checkCrc));
			const std::string path = "logs/desync" + std::to_string(checkTime) + ".txt";
			if (writeLogFile(path, "w", log, header))
			{
				debug(LOG_ERROR, "Desync at game time %u; local sync log written to %s", checkTime, path.c_str());
			}
			else
			{
				debug(LOG_ERROR, "Desync at game time %u (local checksum 0x%04X, peer 0x%04X)", checkTime,
				      unsigned(log.checksum), unsigned(checkCrc));
			}
		}
		return false;
	}
	debug(LOG_SYNC, "Sync log of game time %u is not kept; cannot check it", checkTime);
	return true;
}

void NET_setDebuggingModeVerboseOutputAllSyncLogs(uint32_t untilGameTime)
{
	verboseUntil = untilGameTime;
	if (untilGameTime > 0)
	{
		debug(LOG_INFO, "WARNING: Verbose sync log output is enabled!");
	}
}

void debugVerboseLogSyncIfNeeded()
{
	const SyncLog &last = ring[(current + ring.size() - 1) % ring.size()];
	if (!last.finished || last.gameTime >= verboseUntil)
	{
		return;
	}
	char header[96];
	snprintf(header, sizeof(header), "--- game time %u, checksum 0x%04X\n", last.gameTime, unsigned(last.checksum));
	writeLogFile("logs/syncverbose.txt", "a", last, header);
}
