// Lines of structures between two points and how walls join.
#include "structureworld.h"

#include "src/structure/linebuild.h"

namespace
{
// The first test checks the arithmetic of a line plan: where it starts, the step between pieces
// and their number. The WallLine tests then build such a plan in a world and check how
// neighbouring walls join, and which structures accept a module.
TEST(LineBuild, PlansFollowTheDominantAxis)
{
	struct Case
	{
		Vector2i size;
		STRUCTURE_TYPE kind;
		Vector2i from, to;
		Vector2i start, step;
		int32_t count;
	};
	// Both ends count, so 5 tiles of distance give 6 walls. Factories 3 tiles wide step by 512,
	// which is 4 tiles and leaves a gap of one. Points within one tile give one piece and no step.
	// Equal distances go diagonally; with -2 and +6 tiles the longer y wins and x is dropped.
	const Case cases[] = {
	    {{1, 1}, REF_WALL, {64, 64}, {64 + 5 * 128, 64}, {64, 64}, {128, 0}, 6},
	    {{3, 3}, REF_FACTORY, {192, 192}, {192 + 4 * 512, 192}, {192, 192}, {512, 0}, 5},
	    {{1, 1}, REF_WALL, {64, 64}, {100, 80}, {64, 64}, {0, 0}, 1},
	    {{1, 1}, REF_WALL, {64, 64}, {64 + 3 * 128, 64 + 3 * 128}, {64, 64}, {128, 128}, 4},
	    {{1, 1}, REF_WALL, {64, 64}, {64 - 2 * 128, 64 + 6 * 128}, {64, 64}, {0, 128}, 7},
	};
	for (const Case &c : cases)
	{
		const LineBuildPlan plan = calcLineBuild(c.size, c.kind, c.from, c.to);
		EXPECT_EQ(plan.start, c.start);
		EXPECT_EQ(plan.count, c.count);
		EXPECT_EQ(plan.step, c.step) << c.to.x << "," << c.to.y;
	}
	// A footprint with no width yields an empty plan.
	EXPECT_EQ(calcLineBuild({0, 1}, REF_WALL, {64, 64}, {640, 64}).count, 0);
}

class WallLine : public StructureWorld
{
};

TEST_F(WallLine, AWallLineBetweenTwoTilesPlacesJoinedSegments)
{
	const LineBuildPlan plan =
	    calcLineBuildForStats(stats(WALL), 0, {6 * 128 + 64, 10 * 128 + 64}, {6 * 128 + 64, 14 * 128 + 64});
	ASSERT_EQ(plan.count, 5);
	for (int32_t i = 0; i < plan.count; ++i)
	{
		ASSERT_NE(buildStructureNewId(stats(WALL), plan[i].x, plan[i].y, 0, false), nullptr) << i;
	}
	for (int32_t ty = 10; ty <= 14; ++ty)
	{
		BASE_OBJECT *psObj = mapTile(6, ty)->psObject;
		ASSERT_NE(psObj, nullptr) << ty;
		auto *wall = static_cast<STRUCTURE *>(psObj);
		EXPECT_EQ(wall->pFunctionality->wall.type, 0) << "straight";
		// Adding 8192 rounds to the nearest multiple of 16384, and the bit is set for odd
		// multiples: 16384 becomes 24576 and passes, 0 becomes 8192 and fails.
		EXPECT_NE((wall->rot.direction + 8192) & 16384, 0) << "turned along y, tile " << ty;
	}
	// A piece to the side of the middle makes it a T-junction.
	ASSERT_NE(buildStructureNewId(stats(WALL), 7 * 128 + 64, 12 * 128 + 64, 0, false), nullptr);
	// The middle wall was placed earlier, so its type must be updated when a neighbour arrives.
	EXPECT_EQ(static_cast<STRUCTURE *>(mapTile(6, 12)->psObject)->pFunctionality->wall.type, 2);
	EXPECT_EQ(stats(WALL)->curCount[0], 6);
}

TEST_F(WallLine, ModulesAreTakenWhileCapacityAllows)
{
	STRUCTURE *factory = place(FACTORY, 14, 14);
	STRUCTURE *lab = place(LAB, 6, 6);
	EXPECT_TRUE(structCanTakeModule(factory));
	EXPECT_TRUE(structCanTakeModule(lab));
	// Set by hand to the capacity at which each kind refuses more: 2 for the factory, 1 for the
	// lab.
	factory->capacity = 2;
	lab->capacity = 1;
	EXPECT_FALSE(structCanTakeModule(factory));
	EXPECT_FALSE(structCanTakeModule(lab));
	EXPECT_FALSE(structCanTakeModule(place(WALL, 20, 20)));
	EXPECT_FALSE(structCanTakeModule(nullptr));
}
} // namespace
