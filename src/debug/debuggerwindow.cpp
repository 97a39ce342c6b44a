// The script debugger's window and module state: opening, closing, the hooks of the game, the tab bar and panel
// switching, the Selected panel, and the debugger buttons every panel uses.
#include "src/debug/debuggerwindow.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/widget/jsontable.h"
#include "lib/widget/screen.h"
#include "src/debug/debuggerpanels.h"
#include "src/hci/intforms.h"

#include <algorithm>
#include <utility>

// Keeps at most one debugger window alive, together with its overlay screen and close callback.
// The game's notifications enter through free functions that do nothing while no window is open,
// and pass to the window otherwise. The window holds snapshots taken from the debug interface, and
// its panels are built on demand when a tab is chosen. Tab and title-bar clicks are deferred, so
// the widget tree changes after the click handler has returned. A window must be created by its
// make function, because panel creation needs shared ownership of it.
const PIELIGHT debugFillColour = pal_RGBA(25, 0, 110, 220);
const PIELIGHT debugBorderColour = pal_RGBA(255, 255, 255, 80);
const PIELIGHT debugFillColourDark = pal_RGBA(10, 0, 70, 250);
const PIELIGHT debugProgressBorderColour = pal_RGBA(240, 240, 255, 180);

namespace
{
constexpr uint16_t debuggerZOrder = 65533;
constexpr uint32_t debuggerWindowId = 10250;
constexpr uint32_t debuggerCloseButtonId = 3001;
constexpr int debuggerWidth = 588;

// Whether the debugger counts as open depends on openDebugger alone. The callback is held
// separately and can be set while there is no window.
std::shared_ptr<W_SCREEN> debuggerOverlayScreen;
std::shared_ptr<VXScriptDebugger> openDebugger;
std::function<void()> debuggerOnClose;

// A text's index is the button id, which is later cast to ScriptDebuggerPanel, so the order here
// must match that enumeration's values.
const char *const panelTabTexts[] = {"Main",     "Selected", "Contexts", "Players",
                                     "Triggers", "Messages", "Labels",   "Graphics"};

// The window a handler's widget belongs to, with the assertion every handler reports without it.
VXScriptDebugger *debuggerOf(WIDGET *psWidget)
{
	// Looks at the direct parent only: it suits widgets attached straight to the window, while one
	// nested inside a panel would get null and the assertion.
	return debugPanelOf<VXScriptDebugger>(psWidget);
}
} // namespace

std::shared_ptr<VXScriptDebugger> openScriptDebugger()
{
	return openDebugger;
}

std::shared_ptr<W_SCREEN> scriptDebuggerScreen()
{
	return debuggerOverlayScreen;
}

bool jsDebugIsOpen()
{
	return openDebugger != nullptr;
}

void jsDebugCreate(const std::shared_ptr<scripting_engine::DebugInterface> &debugInterface,
                   const std::function<void()> &onClose, bool readOnly)
{
	// Closing first runs the previous window's callback before the new one is stored, so each
	// callback belongs to its own window.
	jsDebugClose();
	debuggerOnClose = onClose;
	// The callback is already stored here: with a null interface no window opens, and the next
	// jsDebugClose still runs it.
	ASSERT_OR_RETURN(, debugInterface != nullptr, "debugInterface is null");

	debuggerOverlayScreen = W_SCREEN::make();
	// Only the window takes the mouse: outside it the game gets it.
	debuggerOverlayScreen->psForm->style |= WIDG_HIDDEN;
	widgRegisterOverlayScreen(debuggerOverlayScreen, debuggerZOrder);
	openDebugger = VXScriptDebugger::make(debugInterface, readOnly);
	debuggerOverlayScreen->psForm->attach(openDebugger);
}

// May be called with nothing open: screen, window and callback are each tested on their own, and
// the result is true either way.
bool jsDebugClose()
{
	// Every module reference is dropped before the callback runs: a callback that closes or reopens the debugger
	// would otherwise run itself again without end, or have the screen and callback of the new window wiped.
	if (const auto screen = std::exchange(debuggerOverlayScreen, nullptr))
	{
		widgUnregisterOverlayScreen(screen);
	}
	if (openDebugger)
	{
		openDebugger->deleteLater();
		openDebugger.reset();
	}
	if (debuggerOnClose)
	{
		auto onClose = std::move(debuggerOnClose);
		// A moved-from std::function has an unspecified value, so it is emptied explicitly before
		// the callback can lead back here.
		debuggerOnClose = nullptr;
		onClose();
	}
	return true;
}

void jsDebugNotifyMessagesChanged()
{
	if (openDebugger)
	{
		openDebugger->updateMessages();
	}
}

void jsDebugNotifySelected(const BASE_OBJECT *psObj)
{
	if (openDebugger)
	{
		openDebugger->selected(psObj);
	}
}

