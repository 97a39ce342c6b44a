// The joining screen: entry functions, the success hand-off to the lobby and the screen's removal.
#include "src/screens/joiningscreen/joiningscreen.h"
#include "src/multiplay/hosting.h"
#include "src/objects/baseobject.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netplayer.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "lib/sdl/vxwindow.h"
#include "src/comms/console.h"
#include "src/hci/interfacescreen.h"
#include "src/main/frontendstate.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/optionprefs.h"
#include "src/screens/joiningscreen/joinflow.h"
#include "src/screens/joiningscreen/joiningwidgets.h"
#include "src/services/activity.h"
#include "src/titleui/frontend.h"
#include "src/titleui/frontendwidgets.h"

namespace
{
// Starts a join by address, by redirect or from a lobby listing, and carries it over once the host
// has accepted. A start function checks that no game or join is active, loads the player's
// profile, builds an overlay screen around a handler root and defers its registration. The root
// reports back through callbacks: success makes the process a client and queues the move to the
// lobby title screen, failure ends a headless process, and cancel removes the overlay. The shared
// state is a weak reference to the current screen, which does not keep it alive, and a redirect
// counter.
std::weak_ptr<W_SCREEN> currentJoiningAttemptScreen;
// Counts redirect attempts since the last user-started join, which sets it back to zero.
unsigned joinRedirectCount = 0;

class VxJoiningGameScreen : public W_SCREEN
{
public:
	// Drops the focused widget while the derived object still exists, before the base class
	// destructor runs.
	~VxJoiningGameScreen() override { psFocus.reset(); }

	static std::shared_ptr<W_SCREEN> make(const std::vector<JoinConnectionDescription> &connections,
	                                      const VxString &playerName, const EcKey &identity, bool asSpectator,
	                                      const ExpectedHostProperties &expected,
	                                      VxJoiningGameScreen_HandlerRoot::SuccessFunc onSuccess,
	                                      std::function<void()> onFailure)
	{
		return withRoot(VxJoiningGameScreen_HandlerRoot::make(connections, playerName, identity, asSpectator,
		                                                      expected, std::move(onSuccess), std::move(onFailure)));
	}

	static std::shared_ptr<W_SCREEN> makeWithLobbyGame(const std::string &lobbyAddress, const std::string &gameId,
	                                                   const VxString &playerName, const EcKey &identity,
	                                                   bool asSpectator, const ExpectedHostProperties &expected,
	                                                   const std::vector<netlobby::ConnectionType> *connectionTypes,
	                                                   VxJoiningGameScreen_HandlerRoot::SuccessFunc onSuccess,
	                                                   std::function<void()> onFailure)
	{
		return withRoot(VxJoiningGameScreen_HandlerRoot::makeWithLobbyGame(lobbyAddress, gameId, playerName, identity,
		                                                                   asSpectator, expected, connectionTypes,
		                                                                   std::move(onSuccess), std::move(onFailure)));
	}

private:
	// Both factories end here, so a screen gets the same cancel handling however its root was
	// made.
	static std::shared_ptr<W_SCREEN> withRoot(const std::shared_ptr<VxJoiningGameScreen_HandlerRoot> &root)
	{
		auto screen = std::make_shared<VxJoiningGameScreen>();
		screen->initialize(root);
		// The root's callback holds the screen weakly, so the callback cannot keep the screen
		// alive; a cancel after the screen has gone does nothing.
		std::weak_ptr<W_SCREEN> weakScreen = screen;
		root->onCancelPressed = [weakScreen]
		{
			if (auto strong = weakScreen.lock())
				shutdownJoiningAttemptInternal(strong);
		};
		return screen;
	}
};

// Runs for both kinds of join after the host has accepted. It sets the process-wide game state
// first and defers the change of title screen, so the rest of the success callback still runs
// before the switch.
void handleJoinSuccess(const JoinConnectionDescription &, const PLAYERSTATS &stats)
{
	setLobbyHostedLocally(false);
	// While this is set, prepareForJoiningAttemptInternal refuses another join.
	ingame.localJoiningInProgress = true;
	// From here on this process is a client of the host's game.
	ingame.side = InGameSide::MULTIPLAYER_CLIENT;
	bMultiPlayer = true;
	game.type = SKIRMISH;
	setMultiStats(selectedPlayer, stats, false);
	setMultiStats(selectedPlayer, stats, true);
	// The stored values are loaded before the preferences are sent.
	loadMultiOptionPrefValues(sPlayer, selectedPlayer);
	sendLocalPlayerMultiOptPreferences();
	// The range check also keeps the cast to uint8_t meaningful, and a negative colour means that
	// none is requested.
	if (selectedPlayer < MAX_PLAYERS && vex_getMPcolour() >= 0)
		SendColourRequest(static_cast<uint8_t>(selectedPlayer), static_cast<uint8_t>(vex_getMPcolour()));
	// currentTitleUI is read when the task runs, not when it is queued.
	widgDeferTask([] { switchTitleUI(std::make_shared<VxMultiplayerOptionsTitleUI>(currentTitleUI)); });
}

// Headless, nobody can read or close a failed join: the process ends with exit code 1 instead.
void endJoinWhenHeadless()
{
	if (isHeadlessGameMode())
		vxQuit(1);
}
} // namespace

// Both checks come before any change, so a refused attempt leaves an earlier joining screen where
// it is. Once they pass, that screen is closed, which keeps one attempt current at a time.
bool prepareForJoiningAttemptInternal()
{
	const auto mode = ActivityManager::instance().getCurrentGameMode();
	if (mode != ActivityManager::GameMode::MENUS)
	{
		debug(LOG_ERROR, "Can't join a game while already in a game / lobby. (Current mode: %s)",
		      to_string(mode).c_str());
		return false;
	}
	if (ingame.localJoiningInProgress)
	{
		debug(LOG_ERROR, "Can't join a game while already in a game / lobby.");
		return false;
	}
	closeJoiningAttemptScreen();
	NetPlay.bComms = true;
	return true;
}

