// The per-player unit counters: units on the map, in the mission lists, in transporters, commanders and
// constructors. The game loop recounts them every tick; making and removing units adjusts them between counts.
#pragma once

#include <cstdint>

struct DROID;

void countUpdate(bool synch);
void adjustDroidCount(DROID *droid, int delta);
uint32_t getNumDroids(unsigned player);
uint32_t getNumMissionDroids(unsigned player);
uint32_t getNumTransporterDroids(unsigned player);
uint32_t getNumCommandDroids(unsigned player);
uint32_t getNumConstructorDroids(unsigned player);
