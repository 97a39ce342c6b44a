// The names of the players' colours: one per team colour of the interface palette we ship.
#include "src/multiplay/colournames.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "src/display/playercolour.h"

namespace
{
constexpr const char *colourNames[] = {
    N_("Grey"), N_("Pink"),  N_("Light Green"), N_("Tan"),  N_("Orange"), N_("Brown"), N_("Lime"),  N_("Green"),
    N_("Teal"), N_("Stone"), N_("Rose"),        N_("Mint"), N_("Sand"),   N_("Amber"), N_("Umber"), N_("Chartreuse"),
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
