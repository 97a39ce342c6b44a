// Research progress and limits of a save: per topic and per player slot, and per structure kind and slot.
#include "src/save/researchfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonvariant.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/save/jsonsave.h"
#include "src/save/objectfields.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/stats/researchresult.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"
#include "src/structure/unitlimits.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

using nlohmann::json;

namespace
{
// Turns research progress and limits into JSON documents and back, for the slots savedSlots()
// allows. Research goes out as one record per topic with three parallel lists indexed by slot, and
// limits as one group per slot. Reading writes straight into playerResearchLists and the structure
// stats, and what a file leaves out keeps its present value. Pending research is settled in a
// separate pass that works on the live state, so it has to run after both the research states and
// the structures are in place.
constexpr uint8_t STATUS_BITS = 0x1f;
// The writer leaves out limits above 254, and the reader turns a stored 255 into this value.
constexpr uint32_t NO_LIMIT = UINT32_MAX;

// Clamped because the result bounds indexes into per-player arrays such as playerResearchLists.
unsigned savedSlots()
{
	return std::min<unsigned>(game.maxPlayers, MAX_PLAYERS);
}

// The list member of the record as an array; an assertion and no elements when it is something else.
const json &listMember(const json &record, const char *key, const char *what, const std::string &name, unsigned slots)
{
	// Static because a reference to it is returned and must outlive the call.
	static const json none = json::array();
	if (!record.contains(key) || !record.at(key).is_array())
	{
		ASSERT(false, "Bad (non-array) %s list for %s", what, name.c_str());
		return none;
	}
	// A wrong length is only reported: the list is still used, element() fills the missing slots
	// with 0 and surplus entries are never read.
	ASSERT(record.at(key).size() == slots, "Bad %s list for %s", what, name.c_str());
	return record.at(key);
}

// Past the end gives 0: with a list of 8 entries and 10 slots, slots 8 and 9 read as 0.
int64_t element(const json &list, unsigned index)
{
	return index < list.size() ? json_variant(list.at(index)).toInt() : 0;
}

// Whether every element the record's lists hold is a whole number in its range (a status of its saved bits, a flag
// of a byte, points of 32 bits); a list that is missing or not a list is judged by listMember.
bool recordValuesInRange(const json &record)
{
	const struct
	{
		const char *key;
		// Inclusive: a status of 31 passes, 32 rejects the whole record.
		int64_t most;
	} lists[] = {{"researched", STATUS_BITS}, {"possible", UINT8_MAX}, {"currentPoints", UINT32_MAX}};
	for (const auto &list : lists)
	{
		const auto it = record.find(list.key);
		if (it == record.end() || !it->is_array())
			continue;
		for (const json &value : *it)
		{
			// Unsigned values are compared as uint64_t, since one of 2^63 or more would turn
			// negative as int64_t and escape the upper bound. A value such as 3.0 is stored as a
			// float and is refused.
			if (!value.is_number_integer() ||
			    (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(list.most)) ||
			    (!value.is_number_unsigned() && (value.get<int64_t>() < 0 || value.get<int64_t>() > list.most)))
				return false;
		}
	}
	return true;
}

STRUCTURE *findFacilityResearching(const StructureList &list, uint32_t topic)
{
	for (STRUCTURE *psStruct : list)
	{
		// The structure type is checked before researchFacility is read, and a facility with no
		// subject is passed over.
		if (psStruct->pStructureType != nullptr && psStruct->pStructureType->type == REF_RESEARCH &&
		    psStruct->pFunctionality != nullptr && psStruct->pFunctionality->researchFacility.psSubject != nullptr &&
		    psStruct->pFunctionality->researchFacility.psSubject->index == topic)
		{
			return psStruct;
		}
	}
	return nullptr;
}
} // namespace

