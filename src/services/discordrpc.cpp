// The presence sink: activity events become the presence record, which reaches the rich-presence kit at most once
// every three seconds; the module functions start, pump and stop the kit on the main thread, and the kit calls the
// handlers only from inside Discord_RunCallbacks, so they run there too.
#include "src/services/discordrpc.h"

#include <discord_rpc.h>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/platformglue.h"
#include "lib/framework/version.h"
#include "lib/gamelib/gtime.h"
#include "src/control/viewhooks.h"
#include "src/services/activity.h"

#include <chrono>

namespace
{
// Compared with unsigned 32-bit differences of realTime, which stay right when the clock wraps: a
// last send at 4294966296 and a clock at 2000 give 3000, so the send goes out.
constexpr uint32_t kSendIntervalMs = 3000;

// One instance lives for the whole run, so a start after a shutdown meets what the shutdown left
// as it was, such as fastRunsLeft and joinLinksRegistered.
struct ModuleState
{
	std::shared_ptr<DiscordRPCActivitySink> sink;
	bool initialised = false;
	uint32_t callbackFrames = 0;
	uint32_t lastCallbackRun = 0;
	// The first 20 callback runs use the 500 ms interval in whatever game mode; each run takes one
	// off until 0.
	int32_t fastRunsLeft = 20;
	bool clientConnected = false; // between the kit's ready and disconnected reports
	bool mayRegisterJoinLinks = false;
	bool joinLinksRegistered = false;
};

ModuleState &module()
{
	static ModuleState state;
	return state;
}

int64_t now()
{
	return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
	    .count();
}

void resetRecord(DiscordPresence &record)
{
	record = DiscordPresence();
}

// Passing null to a %s format is undefined, so the kit's strings go through here before they are
// logged.
const char *orEmpty(const char *text)
{
	return text ? text : "";
}

void handleDiscordReady(const DiscordUser *user)
{
	ModuleState &state = module();
	state.clientConnected = true;
	// The join links are registered once a presence client is there to send them, and by this program itself:
	// the kit's own registration runs on every start, headless included, and goes through a shell.
	if (state.mayRegisterJoinLinks && !state.joinLinksRegistered)
	{
		// Set before the attempt, so a failed registration is not tried again at the next ready
		// report.
		state.joinLinksRegistered = true;
		if (!platformRegisterUrlScheme(std::string("discord-") + VX_PRESENCE_APPLICATION_ID, "Vexmoor"))
			debug(LOG_INFO, "Discord: could not register the join links' handler");
	}
	if (user)
		debug(LOG_INFO, "Discord: connected to user %s#%s - %s", orEmpty(user->username), orEmpty(user->discriminator),
		      orEmpty(user->userId));
}

void handleDiscordDisconnected(int code, const char *message)
{
	module().clientConnected = false;
	debug(LOG_INFO, "Discord: disconnected (%d: %s)", code, orEmpty(message));
}

void handleDiscordError(int code, const char *message)
{
	debug(LOG_ERROR, "Discord: error (%d: %s)", code, orEmpty(message));
}

void handleDiscordSpectate(const char *) {}

// The marks of the alliance settings: none, allowed, fixed teams, fixed teams without shared research.
const char *allianceMark(int32_t alliances)
{
	// The marks are UTF-8 text of four or eight bytes and count toward the 127-byte limit of the
	// small image text. An unknown setting gives an empty string, leaving the label without a
	// mark.
	switch (alliances)
	{
	case 0:
		return "\xF0\x9F\x9A\xAB";
	case 1:
		return "\xF0\x9F\x91\x8D";
	case 2:
		return "\xF0\x9F\x94\x92\xF0\x9F\x94\xAC";
	case 3:
		return "\xF0\x9F\x94\x92\xF0\x9F\x9A\xAB";
	default:
		return "";
	}
}
} // namespace

std::string truncateWithSuffix(const std::string &text, size_t limit, const std::string &suffix)
{
	if (text.size() <= limit)
		return text;
	// With limit 127 and the default suffix, a 130-byte text keeps 124 bytes and gains three. When
	// the limit is no longer than the suffix, the suffix is still added whole, so limit 1 gives
	// the three bytes "...".
	const size_t keep = limit > suffix.size() ? limit - suffix.size() : 0;
	return text.substr(0, keep) + suffix;
}

// lastSend starts at 0, so a sink built in the first 3000 ms of real time only marks the update as
// pending, and discordRPCPerFrame sends it later.
DiscordRPCActivitySink::DiscordRPCActivitySink()
{
	resetToMenu();
	updateDiscordPresence();
}

