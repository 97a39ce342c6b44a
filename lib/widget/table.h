// Tables: a header of column titles whose borders are dragged to resize the columns, and rows of cells laid out by
// the column widths in a scrollable list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/widget/scrollablelist.h"
#include "lib/widget/widget.h"

struct TableColumn
{
	std::shared_ptr<WIDGET> columnWidget; // the header cell
	int32_t width = 0;
	int32_t minWidth = 10;
};

class TableRow : public W_BUTTON
{
public:
	static std::shared_ptr<TableRow> make(const std::vector<std::shared_ptr<WIDGET>> &cells, int rowHeight);
	void display(int xOffset, int yOffset) override;
	int32_t idealHeight() override { return rowHeight; }
	void layoutCells(const std::vector<int32_t> &widths, int spacing);
	const std::vector<std::shared_ptr<WIDGET>> &cells() const { return rowCells; }
	void setHighlightsOnMouseOver(bool on) { highlightsOnMouseOver = on; }

private:
	std::vector<std::shared_ptr<WIDGET>> rowCells;
	int rowHeight = 0;
	bool highlightsOnMouseOver = false;
};

class TableWidget : public WIDGET
{
public:
	TableWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<TableWidget> make(const std::vector<TableColumn> &columns, int headerHeight = 26);
	void addRow(const std::shared_ptr<TableRow> &row);
	void clearRows();
	size_t numRows() const { return rows.size(); }
	const std::vector<int32_t> &columnWidths() const { return widths; }
	// Changes one column's width (at least its minimum); the others keep theirs.
	void setColumnWidth(size_t column, int32_t width);
	void geometryChanged() override;
	void run(W_CONTEXT *psContext) override;
	ScrollableListWidget &list() { return *rowsList; }
	int columnSpacing() const { return spacing; }

private:
	friend class TableHeader;
	void relayout();

	std::shared_ptr<WIDGET> header;
	std::shared_ptr<ScrollableListWidget> rowsList;
	std::vector<TableColumn> columns;
	std::vector<int32_t> widths;
	std::vector<std::shared_ptr<TableRow>> rows;
	int headerHeight = 26;
	int spacing = 4;
	bool layoutDirty = true;
};

// A label made for a table cell: one line, cut with an ellipsis.
std::shared_ptr<W_LABEL> makeTableCellLabel(const std::string &text);
