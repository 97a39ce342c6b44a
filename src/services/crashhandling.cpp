// The crash-handling provider over our own crash-report layer (reports are written into ".crash-db"
// of the configuration folder) and the crash-dump fallback lines.
#include "src/services/crashhandling.h"

#include "lib/framework/debug.h"
#include "lib/framework/launchinfo.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/timeutil.h"
#include "lib/framework/version.h"
#include "lib/online/crashreport.h"
#include "src/data/modding.h"
#include "src/services/activity.h"

#include <physfs.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <strings.h>
#include <thread>

namespace
{
// Feeds the crash-report layer with tags, contexts, events and a trail of where the player went.
// initCrashHandlingProvider starts the layer and, if that succeeds, registers an activity sink
// that turns tracker events into navigation breadcrumbs. JSON from callers is converted before it
// is stored in a report. The flag here gates the public tag, context and event calls, which return
// false while it is off. Crash-dump lines are collected separately and do not depend on it.
bool enabledSentryProvider = false;
// Grows with each appendCrashDumpLine for the life of the process.
std::string dumpInfo;

// Gives the folder exactly one added slash when it lacks one, so names can be appended directly.
// An empty folder becomes "/".
std::string withSeparator(std::string folder)
{
	if (folder.empty() || folder.back() != '/')
		folder += '/';
	return folder;
}
} // namespace

// Converts a value of any depth, calling itself for array elements and mapJsonObjectToSentryValue
// for objects. Strings, booleans, floating-point numbers and null pass through unchanged; binary
// and discarded values become null.
nlohmann::json mapJsonToSentryValue(const nlohmann::json &value)
{
	switch (value.type())
	{
	case nlohmann::json::value_t::object:
		return mapJsonObjectToSentryValue(value);
	case nlohmann::json::value_t::array:
	{
		nlohmann::json list = nlohmann::json::array();
		for (const auto &element : value)
			list.push_back(mapJsonToSentryValue(element));
		return list;
	}
	// Only the low 32 bits survive: 5000000000 becomes 705032704. A large number that must stay
	// exact should be passed as a string.
	case nlohmann::json::value_t::number_integer:
	case nlohmann::json::value_t::number_unsigned:
		// Reports hold 32-bit integers: the value is read as one.
		return static_cast<int32_t>(value.get<int64_t>());
	case nlohmann::json::value_t::binary:
		debug(LOG_ERROR, "Unexpected binary value type");
		return nullptr;
	case nlohmann::json::value_t::discarded:
		return nullptr;
	default:
		return value;
	}
}

// Gives null for anything but an object, so callers test the result with is_object before using
// it.
nlohmann::json mapJsonObjectToSentryValue(const nlohmann::json &value)
{
	if (!value.is_object())
		return nullptr;
	nlohmann::json object = nlohmann::json::object();
	for (const auto &[key, member] : value.items())
		object[key] = mapJsonToSentryValue(member);
	return object;
}

// Does not look at the enabled flag; crashHandlingProviderSetContext does that for outside
// callers, while the sink below calls this directly.
bool crashHandlingProviderSetContext_Sentry(const std::string &name, const nlohmann::json &context)
{
	ASSERT_OR_RETURN(false, context.is_object(), "contextDictionary must be an object");
	nlohmann::json converted = mapJsonObjectToSentryValue(context);
	if (!converted.is_object())
		return false;
	crashreport::setContext(name, converted);
	return true;
}

namespace
{
// Turns activity events into navigation breadcrumbs, so a report shows the path the player took, and
// keeps the loaded mods as a tag and a context.
class SentryCrashHandlerActivitySink : public ActivitySink
{
public:
	// Records the first step, from "/" to "/menus". This already adds a breadcrumb, so the report
	// layer has to be started before a sink is made.
	SentryCrashHandlerActivitySink() { navigate("/menus"); }

