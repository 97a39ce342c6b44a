// Paged lists, page tabs and the two joined under a title.
#include "lib/widget/listwidget.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/piepalette.h"

namespace
{
// A null image yields an empty size, which doLayoutAll() takes to mean that the style has no
// scroll buttons.
VxSize imageSize(const AtlasImage &image)
{
	if (image.isNull())
	{
		return {};
	}
	return VxSize{int32_t(iV_GetImageWidth(image.images, image.id)), int32_t(iV_GetImageHeight(image.images, image.id))};
}

// Callers pass a temporary copy of their handler list, so a handler that registers another cannot
// invalidate this loop; the newcomer is first called on the next change.
template <typename Handlers, typename Widget, typename Value>
void callEach(const Handlers &handlers, Widget &widget, Value value)
{
	for (const auto &handler : handlers)
	{
		auto copy = handler; // a handler may add handlers
		copy(widget, value);
	}
}
} // namespace

// The scroller size comes from the prev image alone and serves both scroll buttons. Inside the
// initializers the names mean the parameters, so the sizes can be taken before the image members
// are set.
TabSelectionStyle::TabSelectionStyle(AtlasImage tab, AtlasImage tabDown, AtlasImage tabHighlight, AtlasImage prev,
                                     AtlasImage prevDown, AtlasImage prevHighlight, AtlasImage next,
                                     AtlasImage nextDown, AtlasImage nextHighlight, int gap, TabAlignment tabAlignment)
	: tabSize(imageSize(tab)), scrollerSize(imageSize(prev)), tab(tab), tabDown(tabDown), tabHighlight(tabHighlight),
	  prev(prev), prevDown(prevDown), prevHighlight(prevHighlight), next(next), nextDown(nextDown),
	  nextHighlight(nextHighlight), gap(gap), tabAlignment(tabAlignment)
{
}

// Initialization waits until a shared_ptr owns the widget, because shared_from_this() does not
// work inside a constructor.
std::shared_ptr<TabSelectionWidget> TabSelectionWidget::make()
{
	auto widget = std::make_shared<TabSelectionWidget>();
	widget->initialize();
	return widget;
}

void TabSelectionWidget::initialize()
{
	prevTabPageButton = std::make_shared<W_BUTTON>();
	nextTabPageButton = std::make_shared<W_BUTTON>();
	attach(prevTabPageButton);
	attach(nextTabPageButton);
	// Both scroll buttons land on the nearest tab of the neighbouring tab page. With 4 tabs at
	// once and tab 6 current, back gives 6 - 2 - 1 = 3 and forward gives 6 - 2 + 4 = 8. The
	// handlers look the parent up instead of capturing it, since a captured shared_ptr would make
	// parent and button keep each other alive.
	prevTabPageButton->addOnClickHandler(
		[](W_BUTTON &button)
		{
			if (auto parent = std::dynamic_pointer_cast<TabSelectionWidget>(button.parent()))
			{
				// From the first tab page the step back wraps round, and setTab takes it to the last tab.
				parent->setTab(parent->currentTab - parent->currentTab % parent->tabsAtOnce - 1);
			}
		});
	nextTabPageButton->addOnClickHandler(
		[](W_BUTTON &button)
		{
			if (auto parent = std::dynamic_pointer_cast<TabSelectionWidget>(button.parent()))
			{
				parent->setTab(parent->currentTab - parent->currentTab % parent->tabsAtOnce + parent->tabsAtOnce);
			}
		});
	prevTabPageButton->setTip(_("Tab Scroll left"));
	nextTabPageButton->setTip(_("Tab Scroll right"));
	setGeometry(x(), y(), width(), 5);
	setNumberOfTabs(1);
}

// Order matters: the layout takes the first style that fits, and one with scroll buttons always
// does. Add the preferred styles first and a scrolling one last, as styles behind it are never
// reached.
void TabSelectionWidget::addStyle(const TabSelectionStyle &style)
{
	styles.push_back(style);
	doLayoutAll();
}

void TabSelectionWidget::setHeight(int newHeight)
{
	setGeometry(x(), y(), width(), newHeight);
}

// Keeps at least one tab. currentTab is not touched, so whoever shrinks the row must first move it
// into the new range, as ListWidget does by announcing its page before its page count.
void TabSelectionWidget::setNumberOfTabs(size_t tabs)
{
	tabs = std::max<size_t>(tabs, 1);
	while (tabButtons.size() > tabs)
	{
		detach(tabButtons.back());
		tabButtons.pop_back();
	}
	while (tabButtons.size() < tabs)
	{
		auto button = std::make_shared<W_BUTTON>();
		attach(button);
		// Tabs are added and removed only at the back, so the index captured here stays right for
		// the button's lifetime.
		const size_t index = tabButtons.size();
		button->addOnClickHandler(
			[index](W_BUTTON &pressed)
			{
				if (auto parent = std::dynamic_pointer_cast<TabSelectionWidget>(pressed.parent()))
				{
					parent->setTab(index);
				}
			});
		tabButtons.push_back(button);
	}
	doLayoutAll();
}

