// Mission statistics: the counters game code raises while a mission runs.
#pragma once

#include "src/objects/scoreindex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The counters in their index order (ScoreDataIndex, the argument of scoreUpdateVar).
struct MISSION_DATA
{
	uint32_t unitsBuilt = 0;
	uint32_t unitsKilled = 0;
	uint32_t unitsLost = 0;
	uint32_t strBuilt = 0;
	uint32_t strKilled = 0;
	uint32_t strLost = 0;
	uint32_t artefactsFound = 0;
	uint32_t missionStarted = 0;
	uint32_t missionEnded = 0;
	uint32_t shotsOnTarget = 0;
	uint32_t shotsOffTarget = 0;
	uint32_t babasMowedDown = 0;
};

// The statistics of a finished mission, for the result screen and the activity tracker.
struct END_GAME_STATS_DATA
{
	MISSION_DATA missionData;
	std::vector<int32_t> rankCounts; // the selected player's units per experience level 0 to 8
	uint32_t numUnits = 0;           // its living units on the map, in the mission record and aboard transporters
};

// True once any cheat has been used in the game; the mission start clears it.
extern bool bCheated;

// Counts one more of the index's kind; 7 stores the game time, 8 the time since the mission started.
void scoreUpdateVar(unsigned index);
// Zeroes every counter and starts the mission clock at the game time.
bool scoreInitMission();
const MISSION_DATA &scoreMissionData();
// The counters, the rank counts and the number of living units of the selected player.
END_GAME_STATS_DATA scoreGatherEndStats();

// Game time as text: "1:02:05", or "02:05" without hours; with milliseconds "02:05.250". Cut to the buffer.
void formatGameTimeText(char *out, size_t size, uint32_t ms, bool withMilliseconds);
// "score.json": the twelve counters as unsigned numbers; both always succeed, a missing counter reads as 0.
bool writeScoreData(const char *fileName);
bool readScoreData(const char *fileName);
