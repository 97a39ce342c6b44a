// The built program's command line, settings file, headless and windowed runs and their exit codes.
#include "run_program.h"
#include "spawn_program.h"
#include "tests/ivis_opengl/vk_validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{
void writeTextFile(const std::string &path, const std::string &text)
{
	std::ofstream out(path, std::ios::binary);
	out << text;
}

std::vector<std::string> configKeys(const std::string &text)
{
	std::vector<std::string> keys;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line))
	{
		size_t eq = line.find('=');
		if (eq != std::string::npos)
			keys.push_back(line.substr(0, eq));
	}
	return keys;
}

bool caseInsensitiveSorted(const std::vector<std::string> &keys)
{
	auto lower = [](std::string s)
	{
		for (char &c : s)
			c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		return s;
	};
	for (size_t i = 1; i < keys.size(); ++i)
	{
		if (!(lower(keys[i - 1]) < lower(keys[i])))
			return false;
	}
	return true;
}

// Runs headless until the main loop is entered, then asks it to quit as a terminal would.
int runHeadlessAndStop(const std::string &config, std::vector<std::string> extra, std::string *output = nullptr)
{
	std::vector<std::string> args = {"--headless", "--autogame", "--debug=main", "--configdir=" + config};
	args.insert(args.end(), extra.begin(), extra.end());
	RunningProgram p = spawnVexmoor(args, config + "/../" + std::filesystem::path(config).filename().string() + ".out");
	bool entered = waitForText(p, p.outputPath, "Attempting to initialize backend: (headless)", 20000);
	std::string log;
	for (int i = 0; i < 200 && log.find("Entering main loop") == std::string::npos && entered; ++i)
	{
		log = readTextFile(findRunLog(config));
		usleep(20000);
	}
	int code = stopVexmoor(p, SIGTERM, 20000);
	if (output)
		*output = readTextFile(p.outputPath);
	return code;
}
} // namespace

TEST(CommandLine, HelpAndVersionPrintAndExitZero)
{
	ProgramResult help = runVexmoor({"--help", "--bogus"});
	EXPECT_EQ(help.exitCode, 0) << help.output;
	EXPECT_NE(help.output.find("Usage: "), std::string::npos);
	// The option column is 40 wide; hidden options print their column alone.
	auto row = [](std::string column, const std::string &help)
	{
		column.resize(std::max<size_t>(column.size(), 40), ' ');
		return "\n" + column + help + "\n";
	};
	for (const std::string &expected :
	     {row("  --configdir=configuration directory", "Set configuration directory"),
	      row("  --fullscreen", "Play in fullscreen mode"), row("  --vx-crash-rpt", ""),
	      row("  --debug-verbose-sync-logs-until=", ""),
	      row("  --gamelog-outputkey=[playerindex, playerposition]", "Game history log output key")})
		EXPECT_NE(help.output.find(expected), std::string::npos) << expected << help.output;

	ProgramResult version = runVexmoor({"--version"});
	EXPECT_EQ(version.exitCode, 0);
	EXPECT_NE(version.output.find("Vexmoor - Version: "), std::string::npos) << version.output;
}

