// Button text that must fit its button: the font shrinks step by step, and what still does not fit is cut and
// ends in an ellipsis.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <string>

class VxText;
enum iV_fonts : uint32_t;

// Lays the text out in `font` or the largest smaller font in which it is no wider than `room`; with
// `keepSmallStyles` the two smallest styles are never reached by shrinking. Returns the font used.
iV_fonts fitTextFont(VxText &cache, const std::string &text, iV_fonts font, int room, bool keepSmallStyles);
// Draws laid-out text at (x, y); when it is wider than the button width less 10 it is cut to leave room for the
// ellipsis, drawn 2 pixels after it. Returns whether it was cut.
bool drawTextWithEllipsis(VxText &cache, iV_fonts font, int x, int y, int buttonWidth, PIELIGHT colour);
