// The per-tick walks over the object lists go on whatever a visited object's update removes or adds.
#include "objects_fixture.h"

#include "objects/objectwalk.h"

#include <algorithm>
#include <functional>
#include <vector>

TEST_F(ObjectWorld, AWalkSurvivesAnyRemovalMadeWhileItRuns)
{
	struct Case
	{
		const char *name;
		// What the update of the first unit visited does, given the units in list order.
		std::function<void(std::vector<DROID *> &)> firstUpdate;
		std::vector<size_t> visited; // positions in list order
	};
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
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		for (int i = 0; i < 4; ++i)
		{
			makeDroid(0);
		}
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
		apsDroidLists[0].clear();
		destroyedObjects.clear();
	}
}
