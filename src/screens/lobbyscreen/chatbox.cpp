// The lobby chat box: lines of the room, the typed line and the listener that shows console lines.
#include "src/screens/lobbyscreen/chatbox.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/editbox.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/comms/chatoptions.h"
#include "src/comms/console.h"
#include "src/comms/quickchatform.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"

#include <ctime>

namespace
{
// Gives hours and minutes in the local time zone, such as "09:05". The buffer starts zeroed, so a
// time that cannot be converted gives an empty string.
std::string localClock(int64_t seconds)
{
	const std::time_t when = static_cast<std::time_t>(seconds);
	std::tm local{};
	char stamp[16] = {};
	if (localtime_r(&when, &local))
		std::strftime(stamp, sizeof(stamp), "%H:%M", &local);
	return stamp;
}

// Runs the chat box's work later, after the current widget pass, if the chat box still exists then.
void deferForChatBox(const std::weak_ptr<WIDGET> &weakBox, std::function<void(ChatBoxWidget &)> task)
{
	// The box is looked up when the task runs, not when it is queued, and the local shared pointer
	// then keeps it alive until the task returns.
	widgDeferTask(
	    [weakBox, task]
	    {
		    auto psChatBoxWidget = std::dynamic_pointer_cast<ChatBoxWidget>(weakBox.lock());
		    ASSERT_OR_RETURN(, psChatBoxWidget != nullptr, "ChatBoxWidget is null");
		    task(*psChatBoxWidget);
	    });
}

// A new overlay screen whose full-screen click form closes the chat box's popover on a click outside or Escape.
std::shared_ptr<W_FULLSCREENOVERLAY_CLICKFORM> makePopoverClickForm(const std::shared_ptr<W_SCREEN> &overlay,
                                                                    const std::function<void()> &close)
{
	// The overlay is only prepared here. The caller attaches its popover to the returned form and
	// then registers the overlay, or nothing shows.
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
	overlay->psForm->attach(clickForm);
	clickForm->onClick = close;
	clickForm->onCancel = close;
	return clickForm;
}

// Without a screen to sit above, the overlay is registered with the same priority of 1 that quick
// chat uses.
void registerAbove(const std::shared_ptr<W_SCREEN> &overlay, const std::shared_ptr<W_SCREEN> &below)
{
	if (below)
		widgRegisterOverlayScreenAbove(overlay, below);
	else
		widgRegisterOverlayScreen(overlay, 1);
}

// Installed as the edit box's pBoxDisplay, so the widget is a W_EDITBOX and the static cast holds.
// The frame has half its opacity while the box is not being edited.
void displayEditBoxFrame(WIDGET *widget, int xOffset, int yOffset)
{
	auto *edit = static_cast<W_EDITBOX *>(widget);
	PIELIGHT colour = pal_Colours[15];
	if (!edit->isEditing())
		colour.a = static_cast<uint8_t>(colour.a >> 1);
	const int x0 = xOffset + edit->x(), y0 = yOffset + edit->y();
	pie_DrawBoxOutline(x0, y0, x0 + edit->width(), y0 + edit->height(), colour, colour);
}
} // namespace

// The listener and the overlays are registered outside this widget and would stay there after it
// is gone, so they are withdrawn here, whether or not a popover or quick chat is open at that
// moment.
ChatBoxWidget::~ChatBoxWidget()
{
	removeConsoleMessageListener(consoleMessageListener);
	if (quickChatOverlayScreen)
		widgUnregisterOverlayScreen(quickChatOverlayScreen);
	if (popoverOverlayScreen)
		widgUnregisterOverlayScreen(popoverOverlayScreen);
}

ChatBoxButton::~ChatBoxButton() = default;

void ChatBoxButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const bool disabled = (state & WBUT_DISABLED) != 0;
	if (disabled)
	{
		pie_DrawBorderedBox(x0, y0, x1, y1, 0, pal_Colours[62], pal_Colours[62], pal_RGBA(10, 0, 70, 250));
	}
	else
	{
		// Locked, click-locked and pressed all look the same: the darker fill.
		const bool down = (state & (WBUT_LOCK | WBUT_CLICKLOCK | WBUT_PRESSED)) != 0;
		const PIELIGHT border = pal_RGBA(255, 255, 255, 120);
		pie_DrawBorderedBox(x0, y0, x1, y1, 0, border, border,
		                    down ? pal_RGBA(10, 0, 70, 250) : pal_RGBA(25, 0, 110, 220));
		// The hover outline lies 2 pixels inside the border. A disabled button never gets it.
		if ((state & WBUT_HOVER) != 0)
			pie_DrawBoxOutline(x0 + 2, y0 + 2, x1 - 2, y1 - 2, pal_Colours[63], pal_Colours[63]);
	}
	if (text.isEmpty())
		return;
	textLayout.setText(text, fontId);
	PIELIGHT colour = pal_Colours[60];
	if (disabled)
		colour.a = uint8_t(colour.a >> 1);
	// Centres the line in the button, then subtracts aboveBase() to go from the top of the line to
	// its baseline. With a height of 20, a line of 16 and aboveBase() at -12, the baseline is 2 +
	// 12 = 14 pixels down.
	textLayout.render(float(x0 + (width() - textLayout.width()) / 2),
	                  float(y0 + (height() - textLayout.lineSize()) / 2 - textLayout.aboveBase()), colour);
}

// Measured in the constructor because displayMessage() hands the widget and its baseline to a
// paragraph straight away. Letting the mouse through leaves clicks on the name to the chat line,
// which opens the menu.
ChatBoxPlayerNameWidget::ChatBoxPlayerNameWidget(const std::shared_ptr<PlayerReference> &ref)
    : WIDGET(WIDG_UNSPECIFIED), playerRef(ref)
{
	updateLayout();
	setTransparentToMouse(true);
}

ChatBoxPlayerNameWidget::~ChatBoxPlayerNameWidget() = default;

// Rebuilds the cached text and the size from the sender's current name; without a sender the name
// is empty. aboveBase is kept for display(), which needs it to find the baseline.
void ChatBoxPlayerNameWidget::updateLayout()
{
	shownName = VxString::fromUtf8(playerRef ? playerRef->player().name : "");
	cachedName = std::make_unique<VxCachedText>(shownName, font, 100);
	VxText &text = cachedName->use(realTime);
	aboveBase = text.aboveBase();
	// The outer padding is counted once, on the left, and stays unpainted as a gap before the
	// coloured box. The inner padding is counted on both sides of the text.
	setGeometry(x(), y(), text.width() + outerPaddingX + 2 * innerPaddingX, text.lineSize());
}

// Compares the name on each run, so a rename changes lines already on show. The cached text is let
// go when it has expired, and display() gets it back through use().
void ChatBoxPlayerNameWidget::run(W_CONTEXT *)
{
	if (playerRef && VxString::fromUtf8(playerRef->player().name) != shownName)
		updateLayout();
	if (cachedName)
		cachedName->releaseIfExpired(realTime);
}

void ChatBoxPlayerNameWidget::display(int xOffset, int yOffset)
{
	if (!cachedName || !playerRef)
		return;
	VxText &text = cachedName->use(realTime);
	const PLAYER &slot = playerRef->player();
	const int x0 = xOffset + x(), y0 = yOffset + y();
	// Spectators get a faint dark background in place of a team colour.
	const PIELIGHT fill = slot.isSpectator ? pal_RGBA(0, 0, 0, 70) : pal_GetTeamColour(uint32_t(slot.colour));
	pie_FillRectColour(float(x0 + outerPaddingX), float(y0), float(x0 + width()), float(y0 + height()), fill);
	text.renderOutlined(x0 + outerPaddingX + innerPaddingX, y0 - aboveBase, pal_Colours[1], pal_RGBA(0, 0, 0, 128));
}

