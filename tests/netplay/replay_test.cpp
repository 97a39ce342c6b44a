// The replay reader: a written replay loads into the game queues; broken files are refused with a message and
// leave the game untouched.
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/replay.h"
#include "tests/framework/file_size_limit.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{
class RecordingHandler : public ReplayOptionsHandler
{
public:
	bool saveOptions(nlohmann::json &options) const override
	{
		options = {{"seed", 7}};
		return true;
	}
	bool saveMap(EmbeddedMapData &map) const override
	{
		map.dataVersion = 1;
		map.mapBinaryData = {1, 2, 3};
		return true;
	}
	bool optionsUpdatePlayerInfo(nlohmann::json &options) const override
	{
		options["updated"] = true;
		return true;
	}
	bool restoreOptions(const nlohmann::json &options, EmbeddedMapData &&map, uint32_t, uint32_t) override
	{
		restored = true;
		seed = options.at("seed").get<int>(); // a missing key throws, as the game's handler does
		mapBytes = map.mapBinaryData;
		return accept;
	}
	size_t desiredBufferSize() const override { return 0; }
	size_t maximumEmbeddedMapBufferSize() const override { return 16; }

	bool accept = true;
	bool restored = false;
	int seed = 0;
	std::vector<uint8_t> mapBytes;
};

class ReplayReader : public VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		NET_InitPlayers();
	}
	void TearDown() override
	{
		stopReplayPlayback();
		NET_InitPlayers();
		VfsTest::TearDown();
	}

	std::vector<uint8_t> read(const std::string &name)
	{
		std::ifstream in(root / name, std::ios::binary);
		return {std::istreambuf_iterator<char>(in), {}};
	}
	void write(const std::string &name, const std::vector<uint8_t> &bytes)
	{
		writeFile(name, std::string(bytes.begin(), bytes.end()));
	}

	// Records two messages of slot 1 and one of slot 0.
	std::string recordSmallReplay()
	{
		RecordingHandler handler;
		const std::string path = NETreplaySaveStart("skirmish", handler, 0, false);
		for (uint8_t slot : {1, 0, 1})
		{
			MessageWriter w = NETbeginEncodePlain(NETgameQueue(slot), GAME_DEBUG_MODE);
			NETbool(w, slot == 1);
			NETend(w);
			NetQueue *q = NETreceiveQueue(NETgameQueue(slot));
			NETreplaySaveMessage(slot, q->getMessage());
			q->popMessage();
		}
		EXPECT_TRUE(NETreplaySaveStop(handler));
		return path;
	}

	// A hand-made file: magic, header, map, records, end and closing JSON.
	static std::vector<uint8_t> craft(const std::string &header, uint32_t mapSize, size_t mapBytesPresent,
	                                  std::vector<uint8_t> records)
	{
		std::vector<uint8_t> out = {'V', 'X', 'R', 'P'};
		auto u32 = [&](uint32_t v)
		{
			for (int s = 24; s >= 0; s -= 8)
				out.push_back(uint8_t(v >> s));
		};
		u32(uint32_t(header.size()));
		out.insert(out.end(), header.begin(), header.end());
		u32(1);
		u32(mapSize);
		out.insert(out.end(), mapBytesPresent, 0xAB);
		out.insert(out.end(), records.begin(), records.end());
		const std::string closing = "{}";
		for (uint8_t b : {0, 255, 0, 0})
			out.push_back(b);
		u32(uint32_t(closing.size()));
		out.insert(out.end(), closing.begin(), closing.end());
		return out;
	}
};

// Waits for a forked child; one still running after `limit` is killed and false returned.
bool endsWithin(pid_t child, std::chrono::seconds limit, int &status)
{
	const auto start = std::chrono::steady_clock::now();
	pid_t done = 0;
	while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < limit)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	if (done == 0)
	{
		kill(child, SIGKILL);
		waitpid(child, &status, 0);
		return false;
	}
	return true;
}

