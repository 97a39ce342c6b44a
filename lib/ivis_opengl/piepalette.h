// The palette of standard colours read from "palette.txt", and the team colours taken from it.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <cstdint>

constexpr int PALETTE_SIZE = 101;
extern PIELIGHT pal_Colours[PALETTE_SIZE];

// Rereads "palette.txt"; entries it cannot read keep their values.
void pal_Init();
// The colour of team 0 to 15; entry 1 (with an assertion) for any other team.
PIELIGHT pal_GetTeamColour(uint32_t team);
// The colour at half its opacity, as disabled and faded widgets draw.
inline PIELIGHT halfAlpha(PIELIGHT colour)
{
	colour.a = uint8_t(colour.a >> 1);
	return colour;
}
