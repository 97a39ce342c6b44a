// Units from templates: statistics, creation, damage, removal, recycling and gifts.
#include "objects_fixture.h"

#include <tuple>

#include "../stats/ruleset_fixture.h"
#include "droid/orderdef.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "map/mapgrid.h"
#include "map/visibility.h"
#include "objects/controlhooks.h"
#include "objects/droidlife.h"
#include "objects/unitstats.h"
#include "objects/viewnotify.h"
#include "script/scriptevents.h"
#include "src/display/effects.h"
#include "src/main/frontendstate.h"
#include "src/mission/scores.h"
#include "stats/power.h"
#include "structure/unitlimits.h"

namespace
{
// Keeps made templates alive for the test so their addresses can be taken.
const DROID_TEMPLATE *keep(DROID_TEMPLATE t)
{
	// A std::list never moves its elements when it grows, so each returned pointer stays good
	// while later calls add more. With a vector the earlier pointers could dangle. The list is
	// static and nothing empties it, so kept templates last until the program ends.
	static std::list<DROID_TEMPLATE> kept;
	kept.push_back(t);
	return &kept.back();
}

int countEffects(EFFECT_GROUP group, EFFECT_TYPE type)
{
	// The lambda takes n by reference, and both the group and the type must match, since a type
	// value alone need not be unique across groups.
	int n = 0;
	effectPoolForEach([&](VisualEffect &e) { n += e.group == group && e.type == type ? 1 : 0; });
	return n;
}

class Units : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		loadTestRuleset();
		// The recycling test compares a player's whole power with a single refund, so power has to
		// start from a known state here.
		powerInitPlayers();
		droidInit();
	}
	void TearDown() override
	{
		ObjectWorld::TearDown();
		freeAllTemplates();
	}

	// Callers often pass a temporary template, which is gone once the calling expression ends; its
	// address may be used only during this call. The position 640, 640 lies on tile (5,5), which
	// the map tests below depend on.
	DROID *build(const DROID_TEMPLATE &t, unsigned player)
	{
		DROID *d = reallyBuildDroid(&t, {640, 640, 0}, player, false);
		// Creation can be refused, as for player 11 in CreationFillsTheRecord. A null unit is not
		// listed but is handed back, so the test can check it.
		if (d != nullptr)
		{
			addDroid(d, apsDroidLists);
		}
		return d;
	}
};
} // namespace

TEST_F(Units, TemplateKindsAndSums)
{
	EXPECT_EQ(templateDroidType(keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"))), DROID_GENERIC);
	DROID_TEMPLATE twoWeapons = makeTemplate(R"({"body": "Light", "weapons": ["Gun", "Gun"]})");
	// Slot 0 is set to index 0 while the second slot keeps its gun. The kind must still be a
	// weapon unit, so it cannot be decided from the first slot alone.
	twoWeapons.asWeaps[0] = 0;
	EXPECT_EQ(templateDroidType(&twoWeapons), DROID_WEAPON);
	// The type written in the template wins over what the parts suggest: a construct part does not
	// make this a construction unit.
	EXPECT_EQ(templateDroidType(keep(makeTemplate(R"({"body": "Light", "type": "CYBORG", "construct": "Arm"})"))),
	          DROID_CYBORG);
	// The brain takes precedence over the sensor; the next case has the sensor alone and gives
	// DROID_SENSOR.
	EXPECT_EQ(templateDroidType(keep(makeTemplate(R"({"body": "Light", "brain": "Cmd", "sensor": "Mast"})"))),
	          DROID_COMMAND);
	EXPECT_EQ(templateDroidType(keep(makeTemplate(R"({"body": "Light", "sensor": "Mast"})"))), DROID_SENSOR);
	EXPECT_EQ(templateDroidType(keep(makeTemplate(R"({"body": "Light", "repair": "Kit"})"))), DROID_REPAIR);

	DROID_TEMPLATE t = makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})");
	// (100 + 50) * 200 / 100 + 100 for the gun
	EXPECT_EQ(templateWeight(&t), 400u);
	// (100 + 20) * 40 / 100 + 10
	EXPECT_EQ(calcPower(&t), 58u);
	// body 100 with the propulsion's 50 percent share, plus the gun's 20
	EXPECT_EQ(calcTemplateBody(&t, 0), 170u);
	// Player 11 is out of range and gives 0 hit points.
	EXPECT_EQ(calcTemplateBody(&t, 11), 0u);
	// power output 1000 * multiplier 100 / weight 400 = 250, and 3/2 because the output exceeds the weight
	EXPECT_EQ(templateBaseSpeed(&t, templateWeight(&t), 0), 375u);
	EXPECT_TRUE(checkValidWeaponForProp(&t));
	DROID_TEMPLATE vtol = makeTemplate(R"({"body": "Medium", "propulsion": "Rotor", "weapons": ["Bomb"]})");
	// Evaluated from left to right in whole numbers: 1000 * 140 / 100 = 1400, three quarters of
	// that is 1050, and 3/2 of that is 1575. The ground unit above has no three-quarters step.
	EXPECT_EQ(templateBaseSpeed(&vtol, 100, 0), 3u * (1000u * 140u / 100u) / 4u * 3u / 2u);
	EXPECT_TRUE(checkValidWeaponForProp(&vtol));
	EXPECT_FALSE(checkValidWeaponForProp(
	    keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Bomb"]})"))));
}

