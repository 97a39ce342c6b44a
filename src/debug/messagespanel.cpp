// The debugger's Messages tab: every player's intelligence messages (refilled whenever the game reports a change)
// and the known view data, on two sub-tabs.
#include "src/debug/debuggerpanels.h"

#include "lib/framework/debug.h"
#include "lib/widget/table.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/objects/objmem.h"

#include <algorithm>
#include <array>

namespace
{
// nameOf indexes these tables with the numeric value of an enum, so each entry has to stand at its
// enum value: a view data type of 2 prints "PROX". geometryChanged also measures these five
// strings to size the Type column.
const std::array<const char *, 5> view_type = {"RES", "RPL", "PROX", "RPLX", "BEACON"};
const std::array<const char *, 4> msg_type = {"RESEARCH", "CAMPAIGN", "MISSION", "PROXIMITY"};
const std::array<const char *, 2> msg_data_type = {"DEFAULT", "BEACON"};
// Used when a message carries an object instead of view data; the object's kind then goes into the
// "ViewData Type" column.
const std::array<const char *, 5> object_kind = {"DROID", "STRUCTURE", "FEATURE", "PROJECTILE", "TARGET"};

// The row builders emit their cells in exactly this order and number, and the width lists are
// sized from these arrays, so a new column needs a matching cell.
const char *const messageColumns[] = {"ID", "Type", "Data Type", "Player", "Name", "ViewData Type"};
const char *const viewdataColumns[] = {"Name", "Type", "Source"};

// The name at an index, or "" past the table; the caller has already reported the bad value.
template <size_t N> std::string nameOf(const std::array<const char *, N> &table, size_t index)
{
	// A negative value cast to size_t becomes huge and therefore also ends in the empty string.
	return index < N ? table[index] : "";
}

} // namespace

