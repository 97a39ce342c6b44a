// Challenges: the list of prepared single-player games over the single-player menu, the challenge that is being
// set up or played, and the best results kept in "scores.json".
#pragma once

#include "src/mission/challengestate.h"

#include <cstdint>
#include <memory>
#include <string>

class W_SCREEN;

// Widget ids of the challenge list.
enum : uint32_t
{
	CHALLENGE_FORM = 21001,
	CHALLENGE_CLOSE = 21002,
	CHALLENGE_LABEL = 21003,
	CHALLENGE_BANNER = 21004,
	CHALLENGE_FIRST_BUTTON = 21010,
};
constexpr int CHALLENGE_SLOTS = 36;

// Builds the list from the "challenges" folder and opens it.
void addChallenges();
// The open list's input for one frame; true when a challenge was started (the lobby is then current).
bool runChallengeList();
void displayChallengeList();
// Releases the list at front-end shutdown; the active challenge stays.
bool closeChallengeList();
bool challengeListUp();
// The open list's screen; null while closed.
const std::shared_ptr<W_SCREEN> &challengeListScreen();
void challengeListScreenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight);
// The third stage of game shutdown closes the list state and ends the challenge.
void challengeGameShutdown();
