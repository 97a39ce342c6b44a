#include "src/stats/availability.h"
#include "src/structure/structurestats.h"

#include <gtest/gtest.h>

namespace
{
TEST(AvailabilityTest, FreshEntriesAreUnavailableUntilEverythingIsGiven)
{
	ASSERT_TRUE(allocComponentAvailability(COMP_WEAPON, 3));
	ASSERT_TRUE(allocComponentAvailability(COMP_BODY, 0));
	asStructureStats.resize(2);
	ASSERT_TRUE(allocStructureAvailability());
	EXPECT_EQ(componentAvailability[10][COMP_WEAPON][2], UNAVAILABLE);
	EXPECT_EQ(structureAvailability[0][1], UNAVAILABLE);
	makeEverythingAvailable();
	EXPECT_EQ(componentAvailability[0][COMP_WEAPON][0], AVAILABLE);
	EXPECT_EQ(componentAvailability[10][COMP_WEAPON][2], AVAILABLE);
	EXPECT_EQ(structureAvailability[5][1], AVAILABLE);

	asStructureStats.clear();
	ASSERT_TRUE(allocStructureAvailability());
	EXPECT_EQ(structureAvailability[3], nullptr);
	freeComponentAvailability();
	freeStructureAvailability();
	EXPECT_EQ(componentAvailability[0][COMP_WEAPON], nullptr);
	EXPECT_TRUE(mechanicsShutdown());
}
} // namespace
