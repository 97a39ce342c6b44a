// The sync log: checksums of records and of text lines, the ring of 12 ticks, desync files and verbose mode.
#include "lib/netplay/syncdebug.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>
#include <physfs.h>
#include <zlib.h>

#include <climits>
#include <cstring>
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

// The standard CRC-32 of function and line, each with its zero byte, over the whole sequence: the checksum of lines
// handed over as text.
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

// A small record type: two values, written as "pair a/b".
struct PairRecord
{
	int32_t a, b;
};
size_t writePair(const void *payload, char *text)
{
	PairRecord r;
	std::memcpy(&r, payload, sizeof(r));
	return size_t(snprintf(text, SYNC_LINE_MAX + 1, "pair %d/%d", r.a, r.b));
}
constexpr SyncRecordType kPairRecord{"pair", writePair};
} // namespace

// Lines kept as records: the checksum follows every value, the function and the format, and never where the
// caller's strings happen to lie in memory (peers are separate processes).
TEST_F(SyncLog, ChecksumFollowsTheValuesNotTheAddresses)
{
	struct Line
	{
		const char *function;
		const char *format;
		int value;
		const char *name;
	};
	const auto tick = [](std::vector<Line> lines, int pair)
	{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
		for (const Line &l : lines)
			syncLogLine(l.function, l.format, l.value, l.name);
#pragma GCC diagnostic pop
		const PairRecord r{pair, 7};
		syncLogRecord("pairs", kPairRecord, &r, sizeof(r));
		return nextDebugSyncAt(102);
	};
	const std::vector<Line> base = {{"droidUpdate", "droid %d is %s", 17, "Truck"}, {"gameRand", "%d %s", -3, ""}};
	const uint16_t expected = tick(base, 1);
	EXPECT_EQ(tick(base, 1), expected) << "the same lines, the same checksum";

	// The same strings in other buffers.
	const std::string function = "droidUpdate", format = "droid %d is %s", name = "Truck";
	std::vector<Line> copied = base;
	copied[0] = {function.c_str(), format.c_str(), 17, name.c_str()};
	EXPECT_EQ(tick(copied, 1), expected);

	const std::vector<std::pair<const char *, std::vector<Line>>> changed = {
	    {"value", {{"droidUpdate", "droid %d is %s", 18, "Truck"}, base[1]}},
	    {"string", {{"droidUpdate", "droid %d is %s", 17, "Truck2"}, base[1]}},
	    {"function", {{"droidUpdat", "droid %d is %s", 17, "Truck"}, base[1]}},
	    {"format", {{"droidUpdate", "droid %d at %s", 17, "Truck"}, base[1]}},
	    {"order", {base[1], base[0]}},
	    {"a line less", {base[0]}},
	};
	for (const auto &[what, lines] : changed)
		EXPECT_NE(tick(lines, 1), expected) << what;
	EXPECT_NE(tick(base, 2), expected) << "record value";

	// Lines handed over as text keep the checksum of their text; an empty tick is the finished register of no bytes.
	syncLogText("a", "one");
	const int values[] = {3, -4, 5};
	syncLogIntList("countUpdate", "counts = {%s}", values, 3);
	EXPECT_EQ(nextDebugSyncAt(202), referenceChecksum({{"a", "one"}, {"countUpdate", "counts = {3, -4, 5}"}}));
	EXPECT_EQ(nextDebugSyncAt(302), 0x0000);
}

