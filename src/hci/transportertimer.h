// The transporter timer of the mission interface: the countdown to the next reinforcements, which also sends the
// waiting transporter on its way ten seconds before the end.
#pragma once

#include <cstdint>

#include "src/mission/transporter.h" // LZ_COMPROMISED_TIME

class WIDGET;


// "%H:%M:%S" or "%M:%S" of the whole seconds of the milliseconds.
void setTimerLabelText(WIDGET *psLabel, uint32_t ms, bool withHours);
// Draws the label's text as the label itself would: the timers' display functions set the time and then draw it.
void drawTimerLabelText(WIDGET *psLabel, int xOffset, int yOffset);
// Shows the form's child label of that id when it is still hidden: a timer's label waits hidden for its form's first
// drawing.
void revealTimerLabel(WIDGET *psForm, uint32_t labelId);
// The display step of the timer label: the time left, and the fly-in when it runs low.
void displayTransporterTimerLabel(WIDGET *psLabel, int xOffset, int yOffset);
// Adds the timer for the selected player's first waiting transporter; removes it when there is none.
void intAddTransporterTimer();
void intRemoveTransporterTimer();
