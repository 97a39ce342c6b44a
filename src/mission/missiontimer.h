// The mission countdown and transporter displays as the mission state asks for them.
#pragma once

// Re-adds the countdown, the transporter launch button or the transporter timer that the running mission needs.
void intRebuildMissionTimers();
