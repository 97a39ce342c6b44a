// The per-frame passes: mouse events, drags, hover and run of a screen and the overlay screens above it, the
// display in z-order, and the fixed points where deferred tasks, widget removals and overlay removals happen.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxwindow.h"
#include "lib/widget/screen.h"
#include "lib/widget/tip.h"
#include "lib/widget/widget_local.h"

namespace
{
// Overlays are kept in descending z-order: the first entry is the topmost, asked first for the
// pointer and drawn last.
struct OverlayScreen
{
	std::shared_ptr<W_SCREEN> psScreen;
	uint16_t zOrder;
};

std::weak_ptr<WIDGET> psMouseOverWidget;
// Held weakly: a screen the game has closed (the interface of a game that ended) must go with its widgets, or the
// pointer would stay over its root form and the next game's world would take no click until a widget pass.
std::weak_ptr<W_SCREEN> psMouseOverWidgetScreen;
std::shared_ptr<W_SCREEN> psClickDownWidgetScreen;
std::array<WIDGET_KEYSTATE, 3> keyStates;
WIDGET_KEY lastReleasedKey = WKEY_NONE;
std::deque<std::shared_ptr<WIDGET>> widgetDeletionQueue;
std::vector<std::function<void()>> widgetTaskQueue;
std::vector<OverlayScreen> overlays;
// Holds the same screens as overlays, for membership tests; a screen waiting in overlaysToDelete
// is still in both.
std::unordered_set<std::shared_ptr<W_SCREEN>> overlaySet;
std::unordered_set<std::shared_ptr<W_SCREEN>> overlaysToDelete;
bool mouseInputEnabled = true;
bool widgetLibraryStarted = false;
bool debugOutlineEnabled = false;
bool outlineModeOn = false;

// Left Ctrl + 2 x left Shift, held in this order, toggles the outline of every widget.
constexpr std::array<int, 15> debugSequence{0, 2, 1, 2, 0, 2, 1, 2, 0, 3, 0, 2, 1, 2, 0};
// Index of the step of debugSequence matched last, -1 for none.
int debugSequenceCursor = -1;

// Unregistering only queues a screen; this carries it out. Call it where nothing is iterating
// overlays itself, as erase_if would invalidate the loop. The passes walk copies for that reason.
void widgProcessOverlayRemovals()
{
	if (overlaysToDelete.empty())
	{
		return;
	}
	std::erase_if(overlays, [](const OverlayScreen &o) { return overlaysToDelete.count(o.psScreen) != 0; });
	for (const auto &psScreen : overlaysToDelete)
	{
		overlaySet.erase(psScreen);
	}
	overlaysToDelete.clear();
}

void widgProcessDeletionQueue()
{
	while (!widgetDeletionQueue.empty())
	{
		// Popped before focus is cleared, so that clearing may queue more widgets; the local
		// pointer keeps this one alive meanwhile.
		const auto psWidget = widgetDeletionQueue.front();
		widgetDeletionQueue.pop_front();
		widgClearFocusFrom(psWidget.get());
	}
}

// Makes a target the widget under the pointer, unless it is hidden or transparent or another
// widget already holds the pointer in this pass. highlight is called on a change alone, so a
// pointer resting on a widget causes no repeats. Moving to another screen also ends the old
// screen's highlight.
void widgHighlight(const std::shared_ptr<WIDGET> &psWidget, W_CONTEXT *psContext)
{
	if (!psWidget->visible() || psWidget->isTransparentToMouse())
	{
		return;
	}
	auto psCurrent = psMouseOverWidget.lock();
	if (psCurrent == nullptr)
	{
		psMouseOverWidget = psWidget;
	}
	else if (psCurrent != psWidget)
	{
		return;
	}
	auto psScreen = psWidget->screenPointer();
	if (psScreen == nullptr)
	{
		psMouseOverWidgetScreen.reset();
		return;
	}
	if (psScreen->lastHighlight.lock() != psWidget)
	{
		if (auto psOld = psScreen->lastHighlight.lock())
		{
			psOld->highlightLost();
		}
		psScreen->lastHighlight = psWidget;
		psWidget->highlight(psContext);
	}
	if (const auto psOverScreen = psMouseOverWidgetScreen.lock(); psOverScreen != psScreen)
	{
		if (psOverScreen != nullptr)
		{
			if (auto psOld = psOverScreen->lastHighlight.lock())
			{
				psOld->highlightLost();
			}
			psOverScreen->lastHighlight.reset();
		}
		psMouseOverWidgetScreen = psScreen;
	}
}

// Overlays first, highest z-order first; then the screen's own tree.
std::shared_ptr<WIDGET> findTarget(const std::shared_ptr<W_SCREEN> &psScreen, W_CONTEXT *psContext, WIDGET_KEY key,
                                   bool wasPressed)
{
	std::shared_ptr<WIDGET> psTarget;
	const auto current = overlays; // a handler may register overlays
	for (const OverlayScreen &overlay : current)
	{
		if (overlay.psScreen->psForm == nullptr)
		{
			continue;
		}
		// The search may change the context, so each overlay gets a fresh copy and the caller's is
		// replaced on a hit. After misses the screen's own tree still starts from the original
		// position.
		W_CONTEXT context = *psContext;
		psTarget = overlay.psScreen->psForm->findMouseTargetRecursive(&context, key, wasPressed);
		if (psTarget != nullptr)
		{
			*psContext = context;
			break;
		}
	}
	widgProcessOverlayRemovals();
	if (psTarget == nullptr && psScreen->psForm != nullptr)
	{
		psTarget = psScreen->psForm->findMouseTargetRecursive(psContext, key, wasPressed);
	}
	return psTarget;
}

WIDGET_KEY keyOfButton(MOUSE_KEY_CODE button)
{
	switch (button)
	{
	case MOUSE_LMB:
		return WKEY_PRIMARY;
	case MOUSE_RMB:
		return WKEY_SECONDARY;
	default:
		return WKEY_NONE;
	}
}

void processMouseEvents(const std::shared_ptr<W_SCREEN> &psScreen)
{
	const auto events = inputGetClickEvents(); // a handler may start a new frame of input
	for (const MousePress &event : events)
	{
		const WIDGET_KEY key = keyOfButton(event.key);
		if (key == WKEY_NONE || event.action == MousePress::None)
		{
			continue;
		}
		const bool wasPressed = event.action == MousePress::Press;
		W_CONTEXT context{0, 0, event.x, event.y};
		WIDGET_KEYSTATE &state = keyStates[key];
		if (state.dragTarget != nullptr)
		{
			// While a key drags a widget, its events go there wherever the pointer is. The copied
			// pointer keeps the widget alive should the call clear state.dragTarget.
			const auto psTarget = state.dragTarget;
			psTarget->processMouseDragEvent(context, key, &state, true);
			psClickDownWidgetScreen.reset();
			state.pressed = wasPressed;
			lastReleasedKey = key;
			continue;
		}
		state.pressed = wasPressed;
		if (auto psTarget = findTarget(psScreen, &context, key, wasPressed))
		{
			widgHighlight(psTarget, &context);
			// widgHighlight may have refused the target because it is hidden, transparent or not
			// the first widget taken in this pass. Such a target gets no click.
			if (psMouseOverWidget.lock() == psTarget)
			{
				auto psClicked = psTarget->processClick(&context, key, wasPressed);
				if (wasPressed)
				{
					psClickDownWidgetScreen = psClicked->screenPointer();
					if (psClicked->capturesMouseDrag(key))
					{
						state.dragTarget = psClicked;
						// Offset plus local position gives screen coordinates, the form in which
						// later drag contexts arrive: offset 100 and mx 20 are stored as 120.
						state.initialContext = state.lastContext =
						    W_CONTEXT{0, 0, context.xOffset + context.mx, context.yOffset + context.my};
					}
				}
				else
				{
					psClickDownWidgetScreen.reset();
				}
			}
		}
		lastReleasedKey = key;
	}
}
} // namespace

