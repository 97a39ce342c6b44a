// Script API mission control.
#include "script/api/apimission.h"

#include "lib/framework/notbuilt.h"
#include "lib/framework/vxstring.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxwindow.h"
#include "script/api/scriptcheck.h"
#include "src/comms/console.h"
#include "src/main/clparse.h"
#include "src/main/frontendstate.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/frontend.h"

namespace vxapi
{
bool gameOverMessage(const execution_context &context, bool gameWon, std::optional<bool> showBackDrop,
                     std::optional<bool> showOutro)
{
	const bool backdrop = showBackDrop.value_or(true);
	const bool outro = showOutro.value_or(false);
	const int player = context.player();
	const char *viewName = "END";
	if (gameWon)
	{
		viewName = outro && !bMultiPlayer ? "END" : "WIN";
		addConsoleMessage(_("YOU ARE VICTORIOUS!"), 2, -1);
	}
	else if (!hasPlayerLost())
	{
		addConsoleMessage(_("YOU WERE DEFEATED!"), 2, -1);
	}
	const VIEWDATA *psViewData = getViewData(viewName);
	ASSERT(psViewData, "Viewdata not found");
	if (player >= 0 && player < MAX_PLAYERS)
	{
		// The intelligence message, the outro video and the pending result of a campaign game.
		VX_NOT_BUILT_YET("game-over mission message");
	}
	displayGameOver(gameWon, backdrop);
	if (challengeActive())
	{
		VX_NOT_BUILT_YET("challenge result");
	}
	// The game story records the end, then an automatic or headless game quits.
	endAutomaticGameAfterGameOver();
	return true;
}

bool setGameStoryLogPlayerDataValue(const execution_context &context, int player, const std::string &key,
                                    const std::string &value)
{
	SCRIPT_CHECK_PLAYER(context, false);
	if (key != "usertype")
	{
		return false;
	}
	if (NetPlay.scriptSetPlayerDataStrings.size() <= static_cast<size_t>(player))
	{
		NetPlay.scriptSetPlayerDataStrings.resize(MAX_CONNECTED_PLAYERS);
	}
	NetPlay.scriptSetPlayerDataStrings[static_cast<size_t>(player)][key] = value;
	return true;
}
} // namespace vxapi
