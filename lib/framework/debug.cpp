// The log: formatting, repeat suppression, once-only warnings, outputs and the crash dialog.
#include "lib/framework/debug.h"
#include "lib/framework/debugfatal.h"
#include "lib/framework/notbuilt.h"

#include "lib/framework/timeutil.h"
#include "lib/framework/vxstring.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <strings.h>

#ifndef VX_BUG_REPORT_URL
#define VX_BUG_REPORT_URL "https://vexmoor.invalid/bugs"
#endif

namespace
{
constexpr size_t MAX_LEN_LOG_LINE = 1024;
constexpr size_t MAX_LEN_LAST_ERROR = 512;

// Indexed by code_part, so the order must follow that enum. The same names label the log lines and
// are what debug_enable_switch accepts.
const char *const partNames[LOG_LAST + 1] = {
    "all",   "main",    "sound",    "video",    "vx",       "3d",      "texture", "net",     "memory", "warning",
    "error", "never",   "script",   "movement", "attack",   "fog",     "sensor",  "gui",     "map",    "save",
    "sync",  "death",   "life",     "gateway",  "message",  "info",    "terrain", "feature", "fatal",  "input",
    "popup", "console", "activity", "research", "savegame", "repairs", "lobby",   "last"};

// One node in the list of outputs. Callbacks get the address of data, so they can replace it: the
// file output turns a file name into an open FILE.
struct DebugOutput
{
	DebugOutput *next = nullptr;
	DebugWriteFunction write = nullptr;
	DebugInitFunction init = nullptr;
	DebugExitFunction exit = nullptr;
	void *data = nullptr;
};

// The two buffers take turns holding the newest line and the one before it. next is the repeat
// count that triggers the next summary, and prev the count at the last one.
struct LogThreadState
{
	char buffers[2][MAX_LEN_LOG_LINE] = {};
	int current = 0;
	unsigned repeated = 0;
	unsigned next = 2;
	unsigned prev = 0;
	char lastError[MAX_LEN_LAST_ERROR] = {};
	bool lastErrorFresh = false;
};

// One state for all callers of debug_logThreadSafe, so repeats are counted across threads; mutex
// guards the other fields.
struct ThreadSafeState
{
	std::mutex mutex;
	char previous[MAX_LEN_LOG_LINE] = {};
	unsigned repeated = 0;
	unsigned prev = 0;
};

DebugOutput *outputs = nullptr;
VxString debugFileName;
// Empty while no log file is open, which debug_showFatalDialog relies on.
char logFilePath[MAX_LEN_LOG_LINE] = {};
bool flushStderr = false;
std::mutex warnedOnceMutex;
std::map<std::string, int> warnedOnce;
ThreadSafeState threadSafeState;
DebugPlatformHooks platformHooks;

// Each thread gets its own state at first use, so debug_log compares and counts without a lock,
// and repeats are only recognised within one thread.
LogThreadState &threadState()
{
	thread_local LogThreadState state;
	return state;
}

// Set by the main thread while other threads may be writing lines.
std::atomic<DebugLineGate> lineGate{nullptr};

void writeToOutputs(const char *text, code_part part)
{
	// Pairs with the release store in debug_setLineGate, so a thread that sees the new gate also
	// sees what was set up before it.
	const DebugLineGate gate = lineGate.load(std::memory_order_acquire);
	// The gate is asked once per line, not once per output, and a refused line reaches no output.
	// Fatal lines skip it.
	if (gate && part != LOG_FATAL && !gate(strlen(text)))
	{
		return;
	}
	for (DebugOutput *out = outputs; out != nullptr; out = out->next)
	{
		out->write(&out->data, text, part);
	}
}

void formatSummary(char *buffer, size_t size, unsigned repeated, unsigned prev)
{
	// The total is left out while it would equal the first number. At 4 repeats with prev 2, the
	// text says 2 times (total 4 repeats).
	if (repeated < 3)
	{
		snprintf(buffer, size, "last message repeated %u times", repeated - prev);
	}
	else
	{
		snprintf(buffer, size, "last message repeated %u times (total %u repeats)", repeated - prev, repeated);
	}
}

void writeSummary(unsigned repeated, unsigned prev, code_part part)
{
	char summary[MAX_LEN_LOG_LINE];
	formatSummary(summary, sizeof(summary), repeated, prev);
	writeToOutputs(summary, part);
}

// Cutting at the buffer size is intended everywhere in the log.
__attribute__((format(printf, 3, 4))) void formatTruncated(char *dest, size_t size, const char *format, ...)
{
	va_list ap;
	va_start(ap, format);
	vsnprintf(dest, size, format, ap);
	va_end(ap);
}

void copyTruncated(char *dest, size_t size, const char *src)
{
	snprintf(dest, size, "%s", src);
}

void timeText(char *buffer, size_t size)
{
	const std::time_t now = std::time(nullptr);
	const std::tm local = getLocalTime(now, true);
	strftime(buffer, size, "%H:%M:%S", &local);
}

// Buttons count from 1. Without a hook the answer is 0, which matches no button.
int showDialog(DebugDialogType type, const char *title, const char *message, const char *const *buttons,
               int buttonCount, int returnButton, int escapeButton)
{
	if (platformHooks.showDialog == nullptr)
	{
		return 0;
	}
	return platformHooks.showDialog(type, title, message, buttons, buttonCount, returnButton, escapeButton);
}

void showErrorNote(const char *title, const char *message)
{
	const char *const buttons[] = {"Continue"};
	showDialog(DebugDialogType::Error, title, message, buttons, 1, 1, 1);
}

// Keeps the user's name out of the log: "/home/name/a.log" becomes "[USER_HOME]/a.log". Both
// patterns are anchored, so only a leading folder is replaced.
std::string maskUserFolder(const std::string &path)
{
	static const std::regex windowsUser(R"(^[A-Za-z]:\\(Users|Documents and Settings)\\[^\\]+)");
	static const std::regex unixUser(R"(^\/(Users|home)\/[^\/]+)");
	std::string masked =
	    std::regex_replace(path, windowsUser, "[WIN_USER_FOLDER]", std::regex_constants::format_first_only);
	return std::regex_replace(masked, unixUser, "[USER_HOME]", std::regex_constants::format_first_only);
}
} // namespace

