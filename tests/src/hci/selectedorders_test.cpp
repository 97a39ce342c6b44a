// Orders given with a click: each selected unit gets what the click means for it, through the game queue; the
// laser satellite of the player fires the same way.
#include "../multiplay/gamequeue_fixture.h"
#include "../droid/battleworld.h"

#include "hci/selectedorders.h"
#include "hci/interfacemode.h"
#include "lib/netplay/netqueue.h"
#include "objects/experience.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/structuremessages.h"
#include "structure/construction.h"
#include "structure/structurestats.h"
#include "tests/framework/log_capture.h"

#include <memory>

namespace
{
// Sends click orders through the local game queue and checks what comes out of it. The satellite
// tests build bare structures and decode the message that orderStructureObj leaves on queue 0. The
// unit tests work on a battlefield: a selection function queues an order, deliver() flushes it and
// applies the messages, and only then do the droids carry it. The orderChooseFor calls skip that
// path and return the chosen order directly. Both fixtures share global stats, selection and queue
// state, so set-up has to come before any order.
class LasSatOrder : public LocalGame
{
protected:
	// Weapon 1 is the laser satellite and weapon 0 stays an ordinary one, so an armed structure is
	// one whose first weapon slot holds 1. The two structure types differ in REF type alone, which
	// lets a test separate the building from its weapon.
	void SetUp() override
	{
		LocalGame::SetUp();
		statsAllocWeapons(2);
		asWeaponStats[1].weaponSubClass = WSC_LAS_SAT;
		lasSat.type = REF_LASSAT;
		other.type = REF_FACTORY;
	}

	// Sets the slot and the weapon count together: an unarmed structure gets weapon 0 and a count
	// of 0, so neither value makes it look like a carrier of the satellite weapon.
	STRUCTURE *place(unsigned player, STRUCTURE_STATS *stats, bool armed, bool selected)
	{
		STRUCTURE *s = makeStructure(player, stats);
		s->asWeaps[0].nStat = armed ? 1 : 0;
		s->numWeaps = armed ? 1 : 0;
		s->selected = selected;
		return s;
	}

	// The satellite named by the one GAME_LASSAT message on the local game queue, or 0 when there is none.
	static uint32_t firedSatellite(uint8_t owner, uint32_t targetId, uint8_t targetPlayer)
	{
		// The message is read back from the queue the order wrote to. Nothing applies it, so no
		// satellite strike happens in the test.
		const NETQUEUE queue = NETgameQueue(0);
		if (!NETqueueHasMessage(queue))
		{
			return 0;
		}
		uint8_t player = 0, victimPlayer = 0;
		uint32_t satellite = 0, victim = 0;
		MessageReader r = NETbeginDecodePlain(queue, GAME_LASSAT);
		// The fields have to be read in the order they were written: firing player, satellite,
		// target, target's player. A swapped pair would show up as a failed owner or target check
		// below.
		NETuint8_t(r, player);
		NETuint32_t(r, satellite);
		NETuint32_t(r, victim);
		NETuint8_t(r, victimPlayer);
		EXPECT_TRUE(NETendDecode(r));
		EXPECT_EQ(player, owner);
		EXPECT_EQ(victim, targetId);
		EXPECT_EQ(victimPlayer, targetPlayer);
		// The decoded message has to be popped first, or the check for a second one would find
		// this same message again.
		NETpopCurrentMessage(queue);
		EXPECT_FALSE(NETqueueHasMessage(queue)) << "only the first satellite fires";
		return satellite;
	}

	STRUCTURE_STATS lasSat;
	STRUCTURE_STATS other;
};
} // namespace

// Each of the three decoys lacks exactly one condition: type, weapon or selection. A dropped
// condition could therefore let a decoy fire, and its id would not match the expected one.
TEST_F(LasSatOrder, FirstSelectedArmedSatelliteFires)
{
	DROID *target = makeDroid(1);
	place(0, &other, true, true);   // selected and armed, but not a satellite
	place(0, &lasSat, false, true); // a satellite without its weapon
	place(0, &lasSat, true, false); // not selected
	STRUCTURE *a = place(0, &lasSat, true, true);
	STRUCTURE *b = place(0, &lasSat, true, true);
	orderStructureObj(0, target);
	// The first of the two in the player's list fires, and only it.
	const STRUCTURE *first = nullptr;
	// The list decides which satellite counts as first, not the order of creation, so the test
	// walks the list instead of assuming that a precedes b.
	for (STRUCTURE *s : apsStructLists[0])
	{
		if (first == nullptr && (s == a || s == b))
		{
			first = s;
		}
	}
	EXPECT_EQ(firedSatellite(0, target->id, 1), first->id);
}

