// The table helpers of the debugger's timer, label and message tables: header labels, cut-off text cells and the
// row collector that keeps each column's widest text.
#include "src/debug/debuggerpanels.h"

#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/table.h"

#include <algorithm>

// Builds the pieces that the debugger's tables are put together from. makeDebugTable turns header
// texts into columns and hands their widths back as minimums; addDebugTableRow then makes one cell
// per text and appends the row to the caller's DebugTableRows. The caller has to size
// maxColumnDataWidths beforehand, since cells only raise entries that exist. A null header text
// counts as empty.
std::shared_ptr<W_LABEL> createColumnHeaderLabel(const char *text)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font_regular;
	label->fontColour = pal_Colours[60];
	label->setString(text != nullptr ? text : "");
	label->setCacheNeverExpires(true);
	label->setGeometry(VxRect{0, 0, std::max(0, label->getMaxLineWidth()), 0});
	return label;
}

// Unless skipWidths is set, the text's width raises its column's entry: widths of 40, 65 and 50 in
// turn leave 65. A column past the end of maxColumnDataWidths still gets its cell, but isn't
// measured.
std::shared_ptr<W_LABEL> makeDebugTableCell(DebugTableRows &rows, size_t column, const std::string &text,
                                            bool skipWidths)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font_regular;
	label->fontColour = pal_Colours[61];
	label->setString(VxString::fromUtf8(text));
	label->setCanTruncate(true);
	label->setTransparentToClicks(true);
	if (!skipWidths && column < rows.maxColumnDataWidths.size())
	{
		// Clamped before the cast, because a negative int would become a huge size_t and win the
		// maximum.
		const size_t width = size_t(std::max(0, label->getMaxLineWidth()));
		rows.maxColumnDataWidths[column] = std::max(rows.maxColumnDataWidths[column], width);
	}
	return label;
}

std::shared_ptr<TableRow> addDebugTableRow(DebugTableRows &rows, const std::vector<std::string> &cells, int rowHeight,
                                           bool skipWidths)
{
	std::vector<std::shared_ptr<WIDGET>> widgets;
	widgets.reserve(cells.size());
	for (size_t i = 0; i < cells.size(); ++i)
	{
		widgets.push_back(makeDebugTableCell(rows, i, cells[i], skipWidths));
	}
	auto row = TableRow::make(widgets, rowHeight);
	rows.rows.push_back(row);
	return row;
}

std::shared_ptr<ScrollableTableWidget> makeDebugTable(const std::vector<const char *> &headers,
                                                      std::vector<size_t> &minWidths)
{
	std::vector<TableColumn> columns;
	// Cleared first, so a reused vector ends with exactly one width per header.
	minWidths.clear();
	for (const char *header : headers)
	{
		auto label = createColumnHeaderLabel(header);
		minWidths.push_back(size_t(std::max(0, label->getMaxLineWidth())));
		columns.push_back(TableColumn{label, TCOL_USER_SIZED});
	}
	auto table = ScrollableTableWidget::make(columns, -1);
	table->setMinimumColumnWidths(minWidths);
	return table;
}

std::shared_ptr<W_LABEL> makeDebugPanelTitle(const char *text, iV_fonts font)
{
	auto title = std::make_shared<W_LABEL>();
	title->fontID = font;
	title->fontColour = pal_Colours[60];
	title->setString(text);
	title->setCacheNeverExpires(true);
	title->setGeometry(VxRect{0, 0, title->getMaxLineWidth() + 10, 24});
	return title;
}
