// Object containers, lists, identifiers, lookups, killing and delayed freeing.
#include "objects_fixture.h"

#include <deque>
#include <functional>
#include <set>

#include "objects/controlhooks.h"
#include "objects/missionlists.h"
#include "tests/framework/log_capture.h"

using ObjMem = ObjectWorld;

TEST(PagedContainer, PagesGrowRetireAndClear)
{
	// Capacity grows by whole pages of 128, so the 129th object is the one that adds a page.
	PagedObjectContainer<FEATURE, 128> c;
	std::vector<FEATURE *> firstPage;
	for (int i = 0; i < 128; ++i)
	{
		firstPage.push_back(&c.emplace(uint32_t(i), 0u));
	}
	EXPECT_EQ(c.capacity(), 128u);
	FEATURE *next = &c.emplace(999u, 0u);
	EXPECT_EQ(c.capacity(), 256u);
	// Indexes count from 0, so the 129th object has index 128.
	EXPECT_EQ(c.highestIndex(), 128);

	// Erasing every object of the first page releases it; lookups skip it and new objects go to the last page.
	for (FEATURE *f : firstPage)
	{
		PagedObjectContainer<FEATURE, 128>::Location loc;
		ASSERT_TRUE(c.findSlot(f, loc));
		// A retired slot is never handed out again, unlike one given to eraseReuse.
		c.eraseRetire(loc);
	}
	EXPECT_FALSE(c.contains(firstPage[0]));
	EXPECT_EQ(c.liveCount(), 1u);
	FEATURE *after = &c.emplace(1000u, 0u);
	// The new object takes index 129, right behind the survivor in the second page, and none of
	// the 128 free places in the first.
	EXPECT_EQ(after, next + 1);

	size_t visited = 0;
	for (FEATURE &f : c)
	{
		EXPECT_TRUE(f.id == 999u || f.id == 1000u);
		++visited;
	}
	EXPECT_EQ(visited, 2u);

	c.clear();
	EXPECT_EQ(c.liveCount(), 0u);
	// Clearing keeps one page for later use, and -1 says that no slot has been used.
	EXPECT_EQ(c.capacity(), 128u);
	EXPECT_EQ(c.highestIndex(), -1);
	EXPECT_EQ(c.begin(), c.end());
}

TEST(PagedContainer, ReuseQueueIsFirstInFirstOut)
{
	PagedObjectContainer<FEATURE, 4> c;
	FEATURE *a = &c.emplace(1u, 0u);
	FEATURE *b = &c.emplace(2u, 0u);
	PagedObjectContainer<FEATURE, 4>::Location la, lb;
	c.findSlot(a, la);
	c.findSlot(b, lb);
	// Erasing b before a tells the orders apart: last in, first out would hand back a first, and
	// so would taking the lowest free slot.
	c.eraseReuse(lb);
	c.eraseReuse(la);
	EXPECT_EQ(&c.emplace(3u, 0u), b);
	EXPECT_EQ(&c.emplace(4u, 0u), a);
}

TEST(PagedContainer, IdIndexFollowsLiveObjects)
{
	PagedObjectContainer<FEATURE, 4> c;
	FEATURE *a = &c.emplace(7u, 0u);
	FEATURE *b = &c.emplace(9u, 0u);
	// Starts as true so that the lookup has to write false itself.
	bool several = true;
	EXPECT_EQ(c.findUniqueId(7, &several), a);
	EXPECT_FALSE(several);
	EXPECT_EQ(c.findUniqueId(8), nullptr);

	// Two live objects with one id: neither is chosen, the caller is told.
	FEATURE *twin = &c.emplace(7u, 0u);
	EXPECT_EQ(c.findUniqueId(7, &several), nullptr);
	EXPECT_TRUE(several);
	PagedObjectContainer<FEATURE, 4>::Location loc;
	ASSERT_TRUE(c.findSlot(a, loc));
	// With one of the two holders gone the id is unique again, so the twin is found without being
	// entered anew.
	c.eraseReuse(loc);
	EXPECT_EQ(c.findUniqueId(7, &several), twin);
	EXPECT_FALSE(several);

	// A reused slot takes its new object's id; erasing and clearing drop ids.
	FEATURE *reused = &c.emplace(11u, 0u);
	// The freed slot is taken before the page's unused fourth slot.
	EXPECT_EQ(reused, a);
	EXPECT_EQ(c.findUniqueId(11), reused);
	ASSERT_TRUE(c.findSlot(b, loc));
	c.eraseRetire(loc);
	EXPECT_EQ(c.findUniqueId(9), nullptr);
	c.clear();
	EXPECT_EQ(c.findUniqueId(7), nullptr);
	EXPECT_EQ(c.findUniqueId(11), nullptr);
}