bool writeResearchFile(const char *fileName)
{
	json document = json::object();
	const unsigned slots = savedSlots();
	for (size_t i = 0; i < asResearch.size(); ++i)
	{
		json possible = json::array(), researched = json::array(), points = json::array();
		bool hasData = false;
		for (unsigned p = 0; p < slots; ++p)
		{
			// A topic beyond the end of a player's list is written as zeros, so that position p in
			// each list still means slot p.
			const PlayerResearchState state =
			    i < playerResearchLists[p].size() ? playerResearchLists[p][i] : PlayerResearchState{};
			const uint8_t status = state.ResearchStatus & STATUS_BITS;
			possible.push_back(state.possible);
			researched.push_back(status);
			points.push_back(state.currentPoints);
			hasData = hasData || state.possible != 0 || status != 0 || state.currentPoints != 0;
		}
		if (hasData)
		{
			// The number only keeps the keys apart; loading finds the topic by "name", so a topic
			// may have another index by then.
			document["research_" + std::to_string(i)] = {{"name", asResearch[i].id},
			                                             {"possible", possible},
			                                             {"researched", researched},
			                                             {"currentPoints", points}};
		}
	}
	return saveJSONToFile(document, fileName);
}

void loadSaveResearch(const char *fileName)
{
	// A missing file reads as an empty document: every topic keeps the state it had before the load.
	const auto document = parseJsonFile(fileName);
	if (!document || !document->is_object())
	{
		return;
	}
	const unsigned slots = savedSlots();
	// Records that are no group of keys at all are skipped, but said: the research they held is lost to the loaded
	// game. A group's name is read as text whatever its type, and one that names no topic is skipped below.
	size_t wrongRecords = 0, badValueRecords = 0;
	std::string firstWrong, firstBadValues;
	for (const auto &member : document->items())
	{
		const json &record = member.value();
		if (!record.is_object())
		{
			// Only the first key is kept; the total is logged once after the loop.
			if (wrongRecords++ == 0)
			{
				firstWrong = member.key();
			}
			continue;
		}
		const std::string name = recordText(record, "name");
		RESEARCH *psResearch = getResearch(name.c_str());
		if (psResearch == nullptr)
		{
			debug(LOG_SAVE, "Skipping unknown research named '%s'", name.c_str());
			continue;
		}
		// Values that are no state of a topic (texts, numbers out of range) are not read as one.
		if (!recordValuesInRange(record))
		{
			if (badValueRecords++ == 0)
			{
				// The log format supplies the opening quote and this text the closing one, giving
				// "research_12" (name).
				firstBadValues = member.key() + "\" (" + name + ")";
			}
			continue;
		}
		const json &researched = listMember(record, "researched", "researched", name, slots);
		const json &possible = listMember(record, "possible", "possible", name, slots);
		const json &points = listMember(record, "currentPoints", "points", name, slots);
		for (unsigned p = 0; p < slots; ++p)
		{
			if (psResearch->index >= playerResearchLists[p].size())
			{
				continue;
			}
			PlayerResearchState &state = playerResearchLists[p][psResearch->index];
			// Taken before the overwrite below, because it decides whether the results still have
			// to be applied.
			const uint8_t oldStatus = state.ResearchStatus;
			const int64_t status = element(researched, p);
			state.ResearchStatus = uint8_t(status) & STATUS_BITS;
			state.possible = uint8_t(element(possible, p));
			state.currentPoints = uint32_t(element(points, p));
			if (status != RESEARCHED)
			{
				continue;
			}
			// Only a topic that goes from not completed to completed gets its results here.
			if ((oldStatus & RESEARCHED) == 0)
			{
				researchResult(psResearch->index, uint8_t(p), false, nullptr);
			}
			else
			{
				debug(LOG_INFO, "Player %u already completed research: %s - skipping re-apply", p, name.c_str());
			}
		}
	}
	if (wrongRecords != 0)
	{
		debug(LOG_ERROR, "%s: %zu research records name no topic and are skipped (the first: \"%s\")", fileName,
		      wrongRecords, firstWrong.c_str());
	}
	if (badValueRecords != 0)
	{
		debug(LOG_ERROR,
		      "%s: %zu research records hold values that are no state of a topic and are skipped (the first: \"%s)",
		      fileName, badValueRecords, firstBadValues.c_str());
	}
}