void TabSelectionWidget::setTab(size_t tab)
{
	if (tabButtons.empty())
	{
		return;
	}
	// Too large an index means the last tab. The forward button relies on this, and so does the
	// back button when its subtraction wraps.
	const size_t newTab = std::min(tab, tabButtons.size() - 1);
	// Stopping here without calling handlers is what ends the exchange between tabs and list in
	// ListTabWidget, where each side answers a change by setting the other.
	if (newTab == currentTab)
	{
		return;
	}
	currentTab = newTab;
	doLayoutAll();
	callEach(std::vector<TabChangedHandler>(onTabChangedHandlers), *this, currentTab);
}

void TabSelectionWidget::doLayoutAll()
{
	const size_t count = tabButtons.size();
	// Set before the early return so that it is at least 1, because the scroll handlers divide by
	// it even when no layout has taken place.
	tabsAtOnce = std::max<size_t>(count, 1);
	const int W = width(), H = height();
	if (count == 0 || W == 0 || H == 0 || prevTabPageButton == nullptr)
	{
		return;
	}
	TabSelectionStyle chosen;
	bool found = false;
	int scrollerSpace = 0;
	for (const TabSelectionStyle &style : styles)
	{
		const bool hasScrollers = style.scrollerSize.width > 0 && style.scrollerSize.height > 0;
		const int space = hasScrollers ? style.scrollerSize.width + style.gap : 0;
		const int step = style.tabSize.width + style.gap;
		// The gap is added once because the last tab needs none after it. With W 200, tabs of 40
		// and gap 4, (4 + 200) / 44 = 4 tabs fit; scroll buttons of 20 take 24 on each side and
		// leave (204 - 48) / 44 = 3.
		const int fit = step != 0 ? (style.gap + W - 2 * space) / step : 0;
		if (hasScrollers || fit >= int(count))
		{
			chosen = style;
			scrollerSpace = space;
			// A width in which no tab fits still shows one tab a page.
			tabsAtOnce = size_t(std::max(fit, 1));
			found = true;
			break;
		}
	}
	// Without a fitting style all tabs share the width equally on a single tab page, with no
	// images: 6 tabs in 200 get 33 each.
	if (!found)
	{
		chosen = TabSelectionStyle{};
		chosen.tabSize = VxSize{W / int(count), H};
	}
	prevTabPageButton->setGeometry(0, 0, chosen.scrollerSize.width, chosen.scrollerSize.height);
	prevTabPageButton->setImages(W_BUTTON::Images{chosen.prev, chosen.prevDown, chosen.prevHighlight, {}});
	prevTabPageButton->show(currentTab >= tabsAtOnce);
	nextTabPageButton->setGeometry(W - chosen.scrollerSize.width, 0, chosen.scrollerSize.width,
	                               chosen.scrollerSize.height);
	nextTabPageButton->setImages(W_BUTTON::Images{chosen.next, chosen.nextDown, chosen.nextHighlight, {}});
	// Compares tab page numbers: with 10 tabs, 4 at once and tab 6 current, 9 / 4 = 2 is greater
	// than 6 / 4 = 1, so there is a page to go to.
	nextTabPageButton->show((count - 1) / tabsAtOnce > currentTab / tabsAtOnce);

	const size_t lastPage = (count + tabsAtOnce - 1) / tabsAtOnce - 1;
	// Position of the final tab within the last tab page, which may be only partly filled: for 10
	// tabs, 4 at once, it is 9 % 4 = 1.
	const int remainder = int((count - 1) % tabsAtOnce);
	const int step = chosen.tabSize.width + chosen.gap;
	for (size_t i = 0; i < count; ++i)
	{
		const int k = int(i % tabsAtOnce);
		int tabX = 0;
		if (chosen.tabAlignment == TAB_ALIGN_LEFT)
		{
			tabX = k * step + scrollerSpace;
		}
		else if (chosen.tabAlignment == TAB_ALIGN_RIGHT)
		{
			// Right alignment counts back from the right edge, so a short last page ends where a
			// full one does. With step 44, W 200 and scroller space 24, tab 9 of those 10 has k =
			// 1 and sits at (1 - 1 - 1) * 44 + 176 = 132, the same place as tab 7 with k = 3.
			tabX = i / tabsAtOnce >= lastPage ? (k - 1 - remainder) * step + W - scrollerSpace
			                                  : (k - int(tabsAtOnce)) * step + W - scrollerSpace;
		}
		W_BUTTON &button = *tabButtons[i];
		button.setGeometry(tabX, 0, chosen.tabSize.width, chosen.tabSize.height);
		button.setImages(W_BUTTON::Images{chosen.tab, chosen.tabDown, chosen.tabHighlight, {}});
		// A lone tab is hidden, as there is nothing to choose.
		button.show(i / tabsAtOnce == currentTab / tabsAtOnce && count != 1);
		button.setState(i == currentTab ? unsigned(WBUT_LOCK) : 0u);
	}
}

