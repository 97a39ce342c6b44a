/*
 * Sends messages through the debug log and checks which lines, parts, files and dialogs come out.
 * Tests of the line text hold a LogCapture while they log and then read its list, while the
 * standard error and file tests register the real outputs between debug_init and debug_exit. Part
 * flags, the last error, the traced object and the platform hooks outlast a single test, so tests
 * reset, drain or restore them where a leftover would change a result. Repeated messages are
 * folded into summaries, so the expected line counts depend on the exact sequence of calls.
 */
#include "lib/framework/debug.h"
#include "lib/framework/vxstring.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Gives the whole file, or an empty string when it cannot be opened.
std::string readAll(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

fs::path makeTempDir(const std::string &parent)
{
	// mkdtemp writes the final name over the six X characters, so it needs a writable string that
	// is then returned as the path. An empty path tells the caller that no folder could be made.
	std::string pattern = parent + "/vxlogXXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
	{
		return {};
	}
	return pattern;
}

// Line, part and function are fixed, so two calls differ in their text alone and equal texts count
// as repeats. The "%s" keeps a percent sign in the text from being read as a format.
void logLine(const char *text)
{
	debug_log(1, LOG_MAIN, "fn", "%s", text);
}
} // namespace

TEST(Debug, EnableSwitch)
{
	debug_init();
	EXPECT_TRUE(debugPartEnabled[LOG_ERROR]);
	EXPECT_TRUE(debugPartEnabled[LOG_POPUP]);
	EXPECT_FALSE(debugPartEnabled[LOG_MAIN]);

	EXPECT_TRUE(debug_enable_switch("error"));
	EXPECT_FALSE(debugPartEnabled[LOG_ERROR]) << "naming an enabled part toggles it off";
	EXPECT_TRUE(debug_enable_switch("NeT"));
	EXPECT_TRUE(debugPartEnabled[LOG_NET]);
	EXPECT_FALSE(debug_enable_switch("last"));
	EXPECT_FALSE(debug_enable_switch("nonsense"));

	// "all" switches on and does not toggle: at this point error is off and net is on, and both
	// must end up on.
	EXPECT_TRUE(debug_enable_switch("aLL"));
	for (bool enabled : debugPartEnabled)
	{
		EXPECT_TRUE(enabled);
	}
	// Back to the default flags, which later tests start from.
	debug_init();
}

TEST(Debug, DisabledPartFormatsNothing)
{
	LogCapture log;
	int evaluated = 0;
	// Counts how often the argument is evaluated. debug tests the part's flag first, so a message
	// for a disabled part costs neither formatting nor the work in its arguments.
	auto sideEffect = [&] { return ++evaluated; };
	debug(LOG_SOUND, "%d", sideEffect());
	EXPECT_EQ(evaluated, 0);
	EXPECT_TRUE(log.lines.empty());
	debug(LOG_ERROR, "%d", sideEffect());
	EXPECT_EQ(evaluated, 1);
	ASSERT_EQ(log.lines.size(), 1u);
}

TEST(Debug, LineFormat)
{
	LogCapture log;
	debug_log(42, LOG_NET, "sendIt", "value %d", 7);
	ASSERT_EQ(log.lines.size(), 1u);
	const std::string &text = log.lines[0].text;
	// "net     |HH:MM:SS: [sendIt:42] value 7"
	ASSERT_EQ(text.size(), 9u + 8 + 2 + std::string("[sendIt:42] value 7").size());
	EXPECT_EQ(text.substr(0, 9), "net     |");
	// The part name padded to 8 columns, the bar and the 8 characters of time fill the first 17.
	// The time changes from run to run, so only its length is checked.
	EXPECT_EQ(text.substr(17), ": [sendIt:42] value 7");
	EXPECT_EQ(log.lines[0].part, LOG_NET);

	// The 1023 characters are the limit for the whole line, prefix included, so the end of the
	// long text is lost.
	debug_log(1, LOG_MAIN, "f", "%s", std::string(3000, 'x').c_str());
	EXPECT_EQ(log.lines.back().text.size(), 1023u);
}

TEST(Debug, WarningOncePerFunctionAndText)
{
	LogCapture log;
	// A warning is recognised by function and text, not by line number: the second call differs
	// only in its line and is dropped, while another function or another text gets through. Four
	// calls thus leave three lines.
	debug_log(10, LOG_WARNING, "alpha", "disk low");
	debug_log(11, LOG_WARNING, "alpha", "disk low");
	debug_log(10, LOG_WARNING, "beta", "disk low");
	debug_log(10, LOG_WARNING, "alpha", "disk full");
	ASSERT_EQ(log.lines.size(), 3u);
	// The note about suppression is already on the first showing, before anything has been
	// suppressed.
	EXPECT_NE(log.lines[0].text.find("[alpha:10] disk low (**Further warnings of this type are suppressed.)"),
	          std::string::npos);
	EXPECT_NE(log.lines[1].text.find("[beta:10] disk low"), std::string::npos);
	EXPECT_NE(log.lines[2].text.find("[alpha:10] disk full"), std::string::npos);
}

