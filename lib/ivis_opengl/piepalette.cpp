// The palette: one entry per line of "palette.txt", four hexadecimal bytes and a comment.
#include "lib/ivis_opengl/piepalette.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <cstdio>
#include <cstring>
#include <vector>

PIELIGHT pal_Colours[PALETTE_SIZE] = {};

void pal_Init()
{
	std::vector<char> file;
	if (!loadFileToBufferVector("palette.txt", file, false, true))
	{
		debug(LOG_FATAL, "Failed to load palette.txt");
		return;
	}
	const char *cursor = file.data();
	// The terminator is not counted as text to read, but sscanf, strchr and strlen below rely on
	// it to stop.
	long left = static_cast<long>(file.size()) - 1; // without the added terminator
	for (int i = 0; i < PALETTE_SIZE; ++i)
	{
		if (left <= 0)
		{
			debug(LOG_FATAL, "palette.txt is missing required value(s); (missing lines %d - %d)", i, PALETTE_SIZE - 1);
			break;
		}
		unsigned r = 0, g = 0, b = 0, a = 0;
		int length = -1;
		// %n is stored only if the whole pattern matches and is not included in the count. A line
		// with four values but no comment therefore gives count 4 and length -1: its colour is
		// still used, and the code below finds the line's end.
		const int count = sscanf(cursor, "%x, %x, %x, %x %*[^\n]\n%n", &r, &g, &b, &a, &length);
		if (length < 0)
		{
			// The pattern stopped early: go on at the next line.
			const char *end = strchr(cursor, '\n');
			length = end ? static_cast<int>(end - cursor) + 1 : static_cast<int>(strlen(cursor));
		}
		if (length > left)
		{
			ASSERT(false, "Buffer overrun reading palette data");
			length = static_cast<int>(left);
		}
		left -= length;
		if (count == 4)
		{
			pal_Colours[i] = pal_RGBA(uint8_t(r & 0xff), uint8_t(g & 0xff), uint8_t(b & 0xff), uint8_t(a & 0xff));
		}
		else
		{
			debug(LOG_ERROR, "Truncated / invalid line (%d) in palette.txt only has %d valid values", i + 1,
			      count < 0 ? 0 : count);
		}
		cursor += length;
	}
}

// Team colours lie in two separate runs of the palette: teams 0 to 7 use entries 51 to 58, and
// teams 8 to 15 use entries 77 to 84.
PIELIGHT pal_GetTeamColour(uint32_t team)
{
	if (team <= 7)
	{
		return pal_Colours[51 + team];
	}
	if (team <= 15)
	{
		return pal_Colours[69 + team];
	}
	ASSERT(false, "Attempting to get colour for non-existing team %u", team);
	return pal_Colours[1];
}