TEST_F(LasSatOrder, AComputerPlayersSatelliteNeedsNoSelectionInMultiplayer)
{
	DROID *target = makeDroid(0);
	// The satellite is left unselected, so the two calls below differ only in bMultiPlayer: the
	// first must queue nothing and the second must fire it.
	STRUCTURE *sat = place(2, &lasSat, true, false);
	bMultiPlayer = false;
	orderStructureObj(2, target);
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(0)));
	bMultiPlayer = true; // slot 2 is not allocated: a computer player
	orderStructureObj(2, target);
	EXPECT_EQ(firedSatellite(2, target->id, 0), sat->id);
}

TEST_F(LasSatOrder, PlayerOutOfRangeIsRefused)
{
	DROID *target = makeDroid(1);
	place(0, &lasSat, true, true);
	LogCapture log;
	// Player slots run from 0 to MAX_PLAYERS - 1, so MAX_PLAYERS itself, 11 here, is the smallest
	// number that must be refused.
	orderStructureObj(MAX_PLAYERS, target);
	EXPECT_TRUE(log.contains("Invalid player: 11"));
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(0)));
}

namespace
{
// A battlefield whose queued orders go round the local game queue as in a game.
class SelectedOrders : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		armGun(10, 0, 0);
		NET_InitPlayers();
		// The bound is inclusive, so the queue with index MAX_CONNECTED_PLAYERS is made local as
		// well.
		for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
		{
			NETsetQueueLocalOnly(NETgameQueue(slot));
		}
		NetPlay.players[0].allocated = true;
		selectedPlayer = realSelectedPlayer = 0;
		resetAlliances();
		objMode = IOBJ_NONE;
		asStructureStats.clear();
		asStructureStats.resize(2);
		const STRUCTURE_TYPE types[2] = {REF_REPAIR_FACILITY, REF_FACTORY};
		// Index 0 becomes the repair facility and index 1 the factory; place() takes this index as
		// its kind. The base values are copied into every upgrade slot, so each player's
		// structures have the same 500 hitpoints.
		for (size_t i = 0; i < asStructureStats.size(); ++i)
		{
			STRUCTURE_STATS &s = asStructureStats[i];
			s.ref = STAT_STRUCTURE + uint32_t(i);
			s.id = s.name = "S" + std::to_string(i);
			s.type = types[i];
			s.base.hitpoints = 500;
			std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
		}
	}
	void TearDown() override
	{
		// Messages a test left behind are applied while the droids and the structure stats still
		// exist, before the players and the stats are reset.
		deliver();
		NET_InitPlayers();
		asStructureStats.clear();
		Battle::TearDown();
	}

	// The end of the tick sends what was queued; the message comes back and is applied.
	static void deliver()
	{
		flushQueuedDroidInfo();
		const NETQUEUE queue = NETgameQueue(0);
		while (NETqueueHasMessage(queue))
		{
			// Receiving applies the message but leaves it at the head of the queue; the pop
			// removes it, and without it the loop would not end.
			recvDroidInfo(queue);
			NETpopCurrentMessage(queue);
		}
	}

	DROID *selected(DROID *d)
	{
		d->selected = true;
		return d;
	}

	DROID *truckAt(int32_t tx, int32_t ty)
	{
		// Built for player 0 and then moved to the middle of the tile: tile 4 gives 4 * 128 + 64 =
		// 576.
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 0);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	DROID *vtolAt(int32_t tx, int32_t ty)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Rotor", "weapons": ["Bomb"]})", 0);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	DROID *commanderAt(int32_t tx, int32_t ty)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "brain": "Cmd"})", 0);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	STRUCTURE *place(size_t kind, int32_t tx, int32_t ty, unsigned player = 0)
	{
		STRUCTURE *s = buildStructureNewId(&asStructureStats[kind], tx * 128 + 64, ty * 128 + 64, player, true);
		// A fatal assertion cannot be used in a function that returns a value, so a failed build
		// is recorded here and the null pointer goes back to the caller.
		EXPECT_NE(s, nullptr);
		if (s != nullptr)
		{
			// Completes the building at once, so that clicks on it are judged as clicks on a
			// finished structure and not on a construction site.
			buildingComplete(s);
		}
		return s;
	}
};
} // namespace

