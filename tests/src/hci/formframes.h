// The display pass for fixtures without a renderer. The game opens and closes its animated forms as it draws them,
// and the display pass draws nothing without a renderer; so these fixtures run the display of every animated form
// a drawn frame would reach. They advance the frame clock (realTimeUpdate) once a frame, as the game loop does.
#pragma once

#include "lib/gamelib/gtime.h"
#include "lib/widget/screen.h"
#include "src/hci/intforms.h"

#include <initializer_list>
#include <memory>
#include <vector>

// As the display pass walks a screen: its root form always, below it the visible widgets of shown children.
inline void displayAnimatedForms(WIDGET &widget, int xOffset, int yOffset)
{
	if (auto *form = dynamic_cast<IntFormAnimated *>(&widget))
		form->display(xOffset, yOffset);
	if (const auto *form = dynamic_cast<const W_FORM *>(&widget); form && (form->childrenSuppressed || form->isMinimized()))
		return;
	// A form that finishes closing deletes itself and calls back, which may change the list walked.
	const std::vector<std::shared_ptr<WIDGET>> children = widget.children();
	for (const auto &child : children)
		if (child->visible())
			displayAnimatedForms(*child, xOffset + widget.x(), yOffset + widget.y());
}

// The display pass of a frame over the screens and the overlay screens.
inline void displayAnimatedForms(std::initializer_list<std::shared_ptr<W_SCREEN>> screens)
{
	for (const auto &screen : screens)
		if (screen && screen->psForm)
			displayAnimatedForms(*screen->psForm, 0, 0);
	widgForEachOverlayScreen([](const std::shared_ptr<W_SCREEN> &overlay, uint16_t) {
		if (overlay->psForm)
			displayAnimatedForms(*overlay->psForm, 0, 0);
		return true;
	});
}
