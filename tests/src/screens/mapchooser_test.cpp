// The lobby's map chooser: the fuzzy search score, the list ranked by it, the player-count filter and a choice.
#include "lib/framework/vxstring.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/widget/screen.h"
#include "src/data/levels.h"
#include "src/multiplay/limits.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/lobbyscreen/mapchooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(MapSearchScore, RunsOfMatchingLettersAndExactCaseScoreHigher)
{
	struct Case
	{
		const char *name, *search;
		uint32_t score;
	};
	// A match adds 100 (80 in other case) to the diagonal value made odd; a run thus gains 2 per further letter.
	const Case cases[] = {
	    {"Valley", "", 0},      {"", "v", 0},          {"a", "a", 101},        {"A", "a", 81},
	    {"ab", "ab", 203},      {"Ab", "ab", 183},     {"abcx", "abc", 304},   {"axbxc", "abc", 301},
	    {"xyz", "abc", 5},
	};
	for (const Case &c : cases)
		EXPECT_EQ(mapSearchScore(c.name, c.search), c.score) << c.name << " / " << c.search;
	// Too large a table is not compared at all.
	EXPECT_EQ(mapSearchScore(std::string(400, 'a'), std::string(300, 'a')), 0u);
	EXPECT_GT(mapSearchScore(std::string(300, 'a'), std::string(300, 'a')), 0u);
}

namespace
{
class MapChooser : public ::testing::Test
{
protected:
	void SetUp() override
	{
		widgStartup();
		levFreeAllDataSets();
		const std::string levels = "level Rush players 4 type 14 data \"a\"\n"
		                           "level Lake players 4 type 14 data \"b\"\n"
		                           "level Broken-Rock players 4 type 14 data \"c\"\n"
		                           "level Duo players 2 type 14 data \"d\"\n";
		ASSERT_TRUE(levParse(levels.data(), levels.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
		game = MULTIPLAYERGAME();
		game.type = SKIRMISH;
		game.techLevel = 1;
		NET_InitPlayers(true, true);
		NetPlay.isHost = true;
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			NETcreateQueue(NETnetQueue(slot));
		NETcreateQueue(NETbroadcastQueue());
	}
	void TearDown() override
	{
		closeRequester();
		levFreeAllDataSets();
		NET_InitPlayers(true, true);
		NetPlay.isHost = false;
		game = MULTIPLAYERGAME();
		ingame = MULTIPLAYERINGAME();
		widgShutdown();
	}
	static W_BUTTON *entry(const std::string &name)
	{
		for (uint32_t id = REQUESTER_FIRST_ENTRY; id < REQUESTER_FIRST_ENTRY + 20; ++id)
			if (auto *button = dynamic_cast<W_BUTTON *>(widgGetFromID(requesterScreen, id)))
				if (button->getString().toStdString() == name)
					return button;
		return nullptr;
	}
	// Entries in the order the list lays them out.
	static std::vector<std::string> listed()
	{
		std::vector<std::pair<std::pair<int, int>, std::string>> placed;
		for (uint32_t id = REQUESTER_FIRST_ENTRY; id < REQUESTER_FIRST_ENTRY + 20; ++id)
			if (auto *button = dynamic_cast<W_BUTTON *>(widgGetFromID(requesterScreen, id)))
				placed.push_back({{button->y(), button->x()}, button->getString().toStdString()});
		std::sort(placed.begin(), placed.end());
		std::vector<std::string> names;
		for (const auto &p : placed)
			names.push_back(p.second);
		return names;
	}
};
} // namespace

TEST_F(MapChooser, TheListFollowsTheFilterAndTheSearchAndAClickChoosesAMap)
{
	addMultiRequest("no-such-folder/", ".vrf", REQUESTER_MODE_MAP, 4, "");
	ASSERT_TRUE(requesterOpen);
	EXPECT_EQ(listed(), (std::vector<std::string>{"Rush", "Lake", "Broken-Rock"}));
	// "ro" ranks the maps holding those letters together first; equal scores keep the level order.
	closeRequester();
	addMultiRequest("no-such-folder/", ".vrf", REQUESTER_MODE_MAP, 4, "ro");
	EXPECT_EQ(listed(), (std::vector<std::string>{"Broken-Rock", "Rush", "Lake"}));

	// The "2 players" button rebuilds the list for that count, keeping the search text.
	unsigned mode = 99;
	VxString chosen;
	LEVEL_DATASET *level = nullptr;
	bool hover = true;
	EXPECT_FALSE(runMultiRequester(REQUESTER_PLAYERS_ANY + 1, &mode, &chosen, &level, &hover));
	EXPECT_FALSE(hover);
	EXPECT_EQ(requesterPlayerFilter, 2u);
	EXPECT_EQ(listed(), (std::vector<std::string>{"Duo"}));
	EXPECT_FALSE(runMultiRequester(REQUESTER_PLAYERS_ANY, &mode, &chosen, &level, &hover));
	EXPECT_EQ(requesterPlayerFilter, 0u);
	EXPECT_EQ(listed().size(), 4u);

	// A click on an entry reports the map and closes the chooser; players must ready again.
	NetPlay.players[1].allocated = true;
	NetPlay.players[1].ready = true;
	ingame.joiningInProgress[1] = true;
	W_BUTTON *duo = entry("Duo");
	ASSERT_NE(duo, nullptr);
	ASSERT_TRUE(runMultiRequester(duo->id, &mode, &chosen, &level, &hover));
	EXPECT_EQ(mode, unsigned(REQUESTER_MODE_MAP));
	EXPECT_EQ(chosen.toUtf8(), "Duo");
	ASSERT_NE(level, nullptr);
	EXPECT_EQ(level->name, "Duo");
	EXPECT_FALSE(hover);
	EXPECT_FALSE(requesterOpen);
	EXPECT_EQ(requesterScreen, nullptr);
	EXPECT_FALSE(NetPlay.players[1].ready);
}

TEST_F(MapChooser, TheProfileChooserListsNoLevelsAndItsCloseButtonReportsModeZero)
{
	addMultiRequest("no-such-folder/", ".sta2", REQUESTER_MODE_PROFILE, 0, "");
	ASSERT_TRUE(requesterOpen);
	EXPECT_TRUE(listed().empty()); // profiles come only from files, never from the level list
	unsigned mode = 99;
	VxString chosen;
	LEVEL_DATASET *level = nullptr;
	bool hover = false;
	ASSERT_TRUE(runMultiRequester(REQUESTER_CLOSE, &mode, &chosen, &level, &hover));
	EXPECT_EQ(mode, 0u);
	EXPECT_FALSE(requesterOpen);
}