TEST(Debug, RepeatSummaries)
{
	struct Case
	{
		// The number of "same" messages logged, the first included, so 10 here means 9 repeats.
		int repeats;
		std::vector<std::string> summaries;
	};
	// Summaries come when the repeats reach 2, 4, 8 and so on, each giving the count since the
	// last summary. With 10 messages the 9 repeats are reported as 2, 2 and 4, and the one left
	// over is reported when "other" arrives. A single repeat with no summary before it, as in the
	// second case, is dropped without a word.
	const Case cases[] = {
	    {1, {}},
	    {2, {}},
	    {3, {"last message repeated 2 times"}},
	    {10,
	     {"last message repeated 2 times", "last message repeated 2 times (total 4 repeats)",
	      "last message repeated 4 times (total 8 repeats)", "last message repeated 1 times (total 9 repeats)"}},
	};
	for (const Case &c : cases)
	{
		LogCapture log;
		logLine("first");
		for (int i = 0; i < c.repeats; ++i)
		{
			logLine("same");
		}
		logLine("other");
		std::vector<std::string> summaries;
		for (const auto &line : log.lines)
		{
			// These summaries carry no part or time in front, so they can be told by how they
			// begin.
			if (line.text.rfind("last message", 0) == 0)
			{
				summaries.push_back(line.text);
			}
		}
		EXPECT_EQ(summaries, c.summaries) << c.repeats << " repeats";
		// The 3 are "first", the first "same" and "other".
		EXPECT_EQ(log.lines.size(), 3 + c.summaries.size()) << c.repeats << " repeats";
		EXPECT_NE(log.lines.back().text.find("other"), std::string::npos);
	}
}

TEST(Debug, LastErrorIsPerThreadAndKeptWithoutOutputs)
{
	debug_init();
	debug_getLastError(); // drop what earlier tests left
	EXPECT_EQ(debug_getLastError(), nullptr);
	debug_log(5, LOG_ERROR, "loader", "broken %s", "file");
	const char *last = debug_getLastError();
	ASSERT_NE(last, nullptr);
	// The kept text has function and line but neither part nor time. Reading it also clears it, so
	// the next call gives null.
	EXPECT_STREQ(last, "[loader:5] broken file");
	EXPECT_EQ(debug_getLastError(), nullptr);

	debug_log(6, LOG_ERROR, "loader", "again");
	// The start value is not null, so the check below also fails if the thread never stores its
	// answer.
	const char *otherThread = "unset";
	std::thread([&] { otherThread = debug_getLastError(); }).join();
	EXPECT_EQ(otherThread, nullptr);
	// The other thread's read must not have taken this thread's error.
	EXPECT_NE(debug_getLastError(), nullptr);
}

TEST(Debug, AssertionWritesTwoInfoLinesAndContinues)
{
	LogCapture log;
	debug_enable_switch("info"); // off: assertions do not test the flag
	int reached = 0;
	// debugAssert gives back the value of its condition and carries on. The first line holds the
	// formatted message, the second the place and the source text of the condition.
	const bool held = debugAssert(1 + 1 == 3, "sum is %d", 2);
	++reached;
	EXPECT_FALSE(held);
	EXPECT_EQ(reached, 1);
	ASSERT_EQ(log.lines.size(), 2u);
	EXPECT_EQ(log.lines[0].part, LOG_INFO);
	EXPECT_NE(log.lines[0].text.find("sum is 2"), std::string::npos);
	EXPECT_NE(log.lines[1].text.find("Assert in Vexmoor: "), std::string::npos);
	EXPECT_NE(log.lines[1].text.find("debug_test.cpp:"), std::string::npos);
	EXPECT_NE(log.lines[1].text.find("(1 + 1 == 3), last script event: ''"), std::string::npos);

	// ASSERT_OR_RETURN returns from the function around it, so it needs one of its own with an int
	// result; used directly in the test body it would end the test.
	auto guarded = [](int v) -> int
	{
		ASSERT_OR_RETURN(-1, v > 0, "bad %d", v);
		return v;
	};
	EXPECT_EQ(guarded(3), 3);
	EXPECT_EQ(guarded(0), -1);
}

