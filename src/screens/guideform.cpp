// The guide's window and its parts: the navigation bar with its history and options popover, the topic sidebar,
// the form that shows one topic at a time, the dimming root click form and the guide's overlay screen.
#include "src/screens/guideform.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/textfit.h"
#include "src/hci/interfacescreen.h"
#include "src/screens/guideregistry.h"
#include "src/screens/guidetopicdisplay.h"
#include "src/screens/guidetopics.h"

#include <algorithm>

namespace
{
// Builds the guide window from nested widgets and routes navigation between them. A topic picked
// in the sidebar goes through showGuideTopic, which displays it and then pushes it on the bar's
// history; back and forward go straight to displayGuideTopic, so they walk the history without
// adding to it. Topic changes from clicks, sidebar toggling and closing are queued with
// widgDeferTask and find their targets through weak pointers. The sidebar's buttons and its map
// from topic id to index are rebuilt together, and selection relies on both.
constexpr uint16_t IMAGE_SIDEBAR_TOGGLE = 451;
constexpr uint16_t IMAGE_NEW_TOPIC = 449;

// A null tip is stored as an empty one; the back and forward buttons rely on this.
std::shared_ptr<VxGuideTopicsNavButton> makeNavButton(const char *text, iV_fonts font, const char *tip)
{
	auto button = std::make_shared<VxGuideTopicsNavButton>();
	button->text = text;
	button->fontId = font;
	button->tip = tip ? tip : "";
	return button;
}

// The topic tree sorted for the sidebar: topics with a sort key first by key, the rest by title.
std::vector<std::shared_ptr<VxWrappedGuideTopic>> sortedGuideTopics(const std::vector<std::shared_ptr<VxWrappedGuideTopic>> &topics)
{
	std::vector<std::shared_ptr<VxWrappedGuideTopic>> sorted;
	for (const auto &node : topics)
	{
		if (node->children.empty())
		{
			sorted.push_back(node);
			continue;
		}
		// Only nodes with children are copied, so that reordering the children leaves the
		// registry's own tree untouched. Leaves are shared as they are.
		auto copy = std::make_shared<VxWrappedGuideTopic>(*node);
		copy->children = sortedGuideTopics(node->children);
		sorted.push_back(copy);
	}
	// The stable sort keeps topics with equal keys or equal titles in registry order. Sort keys 2,
	// none, 1 come out as 1, 2, none.
	std::stable_sort(sorted.begin(), sorted.end(),
	                 [](const auto &a, const auto &b)
	                 {
		                 const auto &sa = a->topic->sort, &sb = b->topic->sort;
		                 if (sa.has_value() != sb.has_value())
		                 {
			                 return sa.has_value();
		                 }
		                 if (sa)
		                 {
			                 return *sa < *sb;
		                 }
		                 return guideText(a->topic->title) < guideText(b->topic->title);
	                 });
	return sorted;
}
} // namespace

// MARK: - Navigation buttons and bar

std::string VxGuideTopicsNavButton::getTip()
{
	// The truncation flag comes from the last display() call, so a label that was cut short shows
	// its full text as the tip.
	return m_isTruncated ? text.toStdString() : tip;
}

int32_t VxGuideTopicsNavButton::idealWidth()
{
	// The extra 10 pixels are the 5-pixel margins that display() takes off again when it fits the
	// text.
	return m_hasImage ? m_imageSize + 10 : widgTextWidth(text.toStdString(), fontId) + 10;
}

void VxGuideTopicsNavButton::display(int xOffset, int yOffset)
{
	ASSERT_OR_RETURN(, parent() != nullptr, "Nav button without a parent");
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	PIELIGHT colour = pal_Colours[16];
	// Disabled is tested first, so a disabled button gets no pressed or hover background, just
	// half the opacity (255 becomes 127).
	if ((state & WBUT_DISABLED) != 0)
	{
		colour.a = uint8_t(colour.a >> 1);
	}
	else if ((state & WBUT_DOWN_MASK) != 0)
	{
		pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), pal_Colours[31]);
		colour = pal_Colours[60];
	}
	else if ((state & WBUT_HOVER) != 0)
	{
		pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), pal_RGBA(255, 255, 255, 50));
	}
	if (m_hasImage)
	{
		iV_DrawAtlasImageScaled(IntImages, m_imageId, float(x0 + (w - m_imageSize) / 2),
		                        float(y0 + (h - m_imageSize) / 2), colour, glm::vec2(float(m_imageSize)), pie_ScreenOrthoMatrix());
		return;
	}
	// A changed width or text restarts the fitting from fontId, so that a font chosen for an
	// earlier width or label does not stick. Otherwise the font settled on last time is used
	// again.
	const bool refit = m_layoutFont == iV_fonts(8) || m_lastLayoutWidth != w || m_layoutString != text.toStdString();
	m_layoutFont = fitTextFont(m_layoutText, text.toStdString(), refit ? fontId : m_layoutFont, w - 10, true);
	m_layoutString = text.toStdString();
	m_lastLayoutWidth = w;
	// Centres the text but never starts left of the margin: a 60-pixel text in a 40-pixel button
	// would begin at -10 and is held at +5.
	const int tx = std::max(x0 + 5, x0 + (w - m_layoutText.width()) / 2);
	const int ty = y0 + (h - m_layoutText.lineSize()) / 2 - m_layoutText.aboveBase();
	m_isTruncated = drawTextWithEllipsis(m_layoutText, m_layoutFont, tx, ty, w, colour);
}

