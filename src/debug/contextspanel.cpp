// The debugger's Contexts tab: the globals of one script context as a browsable table, refreshed on demand, and a
// command line whose text is evaluated in that context.
#include "src/debug/debuggerpanels.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/editbox.h"
#include "lib/widget/jsontable.h"

namespace
{
// Builds the tab from a context dropdown, a table of globals and a command line, and routes every
// choice of context through viewContext. Handlers find their panel through this lookup from the
// widget they are given, so they hold no pointer to it, and they do nothing when it yields null.
// The panel reaches the window through a weak reference that must be locked before use. The
// dropdown's entries and their map to contexts are fixed when the panel is made, while the values
// shown are fetched again by the table's update button.
VxScriptContextsPanel *contextsPanelOf(WIDGET *psWidget)
{
	return debugPanelOf<VxScriptContextsPanel>(psWidget);
}
} // namespace

// The context dropdown of the Contexts and Triggers tabs: "<script>:<player>" per context of the window's model
// map, in the map's order, the first one selected; the map from entry to context is returned.
VxScriptContextsPanel::ContextButtonMap fillContextsDropdown(DropdownWidget &dropdown,
                                                             const VXScriptDebugger::ModelMap &modelMap)
{
	VxScriptContextsPanel::ContextButtonMap contextButtonMap;
	// Room for at most five entries of 24 pixels: two contexts give 48, seven give 120.
	dropdown.setListHeight(24 * int(std::min<size_t>(modelMap.size(), 5)));
	size_t i = 0;
	for (const auto &[context, globals] : modelMap)
	{
		const std::string text = context->scriptName() + ":" + std::to_string(context->player());
		dropdown.addItem(makeDebugButton(text.c_str()));
		// The key is the entry's position in the dropdown, so items must be added in step with
		// this counter.
		contextButtonMap[i++] = context;
	}
	if (dropdown.numItems() > 0)
	{
		dropdown.setSelectedIndex(0);
	}
	return contextButtonMap;
}

// The handler keeps its own copies of the map and the callback, so the caller's may go out of
// scope. The copy does not follow later changes of the model map.
void setContextChoiceHandler(DropdownWidget &dropdown, const VxScriptContextsPanel::ContextButtonMap &contextButtonMap,
                             const std::function<void(DropdownWidget &, vxapi::scripting_instance *)> &onChoose)
{
	dropdown.setOnChange(
	    [contextButtonMap, onChoose](DropdownWidget &changed)
	    {
		    const auto index = changed.getSelectedIndex();
		    // Without a selection there is no context to choose.
		    if (!index)
		    {
			    return;
		    }
		    auto it = contextButtonMap.find(*index);
		    ASSERT_OR_RETURN(, it != contextButtonMap.end(), "Invalid dropdown index value");
		    onChoose(changed, it->second);
	    });
}