TEST_F(ObjMem, SecondPageAfter256UnitsAndRetiredSlotsAreNotReused)
{
	std::vector<DROID *> droids;
	for (int i = 0; i < 257; ++i)
	{
		// Passing false keeps the units out of the player lists, as only their storage matters
		// here. One more than 256 forces a second page.
		droids.push_back(makeDroid(0, DROID_WEAPON, false));
	}
	EXPECT_EQ(droidStorage().capacity(), 512u);
	DroidContainer::Location loc;
	ASSERT_TRUE(droidStorage().findSlot(droids[5], loc));
	droidStorage().eraseRetire(loc);
	DROID *fresh = makeDroid(0, DROID_WEAPON, false);
	for (DROID *d : droids)
	{
		// The retired slot of droids[5] is among these addresses, so the new unit must not have
		// landed there.
		EXPECT_NE(fresh, d);
	}
}

TEST_F(ObjMem, LivenessComesFromTheContainerAndFreedRecordsAreRefused)
{
	FEATURE &f = featureStorage().emplace(5u, 10u);
	DROID *d = makeDroid(2, DROID_WEAPON, false);
	STRUCTURE_STATS stats;
	STRUCTURE *s = makeStructure(1, &stats);
	for (const BASE_OBJECT *obj : {static_cast<const BASE_OBJECT *>(&f), static_cast<const BASE_OBJECT *>(d),
	                               static_cast<const BASE_OBJECT *>(s)})
	{
		EXPECT_TRUE(objmemIsLive(obj));
	}
	// A well-formed object that no container holds. Liveness depends on where the record lies, not
	// on what it says.
	BASE_OBJECT onStack(OBJ_FEATURE, 6u, 0u);
	EXPECT_FALSE(objmemIsLive(&onStack));
	EXPECT_FALSE(objmemIsLive(nullptr));

	// A freed record is neither read nor deleted: freeing it again is refused and the others live on.
	ASSERT_TRUE(objmemDestroy(d, false));
	EXPECT_FALSE(objmemIsLive(d));
	EXPECT_FALSE(objmemDestroy(d, false));
	EXPECT_FALSE(objmemDestroy(&onStack, false));
	EXPECT_TRUE(objmemIsLive(&f));
	EXPECT_EQ(droidStorage().liveCount(), 0u);
	EXPECT_EQ(featureStorage().liveCount(), 1u);

	// The erased record stays in its page, marked: an invalid kind and an owner of 100 or more (wrapping).
	FEATURE &owned200 = featureStorage().emplace(7u, 200u);
	for (FEATURE *erased : {&f, &owned200})
	{
		FeatureContainer::Location loc;
		ASSERT_TRUE(featureStorage().findSlot(erased, loc));
		featureStorage().eraseRetire(loc);
	}
	// The object's lifetime is over, so the bytes are read through volatile to make the compiler
	// fetch what is really in memory. Retiring, not reusing, the slot keeps that memory in place.
	EXPECT_EQ(*reinterpret_cast<volatile uint32_t *>(&f.type), 1000000002u);
	EXPECT_EQ(*reinterpret_cast<volatile uint8_t *>(&f.player), 110);
	EXPECT_EQ(*reinterpret_cast<volatile uint8_t *>(&owned200.player), 44);
}

TEST_F(ObjMem, Identifiers)
{
	EXPECT_EQ(generateSynchronisedObjectId(), 160001u);
	EXPECT_EQ(generateSynchronisedObjectId(), 160003u);
	selectedPlayer = 3;
	// Local ids depend on the selected player, set to 3 above. The two are 22 apart and even,
	// while the synchronised ones above are odd.
	EXPECT_EQ(newLocalObjectId(), 220006u);
	EXPECT_EQ(newLocalObjectId(), 220028u);
	selectedPlayer = 0;
}

