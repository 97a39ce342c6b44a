// The sync log: checksum of a known line sequence, the ring of 12 ticks, desync files and verbose mode.
#include "lib/netplay/syncdebug.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>
#include <physfs.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
class SyncLog : public ::testing::Test
{
protected:
	void SetUp() override
	{
		dir = std::filesystem::temp_directory_path() / ("vx_sync_" + std::to_string(::getpid()));
		std::filesystem::create_directories(dir);
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		ASSERT_NE(PHYSFS_setWriteDir(dir.c_str()), 0);
		resetSyncDebug();
	}
	void TearDown() override
	{
		NET_setDebuggingModeVerboseOutputAllSyncLogs(0);
		PHYSFS_deinit();
		std::filesystem::remove_all(dir);
	}
	std::string readFile(const std::string &name)
	{
		std::ifstream in(dir / name);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
	std::filesystem::path dir;
};

// The standard CRC-32 of function and line, each with its zero byte, over the whole sequence.
uint16_t referenceChecksum(const std::vector<std::pair<std::string, std::string>> &lines)
{
	uLong crc = crc32(0L, Z_NULL, 0);
	for (const auto &[function, text] : lines)
	{
		crc = crc32(crc, reinterpret_cast<const Bytef *>(function.c_str()), uInt(function.size() + 1));
		crc = crc32(crc, reinterpret_cast<const Bytef *>(text.c_str()), uInt(text.size() + 1));
	}
	return uint16_t(crc & 0xFFFF);
}
} // namespace

TEST_F(SyncLog, ChecksumOfAKnownSequence)
{
	syncLogLine("droidUpdate", "droid %d at (%d,%d)", 17, 1024, 2048);
	syncLogLine("updateLatency", "Adjusting latency %d -> %d", 200, 300);
	const int values[] = {3, -4, 5};
	syncLogIntList("countUpdate", "counts = {%s}", values, 3);
	const uint16_t crc = nextDebugSyncAt(102);
	EXPECT_EQ(crc, referenceChecksum({{"droidUpdate", "droid 17 at (1024,2048)"},
	                                  {"updateLatency", "Adjusting latency 200 -> 300"},
	                                  {"countUpdate", "counts = {3, -4, 5}"}}));
	// A fixed value guards against both sides changing together.
	EXPECT_EQ(crc, 0xFDEC);
	// An empty tick: nothing fed, the finished register of no bytes.
	EXPECT_EQ(nextDebugSyncAt(202), 0x0000);
}

