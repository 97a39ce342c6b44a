/*
 * Checks coordinate conversion for sound, the quadrilateral and distance arithmetic, the search
 * for the nearest unit, the on-screen test and the flashing of reticule buttons. Most tests give
 * plain numbers to a function and compare the result, while the others first set up globals such
 * as the map grid, the camera, the selected player or the result-screen flag. Those globals
 * outlive a test, so the map size and the selected player are put back at the end. The unit search
 * also needs built units entered in the droid lists.
 */
#include "src/droid/projectile.h"
#include "src/map/mapgrid.h"
#include "src/objects/objgeometry.h"
#include "src/scene/camera.h"
#include "unitworld.h"

#include <gtest/gtest.h>

namespace
{
TEST(ObjGeometryTest, SoundPositionsMirrorYAndUseTileHeight)
{
	mapGridCreate(64, 64);
	// With 128 units to a tile, the point (1000, 2000) lies in tile (7, 15), as 1000 / 128 is 7
	// and 2000 / 128 is 15.
	mapTile(7, 15)->height = 321;
	int32_t x, y, z;
	audioStaticPosition(1000, 2000, &x, &y, &z);
	EXPECT_EQ(x, 1000);
	// The map is 64 * 128 = 8192 units high, and 8192 - 2000 = 6192.
	EXPECT_EQ(y, 6192);
	EXPECT_EQ(z, 321);
	// A position outside the map has no tile to read, so its height is 0.
	audioStaticPosition(-200, 99999, &x, &y, &z);
	EXPECT_EQ(z, 0);
	playerCamera.p = {1000, 500, 2000};
	playerCamera.r = {0, 16384, 0};
	float lx, ly, lz, heading;
	audioListenerPosition(&lx, &ly, &lz);
	// The camera keeps its height in p.y and its map position in p.z, so the two trade places:
	// 2000 mirrors to 6192 and 500 becomes the height.
	EXPECT_FLOAT_EQ(ly, 6192.f);
	EXPECT_FLOAT_EQ(lz, 500.f);
	audioListenerHeading(&heading);
	// A full turn is 65536, so 16384 is a quarter turn, or pi / 2 radians.
	EXPECT_NEAR(heading, 1.5708f, 1e-3f);
	mapGridCreate(0, 0);

	PROJECTILE projectile(1, 0);
	EXPECT_FALSE(audio_ObjectDead(&projectile));
	projectile.state = PROJ_POSTIMPACT;
	EXPECT_TRUE(audio_ObjectDead(&projectile));
	EXPECT_TRUE(audio_ObjectDead(nullptr));
}

TEST(ObjGeometryTest, SquareContainsItsCentreAtHalfAndHalf)
{
	const Vector2i square[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
	EXPECT_TRUE(pointInQuadrilateral({5, 5}, square));
	EXPECT_FALSE(pointInQuadrilateral({11, 5}, square));
	EXPECT_FALSE(pointInQuadrilateral({5, -1}, square));
	const Vector2i uv = quadrilateralCoordinates({5, 5}, square);
	// A whole side counts as 128, so the middle gives 64.
	EXPECT_EQ(uv.x, 64);
	EXPECT_EQ(uv.y, 64);

	// Corners far off the screen: squared edge lengths past 32 bits, products past 64.
	for (int32_t side : {100, 100000, 1000000, 100000000})
	{
		const Vector2i big[4] = {{0, 0}, {0, side}, {side, side}, {side, 0}};
		// The first coordinate runs from corner 0 towards corner 1, here along y: 3/4 of 128 is
		// 96. The second runs towards corner 3, along x: 1/4 of 128 is 32.
		const Vector2i at = quadrilateralCoordinates({side / 4, side / 4 * 3}, big);
		EXPECT_EQ(at.x, 96) << side;
		EXPECT_EQ(at.y, 32) << side;
	}
}

TEST(ObjGeometryTest, PlaneDistanceSquaredNeverWraps)
{
	struct Case
	{
		int32_t ax, ay, bx, by;
		uint64_t expected;
	};
	// From INT32_MIN to INT32_MAX the difference is UINT32_MAX, whose square still fits 64 bits.
	// Two such squares do not, so the sum stops at UINT64_MAX.
	for (const Case &c : {Case{0, 0, 3, 4, 25}, Case{-3, 4, 0, 0, 25}, Case{0, 0, 50000, 0, 2500000000u},
	                      Case{-40000, -40000, 40000, 40000, 12800000000u},
	                      Case{INT32_MIN, 0, INT32_MAX, 0, uint64_t(UINT32_MAX) * UINT32_MAX},
	                      Case{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, UINT64_MAX}})
	{
		EXPECT_EQ(objPlaneDistanceSquared(c.ax, c.ay, c.bx, c.by), c.expected) << c.ax << "," << c.ay;
	}
}
class NearestDroid : public UnitWorld
{
protected:
	DROID *place(const DROID_TEMPLATE &t, int x, int y)
	{
		DROID *d = reallyBuildDroid(&t, {x, y, 0}, 0, false);
		addDroid(d, apsDroidLists);
		return d;
	}
};

TEST_F(NearestDroid, VtolsAreIgnoredAndSelectionFilters)
{
	const DROID_TEMPLATE ground = makeTemplate(R"({"name":"G","body":"Light","propulsion":"Wheels"})");
	const DROID_TEMPLATE vtol = makeTemplate(R"({"name":"V","body":"Light","propulsion":"Rotor"})");
	DROID *far = place(ground, 1000, 1000);
	// The closest unit of all, so the search succeeds only by passing over it.
	place(vtol, 10, 10);
	DROID *near = place(ground, 300, 300);
	EXPECT_EQ(getNearestDroid(0, 0, false), near);
	far->selected = true;
	EXPECT_EQ(getNearestDroid(0, 0, true), far);
	selectedPlayer = 11;
	EXPECT_EQ(getNearestDroid(0, 0, false), nullptr);
	selectedPlayer = 0;
}
} // namespace

#include "lib/ivis_opengl/pieglue.h"
#include "lib/sdl/frame.h"

namespace
{
TEST(ObjVisibleOnScreen, NeedsARecentFrameAndAPositionNearTheScreen)
{
	pie_SetRenderWidth(800);
	pie_SetRenderHeight(600);
	BASE_OBJECT obj(OBJ_FEATURE, 1, 0);
	// Ten pixels beyond the right edge: outside with no margin, inside with one of 20.
	obj.sDisplay.screenX = 810;
	obj.sDisplay.screenY = 300;
	obj.sDisplay.frameNumber = frameGetFrameNumber();
	EXPECT_FALSE(objVisibleOnScreen(&obj, 0));
	EXPECT_TRUE(objVisibleOnScreen(&obj, 20));
	// Two frames old, so the stored position no longer counts, whatever the margin.
	obj.sDisplay.frameNumber = frameGetFrameNumber() - 2;
	EXPECT_FALSE(objVisibleOnScreen(&obj, 1000));
}
} // namespace

#include "src/hci/reticule.h"

namespace
{
TEST(ReticuleFlash, OnlyAChangeResetsTheCounter)
{
	reticuleButtonStates[3] = RETBUTSTATS();
	missionResultScreenUp = false; // an earlier test may have left the result screen up
	setReticuleButtonFlash(3, true);
	EXPECT_TRUE(reticuleButtonStates[3].flashing);
	// Any value but zero serves to show whether the next call resets the counter.
	reticuleButtonStates[3].flashCounter = 9;
	setReticuleButtonFlash(3, true);
	EXPECT_EQ(reticuleButtonStates[3].flashCounter, 9u);
	missionResultScreenUp = true;
	// While the result screen is up the request is dropped, so the button still flashes.
	setReticuleButtonFlash(3, false);
	EXPECT_TRUE(reticuleButtonStates[3].flashing);
	missionResultScreenUp = false;
	setReticuleButtonFlash(3, false);
	EXPECT_FALSE(reticuleButtonStates[3].flashing);
	EXPECT_EQ(reticuleButtonStates[3].flashCounter, 0u);
}
} // namespace
