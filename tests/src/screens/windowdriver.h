// Helpers of the screens' window tests: a driver thread in the program's own process runs checks on the main thread
// between frames, pushes synthetic input into the window system's queue and reads frames back as PNG files.
#pragma once

#include "lib/ivis_opengl/screen.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/widget/screen.h"
#include "src/hci/intforms.h"
#include "src/hci/radar.h"
#include "src/map/pathfinding.h"
#include "src/main/startup.h"
#include "tests/sdl/pushed_input.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace windowdriver
{
using namespace std::chrono_literals;

// The configuration folder of the program the window test runs (its screenshots go under "shots").
inline std::string configDir;

// Runs the function on the main thread and waits for its answer. A task posted before the program has set up its
// task queue would be dropped, so posting waits for the queue first; a task dropped all the same is posted again.
template <typename F> auto onMain(F f) -> decltype(f())
{
	using R = decltype(f());
	constexpr uint32_t noQueue = 0xFFFFFFFFu;
	for (int i = 0; i < 12000 && vxMainThreadTaskEventType() == noQueue; ++i)
		std::this_thread::sleep_for(5ms);
	for (int attempt = 0; attempt < 30; ++attempt)
	{
		auto promise = std::make_shared<std::promise<R>>();
		auto future = promise->get_future();
		vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
		    [promise, f]
		    {
			    if constexpr (std::is_void_v<R>)
			    {
				    f();
				    promise->set_value();
			    }
			    else
			    {
				    promise->set_value(f());
			    }
		    }));
		if (future.wait_for(2s) == std::future_status::ready)
			return future.get();
	}
	fprintf(stderr, "main thread did not answer\n");
	_exit(90);
}

// A state the next step needs can take tens of seconds on a slow, loaded machine (a starved software renderer, a
// fresh shader cache): the wait allows a minute unless told otherwise.
inline bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = 60s)
{
	const auto end = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < end)
	{
		if (onMain(condition))
			return true;
		std::this_thread::sleep_for(100ms);
	}
	return false;
}

