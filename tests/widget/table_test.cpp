// Table columns laid out for the room the table has: widths asked for before the table was placed, and the room a
// scroll bar takes once the rows no longer fit.
#include <gtest/gtest.h>

#include <numeric>

#include "framework/log_capture.h"
#include "lib/widget/table.h"

namespace
{
std::shared_ptr<WIDGET> cell(int width, int height)
{
	auto w = std::make_shared<WIDGET>();
	w->setGeometry(0, 0, width, height);
	return w;
}

std::shared_ptr<ScrollableTableWidget> makeTable(const std::vector<int32_t> &sizings)
{
	std::vector<TableColumn> columns;
	for (int32_t sizing : sizings)
	{
		columns.push_back({cell(1, 20), sizing}); // header cells not yet sized, as a label before its text is set
	}
	auto table = ScrollableTableWidget::make(columns, 20);
	table->setColumnPadding({2, 0});
	return table;
}

void addRows(ScrollableTableWidget &table, int count)
{
	for (int r = 0; r < count; ++r)
	{
		std::vector<std::shared_ptr<WIDGET>> cells;
		for (size_t c = 0; c < table.getNumColumns(); ++c)
		{
			cells.push_back(cell(10, 20));
		}
		table.addRow(TableRow::make(cells, 20));
	}
}

// Where each cell of the header starts: the rows' cells must start at the same places.
std::vector<int> headerStarts(ScrollableTableWidget &table)
{
	std::vector<int> starts;
	for (const auto &child : table.getHeader().children())
	{
		starts.push_back(child->x());
	}
	return starts;
}
std::vector<int> rowStarts(const TableRow &row)
{
	std::vector<int> starts;
	for (size_t c = 0; c < row.numColumns(); ++c)
	{
		starts.push_back(row.getWidgetAtColumn(c)->x());
	}
	return starts;
}
} // namespace

// Minimum widths given while the table is still 0 wide wait for its width without a complaint; once the table is
// placed they are met, and the header and the rows line up.
TEST(TableRoom, MinimumWidthsGivenBeforeTheTableIsPlacedApplyOnceItHasItsWidth)
{
	struct Case
	{
		const char *name;
		std::vector<int32_t> sizings;
		int tableWidth;
		std::vector<size_t> expected;
	};
	// Padding 2: three columns take 12 pixels of padding.
	const Case cases[] = {
	    {"fixed columns", {TCOL_FIXED, TCOL_FIXED, TCOL_FIXED}, 315, {200, 40, 40}},
	    {"a filling column takes the rest", {TCOL_FILL, TCOL_FIXED, TCOL_FIXED}, 315, {208, 40, 40}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		auto table = makeTable(c.sizings);
		{
			LogCapture log;
			table->setMinimumColumnWidths({200, 40, 40});
			EXPECT_FALSE(log.contains("All columns are fixed width")) << "a table not yet placed is not too narrow";
		}
		addRows(*table, 2);
		table->setGeometry(20, 20, c.tableWidth, 200);
		table->run(nullptr); // the widget pass after it was placed
		EXPECT_EQ(table->getColumnWidths(), c.expected);
		EXPECT_EQ(headerStarts(*table),
		          (std::vector<int>{2, 2 + int(c.expected[0]) + 4, 2 + int(c.expected[0] + c.expected[1]) + 8}));
		for (const auto &row : table->getRows())
		{
			EXPECT_EQ(rowStarts(*row), headerStarts(*table));
		}
	}

	// A table still too narrow for its fixed columns keeps what it had, and is laid out when it grows.
	auto table = makeTable({TCOL_FIXED, TCOL_FIXED, TCOL_FIXED});
	{
		LogCapture log;
		table->setMinimumColumnWidths({200, 40, 40});
		table->setGeometry(0, 0, 250, 100);
		EXPECT_FALSE(log.contains("All columns are fixed width")) << "a geometry change does not fit the columns";
		table->run(nullptr);
		EXPECT_TRUE(log.contains("All columns are fixed width"));
	}
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{1, 1, 1}));
	table->setGeometry(0, 0, 307, 100); // 280 of columns, 12 of padding and the scroll bar's 15
	table->run(nullptr);
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{200, 40, 40}));
}

// The columns always leave the list's scroll-bar strip free, so a bar that comes with more rows covers no cell.
TEST(TableRoom, TheColumnsLeaveTheScrollBarStripWhetherOrNotTheRowsOverflow)
{
	auto table = makeTable({TCOL_USER_SIZED, TCOL_FILL});
	table->setGeometry(0, 0, 300, 20 + 5 * 20);
	table->setMinimumColumnWidths({100, 40});
	ASSERT_EQ(table->list().getScrollbarWidth(), 15);
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{100, 300 - 8 - 15 - 100}));
	const auto fits = [&]
	{
		const auto &w = table->getColumnWidths();
		return std::accumulate(w.begin(), w.end(), size_t(0)) + 2 * 4 + size_t(table->list().getScrollbarWidth());
	};
	EXPECT_EQ(fits(), 300u);

	addRows(*table, 12);
	table->run(nullptr); // the widget pass after the rows were added
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{100, 177}));
	EXPECT_EQ(table->getTableWidthNeededForTotalColumnWidth(2, 140), size_t(140 + 8 + 15));

	table->clearRows();
	table->run(nullptr);
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{100, 177}));

	// Laid-out columns do not follow the table's width by themselves: the owner fits them.
	ASSERT_EQ(table->changeColumnWidth(0, 150, true), std::optional<size_t>(150));
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{150, 127}));
	table->setGeometry(0, 0, 400, 20 + 5 * 20);
	table->run(nullptr);
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{150, 127}));
	EXPECT_TRUE(table->changeColumnWidths({150, 127}, false));
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{150, 227}));
}

// An owner whose layout narrows the padding before it fits its columns to a new width (the usual padding leaves
// too little room for them) gets its widths, and nothing is fitted, nor reported, with the old padding meanwhile.
TEST(TableRoom, AnOwnersLayoutFitsTheColumnsToANewWidthWithoutAnAssertion)
{
	auto table = makeTable({TCOL_FIXED, TCOL_FIXED, TCOL_FIXED});
	table->setColumnPadding({10, 0}); // 280 pixels of columns, 60 of padding and 15 of scroll bar do not fit in 315
	table->setMinimumColumnWidths({200, 40, 40});
	addRows(*table, 2);
	table->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto *t = static_cast<ScrollableTableWidget *>(psWidget);
		    t->setGeometry(0, 0, 315, 100);
		    t->setColumnPadding({2, 0});
		    t->changeColumnWidths({200, 40, 40}, false);
	    });
	LogCapture log;
	table->callCalcLayout();
	table->run(nullptr);
	EXPECT_FALSE(log.contains("All columns are fixed width"));
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{200, 40, 40}));
	EXPECT_EQ(headerStarts(*table), (std::vector<int>{2, 206, 250}));
}
