#include "src/droid/projectile.h"
#include "src/map/mapgrid.h"
#include "src/objects/objgeometry.h"

#include <gtest/gtest.h>

namespace
{
TEST(ObjGeometryTest, SoundPositionsMirrorYAndUseTileHeight)
{
	mapGridCreate(64, 64);
	mapTile(7, 15)->height = 321;
	int32_t x, y, z;
	audioStaticPosition(1000, 2000, &x, &y, &z);
	EXPECT_EQ(x, 1000);
	EXPECT_EQ(y, 6192);
	EXPECT_EQ(z, 321);
	audioStaticPosition(-200, 99999, &x, &y, &z);
	EXPECT_EQ(z, 0);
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
	EXPECT_EQ(uv.x, 64);
	EXPECT_EQ(uv.y, 64);
}
} // namespace
