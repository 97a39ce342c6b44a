// Paged lists: equal cells in a grid split into pages, one page shown at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "lib/widget/widget.h"

class ListWidget : public WIDGET
{
public:
	ListWidget();
	void widgetLost(WIDGET *psChild) override;
	void geometryChanged() override;

	void setChildSize(int width, int height);
	void setChildSpacing(int x, int y);
	void addWidgetToLayout(const std::shared_ptr<WIDGET> &psWidget);
	// Clamped to the last page.
	void setCurrentPage(size_t page);
	size_t currentPage() const { return page; }
	size_t pages() const { return pageCount; }
	size_t childrenSize() const { return myChildren.size(); }
	// Which page the child at this index sits on.
	size_t pageOf(size_t index) const;

private:
	size_t widgetsPerPage() const;
	void doLayout(size_t index);
	void doLayoutAll();
	void updateNumberOfPages();

	size_t pageCount = 1;
	int childWidth = 10, childHeight = 10;
	int spacingX = 4, spacingY = 4;
	size_t page = 0;
	std::vector<std::shared_ptr<WIDGET>> myChildren;
};

// A paged list under its page tabs. The tab row is not drawn yet; pages are turned through setCurrentPage.
class ListTabWidget : public WIDGET
{
public:
	ListTabWidget();
	// Builds the list inside; called once after creation.
	void initialize();
	void geometryChanged() override;

	void setChildSize(int width, int height) { widgets->setChildSize(width, height); }
	void setChildSpacing(int x, int y) { widgets->setChildSpacing(x, y); }
	void addWidgetToLayout(const std::shared_ptr<WIDGET> &psWidget) { widgets->addWidgetToLayout(psWidget); }
	void setCurrentPage(size_t page) { widgets->setCurrentPage(page); }
	size_t currentPage() const { return widgets->currentPage(); }
	size_t pages() const { return widgets->pages(); }
	size_t childrenSize() const { return widgets->childrenSize(); }
	ListWidget &list() { return *widgets; }

	static std::shared_ptr<ListTabWidget> make();

private:
	std::shared_ptr<ListWidget> widgets;
};