TEST_F(ObjMem, ListsAreNewestFirstAndFunctionListsRefuseDoubles)
{
	DROID *a = makeDroid(1);
	// Making a sensor unit also enters it in apsSensorObjects, so the call below is already a
	// second attempt.
	DROID *b = makeDroid(1, DROID_SENSOR);
	EXPECT_EQ(apsDroidLists[1].front(), b);
	EXPECT_EQ(apsDroidLists[1].back(), a);
	EXPECT_EQ(apsSensorObjects.size(), 1u);
	addObjectToFuncList(apsSensorObjects, b);
	EXPECT_EQ(apsSensorObjects.size(), 1u);

	// A command unit gets its own group when added.
	DROID *cmd = makeDroid(1, DROID_COMMAND);
	ASSERT_NE(cmd->psGroup, nullptr);
	EXPECT_EQ(cmd->psGroup->psCommander, cmd);

	removeDroid(b, apsDroidLists);
	// Here died holds a marker, not a time: the unit is off the lists but has not been killed.
	// Removal also undoes the function list entry and its flag.
	EXPECT_EQ(b->died, OFF_CURRENT_LISTS);
	EXPECT_TRUE(apsSensorObjects.empty());
	EXPECT_FALSE(b->hasExtraFunction);
}

TEST_F(ObjMem, LookupByIdAndCounts)
{
	DROID *transporter = makeDroid(2, DROID_TRANSPORTER);
	DROID_GROUP *g = grpCreate();
	g->add(transporter);
	// Cargo is in no player list and can be reached only through the group of its transporter.
	DROID *cargo1 = makeDroid(2, DROID_WEAPON, false);
	DROID *cargo2 = makeDroid(2, DROID_WEAPON, false);
	g->add(cargo1);
	g->add(cargo2);
	for (int i = 0; i < 3; ++i)
	{
		makeDroid(3);
	}
	EXPECT_EQ(getBaseObjFromData(cargo2->id, 2, OBJ_DROID), cargo2);
	EXPECT_EQ(getBaseObjFromId(transporter->id), transporter);
	// The id is live, but the search is confined to the lists of the player asked for.
	EXPECT_EQ(getBaseObjFromData(cargo2->id, 3, OBJ_DROID), nullptr);

	int droids, structures, features;
	objCount(&droids, &structures, &features);
	// The group holds the transporter and two cargo units, which makes 3. The transporter's own
	// list entry adds 1 and the units of player 3 add 3, giving 7.
	EXPECT_EQ(droids, 7); // the transporter counts itself once more through its group

	// Limbo units are found for player 0 only.
	DROID *limbo = makeDroid(0, DROID_WEAPON, false);
	apsLimboDroids[0].push_front(limbo);
	EXPECT_EQ(getBaseObjFromData(limbo->id, 0, OBJ_DROID), limbo);
	// The same unit now stands in two limbo lists, so only the player asked for can explain the
	// different answers.
	apsLimboDroids[2].push_front(limbo);
	EXPECT_EQ(getBaseObjFromData(limbo->id, 2, OBJ_DROID), nullptr);
	apsLimboDroids[0].clear();
	apsLimboDroids[2].clear();

	// A transporter without a group ends the search even when a later unit matches.
	DROID *broken = makeDroid(4, DROID_TRANSPORTER);
	DROID *later = makeDroid(4, DROID_WEAPON, false);
	// Added at the back because the search must meet the broken transporter first. The usual way
	// of adding puts a unit at the front.
	apsDroidLists[4].push_back(later);
	EXPECT_EQ(getBaseObjFromData(later->id, 4, OBJ_DROID), nullptr);
	(void)broken;
}

