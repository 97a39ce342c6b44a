// Weather particles on a small map: they stay in a square around the camera, land and splash only on water the
// player knows, spawn at the game speed's rate inside the map, stop while paused and never overflow the pool.
#include "tests/src/map/map_fixture.h"

#include "lib/gamelib/gtime.h"
#include "src/display/effects.h"
#include "src/input/keybind.h"
#include "src/main/loop.h"
#include "src/multiplay/multiplay.h"
#include "src/scene/atmos.h"
#include "src/scene/camera.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class AtmosTest : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		VxMap::MapData data = makeMap(96, 96, 0);
		for (uint32_t y = 40; y < 44; ++y)
			for (uint32_t x = 40; x < 44; ++x)
				setTile(data, x, y, WATER);
		ASSERT_TRUE(load(data));
		playerCamera.p = {48 * 128, 0, 48 * 128};
		selectedPlayer = 0;
		godMode = false;
		srand(7);
		graphicsTimeFraction = 0.f;
		resetGameTimeModifier();
		clearAllEffects();
		atmosChangeWeatherType(WT_RAIN);
	}
	void TearDown() override
	{
		atmosChangeWeatherType(WT_NONE);
		clearAllEffects();
		graphicsTimeFraction = 0.f;
		MapTest::TearDown();
	}
	// Replaces every particle's place and speed.
	static void placeAll(float x, float height, float y, float vx, float vheight, float vy)
	{
		atmosForEachParticle([&](AtmosParticleView &p) { p = {x, height, y, vx, vheight, vy}; });
	}
};

TEST_F(AtmosTest, ParticlesDriftingPastTheSquareReappearOnTheOtherSide)
{
	ASSERT_TRUE(atmosAddParticle({48.f * 128, 800.f, 48.f * 128}, WT_RAIN));
	placeAll(48.f * 128 + 4000.f, 800.f, 48.f * 128, 970.f, 0.f, 0.f);
	graphicsTimeFraction = 0.1f; // 97 units east: 4097 past the camera
	resetGameTimeModifier();
	setGameTimeModifier({0, 1}); // no new particles
	atmosUpdateParticles();
	ASSERT_EQ(atmosLiveParticleCount(), 1u);
	atmosForEachParticle([](AtmosParticleView &p) { EXPECT_FLOAT_EQ(p.x, 48.f * 128 + 4097.f - 8192.f); });
}

TEST_F(AtmosTest, RaindropsSplashOnlyOnWaterThePlayerHasExplored)
{
	setGameTimeModifier({0, 1});
	struct Case
	{
		int tileX;
		bool explored;
		size_t splashes;
	};
	for (const Case &c : {Case{41, false, 0}, Case{41, true, 1}, Case{20, true, 0}})
	{
		clearAllEffects();
		mapTile(c.tileX, 41)->tileExploredBits = c.explored ? 1 : 0;
		ASSERT_TRUE(atmosAddParticle({0.f, 0.f, 0.f}, WT_RAIN));
		placeAll(c.tileX * 128.f + 64, 5.f, 41 * 128.f + 64, 0.f, -100.f, 0.f);
		graphicsTimeFraction = 0.1f; // falls below the ground (height 0)
		atmosUpdateParticles();
		EXPECT_EQ(atmosLiveParticleCount(), 0u) << c.tileX;
		EXPECT_EQ(effectPoolLiveCount(), c.splashes) << c.tileX << " explored " << c.explored;
	}
}

TEST_F(AtmosTest, RainSpawnsFourAndAHalfPerFrameSnowTwoAndNoneWhilePaused)
{
	graphicsTimeFraction = 0.f; // nothing moves, so nothing lands
	for (int i = 0; i < 10; ++i)
		atmosUpdateParticles();
	EXPECT_EQ(atmosLiveParticleCount(), 45u);
	atmosChangeWeatherType(WT_SNOW);
	atmosChangeWeatherType(WT_NONE);
	EXPECT_FALSE(atmosHasParticlePool());
	atmosUpdateParticles(); // without weather nothing happens
	atmosChangeWeatherType(WT_SNOW);
	for (int i = 0; i < 10; ++i)
		atmosUpdateParticles();
	EXPECT_EQ(atmosLiveParticleCount(), 20u);
	setGamePaused(true);
	atmosUpdateParticles();
	setGamePaused(false);
	EXPECT_EQ(atmosLiveParticleCount(), 20u);
}

TEST_F(AtmosTest, SpawnPointsOutsideTheMapAreDroppedAndAFullPoolAddsNothing)
{
	playerCamera.p = {0, 0, 0}; // three quarters of the square lie off the map
	for (int i = 0; i < 100; ++i)
		atmosUpdateParticles();
	EXPECT_GT(atmosLiveParticleCount(), 0u);
	EXPECT_LT(atmosLiveParticleCount(), 450u / 4 + 30);
	atmosForEachParticle([](AtmosParticleView &p) { EXPECT_TRUE(p.x > 0.f && p.y > 0.f); });

	while (atmosAddParticle({100.f, 500.f, 100.f}, WT_RAIN))
	{
	}
	const size_t full = atmosLiveParticleCount();
	EXPECT_GE(full, 65535u);
	EXPECT_FALSE(atmosAddParticle({100.f, 500.f, 100.f}, WT_SNOW));
	EXPECT_EQ(atmosLiveParticleCount(), full);
}
// A falling snowflake changes course at random on each axis by a chance of its own, one in 30 per frame.
TEST_F(AtmosTest, SnowflakesTurnAcrossAndAlongTheMapEachByItsOwnChance)
{
	atmosChangeWeatherType(WT_SNOW);
	for (int i = 0; i < 3000; ++i)
		ASSERT_TRUE(atmosAddParticle({48.f * 128, 900.f, 48.f * 128}, WT_SNOW));
	placeAll(48.f * 128, 900.f, 48.f * 128, 0.f, 0.f, 0.f);
	setGameTimeModifier({0, 1}); // no new particles
	atmosUpdateParticles();
	int turnedX = 0, turnedY = 0;
	atmosForEachParticle(
	    [&](AtmosParticleView &p)
	    {
		    turnedX += p.vx != 0.f;
		    turnedY += p.vy != 0.f;
	    });
	// About a hundred of each (3000 / 30).
	EXPECT_GT(turnedX, 50);
	EXPECT_LT(turnedX, 160);
	EXPECT_GT(turnedY, 50);
	EXPECT_LT(turnedY, 160);
}
} // namespace
