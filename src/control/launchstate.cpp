// How this process was launched, whether it runs headless, and how the game that is played ended.
#include "src/control/launchstate.h"

#include "lib/framework/debug.h"
#include "lib/sdl/vxwindow.h"
#include "src/control/commandline.h"
#include "src/control/viewhooks.h"
#include "src/mission/gamestatetable.h"
#include "src/mission/gamestory.h"

// Records the launch mode and the headless request, derives from them whether the process really
// runs headless, and uses that to end automatic games with an exit code. The setters of the mode
// and the request both recompute the derived flag, which the other functions then read. The won,
// lost and pending results are plain stored values that do not influence one another here.
bool gameInitialised = false;

namespace
{
HostLaunch hostLaunch = HostLaunch::Normal;
bool headlessRequested = false;
bool headless = false;
bool startNotReady = false;
bool playerWon = false;
bool playerLost = false;
uint8_t PendingGameOverResult = 0;

// A request alone is not enough: with HostLaunch::Host and no autogame the result stays false. The
// autogame choice is read only here, so it must be set before the last call that recomputes.
void recomputeHeadless()
{
	headless = headlessRequested && (hostLaunch == HostLaunch::Skirmish || hostLaunch == HostLaunch::Autohost ||
	                                 hostLaunch == HostLaunch::LoadReplay || isAutogameEnabled());
}
} // namespace

void setHostLaunch(HostLaunch mode)
{
	hostLaunch = mode;
	recomputeHeadless();
}

void resetHostLaunch()
{
	// The headless request survives the reset, so with autogame on the process stays headless even
	// in Normal mode.
	hostLaunch = HostLaunch::Normal;
	startNotReady = false;
	recomputeHeadless();
}

HostLaunch getHostLaunch()
{
	return hostLaunch;
}

void setHeadlessRequested(bool requested)
{
	headlessRequested = requested;
	recomputeHeadless();
}

bool headlessRequestedFlag()
{
	return headlessRequested;
}

bool isHeadlessGameMode()
{
	return headless;
}

void setHostLaunchStartNotReady(bool notReady)
{
	startNotReady = notReady;
}

bool getHostLaunchStartNotReady()
{
	if (startNotReady && headless && !view::commandInterfaceActive())
	{
		debug(LOG_ERROR, "--autohost-not-ready specified while in headless mode without --enablecmdinterface "
		                 "specified. No way to start the host. Ignoring.");
		// Clearing the flag keeps the error from being logged again at the next call.
		startNotReady = false;
		return false;
	}
	return startNotReady;
}

void endAutomaticGameAfterGameOver()
{
	GameStoryLogger::instance().logGameOver();
	// Autogame is tested first because only its branch prints the state table, which must come
	// before the quit.
	if (isAutogameEnabled())
	{
		debug(LOG_WARNING, "Autogame completed successfully!");
		if (isHeadlessGameMode())
			printGameStateTable(0, true);
		vxQuit(0);
	}
	else if (isHeadlessGameMode())
	{
		debug(LOG_WARNING, "Headless game completed successfully!");
		vxQuit(0);
	}
}

void endFailedAutomaticLaunch(const char *reason)
{
	// When not headless, nothing happens here and the reason is not logged either.
	if (headless && (isAutogameEnabled() || hostLaunch != HostLaunch::Normal))
	{
		debug(LOG_ERROR, "%s; ending this automatic game", reason);
		vxQuit(1);
	}
}

bool hasPlayerWon()
{
	return playerWon;
}

bool hasPlayerLost()
{
	return playerLost;
}

void setPlayerHasWon(bool won)
{
	playerWon = won;
}

void setPlayerHasLost(bool lost)
{
	playerLost = lost;
}

void setPendingGameOverResult(uint8_t result)
{
	PendingGameOverResult = result;
}

uint8_t getPendingGameOverResult()
{
	return PendingGameOverResult;
}
