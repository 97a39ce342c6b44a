// Mouse cursors: built-in two-colour pictures or colour pictures from the game data, scaled by the
// cursor-scale setting and handed to the window system once per frame when the wanted one changes.
#include "lib/sdl/cursors.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/settings/vexmoorconfig.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Picking a cursor only records an id; applyCursor later hands the matching SDL cursor from this
// table to the system, and skips that while the id and the loaded set are unchanged. The table
// owns its cursors: a loader fills every slot from built-in drawings or PNG files, and freeCursors
// destroys them and empties the slots. One set must be freed before the next is loaded, since the
// loaders overwrite slots without destroying what was there.
std::array<SDL_Cursor *, CURSOR_MAX> cursors{};
bool cursorsInitialised = false;
bool builtInSetLoaded = false;
// CURSOR_MAX here means no cursor has been asked for yet, and handOver then leaves the system
// cursor alone.
CURSOR currentCursor = CURSOR_MAX;
CURSOR appliedCursor = CURSOR_MAX;
unsigned handOvers = 0;

struct CursorPicture
{
	CURSOR id;
	std::array<std::string, 32> rows;
	const char *hotSpot;
};

// The built-in pictures: 'X' an opaque black pixel, '.' an opaque white one, ' ' transparent. Ids that share a
// picture share one drawing; every other id has a picture of its own.
class Canvas
{
public:
	Canvas() { rows.fill(std::string(32, ' ')); }
	void put(int x, int y, char c)
	{
		if (x >= 0 && x < 32 && y >= 0 && y < 32)
			rows[y][x] = c;
	}
	// A filled triangle of `size` rows, outlined in black; toXY maps (row, column) to the picture.
	template <typename F> void triangle(int size, F toXY)
	{
		// Row i holds i + 1 cells, so row 0 is the single-cell tip and the last row is the solid
		// base.
		for (int i = 0; i < size; ++i)
		{
			for (int j = 0; j <= i; ++j)
			{
				auto [x, y] = toXY(i, j);
				put(x, y, (j == 0 || j == i || i == size - 1) ? 'X' : '.');
			}
		}
	}
	// A band between two squared radii around (cx, cy), black at its edges.
	void ring(int cx, int cy, int inner2, int outer2)
	{
		for (int y = 0; y < 32; ++y)
		{
			for (int x = 0; x < 32; ++x)
			{
				// Distances stay squared, which avoids a root: ring(15, 16, 64, 100) covers radii
				// 8 to 10, with black where d2 is below 72 or above 92 and white between.
				const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
				if (d2 >= inner2 && d2 <= outer2)
					put(x, y, (d2 - inner2 < 8 || outer2 - d2 < 8) ? 'X' : '.');
			}
		}
	}
	void box(int x0, int y0, int x1, int y1)
	{
		for (int i = x0; i <= x1; ++i)
		{
			put(i, y0, 'X');
			put(i, y1, 'X');
		}
		for (int i = y0; i <= y1; ++i)
		{
			put(x0, i, 'X');
			put(x1, i, 'X');
		}
	}
	void hline(int x0, int x1, int y)
	{
		for (int x = x0; x <= x1; ++x)
			put(x, y, 'X');
	}
	void vline(int x, int y0, int y1)
	{
		for (int y = y0; y <= y1; ++y)
			put(x, y, 'X');
	}
	void diagonal(int x0, int y0, int length, int dx)
	{
		for (int i = 0; i < length; ++i)
			put(x0 + i * dx, y0 + i, 'X');
	}
	void diamond(int cx, int cy, int radius)
	{
		for (int y = 0; y < 32; ++y)
		{
			for (int x = 0; x < 32; ++x)
			{
				// Steps along both axes are added up, which gives a diamond; the two outermost
				// steps are black, so radius 8 has white up to 6.
				const int d = std::abs(x - cx) + std::abs(y - cy);
				if (d <= radius)
					put(x, y, d >= radius - 1 ? 'X' : '.');
			}
		}
	}
	std::array<std::string, 32> rows;
};

Canvas arrowFrom(int x, int y, int size)
{
	Canvas c;
	c.triangle(size, [&](int i, int j) { return std::pair{x + j, y + i}; });
	return c;
}