// The last cell needs no spacing after it, hence the added spacing: width 100 with cells of 10 and
// spacing 4 gives 104 / 14 = 7. The result is at least 1 even when nothing fits, which keeps
// widgetsPerPage() from becoming a zero divisor.
int ListWidget::perRow() const
{
	const int cell = childSize.width + spacing.width;
	return cell == 0 ? 1 : std::max((width() + spacing.width) / cell, 1);
}

int ListWidget::perColumn() const
{
	const int cell = childSize.height + spacing.height;
	return cell == 0 ? 1 : std::max((height() + spacing.height) / cell, 1);
}

// The index is inclusive. An empty list also gives 0, so check childrenSize() before using it.
size_t ListWidget::lastWidgetShownIndex() const
{
	const size_t end = (page + 1) * widgetsPerPage() - 1;
	return myChildren.empty() ? 0 : std::min(end, myChildren.size() - 1);
}

std::shared_ptr<WIDGET> ListWidget::getWidgetAtIndex(size_t index) const
{
	ASSERT_OR_RETURN(nullptr, index < myChildren.size(), "Invalid widget index: %zu", index);
	return myChildren[index];
}

// Places a child by its position within its page. With 2 by 2 cells, index 9 is on page 2 with k =
// 1: row order puts it in column 1, row 0, column order in column 0, row 1.
void ListWidget::doLayout(size_t index)
{
	const size_t perPage = widgetsPerPage();
	const size_t k = index % perPage;
	int column = 0, row = 0;
	if (order == RowOrder)
	{
		column = int(k % size_t(perRow()));
		row = int(k / size_t(perRow()));
	}
	else if (order == ColumnOrder)
	{
		column = int(k / size_t(perColumn()));
		row = int(k % size_t(perColumn()));
	}
	WIDGET &child = *myChildren[index];
	child.setGeometry(column * (childSize.width + spacing.width), row * (childSize.height + spacing.height),
	                  childSize.width, childSize.height);
	child.show(index / perPage == page);
}

// The end is clamped, and a page that starts beyond the last child touches nothing, so the old
// page can be hidden even after it has lost its children.
void ListWidget::showPage(size_t which, bool visible)
{
	const size_t perPage = widgetsPerPage();
	const size_t end = std::min((which + 1) * perPage, myChildren.size());
	for (size_t i = which * perPage; i < end; ++i)
	{
		myChildren[i]->show(visible);
	}
}

void ListWidget::setCurrentPage(size_t newPage)
{
	// pageCount is never below 1, so the subtraction cannot wrap.
	newPage = std::min(newPage, pageCount - 1);
	if (newPage == page)
	{
		return;
	}
	showPage(page, false);
	// The page is stored before the handlers run, so a handler that sets the same page again
	// returns at once.
	page = newPage;
	showPage(page, true);
	callEach(std::vector<PageHandler>(onCurrentPageChangedHandlers), *this, page);
}

void ListWidget::updateNumberOfPages()
{
	// Rounds up, and an empty list still counts as one page: 9 children at 4 a page give 8 / 4 + 1
	// = 3.
	const size_t count = myChildren.empty() ? 1 : (myChildren.size() - 1) / widgetsPerPage() + 1;
	if (count == pageCount)
	{
		return;
	}
	// The count has to be stored first, because setCurrentPage() clamps to it. The clamped page is
	// then announced before the new count, so listening tabs leave a page that is going away
	// before its button is removed.
	pageCount = count;
	setCurrentPage(page);
	callEach(std::vector<PageHandler>(onNumberOfPagesChangedHandlers), *this, pageCount);
}

void ListWidget::setChildSize(int newWidth, int newHeight)
{
	childSize = VxSize{newWidth, newHeight};
	for (size_t i = 0; i < myChildren.size(); ++i)
	{
		doLayout(i);
	}
}

void ListWidget::setChildSpacing(int x, int y)
{
	spacing = VxSize{x, y};
	for (size_t i = 0; i < myChildren.size(); ++i)
	{
		doLayout(i);
	}
}