// Must run once a shared pointer owns the box, as shared_from_this() needs one, so it cannot be
// done from the constructor. The quick chat overlay is built here once and reused, while the
// popover overlay is made anew for each opening.
void ChatBoxWidget::initialize()
{
	id = MULTIOP_CHATBOX;
	messages = ScrollableListWidget::make();
	messages->setSnapOffset(true);
	messages->setStickToBottom(true);
	messages->setPadding({3, 4, 3, 4});
	messages->setItemSpacing(1);
	attach(messages);
	// The handlers below are stored in objects the box itself owns, so they hold it weakly. A
	// strong capture would keep the box alive and its destructor would never withdraw the
	// listener.
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	// Kept as a shared pointer because the destructor must pass this same object to
	// removeConsoleMessageListener().
	consoleMessageListener = std::make_shared<std::function<void(const ConsoleMessage &)>>(
	    [weakSelf](const ConsoleMessage &message)
	    {
		    auto self = std::dynamic_pointer_cast<ChatBoxWidget>(weakSelf.lock());
		    if (!self)
			    return;
		    // The console's information lines (a screenshot taken, the spam notice) are the system's own: they
		    // show as system lines, not as lines of a sender the room does not know.
		    const RoomMessage record =
		        buildMessage(message.player == CONSOLE_INFO ? CONSOLE_SYSTEM : message.player, message.text);
		    // Stored in the shared history before it is shown, so that a chat box built later can
		    // show the line again through initializeMessages(true).
		    roomMessageHistory().push_back(record);
		    self->displayMessage(record);
	    });

	quickChatButton = std::make_shared<ChatBoxButton>();
	attach(quickChatButton);
	setQuickChatButtonDisplay();
	quickChatButton->addOnClickHandler(
	    [weakSelf](W_BUTTON &) { deferForChatBox(weakSelf, [](ChatBoxWidget &box) { box.openQuickChat(); }); });

	// optionsButton stays null when NetPlay.bComms is off, which is why the other methods test it
	// before use.
	if (NetPlay.bComms)
	{
		optionsButton = std::make_shared<ChatBoxButton>();
		attach(optionsButton);
		optionsButton->text = "\u2699";
		optionsButton->fontId = font_regular;
		optionsButton->setTip(_("Chat Options"));
		// Only the width matters here: geometryChanged() reads it back and sets the position and
		// the final height.
		optionsButton->setGeometry(0, 0, widgTextWidth(optionsButton->text.toStdString(), font_regular) + 10,
		                           widgFontLineHeight(font_regular));
		optionsButton->addOnClickHandler(
		    [weakSelf](W_BUTTON &)
		    { deferForChatBox(weakSelf, [](ChatBoxWidget &box) { box.displayOptionsOverlay(); }); });
		updateOptionsButtonState();
	}

	// The frame is the box's own drawing; the edit box still draws the typed text, the caret and the placeholder.
	W_EDBINIT editInit;
	editInit.formID = MULTIOP_CHATBOX;
	editInit.id = MULTIOP_CHATEDIT;
	editInit.pBoxDisplay = displayEditBoxFrame;
	editBox = std::make_shared<W_EDITBOX>(&editInit);
	editBox->setOnReturnHandler(
	    [weakSelf](W_EDITBOX &)
	    {
		    auto self = std::dynamic_pointer_cast<ChatBoxWidget>(weakSelf.lock());
		    ASSERT(self != nullptr, "No parent form");
		    if (self)
			    self->sendTypedLine();
	    });
	editBox->setOnTabHandler(
	    [weakSelf](W_EDITBOX &)
	    {
		    deferForChatBox(weakSelf, [](ChatBoxWidget &box) { box.openQuickChat(); });
		    return true;
	    });
	attach(editBox);
	setEditBoxDisplay();
	addConsoleMessageListener(consoleMessageListener);

	// The overlay is prepared but not registered, so it stays out of sight until openQuickChat().
	quickChatOverlayScreen = W_SCREEN::make();
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
	quickChatOverlayScreen->psForm->attach(clickForm);
	const auto closeLater = [weakSelf] { deferForChatBox(weakSelf, [](ChatBoxWidget &box) { box.closeQuickChat(); }); };
	clickForm->onClick = closeLater;
	clickForm->onCancel = closeLater;
	quickChatForm = makeQuickChatForm(VxQuickChatContext::Lobby, closeLater);
	if (quickChatForm)
	{
		clickForm->attach(quickChatForm);
		// Puts the form right above the chat box at the same width, reading the box's position
		// each time so that it follows a moved box. With the box at y 300, a form of 200 starts at
		// 100, and one of 350 is held at 0 instead of leaving the screen.
		quickChatForm->setCalcLayout(
		    [weakSelf](WIDGET *psWidget)
		    {
			    auto box = weakSelf.lock();
			    ASSERT_OR_RETURN(, box != nullptr, "ChatBoxWidget is null");
			    const int h = psWidget->idealHeight();
			    psWidget->setGeometry(box->absolutePosX(), std::max(0, box->absolutePosY() - h), box->width(), h);
		    });
	}
}

void ChatBoxWidget::updateOptionsButtonState()
{
	// Chat options wait for the lobby's settings to be in place: hosting started or the host's options arrived.
	if (optionsButton)
		optionsButton->setState(isLobbyActive() ? 0u : unsigned(WBUT_DISABLED));
}

