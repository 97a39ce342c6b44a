// The "Chat Options" form: every human player and spectator with the host's free-chat permission ("Global") and
// the local mute ("Local"), and for the host the buttons that allow or forbid free chat for everybody.
#pragma once

#include "lib/widget/widget.h"

#include <functional>
#include <memory>

class ScrollableTableWidget;
class VxChatOptionsButton;
class VxHostFreeChatPlayerMuteButton;

class VxChatOptionsForm : public W_CLICKFORM
{
public:
	static std::shared_ptr<VxChatOptionsForm> make(bool showHostOptions,
	                                               const std::function<void()> &onChatPermissionsChanged);
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	void refreshData();
	void changeFreeChatForAll(bool enable);
	const std::shared_ptr<ScrollableTableWidget> &table() const { return playersTable; }
	const std::shared_ptr<W_LABEL> &globallyMuted() const { return globallyMutedLabel; }

	std::function<void()> onChatPermissionsChanged;

private:
	void initialize(bool showHostOptions);
	std::shared_ptr<WIDGET> newPlayerMuteRow(uint32_t playerIdx, bool isHost);
	int requiredHeightForTextAndButtons();
	std::pair<std::vector<size_t>, size_t> getMaxTableColumnDataWidths();

	std::shared_ptr<VxChatOptionsButton> refreshButton;
	bool showHostOptions = false;
	std::shared_ptr<W_LABEL> hostTitleLabel, globalOptionsLabel;
	std::shared_ptr<VxChatOptionsButton> enableAllButton, disableAllButton;
	std::shared_ptr<VxHostFreeChatPlayerMuteButton> newJoinsButton;
	std::shared_ptr<W_LABEL> chatOptionsLabel, muteInfoLabel, globallyMutedLabel;
	std::shared_ptr<ScrollableTableWidget> playersTable;
	std::vector<size_t> minColumnWidths;
};
