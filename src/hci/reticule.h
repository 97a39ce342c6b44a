// The reticule: seven round buttons in the bottom-left corner that open the panels, with what each shows and
// calls, their flashing; and the power bar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The image of a reticule button that cannot be used, shared by the options button beside the reticule.
constexpr uint16_t IMAGE_RETICULE_GREY = 239;

class W_BUTTON;
class WIDGET;

#define NUMRETBUTS 7

struct RETBUTSTATS
{
	bool flashing = false;
	uint32_t flashCounter = 0;
	int32_t downTime = 0; // frames drawn pressed in a row
	std::string tip;
	std::string filename;     // normal image; empty: the button cannot be used
	std::string filenameDown; // pressed image
	std::shared_ptr<W_BUTTON> button;
	std::function<void(int)> callback; // called with the selected player after the button's action
};

extern RETBUTSTATS reticuleButtonStates[NUMRETBUTS];
// Each button's widget id and whether it may be pressed; lookups by widget id go through it.
struct RETICULE_ENABLED
{
	uint32_t id;
	bool enabled;
};
extern RETICULE_ENABLED ReticuleEnabled[NUMRETBUTS];
// Whether the reticule form is up.
extern bool reticuleUp;
// Set while the mission result screen is built.
extern bool missionResultScreenUp;

// Sets a button's tooltip, images and callback; the button is enabled once the reticule shows it with an image.
void setReticuleStats(int buttonId, const std::string &tip, const std::string &filename,
                      const std::string &filenameDown, const std::function<void(int)> &callback);
std::optional<std::string> getReticuleButtonDisplayFilename(int buttonId);
// Sizes a round button to half the named picture (the grey reticule picture when the name is empty) and lets it
// take the pointer only inside its ellipse.
void setReticuleButtonDimensions(W_BUTTON &button, const std::string &filename);
bool intAddReticule();
void intRemoveReticule();
void intSetReticuleButtonsEnabled(bool enable);
void intDisplayReticuleButton(WIDGET *widget, int xOffset, int yOffset);
void flashReticuleButton(uint32_t widgetId);
// Stops the flashing of the button with that widget id; nothing for an id that names no button.
void stopReticuleButtonFlash(uint32_t widgetId);
// Does what pressing the button does.
void intShowReticuleWidget(int buttonId);
// Whether the reticule button with this widget id may be pressed.
bool intIsReticuleButtonEnabled(uint32_t widgetId);
// Topics the player could start in an idle facility, less those it or an ally already researches.
unsigned intGetResearchState();
void intUpdateResearchButtonFlash(unsigned previousCount);

bool intAddPower();
void intShowPowerBar();
void intHidePowerBar(bool clear);

// Starts or stops the flashing of a reticule button (0 to 6); nothing while the mission result screen is up.
void setReticuleButtonFlash(int button, bool flash);
