// The per-frame main-loop step, the game codes of the game loop, the compatibility hand-over and shutdown.
#pragma once

#include "src/objects/gamemode.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

enum GAMECODE
{
	GAMECODE_CONTINUE = 0,
	GAMECODE_RESTARTGAME = 1,
	GAMECODE_QUITGAME = 2,
	GAMECODE_PLAYVIDEO = 3,
	GAMECODE_NEWLEVEL = 4,
	GAMECODE_FASTEXIT = 5,
	GAMECODE_LOADGAME = 6
};

struct CompatCheckResults;

void mainLoop();
void mainShutdown();
void mainProcessCompatCheckResults(CompatCheckResults results);

int getLastGameCode();
void setLastGameCode(int code);
uint32_t getAutosaveDueTime();
void setAutosaveDueTime(uint32_t gameTimeMs);
// The game loop the main loop runs for GS_NORMAL; start-up installs it (tests may install their own).
void setGameLoopFunction(int (*loop)());
// Deletes old run logs beyond the limit (never younger than a week, never the current one).
void cleanupOldLogFiles(int limit);
