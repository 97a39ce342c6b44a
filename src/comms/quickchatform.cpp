// The quick chat form with its panels and sections: which messages each offers, the layout, sending through a
// panel's recipients and the keyboard focus moving between panel and sections.
#include "src/comms/quickchatform.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "src/comms/quickchatselector.h"
#include "src/comms/quickchatwidgets.h"
#include "src/hci/interfacescreen.h"
#include "src/multiplay/quickchat.h"
#include "src/objects/baseobject.h"

#include <algorithm>
#include <initializer_list>

namespace
{
const PIELIGHT BADGE_COLOUR = pal_RGBA(0, 0, 255, 150);
const PIELIGHT FOCUS_OUTLINE = pal_RGBA(255, 255, 255, 150);

// The digit pressed this frame as an index (1 to 9 are 0 to 8, 0 is 9), main row or keypad.
std::optional<size_t> pressedDigit()
{
	// If several digits are pressed in one frame the lowest index wins, so 1 comes first and 0
	// last.
	for (size_t index = 0; index < 10; ++index)
	{
		const int digit = index == 9 ? 0 : int(index) + 1;
		if (keyPressed(KEY_CODE('0' + digit)) || keyPressed(KEY_CODE(KEY_KP_0 + digit)))
		{
			return index;
		}
	}
	return std::nullopt;
}

bool previousPageInput()
{
	return keyPressed(KEY_MINUS) || keyPressed(KEY_KP_MINUS) || mouseButtonPressed(MOUSE_WUP);
}

bool nextPageInput()
{
	return keyPressed(KEY_EQUALS) || keyPressed(KEY_KP_PLUS) || mouseButtonPressed(MOUSE_WDN);
}

// A numbered square; the number is drawn in the current text colour.
void drawBadge(int left, int top, size_t number)
{
	const int side = iV_FontLineHeight(font_small_bold);
	pie_FillRectColour(float(left), float(top), float(left + side), float(top + side), BADGE_COLOUR);
	const std::string label = std::to_string(number);
	iV_DrawTextRotated(label.c_str(), font_small_bold,
	                   float(left + (side - widgTextWidth(label, font_small_bold)) / 2),
	                   float(top - iV_FontAboveBaseline(font_small_bold)), 0.f);
}

// Begins at the widget's parent, so a widget isn't its own ancestor; a null widget gives false.
bool isAncestorOf(const WIDGET *ancestor, const std::shared_ptr<WIDGET> &widget)
{
	for (auto p = widget ? widget->parent() : nullptr; p; p = p->parent())
	{
		if (p.get() == ancestor)
		{
			return true;
		}
	}
	return false;
}

// The numbers are values of VxQuickChatMessage and their order is the order of the buttons, hence
// also of the digit keys. Renumbering the enum would silently change what the sections offer.
std::shared_ptr<VxQuickChatSection> makeSection(const char *title, std::initializer_list<int> messages)
{
	auto section = std::make_shared<VxQuickChatSection>();
	section->initialize(title);
	for (int message : messages)
	{
		section->addChatOption(VxQuickChatMessage(message));
	}
	return section;
}

std::shared_ptr<VxQuickChatPanel> makePanel(const char *title, VxQuickChatMode mode)
{
	auto panel = std::make_shared<VxQuickChatPanel>();
	panel->title = title;
	panel->recipientMode = mode;
	return panel;
}
} // namespace

// MARK: - Sections

VxQuickChatSection::~VxQuickChatSection() = default;

// Has to run before addChatOption, which puts its buttons into the tabs made here. The other
// methods can be called earlier and test for null tabs.
void VxQuickChatSection::initialize(const std::string &title)
{
	tabs = IntListTabWidget::make(TAB_ALIGN_RIGHT);
	attach(tabs);
	tabs->setChildSpacing(2, 2);
	tabs->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto psParent = psWidget->parent();
		    ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
		    auto *psMessagesList = dynamic_cast<ListTabWidget *>(psWidget);
		    ASSERT_OR_RETURN(, psMessagesList != nullptr, "Not expected type?");
		    psWidget->setGeometry(0, 0, psParent->width(), psParent->height());
		    // The row height of font plus 10 and the child spacing of 2 make up the 12 that
		    // idealHeight adds per message; keep them in step.
		    psMessagesList->setChildSize(psParent->width(), iV_FontLineHeight(font_regular) + 10);
	    });
	tabs->setTitle(VxString::fromUtf8(title + " "));
}

