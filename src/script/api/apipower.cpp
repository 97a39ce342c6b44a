// Script API operations on the players' economy.
#include "script/api/apipower.h"

#include "script/api/scriptcheck.h"
#include "src/multiplay/alliances.h"
#include "src/stats/power.h"

namespace vxapi
{
int playerPower(const execution_context &context, int player)
{
	SCRIPT_CHECK_PLAYER(context, -1);
	return getPower(static_cast<unsigned>(player));
}

void setPower(const execution_context &context, int power, std::optional<int> optionalPlayer)
{
	const int player = optionalPlayer.has_value() ? *optionalPlayer : context.player();
	SCRIPT_CHECK_PLAYER(context, );
	::setPower(static_cast<unsigned>(player), power);
}
} // namespace vxapi

namespace vxapi
{
bool setAlliance(const execution_context &context, int player1, int player2, bool allied)
{
	// Players outside the alliance matrix would write past it.
	SCRIPT_CHECK(context, player1 >= 0 && player1 < MAX_PLAYERS, false, "Invalid player index %d", player1);
	SCRIPT_CHECK(context, player2 >= 0 && player2 < MAX_PLAYERS, false, "Invalid player index %d", player2);
	if (allied)
	{
		formAlliance(static_cast<uint8_t>(player1), static_cast<uint8_t>(player2), true, false, true);
	}
	else
	{
		breakAlliance(static_cast<uint8_t>(player1), static_cast<uint8_t>(player2), true, true);
	}
	return true;
}
} // namespace vxapi
