// Tables: rows, the resizable header and the column relayout.
#include "lib/widget/table.h"

#include <algorithm>
#include <numeric>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/widget_local.h"

// Keeps the header cells and the cells of the rows on one shared list of column widths. Header
// drags, new minimums and requested widths go to relayoutColumns, which raises them to their
// minimums, shrinks them or hands out spare room, and only then stores them and passes them to
// header and rows. Widths requested while the table has no room wait until run finds some. Added
// rows take the stored widths at once, so a row needs exactly as many cells as the table has
// columns.
std::shared_ptr<TableRow> TableRow::make(const std::vector<std::shared_ptr<WIDGET>> &columnWidgets, int rowHeight)
{
	auto row = std::make_shared<TableRow>();
	row->columnWidgets = columnWidgets;
	row->soundCallback = nullptr;
	row->highlightColor = pal_Colours[95];
	row->disabledColor = pal_Colours[66];
	// A positive height stretches the cells to it. Otherwise the tallest cell sets the height and
	// the others are centred: cells 20 and 14 high give a row of 20 with the second cell at top 3.
	if (rowHeight > 0)
	{
		for (const auto &cell : columnWidgets)
		{
			cell->setGeometry(VxRect{cell->x(), 0, cell->geometry().x1, rowHeight});
		}
	}
	else
	{
		rowHeight = 0;
		for (const auto &cell : columnWidgets)
		{
			rowHeight = std::max(rowHeight, cell->height());
		}
		for (const auto &cell : columnWidgets)
		{
			const int h = cell->height(), top = (rowHeight - h) / 2;
			cell->setGeometry(VxRect{cell->x(), top, cell->geometry().x1, top + h});
		}
	}
	row->setGeometry(VxRect{row->x(), row->y(), row->geometry().x1, row->y() + rowHeight});
	for (const auto &cell : columnWidgets)
	{
		row->attach(cell);
	}
	return row;
}

// An index past the last cell yields nullptr, which getColumnMaxContentIdealWidth skips.
std::shared_ptr<WIDGET> TableRow::getWidgetAtColumn(size_t col) const
{
	ASSERT_OR_RETURN(nullptr, col < columnWidgets.size(), "Invalid column index: %zu", col);
	return columnWidgets[col];
}

// The flag steers this row's own drawing and mouse targeting, the button state belongs to the base
// class, so both must change together.
void TableRow::setDisabled(bool d)
{
	disabled = d;
	setState(d ? unsigned(WBUT_DISABLED) : 0u);
}

// Leaves the padding once before the first cell and twice between neighbours. Widths 100 and 50
// with padding 10 put the cells at 10 to 110 and 130 to 180, and columnsEndX becomes 180.
void TableRow::resizeColumns(const std::vector<size_t> &widths, int columnPadding)
{
	const int p = std::max(columnPadding, 0);
	const size_t n = std::min(columnWidgets.size(), widths.size());
	int left = p;
	columnsEndX = -p;
	for (size_t k = 0; k < n; ++k)
	{
		WIDGET &cell = *columnWidgets[k];
		cell.setGeometry(VxRect{left, cell.y(), left + int(widths[k]), cell.geometry().y1});
		cell.show();
		columnsEndX = cell.geometry().x1;
		left = columnsEndX + 2 * p;
	}
	// Cells without a width are hidden rather than left at an old place; a later call that covers
	// them shows them again.
	for (size_t k = n; k < columnWidgets.size(); ++k)
	{
		columnWidgets[k]->hide();
	}
}

// The mouse-over highlight replaces the background colour instead of mixing with it, and the
// border is drawn last so that neither fill covers it.
void TableRow::display(int xOffset, int yOffset)
{
	const VxRect &r = geometry();
	const float x0 = float(xOffset + r.x0), y0 = float(yOffset + r.y0), x1 = float(xOffset + r.x1),
				y1 = float(yOffset + r.y1);
	if (highlightsOnMouseOver && lastMouseOverFrame == widget_local::frameNumber() && !disabled)
	{
		pie_FillRectColour(x0, y0, x1, y1, highlightColor);
	}
	else if (backgroundColor)
	{
		pie_FillRectColour(x0, y0, x1, y1, *backgroundColor);
	}
	if (borderColor)
	{
		pie_DrawBoxOutline(int(x0), int(y0), int(x1), int(y1), *borderColor, *borderColor);
	}
}

