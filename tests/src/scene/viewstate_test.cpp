// View state that drawing reads: the shake of an object just hit by electronic warfare, the sky's turn and the
// camera's place on the map.
#include <gtest/gtest.h>

#include "lib/gamelib/gtime.h"
#include "src/droid/ewhit.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/objectindicator.h"
#include "src/scene/skybox.h"
#include "tests/framework/log_capture.h"
#include "tests/src/objects/unitworld.h"

#include <glm/mat4x4.hpp>

namespace
{
TEST(ElectronicHit, OnlyARecentHitShakesAndAUnitOrBuildingOnlyAfterAnElectronicOne)
{
	gameTime = 10000;
	setGamePaused(false);
	DROID unit(1u, 0u);
	FEATURE tower(2u, 0u);
	const glm::mat4 identity(1.f);
	struct Case
	{
		BASE_OBJECT *object;
		uint32_t hitAgo;
		WEAPON_SUBCLASS weapon;
		bool shakes;
	};
	const Case cases[] = {
	    {&unit, 50, WSC_ELECTRONIC, true},   {&unit, 50, WSC_MGUN, false},   {&unit, 200, WSC_ELECTRONIC, false},
	    {&tower, 50, WSC_MGUN, true},        {&tower, 250, WSC_MGUN, false},
	};
	for (const Case &c : cases)
	{
		c.object->timeLastHit = gameTime - c.hitAgo;
		c.object->lastHitSubClass = c.weapon;
		// The turns are random and under half a degree: a few draws tell a shake from none.
		bool moved = false;
		for (int i = 0; i < 8 && !moved; ++i)
			moved = justBeenHitByEW(c.object) != identity;
		EXPECT_EQ(moved, c.shakes) << c.object->type << " hit " << c.hitAgo << " ms ago by " << c.weapon;
	}
	unit.timeLastHit = UINT32_MAX; // never hit
	unit.lastHitSubClass = WSC_ELECTRONIC;
	EXPECT_EQ(justBeenHitByEW(&unit), identity);
	unit.timeLastHit = gameTime;
	setGamePaused(true);
	EXPECT_EQ(justBeenHitByEW(&unit), identity) << "nothing shakes while the game is paused";
	setGamePaused(false);
}

TEST(SkyBox, TheWindTurnsTheSkyFromZeroAgainEachTimeItIsSet)
{
	setSkyBox(nullptr, 90.f, 10000.f);
	EXPECT_FLOAT_EQ(skyBoxTurn(1000), 90.f);
	EXPECT_FLOAT_EQ(skyBoxTurn(1000), 180.f);
	EXPECT_FLOAT_EQ(skyBoxTurn(0), 180.f);
	setSkyBox(nullptr, 90.f, 10000.f);
	EXPECT_FLOAT_EQ(skyBoxState().rotation, 0.f);
	EXPECT_FLOAT_EQ(skyBoxTurn(500), 45.f);
	setSkyBox(nullptr, 0.f, 10000.f);
}

TEST(CameraPosition, APlaceOffTheMapIsReportedAndStillTaken)
{
	const int32_t width = mapWidth, height = mapHeight;
	mapWidth = mapHeight = 16;
	playerCamera.r.z = 100;
	setPlayerPos(640, 896);
	EXPECT_EQ(getPlayerPos(), (Vector2i{640, 896}));
	EXPECT_EQ(playerCamera.r.z, 0) << "the camera stands level";
	{
		const LogCapture log;
		setPlayerPos(-5, 3000);
		EXPECT_TRUE(log.contains("Position off map"));
	}
	EXPECT_EQ(getPlayerPos(), (Vector2i{-5, 3000}));
	mapWidth = width;
	mapHeight = height;
}
// Ranks 1 to 8 show badges 306 to 313 and rank 0 none; a rank beyond 8 is a failed assertion with its own text and
// shows none, with no error line of its own.
TEST(RankBadge, RanksOneToEightHaveBadgesAndAnyOtherRankAssertsAndHasNone)
{
	const struct
	{
		unsigned level;
		int image;
	} cases[] = {{0, -1}, {1, 306}, {8, 313}};
	for (const auto &c : cases)
		EXPECT_EQ(getDroidRankGraphicFromLevel(c.level), c.image) << c.level;
	LogCapture log;
	EXPECT_EQ(getDroidRankGraphicFromLevel(9), -1);
	EXPECT_TRUE(log.contains("Weird droid level in drawDroidRank"));
	EXPECT_TRUE(log.contains("(!\"out of range droid rank\")"));
	for (const CapturedLine &line : log.lines)
		EXPECT_NE(line.part, LOG_ERROR) << line.text;
}
class ObjectIndicatorTest : public UnitWorld
{
};

// The flash lasts 0.8 s, long enough for its object to die and be freed.
TEST_F(ObjectIndicatorTest, TheFlashLetsGoOfAnObjectFreedWithinIt)
{
	const char *design = R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})";
	DROID *first = build(design, 0);
	flashObjectIndicator(first);
	EXPECT_EQ(objectIndicatorTarget(), first);
	objmemFreeAllDroids();
	EXPECT_EQ(objectIndicatorTarget(), nullptr) << "a unit freed with the level is not read";

	DROID *second = build(design, 0);
	flashObjectIndicator(second);
	EXPECT_EQ(objectIndicatorTarget(), second);
	killDroid(second);
	gameTime += 1000;
	objmemProcessDestroyedList();
	EXPECT_EQ(objectIndicatorTarget(), nullptr) << "a unit killed and freed within its flash";
}
} // namespace
