// Launch mode, headless flag, title-screen frame, loading screen and game-over state.
#pragma once

#include "src/control/launchstate.h"

#include <cstdint>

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

// The loading-screen strip and its stars, as last laid out (for drawing and inspection).
struct LoadingScreenLayout
{
	int left = 0, top = 0, right = 0, bottom = 0, height = 0;
	int starHeight = 0;
	int starCount = 0;
};
LoadingScreenLayout loadingScreenLayout(unsigned renderWidth, unsigned renderHeight);
