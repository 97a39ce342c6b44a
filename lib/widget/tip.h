// The one tooltip: shown beside the widget the mouse rests on, hidden by a click until the mouse leaves it.
#pragma once

#include <cstdint>

#include "lib/ivis_opengl/pietypes.h"

enum TooltipState
{
	TOOLTIP_WAITING = 0,
	TOOLTIP_SHOWN = 1,
	TOOLTIP_DISMISSED = 2,
};

void tooltipReset();
void tooltipSetTextColour(PIELIGHT colour);
void tooltipClearLines();
// One step of the state machine and the drawing; the display pass calls it after every screen is drawn.
void tooltipDisplay();
TooltipState tooltipState();