const std::string goodHeader = R"({"replayFormatVer":{"major":16384,"minor":104},"gameOptions":{"seed":3}})";
// A program that ends while it records (an exit from inside a game) ends at once: its writer thread is stopped, not
// left waiting on a condition that the exit destroys.
TEST_F(ReplayReader, AProgramEndingWhileItRecordsExitsAtOnce)
{
	std::fflush(nullptr);
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		RecordingHandler handler;
		const bool started = !NETreplaySaveStart("skirmish", handler, 0, false).empty();
		std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the writer is waiting for data by then
		std::exit(started ? 0 : 3);
	}
	int status = 0;
	ASSERT_TRUE(endsWithin(child, std::chrono::seconds(20), status)) << "the program did not end within 20 s";
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the recording did not start";
}

} // namespace

TEST_F(ReplayReader, RecordedMessagesGoBackIntoTheirGameQueues)
{
	const std::string path = recordSmallReplay();
	ASSERT_FALSE(path.empty());
	RecordingHandler handler;
	ASSERT_TRUE(NETloadReplay(path, handler));
	EXPECT_TRUE(NETisReplayPlayback());
	EXPECT_EQ(handler.seed, 7);
	EXPECT_EQ(handler.mapBytes, (std::vector<uint8_t>{1, 2, 3}));
	EXPECT_EQ(NETreceiveQueue(NETgameQueue(1))->numMessagesForProcessing(), 2u);
	EXPECT_EQ(NETreceiveQueue(NETgameQueue(0))->numMessagesForProcessing(), 1u);
	EXPECT_TRUE(NETreceiveQueue(NETgameQueue(0))->willNeverGetMessagesForNet());
	// No new recording while a replay plays.
	LogCapture log;
	EXPECT_TRUE(NETreplaySaveStart("skirmish", handler, 0, false).empty());
	EXPECT_TRUE(log.contains("Replay loaded - skip recording of new replay"));
}