TEST(CommandLine, RefusalsExitOneWithTheirMessageAndLeaveTheSettingsFile)
{
	const std::string config = makeTempFolder("refusals");
	const std::string settings = "[General]\nmyOwnKey=kept\nwidth=1111\n";
	writeTextFile(config + "/config", settings);
	const std::string cd = "--configdir=" + config;
	struct Case
	{
		std::vector<std::string> args;
		const char *message;
	};
	const Case cases[] = {
	    {{"--bogus", "--help"}, "Unrecognized option: --bogus"},
	    {{"-x"}, "Unrecognized option: -x"},
	    {{"--debug=nosuchpart"}, "Debug flag \"nosuchpart\" not found!"},
	    {{"--debug"}, "Usage: --debug=<flag>"},
	    {{"--configdir"}, "Unrecognised configuration directory"},
	    {{"--configdir=" + std::string(1100, 'a')}, "Configuration directory exceeds maximum supported length"},
	    // Shorter than the value buffer, but the whole argument does not fit the option buffer.
	    {{"--configdir=" + std::string(1015, 'a')}, "Configuration directory exceeds maximum supported length"},
	    {{"--configdir=\"/tmp/a", std::string(1100, 'b') + "\""},
	     "Configuration directory exceeds maximum supported length"},
	    {{"--convert-specular-map=nocolon"}, "Invalid convert-specular-map value - expecting format: "},
	    {{cd, "--gfxbackend=glide"}, "Unsupported / invalid gfxbackend value"},
	    {{cd, "--resolution=800"}, "Invalid parameter specified (format is WIDTHxHEIGHT, e.g. 800x600)"},
	    {{cd, "--game=cam_1a"}, "The game parameter requires one of the following keywords:CAM_1A"},
	    {{cd, "--portmapping=TRUE"}, "Invalid value for portmapping option"},
	    {{cd, "--mod"}, "Missing mod name?"},
	    {{cd, "--startplayers=-1"}, "Invalid start players count"},
	    {{cd, "--enablecmdinterface=unixsocket:"},
	     "Invalid enablecmdinterface unixsocket value (expecting unixsocket:path)"},
	    {{cd, "--host-chat-config="}, "Missing host-chat-config value"},
	    {{cd, "--jsbackend=none"}, "Unsupported / invalid jsbackend value"},
	    {{cd, "--loadreplay=nothere"}, "Unable to find specified replay"},
	    {{cd, "--saveandquit=noslash"}, "Bad savegame name (needs to be a full path)"},
	    {{cd, "--gamelog-output=log,file"}, "Unsupported / invalid gamelog-output value"},
	};
	for (const Case &c : cases)
	{
		ProgramResult r = runVexmoor(c.args);
		EXPECT_EQ(r.exitCode, 1) << c.args.back() << "\n" << r.output;
		EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args.back() << "\n" << r.output;
	}
	EXPECT_EQ(readTextFile(config + "/config"), settings);
}

TEST(CommandLine, MissingConfigurationFolderIsRefused)
{
	ProgramResult r = runVexmoor({"--configdir=/nonexistent-vexmoor-folder/sub", "--headless", "--autogame"});
	EXPECT_EQ(r.exitCode, 1) << r.output;
	EXPECT_NE(r.output.find("Error setting write directory to \"/nonexistent-vexmoor-folder/sub/\""), std::string::npos)
	    << r.output;
}

TEST(Startup, HeadlessRunWritesSettingsAndEndsCleanly)
{
	const std::string config = makeTempFolder("headless");
	writeTextFile(config + "/config", "[General]\nmyOwnKey=kept\nconfigVersion=1\ndifficulty=1\nFXVOL=50\n");
	std::string output;
	int code = runHeadlessAndStop(config, {"--resolution=800x600", "--noshadows"}, &output);
	EXPECT_EQ(code, 0) << output;
	EXPECT_NE(output.find(std::string(86, '-') + "\n * Vexmoor - Headless Mode\n"), std::string::npos) << output;

	const std::string settings = readTextFile(config + "/config");
	const auto keys = configKeys(settings);
	EXPECT_TRUE(caseInsensitiveSorted(keys)) << settings;
	EXPECT_EQ(keys.size(), 101u) << settings; // the 100 keys of a fresh file plus the user's own
	for (const char *line : {"myOwnKey=kept\n", "width=800\n", "height=600\n", "shadows=0\n", "difficulty=2\n",
	                         "FXVOL=50\n", "configVersion=4\n", "gfxbackend=opengl\n"})
		EXPECT_NE(settings.find(line), std::string::npos) << line << settings;

	const std::string log = readTextFile(findRunLog(config));
	const size_t entered = log.find("Entering main loop");
	const size_t shutdown = log.find("shutting down everything else");
	ASSERT_NE(entered, std::string::npos) << log;
	ASSERT_NE(shutdown, std::string::npos) << log;
	EXPECT_LT(entered, shutdown);
	EXPECT_NE(log.find("Completed shutting down Vexmoor", shutdown), std::string::npos) << log;
	EXPECT_FALSE(std::filesystem::exists(config + "/videoInitProgress.json"));
}