TEST(Debug, LogWithIdAndMultiline)
{
	LogCapture log;
	// Saved and put back, as the traced id is shared with the rest of the program.
	const int32_t traced = tracedObjectId;
	tracedObjectId = 17;
	debug_logWithId(16, "moveUnit", "at %d", 3); // not the traced object: nothing
	debug_logWithId(17, "moveUnit", "at %d", 3);
	tracedObjectId = traced;
	ASSERT_EQ(log.lines.size(), 1u);
	// The id is right-aligned in six columns, and this form has neither time nor line number.
	EXPECT_EQ(log.lines[0].text, "[    17]: [moveUnit] at 3");
	EXPECT_EQ(log.lines[0].part, LOG_INFO);

	// Each line of the text gets its own prefix. The empty line in the middle is kept as a bare
	// prefix, while the closing line feed starts no further line, so three lines join the one
	// above.
	debug_logMultiline(2, LOG_MAIN, "f", "one\n\ntwo\n");
	ASSERT_EQ(log.lines.size(), 4u);
	EXPECT_NE(log.lines[1].text.find("[f:2] one"), std::string::npos);
	EXPECT_EQ(log.lines[2].text.substr(17), ": [f:2] ");
	EXPECT_NE(log.lines[3].text.find("[f:2] two"), std::string::npos);
}

TEST(Debug, ThreadSafeEntrySummarisesAtPowersOfTwo)
{
	LogCapture log;
	// The first call is written and the other eight are repeats, with summaries at 2, 4 and 8:
	// four lines in all.
	for (int i = 0; i < 9; ++i)
	{
		debug_logThreadSafe(3, LOG_VIDEO, "driverCallback", "%s", "lost device");
	}
	ASSERT_EQ(log.lines.size(), 4u);
	EXPECT_NE(log.lines[0].text.find("[driverCallback:3] lost device"), std::string::npos);
	EXPECT_EQ(log.lines[0].text.rfind("video   |", 0), 0u);
	const char *expected[] = {"last message repeated 2 times", "last message repeated 2 times (total 4 repeats)",
	                          "last message repeated 4 times (total 8 repeats)"};
	for (int i = 0; i < 3; ++i)
	{
		// Here the summaries do carry the part and the calling function.
		const std::string &text = log.lines[i + 1].text;
		EXPECT_EQ(text.rfind("video   |", 0), 0u) << text;
		EXPECT_NE(text.find(std::string("[driverCallback:3] ") + expected[i]), std::string::npos) << text;
	}
	// This is repeat 9, not a power of two, so it is only counted.
	debug_logThreadSafe(4, LOG_VIDEO, "other", "%s", "lost device");
	EXPECT_EQ(log.lines.size(), 4u) << "the same text from another place is a repeat";
	debug_logThreadSafe(4, LOG_VIDEO, "other", "%s", "fresh");
	// New text first flushes the pending count, 9 - 8 = 1, and is then written itself, hence two
	// more lines. The flushed summary has no prefix.
	ASSERT_EQ(log.lines.size(), 6u);
	EXPECT_EQ(log.lines[4].text, "last message repeated 1 times (total 9 repeats)");
}

TEST(Debug, StandardErrorAppendsLineFeed)
{
	debug_init();
	debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
	testing::internal::CaptureStderr();
	// A line feed is added unless the text already ends in one; a line feed inside the text does
	// not count.
	debug_callback_stderr(nullptr, "a\nb", LOG_MAIN);
	debug_callback_stderr(nullptr, "c\n", LOG_MAIN);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\nb\nc\n");
	debug_exit();
}

TEST(Debug, FileOutput)
{
	const fs::path dir = makeTempDir(fs::temp_directory_path().string());
	ASSERT_FALSE(dir.empty());
	const std::string name = (dir / "run.log").string();
	// The file name travels to the file callbacks through this object's address.
	VxString nameSlot = VxString::fromUtf8(name);
	debug_init();
	debug_register_callback(debug_callback_file, debug_callback_file_init, debug_callback_file_exit, &nameSlot);
	EXPECT_EQ(std::string(debug_logFilePath()), name);
	debug_log(1, LOG_ERROR, "f", "has\ninner");
	debug_log(2, LOG_ERROR, "f", "plain");
	debug_exit();
	const std::string content = readAll(name);
	EXPECT_EQ(content.rfind("--- Starting log [", 0), 0u);
	// Unlike standard error, the file output adds no line feed when the text holds one anywhere,
	// so the next line's part name follows "inner" directly.
	EXPECT_NE(content.find("[f:1] has\ninnererror   |"), std::string::npos)
	    << "no line feed added to a text holding one";
	EXPECT_NE(content.find("[f:2] plain\n"), std::string::npos);

	// A file that cannot be opened is reported and not registered.
	const std::string missing = (dir / "no" / "such.log").string();
	VxString missingSlot = VxString::fromUtf8(missing);
	debug_init();
	// With no file to write to, the failure is reported on standard error.
	testing::internal::CaptureStderr();
	debug_register_callback(debug_callback_file, debug_callback_file_init, debug_callback_file_exit, &missingSlot);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Could not open " + missing + " for appending!"), std::string::npos);
	EXPECT_NE(err.find("Failed to initialise debug callback, debugfile set to [" + missing + "]!"), std::string::npos);
	debug_exit();
	fs::remove_all(dir);
}