TEST_F(SelectedOrders, TwoSelectedUnitsGivenAMoveBothArriveAndOthersStay)
{
	DROID *a = selected(unitAt(4, 4, 0, true));
	DROID *b = selected(unitAt(4, 6, 0, true));
	DROID *idle = unitAt(6, 4, 0, true);
	const Vector2i dest{world_coord(20) + 64, world_coord(12) + 64};
	orderSelectedLoc(0, dest.x, dest.y, false);
	// Nothing moves until the order has gone round the game queue.
	EXPECT_EQ(a->order.type, DORDER_NONE);
	EXPECT_EQ(a->asOrderList.size(), 1u);
	deliver();
	for (DROID *d : {a, b})
	{
		EXPECT_EQ(d->order.type, DORDER_MOVE);
		EXPECT_EQ(d->order.pos, dest);
		EXPECT_TRUE(d->asOrderList.empty());
	}
	EXPECT_EQ(idle->order.type, DORDER_NONE);
	// Stops as soon as both units are idle; the limit of 600 ticks keeps a unit that never arrives
	// from hanging the test.
	for (int i = 0; i < 600 && (a->action != DACTION_NONE || b->action != DACTION_NONE); ++i)
	{
		tick();
	}
	for (DROID *d : {a, b})
	{
		// Both units are sent to the same point, so each is allowed to end up to two tiles, 256
		// units, away on either axis.
		EXPECT_LT(std::abs(d->pos.x - dest.x), 2 * TILE_UNITS) << d->id;
		EXPECT_LT(std::abs(d->pos.y - dest.y), 2 * TILE_UNITS) << d->id;
	}
	EXPECT_EQ(idle->pos, (Vector3i{world_coord(6) + 64, world_coord(4) + 64, 0}));
}

TEST_F(SelectedOrders, AddedMoveWaitsBehindTheCurrentOrder)
{
	DROID *a = selected(unitAt(4, 4, 0, true));
	DROID *enemy = unitAt(8, 4, 1, false);
	orderSelectedObj(0, enemy);
	deliver();
	ASSERT_EQ(a->order.type, DORDER_ATTACK);
	// The last argument asks for the order to be added rather than to replace the attack, which is
	// why the move lands in the list.
	orderSelectedLoc(0, world_coord(10), world_coord(10), true);
	deliver();
	EXPECT_EQ(a->order.type, DORDER_ATTACK);
	ASSERT_EQ(a->listSize, 1);
	EXPECT_EQ(a->asOrderList[0].type, DORDER_MOVE);
}

TEST_F(SelectedOrders, BuildOrderIsRefusedForUnitsThatCannotBuild)
{
	DROID *truck = selected(truckAt(4, 4));
	DROID *tank = selected(unitAt(5, 5, 0, true));
	const Vector2i site{world_coord(10) + 64, world_coord(10) + 64};
	// No tick runs between the rounds, so in the second one the truck still holds its first build
	// order while the added one arrives. The tank must get neither a current nor a waiting order
	// either way.
	for (bool add : {false, true})
	{
		orderSelectedStatsLocDir(0, DORDER_BUILD, &asStructureStats[1], site.x, site.y, 0, add);
		deliver();
		EXPECT_EQ(truck->order.type, DORDER_BUILD) << add;
		EXPECT_EQ(truck->order.pos, site);
		EXPECT_EQ(tank->order.type, DORDER_NONE) << add;
		EXPECT_TRUE(tank->asOrderList.empty()) << add;
	}
}

TEST_F(SelectedOrders, MapClickMeansMoveScoutPatrolOrNothing)
{
	DROID *tank = unitAt(4, 4, 0, true);
	DROID *vtol = vtolAt(6, 6);
	const int32_t x = world_coord(10) + 64, y = world_coord(10) + 64;
	EXPECT_EQ(orderChooseForLoc(tank, x, y, false), DORDER_MOVE);
	EXPECT_EQ(orderChooseForLoc(tank, x, y, true), DORDER_SCOUT);
	EXPECT_EQ(orderChooseForLoc(vtol, x, y, true), DORDER_PATROL);
	// Off the map the tile blocks: ground units get nothing.
	EXPECT_EQ(orderChooseForLoc(tank, world_coord(40), y, false), DORDER_NONE);
	// A pending patrol state turns the click into a patrol, once, even on a blocked tile.
	tank->secondaryOrderPending |= SECSTATE_PATROL;
	// The call itself clears the pending bit, so choosing an order is not free of side effects;
	// the same tank's next click is a plain move again.
	EXPECT_EQ(orderChooseForLoc(tank, world_coord(40), y, false), DORDER_PATROL);
	EXPECT_EQ(tank->secondaryOrderPending & SECSTATE_PATROL, 0u);
	EXPECT_EQ(orderChooseForLoc(tank, x, y, false), DORDER_MOVE);
}