TEST(Startup, UnreadableSettingsFileIsReplacedByACompleteOne)
{
	struct Case
	{
		const char *name;
		std::string content;
		const char *logged;
	};
	const Case cases[] = {
	    {"badline", "[General]\nmyOwnKey=lost\nno equals sign here\n", "error parsing line: 3"},
	    {"oversized", "[General]\nmyOwnKey=lost\n" + std::string(2097152, '#'), "exceeds max"},
	    {"utf16", std::string("\xff\xfe[\0G\0e\0n\0e\0r\0a\0l\0]\0\n\0m\0y\0=\0x\0\n\0", 34), "error parsing line: 1"},
	    {"longsection", "[General]\nmyOwnKey=lost\n[" + std::string(1048576, 's') + "]\nfoo=1\n",
	     "error parsing line: 3"},
	};
	for (const Case &c : cases)
	{
		const std::string config = makeTempFolder(c.name);
		writeTextFile(config + "/config", c.content);
		std::string output;
		EXPECT_EQ(runHeadlessAndStop(config, {}, &output), 0) << output;
		EXPECT_NE(output.find(c.logged), std::string::npos) << c.name << output.substr(0, 2000);
		const std::string settings = readTextFile(config + "/config");
		EXPECT_EQ(configKeys(settings).size(), 100u) << c.name;
		EXPECT_EQ(settings.find("myOwnKey"), std::string::npos) << c.name;
		EXPECT_EQ(readTextFile(config + "/config.bak"), c.content) << c.name << ": the user's file is kept";
	}
}

// A run writes into its configuration folder and nowhere else in the player's home: no desktop entry, no link
// handler, no cache of a library's own. Only the user's preference folder, where crash reports would go, is made
// (empty).
TEST(Startup, AHeadlessRunWritesNothingInTheHomeFolder)
{
	const std::string root = makeTempFolder("homeonly");
	const std::string home = root + "/home", config = root + "/config";
	std::filesystem::create_directories(home);
	std::filesystem::create_directories(config);
	std::vector<std::pair<const char *, std::optional<std::string>>> saved = {
	    {"HOME", {}},           {"XDG_DATA_HOME", {}},  {"XDG_CONFIG_HOME", {}},
	    {"XDG_CACHE_HOME", {}}, {"XDG_STATE_HOME", {}}, {"XDG_RUNTIME_DIR", {}}};
	for (auto &[name, value] : saved)
	{
		if (const char *v = getenv(name))
			value = v;
		unsetenv(name);
	}
	setenv("HOME", home.c_str(), 1);
	// As in a desktop session: the sound server's client keeps its runtime link there, not in the home folder.
	const std::string runtime = root + "/runtime";
	std::filesystem::create_directories(runtime);
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	std::string output;
	const int code = runHeadlessAndStop(config, {}, &output);
	for (const auto &[name, value] : saved)
	{
		if (value)
			setenv(name, value->c_str(), 1);
		else
			unsetenv(name);
	}
	EXPECT_EQ(code, 0) << tail(output);
	const std::string preferences = home + "/.local/share/Vexmoor";
	std::vector<std::string> written;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(home))
	{
		const std::string path = entry.path().string();
		// The preference folder and the folders above it, nothing inside it.
		if (!(entry.is_directory() && preferences.rfind(path, 0) == 0))
			written.push_back(path);
	}
	EXPECT_TRUE(written.empty()) << written.front();
	EXPECT_TRUE(std::filesystem::is_directory(preferences));
	EXPECT_TRUE(std::filesystem::exists(config + "/config"));
}

TEST(Startup, NoDisplayWithoutHeadlessExitsOne)
{
	const std::string config = makeTempFolder("nodisplay");
	RunningProgram p = spawnVexmoor({"--configdir=" + config}, config + "/../nodisplay.out", true);
	int code = stopVexmoor(p, 0, 20000);
	std::string output = readTextFile(p.outputPath);
	EXPECT_EQ(code, 1) << output;
	EXPECT_NE(output.find("Could not initialise SDL video subsystem"), std::string::npos) << output;
}