namespace
{
// The lookups as the lists define them: walk in list order, transporter cargo included.
template <typename T>
T *walkFind(const ObjectList<T> &list, unsigned id)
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

// Tests each unit before its cargo, so a transporter without a group is still found by its own id.
// It then ends the whole search, hiding the units behind it.
DROID *walkFindDroid(const DroidList &list, unsigned id)
{
	for (DROID *d : list)
	{
		if (d->id == id)
		{
			return d;
		}
		if (d->isTransporter())
		{
			if (d->psGroup == nullptr)
			{
				return nullptr;
			}
			for (DROID *cargo : d->psGroup->psList)
			{
				if (cargo->id == id)
				{
					return cargo;
				}
			}
		}
	}
	return nullptr;
}

// Gives the expected answer for the indexed lookup. The current lists come before those of the
// mission, so the current one wins if both hold the id. Features ignore the player, and limbo is
// searched last and for player 0 only.
BASE_OBJECT *walkLookup(unsigned id, unsigned player, OBJECT_TYPE type)
{
	switch (type)
	{
	case OBJ_FEATURE:
		if (FEATURE *f = walkFind(apsFeatures, id))
		{
			return f;
		}
		return walkFind(mission.apsFeatureLists, id);
	case OBJ_STRUCTURE:
		if (STRUCTURE *s = walkFind(apsStructLists[player], id))
		{
			return s;
		}
		return walkFind(mission.apsStructLists[player], id);
	case OBJ_DROID:
		if (DROID *d = walkFindDroid(apsDroidLists[player], id))
		{
			return d;
		}
		if (DROID *d = walkFindDroid(mission.apsDroidLists[player], id))
		{
			return d;
		}
		return player == 0 ? walkFindDroid(apsLimboDroids[0], id) : nullptr;
	default: return nullptr;
	}
}
} // namespace

// The id index of the containers and the membership of the lists must give what walking the lists gives,
// through creation, list moves, killing, freeing and ids used again.
TEST_F(ObjMem, IndexedLookupsAgreeWithWalkingTheLists)
{
	std::vector<uint32_t> ids;
	// Asks for each id under every player and kind, so wrong owners and wrong kinds, which must
	// give null, are compared too. A failed ASSERT leaves only this lambda, and the later stages
	// still run.
	auto compareAll = [&](const char *stage) {
		for (uint32_t id : ids)
		{
			for (OBJECT_TYPE type : {OBJ_DROID, OBJ_STRUCTURE, OBJ_FEATURE})
			{
				for (unsigned player = 0; player < MAX_PLAYERS; ++player)
				{
					ASSERT_EQ(getBaseObjFromData(id, player, type), walkLookup(id, player, type))
						<< stage << ": id " << id << " player " << player << " kind " << type;
				}
			}
		}
	};
	STRUCTURE_STATS stats;
	std::vector<DROID *> droids;
	std::vector<STRUCTURE *> structures;
	for (unsigned i = 0; i < 60; ++i)
	{
		// The remainders spread 60 units over players 0 to 3, 15 each, and 60 structures over
		// players 0 to 2, 20 each. The indexes used below rely on this: droids 1 and 5 belong to
		// player 1, droids 3 and 11 to player 3.
		droids.push_back(makeDroid(i % 4));
		structures.push_back(makeStructure(i % 3, &stats));
		FEATURE &f = featureStorage().emplace(generateSynchronisedObjectId(), PLAYER_FEATURE);
		// Emplacing only stores the feature. Until it is listed, a lookup must not find it,
		// although its id is in the index.
		addFeatureToLists(&f);
		ids.insert(ids.end(), {droids.back()->id, structures.back()->id, f.id});
	}
	ids.push_back(999999); // never used
	DROID *transporter = makeDroid(1, DROID_TRANSPORTER);
	DROID_GROUP *hold = grpCreate();
	hold->add(transporter);
	for (int i = 0; i < 3; ++i)
	{
		DROID *cargo = makeDroid(1, DROID_WEAPON, false);
		hold->add(cargo);
		ids.push_back(cargo->id);
	}
	ids.push_back(transporter->id);
	compareAll("created");

	// Moves between lists: off-world copies, limbo, a whole-list swap, removals by predicate.
	mission.apsDroidLists[3].splice(mission.apsDroidLists[3].begin(), apsDroidLists[0], apsDroidLists[0].begin());
	// Moves five units of player 2 into the limbo list of player 0, the one limbo list that
	// lookups read.
	apsLimboDroids[0].splice(apsLimboDroids[0].end(), apsDroidLists[2], apsDroidLists[2].begin(),
	                         std::next(apsDroidLists[2].begin(), 5));
	// Exchanges a filled list for an empty one, so 20 structures change player and world without
	// being moved one by one.
	swap(apsStructLists[1], mission.apsStructLists[2]);
	const std::set<const DROID *> dropped = {droids[3], droids[11]};
	// Both units stay alive in the container but are in no list, so their ids are indexed and yet
	// must give null.
	EXPECT_EQ(apsDroidLists[3].remove_if([&](const DROID *d) { return dropped.count(d) != 0; }), 2u);
	apsFeatures.pop_back();
	// The feature is entered in the mission list before it leaves the current one, so front()
	// still names it here.
	mission.apsFeatureLists.push_back(apsFeatures.front());
	apsFeatures.pop_front();
	compareAll("moved");
	EXPECT_EQ(getBaseObjFromId(transporter->id), transporter);

	// Killed objects leave their lists at once and their memory a tick later.
	gameTime = 5000;
	deltaGameTime = 100;
	killDroid(droids[1]);
	killStruct(structures[2]);
	killFeature(apsFeatures.front());
	compareAll("killed");
	// One tick after the kills, so the next call frees the memory. The ids must give null both
	// before and after.
	gameTime = 5100;
	objmemProcessDestroyedList();
	compareAll("freed");

	// Ids used again by new objects, and one id held by two live units at once.
	DROID &again = droidStorage().emplace(droids[1]->id, 1u);
	addDroid(&again, apsDroidLists);
	// Shares its id with droids[5], which is still alive in the same list. The index cannot choose
	// between them, so list order must: the twin was added last and stands in front.
	DROID &twin = droidStorage().emplace(droids[5]->id, 1u);
	addDroid(&twin, apsDroidLists);
	STRUCTURE &rebuilt = structureStorage().emplace(structures[2]->id, 2u);
	addStructToLists(&rebuilt);
	compareAll("reused");
	EXPECT_EQ(getBaseObjFromData(droids[1]->id, 1, OBJ_DROID), &again);

	// A transporter without a group ends its list's search, as the walk does.
	hold->remove(transporter);
	ASSERT_EQ(transporter->psGroup, nullptr);
	compareAll("broken transporter");
}