bool debugPartEnabled[LOG_LAST] = {};
bool assertTrapEnabled = false;
char lastScriptEventName[1024] = {};
int32_t tracedObjectId = -1;

const char *debugPartName(code_part part)
{
	if (part < LOG_ALL || part > LOG_LAST)
	{
		return nullptr;
	}
	return partNames[part];
}

void debug_init()
{
	// Everything starts off, so warnings too stay disabled until debug_enable_switch turns them
	// on.
	for (bool &enabled : debugPartEnabled)
	{
		enabled = false;
	}
	debugPartEnabled[LOG_ERROR] = true;
	debugPartEnabled[LOG_INFO] = true;
	debugPartEnabled[LOG_FATAL] = true;
	debugPartEnabled[LOG_POPUP] = true;
}

void debug_register_callback(DebugWriteFunction write, DebugInitFunction init, DebugExitFunction exit, void *data)
{
	auto *record = new DebugOutput;
	record->write = write;
	record->init = init;
	record->exit = exit;
	record->data = data;
	// init runs before the record is linked, so no line reaches an output that is not ready, and a
	// failed one is never called.
	if (init != nullptr && !init(&record->data))
	{
		fprintf(stderr, "Failed to initialise debug callback, debugfile set to [%s]!\n",
		        debugFileName.toUtf8().c_str());
		delete record;
		return;
	}
	// Appends at the end, so outputs get each line in the order they were registered.
	DebugOutput **tail = &outputs;
	while (*tail != nullptr)
	{
		tail = &(*tail)->next;
	}
	*tail = record;
}

void debug_exit()
{
	DebugOutput *out = outputs;
	// The list is detached first, so a line logged by an exit callback finds no outputs instead of
	// records being freed.
	outputs = nullptr;
	while (out != nullptr)
	{
		if (out->exit != nullptr)
		{
			out->exit(&out->data);
		}
		DebugOutput *next = out->next;
		delete out;
		out = next;
	}
	std::lock_guard<std::mutex> lock(warnedOnceMutex);
	warnedOnce.clear();
}

bool debug_enable_switch(const char *partName)
{
	if (partName == nullptr)
	{
		return false;
	}
	// Stops before LOG_LAST, which has a name but no entry in debugPartEnabled.
	for (int i = 0; i < LOG_LAST; ++i)
	{
		if (strcasecmp(partName, partNames[i]) != 0)
		{
			continue;
		}
		// "all" only switches on, while any other name toggles: giving "net" twice restores its
		// earlier setting.
		if (i == LOG_ALL)
		{
			for (bool &enabled : debugPartEnabled)
			{
				enabled = true;
			}
		}
		else
		{
			debugPartEnabled[i] = !debugPartEnabled[i];
		}
		return true;
	}
	return false;
}