#define CHECK_OR_EXIT(cond, code)                                                                                      \
	do                                                                                                                 \
	{                                                                                                                  \
		if (!(cond))                                                                                                   \
		{                                                                                                              \
			fprintf(stderr, "failed: %s\n", #cond);                                                                    \
			_exit(code);                                                                                               \
		}                                                                                                              \
	} while (0)

// Asks for a screenshot under the configuration folder and waits until the PNG file is whole; `sameFrame` runs on
// the main thread just before the request, so that what it sets holds in the frame captured.
inline void screenshot(const std::string &configDir, const std::string &name,
                       const std::function<void()> &sameFrame = nullptr)
{
	std::this_thread::sleep_for(500ms); // a few frames with the new state
	onMain(
	    [name, sameFrame]
	    {
		    if (sameFrame)
			    sameFrame();
		    screen_RequestScreenshotNamed("shots/" + name + ".png");
	    });
	const std::string path = configDir + "/shots/" + name + ".png";
	static const std::string pngEnd("IEND\xAE\x42\x60\x82", 8);
	// A large frame on a loaded machine takes seconds to encode.
	for (int i = 0; i < 600; ++i)
	{
		std::ifstream in(path, std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		const std::string data = s.str();
		if (data.size() > pngEnd.size() && data.compare(data.size() - pngEnd.size(), pngEnd.size(), pngEnd) == 0)
			return;
		std::this_thread::sleep_for(50ms);
	}
	fprintf(stderr, "screenshot %s not written\n", name.c_str());
	_exit(95);
}

// A frame of a game on a slow, loaded machine can take seconds: the wait allows a minute.
inline void waitFrames(uint32_t count)
{
	const uint32_t start = onMain([] { return frameGetFrameNumber(); });
	CHECK_OR_EXIT(waitFor([start, count] { return frameGetFrameNumber() - start >= count; }, 60s), 93);
}

// Pushes the event and waits until the program has run that many frames with it.
inline void push(SDL_Event event, uint32_t frames = 2)
{
	static std::once_flag onlyPushed;
	std::call_once(onlyPushed, [] { onMain([] { pushedinput::keepOnlyPushedInput(); }); });
	pushedinput::markPushed(event);
	event.common.timestamp = SDL_GetTicksNS();
	SDL_PushEvent(&event);
	waitFrames(frames);
}

inline void movePointer(int x, int y)
{
	SDL_Event e{};
	e.type = SDL_EVENT_MOUSE_MOTION;
	e.motion.x = float(x);
	e.motion.y = float(y);
	push(e);
}

// A pushed press or release of the button at the point.
inline SDL_Event buttonEvent(int x, int y, uint8_t button, bool down)
{
	SDL_Event e{};
	e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
	e.button.button = button;
	e.button.down = down;
	e.button.clicks = 1;
	e.button.x = float(x);
	e.button.y = float(y);
	pushedinput::markPushed(e);
	return e;
}

// The release follows as soon as one frame has run with the button down: on a slow machine a few frames can pass
// two seconds, and a button held that long counts as held, not clicked.
inline void pressButton(int x, int y, bool down, uint8_t button = SDL_BUTTON_LEFT)
{
	push(buttonEvent(x, y, button, down), down ? 1 : 2);
}

// The main-thread task that pushes the release of a click. A task the main thread answers late is posted again by
// onMain: only its first run pushes the release.
inline std::function<void()> releaseOnce(const SDL_Event &release)
{
	auto released = std::make_shared<bool>(false);
	return [release, released]
	{
		if (*released)
			return;
		SDL_Event now = release;
		now.common.timestamp = SDL_GetTicksNS();
		SDL_PushEvent(&now);
		*released = true;
	};
}

// A click: the press is taken in one frame and the release at the start of the next, before any widget runs again.
// Each poll of the event loop ends at a marker SDL queues when the poll starts, so an event pushed while a poll runs
// waits for the next poll: the release is pushed by a task that follows the press in the queue and runs in the poll
// that takes the press. Pushed one poll later (when that frame had run), the release was taken a whole frame late,
// and a frame of seconds at 1920 x 1080 on a loaded machine turned the click into a held press (a panel's option
// then does what holding it does, and its click is lost).
inline void clickAt(int x, int y, uint8_t button = SDL_BUTTON_LEFT)
{
	movePointer(x, y);
	SDL_Event press = buttonEvent(x, y, button, true);
	const SDL_Event release = buttonEvent(x, y, button, false);
	press.common.timestamp = SDL_GetTicksNS();
	SDL_PushEvent(&press);
	onMain(releaseOnce(release));
	waitFrames(2);
}

// A click on something that moves, as a person follows it with the pointer: the pointer goes where `where` says it
// is drawn, and the press goes where the last frame drew it when the press is pushed (read on the main thread in the
// same task), so that it meets the thing a frame or two later instead of the four of a click at a point read before
// it. Gives the point pressed, or (-1, -1) when `where` has none (the thing is gone or out of the view); then no
// click is made.
inline std::pair<int, int> clickWhereDrawn(const std::function<std::pair<int, int>()> &where,
                                           uint8_t button = SDL_BUTTON_LEFT)
{
	const auto first = onMain(where);
	if (first.first < 0)
		return first;
	movePointer(first.first, first.second);
	// A copy of the task posted again by onMain (no answer within 2 s) gives the first one's point and presses no more.
	auto done = std::make_shared<std::pair<int, int>>(-2, -2);
	const auto pressed = onMain(
	    [where, button, done]
	    {
		    if (done->first != -2)
			    return *done;
		    const auto at = where();
		    *done = at;
		    if (at.first < 0)
			    return at;
		    SDL_Event motion{};
		    motion.type = SDL_EVENT_MOUSE_MOTION;
		    motion.motion.x = float(at.first);
		    motion.motion.y = float(at.second);
		    pushedinput::markPushed(motion);
		    SDL_Event press = buttonEvent(at.first, at.second, button, true);
		    motion.common.timestamp = press.common.timestamp = SDL_GetTicksNS();
		    SDL_PushEvent(&motion);
		    SDL_PushEvent(&press);
		    // As in clickAt: the release comes from a task queued after the press, so it is taken in the next poll.
		    vxPostToMainThread(
		        new VX_MAINTHREADEXECFUNC(releaseOnce(buttonEvent(at.first, at.second, button, false))));
		    return at;
	    });
	if (pressed.first >= 0)
		waitFrames(3);
	return pressed;
}

// A box dragged with the left button, as a player selects the units inside it.
inline void dragSelectBox(int x1, int y1, int x2, int y2)
{
	movePointer(x1, y1);
	pressButton(x1, y1, true);
	for (int i = 1; i <= 6; ++i)
		movePointer(x1 + (x2 - x1) * i / 6, y1 + (y2 - y1) * i / 6);
	pressButton(x2, y2, false);
}

// Moves the pointer, waits until the program has seen it there and gives what `read` finds then (what lies under
// the pointer is current), read on the main thread in the same task that sees the pointer arrived: each task of
// its own costs a frame, seconds of a software-rendered frame at 1920 x 1080. Empty when the pointer did not arrive
// within the limit.
template <typename F>
auto pointAtAndRead(int x, int y, F read, std::chrono::milliseconds limit = 60s) -> std::optional<decltype(read())>
{
	using R = decltype(read());
	movePointer(x, y);
	const auto end = std::chrono::steady_clock::now() + limit;
	for (;;)
	{
		std::optional<R> seen = onMain(
		    [x, y, read]() -> std::optional<R>
		    {
			    if (getMouseX() != x || getMouseY() != y)
				    return std::nullopt;
			    return read();
		    });
		if (seen || std::chrono::steady_clock::now() >= end)
			return seen;
		std::this_thread::sleep_for(100ms);
	}
}

// Moves the pointer and waits until the program has seen it there: what lies under the pointer is then current.
inline void pointAt(int x, int y)
{
	if (!pointAtAndRead(x, y, [] { return true; }))
	{
		fprintf(stderr, "the pointer did not arrive at %d, %d\n", x, y);
		_exit(89);
	}
}

// A pushed press or release of a key; a key pressed stays held until it is released.
inline void pushKey(SDL_Scancode scancode, SDL_Keycode keycode, bool down)
{
	SDL_Event k{};
	k.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
	k.key.scancode = scancode;
	k.key.key = keycode;
	k.key.down = down;
	push(k);
}

inline void tapKey(SDL_Scancode scancode, SDL_Keycode keycode)
{
	for (bool down : {true, false})
		pushKey(scancode, keycode, down);
}

inline void typeText(const std::string &text)
{
	SDL_Event t{};
	t.type = SDL_EVENT_TEXT_INPUT;
	t.text.text = SDL_strdup(text.c_str());
	push(t);
}

// A form still opening or closing hides its children from the mouse.
inline bool animating(const WIDGET &widget)
{
	auto *form = dynamic_cast<const W_FORM *>(&widget);
	auto *animated = dynamic_cast<const IntFormAnimated *>(&widget);
	return (form && (form->childrenSuppressed || form->isMinimized())) || (animated && animated->isClosing());
}

// The widget takes clicks: it and every form it sits in are shown and done sliding.
inline bool clickable(WIDGET *widget)
{
	if (widget == nullptr)
		return false;
	// A screen's root form is run and drawn whatever its own hidden flag (a popover's overlay hides its root form so
	// that the root never takes the mouse), so only the widgets under it count.
	for (WIDGET *w = widget; w != nullptr && (w == widget || w->parent() != nullptr); w = w->parent().get())
		if (!w->visible() || (w != widget && animating(*w)))
			return false;
	return true;
}

// Clicks the middle of the widget the function finds once it takes clicks, within a minute; the session ends with
// `failCode` when it never does. The check and the widget's position come from one task on the main thread: a frame of
// a software-rendered game takes seconds on a slow machine, and asking for the position in a task of its own cost one
// more frame per click (and could find the widget moved or gone since the check).
inline void clickWidget(const std::function<WIDGET *()> &find, uint8_t button = SDL_BUTTON_LEFT, int failCode = 91)
{
	const auto end = std::chrono::steady_clock::now() + 60s;
	for (;;)
	{
		const auto p = onMain(
		    [find]() -> std::optional<std::pair<int, int>>
		    {
			    WIDGET *w = find();
			    if (!clickable(w))
				    return std::nullopt;
			    return std::make_pair(w->absolutePosX() + w->width() / 2, w->absolutePosY() + w->height() / 2);
		    });
		if (p)
		{
			clickAt(p->first, p->second, button);
			return;
		}
		if (std::chrono::steady_clock::now() >= end)
		{
			fprintf(stderr, "widget to click not found\n");
			_exit(failCode);
		}
		std::this_thread::sleep_for(100ms);
	}
}

// Asks the program to end, as closing its window does.
inline void quitProgram()
{
	SDL_Event quit{};
	quit.type = SDL_EVENT_QUIT;
	SDL_PushEvent(&quit);
}

// The radar pixel whose tile lies nearest to the world position, as the radar maps its pixels to tiles; with
// `open`, only tiles a wheeled unit may drive onto, as a player clicks beside a building rather than on it.
inline std::pair<int, int> radarPointOver(const Vector2i &world, bool open = false)
{
	return onMain(
	    [world, open]
	    {
		    const RadarGeometry radar = radarGeometry();
		    std::pair<int, int> best{-1, -1};
		    int64_t bestDistance = INT64_MAX;
		    for (int y = radar.centreY - int(radar.height) / 2 + 2; y < radar.centreY + int(radar.height) / 2 - 2; ++y)
			    for (int x = radar.centreX - int(radar.width) / 2 + 2; x < radar.centreX + int(radar.width) / 2 - 2;
			         ++x)
			    {
				    if (!getRadarWidget()->hitTest(x, y))
					    continue;
				    int tx = 0, ty = 0;
				    radarScreenToTile(x, y, &tx, &ty);
				    if (open && fpathIsTileBlocking(tx, ty, PROPULSION_TYPE_WHEELED))
					    continue;
				    const int64_t dx = int64_t(tx) * TILE_UNITS - world.x, dy = int64_t(ty) * TILE_UNITS - world.y;
				    if (dx * dx + dy * dy < bestDistance)
				    {
					    bestDistance = dx * dx + dy * dy;
					    best = {x, y};
				    }
			    }
		    return best;
	    });
}

// Clicks the widget `find` gives until `reached` holds, within a minute. A click that a screen still being built
// let pass is repeated, but only while `stillHere` says the screen the click was meant for is still the current one,
// so a click that was taken is never doubled.
inline bool clickUntil(const std::function<WIDGET *()> &find, const std::function<bool()> &stillHere,
                       const std::function<bool()> &reached, std::chrono::milliseconds limit = 60s)
{
	const auto end = std::chrono::steady_clock::now() + limit;
	clickWidget(find);
	while (std::chrono::steady_clock::now() < end)
	{
		if (waitFor(reached, 10s))
			return true;
		if (onMain([find, stillHere] { return stillHere() && clickable(find()); }))
			clickWidget(find);
	}
	return onMain(reached);
}

// A folder of the test's own under the temporary directory (TMPDIR when set), so that tests run side by side never
// share one; removed when the test ends, after its PNG frames are copied into the folder VX_KEEP_SHOTS names, when
// that is set, to be looked at.
class SessionFolder
{
public:
	explicit SessionFolder(const char *prefix)
	{
		std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
		if (mkdtemp(pattern.data()) != nullptr)
			folder = pattern;
	}
	~SessionFolder()
	{
		if (folder.empty())
			return;
		std::error_code error;
		if (const char *keep = getenv("VX_KEEP_SHOTS"))
		{
			std::filesystem::create_directories(keep, error);
			for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, error))
				if (entry.is_regular_file() && entry.path().extension() == ".png")
					std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / entry.path().filename(),
					                           std::filesystem::copy_options::overwrite_existing, error);
		}
		std::filesystem::remove_all(folder, error);
	}
	SessionFolder(const SessionFolder &) = delete;
	SessionFolder &operator=(const SessionFolder &) = delete;

	// Empty when the folder could not be made.
	const std::string &path() const { return folder; }

