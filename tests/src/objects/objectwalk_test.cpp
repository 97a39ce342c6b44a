// The per-tick walks over the object lists go on whatever a visited object's update removes or adds.
#include "objects_fixture.h"

#include "objects/objectwalk.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// Finds the unit by searching each list of apsDroidLists, so the caller need not know where it
// stands. A unit found in none of them is left alone, and one already in the target list just
// moves to its front.
void moveTo(ObjectList<DROID> &to, DROID *d)
{
	for (ObjectList<DROID> &from : apsDroidLists)
	{
		const auto it = std::find(from.begin(), from.end(), d);
		if (it != from.end())
		{
			// The node itself changes lists, so the unit is never absent from both. Returning at
			// once matters, as the loop would otherwise go on and find the unit again in the
			// target list.
			to.splice(to.begin(), from, it);
			return;
		}
	}
}
} // namespace

TEST_F(ObjectWorld, AWalkSurvivesAnyRemovalMadeWhileItRuns)
{
	struct Case
	{
		const char *name;
		// What the update of the first unit visited does, given the units in list order.
		std::function<void(std::vector<DROID *> &)> firstUpdate;
		std::vector<size_t> visited; // positions in list order
	};
	// A unit is visited if it is in the list when its turn comes. A unit added in front of the
	// walk is not, while one moved away and back is, even though it returns at the front.
	const Case cases[] = {
	    {"removes itself", [](std::vector<DROID *> &u) { killDroid(u[0]); }, {0, 1, 2, 3}},
	    {"removes the next", [](std::vector<DROID *> &u) { killDroid(u[1]); }, {0, 2, 3}},
	    {"removes every unit",
	     [](std::vector<DROID *> &u)
	     {
		     for (DROID *d : u)
			     killDroid(d);
	     },
	     {0}},
	    {"adds a unit", [this](std::vector<DROID *> &) { makeDroid(0); }, {0, 1, 2, 3}},
	    {"moves the next to another list", [](std::vector<DROID *> &u) { moveTo(apsDroidLists[1], u[1]); }, {0, 2, 3}},
	    {"moves the next away and back",
	     [](std::vector<DROID *> &u)
	     {
		     moveTo(apsDroidLists[1], u[1]);
		     moveTo(apsDroidLists[0], u[1]);
	     },
	     {0, 1, 2, 3}},
	    {"clears the list", [](std::vector<DROID *> &) { apsDroidLists[0].clear(); }, {0}},
	    {"swaps the list for an empty one", [](std::vector<DROID *> &) { swap(apsDroidLists[0], apsDroidLists[1]); },
	     {0}},
	    {"swaps the list away and back",
	     [](std::vector<DROID *> &)
	     {
		     swap(apsDroidLists[0], apsDroidLists[1]);
		     swap(apsDroidLists[0], apsDroidLists[1]);
	     },
	     {0, 1, 2, 3}},
	    {"is given a list without the next",
	     [](std::vector<DROID *> &u)
	     {
		     ObjectList<DROID> others;
		     for (DROID *d : u)
			     if (d != u[1])
				     others.push_back(d);
		     apsDroidLists[0] = others;
	     },
	     {0, 2, 3}},
	    {"walks the list again, which moves one away, then moves another away",
	     [](std::vector<DROID *> &u)
	     {
		     // The inner walk takes out u[1] and the update then takes out u[3], so the outer walk
		     // must notice removals made both during and after a nested walk of the same list.
		     forEachSurvivor(apsDroidLists[0],
		                     [&](DROID *d)
		                     {
			                     if (d == u[2])
				                     moveTo(apsDroidLists[1], u[1]);
		                     });
		     moveTo(apsDroidLists[1], u[3]);
	     },
	     {0, 2}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		for (int i = 0; i < 4; ++i)
		{
			makeDroid(0);
		}
		// Order is fixed before the walk. A visited unit missing from this copy would be recorded
		// as position 4.
		std::vector<DROID *> units(apsDroidLists[0].begin(), apsDroidLists[0].end());
		std::vector<size_t> visited;
		forEachSurvivor(apsDroidLists[0],
		                [&](DROID *d)
		                {
			                visited.push_back(size_t(std::find(units.begin(), units.end(), d) - units.begin()));
			                if (visited.size() == 1)
			                {
				                c.firstUpdate(units);
			                }
		                });
		EXPECT_EQ(visited, c.visited);
		// Cases leave units in either list and among the killed, and the next one needs exactly
		// its own four.
		apsDroidLists[0].clear();
		apsDroidLists[1].clear();
		destroyedObjects.clear();
	}
}
