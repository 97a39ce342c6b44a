// Launch mode, headless flag, title-screen frame, loading screen and game-over state.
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

void setHostLaunch(HostLaunch mode);
void resetHostLaunch();
HostLaunch getHostLaunch();
void setHeadlessRequested(bool requested);
bool headlessRequestedFlag();
bool isHeadlessGameMode();
void setHostLaunchStartNotReady(bool notReady);
bool getHostLaunchStartNotReady();
// Whether the next title frame is the first after the front end started.
bool setTitleLoopFirstFrame(bool first = true);

enum TITLECODE
{
	TITLECODE_RUNNING = 0,
	TITLECODE_STARTGAME = 1,
	TITLECODE_QUITGAME = 2,
	TITLECODE_SHOWINTRO = 3,
	TITLECODE_SAVEGAMELOAD = 4
};

TITLECODE titleLoop();
void showLoadingScreen(bool drawBackdrop);
void hideLoadingScreen();
void loadingScreenCallback();

bool displayGameOver(bool won, bool showBackdrop);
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

// The loading-screen strip and its stars, as last laid out (for drawing and inspection).
struct LoadingScreenLayout
{
	int left = 0, top = 0, right = 0, bottom = 0, height = 0;
	int starHeight = 0;
	int starCount = 0;
};
LoadingScreenLayout loadingScreenLayout(unsigned renderWidth, unsigned renderHeight);