TEST_F(ObjMem, KilledObjectsGetOneEventThenAreFreedNextTick)
{
	gameTime = 5000;
	deltaGameTime = 100;
	DROID *first = makeDroid(0);
	DROID *second = makeDroid(0);
	killDroid(first);
	killDroid(second);
	// The time of death is the current game time, which later decides when the memory may go.
	EXPECT_EQ(first->died, 5000u);
	EXPECT_EQ(destroyedObjects.front(), second); // newest first
	EXPECT_TRUE(apsDroidLists[0].empty());

	objmemProcessDestroyedList(); // same tick: events only
	EXPECT_EQ(destroyedObjects.size(), 2u);
	EXPECT_EQ(droidStorage().liveCount(), 2u);

	// The units died at 5000, which is no longer the current tick, so this pass frees them.
	gameTime = 5100;
	objmemProcessDestroyedList();
	EXPECT_TRUE(destroyedObjects.empty());
	EXPECT_EQ(droidStorage().liveCount(), 0u);
}

TEST_F(ObjMem, DanglingReferenceKeepsObjectAllocated)
{
	STRUCTURE_STATS defence;
	defence.type = REF_DEFENSE;
	STRUCTURE *tower = makeStructure(3, &defence);
	// Only targets below the weapon count are checked, so without this the tower's target would
	// not refuse the free.
	tower->numWeaps = 1;
	DROID *victim = makeDroid(0);
	// The target is left set through the kill, which makes it a dangling reference.
	tower->psTarget[0] = victim;
	killDroid(victim);
	gameTime += 100;
	std::vector<std::string> reported;
	// The hook is shared by all tests. It is put back before the first ASSERT below, since leaving
	// early would keep a lambda that refers to a local vector already gone.
	const auto installed = controlHooks().captureHandledCrashReportEvent;
	controlHooks().captureHandledCrashReportEvent =
	    [&reported](const char *type, const char *value, const std::string &description)
	{ reported.push_back(std::string(type) + " | " + value + " | " + description); };
	EXPECT_FALSE(objmemDestroy(victim, true));
	controlHooks().captureHandledCrashReportEvent = installed;
	ASSERT_EQ(reported.size(), 1u);
	// rfind from position 0 can match only at the start, so this tests the beginning of the text
	// and leaves the rest, which varies, unread.
	EXPECT_EQ(reported[0].rfind(
	              "_checkStructReferences | psStruct->psTarget[i] != psVictim | Illegal reference to p0:droid:", 0),
	          0u)
	    << reported[0];
	EXPECT_NE(reported[0].find("in apsStructLists[3] (struct:"), std::string::npos) << reported[0];
	EXPECT_TRUE(droidStorage().contains(victim));
	// Checks one player's list at a time: false for player 3, whose tower holds the victim, and
	// true for player 2, who has no structures.
	EXPECT_FALSE(_checkStructReferences(victim, apsStructLists, 3, "apsStructLists"));
	EXPECT_TRUE(_checkStructReferences(victim, apsStructLists, 2, "apsStructLists"));

	// The bulk free clears everything regardless.
	destroyedObjects.clear();
	objmemFreeAllStructures();
	EXPECT_EQ(structureStorage().liveCount(), 0u);
	EXPECT_TRUE(objmemDestroy(victim, true));
}

