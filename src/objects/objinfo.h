// A debugging aid: everything about a unit and its components, printed to the in-game console.
#pragma once

struct BASE_OBJECT;
struct COMPONENT_STATS;

void printObjectInfo(const BASE_OBJECT *psObj);
void printComponentInfo(const COMPONENT_STATS *psStats);

// Adds a line to the in-game console; the console module replaces this interim log output.
void addConsoleMessage(const char *text, int justification, int player, bool team = false, unsigned duration = 0);
