// The transporter timer of the mission interface: the countdown to the next reinforcements, which also sends the
// waiting transporter on its way ten seconds before the end.
#pragma once

#include <cstdint>

class WIDGET;

// The reinforcement interval meaning the landing zone is lost: shown as "--:--".
constexpr int32_t LZ_COMPROMISED_TIME = 99999000;

// "%H:%M:%S" or "%M:%S" of the whole seconds of the milliseconds.
void setTimerLabelText(WIDGET *psLabel, uint32_t ms, bool withHours);
// The display step of the timer label: the time left, and the fly-in when it runs low.
void displayTransporterTimerLabel(WIDGET *psLabel, int xOffset, int yOffset);
// Adds the timer for the selected player's first waiting transporter; removes it when there is none.
void intAddTransporterTimer();
void intRemoveTransporterTimer();
