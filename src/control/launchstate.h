// How this process was launched (a host, a skirmish, an automatic host, a replay), whether it runs headless, and
// how the game that is played ended: the front end and the command line set them, game control reads them.
#pragma once

#include <cstdint>

enum class HostLaunch
{
	Normal = 0,
	Host = 1,
	Skirmish = 2,
	Autohost = 3,
	LoadReplay = 4
};

// Whether a game has been entered since the process started.
extern bool gameInitialised;

void setHostLaunch(HostLaunch mode);
void resetHostLaunch();
HostLaunch getHostLaunch();
void setHeadlessRequested(bool requested);
bool headlessRequestedFlag();
bool isHeadlessGameMode();
void setHostLaunchStartNotReady(bool notReady);
bool getHostLaunchStartNotReady();

// The end of a game over: the game history log's end report and, in an automatic or headless game, the game
// state table and the quit with exit code 0.
void endAutomaticGameAfterGameOver();

// An automatic headless game that cannot start as set up (a script that did not load or failed at the start) ends
// with exit code 1 and the reason at error level; any other game goes on.
void endFailedAutomaticLaunch(const char *reason);
bool hasPlayerWon();
bool hasPlayerLost();
void setPlayerHasWon(bool won);
void setPlayerHasLost(bool lost);
void setPendingGameOverResult(uint8_t result);
uint8_t getPendingGameOverResult();

// The classic title screen's modes; game control asks the front end for one through view::switchToTitleMode.
enum tMode : int32_t
{
	MAINMENU = 0,
	SINGLEPLAYER = 1,
	MULTIPLAYER = 2,
	TUTORIALS = 3,
	STARTGAME = 6,
	PLAYINTRO = 7,
	QUITGAME = 8,
	LOADGAME = 9,
};
