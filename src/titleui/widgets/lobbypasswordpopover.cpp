// The game password popover of the lobby options panel.
#include "src/titleui/widgets/lobbypasswordpopover.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/widget/editbox.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/save/saveload.h"
#include "src/screens/screensize.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/lobbyoptions.h"

#include <algorithm>

namespace
{
constexpr int MAX_PASSWORD_CHARACTERS = 63;

void displayPasswordBox(WIDGET *widget, int xOffset, int yOffset)
{
	drawFramedBox(xOffset + widget->x(), yOffset + widget->y(), widget->width(), widget->height());
}
} // namespace

std::shared_ptr<VxLobbyPasswordOptionPopover>
VxLobbyPasswordOptionPopover::make(const std::weak_ptr<VxMultiLobbyOptionsWidgetBase> &parent,
                                   const VxString &initialText)
{
	// The constructor is protected, so make_shared cannot call it directly; this local subclass
	// has a public implicit constructor that can.
	struct Enabler : VxLobbyPasswordOptionPopover
	{
	};
	std::shared_ptr<VxLobbyPasswordOptionPopover> popover = std::make_shared<Enabler>();
	// Kept out of the constructor because initialize calls shared_from_this, which needs a
	// shared_ptr that already owns the object.
	popover->initialize(parent, initialText);
	return popover;
}

void VxLobbyPasswordOptionPopover::initialize(const std::weak_ptr<VxMultiLobbyOptionsWidgetBase> &parent,
                                              const VxString &initialText)
{
	parentPanel = parent;
	// The handlers below are stored in children that this popover owns. Capturing a strong pointer
	// would form a cycle and keep the popover alive for good.
	std::weak_ptr<VxLobbyPasswordOptionPopover> weakSelf =
	    std::static_pointer_cast<VxLobbyPasswordOptionPopover>(shared_from_this());

	W_EDBINIT init;
	init.pBoxDisplay = displayPasswordBox;
	passwordEditBox = std::make_shared<W_EDITBOX>(&init);
	passwordEditBox->setPlaceholder(_("Set Password"));
	passwordEditBox->setPlaceholderTextColor(pal_Colours[18]);
	passwordEditBox->setMaxStringSize(MAX_PASSWORD_CHARACTERS);
	// A password already in force wins over initialText, which is used only when gamePassword is
	// empty.
	passwordEditBox->setString(
	    VxString::fromUtf8(NetPlay.gamePassword[0] != '\0' ? std::string(NetPlay.gamePassword) : initialText.toUtf8()));
	passwordEditBox->setOnReturnHandler(
	    [weakSelf](W_EDITBOX &)
	    {
		    auto self = weakSelf.lock();
		    if (mayChangePassword(self))
			    self->onReturn();
	    });
	passwordEditBox->setOnEscapeHandler(
	    [weakSelf](W_EDITBOX &)
	    {
		    auto self = weakSelf.lock();
		    if (mayChangePassword(self))
			    self->onEscape();
	    });
	attach(passwordEditBox);

	requirePasswordCheckbox = VxAdvCheckbox::make(VxString::fromUtf8(_("Require Password to Join")), VxString());
	requirePasswordCheckbox->setOuterHorizontalPadding(0);
	requirePasswordCheckbox->setInnerHorizontalPadding(10);
	requirePasswordCheckbox->setOuterVerticalPadding(0);
	// Follows the network lock, not the text: an initialText with no password in force shows as
	// unticked but enabled, ready to be applied by a tick.
	requirePasswordCheckbox->setIsChecked(NETisGamePasswordLocked());
	// Reads the edit box, so its text has to be set before this point.
	requirePasswordCheckbox->setState(passwordEditBox->getString().toStdString().empty() ? unsigned(WBUT_DISABLED)
	                                                                                     : 0u);
	requirePasswordCheckbox->addOnClickHandler(
	    [weakSelf](W_BUTTON &)
	    {
		    auto self = weakSelf.lock();
		    if (mayChangePassword(self))
			    self->onCheckboxClicked();
	    });
	attach(requirePasswordCheckbox);
}

