// The in-game chat overlay: its dimmed full-screen click form, the chat box (mode label, edit box, options
// button) and sending the typed line, with the "." and position-digit prefixes of chat to everybody.
#include "src/screens/ingamechatscreen.h"
#include "src/screens/overlayclickform.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/editbox.h"
#include "src/comms/chatoptions.h"
#include "src/comms/cheatcodes.h"
#include "src/comms/console.h"
#include "src/comms/quickchatform.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/multiplay/ingamechat.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/objects/baseobject.h"

namespace
{
constexpr uint32_t CHAT_BOX_FORM_ID = 0x4A001;
constexpr uint32_t CHAT_EDITBOX_ID = 0x4A004;
constexpr int CHAT_BOX_WIDTH = 430;

// Held weakly so that this pointer does not keep a closed chat alive. The functions at the end of
// the file lock it and treat an expired pointer as no open chat.
std::weak_ptr<VxInGameChatScreen> psOpenChatScreen;

// True outside multiplayer and for a selectedPlayer beyond the permission table, so the bounds
// test must stay ahead of the array access. The result drives the look and first focus of the
// chat; sendChatLine() makes its own, stricter test.
bool freeChatAllowed()
{
	if (!bMultiPlayer || selectedPlayer >= MAX_CONNECTED_PLAYERS)
	{
		return true;
	}
	return ingame.hostChatPermissions[selectedPlayer];
}

// The tests run left to right, and both bounds must pass before NetPlay.players is indexed.
// Spectators get no quick chat.
bool quickChatAvailable()
{
	return bMultiPlayer && selectedPlayer < MAX_PLAYERS && selectedPlayer < NetPlay.players.size() &&
	       !NetPlay.players[selectedPlayer].isSpectator;
}

class VxInGameChatBoxButton : public W_BUTTON
{
public:
	explicit VxInGameChatBoxButton(const W_BUTINIT *init) : W_BUTTON(init) {}
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
		const bool disabled = (state & WBUT_DISABLED) != 0;
		if (disabled)
		{
			pie_DrawBorderedBox(x0, y0, x1, y1, 0, pal_Colours[62], pal_Colours[62], pal_RGBA(0, 0, 45, 250));
		}
		else
		{
			const bool down = (state & (WBUT_LOCK | WBUT_CLICKLOCK | WBUT_PRESSED)) != 0;
			pie_FillRectColour(float(x0), float(y0), float(x1), float(y1),
			                   down ? pal_RGBA(0, 0, 45, 250) : pal_RGBA(0, 0, 67, 220));
			pie_DrawBoxOutline(x0, y0, x1, y1, pal_RGBA(100, 100, 255, 120), pal_RGBA(100, 100, 255, 120));
			if ((state & WBUT_HOVER) != 0)
			{
				pie_DrawBoxOutline(x0 + 2, y0 + 2, x1 - 2, y1 - 2, pal_Colours[63], pal_Colours[63]);
			}
		}
		if (text.isEmpty())
		{
			return;
		}
		// The text has to be laid out before its width and line size are read for the centring
		// below.
		m_layoutText.setText(text, fontId);
		PIELIGHT colour = pal_Colours[60];
		if (disabled)
		{
			// Halves the opacity of a local copy, so the shared palette entry stays as it is.
			colour.a /= 2;
		}
		m_layoutText.render(float(x0 + (width() - m_layoutText.width()) / 2),
		                    float(y0 + (height() - m_layoutText.lineSize()) / 2 - m_layoutText.aboveBase()), colour);
	}

private:
	VxText m_layoutText;
};

class VxInGameChatBoxForm : public IntFormAnimated
{
public:
	VxInGameChatBoxForm() : IntFormAnimated(true) {}
	// The options popover is a screen registered on its own, not a child of this form, so it would
	// stay on display after the chat box is gone unless it is unregistered here.
	~VxInGameChatBoxForm() override
	{
		if (m_optionsOverlayScreen)
		{
			widgUnregisterOverlayScreen(m_optionsOverlayScreen);
			m_optionsOverlayScreen.reset();
		}
	}
	// Construction takes two steps because initialize() calls shared_from_this(), which needs an
	// object already owned by a shared_ptr.
	static std::shared_ptr<VxInGameChatBoxForm> make(VxChatMode mode, const std::function<bool(W_EDITBOX &)> &onTab)
	{
		auto form = std::make_shared<VxInGameChatBoxForm>();
		form->initialize(mode, onTab);
		return form;
	}
	void focusLost() override { debug(LOG_INFO, "VxInGameChatBoxForm::focusLost"); }
	void geometryChanged() override;
	void setChatMode(VxChatMode mode);
	void inactiveLook();
	void displayOptionsOverlay();

