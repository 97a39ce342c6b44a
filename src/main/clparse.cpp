// Command-line options: the option table, the scanner and the three passes that apply the options.
#include "lib/netplay/netsettings.h"
#include "src/main/clparse.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/framework/videobackend.h"
#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/data/levels.h"
#include "src/data/modding.h"
#include "src/hci/hcisettings.h"
#include "src/input/keybind.h"
#include "src/main/frontendstate.h"
#include "src/mission/gamestory.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/lobbyadmins.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"
#include "src/objects/gamemode.h"
#include "src/save/saveload.h"
#include "src/scene/sceneswitches.h"
#include "src/titleui/frontend.h"

#include <physfs.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <strings.h>
#include <vector>

namespace
{
// Both option tables end in a row whose name is null. resetScanner and buildCommandLineOptionTable
// walk the rows until they meet it, so a table without that row would be read past its end.
struct CommandLineOption
{
	// The option text without its two leading dashes. The scanner checks the dashes itself and
	// compares the rest byte for byte, so upper and lower case differ.
	const char *name;
	// Used as a flag: with 0, a value after the equals sign is accepted but dropped, so
	// --fullscreen=1 acts just like --fullscreen.
	char takesArgument;
	int id;
	// Null for options that printUsage lists by name alone. In optionTemplate the text is merely
	// marked by N_; the translation is looked up in buildCommandLineOptionTable.
	const char *help;
	const char *argumentHelp;
};

// Ids start at 1 because nextCommandLineOption returns 0 for the end of the arguments and -1 for
// an option it does not know. An id of 0 would end the loop of a pass early.
enum
{
	CLI_CONFIGDIR = 1,
	CLI_DATADIR,
	CLI_DEBUG,
	CLI_DEBUGFILE,
	CLI_FLUSHDEBUGSTDERR,
	CLI_FULLSCREEN,
	CLI_GAME,
	CLI_HELP,
	CLI_MOD_GLOB,
	CLI_MOD_CA,
	CLI_MOD_MP,
	CLI_LOADSKIRMISH,
	CLI_LOADCAMPAIGN,
	CLI_LOADREPLAY,
	CLI_WINDOW,
	CLI_VERSION,
	CLI_RESOLUTION,
	CLI_SHADOWS,
	CLI_NOSHADOWS,
	CLI_SOUND,
	CLI_NOSOUND,
	CLI_CONNECTTOIP,
	CLI_CONNECTTOIP_SPECTATE,
	CLI_LOBBY_CONNECT,
	CLI_LOBBY_SPECTATE,
	CLI_HOSTLAUNCH,
	CLI_NOASSERT,
	CLI_CRASH,
	CLI_TEXTURECOMPRESSION,
	CLI_NOTEXTURECOMPRESSION,
	CLI_GFXBACKEND,
	CLI_GFXDEBUG,
	CLI_JSBACKEND,
	CLI_AUTOGAME,
	CLI_SAVEANDQUIT,
	CLI_SKIRMISH,
	CLI_CONTINUE,
	CLI_AUTOHOST,
	CLI_HEADLESS,
	CLI_AUTORATING_UNUSED_GAMEPORT, // 40: gameport
	CLI_PORTMAPPING,
	CLI_CRASH_RPT,
	CLI_DEBUG_CRASH_HANDLER,
	CLI_SPECTATOR_MIN_UI,
	CLI_LOBBY_SLASHCOMMANDS,
	CLI_ADD_LOBBY_ADMINHASH,
	CLI_ADD_LOBBY_ADMINPUBLICKEY,
	CLI_COMMAND_INTERFACE,
	CLI_STARTPLAYERS,
	CLI_GAMELOG_OUTPUTMODES,
	CLI_GAMELOG_OUTPUTKEY,
	CLI_GAMELOG_OUTPUTNAMING,
	CLI_GAMELOG_FRAMEINTERVAL,
	CLI_GAMETIMELIMITMINUTES,
	CLI_CONVERT_SPECULAR_MAP,
	CLI_DEBUG_VERBOSE_SYNCLOG_OUTPUT,
	CLI_ALLOW_VULKAN_IMPLICIT_LAYERS,
	CLI_HOST_CHAT_CONFIG,
	CLI_HOST_ASYNC_JOIN_APPROVAL,
	CLI_AUTOHOST_NOT_READY,
	CLI_HOST_CONNECTION_PROVIDER,
	CLI_THREADS,
};
constexpr int CLI_GAMEPORT = CLI_AUTORATING_UNUSED_GAMEPORT;
// Stops the build when an id is added or removed further up, which would shift the later ones. A
// new id goes at the end, as CLI_THREADS does with 62.
static_assert(CLI_HOST_CONNECTION_PROVIDER == 61, "option ids are fixed");

// Returned for a skipped argument. It must differ from 0, from -1 and from the ids above (1 to
// 62), so that the switches of the passes let it fall through to their default case.
constexpr int kPsnSkip = 666;
// Size of the scanner's two buffers with the terminating zero, so an option or a value holds at
// most 1023 bytes. applyOption cuts the data directory and the join address to the same 1023.
constexpr size_t kBufferSize = 1024;

// The order of the rows is the order in which --help lists them. A new option needs a row here, an
// id above and a case in one of the passes; without the row the early pass refuses it as
// unrecognized.
const CommandLineOption optionTemplate[] = {
    {"configdir", 1, CLI_CONFIGDIR, N_("Set configuration directory"), N_("configuration directory")},
    {"datadir", 1, CLI_DATADIR, N_("Add data directory"), N_("data directory")},
    {"debug", 1, CLI_DEBUG, N_("Show debug for given level"), N_("debug level")},
    {"debugfile", 1, CLI_DEBUGFILE, N_("Log debug output to file"), N_("file")},
    {"flush-debug-stderr", 0, CLI_FLUSHDEBUGSTDERR, N_("Flush all debug output written to stderr"), nullptr},
    {"fullscreen", 0, CLI_FULLSCREEN, N_("Play in fullscreen mode"), nullptr},
    {"game", 1, CLI_GAME, N_("Load a specific game mode"), N_("level name")},
    {"help", 0, CLI_HELP, N_("Show options and exit"), nullptr},
    {"mod", 1, CLI_MOD_GLOB, N_("Enable a global mod"), N_("mod")},
    {"mod_ca", 1, CLI_MOD_CA, N_("Enable a campaign only mod"), N_("mod")},
    {"mod_mp", 1, CLI_MOD_MP, N_("Enable a multiplay only mod"), N_("mod")},
    {"noassert", 0, CLI_NOASSERT, N_("Disable asserts"), nullptr},
    {"crash", 0, CLI_CRASH, N_("Causes a crash to test the crash handler"), nullptr},
    {"loadskirmish", 1, CLI_LOADSKIRMISH, N_("Load a saved skirmish game"), N_("savegame")},
    {"loadcampaign", 1, CLI_LOADCAMPAIGN, N_("Load a saved campaign game"), N_("savegame")},
    {"loadreplay", 1, CLI_LOADREPLAY, N_("Load a replay"), N_("replay file")},
    {"window", 0, CLI_WINDOW, N_("Play in windowed mode"), nullptr},
    {"version", 0, CLI_VERSION, N_("Show version information and exit"), nullptr},
    {"resolution", 1, CLI_RESOLUTION, N_("Set the resolution to use"), N_("WIDTHxHEIGHT")},
    {"shadows", 0, CLI_SHADOWS, N_("Enable shadows"), nullptr},
    {"noshadows", 0, CLI_NOSHADOWS, N_("Disable shadows"), nullptr},
    {"sound", 0, CLI_SOUND, N_("Enable sound"), nullptr},
    {"nosound", 0, CLI_NOSOUND, N_("Disable sound"), nullptr},
    {"join", 1, CLI_CONNECTTOIP, N_("Connect directly to IP/hostname"), N_("host")},
    {"spectate", 1, CLI_CONNECTTOIP_SPECTATE, N_("Connect directly to IP/hostname as a spectator"), N_("host")},
    {"lobbyjoin", 1, CLI_LOBBY_CONNECT, N_("Connect to lobby game"), N_("lobbyGameId")},
    {"lobbyspectate", 1, CLI_LOBBY_SPECTATE, N_("Connect to lobby game as a spectator"), N_("lobbyGameId")},
    {"host", 0, CLI_HOSTLAUNCH, N_("Go directly to host screen"), nullptr},
    {"texturecompression", 0, CLI_TEXTURECOMPRESSION, N_("Enable texture compression"), nullptr},
    {"notexturecompression", 0, CLI_NOTEXTURECOMPRESSION, N_("Disable texture compression"), nullptr},
    {"gfxbackend", 1, CLI_GFXBACKEND, N_("Set gfx backend"), N_("(opengl, opengles, vulkan)")},
    {"gfxdebug", 0, CLI_GFXDEBUG, N_("Use gfx backend debug"), nullptr},
    {"jsbackend", 1, CLI_JSBACKEND, N_("Set JS backend"), N_("(quickjs)")},
    {"autogame", 0, CLI_AUTOGAME, N_("Run games automatically for testing"), nullptr},
    {"headless", 0, CLI_HEADLESS,
     N_("Headless mode (only supported when also specifying --autogame, --autohost, --skirmish)"), nullptr},
    {"saveandquit", 1, CLI_SAVEANDQUIT, N_("Immediately save game and quit"), N_("save name")},
    {"skirmish", 1, CLI_SKIRMISH, N_("Start skirmish game with given settings file"), N_("test")},
    {"continue", 0, CLI_CONTINUE, N_("Continue the last saved game"), nullptr},
    {"autohost", 1, CLI_AUTOHOST, N_("Start host game with given settings file"), N_("autohost")},
    {"gameport", 1, CLI_GAMEPORT, N_("Set game server port"), N_("port")},
    {"portmapping", 1, CLI_PORTMAPPING, N_("Enable / disable port mapping when hosting"), N_("[1, true, 0, false]")},
    {"vx-crash-rpt", 0, CLI_CRASH_RPT, nullptr, nullptr},
    {"vx-debug-crash-handler", 0, CLI_DEBUG_CRASH_HANDLER, nullptr, nullptr},
    {"spectator-min-ui", 0, CLI_SPECTATOR_MIN_UI, nullptr, nullptr},
    {"enablelobbyslashcmd", 0, CLI_LOBBY_SLASHCOMMANDS, N_("Enable lobby slash commands (for connecting clients)"),
     nullptr},
    {"addlobbyadminhash", 1, CLI_ADD_LOBBY_ADMINHASH, N_("Add a lobby admin identity hash (for slash commands)"),
     N_("hash string")},
    {"addlobbyadminpublickey", 1, CLI_ADD_LOBBY_ADMINPUBLICKEY, N_("Add a lobby admin public key (for slash commands)"),
     N_("b64-pub-key")},
    {"enablecmdinterface", 1, CLI_COMMAND_INTERFACE, N_("Enable command interface"), N_("(stdin, unixsocket:path)")},
    {"startplayers", 1, CLI_STARTPLAYERS, N_("Minimum required players to auto-start game"), N_("startplayers")},
    {"gamelog-output", 1, CLI_GAMELOG_OUTPUTMODES, N_("Game history log output mode(s)"), N_("(log,cmdinterface)")},
    {"gamelog-outputkey", 1, CLI_GAMELOG_OUTPUTKEY, N_("Game history log output key"),
     N_("[playerindex, playerposition]")},
    {"gamelog-outputnaming", 1, CLI_GAMELOG_OUTPUTNAMING, N_("Game history log output naming"),
     N_("[default, autohosterclassic]")},
    {"gamelog-frameinterval", 1, CLI_GAMELOG_FRAMEINTERVAL, N_("Game history log frame interval"),
     N_("interval in seconds")},
    {"gametimelimit", 1, CLI_GAMETIMELIMITMINUTES, N_("Multiplayer game time limit (in minutes)"),
     N_("number of minutes")},
    {"threads", 1, CLI_THREADS, N_("Threads the game's tick runs on (0: one per processor)"), N_("number of threads")},
    {"convert-specular-map", 1, CLI_CONVERT_SPECULAR_MAP,
     N_("Convert a specular-map .png to a luma, single-channel, grayscale .png (and exit)"),
     N_("inputpath/filename.png:outputpath/filename.png")},
    {"debug-verbose-sync-logs-until", 1, CLI_DEBUG_VERBOSE_SYNCLOG_OUTPUT, nullptr, nullptr},
    {"allow-vulkan-implicit-layers", 0, CLI_ALLOW_VULKAN_IMPLICIT_LAYERS,
     N_("Allow Vulkan implicit layers (that may be default-disabled due to potential crashes or bugs)"), nullptr},
    {"host-chat-config", 1, CLI_HOST_CHAT_CONFIG, N_("Set the default hosting chat configuration / permissions"),
     N_("[allow,quickchat]")},
    {"async-join-approve", 0, CLI_HOST_ASYNC_JOIN_APPROVAL, N_("Enable async join approval (for connecting clients)"),
     nullptr},
    {"autohost-not-ready", 0, CLI_AUTOHOST_NOT_READY,
     N_("Starts the host (autohost) as not ready, even if it's a spectator host"), nullptr},
    {"host-connection-provider", 1, CLI_HOST_CONNECTION_PROVIDER,
     N_("Specify connection provider type to use when hosting game sessions"), N_("[tcp]")},
    {nullptr, 0, 0, nullptr, nullptr},
};

// The debug pass has its own short table, without help texts, so it does not depend on the
// translated one. The other options come back from the scanner as -1 here and are passed over, not
// refused.
const CommandLineOption debugOptionTable[] = {
    {"debug", 1, CLI_DEBUG, nullptr, nullptr},
    {"debugfile", 1, CLI_DEBUGFILE, nullptr, nullptr},
    {"flush-debug-stderr", 0, CLI_FLUSHDEBUGSTDERR, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// Filled once and then left alone, because resetScanner keeps a bare pointer to its rows; adding
// rows during a pass could move them and leave that pointer dangling.
std::vector<CommandLineOption> translatedTable;
bool translatedTableBuilt = false;

// The command line scanner's state, shared by the passes.
struct CommandLineScanner
{
	int argc = 0;
	const char *const *argv = nullptr;
	// The next argument to read. It starts at 1, since argument 0 is the program's own name.
	int index = 1;
	const CommandLineOption *table = nullptr;
	int rows = 0;
	// Points into valueBuffer, or is null when the option came without a value or takes none. The
	// next call of the scanner resets it, so a pass copies what it wants to keep.
	const char *value = nullptr;
	// Set together with a return of -1. It points into optionBuffer, where the text was cut at the
	// equals sign, so --foo=1 is reported as --foo.
	const char *unrecognised = nullptr;
	bool valueTruncated = false;
	// The argument is copied here so that its equals sign can be overwritten with a zero; the
	// strings of argv are constant and are read again by the other passes.
	char optionBuffer[kBufferSize] = {};
	char valueBuffer[kBufferSize] = {};
};
CommandLineScanner scan;

// Values kept for other parts of the program, in the store game control reads them from.
CommandLineChoices &choices = commandLineChoices();
// These are references into the one store, not copies: an assignment in applyOption or in the
// earlier passes is at once what a reader of commandLineChoices() sees.
std::string &configDir = choices.configDir;
std::string &dataDir = choices.dataDir;
bool &debugfileGiven = choices.debugfileGiven;
bool &gamePortSet = choices.gamePortSet;
bool &autogame = choices.autogame;
std::string &saveAndQuitPath = choices.saveAndQuitPath;
std::string &testKey = choices.testKey;
bool &spectatorMinUi = choices.spectatorMinUi;
bool &lobbySlashCommands = choices.lobbySlashCommands;
int &startPlayers = choices.startPlayers;
std::string &lobbyGameId = choices.lobbyGameId;
std::string &joinAddress = choices.joinAddress;
bool &joinSpectator = choices.joinSpectator;

// Copies optionTemplate with its texts translated. The early and the main pass both call it, and
// the flag makes the second call return at once, so the texts stay in the language that was active
// at the first call.
void buildCommandLineOptionTable()
{
	if (translatedTableBuilt)
		return;
	translatedTable.clear();
	for (const CommandLineOption *row = optionTemplate; row->name; ++row)
	{
		CommandLineOption copy = *row;
		// Null texts must not reach the translation, and they have to stay null because printUsage
		// tests for them.
		copy.help = row->help ? _(row->help) : nullptr;
		copy.argumentHelp = row->argumentHelp ? _(row->argumentHelp) : nullptr;
		translatedTable.push_back(copy);
	}
	// The end row is not copied by the loop above, which stops at it, so it is added by hand for
	// resetScanner and printUsage.
	translatedTable.push_back({nullptr, 0, 0, nullptr, nullptr});
	translatedTableBuilt = true;
}

// Starts a pass from the first argument. Each pass calls this before its loop because they share
// the one scanner, which the pass before may have left in the middle or at the end. Neither argv
// nor the table is copied, so both must outlive the pass.
void resetScanner(int argc, const char *const *argv, const CommandLineOption *table)
{
	scan.argc = argc;
	scan.argv = argv;
	scan.index = 1;
	scan.table = table;
	scan.rows = 0;
	while (table[scan.rows].name)
		++scan.rows;
	scan.value = nullptr;
	scan.unrecognised = nullptr;
}

// Copies what fits and always ends it with a zero: with a size of 8, a text of 10 bytes keeps its
// first 7. The size must be at least 1, or size - 1 would wrap to a huge number.
void copyBoundedTo(char *dest, size_t size, const std::string &src)
{
	size_t n = std::min(src.size(), size - 1);
	memcpy(dest, src.data(), n);
	dest[n] = '\0';
}

// The destination must have kBufferSize bytes, as both scanner buffers do; the size is fixed here
// and not passed in.
void copyBounded(char *dest, const char *src)
{
	snprintf(dest, kBufferSize, "%s", src);
}

// Reads one option and moves the index past it. Returns its id with any value left in scan.value,
// 0 at the end, -1 for an unknown option, or kPsnSkip. Values are taken after an equals sign, not
// from the next argument: in "--mod foo" the option has no value, and foo is then scanned as an
// unknown option.
int nextCommandLineOption()
{
	scan.value = nullptr;
	scan.unrecognised = nullptr;
	scan.valueTruncated = false;
	if (scan.index >= scan.argc)
		return 0;
	const char *arg = scan.argv[scan.index];
	// macOS may add a process serial number argument of this form when it starts an application.
	// It is skipped here, or the early pass would refuse it and the program would not start.
	if (strstr(arg, "-psn_"))
	{
		++scan.index;
		return kPsnSkip;
	}
	copyBounded(scan.optionBuffer, arg);
	++scan.index;
	// Whether the value lost bytes to the buffers: a cut folder name would name another folder.
	scan.valueTruncated = strchr(arg, '=') != nullptr && strlen(arg) >= kBufferSize;

	bool hasValue = false;
	// Splits at the first equals sign, so a value may contain more of them: --mod=a=b gives the
	// option --mod and the value a=b.
	if (char *eq = strchr(scan.optionBuffer, '='))
	{
		*eq = '\0';
		hasValue = true;
		const char *rest = eq + 1;
		// A value that opens with a quote may have been split at its spaces into several
		// arguments. The arguments --configdir="/my and folder" are joined again with a space, and
		// the closing quote is cut off, giving /my folder.
		if (rest[0] == '"')
		{
			copyBounded(scan.valueBuffer, rest + 1);
			// Takes arguments until one brings the closing quote. If none does, the rest of the
			// command line becomes part of this value.
			while (!strchr(scan.valueBuffer, '"') && scan.index < scan.argc)
			{
				size_t len = strlen(scan.valueBuffer);
				// snprintf returns the length it wanted to write, not what it wrote, so a result
				// equal to the room left already means that a byte was lost. It keeps the text
				// terminated even then.
				const int wanted = snprintf(scan.valueBuffer + len, kBufferSize - len, " %s", scan.argv[scan.index]);
				if (wanted < 0 || static_cast<size_t>(wanted) >= kBufferSize - len)
					scan.valueTruncated = true;
				++scan.index;
			}
			if (char *quote = strrchr(scan.valueBuffer, '"'))
				*quote = '\0';
		}
		else
		{
			copyBounded(scan.valueBuffer, rest);
		}
	}

	for (int i = 0; i < scan.rows; ++i)
	{
		const CommandLineOption &row = scan.table[i];
		if (strncmp(scan.optionBuffer, "--", 2) == 0 && strcmp(scan.optionBuffer + 2, row.name) == 0)
		{
			// An option that needs a value but has none still returns its id, with scan.value
			// null; the pass decides whether that is refused or has a default.
			if (hasValue && row.takesArgument)
				scan.value = scan.valueBuffer;
			return row.id;
		}
	}
	scan.unrecognised = scan.optionBuffer;
	return -1;
}

// Ends the process, so code after a call can rely on the condition it checked. That is why the
// cases below use a value right after testing it for null, without an else.
[[noreturn]] void refuse(const char *message)
{
	fprintf(stderr, "%s\n", message);
	exit(1);
}

// The format must hold exactly one %s, which receives the argument; the line break is added here.
[[noreturn]] void refusef(const char *format, const char *arg)
{
	fprintf(stderr, format, arg);
	fprintf(stderr, "\n");
	exit(1);
}

// Passing null to setlocale asks for the current locale without changing it. Only the first two
// letters are compared, so zh_CN.UTF-8 counts as zh.
bool currentLanguageIsTwoColumn()
{
	const char *locale = setlocale(LC_MESSAGES, nullptr);
	return locale && (strncmp(locale, "zh", 2) == 0 || strncmp(locale, "ko", 2) == 0);
}

// Lists the translated table, so buildCommandLineOptionTable must have run before;
// parseEarlyCommandLine sees to that.
void printUsage(const char *program)
{
	printf(_("Usage: %s [OPTION...]\n"), program);
	const bool twoColumn = currentLanguageIsTwoColumn();
	for (const CommandLineOption &row : translatedTable)
	{
		if (!row.name)
			break;
		std::string column = std::string("  --") + row.name;
		if (row.takesArgument)
		{
			column += "=";
			if (row.argumentHelp)
				column += std::string(row.argumentHelp).substr(0, 127);
		}
		size_t bytes = column.size();
		// With a null destination mbstowcs only counts characters, by the rules of the current
		// locale. Text that is not valid there gives -1, and bytes are then counted as characters.
		size_t chars = mbstowcs(nullptr, column.c_str(), 0);
		if (chars == static_cast<size_t>(-1))
			chars = bytes;
		size_t diff = bytes - chars;
		// printf pads by bytes, but the help should line up by screen columns, so the surplus
		// bytes are added to the width. Four Chinese characters take 12 bytes and 8 columns: the
		// surplus is 8, halved with rounding to 4, and a width of 44 bytes fills 40 columns.
		int width = 40 + static_cast<int>(twoColumn ? (diff + 1) / 2 : diff);
		printf("%-*s", width, column.c_str());
		if (row.help)
			printf("%s", row.help);
		printf("\n");
	}
}

// Splits a path into its directory and file name; a bare name lies in the program's base folder.
void splitPath(std::string path, std::string &dir, std::string &file)
{
	while (!path.empty() && path.back() == '/')
		path.pop_back();
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
	{
		// Before PhysicsFS is initialised there is no base folder to ask for, and the directory
		// stays empty; convertSpecularMap refuses an empty directory.
		file = path;
		const char *base = PHYSFS_isInit() ? PHYSFS_getBaseDir() : nullptr;
		dir = base ? base : "";
		return;
	}
	file = path.substr(slash + 1);
	dir = path.substr(0, slash);
}

// Converts one image and ends the process in every case. For in/a.png:out/b.png it mounts in under
// the name input, reads input/a.png and writes b.png into out, which is the write directory.
[[noreturn]] void convertSpecularMap(const char *value)
{
	if (!value || !*value)
		refuse("Missing convert-specular-map value");
	std::string text(value);
	size_t colon = text.find(':');
	// Refuses a value without a colon as well as one with nothing after it, since either leaves no
	// output file to write.
	if (colon == std::string::npos || colon + 1 == text.size())
	{
		fprintf(stderr, "Invalid convert-specular-map value - expecting format: %s:%s\n", "inputpath/filename.png",
		        "outputpath/filename.png");
		exit(1);
	}
	std::string inDir, inFile, outDir, outFile;
	splitPath(text.substr(0, colon), inDir, inFile);
	splitPath(text.substr(colon + 1), outDir, outFile);
	if (inDir.empty())
		refuse("convert-specular-map value does not seem to include the path to a file (including its directory)");
	if (outDir.empty())
		refuse("convert-specular-map value does not seem to include an output path");
	if (!PHYSFS_setWriteDir(outDir.c_str()))
		refusef("convert-specular-map - unable to configure output directory to: %s", outDir.c_str());
	PHYSFS_mount(outDir.c_str(), nullptr, 0);
	// The input folder gets its own mount point, so a file of the same name in the output folder,
	// mounted at the root just before, cannot be read in its place.
	PHYSFS_mount(inDir.c_str(), "input", 1);
	if (!iV_LoadAndSavePNG_AsLumaSingleChannel("input/" + inFile, outFile, true))
		refusef("convert-specular-map - failed to convert image: %s", inDir.c_str());
	PHYSFS_deinit();
	exit(0);
}

// Looks for the replay directly in the replay folder, then in its skirmish and multiplay
// subfolders, and stores the first path that exists. The value must not be null. Without PhysicsFS
// initialised nothing is found.
bool replayExists(const char *value, std::string &found)
{
	const char *ext = "";
	size_t len = strlen(value);
	// The extension is added only when it is missing: battle becomes battle.vxrp, while
	// battle.vxrp is kept. The length test keeps the comparison from starting before the text.
	if (len < 5 || strcmp(value + len - 5, ".vxrp") != 0)
		ext = ".vxrp";
	std::string folder(ReplayPath);
	while (!folder.empty() && folder.back() == '/')
		folder.pop_back();
	char buffer[256];
	snprintf(buffer, sizeof(buffer), "%s/%s%s", folder.c_str(), value, ext);
	if (PHYSFS_isInit() && PHYSFS_exists(buffer))
	{
		found = buffer;
		return true;
	}
	for (const char *sub : {"skirmish", "multiplay"})
	{
		snprintf(buffer, sizeof(buffer), "%s/%s/%s%s", folder.c_str(), sub, value, ext);
		if (PHYSFS_isInit() && PHYSFS_exists(buffer))
		{
			found = buffer;
			return true;
		}
	}
	return false;
}

// Trailing slashes are removed because the caller adds /skirmish/ or /campaign/ with its own
// leading slash.
std::string saveFolder()
{
	std::string folder(SaveGamePath);
	while (!folder.empty() && folder.back() == '/')
		folder.pop_back();
	return folder;
}

// Sets up a level to start without a network and without multiplayer messages. The mode is
// switched last, after the game type and the level name are in place.
void prepareLocalGame(const char *level, LEVEL_TYPE type)
{
	NetPlay.bComms = false;
	bMultiPlayer = false;
	bMultiMessages = false;
	for (unsigned i = 0; i < MAX_PLAYERS; ++i)
		NET_InitPlayer(i, true, false, false);
	// The loop passes slot 0 through NET_InitPlayer as well, so the local player is marked as
	// present after it and not before.
	NetPlay.players[0].allocated = true;
	game.type = type;
	snprintf(aLevelName, sizeof(aLevelName), "%s", level);
	SetGameMode(GS_NORMAL);
}

// Applies one option of the main pass. The value is null when none was given, and each case that
// needs one refuses that itself. Options are applied in the order given, so a repeated setting
// takes its last value, while mods and lobby admins are handed on one by one.
bool applyOption(int id, const char *value)
{
	switch (id)
	{
	case CLI_DATADIR:
		if (!value)
			refuse("Unrecognised datadir");
		dataDir = std::string(value).substr(0, kBufferSize - 1);
		break;
	case CLI_MOD_GLOB:
	case CLI_MOD_CA:
	case CLI_MOD_MP:
	{
		if (!value)
			refuse("Missing mod name?");
		// Each use of the option appends, so several mods can be enabled and they keep the order
		// of the command line.
		auto &list = id == CLI_MOD_GLOB ? globalMods : (id == CLI_MOD_CA ? campaignMods : multiplayMods);
		list.emplace_back(value);
		break;
	}
	case CLI_FULLSCREEN:
		vex_setFullscreen(WINDOW_MODE_fullscreen);
		break;
	case CLI_WINDOW:
		vex_setFullscreen(WINDOW_MODE_windowed);
		break;
	case CLI_RESOLUTION:
	{
		unsigned width = 0, height = 0;
		// Both numbers must be read: 800x600 gives 2 and passes, 800 alone gives 1 and is refused.
		if (!value || sscanf(value, "%ux%u", &width, &height) != 2)
			refuse("Invalid parameter specified (format is WIDTHxHEIGHT, e.g. 800x600)");
		// Width and height are raised separately here, so 320x900 becomes 640x900. loadConfig
		// treats a size that is too small differently and resets both.
		if (width < 640)
		{
			debug(LOG_ERROR, "Screen width < 640 unsupported, using 640");
			width = 640;
		}
		if (height < 480)
		{
			debug(LOG_ERROR, "Screen height < 480 unsupported, using 480");
			height = 480;
		}
		pie_SetRenderWidth(width);
		pie_SetRenderHeight(height);
		vex_setWidth(static_cast<int>(width));
		vex_setHeight(static_cast<int>(height));
		break;
	}
	case CLI_SHADOWS:
	case CLI_NOSHADOWS:
		setDrawShadows(id == CLI_SHADOWS);
		break;
	case CLI_TEXTURECOMPRESSION:
	case CLI_NOTEXTURECOMPRESSION:
		textureCompressionEnabled = id == CLI_TEXTURECOMPRESSION;
		break;
	case CLI_GFXBACKEND:
	{
		if (!value)
			refuse("Unrecognised backend");
		video_backend backend;
		// The backend variable has no value until the parser fills it. A failed parse ends the
		// process, so the setter below is not reached with an unset one.
		if (!videoBackendFromString(value, backend))
			refuse("Unsupported / invalid gfxbackend value");
		vex_setGfxBackend(backend);
		break;
	}
	case CLI_GFXDEBUG:
		gfxBackendDebugEnabled = true;
		break;
	case CLI_ALLOW_VULKAN_IMPLICIT_LAYERS:
		vex_setAllowVulkanImplicitLayers(true);
		break;
	case CLI_JSBACKEND:
	{
		if (!value)
			refuse("Unrecognised backend");
		JS_BACKEND backend;
		if (!jsBackendFromString(value, backend))
			refuse("Unsupported / invalid jsbackend value");
		vex_setJsBackend(backend);
		break;
	}
	case CLI_SOUND:
	case CLI_NOSOUND:
		vex_setSoundEnabled(id == CLI_SOUND);
		break;
	case CLI_GAME:
	{
		static const char *const levels[] = {"CAM_1A", "CAM_2A", "CAM_3A", "TUTORIAL3", "FASTPLAY"};
		int found = -1;
		// A missing value skips the loop and is refused together with an unknown name. The bound
		// must match the number of names in the array.
		for (int i = 0; value && i < 5; ++i)
		{
			if (strcmp(value, levels[i]) == 0)
				found = i;
		}
		if (found < 0)
			refuse("The game parameter requires one of the following keywords:CAM_1A, CAM_2A, CAM_3A, TUTORIAL3, or "
			       "FASTPLAY.");
		// The tutorial and fast play start as their title menu starts them, as single-player levels: a skirmish
		// would record a replay of a level that has no multiplayer map to embed in it.
		prepareLocalGame(value, CAMPAIGN);
		break;
	}
	case CLI_LOADSKIRMISH:
	case CLI_LOADCAMPAIGN:
	{
		const bool skirmish = id == CLI_LOADSKIRMISH;
		if (!value)
			refuse(skirmish ? "Unrecognised skirmish savegame name" : "Unrecognised campaign savegame name");
		// The name is given without its extension: with --loadskirmish=foo the path ends in
		// /skirmish/foo.gam. Whether the file exists is not checked at this point, unlike for a
		// replay.
		const std::string path = saveFolder() + (skirmish ? "/skirmish/" : "/campaign/") +
		                         std::string(value).substr(0, 255) + ".gam";
		copyBoundedTo(requestedSaveGamePath, sizeof(requestedSaveGamePath), path);
		initSinglePlayerGameState(skirmish ? SKIRMISH : CAMPAIGN);
		if (skirmish)
		{
			sRequestResult = requestedSaveGamePath;
			bMultiPlayer = true;
		}
		SetGameMode(GS_SAVEGAMELOAD);
		break;
	}
	case CLI_LOADREPLAY:
	{
		if (!value)
			refuse("Unrecognised replay name");
		std::string found;
		if (!replayExists(value, found))
			refuse("Unable to find specified replay");
		snprintf(requestedSaveGamePath, sizeof(requestedSaveGamePath), "%s", found.c_str());
		setHostLaunch(HostLaunch::LoadReplay);
		sRequestResult = requestedSaveGamePath;
		initSinglePlayerGameState(SKIRMISH);
		bMultiPlayer = true;
		game.maxPlayers = 4;
		SetGameMode(GS_SAVEGAMELOAD);
		break;
	}
	case CLI_CONTINUE:
		// Without a save to continue, the option changes nothing and the game mode stays as it
		// was.
		if (findNewestSave())
		{
			prepareContinueLastSave();
			SetGameMode(GS_SAVEGAMELOAD);
		}
		break;
	case CLI_SAVEANDQUIT:
		if (!value || !strchr(value, '/'))
			refuse("Bad savegame name (needs to be a full path)");
		saveAndQuitPath = value;
		// The save drops the last four characters of its name: a name given without its ".gam" keeps them.
		if (saveAndQuitPath.size() < 4 || saveAndQuitPath.compare(saveAndQuitPath.size() - 4, 4, ".gam") != 0)
			saveAndQuitPath += ".gam";
		break;
	case CLI_CRASH:
		crashTestRequested = true;
		NetPlay.bComms = false;
		initSinglePlayerGameState(CAMPAIGN);
		// The first mission of the campaign the game's data holds: the crash test runs in its first frame.
		snprintf(aLevelName, sizeof(aLevelName), "%s", "CAM_1A");
		SetGameMode(GS_NORMAL);
		break;
	case CLI_AUTOGAME:
		autogame = true;
		setHeadlessRequested(headlessRequestedFlag());
		break;
	case CLI_HEADLESS:
		setHeadlessRequested(true);
		break;
	case CLI_SKIRMISH:
	case CLI_AUTOHOST:
		if (!value)
			refuse("Bad test key");
		setHostLaunch(id == CLI_SKIRMISH ? HostLaunch::Skirmish : HostLaunch::Autohost);
		testKey = value;
		break;
	case CLI_AUTOHOST_NOT_READY:
		setHostLaunchStartNotReady(true);
		break;
	case CLI_STARTPLAYERS:
		if (!value)
			refuse("Bad start players count");
		// Text that does not start with a number reads as 0, which is accepted; a negative count
		// is refused.
		startPlayers = atoi(value);
		if (startPlayers < 0)
			refuse("Invalid start players count");
		debug(LOG_INFO, "Games will automatically start with [%d] players (when ready)", startPlayers);
		break;
	case CLI_GAMETIMELIMITMINUTES:
	{
		if (!value)
			refuse("Bad game time limit minutes count");
		int minutes = atoi(value);
		if (minutes < 0)
			refuse("Invalid game time limit minutes count");
		vex_setGameTimeLimitMinutesMP(static_cast<unsigned>(minutes));
		// The limit goes into the setting and also into the current game, which is read back from
		// the setting so that both hold the same value. loadConfig does it the same way.
		game.gameTimeLimitMinutes = vex_getGameTimeLimitMinutesMP();
		break;
	}
	case CLI_THREADS:
	{
		char *end = nullptr;
		const long threads = value ? strtol(value, &end, 10) : -1;
		// The whole text must be a number from 0 to MAX_THREADS_SETTING: 4 passes, 4x leaves an x
		// unread and is refused, and an empty text moves the end pointer nowhere and is refused
		// too. The null test comes first because the end pointer is unset without a value.
		if (!value || end == value || *end != '\0' || threads < 0 || threads > long(MAX_THREADS_SETTING))
			refuse("Invalid threads count");
		vex_setThreads(static_cast<unsigned>(threads));
		break;
	}
	case CLI_CONNECTTOIP:
	case CLI_CONNECTTOIP_SPECTATE:
		if (!value)
			refuse("No IP/hostname given");
		joinAddress = std::string(value).substr(0, kBufferSize - 1);
		// The join and the lobby options share this flag, so when both kinds are given the later
		// one decides between player and spectator.
		joinSpectator = id == CLI_CONNECTTOIP_SPECTATE;
		break;
	case CLI_LOBBY_CONNECT:
	case CLI_LOBBY_SPECTATE:
		if (!value)
			refuse("No lobbyGameId given");
		lobbyGameId = value;
		joinSpectator = id == CLI_LOBBY_SPECTATE;
		break;
	case CLI_HOSTLAUNCH:
		setHostLaunch(HostLaunch::Host);
		break;
	case CLI_GAMEPORT:
	{
		if (!value)
			refuse("Bad game server port");
		// Read as the other numbers are (letters give 0), but a value no port can have is refused, not wrapped.
		const long long port = strtoll(value, nullptr, 10);
		if (port < 0 || port > 65535)
			refuse("Bad game server port");
		NETsetHostingPort(static_cast<unsigned>(port));
		gamePortSet = true;
		debug(LOG_INFO, "Games will be hosted on port [%d]", static_cast<int>(port));
		break;
	}
	case CLI_PORTMAPPING:
		if (!value)
			refuse("No value for portmapping option");
		if (strcmp(value, "1") == 0 || strcmp(value, "true") == 0)
			NetPlay.isPortMappingEnabled = true;
		else if (strcmp(value, "0") == 0 || strcmp(value, "false") == 0)
			NetPlay.isPortMappingEnabled = false;
		else
			refuse("Invalid value for portmapping option");
		break;
	case CLI_HOST_CONNECTION_PROVIDER:
	{
		if (!value || !*value)
			refuse("Missing value for the host connection provider argument");
		ConnectionProviderType provider;
		if (!connectionProviderTypeFromString(value, provider))
			refuse("Unsupported / invalid network backend");
		vex_setHostConnectionProvider(provider);
		break;
	}
	case CLI_HOST_CHAT_CONFIG:
		if (!value || !*value)
			refuse("Missing host-chat-config value");
		if (strcmp(value, "allow") == 0)
			NETsetHostingChatDefault(true);
		else if (strcmp(value, "quickchat") == 0 || strcmp(value, "qc") == 0)
			NETsetHostingChatDefault(false);
		else
			refuse("Unsupported / invalid host-chat-config value");
		break;
	case CLI_HOST_ASYNC_JOIN_APPROVAL:
		NETsetAsyncJoinApprovalRequired(true);
		break;
	case CLI_LOBBY_SLASHCOMMANDS:
		lobbySlashCommands = true;
		break;
	case CLI_ADD_LOBBY_ADMINHASH:
		if (!value || !*value)
			refuse("Bad admin hash");
		addLobbyAdminIdentityHash(value);
		break;
	case CLI_ADD_LOBBY_ADMINPUBLICKEY:
		if (!value || !*value)
			refuse("Bad admin public key");
		addLobbyAdminPublicKey(value);
		break;
	case CLI_SPECTATOR_MIN_UI:
		spectatorMinUi = true;
		break;
	case CLI_COMMAND_INTERFACE:
	{
		std::string text = (value && *value) ? value : "stdin";
		if (text == "stdin")
			cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
		else if (text.rfind("unixsocket", 0) == 0)
		{
			// The word unixsocket has 10 letters, so a longer text has its colon at index 10 and
			// its path from index 11: unixsocket:/tmp/s gives /tmp/s. The bare word configures an
			// empty path, while a colon with nothing after it is refused.
			if (text.size() == 10)
				cmdInterfaceConfigure(CmdInterfaceMode::UnixSocket, "");
			else if (text[10] == ':' && text.size() > 11)
				cmdInterfaceConfigure(CmdInterfaceMode::UnixSocket, text.substr(11));
			else
				refuse("Invalid enablecmdinterface unixsocket value (expecting unixsocket:path)");
		}
		else
			refuse("Unsupported / invalid enablecmdinterface value");
		break;
	}
	case CLI_GAMELOG_OUTPUTMODES:
	{
		std::string text = (value && *value) ? value : "log,cmdinterface";
		bool toLog = false, toCmd = false;
		size_t start = 0;
		// The comparison includes the end of the text so that an empty last part is still looked
		// at: log, leaves the start at 4, equal to the length, and the empty part is refused. A
		// plain less-than would let it pass.
		while (start <= text.size())
		{
			size_t comma = text.find(',', start);
			std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
			if (part == "log")
				toLog = true;
			else if (part == "cmdinterface")
				toCmd = true;
			else
				refuse("Unsupported / invalid gamelog-output value");
			if (comma == std::string::npos)
				break;
			start = comma + 1;
		}
		// Replaces both modes at once, so a mode not named in the value is switched off. The flag
		// for the command interface comes first in the pair.
		GameStoryLogger::instance().setOutputModes({toCmd, toLog});
		break;
	}
	case CLI_GAMELOG_OUTPUTKEY:
		if (!value || !*value)
			refuse("Missing gamelog-outputkey value");
		if (strcmp(value, "playerindex") == 0)
			GameStoryLogger::instance().setOutputKey(0);
		else if (strcmp(value, "playerposition") == 0)
			GameStoryLogger::instance().setOutputKey(1);
		else
			refuse("Unsupported / invalid gamelog-outputkey value");
		break;
	case CLI_GAMELOG_OUTPUTNAMING:
		if (!value || !*value)
			refuse("Missing gamelog-outputnaming value");
		if (strcmp(value, "default") == 0)
			GameStoryLogger::instance().setOutputNaming(0);
		else if (strcmp(value, "autohosterclassic") == 0)
			GameStoryLogger::instance().setOutputNaming(1);
		else
			refuse("Unsupported / invalid gamelog-outputnaming value");
		break;
	case CLI_GAMELOG_FRAMEINTERVAL:
	{
		if (!value)
			refuse("Bad gamelog-frameinterval count");
		int seconds = atoi(value);
		if (seconds < 0)
			refuse("Invalid gamelog-frameinterval count");
		GameStoryLogger::instance().setFrameLoggingInterval(static_cast<unsigned>(seconds));
		break;
	}
	case CLI_NOASSERT:
		kf_NoAssert();
		break;
	case CLI_DEBUG_VERBOSE_SYNCLOG_OUTPUT:
		if (!value)
			refuse("Bad debug verbose synclog output gametime limit");
		NET_setDebuggingModeVerboseOutputAllSyncLogs(static_cast<unsigned>(atoi(value)));
		break;
	default:
		// Options of the earlier passes, the crash-report markers and skipped arguments.
		break;
	}
	return true;
}
}

// Handles the debug options alone, by scanning the whole command line with its own table. Returns
// true when it returns at all: a missing value or an unknown debug flag ends the process.
bool parseDebugOptions(int argc, const char *const *argv)
{
	resetScanner(argc, argv, debugOptionTable);
	int id;
	while ((id = nextCommandLineOption()) != 0)
	{
		const char *value = scan.value;
		switch (id)
		{
		case CLI_DEBUG:
			if (!value)
				refuse("Usage: --debug=<flag>");
			if (!debug_enable_switch(value))
				refusef("Debug flag \"%s\" not found!", value);
			break;
		case CLI_DEBUGFILE:
			if (!value)
				refuse("Missing debugfile filename?");
			// The log keeps the name's address until it exits, so the text lives for the process.
			debug_register_callback(debug_callback_file, debug_callback_file_init, debug_callback_file_exit,
			                        new VxString(VxString::fromUtf8(value)));
			debugfileGiven = true;
			break;
		case CLI_FLUSHDEBUGSTDERR:
			debug_setFlushStderr();
			break;
		default:
			break;
		}
	}
	return true;
}

// Handles the options that are needed before the rest or that end the program. Returns 1 when help
// or the version was printed and the caller should stop, and 0 to go on. It also scans the options
// it does not handle, which is how an unrecognised one is caught before any setting is applied.
int parseEarlyCommandLine(int argc, const char *const *argv)
{
	buildCommandLineOptionTable();
	resetScanner(argc, argv, translatedTable.data());
	int id;
	while ((id = nextCommandLineOption()) != 0)
	{
		if (id == -1)
			refusef("Unrecognized option: %s", scan.unrecognised);
		const char *value = scan.value;
		switch (id)
		{
		case CLI_CONFIGDIR:
			if (!value)
				refuse("Unrecognised configuration directory");
			// A value cut to fit the scanner's buffers would name another folder; refuse it like an overlong one.
			if (scan.valueTruncated || strlen(value) >= kBufferSize)
				refuse("Configuration directory exceeds maximum supported length on this platform");
			configDir = value;
			break;
		case CLI_HELP:
			printUsage(argv[0]);
			// Leaves the loop at once, so arguments after --help are not looked at, while an
			// unrecognised option before it has already ended the program.
			return 1;
		case CLI_VERSION:
			printf("Vexmoor - %s\n", getVersionBanner(true));
			return 1;
		case CLI_CONVERT_SPECULAR_MAP:
			// Needs no break, since convertSpecularMap does not return.
			convertSpecularMap(value);
		default:
			break;
		}
	}
	return 0;
}

// Applies the settings with the full table. Options of the earlier passes turn up here again and
// fall to the default case of applyOption, so they do no harm.
bool ParseCommandLine(int argc, const char *const *argv)
{
	buildCommandLineOptionTable();
	resetScanner(argc, argv, translatedTable.data());
	int id;
	while ((id = nextCommandLineOption()) != 0)
	{
		// Stops at an unrecognised option and applies none that follow it. The early pass uses the
		// same table and ends the program on such an argument.
		if (id == -1)
			return true;
		if (!applyOption(id, scan.value))
			return false;
	}
	return true;
}

