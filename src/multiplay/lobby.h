// The lobby screen's rules: settings file, hosting, the message loop, ready, the start and leaving.
#pragma once

#include "lib/netplay/netconstants.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VxTitleUI;
struct LEVEL_DATASET;

// The lobby's own state and steps: starting it, hosting, the message loop, a kick's redirect. The lobby screen
// (src/screens/lobbyscreen) is one of these, and the steps ask it through the seam to build, refresh or run its
// widgets. The screens it leaves to are handed on, never opened here.
class VxLobbyRules
{
public:
	explicit VxLobbyRules(std::shared_ptr<VxTitleUI> parent);
	virtual ~VxLobbyRules();
	// The lobby's start: its slots, options and settings file at the first start, its panels at every one.
	void startLobby();
	// One frame of the lobby: its messages, the map sent, the automatic ready, the pings, the widgets, the host's loss.
	void runLobbyFrame();
	// Opens the game with the local player as host; false when hosting fails.
	bool startHost();
	// Handles every received message; 1 when one started the game or ended the lobby.
	int frontendMultiMessages(bool running);
	// Client side of a kick with redirect: leaves and joins the game the host named.
	void handleKickRedirect(uint8_t kickerPlayerIdx, const std::string &redirectString);
	const std::shared_ptr<VxTitleUI> &parent() const { return parentTitleUI; }

protected:
	std::shared_ptr<VxTitleUI> parentTitleUI;
	// Back in the lobby clears it: the next start is a first start again.
	bool performedFirstStart = false;
};

// The game's map, hash, player count and map kind from a level of the level list.
void updateMapSettings(LEVEL_DATASET *mapData);

// Host only: starts the game for everybody (options, seed, level name, title mode "start game").
void startMultiplayerGame();
// Takes down (shown or waiting) the notices that only make sense in a lobby: the seat-kind requests, and
// with `lobbyUnavailableToo` the lobby-unavailable notice.
void dismissLobbyNotifications(bool lobbyUnavailableToo);
// Host: after a ready change, starts the game when the lobby is ready and enough players are in; true when it
// started.
bool startGameIfLobbyReady();
// Sets the level to load: the map's own resource list when there is one, else the built-in level of that name.
void decideVRF();
// Whether every human is ready (with an answered ping) and the occupied slots form at least two sides.
bool lobbyReadyToStart();
// The minimum number of players before an automatic start, bounded by the slots the map has; -1 for none.
int getBoundedMinAutostartPlayerCount();
// Whether the lobby refuses further slot changes because the game is about to start.
bool lobbyStartLocked();
bool isLobbyActive();
void setLobbyActive(bool active);
// Leaves the lobby: the host tells everybody it quits; a client says it leaves; then the next screen.
void stopJoining(std::shared_ptr<VxTitleUI> next, LOBBY_ERROR_TYPES reason);
// The map a lobby starts on: "Sk-Rush" for four players.
void setDefaultLobbyMap();
// Queues the notice that this client cannot use the lobby server, unless it is already shown or queued.
void displayLobbyDisabledNotification();
// True while the lobby is run by this process (the host's lobby).
bool lobbyHostedLocally();
void setLobbyHostedLocally(bool hosted);
