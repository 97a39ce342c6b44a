// The full-screen click form under the in-game overlay screens: it dims the game behind the overlay, and a click
// on it (outside the overlay's own forms) or Escape ends the overlay through the owner's handlers.
#pragma once

#include "lib/widget/widget.h"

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