// A tick's checksum is the CRC-32 of its whole stream of bytes, however long the tick runs and whichever way its
// lines are kept: texts, records copied in, and records whose values are written into the room the log hands out.
TEST_F(SyncLog, ALongTickSumsEveryLineItsCallerWrote)
{
	// A tick of each kind of line alone, so that each is the one to fill the runs the log sums as it goes, and one
	// of the three in turn.
	for (int only = 0; only < 4; ++only)
	{
		// The standard CRC-32 over the tick's bytes as they must stand in the stream, taken in one run.
		std::string stream;
		const auto keyed = [&stream](const std::string &function, const char *second, const void *values, size_t size)
		{
			const std::string names = function + '\0' + second + '\0';
			const uint32_t key =
			    ~uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(names.data()), uInt(names.size())));
			stream.append(reinterpret_cast<const char *>(&key), sizeof(key));
			stream.append(static_cast<const char *>(values), size);
		};
		for (int i = 0; i < 3000; ++i)
		{
			const PairRecord r{i, -i};
			switch (only < 3 ? only : i % 3)
			{
			case 0:
			{
				const std::string text = "line " + std::to_string(i);
				syncLogText("texts", text.c_str());
				stream.append("texts", 6).append(text.c_str(), text.size() + 1);
				break;
			}
			case 1:
				syncLogRecord("copied", kPairRecord, &r, sizeof(r));
				keyed("copied", kPairRecord.name, &r, sizeof(r));
				break;
			default:
				// The values go in only after the room is handed out, as a unit's record writes them.
				std::memcpy(syncLogRecordRoom("inPlace", kPairRecord, sizeof(r)), &r, sizeof(r));
				keyed("inPlace", kPairRecord.name, &r, sizeof(r));
				break;
			}
		}
		ASSERT_GT(stream.size(), 32768u) << "a tick longer than the runs the log sums as it goes";
		const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(stream.data()), uInt(stream.size()));
		EXPECT_EQ(nextDebugSyncAt(102 + 100 * uint32_t(only)), uint16_t(crc & 0xFFFF)) << "kind " << only;
	}
}

// Lines kept from their numbers alone sum and read exactly as the same lines given to syncLogLine, which walks the
// format: the checksum peers compare and the files do not change with the way a line is kept.
TEST_F(SyncLog, NumbersKeptWithoutTheFormatSumAndReadAsTheFormattedLine)
{
	NET_setDebuggingModeVerboseOutputAllSyncLogs(1000000);
	uint32_t time = 102;
	const auto finish = [&time]
	{
		const uint16_t crc = nextDebugSyncAt(time);
		debugVerboseLogSyncIfNeeded();
		time += 100;
		return crc;
	};
	std::vector<std::string> names;
#define EXPECT_NUMBERS_AS_LINE(FORMAT, ...)                                                                            \
	do                                                                                                                 \
	{                                                                                                                  \
		syncLogLine("f", FORMAT, __VA_ARGS__);                                                                         \
		const uint16_t formatted = finish();                                                                           \
		syncLogNumbers<FORMAT>("f", __VA_ARGS__);                                                                      \
		EXPECT_EQ(finish(), formatted) << FORMAT;                                                                      \
		names.push_back(FORMAT);                                                                                       \
	} while (false)
	EXPECT_NUMBERS_AS_LINE("%c feature%d = p%d;pos(%d,%d,%d),subtype%d,damageable%d,body%d", '<', 160001, 7, -1, 0,
	                       INT_MAX, INT_MIN, 0, 1);
	EXPECT_NUMBERS_AS_LINE("numberDamaged%u,%u,%d", 4294967295u, 0u, 4000000000u);
	EXPECT_NUMBERS_AS_LINE("%c economy%u = %lld, %lld->%llu, %ld", '>', 3u, LLONG_MIN, 17179869184000LL, ULLONG_MAX,
	                       -5L);
	EXPECT_NUMBERS_AS_LINE("[%.0d][%.0d][%5.3d][%-6d][%06d][%+d][% d][%i]", 0, 5, -7, 42, -42, 3, 3, -9);
	EXPECT_NUMBERS_AS_LINE("%04X %08x %#x %X|%3c|%-3c|100%%", 0xBEEFu, 0x1234u, 255u, 0xDEADBEEFu, 'x', 'y');
	EXPECT_NUMBERS_AS_LINE("%d %u %c %d", static_cast<short>(-1234), static_cast<unsigned char>(200),
	                       static_cast<char>(-3), true);
	EXPECT_NUMBERS_AS_LINE("%0509d%d", 1, 123456); // cut at 511 characters in the middle of a number
#undef EXPECT_NUMBERS_AS_LINE
	syncLogLine("f", "Nothing to show.");
	const uint16_t formatted = finish();
	syncLogNumbers<"Nothing to show.">("f");
	EXPECT_EQ(finish(), formatted);
	names.push_back("Nothing to show.");

	std::ifstream in(dir / "logs" / "syncverbose.txt");
	std::vector<std::string> lines;
	for (std::string line; std::getline(in, line);)
	{
		if (line.rfind("[f]", 0) == 0)
		{
			lines.push_back(line);
		}
	}
	ASSERT_EQ(lines.size(), 2 * names.size());
	for (size_t i = 0; i < names.size(); ++i)
	{
		EXPECT_EQ(lines[2 * i + 1], lines[2 * i]) << names[i];
	}
	EXPECT_EQ(lines[0], "[f] < feature160001 = p7;pos(-1,0,2147483647),subtype-2147483648,damageable0,body1");
}

