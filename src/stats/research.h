// Research topics: the table of topics, each player's state per topic, the research file and graph checks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "objects/baseobject.h"
#include "stats/statsdef.h"

// Declares the shared research tables and the bit tests on a player's progress. asResearch holds
// the topics, and playerResearchLists holds one state per topic for each player at the same
// position, so one topic number serves both. ResearchStatus carries confirmed and pending bits
// side by side; some inline checks read the confirmed bits alone, while others let pending bits
// take over.
struct VIEW_DATA;

enum TECH_CODE : uint8_t
{
	TC_MAJOR,
	TC_MINOR,
};

enum ResearchStatusBits : uint8_t
{
	STARTED_RESEARCH = 0x01,
	CANCELLED_RESEARCH = 0x02,
	RESEARCHED = 0x04,
	CANCELLED_RESEARCH_PENDING = 0x08,
	STARTED_RESEARCH_PENDING = 0x10,
	// Immediate cancel and completion clear both masks, 0x07 and 0x18, before setting their own
	// bit, so no stale request survives the change.
	RESBITS = 0x01 | 0x02 | 0x04,
	RESBITS_PENDING_ONLY = 0x08 | 0x10,
};

struct RESEARCH : BASE_STATS
{
	RESEARCH() : BASE_STATS(STAT_RESEARCH) {}

	uint8_t techCode = 0;
	uint16_t subGroupIconID = 0;
	uint16_t researchPoints = 0;
	uint32_t researchPower = 0;
	uint8_t keyTopic = 0;
	uint8_t excludeFromCheats = 0;
	uint8_t disabledWhen = 0;
	// Topic numbers, used directly as positions in playerResearchLists, so they must stay below
	// the size of asResearch.
	std::vector<uint16_t> requiredResearch;
	std::vector<uint16_t> requiredStructures;
	std::vector<uint16_t> redStructures;
	std::vector<COMPONENT_STATS *> redComponents;
	std::vector<uint16_t> resultStructures;
	std::vector<COMPONENT_STATS *> resultComponents;
	// Old component first, new one second; units are refitted only when both have the same
	// compType.
	std::vector<std::pair<COMPONENT_STATS *, COMPONENT_STATS *>> replacedComponents;
	nlohmann::json results = nlohmann::json::array();
	VIEW_DATA *pViewData = nullptr;
	uint16_t iconID = 0;
	BASE_STATS *psStat = nullptr;
	iIMDBaseShape *pIMD = nullptr;
	iIMDBaseShape *pIMD2 = nullptr;
	std::string category;
	uint16_t categoryPosition = 0;
	uint16_t categorySize = 0;
	uint32_t index = 0;
};

struct PlayerResearchState
{
	uint32_t currentPoints = 0;
	uint8_t ResearchStatus = 0;
	// 0 is not enabled, 1 is enabled and 2 is disabled. enableResearch raises only 0, so it does
	// not bring back a disabled topic.
	uint8_t possible = 0;
};

enum class ResearchCalculationMode
{
	Unset = -1,
	Compat = 0,
	Improved = 1,
};

extern std::vector<RESEARCH> asResearch;
extern std::vector<PlayerResearchState> playerResearchLists[MAX_PLAYERS];
extern ResearchCalculationMode researchCalculationMode;
// Component index of the sensor at LOC_DEFAULT, replaced when a completed topic yields another.
extern int32_t aDefaultSensor[MAX_PLAYERS];
extern int32_t aDefaultECM[MAX_PLAYERS];
extern int32_t aDefaultRepair[MAX_PLAYERS];

// Status checks: the pending-aware forms count requests not yet executed.
inline bool IsResearchStartedPending(const PlayerResearchState *r)
{
	// A pending bit overrides the confirmed ones: with 0x09, started plus cancel pending, this
	// returns false while IsResearchStarted still returns true.
	return (r->ResearchStatus & RESBITS_PENDING_ONLY) ? (r->ResearchStatus & STARTED_RESEARCH_PENDING) != 0
	                                                  : (r->ResearchStatus & STARTED_RESEARCH) != 0;
}
inline bool IsResearchStarted(const PlayerResearchState *r)
{
	return (r->ResearchStatus & STARTED_RESEARCH) != 0;
}
inline bool IsResearchCancelledPending(const PlayerResearchState *r)
{
	return (r->ResearchStatus & RESBITS_PENDING_ONLY) ? (r->ResearchStatus & CANCELLED_RESEARCH_PENDING) != 0
	                                                  : (r->ResearchStatus & CANCELLED_RESEARCH) != 0;
}
inline bool IsResearchCancelled(const PlayerResearchState *r)
{
	return (r->ResearchStatus & CANCELLED_RESEARCH) != 0;
}
inline bool IsResearchCompleted(const PlayerResearchState *r)
{
	return (r->ResearchStatus & RESEARCHED) != 0;
}

// Loads the topics of a research document (its root object); the path is used in messages.
bool loadResearch(const nlohmann::json &root, const std::string &path);
class VxConfig;
bool loadResearch(VxConfig &ini);
RESEARCH *getResearch(const char *researchName);
uint16_t setIconID(const char *pIconName, const char *pName);
int32_t researchIconIndexFromImage(uint16_t imageId);
RESEARCH *findResearchForViewData(const VIEW_DATA *pViewData);
bool isTransitivePrerequisite(size_t a, size_t b);
void enableSelfRepair(uint8_t player);
bool selfRepairEnabled(uint8_t player);
bool researchInitVars();
void researchReleaseAll();
bool researchReleaseAllForResource();

// Reset of the research-result state (caches, upgrade counts, improved sums) owned by the results code.
// releaseAll: true from researchReleaseAll, false from researchInitVars.
void researchResetResultState(bool releaseAll);
