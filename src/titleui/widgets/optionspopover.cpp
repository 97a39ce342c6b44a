/*
 * Stacks a full-screen click catcher and the popover inside it on a new overlay screen, sends
 * click and cancel to one shared close routine, and paints the popovers' common background.
 */
#include "src/titleui/widgets/optionspopover.h"

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/screen.h"

#include <algorithm>

std::shared_ptr<W_SCREEN> openOptionsPopover(const std::shared_ptr<W_SCREEN> &below,
                                             const std::shared_ptr<WIDGET> &popover,
                                             const std::function<void(WIDGET *)> &layout,
                                             const std::function<void()> &closed)
{
	auto overlay = W_SCREEN::make();
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
	// The close routine is stored in a form that the overlay itself holds, so a strong pointer
	// here would keep the screen alive through its own child.
	std::weak_ptr<W_SCREEN> weakOverlay = overlay;
	auto close = [weakOverlay, closed]
	{
		if (auto screen = weakOverlay.lock())
			widgUnregisterOverlayScreen(screen);
		if (closed)
			closed();
	};
	clickForm->onClick = close;
	clickForm->onCancel = close;
	overlay->psForm->attach(clickForm);
	clickForm->attach(popover);
	popover->setCalcLayout(layout);
	widgRegisterOverlayScreenAbove(overlay, below);
	// The focus change runs deferred, and the lower screen may be gone by then, hence the weak
	// pointer.
	std::weak_ptr<W_SCREEN> weakBelow = below;
	widgDeferTask(
	    [weakBelow]
	    {
		    if (auto screen = weakBelow.lock())
			    screen->setFocus(nullptr);
	    });
	return overlay;
}

void displayOptionsPopoverFace(int x0, int y0, int x1, int y1)
{
	PIELIGHT fill = pal_Colours[95];
	// A palette alpha of 100 is raised to 220, while 240 stays 240.
	fill.a = std::max<uint8_t>(fill.a, 220);
	pie_FillRectColour(x0, y0, x1, y1, fill);
	const PIELIGHT border = pal_RGBA(255, 255, 255, 175);
	pie_DrawBoxOutline(x0, y0, x1, y1, border, border);
}