// Builds an arrowhead whose tip cell is (tipX, tipY) and whose body widens away from it, so the
// tip can double as the hot spot. Subtracting i / 2 centres each row on the axis: row 4 runs from
// -2 to 2, while row 3, having an even cell count, runs from -1 to 2.
Canvas pointing(int dir, int tipX, int tipY)
{
	Canvas c;
	c.triangle(12,
	           [&](int i, int j)
	           {
		           switch (dir)
		           {
		           case 0: // left
			           return std::pair{tipX + i, tipY + j - i / 2};
		           case 1: // right
			           return std::pair{tipX - i, tipY + j - i / 2};
		           case 2: // down
			           return std::pair{tipX + j - i / 2, tipY - i};
		           default: // up
			           return std::pair{tipX + j - i / 2, tipY + i};
		           }
	           });
	return c;
}

// Shapes are laid down in order and later ones overwrite earlier pixels. The coordinates are tied
// to the hot spots in builtInPictures, so moving a drawing means changing its entry there too.
std::array<std::string, 32> drawPicture(CURSOR id)
{
	Canvas c;
	switch (id)
	{
	case CURSOR_ARROW:
		c = arrowFrom(0, 0, 16);
		break;
	case CURSOR_DEST:
		c.diamond(15, 18, 8);
		c.vline(15, 2, 9);
		break;
	case CURSOR_RING:
		c.ring(15, 16, 64, 100);
		break;
	case CURSOR_TARGET:
	case CURSOR_ATTACK:
		c.ring(15, 15, 64, 100);
		c.hline(3, 27, 15);
		c.vline(15, 3, 27);
		break;
	case CURSOR_LARROW:
		c = pointing(0, 7, 15);
		break;
	case CURSOR_RARROW:
		c = pointing(1, 25, 16);
		break;
	case CURSOR_DARROW:
		c = pointing(2, 15, 24);
		break;
	case CURSOR_UARROW:
		c = pointing(3, 15, 8);
		break;
	case CURSOR_DEFAULT:
	case CURSOR_PLAIN:
		c = arrowFrom(12, 12, 12);
		break;
	case CURSOR_ATTACH:
		c.box(9, 8, 19, 18);
		c.box(15, 11, 25, 21);
		break;
	case CURSOR_BOMB:
		c.ring(16, 16, 0, 64);
		c.vline(16, 4, 8);
		break;
	case CURSOR_BRIDGE:
		for (int x = 6; x < 26; ++x)
		{
			for (int y = 14; y < 19; ++y)
				c.put(x, y, (y == 14 || y == 18) ? 'X' : '.');
		}
		break;
	case CURSOR_BUILD:
		c.box(7, 7, 23, 23);
		c.hline(11, 19, 15);
		c.vline(15, 11, 19);
		break;
	case CURSOR_EMBARK:
	case CURSOR_DISEMBARK:
		c = pointing(2, 16, 22);
		c.hline(8, 24, 25);
		break;
	case CURSOR_FIX:
		c.diagonal(6, 6, 20, 1);
		c.diagonal(25, 6, 20, -1);
		break;
	case CURSOR_GUARD:
		c.ring(16, 17, 64, 100);
		c.box(15, 16, 17, 18);
		break;
	case CURSOR_ECM:
	case CURSOR_LOCKON:
	case CURSOR_SCOUT:
		c.diamond(15, 15, 10);
		break;
	case CURSOR_SMALL_ARROW:
		c = arrowFrom(11, 11, 10);
		break;
	case CURSOR_MOVE:
		c.hline(5, 25, 15);
		c.vline(15, 5, 25);
		c.box(13, 13, 17, 17);
		break;
	case CURSOR_NOTPOS:
		c.ring(15, 17, 64, 100);
		c.diagonal(9, 11, 13, 1);
		break;
	case CURSOR_PICKUP:
		c = pointing(3, 15, 9);
		c.hline(7, 23, 6);
		break;
	case CURSOR_REPAIR:
		c.box(8, 7, 24, 23);
		c.diagonal(10, 9, 13, 1);
		break;
	case CURSOR_SELECT:
		for (int i = 0; i < 6; ++i)
		{
			c.put(7 + i, 7, 'X'), c.put(7, 7 + i, 'X');
			c.put(23 - i, 7, 'X'), c.put(23, 7 + i, 'X');
			c.put(7 + i, 23, 'X'), c.put(7, 23 - i, 'X');
			c.put(23 - i, 23, 'X'), c.put(23, 23 - i, 'X');
		}
		break;
	case CURSOR_MAX:
		break;
	}
	return c.rows;
}

