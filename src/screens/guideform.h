// The game guide's window: a navigation bar with history, a sidebar of every loaded topic and the display of one
// topic, on a full-screen click form that dims the game and reports outside clicks and Escape.
#pragma once

#include "lib/ivis_opengl/cachedtext.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/online/activitydb.h"
#include "lib/widget/widget.h"
#include "src/screens/overlayclickform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ScrollableListWidget;
class VxGuideTopicsRegistry;
class VxGuideTopicDisplayWidget;
struct VxWrappedGuideTopic;
struct VxGuideTopic;
// Declared ahead because the sidebar, defined before the form, keeps a weak pointer to it. The
// other names declared here need no definition either, as this header uses them only behind smart
// pointers and references.
class VxGuideForm;

using VxGuideTopicClosed = std::function<void(const std::string &)>;

class VxGuideTopicsNavButton : public W_BUTTON
{
public:
	std::string getTip() override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override;

	uint16_t m_imageId = 0;
	// Tells whether m_imageId counts. The id alone cannot say so, since image ids index the sprite
	// sheet from 0 and 0 is also its default.
	bool m_hasImage = false;
	int32_t m_imageSize = 16;

private:
	VxText m_layoutText;
	iV_fonts m_layoutFont = iV_fonts(8);
	std::string m_layoutString;
	int32_t m_lastLayoutWidth = 0;
	bool m_isTruncated = false;
};

class VxGuideTopicsNavBar : public WIDGET
{
public:
	~VxGuideTopicsNavBar() override;
	static std::shared_ptr<VxGuideTopicsNavBar> make(int32_t contentWidth,
	                                                 const std::function<void(const std::string &)> &onNavigate,
	                                                 const std::function<void()> &onSidebarToggle,
	                                                 const std::function<void()> &onClose);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override { updateLayout(); }
	int32_t idealHeight() override { return 30; }

	void triggerCloseHandler();
	void triggerSidebarToggleHandler();
	void pushState(const std::string &topicId);
	void goBack();
	void goForward();
	void updateLayout();
	void displayOptionsOverlay(const std::shared_ptr<WIDGET> &anchor);
	// The overlay pointer doubles as the open flag, so whatever closes the options must also reset
	// it, or this keeps answering true.
	bool optionsOpen() const { return m_optionsOverlayScreen != nullptr; }

	std::shared_ptr<W_LABEL> m_titleLabel;
	std::shared_ptr<VxGuideTopicsNavButton> m_backButton, m_forwardButton, m_sidebarToggleButton, m_closeButton,
	    m_optionsButton;
	std::shared_ptr<W_SCREEN> m_optionsOverlayScreen;
	std::vector<std::string> m_history;
	// Position in m_history. It is 0 for an empty history as well, so check that there are entries
	// before using it as an index.
	size_t m_historyIndex = 0;

private:
	void updateButtonStates();
	std::shared_ptr<WIDGET> createOptionsPopoverForm();

	std::function<void(const std::string &)> m_onNavigateHandler;
	std::function<void()> m_onSidebarToggleHandler;
	std::function<void()> m_onCloseHandler;
	int32_t m_contentWidth = 400;
};

class VxGuideSidebarTopicButton : public W_BUTTON
{
public:
	// Without prefs the topic counts as unread.
	static std::shared_ptr<VxGuideSidebarTopicButton>
	make(const std::shared_ptr<const VxGuideTopic> &topic, size_t depth,
	     const std::optional<ActivityDBProtocol::GuideTopicPrefs> &prefs);
	// Offers the full title only when the row had to cut it. m_isTruncated starts false, so a
	// button whose text has not been measured yet has no tip.
	std::string getTip() override { return m_isTruncated ? text.toStdString() : std::string(); }
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;

	// The button keeps the id, not the topic, so the topic has to be looked up in the registry
	// when it is needed.
	std::string m_topicId;
	size_t m_depth = 0;
	bool m_isSelected = false;
	// Starts true to agree with the rule that a topic without prefs is unread.
	bool m_isNew = true;
	bool m_isTruncated = false;

private:
	void initialize(const VxGuideTopic &topic, const std::string &title, size_t depth);

	// Rendered only while drawn: rows scrolled out of view hold no text after the cache time.
	std::optional<VxCachedText> m_cachedTitle;
	iV_fonts m_cachedTitleFont = iV_fonts(8);
};

