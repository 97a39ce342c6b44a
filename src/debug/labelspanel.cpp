// The debugger's Labels tab: the scripts' map labels, rebuilt whenever the engine reports a change; a row click marks
// a label's tiles and moves the camera to it, the bottom buttons mark all or the active labels or clear the marks.
#include "src/debug/debuggerpanels.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"

#include <algorithm>

namespace
{
// The order has to match the cells that fillLabelsModel passes for a row, and the count sets how
// many column widths are tracked.
const char *const labelColumns[] = {"Label", "Type", "Trigger", "Owner", "Subscriber"};

VxScriptLabelsPanel *labelsPanelOf(WIDGET *psWidget)
{
	return debugPanelOf<VxScriptLabelsPanel>(psWidget);
}
} // namespace

// The table is filled last, because updateLabelTable needs the window pointer, the table and the
// starting column widths in place.
std::shared_ptr<VxScriptLabelsPanel> VxScriptLabelsPanel::make(const std::shared_ptr<VXScriptDebugger> &window)
{
	auto panel = std::make_shared<VxScriptLabelsPanel>();
	panel->debugger = window;

	auto title = makeDebugPanelTitle("Labels:", font_regular_bold);
	panel->attach(title);

	panel->liveRefreshButton = makeDebugButton("\u21BB");
	auto &refresh = *panel->liveRefreshButton;
	refresh.setGeometry(VxRect{0, 0, refresh.width(), widgFontLineHeight(font_regular)});
	refresh.setTip("Live Refresh");
	panel->attach(panel->liveRefreshButton);
	// Disabled and given no click handler: with its repeating border the button is a sign that the
	// table updates, not a control.
	refresh.setState(WBUT_DISABLED);
	W_BUTTON::ProgressBorder border;
	border.repeats = true;
	border.resetStartingTime();
	refresh.setProgressBorder(border, debugProgressBorderColour);
	refresh.setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = labelsPanelOf(psWidget))
		    {
			    const int w = psWidget->width(), h = psWidget->height();
			    // Right-aligned with its bottom edge at 24, so a height of 18 puts the top at 6.
			    psWidget->setGeometry(VxRect{psParent->width() - w, 24 - h, psParent->width(), 24});
		    }
	    });

	std::shared_ptr<W_BUTTON> previous;
	previous = panel->createBottomButton("Show All", labelClickedAll, previous);
	previous = panel->createBottomButton("Show Active", labelClickedActive, previous);
	previous = panel->createBottomButton("Clear", labelClear, previous);

	std::vector<size_t> minWidths;
	panel->labelsTable =
	    makeDebugTable(std::vector<const char *>(std::begin(labelColumns), std::end(labelColumns)), minWidths);
	panel->attach(panel->labelsTable);
	panel->labelsTable->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto *psParent = labelsPanelOf(psWidget);
		    if (psParent == nullptr)
		    {
			    return;
		    }
		    const int oldWidth = psWidget->width();
		    // The table ends 10 above the first bottom button, or at the panel's lower edge when
		    // there is none.
		    const int bottom =
		        psParent->bottomButtons.empty() ? psParent->height() : psParent->bottomButtons.front()->y() - 10;
		    psWidget->setGeometry(
		        VxRect{0, psParent->liveRefreshButton->geometry().y1 + 10, psParent->width(), bottom});
		    // The stored widths are applied again only when the table's width has changed; a
		    // change of height alone leaves the columns as they are.
		    if (psWidget->width() != oldWidth)
		    {
			    psParent->labelsTable->changeColumnWidths(psParent->columnWidths, false);
		    }
	    });
	panel->columnWidths = minWidths;
	panel->updateLabelTable();
	return panel;
}