// The handler looks up the panel only at the click, because the section is attached to one after
// its messages are added.
void VxQuickChatSection::addChatOption(VxQuickChatMessage message)
{
	auto button = std::make_shared<VxQuickChatButton>();
	button->text = to_display_string(message);
	button->fontId = font_regular;
	// Weak, because the section owns the tabs, these own the button and the button owns the
	// handler; a strong pointer would close the circle and nothing would be freed.
	std::weak_ptr<VxQuickChatSection> weakSection = std::static_pointer_cast<VxQuickChatSection>(shared_from_this());
	button->addOnClickHandler(
	    [weakSection, message](W_BUTTON &)
	    {
		    auto psStrongSection = weakSection.lock();
		    ASSERT_OR_RETURN(, psStrongSection != nullptr, "No valid section?");
		    auto psParent = std::dynamic_pointer_cast<VxQuickChatPanel>(psStrongSection->parent());
		    ASSERT_OR_RETURN(, psParent != nullptr, "No valid parent?");
		    psParent->sendQuickChat(message);
	    });
	tabs->addWidgetToLayout(button);
}

void VxQuickChatSection::geometryChanged()
{
	if (tabs)
	{
		tabs->callCalcLayout();
	}
}

int32_t VxQuickChatSection::idealWidth()
{
	return tabs ? tabs->idealWidth() : 0;
}

// Asks for room for ten messages at most, as many as there are digit keys; more go on further
// pages. With a line height of 16, a title of 20 and 6 messages this is 20 + 6 * 28 - 2 = 186,
// where the 2 is the spacing not needed after the last one.
int32_t VxQuickChatSection::idealHeight()
{
	const int n = tabs ? int(std::min<size_t>(tabs->childrenSize(), 10)) : 0;
	return (tabs ? tabs->heightOfTabsLabel() : 0) + n * (iV_FontLineHeight(font_regular) + 12) - 2;
}

// Gives the section the keyboard, whether reached by mouse, by digit or by Tab. The panel is told
// last, so that it judges the focus after it has moved.
void VxQuickChatSection::clickPrimary()
{
	auto psScreen = screenPointer();
	if (!psScreen)
	{
		return;
	}
	keyboardFocused = true;
	psScreen->setFocus(shared_from_this());
	if (auto panel = std::dynamic_pointer_cast<VxQuickChatPanel>(parent()))
	{
		panel->handleSelfOrChildFocusChange();
	}
}

void VxQuickChatSection::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	// Read before the base class handles the release, which may clear the flag. A release whose
	// press began elsewhere doesn't take the focus.
	const bool wasPressed = (state & WBUT_PRESSED) != 0;
	W_CLICKFORM::released(psContext, key);
	if (key == WKEY_PRIMARY && wasPressed)
	{
		clickPrimary();
	}
}

void VxQuickChatSection::focusLost()
{
	keyboardFocused = false;
	if (auto panel = std::dynamic_pointer_cast<VxQuickChatPanel>(parent()))
	{
		panel->handleSelfOrChildFocusChange();
	}
}

void VxQuickChatSection::highlight(W_CONTEXT *psContext)
{
	W_CLICKFORM::highlight(psContext);
	isHighlighted = true;
}

void VxQuickChatSection::highlightLost()
{
	W_CLICKFORM::highlightLost();
	isHighlighted = false;
}

