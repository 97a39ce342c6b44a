// The few key-binding actions start-up needs; the bindings themselves come with the input subsystem.
#include "src/input/keybind.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/multiplay/multiplay.h"

bool godMode = false;

namespace
{
std::string keyMapJsonPath;
}

void kf_NoAssert()
{
	debug_disableAssertTrap();
	debug(LOG_INFO, "Asserts will no longer trap");
}

void screenshotKeyAction()
{
	VX_NOT_BUILT_YET("screenshotKeyAction");
}

bool isMultiplayerNetworkGame()
{
	return bMultiPlayer && NetPlay.bComms;
}

bool shouldTrapCursor()
{
	switch (vex_getTrapCursor())
	{
	case 0:
		return false;
	case 1:
		return true;
	default:
		return vxIsFullscreen() || vxIsMaximized();
	}
}

void togglePauseMode()
{
	VX_NOT_BUILT_YET("togglePauseMode");
}

void InputManager_setKeyMapJsonPath(const std::string &path)
{
	keyMapJsonPath = path;
}