// Each pointer that freeing checks refuses the free, with a message naming where it is held, until it is cleared;
// pointers the check does not look at never refuse it.
TEST_F(ObjMem, CheckedReferencesRefuseTheFreeUntilCleared)
{
	// Structures keep pointers to their stats, and a deque does not move its elements when it
	// grows at the back. A vector would.
	std::deque<STRUCTURE_STATS> stats;
	// Gives the structure a FUNCTIONALITY of its own, since most of the pointers tested lie in
	// there. The kind decides which of its members the check reads.
	auto building = [&](STRUCTURE_TYPE type, unsigned player = 3)
	{
		stats.emplace_back().type = type;
		STRUCTURE *s = makeStructure(player, &stats.back());
		s->pFunctionality = new FUNCTIONALITY();
		return s;
	};
	// With listed false the unit is in no list, so the check, which walks lists, cannot come
	// across it.
	auto unit = [&](unsigned weapons = 1, bool listed = true)
	{
		DROID *d = makeDroid(2, DROID_WEAPON, listed);
		d->numWeaps = weapons;
		return d;
	};
	using Setter = std::function<void(BASE_OBJECT *)>;
	const struct
	{
		const char *where;
		bool structureVictim;
		// Called only when its case runs, so no holder exists before then. The setter it returns
		// remembers the holder and points it at an object, or at nothing when given null.
		std::function<Setter()> holder;
		const char *message; // null: the free goes through
	} cases[] = {
	    {"order", false, [&]() -> Setter { return [d = unit()](BASE_OBJECT *t) { d->order.psObj = t; }; },
	     " in order.psObj in apsDroidLists[2]"},
	    {"base", true,
	     [&]() -> Setter { return [d = unit()](BASE_OBJECT *t) { d->psBaseStruct = static_cast<STRUCTURE *>(t); }; },
	     " in psBaseStruct in apsDroidLists[2]"},
	    {"action target", false,
	     [&]() -> Setter { return [d = unit(2)](BASE_OBJECT *t) { d->psActionTarget[1] = t; }; },
	     ") in apsDroidLists[2] (droid:"},
	    {"limbo", false,
	     [&]() -> Setter
	     {
		     DROID *d = unit(1, false);
		     // Made unlisted first, so that the limbo list is the only one holding it and the
		     // message can name no other.
		     addDroid(d, apsLimboDroids);
		     return [d](BASE_OBJECT *t) { d->order.psObj = t; };
	     },
	     " in order.psObj in apsLimboDroids[2]"},
	    {"structure target", false,
	     [&]() -> Setter
	     {
		     STRUCTURE *s = building(REF_DEFENSE);
		     s->numWeaps = 1;
		     return [s](BASE_OBJECT *t) { s->psTarget[0] = t; };
	     },
	     ") in apsStructLists[3] (struct:"},
	    {"factory commander", false,
	     [&]() -> Setter
	     {
		     return [f = building(REF_VTOL_FACTORY)->pFunctionality](BASE_OBJECT *t)
		     { f->factory.psCommander = static_cast<DROID *>(t); };
	     },
	     "in FACTORY.psCommander in apsStructLists[3]"},
	    {"generator", true,
	     [&]() -> Setter {
		     return [f = building(REF_POWER_GEN)->pFunctionality](BASE_OBJECT *t)
		     { f->powerGenerator.apResExtractors[3] = t; };
	     },
	     "in POWER_GEN.apResExtractors[3] in apsStructLists[3]"},
	    {"extractor", true,
	     [&]() -> Setter
	     {
		     return [f = building(REF_RESOURCE_EXTRACTOR)->pFunctionality](BASE_OBJECT *t)
		     { f->resourceExtractor.psPowerGen = t; };
	     },
	     "in RES_EXTRACTOR.psPowerGen in apsStructLists[3]"},
	    {"repair", false,
	     [&]() -> Setter {
		     return [f = building(REF_REPAIR_FACILITY)->pFunctionality](BASE_OBJECT *t)
		     { f->repairFacility.psObj = t; };
	     },
	     "in REPAIR_FACILITY.psObj in apsStructLists[3]"},
	    {"rearm", false,
	     [&]() -> Setter
	     { return [f = building(REF_REARM_PAD, 0)->pFunctionality](BASE_OBJECT *t) { f->rearmPad.psObj = t; }; },
	     "in REARM_PAD.psObj in apsStructLists[0]"},
	    // Not checked: queued orders, slots past the weapon count, a field of another kind of building, and
	    // holders in no list (a unit inside a transporter).
	    {"queued order", false,
	     [&]() -> Setter
	     {
		     DROID *d = unit();
		     d->asOrderList.emplace_back();
		     return [d](BASE_OBJECT *t) { d->asOrderList[0].psObj = t; };
	     },
	     nullptr},
	    {"slot past the weapons", false,
	     [&]() -> Setter { return [d = unit(1)](BASE_OBJECT *t) { d->psActionTarget[2] = t; }; }, nullptr},
	    {"other building kind", false,
	     [&]() -> Setter
	     { return [f = building(REF_FACTORY)->pFunctionality](BASE_OBJECT *t) { f->repairFacility.psObj = t; }; },
	     nullptr},
	    {"unlisted holder", false,
	     [&]() -> Setter { return [d = unit(1, false)](BASE_OBJECT *t) { d->order.psObj = t; }; }, nullptr},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.where);
		// The victim belongs to player 1, while the holders belong to players 0, 2 and 3, so the
		// list named in the message can only be the holder's. Fields that take a structure need a
		// structure as victim, as the setter casts to that type.
		BASE_OBJECT *victim = c.structureVictim ? static_cast<BASE_OBJECT *>(building(REF_RESOURCE_EXTRACTOR, 1))
		                                        : static_cast<BASE_OBJECT *>(makeDroid(1));
		const Setter point = c.holder();
		point(victim);
		// Holds for the unchecked pointers too: each one is recorded on its target, but not each
		// one stops the free.
		EXPECT_FALSE(victim->refHolders.empty());
		LogCapture log;
		if (c.message != nullptr)
		{
			EXPECT_FALSE(objmemDestroy(victim, true));
			EXPECT_TRUE(objmemIsLive(victim));
			EXPECT_TRUE(log.contains(c.message)) << (log.lines.empty() ? "" : log.lines.back().text);
			// Clearing the pointer takes the holder off the victim's record, with no further call
			// needed.
			point(nullptr);
			EXPECT_TRUE(victim->refHolders.empty());
		}
		// In the unchecked cases the pointer is still set at this point, so success shows that it
		// was not counted as a reason to refuse.
		EXPECT_TRUE(objmemDestroy(victim, true));
		EXPECT_FALSE(objmemIsLive(victim));
		if (c.message == nullptr)
		{
			EXPECT_FALSE(log.contains("Illegal reference"));
		}
		point(nullptr); // a holder left pointing at a freed object lets go without touching it
	}
	// The limbo case leaves its holder in this list.
	apsLimboDroids[2].clear();
}

