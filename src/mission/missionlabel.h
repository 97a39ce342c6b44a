// The labels of the mission displays (countdowns, transporter capacity, result title): placed in their form.
#pragma once

#include "lib/widget/widget.h"

#include <string>

inline W_LABINIT missionLabelInit(uint32_t formID, uint32_t id, uint32_t style, int x, int y, int width, int height,
                                  std::string text = {})
{
	W_LABINIT label;
	label.formID = formID;
	label.id = id;
	label.style = style;
	label.x = int16_t(x);
	label.y = int16_t(y);
	label.width = uint16_t(width);
	label.height = uint16_t(height);
	label.text = VxString::fromUtf8(text);
	return label;
}