// The formats whose numbers can be kept without them, and the numbers they take (their sizes in bytes).
namespace
{
constexpr size_t kInts[] = {4, 4, 4}, kWide[] = {4, 8, 8}, kSix[] = {4, 4, 4, 4, 1, 2};
static_assert(syncnumbers::takes("a%d b%u c%x%X%c %i%%", kSix, 6));
static_assert(syncnumbers::takes("%d %-5u %.0x", kInts, 3));
static_assert(syncnumbers::takes("%c%lld %llu", kWide, 3));
static_assert(syncnumbers::takes("%d %ld %lu", kWide, 3));
static_assert(!syncnumbers::takes("%d %d %d", kWide, 3), "a 64-bit number for %d");
static_assert(!syncnumbers::takes("%c%lld %d", kWide, 3), "an int for %lld");
static_assert(!syncnumbers::takes("%d %d", kInts, 3), "fewer conversions than numbers");
static_assert(!syncnumbers::takes("%d %d %d %d", kInts, 3), "more conversions than numbers");
static_assert(!syncnumbers::takes("%d %s %d", kInts, 3), "a string");
static_assert(!syncnumbers::takes("%d %f %d", kInts, 3), "a floating point number");
static_assert(!syncnumbers::takes("%d %*d", kInts, 3), "a width taken from the numbers");
static_assert(!syncnumbers::takes("%d %hd %d", kInts, 3), "a short conversion");
static_assert(!syncnumbers::takes("%d %03c %d", kInts, 3), "a zero-filled character");
static_assert(!syncnumbers::takes("%d %1001d %d", kInts, 3), "a width the formatter leaves to the C library");
static_assert(!syncnumbers::takes("%d %d %", kInts, 3), "a lone % at the end");
} // namespace