// Freeing the holder, or copying its record, keeps the count exact: once no holder is left, nothing is searched.
TEST_F(ObjMem, FreedHoldersLetGoOfTheirTargets)
{
	STRUCTURE_STATS repairStats;
	repairStats.type = REF_REPAIR_FACILITY;
	DROID *victim = makeDroid(1);
	DROID *holder = makeDroid(2);
	holder->numWeaps = 1;
	holder->order.psObj = victim;
	holder->psActionTarget[0] = victim;
	// Each of the three copies of the order points at the victim and must be recorded separately,
	// then released when the holder is freed.
	holder->asOrderList.assign(3, holder->order); // copies hold it too
	STRUCTURE *facility = makeStructure(3, &repairStats);
	facility->pFunctionality = new FUNCTIONALITY();
	facility->pFunctionality->repairFacility.psObj = victim;
	// A second pointer from the same structure, so freeing it has to release both.
	facility->psTarget[0] = victim;
	EXPECT_FALSE(objmemDestroy(victim, true));

	// The holder leaves its list before it is freed, or the list would keep a pointer to freed
	// memory.
	removeDroid(holder, apsDroidLists);
	ASSERT_TRUE(objmemDestroy(holder, true));
	// The structure still points at the victim. Only the unit's share is gone.
	EXPECT_FALSE(victim->refHolders.empty());
	removeStructureFromList(facility, apsStructLists);
	ASSERT_TRUE(objmemDestroy(facility, true));
	// Nothing cleared the pointers by hand: freeing the two holders did it.
	EXPECT_TRUE(victim->refHolders.empty());
	EXPECT_TRUE(objmemDestroy(victim, true));
}

