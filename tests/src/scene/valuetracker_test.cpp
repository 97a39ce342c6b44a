// The value tracker that slides the placement preview: the share of the distance covered per frame, the snap to
// the target, and deltas measured from where tracking began.
#include "lib/gamelib/gtime.h"
#include "src/scene/animation.h"

#include <gtest/gtest.h>

namespace
{
struct TrackerTest : testing::Test
{
	void SetUp() override
	{
		graphicsTime = 5000;
		realTimeFraction = 1.f / 60.f;
	}
};

TEST_F(TrackerTest, CoversSpeedTimesFrameTimeOfTheRestAndSnapsWhenAStepWouldPass)
{
	ValueTracker t;
	EXPECT_FALSE(t.isTracking());
	t.startTracking(0);
	EXPECT_TRUE(t.isTracking());
	t.setSpeed(10);
	t.setTarget(600);
	t.update();
	EXPECT_EQ(t.getCurrent(), 100); // a sixth of 600
	t.update();
	EXPECT_EQ(t.getCurrent(), 183); // and a sixth of the 500 left
	EXPECT_FALSE(t.reachedTarget());

	realTimeFraction = 0.2f; // speed x frame time = 2: the step would pass the target and lands on it
	t.update();
	EXPECT_TRUE(t.reachedTarget());
	EXPECT_EQ(t.getCurrent(), 600);

	t.stopTracking();
	EXPECT_FALSE(t.isTracking());
	EXPECT_EQ(t.getCurrent(), 0);
}

TEST_F(TrackerTest, ANewTargetKeepsTheInitialValueSoDeltasStayRelativeToTheStart)
{
	ValueTracker t;
	t.startTracking(1000);
	t.setSpeed(30);
	t.setTargetDelta(-600);
	EXPECT_EQ(t.getTarget(), 400);
	t.update();
	EXPECT_EQ(t.getCurrentDelta(), -300);
	t.setTarget(1600);
	EXPECT_EQ(t.getInitial(), 1000);
	EXPECT_FALSE(t.reachedTarget());
	for (int i = 0; i < 200 && !t.reachedTarget(); ++i)
		t.update();
	EXPECT_TRUE(t.reachedTarget());
	EXPECT_EQ(t.getCurrentDelta(), 600);
}
} // namespace
