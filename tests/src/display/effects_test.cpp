// The effect pool, creation set-up, the per-frame update and the effect state file of saves.
#include "tests/framework/log_capture.h"
#include "tests/src/map/map_fixture.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pielighting.h"
#include "src/display/effects.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/baseobject.h"

#include <physfs.h>

#include <string>
#include <vector>

namespace
{
class EffectsTest : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		// Model-less effects assert in a windowed run only; an earlier test may have asked for a headless one.
		setHeadlessRequested(false);
		// The pool, the clock and the pause flag are global, so each test starts from an empty
		// pool at time 10000 with frames of 100. The numbers worked out in the tests rest on these
		// values.
		clearAllEffects();
		graphicsTime = 10000;
		deltaGraphicsTime = 100;
		setGamePaused(false);
	}
	void TearDown() override
	{
		// Effects and pause are reset here too, so a test that stops at a failed assertion leaves
		// nothing behind for other fixtures.
		clearAllEffects();
		setGamePaused(false);
		MapTest::TearDown();
	}
	// Returns copies in pool order. They do not follow later changes, so a test has to call this
	// again after an update.
	static std::vector<VisualEffect> live()
	{
		std::vector<VisualEffect> out;
		effectPoolForEach([&](VisualEffect &e) { out.push_back(e); });
		return out;
	}
};

TEST_F(EffectsTest, PoolOpensPagesOfAThousandAndTwentyFourAndClearsToOne)
{
	effectSetNextLifeSpan(1000);
	// The x coordinate numbers the effects. The first 1024 fill one page and the last opens a
	// second. Its x of 1024 at the end of the list shows that the walk crosses pages in order of
	// creation.
	for (int i = 0; i < 1025; ++i)
		addEffect(Vector3i{i, 0, 0}, EFFECT_FIRE, FIRE_EXPLODING, false, nullptr, 0);
	ASSERT_EQ(effectPoolLiveCount(), 1025u);
	EXPECT_EQ(effectPoolPageCount(), 2u);
	EXPECT_EQ(live().back().position.x, 1024.f);
	clearAllEffects();
	EXPECT_EQ(effectPoolLiveCount(), 0u);
	EXPECT_EQ(effectPoolPageCount(), 1u);
}

TEST_F(EffectsTest, CreationTakesTheNextSettingsAndNothingWhilePaused)
{
	LogCapture log;
	setPlayerColour(3, 7);
	// The player set here counts for the next effect only. The first explosion takes colour 7 from
	// player 3, and the second falls back to the colour of player 0.
	SetEffectForPlayer(3);
	effectSetNextAuxValue(200);
	addEffect(Vector3i{100, 10, 200}, EFFECT_EXPLOSION, EXPLOSION_SIZED, false, nullptr, 0);
	addEffect(Vector3i{100, 10, 200}, EFFECT_EXPLOSION, EXPLOSION_SIZED, false, nullptr, 0);
	ASSERT_EQ(live().size(), 2u);
	EXPECT_EQ(live()[0].teamColour, 7);
	EXPECT_EQ(live()[1].teamColour, playerColourIndex(0));
	EXPECT_EQ(live()[0].size, 24); // (200 + 80) mod 256
	EXPECT_EQ(live()[0].position, glm::vec3(100.f, 10.f, 200.f));

	setGamePaused(true);
	// A paused game creates nothing, and the refused call does not use up the player set before
	// it. The fire made after the pause takes that colour.
	SetEffectForPlayer(3);
	addEffect(Vector3i{}, EFFECT_EXPLOSION, EXPLOSION_SMALL, false, nullptr, 0);
	EXPECT_EQ(live().size(), 2u);
	setGamePaused(false);
	addEffect(Vector3i{}, EFFECT_FIRE, FIRE_OIL, false, nullptr, 0);
	EXPECT_EQ(live().back().teamColour, 7); // the colour set while paused is still there

	// A model-less explosion of a type that needs one is reported and kept.
	addEffect(Vector3i{}, EFFECT_EXPLOSION, EXPLOSION_MODEL_FACING, false, nullptr, 0);
	EXPECT_TRUE(log.contains("Explosion type unknown!"));
	EXPECT_TRUE(log.contains("null effect imd") &&
	            log.contains("effect.imd != nullptr || group == EFFECT_DESTRUCTION || group == EFFECT_FIRE || "
	                         "group == EFFECT_SAT_LASER"));
	// The four are the two sized explosions, the fire, and the explosion without a model, which
	// was reported but not dropped.
	EXPECT_EQ(live().size(), 4u);
}

