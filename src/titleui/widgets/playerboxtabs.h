// The tabs over the lobby's player list: "Players" and "Spectators", each with its seats taken, seats and a ready
// mark, and on the host a gear button for the host's lobby options.
#pragma once

#include "lib/widget/widget.h"

#include <memory>
#include <vector>

class LobbyHostOptionsForm;
class VxMultiplayerOptionsTitleUI;
class W_LABEL;
class W_SCREEN;

class VxPlayerBoxTabButton : public W_BUTTON
{
public:
	static std::shared_ptr<VxPlayerBoxTabButton> make(const std::string &title);
	void setSlotCounts(uint8_t joined, uint8_t total);
	void refreshTip();
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;

	uint8_t joinedCount = 0, readyCount = 0, totalCount = 0;
	bool selected = false;

private:
	std::shared_ptr<W_LABEL> titleLabel, countLabel;
	int outerPaddingRight = 0, innerPadding = 5, borderWidth = 1;
};

class VxPlayerBoxOptionsButton : public W_BUTTON
{
public:
	static std::shared_ptr<VxPlayerBoxOptionsButton> make();
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;

private:
	std::shared_ptr<W_LABEL> label;
};

class VxPlayerBoxTabs : public WIDGET
{
public:
	enum class PlayerDisplayView
	{
		Players = 0,
		Spectators = 1,
	};

	VxPlayerBoxTabs() : WIDGET(WIDG_UNSPECIFIED) {}
	~VxPlayerBoxTabs() override;
	static std::shared_ptr<VxPlayerBoxTabs> make(bool withOptionsButton,
	                                             const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	PlayerDisplayView getDisplayView() const { return displayView; }
	void setDisplayView(PlayerDisplayView view);
	void refreshData();
	void recalculateTabLayout();
	// The host's lobby options in a modal overlay above the tabs' screen; a click beside it or Escape closes it.
	void displayOptionsOverlay(const std::shared_ptr<WIDGET> &psParent);
	std::shared_ptr<LobbyHostOptionsForm> createOptionsPopoverForm();
	const std::shared_ptr<W_SCREEN> &optionsOverlay() const { return optionsOverlayScreen; }
	void run(W_CONTEXT *psContext) override;
	void geometryChanged() override;
	const std::vector<std::shared_ptr<VxPlayerBoxTabButton>> &tabs() const { return tabButtons; }
	const std::shared_ptr<VxPlayerBoxOptionsButton> &options() const { return optionsButton; }

private:
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakTitleUI;
	std::vector<std::shared_ptr<VxPlayerBoxTabButton>> tabButtons;
	std::shared_ptr<VxPlayerBoxOptionsButton> optionsButton;
	std::shared_ptr<W_SCREEN> optionsOverlayScreen;
	PlayerDisplayView displayView = PlayerDisplayView::Players;
};
