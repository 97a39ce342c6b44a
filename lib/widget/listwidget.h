// Paged lists and page tabs: equal cells in a grid split into pages, one page shown at a time; a row of tab buttons,
// one per page, scrolled a tab page at a time when not all fit; and the two joined under a title.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "lib/widget/widget.h"

enum TabAlignment : int32_t
{
	TAB_ALIGN_LEFT = 0,
	TAB_ALIGN_RIGHT = 1,
};

struct TabSelectionStyle
{
	TabSelectionStyle() = default;
	// The tab image must name a sprite sheet: its size is the tab size.
	TabSelectionStyle(AtlasImage tab, AtlasImage tabDown, AtlasImage tabHighlight, AtlasImage prev,
	                  AtlasImage prevDown, AtlasImage prevHighlight, AtlasImage next, AtlasImage nextDown,
	                  AtlasImage nextHighlight, int gap, TabAlignment tabAlignment = TAB_ALIGN_LEFT);

	VxSize tabSize;
	VxSize scrollerSize;
	AtlasImage tab, tabDown, tabHighlight;
	AtlasImage prev, prevDown, prevHighlight;
	AtlasImage next, nextDown, nextHighlight;
	int32_t gap = 0;
	int32_t tabAlignment = TAB_ALIGN_LEFT;
};

class TabSelectionWidget : public WIDGET
{
public:
	using TabChangedHandler = std::function<void(TabSelectionWidget &, size_t)>;

	TabSelectionWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<TabSelectionWidget> make();
	virtual void initialize();
	void geometryChanged() override { doLayoutAll(); }

	void addStyle(const TabSelectionStyle &style);
	void setHeight(int height);
	void setNumberOfTabs(size_t tabs);
	void setTab(size_t tab);
	void addOnTabChangedHandler(const TabChangedHandler &handler) { onTabChangedHandlers.push_back(handler); }
	size_t currentTabIndex() const { return currentTab; }
	size_t numberOfTabs() const { return tabButtons.size(); }
	size_t tabsPerPage() const { return tabsAtOnce; }
	const std::vector<std::shared_ptr<W_BUTTON>> &buttons() const { return tabButtons; }
	const std::shared_ptr<W_BUTTON> &prevButton() const { return prevTabPageButton; }
	const std::shared_ptr<W_BUTTON> &nextButton() const { return nextTabPageButton; }

private:
	void doLayoutAll();

	std::vector<TabSelectionStyle> styles;
	size_t currentTab = 0;
	size_t tabsAtOnce = 1;
	std::vector<std::shared_ptr<W_BUTTON>> tabButtons;
	std::shared_ptr<W_BUTTON> prevTabPageButton, nextTabPageButton;
	std::vector<TabChangedHandler> onTabChangedHandlers;
};

class ListWidget : public WIDGET
{
public:
	enum Order : int32_t
	{
		RowOrder = 0,
		ColumnOrder = 1,
	};
	using PageHandler = std::function<void(ListWidget &, size_t)>;

	ListWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	void widgetLost(WIDGET *psChild) override;
	void geometryChanged() override;

	void setChildSize(int width, int height);
	void setChildSpacing(int x, int y);
	void setOrder(int32_t newOrder) { order = newOrder; }
	void addWidgetToLayout(const std::shared_ptr<WIDGET> &psWidget);
	void doLayout(size_t index);
	// Clamped to the last page.
	void setCurrentPage(size_t page);
	void updateNumberOfPages();
	size_t currentPage() const { return page; }
	size_t pages() const { return pageCount; }
	size_t childrenSize() const { return myChildren.size(); }
	size_t firstWidgetShownIndex() const { return page * widgetsPerPage(); }
	size_t lastWidgetShownIndex() const;
	std::shared_ptr<WIDGET> getWidgetAtIndex(size_t index) const;
	// Which page the child at this index sits on.
	size_t pageOf(size_t index) const { return index / widgetsPerPage(); }
	void addOnCurrentPageChangedHandler(const PageHandler &handler) { onCurrentPageChangedHandlers.push_back(handler); }
	void addOnNumberOfPagesChangedHandler(const PageHandler &handler)
	{
		onNumberOfPagesChangedHandlers.push_back(handler);
	}

private:
	int perRow() const;
	int perColumn() const;
	size_t widgetsPerPage() const { return size_t(perRow()) * size_t(perColumn()); }
	void showPage(size_t which, bool visible);

	size_t pageCount = 1;
	VxSize childSize{10, 10};
	VxSize spacing{4, 4};
	size_t page = 0;
	std::vector<std::shared_ptr<WIDGET>> myChildren;
	int32_t order = RowOrder;
	std::vector<PageHandler> onCurrentPageChangedHandlers;
	std::vector<PageHandler> onNumberOfPagesChangedHandlers;
};

// A paged list under its page tabs and title: a tab click turns the page, a page change locks the tab.
class ListTabWidget : public WIDGET
{
public:
	enum TabPosition : int32_t
	{
		Top = 0,
		Bottom = 1,
	};

	ListTabWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<ListTabWidget> make();
	virtual void initialize();
	void geometryChanged() override;

	void setTitle(const VxString &title);
	int heightOfTabsLabel();
	void addWidgetToLayout(const std::shared_ptr<WIDGET> &psWidget);
	void setChildSize(int width, int height) { widgets->setChildSize(width, height); }
	void setChildSpacing(int x, int y) { widgets->setChildSpacing(x, y); }
	void setCurrentPage(size_t page) { widgets->setCurrentPage(page); }
	size_t currentPage() const { return widgets->currentPage(); }
	size_t pages() const { return widgets->pages(); }
	size_t childrenSize() const { return widgets->childrenSize(); }
	ListWidget &list() { return *widgets; }

	std::shared_ptr<TabSelectionWidget> tabs;
	std::shared_ptr<ListWidget> widgets;
	std::shared_ptr<W_LABEL> tabsLabel;
	int32_t tabPos = Top;
};
