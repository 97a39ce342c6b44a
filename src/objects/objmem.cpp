// Object containers, lists, identifiers and lookups; killing objects and their delayed freeing.
#include "objects/objmem.h"
#include "objects/controlhooks.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "lib/sound/audio.h"
#include "map/objectgrid.h"
#include "objects/missionlists.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/group.h"
#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "structure/structuredef.h"

// Tracks the world's units, structures and features from entering a list to being freed. The
// containers own the memory; the lists here only point into it, and an object joins its player's
// list plus at most one function list for sensors, derricks or oil. Lookups by id ask the
// container first and then check list membership. A kill moves the object to destroyedObjects
// stamped with the game time, and a later pass over that list frees it once the tick has passed.
// Flag positions are the exception: they are allocated singly and deleted by hand.
PerPlayerDroidLists apsDroidLists;
PerPlayerStructureLists apsStructLists;
FeatureList apsFeatures;
BaseObjectList apsSensorObjects;
PerPlayerStructureLists apsExtractorLists;
BaseObjectList apsOilResources;
BaseObjectList destroyedObjects;
std::list<FLAG_POSITION *> apsFlagPositions[MAX_PLAYERS];

// Both starting values are repeated in objmemSetUp, which restores them for a new game; the two
// places must agree.
static uint32_t synchObjID = 80000;
static uint32_t unsynchObjID = 10000;

// The container is built on first use, so it exists even when another file's static initialiser
// asks for it.
DroidContainer &droidStorage()
{
	static DroidContainer droidContainer;
	return droidContainer;
}

FeatureContainer &featureStorage()
{
	static FeatureContainer featureContainer;
	return featureContainer;
}

// Synchronised ids are odd, and local ones even, so the two kinds can't collide. The first is
// 80000 * 2 + 1 = 160001. Machines agree on an id only if they make these calls in the same order,
// which is why each is written to the sync log.
uint32_t generateSynchronisedObjectId()
{
	uint32_t ret = synchObjID++ * 2 + 1;
	syncLogLine(__func__, "New objectId = %u", ret);
	return ret;
}

// Ids made by one player lie 2 * MAX_PLAYERS apart and the offset 2 * selectedPlayer separates the
// players, so machines can draw local ids without asking each other. Player 3's offset, for
// example, is 6. The result is always even.
uint32_t newLocalObjectId()
{
	return unsynchObjID++ * (2 * MAX_PLAYERS) + 2 * selectedPlayer;
}

// Folds both counters into one number that is never too low for either. The starting values give
// max(20000, 20000) = 20000; a synchronised counter of 80001 gives 20001, because adding 3 rounds
// the quarter up.
uint32_t objIdCounterForSave()
{
	return std::max(unsynchObjID * 2, (synchObjID + 3) / 4);
}

// Reverses the folding: 20000 gives back 10000 and 80000. After 20001 the synchronised counter
// resumes at 80004, which skips a few ids but reuses none.
void objIdCountersFromSave(uint32_t objId)
{
	unsynchObjID = (objId + 1) / 2;
	synchObjID = objId * 4;
}

ObjIdCounters objIdCounters()
{
	return {synchObjID, unsynchObjID};
}

// Restores the exact counters, without the skipped ids of the single-number form. On false the
// current counters are left alone, so the caller can still use that other form.
bool objIdCountersFromSave(uint32_t objId, const ObjIdCounters &counters)
{
	// Only counters that the saved number was made from: they are the save's own, not stray values.
	if (std::max(counters.unsynchronised * 2, (counters.synchronised + 3) / 4) != objId ||
	    counters.synchronised > UINT32_MAX / 2 || counters.unsynchronised > UINT32_MAX / (2 * MAX_PLAYERS))
	{
		return false;
	}
	// The limits checked above keep the multiplications in the two id generators within 32 bits
	// for the next id.
	synchObjID = counters.synchronised;
	unsynchObjID = counters.unsynchronised;
	return true;
}

// ---------------------------------------------------------------------------------------------------------------
// List membership

template <typename List>
static bool removeFromList(List &list, const BASE_OBJECT *obj)
{
	// A linear search that removes the first match only. It compares addresses and never reads the
	// object.
	auto it = std::find(list.begin(), list.end(), obj);
	if (it == list.end())
	{
		return false;
	}
	list.erase(it);
	return true;
}

// hasExtraFunction is one flag for all function lists, so an object can be in at most one of them;
// a second add is refused.
void addObjectToFuncList(BaseObjectList &list, BASE_OBJECT *object)
{
	ASSERT_OR_RETURN(, object != nullptr, "Invalid pointer");
	ASSERT_OR_RETURN(, !object->hasExtraFunction, "%s(%p) is already in a function list!", objDescription(object),
	                 static_cast<void *>(object));
	list.push_front(object);
	object->hasExtraFunction = true;
}

void removeObjectFromFuncList(BaseObjectList &list, BASE_OBJECT *object)
{
	ASSERT_OR_RETURN(, object != nullptr, "Invalid pointer");
	bool found = removeFromList(list, object);
	// Cleared even when the object wasn't found, so that it can be added to a function list again.
	object->hasExtraFunction = false;
	ASSERT(found, "Object %p not found in list", static_cast<void *>(object));
}