// With the keyboard focus, the section handles Tab, paging and digits and swallows other input.
// Without it, it only turns pages with the wheel when the mouse is over it.
void VxQuickChatSection::run(W_CONTEXT *psContext)
{
	W_CLICKFORM::run(psContext);
	if (!tabs)
	{
		return;
	}
	ListWidget &list = tabs->list();
	if (keyboardFocused)
	{
		if (keyPressed(KEY_ESC))
		{
			// Returns without resetting the input, so the panel's run can still see the key.
			return; // the panel takes it
		}
		if (keyPressed(KEY_TAB))
		{
			if (auto panel = std::dynamic_pointer_cast<VxQuickChatPanel>(parent()))
			{
				panel->handleTabPress();
			}
			// Clears the key press, so nothing else acts on it in the same frame.
			inputResetState();
			return;
		}
		if (previousPageInput())
		{
			if (list.currentPage() > 0)
			{
				list.setCurrentPage(list.currentPage() - 1);
			}
			inputResetState();
			return;
		}
		if (nextPageInput())
		{
			list.setCurrentPage(list.currentPage() + 1);
			inputResetState();
			return;
		}
		const std::optional<size_t> digit = pressedDigit();
		// Comes after the digit is read, and also when there was none: other keys mustn't trigger
		// anything behind the form while a section is focused.
		inputResetState();
		if (digit && list.childrenSize() > 0)
		{
			// The digit counts from the first message on the page. If the page begins at index 10,
			// pressing 3 gives 10 + 2 = 12; a digit beyond the last message shown does nothing.
			const size_t target = list.firstWidgetShownIndex() + *digit;
			if (target <= list.lastWidgetShownIndex())
			{
				if (auto button = std::dynamic_pointer_cast<W_BUTTON>(list.getWidgetAtIndex(target)))
				{
					// Plays a full mouse click on the button, so a digit goes through the same
					// handlers as the mouse. The position is the button's own corner, to lie
					// within it.
					W_CONTEXT context;
					context.mx = button->absolutePosX();
					context.my = button->absolutePosY();
					button->clicked(&context, WKEY_PRIMARY);
					button->released(&context, WKEY_PRIMARY);
				}
			}
		}
		return;
	}
	bool overMe = isHighlighted;
	// The highlight may be on a message button instead of the section, so the pointer is also
	// tested against the section's area.
	if (!overMe && psContext)
	{
		overMe = hitTest(psContext->mx - psContext->xOffset, psContext->my - psContext->yOffset) &&
		         widgScreenHasHighlight(screenPointer());
	}
	if (overMe)
	{
		if (mouseButtonPressed(MOUSE_WUP) && list.currentPage() > 0)
		{
			list.setCurrentPage(list.currentPage() - 1);
		}
		else if (mouseButtonPressed(MOUSE_WDN))
		{
			list.setCurrentPage(list.currentPage() + 1);
		}
	}
}

// The base class draws first, so that the focus outline and the numbers lie on top of the buttons.
void VxQuickChatSection::displayRecursive(const WidgetGraphicsContext &context)
{
	W_CLICKFORM::displayRecursive(context);
	if (!keyboardFocused)
	{
		return;
	}
	const int x0 = absolutePosX(), y0 = absolutePosY();
	pie_DrawBoxOutline(x0, y0, x0 + width(), y0 + height(), FOCUS_OUTLINE, FOCUS_OUTLINE);
	// The loop below includes its last index, so an empty list has to leave before it.
	if (!tabs || tabs->childrenSize() == 0)
	{
		return;
	}
	ListWidget &list = tabs->list();
	const int side = iV_FontLineHeight(font_small_bold);
	for (size_t i = 0; list.firstWidgetShownIndex() + i <= list.lastWidgetShownIndex(); ++i)
	{
		auto button = list.getWidgetAtIndex(list.firstWidgetShownIndex() + i);
		if (!button)
		{
			break;
		}
		// Numbers run 1 to 9 and then 0, matching the index that pressedDigit gives for those
		// keys.
		drawBadge(button->absolutePosX() + button->width() - side, button->absolutePosY(), i < 9 ? i + 1 : 0);
	}
}

// MARK: - Panels

VxQuickChatPanel::~VxQuickChatPanel() = default;

// Rows serve the layout, while the flat list sets the order for digits, badges and Tab, which is
// the order of adding whatever the row. A row number beyond the end creates the rows before it as
// well, empty.
void VxQuickChatPanel::addSection(const std::shared_ptr<VxQuickChatSection> &section, size_t row)
{
	if (row >= rows.size())
	{
		rows.resize(row + 1);
	}
	rows[row].push_back(section);
	sections.push_back(section);
	attach(section);
	recalcLayout();
}

// Splits the width evenly within a row, with 10 around and between the sections. A width of 850
// and 4 columns give (850 - 40 - 10) / 4 = 200, at x = 10, 220, 430 and 640. Sections keep their
// own height and the tallest one sets where the next row starts.
void VxQuickChatPanel::recalcLayout()
{
	int y = 0;
	if (sendToSelector)
	{
		sendToSelector->setGeometry(10, 0, sendToSelector->idealWidth(), sendToSelector->idealHeight());
		y = sendToSelector->y() + sendToSelector->height() + 10;
	}
	for (const auto &row : rows)
	{
		const int columns = int(std::max(row.size(), minimumColumns));
		const int columnWidth = (width() - 10 * columns - 10) / columns;
		int x = 10, rowHeight = 0;
		for (const auto &section : row)
		{
			const int h = section->idealHeight();
			section->setGeometry(x, y, columnWidth, h);
			rowHeight = std::max(rowHeight, h);
			x += columnWidth + 10;
		}
		y += rowHeight + 10;
	}
}

