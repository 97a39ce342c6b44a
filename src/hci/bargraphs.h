// Filling the panels' progress and power bars (the callers show the bar): progress with the time left, the power
// still awaited, and the best progress of the allies researching a topic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class W_BARGRAPH;
struct RESEARCH;
struct AllyResearch;

// The bar at done of total in the progress colour; with a rate above zero the text is the time left as
// minutes:seconds, with none the text is cleared. A total of 0 leaves the bar as it was.
void setBarGraphValue(W_BARGRAPH *barGraph, int32_t done, int32_t total, int32_t rate, const std::string &tooltip);
// The allies' best progress on the topic in the colour of the ally furthest on, with the shortest time to finish,
// else a mark that it is being worked on, else the least power still awaited.
void setBarGraphValue(W_BARGRAPH *barGraph, const RESEARCH &research, const std::vector<AllyResearch> &allyEntries);
// "Waiting for Power": the part of the price the player's power covers, with the power still needed as text;
// an empty bar when nothing is awaited (neededPower of -1) or nothing is to be paid.
void formatPower(W_BARGRAPH *barGraph, int32_t neededPower, int32_t powerToBuild);
