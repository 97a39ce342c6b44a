// The debugger's Triggers tab: the timers and queued calls of one script context, from the window's snapshot.
#include "src/debug/debuggerpanels.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"

#include <algorithm>

namespace
{
// timerCells returns its cells in this order, one per column; change the two together.
const char *const timerColumns[] = {"timerID", "Function", "Object", "Time", "Interval", "Type", "Calls"};

VxScriptTriggersPanel *triggersPanelOf(WIDGET *psWidget)
{
	return debugPanelOf<VxScriptTriggersPanel>(psWidget);
}
} // namespace

// The Time column is taken from the frame field and Interval from ms.
std::vector<std::string> VxScriptTriggersPanel::timerCells(const timerNodeSnapshot &timer)
{
	// Any type other than the two one-shot kinds is shown as "Repeat".
	const char *kind = timer.type == TIMER_KIND_ONCE         ? "Oneshot"
	                   : timer.type == TIMER_KIND_ONCE_FIRED ? "Done"
	                                                         : "Repeat";
	// A negative object id means that the timer is bound to no object and prints as a dash; 0 is
	// still printed as an id.
	return {std::to_string(timer.timerID),
	        timer.timerName,
	        timer.baseobj < 0 ? std::string("-") : std::to_string(timer.baseobj),
	        std::to_string(timer.frame),
	        std::to_string(timer.ms),
	        kind,
	        std::to_string(timer.calls)};
}

std::shared_ptr<VxScriptTriggersPanel> VxScriptTriggersPanel::make(const std::shared_ptr<VXScriptDebugger> &window)
{
	auto panel = std::make_shared<VxScriptTriggersPanel>();
	// Kept as a weak reference, so each use has to lock it and cope with a window that is gone.
	panel->debugger = window;

	auto title = makeDebugPanelTitle("Triggers for Context:", font_regular);
	panel->attach(title);

	panel->refreshButton = makeDebugButton("\u21BB");
	panel->refreshButton->setGeometry(VxRect{0, 0, panel->refreshButton->width(), widgFontLineHeight(font_regular)});
	panel->refreshButton->setTip("Update");
	panel->attach(panel->refreshButton);
	panel->refreshButton->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    auto *psParent = triggersPanelOf(&button);
		    if (psParent == nullptr)
		    {
			    return;
		    }
		    // The deferred task holds its own reference, which keeps the panel alive until the
		    // task has run even if the interface drops it in the meantime.
		    auto keep = std::static_pointer_cast<VxScriptTriggersPanel>(psParent->shared_from_this());
		    widgDeferTask(
		        [keep]
		        {
			        if (auto window = keep->debugger.lock())
			        {
				        // The snapshot has to be renewed first, because viewContext reads the
				        // window's stored copy and does not query the timers itself.
				        window->updateTriggerSnapshot();
				        keep->viewContext(keep->currentContext);
			        }
		        });
	    });
	panel->refreshButton->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = triggersPanelOf(psWidget))
		    {
			    const int w = psWidget->width(), h = psWidget->height();
			    // The bottom edge sits at 24, level with the dropdown's: a button 16 high covers y
			    // 8 to 24.
			    psWidget->setGeometry(VxRect{psParent->width() - w, 24 - h, psParent->width(), 24});
		    }
	    });

	panel->contextsDropdown = std::make_shared<DropdownWidget>();
	panel->attach(panel->contextsDropdown);
	const auto contextButtonMap = fillContextsDropdown(*panel->contextsDropdown, window->modelMap);
	setContextChoiceHandler(*panel->contextsDropdown, contextButtonMap,
	                        [](DropdownWidget &dropdown, vxapi::scripting_instance *context)
	                        {
		                        if (auto *psParent = triggersPanelOf(&dropdown))
		                        {
			                        psParent->viewContext(context);
		                        }
	                        });
	const int titleRight = title->geometry().x1;
	panel->contextsDropdown->setCalcLayout(
	    [titleRight](WIDGET *psWidget)
	    {
		    if (auto *psParent = triggersPanelOf(psWidget))
		    {
			    // Ends 10 pixels short of the refresh button, whose position must therefore be
			    // settled first.
			    psWidget->setGeometry(VxRect{titleRight, 0, psParent->refreshButton->x() - 10, 24});
		    }
	    });

	std::vector<size_t> minWidths;
	panel->timersTable =
	    makeDebugTable(std::vector<const char *>(std::begin(timerColumns), std::end(timerColumns)), minWidths);
	panel->attach(panel->timersTable);
	panel->timersTable->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto *psParent = triggersPanelOf(psWidget);
		    if (psParent == nullptr)
		    {
			    return;
		    }
		    const int oldWidth = psWidget->width();
		    psWidget->setGeometry(
		        VxRect{0, psParent->contextsDropdown->geometry().y1 + 10, psParent->width(), psParent->height()});
		    // Before the first fill there are no widths yet; handing the table an empty list would only report a
		    // column-count mismatch.
		    if (psWidget->width() != oldWidth && !psParent->columnWidths.empty())
		    {
			    psParent->timersTable->changeColumnWidths(psParent->columnWidths, false);
		    }
	    });

	// Shows the first dropdown entry at once. Without any context there is no entry 0 to look up,
	// and the table stays empty.
	if (!window->modelMap.empty())
	{
		panel->viewContext(contextButtonMap.at(0));
	}
	return panel;
}

// Each step reads the result of the one before: the dropdown needs the button's x, and the table
// needs the dropdown's bottom edge.
void VxScriptTriggersPanel::geometryChanged()
{
	refreshButton->callCalcLayout();
	contextsDropdown->callCalcLayout();
	timersTable->callCalcLayout();
}

// Fills the table with the timers in the snapshot that belong to this context. If the window has
// closed, nothing changes, not even the remembered context.
void VxScriptTriggersPanel::viewContext(vxapi::scripting_instance *context)
{
	ASSERT_OR_RETURN(, context != nullptr, "context is null");
	auto window = debugger.lock();
	if (!window)
	{
		return;
	}
	// A copy, so the loop does not depend on the window's vector staying the same.
	const std::vector<timerNodeSnapshot> snapshot = window->triggerSnapshot;
	DebugTableRows rows;
	rows.maxColumnDataWidths.assign(std::size(timerColumns), 0);
	for (const auto &timer : snapshot)
	{
		if (timer.instance == context)
		{
			addDebugTableRow(rows, timerCells(timer), 24, false);
		}
	}
	// Read before the rows are cleared and put back after the new ones and their widths are in
	// place, so a refresh does not throw the user back to the top.
	const auto scrollPosition = timersTable->getScrollPosition();
	timersTable->clearRows();
	// With no timers for the context the table stays empty and columnWidths keeps its former
	// values for the next layout.
	if (!rows.rows.empty())
	{
		for (const auto &row : rows.rows)
		{
			timersTable->addRow(row);
		}
		columnWidths = rows.maxColumnDataWidths;
		timersTable->changeColumnWidths(columnWidths, false);
		timersTable->setScrollPosition(uint16_t(scrollPosition));
	}
	// Remembered even when no row matched, because the refresh button asks for this context again.
	currentContext = context;
}
