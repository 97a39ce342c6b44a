// Loading a game state into the running game; the saved-game reader comes with the savegame subsystem.
#include "src/save/gameload.h"

#include "lib/framework/notbuilt.h"

bool loadGame(const GameLoadDetails &, bool, bool)
{
	VX_NOT_BUILT_YET("loadGame");
	return false;
}

bool loadMissionExtras(const char *, LEVEL_TYPE)
{
	VX_NOT_BUILT_YET("loadMissionExtras");
	return false;
}

bool loadScriptState(const char *)
{
	VX_NOT_BUILT_YET("loadScriptState");
	return false;
}
