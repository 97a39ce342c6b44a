// Research availability and the hold, release and cancel requests of research facilities.
#include "researchcontrol.h"
#include "objects/controlhooks.h"

#include "lib/framework/debug.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/objexternal.h"
#include "src/objects/objmem.h"
#include "src/objects/viewnotify.h"
#include "src/stats/power.h"
#include "src/stats/researchresult.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"

#include <algorithm>
#include <libintl.h>
#include <map>

namespace
{
// Decides which topics a player may research and changes what research facilities work on. Hold,
// release and cancel come in two forms: queued calls send a message and note the expected outcome
// in the facility's pending fields, while ModeImmediate changes the live state. The availability
// test follows the same split, reading pending bits for queued calls and confirmed bits for
// immediate ones. The rest disables topics along the prerequisite graph, awards a topic from
// another player and gathers the research of allies.
enum PendingStatus
{
	PENDING_START_OR_RELEASE = 1,
	PENDING_HOLD = 2,
	PENDING_CANCEL = 3,
};

bool isResearchFacility(const STRUCTURE *psStruct)
{
	return psStruct && psStruct->pStructureType && psStruct->pStructureType->type == REF_RESEARCH;
}

uint32_t topicIndexOf(const RESEARCH *topic)
{
	// A ref of STAT_RESEARCH + 7 gives 7. The result is unsigned, so a ref below the base wraps to
	// a huge number, which the range checks in enableResearch and cancelResearch reject.
	return topic->ref - STAT_RESEARCH;
}
} // namespace

// The first test that decides gives the answer. A cancelled topic is offered at once, a disabled
// one is refused, an enabled one that is neither done nor started is offered without looking at
// prerequisites, and the rest must pass the prerequisite and structure checks.
bool researchTopicAvailable(size_t topicIndex, unsigned player, OrderApplyMode mode)
{
	if (player >= MAX_PLAYERS || topicIndex >= asResearch.size())
	{
		return false;
	}
	const PlayerResearchState &state = playerResearchLists[player][topicIndex];
	const bool immediate = mode == ModeImmediate;
	// Queued calls count requests still on their way, so a topic just requested is not offered
	// twice, and one whose cancel is pending is offered again before the cancel executes.
	const bool cancelled = immediate ? IsResearchCancelled(&state) : IsResearchCancelledPending(&state);
	const bool started = immediate ? IsResearchStarted(&state) : IsResearchStartedPending(&state);
	const RESEARCH &topic = asResearch[topicIndex];
	if (cancelled)
	{
		return true;
	}
	if (state.possible == 2)
	{
		return false;
	}
	if (state.possible == 1 && !IsResearchCompleted(&state) && !started)
	{
		return true;
	}
	// In single player, meeting the prerequisites does not open a key topic; it has to be enabled
	// or cancelled to pass the tests above.
	if (!bMultiPlayer && topic.keyTopic)
	{
		return false;
	}
	if (started)
	{
		// A started topic is refused unless the facility working on it has the status
		// STATUS_BEING_BUILT; then the prerequisites decide.
		const STRUCTURE *facility = findResearchingFacility(player, topic.ref - STAT_RESEARCH);
		if (!facility || facility->status != STATUS_BEING_BUILT)
		{
			return false;
		}
	}
	// A topic without prerequisites does not open by itself; it needs possible set to 1.
	if (IsResearchCompleted(&state) || topic.requiredResearch.empty())
	{
		return false;
	}
	for (uint16_t required : topic.requiredResearch)
	{
		if (!IsResearchCompleted(&playerResearchLists[player][required]))
		{
			return false;
		}
	}
	for (uint16_t structure : topic.requiredStructures)
	{
		if (!checkSpecificStructExists(structure, player))
		{
			return false;
		}
	}
	return true;
}