TEST_F(Units, SpeedOnTerrainAndUpgradeRefresh)
{
	// Wheels on terrain 0 run at 50 percent; each level adds 5 percent.
	EXPECT_EQ(droidSpeedOnTerrain(1000, 0, 1, 0), 500u);
	// The level's 5 percent is taken of the terrain speed, not added to the 50 percent: 500 * (100
	// + 4 * 5) / 100 = 600, where 70 percent of 1000 would be 700.
	EXPECT_EQ(droidSpeedOnTerrain(1000, 0, 1, 4), 600u);
	EXPECT_EQ(droidSpeedOnTerrain(2000, 1, 1, 0), 700u); // capped at the propulsion's speed

	DROID *d = build(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"), 0);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(d->originalBody, 150u);
	// The upgrade table is indexed by player, so entry 0 matches the unit's owner. Changing it
	// leaves the existing unit as it is until droidRefreshUpgrades runs.
	static_cast<BODY_STATS *>(lookupStatsById("Light"))->upgrade[0].hitpoints = 200; // (100 + 50) * 200 / 100
	d->body = 75;
	droidRefreshUpgrades(d);
	EXPECT_EQ(d->originalBody, 300u);
	// The share of hit points is kept and one point is added: 75 * 300 / 150 = 150, then 151.
	EXPECT_EQ(d->body, 151u);
}

TEST_F(Units, CreationFillsTheRecord)
{
	DROID_TEMPLATE t =
	    makeTemplate(R"({"name": "Scout", "body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})");
	DROID *d = build(t, 2);
	ASSERT_NE(d, nullptr);
	EXPECT_STREQ(d->name, "Scout");
	EXPECT_EQ(d->droidType, DROID_WEAPON);
	EXPECT_EQ(d->numWeaps, 1u);
	EXPECT_EQ(d->asWeaps[0].ammo, 2u);
	EXPECT_EQ(d->body, d->originalBody);
	EXPECT_EQ(d->shieldPoints, -1);
	EXPECT_EQ(d->blockingFlags, 6);
	EXPECT_EQ(d->prevSpacetime.pos, d->pos);
	// The same template that just built a unit gives null for player 11, so the refusal comes from
	// the player number.
	EXPECT_EQ(reallyBuildDroid(&t, {0, 0, 0}, 11, false), nullptr);

	DROID *cmd = build(makeTemplate(R"({"body": "Light", "brain": "Cmd"})"), 2);
	// A commander gets a group at creation and leads it itself. The assertion stops the test
	// before the next line would follow a null group.
	ASSERT_NE(cmd->psGroup, nullptr);
	EXPECT_EQ(cmd->psGroup->psCommander, cmd);

	// With bMultiMessages on, buildDroid hands back null even for a good template, so null here
	// does not mean that the design was refused. The flag is global and has to be off again for
	// the direct build below.
	bMultiMessages = true;
	EXPECT_EQ(buildDroid(&t, 100, 100, 2, false, nullptr), nullptr);
	bMultiMessages = false;
	EXPECT_NE(buildDroid(&t, 100, 100, 2, false, nullptr), nullptr);
}