TEST_F(ObjMem, KillingAFactoryDropsCommanderAndAssemblyPoint)
{
	STRUCTURE_STATS factoryStats;
	factoryStats.type = REF_FACTORY;
	STRUCTURE *factory = makeStructure(1, &factoryStats);
	factory->pFunctionality = new FUNCTIONALITY();
	DROID *commander = makeDroid(1, DROID_COMMAND);
	factory->pFunctionality->factory.psCommander = commander;
	FLAG_POSITION *point = nullptr;
	ASSERT_TRUE(createFlagPosition(&point, 1));
	// A flag whose position was never set is refused by the list, so this must come first.
	point->coords = {100, 100, 0};
	addFlagPositionToList(point);
	factory->pFunctionality->factory.psAssemblyPoint = point;

	killStruct(factory);
	// Killing only takes the structure off the lists. Its record and functionality can still be
	// read until a later tick frees them.
	EXPECT_EQ(factory->pFunctionality->factory.psCommander, nullptr);
	EXPECT_EQ(factory->pFunctionality->factory.psAssemblyPoint, nullptr);
	EXPECT_TRUE(apsFlagPositions[1].empty());
	EXPECT_EQ(factory->died, gameTime);
}

TEST_F(ObjMem, KilledFeatureMovesToPlayerZero)
{
	FEATURE_STATS oil;
	oil.subType = FEAT_OIL_RESOURCE;
	// Built from stats, not from a player number, so it starts with the owner PLAYER_FEATURE, and
	// its subtype puts it among the oil resources when listed.
	FEATURE &f = featureStorage().emplace(generateSynchronisedObjectId(), &oil);
	addFeatureToLists(&f);
	EXPECT_EQ(apsOilResources.size(), 1u);
	EXPECT_EQ(f.player, PLAYER_FEATURE);
	killFeature(&f);
	// The owner changes at the kill itself, not when the memory is freed.
	EXPECT_EQ(f.player, 0);
	EXPECT_TRUE(apsFeatures.empty());
	EXPECT_TRUE(apsOilResources.empty());
	EXPECT_EQ(destroyedObjects.front(), &f);
}

TEST_F(ObjMem, FlagPositions)
{
	FLAG_POSITION *flag = nullptr;
	ASSERT_TRUE(createFlagPosition(&flag, 2));
	// A new flag has all bits set in x, which marks its position as unset.
	EXPECT_EQ(flag->coords.x, ~0);
	addFlagPositionToList(flag); // refused: unset position
	EXPECT_TRUE(apsFlagPositions[2].empty());
	flag->coords = {1, 2, 3};
	addFlagPositionToList(flag);
	addFlagPositionToList(flag); // refused: already listed
	EXPECT_EQ(apsFlagPositions[2].size(), 1u);
	// Moves the flag from one player's list to the other's, so it is never in both.
	transferFlagPositionToPlayer(flag, 2, 5);
	EXPECT_TRUE(apsFlagPositions[2].empty());
	EXPECT_EQ(apsFlagPositions[5].front(), flag);
	// Frees the flags along with emptying the lists, so the pointer must not be used from here on.
	freeAllFlagPositions();
	EXPECT_TRUE(apsFlagPositions[5].empty());
}
