// Paged lists: equal cells in a grid split into pages, one page shown at a time.
#include "lib/widget/listwidget.h"

#include <algorithm>

#include "lib/framework/debug.h"

ListWidget::ListWidget() : WIDGET(WIDG_UNSPECIFIED) {}

size_t ListWidget::widgetsPerPage() const
{
	const int columns = std::max((width() + spacingX) / std::max(childWidth + spacingX, 1), 1);
	const int rows = std::max((height() + spacingY) / std::max(childHeight + spacingY, 1), 1);
	return size_t(columns) * size_t(rows);
}

size_t ListWidget::pageOf(size_t index) const
{
	return index / widgetsPerPage();
}

void ListWidget::doLayout(size_t index)
{
	const size_t perPage = widgetsPerPage();
	const int columns = std::max((width() + spacingX) / std::max(childWidth + spacingX, 1), 1);
	const size_t cell = index % perPage;
	const int column = int(cell % size_t(columns)), row = int(cell / size_t(columns));
	WIDGET &child = *myChildren[index];
	child.setGeometry(column * (childWidth + spacingX), row * (childHeight + spacingY), childWidth, childHeight);
	child.show(index / perPage == page);
}

void ListWidget::doLayoutAll()
{
	for (size_t i = 0; i < myChildren.size(); ++i)
	{
		doLayout(i);
	}
}

void ListWidget::updateNumberOfPages()
{
	const size_t perPage = widgetsPerPage();
	pageCount = std::max<size_t>((myChildren.size() + perPage - 1) / perPage, 1);
	if (page >= pageCount)
	{
		setCurrentPage(pageCount - 1);
	}
}

void ListWidget::setChildSize(int newWidth, int newHeight)
{
	childWidth = newWidth;
	childHeight = newHeight;
	doLayoutAll();
}

void ListWidget::setChildSpacing(int x, int y)
{
	spacingX = x;
	spacingY = y;
	doLayoutAll();
}

void ListWidget::addWidgetToLayout(const std::shared_ptr<WIDGET> &psWidget)
{
	attach(psWidget);
	myChildren.push_back(psWidget);
	doLayout(myChildren.size() - 1);
	updateNumberOfPages();
}

void ListWidget::setCurrentPage(size_t newPage)
{
	page = std::min(newPage, pageCount - 1);
	doLayoutAll();
}

void ListWidget::widgetLost(WIDGET *psChild)
{
	const auto found = std::find_if(myChildren.begin(), myChildren.end(),
	                                [&](const std::shared_ptr<WIDGET> &psOwn) { return psOwn.get() == psChild; });
	if (found != myChildren.end())
	{
		myChildren.erase(found);
		doLayoutAll();
		updateNumberOfPages();
	}
	WIDGET::widgetLost(psChild);
}

void ListWidget::geometryChanged()
{
	doLayoutAll();
	updateNumberOfPages();
}

ListTabWidget::ListTabWidget() : WIDGET(WIDG_UNSPECIFIED) {}

void ListTabWidget::initialize()
{
	widgets = std::make_shared<ListWidget>();
	attach(widgets);
	geometryChanged();
}

std::shared_ptr<ListTabWidget> ListTabWidget::make()
{
	auto psList = std::make_shared<ListTabWidget>();
	psList->initialize();
	return psList;
}

void ListTabWidget::geometryChanged()
{
	if (widgets != nullptr)
	{
		widgets->setGeometry(VxRect{0, 0, width(), height()});
	}
}
