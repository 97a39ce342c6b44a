// The in-game interface's reticule buttons: what each shows and calls, and its flashing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#define NUMRETBUTS 7

struct RETBUTSTATS
{
	bool flashing = false;
	uint32_t flashCounter = 0; // advanced by the button's drawing while it flashes
	uint32_t downTime = 0;
	std::string tip;
	std::string filename;
	std::string filenameDown;
	std::function<void(int)> callback; // called with the selected player when the button is used
};

extern RETBUTSTATS reticuleButtonStates[NUMRETBUTS];
// Whether each button may be pressed.
extern bool reticuleButtonEnabled[NUMRETBUTS];
// Whether the reticule form is up.
extern bool reticuleUp;
// Set while the mission result screen is built.
extern bool missionResultScreenUp;

// Sets a button's tooltip, images and callback; the button is enabled once the reticule shows it with an image.
void setReticuleStats(int buttonId, const std::string &tip, const std::string &filename,
                      const std::string &filenameDown, const std::function<void(int)> &callback);
// Stops the flashing of the button with that widget id; nothing for an id that names no button.
void stopReticuleButtonFlash(uint32_t widgetId);
// Does what pressing the button does.
void intShowReticuleWidget(int buttonId);
// Whether the reticule button with this widget id may be pressed.
bool intIsReticuleButtonEnabled(uint32_t widgetId);
