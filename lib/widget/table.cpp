// Tables: the header's column borders can be dragged to resize columns; rows lay out their cells by the widths.
#include "lib/widget/table.h"

#include <algorithm>

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"

namespace
{
constexpr int RESIZE_GRAB = 4; // pixels either side of a column border that start a resize
}

// The header row: the column titles, and a drag on a column's right border resizes that column.
class TableHeader : public WIDGET
{
public:
	explicit TableHeader(TableWidget &table) : WIDGET(WIDG_UNSPECIFIED), table(table) {}
	bool capturesMouseDrag(WIDGET_KEY key) override { return key == WKEY_PRIMARY && dragColumn.has_value(); }
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override
	{
		dragColumn.reset();
		if (key != WKEY_PRIMARY)
		{
			return;
		}
		const int mx = psContext->mx - x();
		int border = 0;
		for (size_t i = 0; i < table.widths.size(); ++i)
		{
			border += table.widths[i];
			if (std::abs(mx - border) <= RESIZE_GRAB)
			{
				dragColumn = i;
				dragStartX = psContext->mx;
				dragStartWidth = table.widths[i];
				return;
			}
			border += table.spacing;
		}
	}
	void mouseDragged(WIDGET_KEY, W_CONTEXT *, W_CONTEXT *current) override
	{
		if (dragColumn)
		{
			table.setColumnWidth(*dragColumn, dragStartWidth + current->mx - dragStartX);
		}
	}
	void released(W_CONTEXT *, WIDGET_KEY) override { dragColumn.reset(); }
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y();
		pie_FillRectColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()), pal_RGBA(0, 0, 0, 120));
		int border = 0;
		for (size_t i = 0; i + 1 < table.widths.size(); ++i)
		{
			border += table.widths[i] + table.spacing / 2;
			pie_FillRectColour(float(x0 + border), float(y0 + 3), float(x0 + border + 1), float(y0 + height() - 3),
			                   pal_Colours[61]);
			border += table.spacing - table.spacing / 2;
		}
	}

private:
	TableWidget &table;
	std::optional<size_t> dragColumn;
	int dragStartX = 0, dragStartWidth = 0;
};

std::shared_ptr<TableRow> TableRow::make(const std::vector<std::shared_ptr<WIDGET>> &cells, int rowHeight)
{
	auto row = std::make_shared<TableRow>();
	row->rowCells = cells;
	row->rowHeight = rowHeight;
	row->AudioCallback = nullptr;
	for (const auto &cell : cells)
	{
		cell->setTransparentToClicks(true);
		row->attach(cell);
	}
	return row;
}

void TableRow::display(int xOffset, int yOffset)
{
	if (highlightsOnMouseOver && isHighlighted())
	{
		pie_FillRectColour(float(xOffset + x()), float(yOffset + y()), float(xOffset + x() + width()),
		                   float(yOffset + y() + height()), pal_RGBA(255, 255, 255, 30));
	}
}

void TableRow::layoutCells(const std::vector<int32_t> &widths, int spacing)
{
	int left = 0;
	for (size_t i = 0; i < rowCells.size() && i < widths.size(); ++i)
	{
		rowCells[i]->setGeometry(left, 0, widths[i], rowHeight);
		left += widths[i] + spacing;
	}
}

std::shared_ptr<TableWidget> TableWidget::make(const std::vector<TableColumn> &columns, int headerHeight)
{
	auto table = std::make_shared<TableWidget>();
	table->columns = columns;
	table->headerHeight = headerHeight;
	for (const TableColumn &column : columns)
	{
		table->widths.push_back(std::max(column.width, column.minWidth));
	}
	auto header = std::make_shared<TableHeader>(*table);
	table->header = header;
	table->attach(header);
	for (const TableColumn &column : columns)
	{
		if (column.columnWidget != nullptr)
		{
			column.columnWidget->setTransparentToClicks(true);
			column.columnWidget->setTransparentToMouse(true);
			header->attach(column.columnWidget);
		}
	}
	table->rowsList = ScrollableListWidget::make();
	table->attach(table->rowsList);
	return table;
}

void TableWidget::addRow(const std::shared_ptr<TableRow> &row)
{
	rows.push_back(row);
	rowsList->addItem(row);
	row->layoutCells(widths, spacing);
}

void TableWidget::clearRows()
{
	rows.clear();
	rowsList->clear();
}

void TableWidget::setColumnWidth(size_t column, int32_t width)
{
	if (column >= widths.size())
	{
		return;
	}
	const int32_t clamped = std::max(width, columns[column].minWidth);
	if (widths[column] != clamped)
	{
		widths[column] = clamped;
		layoutDirty = true;
		relayout();
	}
}

void TableWidget::relayout()
{
	layoutDirty = false;
	header->setGeometry(0, 0, width(), headerHeight);
	int left = 0;
	for (size_t i = 0; i < columns.size(); ++i)
	{
		if (columns[i].columnWidget != nullptr)
		{
			columns[i].columnWidget->setGeometry(left, 0, widths[i], headerHeight);
		}
		left += widths[i] + spacing;
	}
	rowsList->setGeometry(0, headerHeight, width(), std::max(height() - headerHeight, 0));
	for (const auto &row : rows)
	{
		row->layoutCells(widths, spacing);
	}
}

void TableWidget::geometryChanged()
{
	relayout();
}

void TableWidget::run(W_CONTEXT *)
{
	if (layoutDirty)
	{
		relayout();
	}
}

std::shared_ptr<W_LABEL> makeTableCellLabel(const std::string &text)
{
	auto label = std::make_shared<W_LABEL>();
	label->setString(text);
	label->setCanTruncate(true);
	return label;
}