TEST_F(SyncLog, LinesAreCutAt511CharactersAndGetSetCrcBracketsALine)
{
	NET_setDebuggingModeVerboseOutputAllSyncLogs(1000);
	const std::string longText(600, 'x');
	syncLogText("f", longText.c_str());
	EXPECT_EQ(nextDebugSyncAt(2), referenceChecksum({{"f", std::string(511, 'x')}}));

	syncLogLine("a", "one %d", 1);
	const uint16_t plain = nextDebugSyncAt(102);
	syncLogLine("a", "one %d", 1);
	const uint32_t saved = syncLogGetCrc();
	syncLogLine("version", "not counted %s", "1.0");
	syncLogSetCrc(saved);
	const uint16_t bracketed = nextDebugSyncAt(202);
	debugVerboseLogSyncIfNeeded();
	EXPECT_EQ(bracketed, plain);

	syncLogLine("f", "%s|%d", longText.c_str(), 5);
	nextDebugSyncAt(302);
	debugVerboseLogSyncIfNeeded();
	const std::string text = readFile("logs/syncverbose.txt");
	EXPECT_NE(text.find("[a] one 1\n[version] not counted 1.0\n"), std::string::npos) << "kept in the log";
	EXPECT_NE(text.find("[f] " + std::string(511, 'x') + "\n"), std::string::npos);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
// Lines must read exactly as printf writes them, in the desync and verbose files that peers' logs are compared in.
TEST_F(SyncLog, LinesReadAsPrintfWritesThem)
{
	NET_setDebuggingModeVerboseOutputAllSyncLogs(1000);
	std::string expected = "--- game time 102, checksum 0x";
	char reference[SYNC_LINE_MAX + 1];
#define EXPECT_LINE_AS_PRINTF(...)                                                                                     \
	do                                                                                                                 \
	{                                                                                                                  \
		ASSERT_GE(snprintf(reference, sizeof(reference), __VA_ARGS__), 0);                                             \
		syncLogLine("f", __VA_ARGS__);                                                                                 \
		lines += std::string("[f] ") + reference + "\n";                                                               \
	} while (false)
	std::string lines;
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
	// A string that is not zero-terminated within its precision.
	const char unterminated[3] = {'a', 'b', 'c'};
	EXPECT_LINE_AS_PRINTF("%.3s|%.2s", unterminated, unterminated);
	// Conversions the records leave to the C library.
	const char *volatile none = nullptr;
	EXPECT_LINE_AS_PRINTF("%f %e %p %*d %-*d", 1.5, 2.0e10, static_cast<void *>(nullptr), 4, 1, 4, 2);
	EXPECT_LINE_AS_PRINTF("%s %.3s %ls", none, none, L"w");
	// A line cut at 511 characters in the middle of a number and of padding; a string longer than a line.
	EXPECT_LINE_AS_PRINTF("%0509d%d %600s", 1, 123456, "end");
	const std::string longText(3000, 'y');
	EXPECT_LINE_AS_PRINTF("%s|%d", longText.c_str(), 9);
	EXPECT_LINE_AS_PRINTF("%900s|%d", longText.c_str() + 2500, 9);
#undef EXPECT_LINE_AS_PRINTF
	const PairRecord pair{-1, 2147483647};
	syncLogRecord("g", kPairRecord, &pair, sizeof(pair));
	lines += "[g] pair -1/2147483647\n";
	const uint16_t crc = nextDebugSyncAt(102);
	debugVerboseLogSyncIfNeeded();
	snprintf(reference, sizeof(reference), "%04X\n", unsigned(crc));
	EXPECT_EQ(readFile("logs/syncverbose.txt"), expected + reference + lines);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Each tick's checksum covers exactly its own lines, however many, with lines kept out of it now and then.
TEST_F(SyncLog, EveryTickGetsTheChecksumOfItsOwnLines)
{
	const auto play = [](bool withVersionLines)
	{
		std::vector<uint16_t> sums;
		for (uint32_t tick = 0; tick < 3; ++tick)
		{
			for (int i = 0; i < 3000; ++i)
			{
				if (withVersionLines && i % 100 == 7)
				{
					const uint32_t saved = syncLogGetCrc();
					syncLogLine("gameStateUpdate", "My client version = %s", "1.0");
					syncLogSetCrc(saved);
				}
				const int id = int(tick) * 100000 + i;
				syncLogLine("droidUpdate", "%c droid%d = p%d;pos(%d,%d,%d),secondaryOrder%X,name%s", '<', id, i % 10,
				            -i, i * 3, 7, unsigned(id), i % 2 ? "Truck" : "");
			}
			sums.push_back(nextDebugSyncAt(202 + tick * 100));
		}
		sums.push_back(nextDebugSyncAt(502));
		return sums;
	};
	const std::vector<uint16_t> sums = play(true);
	EXPECT_EQ(play(false), sums);
	EXPECT_NE(sums[0], sums[1]);
	EXPECT_NE(sums[1], sums[2]);
	EXPECT_EQ(sums[3], 0x0000);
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

TEST_F(SyncLog, AGameWritesOnlyItsFirstFewDesyncFiles)
{
	auto files = [this]
	{
		size_t count = 0;
		for (const auto &entry : std::filesystem::directory_iterator(dir / "logs"))
		{
			count += entry.path().filename().string().rfind("desync", 0) == 0;
		}
		return count;
	};
	LogCapture log;
	for (uint32_t t = 100; t <= 2000; t += 100)
	{
		EXPECT_FALSE(checkDebugSync(t, uint16_t(nextDebugSyncAt(t) ^ 1)));
	}
	EXPECT_EQ(files(), 3u);
	EXPECT_TRUE(log.contains("Desync at game time 2000")) << "every desync is still logged";
	// The next game may write its own.
	resetSyncDebug();
	EXPECT_FALSE(checkDebugSync(5000, uint16_t(nextDebugSyncAt(5000) ^ 1)));
	EXPECT_EQ(files(), 4u);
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
