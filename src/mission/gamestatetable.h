// The game state table a headless automatic game prints to standard output.
#pragma once

// Prints players, power and kills; with an interval, at most once per that many seconds of real time.
void printGameStateTable(unsigned intervalSeconds, bool flush);