TEST_F(ReplayReader, EveryCutOfAValidReplayIsRefused)
{
	const std::vector<uint8_t> whole = read(recordSmallReplay());
	ASSERT_GT(whole.size(), 40u);
	auto u32At = [&](size_t at)
	{ return uint32_t(whole[at]) << 24 | uint32_t(whole[at + 1]) << 16 | uint32_t(whole[at + 2]) << 8 | whole[at + 3]; };
	// Where each record ends: magic, header, map version, map size and bytes, then records of four bytes and
	// their message until the end record.
	const size_t afterHeader = 8 + u32At(4);
	const size_t firstRecord = afterHeader + 8 + u32At(afterHeader + 4);
	std::vector<size_t> recordEnds;
	size_t at = firstRecord;
	while (whole[at + 1] != 255)
	{
		at += 4 + (size_t(whole[at + 2]) << 8 | whole[at + 3]);
		recordEnds.push_back(at);
	}
	ASSERT_EQ(recordEnds.size(), 3u);
	const size_t endRecord = at;
	for (size_t length = 0; length < whole.size(); ++length)
	{
		SCOPED_TRACE("cut at " + std::to_string(length));
		// A name per cut: the log folds a line repeated word for word.
		const std::string name = "cut" + std::to_string(length) + ".vxrp";
		write(name, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
		RecordingHandler handler;
		LogCapture log;
		EXPECT_FALSE(NETloadReplay(name, handler));
		EXPECT_FALSE(handler.restored);
		EXPECT_FALSE(NETisReplayPlayback());
		// A cut among the records is seen at the record it cuts, with the whole records before it counted.
		if (length >= firstRecord && length < endRecord + 4)
		{
			const size_t complete = size_t(
			    std::count_if(recordEnds.begin(), recordEnds.end(), [&](size_t end) { return end <= length; }));
			EXPECT_TRUE(log.contains("is cut short after " + std::to_string(complete) + " messages"));
		}
	}
}

TEST_F(ReplayReader, AFileLargerThanAnyReplayIsRefusedUnread)
{
	writeFile("huge.vxrp", "");
	std::filesystem::resize_file(root / "huge.vxrp", uintmax_t(NETreplayMaxFileSize) + 1); // sparse: costs no disk
	LogCapture log;
	RecordingHandler handler;
	EXPECT_FALSE(NETloadReplay("huge.vxrp", handler));
	EXPECT_TRUE(log.contains("is too large"));
}

// A replay of the largest size the reader takes, all of it empty messages (the smallest record, four bytes): it
// loads in a few seconds with memory a small multiple of its size, and its messages reach the game queue as they are
// run. Loaded in a child that cannot take more than 2 GB more, so that a reader needing more fails the case alone.
TEST_F(ReplayReader, TheLargestReplayLoadsWithMemoryASmallMultipleOfItsSize)
{
	std::vector<uint8_t> head = craft(goodHeader, 0, 0, {});
	const std::vector<uint8_t> tail(head.end() - 10, head.end()); // the end record and the closing JSON
	head.resize(head.size() - 10);
	const size_t records = (size_t(NETreplayMaxFileSize) - head.size() - tail.size()) / 4;
	const size_t extra = (size_t(NETreplayMaxFileSize) - head.size() - tail.size()) % 4;
	{
		std::ofstream out(root / "big.vxrp", std::ios::binary);
		out.write(reinterpret_cast<const char *>(head.data()), std::streamsize(head.size()));
		std::vector<char> chunk(1 << 20);
		for (size_t i = 0; i < chunk.size(); i += 4)
		{
			chunk[i + 1] = char(GAME_DEBUG_MODE);
		}
		const size_t plain = (records - 1) * 4;
		for (size_t done = 0; done < plain; done += chunk.size())
		{
			out.write(chunk.data(), std::streamsize(std::min(chunk.size(), plain - done)));
		}
		const char last[7] = {0, char(GAME_DEBUG_MODE), 0, char(extra), 1, 1, 1};
		out.write(last, std::streamsize(4 + extra));
		out.write(reinterpret_cast<const char *>(tail.data()), std::streamsize(tail.size()));
	}
	ASSERT_EQ(std::filesystem::file_size(root / "big.vxrp"), uintmax_t(NETreplayMaxFileSize));
	std::fflush(nullptr);
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		auto residentKb = []
		{
			std::ifstream status("/proc/self/status");
			for (std::string line; std::getline(status, line);)
			{
				if (line.rfind("VmHWM:", 0) == 0)
					return std::stol(line.substr(6));
			}
			return 0L;
		};
		rlimit space{};
		getrlimit(RLIMIT_AS, &space);
		std::ifstream statm("/proc/self/statm");
		long pages = 0;
		statm >> pages;
		space.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(2) << 30);
		setrlimit(RLIMIT_AS, &space);
		const long before = residentKb();
		RecordingHandler handler;
		if (!NETloadReplay("big.vxrp", handler))
			std::_Exit(3);
		const long grown = (residentKb() - before) * 1024;
		if (grown > 3 * NETreplayMaxFileSize)
			std::_Exit(4);
		const NETQUEUE queue = NETgameQueue(0);
		for (int i = 0; i < 100000; ++i)
		{
			if (!NETqueueHasMessage(queue) || NETqueueCurrentMessage(queue).type() != GAME_DEBUG_MODE)
				std::_Exit(5);
			NETpopCurrentMessage(queue);
		}
		std::_Exit(NETreplayPlaybackFinished() ? 6 : 0);
	}
	int status = 0;
	const bool ended = endsWithin(child, std::chrono::seconds(60), status);
	std::filesystem::remove(root / "big.vxrp");
	ASSERT_TRUE(ended) << "the load did not end within 60 s";
	ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
	EXPECT_EQ(WEXITSTATUS(status), 0) << "3: refused, 4: more than three times its size, 5: a message missing, "
	                                     "6: finished early";
}

TEST_F(ReplayReader, AWriteThatFailsClosesAndRemovesTheReplay)
{
	auto openFiles = []
	{ return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()); };
	const auto before = openFiles();
	RecordingHandler handler;
	const std::string path = NETreplaySaveStart("skirmish", handler, 0, false);
	ASSERT_FALSE(path.empty());
	LogCapture log;
	{
		const FileSizeLimit fullDisk(8); // the writer's first write stops after 8 bytes
		EXPECT_FALSE(NETreplaySaveStop(handler));
	}
	EXPECT_TRUE(log.contains("Could not write the replay"));
	EXPECT_EQ(openFiles(), before);
	EXPECT_FALSE(std::filesystem::exists(root / path));
}