// Does more than insert: which extra bookkeeping runs depends on whether the list is the current
// world's, the mission's or another, told apart by address. A unit in some other list, such as the
// limbo list, gets none.
void addDroid(DROID *psDroidToAdd, PerPlayerDroidLists &list)
{
	if (psDroidToAdd->player < PlayerCount)
	{
		list[psDroidToAdd->player].push_front(psDroidToAdd);
	}
	else
	{
		ASSERT(psDroidToAdd->player < PlayerCount, "Invalid player index: %d", (int)psDroidToAdd->player);
	}
	if (&list == &apsDroidLists)
	{
		// Undoes the OFF_CURRENT_LISTS mark that removeDroid leaves, so a unit coming back to the
		// world counts as alive again.
		psDroidToAdd->died = 0;
		if (psDroidToAdd->droidType == DROID_SENSOR)
		{
			addObjectToFuncList(apsSensorObjects, psDroidToAdd);
		}
		// A commander needs a group for units to be assigned to. One that already has a group
		// keeps it, so moving between lists doesn't break up its force.
		if (psDroidToAdd->droidType == DROID_COMMAND && psDroidToAdd->psGroup == nullptr)
		{
			DROID_GROUP *psGroup = grpCreate();
			psGroup->add(psDroidToAdd);
		}
	}
	else if (&list == &mission.apsDroidLists)
	{
		if (psDroidToAdd->droidType == DROID_SENSOR)
		{
			// Goes in directly, without addObjectToFuncList, so hasExtraFunction stays unset and
			// the unit can still join apsSensorObjects when it moves to the current world.
			mission.apsSensorList.push_front(psDroidToAdd);
		}
	}
}

// Takes a unit off a list without freeing it, as when it moves between the world and a mission.
// The player must be unchanged since the unit was added, because it selects the list to search.
void removeDroid(DROID *psDroidToRemove, PerPlayerDroidLists &list)
{
	ASSERT_OR_RETURN(, psDroidToRemove->type == OBJ_DROID, "Pointer is not a unit");
	ASSERT_OR_RETURN(, psDroidToRemove->player < MAX_PLAYERS, "Invalid player for unit");
	bool found = removeFromList(list[psDroidToRemove->player], psDroidToRemove);
	ASSERT(found, "Object %p not found in list", static_cast<void *>(psDroidToRemove));
	if (&list == &apsDroidLists)
	{
		if (psDroidToRemove->droidType == DROID_SENSOR)
		{
			removeObjectFromFuncList(apsSensorObjects, psDroidToRemove);
		}
		// A non-zero died makes code that tests it treat the unit as gone while it is off the
		// current lists. It isn't put on destroyedObjects, so nothing frees it.
		psDroidToRemove->died = OFF_CURRENT_LISTS;
	}
	else if (&list == &mission.apsDroidLists)
	{
		if (psDroidToRemove->droidType == DROID_SENSOR)
		{
			removeFromList(mission.apsSensorList, psDroidToRemove);
		}
	}
}

static bool isExtractor(const STRUCTURE *psStruct)
{
	return psStruct->pStructureType != nullptr && psStruct->pStructureType->type == REF_RESOURCE_EXTRACTOR;
}

// The sensor test comes first and the extractor test is its alternative, because the single
// hasExtraFunction flag allows only one function list. The removal and kill paths test in the same
// order, and must, to look in the list that was used here.
void addStructToLists(STRUCTURE *psStructToAdd)
{
	ASSERT_OR_RETURN(, psStructToAdd->player < PlayerCount, "Invalid player index: %d", (int)psStructToAdd->player);
	apsStructLists[psStructToAdd->player].push_front(psStructToAdd);
	if (structureHasTurretSensor(psStructToAdd))
	{
		addObjectToFuncList(apsSensorObjects, psStructToAdd);
	}
	else if (isExtractor(psStructToAdd))
	{
		ASSERT_OR_RETURN(, !psStructToAdd->hasExtraFunction, "%s(%p) is already in a function list!",
		                 objDescription(psStructToAdd), static_cast<void *>(psStructToAdd));
		apsExtractorLists[psStructToAdd->player].push_front(psStructToAdd);
		psStructToAdd->hasExtraFunction = true;
	}
}

// The extractor lists hold structures; function-list handling works on base pointers.
static void removeExtractor(STRUCTURE *psStruct)
{
	// The player picks the list, so ownership must not change while a derrick is registered.
	auto &list = apsExtractorLists[psStruct->player];
	bool found = removeFromList(list, psStruct);
	psStruct->hasExtraFunction = false;
	ASSERT(found, "Object %p not found in list", static_cast<void *>(psStruct));
}

// Only detaches the structure: it isn't freed or marked dead, unlike in killStruct.
void removeStructureFromList(STRUCTURE *psStructToRemove, PerPlayerStructureLists &list)
{
	ASSERT(psStructToRemove->type == OBJ_STRUCTURE, "removeStructureFromList: pointer is not a structure");
	ASSERT_OR_RETURN(, psStructToRemove->player < MAX_PLAYERS,
	                 "removeStructureFromList: invalid player for structure");
	bool found = removeFromList(list[psStructToRemove->player], psStructToRemove);
	ASSERT(found, "Object %p not found in list", static_cast<void *>(psStructToRemove));
	if (structureHasTurretSensor(psStructToRemove))
	{
		removeObjectFromFuncList(apsSensorObjects, psStructToRemove);
	}
	else if (isExtractor(psStructToRemove))
	{
		removeExtractor(psStructToRemove);
	}
}

