// The players' colour names against the team colours the shipped palette draws.
#include "src/multiplay/colournames.h"

#include "../data/datatest.h"
#include "lib/ivis_opengl/piepalette.h"
#include "src/multiplay/playercolour.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdio>

using ColourNames = datatest::VfsTest;

// The lobby's colour chooser shows each slot's colour with its name as the tooltip: a name written for another
// palette tells the player a colour other than the one drawn.
TEST_F(ColourNames, EachNameIsTheColourTheShippedPaletteDrawsForItsTeam)
{
	ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0);
	pal_Init();
	struct Team
	{
		uint32_t rgb;
		const char *name;
	};
	const Team teams[16] = {
	    {0x28a03c, "Green"},      {0xe67814, "Orange"},  {0x8c8c8c, "Grey"},   {0x28282c, "Black"},
	    {0xc81e1e, "Red"},        {0x2850d2, "Blue"},    {0xe65aaa, "Pink"},   {0x28c8d2, "Cyan"},
	    {0xebd228, "Yellow"},     {0x8232c8, "Purple"},  {0xf0f0f0, "White"},  {0x3c8cff, "Bright Blue"},
	    {0x64ff3c, "Neon Green"}, {0x96001e, "Crimson"}, {0x5a00be, "Indigo"}, {0x785028, "Brown"},
	};
	const uint8_t kept = playerColourIndex(0);
	for (unsigned colour = 0; colour < 16; ++colour)
	{
		const PIELIGHT drawn = pal_GetTeamColour(colour);
		char rgb[8];
		std::snprintf(rgb, sizeof(rgb), "%02x%02x%02x", drawn.r, drawn.g, drawn.b);
		char expected[8];
		std::snprintf(expected, sizeof(expected), "%06x", teams[colour].rgb);
		EXPECT_STREQ(rgb, expected) << "team " << colour << " was named for this colour; rename it with the palette";
		ASSERT_TRUE(setPlayerColour(0, colour));
		EXPECT_EQ(getPlayerColourName(0), teams[colour].name) << "team " << colour;
	}
	setPlayerColour(0, kept);
}
