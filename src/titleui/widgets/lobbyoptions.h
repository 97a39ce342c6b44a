// The lobby's game options panel: a status bar over a scrollable list of rows (game name, map, the five option rows
// of picture buttons, structure limits). The host chooses values; a client marks the values it prefers.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/cachedtext.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/widget.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VxMultiplayerOptionsTitleUI;
class ScrollableListWidget;
class VxFrontendImageButton;
class W_EDITBOX;
class W_LABEL;
class PopoverWidget;
class PopoverMenuWidget;

class VxMultiLobbyOptionsWidgetBase : public WIDGET
{
public:
	VxMultiLobbyOptionsWidgetBase() : WIDGET(WIDG_UNSPECIFIED) {}
	virtual void refreshData() = 0;
};

// A row of buttons with a label for the panel's rows that are not options; each button keeps the state it is given.
class LobbyMultiOptionsSectionWidget : public MultibuttonWidget
{
public:
	LobbyMultiOptionsSectionWidget() : MultibuttonWidget(-1) {}
	void display(int, int) override {}
	int32_t idealHeight() override { return 24; }
	void stateChanged() override {}
};

// An option row: with lockCurrent (the host's rows) the current value's button stays locked down.
class LobbyMultiOptionsChoiceWidget : public MultibuttonWidget
{
public:
	explicit LobbyMultiOptionsChoiceWidget(bool lockCurrentValue) : MultibuttonWidget(-1)
	{
		lockCurrent = lockCurrentValue;
	}
	void display(int, int) override {}
	void stateChanged() override;
	bool isDisabled() const { return disabled; }
};

// An option value's picture: dimmed where it cannot be chosen, with the host's count of players preferring it and
// the local player's preference mark.
class VxLobbyMultiOptionButton : public W_BUTTON
{
public:
	void display(int xOffset, int yOffset) override;
	void setVoteTotal(int total);

	int drawUnavailable = 0;
	int voteTotal = 0;
	bool isSelected = false;
	bool showVotes = false;
	bool hasLocalVote = false;
	bool showVoteMarkOnHighlight = false;
	PIELIGHT voteMarkColour = PIELIGHT{{13, 255, 0, 255}};
	int voteMarkSize = 12;

private:
	VxCachedText voteTotalText{VxString(), font_regular, 100};
};

class VxMultiLobbyStatusBar : public WIDGET
{
public:
	static std::shared_ptr<VxMultiLobbyStatusBar> make(bool isChallenge);
	void refreshData();
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	std::string title() const;
	std::string value() const;

protected:
	VxMultiLobbyStatusBar() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(bool challenge);

	std::shared_ptr<W_LABEL> titleLabel, valueLabel;
	int horizontalPadding = 16, verticalPadding = 5;
	bool isChallenge = false;
};

