// The start-up sequence: every service in its order, the first state, the event loop, and the exit code.
#include "src/hci/hci.h"
#include "lib/widget/screen.h"
#include "src/main/startup.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/framewatch.h"
#include "lib/framework/i18n.h"
#include "lib/framework/launchinfo.h"
#include "lib/framework/platformglue.h"
#include "lib/framework/version.h"
#include "lib/framework/videobackend.h"
#include "lib/framework/vxstring.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/comms/console.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/droid/projectile.h"
#include "src/input/keybind.h"
#include "src/main/clparse.h"
#include "src/main/configuration.h"
#include "src/main/controlhooks.h"
#include "src/main/frontendstate.h"
#include "src/main/gamestart.h"
#include "src/main/loop.h"
#include "src/main/mainloop.h"
#include "src/main/systemstages.h"
#include "src/main/viewhooks.h"
#include "src/main/viewnotifications.h"
#include "src/screens/lobbyscreen/mapchooser.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/gamerandom.h"
#include "src/save/jsonsave.h"
#include "src/screens/loadsavedialog.h"
#include "src/save/saveload.h"
#include "src/scene/display3d.h"
#include "src/scene/terrainquality.h"
#include "src/multiplay/cmdinterface.h"
#include "src/screens/screensize.h"
#include "src/services/activity.h"
#include "src/services/crashhandling.h"
#include "src/services/discordrpc.h"
#include "src/services/updatemanager.h"
#include "src/structure/favoritestructs.h"
#include "src/structure/structuredef.h"
#include "src/titleui/frontend.h"
#include "src/titleui/frontendwidgets.h"

#include <nlohmann/json.hpp>
#include <physfs.h>
#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

// Takes the process from its entry to its exit code. realmain sets up signals, early logging,
// PhysicsFS and the optional crash provider, then wraps runMain. That brings the services up in a
// fixed order: configuration folder, log file, settings, command line, data search path, window,
// then screens and game systems. It then enters the first state, runs the event loop and shuts
// down when the loop returns. Later steps read what earlier ones set up, so moving a step means
// checking what it depends on.
char rulesettag[40] = {};
const char *favoriteStructs = nullptr;