TEST_F(EffectsTest, ScatteredEffectsDivideTheCallersScatterAndStayWithinIt)
{
	Vector3i scatter{100, 50, 30};
	effectSetNextLifeSpan(1000);
	addScatteredEffects(Vector3i{1000, 100, 2000}, scatter, EFFECT_FIRE, FIRE_OIL, false, nullptr, 3, 0, 100, 10000);
	// The scatter is divided by 10 in the caller's own vector. A caller that passes the same
	// vector again therefore starts from the smaller numbers.
	EXPECT_EQ(scatter, (Vector3i{10, 5, 3}));
	ASSERT_EQ(live().size(), 3u);
	for (const VisualEffect &e : live())
	{
		EXPECT_LE(std::abs(e.position.x - 1000.f), 10.f);
		EXPECT_LE(std::abs(e.position.y - 100.f), 5.f);
		EXPECT_LE(std::abs(e.position.z - 2000.f), 3.f);
	}
}

TEST_F(EffectsTest, UpdateRunsEachGroupsRulesAndFreesFinishedEffects)
{
	ASSERT_TRUE(load(makeMap(32, 32)));
	// These effects go straight into the pool without the set-up of addEffect, so the fields that
	// the update depends on are filled in by hand.
	VisualEffect shock;
	shock.group = EFFECT_EXPLOSION;
	shock.type = EXPLOSION_SHOCKWAVE;
	shock.size = 50;
	shock.birthTime = graphicsTime;
	effectPoolAdd(shock);
	VisualEffect later = shock;
	later.type = EXPLOSION_SHOCKWAVE;
	later.birthTime = graphicsTime + 300; // not yet born: untouched
	effectPoolAdd(later);
	VisualEffect fire;
	fire.group = EFFECT_FIRE;
	fire.type = FIRE_OIL;
	fire.radius = 50;
	fire.lifeSpan = 150;
	fire.frameDelay = 300;
	fire.position = {1000.f, 0.f, 1000.f};
	fire.birthTime = fire.lastFrame = graphicsTime;
	effectPoolAdd(fire);

	// The first shockwave grows with each call, even when the clock stands still: 50 to 150 here,
	// then 250, 350 and 450 in the three calls below, which takes it past 400. The fire is 200 old
	// at the second call, beyond its life of 150.
	updateEffects(glm::mat4(1.f));
	std::vector<VisualEffect> now = live();
	ASSERT_EQ(now.size(), 3u);
	EXPECT_EQ(now[0].size, 150);
	EXPECT_EQ(now[1].size, 50);
	graphicsTime += 200; // past the fire's life; the shockwave grows by 100 a frame
	updateEffects(glm::mat4(1.f));
	graphicsTime += 100;
	updateEffects(glm::mat4(1.f));
	updateEffects(glm::mat4(1.f));
	now = live();
	ASSERT_EQ(now.size(), 1u) << "the first shockwave passed 400 and the fire ended";
	EXPECT_EQ(now[0].birthTime, later.birthTime);
}

// Debris and dust thrown past any edge of the map end there without asking for ground heights off the map.
TEST_F(EffectsTest, DebrisAndDustLeavingTheMapEndWithoutAskingForHeightsOffIt)
{
	ASSERT_TRUE(load(makeMap(16, 16)));
	const float edge = float(world_coord(16));
	// The first four start inside the map and are each thrown over a different edge. The last two
	// already lie 3000 outside and do not move, so the position alone has to end them.
	const struct
	{
		glm::vec3 position, velocity;
	} cases[] = {
	    {{100.f, 400.f, 1000.f}, {-4000.f, 0.f, 0.f}},  {{1000.f, 400.f, 100.f}, {0.f, 0.f, -4000.f}},
	    {{edge - 10.f, 400.f, 1000.f}, {4000.f, 0.f, 0.f}}, {{1000.f, 400.f, edge - 10.f}, {0.f, 0.f, 4000.f}},
	    {{-3000.f, 400.f, 1000.f}, {0.f, 0.f, 0.f}},    {{1000.f, 400.f, edge + 3000.f}, {0.f, 0.f, 0.f}},
	};
	LogCapture log;
	for (EFFECT_GROUP group : {EFFECT_GRAVITON, EFFECT_DUST_PUFF})
		for (const auto &c : cases)
		{
			VisualEffect e;
			e.group = group;
			e.type = group == EFFECT_GRAVITON ? GRAVITON_DEBRIS : DUST_PUFF_PLACEMENT;
			// A cyclic effect with a life of 60000 cannot end by its age or its frames in this
			// test, so an empty pool can only mean that leaving the map ended it.
			e.control = EFFECT_CONTROL_CYCLIC;
			e.position = c.position;
			e.velocity = c.velocity;
			e.lifeSpan = 60000;
			e.frameDelay = 60000;
			e.birthTime = e.lastFrame = graphicsTime;
			effectPoolAdd(e);
		}
	// One long frame carries the thrown effects over the edge in a single update.
	deltaGraphicsTime = 1000;
	updateEffects(glm::mat4(1.f));
	EXPECT_EQ(effectPoolLiveCount(), 0u);
	EXPECT_FALSE(log.contains("map_Height")) << "a height was asked for off the map";
}