void jsDebugNotifyLabelsChanged()
{
	if (openDebugger)
	{
		openDebugger->updateLabelModel();
	}
}

// Each button owns a VxText through userData, created with the button and freed in onDelete;
// TabButtonDisplayFunc relies on that type. A null text becomes an empty one.
std::shared_ptr<W_BUTTON> makeDebugButton(const char *text)
{
	W_BUTINIT init;
	init.pText = text != nullptr ? text : "";
	init.FontID = font_regular;
	init.displayFunction = TabButtonDisplayFunc;
	init.initUserDataFunction = []() -> void * { return new VxText(); };
	init.onDelete = [](WIDGET *psWidget)
	{
		delete static_cast<VxText *>(psWidget->userData);
		psWidget->userData = nullptr;
	};
	// A text 50 pixels wide gives a button 60 wide; a negative measurement counts as 0, which
	// leaves the width at 10.
	init.width = uint16_t(std::max(0, widgTextWidth(init.pText, init.FontID)) + 10);
	init.height = 24;
	return std::make_shared<W_BUTTON>(&init);
}

// Serves only buttons whose userData is a VxText or null, since the cast below is unchecked. With
// null, or with an empty text, just the box is drawn.
void TabButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *psButton = dynamic_cast<W_BUTTON *>(psWidget);
	ASSERT_OR_RETURN(, psButton, "psWidget is null");
	const int x0 = psButton->x() + xOffset, y0 = psButton->y() + yOffset;
	const int x1 = x0 + psButton->width(), y1 = y0 + psButton->height();
	const unsigned state = psButton->getState();
	const bool disabled = (state & WBUT_DISABLED) != 0;
	// The down state doubles as the mark of the chosen tab: a transparent top-left edge and the
	// dark fill make it look pressed in. Disabled buttons also get the dark fill, but no hover
	// outline.
	const bool chosen = (state & WBUT_DOWN_MASK) != 0;
	const PIELIGHT topLeft = chosen ? pal_RGBA(0, 0, 0, 0) : debugBorderColour;
	if (disabled)
	{
		pie_DrawBorderedBox(x0, y0, x1, y1, 0, topLeft, debugBorderColour, debugFillColourDark);
	}
	else
	{
		pie_DrawBorderedBox(x0, y0, x1, y1, 0, topLeft, pal_Colours[62],
		                    chosen ? debugFillColourDark : debugFillColour);
		if ((state & WBUT_HOVER) != 0)
		{
			pie_DrawBoxOutline(x0 + 2, y0 + 2, x1 - 2, y1 - 2, pal_Colours[63], pal_Colours[63]);
		}
	}
	auto *cache = static_cast<VxText *>(psButton->userData);
	const std::string text = psButton->getString().toStdString();
	if (text.empty() || cache == nullptr)
	{
		return;
	}
	cache->setText(VxString::fromUtf8(text), psButton->fontId);
	const PIELIGHT colour = disabled ? halfAlpha(pal_Colours[60]) : pal_Colours[60];
	// Centres the text: one 50 wide in a button 60 wide starts 5 pixels from the left edge.
	cache->render(float(x0 + (psButton->width() - cache->width()) / 2),
	              float(y0 - cache->aboveBase() + (psButton->height() - cache->lineSize()) / 2), colour);
}

// Takes all three snapshots at once, so panels have data from the start. The interface is used
// without a test and must not be null; jsDebugCreate checks it beforehand.
VXScriptDebugger::VXScriptDebugger(const std::shared_ptr<scripting_engine::DebugInterface> &debugInterface_,
                                   bool readOnly_)
    : debugInterface(debugInterface_), readOnly(readOnly_)
{
	modelMap = debugInterface->debug_GetGlobalsSnapshot();
	triggerSnapshot = debugInterface->debug_GetTimersSnapshot();
	labelInfo = debugInterface->debug_GetLabelInfo();
}

