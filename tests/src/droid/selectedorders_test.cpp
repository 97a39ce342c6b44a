// Orders given with a click: the laser satellite of the player fires through the game queue.
#include "../multiplay/gamequeue_fixture.h"

#include "droid/selectedorders.h"
#include "lib/netplay/netqueue.h"
#include "tests/framework/log_capture.h"

#include <memory>

namespace
{
class LasSatOrder : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		statsAllocWeapons(2);
		asWeaponStats[1].weaponSubClass = WSC_LAS_SAT;
		lasSat.type = REF_LASSAT;
		other.type = REF_FACTORY;
	}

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
		const NETQUEUE queue = NETgameQueue(0);
		if (!NETqueueHasMessage(queue))
		{
			return 0;
		}
		uint8_t player = 0, victimPlayer = 0;
		uint32_t satellite = 0, victim = 0;
		MessageReader r = NETbeginDecodePlain(queue, GAME_LASSAT);
		NETuint8_t(r, player);
		NETuint32_t(r, satellite);
		NETuint32_t(r, victim);
		NETuint8_t(r, victimPlayer);
		EXPECT_TRUE(NETendDecode(r));
		EXPECT_EQ(player, owner);
		EXPECT_EQ(victim, targetId);
		EXPECT_EQ(victimPlayer, targetPlayer);
		NETpopCurrentMessage(queue);
		EXPECT_FALSE(NETqueueHasMessage(queue)) << "only the first satellite fires";
		return satellite;
	}

	STRUCTURE_STATS lasSat;
	STRUCTURE_STATS other;
};
} // namespace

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
	orderStructureObj(MAX_PLAYERS, target);
	EXPECT_TRUE(log.contains("Invalid player: 11"));
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(0)));
}