// A unit's electronic resistance: its body's upgraded resistance, or more with experience, at most 32767.
TEST_F(Units, ResistanceGrowsWithExperienceUpToItsCap)
{
	DROID *d = build(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"), 0);
	// This edits the loaded statistics in place, past the const of getBodyStats. They are shared
	// by units with the same body, so the old value is put back at the end.
	auto &upgrade = const_cast<BODY_STATS *>(d->getBodyStats())->upgrade[0];
	const int before = upgrade.resistance;
	// Experience counts 65536 as one. The cases show each rule: 100 * 3 = 300; no experience
	// leaves the plain 100; a resistance of 0 is multiplied as if it were 1, giving 5; and 70000 *
	// 1 is cut to 32767.
	const struct
	{
		int resistance;
		uint32_t experience;
		int expected;
	} cases[] = {{100, 3 * 65536, 300}, {100, 0, 100}, {0, 65536 * 5, 5}, {70000, 65536, 32767}};
	for (const auto &c : cases)
	{
		upgrade.resistance = c.resistance;
		d->experience = c.experience;
		EXPECT_EQ(d->droidResistance(), c.expected) << c.resistance << " " << c.experience;
	}
	upgrade.resistance = before;
}

TEST_F(Units, RecycledExperienceGoesToTheNextQualifyingUnit)
{
	DROID_TEMPLATE gun = makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})");
	DROID_TEMPLATE truck = makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})");
	DROID *a = build(gun, 1);
	DROID *b = build(gun, 1);
	a->experience = 65536;
	b->experience = 131072;
	recycleDroid(a);
	recycleDroid(b);
	EXPECT_EQ(storedExperienceTop(1), 131072);
	// The truck is built while both values are still stored. It must get nothing and also leave
	// the store untouched, or the guns after it would come out short.
	EXPECT_EQ(build(truck, 1)->experience, 0u);
	// Each stored value is handed out once: 131072 first, then 65536, and the third gun finds the
	// store empty.
	EXPECT_EQ(build(gun, 1)->experience, 131072u);
	EXPECT_EQ(build(gun, 1)->experience, 65536u);
	EXPECT_EQ(build(gun, 1)->experience, 0u);
}