// Builds the widgets first, then the per-table vectors, then selects the Created tab and fills
// both tables. The layout callbacks look the panel up through the widget's parent; capturing the
// shared pointer would make the panel own children that own the panel.
std::shared_ptr<VxScriptMessagesPanel> VxScriptMessagesPanel::make()
{
	auto panel = std::make_shared<VxScriptMessagesPanel>();

	panel->refreshButton = makeDebugButton("\u21BB");
	panel->refreshButton->setGeometry(VxRect{0, 0, panel->refreshButton->width(), widgFontLineHeight(font_regular)});
	panel->attach(panel->refreshButton);

	panel->tableTabs = std::make_shared<NoBackgroundTabWidget>(0);
	panel->attach(panel->tableTabs);
	panel->tableTabs->setButtonAlignment(MultibuttonWidget::ButtonAlignmentCenter);
	panel->tableTabs->addButton(0, makeDebugButton("Created"));
	panel->tableTabs->addButton(1, makeDebugButton("Viewdata"));
	panel->tableTabs->addOnChooseHandler(
	    [](MultibuttonWidget &widget, int newValue)
	    {
		    auto *psParent = dynamic_cast<VxScriptMessagesPanel *>(widget.parent().get());
		    ASSERT_OR_RETURN(, psParent != nullptr, "parent is null");
		    ASSERT_OR_RETURN(, newValue >= 0, "invalid value");
		    psParent->switchTable(size_t(newValue));
	    });
	panel->tableTabs->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto *psParent = dynamic_cast<VxScriptMessagesPanel *>(psWidget->parent().get());
		    ASSERT_OR_RETURN(, psParent != nullptr, "parent is null");
		    const int w = psParent->refreshButton->width();
		    // The strip leaves the same margin on both sides, so the buttons stay centred. With a
		    // 30 pixel refresh button in a 400 pixel panel it runs from x 40 to 360, and the
		    // button itself occupies 370 to 400.
		    psWidget->setGeometry(VxRect{w + 10, 0, psParent->width() - w - 10, 24});
	    });
	panel->refreshButton->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto *psParent = dynamic_cast<VxScriptMessagesPanel *>(psWidget->parent().get());
		    ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
		    // The button hangs from the bottom edge of the tab strip, so the strip has to be laid
		    // out before it.
		    const int w = psWidget->width(), h = psWidget->height(), b = psParent->tableTabs->geometry().y1;
		    psWidget->setGeometry(VxRect{psParent->width() - w, b - h, psParent->width(), b});
	    });
	panel->refreshButton->hide();

	const std::vector<const char *> tableHeaders[] = {{std::begin(messageColumns), std::end(messageColumns)},
	                                                  {std::begin(viewdataColumns), std::end(viewdataColumns)}};
	for (const auto &headers : tableHeaders)
	{
		std::vector<size_t> minWidths;
		auto table = makeDebugTable(headers, minWidths);
		// tables, currentMaxColumnWidths and tableUpdateFunctions run in parallel, indexed by tab
		// number; every pass of this loop adds one entry to each.
		panel->tables.push_back(table);
		panel->attach(table);
		panel->currentMaxColumnWidths.push_back(minWidths);
		table->setCalcLayout(
		    [](WIDGET *psWidget)
		    {
			    auto *psParent = dynamic_cast<VxScriptMessagesPanel *>(psWidget->parent().get());
			    ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
			    const int oldWidth = psWidget->width();
			    psWidget->setGeometry(
			        VxRect{0, psParent->tableTabs->geometry().y1 + 10, psParent->width(), psParent->height()});
			    // A change of height alone leaves the columns as they are; they are refitted only
			    // when the width differs.
			    if (psWidget->width() == oldWidth)
			    {
				    return;
			    }
			    // Both sizes are tested because make() adds a table before its width list, so for
			    // a moment the second vector is shorter.
			    for (size_t i = 0; i < psParent->tables.size() && i < psParent->currentMaxColumnWidths.size(); ++i)
			    {
				    psParent->tables[i]->changeColumnWidths(psParent->currentMaxColumnWidths[i], false);
			    }
		    });
		// An empty function marks a table without live refresh. switchTable tests for it to decide
		// whether the refresh button appears.
		panel->tableUpdateFunctions.emplace_back();
	}
	panel->tableUpdateFunctions[0] = [](VxScriptMessagesPanel &self) { fillMessageModel(self); };

	// Has to come after the loop, because switchTable indexes the vectors filled there.
	panel->switchTable(0);
	fillMessageModel(*panel);
	fillViewdataModel(*panel);
	return panel;
}

// Leaves exactly one table visible. The id is checked against tables alone, which suffices as long
// as tableUpdateFunctions has the same length.
void VxScriptMessagesPanel::switchTable(size_t tableId)
{
	ASSERT_OR_RETURN(, tableId < tables.size(), "Invalid tableId: %zu", tableId);
	for (size_t i = 0; i < tables.size(); ++i)
	{
		tables[i]->show(i == tableId);
	}
	if (tableUpdateFunctions[tableId])
	{
		refreshButton->show();
		refreshButton->setTip("Live Refresh");
		// Here the button is an indicator rather than a control: it is disabled and its repeating
		// border shows that the table updates by itself.
		refreshButton->setState(WBUT_DISABLED);
		W_BUTTON::ProgressBorder border;
		border.repeats = true;
		border.resetStartingTime();
		refreshButton->setProgressBorder(border, debugProgressBorderColour);
	}
	else
	{
		refreshButton->hide();
	}
	currentTableId = tableId;
}

// The order matters: the refresh button and the tables read the tab strip's geometry, and the
// tables' layout applies the column widths computed in between.
void VxScriptMessagesPanel::geometryChanged()
{
	tableTabs->callCalcLayout();
	refreshButton->callCalcLayout();
	if (currentMaxColumnWidths.size() >= 2)
	{
		auto &widths = currentMaxColumnWidths[1];
		if (debugAssert(currentMaxColumnWidths[1].size() == 3, "Unexpected number of columns"))
		{
			int typeWidth = 0;
			for (const char *name : view_type)
			{
				typeWidth = std::max(typeWidth, widgTextWidth(name, font_regular));
			}
			// Name takes a third of the panel, Type the widest type name, and Source the rest: at
			// 600 pixels with a 50 pixel type name the widths are 200, 50 and 350.
			const int nameWidth = width() / 3;
			widths[0] = size_t(std::max(0, nameWidth));
			widths[1] = size_t(typeWidth);
			// In a very narrow panel the remainder can be negative, and without the clamp it would
			// turn into an enormous size_t.
			widths[2] = size_t(std::max(0, width() - nameWidth - typeWidth));
		}
	}
	for (const auto &table : tables)
	{
		table->callCalcLayout();
	}
}