class VxMultiLobbyOptionsImpl : public VxMultiLobbyOptionsWidgetBase
{
public:
	~VxMultiLobbyOptionsImpl() override;
	static std::shared_ptr<VxMultiLobbyOptionsImpl> make(bool isChallenge,
	                                                     const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	void refreshData() override;
	void setGameOptionStates();
	void addLimitIcons(const std::shared_ptr<MultibuttonWidget> &row);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	// Opens the content in a popover below the anchor, closing the popover open before.
	void displayOptionsOverlay(const std::shared_ptr<WIDGET> &anchor, const std::shared_ptr<WIDGET> &content,
	                           const std::function<void()> &onClose);
	// The host's password popover below the password button.
	void displayPasswordOverlayForm(const std::shared_ptr<WIDGET> &anchor);
	// The match options menu for this machine's role, and its opening below the "Match Options" button.
	std::shared_ptr<PopoverMenuWidget> buildMatchOptionsMenu();
	void displayMatchOptionsMenu(const std::shared_ptr<WIDGET> &anchor);

	// For checks: the rows and buttons as built.
	const std::shared_ptr<VxMultiLobbyStatusBar> &status() const { return statusBar; }
	const std::shared_ptr<W_EDITBOX> &gameName() const { return gameNameEditBox; }
	const std::shared_ptr<W_LABEL> &map() const { return mapLabel; }
	const std::shared_ptr<VxFrontendImageButton> &passwordOptionsButton() const { return passwordButton; }
	const std::shared_ptr<VxFrontendImageButton> &matchOptions() const { return matchOptionsButton; }
	const std::shared_ptr<PopoverWidget> &openPopover() const { return overlayPopover; }
	bool playerPreferencesShown() const;
	const std::shared_ptr<VxFrontendImageButton> &limitsPrintButton() const { return limitsPrint; }
	const std::shared_ptr<VxFrontendImageButton> &limitsScreenButton() const { return limitsOpen; }
	std::shared_ptr<W_BUTTON> mapPreviewButton() const { return mapRow ? mapRow->getButtonByValue(1) : nullptr; }
	std::shared_ptr<W_BUTTON> mapChooserButton() const { return mapRow ? mapRow->getButtonByValue(2) : nullptr; }
	const std::shared_ptr<LobbyMultiOptionsChoiceWidget> &scavengers() const { return scavengersChoice; }
	const std::shared_ptr<LobbyMultiOptionsChoiceWidget> &alliances() const { return alliancesChoice; }
	const std::shared_ptr<LobbyMultiOptionsChoiceWidget> &power() const { return powerChoice; }
	const std::shared_ptr<LobbyMultiOptionsChoiceWidget> &base() const { return baseChoice; }
	const std::shared_ptr<LobbyMultiOptionsChoiceWidget> &tech() const { return techChoice; }
	const std::shared_ptr<WIDGET> &limitIcons() const { return limitIconsRowWrapper; }
	const std::shared_ptr<ScrollableListWidget> &list() const { return optionsList; }

protected:
	VxMultiLobbyOptionsImpl() = default;

private:
	void initialize(bool challenge, const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	void addGameNameRow();
	void addMapRow();
	void addHeaderRow(const char *text, const std::function<void(LobbyMultiOptionsSectionWidget &)> &addButtons);
	void addLimitsRows();
	std::shared_ptr<LobbyMultiOptionsChoiceWidget> addOptionRow(int row);
	void addRow(const std::shared_ptr<WIDGET> &row, WIDGET_DISPLAY background);
	void commitGameName();
	template <typename T>
	void addMultiOptButtonT(const std::shared_ptr<MultibuttonWidget> &row, T value, AtlasImage image,
	                        AtlasImage pressedImage, const char *tip);

	std::shared_ptr<VxMultiLobbyStatusBar> statusBar;
	std::shared_ptr<W_EDITBOX> gameNameEditBox;
	std::shared_ptr<W_LABEL> mapLabel;
	std::shared_ptr<LobbyMultiOptionsSectionWidget> mapRow;
	std::shared_ptr<ScrollableListWidget> optionsList;
	std::shared_ptr<VxFrontendImageButton> matchOptionsButton;
	std::shared_ptr<LobbyMultiOptionsChoiceWidget> scavengersChoice, alliancesChoice, powerChoice, baseChoice,
	    techChoice;
	std::vector<std::shared_ptr<VxLobbyMultiOptionButton>> optionButtons;
	std::shared_ptr<LobbyMultiOptionsSectionWidget> limitIconsRow;
	std::shared_ptr<WIDGET> limitIconsRowWrapper;
	std::shared_ptr<VxFrontendImageButton> passwordButton;
	std::shared_ptr<VxFrontendImageButton> limitsPrint, limitsOpen;
	std::vector<std::function<void()>> voteRefreshers;
	int rowMarginLeft = 13, rowMarginRight = 10, rowMarginVertical = 3;
	bool isChallenge = false;
	std::optional<bool> showPlayerPrefsOverride;
	std::shared_ptr<PopoverWidget> overlayPopover;
	VxString lastPasswordText;
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakTitleUI;
};

std::shared_ptr<VxMultiLobbyOptionsWidgetBase>
createMultiLobbyOptionsWidget(bool isChallenge, const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);

// A left-aligned entry of a popover menu in the regular font; a click calls onClick with the key used.
std::shared_ptr<WIDGET> addClickableMenuItem(const std::shared_ptr<PopoverMenuWidget> &menu, const VxString &text,
                                             const std::function<void(WIDGET_KEY)> &onClick, bool disabled);

// "Valley (8P)": the map name without its technology-level suffix and the game's player count.
std::string lobbyMapText();
