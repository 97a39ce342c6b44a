// "gameinfo.json": the times, version, cheat and debug flags, level, mods and renderer of the running game.
#include "src/save/gameinfo.h"

#include "lib/framework/version.h"
#include "lib/framework/vxconfig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "src/data/levels.h"
#include "src/data/modding.h"
#include "src/multiplay/debugmappings.h"
#include "src/mission/scores.h"

#include <ctime>
#include <string>

namespace
{
// Formats into a local buffer whose size is passed along, then returns a std::string, so the
// caller gets its own copy and no pointer into the dead array.
std::string timeText(uint32_t ms)
{
	char text[64];
	formatGameTimeText(text, sizeof(text), ms, false);
	return text;
}
} // namespace

bool writeGameInfo(const char *fileName)
{
	VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadWrite);
	ini.beginGroup("GameProperties");
	const std::time_t now = std::time(nullptr);
	// ctime returns null for a time it cannot convert; the value is then written as empty text.
	const char *local = std::ctime(&now);
	ini.setValue("current_time", local ? local : "");
	ini.setValue("graphics_time", timeText(graphicsTime));
	ini.setValue("game_time", timeText(gameTime));
	// Both are points on the game clock in milliseconds: with gameTime 600000 and a mission begun
	// at 240000, the 360000 between them is six minutes.
	ini.setValue("playing_time", timeText(gameTime - scoreMissionData().missionStarted));
	ini.setValue("version", vexmoorVersionNumber());
	ini.setValue("full_version", getVersionBanner(true));
	ini.setValue("cheated", bCheated);
	ini.setValue("debug", debugInputManager().debugMappingsAllowed());
	ini.setValue("level/map", levGetCurrentLevelName());
	const std::string &mods = getLoadedModListString();
	ini.setValue("mods", mods.empty() ? "None" : mods);
	// Without an initialized renderer these keys are not set, so an older file keeps the ones it
	// had.
	if (gfx_api::context::isInitialized())
	{
		for (const auto &[key, value] : gfx_api::context::get().getBackendGameInfo())
		{
			ini.setValue(VxString::fromUtf8(key), value);
		}
	}
	ini.endGroup();
	return true;
}