VxGuideTopicsNavBar::~VxGuideTopicsNavBar()
{
	// The options popover lives in a separately registered screen, not among the bar's children,
	// so it would stay registered after the bar is gone.
	if (m_optionsOverlayScreen)
	{
		widgUnregisterOverlayScreen(m_optionsOverlayScreen);
	}
}

std::shared_ptr<VxGuideTopicsNavBar> VxGuideTopicsNavBar::make(int32_t contentWidth,
                                                               const std::function<void(const std::string &)> &onNavigate,
                                                               const std::function<void()> &onSidebarToggle,
                                                               const std::function<void()> &onClose)
{
	auto bar = std::make_shared<VxGuideTopicsNavBar>();
	bar->m_contentWidth = contentWidth;
	bar->m_onNavigateHandler = onNavigate;
	bar->m_onSidebarToggleHandler = onSidebarToggle;
	bar->m_onCloseHandler = onClose;
	// The bar owns its buttons and they own their handlers, so a strong pointer in a handler would
	// form a cycle and keep the bar alive for good. The action is a plain function pointer, which
	// is why the lambdas passed in capture nothing and receive the bar as an argument.
	std::weak_ptr<VxGuideTopicsNavBar> weakBar = bar;
	const auto onClick = [weakBar](void (*action)(VxGuideTopicsNavBar &))
	{
		return [weakBar, action](W_BUTTON &)
		{
			auto strong = weakBar.lock();
			ASSERT_OR_RETURN(, strong != nullptr, "No parent?");
			action(*strong);
		};
	};
	bar->m_titleLabel = std::make_shared<W_LABEL>();
	bar->m_titleLabel->fontID = font_regular;
	bar->m_titleLabel->setString(_("Game Guide"));
	bar->m_titleLabel->setTransparentToMouse(true);
	bar->attach(bar->m_titleLabel);
	bar->m_closeButton = makeNavButton("\u2715", font_regular, _("Close"));
	bar->m_closeButton->addOnClickHandler(onClick([](VxGuideTopicsNavBar &b) { b.triggerCloseHandler(); }));
	bar->attach(bar->m_closeButton);
	bar->m_optionsButton = makeNavButton("\u2699", font_regular, _("Options"));
	bar->m_optionsButton->addOnClickHandler(onClick(
	    [](VxGuideTopicsNavBar &b)
	    {
		    b.displayOptionsOverlay(b.shared_from_this());
		    // Keeps the button looking pressed while the popover is open; the popover's close
		    // handler sets the state back to 0.
		    b.m_optionsButton->setState(WBUT_CLICKLOCK);
	    }));
	bar->attach(bar->m_optionsButton);
	if (onSidebarToggle)
	{
		// Without the atlas or a valid image the button falls back to a letter, so the sidebar can
		// still be toggled.
		if (IntImages != nullptr && assertValidImage(IntImages, IMAGE_SIDEBAR_TOGGLE))
		{
			bar->m_sidebarToggleButton = makeNavButton("", font_regular, _("Toggle Sidebar"));
			bar->m_sidebarToggleButton->m_imageId = IMAGE_SIDEBAR_TOGGLE;
			bar->m_sidebarToggleButton->m_hasImage = true;
			bar->m_sidebarToggleButton->m_imageSize = 12;
		}
		else
		{
			bar->m_sidebarToggleButton = makeNavButton("s", font_regular, _("Toggle Sidebar"));
		}
		bar->m_sidebarToggleButton->addOnClickHandler(
		    onClick([](VxGuideTopicsNavBar &b) { b.triggerSidebarToggleHandler(); }));
		bar->attach(bar->m_sidebarToggleButton);
	}
	bar->m_backButton = makeNavButton("\u2039", font_medium, nullptr);
	// Back and forward start disabled because the history is empty; updateButtonStates() takes
	// over from the first push.
	bar->m_backButton->setState(WBUT_DISABLED);
	bar->m_backButton->addOnClickHandler(onClick([](VxGuideTopicsNavBar &b) { b.goBack(); }));
	bar->attach(bar->m_backButton);
	bar->m_forwardButton = makeNavButton("\u203a", font_medium, nullptr);
	bar->m_forwardButton->setState(WBUT_DISABLED);
	bar->m_forwardButton->addOnClickHandler(onClick([](VxGuideTopicsNavBar &b) { b.goForward(); }));
	bar->attach(bar->m_forwardButton);
	// Has to come after the buttons are created: updateLayout() allows only the sidebar toggle to
	// be missing and uses the others unchecked.
	bar->updateLayout();
	return bar;
}

void VxGuideTopicsNavBar::triggerCloseHandler()
{
	ASSERT_OR_RETURN(, m_onCloseHandler != nullptr, "Missing onCloseHandler");
	m_onCloseHandler();
}

