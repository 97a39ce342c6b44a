// The mission result screen: the statistics chart on a backdrop, the result title and the buttons to continue, load
// or quit.
#pragma once

#include <cstdint>

class WIDGET;
struct MissionResultTexts;

enum : uint32_t
{
	IDMISSIONRES_FORM = 11002, // the button box
	IDMISSIONRES_TXT = 11004,  // the title label
	IDMISSIONRES_LOAD = 11005,
	IDMISSIONRES_QUIT = 11007,
	IDMISSIONRES_CONTINUE = 11008,
	IDMISSIONRES_BACKFORM = 11013,
	IDMISSIONRES_TITLE = 11014, // the title box
};

// Builds the screen: the game pauses in single player and the interface gives way. False when it could not be built.
bool _intAddMissionResult(bool result, bool showSuccess, bool showBackdrop);
// Every frame while the screen is up.
void intRunMissionResult();
// A click on one of the screen's buttons.
void intProcessMissionResult(uint32_t id);
// Takes the screen down and lets the game run again.
void intCloseMissionResult();
// The title of the screen for a result (see the title table), translated.
const char *missionResultTitle(bool result, bool showSuccess, bool cheated);

// Draws the statistics chart for the result backdrop form, with the form's text caches.
void scoreDrawStatsScreen(WIDGET *psBackForm, MissionResultTexts &texts);
// The mission start draws the statistics screen as new again: bars grow from zero.
void statsScreenReset();
