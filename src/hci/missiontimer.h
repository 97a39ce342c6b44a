// The mission countdown display and its warnings, and the mission displays as the mission state asks for them.
#pragma once

class WIDGET;

// Adds the countdown display (nothing when it is up or there is no interface).
void intAddMissionTimer();
// The same, when a countdown runs or a challenge is on.
void intAddMissionTimerIfNeeded();
void intRemoveMissionTimer();
// Takes down the countdown, the transporter timer and the launch button while another screen has the interface.
void intRemoveMissionTimers();
// Re-adds the countdown, the transporter launch button or the transporter timer that the running mission needs.
void intRebuildMissionTimers();
// The warnings still to be spoken, from the time left: those whose moment has passed are dropped.
void missionUpdateTimerColour();
// The display step of the countdown label: the time left (or, in a challenge, the time taken) and its warnings.
void displayMissionTimerLabel(WIDGET *psLabel, int xOffset, int yOffset);
// Off-world missions begin without the start sound.
void missionClearStartSound();