// A new recording keeps the newest replays by when they were written, whatever their names say.
TEST_F(ReplayReader, ANewRecordingRemovesTheReplaysWrittenLongestAgo)
{
	const auto folder = root / "replay" / "skirmish";
	std::filesystem::create_directories(folder);
	const auto now = std::filesystem::file_time_type::clock::now();
	const std::vector<std::pair<std::string, int>> aged = {{"a_newest.vxrp", 1}, {"b_oldest.vxrp", 300},
	                                                       {"c_middle.vxrp", 200}, {"notes.txt", 900}};
	for (const auto &[name, hoursAgo] : aged)
	{
		std::ofstream(folder / name) << "x";
		std::filesystem::last_write_time(folder / name, now - std::chrono::hours(hoursAgo));
	}
	RecordingHandler handler;
	ASSERT_FALSE(NETreplaySaveStart("skirmish", handler, 3, false).empty());
	EXPECT_TRUE(NETreplaySaveStop(handler));
	EXPECT_FALSE(std::filesystem::exists(folder / "b_oldest.vxrp"));
	for (const char *kept : {"a_newest.vxrp", "c_middle.vxrp", "notes.txt"})
	{
		EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
	}
}

TEST_F(ReplayReader, BrokenFilesAreRefusedWithAReason)
{
	const std::vector<uint8_t> textMessage = {0, NET_TEXTMSG, 0, 0};
	const std::vector<uint8_t> badQueue = {30, GAME_DEBUG_MODE, 0, 1, 1};
	struct Case
	{
		const char *what;
		std::vector<uint8_t> bytes;
		const char *logged;
	};
	std::vector<uint8_t> wrongMagic = craft(goodHeader, 0, 0, {});
	wrongMagic[0] = 'W';
	const Case cases[] = {
	    {"wrong magic", wrongMagic, "wrong magic"},
	    {"other major format",
	     craft(R"({"replayFormatVer":{"major":16385,"minor":104},"gameOptions":{"seed":3}})", 0, 0, {}), "cannot read"},
	    {"header not JSON", craft("{not json", 0, 0, {}), "unreadable header"},
	    {"no format numbers", craft(R"({"gameOptions":{}})", 0, 0, {}), "no format version"},
	    {"map beyond the file", craft(goodHeader, 5000, 10, {}), "embedded map"},
	    {"lobby message among the game messages", craft(goodHeader, 0, 0, textMessage), "invalid record"},
	    {"queue beyond the slots", craft(goodHeader, 0, 0, badQueue), "invalid record"},
	    {"options missing a key",
	     craft(R"({"replayFormatVer":{"major":16384,"minor":104},"gameOptions":{}})", 0, 0, {}),
	     "invalid game options"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		write("broken.vxrp", c.bytes);
		LogCapture log;
		RecordingHandler handler;
		EXPECT_FALSE(NETloadReplay("broken.vxrp", handler));
		EXPECT_TRUE(log.contains(c.logged));
		EXPECT_FALSE(NETisReplayPlayback());
	}
}

TEST_F(ReplayReader, OversizedEmbeddedMapIsSkippedAndARefusingHandlerStopsTheLoad)
{
	write("bigmap.vxrp", craft(goodHeader, 17, 17, {}));
	{
		LogCapture log;
		RecordingHandler handler;
		EXPECT_TRUE(NETloadReplay("bigmap.vxrp", handler));
		EXPECT_TRUE(handler.mapBytes.empty());
		EXPECT_TRUE(log.contains("exceeds maximum supported size"));
	}
	stopReplayPlayback();
	write("exact.vxrp", craft(goodHeader, 16, 16, {}));
	RecordingHandler atLimit;
	EXPECT_TRUE(NETloadReplay("exact.vxrp", atLimit));
	EXPECT_EQ(atLimit.mapBytes.size(), 16u);
	stopReplayPlayback();

	RecordingHandler refusing;
	refusing.accept = false;
	EXPECT_FALSE(NETloadReplay("exact.vxrp", refusing));
	EXPECT_FALSE(NETisReplayPlayback());
}