TEST_F(SelectedOrders, ObjectClickMeansWhatTheUnitCanDo)
{
	DROID *tank = unitAt(4, 4, 0, true);
	DROID *truck = truckAt(5, 5);
	DROID *bomber = vtolAt(6, 6);
	asWeaponStats[weaponIndex("Bomb")].targetLayers = 2; // air only
	DROID *enemy = unitAt(9, 9, 1, false);
	DROID *cmd = commanderAt(3, 3);
	ASSERT_EQ(cmd->droidType, DROID_COMMAND);
	STRUCTURE *facility = place(0, 12, 12);
	STRUCTURE *factory = place(1, 16, 12);
	STRUCTURE *damaged = place(1, 16, 16);
	// 100 of 500 hitpoints: this is the only difference between the two factories that matters to
	// the truck, which repairs this one and ignores the whole one.
	damaged->body = 100;
	struct Case
	{
		const char *what;
		DROID *unit;
		BASE_OBJECT *target;
		DroidOrderType expected;
	};
	const Case cases[] = {
	    {"tank on an enemy", tank, enemy, DORDER_ATTACK},
	    {"air-only weapon on a ground enemy", bomber, enemy, DORDER_NONE},
	    {"truck on an enemy", truck, enemy, DORDER_NONE},
	    {"tank on an own commander", tank, cmd, DORDER_COMMANDERSUPPORT},
	    {"truck on an own commander", truck, cmd, DORDER_NONE},
	    {"tank on a repair facility", tank, facility, DORDER_RTR_SPECIFIED},
	    {"truck on a damaged factory", truck, damaged, DORDER_REPAIR},
	    {"truck on a whole factory", truck, factory, DORDER_NONE},
	    {"tank on an own factory", tank, factory, DORDER_GUARD},
	    {"tank on a truck (escort)", tank, truck, DORDER_GUARD},
	};
	for (const Case &c : cases)
	{
		// Selected anew for each row, because some choices deselect the unit. The check after the
		// loop therefore sees the effect of the tank's last row, the escort, so that row has to
		// stay last for the tank.
		c.unit->selected = true;
		const DroidOrderInfo order = orderChooseForObj(c.unit, c.target, false);
		EXPECT_EQ(order.type, c.expected) << c.what;
		// An order that names no action must not carry a target either.
		EXPECT_EQ(order.psObj, c.expected == DORDER_NONE ? nullptr : c.target) << c.what;
	}
	EXPECT_FALSE(tank->selected) << "joining a commander or escorting deselects the unit";
	EXPECT_EQ(orderChooseForObj(tank, truck, true).type, DORDER_ATTACK) << "the alternative order attacks own units";
}

TEST_F(SelectedOrders, ClickedCommanderGetsTheSelectedTankThroughTheQueue)
{
	DROID *cmd = commanderAt(3, 3);
	DROID *tank = selected(unitAt(4, 4, 0, true));
	orderSelectedObj(0, cmd);
	// Joining is a synchronised change, so the click alone must not attach the tank; the message
	// has to come back first.
	EXPECT_FALSE(hasCommander(tank));
	deliver();
	EXPECT_TRUE(hasCommander(tank));
	EXPECT_EQ(tank->order.type, DORDER_GUARD);
	EXPECT_EQ(tank->order.psObj, cmd);
}

TEST_F(SelectedOrders, PlayerOutOfRangeGivesNoOrders)
{
	DROID *a = selected(unitAt(4, 4, 0, true));
	LogCapture log;
	orderSelectedLoc(MAX_PLAYERS, world_coord(10), world_coord(10), false);
	orderSelectedObjAdd(MAX_PLAYERS, a, false);
	EXPECT_TRUE(log.contains("Invalid player: 11"));
	// Delivering here makes sure that a wrongly queued order would reach the unit and be seen,
	// instead of staying unnoticed in the queue.
	deliver();
	EXPECT_EQ(a->order.type, DORDER_NONE);
	EXPECT_TRUE(a->asOrderList.empty());
}
