// The quick chat form: the "Quick Chat:" label, the panels of message sections for the lobby or a running game
// with tabs between them, and the keyboard model of panels and sections (digits, Tab, page keys, Escape).
#pragma once

#include "lib/widget/multibutton.h"
#include "lib/widget/widget.h"
#include "src/multiplay/quickchatmessages.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// These classes form a tree of shared ownership: the form holds its label, tab row and panels, a
// panel holds its sections and recipient selector, and a section holds a tabbed list. The form
// keeps one panel apart as the attached one, and switchAttachedPanel takes the panel to change to.
// Layout runs from the outside in, because a geometry change on the form or a panel goes straight
// to its recalcLayout. The two forward declarations are enough here, since the header only holds
// shared pointers to those types.
class ListTabWidget;
class VxQuickChatSendToSelector;

enum class VxQuickChatContext : int32_t
{
	Lobby = 0,
	InGame = 1,
};

// The value 2 names no mode, so a number between 0 and 3 is not by itself a valid mode.
enum class VxQuickChatMode : int32_t
{
	Global = 0,
	Team = 1,
	EndGame = 3,
};

// One titled, paged list of message buttons.
class VxQuickChatSection : public W_CLICKFORM
{
public:
	~VxQuickChatSection() override;
	void focusLost() override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	void run(W_CONTEXT *psContext) override;
	void display(int, int) override {}
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

	void initialize(const std::string &title);
	void addChatOption(VxQuickChatMessage message);
	void clickPrimary();

	std::shared_ptr<ListTabWidget> tabs;
	bool keyboardFocused = false;
	bool isHighlighted = false;
};

class VxQuickChatPanel : public WIDGET
{
public:
	~VxQuickChatPanel() override;
	void focusLost() override;
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void run(W_CONTEXT *psContext) override;
	void geometryChanged() override { recalcLayout(); }
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

	void addSection(const std::shared_ptr<VxQuickChatSection> &section, size_t row);
	void recalcLayout();
	void showSendTo();
	void takeFocus();
	void handleTabPress();
	void handleSelfOrChildFocusChange();
	void sendQuickChat(VxQuickChatMessage message);
	void setMinimumColumns(size_t columns);

	std::string title;
	// A section can be held both here, by row, and in the flat list below. Taking it out of one
	// list does not release it while the other still holds it.
	std::vector<std::vector<std::shared_ptr<VxQuickChatSection>>> rows;
	std::vector<std::shared_ptr<VxQuickChatSection>> sections;
	std::shared_ptr<VxQuickChatSendToSelector> sendToSelector;
	// Test this for presence, not for a non-zero value: Global is 0 and is still a mode that has
	// been set.
	std::optional<VxQuickChatMode> recipientMode;
	size_t minimumColumns = 1;
	bool hasFocus = false;
};

// The tab row draws no background; its buttons draw themselves.
class VxQuickChatPanelTabs : public MultichoiceWidget
{
public:
	using MultichoiceWidget::MultichoiceWidget;
	void display(int, int) override {}
};

class VxQuickChatForm : public W_CLICKFORM
{
public:
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override { recalcLayout(); }
	int32_t idealHeight() override;

	void initialize(VxQuickChatContext context, std::optional<VxQuickChatMode> mode);
	void initializeLobby();
	void initializeInGame(std::optional<VxQuickChatMode> mode);
	std::shared_ptr<VxQuickChatPanel> createInGameGlobalPanel();
	std::shared_ptr<VxQuickChatPanel> createInGameTeamPanel(const std::vector<uint32_t> &teammates);
	std::shared_ptr<VxQuickChatPanel> createInGameEndGamePanel();
	void switchAttachedPanel(const std::shared_ptr<VxQuickChatPanel> &panel);
	void recalcLayout();
	void setFocusLook(bool focused);

	// Calling an empty std::function throws, so a form that was given no callback needs a test
	// before the call.
	std::function<void()> onQuickChatSent;
	std::shared_ptr<W_LABEL> label;
	std::shared_ptr<VxQuickChatPanelTabs> tabs;
	std::vector<std::shared_ptr<VxQuickChatPanel>> panels;
	std::shared_ptr<VxQuickChatPanel> attachedPanel;
	bool quickChatFocused = false;
};

// Leaving mode out passes no value, which stays distinct from passing Global.
std::shared_ptr<VxQuickChatForm> makeQuickChatForm(VxQuickChatContext context, const std::function<void()> &onSent,
                                                   std::optional<VxQuickChatMode> mode = std::nullopt);