private:
	std::string folder;
};

// The whole text of a file; empty when it cannot be read.
inline std::string fileText(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// The lines of a game's output and log files that tell of an error or a failed assertion: any of them fails a
// window test.
inline std::vector<std::string> gameLogFaults(const std::string &text)
{
	std::vector<std::string> faults;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);)
		if (line.rfind("error", 0) == 0 || line.rfind("fatal", 0) == 0 || line.find("Assert in") != std::string::npos)
			faults.push_back(line);
	return faults;
}

// Waits for a child process to end; its exit code (100 + the signal when killed), or -1 after killing it when it ran
// past the time.
inline int waitChild(pid_t pid, int seconds)
{
	int status = 0;
	for (int i = 0; i < seconds * 20; ++i)
	{
		if (waitpid(pid, &status, WNOHANG) == pid)
			return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
		std::this_thread::sleep_for(50ms);
	}
	kill(pid, SIGKILL);
	waitpid(pid, &status, 0);
	return -1;
}

// The environment this binary started with, taken before any test ran: tests change variables of their own
// process (a trusted certificate bundle, the graphics layers a renderer switched off) that a program started later
// must not inherit.
inline const std::vector<std::string> startingEnvironment = []
{
	std::vector<std::string> variables;
	for (char **variable = environ; variable != nullptr && *variable != nullptr; ++variable)
		variables.emplace_back(*variable);
	return variables;
}();