namespace
{
bool sigpipeIgnored = false;
// True once the crash provider has started. runMain then leaves its own exception handler out, and
// realmain has to stop the provider; if the provider fails to start, the launch goes on with the
// handler from runMain.
bool crashHandlingStarted = false;

void writeBannerLine()
{
	fputs(std::string(86, '-').c_str(), stdout);
	fputs("\n", stdout);
}

[[noreturn]] void exitProcess(int status)
{
	exit(status);
}

// Has to come before the other PhysicsFS calls, the preference folder lookup included. Failure
// ends the process with -1, which a POSIX shell shows as 255.
void initialize_PhysicsFS(const char *programPath)
{
	if (!PHYSFS_init(programPath))
	{
		debug(LOG_FATAL, "There was a problem trying to init Physfs.  Error was %s",
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		exit(-1);
	}
}

void initialize_ConfigDir()
{
	std::string dir;
	if (!configDirOverride().empty())
	{
		dir = configDirOverride();
		// runMain builds the log path by appending straight to the write directory, so the
		// separator at the end matters: /tmp/cfg has to become /tmp/cfg/ to give /tmp/cfg/logs/
		// and the file name.
		if (dir.back() != PHYSFS_getDirSeparator()[0])
			dir += PHYSFS_getDirSeparator();
		debug(LOG_VX, "Using custom configuration directory: %s", dir.c_str());
	}
	else
	{
		dir = getPlatformPrefDir();
	}
	// PhysicsFS accepts only an existing folder here, so an override that names a missing one ends
	// the launch.
	if (!PHYSFS_setWriteDir(dir.c_str()))
	{
		debug(LOG_FATAL, "Error setting write directory to \"%s\": %s", dir.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		exitProcess(1);
	}
	if (!setExceptionHandlerDirectory(dir.c_str()))
		debug(LOG_ERROR, "Error setting exception handler to use directory %s", dir.c_str());
	// Mounted by the folder that was judged: whatever is swapped in for it after the look is never waited on.
	vxMountRealFolderOrArchive(PHYSFS_getWriteDir(), nullptr, false);
	PHYSFS_permitSymbolicLinks(0);
	debug(LOG_VX, "Write dir: %s", PHYSFS_getWriteDir());
	debug(LOG_VX, "Base dir: %s", PHYSFS_getBaseDir());
}

// The paths are relative to the write directory, so initialize_ConfigDir must have run. The
// make_dir calls also fill shared path buffers that other code reads, and end the program on
// failure; after a plain PHYSFS_mkdir the launch goes on either way.
void makeWriteDirFolders()
{
	PHYSFS_mkdir("autohost");
	PHYSFS_mkdir("challenges");
	PHYSFS_mkdir("logs");
	make_dir(MultiCustomMapsPath, "maps", nullptr);
	PHYSFS_mkdir((getModsVersionFolder("autoload")).c_str());
	PHYSFS_mkdir("mods/campaign");
	PHYSFS_mkdir("mods/downloads");
	PHYSFS_mkdir(getModsVersionFolder("global").c_str());
	PHYSFS_mkdir(getModsVersionFolder("multiplay").c_str());
	PHYSFS_mkdir(getModsVersionFolder("music").c_str());
	make_dir(MultiPlayersPath, "multiplay", "players");
	PHYSFS_mkdir("music");
	PHYSFS_mkdir("music/albums");
	make_dir(SaveGamePath, "savegames", nullptr);
	for (const char *sub :
	     {"savegames/campaign", "savegames/campaign/auto", "savegames/skirmish", "savegames/skirmish/auto"})
	{
		PHYSFS_mkdir(sub);
		recoverInterruptedSaves(sub);
	}
	make_dir(ReplayPath, "replay", nullptr);
	PHYSFS_mkdir("replay/skirmish");
	PHYSFS_mkdir("replay/multiplay");
	make_dir(ScreenDumpPath, "screenshots", nullptr);
	for (const char *sub : {"tests", "userdata", "userdata/campaign", "userdata/mp"})
		PHYSFS_mkdir(sub);
}

void check_Physfs()
{
	PHYSFS_Version linked;
	PHYSFS_getLinkedVersion(&linked);
	debug(LOG_VX, "Compiled against PhysFS version: %d.%d.%d", PHYSFS_VER_MAJOR, PHYSFS_VER_MINOR, PHYSFS_VER_PATCH);
	debug(LOG_VX, "Linked against PhysFS version: %d.%d.%d", linked.major, linked.minor, linked.patch);
	// Refuses 1.x and 2.0.x, while 2.1.0 and 3.0.0 pass. The linked version is tested because a
	// shared library can differ from the headers the program was compiled with.
	if (linked.major < 2 || (linked.major == 2 && linked.minor == 0))
	{
		debug(LOG_FATAL, "At least version 2.1 of PhysicsFS required!");
		exitProcess(-1);
	}
	// The extensions are copied first, because deregistering changes the very list that
	// PHYSFS_supportedArchiveTypes returns. This happens before scanDataDirs, so the search path
	// is built with zip as the archive format.
	std::vector<std::string> others;
	for (const PHYSFS_ArchiveInfo **i = PHYSFS_supportedArchiveTypes(); *i; ++i)
	{
		if (strcasecmp((*i)->extension, "zip") != 0)
			others.emplace_back((*i)->extension);
	}
	for (const std::string &ext : others)
	{
		if (!PHYSFS_deregisterArchiver(ext.c_str()))
			debug(LOG_VX, "[**] Failed to unregister archive: [%s]", ext.c_str());
	}
	bool zipFound = false;
	for (const PHYSFS_ArchiveInfo **i = PHYSFS_supportedArchiveTypes(); *i; ++i)
	{
		debug(LOG_VX, "[**] Supported archive(s): [%s], which is [%s].", (*i)->extension, (*i)->description);
		zipFound = zipFound || strcasecmp((*i)->extension, "zip") == 0;
	}
	if (!zipFound)
	{
		debug(LOG_FATAL, "Your Physfs wasn't compiled with zip support.  Please recompile Physfs with zip support.  "
		                 "Exiting program.");
		exitProcess(-1);
	}
}

void logStartupInfo(bool withSigpipe)
{
	debug(LOG_VX, "Vexmoor - %s", getVersionBanner(false));
	debug(LOG_VX, "Using language: %s", getLanguageCode());
	debug(LOG_VX, "Backend: %s", "SDL");
	debug(LOG_MEMORY,
	      "sizeof: SIMPLE_OBJECT=%ld, BASE_OBJECT=%ld, DROID=%ld, STRUCTURE=%ld, FEATURE=%ld, PROJECTILE=%ld",
	      static_cast<long>(sizeof(SIMPLE_OBJECT)), static_cast<long>(sizeof(BASE_OBJECT)),
	      static_cast<long>(sizeof(DROID)), static_cast<long>(sizeof(STRUCTURE)), static_cast<long>(sizeof(FEATURE)),
	      static_cast<long>(sizeof(PROJECTILE)));
	if (withSigpipe)
		debug(LOG_VX, "Ignoring SIGPIPE: %s", sigpipeIgnored ? "true" : "false");
}

void scanDataDirs()
{
	// gamedesc.lev stands for usable game data. If it isn't visible yet, the resources of the
	// application bundle are registered. The data override and the write directory follow in
	// either case, and the launch ends with status 1 if the file is still missing after the last
	// rebuild.
	if (!PHYSFS_exists("gamedesc.lev"))
	{
		if (auto resources = vxMacAppBundleGetResourceDirectoryPath())
		{
			registerSearchPath(resources->toUtf8() + "/data/", 3);
			rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true);
		}
		else
		{
			debug(LOG_FATAL, "Could not obtain resources directory.");
		}
	}
	if (!dataDirOverride().empty())
	{
		std::string dir = dataDirOverride();
		if (dir.back() != '/')
			dir += '/';
		registerSearchPath(dir, 1);
	}
	if (const char *writeDir = PHYSFS_getWriteDir())
	{
		std::string dir = writeDir;
		if (dir.back() != '/')
			dir += '/';
		registerSearchPath(dir, 2);
	}
	else
	{
		debug(LOG_FATAL, "No write dir set?");
	}
	rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true);
	printSearchPath();
	if (!PHYSFS_exists("gamedesc.lev"))
	{
		debug(LOG_FATAL, "Could not find game data. Aborting.");
		exitProcess(1);
	}
	debug(LOG_VX, "gamedesc.lev found at %s", PHYSFS_getRealDir("gamedesc.lev"));
}

// Removes from the caller's own list the names that have no regular file in the mod folder; a
// directory of that name doesn't count. The search path is rebuilt after each removal.
void enableMods(std::vector<std::string> &list, const char *folder, const char *kind, searchPathMode mode)
{
	const std::string base = getModsVersionFolder(folder);
	for (size_t i = 0; i < list.size();)
	{
		std::string path = base + "/" + list[i];
		PHYSFS_Stat st;
		if (PHYSFS_stat(path.c_str(), &st) && st.filetype == PHYSFS_FILETYPE_REGULAR)
		{
			debug(LOG_INFO, "%s mod \"%s\" is enabled", kind, list[i].c_str());
			++i;
			continue;
		}
		debug(LOG_ERROR, "The %s mod \"%s\" you have specified doesn't exist!", kind, list[i].c_str());
		// The index stays put after an erase, because the next name moves into the freed slot:
		// with two names and the first one missing, the second is looked at as index 0 too.
		list.erase(list.begin() + static_cast<long>(i));
		rebuildSearchPath(mode, true);
	}
}

// Limits the values sent along with crash reports: 2048 bytes pass unchanged, while 2100 become
// the first 2048 followed by [...] (+ 52 chars).
std::string truncatedContext(const std::string &value)
{
	constexpr size_t limit = 2048;
	if (value.size() <= limit)
		return value;
	return value.substr(0, limit) + "[...] (+ " + std::to_string(value.size() - limit) + " chars)";
}

static void installScreenHooks()
{
	ScreenPlatformHooks hooks;
	hooks.interfaceWidth = vxGetGameWidth;
	hooks.interfaceHeight = vxGetGameHeight;
	hooks.setInterfaceSize = vxSetGameSize;
	hooks.startFileThread = [](int (*func)(void *), void *data) { return vxStartFileThread(func, data, nullptr); };
	hooks.postToMainThread = [](std::function<void()> task)
	{ vxPostToMainThread(new VX_MAINTHREADEXECFUNC(std::move(task))); };
	hooks.consoleMessage = [](const std::string &text, int player) { addConsoleMessage(text, 0, player); };
	screen_SetPlatformHooks(hooks);
	iV_SetTextFontDiagnostics({debugOutputSearchPaths, debugOutputSearchPathMountErrors});
}

// Stops at the first step that fails, and runMain then returns 1. The screen hooks go in before
// screen_Startup, so the screen library has its size, thread and console callbacks when it starts.
bool finalInitialisation()
{
	debug(LOG_MAIN, "Final initialization");
	if (!frameInitialise())
		return false;
	// Per-pixel point lights need both the setting and high terrain quality.
	if (!pie_LoadShaders(vex_getShadowFilterSize(),
	                     vex_getPointLightsPerpixel() && currentTerrainShaderQuality() == HIGH_QUALITY))
		return false;
	installScreenHooks();
	if (!screen_Startup())
		return false;
	// The fog setting is remembered before fog is switched off for the first backdrop, and is
	// turned on again only once systemInitialise has succeeded.
	const bool fog = pie_IsFogEnabled();
	pie_SetFogActive(false);
	pal_Init();
	pie_ChooseBackdrop(0);
	pie_SetFogActive(false);
	pie_ScreenFrameRenderEnd();
	unsigned w = 100, h = 100;
	vxGetRenderedDisplayScale(&w, &h);
	if (!systemInitialise(static_cast<float>(w), static_cast<float>(h)))
		return false;
	if (fog)
		pie_EnableFog(true);
	pie_InitLighting();
	setAllSubPauses(false);
	return true;
}

void gameSizeChanged(unsigned oldW, unsigned oldH, unsigned newW, unsigned newH)
{
	handleGameScreenSizeChange(oldW, oldH, newW, newH);
}

int runMain(int argc, char *argv[])
{
	const char *const *args = argv;
	initI18n();
	vxPlatformInit(argc, args);
	LaunchInfo::initialize(argc, args);
	if (!crashHandlingStarted)
		setupExceptionHandler(argc, args, getVersionBanner(false), getApplicationName(), false);
	if (sodium_init() < 0)
	{
		fprintf(stderr, "Failed to initialize libsodium\n");
		return 1;
	}
	urlRequestInit();
	// 0 goes on, 1 ends the launch as a success, and other values end it as a failure. The
	// configuration folder is chosen right after this, so an option that affects it must be
	// handled by now; ParseCommandLine comes too late.
	switch (parseEarlyCommandLine(argc, args))
	{
	case 0:
		break;
	case 1:
		return 0;
	default:
		return 1;
	}
	initialize_ConfigDir();
	makeWriteDirFolders();
	memset(rulesettag, 0, sizeof(rulesettag));
	if (!customDebugfileGiven())
	{
		// Static because the logger is given its address and still uses it long after this block.
		static VxString logPath;
		logPath = VxString::fromUtf8(std::string(PHYSFS_getWriteDir()) + runLogFilePath(PHYSFS_getDirSeparator()));
		debug_register_callback(debug_callback_file, debug_callback_file_init, debug_callback_file_exit, &logPath);
		debug(LOG_VX, "Using %s debug file", logPath.toUtf8().c_str());
	}
	srand(static_cast<unsigned>(time(nullptr)));
	// The game's generator is seeded with the first value of the C generator, which is itself
	// seeded with the time in seconds.
	gameSRand(static_cast<uint32_t>(rand()));
	check_Physfs();
	logStartupInfo(true);
	urlRequestOutputDebugInfo();
	ActivityManager::instance().initialize();
	InputManager_setKeyMapJsonPath("keymap.json");
	favoriteStructs = "favoriteStructures.json";
	installSettingsHooks();
	installGameTimeRules();
	installMultiplayerNetHooks();
	installViewNotifications();
	installControlHooks();
	installViewHooks();
	// Defaults go in first, then the saved configuration, then the command line, so a later source
	// can replace an earlier one. A reset after loadConfig would throw the loaded values away. The
	// configuration is written back only if the command line was accepted.
	vex_resetToDefaults();
	debug(LOG_MAIN, "initializing");

	loadConfig();
	loadFavoriteStructsFile(favoriteStructs);
	if (!ParseCommandLine(argc, args))
		return 1;
	saveConfig();

	if (isHeadlessGameMode())
	{
		writeBannerLine();
		fputs(" * Vexmoor - Headless Mode\n", stdout);
		printf(" * %s\n", getVersionBanner(false));
		switch (vex_getVsync())
		{
		case 0:
			fputs(" * NOTE: VSYNC IS DISABLED - CPU USAGE MAY BE UNBOUNDED\n", stdout);
			break;
		case 1:
		case -1:
			break;
		default:
			debug(LOG_WARNING, "Invalid vsync value (%d); defaulting to vsync ON", vex_getVsync());
			break;
		}
		writeBannerLine();
		fflush(stdout);
	}

	scanDataDirs();
	// The mods are checked only now because PHYSFS_stat looks through the mounted search path,
	// which scanDataDirs has just built.
	enableMods(globalMods, "global", "global", SEARCH_PATH_MULTIPLAY);
	enableMods(campaignMods, "campaign", "campaign", SEARCH_PATH_CAMPAIGN);
	enableMods(multiplayMods, "multiplay", "multiplay", SEARCH_PATH_MULTIPLAY);

	InputPlatformHooks inputHooks;
	inputHooks.displayScaleFactor = vxGetDisplayScaleFactor;
	inputHooks.gameWidth = vxGetGameWidth;
	inputHooks.gameHeight = vxGetGameHeight;
	inputHooks.realTime = [] { return realTime; };
	// The window is tested first, so text input is asked about only when there is a window.
	inputHooks.textInputActive = [] { return vxGetWindow() != nullptr && isInTextInputMode(); };
	inputSetPlatformHooks(inputHooks);
	// The frame step and the size handlers are set before the window is made, so that they are in
	// place for a size change during its set-up.
	vxSetMainLoopStep(mainLoop);
	vxSetGameSizeChangeHandler(gameSizeChanged);
	vxSetDisplayScaleChangeHandler(handleGameDisplayScaleChange);
	vxInstallLogDialogHooks();
	std::optional<video_backend> backend;
	if (!isHeadlessGameMode())
		backend = vex_getGfxBackend();
	gfxPlatformHooks.appendCrashDumpLine = appendCrashDumpLine;
	if (!vxMainScreenSetup(backend, vex_getAntialiasing(), static_cast<WINDOW_MODE>(vex_getFullscreen()),
	                       vex_getVsync(), vex_getLODDistanceBias(), vex_getShadowMapResolution(), true))
	{
		// mainShutdown, which otherwise saves the settings at the end, is not reached on this way
		// out.
		saveConfig();
		return 1;
	}

	auto current = vxGetCurrentGfxBackend();
	crashHandlingProviderSetTag("vx.gfx_backend", current ? to_string(*current) : "null backend");
	crashHandlingProviderSetTag("vx.system_ram", std::to_string(vxGetSystemRamMB()));
	nlohmann::json gfxInfo = nlohmann::json::object();
	for (const auto &[key, value] : gfx_api::context::get().getBackendGameInfo())
		gfxInfo[key] = truncatedContext(value);
	crashHandlingProviderSetContext("vx.gfx", gfxInfo);
	if (cmdInterfaceIsActive())
		cmdInterfaceThreadInit();
	logStartupInfo(false);
	char line[256];
	snprintf(line, sizeof(line), "Video Mode %d x %d (%s)", pie_GetRenderWidth(), pie_GetRenderHeight(),
	         windowModeName(static_cast<WINDOW_MODE>(vex_getFullscreen())));
	appendCrashDumpLine(line);
	unsigned scaleW = 100, scaleH = 100;
	vxGetRenderedDisplayScale(&scaleW, &scaleH);
	debug(LOG_VX, "Game to Renderer Scale Factor (w x h): %u%% x %u%%", scaleW, scaleH);
	if (!finalInitialisation())
		return 1;
	snprintf(line, sizeof(line), "Using Backend: %s", "SDL");
	appendCrashDumpLine(line);
	snprintf(line, sizeof(line), "Using language: %s", getLanguageName());
	appendCrashDumpLine(line);

	// Enters the first state. A level that can't start asks to quit with 1 whether or not the run
	// is headless; a failed save does so only when headless.
	switch (GetGameMode())
	{
	case GS_TITLE_SCREEN:
		startTitleLoop(true);
		break;
	case GS_NORMAL:
		if (!startGameLoop())
			vxQuit(1);
		break;
	case GS_SAVEGAMELOAD:
		if (isHeadlessGameMode())
		{
			fputs("Loading savegame ...\n", stdout);
			fflush(stdout);
		}
		// Headless, nothing would drive the title screens a failed load returns to.
		if (!initSaveGameLoad() && isHeadlessGameMode())
			vxQuit(1);
		break;
	default:
		debug(LOG_ERROR, "Weirdy game status, I'm afraid!!");
		break;
	}
	VxInfoManager::getCompatCheckResults(mainProcessCompatCheckResults);
	VxInfoManager::initialize();
	discordRPCInitialize(!isHeadlessGameMode());
	debug(LOG_MAIN, "Entering main loop");
	if (isHeadlessGameMode())
		cocoaTransformToBackgroundApplication();
	osSpecificPostInit();
	frameWatchStart();
	// Frames run through the mainLoop step installed above, and mainShutdown is handed over for
	// the teardown. The exit code given to vxQuit is fetched before vxShutdown, and debug_exit
	// comes last so that the closing message still reaches the log.
	vxMainEventLoop(mainShutdown);
	frameWatchStop();
	int exitCode = vxGetQuitExitCode();
	vxShutdown();
	debug(LOG_MAIN, "Completed shutting down Vexmoor");
	debug_exit();
	return exitCode;
}
} // namespace

