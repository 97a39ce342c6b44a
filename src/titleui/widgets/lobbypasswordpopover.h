// The host's game password popover of the lobby options panel: a masked password box and "Require Password to
// Join". Setting or removing the password goes to the network core, which locks or opens the game and its listing.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/widget/widget.h"

#include <memory>

class VxAdvCheckbox;
class VxMultiLobbyOptionsWidgetBase;
class W_EDITBOX;

class VxLobbyPasswordOptionPopover : public WIDGET
{
public:
	static std::shared_ptr<VxLobbyPasswordOptionPopover> make(const std::weak_ptr<VxMultiLobbyOptionsWidgetBase> &parent,
	                                                          const VxString &initialText);
	void setGamePassword(const VxString &password);
	void resetGamePassword();

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	const std::shared_ptr<W_EDITBOX> &passwordBox() const { return passwordEditBox; }
	const std::shared_ptr<VxAdvCheckbox> &requirePassword() const { return requirePasswordCheckbox; }

protected:
	VxLobbyPasswordOptionPopover() : WIDGET(WIDG_UNSPECIFIED) {}

private:
	void initialize(const std::weak_ptr<VxMultiLobbyOptionsWidgetBase> &parent, const VxString &initialText);
	// The handlers act only on the host of a network game.
	static bool mayChangePassword(const std::shared_ptr<VxLobbyPasswordOptionPopover> &self);
	void onReturn();
	void onEscape();
	void onCheckboxClicked();

	std::weak_ptr<VxMultiLobbyOptionsWidgetBase> parentPanel;
	std::shared_ptr<W_EDITBOX> passwordEditBox;
	std::shared_ptr<VxAdvCheckbox> requirePasswordCheckbox;
	int outerPaddingX = 15, outerPaddingY = 15, innerSpacing = 10, editBoxHeight = 24;
};