void VxGuideTopicsNavBar::triggerSidebarToggleHandler()
{
	ASSERT_OR_RETURN(, m_onSidebarToggleHandler != nullptr, "Missing onSidebarToggleHandler");
	m_onSidebarToggleHandler();
}

void VxGuideTopicsNavBar::updateButtonStates()
{
	// Index 0 covers both an empty history and its first entry. With three entries, index 1
	// enables both buttons and index 2 disables forward.
	m_backButton->setState(m_historyIndex == 0 ? unsigned(WBUT_DISABLED) : 0u);
	m_forwardButton->setState(m_history.empty() || m_historyIndex + 1 >= m_history.size() ? unsigned(WBUT_DISABLED) : 0u);
}

// Records a topic the caller has already displayed, so the navigate handler is not called. With
// history a, b, c at index 0, pushing d leaves a, d at index 1.
void VxGuideTopicsNavBar::pushState(const std::string &topicId)
{
	if (!m_history.empty() && m_historyIndex + 1 < m_history.size())
	{
		m_history.resize(m_historyIndex + 1); // forward history is discarded
	}
	m_history.push_back(topicId);
	m_historyIndex = m_history.size() - 1;
	updateButtonStates();
}

void VxGuideTopicsNavBar::goBack()
{
	if (m_historyIndex == 0)
	{
		return;
	}
	// The index moves at once, while the form's handler only queues the topic change. Buttons and
	// history are therefore briefly ahead of the topic on show, and a second quick click steps on
	// from the new index.
	--m_historyIndex;
	if (m_onNavigateHandler)
	{
		m_onNavigateHandler(m_history[m_historyIndex]);
	}
	updateButtonStates();
}

void VxGuideTopicsNavBar::goForward()
{
	// Also covers an empty history, where index 0 plus 1 is already past the size of 0.
	if (m_historyIndex + 1 >= m_history.size())
	{
		return;
	}
	++m_historyIndex;
	if (m_onNavigateHandler)
	{
		m_onNavigateHandler(m_history[m_historyIndex]);
	}
	updateButtonStates();
}

void VxGuideTopicsNavBar::updateLayout()
{
	const int w = width(), h = height();
	// All the buttons share the width of the widest one, so they line up and the sums below need a
	// single value.
	int W = 0;
	for (const auto &button : {m_backButton, m_forwardButton, m_closeButton, m_optionsButton, m_sidebarToggleButton})
	{
		if (button)
		{
			W = std::max(W, button->idealWidth());
		}
	}
	// make() runs the layout before the bar has been given a size, so the height is held at 1 or
	// more.
	const int bh = std::max(h - 10, 1);
	int backLeft = 5;
	if (m_sidebarToggleButton)
	{
		m_sidebarToggleButton->setGeometry(5, 5, W, bh);
		backLeft = 5 + W + 5;
	}
	// The topic column sits at the right end of the bar, and the back button starts at that column
	// when there is room to its left. With a 900 bar, 600 content and W 24 this is max(34, 305) =
	// 305; with a 600 bar it is 34, just after the toggle.
	backLeft = std::max(backLeft, w > m_contentWidth ? w - m_contentWidth + 5 : 5);
	m_backButton->setGeometry(backLeft, 5, W, bh);
	m_forwardButton->setGeometry(backLeft + W + 5, 5, W, bh);
	const int Lw = m_titleLabel->getMaxLineWidth();
	// Centres the title over the topic column, not the whole bar: for a 900 bar, 600 content and a
	// 100-pixel title, 300 + 250 = 550. The maximum in the next line keeps it clear of the forward
	// button when space is short.
	const int centred = std::max(0, w - m_contentWidth) + (std::min(w, m_contentWidth) - Lw) / 2;
	m_titleLabel->setGeometry(std::max(backLeft + 2 * W + 10, centred), 5, Lw, bh);
	m_closeButton->setGeometry(w - W - 5, 5, W, bh);
	m_optionsButton->setGeometry(w - 2 * W - 10, 5, W, bh);
}

void VxGuideTopicsNavBar::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y1 = yOffset + y() + height();
	const PIELIGHT white = pal_RGBA(255, 255, 255, 255);
	// Top and bottom are the same y, so the box collapses to a single line along the bar's lower
	// edge.
	pie_DrawBoxOutline(x0, y1, x0 + width(), y1, white, white);
}

std::shared_ptr<WIDGET> VxGuideTopicsNavBar::createOptionsPopoverForm()
{
	auto checkbox = std::make_shared<VxCheckboxButton>();
	checkbox->text = _("Disable Topic Pop-ups");
	checkbox->fontId = font_regular;
	checkbox->textColour = pal_Colours[16];
	checkbox->setIsChecked(getDisableGuideTopicPopups());
	const auto [cw, ch] = checkbox->calculateDesiredDimensions();
	checkbox->setGeometry(0, 0, cw, ch);
	checkbox->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    // The handler works on the button it is passed; capturing the checkbox's own shared
		    // pointer would make it keep itself alive.
		    auto *checkBoxButton = dynamic_cast<VxCheckboxButton *>(&button);
		    ASSERT_OR_RETURN(, checkBoxButton != nullptr, "checkBoxButton is null");
		    setDisableGuideTopicPopups(checkBoxButton->getIsChecked());
	    });
	auto list = ScrollableListWidget::make();
	list->setBackgroundColor(pal_Colours[10]);
	list->setBorderColor(pal_RGBA(152, 151, 154, 255));
	list->setPadding(Padding{8, 8, 8, 8});
	list->setItemSpacing(4);
	// The 16 pixels are the padding of 8 on both sides, leaving exactly the checkbox's size
	// inside.
	list->setGeometry(0, 0, cw + 16, ch + 16);
	list->addItem(checkbox);
	return list;
}