TEST_F(Units, RecycleRefundsHalfTheCostByBody)
{
	DROID *d = build(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"), 3);
	uint32_t cost = calcPower(d);
	d->body = d->originalBody / 2;
	recycleDroid(d);
	// The divisions round down in this order. For a cost of 58 and 170 hit points, of which 85 are
	// left, the refund is 29 * 85 / 170 = 14. The unit's record can still be read here, because
	// recycling marks it dead and unlists it without freeing it at once.
	EXPECT_EQ(getPower(3), int32_t(cost / 2 * d->body / d->originalBody));
	EXPECT_EQ(d->died, gameTime);
	EXPECT_TRUE(apsDroidLists[3].empty());
}

TEST_F(Units, DamageTripleOnTheGroundAndDestruction)
{
	DROID_TEMPLATE vtolT = makeTemplate(R"({"body": "Medium", "propulsion": "Rotor", "weapons": ["Bomb"]})");
	DROID *vtol = build(vtolT, 0);
	uint32_t before = vtol->body;
	EXPECT_GT(droidDamage(vtol, nullptr, 50, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false), 0);
	// A VTOL on the ground takes three times the damage: 3 * 50 = 150.
	EXPECT_EQ(vtol->body, before - 150);
	EXPECT_EQ(vtol->timeLastHit, gameTime);
	// With this movement status the unit no longer counts as standing on the ground, so the same
	// hit costs only 50. The body is not reset in between, hence 150 + 50 = 200 below.
	vtol->sMove.Status = MOVE_STATUS(1);
	EXPECT_GT(droidDamage(vtol, nullptr, 50, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false), 0);
	EXPECT_EQ(vtol->body, before - 200);

	DROID *victim = build(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"), 0);
	victim->secondaryOrder = (victim->secondaryOrder & ~0x30u) | 0x20u;
	// The sign of the result tells the outcome: positive while the unit survives, negative when
	// the hit destroys it.
	EXPECT_LT(droidDamage(victim, nullptr, 1000, WC_KINETIC, WSC_CANNON, gameTime + 5, false, 0, false), 0);
	EXPECT_EQ(victim->died, gameTime + 5); // the impact time, not the game time
	EXPECT_EQ(destroyedObjects.front(), victim);
}

// A unit the player sees is destroyed with its wreck's explosion; one the player does not see goes unseen.
TEST_F(Units, ADestroyedUnitThePlayerSeesExplodes)
{
	setHeadlessRequested(false);
	clearAllEffects();
	graphicsTime = gameTime;
	const auto destructions = [] { return countEffects(EFFECT_DESTRUCTION, DESTRUCTION_UNIT); };
	const DROID_TEMPLATE &tank = *keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"));
	DROID *unseen = build(tank, 1);
	// The visibility array has one entry for each player. Filling all of it makes the outcome
	// independent of which player is the local one.
	std::fill(std::begin(unseen->visible), std::end(unseen->visible), uint8_t(0));
	EXPECT_TRUE(destroyDroid(unseen, gameTime));
	EXPECT_EQ(destructions(), 0);
	DROID *seen = build(tank, 1);
	std::fill(std::begin(seen->visible), std::end(seen->visible), UINT8_MAX);
	EXPECT_TRUE(destroyDroid(seen, gameTime));
	EXPECT_EQ(destructions(), 1);
	clearAllEffects();
}

TEST_F(Units, RemovalOfTransportersAndRepairers)
{
	DROID *transporter = build(makeTemplate(R"({"body": "Light", "type": "TRANSPORTER"})"), 0);
	ASSERT_NE(transporter->psGroup, nullptr);
	// The cargo is created directly and not through build, so it is in the transporter's group but
	// not in apsDroidLists.
	DROID *cargo = reallyBuildDroid(keep(makeTemplate(R"({"body": "Light"})")), {0, 0, 0}, 0, true);
	transporter->psGroup->add(cargo);
	EXPECT_TRUE(droidRemove(transporter, apsDroidLists));
	EXPECT_EQ(cargo->psGroup, transporter->psGroup); // keeps its cargo
	// droidRemove only takes the unit off its list, so it can be listed again. It has to be,
	// before removeDroidBase below destroys it for good.
	addDroid(transporter, apsDroidLists);
	removeDroidBase(transporter);
	EXPECT_NE(cargo->died, 0u); // the cargo dies with it
	// A unit that is already dead cannot be removed again; the call reports false.
	EXPECT_FALSE(droidRemove(transporter, apsDroidLists));

	DROID *patient = build(makeTemplate(R"({"body": "Light"})"), 1);
	DROID *medic1 = build(makeTemplate(R"({"body": "Light", "repair": "Kit"})"), 1);
	DROID *medic2 = build(makeTemplate(R"({"body": "Light", "repair": "Kit"})"), 1);
	// A repair is recorded on both sides: the medic's action and target, and the patient's own
	// count. Two medics show that the removal goes through all repairers and does not stop at the
	// first.
	for (DROID *medic : {medic1, medic2})
	{
		medic->action = DACTION_DROIDREPAIR;
		medic->psActionTarget[0] = patient;
		droidRepairStarted(patient);
	}
	EXPECT_TRUE(droidRemove(patient, apsDroidLists));
	EXPECT_EQ(patient->underRepair, 0);
	// A target left in place would point at a unit that is no longer in the world.
	EXPECT_EQ(medic1->psActionTarget[0], nullptr);
	EXPECT_EQ(medic2->psActionTarget[0], nullptr);
}

TEST_F(Units, GiftsRecreateOrKeepTheUnit)
{
	DROID *d = build(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"), 0);
	// A gift to the present owner changes nothing and returns the same unit.
	EXPECT_EQ(giftSingleDroid(d, 0, false, {}), d);
	d->body = 1;
	d->experience = 7;
	bMultiPlayer = false;
	selectedPlayer = 0;
	// The statistics are reset just before the gift, so that the one lost unit counted below can
	// only come from it.
	scoreInitMission();
	DROID *gift = giftSingleDroid(d, 4, false, {});
	EXPECT_EQ(scoreMissionData().unitsLost, 1u) << "in a campaign a unit given away is lost";
	ASSERT_NE(gift, nullptr);
	EXPECT_NE(gift, d);
	EXPECT_EQ(gift->player, 4);
	EXPECT_EQ(gift->experience, 7u);
	// A single hit point has to survive the scaling to the new unit and not be rounded down to 0.
	EXPECT_EQ(gift->body, 1u);
	EXPECT_NE(d->died, 0u);
	EXPECT_EQ(giftSingleDroid(d, 5, false, {}), nullptr); // dead

	// Hit points past 65536: the share of the old body is taken in 64 bits, or the product would wrap.
	const unsigned body = getCompFromID(COMP_BODY, "Light");
	// Every player's entry is raised, because the giver (1) and the receiver (4) must arrive at
	// the same full hit points for the comparison below.
	for (BodyUpgrade &up : asBodyStats[body].upgrade)
	{
		up.hitpoints = 300000;
	}
	DROID *big = build(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"), 1);
	ASSERT_GT(big->originalBody, 300000u);
	// Full hit points are 300000 * 150 / 100 + 20 = 450020, and half of them 225010. Their product
	// is about 101 thousand million, while 32 bits end at 4294967295.
	big->body = big->originalBody / 2;
	DROID *bigGift = giftSingleDroid(big, 4, false, {});
	ASSERT_NE(bigGift, nullptr);
	EXPECT_EQ(bigGift->originalBody, big->originalBody);
	EXPECT_EQ(bigGift->body, big->originalBody / 2);

	// In multiplayer the unit itself changes owner and list: the same pointer comes back, where
	// the campaign gift above made a new unit and killed the old one.
	bMultiPlayer = true;
	DROID *kept = giftSingleDroid(gift, 6, false, {});
	EXPECT_EQ(kept, gift);
	EXPECT_EQ(kept->player, 6);
	EXPECT_EQ(apsDroidLists[6].front(), kept);
	EXPECT_EQ(scoreMissionData().unitsLost, 1u) << "another player's gift, and a multiplayer one, count nothing";
	bMultiPlayer = false;
}

TEST_F(Units, PersonsOnlyBurnIntoTheDyingAnimation)
{
	iIMDBaseShape dying{std::make_unique<iIMDShape>(), "", ""};
	dying.displayModel()->objanimcycles = 1;
	dying.displayModel()->objanimtime = 100;
	iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	// Slot 3 matches the animation event checked below. The model keeps a bare pointer to the
	// dying shape, which is therefore declared first and outlives it.
	model.displayModel()->objanimpie[3] = &dying;
	// Both hits use the same weapon subclass, so only the weapon class can make the difference.
	for (WEAPON_CLASS weaponClass : {WC_KINETIC, WC_HEAT})
	{
		DROID *person = build(*keep(makeTemplate(R"({"body": "Light", "type": "PERSON"})")), 0);
		person->sDisplay.imd = &model;
		droidDamage(person, nullptr, 10000, weaponClass, WSC_FLAME, gameTime, false, 0, false);
		EXPECT_EQ(person->animationEvent, weaponClass == WC_HEAT ? 3 : 0);
		// The model is a local of this test, while the unit stays around until TearDown. The
		// pointer is cleared so that nothing follows it after the model is gone.
		person->sDisplay.imd = nullptr;
	}
	DROID *tank = build(*keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})")), 0);
	tank->sDisplay.imd = &model;
	droidDamage(tank, nullptr, 10000, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false);
	// The limit to heat holds for persons only: a tank destroyed by a kinetic hit does enter event
	// 3.
	EXPECT_EQ(tank->animationEvent, 3);
	tank->sDisplay.imd = nullptr;
}

// The mission statistics the result screen shows: units built by and lost to the local player, and units it
// destroyed of players it is not allied with (an ally's loss counts for neither side).
TEST_F(Units, UnitsBuiltLostAndKilledCountForTheLocalPlayer)
{
	selectedPlayer = 0;
	// The reset has to come before the units are built, since building already counts. Of the
	// three built, only the one of player 0 is counted.
	scoreInitMission();
	const DROID_TEMPLATE &tank = *keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"));
	DROID *own = build(tank, 0);
	DROID *enemy = build(tank, 1);
	DROID *ally = build(tank, 2);
	// The table is read by pairs of players, so both directions are set, and both are broken again
	// at the end.
	alliances[0][2] = alliances[2][0] = ALLIANCE_FORMED;
	EXPECT_EQ(scoreMissionData().unitsBuilt, 1u);
	for (DROID *d : {own, enemy, ally})
		droidDamage(d, nullptr, 100000, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false);
	EXPECT_EQ(scoreMissionData().unitsLost, 1u);
	EXPECT_EQ(scoreMissionData().unitsKilled, 1u);
	alliances[0][2] = alliances[2][0] = ALLIANCE_BROKEN;
}

// A building placement needs a selected construction unit: it ends when the last selected truck goes (the one going
// still counts), not while another stays selected, and not for another player's trucks.
TEST_F(Units, LosingTheLastSelectedTruckEndsTheBuildingPlacement)
{
	int told = 0;
	// The lambda below refers to a local variable, so the installed callback is kept here and put
	// back before the test returns.
	const auto installed = viewNotifications().lastBuildersRemoved;
	viewNotifications().lastBuildersRemoved = [&told] { ++told; };
	const DROID_TEMPLATE truck = makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})");
	selectedPlayer = 0;
	DROID *trucks[2];
	for (DROID *&t : trucks)
	{
		t = build(truck, 0);
		t->selected = true;
	}
	// This truck is selected too but belongs to player 1. It goes first, so the zero checked below
	// covers both its removal and that of the first own truck.
	DROID *theirs = build(truck, 1);
	theirs->selected = true;
	EXPECT_TRUE(removeDroidBase(theirs));
	EXPECT_TRUE(removeDroidBase(trucks[0]));
	EXPECT_EQ(told, 0) << "another selected truck stays";
	EXPECT_TRUE(removeDroidBase(trucks[1]));
	EXPECT_EQ(told, 1);
	viewNotifications().lastBuildersRemoved = installed;
}

// A hit that leaves a unit alive: told never to fire, it returns fire; damaged beyond its repair level, it leaves its
// control group to be repaired (and rejoins it later).
TEST_F(Units, ASurvivorReturnsFireAndGoesForRepairWhenBadlyDamaged)
{
	const DROID_TEMPLATE &tank = *keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"));
	struct Case
	{
		const char *what;
		uint32_t repairLevel;
		unsigned damagePercent;
		// UINT8_MAX stands for no group. A unit that goes for repair leaves group 3 and keeps the
		// number in repairGroup, so in each case exactly one of the two fields holds 3.
		uint8_t groupAfter, repairGroupAfter;
	};
	const Case cases[] = {
	    {"never repairs", SECSTATE_REPAIR_NEVER, 60, 3, UINT8_MAX},
	    {"above the medium level", SECSTATE_REPAIR_MEDIUM, 10, 3, UINT8_MAX},
	    {"below the medium level", SECSTATE_REPAIR_MEDIUM, 30, UINT8_MAX, 3},
	    {"below the heavy level", SECSTATE_REPAIR_HEAVY, 60, UINT8_MAX, 3},
	};
	for (const Case &c : cases)
	{
		DROID *d = build(tank, 0);
		d->group = 3;
		// The mask 0x3C covers two settings in one word, the attack level in 0x30 and the repair
		// level in 0x0C. Both are cleared before the new values are put in, or old bits would mix
		// with them.
		d->secondaryOrder = (d->secondaryOrder & ~0x3Cu) | SECSTATE_ALEV_NEVER | c.repairLevel;
		// The assertion is on a positive result because these rules concern survivors. With 150
		// hit points, 30 percent is a hit of 45, enough for the medium level, while 10 percent is
		// 15 and is not.
		ASSERT_GT(droidDamage(d, nullptr, d->originalBody * c.damagePercent / 100, WC_KINETIC, WSC_CANNON, gameTime,
		                      false, 0, false),
		          0)
		    << c.what;
		EXPECT_EQ(d->secondaryOrder & 0x30u, SECSTATE_ALEV_ATTACKED) << c.what;
		EXPECT_EQ(d->group, c.groupAfter) << c.what;
		EXPECT_EQ(d->repairGroup, c.repairGroupAfter) << c.what;
	}
	// Only hold fire changes: a unit firing at will or returning fire keeps its attack level.
	for (uint32_t level : {SECSTATE_ALEV_ALWAYS, SECSTATE_ALEV_ATTACKED})
	{
		DROID *d = build(tank, 0);
		d->secondaryOrder = (d->secondaryOrder & ~0x30u) | level;
		ASSERT_GT(droidDamage(d, nullptr, 1, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false), 0);
		EXPECT_EQ(d->secondaryOrder & 0x30u, level);
	}
}

// A laser-satellite strike that destroys a unit halves the light of the nine tiles around it that the local player
// has explored, or of all nine in god mode.
TEST_F(Units, ALaserStrikeScorchesTheExploredGroundAroundItsVictim)
{
	// The tiles written and read below need a real grid; it is taken down again at the end.
	mapGridCreate(16, 16);
	const DROID_TEMPLATE &tank = *keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"));
	struct Case
	{
		const char *what;
		WEAPON_SUBCLASS lastHit;
		bool god;
		uint8_t explored, unexplored, outside; // light of tile (5,5), (6,6) and (7,5), from 200
	};
	const Case cases[] = {
	    {"a cannon", WSC_CANNON, false, 200, 200, 200},
	    {"a laser strike", WSC_LAS_SAT, false, 100, 200, 200},
	    {"a laser strike in god mode", WSC_LAS_SAT, true, 100, 100, 200},
	};
	for (const Case &c : cases)
	{
		DROID *d = build(tank, 1); // at tile (5,5)
		// The light is reset for each case, since an earlier strike has already darkened some
		// tiles.
		for (int y = 0; y < 16; ++y)
			for (int x = 0; x < 16; ++x)
			{
				TERRAIN_TILE *tile = mapTile(x, y);
				tile->illumination = tile->ambientOcclusion = 200;
				// Bit 0 belongs to player 0. The nine tiles span 4 to 6 each way, so (6,6) is in
				// reach but unexplored. Column 7 is explored but out of reach, so its unchanged
				// light shows the limit of the strike and not a lack of exploration.
				tile->tileExploredBits = x <= 5 || x == 7 ? 1u : 0u;
			}
		godMode = c.god;
		// The unit is destroyed directly, without a damaging hit, so the subclass of the last hit
		// is set by hand.
		d->lastHitSubClass = c.lastHit;
		destroyDroid(d, gameTime);
		godMode = false;
		// The first entry names std::tuple so that the type of the plain braces after it can be
		// deduced.
		for (auto [x, y, light] : {std::tuple{5, 5, c.explored}, {6, 6, c.unexplored}, {7, 5, c.outside}})
		{
			EXPECT_EQ(mapTile(x, y)->illumination, light) << c.what << " at " << x << "," << y;
			EXPECT_EQ(mapTile(x, y)->ambientOcclusion, light) << c.what << " at " << x << "," << y;
		}
	}
	mapGridCreate(0, 0);
}

// Both removals make the interface forget the local player's unit, and neither touches it for another player's.
TEST_F(Units, TheInterfaceForgetsTheLocalPlayersRemovedUnits)
{
	std::vector<const BASE_OBJECT *> forgotten;
	int refreshes = 0;
	// This is a copy of the whole set of callbacks, not a reference; a reference would change with
	// the assignments below and could restore nothing.
	const ViewNotifications installed = viewNotifications();
	viewNotifications().objectRemoved = [&forgotten](const BASE_OBJECT *psObj) { forgotten.push_back(psObj); };
	viewNotifications().refreshPanels = [&refreshes] { ++refreshes; };
	selectedPlayer = 0;
	const DROID_TEMPLATE &tank = *keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"));
	DROID *moved = build(tank, 0);
	DROID *killed = build(tank, 0);
	DROID *theirs = build(tank, 1);
	EXPECT_TRUE(droidRemove(moved, apsDroidLists));
	EXPECT_TRUE(removeDroidBase(killed));
	EXPECT_TRUE(droidRemove(theirs, apsDroidLists));
	// The comparison also fixes the order, and the other player's unit must not appear. Each of
	// the two own removals refreshes the panels once.
	EXPECT_EQ(forgotten, (std::vector<const BASE_OBJECT *>{moved, killed}));
	EXPECT_EQ(refreshes, 2);
	viewNotifications() = installed;
}

// Recycling tells the scripts and flashes where the unit stood, where the local player can see that ground.
TEST_F(Units, ARecycledUnitTellsTheScriptsAndVanishesWhereSeen)
{
	mapGridCreate(16, 16);
	setHeadlessRequested(false);
	graphicsTime = gameTime;
	std::vector<std::pair<SCRIPT_TRIGGER, BASE_OBJECT *>> events;
	const auto installed = controlHooks().triggerEvent;
	controlHooks().triggerEvent = [&events](SCRIPT_TRIGGER t, BASE_OBJECT *o) { events.push_back({t, o}); };
	const auto flashes = [] { return countEffects(EFFECT_EXPLOSION, EXPLOSION_VANISH); };
	const DROID_TEMPLATE &tank = *keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"));
	for (bool explored : {false, true})
	{
		// Effects and events are cleared on each pass, so the counts below belong to this unit
		// alone.
		clearAllEffects();
		events.clear();
		DROID *d = build(tank, 1);
		// The unit stands on tile (5,5), and only this bit differs between the passes. The script
		// event is expected both times, the flash only when the tile is explored.
		mapTile(5, 5)->tileExploredBits = explored ? 1u : 0u;
		recycleDroid(d);
		ASSERT_EQ(events.size(), 1u);
		EXPECT_EQ(events[0].first, TRIGGER_OBJECT_RECYCLED);
		EXPECT_EQ(events[0].second, d);
		EXPECT_EQ(flashes(), explored ? 1 : 0);
	}
	controlHooks().triggerEvent = installed;
	clearAllEffects();
	mapGridCreate(0, 0);
}

// A multiplayer gift beyond the receiver's unit limit is refused, and said on the console when the local player
// gives or receives it.
TEST_F(Units, AGiftBeyondTheUnitLimitIsRefused)
{
	std::vector<std::string> lines;
	const auto installed = viewNotifications().consoleLine;
	viewNotifications().consoleLine = [&lines](const std::string &text, int, int) { lines.push_back(text); };
	bMultiPlayer = true;
	selectedPlayer = 0;
	const DROID_TEMPLATE &tank = *keep(makeTemplate(R"({"body": "Light", "propulsion": "Wheels"})"));
	// A limit of 0 leaves no room for even one unit, so the first gift to either player is already
	// too many.
	setMaxDroids(2, 0);
	setMaxDroids(3, 0);
	// Player 3 is the receiver whose limit counts. With player 0 as the local one, the refusal
	// must stay silent here and be announced only for the gift from player 0 below.
	EXPECT_EQ(giftSingleDroid(build(tank, 1), 3, false, {}), nullptr);
	EXPECT_TRUE(lines.empty()) << "neither side is the local player";
	EXPECT_EQ(giftSingleDroid(build(tank, 0), 2, false, {}), nullptr);
	EXPECT_EQ(lines, std::vector<std::string>{"Unit transfer failed -- unit limits exceeded"});
	bMultiPlayer = false;
	// The limits are raised again so that units can be given to these players afterwards.
	setMaxDroids(2, 32767);
	setMaxDroids(3, 32767);
	viewNotifications().consoleLine = installed;
}
