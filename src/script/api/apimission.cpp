// Script API mission control.
#include "script/api/apimission.h"

#include "lib/framework/notbuilt.h"
#include "lib/framework/vxstring.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxwindow.h"
#include "lib/sequence/sequence.h"
#include "script/api/scriptcheck.h"
#include "src/control/viewhooks.h"
#include "src/data/levels.h"
#include "src/control/commandline.h"
#include "src/control/launchstate.h"
#include "src/control/gameloopstate.h"
#include "src/objects/gamesettings.h"
#include "src/objects/unitcounts.h"
#include "src/map/lighting.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/mission/limbo.h"
#include "src/mission/message.h"
#include "src/mission/mission.h"
#include "src/objects/gamesettings.h"
#include "src/objects/missionlists.h"
#include "src/objects/offworld.h"
#include "src/mission/transporter.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/objects/viewnotify.h"
#include "src/save/saveload.h"
#include "src/script/api/apienum.h"
#include "src/script/scriptmanager.h"
#include "src/structure/transporter.h"
#include "src/mission/campaigninfo.h"
#include "src/data/init.h"
#include "src/mission/challengestate.h"

#include <algorithm>

namespace
{
// Lets scripts steer the mission: its end, timers, scroll limits, landing zones, transporters,
// next level and parts of the interface. The work is done on shared engine state such as the
// mission record and the scroll limits, and where the screen depends on it, the view hooks are
// called after that state is written. Scripts give and receive times in seconds, while the mission
// record holds milliseconds. A function with a bad argument returns before it changes anything.
constexpr uint32_t IDRET_INTEL_MAP = 6; // the intelligence button's widget id
} // namespace

