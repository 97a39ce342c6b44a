// Structure limits: the set built from player 0's limits, applied to every player at game start, and buildings
// above a forced limit removed.
#include "../structure/structureworld.h"

#include "lib/framework/crypto.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/netsettings.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "src/multiplay/limits.h"
#include "src/multiplay/multioptions.h"
#include "src/stats/stats.h"
#include "src/titleui/frontend.h"
#include "tests/online/onlinesuite.h"
#include "tests/online/testlobby.h"

namespace
{
class Limits : public StructureWorld
{
protected:
	void SetUp() override
	{
		StructureWorld::SetUp();
		savedFlags = ingame.flags;
		savedSide = ingame.side;
		savedHost = NetPlay.isHost;
		// A local game's host, outside any challenge, whatever earlier tests of the process joined or started.
		NetPlay.isHost = true;
		setChallengeActive(false);
		ingame.flags = 0;
		ingame.side = InGameSide::HOST_OR_SINGLEPLAYER;
		ingame.structureLimits.clear();
		ingame.lastAppliedStructureLimits.clear();
	}
	void TearDown() override
	{
		ingame.flags = savedFlags;
		ingame.side = savedSide;
		NetPlay.isHost = savedHost;
		ingame.structureLimits.clear();
		ingame.lastAppliedStructureLimits.clear();
		StructureWorld::TearDown();
	}
	// Gives a kind a default limit, as "userLimits" in the stats file does.
	void setDefault(Kind kind, uint32_t limit)
	{
		stats(kind)->base.limit = limit;
		for (auto &u : stats(kind)->upgrade)
			u.limit = limit;
	}
	uint32_t savedFlags = 0;
	InGameSide savedSide = InGameSide::HOST_OR_SINGLEPLAYER;
	bool savedHost = true;
};

TEST_F(Limits, NoLimitedKindGivesAnEmptySetThatAppliesNothing)
{
	createLimitSet();
	EXPECT_TRUE(ingame.structureLimits.empty());
	EXPECT_FALSE(applyLimitSet());
	EXPECT_TRUE(ingame.lastAppliedStructureLimits.empty());
}

TEST_F(Limits, PlayerZerosLimitsReachEveryPlayerAndTheSetIsConsumed)
{
	setDefault(FACTORY, 5);
	setDefault(LAB, 4);
	stats(FACTORY)->upgrade[0].limit = 2; // chosen on the limits screen
	stats(LAB)->upgrade[3].limit = 9;     // another player's value is not sent
	createLimitSet();
	ASSERT_EQ(ingame.structureLimits.size(), 2u);
	EXPECT_EQ(ingame.structureLimits[0].id, uint32_t(FACTORY));
	EXPECT_EQ(ingame.structureLimits[0].limit, 2u);
	EXPECT_EQ(ingame.structureLimits[1].limit, 4u);

	place(FACTORY, 8, 8, 1);
	place(FACTORY, 14, 8, 1);
	place(FACTORY, 20, 8, 1);
	ASSERT_TRUE(applyLimitSet());
	for (unsigned player : {0u, 1u, 3u, 10u})
	{
		EXPECT_EQ(stats(FACTORY)->upgrade[player].limit, 2u) << player;
		EXPECT_EQ(stats(LAB)->upgrade[player].limit, 4u) << player;
	}
	EXPECT_EQ(stats(FACTORY)->curCount[1], 3) << "the map may exceed the limits unless they are forced";
	EXPECT_TRUE(ingame.structureLimits.empty());
	EXPECT_EQ(ingame.lastAppliedStructureLimits.size(), 2u);
	EXPECT_FALSE(applyLimitSet());

	resetLimits();
	EXPECT_EQ(stats(FACTORY)->upgrade[0].limit, 5u);
	EXPECT_EQ(stats(FACTORY)->upgrade[1].limit, 2u);
}

TEST_F(Limits, ForcedLimitsRemoveBuildingsAboveThemAndNoVtolsClosesAirDefences)
{
	setDefault(FACTORY, 1);
	setDefault(LAB, 5);
	stats(LAB)->type = REF_VTOL_FACTORY;
	stats(LAB)->id = "A0VTolFactory1";
	stats(LAB)->upgrade[0].limit = 0;
	// The tower shoots at aircraft only.
	WEAPON_STATS *aa = &asWeaponStats[1];
	const uint8_t layers = aa->targetLayers;
	aa->targetLayers = 2;
	stats(TOWER)->numWeaps = 1;
	stats(TOWER)->psWeapStat[0] = aa;
	ingame.flags = 0x20;

	place(FACTORY, 8, 8, 0);
	place(FACTORY, 14, 8, 0);
	place(FACTORY, 20, 8, 1);
	place(LAB, 8, 20, 1);
	place(LAB, 14, 20, 1);
	createLimitSet();
	EXPECT_EQ(ingame.flags & 0x24u, 0x24u) << "the host's flags tell that VTOL factories are off";
	ASSERT_TRUE(applyLimitSet());
	EXPECT_EQ(stats(FACTORY)->curCount[0], 1);
	EXPECT_EQ(stats(FACTORY)->curCount[1], 1);
	EXPECT_EQ(stats(LAB)->curCount[1], 0);
	EXPECT_EQ(stats(TOWER)->upgrade[0].limit, 0u);
	EXPECT_EQ(stats(TOWER)->upgrade[7].limit, 0u);
	aa->targetLayers = layers;
}

// A limit changed without the flags being recomputed still reaches the players as a flag with the options.
TEST_F(Limits, TheOptionsTheHostSendsCarryFlagsFromTheCurrentLimits)
{
	setDefault(FACTORY, 5);
	stats(FACTORY)->id = "A0CyborgFactory";
	stats(FACTORY)->upgrade[0].limit = 0;
	ingame.flags = 0x20 | 0x01; // forced limits kept; the light factories' bit is stale
	NETcreateQueue(NETbroadcastQueue());
	sendOptions();
	EXPECT_EQ(ingame.flags, 0x22u);
	NetQueue *broadcast = NETsendQueue(NETbroadcastQueue());
	ASSERT_TRUE(broadcast && broadcast->haveMessageForNet());
	EXPECT_EQ(broadcast->getMessageForNet().type(), NET_OPTIONS);
	while (broadcast->haveMessageForNet())
		broadcast->popMessageForNet();
}

TEST_F(Limits, TheHostSendsItsLimitsAndListsTheFactoryKindsItSwitchedOff)
{
	TestCertificateAuthority authority;
	ASSERT_TRUE(authority.ok());
	trustTestAuthority(authority);
	urlRequestInit();
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	TestLobbyServer lobby(authority);
	ASSERT_TRUE(lobby.ok());
	const std::string savedLobby = NETgetLobbyServerName();
	NETsetLobbyServerName(lobby.address());
	NETsetHostIdentity(EcKey::generate());
	NETcreateQueue(NETbroadcastQueue());
	ASSERT_TRUE(NETcreateLobbyListing(NetLobbyListingSetup()));
	ASSERT_TRUE(pumpMainThreadTasksUntil([] { return !NETgetLobbyGameId().empty(); }));
	const std::string gameId = NETgetLobbyGameId();

	setDefault(FACTORY, 5);
	setDefault(LAB, 5);
	stats(FACTORY)->id = "A0LightFactory";
	stats(LAB)->id = "A0Sat-linkCentre"; // switched off too, but not a factory kind the listing shows
	stats(FACTORY)->upgrade[0].limit = 0;
	stats(LAB)->upgrade[0].limit = 0;
	createLimitSet();
	EXPECT_EQ(ingame.flags, 0x09u);
	// The players learn the limits from the options; the game list shows the light factories switched off.
	NetQueue *broadcast = NETsendQueue(NETbroadcastQueue());
	ASSERT_TRUE(broadcast && broadcast->haveMessageForNet());
	EXPECT_EQ(broadcast->getMessageForNet().type(), NET_OPTIONS);
	EXPECT_TRUE(pumpMainThreadTasksUntil(
	    [&]
	    {
		    NETrunLobbyListing();
		    return lobby.listingOf(gameId).value("lim", -1) == 1;
	    }))
	    << lobby.listingOf(gameId).dump();

	NETremoveLobbyListing(false);
	while (broadcast->haveMessageForNet())
		broadcast->popMessageForNet();
	NETsetLobbyServerName(savedLobby);
	stopUrlRequestThread();
}
} // namespace

