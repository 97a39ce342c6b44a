// The lobby screen's rules: settings file, hosting, the message loop, ready, the start and leaving.
#pragma once

#include "lib/netplay/netconstants.h"
#include "src/titleui/frontend.h"

#include <memory>
#include <string>

class VxMultiplayerOptionsTitleUI : public VxTitleUI, public std::enable_shared_from_this<VxMultiplayerOptionsTitleUI>
{
public:
	explicit VxMultiplayerOptionsTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxMultiplayerOptionsTitleUI() override;
	void start() override;
	TITLECODE run() override;
	// Opens the game with the local player as host; false when hosting fails.
	bool startHost();
	// Handles every received message; 1 when one started the game or ended the lobby.
	int frontendMultiMessages(bool running);
	// Client side of a kick with redirect: leaves and joins the game the host named.
	void handleKickRedirect(uint8_t kickerPlayerIdx, const std::string &redirectString);
	const std::shared_ptr<VxTitleUI> &parent() const { return parentTitleUI; }

private:
	std::shared_ptr<VxTitleUI> parentTitleUI;
	bool performedFirstStart = false;
};

// Host only: starts the game for everybody (options, seed, level name, title mode "start game").
void startMultiplayerGame();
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
// True while the lobby is run by this process (the host's lobby).
bool lobbyHostedLocally();
void setLobbyHostedLocally(bool hosted);