TEST_F(EffectsTest, AHeadlessRunMakesItsEffectsSoThatItsSavesCarryItsFires)
{
	ASSERT_TRUE(load(makeMap(32, 32)));
	LogCapture log;
	setHeadlessRequested(true);
	// The value 40 becomes the fire's radius, by which the fire is recognised after the restore.
	effectSetNextAuxValue(40);
	effectSetNextLifeSpan(5000);
	addEffect(Vector3i{128 * 5, 0, 128 * 6}, EFFECT_FIRE, FIRE_OIL, false, nullptr, 0);
	addEffect(Vector3i{128 * 5, 0, 128 * 6}, EFFECT_EXPLOSION, EXPLOSION_SMALL, false, nullptr, 0);
	EXPECT_EQ(effectPoolLiveCount(), 2u);
	EXPECT_FALSE(log.contains("null effect imd")) << "a headless run has no models to give its effects";
	// The lights are counted just before the update, so only lights added by the update would make
	// a difference.
	const size_t lights = pie_CurrentLightingData().lights.size();
	updateEffects(glm::mat4(1.f));
	EXPECT_EQ(pie_CurrentLightingData().lights.size(), lights) << "no frame would ever draw or clear a headless light";
	ASSERT_TRUE(writeFXData("headless-fx.json"));
	// The file is written headless but read back in a windowed state, as when a save moves from
	// one kind of run to the other.
	setHeadlessRequested(false);
	ASSERT_TRUE(restoreEffectsFromJson("headless-fx.json"));
	const std::vector<VisualEffect> restored = live();
	ASSERT_FALSE(restored.empty());
	EXPECT_EQ(restored.front().group, EFFECT_FIRE);
	EXPECT_EQ(restored.front().radius, 40);
	EXPECT_TRUE(mapTile(5, 6)->tileInfoBits & TILEINFO_BURNING);
}

TEST_F(EffectsTest, StateFileRestoresEffectsInKeyOrderAndRelightsFires)
{
	ASSERT_TRUE(load(makeMap(32, 32)));
	effectSetNextLifeSpan(1000);
	for (int i = 0; i < 12; ++i)
	{
		// The radius numbers the fires from 1 to 12 in order of creation, so the order after the
		// restore can be read from it.
		effectSetNextAuxValue(i + 1);
		addEffect(Vector3i{128 * 5 + i, 0, 128 * 6}, EFFECT_FIRE, FIRE_OIL, false, nullptr, 0);
	}
	ASSERT_TRUE(writeFXData("fxstate.json"));
	clearAllEffects();
	gameTime = 9000;
	ASSERT_TRUE(restoreEffectsFromJson("fxstate.json"));
	const std::vector<VisualEffect> restored = live();
	ASSERT_EQ(restored.size(), 12u);
	// The keys sort as text, so effect_10 and effect_11 come right after effect_1. Each radius is
	// the key's number plus 1, which gives 1, 2, 11, 12 and then 3 to 10.
	const int expected[12] = {1, 2, 11, 12, 3, 4, 5, 6, 7, 8, 9, 10};
	for (int i = 0; i < 12; ++i)
	{
		EXPECT_EQ(restored[i].radius, expected[i]) << i;
		EXPECT_EQ(restored[i].teamColour, 11);
	}
	EXPECT_TRUE(mapTile(5, 6)->tileInfoBits & TILEINFO_BURNING);

	// An unknown group is left out with a log line, an unknown type reaches the pool unchanged; a missing file
	// leaves the pool empty.
	LogCapture log;
	const std::string odd = R"({"effect_0": {"group": 42, "type": 1}, "effect_1": {"group": 0, "type": 99},
		"effect_2": {"group": 8, "type": 28, "lifeSpan": 100, "imd_name": "nosuchmodel.pie"}})";
	PHYSFS_File *file = PHYSFS_openWrite("odd.json");
	PHYSFS_writeBytes(file, odd.data(), odd.size());
	// The file is closed before the restore so that everything written is in it when it is read.
	PHYSFS_close(file);
	ASSERT_TRUE(restoreEffectsFromJson("odd.json"));
	// Only the entry with group 42 is dropped. The fire whose model cannot be found is kept, with
	// a null model.
	ASSERT_EQ(live().size(), 2u);
	EXPECT_EQ(live()[0].type, 99);
	EXPECT_EQ(live()[1].group, EFFECT_FIRE);
	EXPECT_EQ(live()[1].imd, nullptr);
	EXPECT_TRUE(log.contains("unknown effect group 42"));
	// A missing file counts as success, and the two effects restored before it are cleared all the
	// same.
	ASSERT_TRUE(restoreEffectsFromJson("missing.json"));
	EXPECT_EQ(effectPoolLiveCount(), 0u);
}
} // namespace
