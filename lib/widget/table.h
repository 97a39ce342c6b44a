// Tables: rows of widgets under a header of column titles. Every column has a width; a cell is padded on both sides.
// The user resizes a column by dragging in the header to its right; the table keeps the columns within its width,
// shrinking others down to their minimums and giving spare width to the columns that fill.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "lib/widget/scrollablelist.h"
#include "lib/widget/widget.h"

enum TableColumnSizing : int32_t
{
	TCOL_USER_SIZED = 0,
	TCOL_FILL = 1,
	TCOL_FIXED = 2,
};

struct TableColumn
{
	std::shared_ptr<WIDGET> columnWidget; // the header cell; its width is the column's first width
	int32_t sizing = TCOL_USER_SIZED;
};

class TableRow : public W_BUTTON
{
public:
	static std::shared_ptr<TableRow> make(const std::vector<std::shared_ptr<WIDGET>> &columnWidgets, int rowHeight);
	size_t numColumns() const { return columnWidgets.size(); }
	std::shared_ptr<WIDGET> getWidgetAtColumn(size_t col) const;
	void setHighlightsOnMouseOver(bool on) { highlightsOnMouseOver = on; }
	void setHighlightColor(PIELIGHT colour) { highlightColor = colour; }
	void setDrawBorder(std::optional<PIELIGHT> colour) { borderColor = colour; }
	void setBackgroundColor(std::optional<PIELIGHT> colour) { backgroundColor = colour; }
	void setDisabledColor(PIELIGHT colour) { disabledColor = colour; }
	void setDisabled(bool d);
	bool isDisabled() const { return disabled; }
	virtual void resizeColumns(const std::vector<size_t> &widths, int columnPadding);

	void display(int xOffset, int yOffset) override;
	bool hitTest(int x, int y) const override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

private:
	bool highlightsOnMouseOver = false;
	bool disabled = false;
	std::vector<std::shared_ptr<WIDGET>> columnWidgets;
	std::optional<uint32_t> lastMouseOverFrame;
	std::optional<PIELIGHT> borderColor;
	std::optional<PIELIGHT> backgroundColor;
	PIELIGHT highlightColor;
	PIELIGHT disabledColor;
	int32_t columnsEndX = 0;
};

class ScrollableTableWidget;

class TableHeader : public W_FORM
{
public:
	explicit TableHeader(const std::shared_ptr<ScrollableTableWidget> &_parentTable);
	void addColumn(const TableColumn &column);
	void setColumnPadding(std::array<int32_t, 2> padding);
	void changeColumnWidths(const std::vector<size_t> &widths);

	void clicked(W_CONTEXT *, WIDGET_KEY) override {}
	bool capturesMouseDrag(WIDGET_KEY) override { return resizingEnabled; }
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void run(W_CONTEXT *) override {}
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	void mouseDragged(WIDGET_KEY key, W_CONTEXT *start, W_CONTEXT *current) override;

private:
	friend class ScrollableTableWidget;
	void placeCells(const std::vector<size_t> *widths);

	bool resizingEnabled = true;
	std::array<int32_t, 2> columnPadding{0, 0};
	std::vector<TableColumn> columns;
	std::optional<size_t> dragColumn;
	std::optional<std::array<int32_t, 2>> dragStartPos;
	std::weak_ptr<ScrollableTableWidget> _parentTable;
};

class ScrollableTableWidget : public WIDGET
{
public:
	ScrollableTableWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<ScrollableTableWidget> make(const std::vector<TableColumn> &columns, int headerHeight = -1);

	void addRow(const std::shared_ptr<TableRow> &row);
	void clearRows();
	void setRowDisabled(size_t row, bool disabled);
	bool changeColumnWidths(const std::vector<size_t> &newColumnWidths, bool userInitiated = false);
	std::optional<size_t> changeColumnWidth(size_t col, size_t width, bool userInitiated = false);
	void setMinimumColumnWidths(const std::vector<size_t> &newMinColumnWidths);
	void setMinimumColumnWidth(size_t col, size_t minWidth);
	int getColumnMaxContentIdealWidth(size_t col);
	size_t getTableWidthNeededForTotalColumnWidth(size_t numColumns, size_t totalColumnWidth) const;
	bool isUserDraggingColumnHeader() const;
	void setColumnPadding(std::array<int32_t, 2> padding);
	void setDrawColumnLines(bool draw) { drawColumnLines = draw; }
	void setBackgroundColor(const PIELIGHT &colour) { scrollableList->setBackgroundColor(colour); }
	void setItemSpacing(unsigned int spacing) { scrollableList->setItemSpacing(spacing); }
	uint32_t getScrollPosition() const { return scrollableList->getScrollPosition(); }
	void setScrollPosition(unsigned short position) { scrollableList->setScrollPosition(position); }
	std::vector<size_t> getShrinkableColumnIndexes(const std::vector<size_t> &widths) const;
	std::vector<size_t> getExpandToFillColumnIndexes() const;

	const std::vector<size_t> &getColumnWidths() const { return columnWidths; }
	const std::vector<size_t> &getMinimumColumnWidths() const { return minColumnWidths; }
	size_t getNumColumns() const { return columns.size(); }
	size_t numRows() const { return rows.size(); }
	const std::vector<std::shared_ptr<TableRow>> &getRows() const { return rows; }
	bool wereColumnsResizedByUser() const { return columnsResizedByUser; }
	ScrollableListWidget &list() { return *scrollableList; }
	TableHeader &getHeader() { return *header; }

	void geometryChanged() override;
	void run(W_CONTEXT *psContext) override;
	int32_t idealHeight() override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

private:
	friend class TableHeader;
	bool relayoutColumns(std::vector<size_t> widths, const std::unordered_set<size_t> &priority);
	// The width the columns share: the table's width less the cell paddings and the scroll bar.
	int64_t columnRoom() const;
	// Widths asked for while the table had no room at all (before it was placed) are laid out once it has some.
	// Nothing else is fitted by the table itself: owners that want the columns to follow the table's width fit
	// them from their own layout.
	void followRoom();

	std::vector<TableColumn> columns;
	std::vector<size_t> columnWidths;
	std::vector<size_t> minColumnWidths;
	std::vector<size_t> deferredWidths; // asked for while the table had no room
	bool relayoutDeferred = false;
	std::array<int32_t, 2> columnPadding{10, 0};
	std::shared_ptr<TableHeader> header;
	std::shared_ptr<ScrollableListWidget> scrollableList;
	std::vector<std::shared_ptr<TableRow>> rows;
	std::vector<std::array<int32_t, 4>> columnLines;
	bool drawColumnLines = false;
	bool columnsResizedByUser = false;
};

// A label made for a table cell: one line, cut with an ellipsis.
std::shared_ptr<W_LABEL> makeTableCellLabel(const std::string &text);