// Ends the clickable part at the last cell placed by resizeColumns, even where the row itself is
// wider.
bool TableRow::hitTest(int x, int y) const
{
	return x < columnsEndX && WIDGET::hitTest(x, y);
}

std::shared_ptr<WIDGET> TableRow::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed)
{
	// display compares this stamp with the current frame, so the highlight ends by itself once
	// searches no longer reach the row; no flag has to be cleared when the mouse leaves.
	lastMouseOverFrame = widget_local::frameNumber();
	if (disabled)
	{
		return shared_from_this(); // its cells are never targets
	}
	return WIDGET::findMouseTargetRecursive(psContext, key, wasPressed);
}

// The disabled colour has to cover the cells too, so it is painted after the base class has drawn
// them.
void TableRow::displayRecursive(const WidgetGraphicsContext &context)
{
	WIDGET::displayRecursive(context);
	if (disabled && context.clipContains(geometry()))
	{
		const VxRect &r = geometry();
		pie_FillRectColour(float(context.translateX + r.x0), float(context.translateY + r.y0),
		                   float(context.translateX + r.x1), float(context.translateY + r.y1), disabledColor);
	}
}

// The parameter carries the member's name so that a missing table is reported as "_parentTable != nullptr".
TableHeader::TableHeader(const std::shared_ptr<ScrollableTableWidget> &_parentTable) : _parentTable(_parentTable)
{
	ASSERT(_parentTable != nullptr, "Null parent table");
	// Here the name means the shared_ptr parameter. The member is a weak_ptr, because the table
	// owns its header and a strong pointer back would keep both alive forever. The padding is a
	// copy, so the table must hand on later changes.
	if (_parentTable != nullptr)
	{
		columnPadding = _parentTable->columnPadding;
	}
}

// Uses the same spacing as TableRow::resizeColumns, so that titles stand above their cells. The
// cell ends 2 pixels above the header's bottom, clear of the line drawn there, and its height is
// held at 0 in a very low header.
void TableHeader::addColumn(const TableColumn &column)
{
	attach(column.columnWidget);
	const int x0 = columns.empty() ? columnPadding[0]
	                               : columns.back().columnWidget->geometry().x1 + 2 * columnPadding[0];
	column.columnWidget->setGeometry(VxRect{x0, 0, x0 + column.columnWidget->width(), std::max(height() - 2, 0)});
	columns.push_back(column);
}

// Moves the cells side by side from the left. A column for which no width is given keeps its
// present one, but can still shift because of those before it.
void TableHeader::placeCells(const std::vector<size_t> *widths)
{
	int left = columnPadding[0];
	for (size_t k = 0; k < columns.size(); ++k)
	{
		WIDGET &cell = *columns[k].columnWidget;
		const int w = widths != nullptr && k < widths->size() ? int((*widths)[k]) : cell.width();
		cell.setGeometry(VxRect{left, cell.y(), left + w, cell.geometry().y1});
		left += w + 2 * columnPadding[0];
	}
}

void TableHeader::setColumnPadding(std::array<int32_t, 2> padding)
{
	columnPadding = padding;
	int left = columnPadding[0];
	for (const TableColumn &column : columns)
	{
		WIDGET &cell = *column.columnWidget;
		const int w = cell.width();
		cell.setGeometry(VxRect{left, 0, left + w, std::max(height() - 2, 0)});
		left += w + 2 * columnPadding[0];
	}
}

void TableHeader::changeColumnWidths(const std::vector<size_t> &widths)
{
	placeCells(&widths);
}

// Only cell heights follow the header's size. Horizontal places come from the table's relayout and
// are left alone.
void TableHeader::geometryChanged()
{
	for (const TableColumn &column : columns)
	{
		WIDGET &cell = *column.columnWidget;
		cell.setGeometry(VxRect{cell.x(), cell.y(), cell.geometry().x1, cell.y() + std::max(height() - 2, 0)});
	}
}

