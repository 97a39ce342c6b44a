// Start and stop of the low-level services in order, and the frame counter with its once-a-second rate.
#pragma once

#include <cstdint>

bool frameInitialise();
void frameUpdate(); // once per rendered frame
void frameShutDown();
int frameGetFrameRate();                   // frames of the last completed period of at least one second
uint32_t frameGetFrameNumber();            // frames since start-up, wrapping after 2^32
void frameSetClock(uint32_t (*clockMs)()); // the wall clock in ms; null restores the window system's