void loadFixupResearchPendingStates()
{
	const unsigned slots = savedSlots();
	for (size_t i = 0; i < asResearch.size(); ++i)
	{
		for (unsigned p = 0; p < slots; ++p)
		{
			if (i >= playerResearchLists[p].size())
			{
				continue;
			}
			PlayerResearchState &state = playerResearchLists[p][i];
			const char *id = asResearch[i].id.c_str();
			// Tested first, so a status with both pending bits is handled as a cancellation.
			if ((state.ResearchStatus & CANCELLED_RESEARCH_PENDING) != 0)
			{
				STRUCTURE *psFacility = findFacilityResearching(apsStructLists[p], uint32_t(i));
				if (psFacility == nullptr)
				{
					// The facility may stand in the structure lists held by the mission record
					// instead of the live ones.
					psFacility = findFacilityResearching(mission.apsStructLists[p], uint32_t(i));
				}
				if (psFacility != nullptr)
				{
					debug(LOG_INFO, "Processing CANCELLED_RESEARCH_PENDING for: %s", id);
					cancelResearch(psFacility, ModeImmediate);
				}
				else if (state.currentPoints != 0)
				{
					debug(LOG_INFO, "Resetting CANCELLED_RESEARCH_PENDING to CANCELLED_RESEARCH for: %s", id);
					// Clears all five status bits before setting the one, so no pending bit
					// survives beside it.
					state.ResearchStatus = uint8_t((state.ResearchStatus & ~STATUS_BITS) | CANCELLED_RESEARCH);
				}
				else
				{
					debug(LOG_INFO, "Resetting CANCELLED_RESEARCH_PENDING to 0 for: %s", id);
					state.ResearchStatus = uint8_t(state.ResearchStatus & ~STATUS_BITS);
				}
			}
			else if ((state.ResearchStatus & STARTED_RESEARCH_PENDING) != 0)
			{
				debug(LOG_INFO, "Resetting STARTED_RESEARCH_PENDING to 0 for: %s", id);
				// Drops this bit alone; other status bits and the points stay.
				state.ResearchStatus = uint8_t(state.ResearchStatus & ~STARTED_RESEARCH_PENDING);
			}
		}
	}
}

bool writeLimitsFile(const char *fileName)
{
	json document = json::object();
	for (unsigned p = 0; p < savedSlots(); ++p)
	{
		// The "@" names share the group with structure ids, and the reader checks for them before
		// looking up a structure.
		json group = {
		    {"@Droid", getMaxDroids(p)}, {"@Commander", getMaxCommanders(p)}, {"@Constructor", getMaxConstructors(p)}};
		for (const STRUCTURE_STATS &stats : asStructureStats)
		{
			// 254 is the highest limit written; a kind without an entry keeps the limit it has
			// when the file is loaded.
			if (stats.upgrade[p].limit <= 254)
			{
				group[stats.id] = stats.upgrade[p].limit;
			}
		}
		document["player_" + std::to_string(p)] = std::move(group);
	}
	return saveJSONToFile(document, fileName);
}

bool loadSaveLimits(const char *fileName)
{
	const auto document = parseJsonFile(fileName);
	if (!document || !document->is_object())
	{
		// A missing or unusable file counts as success and changes no limits.
		return true;
	}
	for (unsigned p = 0; p < savedSlots(); ++p)
	{
		const std::string groupKey = "player_" + std::to_string(p);
		if (!document->contains(groupKey) || !document->at(groupKey).is_object())
		{
			continue;
		}
		for (const auto &member : document->at(groupKey).items())
		{
			const int value = json_variant(member.value()).toInt();
			if (member.key() == "@Droid")
			{
				setMaxDroids(p, value);
			}
			else if (member.key() == "@Commander")
			{
				setMaxCommanders(p, value);
			}
			else if (member.key() == "@Constructor")
			{
				setMaxConstructors(p, value);
			}
			else
			{
				const int32_t index = structStatsIndexByName(member.key().c_str());
				if (!debugAssert(index >= 0, "Did not find structure %s", member.key().c_str()))
				{
					// Stops the whole load; limits read before this key have already been applied.
					return false;
				}
				// A stored 40 becomes 40, while 255 becomes UINT32_MAX, which the writer then
				// omits.
				asStructureStats[size_t(index)].upgrade[p].limit = value == 255 ? NO_LIMIT : uint32_t(value);
			}
		}
	}
	return true;
}