void TableHeader::mouseDragged(WIDGET_KEY key, W_CONTEXT *start, W_CONTEXT *current)
{
	if (key != WKEY_PRIMARY || !resizingEnabled || columns.empty())
	{
		return;
	}
	// The first drag event after a press picks the column, and later events keep it. When none is
	// picked, dragStartPos is still set, so the rest of the drag does nothing.
	if (!dragStartPos)
	{
		dragStartPos = std::array<int32_t, 2>{start->mx, start->my};
		dragColumn.reset();
		const int sx = start->mx - x();
		// Searching from the right finds the nearest cell that ends left of the press. With cells
		// ending at 110 and 180, a press at 120 takes column 0 and a press at 60 takes none. A
		// fixed column ends the search instead of passing the drag on to a neighbour.
		for (size_t k = columns.size(); k-- > 0;)
		{
			if (columns[k].columnWidget->geometry().x1 < sx)
			{
				if (columns[k].sizing != TCOL_FIXED)
				{
					dragColumn = k;
				}
				break;
			}
		}
	}
	if (!dragColumn)
	{
		return;
	}
	const int oldWidth = columns[*dragColumn].columnWidget->width();
	const int newWidth = std::max(0, current->mx - (*dragStartPos)[0] + oldWidth);
	auto table = _parentTable.lock();
	if (table == nullptr)
	{
		return;
	}
	const std::optional<size_t> result = table->changeColumnWidth(*dragColumn, size_t(newWidth), true);
	// From now on the table refuses width changes that are not marked as user initiated, so
	// automatic fitting does not undo the user's choice.
	table->columnsResizedByUser = true;
	// The anchor moves by the change really granted, not the one asked for. With start 300, width
	// 100 and the mouse at 340, 140 is asked for; if 120 is granted, the start becomes 320. The
	// next event at 340 asks for 140 again, so the edge keeps its distance from the pointer.
	if (result)
	{
		(*dragStartPos)[0] += int(*result) - oldWidth;
	}
}

// Clearing the start position lets the next press choose a column afresh and ends
// isUserDraggingColumnHeader.
void TableHeader::released(W_CONTEXT *, WIDGET_KEY)
{
	dragColumn.reset();
	dragStartPos.reset();
}

void TableHeader::display(int xOffset, int yOffset)
{
	const VxRect &r = geometry();
	const int x0 = xOffset + r.x0, y0 = yOffset + r.y0, x1 = xOffset + r.x1, y1 = yOffset + r.y1;
	pie_FillRectDefaultColour(float(x0), float(y0), float(x1), float(y1 - 1));
	std::vector<std::array<int32_t, 4>> lines{{x0, y1 - 1, x1, y1 - 1}};
	for (const TableColumn &column : columns)
	{
		// The separator lies midway between two cells: with padding 10, a cell ending at 110 gets
		// its line at 120 and the next cell starts at 130.
		const int lx = x0 + column.columnWidget->geometry().x1 + columnPadding[0];
		lines.push_back({lx, y0 + 5, lx, y1 - 6});
	}
	iV_Lines(lines, pal_Colours[15]);
}

std::shared_ptr<ScrollableTableWidget> ScrollableTableWidget::make(const std::vector<TableColumn> &columns,
                                                                   int headerHeight)
{
	auto table = std::make_shared<ScrollableTableWidget>();
	// The header takes a weak reference to the table, so a shared_ptr must already own the table;
	// its constructor could not do this step.
	table->header = std::make_shared<TableHeader>(table);
	table->attach(table->header);
	// The height must be set before the columns are added, because addColumn sizes the cells from
	// it.
	table->header->setGeometry(0, 0, table->width(), headerHeight > 0 ? headerHeight : 30);
	table->header->setCalcLayout(
		[](WIDGET *psHeader)
		{
			if (auto parent = psHeader->parent())
			{
				psHeader->setGeometry(0, 0, parent->width(), psHeader->height());
			}
		});
	table->columns = columns;
	for (const TableColumn &column : columns)
	{
		table->header->addColumn(column);
		// A negative width would turn into a huge number as size_t, hence the lower bound of 0.
		table->columnWidths.push_back(size_t(std::max(column.columnWidget->width(), 0)));
	}
	table->minColumnWidths.assign(columns.size(), 0);
	table->scrollableList = ScrollableListWidget::make();
	table->attach(table->scrollableList);
	table->scrollableList->setBackgroundColor(pal_Colours[95]);
	table->scrollableList->setCalcLayout(
		[](WIDGET *psList)
		{
			// The table is looked up through the parent at layout time. Capturing its shared_ptr
			// in a function held by its own list would make the table keep itself alive.
			auto *self = dynamic_cast<ScrollableTableWidget *>(psList->parent().get());
			if (self == nullptr)
			{
				return;
			}
			const int top = self->header->visible()
			                    ? self->header->geometry().y1 + int(self->scrollableList->getItemSpacing())
			                    : 0;
			// Taking at least `top` as the bottom edge gives the list height 0, not a negative
			// one, when the table is lower than its header.
			psList->setGeometry(VxRect{0, top, self->width(), std::max(self->height(), top)});
		});
	return table;
}