namespace widget_local
{
std::weak_ptr<WIDGET> &mouseOverWidget()
{
	return psMouseOverWidget;
}

std::deque<std::shared_ptr<WIDGET>> &deletionQueue()
{
	return widgetDeletionQueue;
}

bool libraryStarted()
{
	return widgetLibraryStarted;
}

bool outlineMode()
{
	return outlineModeOn;
}

uint64_t ticks()
{
	return vxGetTicks();
}

uint32_t frameTime()
{
	return realTime;
}

namespace
{
uint32_t runPasses = 0;
}

uint32_t frameNumber()
{
	return runPasses;
}
} // namespace widget_local

bool widgStartup()
{
	widgetLibraryStarted = true;
	tooltipReset();
	return true;
}

void widgReset()
{
	tooltipReset();
}

void widgShutdown()
{
	psClickDownWidgetScreen.reset();
	// A widget the pointer was over may outlive its screen (a panel a game holds on to): the next start's world
	// would take the pointer as over a widget until its first widget pass.
	psMouseOverWidget.reset();
	psMouseOverWidgetScreen.reset();
	keyStates = {};
	tooltipClearLines();
	overlays.clear();
	overlaySet.clear();
	overlaysToDelete.clear();
	// Queued widgets still get their focus cleared, whereas deferred tasks are dropped without
	// running.
	widgProcessDeletionQueue();
	widgetTaskQueue.clear();
	widgetLibraryStarted = false;
}

