/*
 * Checks that availability entries start out unavailable, are switched on together for the players
 * sampled, and go back to null once emptied or freed.
 */
#include "src/data/availability.h"

#include <gtest/gtest.h>

namespace
{
TEST(AvailabilityTest, FreshEntriesAreUnavailableUntilEverythingIsGiven)
{
	ASSERT_TRUE(allocComponentAvailability(COMP_WEAPON, 3));
	ASSERT_TRUE(allocComponentAvailability(COMP_BODY, 0));
	ASSERT_TRUE(allocStructureAvailability(2));
	EXPECT_EQ(componentAvailability[10][COMP_WEAPON][2], UNAVAILABLE);
	EXPECT_EQ(structureAvailability[0][1], UNAVAILABLE);
	makeEverythingAvailable();
	EXPECT_EQ(componentAvailability[0][COMP_WEAPON][0], AVAILABLE);
	EXPECT_EQ(componentAvailability[10][COMP_WEAPON][2], AVAILABLE);
	EXPECT_EQ(structureAvailability[5][1], AVAILABLE);

	// A count of zero succeeds and replaces the two-entry tables with null, so a player's row must
	// not be indexed afterwards.
	ASSERT_TRUE(allocStructureAvailability(0));
	EXPECT_EQ(structureAvailability[3], nullptr);
	freeComponentAvailability();
	freeStructureAvailability();
	EXPECT_EQ(componentAvailability[0][COMP_WEAPON], nullptr);
	EXPECT_TRUE(mechanicsShutdown());
}
} // namespace
