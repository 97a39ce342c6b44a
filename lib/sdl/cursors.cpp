// Mouse cursors: built-in two-colour pictures or colour pictures from the game data, scaled by the
// cursor-scale setting and handed to the window system once per frame when the wanted one changes.
#include "lib/sdl/cursors.h"

#include "lib/framework/debug.h"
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
std::array<SDL_Cursor *, CURSOR_MAX> cursors{};
bool cursorsInitialised = false;
bool builtInSetLoaded = false;
CURSOR currentCursor = CURSOR_MAX;
CURSOR appliedCursor = CURSOR_MAX;
unsigned handOvers = 0;

struct CursorPicture
{
	CURSOR id;
	std::array<std::string, 32> rows;
	const char *hotSpot;
};

enum class Shape
{
	Arrow,
	Ring,
	Target,
	LeftArrow,
	RightArrow,
	DownArrow,
	UpArrow,
	SmallArrow,
	Box,
	Cross,
	Diamond,
	Bar
};

// Draws one picture: 'X' black outline, '.' white fill, ' ' transparent.
std::array<std::string, 32> drawShape(Shape shape)
{
	std::array<std::string, 32> rows;
	rows.fill(std::string(32, ' '));
	auto fill = [&](int x, int y, char c) {
		if (x >= 0 && x < 32 && y >= 0 && y < 32)
			rows[y][x] = c;
	};
	auto outlinedTriangle = [&](int size, auto toXY) {
		for (int i = 0; i < size; ++i)
		{
			for (int j = 0; j <= i; ++j)
			{
				auto [x, y] = toXY(i, j);
				fill(x, y, (j == 0 || j == i || i == size - 1) ? 'X' : '.');
			}
		}
	};
	switch (shape)
	{
	case Shape::Arrow:
		outlinedTriangle(16, [](int i, int j) { return std::pair{j, i}; });
		break;
	case Shape::SmallArrow:
		outlinedTriangle(12, [](int i, int j) { return std::pair{j + 11, i + 11}; });
		break;
	case Shape::LeftArrow:
		outlinedTriangle(12, [](int i, int j) { return std::pair{7 + i, 15 + j - i / 2}; });
		break;
	case Shape::RightArrow:
		outlinedTriangle(12, [](int i, int j) { return std::pair{25 - i, 16 + j - i / 2}; });
		break;
	case Shape::DownArrow:
		outlinedTriangle(12, [](int i, int j) { return std::pair{15 + j - i / 2, 24 - i}; });
		break;
	case Shape::UpArrow:
		outlinedTriangle(12, [](int i, int j) { return std::pair{15 + j - i / 2, 8 + i}; });
		break;
	case Shape::Ring:
	case Shape::Target:
		for (int y = 0; y < 32; ++y)
		{
			for (int x = 0; x < 32; ++x)
			{
				int dx = x - 15, dy = y - 15, d2 = dx * dx + dy * dy;
				if (d2 >= 64 && d2 <= 100)
					fill(x, y, d2 >= 90 || d2 <= 70 ? 'X' : '.');
			}
		}
		if (shape == Shape::Target)
		{
			for (int i = 3; i < 28; ++i)
			{
				fill(i, 15, 'X');
				fill(15, i, 'X');
			}
		}
		break;
	case Shape::Box:
		for (int i = 8; i < 24; ++i)
		{
			fill(i, 8, 'X');
			fill(i, 23, 'X');
			fill(8, i, 'X');
			fill(23, i, 'X');
		}
		break;
	case Shape::Cross:
		for (int i = 6; i < 26; ++i)
		{
			fill(i, i, 'X');
			fill(31 - i, i, 'X');
		}
		break;
	case Shape::Diamond:
		for (int y = 0; y < 32; ++y)
		{
			for (int x = 0; x < 32; ++x)
			{
				int d = std::abs(x - 16) + std::abs(y - 16);
				if (d <= 10)
					fill(x, y, d >= 9 ? 'X' : '.');
			}
		}
		break;
	case Shape::Bar:
		for (int x = 6; x < 26; ++x)
		{
			for (int y = 14; y < 19; ++y)
				fill(x, y, (y == 14 || y == 18) ? 'X' : '.');
		}
		break;
	}
	return rows;
}