TEST_F(Limits, ThePrintedLimitsNameOnlyTheKindsChangedFromTheirDefaults)
{
	setDefault(FACTORY, 5);
	setDefault(LAB, 3);
	stats(FACTORY)->name = "Factory";
	stats(LAB)->name = "";
	const auto printed = [](const std::vector<StructureLimitEntry> &limits)
	{
		std::vector<std::string> lines;
		printStructureLimitsInfo(limits, [&lines](const std::string &line) { lines.push_back(line); });
		return lines;
	};
	const uint32_t factory = FACTORY, lab = LAB, tower = TOWER, none = uint32_t(asStructureStats.size());
	const std::string labName = stats(LAB)->id, towerName = stats(TOWER)->name.empty() ? stats(TOWER)->id : stats(TOWER)->name;
	struct Case
	{
		std::vector<StructureLimitEntry> limits;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
	    {{}, {"Limits set to default."}},
	    {{{factory, 5}, {lab, 3}}, {"Limits set to default."}},
	    {{{factory, 0}, {lab, 3}},
	     {"Changed structure limits [1]:", "[" + std::to_string(factory) + "] Limit [Factory]: 0 (default: 5)"}},
	    {{{factory, 2}, {lab, 7}, {tower, 4}},
	     {"Changed structure limits [3]:", "[" + std::to_string(factory) + "] Limit [Factory]: 2 (default: 5)",
	      "[" + std::to_string(lab) + "] Limit [" + labName + "]: 7 (default: 3)",
	      "[" + std::to_string(tower) + "] Limit [" + towerName + "]: 4 (default: no limit)"}},
	    // A kind this machine does not know (the host has other mods): nothing can be named.
	    {{{factory, 2}, {none, 1}}, {"Host initialized 2 limits, unable to show them due to mods"}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(printed(c.limits), c.lines) << c.limits.size();
}