// The order is fixed: clicks, running drags, hover, run calls, deferred tasks, removals. The
// returned list belongs to the screen and is emptied by its next pass, so copy what must last
// longer.
const std::vector<std::shared_ptr<WIDGET>> &widgRunScreen(const std::shared_ptr<W_SCREEN> &psScreen)
{
	static const std::vector<std::shared_ptr<WIDGET>> none;
	ASSERT_OR_RETURN(none, psScreen != nullptr, "Invalid screen pointer");
	++widget_local::runPasses;
	psScreen->retWidgets.clear();
	widgProcessOverlayRemovals();
	psMouseOverWidget.reset();
	lastReleasedKey = WKEY_NONE;

	// Disabling input stops click events alone; drags, hover and run calls go on.
	if (mouseInputEnabled)
	{
		processMouseEvents(psScreen);
	}

	const W_CONTEXT dragContext{0, 0, getMouseX(), getMouseY()};
	for (WIDGET_KEY key : {WKEY_PRIMARY, WKEY_SECONDARY})
	{
		WIDGET_KEYSTATE &state = keyStates[key];
		if (state.pressed && state.dragTarget != nullptr)
		{
			const auto psTarget = state.dragTarget;
			psTarget->processMouseDragEvent(dragContext, key, &state, false);
		}
	}

	// Hover comes after the clicks, so a widget clicked in this pass keeps the pointer while it
	// lives, even if its handler opened something above it.
	W_CONTEXT hoverContext{0, 0, getMouseX(), getMouseY()};
	if (auto psTarget = findTarget(psScreen, &hoverContext, WKEY_NONE, true))
	{
		widgHighlight(psTarget, &hoverContext);
	}
	else
	{
		psMouseOverWidgetScreen.reset();
	}

	const auto current = overlays;
	for (const OverlayScreen &overlay : current)
	{
		if (const auto psForm = overlay.psScreen->psForm)
		{
			W_CONTEXT context{0, 0, getMouseX(), getMouseY()};
			psForm->runRecursive(&context);
			psForm->run(&context);
		}
	}
	widgProcessOverlayRemovals();
	if (const auto psForm = psScreen->psForm)
	{
		W_CONTEXT context{0, 0, getMouseX(), getMouseY()};
		psForm->runRecursive(&context);
	}

	// Taken out of the queue first, so a task deferred by a task waits for the next pass instead
	// of growing this loop. The clear afterwards releases what the tasks captured before the
	// deletion queue is handled.
	auto tasks = std::move(widgetTaskQueue);
	widgetTaskQueue.clear();
	for (auto &task : tasks)
	{
		task();
	}
	tasks.clear();

	widgProcessDeletionQueue();
	widgProcessOverlayRemovals();
	return psScreen->retWidgets;
}