void debug_setLineGate(DebugLineGate gate)
{
	lineGate.store(gate, std::memory_order_release);
}

void debug_setFlushStderr()
{
	flushStderr = true;
}

void debug_disableAssertTrap()
{
	assertTrapEnabled = false;
}

void debug_setPlatformHooks(const DebugPlatformHooks &hooks)
{
	platformHooks = hooks;
}

const char *debug_logFilePath()
{
	return logFilePath;
}

// Does not consult debugPartEnabled. A line passes through the once-only filter for warnings, then
// repeat suppression, and only then gets its time and goes to the outputs.
void debug_log(int line, code_part part, const char *function, const char *format, ...)
{
	LogThreadState &state = threadState();

	char message[MAX_LEN_LOG_LINE];
	va_list ap;
	va_start(ap, format);
	vsnprintf(message, sizeof(message), format, ap);
	va_end(ap);

	const char *lineFormat = "[%s:%d] %s";
	if (part == LOG_WARNING)
	{
		// The key is the function and the formatted text, so the same warning with another value
		// in it is logged again. The line number is stored but does not tell warnings apart.
		std::string key = std::string(function ? function : "") + "-" + message;
		std::lock_guard<std::mutex> lock(warnedOnceMutex);
		if (!warnedOnce.emplace(std::move(key), line).second)
		{
			return;
		}
		lineFormat = "[%s:%d] %s (**Further warnings of this type are suppressed.)";
	}

	char *current = state.buffers[state.current];
	snprintf(current, MAX_LEN_LOG_LINE, lineFormat, function ? function : "", line, message);

	// The buffers hold neither the time nor the part, so the same line still counts as a repeat
	// when logged later.
	if (strncmp(state.buffers[0], state.buffers[1], MAX_LEN_LOG_LINE) == 0)
	{
		++state.repeated;
		// Summaries come after 2, 4, 8 and so on repeats, so a line logged in a loop costs ever
		// fewer lines.
		if (state.repeated == state.next)
		{
			writeSummary(state.repeated, state.prev, part);
			state.prev = state.repeated;
			state.next *= 2;
		}
		state.current = 1 - state.current;
		return;
	}

	// Reports repeats not yet summarised. A line logged 6 times has 5 repeats; summaries came at 2
	// and 4, so this one says 1 time, total 5. A single repeat goes unmentioned.
	if (state.repeated != 0 && state.repeated != 1 && state.repeated != state.prev)
	{
		writeSummary(state.repeated, state.prev, part);
	}
	state.repeated = 0;
	state.next = 2;
	state.prev = 0;

	char time[32];
	timeText(time, sizeof(time));
	char finalLine[MAX_LEN_LOG_LINE];
	snprintf(finalLine, sizeof(finalLine), "%-8s|%s: %s", partNames[part], time, current);
	writeToOutputs(finalLine, part);

	if (part == LOG_POPUP)
	{
		// No buttons: the platform's plain message box.
		showDialog(DebugDialogType::Information, "Vexmoor has detected a problem.", current, nullptr, 0, 0, 0);
	}
	else if (part == LOG_FATAL)
	{
		debug_showFatalDialog(current);
	}
	else if (part == LOG_ERROR)
	{
		// Kept per thread for debug_getLastError; the text is cut to 511 characters.
		copyTruncated(state.lastError, sizeof(state.lastError), current);
		state.lastErrorFresh = true;
	}

	// Leaves this line in place as the one the next call compares with.
	state.current = 1 - state.current;
}

// The parentheses keep a function-like macro of the same name from expanding here. These lines
// bypass repeat suppression.
void(debug_logWithId)(int objectId, const char *function, const char *format, ...)
{
	char message[MAX_LEN_LOG_LINE];
	va_list ap;
	va_start(ap, format);
	vsnprintf(message, sizeof(message), format, ap);
	va_end(ap);

	char line[MAX_LEN_LOG_LINE];
	formatTruncated(line, sizeof(line), "[%6d]: [%s] %s", objectId, function ? function : "", message);
	writeToOutputs(line, LOG_INFO);
}