	VxChatMode m_chatMode = VxChatMode::All;
	std::shared_ptr<W_EDITBOX> m_editBox;
	std::shared_ptr<W_LABEL> m_modeLabel;
	std::shared_ptr<VxInGameChatBoxButton> m_optionsButton;
	// Set by displayOptionsOverlay() and reset when the popover closes; null means there is
	// nothing for the destructor to unregister.
	std::shared_ptr<W_SCREEN> m_optionsOverlayScreen;

private:
	void initialize(VxChatMode mode, const std::function<bool(W_EDITBOX &)> &onTab);
};

// Takes a strong pointer to the screen before removing it, so the screen and its onCloseFunc
// outlive the removal. The callback comes last: if it opened a new chat, a removal after it would
// take down that new chat instead.
void closeParentScreen(const std::shared_ptr<VxInGameChatBoxForm> &chatBox)
{
	auto screen = std::dynamic_pointer_cast<VxInGameChatScreen>(chatBox->screenPointer());
	ASSERT_OR_RETURN(, screen != nullptr, "No screen?");
	removeInGameChatScreen();
	if (screen->onCloseFunc)
	{
		screen->onCloseFunc();
	}
}

// Changes just the placeholder, its colour and the tip. The edit box still accepts typing without
// permission, because chat commands may be entered there; sendChatLine() is what holds the text
// back.
void applyFreeChatPermission(VxInGameChatBoxForm &chatBox, bool allowed, bool quickChat)
{
	if (allowed)
	{
		chatBox.m_editBox->setPlaceholder("");
		chatBox.m_editBox->setTip("");
		chatBox.m_editBox->setPlaceholderTextColor(std::nullopt);
	}
	else if (quickChat)
	{
		chatBox.m_editBox->setPlaceholder(_("Use Quick Chat to chat with other players."));
		chatBox.m_editBox->setPlaceholderTextColor(pal_Colours[17]);
		chatBox.m_editBox->setTip(_("The host has disabled free chat. Please use Quick Chat."));
	}
	else
	{
		chatBox.m_editBox->setPlaceholder(_("The host has disabled free chat."));
		chatBox.m_editBox->setPlaceholderTextColor(pal_Colours[17]);
		chatBox.m_editBox->setTip("");
	}
}

// Sends the line as the chat box's mode says, after offering it to the chat commands.
void sendChatLine(const std::string &text, VxChatMode mode)
{
	// Runs before the permission test so that commands work even where the host has disabled free
	// chat. The result merely suppresses the notice below; a permitted line goes on to be sent
	// whether or not it was a command.
	const bool wasCommand = attemptCheatCode(text);
	// The permission is read again at sending time, since the host's setting may differ from the
	// one seen when the chat opened. In multiplayer an index outside the table counts as not
	// permitted.
	if (bMultiPlayer && (selectedPlayer >= MAX_CONNECTED_PLAYERS || !ingame.hostChatPermissions[selectedPlayer]))
	{
		// An empty line, a handled command or an index outside the table is dropped without a
		// notice.
		if (selectedPlayer < MAX_CONNECTED_PLAYERS && !text.empty() && !wasCommand)
		{
			addConsoleMessage(_("Did not send message - free chat is disabled by host. Please use Quick Chat."),
			                  CONSOLE_JUSTIFY_LEFT, CONSOLE_NOTICE);
		}
		return;
	}
	size_t start = 0;
	InGameChatMessage message(selectedPlayer, nullptr);
	if (mode == VxChatMode::Team)
	{
		message.toAllies = true;
	}
	else if (mode == VxChatMode::All)
	{
		// Prefixes are parsed in All mode alone: ".12hello" goes to allies and positions 1 and 2
		// with the text "hello", while in Team mode the same line is sent whole. The dot counts
		// only as the first character, so "1.hi" sends ".hi" to position 1.
		if (start < text.size() && text[start] == '.')
		{
			message.toAllies = true;
			++start;
		}
		// Each digit is a position of its own, so "10 tanks" addresses positions 1 and 0, not ten,
		// and leaves " tanks" as the text.
		while (start < text.size() && text[start] >= '0' && text[start] <= '9')
		{
			message.addReceiverByPosition(uint32_t(text[start] - '0'));
			++start;
		}
	}
	const std::string remainder = text.substr(start);
	// A line that is empty or consists of prefixes alone, such as ".1", sends nothing.
	if (remainder.empty())
	{
		return;
	}
	message.text = remainder.c_str();
	message.send();
}