TEST(Debug, FileOutputMasksUserFolder)
{
	// Windows-style names are plain relative file names here.
	const fs::path dir = makeTempDir(fs::temp_directory_path().string());
	ASSERT_FALSE(dir.empty());
	// The log name is relative, so the working folder moves into the temporary one. It is shared
	// by the whole process and is put back before that folder is removed.
	const fs::path cwd = fs::current_path();
	fs::current_path(dir);
	const std::string windowsName = "C:\\Users\\alice\\logs\\run.log";
	VxString windowsSlot = VxString::fromUtf8(windowsName);
	debug_init();
	debug_register_callback(debug_callback_file, debug_callback_file_init, debug_callback_file_exit, &windowsSlot);
	debug_exit();
	// Only the drive, the Users folder and the user's name are masked, and only in the header: the
	// file itself is still found under its full name.
	EXPECT_EQ(readAll(dir / windowsName), "--- Starting log [[WIN_USER_FOLDER]\\logs\\run.log]---\n");
	fs::current_path(cwd);
	fs::remove_all(dir);

	const fs::path home = makeTempDir("/home");
	// Creating a folder in /home often needs special rights, so failing to do so skips this part
	// and does not fail the test.
	if (home.empty())
	{
		GTEST_SKIP() << "/home is not writable";
	}
	const std::string homeName = (home / "logs.txt").string();
	VxString homeSlot = VxString::fromUtf8(homeName);
	debug_init();
	debug_register_callback(debug_callback_file, debug_callback_file_init, debug_callback_file_exit, &homeSlot);
	debug_exit();
	EXPECT_EQ(readAll(homeName), "--- Starting log [[USER_HOME]/logs.txt]---\n");
	fs::remove_all(home);
}

TEST(Debug, FatalAndPopupShowDialogs)
{
	struct Seen
	{
		std::vector<std::string> titles;
		std::vector<std::string> urls;
	};
	// The hook lambdas capture nothing, so what they record has to be static. The assignment below
	// clears it in case the test runs again in the same process.
	static Seen seen;
	seen = {};
	DebugPlatformHooks hooks;
	hooks.showDialog = [](DebugDialogType, const char *title, const char *, const char *const *, int buttonCount, int,
	                      int) -> int
	{
		// A dialog without buttons is marked as plain. Every dialog is answered with 1.
		seen.titles.push_back(title + std::string(buttonCount == 0 ? " (plain)" : ""));
		return 1;
	};
	hooks.openURL = [](const char *url)
	{
		seen.urls.push_back(url);
		// Reporting failure brings up the "Failed to open URL" dialog.
		return false;
	};
	hooks.selectFileInFileManager = [](const char *) { return true; };
	hooks.openCrashReportFolder = []
	{
		seen.urls.push_back("crash folder");
		return true;
	};
	debug_setPlatformHooks(hooks);
	{
		LogCapture log;
		debug_log(1, LOG_POPUP, "f", "look");
		debug_log(2, LOG_FATAL, "f", "dead");
	}
	// Default hooks go back in, so that later messages do not reach the recorders.
	debug_setPlatformHooks({});
	const std::vector<std::string> expected = {"Vexmoor has detected a problem. (plain)",
	                                           "Vexmoor has quit unexpectedly.", "Failed to open URL",
	                                           "Unable to open debug log."};
	EXPECT_EQ(seen.titles, expected);
	EXPECT_EQ(seen.urls.size(), 2u);
	const DebugPlatformHooks defaults;
	EXPECT_EQ(defaults.openURL, &cocoaOpenURL) << "links open through the desktop glue by default";
}

TEST(Debug, RepeatStateIsPerThread)
{
	LogCapture log;
	// Both threads log exactly the same line. With shared repeat state, the second thread's first
	// message would count as a repeat and only one line would appear.
	auto logTwice = []
	{
		debug_log(9, LOG_MAIN, "worker", "same text");
		debug_log(9, LOG_MAIN, "worker", "same text");
	};
	logTwice();
	std::thread(logTwice).join();
	// Each thread writes its first line; only its own repeat is suppressed.
	ASSERT_EQ(log.lines.size(), 2u);
	EXPECT_NE(log.lines[1].text.find("[worker:9] same text"), std::string::npos);
}
