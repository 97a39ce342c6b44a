// Table columns laid out for the room the table has: widths asked for before the table was placed, and the room a
// scroll bar takes once the rows no longer fit.
#include <gtest/gtest.h>

#include <functional>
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

	// A table placed too narrow for its fixed columns keeps what it had; growing does not lay it out again by
	// itself, the owner's next call does.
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
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{1, 1, 1}));
	EXPECT_TRUE(table->changeColumnWidths({200, 40, 40}, false));
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{200, 40, 40}));
}

namespace
{
// The table of the worked example: 500 wide, padding 10, the scroll bar's 15, minimums of 50.
std::shared_ptr<ScrollableTableWidget> makeExampleTable()
{
	auto table = ScrollableTableWidget::make(
	    {{cell(200, 20), TCOL_USER_SIZED}, {cell(100, 20), TCOL_FILL}, {cell(100, 20), TCOL_USER_SIZED}}, 20);
	table->setGeometry(0, 0, 500, 200);
	table->setMinimumColumnWidths({50, 50, 50});
	addRows(*table, 2);
	return table;
}
} // namespace

// A dragged column first takes what the others can give, down to their minimums; what they cannot give comes back
// out of the dragged column itself in a second pass.
TEST(TableRelayout, ADraggedColumnTakesWhatTheOthersCanGiveAndNoMore)
{
	auto table = makeExampleTable();
	ASSERT_EQ(table->list().getScrollbarWidth(), 15);
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{200, 125, 100})) << "the spare 25 goes to the fill";
	const struct
	{
		size_t asked;
		std::vector<size_t> widths;
	} cases[] = {{300, {300, 75, 50}}, {330, {325, 50, 50}}, {200, {200, 125, 100}}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.asked);
		auto t = makeExampleTable();
		EXPECT_EQ(t->changeColumnWidth(0, c.asked, true), std::optional<size_t>(c.widths[0]));
		EXPECT_EQ(t->getColumnWidths(), c.widths);
		const std::vector<int> starts{10, 10 + int(c.widths[0]) + 20, 10 + int(c.widths[0] + c.widths[1]) + 40};
		EXPECT_EQ(headerStarts(*t), starts);
		for (const auto &row : t->getRows())
		{
			EXPECT_EQ(rowStarts(*row), starts);
		}
	}
}

// Every refused call keeps the widths the header and the rows show, and nothing the table does later (a new size,
// its widget pass) applies what was refused.
TEST(TableRelayout, ARefusedCallKeepsThePreviousWidthsEverywhere)
{
	const struct
	{
		const char *name;
		std::function<void(ScrollableTableWidget &)> call;
		const char *log;        // the assertion it writes, or nullptr
		const char *expression; // the condition the assertion line names
	} cases[] = {
	    {"widths of another count", [](ScrollableTableWidget &t) { EXPECT_FALSE(t.changeColumnWidths({10, 10})); },
	     "newColumnWidths.size (2) does not match existing number of columns (3)",
	     "(newColumnWidths.size() == columnWidths.size())"},
	    {"a column that does not exist",
	     [](ScrollableTableWidget &t) { EXPECT_EQ(t.changeColumnWidth(3, 10, true), std::nullopt); },
	     "Invalid column index: 3", "(col < columnWidths.size())"},
	    {"minimums of another count", [](ScrollableTableWidget &t) { t.setMinimumColumnWidths({10}); },
	     "newMinColumnWidths.size (1) does not match existing number of columns (3)",
	     "(newMinColumnWidths.size() == columnWidths.size())"},
	    {"a minimum of a column that does not exist", [](ScrollableTableWidget &t) { t.setMinimumColumnWidth(5, 1); },
	     "Invalid column index: 5", "(col < minColumnWidths.size())"},
	    {"minimums wider than the table", [](ScrollableTableWidget &t) { t.setMinimumColumnWidths({200, 200, 100}); },
	     "All columns are fixed width (or non-shrinkable) but desired sizes exceed maxColumnWidthAvailable: 425",
	     "(!shrinkableColumnIndexes.empty())"},
	    {"a minimum the others cannot make room for", [](ScrollableTableWidget &t) { t.setMinimumColumnWidth(2, 330); },
	     nullptr, nullptr},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		auto table = makeExampleTable();
		const auto widths = table->getColumnWidths();
		const auto starts = headerStarts(*table);
		LogCapture log;
		c.call(*table);
		if (c.log)
		{
			EXPECT_TRUE(log.contains(c.log));
			EXPECT_TRUE(log.contains(c.expression));
		}
		table->setGeometry(0, 0, 600, 200);
		table->run(nullptr);
		table->setGeometry(0, 0, 500, 200);
		table->run(nullptr);
		EXPECT_EQ(table->getColumnWidths(), widths);
		EXPECT_EQ(headerStarts(*table), starts);
		for (const auto &row : table->getRows())
		{
			EXPECT_EQ(rowStarts(*row), starts);
		}
	}

	// Columns that cannot shrink at all: the assertion, false, and nothing changes.
	auto fixed = ScrollableTableWidget::make({{cell(200, 20), TCOL_FIXED}, {cell(300, 20), TCOL_FIXED}}, 20);
	fixed->setGeometry(0, 0, 300, 200);
	LogCapture log;
	EXPECT_FALSE(fixed->changeColumnWidths({200, 300}, false));
	EXPECT_TRUE(log.contains("All columns are fixed width (or non-shrinkable) but desired sizes exceed "
	                         "maxColumnWidthAvailable: 245"));
	fixed->setGeometry(0, 0, 600, 200);
	fixed->run(nullptr);
	EXPECT_EQ(fixed->getColumnWidths(), (std::vector<size_t>{200, 300}));

	// A header made without a table says so, and takes no padding.
	auto orphan = std::make_shared<TableHeader>(nullptr);
	EXPECT_TRUE(log.contains("Null parent table"));
	EXPECT_TRUE(log.contains("(_parentTable != nullptr)"));
	orphan->addColumn({cell(40, 20), TCOL_USER_SIZED});
	EXPECT_EQ(orphan->children().front()->x(), 0);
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