// Starts the session test `sessionTest` of this binary in a fresh process (a forked copy would inherit the window
// system connection and the state of every test run before it) with the environment the binary started with and
// the variables given, none of this process's open files but its output, and its error output in `logPath` (this
// process's own when empty); returns its pid.
inline pid_t startSessionProcess(const std::string &sessionTest,
                                 const std::vector<std::pair<std::string, std::string>> &environment,
                                 const std::string &logPath)
{
	std::vector<std::string> variables;
	for (const std::string &variable : startingEnvironment)
	{
		const std::string name = variable.substr(0, variable.find('='));
		if (std::none_of(environment.begin(), environment.end(), [&name](const auto &v) { return v.first == name; }))
			variables.push_back(variable);
	}
	for (const auto &[name, value] : environment)
		variables.push_back(name + "=" + value);
	std::vector<char *> envp;
	for (std::string &variable : variables)
		envp.push_back(variable.data());
	envp.push_back(nullptr);
	std::string filter = "--gtest_filter=" + sessionTest;
	std::string self = "vx_game_tests", disabled = "--gtest_also_run_disabled_tests";
	char *argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
	const pid_t pid = fork();
	if (pid == 0)
	{
		if (!logPath.empty())
		{
			const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			if (log < 0 || dup2(log, STDERR_FILENO) < 0)
				_exit(97);
		}
		close_range(3, ~0U, 0);
		execve("/proc/self/exe", argv, envp.data());
		_exit(96);
	}
	return pid;
}