const std::vector<CursorPicture> &builtInPictures()
{
	static const std::vector<CursorPicture> pictures = []
	{
		// Ordered like the CURSOR enum, one entry per id; an inserted enum value needs an entry at
		// the same position here and in colourPictureNames.
		const char *const hotSpots[CURSOR_MAX] = {"0,0",   "15,18", "15,16", "15,15", "7,15",  "25,16", "15,24",
		                                          "15,8",  "12,12", "12,12", "17,14", "15,15", "16,16", "16,16",
		                                          "15,15", "16,22", "16,22", "16,16", "16,17", "15,15", "15,15",
		                                          "15,15", "11,11", "15,15", "15,17", "15,20", "16,15", "15,15"};
		std::vector<CursorPicture> out;
		for (int id = 0; id < CURSOR_MAX; ++id)
			out.push_back({static_cast<CURSOR>(id), drawPicture(static_cast<CURSOR>(id)), hotSpots[id]});
		return out;
	}();
	return pictures;
}

// A null name marks an id without a colour picture; loadColourCursors falls back to the built-in
// drawing for it.
const char *const colourPictureNames[CURSOR_MAX] = {
    nullptr,  "dest",  nullptr,  nullptr,     "larrow", "rarrow", "darrow", "uarrow", "default",   nullptr,
    "attach", "attack", "bomb",  "bridge",    "build",  "embark", "disembark", "fix", "guard",     "ecm",
    "lockon", "scout", nullptr,  "move",      "notpos", "pickup", "repair", "select"};

// Grows the image and its hot spot by the cursor-scale setting, or leaves both as they are.
void scaleCursorImageForUpload(iV_Image &image, int &hotX, int &hotY)
{
	unsigned width = image.width(), height = image.height();
	if (!scaleCursorSize(vex_getCursorScale(), width, height, hotX, hotY))
		return;
	debug(LOG_GUI, "Scaling cursor image from (%u x %u) to (%u x %u)", image.width(), image.height(), width, height);
	image.resize(static_cast<int>(width), static_cast<int>(height));
}

// Turns the image into an SDL cursor and uses it up: the pixels are scaled first and cleared once
// the cursor exists. A failed surface gives null, whereas a failed cursor ends the program.
SDL_Cursor *init_cursor_from_image(iV_Image &image, int hotX, int hotY)
{
	scaleCursorImageForUpload(image, hotX, hotY);
	const SDL_PixelFormat format = SDL_GetPixelFormatForMasks(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
	// SDL only borrows the pixel memory here, so the image must stay allocated until the surface
	// is destroyed.
	SDL_Surface *surface = SDL_CreateSurfaceFrom(static_cast<int>(image.width()), static_cast<int>(image.height()),
	                                             format, image.bmp_w(), static_cast<int>(image.width() * 4));
	if (!surface)
	{
		debug(LOG_FATAL, "Failed to create cursor because: %s", SDL_GetError());
		return nullptr;
	}
	SDL_Cursor *cursor = SDL_CreateColorCursor(surface, hotX, hotY);
	if (!cursor)
	{
		debug(LOG_FATAL, "Could not create cursor because %s", SDL_GetError());
		exit(-1);
	}
	SDL_DestroySurface(surface);
	image.clear();
	return cursor;
}

SDL_Cursor *init_system_cursor32(CURSOR id)
{
	const CursorPicture &picture = builtInPictures()[id];
	ASSERT(picture.id == id, "Bad cursor mapping");
	iV_Image image;
	if (!image.allocate(32, 32, 4, true))
	{
		debug(LOG_FATAL, "Failed to convert data to cursor!");
		abort();
	}
	uint8_t *pixels = image.bmp_w();
	for (int y = 0; y < 32; ++y)
	{
		for (int x = 0; x < 32; ++x)
		{
			uint8_t *p = &pixels[(y * 32 + x) * 4];
			const char c = picture.rows[y][x];
			// Black writes alpha alone and a blank writes nothing, so both count on the buffer
			// starting out as zeros.
			if (c == 'X')
				p[3] = 255;
			else if (c == '.')
				p[0] = p[1] = p[2] = p[3] = 255;
		}
	}
	int hotX = 0, hotY = 0;
	sscanf(picture.hotSpot, "%d,%d", &hotX, &hotY);
	return init_cursor_from_image(image, hotX, hotY);
}

SDL_Cursor *init_system_ColorCursor(const char *name)
{
	const std::string path = std::string("images/intfac/image_cursor_") + name + ".png";
	iV_Image image;
	if (!iV_loadImage_PNG2(path.c_str(), image, true, false))
	{
		debug(LOG_FATAL, "Could not load cursor sprite. Exiting.");
		exit(-1);
	}
	// Colour pictures carry no hot spot of their own and use their centre, taken before scaling so
	// that it grows with the image.
	const int hotX = static_cast<int>(image.width() / 2), hotY = static_cast<int>(image.height() / 2);
	return init_cursor_from_image(image, hotX, hotY);
}
}