void VxInGameChatBoxForm::initialize(VxChatMode mode, const std::function<bool(W_EDITBOX &)> &onTab)
{
	m_editBox = std::make_shared<W_EDITBOX>();
	m_editBox->id = CHAT_EDITBOX_ID;
	attach(m_editBox);
	m_editBox->setGeometry(80, 2, 320, 16);
	// The handlers are stored in child widgets this form owns, so capturing a shared_ptr to the
	// form would make a cycle and the form would never be destroyed.
	std::weak_ptr<VxInGameChatBoxForm> weakSelf = std::static_pointer_cast<VxInGameChatBoxForm>(shared_from_this());
	m_editBox->setOnReturnHandler(
	    [](W_EDITBOX &editBox)
	    {
		    auto chatBox = std::dynamic_pointer_cast<VxInGameChatBoxForm>(editBox.parent());
		    ASSERT_OR_RETURN(, chatBox != nullptr, "No parent?");
		    // Text and mode are copied now because the deferred task must not depend on the edit
		    // box still existing. The task itself is deferred because it closes the screen that
		    // contains the edit box running this handler.
		    const std::string text = editBox.getString().toStdString();
		    const VxChatMode chatMode = chatBox->m_chatMode;
		    inputResetState();
		    std::weak_ptr<VxInGameChatBoxForm> weakBox = chatBox;
		    widgDeferTask(
		        [text, chatMode, weakBox]
		        {
			        // Sending uses the copies, so the line goes out even if the chat box has
			        // vanished by then; just the closing steps need the box.
			        sendChatLine(text, chatMode);
			        auto box = weakBox.lock();
			        ASSERT_OR_RETURN(, box != nullptr, "No parent?");
			        box->inactiveLook();
			        closeParentScreen(box);
		        });
	    });
	// Escape closes the chat and discards the typed line, again from a deferred task so the edit
	// box is not torn down inside its own handler.
	m_editBox->setOnEscapeHandler(
	    [](W_EDITBOX &editBox)
	    {
		    auto chatBox = std::dynamic_pointer_cast<VxInGameChatBoxForm>(editBox.parent());
		    ASSERT_OR_RETURN(, chatBox != nullptr, "No parent?");
		    inputResetState();
		    std::weak_ptr<VxInGameChatBoxForm> weakBox = chatBox;
		    widgDeferTask(
		        [weakBox]
		        {
			        if (auto box = weakBox.lock())
			        {
				        closeParentScreen(box);
			        }
		        });
	    });
	// inactiveLook() calls stopEditing() itself, so running it directly here would re-enter the
	// edit box from its own notification.
	m_editBox->setOnEditingStoppedHandler(
	    [weakSelf](W_EDITBOX &)
	    {
		    widgDeferTask(
		        [weakSelf]
		        {
			        if (auto box = weakSelf.lock())
			        {
				        box->inactiveLook();
			        }
		        });
	    });
	if (onTab)
	{
		m_editBox->setOnTabHandler(onTab);
	}
	m_modeLabel = std::make_shared<W_LABEL>();
	attach(m_modeLabel);
	m_modeLabel->setGeometry(2, 2, 60, 16);
	m_modeLabel->setTextAlignment(WLAB_ALIGNTOP | WLAB_ALIGNLEFT);
	// Without comms there is no options button and m_optionsButton stays null, which
	// geometryChanged() tests for.
	if (NetPlay.bComms)
	{
		W_BUTINIT init;
		init.pText = "\u2699";
		init.pTip = _("Chat Options");
		init.FontID = font_regular;
		m_optionsButton = std::make_shared<VxInGameChatBoxButton>(&init);
		attach(m_optionsButton);
		// Gives the button a first size; geometryChanged() later moves it to the right edge and
		// treats its current height as a minimum.
		m_optionsButton->setGeometry(0, 0, widgTextWidth(init.pText, font_regular) + 10,
		                             widgFontLineHeight(font_regular));
		m_optionsButton->addOnClickHandler(
		    [weakSelf](W_BUTTON &)
		    {
			    widgDeferTask(
			        [weakSelf]
			        {
				        if (auto box = weakSelf.lock())
				        {
					        box->displayOptionsOverlay();
				        }
			        });
		    });
	}
	// Has to follow the creation of both the edit box and the label, since setChatMode() uses them
	// without a null test.
	setChatMode(mode);
}