// The row is held both by the list, which shows it, and by `rows`, which relayouts walk through.
// The two must stay in step, as they do in clearRows.
void ScrollableTableWidget::addRow(const std::shared_ptr<TableRow> &row)
{
	ASSERT_OR_RETURN(, row != nullptr, "row is null");
	ASSERT_OR_RETURN(, row->numColumns() == columnWidths.size(), "Unexpected number of columns in row: %zu",
	                 row->numColumns());
	row->resizeColumns(columnWidths, columnPadding[0]);
	scrollableList->addItem(row);
	rows.push_back(row);
}

void ScrollableTableWidget::clearRows()
{
	scrollableList->clear();
	rows.clear();
}

void ScrollableTableWidget::setRowDisabled(size_t row, bool disabled)
{
	ASSERT_OR_RETURN(, row < rows.size(), "Invalid row idx: %zu", row);
	rows[row]->setDisabled(disabled);
}

// False does not always mean that the widths are lost: without room for columns, relayoutColumns
// stores them for later and also returns false. After a user resize, calls not marked as user
// initiated are turned down before any of this.
bool ScrollableTableWidget::changeColumnWidths(const std::vector<size_t> &newColumnWidths, bool userInitiated)
{
	ASSERT_OR_RETURN(false, newColumnWidths.size() == columnWidths.size(),
	                 "newColumnWidths.size (%zu) does not match existing number of columns (%zu)",
	                 newColumnWidths.size(), columnWidths.size());
	if (columnsResizedByUser && !userInitiated)
	{
		return false;
	}
	const bool result = relayoutColumns(newColumnWidths, {});
	if (!result)
	{
		debug(LOG_VX, "The proposed column widths are not possible to achieve given the table width and layout "
		              "constraints.");
	}
	return result;
}

// Returns the width the column really got, which can differ from the one asked for. The column is
// passed as priority, so the others give way first. No value means the current widths were left as
// they were.
std::optional<size_t> ScrollableTableWidget::changeColumnWidth(size_t col, size_t width, bool userInitiated)
{
	ASSERT_OR_RETURN(std::nullopt, col < columnWidths.size(), "Invalid column index: %zu", col);
	if (columnsResizedByUser && !userInitiated)
	{
		return std::nullopt;
	}
	std::vector<size_t> widths = columnWidths;
	widths[col] = width;
	if (!relayoutColumns(widths, {col}))
	{
		return std::nullopt;
	}
	return columnWidths[col];
}

// Relays out even after the user has resized columns. If the new minimums do not fit, the old
// widths stay in place, but the minimums remain stored and count in the next relayout.
void ScrollableTableWidget::setMinimumColumnWidths(const std::vector<size_t> &newMinColumnWidths)
{
	ASSERT_OR_RETURN(, newMinColumnWidths.size() == columnWidths.size(),
	                 "newMinColumnWidths.size (%zu) does not match existing number of columns (%zu)",
	                 newMinColumnWidths.size(), columnWidths.size());
	minColumnWidths = newMinColumnWidths;
	relayoutColumns(columnWidths, {});
}

void ScrollableTableWidget::setMinimumColumnWidth(size_t col, size_t minWidth)
{
	ASSERT_OR_RETURN(, col < minColumnWidths.size(), "Invalid column index: %zu", col);
	minColumnWidths[col] = minWidth;
	relayoutColumns(columnWidths, {});
}

// Looks at row cells only, not at the header cell, and gives 0 for a table without rows.
int ScrollableTableWidget::getColumnMaxContentIdealWidth(size_t col)
{
	int widest = 0;
	for (const auto &row : rows)
	{
		auto cell = row->getWidgetAtColumn(col);
		if (cell != nullptr)
		{
			widest = std::max(widest, cell->idealWidth());
		}
	}
	return widest;
}

// The reverse of columnRoom: three columns totalling 300 with padding 10 and a scroll bar of 12
// need 300 + 60 + 12 = 372, and a table 372 wide has room for 300.
size_t ScrollableTableWidget::getTableWidthNeededForTotalColumnWidth(size_t numColumns,
                                                                     size_t totalColumnWidth) const
{
	return totalColumnWidth + numColumns * 2 * size_t(std::max(columnPadding[0], 0)) +
	       size_t(scrollableList->getScrollbarWidth());
}

