// World object base classes: construction defaults, destroyed-record marking, interpolation and footprints.
#include <gtest/gtest.h>


#include "objects/baseobject.h"
#include "objects/feature.h"
#include "objects/multiplaystate.h"
#include "objects/objexternal.h"
#include "stats/stats.h"
#include "stats/template.h"
#include "structure/structuredef.h"
#include "structure/structurequeries.h"

namespace
{
struct TestObject : BASE_OBJECT
{
	TestObject(OBJECT_TYPE t, unsigned player) : BASE_OBJECT(t, 7, player) {}
};
} // namespace

TEST(BaseObject, ConstructorDefaults)
{
	TestObject obj(OBJ_FEATURE, 3);
	EXPECT_EQ(obj.repairGroup, 255);
	EXPECT_EQ(obj.timeLastHit, 4294967295u);
	EXPECT_EQ(obj.lastHitSubClass, 17);
	EXPECT_EQ(obj.flags, 0);
	for (uint8_t v : obj.visible)
	{
		EXPECT_EQ(v, 0);
	}
}

TEST(BaseObject, InterpolationTakesTheShortWayRound)
{
	Spacetime a{1000, {0, 0, 0}, {65000, 0, 0}};
	Spacetime b{1100, {100, -200, 50}, {500, 0, 0}};
	Spacetime mid = interpolateSpacetime(a, b, 1050);
	EXPECT_EQ(mid.pos, (Vector3i{50, -100, 25}));
	// 65000 -> 500 is +1036 the short way; halfway is 65518, never near 32768.
	EXPECT_EQ(mid.rot.direction, 65518);
	EXPECT_EQ(mid.time, 1050u);
	// Equal times return the second record.
	Spacetime same = interpolateSpacetime(b, b, 5);
	EXPECT_EQ(same.pos, b.pos);
	EXPECT_EQ(lerpSpacetime({1, 0, 0}, {9, 0, 0}, 10, 10, 10).direction, 9);
	// Beyond the second time it extrapolates.
	EXPECT_EQ(interpolateSpacetime(a, b, 1200).pos.x, 200);
}

TEST(BaseObject, VisibleForLocalDisplay)
{
	TestObject obj(OBJ_STRUCTURE, 1);
	obj.visible[2] = 77;
	selectedPlayer = 2;
	godMode = false;
	EXPECT_EQ(obj.visibleForLocalDisplay(), 77);
	godMode = true;
	EXPECT_EQ(obj.visibleForLocalDisplay(), 255);
	godMode = false;
	selectedPlayer = 11;
	EXPECT_EQ(obj.visibleForLocalDisplay(), 0);
	selectedPlayer = 0;
}

TEST(BaseObject, StatsFootprintTurnsAtQuarterTurns)
{
	STRUCTURE_STATS wall;
	wall.baseWidth = 3;
	wall.baseBreadth = 1;
	struct Case
	{
		uint16_t direction;
		Vector2i size;
	};
	for (const Case &c : {Case{0, {3, 1}}, Case{32768, {3, 1}}, Case{16384, {1, 3}}, Case{49152, {1, 3}},
	                      Case{8191, {3, 1}}, Case{8192, {1, 3}}})
	{
		EXPECT_EQ(statsFootprint(&wall, c.direction), c.size) << c.direction;
	}
	FEATURE_STATS tree;
	tree.width = 2;
	tree.breadth = 3;
	EXPECT_EQ(statsFootprint(&tree, 16384), (Vector2i{2, 3}));
	BASE_STATS other;
	EXPECT_EQ(statsFootprint(&other, 0), (Vector2i{1, 1}));
	EXPECT_EQ(objectStatsBounds(&other, 300, 700, 0), (StructureBounds{{2, 5}, {1, 1}}));
	EXPECT_EQ(objectBounds(nullptr), (StructureBounds{{32767, 32767}, {-65535, -65535}}));
}

// A corrupt slot or stats index answers null, so the callers' guards refuse it instead of reading past the table.
TEST(BaseObject, WeaponStatsOfACorruptSlotOrIndexAreNull)
{
	const std::vector<WEAPON_STATS> saved = asWeaponStats;
	asWeaponStats.assign(2, WEAPON_STATS());
	TestObject obj(OBJ_STRUCTURE, 0);
	obj.asWeaps[0].nStat = 1;
	obj.asWeaps[1].nStat = 2;
	DROID_TEMPLATE templ;
	templ.asWeaps[0] = 1;
	templ.asWeaps[1] = 2;
	EXPECT_EQ(obj.getWeaponStats(0), &asWeaponStats[1]);
	EXPECT_EQ(templ.getWeaponStats(0), &asWeaponStats[1]);
	for (int slot : {1, -1, MAX_WEAPONS})
	{
		EXPECT_EQ(obj.getWeaponStats(slot), nullptr) << slot;
		EXPECT_EQ(templ.getWeaponStats(slot), nullptr) << slot;
	}
	asWeaponStats = saved;
}

// A level starts with each player allied only with itself; the slots above the players (a spectator's view, the
// features) share no one's vision, and an uplink of the last level is forgotten.
TEST(Alliances, AResetAlliesOnlyThePlayersWithThemselvesAndForgetsEveryUplink)
{
	setSatUplinkExists(true, 3);
	resetAlliances();
	for (uint32_t a = 0; a < MAX_PLAYER_SLOTS; ++a)
	{
		const bool player = a < uint32_t(MAX_PLAYERS);
		EXPECT_EQ(alliancebits[a], player ? PlayerMask(1u << a) : PlayerMask(0)) << a;
		for (uint32_t b = 0; b < MAX_PLAYER_SLOTS; ++b)
		{
			EXPECT_EQ(alliances[a][b], a == b && player ? ALLIANCE_FORMED : ALLIANCE_BROKEN) << a << ", " << b;
		}
	}
	EXPECT_EQ(getSatUplinkBits(), 0u);
	EXPECT_FALSE(getSatUplinkExists(3));
}