void DiscordRPCActivitySink::resetToMenu()
{
	resetRecord(record);
	record.state = _("In Menu");
	record.largeImageKey = "vx_icon";
}

void DiscordRPCActivitySink::updateDiscordPresence()
{
	if (static_cast<uint32_t>(realTime - lastSend) < kSendIntervalMs)
	{
		// Only the flag is kept, not a copy of the record, so several changes during the wait go
		// out as one send with the newest state.
		updatePending = true;
		return;
	}
	// The fields point into the record's own strings, so this structure is valid only until the
	// record next changes.
	DiscordRichPresence presence{};
	presence.state = record.state.c_str();
	presence.details = record.details.c_str();
	presence.startTimestamp = record.startTimestamp;
	presence.endTimestamp = record.endTimestamp;
	presence.largeImageKey = record.largeImageKey.c_str();
	presence.largeImageText = record.largeImageText.c_str();
	presence.smallImageKey = record.smallImageKey.c_str();
	presence.smallImageText = record.smallImageText.c_str();
	presence.partyId = record.partyId.c_str();
	presence.partySize = record.partySize;
	presence.partyMax = record.partyMax;
	presence.matchSecret = record.matchSecret.c_str();
	presence.joinSecret = record.joinSecret.c_str();
	presence.spectateSecret = record.spectateSecret.c_str();
	presence.instance = record.instance;
	Discord_UpdatePresence(&presence);
	updatePending = false;
	lastSend = realTime;
}

void DiscordRPCActivitySink::cancelOrDismissJoinNotifications()
{
	view::cancelOrDismissNotificationIfTag([](const std::string &tag) { return tag.rfind("joinNotify::", 0) == 0; },
	                                       NotificationScope::DISPLAYED_AND_QUEUED);
}

void DiscordRPCActivitySink::startedCampaignMission(const std::string &campaign, const std::string &levelName)
{
	cancelOrDismissJoinNotifications();
	// Saved before the reset wipes it, so the elapsed time runs on from mission to mission. If the
	// first mission started at 1000 and was won, the second one still shows 1000, while the reset
	// drops the end time. From the menu the saved value is 0 and the clock starts now.
	const int64_t started = record.startTimestamp;
	resetRecord(record);
	record.state = _("Playing: Campaign");
	record.details = campaign + " - " + levelName;
	record.startTimestamp = started != 0 ? started : now();
	record.largeImageKey = "vx_icon";
	record.smallImageKey = "campaign_sm";
	updateDiscordPresence();
}

void DiscordRPCActivitySink::endedCampaignMission(const std::string &, const std::string &, GameEndReason result,
                                                  END_GAME_STATS_DATA, bool)
{
	// Results other than a quit keep the mission on show with an end time, and with it the start
	// time that the next mission takes over.
	if (result == GameEndReason::QUIT)
		resetToMenu();
	else
		record.endTimestamp = now();
	updateDiscordPresence();
}

void DiscordRPCActivitySink::startedChallenge(const std::string &challengeName)
{
	cancelOrDismissJoinNotifications();
	resetRecord(record);
	record.state = _("Playing: Challenge");
	record.details = "\"" + challengeName + "\"";
	record.startTimestamp = now();
	record.largeImageKey = "vx_icon";
	updateDiscordPresence();
}

void DiscordRPCActivitySink::endedChallenge(const std::string &, GameEndReason, const END_GAME_STATS_DATA &, bool)
{
	resetToMenu();
	updateDiscordPresence();
}

void DiscordRPCActivitySink::startedSkirmishGame(const SkirmishGameInfo &info)
{
	cancelOrDismissJoinNotifications();
	resetRecord(record);
	const std::string teams = getTeamDescription(info);
	if (teams.empty())
	{
		record.state = _("Playing: Skirmish");
	}
	else
	{
		char state[256];
		snprintf(state, sizeof(state), _("Playing: %s Skirmish"), teams.c_str());
		record.state = state;
	}
	record.details = std::string(_("Map:")) + " " + info.game.map;
	if (info.numAIBotPlayers != 0)
		record.details += std::string(" | ") + _("Bots:") + " " + std::to_string(info.numAIBotPlayers);
	record.startTimestamp = now();
	record.largeImageKey = "vx_icon";
	record.smallImageKey = "skirmish_sm";
	updateDiscordPresence();
}

