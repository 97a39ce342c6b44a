// The main game status: title screens, a running game, or a saved game to load at start.
#pragma once

enum GS_GAMEMODE
{
	GS_TITLE_SCREEN = 0,
	GS_NORMAL = 1,
	GS_SAVEGAMELOAD = 2
};

int GetGameMode();
void SetGameMode(int status);

// 0 while the title screens run, 1 while a game runs.
int getMainGameStatus();