TEST_F(SyncLog, LinesAreCutAt511CharactersAndGetSetCrcBracketsALine)
{
	const std::string longText(600, 'x');
	syncLogLine("f", "%s", longText.c_str());
	EXPECT_EQ(nextDebugSyncAt(2), referenceChecksum({{"f", std::string(511, 'x')}}));

	syncLogLine("a", "one");
	const uint32_t saved = syncLogGetCrc();
	syncLogLine("version", "not counted");
	syncLogSetCrc(saved);
	EXPECT_EQ(nextDebugSyncAt(102), referenceChecksum({{"a", "one"}}));
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
// Lines must read exactly as printf writes them: the checksum peers and replays compare is taken over the text.
TEST_F(SyncLog, LinesReadAsPrintfWritesThem)
{
	std::vector<std::pair<std::string, std::string>> expected;
	char reference[SYNC_LINE_MAX + 1];
#define EXPECT_LINE_AS_PRINTF(...)                                                                                     \
	do                                                                                                                 \
	{                                                                                                                  \
		ASSERT_GE(snprintf(reference, sizeof(reference), __VA_ARGS__), 0);                                             \
		syncLogLine("f", __VA_ARGS__);                                                                                 \
		expected.emplace_back("f", reference);                                                                         \
	} while (false)
	EXPECT_LINE_AS_PRINTF("%c droid%d = p%d;pos(%d,%d,%d),secondaryOrder%X,exp%u", '#', 160001, 7, -1, 0, 2147483647,
	                      0xA0u, 4294967295u);
	EXPECT_LINE_AS_PRINTF("%d|%d|%i|%u", INT_MIN, -0, -42, 0u);
	EXPECT_LINE_AS_PRINTF("[%.0d][%.0d][%.3d][%5.3d][%-6d][%06d][%+d][% d][%+d]", 0, 5, 7, -7, 42, -42, 3, 3, 0);
	EXPECT_LINE_AS_PRINTF("%04X %08x %08X %x %#x %#x %#06x %#X", 0xBEEFu, 0x1234u, 0xDEADBEEFu, 0u, 0u, 255u, 10u,
	                      171u);
	EXPECT_LINE_AS_PRINTF("%lld %lld %llu %ld %lu %zu %hd %hhd %hu %hhu", LLONG_MIN, 1234567890123LL, ULLONG_MAX, -5L,
	                      6UL, size_t(77), static_cast<short>(-1234), static_cast<signed char>(-12),
	                      static_cast<unsigned short>(65535), static_cast<unsigned char>(200));
	EXPECT_LINE_AS_PRINTF("%s|%5s|%-5s|%.2s|%8.3s|%3c|%-3c|100%%", "Truck", "ab", "ab", "abc", "abcdef", 'x', 'y');
	// Conversions the fast path leaves to the C library.
	const char *volatile none = nullptr;
	EXPECT_LINE_AS_PRINTF("%f %e %p %*d %-*d", 1.5, 2.0e10, static_cast<void *>(nullptr), 4, 1, 4, 2);
	EXPECT_LINE_AS_PRINTF("%s %.3s %ls", none, none, L"w");
	// A line cut at 511 characters in the middle of a number and of padding.
	EXPECT_LINE_AS_PRINTF("%0509d%d %600s", 1, 123456, "end");
#undef EXPECT_LINE_AS_PRINTF
	EXPECT_EQ(nextDebugSyncAt(102), referenceChecksum(expected));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Each tick's checksum covers exactly its own lines, however many, with lines kept out of it now and then.
TEST_F(SyncLog, EveryTickGetsTheChecksumOfItsOwnLines)
{
	char reference[SYNC_LINE_MAX + 1];
	for (uint32_t tick = 0; tick < 3; ++tick)
	{
		std::vector<std::pair<std::string, std::string>> expected;
		for (int i = 0; i < 3000; ++i)
		{
			if (i % 100 == 7)
			{
				const uint32_t saved = syncLogGetCrc();
				syncLogLine("gameStateUpdate", "My client version = %s", "1.0");
				syncLogSetCrc(saved);
			}
			const int id = int(tick) * 100000 + i;
			syncLogLine("droidUpdate", "%c droid%d = p%d;pos(%d,%d,%d),secondaryOrder%X,name%s", '<', id, i % 10,
			            -i, i * 3, 7, unsigned(id), i % 2 ? "Truck" : "");
			snprintf(reference, sizeof(reference), "%c droid%d = p%d;pos(%d,%d,%d),secondaryOrder%X,name%s", '<', id,
			         i % 10, -i, i * 3, 7, unsigned(id), i % 2 ? "Truck" : "");
			expected.emplace_back("droidUpdate", reference);
		}
		EXPECT_EQ(nextDebugSyncAt(202 + tick * 100), referenceChecksum(expected)) << "tick " << tick;
	}
	EXPECT_EQ(nextDebugSyncAt(502), 0x0000);
}

TEST_F(SyncLog, MismatchWritesTheLocalLogOnceAndOldTicksAreForgotten)
{
	LogCapture log;
	syncLogLine("moveUpdate", "unit 5 moved");
	const uint16_t crc = nextDebugSyncAt(1002);
	EXPECT_TRUE(checkDebugSync(1002, crc));
	EXPECT_FALSE(checkDebugSync(1002, uint16_t(crc ^ 1)));
	const std::string desync = readFile("logs/desync1002.txt");
	EXPECT_NE(desync.find("[moveUpdate] unit 5 moved"), std::string::npos);
	EXPECT_TRUE(log.contains("Desync at game time 1002"));
	std::filesystem::remove(dir / "logs/desync1002.txt");
	EXPECT_FALSE(checkDebugSync(1002, uint16_t(crc ^ 1)));
	EXPECT_FALSE(std::filesystem::exists(dir / "logs/desync1002.txt")) << "written once per game time";

	// The ring of 12 includes the tick being written: 10 more finished ticks keep 1002, the 11th drops it.
	for (uint32_t t = 1102; t <= 2002; t += 100)
	{
		nextDebugSyncAt(t);
	}
	EXPECT_FALSE(checkDebugSync(1002, uint16_t(crc ^ 1)));
	const uint16_t last = nextDebugSyncAt(2102);
	EXPECT_TRUE(checkDebugSync(1002, uint16_t(crc ^ 1))) << "a forgotten tick cannot be checked";

	resetSyncDebug();
	EXPECT_TRUE(checkDebugSync(2102, uint16_t(last ^ 1)));
}

TEST_F(SyncLog, VerboseModeWritesEveryTickUntilItsTime)
{
	LogCapture log;
	NET_setDebuggingModeVerboseOutputAllSyncLogs(300);
	EXPECT_TRUE(log.contains("WARNING: Verbose sync log output is enabled!"));
	for (uint32_t t : {102u, 202u, 302u})
	{
		syncLogLine("tick", "time %u", t);
		nextDebugSyncAt(t);
		debugVerboseLogSyncIfNeeded();
	}
	const std::string text = readFile("logs/syncverbose.txt");
	EXPECT_NE(text.find("[tick] time 102"), std::string::npos);
	EXPECT_NE(text.find("[tick] time 202"), std::string::npos);
	EXPECT_EQ(text.find("[tick] time 302"), std::string::npos);
}