// Logs each line separately, so the length limit applies per line. "a\n\nb\n" gives three entries,
// the second empty; the final newline adds none.
void debug_logMultiline(int line, code_part part, const char *function, const char *text)
{
	if (text == nullptr)
	{
		return;
	}
	const char *start = text;
	while (*start != '\0')
	{
		const char *end = strchr(start, '\n');
		if (end == nullptr)
		{
			debug_log(line, part, function, "%s", start);
			return;
		}
		const std::string piece(start, end);
		// Passed as an argument and not as the format, so a percent sign in the text is printed as
		// it is.
		debug_log(line, part, function, "%s", piece.c_str());
		start = end + 1;
	}
}

void debug_logThreadSafe(int line, code_part part, const char *function, const char *format, ...)
{
	char buffer[MAX_LEN_LOG_LINE];
	char time[32];
	timeText(time, sizeof(time));
	const int prefixLength =
	    snprintf(buffer, sizeof(buffer), "%-8s|%s: [%s:%d] ", partNames[part], time, function ? function : "", line);
	if (prefixLength < 0)
	{
		writeToOutputs("ssprintf failed: encoding error", LOG_ERROR);
		return;
	}
	// snprintf returns the length it wanted, which can exceed the buffer; the clamp keeps message
	// inside it.
	const size_t offset = std::min(static_cast<size_t>(prefixLength), sizeof(buffer) - 1);
	char *message = buffer + offset;
	const size_t messageSize = sizeof(buffer) - offset;

	va_list ap;
	va_start(ap, format);
	vsnprintf(message, messageSize, format, ap);
	va_end(ap);

	char summary[128] = {};
	bool haveSummary = false;
	{
		// The lock covers the comparison and counters only. Outputs and the dialog run after it is
		// released, so a slow one does not hold up other threads here.
		std::unique_lock<std::mutex> lock(threadSafeState.mutex);
		// Only the message is compared, not the prefix, so the same text from two functions counts
		// as a repeat.
		if (strncmp(message, threadSafeState.previous, MAX_LEN_LOG_LINE) != 0)
		{
			if (threadSafeState.repeated != 0 && threadSafeState.repeated != 1 &&
			    threadSafeState.repeated != threadSafeState.prev)
			{
				formatSummary(summary, sizeof(summary), threadSafeState.repeated, threadSafeState.prev);
				haveSummary = true;
			}
			threadSafeState.repeated = 0;
			threadSafeState.prev = 0;
			copyTruncated(threadSafeState.previous, sizeof(threadSafeState.previous), message);
		}
		else
		{
			const unsigned count = ++threadSafeState.repeated;
			// Lets only powers of two from 2 up through: 4 & 3 is 0, while 6 & 5 is 4. The first
			// test excludes 1, which is also a power of two.
			if (count < 2 || (count & (count - 1)) != 0)
			{
				return;
			}
			// Replaces the message but keeps the prefix in buffer. previous still holds the
			// original text, so further repeats are recognised.
			formatSummary(message, messageSize, count, threadSafeState.prev);
			threadSafeState.prev = count;
			lock.unlock();
			writeToOutputs(buffer, part);
			return;
		}
	}
	if (haveSummary)
	{
		writeToOutputs(summary, part);
	}
	writeToOutputs(buffer, part);
	if (part == LOG_FATAL)
	{
		debug_showFatalDialog(message);
	}
}

const char *debug_getLastError()
{
	LogThreadState &state = threadState();
	// Each error is reported once, and only to the thread that logged it. The pointer returned
	// refers to that thread's buffer, which its next error overwrites.
	if (!state.lastErrorFresh)
	{
		return nullptr;
	}
	state.lastErrorFresh = false;
	return state.lastError;
}

void debug_assertFailed(int line, const char *function, const char *location, const char *expression)
{
	debug_log(line, LOG_INFO, function, "Assert in Vexmoor: %s (%s), last script event: '%s'", location, expression,
	          lastScriptEventName);
	if (assertTrapEnabled)
	{
		// Stops in an attached debugger; without one, the signal's default action ends the
		// process.
		raise(SIGTRAP);
	}
}

namespace
{
bool fatalDialogSuppressed = false;
}