void ChatBoxWidget::run(W_CONTEXT *psContext)
{
	IntFormAnimated::run(psContext);
	// The two sides are equal just when the button is out of step: disabled while the lobby is
	// active, or enabled while it is not. The state is therefore written only on a change.
	if (optionsButton && ((optionsButton->getState() & WBUT_DISABLED) != 0) == isLobbyActive())
		updateOptionsButtonState();
}

// The button is as wide as its label plus 20, and the label differs between the chat modes. A
// caller that changes the mode must lay out the box afterwards, as the edit box starts where this
// button ends.
void ChatBoxWidget::setQuickChatButtonDisplay()
{
	ASSERT_OR_RETURN(, quickChatButton != nullptr, "No quick chat button?");
	quickChatButton->text =
	    VxString::fromUtf8(mode == LobbyChatMode::FreeChat ? "+" : std::string("+ ") + _("Quick Chat"));
	quickChatButton->setTip(_("Quick Chat"));
	quickChatButton->fontId = font_regular_bold;
	quickChatButton->setGeometry(quickChatButton->x(), quickChatButton->y(),
	                             widgTextWidth(quickChatButton->text.toStdString(), font_regular_bold) + 20,
	                             widgFontLineHeight(font_regular_bold));
}

// Both branches set all three properties, so switching back to free chat removes the hints of the
// restricted mode.
void ChatBoxWidget::setEditBoxDisplay()
{
	if (!editBox)
		return;
	if (mode == LobbyChatMode::FreeChat)
	{
		editBox->setPlaceholder("");
		editBox->setPlaceholderTextColor(std::nullopt);
		editBox->setTip("");
	}
	else
	{
		editBox->setPlaceholder(_("Press the Tab key to open Quick Chat."));
		editBox->setPlaceholderTextColor(pal_Colours[17]);
		editBox->setTip(_("The host has disabled free chat. Please use Quick Chat or /hostmsg commands."));
	}
	// Clears the state flags in both modes: the edit box stays usable without free chat, since
	// lines to the host can still be typed.
	editBox->setState(0);
}

void ChatBoxWidget::openQuickChat()
{
	if (!quickChatOverlayScreen)
		return;
	// The overlay is kept between openings and may still have the size of an earlier window, so it
	// is brought to the current screen size before it is shown.
	quickChatOverlayScreen->screenSizeDidChange(unsigned(quickChatOverlayScreen->psForm->width()),
	                                            unsigned(quickChatOverlayScreen->psForm->height()),
	                                            unsigned(widgScreenWidth()), unsigned(widgScreenHeight()));
	widgRegisterOverlayScreen(quickChatOverlayScreen, 1);
	// Typing stops here so that the edit box does not go on taking keys while quick chat is open.
	editBox->stopEditing();
	if (quickChatForm)
	{
		// A press and release made up at the form's own corner gives it the input that a real
		// click would, so it can be used from the keyboard at once.
		W_CONTEXT context{};
		context.mx = quickChatForm->absolutePosX();
		context.my = quickChatForm->absolutePosY();
		quickChatForm->clicked(&context, WKEY_PRIMARY);
		quickChatForm->released(&context, WKEY_PRIMARY);
	}
}

// Hands the input back to the edit box with a made-up click one pixel inside its corner, so the
// player can go on typing.
void ChatBoxWidget::closeQuickChat()
{
	if (quickChatOverlayScreen)
		widgUnregisterOverlayScreen(quickChatOverlayScreen);
	W_CONTEXT context{};
	context.mx = editBox->absolutePosX() + 1;
	context.my = editBox->absolutePosY() + 1;
	editBox->simulateClick(&context, false);
}

// Call this after popoverOverlayScreen has been set, since it captures the overlay held at that
// moment. The handler is stored inside that overlay, so the capture is weak to avoid a cycle. The
// overlay is unregistered even if the chat box has already gone.
std::function<void()> ChatBoxWidget::popoverCloseHandler()
{
	std::weak_ptr<W_SCREEN> weakOverlay = popoverOverlayScreen;
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	return [weakOverlay, weakSelf]
	{
		if (auto overlay = weakOverlay.lock())
			widgUnregisterOverlayScreen(overlay);
		if (auto box = std::dynamic_pointer_cast<ChatBoxWidget>(weakSelf.lock()))
			box->popoverOverlayScreen.reset();
	};
}