bool ScrollableTableWidget::isUserDraggingColumnHeader() const
{
	return header->resizingEnabled && header->dragStartPos.has_value();
}

void ScrollableTableWidget::setColumnPadding(std::array<int32_t, 2> padding)
{
	if (padding == columnPadding)
	{
		return;
	}
	columnPadding = padding;
	// The header places its cells with its own copy of the padding, so that copy must be renewed
	// before the widths are applied.
	header->setColumnPadding(padding);
	header->changeColumnWidths(columnWidths);
	for (const auto &row : rows)
	{
		row->resizeColumns(columnWidths, columnPadding[0]);
	}
}

// Judges the widths passed in, not the stored ones, because relayoutColumns asks about a proposal
// it has not accepted yet.
std::vector<size_t> ScrollableTableWidget::getShrinkableColumnIndexes(const std::vector<size_t> &widths) const
{
	std::vector<size_t> result;
	for (size_t i = 0; i < columns.size() && i < widths.size(); ++i)
	{
		if (columns[i].sizing != TCOL_FIXED && (i >= minColumnWidths.size() || widths[i] > minColumnWidths[i]))
		{
			result.push_back(i);
		}
	}
	return result;
}

std::vector<size_t> ScrollableTableWidget::getExpandToFillColumnIndexes() const
{
	std::vector<size_t> result;
	for (size_t i = 0; i < columns.size(); ++i)
	{
		if (columns[i].sizing == TCOL_FILL)
		{
			result.push_back(i);
		}
	}
	return result;
}

// Computed in signed 64 bits so that a table narrower than its paddings gives a negative number,
// which callers test for, instead of wrapping around.
int64_t ScrollableTableWidget::columnRoom() const
{
	return int64_t(width()) - int64_t(columnWidths.size()) * 2 * columnPadding[0] -
	       int64_t(scrollableList->getScrollbarWidth());
}

void ScrollableTableWidget::followRoom()
{
	if (!relayoutDeferred || header == nullptr || scrollableList == nullptr || columnRoom() <= 0)
	{
		return;
	}
	relayoutColumns(deferredWidths, {});
}

// Works on its own copy of the widths and writes columnWidths only at the end, so a failed fit
// leaves the visible layout untouched. Columns in `priority` are shrunk only after the others have
// given what they can.
bool ScrollableTableWidget::relayoutColumns(std::vector<size_t> widths, const std::unordered_set<size_t> &priority)
{
	// A table not placed yet (narrower than its paddings and scroll bar) has no room to fit into: the widths asked
	// for wait for its width rather than shrinking every column to its minimum. Once it has room, a relayout that
	// fails changes nothing and is not tried again.
	if (columnRoom() <= 0)
	{
		deferredWidths = widths;
		relayoutDeferred = true;
		return false;
	}
	relayoutDeferred = false;
	// Minimums come first, so the total tested below already includes them and a request under a
	// minimum is raised, not refused.
	for (size_t i = 0; i < widths.size() && i < minColumnWidths.size(); ++i)
	{
		widths[i] = std::max(widths[i], minColumnWidths[i]);
	}
	const size_t available = size_t(columnRoom());
	size_t total = std::accumulate(widths.begin(), widths.end(), size_t(0));
	if (total > available)
	{
		const size_t extra = total - available;
		const auto room = [&](size_t i) -> size_t
		{
			if (i >= minColumnWidths.size())
			{
				return widths[i];
			}
			return widths[i] > minColumnWidths[i] ? widths[i] - minColumnWidths[i] : 0;
		};
		// Columns with the least to give go first, so what they cannot cover is spread over the
		// later ones. For 90 too many and rooms of 10, 50 and 100, the shares are 30, 40 and 40,
		// and the cuts are 10, 40 and 40.
		const auto byRoom = [&](std::vector<size_t> list)
		{
			std::stable_sort(list.begin(), list.end(), [&](size_t a, size_t b) { return room(a) < room(b); });
			return list;
		};
		size_t reduced = 0;
		const auto distribute = [&](const std::vector<size_t> &list)
		{
			const size_t m = list.size();
			for (size_t k = 0; k < m; ++k)
			{
				const size_t i = list[k];
				const size_t share = k + 1 < m ? (extra - reduced) / (m - k) : extra - reduced;
				const size_t cut = std::min(share, room(i));
				widths[i] -= cut;
				reduced += cut;
			}
		};
		const std::vector<size_t> shrinkableColumnIndexes = getShrinkableColumnIndexes(widths);
		std::vector<size_t> candidates;
		for (size_t i : shrinkableColumnIndexes)
		{
			if (priority.count(i) == 0)
			{
				candidates.push_back(i);
			}
		}
		const bool usedNonPriority = !candidates.empty();
		if (candidates.empty())
		{
			candidates = shrinkableColumnIndexes;
		}
		// No candidates are left only when nothing at all can shrink.
		ASSERT_OR_RETURN(false, !shrinkableColumnIndexes.empty(),
		                 "All columns are fixed width (or non-shrinkable) but desired sizes exceed "
		                 "maxColumnWidthAvailable: %zu",
		                 available);
		distribute(byRoom(candidates));
		// The second pass is for priority columns left out of the first. If the first had no other
		// candidates, it already used them. `reduced` carries over, so only the remainder is cut.
		if (reduced < extra && usedNonPriority && !priority.empty())
		{
			distribute(byRoom(std::vector<size_t>(priority.begin(), priority.end())));
		}
		if (reduced < extra)
		{
			return false;
		}
		ASSERT(reduced == extra, "Logic error");
		total = std::accumulate(widths.begin(), widths.end(), size_t(0));
	}
	// After shrinking, the total equals the room, so this runs only for widths that were too small
	// from the start. Without a filling column the spare width stays empty.
	if (total < available)
	{
		const std::vector<size_t> fill = getExpandToFillColumnIndexes();
		const size_t spare = available - total;
		size_t given = 0;
		for (size_t k = 0; k < fill.size(); ++k)
		{
			// The last filling column takes what the division leaves over: 100 spare pixels over
			// three columns become 33, 33 and 34.
			const size_t amount = k + 1 < fill.size() ? spare / fill.size() : spare - given;
			widths[fill[k]] += amount;
			given += amount;
		}
	}
	columnWidths = widths;
	header->changeColumnWidths(columnWidths);
	for (const auto &row : rows)
	{
		row->resizeColumns(columnWidths, columnPadding[0]);
	}
	return true;
}