// Gives the crash provider and initialize_ConfigDir the same folder, with a separator at its end.
// PhysicsFS must be initialised by then.
std::string getPlatformPrefDir()
{
	const char *dir = PHYSFS_getPrefDir("Vexmoor Project", getApplicationName());
	if (!dir)
	{
		debug(LOG_FATAL, "Failed to obtain prefs directory: %s", PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		exitProcess(1);
	}
	std::string path = dir;
	if (path.empty() || path.back() != PHYSFS_getDirSeparator()[0])
		path += PHYSFS_getDirSeparator();
	return path;
}

std::string runLogFilePath(const char *separator)
{
	// The name is made at the first call and kept for the whole run, because the crash provider,
	// the log callback and cleanupOldLogFiles must all mean the same file. On 5 March at 14:07:09
	// it is VXlog-0305_140709.txt; tm_mon counts from 0, hence the added 1.
	static const std::string name = []
	{
		std::time_t now = std::time(nullptr);
		std::tm local{};
		localtime_r(&now, &local);
		char buffer[64];
		snprintf(buffer, sizeof(buffer), "VXlog-%02d%02d_%02d%02d%02d.txt", local.tm_mon + 1, local.tm_mday,
		         local.tm_hour, local.tm_min, local.tm_sec);
		return std::string(buffer);
	}();
	return std::string("logs") + separator + name;
}

// buffer must hold at least 1024 bytes, the size that snprintf is given. subFolder may be null:
// multiplay with players gives multiplay/players/, and savegames alone gives savegames/.
void make_dir(char *buffer, const char *folder, const char *subFolder)
{
	std::string path = folder;
	if (subFolder)
		path += std::string("/") + subFolder;
	if (path.empty() || path.back() != '/')
		path += "/";
	snprintf(buffer, 1024, "%s", path.c_str());
	if (!PHYSFS_mkdir(buffer))
	{
		debug(LOG_FATAL, "Unable to create directory \"%s\" in write dir \"%s\"!", buffer, PHYSFS_getWriteDir());
		exitProcess(1);
	}
}

bool osSpecificPostInit()
{
	// Tests the CRC code with the usual CRC-32 check text. The finished value is 0xCBF43926;
	// crc_update returns the running value before the final inversion, so the comparison uses the
	// complement, 0x340BC6D9. The log message inverts it back to the familiar form.
	uint32_t crc = vx::crc_update(vx::crc_init(), "123456789", 9);
	if (crc != 0x340BC6D9)
	{
		debug(LOG_FATAL, "CRC check failed (value: 0x%08x, expected: 0x%08x)", ~crc, 0xCBF43926u);
		return false;
	}
	return true;
}

void handleGameScreenSizeChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight)
{
	// Only a running, unpaused game renews or releases its hold on the mouse; in menus and during
	// a pause a resize leaves it as it is.
	if (getMainGameStatus() == GS_NORMAL && !isGamePaused())
	{
		shouldTrapCursor() ? vxGrabMouse() : vxReleaseMouse();
	}
	const int ow = static_cast<int>(oldWidth), oh = static_cast<int>(oldHeight);
	const int nw = static_cast<int>(newWidth), nh = static_cast<int>(newHeight);
	intScreenSizeDidChange(ow, oh, nw, nh);
	resizeLoadSaveScreen(ow, oh, nw, nh);
	challengeListScreenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
	requesterScreenSizeChanged(oldWidth, oldHeight, newWidth, newHeight);
	// The radar is rebuilt after every screen above has its new layout.
	resizeRadarIfInGame();
	consoleScreenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
	frontendScreenSizeDidChange(ow, oh, nw, nh);
	widgOverlaysScreenSizeDidChange(ow, oh, nw, nh);
}

