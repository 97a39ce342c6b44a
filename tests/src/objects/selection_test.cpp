// Control groups, selection and tile picking.
#include "objects_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "map/mapgrid.h"
#include "objects/controlhooks.h"
#include "objects/selection.h"
#include "objects/viewnotify.h"
#include "src/comms/console.h"
#include "src/hci/controlgroups.h"
#include "src/hci/unitselection.h"

namespace
{
class Selection : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		// The tile tests read the map, so it has to exist before any unit is placed. A side of 20
		// tiles leaves room between the middle and the edges.
		mapGridCreate(20, 20);
	}
	void TearDown() override
	{
		// Objects go first, while the map they stand on still exists.
		ObjectWorld::TearDown();
		mapGridCreate(0, 0);
	}
	// Puts the unit in the middle of the tile, 64 being half its width. It is listed as well, so
	// searches over the lists can see it.
	DROID *unitAt(unsigned player, int32_t tileX, int32_t tileY)
	{
		DROID *d = makeDroid(player);
		d->pos = {tileX * TILE_UNITS + 64, tileY * TILE_UNITS + 64, 0};
		return d;
	}
};
} // namespace

TEST_F(Selection, RingsAreExaminedColumnByColumn)
{
	std::vector<std::pair<int32_t, int32_t>> seen;
	// Refusing every tile makes the search run to its end and shows the full order.
	auto record = [&](int32_t x, int32_t y) {
		seen.emplace_back(x, y);
		return false;
	};
	int32_t x = 10, y = 10;
	EXPECT_FALSE(pickATileNear(&x, &y, 0, record));
	EXPECT_EQ(seen.size(), 1u);
	seen.clear();
	EXPECT_FALSE(pickATileNear(&x, &y, 2, record));
	// The start is examined once by itself and again as ring 0. Ring 1 follows with x in the outer
	// loop and y in the inner one, and a limit of 2 stops before ring 2.
	std::vector<std::pair<int32_t, int32_t>> expected = {{10, 10}, {10, 10}, {9, 9},   {9, 10}, {9, 11},
	                                                     {10, 9},  {10, 11}, {11, 9}, {11, 10}, {11, 11}};
	EXPECT_EQ(seen, expected);
	// A failed search leaves the caller's coordinates as they were.
	EXPECT_EQ(x, 10);

	auto onlyCorner = [](int32_t tx, int32_t ty) { return tx == 11 && ty == 9; };
	EXPECT_TRUE(pickATileNear(&x, &y, 2, onlyCorner));
	EXPECT_EQ(x, 11);
	EXPECT_EQ(y, 9);
}

TEST_F(Selection, TileTests)
{
	unitAt(1, 8, 8);
	EXPECT_TRUE(tileFitsDroid(8, 8));
	EXPECT_FALSE(zonedPAT(8, 8));
	// Units of different players count together: one still leaves room on the tile, two do not.
	unitAt(2, 8, 8);
	EXPECT_FALSE(tileFitsDroid(8, 8));
	EXPECT_FALSE(tileFitsDroid(2, 8)); // near the edge
	EXPECT_FALSE(zonedPAT(8, 2));
	EXPECT_TRUE(zonedPAT(9, 9));
	// The tile passed a moment ago, so the blocking bit alone makes it fail.
	auxSetAll(9, 9, AUXBITS_BLOCK);
	EXPECT_FALSE(zonedPAT(9, 9));
}

TEST_F(Selection, ControlGroups)
{
	DROID *a = unitAt(0, 5, 5), *b = unitAt(0, 6, 6), *c = unitAt(0, 7, 7);
	a->selected = b->selected = true;
	assignObjectToGroup(0, 255, true);
	// 255 is also what a unit in no group carries, as c shows below.
	EXPECT_EQ(a->group, 255);
	assignObjectToGroup(0, 3, true);
	EXPECT_EQ(a->group, 3);
	EXPECT_EQ(b->group, 3);
	EXPECT_EQ(c->group, 255);

	c->selected = true;
	EXPECT_TRUE(activateGroup(0, 3));
	// Activating a group replaces the selection and does not add to it.
	EXPECT_FALSE(c->selected);
	EXPECT_TRUE(a->selected && b->selected);
	EXPECT_FALSE(activateGroup(0, 4));

	// A unit rejoining its group is selected when all its mates are.
	c->group = 3;
	activateGroup(0, 9);
	a->selected = b->selected = true;
	collectGroupMates(c);
	EXPECT_TRUE(c->selected);
	DROID *alone = unitAt(0, 8, 8);
	alone->group = 7;
	collectGroupMates(alone);
	// A unit without mates is not selected, so having none does not count as having all of them
	// selected.
	EXPECT_FALSE(alone->selected);

	removeObjectFromGroup(0);
	EXPECT_EQ(a->group, 255);
}

