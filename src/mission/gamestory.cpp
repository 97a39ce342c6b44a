// The game history logger instance and its output switches.
#include "src/mission/gamestory.h"

#include "lib/framework/notbuilt.h"

GameStoryLogger &GameStoryLogger::instance()
{
	static GameStoryLogger logger;
	return logger;
}

void GameStoryLogger::setOutputModes(bool toCmdInterface, bool toLogFile)
{
	toCmd = toCmdInterface;
	toLog = toLogFile;
}

void GameStoryLogger::logResearchCompleted(const RESEARCH *, const STRUCTURE *, int)
{
	VX_NOT_BUILT_YET("GameStoryLogger::logResearchCompleted");
}

void GameStoryLogger::logDebugModeChange(bool)
{
	VX_NOT_BUILT_YET("GameStoryLogger::logDebugModeChange");
}