// Rebuilds the whole table, player by player in list order, and lets the new cells decide the
// column widths.
void VxScriptMessagesPanel::fillMessageModel(VxScriptMessagesPanel &panel)
{
	DebugTableRows rows;
	rows.maxColumnDataWidths.assign(std::size(messageColumns), 0);
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		for (const MESSAGE *psCurr : apsMessages[player])
		{
			ASSERT(psCurr->type < msg_type.size(), "Bad message type");
			ASSERT(psCurr->dataType < msg_data_type.size(), "Bad viewdata type");
			std::vector<std::string> cells = {std::to_string(psCurr->id), nameOf(msg_type, size_t(psCurr->type)),
			                                  nameOf(msg_data_type, size_t(psCurr->dataType)),
			                                  std::to_string(psCurr->player)};
			// The last two columns describe the view data if there is any, otherwise the object.
			if (psCurr->pViewData != nullptr)
			{
				ASSERT(psCurr->psObj == nullptr, "Both viewdata and object in message should be impossible!");
				ASSERT(psCurr->pViewData->type < view_type.size(), "Bad viewdata type");
				cells.push_back(psCurr->pViewData->name);
				cells.push_back(nameOf(view_type, size_t(psCurr->pViewData->type)));
			}
			else if (psCurr->psObj != nullptr)
			{
				cells.push_back(objDescription(psCurr->psObj));
				cells.push_back(nameOf(object_kind, size_t(psCurr->psObj->type)));
			}
			else
			{
				// A message with neither still needs six cells to match the column list.
				cells.emplace_back();
				cells.emplace_back();
			}
			addDebugTableRow(rows, cells, 24, false);
		}
	}
	panel.updateTableWithModel(0, rows, false);
}

// Lists the view data sorted by name, skipping a key whose lookup yields nothing. It keeps the
// existing column widths because geometryChanged derives them from the panel's width, not from the
// text.
void VxScriptMessagesPanel::fillViewdataModel(VxScriptMessagesPanel &panel)
{
	DebugTableRows rows;
	rows.maxColumnDataWidths.assign(std::size(viewdataColumns), 0);
	std::list<std::string> names = getViewDataKeys();
	names.sort();
	for (const auto &name : names)
	{
		const VIEW_DATA *ptr = getViewData(name.c_str());
		if (ptr == nullptr)
		{
			continue;
		}
		ASSERT(ptr->type < view_type.size(), "Bad viewdata type");
		addDebugTableRow(rows, {name, nameOf(view_type, size_t(ptr->type)), ptr->fileName}, 24, true);
	}
	panel.updateTableWithModel(1, rows, true);
}

void VxScriptMessagesPanel::updateTableWithModel(size_t tableIdx, const DebugTableRows &rows, bool keepWidths)
{
	ASSERT_OR_RETURN(, tableIdx < tables.size(), "invalid table index");
	auto &table = *tables[tableIdx];
	// Clearing comes before the empty check, so an empty model empties the table but leaves its
	// last column widths in force.
	table.clearRows();
	if (rows.rows.empty())
	{
		return;
	}
	for (const auto &row : rows.rows)
	{
		table.addRow(row);
	}
	if (!keepWidths)
	{
		// Stored as well as applied, so that the layout callback can apply the same widths again
		// after a resize.
		currentMaxColumnWidths[tableIdx] = rows.maxColumnDataWidths;
		table.changeColumnWidths(currentMaxColumnWidths[tableIdx], false);
	}
}