TEST_F(Selection, ThreatsAreUnalliedArmedUnitsInRange)
{
	DROID *enemy = unitAt(1, 10, 10);
	enemy->numWeaps = 1;
	EXPECT_FALSE(threatInRange(0, 5 * TILE_UNITS, 10 * TILE_UNITS, 10 * TILE_UNITS)); // not seen
	enemy->visible[0] = 255;
	EXPECT_TRUE(threatInRange(0, 5 * TILE_UNITS, 10 * TILE_UNITS, 10 * TILE_UNITS));
	// The enemy is nine tiles away along both axes, well beyond the range of five.
	EXPECT_FALSE(threatInRange(0, 5 * TILE_UNITS, 1 * TILE_UNITS, 1 * TILE_UNITS));
	int32_t x = 10, y = 10;
	// The search starts on the enemy's own tile and the callback accepts every tile, so only the
	// threat can push the result elsewhere.
	EXPECT_TRUE(pickATileGenThreat(&x, &y, 10, 3 * TILE_UNITS, 0, [](int32_t, int32_t) { return true; }));
	EXPECT_FALSE(x == 10 && y == 10);
}

// Every change of a unit's selection refreshes the panels; the scripts and the debugger hear only of what the player
// chose, not of a unit that quietly rejoins its selected group.
TEST_F(Selection, SelectionChangesReachThePanelsAndOnlyChosenOnesTheScripts)
{
	struct Told
	{
		int panels = 0, scripts = 0, debugger = 0;
		// Lets one comparison cover all three counts.
		bool operator==(const Told &) const = default;
	} told;
	const auto panels = viewNotifications().refreshPanels;
	const auto debugger = viewNotifications().objectSelected;
	viewNotifications().refreshPanels = [&told] { ++told.panels; };
	viewNotifications().objectSelected = [&told](const BASE_OBJECT *) { ++told.debugger; };
	controlHooks().triggerEventSelected = [&told] { ++told.scripts; };
	DROID *a = unitAt(0, 5, 5), *mate = unitAt(0, 6, 6);
	a->group = mate->group = 2;
	// The steps run in order and build on each other: the last one needs the unit left deselected
	// by the step before.
	const struct
	{
		const char *step;
		std::function<void()> run;
		Told expected;
	} cases[] = {
	    {"select", [&] { droidSelect(a); }, {1, 1, 1}},
	    {"select quietly", [&] { droidSelect(a, true); }, {1, 0, 0}},
	    {"deselect", [&] { droidDeselect(a); }, {1, 1, 0}},
	    {"rejoin a selected group", [&] { mate->selected = true, collectGroupMates(a); }, {1, 0, 0}},
	};
	for (const auto &c : cases)
	{
		told = {};
		c.run();
		EXPECT_EQ(told, c.expected) << c.step;
	}
	// Shows that the quiet step did select the unit, besides refreshing the panels.
	EXPECT_TRUE(a->selected);
	viewNotifications().refreshPanels = panels;
	viewNotifications().objectSelected = debugger;
	// The callbacks refer to a local variable, so none may stay installed after the test.
	controlHooks().triggerEventSelected = nullptr;
}

// Selecting the units outside control groups reports the selection's count, then the count left once the grouped
// ones are dropped.
TEST_F(Selection, SelectingUngroupedUnitsReportsWhatIsLeft)
{
	std::vector<std::string> lines;
	auto listener = std::make_shared<std::function<void(const ConsoleMessage &)>>([&lines](const ConsoleMessage &m)
	                                                                              { lines.emplace_back(m.text); });
	addConsoleMessageListener(listener);
	unitAt(0, 5, 5);
	unitAt(0, 6, 6);
	DROID *grouped = unitAt(0, 7, 7);
	grouped->group = 1;
	// All three units are selected and reported first, then the grouped one is dropped and the
	// rest are reported. The return value is the final count.
	EXPECT_EQ(activateNoGroup(0, 0, SELCLASS_ALL, false), 2u);
	EXPECT_FALSE(grouped->selected);
	EXPECT_EQ(lines, (std::vector<std::string>{"3 units selected", "2 units selected"}));
	// The listener writes to a local vector, so it must be gone before the test ends.
	removeConsoleMessageListener(listener);
}