std::vector<uint16_t> collectAvailableResearch(unsigned player, std::optional<uint16_t> forcedTopic, uint16_t maxCount)
{
	std::vector<uint16_t> result;
	for (size_t index = 0; index < asResearch.size(); ++index)
	{
		const bool forced = forcedTopic && *forcedTopic == index;
		// The forced topic is listed whatever its state, and it is the only one that can be listed
		// when the player is out of range.
		if (forced || (player < MAX_PLAYERS && researchTopicAvailable(index, player, ModeQueue)))
		{
			result.push_back(static_cast<uint16_t>(index));
			if (result.size() == maxCount)
			{
				break;
			}
		}
	}
	return result;
}

bool enableResearch(RESEARCH *psResearch, unsigned player)
{
	ASSERT_OR_RETURN(false, psResearch != nullptr, "No such research topic");
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "invalid player: %u", player);
	const uint32_t index = topicIndexOf(psResearch);
	ASSERT_OR_RETURN(false, index < asResearch.size(), "enableResearch: Invalid research topic - %s",
	                 psResearch->name.c_str());
	// Read before possible is raised, because the notification needs the button count from before
	// the change.
	const unsigned previousCount = researchButtonCount();
	PlayerResearchState &state = playerResearchLists[player][index];
	if (state.possible == 0)
	{
		state.possible = 1;
	}
	if (player == selectedPlayer)
	{
		notifyResearchButtonFlash(previousCount);
	}
	return true;
}

void disableResearchByFlags(uint8_t flags)
{
	for (size_t index = 0; index < asResearch.size(); ++index)
	{
		// One shared bit is enough: a topic with disabledWhen 0x06 is disabled by flags 0x02,
		// while flags of 0 disable nothing.
		if (asResearch[index].disabledWhen & flags)
		{
			disableResearchAndDependents(index);
		}
	}
}

// Marks the topic for every player, then recurses into each topic that requires it. If topic 5
// requires 3 and topic 9 requires 5, disabling 3 disables all three.
void disableResearchAndDependents(size_t topicIndex)
{
	// The lists of all players are marked together below, so only player 0's is read. This check
	// also ends the recursion when topics form a cycle or are reached by two paths.
	if (topicIndex >= asResearch.size() || playerResearchLists[0][topicIndex].possible == 2)
	{
		return;
	}
	for (auto &list : playerResearchLists)
	{
		list[topicIndex].possible = 2;
	}
	for (size_t index = 0; index < asResearch.size(); ++index)
	{
		const auto &required = asResearch[index].requiredResearch;
		if (std::find(required.begin(), required.end(), topicIndex) != required.end())
		{
			disableResearchAndDependents(index);
		}
	}
}

void holdResearch(STRUCTURE *psBuilding, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, isResearchFacility(psBuilding), "structure not a research facility");
	auto &lab = psBuilding->pFunctionality->researchFacility;
	if (mode == ModeImmediate)
	{
		if (lab.psSubject)
		{
			// releaseResearch tests this time for nonzero and sets it back to 0.
			lab.timeStartHold = gameTime;
			if (psBuilding->player == selectedPlayer)
			{
				audio_PlayTrack(ID_SOUND_BEEP1);
			}
		}
		delPowerRequest(psBuilding);
		return;
	}
	control::sendStructureInfoMessage(psBuilding, STRUCTUREINFO_HOLDRESEARCH);
	// A pending subject already set comes from an earlier request and is kept; otherwise the hold
	// refers to the current topic.
	if (!lab.pendingSubject)
	{
		lab.pendingSubject = lab.psSubject;
	}
	lab.pendingState = PENDING_HOLD;
	++lab.pendingMessages;
}