	void navigatedToMenu(const std::string &menuName) override { navigate("/menus/" + menuName + "/"); }
	void startedCampaignMission(const std::string &campaign, const std::string &levelName) override
	{
		navigate("/campaign/" + campaign + "/" + levelName);
	}
	// Only quitting leads back to the menus. After a win or loss the mission stays the last place,
	// and the next breadcrumb starts from it.
	void endedCampaignMission(const std::string &, const std::string &, GameEndReason result, END_GAME_STATS_DATA,
	                          bool) override
	{
		if (result == GameEndReason::QUIT)
			navigate("/menus");
	}
	void startedChallenge(const std::string &challengeName) override
	{
		navigate("/challenge", {{"name", challengeName}});
	}
	void endedChallenge(const std::string &, GameEndReason, const END_GAME_STATS_DATA &, bool) override
	{
		navigate("/menus");
	}
	void startedSkirmishGame(const SkirmishGameInfo &info) override
	{
		nlohmann::json data = {{"map", info.game.map},
		                       {"bots", info.numAIBotPlayers},
		                       {"currentPlayerIdx", info.currentPlayerIdx},
		                       {"isReplay", info.isReplay}};
		const std::string teams = getTeamDescription(info);
		// The key is left out when there is no team description, rather than stored as empty text.
		if (!teams.empty())
			data["teams"] = teams;
		navigate("/skirmish", data);
	}
	void endedSkirmishGame(const SkirmishGameInfo &, GameEndReason, const END_GAME_STATS_DATA &, bool) override
	{
		navigate("/menus");
	}
	void hostingMultiplayerGame(const MultiplayerGameInfo &) override { navigate("/multiplayerlobby/host"); }
	void joinedMultiplayerGame(const MultiplayerGameInfo &) override { navigate("/multiplayerlobby/join"); }
	void quitMultiplayerLobby(bool, LOBBY_ERROR_TYPES) override { navigate("/menus"); }
	void startedMultiplayerGame(const MultiplayerGameInfo &info) override
	{
		// The settings text joins three numbers: tech level 1, power 1300 and base 2 give
		// "T1P1300B2". Players are the usable slots less the open ones, so 6 usable with 1
		// available gives 5, computer players included.
		nlohmann::json data = {{"isHost", info.isHost},
		                       {"map", info.game.map},
		                       {"bots", info.numAIBotPlayers},
		                       {"settings", "T" + std::to_string(info.game.techLevel) + "P" +
		                                        std::to_string(info.game.power) + "B" +
		                                        std::to_string(info.game.base)},
		                       {"players", int(info.maxPlayers) - int(info.numAvailableSlots)},
		                       {"maxplayers", info.maxPlayers},
		                       {"currentPlayerIdx", info.currentPlayerIdx}};
		// The local player's index may lie beyond the list, which is cut to the game's player
		// limit; the key is then left out.
		if (info.currentPlayerIdx < info.players.size())
			data["isSpectator"] = info.players[info.currentPlayerIdx].isSpectator;
		data["isReplay"] = info.isReplay;
		navigate("/multiplayer", data);
	}
	void endedMultiplayerGame(const MultiplayerGameInfo &, GameEndReason, const END_GAME_STATS_DATA &,
	                          bool) override
	{
		navigate("/menus");
	}
	// Names come from the loaded mods and hashes from the event, paired by position. A mod without
	// a matching hash gets a placeholder text.
	void loadedModsChanged(const std::vector<Sha256> &modHashes) override
	{
		const std::vector<VxMods::LoadedMod> mods = getLoadedMods();
		if (mods.empty())
		{
			crashreport::setTag("vx.loaded_mods", "false");
			// Without this, reports would go on showing the mods of an earlier search path.
			crashreport::removeContext("vx.mods");
			return;
		}
		crashreport::setTag("vx.loaded_mods", "true");
		nlohmann::json context = nlohmann::json::object();
		for (size_t i = 0; i < mods.size(); ++i)
		{
			context["mod: " + std::to_string(i)] = {
			    {"name", mods[i].name},
			    {"hash", i < modHashes.size() ? modHashes[i].toString() : std::string("<no hash available?>")}};
		}
		crashHandlingProviderSetContext_Sentry("vx.mods", context);
	}
	void gameExiting() override { navigate("/shutdown"); }

private:
	// Adds a breadcrumb from the last place to the new one and remembers the new one. Going from
	// the menus into a skirmish gives from "/menus", to "/skirmish".
	void navigate(const std::string &to, const nlohmann::json &data = nlohmann::json::object())
	{
		nlohmann::json converted = mapJsonObjectToSentryValue(data);
		// Both ends are written after the conversion, so they replace any entries of the same name
		// in data.
		converted["from"] = lastNavigation;
		converted["to"] = to;
		crashreport::addBreadcrumb({{"type", "navigation"}, {"category", "navigation"}, {"data", converted}});
		lastNavigation = to;
	}

	std::string lastNavigation = "/";
};
} // namespace

// Tells whether the provider should be used: the switch, in upper or lower case, turns it off.
// Null arguments are skipped, and without a command line the answer is true.
bool useCrashHandlingProvider(int argc, const char *const *argv)
{
	if (argc <= 0 || argv == nullptr)
		return true;
	for (int i = 0; i < argc; ++i)
	{
		if (argv[i] && strcasecmp(argv[i], "--vx-crash-rpt") == 0)
			return false;
	}
	return true;
}

