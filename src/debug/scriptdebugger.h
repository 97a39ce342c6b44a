// The script debugger: a movable debug-mode window over the running game that shows and edits the state of the
// scripts and of the game. The script engine opens and closes it; the game tells it of selections, message changes
// and label changes.
#pragma once

#include <functional>
#include <memory>

struct BASE_OBJECT;
class W_BUTTON;
class WIDGET;

// Opening takes the engine's debug interface: jsDebugCreate in "src/debug/debuggerwindow.h".
// Closes the debugger if open and runs its on-close callback once; always true.
bool jsDebugClose();
// Whether a debugger window is open.
bool jsDebugIsOpen();

// Hooks of the game; each does nothing while no debugger is open.
void jsDebugNotifyMessagesChanged();
void jsDebugNotifySelected(const BASE_OBJECT *psObj);
void jsDebugNotifyLabelsChanged();

// The button every debugger panel uses: text in font style 0 on the debugger's fill, 10 pixels wider than its text
// and 24 high, at (0, 0).
std::shared_ptr<W_BUTTON> makeDebugButton(const char *text);
void TabButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset);
