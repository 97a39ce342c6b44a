// Script API research functions.
#include "script/api/apiresearch.h"

#include "lib/gamelib/gtime.h"
#include "script/api/scriptcheck.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/scriptmessages.h"
#include "src/objects/objmem.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/stats/researchresult.h"
#include "src/structure/structuredef.h"

#include <deque>

namespace vxapi
{
namespace
{
// Hands out a reference, so the fallback is a static that outlives the call. The player is used as
// an index unchecked: callers must have tested it against the slots first.
const PlayerResearchState &stateOf(const RESEARCH &topic, int player)
{
	// Status lists not yet sized for the loaded topics read as "nothing done".
	static const PlayerResearchState none;
	const auto &list = playerResearchLists[player];
	return topic.index < list.size() ? list[topic.index] : none;
}

bool completedFor(const RESEARCH &topic, int player)
{
	return IsResearchCompleted(&stateOf(topic, player));
}

// Started, counting starts and cancels sent but not yet applied.
bool startedFor(const RESEARCH &topic, int player)
{
	return IsResearchStartedPending(&stateOf(topic, player));
}

// The prerequisite walk: the first prerequisite of each topic is followed at once, the others wait in arrival
// order. `step` returns false to stop. A cycle in the prerequisites would walk for ever: after a hundred steps per
// topic with a topic still to visit the walk is reported and ends, answering false.
template <typename Step> bool walkPrerequisites(const RESEARCH *start, Step step)
{
	// If T needs A, B and C, and A needs D, the visits run T, A, D, B, C: B and C wait while A's
	// own chain is followed. Visited topics are not remembered, so one that two others need is
	// visited twice.
	std::deque<const RESEARCH *> waiting;
	const RESEARCH *curResearch = start;
	size_t iterations = 0;
	while (curResearch)
	{
		const RESEARCH *current = curResearch;
		// A step that stops the walk makes it answer true as well, so callers must note for
		// themselves what they found; false stands for a suspected cycle alone.
		if (!step(*current))
		{
			return true;
		}
		const RESEARCH *next = nullptr;
		for (size_t i = 0; i < current->requiredResearch.size(); ++i)
		{
			const uint16_t index = current->requiredResearch[i];
			// An index outside the topic list is skipped. If it was the first prerequisite, next
			// stays null and the walk goes on with the waiting topics.
			if (index >= asResearch.size())
			{
				continue;
			}
			if (i == 0)
			{
				next = &asResearch[index];
			}
			else
			{
				waiting.push_back(&asResearch[index]);
			}
		}
		if (!next && !waiting.empty())
		{
			next = waiting.front();
			waiting.pop_front();
		}
		curResearch = next;
		// With 300 topics the limit is reached at step 30,000. curResearch has already moved on by
		// then, so a walk that ends exactly at the limit is not reported.
		if (!debugAssert(++iterations < asResearch.size() * 100 || !curResearch,
		                 "Possible cyclic dependencies in prerequisites, possibly of research \"%s\".",
		                 current->id.c_str()))
		{
			return false;
		}
	}
	return true;
}

// Whether the topic is under way or done for the player or, in the alliance modes that share research, for one
// of its allies.
bool takenByPlayerOrAllies(const RESEARCH &topic, int player)
{
	if (game.maxPlayers == 0)
	{
		return false;
	}
	// A cancel that is still pending counts as taken too: until it has been applied, the topic is
	// not free to be started again.
	const auto taken = [&](int p)
	{
		const PlayerResearchState &state = stateOf(topic, p);
		return (state.ResearchStatus & (STARTED_RESEARCH | CANCELLED_RESEARCH_PENDING | STARTED_RESEARCH_PENDING)) !=
		           0 ||
		       IsResearchCompleted(&state);
	};
	if (taken(player))
	{
		return true;
	}
	if (game.alliance == ALLIANCES || game.alliance == ALLIANCES_TEAMS)
	{
		for (int p = 0; p < game.maxPlayers && p < MAX_PLAYERS; ++p)
		{
			if (p != player && alliances[player][p] == ALLIANCE_FORMED && taken(p))
			{
				return true;
			}
		}
	}
	return false;
}

// Completes the topic at once, or through the finish-research game message in a running networked game.
void finishResearch(const RESEARCH &topic, int player)
{
	// In the message case this returns before the topic is known to be complete, so a caller
	// cannot rely on completedFor right afterwards. Without messages, or up to game time 2, the
	// result is applied directly.
	if (bMultiMessages && gameTime > 2)
	{
		sendDebugFinishResearch(static_cast<uint8_t>(player), static_cast<uint32_t>(topic.index));
		return;
	}
	::researchResult(static_cast<uint32_t>(topic.index), static_cast<uint8_t>(player), false, nullptr);
}
} // namespace

researchResult getResearch(const execution_context &context, const std::string &id, std::optional<int> optPlayer)
{
	const int player = playerOr(context, optPlayer);
	// Outside the slots the topic's status would be read past the status table.
	SCRIPT_CHECK_PLAYER(context, researchResult());
	return researchResult(::getResearch(id.c_str()), player);
}

std::vector<researchResult> enumResearch(const execution_context &context)
{
	const int player = context.player();
	std::vector<researchResult> topics;
	// An invalid calling player gets an empty list, the same answer as when no topic is open.
	SCRIPT_CHECK_PLAYER(context, topics);
	for (const RESEARCH &topic : asResearch)
	{
		if (!completedFor(topic, player) &&
		    researchTopicAvailable(topic.index, static_cast<unsigned>(player), ModeQueue))
		{
			topics.emplace_back(&topic, player);
		}
	}
	return topics;
}

std::vector<researchResult> findResearch(const execution_context &context, const std::string &id,
                                         std::optional<int> optPlayer)
{
	const int player = playerOr(context, optPlayer);
	std::vector<researchResult> topics;
	SCRIPT_CHECK_PLAYER(context, topics);
	const RESEARCH *psTarget = ::getResearch(id.c_str());
	SCRIPT_CHECK(context, psTarget, topics, "No such research: %s", id.c_str());
	if (completedFor(*psTarget, player) || startedFor(*psTarget, player))
	{
		debug(LOG_SCRIPT, "Find reqs for %s for player %d - research pending or completed", id.c_str(), player);
		return topics;
	}
	debug(LOG_SCRIPT, "Find reqs for %s for player %d", id.c_str(), player);
	// The target itself comes first. Finished topics are left out, but their prerequisites are
	// still walked, and a topic reached in two ways is listed twice: if T needs A and B, both need
	// C and nothing is done, the result is T, A, C, B, C. The walk's answer is not used, so a
	// suspected cycle still returns the topics gathered so far.
	walkPrerequisites(psTarget,
	                  [&](const RESEARCH &topic)
	                  {
		                  if (!completedFor(topic, player))
		                  {
			                  debug(LOG_SCRIPT, "Added research in %d's %s for %s", player, topic.id.c_str(),
			                        psTarget->id.c_str());
			                  topics.emplace_back(&topic, player);
		                  }
		                  return true;
	                  });
	return topics;
}

bool pursueResearch(const execution_context &context, const STRUCTURE *psStruct, string_or_string_list ids)
{
	SCRIPT_CHECK(context, psStruct, false, "No valid structure provided");
	const int player = psStruct->player;
	SCRIPT_CHECK_PLAYER(context, false);
	const RESEARCH *psTarget = nullptr;
	// The first id that is neither done nor started becomes the goal. An unknown id ends the call
	// if it comes before such a topic; names after the goal are not looked up.
	for (const std::string &name : ids.strings)
	{
		const RESEARCH *psCurrResearch = ::getResearch(name.c_str());
		SCRIPT_CHECK(context, psCurrResearch, false, "No such research: %s", name.c_str());
		if (!completedFor(*psCurrResearch, player) && !startedFor(*psCurrResearch, player))
		{
			psTarget = psCurrResearch;
			break;
		}
	}
	if (!psTarget)
	{
		if (ids.strings.size() == 1)
		{
			debug(LOG_SCRIPT, "%s has already been researched!", ids.strings.front().c_str());
		}
		else
		{
			debug(LOG_SCRIPT, "Exhausted research list -- doing nothing");
		}
		return false;
	}
	// The lab is examined once there is a goal, so a script whose list is exhausted gets a plain
	// false and no error about the lab.
	SCRIPT_CHECK(context, psStruct->pStructureType, false, "Not a research lab: %s", objDescription(psStruct));
	SCRIPT_CHECK(context, psStruct->pStructureType->type == REF_RESEARCH, false, "Not a research lab: %s",
	             objDescription(psStruct));
	SCRIPT_CHECK(context, psStruct->pFunctionality, false, "Research lab not ready");
	const auto *psResLab = &psStruct->pFunctionality->researchFacility;
	SCRIPT_CHECK(context, psResLab->psSubject == nullptr, false, "Research lab not ready");

	const RESEARCH *psChosen = nullptr;
	// Works back from the goal to something that can start now: if T needs A, A needs D and just D
	// is open, T and A are passed over and D is chosen. Where allies share research, a topic one
	// of them is working on is passed over as well, so that two labs do not do the same work.
	const bool finished = walkPrerequisites(psTarget,
	                                        [&](const RESEARCH &topic)
	                                        {
		                                        if (researchTopicAvailable(topic.index, static_cast<unsigned>(player),
		                                                                   ModeQueue) &&
		                                            !takenByPlayerOrAllies(topic, player))
		                                        {
			                                        psChosen = &topic;
			                                        return false;
		                                        }
		                                        return true;
	                                        });
	if (!finished)
	{
		return false;
	}
	// Reached when no topic on the way is both open and free, for instance while another lab works
	// on the last open prerequisite.
	if (!psChosen)
	{
		debug(LOG_SCRIPT, "No research topic found for %s(%d)", objDescription(psStruct),
		      static_cast<int>(psStruct->id));
		return false;
	}
	// The start travels as a game message; the start-pending mark it sets at once keeps later calls off the topic.
	sendResearchStatusChange(const_cast<STRUCTURE *>(psStruct), static_cast<uint32_t>(psChosen->index),
	                         static_cast<uint8_t>(player), true);
	debug(LOG_SCRIPT, "Started research in %d's %s(%d) of %s", player, objDescription(psStruct),
	      static_cast<int>(psStruct->id), psChosen->id.c_str());
	return true;
}

void completeResearch(const execution_context &context, const std::string &id, std::optional<int> optPlayer,
                      std::optional<bool> forceResearch)
{
	const int player = playerOr(context, optPlayer);
	SCRIPT_CHECK_PLAYER(context, );
	const RESEARCH *psResearch = ::getResearch(id.c_str());
	SCRIPT_CHECK(context, psResearch, , "No such research %s for player %d", id.c_str(), player);
	SCRIPT_CHECK(context, psResearch->index < asResearch.size(), , "Research index out of bounds");
	// Without force a finished topic is left alone; with force it goes through finishResearch once
	// more.
	if (!forceResearch.value_or(false) && completedFor(*psResearch, player))
	{
		return;
	}
	finishResearch(*psResearch, player);
}

void completeAllResearch(const execution_context &context, std::optional<int> optPlayer)
{
	const int player = playerOr(context, optPlayer);
	SCRIPT_CHECK_PLAYER(context, );
	// Goes in list order and does not look at prerequisites. Where completion travels as messages,
	// one is sent for each unfinished topic.
	for (const RESEARCH &topic : asResearch)
	{
		if (!completedFor(topic, player))
		{
			finishResearch(topic, player);
		}
	}
}

bool enableResearch(const execution_context &context, const std::string &id, std::optional<int> optPlayer)
{
	const int player = playerOr(context, optPlayer);
	SCRIPT_CHECK_PLAYER(context, false);
	RESEARCH *psResearch = ::getResearch(id.c_str());
	SCRIPT_CHECK(context, psResearch, false, "No such research %s for player %d", id.c_str(), player);
	// A refusal by the game gives the script false, as an unknown id does, but is logged here with
	// its own text.
	if (!::enableResearch(psResearch, static_cast<unsigned>(player)))
	{
		debug(LOG_ERROR, "Unable to enable research %s for player %d", id.c_str(), player);
		return false;
	}
	return true;
}
} // namespace vxapi