// OpenGL and Vulkan start as asked. OpenGL ES is not offered by the platform layer, and Vulkan without a driver
// cannot start: asked for, each is refused with its message and the run goes on with OpenGL, which the settings
// then name.
TEST(Startup, WindowedRunOpensABackendRunsFramesAndShutsDownInOrder)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	struct Case
	{
		const char *backend;
		const char *refused;
		const char *startedLine;
		const char *configured;
		const char *noVulkanDriver = nullptr;
		bool validated = false; // the validation layers with synchronisation and best-practice checks
	};
	const Case cases[] = {
	    {"opengl", nullptr, "Requested OpenGL 3.3 context", "opengl"},
	    {"vulkan", nullptr, "Picking device: ", "vulkan"},
	    {"opengles", "Failed to configure initial OpenGL context request", "Requested OpenGL 3.3 context", "opengl"},
	    {"vulkan", "Attempting to initialize backend: Vulkan", "Requested OpenGL 3.3 context", "opengl",
	     "/nonexistent/vexmoor_icd.json"},
	    {"vulkan", nullptr, "Vulkan: Enabling validation layers", "vulkan", nullptr, true}};
	for (const Case &c : cases)
	{
		const std::string config =
		    makeTempFolder(std::string("windowed-") + c.backend + (c.noVulkanDriver ? "-nodriver" : "") +
		                   (c.validated ? "-validated" : ""));
		if (c.noVulkanDriver)
			setenv("VK_ICD_FILENAMES", c.noVulkanDriver, 1);
		// A first start: a new configuration folder and an empty driver shader cache.
		const std::string cache = makeTempFolder(std::string("windowed-cache-") + c.backend);
		const char *oldCache = getenv("XDG_CACHE_HOME");
		const std::string keptCache = oldCache ? oldCache : "";
		setenv("XDG_CACHE_HOME", cache.c_str(), 1);
		const auto spawned = std::chrono::steady_clock::now();
		std::vector<std::string> args = {"--configdir=" + config, std::string("--gfxbackend=") + c.backend,
		                                 "--debug=3d", "--debug=main", "--resolution=800x600"};
		if (c.validated)
		{
			args.push_back("--gfxdebug");
			enableVulkanSyncAndBestPracticeChecks();
		}
		RunningProgram p = spawnVexmoor(args, config + "/../windowed.out");
		unsetenv("VK_ICD_FILENAMES");
		unsetenv("VK_LAYER_ENABLES");
		unsetenv("VK_LAYER_MESSAGE_ID_FILTER");
		if (oldCache)
			setenv("XDG_CACHE_HOME", keptCache.c_str(), 1);
		else
			unsetenv("XDG_CACHE_HOME");
		std::string log;
		for (int i = 0; i < 2500 && log.find("Entering main loop") == std::string::npos; ++i)
		{
			log = readTextFile(findRunLog(config));
			usleep(20000);
		}
		const auto firstStart = std::chrono::steady_clock::now() - spawned;
		// About a second on a quiet machine; a first Vulkan start with no pipeline cache beside a dozen other tests
		// took 15-23 s, so the bound only tells a start that hangs from one that is slow.
		EXPECT_LT(firstStart, std::chrono::seconds(45)) << c.backend << ": first start to the main loop";
		std::cout << c.backend << (c.noVulkanDriver ? " (no driver)" : "") << (c.validated ? " (validated)" : "")
		          << ": first start to the main loop in "
		          << std::chrono::duration_cast<std::chrono::milliseconds>(firstStart).count() << " ms" << std::endl;
		usleep(300000); // some frames
		int code = stopVexmoor(p, SIGTERM, 20000);
		log = readTextFile(findRunLog(config));
		EXPECT_EQ(code, 0) << c.backend << "\n" << readTextFile(p.outputPath);
		const size_t started = log.find(c.startedLine);
		const size_t entered = log.find("Entering main loop");
		const size_t shutdown = log.find("shutting down graphics subsystem");
		EXPECT_NE(started, std::string::npos) << log;
		EXPECT_LT(started, entered) << log;
		EXPECT_LT(entered, shutdown) << log;
		if (c.refused)
		{
			EXPECT_LT(log.find(c.refused), started) << log;
		}
		if (c.validated)
		{
			EXPECT_NE(log.find("Picking device: "), std::string::npos) << log;
			EXPECT_EQ(log.find("VXDebug"), std::string::npos) << "the validation layers reported something:\n" << log;
		}
		EXPECT_FALSE(std::filesystem::exists(config + "/videoInitProgress.json"));
		EXPECT_NE(readTextFile(config + "/config").find(std::string("gfxbackend=") + c.configured + "\n"),
		          std::string::npos)
		    << c.backend;
	}
}

