// The lobby screen's rules: settings file, hosting, the message loop, ready, the start and leaving.
#pragma once

#include "lib/netplay/netconstants.h"
#include "src/titleui/frontend.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class W_SCREEN;
class WIDGET;
class W_FORM;
struct LEVEL_DATASET;

class VxMultiplayerOptionsTitleUI : public VxTitleUI
{
public:
	explicit VxMultiplayerOptionsTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxMultiplayerOptionsTitleUI() override;
	// The screen itself as what it is; every title screen hands out references to itself through its base.
	std::shared_ptr<VxMultiplayerOptionsTitleUI> shared_from_this()
	{
		return std::static_pointer_cast<VxMultiplayerOptionsTitleUI>(VxTitleUI::shared_from_this());
	}
	void start() override;
	TITLECODE run() override;
	// Opens the game with the local player as host; false when hosting fails.
	bool startHost();
	// Handles every received message; 1 when one started the game or ended the lobby.
	int frontendMultiMessages(bool running);
	// Client side of a kick with redirect: leaves and joins the game the host named.
	void handleKickRedirect(uint8_t kickerPlayerIdx, const std::string &redirectString);
	const std::shared_ptr<VxTitleUI> &parent() const { return parentTitleUI; }
	// Acts on a clicked widget of the lobby (back, name typed).
	void processMultiopWidgets(uint32_t id);

	// The player box and the choosers over it (src/screens/lobbyscreen).
	void addPlayerBox(bool updatePlayers);
	void updatePlayers() { addPlayerBox(true); }
	int playerRowY0(unsigned slot) const;
	void closeAllChoosers();
	std::shared_ptr<W_FORM> initRightSideChooser(const char *caption);
	void openTeamChooser(unsigned player);
	void openAiChooser(unsigned player);
	void openDifficultyChooser(unsigned player);
	void openColourChooser(unsigned player);
	void openPositionChooser(unsigned player);
	// The host's pick of the player slot a spectator swaps into when no player slot is free.
	void openPlayerSlotSwapChooser(unsigned player);
	void closePlayerSlotSwapChooser();
	// The host's button under the spectators tab that opens one more spectator slot.
	void addSpectatorSlotButton(W_FORM &box, bool visible);
	// The game options panel and the start-hosting button.
	void addGameOptions();
	void updateGameOptions();
	// The name box's tip and whether the local player may change the name.
	void updatePlayerNameBox();
	// Lays the map chooser over the player list.
	void openMapChooser();
	// Shows the room's chat lines; keepOldChat shows the earlier lines again.
	void addChatBox(bool keepOldChat);

	std::shared_ptr<W_SCREEN> inlineChooserOverlayScreen;
	std::vector<std::shared_ptr<WIDGET>> playerRows;
	std::shared_ptr<WIDGET> multiLobbyOptionsForm;
	std::shared_ptr<WIDGET> startHostingButton;
	int8_t inlineChooserUp = -1;
	int8_t aiChooserUp = -1;
	int8_t difficultyChooserUp = -1;
	std::optional<uint32_t> playerSlotSwapChooserUp;

private:
	// The backdrop form with the lobby's geometry and the top form over it.
	void addLobbyBackdrop();
	// The overlay screen whose click closes every open chooser.
	void makeInlineChooserOverlay();
	// Makes this the lobby the game's other parts reach through currentLobbyScreen(), with no player rows yet.
	void becomeCurrentLobby();
	// The notices a host reads in the chat: how to begin, and whether the router is asked to let players in.
	void printLobbyHints();
	// One frame's player box refresh when the players changed (or the host holds the button down).
	void refreshPlayerBox(bool headless);
	void focusChatBox();
	// The lobby's input, drawing and Escape key for one frame; false while the map is shown alone, when the frame
	// ends there.
	bool runWidgets();
	bool startHostingVisible() const;
	// Acts on what the map or profile chooser reports for this frame's click.
	void runRequesterChoice(uint32_t clickedId);
	void choosePlayerProfile(const char *name);
	// The chosen map becomes the game's, unless it has too few slots for the players in the lobby.
	void changeMap(LEVEL_DATASET *level);
	// Shows the preview of a map under the pointer in the map chooser; the game's map stays as it is.
	void previewMapUnchosen(LEVEL_DATASET *level);

	std::shared_ptr<VxTitleUI> parentTitleUI;
	bool performedFirstStart = false;
	uint32_t lastPlayerBoxRefreshTime = 0;
};

// The game's map, hash, player count and map kind from a level of the level list.
void updateMapSettings(LEVEL_DATASET *mapData);
// The lobby currently shown, when there is one.
std::shared_ptr<VxMultiplayerOptionsTitleUI> currentLobbyScreen();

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
// The map a lobby starts on: "Sk-Rush" for four players when the data has it, else the first skirmish map of the
// level list (ours ships other maps), with that map's player count.
void setDefaultLobbyMap();
// Queues the notice that this client cannot use the lobby server, unless it is already shown or queued.
void displayLobbyDisabledNotification();
// The message box every failure that ends the lobby shows; closing it makes `next` current.
std::shared_ptr<VxMsgBoxTitleUI> makeMessageBoxTitleUI(const std::string &title, const std::string &text,
                                                       std::shared_ptr<VxTitleUI> next);
// True while the lobby is run by this process (the host's lobby).
bool lobbyHostedLocally();
void setLobbyHostedLocally(bool hosted);