void VxGuideTopicsNavBar::displayOptionsOverlay(const std::shared_ptr<WIDGET> &anchor)
{
	auto ownScreen = screenPointer();
	ASSERT(ownScreen != nullptr, "Navigation bar without a screen");
	m_optionsOverlayScreen = W_SCREEN::make();
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
	clickForm->displayFunction = displayChildDropShadows;
	m_optionsOverlayScreen->psForm->attach(clickForm);
	// The overlay owns the click form, which owns the close callbacks, so these hold the overlay
	// and the bar weakly. Each is locked separately, and closing still does its part when the
	// other has already gone.
	std::weak_ptr<W_SCREEN> weakOverlay = m_optionsOverlayScreen;
	std::weak_ptr<VxGuideTopicsNavBar> weakBar = std::static_pointer_cast<VxGuideTopicsNavBar>(shared_from_this());
	const auto close = [weakOverlay, weakBar]
	{
		if (auto overlay = weakOverlay.lock())
		{
			widgUnregisterOverlayScreen(overlay);
		}
		if (auto bar = weakBar.lock())
		{
			bar->m_optionsOverlayScreen.reset();
			bar->m_optionsButton->setState(0);
		}
	};
	// A click outside the popover and a cancel end the same way, so the overlay is unregistered
	// and the options button released in both cases.
	clickForm->onClick = close;
	clickForm->onCancel = close;
	auto popover = createOptionsPopoverForm();
	clickForm->attach(popover);
	std::weak_ptr<WIDGET> weakAnchor = anchor;
	popover->setCalcLayout(
	    [weakAnchor](WIDGET *psWidget)
	    {
		    auto a = weakAnchor.lock();
		    ASSERT_OR_RETURN(, a != nullptr, "parent is null");
		    const int pw = psWidget->width(), ph = psWidget->height();
		    // Aligns the popover with the anchor's lower right corner, 4 pixels in: an anchor
		    // ending at x 1000 puts a 200-wide popover at 796. The checks below pull it back if it
		    // would run off the right or bottom of the screen.
		    int px = a->absolutePosX() + a->width() - pw - 4;
		    int py = a->absolutePosY() + a->height() - 4;
		    if (px + pw > widgScreenWidth())
		    {
			    px = widgScreenWidth() - pw;
		    }
		    if (py + ph > widgScreenHeight())
		    {
			    py = widgScreenHeight() - ph;
		    }
		    psWidget->setGeometry(px, py, pw, ph);
	    });
	if (ownScreen)
	{
		// Placed relative to the bar's own screen, because the guide is itself an overlay and
		// could otherwise cover the popover.
		widgRegisterOverlayScreenAbove(m_optionsOverlayScreen, ownScreen);
	}
	else
	{
		widgRegisterOverlayScreen(m_optionsOverlayScreen, 0);
	}
}

// MARK: - Sidebar

std::shared_ptr<VxGuideSidebarTopicButton>
VxGuideSidebarTopicButton::make(const std::shared_ptr<const VxGuideTopic> &topic, size_t depth,
                                const std::optional<ActivityDBProtocol::GuideTopicPrefs> &prefs)
{
	ASSERT_OR_RETURN(nullptr, topic != nullptr, "Null topic?");
	auto button = std::make_shared<VxGuideSidebarTopicButton>();
	button->initialize(*topic, guideText(topic->title), depth);
	if (prefs)
	{
		// Once preferences exist, a topic is new if it was never read or was read in another
		// version: last read 1 against version 2 marks it. Without preferences the flag keeps its
		// default.
		button->m_isNew = !(prefs->lastReadVersion && *prefs->lastReadVersion == topic->version);
	}
	return button;
}

void VxGuideSidebarTopicButton::initialize(const VxGuideTopic &topic, const std::string &title, size_t depth)
{
	m_topicId = topic.id;
	m_depth = depth;
	fontId = depth == 0 ? font_regular_bold : font_regular;
	text = VxString::fromUtf8(title);
	setGeometry(0, 0, widgTextWidth(text.toStdString(), fontId) + 22, widgFontLineHeight(fontId) + 12);
}

void VxGuideSidebarTopicButton::run(W_CONTEXT *psContext)
{
	W_BUTTON::run(psContext);
	// Lets a row that has not been drawn lately give up its rendered title; display() calls use()
	// for each draw to keep it.
	if (m_cachedTitle)
	{
		m_cachedTitle->releaseIfExpired(realTime);
	}
}

void VxGuideSidebarTopicButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	const bool highlighted = (state & WBUT_HOVER) != 0 && (state & WBUT_DISABLED) == 0;
	if (m_isSelected)
	{
		pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), pal_Colours[31]);
	}
	else if (highlighted)
	{
		pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), pal_RGBA(255, 255, 255, 50));
	}
	// The 22 pixels are 12 before the text and 10 after it. The marker takes 20 more: in a
	// 200-wide row the text area ends at 12 + 158 = 170 and the marker starts at 180.
	int room = w - 22;
	if (m_isNew)
	{
		const PIELIGHT blue = pal_RGBA(35, 82, 252, 255);
		const int mx = x0 + w - 20, my = y0 + (h - 10) / 2;
		if (IntImages != nullptr)
		{
			iV_DrawAtlasImageScaled(IntImages, IMAGE_NEW_TOPIC, float(mx), float(my), blue, glm::vec2(10.f, 10.f),
		                        pie_ScreenOrthoMatrix());
		}
		else
		{
			pie_FillRectColour(float(mx), float(my), float(mx + 10), float(my + 10), blue);
		}
		room = w - 42;
	}
	if (text.isEmpty())
	{
		return;
	}
	// The rendered title is rebuilt only when the text or font differs from the cached one, not on
	// each draw.
	if (!m_cachedTitle || m_cachedTitleFont != fontId || m_cachedTitle->text().toUtf8() != text.toStdString())
	{
		m_cachedTitle.emplace(text, fontId, 100);
		m_cachedTitleFont = fontId;
	}
	VxText &title = m_cachedTitle->use(realTime);
	PIELIGHT colour = (state & (WBUT_DOWN_MASK | WBUT_HOVER)) != 0 || m_isSelected ? pal_Colours[16] : pal_Colours[60];
	if ((state & WBUT_DISABLED) != 0)
	{
		colour.a = uint8_t(colour.a >> 1);
	}
	const int indent = 12 * int(m_depth);
	// The indent comes off the available width as well as shifting the start, so all depths end at
	// the same right limit. In a 200-wide row without marker, depth 2 starts at 36 with 154 left
	// and ends at 190, as depth 0 does.
	int available = room - indent;
	m_isTruncated = title.width() > available;
	if (m_isTruncated)
	{
		// Reserves room for the ellipsis and its 2-pixel gap, so that the cut text and the dots
		// together stay within the limit.
		available -= iV_EllipsisPixelWidth(fontId) + 2;
	}
	const int tx = x0 + 12 + indent;
	const int ty = y0 + (h - title.lineSize()) / 2 - title.aboveBase();
	title.render(float(tx), float(ty), colour, 0.f, std::max(available, 1));
	if (m_isTruncated)
	{
		iV_PaintEllipsis(fontId, colour, float(tx + available + 2), float(ty), 0.f);
	}
}

std::shared_ptr<VxGuideSidebar> VxGuideSidebar::make(const std::shared_ptr<VxGuideForm> &guideForm,
                                                     const std::shared_ptr<VxGuideTopicsRegistry> &registry)
{
	auto sidebar = std::make_shared<VxGuideSidebar>();
	sidebar->m_listView = ScrollableListWidget::make();
	sidebar->m_listView->setPadding(Padding{uint32_t(sidebar->m_listTopPadding), 0, 0, 1});
	sidebar->attach(sidebar->m_listView);
	sidebar->m_listView->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto psParent = std::dynamic_pointer_cast<VxGuideSidebar>(psWidget->parent());
		    ASSERT_OR_RETURN(, psParent != nullptr, "No parent?");
		    psWidget->setGeometry(0, 0, std::max(0, psParent->width() - 1), std::max(0, psParent->height() - 1));
	    });
	// The form owns the sidebar, so the sidebar refers back to it weakly and locks the pointer
	// when a click needs it.
	sidebar->m_guideForm = guideForm;
	sidebar->updateList(*registry);
	return sidebar;
}

void VxGuideSidebar::makeTopicWidgets(const std::vector<std::shared_ptr<VxWrappedGuideTopic>> &topics,
                                      VxGuideTopicsRegistry &registry, size_t depth)
{
	// Walks the tree depth first: each topic's button is followed directly by those of its
	// children, which gives the flat list its tree order. A null node is skipped together with its
	// children.
	std::weak_ptr<VxGuideSidebar> weakSelf = std::static_pointer_cast<VxGuideSidebar>(shared_from_this());
	for (const auto &node : topics)
	{
		if (!node || !node->topic)
		{
			continue;
		}
		auto button = VxGuideSidebarTopicButton::make(node->topic, depth, registry.getTopicPrefs(node));
		if (!button)
		{
			ASSERT(false, "Failed to create sidebar topic button?");
			continue;
		}
		button->addOnClickHandler(
		    [weakSelf](W_BUTTON &clicked)
		    {
			    auto *topicButton = dynamic_cast<VxGuideSidebarTopicButton *>(&clicked);
			    ASSERT_OR_RETURN(, topicButton != nullptr, "Unexpected type?");
			    if (topicButton->m_isSelected)
			    {
				    return;
			    }
			    // The id is copied and the work deferred because showing a topic can rebuild the
			    // list, which drops the very button that is still handling this click.
			    const std::string topicId = topicButton->m_topicId;
			    widgDeferTask(
			        [weakSelf, topicId]
			        {
				        auto sidebar = weakSelf.lock();
				        auto form = sidebar ? sidebar->m_guideForm.lock() : nullptr;
				        if (form)
				        {
					        form->showGuideTopic(topicId, nullptr);
				        }
			        });
		    });
		m_topicButtons.push_back(button);
		makeTopicWidgets(node->children, registry, depth + 1);
	}
}

