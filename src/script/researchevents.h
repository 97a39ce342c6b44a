// The script event of a completed research topic.
#pragma once

struct RESEARCH;
struct STRUCTURE;

// Tells the scripts that a player completed a topic (in a facility, or none).
void triggerEventResearched(RESEARCH *psResearch, STRUCTURE *psStruct, int player);
