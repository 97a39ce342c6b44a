// The lobby's options popovers (the host's lobby options and the advanced hosting options): each opens on an
// overlay screen of its own above the lobby, where a click outside it or Escape closes it.
#pragma once

#include "lib/widget/widget.h"

#include <functional>
#include <memory>

// Puts `popover` on a new overlay screen above `below`, placed by `layout` whenever the screen's size changes, and
// gives the overlay screen back. A click outside the popover or Escape takes the overlay away and then runs
// `closed`. The lobby screen's focus is dropped, so its keys go to the popover.
std::shared_ptr<W_SCREEN> openOptionsPopover(const std::shared_ptr<W_SCREEN> &below,
                                             const std::shared_ptr<WIDGET> &popover,
                                             const std::function<void(WIDGET *)> &layout,
                                             const std::function<void()> &closed);

// The popovers' face: the dark panel colour, nearly opaque whatever the palette says, in a light frame.
void displayOptionsPopoverFace(int x0, int y0, int x1, int y1);