void widgDisplayScreen(const std::shared_ptr<W_SCREEN> &psScreen)
{
	ASSERT_OR_RETURN(, psScreen != nullptr, "Invalid screen pointer");
	// The chord is 1 for Ctrl, 2 for Shift and 3 for both. With the cursor at 4 (both up), Shift
	// alone moves it to 5 and holding it stays there. Both at once give 3, which matches neither
	// step and sends the cursor back to -1.
	const int chord = (keyDown(KEY_LCTRL) ? 1 : 0) + (keyDown(KEY_LSHIFT) ? 2 : 0);
	if (debugSequenceCursor == int(debugSequence.size()) - 1)
	{
		debugSequenceCursor = -1;
	}
	else if (debugSequenceCursor >= 0 && chord == debugSequence[size_t(debugSequenceCursor)])
	{
		// held: stays
	}
	else if (chord == debugSequence[size_t(debugSequenceCursor + 1)])
	{
		++debugSequenceCursor;
	}
	else
	{
		debugSequenceCursor = -1;
	}
	// True in the one frame that reaches index 14. The next frame resets the cursor first, so the
	// outline toggles once per sequence.
	if (debugSequenceCursor == int(debugSequence.size()) - 1)
	{
		debugOutlineEnabled = !debugOutlineEnabled;
	}

	const bool drawing = gfx_api::context::isInitialized() && gfx_api::context::get().shouldDraw();
	widgProcessOverlayRemovals();
	W_CONTEXT context{0, 0, getMouseX(), getMouseY()};
	if (const auto psForm = psScreen->psForm)
	{
		psForm->processCallbacksRecursive(&context);
		if (drawing)
		{
			psForm->displayRecursive(WidgetGraphicsContext());
		}
	}
	const auto current = overlays;
	// Walked backwards, lowest z-order first, so that higher overlays are painted over lower ones.
	for (auto it = current.rbegin(); it != current.rend(); ++it)
	{
		if (const auto psForm = it->psScreen->psForm)
		{
			psForm->processCallbacksRecursive(&context);
			if (drawing)
			{
				psForm->displayRecursive(WidgetGraphicsContext());
			}
		}
	}
	widgProcessOverlayRemovals();
	widgProcessDeletionQueue();
	if (drawing)
	{
		tooltipDisplay();
		if (debugOutlineEnabled && psScreen->psForm != nullptr)
		{
			outlineModeOn = true;
			psScreen->psForm->displayRecursive(WidgetGraphicsContext());
			outlineModeOn = false;
		}
	}
}

void widgDeferTask(std::function<void()> task)
{
	widgetTaskQueue.push_back(std::move(task));
}

void widgRegisterOverlayScreen(const std::shared_ptr<W_SCREEN> &psScreen, uint16_t zOrder)
{
	if (psScreen == nullptr)
	{
		return;
	}
	// An overlay with this z-order is accepted for a spectating player alone; for others the call
	// does nothing. The index check guards the player lookup.
	if (zOrder == 65532)
	{
		const bool spectator = selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator;
		if (!spectator)
		{
			return;
		}
	}
	// Registering again cancels a queued removal. The same z-order keeps the old place; another
	// one takes the screen out and inserts it afresh, so no second entry is added here.
	const auto found =
	    std::find_if(overlays.begin(), overlays.end(), [&](const OverlayScreen &o) { return o.psScreen == psScreen; });
	if (found != overlays.end())
	{
		if (overlaysToDelete.erase(psScreen) != 0)
		{
			debug(LOG_VX, "Overlay was queued for deletion, but is being re-added - clear the queued deletion");
		}
		if (found->zOrder == zOrder)
		{
			return;
		}
		overlays.erase(found);
	}
	// Finds the end of the entries at or above zOrder: 20 into 30, 20, 20, 10 goes to index 3,
	// below the older overlays of equal order.
	const auto at = std::partition_point(overlays.begin(), overlays.end(),
	                                     [&](const OverlayScreen &o) { return o.zOrder >= zOrder; });
	overlays.insert(at, OverlayScreen{psScreen, zOrder});
	overlaySet.insert(psScreen);
}