std::shared_ptr<VXScriptDebugger>
VXScriptDebugger::make(const std::shared_ptr<scripting_engine::DebugInterface> &debugInterface, bool readOnly)
{
	auto result = std::make_shared<VXScriptDebugger>(debugInterface, readOnly);
	result->enableMinimizing("Script Debugger", pal_Colours[60]);
	result->id = debuggerWindowId;
	const int W = pie_GetRenderWidth(), H = pie_GetRenderHeight();
	const int x0 = (W - debuggerWidth) / 2;
	// On a screen 1920 wide, x0 is (1920 - 588) / 2 = 666 and the right edge is at 1254.
	result->setGeometry(VxRect{x0, 10, x0 + debuggerWidth, H - 40});
	result->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    // Keeps the window's current position unless its right or bottom edge would leave the
		    // screen. At a screen height of 1080, h is 750, the window is 700 high and top can be
		    // at most 380; at 600 it is 550 high and top at most 50.
		    const int screenW = pie_GetRenderWidth(), screenH = pie_GetRenderHeight();
		    const int h = std::min(screenH, 750);
		    const int left = std::min(screenW - psWidget->width(), psWidget->x());
		    const int top = std::min(screenH - h + 50, psWidget->y());
		    psWidget->setGeometry(VxRect{left, top, left + psWidget->width(), top + h - 50});
	    });
	result->movableByUser = true;

	auto minimiseButton = makeFormTransparentCornerButton("\u21B8", 10, debugFillColour);
	result->attach(minimiseButton);
	minimiseButton->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    auto psParent = std::dynamic_pointer_cast<VXScriptDebugger>(button.parent());
		    ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
		    // The task holds a shared pointer, so the window still exists when it runs, even if it
		    // was closed in between.
		    widgDeferTask([psParent] { psParent->toggleMinimized(); });
	    });

	W_BUTINIT closeInit;
	closeInit.id = debuggerCloseButtonId;
	closeInit.pText = _("Close");
	closeInit.displayFunction = intDisplayImageHighlight;
	closeInit.userData2 = packImageIds(0, 45, 43);
	auto closeButton = std::make_shared<W_BUTTON>(&closeInit);
	result->attach(closeButton);
	closeButton->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = debuggerOf(psWidget))
		    {
			    psWidget->setGeometry(VxRect{psParent->width() - 15, 0, psParent->width(), 15});
		    }
	    });
	closeButton->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    if (debuggerOf(&button) != nullptr)
		    {
			    // Closing drops the window that owns this button, so it waits until the click has
			    // been handled.
			    widgDeferTask([] { jsDebugClose(); });
		    }
	    });

	result->panelTabs = std::make_shared<NoBackgroundTabWidget>(0);
	result->attach(result->panelTabs);
	result->panelTabs->setButtonAlignment(MultibuttonWidget::ButtonAlignmentCenter);
	for (int i = 0; i < int(std::size(panelTabTexts)); ++i)
	{
		result->panelTabs->addButton(i, makeDebugButton(panelTabTexts[i]));
	}
	result->panelTabs->addOnChooseHandler(
	    [](MultibuttonWidget &, int value)
	    {
		    widgDeferTask(
		        [value]
		        {
			        // The window may have closed between the click and this task, so the module's
			        // pointer is tested when the task runs.
			        if (openDebugger)
			        {
				        openDebugger->switchPanel(ScriptDebuggerPanel(uint32_t(value)));
			        }
		        });
	    });
	result->panelTabs->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = debuggerOf(psWidget))
		    {
			    // The bar is 24 high, the same as the buttons from makeDebugButton, and starts
			    // below the title strip, which ends at 29.
			    psWidget->setGeometry(VxRect{5, 34, psParent->width() - 5, 58});
		    }
	    });

	// Comes after the tab bar is set up, because switchPanel reads its geometry. openDebugger is
	// still null at this point, so building the first panel cannot rely on openScriptDebugger().
	result->switchPanel(Main);
	return result;
}

void VXScriptDebugger::display(int xOffset, int yOffset)
{
	const int x0 = x() + xOffset, y0 = y() + yOffset, x1 = x0 + width(), y1 = y0 + height();
	const int W = pie_GetRenderWidth(), H = pie_GetRenderHeight();
	// The faint margin reaches 6 pixels beyond the window and is clipped to the screen.
	pie_FillRectColour(float(std::max(x0 - 6, 0)), float(std::max(y0 - 6, 0)), float(std::min(x1 + 6, W)),
	                   float(std::min(y1 + 6, H)), pal_RGBA(0, 0, 0, 40));
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(5, 0, 15, 170));
	const PIELIGHT frame = pal_RGBA(255, 255, 255, 150);
	pie_DrawBoxOutline(x0, y0, x1, y1, frame, frame);
	titleText.setText(VxString::fromUtf8(_("Script Debugger")), font_regular_bold);
	// The title sits 5 pixels right of the middle: in a window 588 wide, a title of 118 starts at
	// (588 - 118 - 10) / 2 + 10 = 240 and so centres on 299, not 294.
	titleText.render(float(x0 + (width() - titleText.width() - 10) / 2 + 10),
	                 float(y0 + 5 + (24 - titleText.lineSize()) / 2 - titleText.aboveBase()), pal_Colours[60]);
}