void VxGuideSidebar::updateList(VxGuideTopicsRegistry &registry)
{
	m_listView->clear();
	m_topicIdToButtonIndex.clear();
	m_topicButtons.clear();
	makeTopicWidgets(sortedGuideTopics(registry.topLevelTopics), registry, 0);
	for (size_t i = 0; i < m_topicButtons.size(); ++i)
	{
		// The position in m_topicButtons is also the item's position in the list view, which
		// scrolling relies on, so both must be filled in the same order. If an id occurs twice,
		// emplace keeps the first button.
		m_topicIdToButtonIndex.emplace(m_topicButtons[i]->m_topicId, i);
		m_listView->addItem(m_topicButtons[i]);
	}
	if (!m_selectedTopicId.empty())
	{
		// Passes a copy because changeSelectedItem() takes a reference and may clear
		// m_selectedTopicId while still using its argument.
		const std::string selected = m_selectedTopicId;
		changeSelectedItem(selected);
	}
	geometryChanged();
}

void VxGuideSidebar::changeSelectedItem(const std::string &topicId)
{
	const auto it = m_topicIdToButtonIndex.find(topicId);
	if (it == m_topicIdToButtonIndex.end())
	{
		m_selectedTopicId.clear();
		return;
	}
	ASSERT_OR_RETURN(, it->second < m_topicButtons.size(), "Invalid topic identifier mapping: %zu", it->second);
	for (const auto &button : m_topicButtons)
	{
		button->m_isSelected = false;
	}
	auto &chosen = m_topicButtons[it->second];
	chosen->m_isSelected = true;
	// Opening a topic counts as reading it, so the marker goes at once without waiting for the
	// list to be rebuilt.
	chosen->m_isNew = false;
	m_selectedTopicId = topicId;
	// Scrolling needs a laid-out list, so it is skipped while the sidebar has no size.
	if (width() > 0 && height() > 0)
	{
		m_listView->scrollEnsureItemVisible(it->second);
	}
}

void VxGuideSidebar::geometryChanged()
{
	m_listView->callCalcLayout();
}

void VxGuideSidebar::display(int xOffset, int yOffset)
{
	const int x1 = xOffset + x() + width(), y0 = yOffset + y();
	const PIELIGHT line = pal_RGBA(255, 255, 255, 100);
	pie_DrawBoxOutline(x1, y0, x1, y0 + height(), line, line);
}

// MARK: - The form

std::shared_ptr<VxGuideForm> VxGuideForm::make(const std::shared_ptr<VxGuideTopicsRegistry> &registry,
                                               const std::function<void()> &onClose)
{
	auto form = std::make_shared<VxGuideForm>();
	form->m_registry = registry;
	form->m_onClose = onClose;
	form->enableMinimizing(_("Game Guide"), pal_Colours[61]);
	form->movableByUser = true;
	std::weak_ptr<VxGuideForm> weakForm = form;
	// Wraps the bar's callbacks so that they run after the current click has been handled. They
	// hold the form weakly, since the form owns the bar that stores them.
	const auto later = [weakForm](std::function<void(VxGuideForm &)> work)
	{
		widgDeferTask(
		    [weakForm, work]
		    {
			    auto strong = weakForm.lock();
			    ASSERT_OR_RETURN(, strong != nullptr, "No parent??");
			    work(*strong);
		    });
	};
	form->m_navBar = VxGuideTopicsNavBar::make(
	    form->m_contentWidth,
	    [later](const std::string &topicId) { later([topicId](VxGuideForm &f) { f.displayGuideTopic(topicId, nullptr); }); },
	    [later]
	    {
		    later(
		        [](VxGuideForm &f)
		        {
			        f.m_sidebarVisible = !f.m_sidebarVisible;
			        f.resizeToIdeal();
		        });
	    },
	    [later] { later([](VxGuideForm &f) { f.m_onClose(); }); });
	// Clicks on the bar outside its buttons pass through to the form beneath, which the user can
	// move.
	form->m_navBar->setTransparentToClicks(true);
	form->attach(form->m_navBar);
	form->m_sidebar = VxGuideSidebar::make(form, registry);
	form->attach(form->m_sidebar);
	return form;
}

void VxGuideForm::geometryChanged()
{
	const int W = width(), H = height();
	const int N = m_navBar->idealHeight();
	m_navBar->setGeometry(0, 0, W, N);
	// With no height left under the bar, the topic and sidebar keep their earlier geometry.
	if (H - N <= 0)
	{
		return;
	}
	if (m_guideTopic)
	{
		// The topic takes the right-hand m_contentWidth pixels and the sidebar what is left: 900
		// wide with 600 content puts the topic at 300. At 500 wide the topic gets all 500 and the
		// sidebar width is 0.
		const int L = std::max(0, W - m_contentWidth);
		m_guideTopic->setGeometry(L, N, std::min(W, m_contentWidth), H - N);
	}
	if (m_sidebarVisible)
	{
		m_sidebar->show();
		m_sidebar->setGeometry(0, N, std::max(0, W - m_contentWidth), H - N);
	}
	else
	{
		m_sidebar->hide();
	}
}