void debug_logFatalWithoutDialog(int line, const char *function, const char *text)
{
	if (!debugPartEnabled[LOG_FATAL])
	{
		return;
	}
	// debug_log opens the dialog itself for fatal lines, so the flag is raised just for this call.
	fatalDialogSuppressed = true;
	debug_log(line, LOG_FATAL, function, "%s", text);
	fatalDialogSuppressed = false;
}

void debug_showFatalDialog(const char *text)
{
	if (fatalDialogSuppressed)
	{
		return;
	}
	if (platformHooks.isFullscreen != nullptr && platformHooks.setWindowed != nullptr && platformHooks.isFullscreen())
	{
		platformHooks.setWindowed();
	}
	// Has room for a full 1023-character log line and the closing text.
	char message[1152];
	snprintf(message, sizeof(message), "%s\n\nPlease check your logs and attach them along with a bug report. Thanks!",
	         text ? text : "");
	const char *const buttons[] = {"Show Log Files & Open Bug Reporter", "Ignore"};
	// Continues only for the first button. A missing dialog hook answers 0 and so returns here as
	// well.
	if (showDialog(DebugDialogType::Error, "Vexmoor has quit unexpectedly.", message, buttons, 2, 1, 2) != 1)
	{
		return;
	}

	const char *url = VX_BUG_REPORT_URL;
	// Each step that fails shows a note and the next one still runs, so a browser that won't open
	// does not hide the log file.
	if (platformHooks.openURL == nullptr || !platformHooks.openURL(url))
	{
		const std::string note =
		    std::string("Could not open URL: ") + url + "\nPlease open this URL manually in your web browser.";
		showErrorNote("Failed to open URL", note.c_str());
	}
	if (logFilePath[0] != '\0')
	{
		if (platformHooks.selectFileInFileManager == nullptr || !platformHooks.selectFileInFileManager(logFilePath))
		{
			showErrorNote("Cannot Display Log File",
			              "The attempt to open a Finder window highlighting the log file from this run failed.");
		}
	}
	else
	{
		showErrorNote("Unable to open debug log.", "The debug log subsystem has not yet been initialised.");
	}
	if (platformHooks.openCrashReportFolder != nullptr)
	{
		platformHooks.openCrashReportFolder();
	}
}

void debug_callback_stderr(void **, const char *text, code_part)
{
	const size_t length = strlen(text);
	if (length > 0 && text[length - 1] == '\n')
	{
		fputs(text, stderr);
	}
	else
	{
		fprintf(stderr, "%s\n", text);
	}
	if (flushStderr)
	{
		fflush(stderr);
	}
}

void debug_callback_file(void **data, const char *text, code_part)
{
	auto *file = static_cast<FILE *>(*data);
	if (file == nullptr)
	{
		return;
	}
	if (strchr(text, '\n') != nullptr)
	{
		fputs(text, file);
	}
	else
	{
		fprintf(file, "%s\n", text);
	}
}

// data comes in pointing to a VxString and leaves holding the open FILE. The name is copied, so
// the caller's string is not needed after registration.
bool debug_callback_file_init(void **data)
{
	const auto *fileName = static_cast<const VxString *>(*data);
	if (!debugAssert(fileName != nullptr, "Debug filename required"))
	{
		return false;
	}
	debugFileName = *fileName;
	const std::string name = fileName->toUtf8();
	FILE *file = fopen(name.c_str(), "w");
	if (file == nullptr)
	{
		fprintf(stderr, "Could not open %s for appending!\n", name.c_str());
		return false;
	}
	// Programs started through exec do not inherit the open log.
	fcntl(fileno(file), F_SETFD, FD_CLOEXEC);
	copyTruncated(logFilePath, sizeof(logFilePath), name.c_str());
	// Without a buffer, each line is handed to the system at once, so the last lines before a
	// crash are not lost. This must precede the first write.
	setvbuf(file, nullptr, _IONBF, 0);

	fprintf(file, "--- Starting log [%s]---\n", maskUserFolder(name).c_str());
	*data = file;
	return true;
}

void debug_callback_file_exit(void **data)
{
	auto *file = static_cast<FILE *>(*data);
	if (file != nullptr)
	{
		fclose(file);
	}
	*data = nullptr;
	// Tells debug_showFatalDialog that there is no longer a log file to show.
	logFilePath[0] = '\0';
}

void vxLogNotBuiltYet(const char *name)
{
	// Uses the warning part so that debug_log's once-only filter keeps a name called repeatedly
	// from filling the log.
	debug(LOG_WARNING, "not built yet: %s", name);
}