int realmain(int argc, char *argv[])
{
	// With SIGPIPE ignored, a write to a closed socket or pipe returns an error instead of ending
	// the process.
	sigpipeIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
	// localtime_r isn't required to read the time zone itself, so it is loaded here, before the
	// log file name is made.
	tzset();
	debug_init();
	// stderr output is registered first, so that trouble with the options or PhysicsFS is seen
	// before a log file exists.
	debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
	if (!parseDebugOptions(argc, argv))
		return 1;
	initialize_PhysicsFS(argc > 0 ? argv[0] : nullptr);
	if (useCrashHandlingProvider(argc, argv))
	{
		crashHandlingStarted =
		    initCrashHandlingProvider(getPlatformPrefDir(), runLogFilePath(PHYSFS_getDirSeparator()));
		if (!crashHandlingStarted)
			debug(LOG_VX, "Failed to init crash handling provider");
	}
	int result = 0;
	try
	{
		result = runMain(argc, argv);
	}
	catch (...)
	{
		// The provider is stopped on every way out of the game, an escaping exception included; the exception
		// then travels on to the entry point unchanged.
		if (crashHandlingStarted)
			shutdownCrashHandlingProvider();
		throw;
	}
	if (crashHandlingStarted)
		shutdownCrashHandlingProvider();
	return result;
}