void VxGuideForm::resizeToIdeal()
{
	const int w = idealWidth(), h = idealHeight();
	// Holds the right edge still, so the form grows to the left and the topic does not jump when
	// the sidebar opens. A form at x 400 and 600 wide that becomes 900 wide moves to x 100.
	const int x1 = x() + width();
	int left = x1 - w, top = y();
	if (auto p = parent())
	{
		// A right edge closer than 10 pixels to the parent's edge is pulled in to that distance,
		// and the last line keeps the corner from going negative.
		if (x1 > p->width() - 10)
		{
			left = std::max(0, p->width() - 10 - w);
		}
		if (top + h > p->height())
		{
			top = std::max(0, p->height() - h);
		}
	}
	setGeometry(std::max(left, 0), std::max(top, 0), w, h);
}

void VxGuideForm::refreshSidebarIfNeeded()
{
	if (m_sidebarNeedsRefresh)
	{
		m_sidebar->updateList(*m_registry);
		m_sidebarNeedsRefresh = false;
	}
}

const std::string &VxGuideForm::shownTopicId() const
{
	// A static empty string gives the returned reference something lasting to refer to while no
	// topic is shown.
	static const std::string none;
	return m_guideTopic ? m_guideTopic->topicId() : none;
}

bool VxGuideForm::displayGuideTopic(const std::string &topicId, const VxGuideTopicClosed &onTopicClosed)
{
	const auto it = m_registry->topicsById.find(topicId);
	ASSERT_OR_RETURN(false, it != m_registry->topicsById.end() && it->second, "Topic not found: %s", topicId.c_str());
	ASSERT_OR_RETURN(false, it->second->topic != nullptr, "Topic is null?: %s", topicId.c_str());
	// Comes before the early return, so asking again for the topic on show still marks it as seen.
	m_registry->setTopicSeen(it->second);
	if (m_guideTopic && m_guideTopic->topicId() == topicId)
	{
		return true;
	}
	if (m_guideTopic)
	{
		// The old display goes before the new one is made, so the form has no topic if that fails.
		detach(m_guideTopic);
		m_guideTopic.reset();
	}
	auto display = VxGuideTopicDisplayWidget::make(it->second, m_registry);
	ASSERT_OR_RETURN(false, display != nullptr, "Failed to create guide topic display for: %s", topicId.c_str());
	if (onTopicClosed)
	{
		// The callback is deferred so that the caller's code does not run in the middle of the
		// widget's destruction; it carries its own copy of the id.
		display->setOnDelete([onTopicClosed, topicId](WIDGET *)
		                     { widgDeferTask([onTopicClosed, topicId] { onTopicClosed(topicId); }); });
	}
	m_guideTopic = display;
	attach(display);
	// The order matters: the list is refreshed first so that the topic has a button to select, and
	// the layout comes last because the new display has no position or size yet.
	refreshSidebarIfNeeded();
	m_sidebar->changeSelectedItem(topicId);
	geometryChanged();
	return true;
}

void VxGuideForm::showGuideTopic(const std::string &topicId, const VxGuideTopicClosed &onTopicClosed)
{
	// Keeps a repeated request from adding the same topic twice in a row to the history.
	if (m_guideTopic && m_guideTopic->topicId() == topicId)
	{
		return;
	}
	// Only topics that were really displayed enter the history, so back and forward do not lead to
	// an unknown id.
	if (displayGuideTopic(topicId, onTopicClosed))
	{
		m_navBar->pushState(topicId);
	}
}

void VxGuideForm::showFirstGuideTopicIfNeeded()
{
	if (m_guideTopic)
	{
		return;
	}
	// Brings the list up to date first, since "first" means the top button after sorting, not the
	// registry's first topic.
	refreshSidebarIfNeeded();
	if (m_sidebar->m_topicButtons.empty())
	{
		return;
	}
	// Copied because displaying a topic may rebuild the buttons and free the string this comes
	// from.
	const std::string id = m_sidebar->m_topicButtons.front()->m_topicId;
	if (displayGuideTopic(id, nullptr))
	{
		m_navBar->pushState(id);
	}
}

void VxGuideForm::run(W_CONTEXT *psContext)
{
	W_FORM::run(psContext);
	// Picks up a refresh requested since the last run, even if no topic is being changed.
	refreshSidebarIfNeeded();
}

void VxGuideForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	// A faint shadow reaching 6 pixels beyond the form, clipped to the screen; it is drawn first
	// so that the form's own fill lies on top.
	pie_FillRectColour(float(std::max(0, x0 - 6)), float(std::max(0, y0 - 6)),
	                   float(std::min(widgScreenWidth(), x1 + 6)), float(std::min(widgScreenHeight(), y1 + 6)),
	                   pal_RGBA(0, 0, 0, 40));
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(5, 0, 15, 170));
	const PIELIGHT outline = pal_RGBA(255, 255, 255, 150);
	pie_DrawBoxOutline(x0, y0, x1, y1, outline, outline);
}

