// Object memory: the global containers and per-player lists of world objects, identifiers, lookups,
// killing objects and freeing them one tick later, and the per-player flag positions.
#pragma once

#include <cstdint>
#include <list>

#include "objects/baseobject.h"
#include "objects/objectlist.h"
#include "objects/pagedcontainer.h"

struct DROID;
struct STRUCTURE;
struct FEATURE;
struct FLAG_POSITION;

using DroidContainer = PagedObjectContainer<DROID, 256>;
using FeatureContainer = PagedObjectContainer<FEATURE, 128>;
DroidContainer &droidStorage();
FeatureContainer &featureStorage();

using DroidList = ObjectList<DROID>;
using StructureList = ObjectList<STRUCTURE>;
using FeatureList = ObjectList<FEATURE>;
using BaseObjectList = std::list<BASE_OBJECT *>;
// The per-player lists have one entry for each player slot.
constexpr unsigned PlayerCount = MAX_PLAYERS;
using PerPlayerDroidLists = DroidList[PlayerCount];
using PerPlayerStructureLists = StructureList[PlayerCount];

extern PerPlayerDroidLists apsDroidLists;
extern PerPlayerStructureLists apsStructLists;
extern FeatureList apsFeatures;
extern BaseObjectList apsSensorObjects;
extern PerPlayerStructureLists apsExtractorLists;
extern BaseObjectList apsOilResources;
extern BaseObjectList destroyedObjects;
extern std::list<FLAG_POSITION *> apsFlagPositions[MAX_PLAYERS];

// Identifiers
uint32_t generateSynchronisedObjectId();
uint32_t newLocalObjectId();
// The one number a save keeps for both id counters, and the counters it gives back on load.
uint32_t objIdCounterForSave();
void objIdCountersFromSave(uint32_t objId);
// The two counters themselves. The one number above rounds the synchronised counter up, so that a loaded game would
// give its new objects other ids than the game that was saved; a save keeps them beside it.
struct ObjIdCounters
{
	uint32_t synchronised = 0, unsynchronised = 0;
};
ObjIdCounters objIdCounters();
// Sets the counters a save kept, when the saved number comes from them; false (nothing changed) otherwise.
bool objIdCountersFromSave(uint32_t objId, const ObjIdCounters &counters);

// List membership
void addDroid(DROID *psDroidToAdd, PerPlayerDroidLists &list);
void removeDroid(DROID *psDroidToRemove, PerPlayerDroidLists &list);
void addStructToLists(STRUCTURE *psStructToAdd);
void removeStructureFromList(STRUCTURE *psStructToRemove, PerPlayerStructureLists &list);
void addFeatureToLists(FEATURE *psFeatureToAdd);
void addObjectToFuncList(BaseObjectList &list, BASE_OBJECT *object);
void removeObjectFromFuncList(BaseObjectList &list, BASE_OBJECT *object);

// Lookup
BASE_OBJECT *getBaseObjFromData(unsigned id, unsigned player, OBJECT_TYPE type);
DROID *getBaseObjFromDroidId(const DroidList &list, unsigned id);
// The first object of the list with this id (transporter cargo not included), found through the id index.
DROID *findDroidInList(const DroidList &list, unsigned id);
STRUCTURE *findStructInList(const StructureList &list, unsigned id);
FEATURE *findFeatureInList(const FeatureList &list, unsigned id);
BASE_OBJECT *getBaseObjFromId(unsigned id);
void objCount(int *droids, int *structures, int *features);
// Whether a unit, structure or feature is alive in its container; safe to ask of a freed record.
bool objmemIsLive(const BASE_OBJECT *psObj);
const char *objDescription(const SIMPLE_OBJECT *psObj);

// Killing and freeing
void killDroid(DROID *psDel);
void killStruct(STRUCTURE *psDel);
void killFeature(FEATURE *psDel);
void objmemProcessDestroyedList();
bool objmemDestroy(BASE_OBJECT *psObj, bool checkRefs);
bool _checkStructReferences(BASE_OBJECT *psVictim, PerPlayerStructureLists &list, unsigned index, const char *listName);
bool _checkDroidReferences(BASE_OBJECT *psVictim, PerPlayerDroidLists &list, unsigned index, const char *listName);
void objmemFreeAllDroids();
void objmemFreeAllMissionDroids();
void objmemFreeAllLimboDroids();
void objmemFreeAllStructures();
void objmemFreeAllMissionStructures();
void objmemFreeAllFeatures();
bool objmemSetUp();
bool objmemTearDown();

// Flag positions
bool createFlagPosition(FLAG_POSITION **ppsNew, uint32_t player);
void addFlagPositionToList(FLAG_POSITION *psFlagPosToAdd);
// The same into one of the per-player list arrays, such as the off-world mission's.
void addFlagPositionToList(FLAG_POSITION *psFlagPosToAdd, std::list<FLAG_POSITION *> lists[MAX_PLAYERS]);
bool removeFlagPositionFromList(FLAG_POSITION *psFlagPosToRemove);
void removeFlagPosition(FLAG_POSITION *psDel);
void transferFlagPositionToPlayer(FLAG_POSITION *psFlagPos, uint32_t originalPlayer, uint32_t newPlayer);
void freeAllFlagPositions();