void VxQuickChatPanel::setMinimumColumns(size_t columns)
{
	if (minimumColumns != columns)
	{
		minimumColumns = columns;
		recalcLayout();
	}
}

// The widest row counts, including its margins: sections of 100 and 120 need 10 + 110 + 130 = 250.
int32_t VxQuickChatPanel::idealWidth()
{
	int32_t best = sendToSelector ? std::max(sendToSelector->idealWidth(), 0) : 0;
	for (const auto &row : rows)
	{
		int32_t w = 10;
		for (const auto &section : row)
		{
			w += section->idealWidth() + 10;
		}
		best = std::max(best, w);
	}
	return best;
}

// Mirrors recalcLayout plus a margin of 10 at the bottom. A selector of 30 and one row of 186 need
// 30 + 20 + 196 = 246.
int32_t VxQuickChatPanel::idealHeight()
{
	int32_t h = sendToSelector ? sendToSelector->idealHeight() + 20 : 10;
	for (const auto &row : rows)
	{
		int32_t tallest = 0;
		for (const auto &section : row)
		{
			tallest = std::max(tallest, section->idealHeight());
		}
		h += tallest + 10;
	}
	return h;
}

// Without a recipient mode there is nothing to choose, so an existing selector is removed. It
// doesn't lay out the panel; the selector gets its place at the next recalcLayout.
void VxQuickChatPanel::showSendTo()
{
	if (!recipientMode)
	{
		if (sendToSelector)
		{
			detach(sendToSelector);
			sendToSelector.reset();
		}
		return;
	}
	VxQuickChatTargeting initial;
	if (*recipientMode == VxQuickChatMode::Global)
	{
		initial = VxQuickChatTargeting::targetAll();
	}
	else if (*recipientMode == VxQuickChatMode::Team)
	{
		initial = defaultTeamTargeting;
	}
	// Attached before it is set up: its list's handlers hold it through its own shared pointer.
	auto selector = std::make_shared<VxQuickChatSendToSelector>();
	attach(selector);
	selector->initialize(*recipientMode == VxQuickChatMode::Team, initial);
	sendToSelector = selector;
}

// Needs the panel to be attached to a form on a screen, so a panel has to be switched in before it
// takes the focus.
void VxQuickChatPanel::takeFocus()
{
	auto psScreen = screenPointer();
	if (!psScreen)
	{
		return;
	}
	psScreen->setFocus(shared_from_this());
	// Set after the focus has moved, since focusLost clears this flag and may turn the form's look
	// off on the way.
	hasFocus = true;
	if (auto form = std::dynamic_pointer_cast<VxQuickChatForm>(parent()))
	{
		form->setFocusLook(true);
	}
}

void VxQuickChatPanel::clicked(W_CONTEXT *, WIDGET_KEY)
{
	takeFocus();
}

void VxQuickChatPanel::focusLost()
{
	hasFocus = false;
	handleSelfOrChildFocusChange();
}

// Keeps the form's focused look while the focus is somewhere inside this panel. The panel itself
// doesn't count here, which is why takeFocus turns the look on by itself.
void VxQuickChatPanel::handleSelfOrChildFocusChange()
{
	auto form = std::dynamic_pointer_cast<VxQuickChatForm>(parent());
	auto psScreen = screenPointer();
	if (!form || !psScreen)
	{
		return;
	}
	auto focus = psScreen->psFocus.lock();
	form->setFocusLook(focus != nullptr && isAncestorOf(this, focus));
}