// MARK: - Root click form and screen

std::shared_ptr<VxGameGuideScreen_CLICKFORM> VxGameGuideScreen_CLICKFORM::make(uint32_t formId)
{
	const W_FORMINIT init = fullScreenInit(formId);
	auto form = std::make_shared<VxGameGuideScreen_CLICKFORM>(&init);
	form->initialize();
	return form;
}

// Kept out of the constructor because shared_from_this() works only once a shared_ptr owns the
// object.
void VxGameGuideScreen_CLICKFORM::initialize()
{
	std::weak_ptr<VxGameGuideScreen_CLICKFORM> weakSelf =
	    std::static_pointer_cast<VxGameGuideScreen_CLICKFORM>(shared_from_this());
	m_guideForm = VxGuideForm::make(guideTopicsRegistry,
	                                [weakSelf]
	                                {
		                                // Deferred because closing the screen can destroy the form
		                                // and button whose click is still being handled.
		                                widgDeferTask(
		                                    [weakSelf]
		                                    {
			                                    auto self = weakSelf.lock();
			                                    ASSERT_OR_RETURN(, self != nullptr, "No parent form");
			                                    auto screen = std::dynamic_pointer_cast<VxGameGuideScreen>(self->screenPointer());
			                                    ASSERT_OR_RETURN(, screen != nullptr, "No screen?");
			                                    screen->closeScreen(true);
		                                    });
	                                });
	attach(m_guideForm);
	const int w = m_guideForm->idealWidth(), h = m_guideForm->idealHeight();
	// Starts at the right edge less the margin, centred vertically: a 600-wide form with a margin
	// of 20 on a 1280-wide screen gets x 660.
	m_guideForm->setGeometry(widgScreenWidth() - (w + m_edgeMargin), (widgScreenHeight() - h) / 2, w, h);
}

void VxGameGuideScreen_CLICKFORM::geometryChanged()
{
	// The geometry can change before initialize() has made the guide form.
	if (!m_guideForm)
	{
		return;
	}
	const int w = m_guideForm->idealWidth(), h = m_guideForm->idealHeight();
	// Keeps the place the user dragged the form to unless it would break the margins: in a width
	// of 1000 with margin 20, a 600-wide form at 500 moves to 380.
	const int left = m_guideForm->x() < m_edgeMargin ? m_edgeMargin : std::min(m_guideForm->x(), width() - m_edgeMargin - w);
	const int top = std::min(m_guideForm->y(), height() - h);
	m_guideForm->setGeometry(left, top, w, h);
}

void VxGameGuideScreen_CLICKFORM::run(W_CONTEXT *psContext)
{
	W_CLICKFORM::run(psContext);
	if (handleEscape())
	{
		// Clears the key press even if handling it has hidden the form, a case the visible() check
		// below would miss.
		inputResetState();
	}
	if (visible())
	{
		inputResetState(); // nothing reaches the game while the guide is open
	}
}

VxGameGuideScreen::~VxGameGuideScreen()
{
	setFocus(nullptr); // the focused widget learns of its loss while the screen still exists
}

std::shared_ptr<VxGameGuideScreen> VxGameGuideScreen::make(const std::function<void()> &onClose, bool expandSidebar)
{
	auto root = VxGameGuideScreen_CLICKFORM::make(0);
	auto screen = std::make_shared<VxGameGuideScreen>();
	screen->initialize(root);
	screen->onCloseFunc = onClose;
	screen->minimumOpenTime = std::chrono::seconds(2);
	screen->connectCloseHandlers(*root);
	if (expandSidebar)
	{
		// The flag must be set before the resize, because the layout that follows reads it to show
		// or hide the sidebar.
		root->m_guideForm->m_sidebarVisible = true;
		root->m_guideForm->resizeToIdeal();
	}
	screen->pauseGameIfNeeded();
	// Stamped last, so the time spent building the form does not count as time open.
	screen->lastOpenedTime = std::chrono::steady_clock::now();
	return screen;
}

std::shared_ptr<VxGuideForm> VxGameGuideScreen::getGuideForm() const
{
	auto root = std::dynamic_pointer_cast<VxGameGuideScreen_CLICKFORM>(psForm);
	// Null if the root is not the guide's click form; callers have to check.
	return root ? root->m_guideForm : nullptr;
}

// Uses the existing screen again, so the topic and history stay as they were. The close callback
// is replaced, the game paused again and the open time restarted. Without expandSidebar the
// sidebar stays as it was left.
void VxGameGuideScreen::reopeningScreen(const std::function<void()> &onClose, bool expandSidebar)
{
	onCloseFunc = onClose;
	pauseGameIfNeeded();
	lastOpenedTime = std::chrono::steady_clock::now();
	if (expandSidebar)
	{
		if (auto form = getGuideForm())
		{
			form->m_sidebarVisible = true;
			form->resizeToIdeal();
		}
	}
}
