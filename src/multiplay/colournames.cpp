// The names of the players' colours: one per team colour of the interface palette we ship.
#include "src/multiplay/colournames.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "src/multiplay/playercolour.h"

namespace
{
// In team colour order; they name what "palette.txt" draws for each team, and change with it.
constexpr const char *colourNames[] = {
    N_("Green"),      N_("Orange"),  N_("Grey"),   N_("Black"),  N_("Red"),   N_("Blue"),
    N_("Pink"),       N_("Cyan"),    N_("Yellow"), N_("Purple"), N_("White"), N_("Bright Blue"),
    N_("Neon Green"), N_("Crimson"), N_("Indigo"), N_("Brown"),
};
constexpr size_t colourCount = sizeof(colourNames) / sizeof(colourNames[0]);
} // namespace

std::string getPlayerColourName(uint32_t player)
{
	ASSERT_OR_RETURN("", player < colourCount, "player number (%d) exceeds maximum (%lu)", int(player),
	                 static_cast<unsigned long>(colourCount));
	const uint8_t colour = playerColourIndex(player);
	ASSERT_OR_RETURN("", colour < colourCount, "Invalid colour %u", unsigned(colour));
	return _(colourNames[colour]);
}