// Static, because the locked pointer may be null; that is tested first. On false the handlers do
// nothing.
bool VxLobbyPasswordOptionPopover::mayChangePassword(const std::shared_ptr<VxLobbyPasswordOptionPopover> &self)
{
	ASSERT_OR_RETURN(false, self != nullptr, "No parent?");
	ASSERT_OR_RETURN(false, NetPlay.bComms && ingame.side == InGameSide::HOST_OR_SINGLEPLAYER, "Not the host?");
	return true;
}

void VxLobbyPasswordOptionPopover::onReturn()
{
	const std::string text = passwordEditBox->getString().toStdString();
	// A disabled checkbox counts as ticked, since the host had no way to tick it. With a box that
	// began empty, typing "abc" and pressing Return sets the password; if the enabled checkbox is
	// unticked, Return removes it instead.
	const bool checkedOrDisabled =
	    requirePasswordCheckbox->isChecked() || (requirePasswordCheckbox->getState() & WBUT_DISABLED) != 0;
	if (!text.empty() && checkedOrDisabled)
		setGamePassword(VxString::fromUtf8(text));
	else
		resetGamePassword();
}

void VxLobbyPasswordOptionPopover::onEscape()
{
	// Cleared before the reset, which looks at this text to decide whether the checkbox is
	// disabled.
	passwordEditBox->setString("");
	if (NETisGamePasswordLocked())
		resetGamePassword();
}

void VxLobbyPasswordOptionPopover::onCheckboxClicked()
{
	if (requirePasswordCheckbox->isChecked())
		setGamePassword(passwordEditBox->getString());
	else
		resetGamePassword();
}

// Makes no host check of its own; the handlers pass mayChangePassword first.
void VxLobbyPasswordOptionPopover::setGamePassword(const VxString &password)
{
	NETsetGamePassword(password.toUtf8().c_str());
	postRoomNotifyMessageLocally(_("*** A password is now required to join this game! ***"));
	// Return can arrive here with the checkbox unticked and disabled, so both are brought in line
	// with the new lock.
	requirePasswordCheckbox->setIsChecked(true);
	requirePasswordCheckbox->setState(0);
	if (auto panel = parentPanel.lock())
		panel->refreshData();
}

void VxLobbyPasswordOptionPopover::resetGamePassword()
{
	NETresetGamePassword();
	postRoomNotifyMessageLocally(_("*** password is NOT required! ***"));
	requirePasswordCheckbox->setIsChecked(false);
	// The text survives a reset. While there is some, the checkbox stays enabled and a new tick
	// sets the same password again.
	requirePasswordCheckbox->setState(passwordEditBox->getString().toStdString().empty() ? unsigned(WBUT_DISABLED)
	                                                                                     : 0u);
	if (auto panel = parentPanel.lock())
		panel->refreshData();
}

void VxLobbyPasswordOptionPopover::display(int xOffset, int yOffset)
{
	drawFramedBox(xOffset + x(), yOffset + y(), width(), height());
}

void VxLobbyPasswordOptionPopover::geometryChanged()
{
	// At a width or height of 30 or less the padding uses up all the room, and the children keep
	// their old geometry.
	const int w = width() - 2 * outerPaddingX;
	if (w <= 0 || 2 * outerPaddingY >= height())
		return;
	passwordEditBox->setGeometry(outerPaddingX, outerPaddingY, w, editBoxHeight);
	// With the default spacing the checkbox starts at 15 + 24 + 10 = 49.
	requirePasswordCheckbox->setGeometry(outerPaddingX, passwordEditBox->y() + passwordEditBox->height() + innerSpacing,
	                                     w, requirePasswordCheckbox->idealHeight());
}

int32_t VxLobbyPasswordOptionPopover::idealWidth()
{
	// Never below 15 + 150 + 15 = 180, however short the translated label.
	return outerPaddingX + std::max(requirePasswordCheckbox->idealWidth(), 150) + outerPaddingX;
}

int32_t VxLobbyPasswordOptionPopover::idealHeight()
{
	// Must add up the same rows as geometryChanged: 64 plus the checkbox height by default.
	return outerPaddingY + editBoxHeight + innerSpacing + requirePasswordCheckbox->idealHeight() + outerPaddingY;
}