void DiscordRPCActivitySink::endedSkirmishGame(const SkirmishGameInfo &, GameEndReason, const END_GAME_STATS_DATA &,
                                               bool)
{
	resetToMenu();
	updateDiscordPresence();
}

void DiscordRPCActivitySink::hostingMultiplayerGame(const MultiplayerGameInfo &info)
{
	// The order matters: the reset would wipe a join secret and party id, so it comes before
	// setJoinInformation, which also needs the start time already set. Filling in the map and
	// player details afterwards leaves the secrets and the party id alone.
	clearRecentlyRejectedJoinRequests();
	resetRecord(record);
	record.state = _("In Multiplayer Lobby");
	record.startTimestamp = now();
	setJoinInformation(info, record.startTimestamp);
	setBaseMultiplayerGameInfo(info);
	updateDiscordPresence();
}

void DiscordRPCActivitySink::joinedMultiplayerGame(const MultiplayerGameInfo &info)
{
	view::cancelOrDismissNotificationsWithTag("joinNotify::findandconnect", NotificationScope::DISPLAYED_AND_QUEUED);
	resetRecord(record);
	record.state = _("In Multiplayer Lobby");
	record.startTimestamp = now();
	setBaseMultiplayerGameInfo(info);
	updateDiscordPresence();
}

// Refreshes the details, images and party size in place; state, timestamps, party id and secrets
// stay as the lobby or game start set them.
void DiscordRPCActivitySink::updateMultiplayerGameInfo(const MultiplayerGameInfo &info)
{
	setBaseMultiplayerGameInfo(info);
	updateDiscordPresence();
}

void DiscordRPCActivitySink::quitMultiplayerLobby(bool, LOBBY_ERROR_TYPES)
{
	resetToMenu();
	updateDiscordPresence();
}

void DiscordRPCActivitySink::startedMultiplayerGame(const MultiplayerGameInfo &info)
{
	cancelOrDismissJoinNotifications();
	clearRecentlyRejectedJoinRequests();
	// There is no full reset here, because the party id is kept from the lobby into the game. The
	// secrets are cleared one by one, so the presence no longer offers a way to join.
	record.endTimestamp = 0;
	record.matchSecret.clear();
	record.joinSecret.clear();
	record.spectateSecret.clear();
	record.state = _("In Multiplayer Game");
	record.startTimestamp = now();
	setBaseMultiplayerGameInfo(info);
	updateDiscordPresence();
}

void DiscordRPCActivitySink::endedMultiplayerGame(const MultiplayerGameInfo &, GameEndReason,
                                                  const END_GAME_STATS_DATA &, bool)
{
	clearRecentlyRejectedJoinRequests();
	resetToMenu();
	updateDiscordPresence();
}

void DiscordRPCActivitySink::gameExiting()
{
	// Goes straight to the kit, without waiting for the send interval and without touching the
	// record.
	Discord_ClearPresence();
}

// Only stores the values; the caller has to follow with updateDiscordPresence for them to be sent.
void DiscordRPCActivitySink::setJoinSecretAndParty(const std::string &joinSecret, const std::string &partyId)
{
	record.joinSecret = joinSecret;
	record.partyId = partyId;
}