// Removes the given screen, but forgets the current attempt only if it is the same one. A late
// call for an older screen therefore leaves the newer attempt's reference in place and trips the
// assertion.
void shutdownJoiningAttemptInternal(const std::shared_ptr<W_SCREEN> &screen)
{
	if (screen)
		widgUnregisterOverlayScreen(screen);
	if (auto current = currentJoiningAttemptScreen.lock())
	{
		if (current == screen)
			currentJoiningAttemptScreen.reset();
		else
			ASSERT(false, "Current joining attempt screen does not match - ignoring");
	}
}

void reportJoinGameFailed()
{
	ActivityManager::instance().joinGameFailed();
}

// Leaves joinRedirectCount alone; the public entry functions reset or advance it before they call
// this.
bool startJoiningAttemptInternal(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                                 bool asSpectator, const ExpectedHostProperties &expected)
{
	if (connections.empty())
	{
		ASSERT(false, "Empty connection_list?");
		return false;
	}
	if (!prepareForJoiningAttemptInternal())
		return false;
	PLAYERSTATS profile;
	loadMultiStats(playerName, &profile);
	// The profile is captured by value, so the stats applied on success are the ones loaded here,
	// however long the join takes.
	auto onSuccess = [profile](const JoinConnectionDescription &connection)
	{
		handleJoinSuccess(connection, profile);
		ActivityManager::instance().joinGameSucceeded(connection.host.c_str(), connection.port);
	};
	auto screen = VxJoiningGameScreen::make(connections, VxString::fromUtf8(playerName ? playerName : ""),
	                                        profile.identity, asSpectator, expected, onSuccess, endJoinWhenHeadless);
	// The task's strong copy keeps the screen alive until it is registered; the weak reference set
	// below would not.
	widgDeferTask([screen] { widgRegisterOverlayScreenAbove(screen, psWScreen); });
	currentJoiningAttemptScreen = screen;
	return true;
}

bool startJoiningAttempt(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                         bool asSpectator, const ExpectedHostProperties &expected)
{
	joinRedirectCount = 0;
	return startJoiningAttemptInternal(playerName, std::vector<JoinConnectionDescription>(connections), asSpectator,
	                                   expected);
}

bool startJoiningAttemptFromRedirect(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                                     bool asSpectator, const ExpectedHostProperties &expected)
{
	// The old value is tested: the first redirect sees 0 and goes on, the second sees 1 and is
	// refused. The count rises even if the attempt then fails to start.
	if (joinRedirectCount++ != 0)
		return false;
	// Going through startJoiningAttempt instead would reset the counter and let redirects chain
	// without end. The copied list stays valid while the previous screen is closed on the way.
	return startJoiningAttemptInternal(playerName, std::vector<JoinConnectionDescription>(connections), asSpectator,
	                                   expected);
}

bool startLobbyJoiningAttemptInternal(const char *playerName, const std::string &lobbyAddress,
                                      const std::string &gameId, bool asSpectator,
                                      const ExpectedHostProperties &expected,
                                      const std::vector<netlobby::ConnectionType> *connectionTypes)
{
	// Reset before the checks, so even a refused lobby join clears the count.
	joinRedirectCount = 0;
	if (gameId.empty())
	{
		ASSERT(false, "Empty gameId?");
		return false;
	}
	if (!prepareForJoiningAttemptInternal())
		return false;
	PLAYERSTATS profile;
	loadMultiStats(playerName, &profile);
	auto onSuccess = [lobbyAddress, gameId, profile](const JoinConnectionDescription &connection)
	{
		handleJoinSuccess(connection, profile);
		ActivityManager::instance().joinLobbyGameSucceeded(lobbyAddress, gameId, connection.host.c_str(),
		                                                   connection.port);
		// Queued after the title screen switch that handleJoinSuccess has already deferred.
		widgDeferTask(
		    [gameId]
		    {
			    const std::string line = std::string(_("Lobby GameId")) + ": " + gameId;
			    addConsoleMessage(line.c_str(), CONSOLE_JUSTIFY_LEFT, CONSOLE_NOTICE);
		    });
	};
	auto screen = VxJoiningGameScreen::makeWithLobbyGame(lobbyAddress, gameId,
	                                                     VxString::fromUtf8(playerName ? playerName : ""),
	                                                     profile.identity, asSpectator, expected, connectionTypes,
	                                                     onSuccess, endJoinWhenHeadless);
	widgDeferTask([screen] { widgRegisterOverlayScreenAbove(screen, psWScreen); });
	currentJoiningAttemptScreen = screen;
	return true;
}

// Unlike shutdownJoiningAttemptInternal, this takes whichever screen is current and needs no
// match. With no live screen it just clears the reference.
void closeJoiningAttemptScreen()
{
	if (auto screen = currentJoiningAttemptScreen.lock())
		widgUnregisterOverlayScreen(screen);
	currentJoiningAttemptScreen.reset();
}

std::shared_ptr<W_SCREEN> currentJoiningScreen()
{
	return currentJoiningAttemptScreen.lock();
}

std::shared_ptr<VxJoiningIndeterminateIndicatorWidget> makeJoiningIndicator(iV_fonts font)
{
	// Sized from the font at once, so a caller only has to position it.
	auto indicator = std::make_shared<VxJoiningIndeterminateIndicatorWidget>(font);
	indicator->setGeometry(0, 0, indicator->idealWidth(), indicator->idealHeight());
	return indicator;
}