void ScrollableTableWidget::geometryChanged()
{
	// The header goes first because the list's layout reads the header's bottom edge. The null
	// checks matter while make is still building the table.
	if (header != nullptr)
	{
		header->callCalcLayout();
	}
	if (scrollableList != nullptr)
	{
		scrollableList->callCalcLayout();
	}
	// The columns are not fitted here: an owner's layout fits them to the new width. Widths asked for before the
	// table had any room are laid out in its widget pass, after the owners have had their say.
}

void ScrollableTableWidget::run(W_CONTEXT *)
{
	followRoom();
}

// The list's y already includes the header and the gap below it, so a hidden header adds nothing.
int32_t ScrollableTableWidget::idealHeight()
{
	ASSERT_OR_RETURN(0, scrollableList != nullptr, "scrollableList not yet initialized?");
	return scrollableList->y() + scrollableList->idealHeight();
}

// The lines are drawn after the children, so row backgrounds do not hide them, and they span the
// whole list, not just the rows present.
void ScrollableTableWidget::displayRecursive(const WidgetGraphicsContext &context)
{
	WIDGET::displayRecursive(context);
	if (!drawColumnLines || !context.clipContains(geometry()))
	{
		return;
	}
	columnLines.clear();
	const int left = context.translateX + x();
	const int top = context.translateY + y() + scrollableList->y();
	const int bottom = context.translateY + y() + scrollableList->geometry().y1;
	int right = left;
	const int p = columnPadding[0];
	for (size_t k = 0; k < columnWidths.size(); ++k)
	{
		// Adds up the same spacing the header uses, so these lines continue its separators: width
		// 100 with padding 10 gives 120.
		right += int(columnWidths[k]) + 2 * p;
		columnLines.push_back({right, top, right, bottom});
	}
	iV_Lines(columnLines, pal_Colours[15]);
}

// Clicks pass through the label so that they reach the row, which is the button. The height is at
// least 1, even for an empty text.
std::shared_ptr<W_LABEL> makeTableCellLabel(const std::string &text)
{
	auto label = std::make_shared<W_LABEL>();
	label->setString(VxString::fromUtf8(text));
	label->setCanTruncate(true);
	label->setTransparentToClicks(true);
	label->setGeometry(0, 0, label->idealWidth(), std::max(label->idealHeight(), 1));
	return label;
}
