// A debugging aid: everything about a unit and its components, printed to the in-game console.
#pragma once

struct BASE_OBJECT;
struct COMPONENT_STATS;

void printObjectInfo(const BASE_OBJECT *psObj);
void printComponentInfo(const COMPONENT_STATS *psStats);
