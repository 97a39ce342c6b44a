// Help mode: the overlay explains the interface screen's widgets; a game without networking pauses meanwhile.
#include "src/hci/helpmode.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/hci/interfacescreen.h"
#include "src/main/loop.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/helpoverlay.h"

namespace
{
// Set exactly while the overlay is up, so it doubles as the state that intIsWidgetHelpUp reports.
// The close callback clears it, and the next request then makes a new overlay.
std::shared_ptr<W_HELP_OVERLAY_SCREEN> psUIHelpOverlayScreen;

bool inNetworkedGame()
{
	return bMultiPlayer && NetPlay.bComms;
}

void pauseAll(bool paused)
{
	setGamePaused(paused);
	setConsolePaused(paused);
	setScriptPaused(paused);
	setScrollPaused(paused);
}
} // namespace

void intShowWidgetHelp()
{
	ASSERT_OR_RETURN(, psWScreen != nullptr, "psWScreen is null?");
	if (!psUIHelpOverlayScreen)
	{
		psUIHelpOverlayScreen = W_HELP_OVERLAY_SCREEN::make(
		    [](const std::shared_ptr<W_HELP_OVERLAY_SCREEN> &)
		    {
			    psUIHelpOverlayScreen.reset();
			    if (!inNetworkedGame() && isGamePaused())
			    {
				    pauseAll(false);
				    resumeGameTime();
			    }
		    });
	}
	// The pause check keeps a repeated call, or one in a game already paused, from stopping the
	// game time again. The close callback undoes both steps together.
	if (!inNetworkedGame() && !isGamePaused())
	{
		pauseAll(true);
		stopGameTime();
	}
	// Runs on every call, so an overlay that is already up gets its help from the current widgets.
	psUIHelpOverlayScreen->setHelpFromWidgets(psWScreen->psForm);
	widgRegisterOverlayScreenAbove(psUIHelpOverlayScreen, psWScreen);
}

bool intIsWidgetHelpUp()
{
	return psUIHelpOverlayScreen != nullptr;
}
