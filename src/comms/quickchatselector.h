// The "To:" line of a quick chat panel and its drop-down list of teammate groups and players: every change in the
// list becomes the panel's recipients at once.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/netplay/netconstants.h"
#include "lib/widget/widget.h"
#include "src/multiplay/quickchat.h"

#include <array>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

// Pairs a one-line widget with the list it opens on a screen of its own. The line widget holds the
// state: a PlayerSelectionState for each slot, the targeting handed out by currentTargeting and
// the text that names the recipients. The list widget holds the group toggles and player buttons
// but no targeting; it is handed the line widget as owner in initialize and reads it again in
// updateDisplay. Neither class declares a constructor, so an object is made first and then filled
// by initialize.
class VxQuickChatSendToPlayersSelector;

enum class PlayerSelectionState : uint32_t
{
	// Has to stay zero: playerSelectionState is value-initialised, so a slot that nobody has set
	// yet reads as Unavailable.
	Unavailable = 0,
	Unselected = 1,
	Selected = 2,
};

class VxQuickChatSendToSelector : public WIDGET
{
public:
	~VxQuickChatSendToSelector() override;
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *) override { isHighlighted = true; }
	void highlightLost() override { isHighlighted = false; }
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override { return 200; }
	int32_t idealHeight() override;

	void initialize(bool restrictToTeammates, const VxQuickChatTargeting &initial);
	std::unordered_set<uint32_t> currentlySelectedPlayers() const;
	void updateTargeting();
	void setPlayerSelectionStateFromTargeting(const VxQuickChatTargeting &t);
	void updateSelectedPlayersString();
	void updatePlayerSelectionState(uint32_t slot, bool selected);
	// An empty optional is distinct from false, so a caller can name one category and leave the
	// others unspecified.
	void updateTargetingByCategory(std::optional<bool> all, std::optional<bool> humanTeammates,
	                               std::optional<bool> aiTeammates);
	void openChooser();
	void closeChooser();

	const VxQuickChatTargeting &currentTargeting() const { return targeting; }
	const std::string &recipientsDescription() const { return recipients; }
	const std::vector<uint32_t> &humanTeammates() const { return humanTeammateList; }
	const std::vector<uint32_t> &aiTeammates() const { return aiTeammateList; }
	// The pointer is the only sign that the list is open, so closing has to reset it.
	bool chooserOpen() const { return chooserScreen != nullptr; }
	const std::shared_ptr<VxQuickChatSendToPlayersSelector> &list() const { return playersSelector; }

private:
	void placeList(int width, int listHeight);

	std::vector<uint32_t> availablePlayers;
	std::vector<uint32_t> teammateList;
	std::vector<uint32_t> humanTeammateList;
	std::vector<uint32_t> aiTeammateList;
	std::array<PlayerSelectionState, MAX_CONNECTED_PLAYERS> playerSelectionState{};
	VxQuickChatTargeting targeting;
	std::shared_ptr<VxQuickChatSendToPlayersSelector> playersSelector;
	std::shared_ptr<W_SCREEN> chooserScreen;
	VxText toText;
	VxText recipientsText;
	std::string recipients;
	bool restrictToTeammates = false;
	bool isHighlighted = false;
};

// Declaring these is enough for the shared_ptr members below; code that reaches into a button
// needs its full definition.
class VxQuickChatToggleMixedCheckButton;
class VxQuickChatPlayerButton;
class ScrollableListWidget;

class VxQuickChatSendToPlayersSelector : public WIDGET
{
public:
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override { return 200; }
	int32_t idealHeight() override;

	void initialize(const std::vector<uint32_t> &players, bool hasHumanTeammates, bool hasAITeammates,
	                const std::shared_ptr<VxQuickChatSendToSelector> &owner);
	void updateDisplay(const VxQuickChatSendToSelector &owner);

	std::shared_ptr<VxQuickChatToggleMixedCheckButton> humanTeammatesToggle;
	std::shared_ptr<VxQuickChatToggleMixedCheckButton> aiTeammatesToggle;
	std::vector<std::shared_ptr<VxQuickChatPlayerButton>> playerButtons;
	std::shared_ptr<ScrollableListWidget> playerList;
};
