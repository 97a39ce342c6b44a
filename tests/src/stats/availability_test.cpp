/*
 * Checks the tables that hold, for each player, whether a component or structure may be used:
 * entries start unavailable, one call makes them available, and freeing leaves null pointers. The
 * tables and the structure stats are globals, so the first test sizes them, fills them and
 * releases them in that order. The second test only classifies numbers and needs no tables.
 */
#include "src/stats/availability.h"
#include "src/structure/structurestats.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST(AvailabilityTest, FreshEntriesAreUnavailableUntilEverythingIsGiven)
{
	ASSERT_TRUE(allocComponentAvailability(COMP_WEAPON, 3));
	ASSERT_TRUE(allocComponentAvailability(COMP_BODY, 0));
	asStructureStats.resize(2);
	ASSERT_TRUE(allocStructureAvailability());
	EXPECT_EQ(componentAvailability[10][COMP_WEAPON][2], ITEM_UNAVAILABLE);
	EXPECT_EQ(structureAvailability[0][1], ITEM_UNAVAILABLE);
	makeEverythingAvailable();
	EXPECT_EQ(componentAvailability[0][COMP_WEAPON][0], ITEM_AVAILABLE);
	EXPECT_EQ(componentAvailability[10][COMP_WEAPON][2], ITEM_AVAILABLE);
	EXPECT_EQ(structureAvailability[5][1], ITEM_AVAILABLE);

	asStructureStats.clear();
	// With no structure stats the allocation still succeeds, but the player's table is a null
	// pointer.
	ASSERT_TRUE(allocStructureAvailability());
	EXPECT_EQ(structureAvailability[3], nullptr);
	freeComponentAvailability();
	freeStructureAvailability();
	EXPECT_EQ(componentAvailability[0][COMP_WEAPON], nullptr);
	EXPECT_TRUE(mechanicsShutdown());
}

// A save may hold any byte for an entry; only the six states the rules move between are taken.
TEST(AvailabilityTest, OnlyTheSixStatesAreValid)
{
	const std::set<int64_t> valid = {1, 2, 4, 10, 11, 12};
	for (int64_t state = -1; state <= 256; ++state)
	{
		EXPECT_EQ(isComponentStateValid(state), valid.count(state) == 1) << state;
	}
}
} // namespace
