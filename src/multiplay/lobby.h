// The lobby screen as far as a launch that starts itself needs it: settings file, hosting, ready and the start.
#pragma once

#include "src/titleui/frontend.h"

#include <memory>

class VxMultiplayerOptionsTitleUI : public VxTitleUI, public std::enable_shared_from_this<VxMultiplayerOptionsTitleUI>
{
public:
	explicit VxMultiplayerOptionsTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxMultiplayerOptionsTitleUI() override;
	void start() override;
	TITLECODE run() override;
	// Opens the game with the local player as host; false when hosting fails.
	bool startHost();

private:
	std::shared_ptr<VxTitleUI> parentTitleUI;
	bool performedFirstStart = false;
};

// Host only: starts the game for everybody (seed, level name, title mode "start game").
void startMultiplayerGame();
// Sets the level to load: the map's own resource list when there is one, else the built-in level of that name.
void decideVRF();
// Whether every human is ready and the occupied slots form at least two sides.
bool lobbyReadyToStart();
// The minimum number of players before an automatic start, bounded by the slots the map has; -1 for none.
int getBoundedMinAutostartPlayerCount();
// The local wish for a slot's ready flag; on the host it is set at once.
bool SendReadyRequest(uint8_t player, bool ready);
// Host side: sets a slot's ready flag; true when it changed.
bool setReadyStatus(unsigned player, bool ready, bool skipBroadcast = false);
bool isLobbyActive();
