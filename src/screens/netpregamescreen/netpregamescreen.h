// The game-start overlay: while every machine loads a networked game, it waits until all humans have loaded,
// counts down and then lets game time run; with the loading status of every player and the host's kick menu.
#pragma once

#include "lib/widget/widget.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScrollableListWidget;
class VxText;
class W_SCREEN;
struct ConsoleMessage;

enum class GameStartOverlayState : uint8_t
{
	Created = 0,
	WaitingForPlayers = 1,
	TeamPlanning = 2,
	StartCountdown = 3,
};

enum class PlayerLoadingStatus : uint8_t
{
	Loading = 0,
	Ready = 1,
	Left = 2,
};

// One row of the loading status: a player's name, a check mark once loaded, the host's kick popover.
class VxPlayerStatusCheckboxButton : public W_BUTTON
{
public:
	VxPlayerStatusCheckboxButton(uint32_t player, std::shared_ptr<VxText> checkMark);
	~VxPlayerStatusCheckboxButton() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void setString(VxString text) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	// The status the network state gives the slot now.
	static PlayerLoadingStatus statusOf(uint32_t player);
	PlayerLoadingStatus status() const { return loadingStatus; }
	uint32_t player() const { return playerIdx; }
	static void displayHostOptionsOverlay(const std::shared_ptr<VxPlayerStatusCheckboxButton> &row);
	std::shared_ptr<WIDGET> createHostOptionsPopoverForm();
	void closePopover(bool unlock);
	// The host's kick of a loading player (a vote when more humans play).
	void kickAction();

	std::shared_ptr<W_SCREEN> popoverScreen;

private:
	void setLoadingBorder();
	PlayerLoadingStatus loadingStatus = PlayerLoadingStatus::Loading;
	uint32_t playerIdx;
	std::unique_ptr<VxText> nameText;
	std::shared_ptr<VxText> checkMark;
};

class VxLoadingPlayersStatusForm : public W_FORM
{
public:
	static std::shared_ptr<VxLoadingPlayersStatusForm> make();
	void display(int, int) override {}
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	// The slots listed: players by position, then spectators by slot.
	static std::vector<uint32_t> playerSlots();
	static std::vector<uint32_t> spectatorSlots();

	std::shared_ptr<W_LABEL> titleLabel;
	std::shared_ptr<ScrollableListWidget> playersList;
	std::shared_ptr<ScrollableListWidget> spectatorsList;
};

class VxGameStartOverlayScreen_CLICKFORM : public W_CLICKFORM
{
public:
	explicit VxGameStartOverlayScreen_CLICKFORM(const W_FORMINIT *init);
	~VxGameStartOverlayScreen_CLICKFORM() override;
	static std::shared_ptr<VxGameStartOverlayScreen_CLICKFORM> make(uint32_t id);
	void run(W_CONTEXT *psContext) override;
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override { recalcLayout(); }
	// One frame of the overlay's state machine.
	void updateData();
	GameStartOverlayState state() const { return currentState; }
	const std::string &title() const;
	// The console lines shown, oldest first.
	std::vector<std::string> consoleLineTexts() const;
	const std::shared_ptr<WIDGET> &teamStrategyView() const { return strategyView; }

	std::function<void()> onClickedFunc;
	std::function<void()> onEscapePressed;

private:
	void initialize();
	void recalcLayout();
	void transitionToNextState();
	void startCountdown(int64_t seconds);
	void addConsoleLine(const ConsoleMessage &message);

	struct OverlayConsoleLine
	{
		std::string message;
		std::shared_ptr<VxText> text;
		std::chrono::steady_clock::time_point added;
		uint64_t durationMs;
		int32_t justification;
		int32_t player;
	};

	PIELIGHT backgroundColour;
	std::shared_ptr<W_LABEL> titleLabel;
	std::shared_ptr<WIDGET> countdownLabel;
	std::shared_ptr<VxLoadingPlayersStatusForm> statusForm;
	std::shared_ptr<std::function<void(const ConsoleMessage &)>> consoleListener;
	std::shared_ptr<WIDGET> strategyView;
	std::shared_ptr<W_LABEL> sideText;
	std::deque<OverlayConsoleLine> consoleLines;
	bool hasTeams = false;
	std::optional<std::chrono::steady_clock::time_point> timeStarted;
	GameStartOverlayState currentState = GameStartOverlayState::Created;
	std::string titleText;
};

// Opens the overlay above the in-game interface; onClose runs when it has counted down.
std::shared_ptr<W_SCREEN> showGameStartOverlayScreen(std::function<void()> onClose);
// Removes the overlay if one is shown.
void closeGameStartOverlayScreen();
// The root form of the overlay shown now, or null.
std::shared_ptr<VxGameStartOverlayScreen_CLICKFORM> gameStartOverlayRoot();
// A headless game has no interface pass: its frame runs the overlay's step itself.
void runGameStartOverlayWithoutInterface();
