// The full-screen click form under the in-game overlay screens: it dims the game behind the overlay, and a click
// on it (outside the overlay's own forms) or Escape ends the overlay through the owner's handlers.
#pragma once

#include "lib/widget/screen.h"
#include "lib/widget/widget.h"

#include <chrono>
#include <functional>

class VxOverlayClickForm : public W_CLICKFORM
{
public:
	explicit VxOverlayClickForm(const W_FORMINIT *init);
	// A clickable form of the whole screen that follows the screen size.
	static W_FORMINIT fullScreenInit(uint32_t formId);
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	// Takes the keyboard focus from the overlay's widgets.
	virtual void clearFocusAndEditing();
	// On Escape this frame: clears the focus and runs the cancel handler; true when the handler ran.
	bool handleEscape();

	PIELIGHT m_backgroundColour;
	std::function<void()> m_onClickedFunc;
	std::function<void()> m_onCancelPressed;
};

// An overlay screen that stops the game while it is open, where it may (not in a networked game, not while game
// time was stopped by another): it then dims the game and shows "PAUSED"; otherwise its root form is hidden and
// the game goes on. It resumes only what it stopped.
class VxPausingOverlayScreen : public W_SCREEN
{
public:
	void pauseGameIfNeeded();
	void unpauseGameIfNeeded();
	// Unless forced, a close within `minimumOpenTime` of the last opening is ignored; the close function runs once.
	void closeScreen(bool force);
	// The root click form's outside click closes unforced, Escape forced.
	void connectCloseHandlers(VxOverlayClickForm &root);

	std::function<void()> onCloseFunc;
	std::chrono::steady_clock::time_point lastOpenedTime;
	std::chrono::milliseconds minimumOpenTime{0};
	bool stoppedGameTime = false;
	bool setPauseStates = false;
	// The options frame frees the mouse while it pauses the game and traps it again after.
	bool freesMouse = false;
};
