// Units kept aside between levels, and their return to the map.
#pragma once

// Places the selected player's limbo units on free tiles around the limbo landing zone; transporters are removed.
void placeLimboDroids();
// Brings the selected player's units kept in the mission lists back to the map, stopped.
void restoreMissionLimboData();
// The same, after which the running level counts as an expansion of the home map.
void restoreLimboMissionAsExpand();
