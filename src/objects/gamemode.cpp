// The main game status.
#include "objects/gamemode.h"

namespace
{
int gameStatus = GS_TITLE_SCREEN;
} // namespace

int GetGameMode()
{
	return gameStatus;
}

int getMainGameStatus()
{
	return GetGameMode();
}

void SetGameMode(int status)
{
	gameStatus = status;
}