void addFeatureToLists(FEATURE *psFeatureToAdd)
{
	ASSERT_OR_RETURN(, psFeatureToAdd != nullptr, "Invalid pointer");
	apsFeatures.push_front(psFeatureToAdd);
	// Features without stats are accepted and simply never count as oil.
	if (psFeatureToAdd->psStats != nullptr && psFeatureToAdd->psStats->subType == FEAT_OIL_RESOURCE)
	{
		addObjectToFuncList(apsOilResources, psFeatureToAdd);
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Lookup

bool objectListIsCarrier(const DROID *psDroid)
{
	// ObjectList asks this as a unit is first inserted, so its type must already be set by then.
	return psDroid->isTransporter();
}

// The walk that defines a lookup's result: the first match in list order. The indexed lookups below give
// the same answer without walking, and fall back to this only where an id is not unique or a transporter
// has lost its group.
template <typename T>
static T *findById(const ObjectList<T> &list, unsigned id)
{
	for (T *obj : list)
	{
		if (obj->id == id)
		{
			return obj;
		}
	}
	return nullptr;
}

// Visits each unit and, right after a transporter, its cargo, so the first match in that order
// wins when an id occurs twice.
static DROID *walkDroidList(const DroidList &list, unsigned id)
{
	for (DROID *psDroid : list)
	{
		if (psDroid->id == id)
		{
			return psDroid;
		}
		if (psDroid->isTransporter())
		{
			// Stops the whole search, so units further down the list aren't found either.
			// getBaseObjFromDroidId comes here on purpose for that case, to keep the same result.
			ASSERT_OR_RETURN(nullptr, psDroid->psGroup != nullptr, "Transporter has null group?");
			for (DROID *psCargo : psDroid->psGroup->psList)
			{
				if (psCargo->id == id)
				{
					return psCargo;
				}
			}
		}
	}
	return nullptr;
}

template <typename T, typename Container>
static T *findInList(const ObjectList<T> &list, const Container &container, unsigned id)
{
	bool several = false;
	// The container holds every object of its kind, whichever list it is in, so a hit here still
	// says nothing about membership of this list.
	T *candidate = container.findUniqueId(id, &several);
	if (several)
	{
		// With a duplicated id only list order can decide, so the list is walked.
		return findById(list, id);
	}
	// A unit held in a mission list, for example, is found by id but gives null when looked up in
	// a current list.
	return candidate != nullptr && list.contains(candidate) ? candidate : nullptr;
}

DROID *findDroidInList(const DroidList &list, unsigned id)
{
	return findInList(list, droidStorage(), id);
}

STRUCTURE *findStructInList(const StructureList &list, unsigned id)
{
	return findInList(list, structureStorage(), id);
}

FEATURE *findFeatureInList(const FeatureList &list, unsigned id)
{
	return findInList(list, featureStorage(), id);
}

// Searches a unit list, transporter cargo included. A transporter without a group ends the search.
DROID *getBaseObjFromDroidId(const DroidList &list, unsigned id)
{
	bool several = false;
	DROID *candidate = droidStorage().findUniqueId(id, &several);
	// A carrier is remembered from when it was inserted, so the test asks isTransporter again
	// instead of relying on what it was then.
	if (several || list.anyCarrier([](const DROID *t) { return t->isTransporter() && t->psGroup == nullptr; }))
	{
		return walkDroidList(list, id);
	}
	// Either no object has this id and null goes back, or the unit itself is in the list and no
	// group has to be examined.
	if (candidate == nullptr || list.contains(candidate))
	{
		return candidate;
	}
	// Cargo is found through a transporter of this list whose group holds it.
	const DROID_GROUP *group = candidate->psGroup;
	if (group != nullptr)
	{
		for (const DROID *member : group->psList)
		{
			// The transporter must belong to this same group and be in this list; cargo aboard one
			// held in another list doesn't count.
			if (member->isTransporter() && member->psGroup == group && list.contains(member))
			{
				return candidate;
			}
		}
	}
	return nullptr;
}

// Searches the current world first and then the mission lists, so an id present in both gives the
// object in the current world.
BASE_OBJECT *getBaseObjFromData(unsigned id, unsigned player, OBJECT_TYPE type)
{
	// Features have one list for everybody, so this is settled before the player is checked and
	// any player value is accepted.
	if (type == OBJ_FEATURE)
	{
		if (FEATURE *psFeat = findFeatureInList(apsFeatures, id))
		{
			return psFeat;
		}
		return findFeatureInList(mission.apsFeatureLists, id);
	}
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "Invalid player: %u", player);
	switch (type)
	{
	case OBJ_STRUCTURE:
		if (STRUCTURE *psStruct = findStructInList(apsStructLists[player], id))
		{
			return psStruct;
		}
		return findStructInList(mission.apsStructLists[player], id);
	case OBJ_DROID:
		if (DROID *psDroid = getBaseObjFromDroidId(apsDroidLists[player], id))
		{
			return psDroid;
		}
		if (DROID *psDroid = getBaseObjFromDroidId(mission.apsDroidLists[player], id))
		{
			return psDroid;
		}
		// Limbo units are looked up only for player 0.
		if (player == 0)
		{
			return getBaseObjFromDroidId(apsLimboDroids[0], id);
		}
		return nullptr;
	default: return nullptr;
	}
}

// Tries all units, then structures, then features, so a unit wins over a structure with the same
// id. A miss raises an assertion, which makes this unsuitable for asking whether an id exists;
// getBaseObjFromData just returns null.
BASE_OBJECT *getBaseObjFromId(unsigned id)
{
	for (OBJECT_TYPE type : {OBJ_DROID, OBJ_STRUCTURE, OBJ_FEATURE})
	{
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			if (BASE_OBJECT *psObj = getBaseObjFromData(id, player, type))
			{
				return psObj;
			}
		}
	}
	ASSERT(false, "getBaseObjFromId() failed for id %d", (int)id);
	return nullptr;
}

