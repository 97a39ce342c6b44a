// Script API operations on the players' economy.
#include "script/api/apipower.h"

#include "script/api/scriptcheck.h"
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