class VxGuideSidebar : public WIDGET
{
public:
	static std::shared_ptr<VxGuideSidebar> make(const std::shared_ptr<VxGuideForm> &guideForm,
	                                            const std::shared_ptr<VxGuideTopicsRegistry> &registry);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	void updateList(VxGuideTopicsRegistry &registry);
	void changeSelectedItem(const std::string &topicId);

	std::vector<std::shared_ptr<VxGuideSidebarTopicButton>> m_topicButtons;
	std::string m_selectedTopicId;

private:
	void makeTopicWidgets(const std::vector<std::shared_ptr<VxWrappedGuideTopic>> &topics,
	                      VxGuideTopicsRegistry &registry, size_t depth);

	// Weak because the form owns the sidebar through m_sidebar. A shared pointer back would close
	// a cycle, and neither widget would ever be freed.
	std::weak_ptr<VxGuideForm> m_guideForm;
	std::shared_ptr<ScrollableListWidget> m_listView;
	// Maps a topic id to its position in m_topicButtons. The positions hold only for the list they
	// were made from, so the two must be rebuilt together.
	std::unordered_map<std::string, size_t> m_topicIdToButtonIndex;
	int32_t m_listTopPadding = 10;
};

class VxGuideForm : public W_FORM
{
public:
	static std::shared_ptr<VxGuideForm> make(const std::shared_ptr<VxGuideTopicsRegistry> &registry,
	                                         const std::function<void()> &onClose);
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	// Depends on the sidebar: 400 + 220 = 620 while it is visible, 400 while it is not. Changing
	// m_sidebarVisible changes this answer but not the form's present geometry.
	int32_t idealWidth() override { return m_contentWidth + (m_sidebarVisible ? m_sidebarWidth : 0); }
	int32_t idealHeight() override { return 480; }

	void resizeToIdeal();
	bool displayGuideTopic(const std::string &topicId, const VxGuideTopicClosed &onTopicClosed);
	// The link handler of the topic display passes a null onTopicClosed, so an empty callback is a
	// normal argument here and must not be called unchecked.
	void showGuideTopic(const std::string &topicId, const VxGuideTopicClosed &onTopicClosed);
	void showFirstGuideTopicIfNeeded();
	// Returns a reference, not a copy. Copy the id first if it has to outlive a switch to another
	// topic.
	const std::string &shownTopicId() const;

	std::shared_ptr<VxGuideTopicsNavBar> m_navBar;
	std::shared_ptr<VxGuideSidebar> m_sidebar;
	// Must stay a direct child of the form: its links reach showGuideTopic by casting the
	// display's parent() to VxGuideForm.
	std::shared_ptr<VxGuideTopicDisplayWidget> m_guideTopic;
	bool m_sidebarVisible = false;
	bool m_sidebarNeedsRefresh = false;
	std::shared_ptr<VxGuideTopicsRegistry> m_registry;
	std::function<void()> m_onClose;
	int32_t m_contentWidth = 400;
	int32_t m_sidebarWidth = 220;

private:
	void refreshSidebarIfNeeded();
};

class VxGameGuideScreen_CLICKFORM : public VxOverlayClickForm
{
public:
	explicit VxGameGuideScreen_CLICKFORM(const W_FORMINIT *init) : VxOverlayClickForm(init) {}
	static std::shared_ptr<VxGameGuideScreen_CLICKFORM> make(uint32_t formId = 0);
	void run(W_CONTEXT *psContext) override;
	void geometryChanged() override;

	std::shared_ptr<VxGuideForm> m_guideForm;
	int32_t m_edgeMargin = 10;

private:
	void initialize();
};

// The guide's overlay screen; kept after closing so the next opening finds its topic and history again.
class VxGameGuideScreen : public VxPausingOverlayScreen
{
public:
	~VxGameGuideScreen() override;
	static std::shared_ptr<VxGameGuideScreen> make(const std::function<void()> &onClose, bool expandSidebar);
	std::shared_ptr<VxGuideForm> getGuideForm() const;
	// Takes the same arguments as make, because a kept screen still needs the close handler and
	// the sidebar choice of the new opening.
	void reopeningScreen(const std::function<void()> &onClose, bool expandSidebar);
};
