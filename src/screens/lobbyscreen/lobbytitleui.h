// The lobby screen: the title screen that shows the lobby's player box, options and chat and runs the lobby's rules.
#pragma once

#include "src/multiplay/lobby.h"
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

class VxMultiplayerOptionsTitleUI : public VxTitleUI, public VxLobbyRules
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
	// A new lobby opens with no chooser up.
	void forgetOpenChoosers();

	std::shared_ptr<W_SCREEN> inlineChooserOverlayScreen;
	std::vector<std::shared_ptr<WIDGET>> playerRows;
	std::shared_ptr<WIDGET> multiLobbyOptionsForm;
	std::shared_ptr<WIDGET> startHostingButton;
	int8_t inlineChooserUp = -1;
	int8_t aiChooserUp = -1;
	int8_t difficultyChooserUp = -1;
	std::optional<uint32_t> playerSlotSwapChooserUp;

private:
	bool startHostingVisible() const;
	// Acts on what the map or profile chooser reports for this frame's click.
	void runRequesterChoice(uint32_t clickedId);
	void choosePlayerProfile(const char *name);
	// The chosen map becomes the game's, unless it has too few slots for the players in the lobby.
	void changeMap(LEVEL_DATASET *level);
	// Shows the preview of a map under the pointer in the map chooser; the game's map stays as it is.
	void previewMapUnchosen(LEVEL_DATASET *level);

	uint32_t lastPlayerBoxRefreshTime = 0;
};

// The lobby currently shown, when there is one.
std::shared_ptr<VxMultiplayerOptionsTitleUI> currentLobbyScreen();
// The lobby screen the lobby's rules are; every lobby is one.
VxMultiplayerOptionsTitleUI &lobbyScreenOf(VxLobbyRules &lobby);
const VxMultiplayerOptionsTitleUI &lobbyScreenOf(const VxLobbyRules &lobby);
// The message box every failure that ends the lobby shows; closing it makes `next` current.
std::shared_ptr<VxMsgBoxTitleUI> makeMessageBoxTitleUI(const std::string &title, const std::string &text,
                                                       std::shared_ptr<VxTitleUI> next);