void ChatBoxWidget::displayOptionsOverlay()
{
	// A missing screen is reported but does not stop the popover: registerAbove() falls back to a
	// plain registration.
	auto lockedScreen = screenPointer();
	ASSERT(lockedScreen != nullptr, "The ChatBoxWidget does not have an associated screen pointer?");
	popoverOverlayScreen = W_SCREEN::make();
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	auto clickForm = makePopoverClickForm(popoverOverlayScreen, popoverCloseHandler());
	auto form = VxChatOptionsForm::make(NetPlay.isHost,
	                                    []
	                                    {
		                                    // Only the local player's own chat mode is applied again.
		                                    if (auto lobby = currentLobbyScreen())
			                                    lobby->addChatBox(false);
	                                    });
	clickForm->attach(form);
	form->setCalcLayout(
	    [weakSelf](WIDGET *psWidget)
	    {
		    auto psChatBoxWidget = weakSelf.lock();
		    ASSERT_OR_RETURN(, psChatBoxWidget != nullptr, "ChatBoxWidget is null");
		    // The form goes above the chat box but no higher than 20 pixels from the top, and its
		    // height is limited to leave 20 at the bottom. On a screen 600 high with the box at
		    // 400, a form wanting 700 starts at 20 and gets 600 - 20 - 20 = 560.
		    const int firstTop = std::max(psChatBoxWidget->absolutePosY() - psWidget->idealHeight(), 20);
		    const int available = widgScreenHeight() - firstTop - 20;
		    const int w = std::min(widgScreenWidth() - 40, psWidget->idealWidth());
		    const int x = psChatBoxWidget->absolutePosX() + (psChatBoxWidget->width() - w) / 2;
		    const auto place = [&](int idealHeight)
		    {
			    const int y = std::max(psChatBoxWidget->absolutePosY() - idealHeight, 20);
			    psWidget->setGeometry(x, y, w, std::min(idealHeight, available));
		    };
		    // Placed once at its width, the form may want another height (its text wraps differently).
		    const int idealHeight = psWidget->idealHeight();
		    place(idealHeight);
		    if (psWidget->idealHeight() != idealHeight)
			    place(psWidget->idealHeight());
	    });
	registerAbove(popoverOverlayScreen, lockedScreen);
}

void ChatBoxWidget::displayParagraphContextualMenu(const std::string &text,
                                                   const std::shared_ptr<PlayerReference> &sender)
{
	auto lockedScreen = screenPointer();
	ASSERT(lockedScreen != nullptr, "The ChatBoxWidget does not have an associated screen pointer?");
	popoverOverlayScreen = W_SCREEN::make();
	auto clickForm = makePopoverClickForm(popoverOverlayScreen, popoverCloseHandler());
	clickForm->displayFunction = displayChildDropShadows;
	auto menu = createParagraphContextualMenuPopoverForm(text, sender);
	clickForm->attach(menu);
	// Opens at the mouse but is pulled back to fit the right and bottom edges. With the mouse at x
	// 780, a menu 120 wide and a screen of 800, it starts at 680. The menu already has its size,
	// set while it was built.
	const int x = std::min<int>(getMouseX(), widgScreenWidth() - menu->width());
	const int y = std::min<int>(getMouseY(), widgScreenHeight() - menu->height());
	menu->setGeometry(x, y, menu->width(), menu->height());
	registerAbove(popoverOverlayScreen, lockedScreen);
}