namespace vxapi
{
// The steps run in a fixed order: console line, then the message or outro, the game over screen
// and the challenge result. The call that may quit the game has to stay last, or the steps after
// it could be lost.
bool gameOverMessage(const execution_context &context, bool gameWon, std::optional<bool> showBackDrop,
                     std::optional<bool> showOutro)
{
	const bool backdrop = showBackDrop.value_or(true);
	const bool outro = showOutro.value_or(false);
	const int player = context.player();
	const char *viewName = "END";
	if (gameWon)
	{
		// A single-player win with the outro uses "END" and any other win "WIN"; a defeat keeps
		// the "END" set above.
		viewName = outro && !bMultiPlayer ? "END" : "WIN";
		notifyConsoleLine(_("YOU ARE VICTORIOUS!"), 2, -1);
	}
	else if (!hasPlayerLost())
	{
		notifyConsoleLine(_("YOU WERE DEFEATED!"), 2, -1);
	}
	VIEW_DATA *psViewData = getViewData(viewName);
	ASSERT(psViewData, "Viewdata not found");
	bool showBackdrop = backdrop;
	if (player >= 0 && player < MAX_PLAYERS)
	{
		MESSAGE *psMessage = addMessage(MSG_MISSION, false, static_cast<unsigned>(player));
		// In multiplayer the message is still added, but no sequence or intelligence page is
		// opened for it.
		if (!bMultiPlayer && psMessage)
		{
			setPendingGameOverResult(gameWon ? 1 : 2);
			// Clearing the list first keeps sequences queued earlier from playing ahead of the
			// outro.
			seq_ResetSeqList();
			if (gameWon && outro)
			{
				seq_AddSeqToList("outro.ogg", "", "outro.txa", false);
				seq_PlayNextSeqInList();
				// The outro takes the place of the backdrop, even when the script asked for one.
				showBackdrop = false;
			}
			else
			{
				// The display call receives only the message, so its view data has to be attached
				// first.
				psMessage->pViewData = psViewData;
				view::displayNewIntelMessage(psMessage);
				view::stopReticuleButtonFlash(IDRET_INTEL_MAP);
			}
		}
	}
	view::displayGameOver(gameWon, showBackdrop);
	if (challengeActive())
	{
		updateChallenge(gameWon);
	}
	// The game story records the end, then an automatic or headless game quits.
	endAutomaticGameAfterGameOver();
	return true;
}

int getMissionType(const execution_context &)
{
	return static_cast<int>(mission.type);
}

int getMissionTime(const execution_context &)
{
	// A negative time means that no timer is set, which scripts see as -1; a timer that has run
	// out gives 0 instead.
	if (mission.time < 0)
	{
		return -1;
	}
	// The sum is done in 64 bits so that a very long timer cannot overflow. With a time of 60000,
	// a start of 10000 and a game time of 25500, 44500 ms are left, reported as 44 seconds.
	const int64_t left = int64_t(mission.time) + mission.startTime - int64_t(gameTime);
	return static_cast<int>(std::max<int64_t>(left, 0) / 1000);
}

void setMissionTime(const execution_context &, int seconds)
{
	// The start moves to the present, so the new time counts from this call and not from the
	// beginning of the mission.
	mission.startTime = static_cast<int32_t>(gameTime);
	// More than 2147483 seconds no longer fits in 32 bits as milliseconds; clamping keeps such a
	// time positive, where wrapping could turn it negative and remove the timer.
	mission.time = static_cast<int32_t>(std::clamp<int64_t>(int64_t(seconds) * 1000, INT32_MIN, INT32_MAX));
	view::missionUpdateTimerColour();
	// Zero still counts as a timer and keeps the display; only a negative time removes it and
	// clears cheatTime.
	if (mission.time >= 0)
	{
		view::intAddMissionTimerIfNeeded();
		return;
	}
	view::intRemoveMissionTimer();
	mission.cheatTime = 0;
}

bool autoSave(const execution_context &)
{
	return ::autoSave(false);
}

void setScrollLimits(const execution_context &context, int minX, int minY, int maxX, int maxY)
{
	SCRIPT_CHECK(context, minX >= 0, , "Minimum scroll x value %d is less than zero - ", minX);
	SCRIPT_CHECK(context, minY >= 0, , "Minimum scroll y value %d is less than zero - ", minY);
	SCRIPT_CHECK(context, maxX <= mapWidth, , "Maximum scroll x value %d is greater than mapWidth %d", maxX, mapWidth);
	SCRIPT_CHECK(context, maxY <= mapHeight, , "Maximum scroll y value %d is greater than mapHeight %d", maxY,
	             mapHeight);
	// An area turned inside out would have no tiles, and its width and height would overflow.
	SCRIPT_CHECK(context, maxX >= minX, , "Maximum scroll x value %d is less than the minimum %d", maxX, minX);
	SCRIPT_CHECK(context, maxY >= minY, , "Maximum scroll y value %d is less than the minimum %d", maxY, minY);
	// Relight everything that was or now is inside the limits.
	const int relit[4] = {
	    std::clamp(std::min(scrollMinX, minX), 0, mapWidth), std::clamp(std::min(scrollMinY, minY), 0, mapHeight),
	    std::clamp(std::max(scrollMaxX, maxX), 0, mapWidth), std::clamp(std::max(scrollMaxY, maxY), 0, mapHeight)};
	// The area to relight is worked out from the old limits, so the new ones may be stored only
	// after it. Going from x 0 to 40 to x 20 to 60 relights 0 to 60.
	scrollMinX = minX;
	scrollMinY = minY;
	scrollMaxX = maxX;
	scrollMaxY = maxY;
	initLighting(static_cast<uint32_t>(relit[0]), static_cast<uint32_t>(relit[1]), static_cast<uint32_t>(relit[2]),
	             static_cast<uint32_t>(relit[3]));
	view::resizeRadar();
}

scr_area getScrollLimits(const execution_context &)
{
	return {scrollMinX, scrollMinY, scrollMaxX, scrollMaxY};
}

void setTutorialMode(const execution_context &, bool enabled)
{
	bInTutorial = enabled;
}

void setMiniMap(const execution_context &, bool visible)
{
	radarPermitted = visible;
}

void setReticuleFlash(const execution_context &context, int buttonId, bool flash)
{
	SCRIPT_CHECK(context, buttonId >= 0 && buttonId <= 6, , "Invalid button %d", buttonId);
	view::setReticuleButtonFlash(buttonId, flash);
}

bool setGameStoryLogPlayerDataValue(const execution_context &context, int player, const std::string &key,
                                    const std::string &value)
{
	SCRIPT_CHECK_PLAYER(context, false);
	// Any other key is turned down with a plain false and no script error.
	if (key != "usertype")
	{
		return false;
	}
	// The list grows in one step to MAX_CONNECTED_PLAYERS, not just as far as this player, so
	// later calls for other slots find their entry present.
	if (NetPlay.scriptSetPlayerDataStrings.size() <= static_cast<size_t>(player))
	{
		NetPlay.scriptSetPlayerDataStrings.resize(MAX_CONNECTED_PLAYERS);
	}
	NetPlay.scriptSetPlayerDataStrings[static_cast<size_t>(player)][key] = value;
	return true;
}
} // namespace vxapi