// Buttons run from left to right, 10 apart: a previous right edge of 90 puts the next one at 100.
// After that x stays fixed, and the layout function only follows the panel's height.
std::shared_ptr<W_BUTTON> VxScriptLabelsPanel::createBottomButton(const char *text,
                                                                  const std::function<void()> &onClick,
                                                                  const std::shared_ptr<W_BUTTON> &previousButton)
{
	auto button = makeDebugButton(text);
	button->setGeometry(VxRect{0, 0, button->width() + 10, button->height()});
	attach(button);
	button->addOnClickHandler([onClick](W_BUTTON &) { widgDeferTask(onClick); });
	const int previousRight = previousButton ? previousButton->geometry().x1 : 0;
	const int left = previousRight >= 1 ? previousRight + 10 : 0;
	const int w = button->width(), h = button->height();
	button->setGeometry(VxRect{left, height() - h, left + w, height()});
	button->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = labelsPanelOf(psWidget))
		    {
			    const int x = psWidget->x(), w = psWidget->width(), h = psWidget->height();
			    psWidget->setGeometry(VxRect{x, psParent->height() - h, x + w, psParent->height()});
		    }
	    });
	bottomButtons.push_back(button);
	return button;
}

void VxScriptLabelsPanel::geometryChanged()
{
	liveRefreshButton->callCalcLayout();
	for (const auto &button : bottomButtons)
	{
		button->callCalcLayout();
	}
	// Comes last because the table's layout reads the places of the refresh button and the first
	// bottom button.
	labelsTable->callCalcLayout();
}

// Does nothing once the window is gone. An empty label list clears the table but keeps the column
// widths from before.
void VxScriptLabelsPanel::updateLabelTable()
{
	auto window = debugger.lock();
	if (!window)
	{
		return;
	}
	DebugTableRows rows = fillLabelsModel(window->labelInfo);
	// Read before clearRows and put back once the rows are in, so a rebuild keeps the user's place
	// in the list.
	const auto scrollPosition = labelsTable->getScrollPosition();
	labelsTable->clearRows();
	if (!rows.rows.empty())
	{
		for (const auto &row : rows.rows)
		{
			labelsTable->addRow(row);
		}
		columnWidths = rows.maxColumnDataWidths;
		labelsTable->changeColumnWidths(columnWidths, false);
		labelsTable->setScrollPosition(uint16_t(scrollPosition));
	}
}

DebugTableRows VxScriptLabelsPanel::fillLabelsModel(const std::vector<scripting_engine::LabelInfo> &labels)
{
	DebugTableRows rows;
	rows.maxColumnDataWidths.assign(std::size(labelColumns), 0);
	// The handlers hold the panel weakly: the panel owns the table and, through it, the rows, so a
	// strong pointer would close a cycle that is never freed. shared_from_this needs the panel to
	// be owned by a shared_ptr, as it is in make.
	const std::weak_ptr<VxScriptLabelsPanel> weakPanel =
	    std::static_pointer_cast<VxScriptLabelsPanel>(shared_from_this());
	for (const auto &label : labels)
	{
		auto row =
		    addDebugTableRow(rows, {label.label, label.type, label.trigger, label.owner, label.subscriber}, 24, false);
		// Copied, because the handler can outlive the label list it was built from.
		const std::string name = label.label;
		row->addOnClickHandler(
		    [weakPanel, name](W_BUTTON &)
		    {
			    widgDeferTask(
			        [weakPanel, name]
			        {
				        auto panel = weakPanel.lock();
				        auto window = panel ? panel->debugger.lock() : nullptr;
				        // The panel or the window may have gone between the click and the deferred
				        // task.
				        if (window)
				        {
					        window->debugInterface->showLabel(name, true, true);
				        }
			        });
		    });
		row->setHighlightsOnMouseOver(true);
	}
	return rows;
}

// Has no panel to work on, so it finds the window through openScriptDebugger and does nothing
// while that is empty. Earlier marks are cleared first, so they don't mix with the new ones.
void VxScriptLabelsPanel::labelClickedAll()
{
	if (auto window = openScriptDebugger())
	{
		scriptClearTileMarks();
		window->debugInterface->markAllLabels(false);
	}
}

void VxScriptLabelsPanel::labelClickedActive()
{
	if (auto window = openScriptDebugger())
	{
		scriptClearTileMarks();
		window->debugInterface->markAllLabels(true);
	}
}

void VxScriptLabelsPanel::labelClear()
{
	if (openScriptDebugger())
	{
		scriptClearTileMarks();
	}
}