TEST(Startup, ACommandLineGameThatCannotLoadQuitsWithOne)
{
	const std::string config = makeTempFolder("badgame");
	RunningProgram p = spawnVexmoor({"--headless", "--autogame", "--configdir=" + config, "--game=CAM_2A"},
	                                config + "/../badgame.out");
	int code = stopVexmoor(p, 0, 30000);
	std::string output = readTextFile(p.outputPath);
	EXPECT_EQ(code, 1) << output;
	EXPECT_NE(output.find("Failed to load level data / map: CAM_2A"), std::string::npos) << output;
}

// Headless, nothing drives the title screens a failed load goes back to: a broken replay or save ends the run.
TEST(Startup, AHeadlessLoadThatFailsQuitsWithOne)
{
	const struct
	{
		const char *name;
		const char *file;
		std::vector<std::string> args;
	} cases[] = {{"badreplay", "replay/skirmish/bad.vxrp", {"--loadreplay=bad.vxrp"}},
	             {"badsave", "savegames/skirmish/Broken.gam", {"--autogame", "--loadskirmish=Broken"}}};
	for (const auto &c : cases)
	{
		const std::string config = makeTempFolder(c.name);
		std::filesystem::create_directories(std::filesystem::path(config + "/" + c.file).parent_path());
		writeTextFile(config + "/" + c.file, "not what it should be");
		std::vector<std::string> args = {"--headless", "--nosound", "--configdir=" + config};
		args.insert(args.end(), c.args.begin(), c.args.end());
		RunningProgram p = spawnVexmoor(args, config + "/../" + c.name + ".out");
		const int code = stopVexmoor(p, 0, 30000);
		const std::string output = readTextFile(p.outputPath);
		EXPECT_EQ(code, 1) << c.name << "\n" << output;
		EXPECT_NE(output.find(std::string("Trying to load Game ") + c.file + " failed!"), std::string::npos) << output;
	}
}

TEST(CommandLine, SpecularMapConversionWritesAGreyPngAndExits)
{
	const std::string dir = makeTempFolder("specular");
	std::filesystem::create_directories(dir + "/in");
	std::filesystem::create_directories(dir + "/out");
	std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/base/images/intfac/image_cursor_attack.png",
	                           dir + "/in/spec.png");
	ProgramResult ok = runVexmoor({"--convert-specular-map=" + dir + "/in/spec.png:" + dir + "/out/luma.png"});
	EXPECT_EQ(ok.exitCode, 0) << ok.output;
	const std::string png = readTextFile(dir + "/out/luma.png");
	ASSERT_GT(png.size(), 26u);
	EXPECT_EQ(png[25], 0) << "colour type grey";
	ProgramResult missing = runVexmoor({"--convert-specular-map=" + dir + "/in/none.png:" + dir + "/out/x.png"});
	EXPECT_EQ(missing.exitCode, 1);
	EXPECT_NE(missing.output.find("convert-specular-map - failed to convert image: " + dir + "/in"), std::string::npos);
}