// Runs a session of this binary's session test at 1280 x 800 and 1920 x 1080 at once, each in a configuration
// folder of its own whose player has dismissed the missing-videos notice and the offer of a larger display scale
// (which covers the top of the larger window) for good; the session reads its name,
// folder and size from the variables `prefix`_SESSION, _CONFIG and _SIZE, and names its frames "<name>-<size>".
// `prepare`, when given, writes what else a session's configuration folder needs before the session starts (a
// launch file). Fails on a run's exit code, on any error or assertion line of its output and log files, on a crash
// report and on each frame of `shots` missing.
inline void playSessionAtBothSizes(const std::string &sessionTest, const std::string &prefix, const std::string &session,
                                   const std::vector<std::string> &shots, int seconds = 1500,
                                   const std::function<void(const std::string &configDir)> &prepare = nullptr)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	struct Run
	{
		std::string size;
		std::unique_ptr<SessionFolder> folder;
		std::string dir, log;
		pid_t pid = -1;
	};
	std::vector<Run> runs;
	for (const char *size : {"1280x800", "1920x1080"})
	{
		Run run;
		run.size = size;
		run.folder = std::make_unique<SessionFolder>("vxsession");
		ASSERT_FALSE(run.folder->path().empty());
		run.dir = run.folder->path() + "/config";
		std::filesystem::create_directories(run.dir + "/shots");
		std::ofstream(run.dir + "/notifications.json") << R"({"notifications": {"campaignVideoNotification": )"
		                                                  R"({"skip": true}, "displayscale::prompt_increase": )"
		                                                  R"({"skip": true}}})";
		if (prepare)
			prepare(run.dir);
		run.log = run.folder->path() + "/play.txt";
		run.pid = startSessionProcess(
		    sessionTest, {{prefix + "_SESSION", session}, {prefix + "_CONFIG", run.dir}, {prefix + "_SIZE", size}},
		    run.log);
		runs.push_back(std::move(run));
	}
	for (Run &run : runs)
	{
		SCOPED_TRACE(run.size);
		const int code = waitChild(run.pid, seconds);
		std::string logs = fileText(run.log);
		EXPECT_EQ(code, 0) << logs.substr(logs.size() > 6000 ? logs.size() - 6000 : 0);
		// What a session measured is told in the test's own output.
		for (size_t at = logs.find("measured: "); at != std::string::npos; at = logs.find("measured: ", at + 1))
			printf("%s %s\n", run.size.c_str(), logs.substr(at, logs.find('\n', at) - at).c_str());
		std::error_code error;
		for (const auto &entry : std::filesystem::directory_iterator(run.dir + "/logs", error))
			logs += fileText(entry.path().string());
		for (const std::string &line : gameLogFaults(logs))
			ADD_FAILURE() << line;
		for (const auto &entry : std::filesystem::recursive_directory_iterator(run.dir, error))
			if (entry.path().filename().string().rfind("crash-", 0) == 0)
				ADD_FAILURE() << entry.path().string() << ":\n" << fileText(entry.path().string());
		for (const std::string &name : shots)
			EXPECT_TRUE(std::filesystem::exists(run.dir + "/shots/" + name + "-" + run.size + ".png")) << name;
	}
}

// Runs the program in this process with the command line given (its first word the program's name), while the
// driver runs on a thread of its own; a driver that returns has a minute for the program to end.
[[noreturn]] inline void runProgramWithCommandLine(const std::function<void()> &driver, std::vector<std::string> args)
{
	std::thread(
	    [driver]
	    {
		    driver();
		    std::this_thread::sleep_for(60s);
		    fprintf(stderr, "the program did not end\n");
		    _exit(92);
	    })
	    .detach();
	std::vector<char *> argv;
	for (auto &a : args)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	_exit(realmain(int(args.size()), argv.data()));
}

// Runs the program at 800 x 600 on OpenGL without sound, its configuration in `configDir`, driven as above.
[[noreturn]] inline void runProgramWithDriver(const std::function<void()> &driver,
                                              std::vector<std::string> extraArguments = {})
{
	std::vector<std::string> args = {"vexmoor", "--configdir=" + configDir, "--resolution=800x600",
	                                 "--gfxbackend=opengl", "--nosound"};
	args.insert(args.end(), extraArguments.begin(), extraArguments.end());
	runProgramWithCommandLine(driver, std::move(args));
}
} // namespace windowdriver