// Builds a list of labels and actions first and then one button for each. Copying is offered on
// every line; muting only if the line has a sender who is still attached to a slot and is not the
// local player.
std::shared_ptr<WIDGET> ChatBoxWidget::createParagraphContextualMenuPopoverForm(std::string text,
                                                                                std::shared_ptr<PlayerReference> sender)
{
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	std::vector<std::pair<std::string, std::function<void()>>> items;
	items.emplace_back(_("Copy Text to Clipboard"), [text] { vxSetClipboardText(text.c_str()); });
	if (sender && !sender->isDetached() && sender->index() != selectedPlayer)
	{
		// The slot and the mute state are those at the time the menu opens, so the action does
		// what its label says.
		const uint32_t slot = sender->index();
		const bool muted = ingame.localChatMute[slot] != 0; // the local mute only, not the host's permission
		char label[256];
		snprintf(label, sizeof(label), muted ? _("Unmute Player: %s") : _("Mute Player: %s"),
		         sender->player().name);
		items.emplace_back(label,
		                   [sender, slot, muted]
		                   {
			                   // Checked again at the click: the sender may have left while the
			                   // menu was open, and the slot number would then no longer stand for
			                   // that player.
			                   if (!sender->isDetached())
				                   setPlayerMuted(slot, !muted);
		                   });
	}
	auto menu = ScrollableListWidget::make();
	menu->setBackgroundColor(pal_Colours[10]);
	menu->setPadding({3, 4, 3, 4});
	menu->setItemSpacing(4);
	int widest = 0, height = 0;
	for (auto &[label, action] : items)
	{
		auto item = std::make_shared<W_BUTTON>();
		// The button carries this text through its untyped userData, which frees nothing by
		// itself, so the delete callback below has to do it.
		auto *layout = new VxText(VxString::fromUtf8(label), font_regular);
		item->text = VxString::fromUtf8(label);
		item->fontId = font_regular;
		item->displayFunction = PopoverMenuButtonDisplayFunc;
		item->userData = layout;
		item->setOnDelete([](WIDGET *psWidget) { delete static_cast<VxText *>(psWidget->userData); });
		item->setGeometry(0, 0, widgTextWidth(label, font_regular) + 20, widgFontLineHeight(font_regular) + 4);
		item->addOnClickHandler(
		    [weakSelf, action = action](W_BUTTON &)
		    {
			    auto box = std::dynamic_pointer_cast<ChatBoxWidget>(weakSelf.lock());
			    if (!box)
				    return;
			    // The overlay is taken off the screen first, but the box's reference to it is
			    // dropped last. The overlay holds the menu, its buttons and this very handler, so
			    // dropping it sooner could destroy the action before it has run.
			    if (box->popoverOverlayScreen)
				    widgUnregisterOverlayScreen(box->popoverOverlayScreen);
			    action();
			    box->popoverOverlayScreen.reset();
		    });
		widest = std::max(widest, item->width());
		height += item->height() + 4;
		menu->addItem(item);
	}
	// Adds room for the padding around the items. Two items 20 high make 2 * (20 + 4) + 6 = 54.
	menu->setGeometry(0, 0, widest + 8, height + 6);
	return menu;
}

void ChatBoxWidget::sendTypedLine()
{
	std::string text = editBox->getString().toStdString();
	if (text.empty())
		return;
	// Without free chat, a line that does not begin with the 8 characters of "/hostmsg" gets them
	// put in front: "hello" is sent as "/hostmsg hello". A text shorter than 8 characters simply
	// compares as different.
	if (mode == LobbyChatMode::HostMessagesOnly && text.compare(0, 8, "/hostmsg") != 0)
		text = "/hostmsg " + text;
	sendRoomPlayerMessage(text.c_str(), mode != LobbyChatMode::FreeChat);
	editBox->setString("");
}

// The button's text is changed before geometryChanged(), because the new label has another width
// and the edit box must be fitted to it. It can also be called before the widgets exist.
void ChatBoxWidget::setChatMode(LobbyChatMode newMode)
{
	mode = newMode;
	if (quickChatButton)
		setQuickChatButtonDisplay();
	setEditBoxDisplay();
	geometryChanged();
}

