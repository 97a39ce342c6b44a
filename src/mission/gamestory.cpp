// The game history logger instance and its output switches.
#include "src/mission/gamestory.h"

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
