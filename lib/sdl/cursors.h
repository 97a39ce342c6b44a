// Mouse cursors: the wanted cursor, the two cursor sets and the once-per-frame hand-over.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum CURSOR : int
{
	CURSOR_ARROW,
	CURSOR_DEST,
	CURSOR_RING,
	CURSOR_TARGET,
	CURSOR_LARROW,
	CURSOR_RARROW,
	CURSOR_DARROW,
	CURSOR_UARROW,
	CURSOR_DEFAULT,
	CURSOR_PLAIN,
	CURSOR_ATTACH,
	CURSOR_ATTACK,
	CURSOR_BOMB,
	CURSOR_BRIDGE,
	CURSOR_BUILD,
	CURSOR_EMBARK,
	CURSOR_DISEMBARK,
	CURSOR_FIX,
	CURSOR_GUARD,
	CURSOR_ECM,
	CURSOR_LOCKON,
	CURSOR_SCOUT,
	CURSOR_SMALL_ARROW,
	CURSOR_MOVE,
	CURSOR_NOTPOS,
	CURSOR_PICKUP,
	CURSOR_REPAIR,
	CURSOR_SELECT,
	CURSOR_MAX
};

void vxSetCursor(CURSOR cursor);
void loadColourCursors();
void loadBuiltInCursors();
void freeCursors();
void reloadCursors();
void applyCursor();
void forceCursorReapply();

// For checks: how often a cursor was handed to the window system, and the wanted and applied ids.
unsigned cursorHandOverCount();
CURSOR cursorWanted();
CURSOR cursorApplied();
bool cursorsBuiltInLoaded();
// The 32 rows of a built-in picture ('X' black, '.' white, ' ' transparent).
const std::array<std::string, 32> &builtInCursorPicture(CURSOR id);

// Scales a w x h RGBA image and its hot spot by the percentage; false when nothing changes.
bool scaleCursorSize(unsigned scale, unsigned &width, unsigned &height, int &hotX, int &hotY);