// Fills the options, starts the report layer and registers the breadcrumb sink. PHYSFS must
// already be initialized, for the base folder and for the activity tracker. A repeated call while
// enabled changes nothing and returns true; an empty path returns false.
bool initCrashHandlingProvider(const std::string &platformPrefDir, const std::string &defaultLogFilePath)
{
	ASSERT_OR_RETURN(true, !enabledSentryProvider, "Called more than once");
	if (!debugAssert(!platformPrefDir.empty(), "platformPrefDir must not be empty") ||
	    !debugAssert(!defaultLogFilePath.empty(), "defaultLogFilePath must not be empty"))
	{
		enabledSentryProvider = false;
		return false;
	}
	crashreport::Options options;
	// The service address is a setting of the crash-report kit, which does not exist on this platform.
	VX_NOT_BUILT_YET("crash-report service address (no crash-report kit on this platform)");
	options.release = getReleaseIdentifier();
	options.environment = getReleaseChannel();
	const std::string base = withSeparator(platformPrefDir);
	options.databasePath = base + ".crash-db";
	const char *programFolder = PHYSFS_getBaseDir();
	const std::string handlerPath = withSeparator(programFolder ? programFolder : "") + "crashpad_handler";
	debug(LOG_VX, "crashpadHandlerPath: \"%s\"", handlerPath.c_str());
	// Our own report writer runs inside the process; the kit's crash handler would run from this path.
	VX_NOT_BUILT_YET("crash handler process (no crash-report kit on this platform)");
	// The log path is taken as relative to the preferences folder and is simply appended to it.
	options.attachmentPath = base + defaultLogFilePath;
	options.maxBreadcrumbs = 60;
	enabledSentryProvider = crashreport::init(options);
	if (enabledSentryProvider)
	{
		// Reports stay in the folder: no crash-report kit or service is reachable from here.
		VX_NOT_BUILT_YET("sending crash reports to the crash-report service (kit not available)");
		// Registered only after a successful start, because the sink's constructor writes to the
		// report layer at once.
		ActivityManager::instance().addActivitySink(std::make_shared<SentryCrashHandlerActivitySink>());
	}
	return enabledSentryProvider;
}

// Returns true even when the provider was not running. Clearing the flag makes later tag, context
// and event calls return false.
bool shutdownCrashHandlingProvider()
{
	ASSERT_OR_RETURN(true, enabledSentryProvider, "Already shut-down");
	crashreport::close();
	enabledSentryProvider = false;
	return true;
}

// The lengths are checked before the flag, so a tag that is too long trips the assertion even when
// crash reporting is off.
bool crashHandlingProviderSetTag(const std::string &key, const std::string &value)
{
	ASSERT_OR_RETURN(false, key.size() <= tagKeyMaxLength, "Maximum key length exceeded");
	ASSERT_OR_RETURN(false, value.size() <= tagValueMaxLength, "Maximum value length exceeded");
	if (!enabledSentryProvider)
		return false;
	crashreport::setTag(key, value);
	return true;
}

bool crashHandlingProviderSetContext(const std::string &name, const nlohmann::json &context)
{
	if (!enabledSentryProvider)
		return false;
	return crashHandlingProviderSetContext_Sentry(name, context);
}

// Builds the mechanism record and hands the event on. Null type or value becomes empty text, an
// empty description is left out, and data that is not an object is dropped without failing the
// report.
bool captureCrashReportEvent(const char *type, const char *value, const std::string &description, bool withStackTrace,
                             bool handled, const nlohmann::json *data)
{
	if (!enabledSentryProvider)
		return false;
	nlohmann::json mechanism = {{"type", "generic"}, {"handled", handled}};
	if (!description.empty())
		mechanism["description"] = description;
	if (data)
	{
		nlohmann::json converted = mapJsonObjectToSentryValue(*data);
		if (converted.is_object())
			mechanism["data"] = std::move(converted);
	}
	return crashreport::captureEvent(type ? type : "", value ? value : "", mechanism, withStackTrace);
}

// Returns false when the provider is off; otherwise it never returns. It captures a test event
// marked as handled, waits five seconds and then ends the process with abort.
bool crashHandlingProviderTestCrash()
{
	if (!enabledSentryProvider)
		return false;
	captureCrashReportEvent("crashHandlingProviderTestCrash", "testexception", "Test crash initiated", false, true,
	                        nullptr);
	std::this_thread::sleep_for(std::chrono::seconds(5));
	std::abort();
}

// Only the command line is used, to set up the launch information; the other arguments have no
// effect.
void setupExceptionHandler(int argc, const char *const *argv, const char *, const char *, bool)
{
	LaunchInfo::initialize(argc, argv);
}

// The folder is ignored and the call reports success, so a caller cannot change where reports go
// through it.
bool setExceptionHandlerDirectory(const char *)
{
	return true;
}

// Adds a line with the local time in front, such as "[12:34:56]text", with no space after the
// bracket. The line must not be null. The stamp takes 9 of the 16 bytes, terminating zero
// included.
void appendCrashDumpLine(const char *line)
{
	char stamp[16];
	const std::tm local = getLocalTime(std::time(nullptr));
	strftime(stamp, sizeof(stamp), "%H:%M:%S", &local);
	dumpInfo += std::string("[") + stamp + "]" + line + "\n";
}

// Hands out a reference to the live text, so lines appended later show up in it; copy it to keep a
// fixed state.
const std::string &crashDumpInfo()
{
	return dumpInfo;
}