void ListWidget::addWidgetToLayout(const std::shared_ptr<WIDGET> &psWidget)
{
	attach(psWidget);
	myChildren.push_back(psWidget);
	// Appending moves no other child, so only the new one is laid out.
	doLayout(myChildren.size() - 1);
	updateNumberOfPages();
}

void ListWidget::widgetLost(WIDGET *psChild)
{
	const auto found = std::find_if(myChildren.begin(), myChildren.end(),
	                                [&](const std::shared_ptr<WIDGET> &psOwn) { return psOwn.get() == psChild; });
	if (found == myChildren.end())
	{
		return;
	}
	// Every child behind the removed one moves up a cell and may change page, so all are laid out
	// again; if the current page vanished, updateNumberOfPages() then steps back to the last one.
	myChildren.erase(found);
	for (size_t i = 0; i < myChildren.size(); ++i)
	{
		doLayout(i);
	}
	updateNumberOfPages();
}

void ListWidget::geometryChanged()
{
	for (size_t i = 0; i < myChildren.size(); ++i)
	{
		doLayout(i);
	}
	// A new size changes how many cells fit on a page, and with it the page count.
	updateNumberOfPages();
}

std::shared_ptr<ListTabWidget> ListTabWidget::make()
{
	auto psList = std::make_shared<ListTabWidget>();
	psList->initialize();
	return psList;
}

void ListTabWidget::initialize()
{
	tabsLabel = std::make_shared<W_LABEL>();
	tabsLabel->fontID = iV_fonts(3);
	tabsLabel->fontColour = pal_Colours[17];
	tabsLabel->setTransparentToMouse(true);
	attach(tabsLabel);
	tabs = TabSelectionWidget::make();
	attach(tabs);
	// Created last, because geometryChanged() takes a non-null list as the sign that label and
	// tabs exist too.
	widgets = std::make_shared<ListWidget>();
	attach(widgets);
	const auto owner = [](const WIDGET &sender) -> std::shared_ptr<ListTabWidget>
	{
		auto pParent = std::dynamic_pointer_cast<ListTabWidget>(sender.parent());
		ASSERT(pParent != nullptr, "pParent is nullptr");
		return pParent;
	};
	tabs->addOnTabChangedHandler(
		[owner](TabSelectionWidget &sender, size_t tab)
		{
			if (auto parent = owner(sender))
			{
				parent->widgets->setCurrentPage(tab);
			}
		});
	widgets->addOnCurrentPageChangedHandler(
		[owner](ListWidget &sender, size_t page)
		{
			if (auto parent = owner(sender))
			{
				parent->tabs->setTab(page);
			}
		});
	widgets->addOnNumberOfPagesChangedHandler(
		[owner](ListWidget &sender, size_t count)
		{
			if (auto parent = owner(sender))
			{
				parent->tabs->setNumberOfTabs(count);
			}
		});
	// The list reports only changes of its page count, so the starting count is copied over by
	// hand.
	tabs->setNumberOfTabs(widgets->pages());
}

void ListTabWidget::setTitle(const VxString &title)
{
	tabsLabel->setString(title);
	tabsLabel->setGeometry(0, 0, tabsLabel->idealWidth(), tabsLabel->idealHeight());
	geometryChanged();
}

int ListTabWidget::heightOfTabsLabel()
{
	return std::max(tabs->height(), tabsLabel->idealHeight());
}

// A widget already attached directly to this one is detached first, so that the inner list can
// become its parent.
void ListTabWidget::addWidgetToLayout(const std::shared_ptr<WIDGET> &psWidget)
{
	if (psWidget->parent().get() == this)
	{
		detach(psWidget);
	}
	widgets->addWidgetToLayout(psWidget);
}

void ListTabWidget::geometryChanged()
{
	if (widgets == nullptr)
	{
		return;
	}
	const int W = width(), H = height();
	const int labelWidth = std::max(tabsLabel->idealWidth(), 0);
	const int rowHeight = heightOfTabsLabel();
	if (tabPos == Top)
	{
		tabsLabel->setGeometry(0, 0, labelWidth, tabsLabel->height());
		// The tabs get what the title leaves, less a gap of 5: with W 300 and a title of 60 they
		// start at 65 and are 235 wide.
		tabs->setGeometry(labelWidth + 5, 0, W - labelWidth - 5, tabs->height());
		widgets->setGeometry(VxRect{0, rowHeight, W, H});
	}
	else if (tabPos == Bottom)
	{
		const int top = H - rowHeight;
		tabsLabel->setGeometry(0, top, labelWidth, tabsLabel->height());
		tabs->setGeometry(labelWidth + 5, top, W - labelWidth - 5, tabs->height());
		widgets->setGeometry(VxRect{0, 0, W, H - tabs->height()});
	}
}