// Also brings back the active colours after inactiveLook(): giveEditBoxFocus() calls it with the
// unchanged mode for that purpose.
void VxInGameChatBoxForm::setChatMode(VxChatMode mode)
{
	m_chatMode = mode;
	if (mode == VxChatMode::Team)
	{
		m_editBox->setBoxColours(pal_Colours[9], pal_Colours[9], pal_Colours[10]);
		m_modeLabel->fontID = font_regular;
		m_modeLabel->fontColour = pal_Colours[9];
		m_modeLabel->setString(_("Chat: Team"));
	}
	else if (mode == VxChatMode::All)
	{
		m_editBox->setBoxColours(pal_Colours[11], pal_Colours[11], pal_Colours[10]);
		m_modeLabel->fontID = font_regular;
		m_modeLabel->fontColour = pal_Colours[16];
		m_modeLabel->setString(_("Chat: All"));
	}
}

// Leaves m_chatMode alone, so the mode's colours can be restored later and a line is still sent in
// the right mode.
void VxInGameChatBoxForm::inactiveLook()
{
	m_editBox->stopEditing();
	m_modeLabel->fontColour = pal_Colours[17];
	m_editBox->setBoxColours(pal_Colours[11], pal_Colours[11], pal_Colours[10]);
}

void VxInGameChatBoxForm::geometryChanged()
{
	// The geometry may change before initialize() has made the children.
	if (!m_editBox || !m_modeLabel)
	{
		return;
	}
	const int W = width(), H = height();
	m_modeLabel->setGeometry(2, 2, 60, 16);
	int available = W - 62;
	if (m_optionsButton)
	{
		const int lineHeight = widgFontLineHeight(m_optionsButton->fontId);
		// The button's own height takes part in the maximum, so the button can grow with the form
		// but does not shrink again.
		const int h = std::max({m_optionsButton->height(), H - 4, lineHeight});
		// At least as wide as it is high, so a narrow symbol still gets a square button.
		const int w = std::max(widgTextWidth(m_optionsButton->text.toStdString(), m_optionsButton->fontId) + 10, h);
		const int top = std::max((H - h) / 2, 0);
		const int right = W - 2;
		m_optionsButton->setGeometry(right - w, top, w, h);
		// Takes off the button, its 2 pixel right margin and a 4 pixel gap. With W = 430 and w =
		// 20 the button starts at 408 and available drops from 368 to 342, so the edit box ends at
		// 62 + 342 = 404.
		available -= w + 6;
	}
	// The floor of 19 keeps the edit box at least 62 + 19 - 80 = 1 pixel wide on a very narrow
	// form.
	const int e = available < 20 ? 19 : available;
	m_editBox->setGeometry(80, 2, 62 + e - 80, 16);
}

