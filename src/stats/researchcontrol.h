// Which research topics a player may start, and holding, releasing and cancelling the topic of a
// research facility through queued requests that every peer applies.
#pragma once

#include "src/droid/orderapplymode.h"
#include "src/stats/research.h"

#include <cstdint>
#include <optional>
#include <vector>

struct STRUCTURE;

struct AllyResearch
{
	unsigned player;
	int32_t currentPoints;
	int32_t powerNeeded;    // -1 when the facility waits for no power
	int32_t timeToResearch; // -1 while power is awaited
	bool active;
};

bool researchTopicAvailable(size_t topicIndex, unsigned player, OrderApplyMode mode);
std::vector<uint16_t> collectAvailableResearch(unsigned player, std::optional<uint16_t> forcedTopic, uint16_t maxCount);
bool enableResearch(RESEARCH *psResearch, unsigned player);
void disableResearchByFlags(uint8_t flags);
void disableResearchAndDependents(size_t topicIndex);
void holdResearch(STRUCTURE *psBuilding, OrderApplyMode mode);
void releaseResearch(STRUCTURE *psBuilding, OrderApplyMode mode);
void cancelResearch(STRUCTURE *psBuilding, OrderApplyMode mode);
void CancelAllResearch(unsigned player);
void researchAward(unsigned fromPlayer, unsigned toPlayer);
const std::vector<AllyResearch> &listAllyResearch(uint32_t ref);

struct STRUCTURE;
// The player's research facility working on the topic, or null.
STRUCTURE *findResearchingFacility(unsigned player, uint32_t topicIndex);