std::shared_ptr<VxScriptContextsPanel> VxScriptContextsPanel::make(const std::shared_ptr<VXScriptDebugger> &window)
{
	auto panel = std::make_shared<VxScriptContextsPanel>();
	panel->debugger = window;

	auto title = makeDebugPanelTitle("Viewing Context:", font_regular);
	panel->attach(title);

	panel->contextsDropdown = std::make_shared<DropdownWidget>();
	panel->attach(panel->contextsDropdown);
	// The first entry is selected in here, before the handler is attached below; the first view is
	// therefore opened explicitly at the end.
	const auto contextButtonMap = fillContextsDropdown(*panel->contextsDropdown, window->modelMap);
	setContextChoiceHandler(*panel->contextsDropdown, contextButtonMap,
	                        [](DropdownWidget &dropdown, vxapi::scripting_instance *context)
	                        {
		                        if (auto *psParent = contextsPanelOf(&dropdown))
		                        {
			                        psParent->viewContext(context, false);
		                        }
	                        });
	// Only the number is captured, so the dropdown starts at the edge the title has now.
	const int titleRight = title->geometry().x1;
	panel->contextsDropdown->setCalcLayout(
	    [titleRight](WIDGET *psWidget)
	    {
		    if (auto *psParent = contextsPanelOf(psWidget))
		    {
			    psWidget->setGeometry(VxRect{titleRight, 0, psParent->width(), 24});
		    }
	    });

	panel->runCommandButton = makeDebugButton("Run Command");
	panel->attach(panel->runCommandButton);
	// Keeps the button's size and pins it to the lower right corner: in a panel of 400 by 300, a
	// button of 100 by 20 spans 300,280 to 400,300.
	panel->runCommandButton->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = contextsPanelOf(psWidget))
		    {
			    const int w = psWidget->width(), h = psWidget->height();
			    psWidget->setGeometry(
			        VxRect{psParent->width() - w, psParent->height() - h, psParent->width(), psParent->height()});
		    }
	    });
	panel->runCommandButton->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    auto *psParent = contextsPanelOf(&button);
		    if (psParent == nullptr)
		    {
			    return;
		    }
		    // Stays null until viewContext has succeeded once, as in a window without contexts.
		    ASSERT_OR_RETURN(, psParent->currentContext != nullptr, "currentContext is null");
		    const std::string command = psParent->commandEditBox->getString().toStdString();
		    if (command.empty())
		    {
			    return;
		    }
		    psParent->currentContext->debugEvaluateCommand(command);
	    });

	panel->commandEditBox = std::make_shared<W_EDITBOX>();
	panel->attach(panel->commandEditBox);
	// The width of 1 is a placeholder that the layout replaces. The height is kept, because the
	// layout reads it back to place the box.
	panel->commandEditBox->setGeometry(VxRect{0, 0, 1, panel->runCommandButton->height()});
	// Ends 10 pixels before the button, at 290 when the button starts at 300, so the button must
	// have been laid out first.
	panel->commandEditBox->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = contextsPanelOf(psWidget))
		    {
			    psWidget->setGeometry(VxRect{0, psParent->height() - psWidget->height(),
			                                 psParent->runCommandButton->x() - 10, psParent->height()});
		    }
	    });
	panel->commandEditBox->setString("");
	panel->commandEditBox->setMaxStringSize(150);
	panel->commandEditBox->setBoxColours(debugFillColourDark, debugBorderColour, debugFillColour);
	// A read-only window can browse globals but not evaluate commands, so both the button and its
	// text box are disabled.
	if (window->readOnly)
	{
		panel->runCommandButton->setState(WBUT_DISABLED);
		panel->commandEditBox->setState(WEDB_DISABLED);
	}

	panel->globalsTable = JSONTableWidget::make("Globals:");
	panel->attach(panel->globalsTable);
	// Fills the space between dropdown and button with a gap of 10 pixels at each end, and so
	// depends on the position of both.
	panel->globalsTable->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = contextsPanelOf(psWidget))
		    {
			    psWidget->setGeometry(VxRect{0, psParent->contextsDropdown->geometry().y1 + 10, psParent->width(),
			                                 psParent->runCommandButton->y() - 10});
		    }
	    });
	panel->globalsTable->setUpdateButtonFunc(
	    [contextButtonMap](JSONTableWidget &table)
	    {
		    auto *psParent = contextsPanelOf(&table);
		    if (psParent == nullptr)
		    {
			    return;
		    }
		    auto windowNow = psParent->debugger.lock();
		    if (!windowNow)
		    {
			    return;
		    }
		    // The models must be rebuilt before viewContext reads them, or the table would show
		    // the old values again.
		    windowNow->updateModelMap();
		    if (const auto index = psParent->contextsDropdown->getSelectedIndex())
		    {
			    auto it = contextButtonMap.find(*index);
			    ASSERT_OR_RETURN(, it != contextButtonMap.end(), "Invalid dropdown index value");
			    // Passing true asks the table to keep its position, so a refresh does not lose the
			    // reader's place; choosing another context passes false.
			    psParent->viewContext(it->second, true);
		    }
	    });

	if (!window->modelMap.empty())
	{
		// at(0) throws on an empty map; the test above guarantees the entry, since the map has one
		// per context.
		panel->viewContext(contextButtonMap.at(0), false);
	}
	return panel;
}

// The order matters: the command box reads the button's position, and the table reads those of the
// dropdown and the button.
void VxScriptContextsPanel::geometryChanged()
{
	contextsDropdown->callCalcLayout();
	runCommandButton->callCalcLayout();
	commandEditBox->callCalcLayout();
	globalsTable->callCalcLayout();
}

// Fills the table from the window's stored model of the context without rebuilding that model.
void VxScriptContextsPanel::viewContext(vxapi::scripting_instance *context, bool keepPosition)
{
	ASSERT_OR_RETURN(, context != nullptr, "context is null");
	auto window = debugger.lock();
	if (!window)
	{
		return;
	}
	auto it = window->modelMap.find(context);
	ASSERT_OR_RETURN(, it != window->modelMap.end(), "context not found?!");
	globalsTable->updateData(it->second, keepPosition, transformContextSpecialStrings(context));
	// Set only after the table is filled. If a check above fails, table and command line both stay
	// with the previous context.
	currentContext = context;
}

// Maps each special string value of the context to the placeholder type, whatever kind the script
// reports for it.
JSONTableWidget::SpecialStrings
VxScriptContextsPanel::transformContextSpecialStrings(vxapi::scripting_instance *context)
{
	JSONTableWidget::SpecialStrings result;
	ASSERT_OR_RETURN(result, context != nullptr, "null context");
	for (const auto &[text, kind] : context->debugGetScriptGlobalSpecialStringValues())
	{
		result[text] = JSONTableWidget::SpecialJSONStringTypes::Placeholder;
	}
	return result;
}