// Opens the chat options in a screen of their own, whose full-screen click form closes them on a
// click or on cancel. The chat box keeps the pointer so that its destructor can take the popover
// down too.
void VxInGameChatBoxForm::displayOptionsOverlay()
{
	auto ownScreen = screenPointer();
	ASSERT(ownScreen != nullptr, "The VxInGameChatBoxForm does not have an associated screen pointer?");
	auto overlay = W_SCREEN::make();
	m_optionsOverlayScreen = overlay;
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
	overlay->psForm->attach(clickForm);
	// closePopover is stored inside the overlay's own widgets, so a strong pointer to the overlay
	// would keep it alive through itself.
	std::weak_ptr<W_SCREEN> weakOverlay = overlay;
	std::weak_ptr<VxInGameChatBoxForm> weakBox = std::static_pointer_cast<VxInGameChatBoxForm>(shared_from_this());
	const auto closePopover = [weakOverlay, weakBox]
	{
		if (auto popover = weakOverlay.lock())
		{
			widgUnregisterOverlayScreen(popover);
		}
		if (auto box = weakBox.lock())
		{
			box->m_optionsOverlayScreen.reset();
		}
	};
	clickForm->onClick = closePopover;
	clickForm->onCancel = closePopover;
	auto options = VxChatOptionsForm::make(NetPlay.isHost, [] {});
	clickForm->attach(options);
	options->setCalcLayout(
	    [weakBox](WIDGET *psWidget)
	    {
		    auto box = weakBox.lock();
		    ASSERT_OR_RETURN(, box != nullptr, "ChatBoxWidget is null");
		    // The form hangs 20 pixels below the chat box and keeps 20 pixels free at the bottom
		    // of the screen. A box at y 1 with height 20 gives y = 41, and on a 600 pixel high
		    // screen maxHeight = 539.
		    const int y = std::max(box->absolutePosY() + box->height(), 0) + 20;
		    const int maxHeight = widgScreenHeight() - y - 20;
		    const auto place = [&](int idealWidth, int idealHeight)
		    {
			    const int w = std::min(widgScreenWidth() - 40, idealWidth);
			    // Centres the form on the chat box, not on the screen: a box at x 105 with width
			    // 430 and a form 300 wide give x = 105 + 65 = 170.
			    const int x = box->absolutePosX() + (box->width() - w) / 2;
			    psWidget->setGeometry(x, y, w, std::min(idealHeight, maxHeight));
		    };
		    // At its new width the form may want another height (its list wraps or needs a scroll bar).
		    const int idealHeight = psWidget->idealHeight();
		    place(psWidget->idealWidth(), idealHeight);
		    if (psWidget->idealHeight() != idealHeight)
		    {
			    psWidget->setGeometry(psWidget->x(), psWidget->y(), psWidget->width(),
			                          std::min(psWidget->idealHeight(), maxHeight));
		    }
	    });
	// The popover has to lie above the chat's own screen, whose click form covers the full screen
	// and would otherwise be in front of it.
	if (ownScreen)
	{
		widgRegisterOverlayScreenAbove(overlay, ownScreen);
	}
	else
	{
		widgRegisterOverlayScreen(overlay, 0);
	}
}

// Root form of the chat screen. It owns the chat box and, where available, the quick chat form,
// and moves the keyboard focus between the two.
class VxInGameChatScreen_CLICKFORM : public VxOverlayClickForm
{
public:
	explicit VxInGameChatScreen_CLICKFORM(const W_FORMINIT *init) : VxOverlayClickForm(init) {}
	static std::shared_ptr<VxInGameChatScreen_CLICKFORM> make(VxChatMode mode, uint32_t formId)
	{
		const W_FORMINIT init = fullScreenInit(formId);
		auto form = std::make_shared<VxInGameChatScreen_CLICKFORM>(&init);
		form->initialize(mode);
		return form;
	}
	void run(W_CONTEXT *psContext) override
	{
		W_CLICKFORM::run(psContext);
		handleEscape();
		if (keyPressed(KEY_TAB))
		{
			auto psScreen = screenPointer();
			auto focus = psScreen ? psScreen->psFocus.lock() : nullptr;
			bool inChatBox = false;
			// Climbs from the focused widget through its parents, so focus on a child such as the
			// edit box counts as being in the chat box. With no focus at all, Tab goes to the edit
			// box.
			for (auto w = focus; w && m_chatBoxForm; w = w->parent())
			{
				inChatBox = inChatBox || w == m_chatBoxForm;
			}
			if (inChatBox)
			{
				giveQuickChatFocus();
			}
			else
			{
				giveEditBoxFocus();
			}
		}
		// Must stay last: it clears the input state that the Escape and Tab handling above reads,
		// and keeps those presses from whatever looks at the input later in the frame.
		inputResetState();
	}
	void geometryChanged() override
	{
		if (m_chatBoxForm)
		{
			m_chatBoxForm->callCalcLayout();
		}
	}
	// Moves the focus by simulating a click on the form's top left corner, after the edit box has
	// stopped editing. Players without a quick chat form get the edit box instead, so callers need
	// not test for it.
	void giveQuickChatFocus()
	{
		if (!m_quickChatForm)
		{
			giveEditBoxFocus();
			return;
		}
		if (m_chatBoxForm)
		{
			m_chatBoxForm->inactiveLook();
		}
		W_CONTEXT context;
		context.mx = m_quickChatForm->absolutePosX();
		context.my = m_quickChatForm->absolutePosY();
		m_quickChatForm->clicked(&context, WKEY_PRIMARY);
		m_quickChatForm->released(&context, WKEY_PRIMARY);
	}
	void giveEditBoxFocus()
	{
		if (!m_chatBoxForm)
		{
			return;
		}
		W_CONTEXT context;
		m_chatBoxForm->m_editBox->clicked(&context, WKEY_PRIMARY);
		// Clicking starts editing but the colours may still be those of inactiveLook(); setting
		// the same mode again restores them.
		m_chatBoxForm->setChatMode(m_chatBoxForm->m_chatMode);
	}
	void clearFocusAndEditing() override
	{
		VxOverlayClickForm::clearFocusAndEditing();
		if (m_chatBoxForm)
		{
			m_chatBoxForm->inactiveLook();
		}
	}