// A machine without a sound device plays on in silence: the missing device is said once at start as an error, and no
// level's music track is opened only to fail (which the console would show the player at every level's start).
TEST(Startup, WithoutASoundDeviceNoMusicTrackIsOpened)
{
	const std::string config = makeTempFolder("nosounddevice");
	ProgramResult r =
	    runVexmoor({"--configdir=" + config, "--headless", "--autogame", "--skirmish=duel.json", "--gametimelimit=1"},
	               "ALSOFT_DRIVERS=no-such-driver");
	EXPECT_EQ(r.exitCode, 0) << r.output;
	EXPECT_NE(r.output.find("Couldn't open audio device"), std::string::npos) << r.output;
	EXPECT_EQ(r.output.find("Failed creating audio stream"), std::string::npos) << r.output;
	// Said as an error, which the console shows the player as "Error! (Check your logs!)".
	EXPECT_TRUE(std::regex_search(r.output, std::regex("error +\\|[^\\n]*Couldn't open audio device\\."))) << r.output;
	EXPECT_EQ(r.output.find("Assert in"), std::string::npos) << r.output;
}

// The tutorial and fast play started from the command line run as their title menu starts them: no skirmish replay
// of a level that has no multiplayer map (which asserted at once) and no error.
TEST(Startup, TheTutorialLevelsStartFromTheCommandLine)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	for (const char *level : {"TUTORIAL3", "FASTPLAY"})
	{
		SCOPED_TRACE(level);
		const std::string config = makeTempFolder(std::string("cmdline-") + level);
		RunningProgram p = spawnVexmoor({"--configdir=" + config, "--nosound", "--resolution=800x600",
		                                 std::string("--game=") + level},
		                                config + "/../" + level + ".out");
		const std::string loading = std::string("loading: campaign/") + (level[0] == 'T' ? "tutorial" : "fastplay");
		EXPECT_TRUE(waitForText(p, p.outputPath, loading, 60000)) << tail(readTextFile(p.outputPath));
		// The level's start and its first frames.
		std::this_thread::sleep_for(std::chrono::seconds(8));
		EXPECT_EQ(stopVexmoor(p, SIGTERM, 30000), 0);
		const std::string output = readTextFile(p.outputPath) + readTextFile(findRunLog(config));
		EXPECT_EQ(output.find("Assert in"), std::string::npos) << tail(output);
		EXPECT_EQ(output.find("\nerror "), std::string::npos) << tail(output);
		const std::string replays = config + "/replay/skirmish";
		EXPECT_TRUE(!std::filesystem::exists(replays) || std::filesystem::is_empty(replays)) << "no skirmish replay";
	}
}

// Hosting from the command line with no map named opens the lobby on the default map, which the bundled data has:
// its preview loads, and no step looks for a level the data lacks.
TEST(Startup, HostingFromTheCommandLineOpensTheLobbyOnTheDefaultMap)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	// The output goes into the fresh folder too: an earlier run's would already hold the lines waited for.
	const std::string root = makeTempFolder("cmdline-host");
	const std::string config = root + "/config";
	std::filesystem::create_directories(config);
	RunningProgram p = spawnVexmoor({"--configdir=" + config, "--nosound", "--resolution=800x600", "--host",
	                                 "--portmapping=0", "--debug=vx", "--debug=map"},
	                                root + "/host.out");
	EXPECT_TRUE(waitForText(p, p.outputPath, "Loading map preview: \"Sk-Rush\"", 60000)) << tail(readTextFile(p.outputPath));
	EXPECT_TRUE(waitForText(p, p.outputPath, "multiplay/maps/Sk-Rush/struct.json", 20000))
	    << tail(readTextFile(p.outputPath));
	EXPECT_EQ(stopVexmoor(p, SIGTERM, 30000), 0);
	const std::string output = readTextFile(p.outputPath) + readTextFile(findRunLog(config));
	for (const char *absent : {"Assert in", "No level found for Sk-Rush", "Could not find level dataset",
	                           "Could not open file Sk-Rush", "\nerror ", "\nfatal "})
		EXPECT_EQ(output.find(absent), std::string::npos) << absent << "\n" << tail(output);
}