// Applies enlargement only: 100 or less, or a step too small to add a whole pixel in both
// directions, returns false with the arguments untouched. At 150, a 32 x 32 image with hot spot
// (15, 15) becomes 48 x 48 with (22, 22), as fractions are dropped.
bool scaleCursorSize(unsigned scale, unsigned &width, unsigned &height, int &hotX, int &hotY)
{
	if (scale == 100)
		return false;
	float factor = static_cast<float>(scale) / 100.f;
	unsigned newW = static_cast<unsigned>(width * factor), newH = static_cast<unsigned>(height * factor);
	if (newW <= width || newH <= height)
		return false;
	width = newW;
	height = newH;
	hotX = static_cast<int>(hotX * factor);
	hotY = static_cast<int>(hotY * factor);
	return true;
}

void vxSetCursor(CURSOR cursor)
{
	// A negative id would index before the cursor table.
	ASSERT_OR_RETURN(, cursor >= 0, "Specified cursor(%d) is below zero!", static_cast<int>(cursor));
	ASSERT_OR_RETURN(, cursor < CURSOR_MAX, "Specified cursor(%d) is over our limit of (%d)!",
	                 static_cast<int>(cursor), static_cast<int>(CURSOR_MAX));
	currentCursor = cursor;
}

void loadColourCursors()
{
	for (int id = 0; id < CURSOR_MAX; ++id)
	{
		const char *name = colourPictureNames[id];
		cursors[id] = name ? init_system_ColorCursor(name) : init_system_cursor32(static_cast<CURSOR>(id));
	}
	builtInSetLoaded = false;
	cursorsInitialised = true;
}

void loadBuiltInCursors()
{
	builtInSetLoaded = true;
	for (int id = 0; id < CURSOR_MAX; ++id)
		cursors[id] = init_system_cursor32(static_cast<CURSOR>(id));
	cursorsInitialised = true;
}

void freeCursors()
{
	// The default cursor goes in first, so that no cursor from the table is in use when it is
	// destroyed.
	SDL_SetCursor(SDL_GetDefaultCursor());
	for (SDL_Cursor *&cursor : cursors)
	{
		if (cursor)
			SDL_DestroyCursor(cursor);
		cursor = nullptr;
	}
	cursorsInitialised = false;
}

static void loadWantedSet()
{
	if (vex_getColouredCursor())
		loadColourCursors();
	else
		loadBuiltInCursors();
}

static void handOver()
{
	if (currentCursor < CURSOR_MAX)
	{
		SDL_SetCursor(cursors[currentCursor]);
		appliedCursor = currentCursor;
		++handOvers;
	}
}

// Hands over without comparing ids, because the old SDL cursor is gone even when the wanted id is
// unchanged.
void reloadCursors()
{
	freeCursors();
	loadWantedSet();
	handOver();
}

void applyCursor()
{
	if (!cursorsInitialised)
		return;
	// Equal flags mean the wrong set is loaded: built-in pictures while colour is wanted, or the
	// reverse. After the swap the code goes on to hand over even for an unchanged id, as its SDL
	// cursor is new.
	if (builtInSetLoaded == vex_getColouredCursor())
	{
		freeCursors();
		loadWantedSet();
	}
	else if (currentCursor == appliedCursor)
	{
		return;
	}
	handOver();
}

void forceCursorReapply()
{
	appliedCursor = CURSOR_MAX;
}

unsigned cursorHandOverCount()
{
	return handOvers;
}

CURSOR cursorWanted()
{
	return currentCursor;
}

CURSOR cursorApplied()
{
	return appliedCursor;
}

bool cursorsBuiltInLoaded()
{
	return builtInSetLoaded;
}

const std::array<std::string, 32> &builtInCursorPicture(CURSOR id)
{
	// CURSOR_MAX and above get the arrow picture instead of an index past the end.
	return builtInPictures()[id < CURSOR_MAX ? id : CURSOR_ARROW].rows;
}