namespace vxapi
{
bool setCampaignNumber(const execution_context &, int number)
{
	::setCampaignNumber(static_cast<unsigned>(number));
	return true;
}

bool getRevealStatus(const execution_context &)
{
	return revealAllEnabled();
}

bool setRevealStatus(const execution_context &, bool status)
{
	::setRevealStatus(status);
	view::resetTileLevels();
	return true;
}

void setReticuleButton(const execution_context &context, int buttonId, const std::string &tooltip,
                       const std::string &filename, const std::string &filenameDown,
                       std::optional<std::string> callbackName)
{
	SCRIPT_CHECK(context, buttonId >= 0 && buttonId <= 6, , "Invalid button %d", buttonId);
	// While the result screen is up the request is dropped without an error and is not kept for
	// later.
	if (view::missionResultScreenUp())
	{
		return;
	}
	std::function<void(int)> callback;
	// An omitted name and an empty one both leave the callback empty, so the button is set up
	// without a script handler.
	if (callbackName && !callbackName->empty())
	{
		callback = context.getNamedScriptCallback(*callbackName);
	}
	view::setReticuleStats(buttonId, tooltip, filename, filenameDown, callback);
}

void showReticuleWidget(const execution_context &context, int buttonId)
{
	SCRIPT_CHECK(context, buttonId >= 0 && buttonId <= 6, , "Invalid button %d", buttonId);
	view::intShowReticuleWidget(buttonId);
}

void showInterface(const execution_context &)
{
	view::intShowInterfaceCall();
}

void hideInterface(const execution_context &)
{
	view::intHideInterfaceCall(false);
}

bool useSafetyTransport(const execution_context &, bool flag)
{
	setDroidsToSafetyFlag(flag);
	return true;
}

bool restoreLimboMissionData(const execution_context &)
{
	restoreLimboMissionAsExpand();
	return true;
}

// Nothing is loaded here: the call only stores the level's name, the mission types and the loop
// state for later use. An unknown level is refused before any of these change.
void loadLevel(const execution_context &context, const std::string &levelName)
{
	const LEVEL_DATASET *psNewLevel = levFindDataSet(levelName.c_str());
	SCRIPT_CHECK(context, psNewLevel, , "Could not find level data for %s", levelName.c_str());
	// The copy is cut to the size of aLevelName and always ends with a zero.
	snprintf(aLevelName, sizeof(aLevelName), "%s", levelName.c_str());
	prevMissionType = mission.type;
	nextMissionType = psNewLevel->type;
	loopMissionState = 5;
}

void setNoGoArea(const execution_context &context, int x1, int y1, int x2, int y2, int playerFilter)
{
	SCRIPT_CHECK(context, x1 >= 0, , "Minimum scroll x value %d is less than zero - ", x1);
	SCRIPT_CHECK(context, y1 >= 0, , "Minimum scroll y value %d is less than zero - ", y1);
	SCRIPT_CHECK(context, x2 <= mapWidth, , "Maximum scroll x value %d is greater than mapWidth %d", x2, mapWidth);
	SCRIPT_CHECK(context, y2 <= mapHeight, , "Maximum scroll y value %d is greater than mapHeight %d", y2, mapHeight);
	SCRIPT_CHECK(context, (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS, ,
	             "Bad player filter value %d", playerFilter);
	// Zones are kept in bytes: on a 256-tile map the far edge is the last tile rather than tile 0.
	const auto tile = [](int v) { return static_cast<uint8_t>(std::min(v, 255)); };
	if (playerFilter == ALL_PLAYERS)
	{
		// ALL_PLAYERS selects the single limbo landing zone here, not one zone per player. The
		// zone must be set before the limbo droids are placed.
		setPlayerNoGoArea(tile(x1), tile(y1), tile(x2), tile(y2), LIMBO_LANDING);
		placeLimboDroids();
		return;
	}
	setPlayerNoGoArea(tile(x1), tile(y1), tile(x2), tile(y2), static_cast<uint8_t>(playerFilter));
}

void setTransporterExit(const execution_context &context, int x, int y, int player)
{
	SCRIPT_CHECK_PLAYER(context, );
	missionSetTransporterExit(player, x, y);
}

void setReinforcementTime(const execution_context &context, int seconds, std::optional<bool> removeLaunch)
{
	// The mission record counts milliseconds, and so does the check.
	constexpr int64_t GAME_TICKS_PER_SEC = 1000;
	const int64_t time = int64_t(seconds) * GAME_TICKS_PER_SEC;
	// The limit itself is excluded: 3599 seconds pass, while 3600 are refused unless the time
	// equals LZ_COMPROMISED_TIME. Negative times pass and remove the transporter timer below.
	SCRIPT_CHECK(context, time == LZ_COMPROMISED_TIME || time < 60 * 60 * GAME_TICKS_PER_SEC, ,
	             "The transport timer cannot be set to more than 1 hour!");
	SCRIPT_CHECK(context, selectedPlayer < MAX_PLAYERS, , "Invalid selectedPlayer for current client: %u",
	             selectedPlayer);
	// Very large negative inputs are clamped rather than wrapped, so they stay negative in the
	// mission record.
	missionSetReinforcementTime(static_cast<int32_t>(std::max<int64_t>(time, INT32_MIN)));
	if (time < 0)
	{
		view::intRemoveTransporterTimer();
	}
	// Leaving removeLaunch out counts as true. Even then the launch button stays while the
	// selected player has a transporter that is not flying.
	if (removeLaunch.value_or(true))
	{
		const auto &units = apsDroidLists[selectedPlayer];
		const bool waiting =
		    std::any_of(units.begin(), units.end(),
		                [](const DROID *psDroid) { return psDroid->isTransporter() && !transporterFlying(psDroid); });
		if (!waiting)
		{
			view::intDeleteTransporterLaunchButton();
		}
	}
	// The rebuild comes last so that it takes in the new time and the removals above.
	view::intRebuildMissionTimers();
}

void startTransporterEntry(const execution_context &context, int x, int y, int player)
{
	SCRIPT_CHECK_PLAYER(context, );
	// The entry point must be stored first, because the call that starts the flight is given only
	// the player and no position.
	missionSetTransporterEntry(player, x, y);
	missionFlyTransportersIn(player, false);
}
} // namespace vxapi