void objCount(int *droids, int *structures, int *features)
{
	*droids = 0;
	*structures = 0;
	*features = 0;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		for (const DROID *psDroid : apsDroidLists[player])
		{
			++*droids;
			if (psDroid->isTransporter() && psDroid->psGroup != nullptr)
			{
				*droids += int(psDroid->psGroup->getNumMembers());
			}
		}
		*structures += int(apsStructLists[player].size());
	}
	*features = int(apsFeatures.size());
}

bool objmemIsLive(const BASE_OBJECT *psObj)
{
	return psObj != nullptr && (droidStorage().holdsLive(psObj) || structureStorage().holdsLive(psObj) ||
	                            featureStorage().holdsLive(psObj));
}

// Never returns null. Except for units and the null case, the text sits in a static buffer that
// the next call overwrites, so copy it before describing a second object.
const char *objDescription(const SIMPLE_OBJECT *psObj)
{
	static char buffer[1024];
	if (psObj == nullptr)
	{
		return "null";
	}
	// Stays null for a structure or feature without stats, which then gets an empty description.
	const BASE_STATS *stats = nullptr;
	switch (psObj->type)
	{
	case OBJ_DROID: return droidGetName(static_cast<const DROID *>(psObj));
	case OBJ_STRUCTURE: stats = static_cast<const STRUCTURE *>(psObj)->pStructureType; break;
	case OBJ_FEATURE: stats = static_cast<const FEATURE *>(psObj)->psStats; break;
	case OBJ_PROJECTILE: std::snprintf(buffer, sizeof(buffer), "Projectile"); return buffer;
	default: std::snprintf(buffer, sizeof(buffer), "Unknown object type"); return buffer;
	}
	std::snprintf(buffer, sizeof(buffer), "%s", stats != nullptr ? stats->name.c_str() : "");
	return buffer;
}

// ---------------------------------------------------------------------------------------------------------------
// Killing

template <typename T>
static void destroyObject(ObjectList<T> &list, T *object)
{
	// The step shared by all kills: the object leaves its list for destroyedObjects, but its
	// memory stays valid until objmemProcessDestroyedList frees it.
	ASSERT_OR_RETURN(, object->player < PlayerCount, "Invalid player index: %d", (int)object->player);
	ASSERT(gameTime >= deltaGameTime || gameTime == 2, "Expected %u <= %u, bad time", gameTime - deltaGameTime,
	       gameTime);
	auto it = std::find(list.begin(), list.end(), object);
	// An object missing from its list isn't queued, which keeps one killed twice from being queued
	// and later freed twice.
	if (it == list.end())
	{
		ASSERT(false, "Object %s(%d) not found in list", objDescription(object), (int)object->id);
	}
	else
	{
		list.erase(it);
		destroyedObjects.push_front(object);
		// The time of death decides when the record may be freed, and being non-zero it also marks
		// the object as dead.
		object->died = gameTime;
	}
	control::scriptRemoveObjectFromGroups(object);
}

// The record outlives the kill by a tick, so the unit lets go of its order target, action targets
// and base structure now and doesn't hold on to objects that may die meanwhile.
void killDroid(DROID *psDel)
{
	ASSERT(psDel->type == OBJ_DROID, "killUnit: pointer is not a unit");
	ASSERT(psDel->player < MAX_PLAYERS, "killUnit: invalid player for unit");
	psDel->order.psObj = nullptr;
	std::fill(std::begin(psDel->psActionTarget), std::end(psDel->psActionTarget), nullptr);
	gridObjectMarkChanged(psDel);
	psDel->psBaseStruct = nullptr;
	if (psDel->droidType == DROID_SENSOR)
	{
		// Has to happen while droidType still tells that the unit was registered; only sensor
		// units are in this list.
		removeObjectFromFuncList(apsSensorObjects, psDel);
	}
	ASSERT_OR_RETURN(, psDel->player < PlayerCount, "Invalid player index: %d", (int)psDel->player);
	destroyObject(apsDroidLists[psDel->player], psDel);
}

// Takes the pointer by reference so that the owner's field is null afterwards and can't lead to
// the deleted flag.
static void dropFlagPosition(FLAG_POSITION *&psFlag)
{
	if (psFlag == nullptr)
	{
		return;
	}
	if (removeFlagPositionFromList(psFlag))
	{
		delete psFlag;
	}
	else
	{
		ASSERT(false, "Did not find flag position in expected list?");
	}
	psFlag = nullptr;
}

// Undoes what tied the structure to others: its function list, targets, commander and flag. All
// this is done before destroyObject, while the structure is still in its player's list.
void killStruct(STRUCTURE *psDel)
{
	ASSERT(psDel->type == OBJ_STRUCTURE, "killStruct: pointer is not a structure");
	ASSERT_OR_RETURN(, psDel->player < MAX_PLAYERS, "killStruct: invalid player for structure");
	if (structureHasTurretSensor(psDel))
	{
		removeObjectFromFuncList(apsSensorObjects, psDel);
	}
	else if (isExtractor(psDel))
	{
		removeExtractor(psDel);
	}
	for (int i = 0; i < MAX_WEAPONS; ++i)
	{
		// All slots are cleared, not just the numWeaps in use, so no old target survives in a
		// spare one.
		psDel->psTarget[i] = nullptr;
		psDel->asWeaps[i].origin = 0;
	}
	if (psDel->pFunctionality != nullptr && psDel->pStructureType != nullptr)
	{
		if (psDel->isFactory())
		{
			if (psDel->pFunctionality->factory.psCommander != nullptr)
			{
				// Assigning no commander goes through the normal routine instead of just clearing
				// psCommander, so that both sides of the link can be updated.
				assignFactoryCommandDroid(psDel, nullptr);
			}
			dropFlagPosition(psDel->pFunctionality->factory.psAssemblyPoint);
		}
		else if (psDel->pStructureType->type == REF_REPAIR_FACILITY)
		{
			dropFlagPosition(psDel->pFunctionality->repairFacility.psDeliveryPoint);
		}
	}
	destroyObject(apsStructLists[psDel->player], psDel);
}

