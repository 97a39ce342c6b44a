// The program's log: one entry point, parts switched on and off, repeat suppression,
// pluggable outputs (standard error, a file) and assertions that report and continue.
//
// Call sites test the part flag before anything is formatted: use debug()/debugIfEnabled()
// and ASSERT()/debugAssert(), not debug_log() directly.
#pragma once

#include "lib/framework/platformglue.h"

#include <cstdint>

enum code_part
{
	LOG_ALL,
	LOG_MAIN,
	LOG_SOUND,
	LOG_VIDEO,
	LOG_VX,
	LOG_3D,
	LOG_TEXTURE,
	LOG_NET,
	LOG_MEMORY,
	LOG_WARNING,
	LOG_ERROR,
	LOG_NEVER,
	LOG_SCRIPT,
	LOG_MOVEMENT,
	LOG_ATTACK,
	LOG_FOG,
	LOG_SENSOR,
	LOG_GUI,
	LOG_MAP,
	LOG_SAVE,
	LOG_SYNC,
	LOG_DEATH,
	LOG_LIFE,
	LOG_GATEWAY,
	LOG_MESSAGE,
	LOG_INFO,
	LOG_TERRAIN,
	LOG_FEATURE,
	LOG_FATAL,
	LOG_INPUT,
	LOG_POPUP,
	LOG_CONSOLE,
	LOG_ACTIVITY,
	LOG_RESEARCH,
	LOG_SAVEGAME,
	LOG_REPAIRS,
	LOG_LOBBY,
	LOG_LAST // count of parts, not a part
};

// An output receives finished lines. `data` is the output's own slot.
typedef void (*DebugWriteFunction)(void **data, const char *text, code_part part);
typedef bool (*DebugInitFunction)(void **data);
typedef void (*DebugExitFunction)(void **data);

extern bool debugPartEnabled[LOG_LAST];
extern bool assertTrapEnabled;
extern char lastScriptEventName[1024];
extern int32_t tracedObjectId;

// Name of a part ("all" … "lobby", "last" for LOG_LAST); null when out of range.
const char *debugPartName(code_part part);

void debug_init();
void debug_exit();
void debug_register_callback(DebugWriteFunction write, DebugInitFunction init, DebugExitFunction exit, void *data);
bool debug_enable_switch(const char *partName);
// Asked before each finished line (fatal ones aside) is written, with its length: false holds the line back. The
// network core installs one that keeps what a peer makes the log say within that peer's share; none by default.
typedef bool (*DebugLineGate)(size_t length);
void debug_setLineGate(DebugLineGate gate);
void debug_setFlushStderr();
void debug_disableAssertTrap();

void debug_log(int line, code_part part, const char *function, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
// Trace line of one game object, written as given; the macro below makes every call site test the id first.
void debug_logWithId(int objectId, const char *function, const char *format, ...) __attribute__((format(printf, 3, 4)));
void debug_logMultiline(int line, code_part part, const char *function, const char *text);
void debug_logThreadSafe(int line, code_part part, const char *function, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
// The calling thread's last "error" message, once; null when there is no fresh one.
const char *debug_getLastError();
void debug_showFatalDialog(const char *text);
// Writes the second assertion line and raises the trap when enabled; used by the macros.
void debug_assertFailed(int line, const char *function, const char *location, const char *expression);

// Outputs provided here.
void debug_callback_stderr(void **data, const char *text, code_part part);
// The file output's slot holds a `VxString *` with the file name when registered (the caller keeps it);
// after a successful init it holds the open file.
void debug_callback_file(void **data, const char *text, code_part part);
bool debug_callback_file_init(void **data);
void debug_callback_file_exit(void **data);

// Path of the open log file; empty when there is no file output.
const char *debug_logFilePath();

// The window and dialogs live in the platform layer above this library; it installs them at start-up.
// Without them dialogs are not shown (headless runs and tests). Links and folders open through the
// desktop glue unless a caller replaces those too.
enum class DebugDialogType
{
	Information,
	Warning,
	Error
};
struct DebugPlatformHooks
{
	// Returns the 1-based number of the button pressed, 0 when nothing was shown; with no buttons,
	// a plain message box.
	int (*showDialog)(DebugDialogType type, const char *title, const char *message, const char *const *buttons,
	                  int buttonCount, int returnButton, int escapeButton) = nullptr;
	bool (*isFullscreen)() = nullptr;
	void (*setWindowed)() = nullptr;
	bool (*openURL)(const char *url) = cocoaOpenURL;
	bool (*selectFileInFileManager)(const char *path) = cocoaSelectFileInFinder;
	bool (*openCrashReportFolder)() = cocoaOpenUserCrashReportFolder;
};
void debug_setPlatformHooks(const DebugPlatformHooks &hooks);

#define VX_DEBUG_STRINGIFY2(x) #x
#define VX_DEBUG_STRINGIFY(x) VX_DEBUG_STRINGIFY2(x)

#define debugIfEnabled(part, ...)                                                                                      \
	do                                                                                                                 \
	{                                                                                                                  \
		if (debugPartEnabled[(part)])                                                                                  \
		{                                                                                                              \
			debug_log(__LINE__, (part), __func__, __VA_ARGS__);                                                        \
		}                                                                                                              \
	} while (0)
#define debug(part, ...) debugIfEnabled(part, __VA_ARGS__)

// Like the part test of debugIfEnabled: nothing is formatted unless the object is the traced one.
#define debug_logWithId(objectId, ...)                                                                                 \
	do                                                                                                                 \
	{                                                                                                                  \
		if (int(objectId) == tracedObjectId)                                                                           \
		{                                                                                                              \
			(debug_logWithId)((objectId), __VA_ARGS__);                                                                \
		}                                                                                                              \
	} while (0)

// Evaluates to the condition, so callers can branch on it.
#define debugAssert(expr, ...)                                                                                         \
	(static_cast<bool>(expr)                                                                                           \
	     ? true                                                                                                        \
	     : (debug_log(__LINE__, LOG_INFO, __func__, __VA_ARGS__),                                                      \
	        debug_assertFailed(__LINE__, __func__, __FILE__ ":" VX_DEBUG_STRINGIFY(__LINE__), #expr), false))
#define ASSERT(expr, ...) ((void)debugAssert(expr, __VA_ARGS__))
#define ASSERT_OR_RETURN(retval, expr, ...)                                                                            \
	do                                                                                                                 \
	{                                                                                                                  \
		if (!debugAssert(expr, __VA_ARGS__))                                                                           \
		{                                                                                                              \
			return retval;                                                                                             \
		}                                                                                                              \
	} while (0)