// Moves the focus to the next section in order of adding, from the last back to the first. Does
// nothing unless a section has the focus, so Tab has no effect while the panel itself holds it.
void VxQuickChatPanel::handleTabPress()
{
	auto psScreen = screenPointer();
	if (!psScreen)
	{
		return;
	}
	auto focus = psScreen->psFocus.lock();
	const auto it = std::find(sections.begin(), sections.end(), focus);
	if (focus == nullptr || it == sections.end())
	{
		return;
	}
	inputResetState();
	// Weak, as the form may be gone by the time the deferred task runs.
	std::weak_ptr<VxQuickChatSection> next = (it + 1 == sections.end()) ? sections.front() : *(it + 1);
	widgDeferTask(
	    [next]
	    {
		    if (auto section = next.lock())
		    {
			    section->clickPrimary();
		    }
	    });
}

// Esc goes up one level: from a section the focus returns to the panel and the key is used up. If
// the panel itself has the focus, the key is left for others to see. The remaining keys matter
// only while the panel has the focus itself, when digits choose a section.
void VxQuickChatPanel::run(W_CONTEXT *)
{
	auto psScreen = screenPointer();
	if (keyPressed(KEY_ESC))
	{
		auto focus = psScreen ? psScreen->psFocus.lock() : nullptr;
		if (focus && focus.get() != this && isAncestorOf(this, focus))
		{
			takeFocus();
			inputResetState();
		}
		return;
	}
	if (!hasFocus)
	{
		return;
	}
	if (keyPressed(KEY_TAB))
	{
		handleTabPress();
		return;
	}
	const std::optional<size_t> digit = pressedDigit();
	// Like a focused section, a focused panel swallows other keys too.
	inputResetState();
	if (digit && *digit < sections.size())
	{
		sections[*digit]->clickPrimary();
	}
}

void VxQuickChatPanel::displayRecursive(const WidgetGraphicsContext &context)
{
	WIDGET::displayRecursive(context);
	if (!hasFocus)
	{
		return;
	}
	const int side = iV_FontLineHeight(font_small_bold);
	const int px = absolutePosX(), py = absolutePosY();
	for (size_t i = 0; i < sections.size(); ++i)
	{
		const auto &section = sections[i];
		// Shows the digit that leads to the section, at the top centre. The numbers disappear once
		// a section has the focus and shows its own.
		drawBadge(px + section->x() + (section->width() - side) / 2, py + section->y(), i + 1);
	}
}

// The selector's current choice wins; without a selector the panel's mode decides, so a team panel
// sends to its default team targeting.
void VxQuickChatPanel::sendQuickChat(VxQuickChatMessage message)
{
	VxQuickChatTargeting recipients;
	if (sendToSelector)
	{
		recipients = sendToSelector->currentTargeting();
	}
	else if (recipientMode == VxQuickChatMode::Global)
	{
		recipients = VxQuickChatTargeting::targetAll();
	}
	else if (recipientMode == VxQuickChatMode::Team)
	{
		recipients = defaultTeamTargeting;
	}
	::sendQuickChat(message, selectedPlayer, recipients);
	// The form's callback comes last, after the message has been sent, since it may well close the
	// form.
	auto psParent = std::dynamic_pointer_cast<VxQuickChatForm>(parent());
	ASSERT_OR_RETURN(, psParent != nullptr, "No parent?");
	if (psParent->onQuickChatSent)
	{
		psParent->onQuickChatSent();
	}
}

// MARK: - The form

std::shared_ptr<VxQuickChatForm> makeQuickChatForm(VxQuickChatContext context, const std::function<void()> &onSent,
                                                   std::optional<VxQuickChatMode> mode)
{
	auto form = std::make_shared<VxQuickChatForm>();
	form->onQuickChatSent = onSent;
	form->initialize(context, mode);
	return form;
}