const std::vector<CursorPicture> &builtInPictures()
{
	static const std::vector<CursorPicture> pictures = [] {
		struct Entry
		{
			CURSOR id;
			Shape shape;
			const char *hot;
		};
		const Entry entries[CURSOR_MAX] = {
		    {CURSOR_ARROW, Shape::Arrow, "0,0"},        {CURSOR_DEST, Shape::Diamond, "15,18"},
		    {CURSOR_RING, Shape::Ring, "15,16"},        {CURSOR_TARGET, Shape::Target, "15,15"},
		    {CURSOR_LARROW, Shape::LeftArrow, "7,15"},  {CURSOR_RARROW, Shape::RightArrow, "25,16"},
		    {CURSOR_DARROW, Shape::DownArrow, "15,24"}, {CURSOR_UARROW, Shape::UpArrow, "15,8"},
		    {CURSOR_DEFAULT, Shape::SmallArrow, "12,12"}, {CURSOR_PLAIN, Shape::SmallArrow, "12,12"},
		    {CURSOR_ATTACH, Shape::Box, "17,14"},       {CURSOR_ATTACK, Shape::Target, "15,15"},
		    {CURSOR_BOMB, Shape::Diamond, "16,16"},     {CURSOR_BRIDGE, Shape::Bar, "16,16"},
		    {CURSOR_BUILD, Shape::Box, "15,15"},        {CURSOR_EMBARK, Shape::DownArrow, "16,22"},
		    {CURSOR_DISEMBARK, Shape::DownArrow, "16,22"}, {CURSOR_FIX, Shape::Cross, "16,16"},
		    {CURSOR_GUARD, Shape::Ring, "16,17"},       {CURSOR_ECM, Shape::Diamond, "15,15"},
		    {CURSOR_LOCKON, Shape::Diamond, "15,15"},   {CURSOR_SCOUT, Shape::Diamond, "15,15"},
		    {CURSOR_SMALL_ARROW, Shape::SmallArrow, "11,11"}, {CURSOR_MOVE, Shape::Cross, "15,15"},
		    {CURSOR_NOTPOS, Shape::Cross, "15,17"},     {CURSOR_PICKUP, Shape::UpArrow, "15,20"},
		    {CURSOR_REPAIR, Shape::Box, "16,15"},       {CURSOR_SELECT, Shape::Ring, "15,15"},
		};
		std::vector<CursorPicture> out;
		for (const Entry &e : entries)
			out.push_back({e.id, drawShape(e.shape), e.hot});
		return out;
	}();
	return pictures;
}

const char *const colourPictureNames[CURSOR_MAX] = {
    nullptr,  "dest",  nullptr,  nullptr,     "larrow", "rarrow", "darrow", "uarrow", "default",   nullptr,
    "attach", "attack", "bomb",  "bridge",    "build",  "embark", "disembark", "fix", "guard",     "ecm",
    "lockon", "scout", nullptr,  "move",      "notpos", "pickup", "repair", "select"};

SDL_Cursor *cursorFromImage(std::vector<uint8_t> &pixels, unsigned width, unsigned height, int hotX, int hotY)
{
	const unsigned oldW = width, oldH = height;
	if (scaleCursorSize(vex_getCursorScale(), width, height, hotX, hotY))
	{
		debug(LOG_GUI, "Scaling cursor image from (%u x %u) to (%u x %u)", oldW, oldH, width, height);
		std::vector<uint8_t> scaled;
		scaled.resize(static_cast<size_t>(width) * height * 4);
		for (unsigned y = 0; y < height; ++y)
		{
			for (unsigned x = 0; x < width; ++x)
			{
				unsigned sx = x * oldW / width, sy = y * oldH / height;
				memcpy(&scaled[(y * width + x) * 4], &pixels[(sy * oldW + sx) * 4], 4);
			}
		}
		pixels.swap(scaled);
	}
	SDL_Surface *surface = SDL_CreateSurfaceFrom(static_cast<int>(width), static_cast<int>(height),
	                                             SDL_PIXELFORMAT_ABGR8888, pixels.data(), static_cast<int>(width * 4));
	if (!surface)
	{
		debug(LOG_FATAL, "Failed to create cursor because: %s", SDL_GetError());
		return nullptr;
	}
	SDL_Cursor *cursor = SDL_CreateColorCursor(surface, hotX, hotY);
	SDL_DestroySurface(surface);
	if (!cursor)
	{
		debug(LOG_FATAL, "Could not create cursor because %s", SDL_GetError());
		exit(-1);
	}
	return cursor;
}

SDL_Cursor *init_system_cursor32(CURSOR id)
{
	const CursorPicture &picture = builtInPictures()[id];
	ASSERT(picture.id == id, "Bad cursor mapping");
	std::vector<uint8_t> pixels(32 * 32 * 4, 0);
	for (int y = 0; y < 32; ++y)
	{
		for (int x = 0; x < 32; ++x)
		{
			uint8_t *p = &pixels[(y * 32 + x) * 4];
			char c = picture.rows[y][x];
			if (c == 'X')
				p[3] = 255;
			else if (c == '.')
				p[0] = p[1] = p[2] = p[3] = 255;
		}
	}
	int hotX = 0, hotY = 0;
	sscanf(picture.hotSpot, "%d,%d", &hotX, &hotY);
	return cursorFromImage(pixels, 32, 32, hotX, hotY);
}

SDL_Cursor *init_system_ColorCursor(const char *name)
{
	std::string path = std::string("images/intfac/image_cursor_") + name + ".png";
	iV_Image image;
	if (!iV_loadImage_PNG2(path.c_str(), image, true, false))
	{
		debug(LOG_FATAL, "Could not load cursor sprite. Exiting.");
		exit(-1);
	}
	std::vector<uint8_t> pixels(image.bmp(), image.bmp() + image.data_size());
	const unsigned width = image.width(), height = image.height();
	return cursorFromImage(pixels, width, height, static_cast<int>(width / 2), static_cast<int>(height / 2));
}
}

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
