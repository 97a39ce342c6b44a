// The intelligence overlay: the player's intelligence messages as picture buttons on an overlay screen above the
// interface; a click marks a message read, plays its narration or video and opens its message view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct MESSAGE;
class W_SCREEN;

enum
{
	IDINTEL_FORM = 6000,
	IDINTEL_MESSAGE_LIST = 6001,
	IDINTEL_MESSAGE_VIEW = 6002,
	IDINTEL_CLOSE = 6004,
	IDINTEL_PAUSE_LABEL = 6005,
	IDINTEL_PIE_VIEW = 6007,
	IDINTEL_VIDEO_VIEW = 6008,
	IDINTEL_MULTI_MENU = 10600,
};

// The message shown now, or null.
extern MESSAGE *psCurrentMsg;

// Opens the overlay (single player: the game waits while it is up); always true.
bool intAddIntelligenceScreen();
// Closes it with its closing animation, or at once.
void intRemoveIntelMap();
void intRemoveIntelMapImmediately();
// The overlay screen while it is up, else null.
const std::shared_ptr<W_SCREEN> &intelligenceScreen();
// Each frame in the intelligence mode: Escape closes it.
void intRunIntelligenceScreen();
// The newest message that is not a proximity message becomes the current one.
void setCurrentMsg();
bool getImmediateIntelPlay();
void setImmediateIntelPlay(bool play);
// Queues and starts the message's video sequences; true when one started.
bool StartMessageSequences(MESSAGE *psMessage);
// A script's new intelligence message: current, its videos started, announced on the console.
void displayNewIntelMessage(MESSAGE *psMessage);
// The title of a message's view and the tip of its button.
std::string messageTitle(const MESSAGE *psMessage);