	std::shared_ptr<VxInGameChatBoxForm> m_chatBoxForm;
	std::shared_ptr<VxQuickChatForm> m_quickChatForm;
	// A snapshot taken when the chat opens, used for the placeholder and the first focus.
	bool m_freeChatAllowed = true;
	bool m_quickChatAvailable = false;

private:
	void initialize(VxChatMode mode)
	{
		m_freeChatAllowed = freeChatAllowed();
		m_quickChatAvailable = quickChatAvailable();
		std::weak_ptr<VxInGameChatScreen_CLICKFORM> weakSelf =
		    std::static_pointer_cast<VxInGameChatScreen_CLICKFORM>(shared_from_this());
		m_chatBoxForm = VxInGameChatBoxForm::make(mode,
		                                          [weakSelf](W_EDITBOX &)
		                                          {
			                                          // Deferred because giveQuickChatFocus() stops
			                                          // editing in the very edit box that is calling this
			                                          // handler.
			                                          widgDeferTask(
			                                              [weakSelf]
			                                              {
				                                              auto form = weakSelf.lock();
				                                              ASSERT_OR_RETURN(, form != nullptr, "No parent form");
				                                              form->giveQuickChatFocus();
			                                              });
			                                          return true;
		                                          });
		attach(m_chatBoxForm);
		// openInGameChatOptions() finds the chat box by this id.
		m_chatBoxForm->id = CHAT_BOX_FORM_ID;
		m_chatBoxForm->setCalcLayout(
		    [](WIDGET *psWidget)
		    {
			    const int left = (widgScreenWidth() - CHAT_BOX_WIDTH) / 2;
			    psWidget->setGeometry(left, 1, CHAT_BOX_WIDTH, 20);
		    });
		applyFreeChatPermission(*m_chatBoxForm, m_freeChatAllowed, m_quickChatAvailable);
		if (m_quickChatAvailable)
		{
			// Sending a quick chat message closes the chat.
			m_quickChatForm = makeQuickChatForm(
			    VxQuickChatContext::InGame,
			    [weakSelf]
			    {
				    // Closes in the same order as closeParentScreen(): hold the screen, remove it,
				    // then call back. Deferred because the removal may destroy the quick chat form
				    // that is reporting the message.
				    widgDeferTask(
				        [weakSelf]
				        {
					        auto form = weakSelf.lock();
					        ASSERT_OR_RETURN(, form != nullptr, "No parent form");
					        auto chatScreen = std::dynamic_pointer_cast<VxInGameChatScreen>(form->screenPointer());
					        if (!chatScreen)
					        {
						        return;
					        }
					        removeInGameChatScreen();
					        if (chatScreen->onCloseFunc)
					        {
						        chatScreen->onCloseFunc();
					        }
				        });
			    },
			    mode == VxChatMode::Team ? VxQuickChatMode::Team : VxQuickChatMode::Global);
			attach(m_quickChatForm);
			m_quickChatForm->setCalcLayout(
			    [](WIDGET *psWidget)
			    {
				    // Leaves 20 pixels on both sides until the screen is 1240 wide, then stays at
				    // 1200 and is centred: a 1024 wide screen gives w = 984 and x = 20, a 1600
				    // wide one w = 1200 and x = 200.
				    const int w = std::min(widgScreenWidth() - 40, 1200);
				    const int x = std::max((widgScreenWidth() - w) / 2, 20);
				    psWidget->setGeometry(x, 121, w, psWidget->idealHeight());
			    });
		}
		m_chatBoxForm->callCalcLayout();
	}
};
} // namespace