void releaseResearch(STRUCTURE *psBuilding, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, isResearchFacility(psBuilding), "structure not a research facility");
	auto &lab = psBuilding->pFunctionality->researchFacility;
	if (mode == ModeImmediate)
	{
		if (lab.psSubject && lab.timeStartHold != 0)
		{
			lab.timeStartHold = 0;
		}
		return;
	}
	control::sendStructureInfoMessage(psBuilding, STRUCTUREINFO_RELEASERESEARCH);
	// After a queued cancel the live psSubject stays set until the cancel executes. Copying it
	// here would bring the cancelled topic back, so pendingSubject stays null and the state stays
	// PENDING_CANCEL.
	if (!lab.pendingSubject && lab.pendingState != PENDING_CANCEL)
	{
		lab.pendingSubject = lab.psSubject;
	}
	if (lab.pendingSubject)
	{
		lab.pendingState = PENDING_START_OR_RELEASE;
	}
	++lab.pendingMessages;
}

void cancelResearch(STRUCTURE *psBuilding, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, isResearchFacility(psBuilding) && psBuilding->pFunctionality,
	                 "Structure not a research facility");
	auto &lab = psBuilding->pFunctionality->researchFacility;
	if (!lab.psSubject)
	{
		debug(LOG_SYNC, "Invalid research topic");
		return;
	}
	const uint32_t index = topicIndexOf(lab.psSubject);
	ASSERT_OR_RETURN(, index < asResearch.size(), "Invalid research topic %u (max %d)", index,
	                 static_cast<int>(asResearch.size()));
	PlayerResearchState &state = playerResearchLists[psBuilding->player][index];
	if (mode == ModeImmediate)
	{
		// A topic with points keeps them and is marked CANCELLED_RESEARCH, so it is offered again;
		// with 0 points no research bit remains, as if it had not been started.
		state.ResearchStatus = (state.ResearchStatus & ~(RESBITS | RESBITS_PENDING_ONLY)) |
		                       (state.currentPoints != 0 ? CANCELLED_RESEARCH : 0);
		lab.psSubject = nullptr;
		delPowerRequest(psBuilding);
		return;
	}
	control::sendResearchStatusChange(psBuilding, index, static_cast<uint8_t>(psBuilding->player), false);
	// The confirmed bits stay, because the cancel has not executed yet; only the pending-aware
	// checks see it.
	state.ResearchStatus = (state.ResearchStatus & ~RESBITS_PENDING_ONLY) | CANCELLED_RESEARCH_PENDING;
	lab.pendingSubject = nullptr;
	lab.pendingState = PENDING_CANCEL;
	++lab.pendingMessages;
}

void CancelAllResearch(unsigned player)
{
	if (player >= MAX_PLAYERS)
	{
		return;
	}
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		if (isResearchFacility(psStruct) && psStruct->pFunctionality &&
		    psStruct->pFunctionality->researchFacility.psSubject)
		{
			debug(LOG_NEVER, "canceling research for %p\n", static_cast<void *>(psStruct));
			cancelResearch(psStruct, ModeQueue);
		}
	}
}

// Gives toPlayer one topic: among the psBestTopic of fromPlayer's facilities, the one with the
// most researchPoints that toPlayer has not completed. On equal points the first facility in the
// list wins, and if none qualifies nothing happens.
void researchAward(unsigned fromPlayer, unsigned toPlayer)
{
	ASSERT_OR_RETURN(, fromPlayer < MAX_PLAYERS && toPlayer < MAX_PLAYERS, "Invalid players %u, %u", fromPlayer,
	                 toPlayer);
	const RESEARCH *best = nullptr;
	for (const STRUCTURE *psStruct : apsStructLists[fromPlayer])
	{
		if (!isResearchFacility(psStruct) || !psStruct->pFunctionality)
		{
			continue;
		}
		const RESEARCH *topic = psStruct->pFunctionality->researchFacility.psBestTopic;
		if (!topic || topicIndexOf(topic) == 0 ||
		    IsResearchCompleted(&playerResearchLists[toPlayer][topicIndexOf(topic)]))
		{
			continue;
		}
		if (topic->researchPoints > 0 && (!best || topic->researchPoints > best->researchPoints))
		{
			best = topic;
		}
	}
	if (!best)
	{
		return;
	}
	researchResult(topicIndexOf(best), static_cast<uint8_t>(toPlayer), true, nullptr);
	if (toPlayer == selectedPlayer)
	{
		char line[255];
		snprintf(line, sizeof(line), "%s :- %s", gettext("Research Award"),
		         best->name.empty() ? "" : gettext(best->name.c_str()));
		notifyConsoleLine(line, 0, -3);
	}
}