void ChatBoxWidget::displayMessage(const RoomMessage &message)
{
	auto paragraph = std::make_shared<Paragraph>();
	// The width is set before any text is added so that the lines wrap to the list without running
	// under the scrollbar. It is at least 1 because the list may not have been given a size yet.
	paragraph->setGeometry(0, 0, std::max(1, messages->width() - messages->getScrollbarWidth()), 0);
	if (message.kind == RoomMessageKind::Player)
	{
		// A player line without a sender is reported but still shown, with its time and text and
		// no name.
		ASSERT(message.sender != nullptr, "Null message sender?");
		paragraph->setFont(font_small);
		paragraph->setFontColor(pal_RGBA(192, 192, 192, 255));
		paragraph->addText(localClock(message.time));
		const unsigned slot = message.sender ? message.sender->index() : 0;
		// A host who only watches is not coloured as a spectator, so its lines look like those of
		// a player.
		const bool spectator = message.sender && message.sender->player().isSpectator && slot != NetPlay.hostPlayer;
		if (message.sender)
		{
			auto name = std::make_shared<ChatBoxPlayerNameWidget>(message.sender);
			paragraph->addWidget(name, name->aboveBaseline());
		}
		paragraph->setFont(font_regular);
		paragraph->setFontColor(pal_Colours[spectator ? 17 : 1]);
		paragraph->addText(" " + message.text);
	}
	else
	{
		paragraph->setFontColor(pal_Colours[message.kind == RoomMessageKind::System ? 34 : 9]);
		paragraph->addText(message.text);
	}
	// Copied for the click handler, which runs long after this call, when the message passed in
	// may no longer exist.
	const std::string text = message.text;
	// Lines that do not come from a player keep no sender, so their menu offers only copying.
	const auto sender = message.kind == RoomMessageKind::Player ? message.sender : nullptr;
	paragraph->addOnClickHandler(
	    [text, sender](Paragraph &line, WIDGET_KEY)
	    {
		    // Climbs from the line to the list's inner container, then to the list and then to the
		    // chat box, instead of capturing the box. Putting another widget between these levels
		    // would break the lookup.
		    auto psParent = line.parent();
		    ASSERT_OR_RETURN(, psParent != nullptr, "Expected parent?");
		    auto psMessages = psParent->parent();
		    ASSERT_OR_RETURN(, psMessages != nullptr, "Expected grand-parent missing?");
		    auto psChatBoxWidget = std::dynamic_pointer_cast<ChatBoxWidget>(psMessages->parent());
		    ASSERT_OR_RETURN(, psChatBoxWidget != nullptr, "Expected great-grand-parent missing?");
		    psChatBoxWidget->displayParagraphContextualMenu(text, sender);
	    });
	// The list places its items by their height, which the paragraph knows once it is laid out.
	paragraph->updateLayout();
	messages->addItem(paragraph);
	++shownLines;
}

// Either empties the shared history or shows all of it again. Meant for a newly made box: clearing
// does not remove lines already in the list, and showing the history twice would repeat them.
void ChatBoxWidget::initializeMessages(bool keepOldChat)
{
	if (!keepOldChat)
	{
		roomMessageHistory().clear();
		return;
	}
	// Goes to displayMessage() directly and not through the console listener, which would add each
	// record to the history again while it is being walked.
	for (const RoomMessage &message : roomMessageHistory())
		displayMessage(message);
}

// Does nothing while the box is already being edited, so the made-up click cannot disturb a line
// being typed.
void ChatBoxWidget::takeFocus()
{
	if (editBox && !editBox->isEditing())
	{
		W_CONTEXT context{};
		context.mx = editBox->absolutePosX() + 1;
		context.my = editBox->absolutePosY() + 1;
		editBox->simulateClick(&context, true);
	}
}

// Each child is tested because the size can be set before initialize() has made them. With a width
// of 400, a quick chat button of 30 and an options button of 20, the edit box starts at 41 and is
// 400 - 11 - 20 - 41 = 328 wide, which leaves a gap of 6 before the options button at 375.
void ChatBoxWidget::geometryChanged()
{
	const int w = width(), h = height();
	if (messages)
		messages->setGeometry(1, 1, std::max(1, w - 2), std::max(1, h - 31));
	int editLeft = 6;
	if (quickChatButton)
	{
		quickChatButton->setGeometry(5, h - 25, quickChatButton->width(), 20);
		editLeft = 5 + quickChatButton->width() + 6;
	}
	const int optionsWidth = optionsButton ? optionsButton->width() : 0;
	if (optionsButton)
		optionsButton->setGeometry(w - 5 - optionsWidth, h - 25, optionsWidth, 20);
	if (editBox)
		editBox->setGeometry(editLeft, h - 25, std::max(1, w - 11 - optionsWidth - editLeft), 20);
}

void ChatBoxWidget::display(int xOffset, int yOffset)
{
	IntFormAnimated::display(xOffset, yOffset);
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	// Tints the strip of the bottom 30 pixels that holds the buttons and the edit box, then draws
	// a line along its top. The height must agree with the 31 that geometryChanged() takes off the
	// message list.
	pie_FillRectColour(x0 + 1, y0 + h - 30, x0 + w - 1, y0 + h - 1, pal_RGBA(0, 0, 100, 80));
	pie_FillBoxOpaque(x0 + 1, y0 + h - 30, x0 + w - 1, y0 + h - 30, pal_Colours[62]);
}