void DiscordRPCActivitySink::setBaseMultiplayerGameInfo(const MultiplayerGameInfo &info)
{
	const std::string bots =
	    info.numAIBotPlayers != 0 ? std::string(" | ") + _("Bots:") + " " + std::to_string(info.numAIBotPlayers) : "";
	// The bot count is kept whole and the map name gives way. An untranslated " | Bots: 3" takes
	// 10 bytes, which leaves 117 for the map part and at most 127 in total.
	record.details = truncateWithSuffix(std::string(_("Map:")) + " " + info.game.map, 127 - bots.size()) + bots;
	record.largeImageKey = info.privateGame ? "vx_icon_locked" : "vx_icon";
	const std::string host = "[" + truncateWithSuffix(info.hostName, 63) + "]";
	char large[512];
	snprintf(large, sizeof(large), _("Game Name: \"%s\" by %s"), info.game.name, host.c_str());
	record.largeImageText = truncateWithSuffix(large, 127);
	// The image follows the activity manager's current mode, not the event being handled, so the
	// same method serves both lobby and game.
	record.smallImageKey = ActivityManager::instance().getCurrentGameMode() == ActivitySink::GameMode::MULTIPLAYER
	                           ? "multiplayer_sm"
	                           : "in_lobby_sm";
	std::string small;
	if (info.privateGame)
		small += "\xF0\x9F\x94\x90 | ";
	std::string limits;
	const std::pair<bool, const char *> kinds[] = {{info.limit_no_tanks, "Tanks"},
	                                               {info.limit_no_cyborgs, "Cyborgs"},
	                                               {info.limit_no_vtols, "VTOLs"},
	                                               {info.limit_no_uplink, "Uplink"},
	                                               {info.limit_no_lassat, "Lassat"}};
	for (const auto &[disabled, label] : kinds)
		if (disabled)
			limits += (limits.empty() ? "" : ",") + std::string(label);
	if (!limits.empty())
		small += std::string(_("No:")) + " " + limits + " | ";
	small += "T" + std::to_string(info.game.techLevel) + "P" + std::to_string(info.game.power) + "B" +
	         std::to_string(info.game.base);
	small += std::string(" | ") + _("Alliances:") + " " + allianceMark(info.alliances);
	// The check keeps the unsigned subtraction from wrapping. At 126 bytes the limit is 1 and the
	// suffix alone still adds three bytes, which is why the whole text is cut to 127 once more
	// below.
	if (small.size() <= 126)
		small += truncateWithSuffix(std::string(" | VX:") + " " + getVersionNumberString(), 127 - small.size());
	record.smallImageText = truncateWithSuffix(small, 127);
	record.partySize = info.maxPlayers - info.numAvailableSlots;
	record.partyMax = info.maxPlayers;
}

bool discordRPCClientConnected()
{
	return module().clientConnected;
}

void discordRPCInitialize(bool registerJoinLinks)
{
	ModuleState &state = module();
	state.mayRegisterJoinLinks = registerJoinLinks;
	DiscordEventHandlers handlers{};
	handlers.ready = handleDiscordReady;
	handlers.disconnected = handleDiscordDisconnected;
	handlers.errored = handleDiscordError;
	handlers.joinGame = handleDiscordJoin;
	handlers.spectateGame = handleDiscordSpectate;
	handlers.joinRequest = handleDiscordJoinRequest;
	// The 0 turns off the kit's own registration of a link handler; handleDiscordReady does that
	// work instead.
	Discord_Initialize(VX_PRESENCE_APPLICATION_ID, &handlers, 0, nullptr);
	// The sink is built after the kit is initialised because its constructor may already send a
	// presence. A repeated call keeps the existing sink, so it is not added to the activity
	// manager twice.
	if (!state.sink)
	{
		state.sink = std::make_shared<DiscordRPCActivitySink>();
		ActivityManager::instance().addActivitySink(state.sink);
	}
	state.initialised = true;
}

void discordRPCPerFrame()
{
	ModuleState &state = module();
	if (!state.initialised)
		return;
	// The send itself waits out the rest of the 3000 ms.
	if (state.sink && state.sink->isUpdatePending())
		state.sink->updateDiscordPresence();
	// Two gates stand before the callbacks: 30 frames must have been counted since the last run,
	// and then the interval below must have passed. The count stays at 30 while the interval is
	// still running.
	if (state.callbackFrames <= 29)
	{
		++state.callbackFrames;
		return;
	}
	const ActivitySink::GameMode mode = ActivityManager::instance().getCurrentGameMode();
	// The interval is 500 ms during the first runs and while hosting, when join requests may come
	// in, 1000 ms in the menus and 2000 ms otherwise.
	uint32_t interval = 2000;
	if (state.fastRunsLeft != 0 || mode == ActivitySink::GameMode::HOSTING_IN_LOBBY)
		interval = 500;
	else if (mode == ActivitySink::GameMode::MENUS)
		interval = 1000;
	if (static_cast<uint32_t>(realTime - state.lastCallbackRun) < interval)
		return;
	Discord_RunCallbacks();
	state.callbackFrames = 0;
	state.lastCallbackRun = realTime;
	if (state.fastRunsLeft > 0)
		--state.fastRunsLeft;
}

void discordRPCShutdown()
{
	ModuleState &state = module();
	if (!state.initialised)
		return;
	// Cleared first, so a second call does nothing. The sink leaves the activity manager before
	// the presence is cleared, so that no later event can put a new one up.
	state.initialised = false;
	if (state.sink)
		ActivityManager::instance().removeActivitySink(state.sink);
	Discord_ClearPresence();
	Discord_Shutdown();
	// No callback runs after the kit is stopped, so the flag is cleared by hand. Dropping the sink
	// makes the next discordRPCInitialize build and add a new one.
	state.clientConnected = false;
	state.sink.reset();
}