// Builds the table for all topics at once and reuses it while gameTime stays the same. The
// returned reference holds only until a call at another gameTime clears the table, so callers
// should not keep it.
const std::vector<AllyResearch> &listAllyResearch(uint32_t ref)
{
	static std::map<uint32_t, std::vector<AllyResearch>> researches;
	static uint32_t builtAt = UINT32_MAX;
	static const std::vector<AllyResearch> noResearch;
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return noResearch;
	}
	if (gameTime != builtAt)
	{
		builtAt = gameTime;
		researches.clear();
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			if (player == selectedPlayer || alliances[player][selectedPlayer] != ALLIANCE_FORMED ||
			    (game.alliance != ALLIANCES && game.alliance != ALLIANCES_TEAMS))
			{
				continue;
			}
			for (STRUCTURE *psStruct : apsStructLists[player])
			{
				if (!isResearchFacility(psStruct) || !psStruct->pFunctionality ||
				    !psStruct->pFunctionality->researchFacility.psSubject)
				{
					continue;
				}
				const RESEARCH *subject = psStruct->pFunctionality->researchFacility.psSubject;
				const int32_t points =
				    static_cast<int32_t>(playerResearchLists[player][topicIndexOf(subject)].currentPoints);
				const int32_t powerNeeded = checkPrecisePowerRequest(psStruct);
				// At least 1, so the division below cannot be by zero.
				const int32_t rate = std::max<int32_t>(1, static_cast<int32_t>(researchFacilityRate(psStruct)));
				// 1000 points needed, 400 done and a rate of 20 give 30. While power is awaited
				// the time is stored as -1.
				const int32_t time = powerNeeded == -1 ? (subject->researchPoints - points) / rate : -1;
				researches[subject->ref].push_back(
				    {player, points, powerNeeded, time, psStruct->status == STATUS_BUILT});
			}
		}
		for (auto &[topicRef, list] : researches)
		{
			std::stable_sort(list.begin(), list.end(),
			                 [](const AllyResearch &a, const AllyResearch &b)
			                 {
				                 if (a.active != b.active)
				                 {
					                 return a.active;
				                 }
				                 if (a.timeToResearch != b.timeToResearch)
				                 {
					                 // As unsigned, -1 becomes the largest value, so entries
					                 // waiting for power sort after those with a known time.
					                 return static_cast<uint32_t>(a.timeToResearch) <
					                        static_cast<uint32_t>(b.timeToResearch);
				                 }
				                 if (a.powerNeeded != b.powerNeeded)
				                 {
					                 return static_cast<uint32_t>(a.powerNeeded) < static_cast<uint32_t>(b.powerNeeded);
				                 }
				                 if (a.currentPoints != b.currentPoints)
				                 {
					                 return a.currentPoints > b.currentPoints;
				                 }
				                 return a.player < b.player;
			                 });
		}
	}
	auto it = researches.find(ref);
	return it == researches.end() ? noResearch : it->second;
}

STRUCTURE *findResearchingFacility(unsigned player, uint32_t topicIndex)
{
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "Invalid player %u", player);
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		if (psStruct->pStructureType && psStruct->pStructureType->type == REF_RESEARCH && psStruct->pFunctionality)
		{
			const RESEARCH *subject = psStruct->pFunctionality->researchFacility.psSubject;
			if (subject && subject->ref == STAT_RESEARCH + topicIndex)
			{
				return psStruct;
			}
		}
	}
	return nullptr;
}