void killFeature(FEATURE *psDel)
{
	ASSERT(psDel->type == OBJ_FEATURE, "killFeature: pointer is not a feature");
	psDel->player = 0; // the feature list is the single list of index 0
	destroyObject(apsFeatures, psDel);
	// Reading the feature after destroyObject works because it has only been queued, not freed.
	if (psDel->psStats != nullptr && psDel->psStats->subType == FEAT_OIL_RESOURCE)
	{
		removeObjectFromFuncList(apsOilResources, psDel);
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Freeing

static const char *kindWord(const BASE_OBJECT *psObj)
{
	switch (psObj->type)
	{
	case OBJ_DROID: return "droid";
	case OBJ_STRUCTURE: return "struct";
	case OBJ_FEATURE: return "feat";
	case OBJ_PROJECTILE: return "proj";
	default: return "object";
	}
}

static const char *describe(const BASE_OBJECT *psObj)
{
	switch (psObj->type)
	{
	case OBJ_DROID:
	case OBJ_STRUCTURE:
	case OBJ_FEATURE: return objDescription(psObj);
	default: return "n/a";
	}
}

// Reports one finding three ways: to the error log, as an assertion and as a crash-report event.
static void reportIllegalReference(const char *function, const char *expression, const char *message)
{
	debug(LOG_ERROR, "%s", message);
	ASSERT(false, "%s (%s in %s)", message, expression, function);
	control::captureHandledCrashReportEvent(function, expression, message);
}

// Looks through one player's list for a structure that still points at the victim. True means none
// was found; the first hit is reported with its holder and ends the search, so further holders
// stay unnamed.
bool _checkStructReferences(BASE_OBJECT *psVictim, PerPlayerStructureLists &list, unsigned index, const char *listName)
{
	char msg[1024];
	// Copied into a string because describing the holder below reuses the static buffer of
	// objDescription.
	std::string victimDesc = describe(psVictim);
	for (STRUCTURE *psStruct : list[index])
	{
		// An object pointing at itself doesn't keep itself from being freed.
		if (psStruct == psVictim)
		{
			continue;
		}
		for (unsigned i = 0; i < psStruct->numWeaps && i < unsigned(MAX_WEAPONS); ++i)
		{
			if (psStruct->psTarget[i] == psVictim)
			{
				std::snprintf(msg, sizeof(msg), "Illegal reference to p%d:%s:%d (%s) in %s[%u] (%s:%d - %s)",
				              (int)psVictim->player, kindWord(psVictim), (int)psVictim->id, victimDesc.c_str(),
				              listName, index, kindWord(psStruct), (int)psStruct->id, describe(psStruct));
				reportIllegalReference("_checkStructReferences", "psStruct->psTarget[i] != psVictim", msg);
				return false;
			}
		}
		// Without functionality or a type there is nothing more to examine, but the weapon targets
		// above have been checked by then.
		if (psStruct->pFunctionality == nullptr || psStruct->pStructureType == nullptr)
		{
			continue;
		}
		const FUNCTIONALITY &f = *psStruct->pFunctionality;
		// The structure type tells which part of the functionality record is in use, so only that
		// part may be read. A new structure kind that keeps object pointers needs a case here.
		switch (psStruct->pStructureType->type)
		{
		case REF_FACTORY:
		case REF_CYBORG_FACTORY:
		case REF_VTOL_FACTORY:
			if (f.factory.psCommander == psVictim)
			{
				std::snprintf(msg, sizeof(msg), "Illegal reference to p%d:%s:%u (%s) in FACTORY.psCommander in %s[%u]",
				              (int)psVictim->player, kindWord(psVictim), psVictim->id, victimDesc.c_str(), listName,
				              index);
				reportIllegalReference("_checkStructReferences", "psFactory->psCommander != psVictim", msg);
				return false;
			}
			break;
		case REF_POWER_GEN:
			// A generator links up to four derricks, and each slot is compared.
			for (int i = 0; i < 4; ++i)
			{
				if (f.powerGenerator.apResExtractors[i] == psVictim)
				{
					std::snprintf(msg, sizeof(msg),
					              "Illegal reference to p%d:%s:%u (%s) in POWER_GEN.apResExtractors[%d] in %s[%u]",
					              (int)psVictim->player, kindWord(psVictim), psVictim->id, victimDesc.c_str(), i,
					              listName, index);
					reportIllegalReference("_checkStructReferences", "powerGen->apResExtractors[i] != psVictim", msg);
					return false;
				}
			}
			break;
		case REF_RESOURCE_EXTRACTOR:
			if (f.resourceExtractor.psPowerGen == psVictim)
			{
				std::snprintf(msg, sizeof(msg),
				              "Illegal reference to p%d:%s:%u (%s) in RES_EXTRACTOR.psPowerGen in %s[%u]",
				              (int)psVictim->player, kindWord(psVictim), psVictim->id, victimDesc.c_str(), listName,
				              index);
				reportIllegalReference("_checkStructReferences", "psResExtracter->psPowerGen != psVictim", msg);
				return false;
			}
			break;
		case REF_REPAIR_FACILITY:
			if (f.repairFacility.psObj == psVictim)
			{
				std::snprintf(msg, sizeof(msg),
				              "Illegal reference to p%d:%s:%u (%s) in REPAIR_FACILITY.psObj in %s[%u] (state=%d) "
				              "(struct.status: %d)",
				              (int)psVictim->player, kindWord(psVictim), psVictim->id, victimDesc.c_str(), listName,
				              index, (int)f.repairFacility.state, (int)psStruct->status);
				reportIllegalReference("_checkStructReferences", "psRepairFac->psObj != psVictim", msg);
				return false;
			}
			break;
		case REF_REARM_PAD:
			if (f.rearmPad.psObj == psVictim)
			{
				std::snprintf(msg, sizeof(msg),
				              "Illegal reference to p%d:%s:%u (%s) in REARM_PAD.psObj in %s[%u] (struct.status: %d)",
				              (int)psVictim->player, kindWord(psVictim), psVictim->id, victimDesc.c_str(), listName,
				              index, (int)psStruct->status);
				reportIllegalReference("_checkStructReferences", "psReArmPad->psObj != psVictim", msg);
				return false;
			}
			break;
		default: break;
		}
	}
	return true;
}

// The counterpart for units: order target, base structure and action targets, in that order. True
// again means no reference was found.
bool _checkDroidReferences(BASE_OBJECT *psVictim, PerPlayerDroidLists &list, unsigned index, const char *listName)
{
	char msg[1024];
	std::string victimDesc = describe(psVictim);
	for (DROID *psDroid : list[index])
	{
		if (psDroid == psVictim)
		{
			continue;
		}
		if (psDroid->order.psObj == psVictim)
		{
			std::snprintf(msg, sizeof(msg),
			              "Illegal reference to p%d:%s:%d (%s) in order.psObj in %s[%u] (%s:%d - %s) (order.type: %s)",
			              (int)psVictim->player, kindWord(psVictim), (int)psVictim->id, victimDesc.c_str(), listName,
			              index, kindWord(psDroid), (int)psDroid->id, describe(psDroid),
			              getDroidOrderName(psDroid->order.type));
			reportIllegalReference("_checkDroidReferences", "psDroid->order.psObj != psVictim", msg);
			return false;
		}
		if (psDroid->psBaseStruct == psVictim)
		{
			std::snprintf(msg, sizeof(msg), "Illegal reference to p%d:%s:%d (%s) in psBaseStruct in %s[%u] (%s:%d - %s)",
			              (int)psVictim->player, kindWord(psVictim), (int)psVictim->id, victimDesc.c_str(), listName,
			              index, kindWord(psDroid), (int)psDroid->id, describe(psDroid));
			reportIllegalReference("_checkDroidReferences", "psDroid->psBaseStruct != psVictim", msg);
			return false;
		}
		// Bounded by both numWeaps and the array size, so a wrong weapon count can't read past the
		// targets.
		for (unsigned i = 0; i < psDroid->numWeaps && i < unsigned(MAX_WEAPONS); ++i)
		{
			if (psDroid->psActionTarget[i] == psVictim)
			{
				std::snprintf(msg, sizeof(msg), "Illegal reference to p%d:%s:%d (%s) in %s[%u] (%s:%d - %s)",
				              (int)psVictim->player, kindWord(psVictim), (int)psVictim->id, victimDesc.c_str(),
				              listName, index, kindWord(psDroid), (int)psDroid->id, describe(psDroid));
				reportIllegalReference("_checkDroidReferences", "psDroid->psActionTarget[i] != psVictim", msg);
				return false;
			}
		}
	}
	return true;
}

template <typename Container, typename T>
static void eraseFromContainer(Container &container, T *obj, const char *message, const char *expression)
{
	// Expects a pointer that the container gave out; anything else is reported and left alone.
	typename Container::Location loc;
	if (!container.findSlot(obj, loc))
	{
		ASSERT(false, "%s (%s)", message, expression);
		return;
	}
	container.eraseRetire(loc);
}

// Frees one object for good. False means it was kept: because it wasn't alive in any container,
// had an unknown type, or, with checkRefs, was still referred to by something in the lists.
bool objmemDestroy(BASE_OBJECT *psObj, bool checkRefs)
{
	// Only a live record may be read; one freed already (or never held by a container) is refused untouched.
	ASSERT_OR_RETURN(false, objmemIsLive(psObj), "object at 0x%p is not alive in any container",
	                 static_cast<void *>(psObj));
	// The grid and, further down, the sound code must drop the object before its slot is given
	// back, or they would keep the address of a record that no longer exists.
	gridObjectForgotten(psObj);
	switch (psObj->type)
	{
	case OBJ_DROID: debug(LOG_MEMORY, "freeing droid at %p", static_cast<void *>(psObj)); break;
	case OBJ_STRUCTURE: debug(LOG_MEMORY, "freeing structure at %p", static_cast<void *>(psObj)); break;
	case OBJ_FEATURE: debug(LOG_MEMORY, "freeing feature at %p", static_cast<void *>(psObj)); break;
	default:
		// The containers own every object's memory: nothing here is ever deleted.
		ASSERT(false, "unknown object type in destroyed list at 0x%p", static_cast<void *>(psObj));
		return false;
	}
	audio_RemoveObj(psObj);
	// Every checked pointer links itself to its target, so the lists are searched (for the message naming the
	// holder) only when something may still point here.
	if (checkRefs && !psObj->refHolders.empty())
	{
		if (!_checkStructReferences(psObj, apsStructLists, 0, "apsStructLists") ||
		    !_checkStructReferences(psObj, mission.apsStructLists, 0, "mission.apsStructLists"))
		{
			return false;
		}
		// Each round checks one player's units and then the next player's structures, player 0's
		// structures having been checked before the loop. The order decides which holder is
		// reported when there are several.
		for (unsigned plr = 0; plr < MAX_PLAYERS; ++plr)
		{
			if (!_checkDroidReferences(psObj, apsDroidLists, plr, "apsDroidLists") ||
			    !_checkDroidReferences(psObj, mission.apsDroidLists, plr, "mission.apsDroidLists") ||
			    !_checkDroidReferences(psObj, apsLimboDroids, plr, "apsLimboDroids"))
			{
				return false;
			}
			// Keeps plr + 1 inside the lists: the last player's structures were already checked in
			// the round before.
			if (plr + 1 < MAX_PLAYERS &&
			    (!_checkStructReferences(psObj, apsStructLists, plr + 1, "apsStructLists") ||
			     !_checkStructReferences(psObj, mission.apsStructLists, plr + 1, "mission.apsStructLists")))
			{
				return false;
			}
		}
	}
	switch (psObj->type)
	{
	case OBJ_DROID:
		eraseFromContainer(droidStorage(), static_cast<DROID *>(psObj), "Droid not found in the global container!",
		                   "it != droidContainer.end()");
		break;
	case OBJ_STRUCTURE:
		eraseFromContainer(structureStorage(), static_cast<STRUCTURE *>(psObj),
		                   "Structure not found in the global container!", "it != structContainer.end()");
		break;
	case OBJ_FEATURE:
		eraseFromContainer(featureStorage(), static_cast<FEATURE *>(psObj), "Feature not found in the global container!",
		                   "it != featureContainer.end()");
		break;
	default: break;
	}
	debug(LOG_MEMORY, "BASE_OBJECT* is freed.");
	return true;
}

// Meant to run once per tick. In the tick of its death an object only raises its destroyed event,
// and it is freed the next time round, so scripts and other code can still read it until then.
void objmemProcessDestroyedList()
{
	uint32_t tickStart = gameTime - deltaGameTime;
	for (auto it = destroyedObjects.begin(); it != destroyedObjects.end();)
	{
		BASE_OBJECT *psObj = *it;
		// With gameTime 1000 and deltaGameTime 100, an object killed at 1000 is later than 900:
		// the event fires and it stays. At gameTime 1100 the start is 1000, which it no longer
		// exceeds, so it is freed.
		if (psObj->died > tickStart)
		{
			control::triggerEventDestroyed(psObj);
			++it;
			continue;
		}
		objmemDestroy(psObj, true);
		// The entry is erased after the object is gone. That works because the list uses the
		// pointer only as a key and never looks behind it.
		it = destroyedObjects.erase(it);
	}
}

// Frees every object of the lists and empties them. A sensor list holds some of those objects beside units or
// structures that stay: the freed ones leave it too, so it never names an object that is gone.
template <typename Container, typename T>
static void freeAllEntitiesImpl(Container &container, ObjectList<T> *lists, size_t count, const char *kind,
                                BaseObjectList *sensors = nullptr)
{
	// Remembers addresses only, to be compared after the objects themselves have been freed.
	std::unordered_set<const BASE_OBJECT *> freed;
	for (size_t i = 0; i < count; ++i)
	{
		for (T *obj : lists[i])
		{
			typename Container::Location loc;
			if (!container.findSlot(obj, loc))
			{
				ASSERT(false, "%s not found in the global container!", kind);
				// An object unknown to the container is skipped but still leaves the list when the
				// list is cleared.
				continue;
			}
			if (sensors != nullptr)
			{
				freed.insert(obj);
			}
			// A slot that has been retired already is left alone, so no object is released twice.
			if (container.isAlive(loc))
			{
				container.eraseRetire(loc);
			}
		}
		lists[i].clear();
	}
	if (sensors != nullptr && !freed.empty())
	{
		// One pass over the sensor list with hashed lookups, instead of a search of that list for
		// each freed object.
		sensors->remove_if([&freed](const BASE_OBJECT *object) { return freed.count(object) != 0; });
	}
}

// Frees without the steps of a kill: no destroyed events, no tick of delay and no reference check.
// Structures with sensors stay in apsSensorObjects.
void objmemFreeAllDroids()
{
	freeAllEntitiesImpl(droidStorage(), apsDroidLists, MAX_PLAYERS, "Droid", &apsSensorObjects);
}

void objmemFreeAllMissionDroids()
{
	freeAllEntitiesImpl(droidStorage(), mission.apsDroidLists, MAX_PLAYERS, "Droid", &mission.apsSensorList);
}

// No sensor list is passed, because addDroid registers sensors only for the current and mission
// lists.
void objmemFreeAllLimboDroids()
{
	freeAllEntitiesImpl(droidStorage(), apsLimboDroids, MAX_PLAYERS, "Droid");
}

void objmemFreeAllStructures()
{
	freeAllEntitiesImpl(structureStorage(), apsStructLists, MAX_PLAYERS, "Structure", &apsSensorObjects);
	// Every derrick is one of the structures just freed: a level's release leaves none behind for the next.
	for (auto &list : apsExtractorLists)
	{
		list.clear();
	}
}

void objmemFreeAllMissionStructures()
{
	freeAllEntitiesImpl(structureStorage(), mission.apsStructLists, MAX_PLAYERS, "Structure", &mission.apsSensorList);
	for (auto &list : mission.apsExtractorLists)
	{
		list.clear();
	}
}

void objmemFreeAllFeatures()
{
	freeAllEntitiesImpl(featureStorage(), &apsFeatures, 1, "Feature");
	// Every oil resource is one of the features just freed: a level's release leaves none behind for the next.
	apsOilResources.clear();
}

// Restarts the ids at the values the counters are first given, so every game begins with the same
// numbers.
bool objmemSetUp()
{
	unsynchObjID = 10000;
	synchObjID = 80000;
	return true;
}

template <typename Container>
static void tearDownContainer(Container &container)
{
	// Sounds are detached from every object while it still exists; clearing first would leave
	// nothing to walk over.
	for (auto &obj : container)
	{
		audio_RemoveObj(&obj);
	}
	container.clear();
}

// Empties the containers only, and the lists keep their pointers, so the objmemFreeAll functions
// have to empty those lists beforehand.
bool objmemTearDown()
{
	tearDownContainer(droidStorage());
	tearDownContainer(structureStorage());
	tearDownContainer(featureStorage());
	return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Flag positions

bool createFlagPosition(FLAG_POSITION **ppsNew, uint32_t player)
{
	// Makes a flag that is in no list yet. Its coordinates start as ~0, meaning unset, and
	// addFlagPositionToList refuses it until a real position is filled in.
	ASSERT(player < MAX_PLAYERS, "createFlagPosition: invalid player number");
	*ppsNew = new (std::nothrow) FLAG_POSITION();
	// The nothrow form of new returns null when memory runs out, so failure is reported through
	// the return value and *ppsNew is null.
	if (*ppsNew == nullptr)
	{
		debug(LOG_ERROR, "Out of memory");
		return false;
	}
	(*ppsNew)->player = player;
	(*ppsNew)->coords = {~0, ~0, ~0};
	return true;
}

void addFlagPositionToList(FLAG_POSITION *psFlagPosToAdd)
{
	addFlagPositionToList(psFlagPosToAdd, apsFlagPositions);
}

// Works on any set of lists, while removal looks only in apsFlagPositions; a flag added to another
// set has to be taken out by other means.
void addFlagPositionToList(FLAG_POSITION *psFlagPosToAdd, std::list<FLAG_POSITION *> lists[MAX_PLAYERS])
{
	ASSERT_OR_RETURN(, psFlagPosToAdd != nullptr, "Invalid FlagPosition pointer");
	ASSERT_OR_RETURN(, psFlagPosToAdd->coords.x != ~0, "flag has invalid position");
	ASSERT_OR_RETURN(, psFlagPosToAdd->player < MAX_PLAYERS, "Invalid FlagPosition player: %u", psFlagPosToAdd->player);
	auto &list = lists[psFlagPosToAdd->player];
	// A second entry would leave a pointer behind after removal, which takes out one entry only,
	// so a repeated add is ignored.
	if (std::find(list.begin(), list.end(), psFlagPosToAdd) != list.end())
	{
		debug(LOG_INFO, "FlagPosition is already in the list - ignoring");
		return;
	}
	list.push_front(psFlagPosToAdd);
}

// Detaches the flag without deleting it; the caller then owns it. The flag's own player selects
// the list, so that field must not change while the flag is listed.
bool removeFlagPositionFromList(FLAG_POSITION *psFlagPosToRemove)
{
	ASSERT_OR_RETURN(false, psFlagPosToRemove != nullptr, "Invalid Flag Position pointer");
	ASSERT_OR_RETURN(false, psFlagPosToRemove->player < MAX_PLAYERS, "Invalid Flag Position player: %u",
	                 psFlagPosToRemove->player);
	auto &list = apsFlagPositions[psFlagPosToRemove->player];
	auto it = std::find(list.begin(), list.end(), psFlagPosToRemove);
	if (it == list.end())
	{
		return false;
	}
	list.erase(it);
	return true;
}

// Deletes only a flag that was really listed. Fields still pointing at it are the caller's to
// clear, which dropFlagPosition does for structures.
void removeFlagPosition(FLAG_POSITION *psDel)
{
	ASSERT_OR_RETURN(, psDel != nullptr, "Invalid Flag Position pointer");
	if (removeFlagPositionFromList(psDel))
	{
		delete psDel;
	}
	else
	{
		ASSERT(false, "Did not find flag position in expected list?");
	}
}

void transferFlagPositionToPlayer(FLAG_POSITION *psFlagPos, uint32_t originalPlayer, uint32_t newPlayer)
{
	ASSERT_OR_RETURN(, psFlagPos != nullptr, "Invalid Flag Position pointer");
	ASSERT(originalPlayer == psFlagPos->player, "Unexpected originalPlayer (%u) does not match current flagPos->player (%u)",
	       originalPlayer, psFlagPos->player);
	bool removed = removeFlagPositionFromList(psFlagPos);
	ASSERT(removed, "Did not find flag position in expected list?");
	// Must fall between the removal and the new insertion: changed earlier, the removal would
	// search the new player's list and miss the flag.
	psFlagPos->player = newPlayer;
	addFlagPositionToList(psFlagPos);
}

void freeAllFlagPositions()
{
	for (uint32_t player = 0; player < MAX_PLAYERS; ++player)
	{
		for (FLAG_POSITION *psFlag : apsFlagPositions[player])
		{
			ASSERT(psFlag->player == player, "Player mismatch? (flagPos->player == %u, expecting: %d", psFlag->player,
			       (int)player);
			// The lists hold plain pointers, so clearing them frees nothing and each flag has to
			// be deleted first.
			delete psFlag;
		}
		apsFlagPositions[player].clear();
	}
}