// Builds the label, then the panels for the context, then the tabs, which need both. A single
// panel gets no tabs: that's the lobby, while a game has at least the global and end-game panels.
void VxQuickChatForm::initialize(VxQuickChatContext context, std::optional<VxQuickChatMode> mode)
{
	label = std::make_shared<W_LABEL>();
	label->fontID = font_regular;
	label->fontColour = pal_Colours[17];
	label->setString(_("Quick Chat:"));
	attach(label);
	label->setGeometry(10, 10, label->getMaxLineWidth(), label->requiredHeight());
	label->setTransparentToMouse(true);
	if (context == VxQuickChatContext::Lobby)
	{
		initializeLobby();
	}
	else if (context == VxQuickChatContext::InGame)
	{
		initializeInGame(mode);
	}
	if (panels.size() >= 2)
	{
		tabs = std::make_shared<VxQuickChatPanelTabs>(0);
		attach(tabs);
		tabs->setButtonAlignment(MultibuttonWidget::ButtonAlignmentCenter);
		for (size_t i = 0; i < panels.size(); ++i)
		{
			// The button's value is the panel's index, which the choose handler turns back into
			// the panel; the order of panels mustn't change afterwards.
			tabs->addButton(int(i), VxPanelTabButton::make(VxString::fromUtf8(panels[i]->title)));
		}
		const auto it = std::find(panels.begin(), panels.end(), attachedPanel);
		// Chosen before the handler is added, so that merely opening the form doesn't switch
		// panels or take the focus.
		tabs->choose(it == panels.end() ? 0 : int(it - panels.begin()));
		tabs->addOnChooseHandler(
		    [](MultibuttonWidget &widget, int value)
		    {
			    std::weak_ptr<WIDGET> weakTabs = widget.shared_from_this();
			    // Deferred so that no panel is detached while the click is still being handled.
			    // The weak pointer covers a form closed in the meantime.
			    widgDeferTask(
			        [weakTabs, value]
			        {
				        auto tabRow = weakTabs.lock();
				        auto strongParent = tabRow ? std::dynamic_pointer_cast<VxQuickChatForm>(tabRow->parent()) : nullptr;
				        ASSERT_OR_RETURN(, strongParent != nullptr, "Parent doesn't exist?");
				        if (value < 0 || size_t(value) >= strongParent->panels.size())
				        {
					        return;
				        }
				        strongParent->switchAttachedPanel(strongParent->panels[size_t(value)]);
				        // Only after the switch, as the panel needs the screen it gets through its
				        // parent.
				        strongParent->attachedPanel->takeFocus();
			        });
		    });
		tabs->setCalcLayout(
		    [](WIDGET *psWidget)
		    {
			    auto psParent = std::dynamic_pointer_cast<VxQuickChatForm>(psWidget->parent());
			    ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
			    const int labelWidth = psParent->label->width();
			    // The row is centred, so the label's width is kept free on both sides. A form 800
			    // wide with a label of 80 leaves at most 800 - 160 - 20 = 620, which starts at x =
			    // 90, where the label ends.
			    const int w = std::min(psWidget->idealWidth(), psParent->width() - 2 * labelWidth - 20);
			    psWidget->setGeometry((psParent->width() - w) / 2, 10, w, 20);
		    });
	}
	recalcLayout();
}

void VxQuickChatForm::initializeLobby()
{
	auto panel = makePanel(_("Lobby Chat"), VxQuickChatMode::Global);
	panel->addSection(makeSection(_("Requests"), {3, 2, 4, 5, 6, 7}), 0);
	panel->addSection(makeSection(_("Notices"), {8, 9, 10, 11}), 0);
	panel->addSection(makeSection(_("Reactions"), {12, 13, 14, 15, 16, 17, 18, 0, 1, 21}), 0);
	panels.push_back(panel);
	if (!attachedPanel)
	{
		switchAttachedPanel(panel);
	}
}

// The order of adding is the order of the tabs. Team mode without teammates has no panel to match
// and ends up on the global one through the last check.
void VxQuickChatForm::initializeInGame(std::optional<VxQuickChatMode> mode)
{
	const VxQuickChatMode m = mode.value_or(VxQuickChatMode::Global);
	const std::vector<uint32_t> teammates = getTeammates(selectedPlayer);
	auto global = createInGameGlobalPanel();
	panels.push_back(global);
	if (m == VxQuickChatMode::Global)
	{
		switchAttachedPanel(global);
	}
	if (!teammates.empty())
	{
		auto team = createInGameTeamPanel(teammates);
		panels.push_back(team);
		if (m == VxQuickChatMode::Team)
		{
			switchAttachedPanel(team);
		}
	}
	auto endGame = createInGameEndGamePanel();
	panels.push_back(endGame);
	if (m == VxQuickChatMode::EndGame)
	{
		switchAttachedPanel(endGame);
	}
	if (!attachedPanel)
	{
		switchAttachedPanel(global);
	}
}

std::shared_ptr<VxQuickChatPanel> VxQuickChatForm::createInGameGlobalPanel()
{
	auto panel = makePanel(_("Global"), VxQuickChatMode::Global);
	panel->addSection(makeSection(_("Requests"), {6, 7}), 0);
	panel->addSection(makeSection(_("Notices"), {8, 9, 10, 11}), 0);
	panel->addSection(makeSection(_("Taunts"), {22, 23, 24}), 0);
	panel->addSection(makeSection(_("Reactions"), {12, 13, 14, 15, 16, 17, 18, 19, 20, 21}), 0);
	return panel;
}

