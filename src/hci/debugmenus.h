// The debug placement menus: a player with debug rights picks any unit design, structure or feature from a list
// and places it on the map; every placement is announced to all players as cheating.
#pragma once

#include <cstdint>

struct BASE_STATS;

// 0 the player's unit designs, 1 every structure, 2 the features (at most 200). Nothing while the game is paused.
void intOpenDebugMenu(int menuCode);
void intAddDebugStatsForm(BASE_STATS **list, unsigned count);
// A click on an entry of the debug form in the edit mode: its placement starts.
void intDebugEntryClicked(uint32_t id);
// The power the entry with that widget id costs: a design's production power, a structure's build power, else 0.
uint32_t intDebugEntryCost(uint32_t id);
// Each frame of the edit mode while a placement is active: places what the player has confirmed.
void intRunDebugPlacement();