// Drops onCloseFunc without calling it: destruction alone does not report a close, the code paths
// that close the chat do so themselves.
VxInGameChatScreen::~VxInGameChatScreen()
{
	setFocus(nullptr);
	onCloseFunc = nullptr;
}

// Builds the screen and sets its focus but does not register it; openInGameChatScreen() does that.
std::shared_ptr<VxInGameChatScreen> VxInGameChatScreen::make(const std::function<void()> &onClose, VxChatMode mode,
                                                             bool quickChatFocus)
{
	auto root = VxInGameChatScreen_CLICKFORM::make(mode, 0);
	auto screen = std::make_shared<VxInGameChatScreen>();
	screen->initialize(root);
	screen->onCloseFunc = onClose;
	// The close function is stored in root, which the screen owns, so a strong pointer here would
	// keep the screen alive for good.
	std::weak_ptr<VxInGameChatScreen> weakScreen = screen;
	const auto close = [weakScreen]
	{
		if (auto chatScreen = weakScreen.lock())
		{
			removeInGameChatScreen();
			if (chatScreen->onCloseFunc)
			{
				chatScreen->onCloseFunc();
			}
		}
	};
	root->m_onClickedFunc = close;
	root->m_onCancelPressed = close;
	// Starts in quick chat on request or when the host has disabled free chat. A spectator without
	// free chat still ends up in the edit box, through the fallback in giveQuickChatFocus().
	if (quickChatFocus || (bMultiPlayer && selectedPlayer < MAX_CONNECTED_PLAYERS && !root->m_freeChatAllowed))
	{
		root->giveQuickChatFocus();
	}
	else
	{
		root->giveEditBoxFocus();
	}
	return screen;
}

std::shared_ptr<VxInGameChatScreen> openInGameChatScreen(const std::function<void()> &onClose, VxChatMode mode,
                                                         bool quickChatFocus)
{
	auto screen = VxInGameChatScreen::make(onClose, mode, quickChatFocus);
	if (psWScreen)
	{
		widgRegisterOverlayScreenAbove(screen, psWScreen);
	}
	else
	{
		widgRegisterOverlayScreen(screen, 1);
	}
	psOpenChatScreen = screen;
	return screen;
}

// Does nothing when no chat is open. It does not call onCloseFunc, so a caller that wants the
// callback must hold the screen beforehand and call it afterwards.
void removeInGameChatScreen()
{
	if (auto screen = psOpenChatScreen.lock())
	{
		widgUnregisterOverlayScreen(screen);
	}
	psOpenChatScreen.reset();
}

// Null when no chat is open, so callers have to test the result.
std::shared_ptr<W_EDITBOX> inGameChatEditBox()
{
	auto screen = psOpenChatScreen.lock();
	if (!screen || !screen->psForm)
	{
		return nullptr;
	}
	return std::dynamic_pointer_cast<W_EDITBOX>(widgFormGetFromID(screen->psForm, CHAT_EDITBOX_ID));
}

std::shared_ptr<W_SCREEN> openInGameChatOptions()
{
	auto screen = psOpenChatScreen.lock();
	if (!screen || !screen->psForm)
	{
		return nullptr;
	}
	auto box = std::dynamic_pointer_cast<VxInGameChatBoxForm>(widgFormGetFromID(screen->psForm, CHAT_BOX_FORM_ID));
	if (!box)
	{
		return nullptr;
	}
	box->displayOptionsOverlay();
	// Read back from the chat box because displayOptionsOverlay() returns nothing. The box still
	// manages the popover and unregisters it when it is destroyed.
	return box->m_optionsOverlayScreen;
}