void VXScriptDebugger::switchPanel(ScriptDebuggerPanel panel)
{
	// The widget is tested too, so a panel is still built when none exists, even if currentPanel
	// already has that value.
	if (panel == currentPanel && currentPanelWidget)
	{
		return;
	}
	if (currentPanelWidget)
	{
		widgClearFocusFrom(currentPanelWidget.get());
		currentPanelWidget.reset();
	}
	// Copied into the layout function below: with the bar's bottom at 58, a panel starts at 78.
	const int tabBarBottom = panelTabs->geometry().y1;
	std::shared_ptr<WIDGET> newPanel;
	switch (panel)
	{
	case Main:
		newPanel = VxMainPanel::make(readOnly);
		break;
	case Selected:
		newPanel = createSelectedPanel();
		break;
	case Contexts:
		newPanel = createContextsPanel();
		break;
	case Players:
		newPanel = createPlayersPanel();
		break;
	case Triggers:
		newPanel = createTriggersPanel();
		break;
	case Messages:
		newPanel = VxScriptMessagesPanel::make();
		break;
	case Labels:
		newPanel = createLabelsPanel();
		break;
	case Graphics:
		newPanel = VxGraphicsPanel::make();
		break;
	default:
		debug(LOG_ERROR, "Panel not implemented yet");
		break;
	}
	if (newPanel)
	{
		attach(newPanel);
		newPanel->setCalcLayout(
		    [tabBarBottom](WIDGET *psWidget)
		    {
			    auto psParent = psWidget->parent();
			    ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
			    psWidget->setGeometry(VxRect{15, tabBarBottom + 20, psParent->width() - 15, psParent->height() - 15});
		    });
	}
	currentPanelWidget = newPanel;
	currentPanel = panel;
}

std::shared_ptr<WIDGET> VXScriptDebugger::createSelectedPanel()
{
	// Shows the model kept by selected(), so an object picked while another tab was showing
	// appears once this one is opened.
	auto table = JSONTableWidget::make("Selected Object:");
	if (!selectedObjectModel.empty())
	{
		table->updateData(selectedObjectModel, false);
	}
	return table;
}

std::shared_ptr<WIDGET> VXScriptDebugger::createContextsPanel()
{
	// shared_from_this() needs a shared pointer to own the window already, so this and the similar
	// functions below cannot be called from the constructor.
	return VxScriptContextsPanel::make(std::static_pointer_cast<VXScriptDebugger>(shared_from_this()));
}

std::shared_ptr<WIDGET> VXScriptDebugger::createPlayersPanel()
{
	return VxScriptPlayersPanel::make(std::static_pointer_cast<VXScriptDebugger>(shared_from_this()));
}

std::shared_ptr<WIDGET> VXScriptDebugger::createTriggersPanel()
{
	return VxScriptTriggersPanel::make(std::static_pointer_cast<VXScriptDebugger>(shared_from_this()));
}

std::shared_ptr<WIDGET> VXScriptDebugger::createLabelsPanel()
{
	return VxScriptLabelsPanel::make(std::static_pointer_cast<VXScriptDebugger>(shared_from_this()));
}

// Unlike labels, messages have no snapshot in the window, so there is nothing to update while
// another tab is showing.
void VXScriptDebugger::updateMessages()
{
	if (currentPanel != Messages)
	{
		return;
	}
	if (auto panel = std::dynamic_pointer_cast<VxScriptMessagesPanel>(currentPanelWidget))
	{
		VxScriptMessagesPanel::fillMessageModel(*panel);
	}
}

// Replaces the snapshot only; the panel on display is not told, so whoever calls this must refresh
// its own view afterwards. The same holds for updateTriggerSnapshot.
void VXScriptDebugger::updateModelMap()
{
	modelMap = debugInterface->debug_GetGlobalsSnapshot();
}

void VXScriptDebugger::updateTriggerSnapshot()
{
	triggerSnapshot = debugInterface->debug_GetTimersSnapshot();
}

void VXScriptDebugger::updateLabelModel()
{
	// Refreshed before the tab test, so a Labels panel opened later finds current data in the
	// window.
	labelInfo = debugInterface->debug_GetLabelInfo();
	if (currentPanel != Labels)
	{
		return;
	}
	if (auto panel = std::dynamic_pointer_cast<VxScriptLabelsPanel>(currentPanelWidget))
	{
		panel->updateLabelTable();
	}
}

void VXScriptDebugger::selected(const BASE_OBJECT *psObj)
{
	// Stored whichever tab is showing, for createSelectedPanel to use later; the table is updated
	// directly only if it is the current panel.
	selectedObjectModel = fillSelectedObjectModel(psObj);
	if (currentPanel != Selected)
	{
		return;
	}
	auto psSelectedTable = std::dynamic_pointer_cast<JSONTableWidget>(currentPanelWidget);
	ASSERT_OR_RETURN(, psSelectedTable != nullptr, "selected table widget is null?");
	psSelectedTable->updateData(selectedObjectModel, false);
}