void widgRegisterOverlayScreenAbove(const std::shared_ptr<W_SCREEN> &psScreen,
                                    const std::shared_ptr<W_SCREEN> &psBelowScreen)
{
	const auto below = std::find_if(overlays.begin(), overlays.end(),
	                                [&](const OverlayScreen &o) { return o.psScreen == psBelowScreen; });
	// Sharing the z-order of psBelowScreen and standing before it puts the screen directly above
	// it while the list stays sorted. If psBelowScreen is not registered, the screen goes in at
	// z-order 0, above the others at 0.
	if (below != overlays.end())
	{
		const uint16_t zOrder = below->zOrder;
		overlays.insert(below, OverlayScreen{psScreen, zOrder});
	}
	else
	{
		const auto at =
		    std::find_if(overlays.begin(), overlays.end(), [](const OverlayScreen &o) { return o.zOrder == 0; });
		overlays.insert(at, OverlayScreen{psScreen, 0});
	}
	overlaySet.insert(psScreen);
}

void widgUnregisterOverlayScreen(const std::shared_ptr<W_SCREEN> &psScreen)
{
	if (overlaySet.count(psScreen) != 0)
	{
		overlaysToDelete.insert(psScreen);
	}
	// The screen stays listed, drawn and under the pointer until the next widget pass removes it and works out
	// what the pointer is over.
}

bool widgIsRegisteredOverlayScreen(const std::shared_ptr<W_SCREEN> &psScreen)
{
	// Still true for a screen whose removal is queued, until that removal is carried out.
	return overlaySet.count(psScreen) != 0;
}

// func is called from the topmost overlay down and ends the walk by returning false. It may
// register or unregister overlays, as neither affects the copy.
void widgForEachOverlayScreen(const std::function<bool(const std::shared_ptr<W_SCREEN> &, uint16_t)> &func)
{
	const auto current = overlays;
	for (const OverlayScreen &overlay : current)
	{
		if (!func(overlay.psScreen, overlay.zOrder))
		{
			break;
		}
	}
	widgProcessOverlayRemovals();
}

void widgOverlaysScreenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	const auto current = overlays;
	for (auto it = current.rbegin(); it != current.rend(); ++it)
	{
		if (it->psScreen->psForm != nullptr)
		{
			it->psScreen->screenSizeDidChange(unsigned(oldWidth), unsigned(oldHeight), unsigned(newWidth),
			                                  unsigned(newHeight));
		}
	}
	widgProcessOverlayRemovals();
}

bool isMouseOverScreenOverlayChild(int x, int y)
{
	// A known screen decides the answer, and x and y are ignored. The hit test serves a pointer
	// over a widget without a known screen; it tries the children of each root form, not the form
	// itself.
	if (const auto psOverScreen = psMouseOverWidgetScreen.lock())
	{
		return overlaySet.count(psOverScreen) != 0;
	}
	if (psMouseOverWidget.expired())
	{
		return false;
	}
	bool hit = false;
	for (const OverlayScreen &overlay : overlays)
	{
		if (overlay.psScreen->psForm == nullptr)
		{
			continue;
		}
		for (const auto &psChild : overlay.psScreen->psForm->children())
		{
			if (psChild->visible() && psChild->hitTest(x, y))
			{
				hit = true;
				break;
			}
		}
		if (hit)
		{
			break;
		}
	}
	widgProcessOverlayRemovals();
	return hit;
}

bool isMouseOverScreen(const std::shared_ptr<W_SCREEN> &psScreen)
{
	// With a null psScreen this is true when the pointer is over no screen.
	return psMouseOverWidgetScreen.lock() == psScreen;
}

bool isMouseClickDownOnScreenOverlayChild()
{
	return psClickDownWidgetScreen != nullptr && overlaySet.count(psClickDownWidgetScreen) != 0;
}

void widgSetInputEnabled(bool enabled)
{
	mouseInputEnabled = enabled;
}

bool widgGetInputEnabled()
{
	return mouseInputEnabled;
}

std::weak_ptr<WIDGET> widgGetMouseOverWidget()
{
	return psMouseOverWidget;
}

unsigned widgGetButtonKey_DEPRECATED(const std::shared_ptr<W_SCREEN> &psScreen)
{
	// The screen is merely checked for null. The key is that of the last primary or secondary
	// event handled in the latest pass, press or release, whatever the screen, and WKEY_NONE if
	// there was none.
	ASSERT_OR_RETURN(0, psScreen != nullptr, "Invalid screen pointer");
	return unsigned(lastReleasedKey);
}