std::shared_ptr<VxQuickChatPanel> VxQuickChatForm::createInGameTeamPanel(const std::vector<uint32_t> &teammates)
{
	auto panel = makePanel(_("Team"), VxQuickChatMode::Team);
	// More than the ten messages idealHeight makes room for, so this section needs a second page.
	panel->addSection(makeSection(_("Coordination"), {25, 26, 27, 28, 29, 30, 6, 7, 31, 32, 33, 34}), 0);
	panel->addSection(makeSection(_("Notices"), {8, 9, 10, 11, 35, 36, 37, 38, 39, 40, 41}), 0);
	panel->addSection(makeSection(_("Suggestions"), {42, 43, 44, 45, 46, 47, 48, 49, 50, 51}), 0);
	panel->addSection(makeSection(_("Reactions"), {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 52, 53}), 0);
	// A single teammate leaves no choice of recipient, so the selector appears from two on.
	if (teammates.size() >= 2)
	{
		panel->showSendTo();
	}
	return panel;
}

std::shared_ptr<VxQuickChatPanel> VxQuickChatForm::createInGameEndGamePanel()
{
	// The mode here sets the recipients, not the tab, so end-game messages go to the same players
	// as global ones.
	auto panel = makePanel(_("End-Game"), VxQuickChatMode::Global);
	panel->addSection(makeSection(_("Reactions"), {54, 55, 56}), 0);
	// Keeps the lone section a quarter of the width, like those of the four-section panels,
	// instead of stretching it across the form.
	panel->setMinimumColumns(4);
	return panel;
}

// Only one panel is attached at a time; the others are kept alive by the list of panels. No layout
// is needed here, because recalcLayout also sizes the detached ones.
void VxQuickChatForm::switchAttachedPanel(const std::shared_ptr<VxQuickChatPanel> &panel)
{
	if (attachedPanel)
	{
		detach(attachedPanel);
	}
	attachedPanel = panel;
	attach(panel);
}

// The panels start below the label or the tabs, whichever reaches lower. Tabs 20 high at y = 10
// give 40, a label of 16 gives 36, so the top is 40. The height is kept at 1 or more when the form
// is too low.
void VxQuickChatForm::recalcLayout()
{
	if (!label)
	{
		return;
	}
	int top = label->requiredHeight() + 20;
	if (tabs)
	{
		tabs->callCalcLayout();
		top = std::max(top, tabs->y() + tabs->height() + 10);
	}
	for (const auto &panel : panels)
	{
		panel->setGeometry(0, top, width(), std::max(height() - top, 1));
	}
}

// Goes by the tallest of the panels, attached or not, so the form needs no new size when the tab
// changes.
int32_t VxQuickChatForm::idealHeight()
{
	int32_t top = label ? label->requiredHeight() : 0;
	if (tabs)
	{
		top = std::max(top, tabs->idealHeight());
	}
	int32_t tallest = 0;
	for (const auto &panel : panels)
	{
		tallest = std::max(tallest, panel->idealHeight());
	}
	return top + tallest + 20;
}

// Changes only the look, the label's colour and the outline that display draws; the focus itself
// is moved by the panels and sections.
void VxQuickChatForm::setFocusLook(bool focused)
{
	quickChatFocused = focused;
	if (label)
	{
		label->fontID = font_regular;
		label->fontColour = focused ? pal_Colours[16] : pal_Colours[17];
	}
}

void VxQuickChatForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_FillRectDefaultColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()));
	const PIELIGHT outline = quickChatFocused ? pal_RGBA(255, 255, 255, 100) : pal_RGBA(0, 0, 0, 255);
	pie_DrawBoxOutline(x0, y0, x0 + width(), y0 + height(), outline, outline);
}

// A click on a free part of the form passes the focus to the panel on show. The pressed flag is
// read first because the base class may clear it.
void VxQuickChatForm::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	const bool wasPressed = (state & WBUT_PRESSED) != 0;
	W_CLICKFORM::released(psContext, key);
	if (key == WKEY_PRIMARY && wasPressed && attachedPanel)
	{
		attachedPanel->takeFocus();
	}
}
