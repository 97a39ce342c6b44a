// The skirmish lobby opened from the single-player menu: what each difficulty row says and where it stands, where
// the computer players' list begins, and what leaving the lobby leaves behind the menus.
#include "tests/src/titleui/titlefixture.h"

#include "lib/ivis_opengl/screen.h"
#include "src/main/frontendstate.h"
#include "tests/framework/log_capture.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "src/data/levels.h"
#include "src/multiplay/aidata.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/chatbox.h"
#include "src/screens/lobbyscreen/limitscreen.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/multiplay/limits.h"
#include "src/multiplay/multistats.h"
#include "lib/framework/crypto.h"
#include "src/structure/structurestats.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/roommessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

namespace
{
class SkirmishLobby : public TitleFixture
{
protected:
	void SetUp() override
	{
		TitleFixture::SetUp();
		levFreeAllDataSets();
		const std::string levels = "level Duel players 2 type 14 data \"b\"\n";
		ASSERT_TRUE(levParse(levels.data(), levels.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
		aisBefore = getAIData();
		AIDATA bot("Bot", "bot.js");
		bot.difficultyTips = {"", "Builds slowly.", "", "Attacks early.", "Attacks early and often."};
		getAIData() = {bot};
		switchToTitleMode(SINGLEPLAYER);
		settle();
		clickWidget(FRONTEND_SKIRMISH);
		lobby = std::dynamic_pointer_cast<VxMultiplayerOptionsTitleUI>(currentTitleUI);
		ASSERT_NE(lobby, nullptr);
	}
	void TearDown() override
	{
		lobby.reset();
		NetPlay.isHost = false;
		getAIData() = aisBefore;
		levFreeAllDataSets();
		TitleFixture::TearDown();
	}
	std::vector<WIDGET *> chooserItems()
	{
		std::vector<WIDGET *> items;
		if (WIDGET *form = widgGetFromID(lobby->inlineChooserOverlayScreen, MULTIOP_AI_FORM))
			for (const auto &child : form->children())
				items.push_back(child.get());
		return items;
	}

	std::shared_ptr<VxMultiplayerOptionsTitleUI> lobby;
	std::vector<AIDATA> aisBefore;
};
} // namespace

// Each row's tip says what its level means and then what this computer player does at it (a row whose own text is
// empty says only the first); the rows stand 43 pixels apart from y 4, so a tip drawn above its row is not read as
// the row above's.
TEST_F(SkirmishLobby, EachDifficultyRowTellsWhatItsLevelMeansForThatComputerPlayer)
{
	NetPlay.isHost = true;
	NetPlay.players[1].ai = 0;
	lobby->openDifficultyChooser(1);
	EXPECT_EQ(lobby->difficultyChooserUp, 1);
	const auto rows = chooserItems();
	ASSERT_EQ(rows.size(), 4u);
	const struct
	{
		int y;
		const char *tip;
	} expected[] = {{4, "Starts disadvantaged\nBuilds slowly."},
	                {47, "Plays nice"},
	                {90, "No holds barred\nAttacks early."},
	                {133, "Starts with advantages\nAttacks early and often."}};
	for (size_t i = 0; i < 4; ++i)
	{
		EXPECT_EQ(rows[i]->y(), expected[i].y) << i;
		EXPECT_EQ(rows[i]->height(), 38) << i;
		EXPECT_EQ(rows[i]->getTip(), expected[i].tip) << i;
	}
	lobby->closeAllChoosers();

	// Only the host chooses; a client's call opens nothing.
	NetPlay.isHost = false;
	lobby->openDifficultyChooser(1);
	EXPECT_EQ(lobby->difficultyChooserUp, -1);
	EXPECT_TRUE(chooserItems().empty());
}

// Offline the computer players' list starts under "Closed" with room for eight whole rows.
TEST_F(SkirmishLobby, TheComputerPlayersListStartsBelowClosedWithWholeRows)
{
	NetPlay.isHost = true;
	lobby->openAiChooser(1);
	const auto items = chooserItems();
	ASSERT_EQ(items.size(), 2u); // "Closed", the list
	EXPECT_EQ(items[0]->y(), 3);
	items[1]->callCalcLayout();
	EXPECT_EQ(items[1]->y(), 51);
	EXPECT_EQ(items[1]->height(), 8 * 38);
}

// A computer player's row names the computer player it stands for when it is drawn, the "Closed" row says so; a row
// whose computer player has left the list meanwhile (the list read again, shorter) logs why it shows no name.
TEST_F(SkirmishLobby, TheComputerPlayerRowsNameWhatTheyStandForWhenDrawn)
{
	NetPlay.isHost = true;
	lobby->openAiChooser(1);
	const auto items = chooserItems();
	ASSERT_EQ(items.size(), 2u); // "Closed", the list
	std::vector<WIDGET *> rows;
	std::function<void(WIDGET &)> collect = [&](WIDGET &w)
	{
		for (const auto &child : w.children())
		{
			if (dynamic_cast<W_BUTTON *>(child.get()) && child->displayFunction)
				rows.push_back(child.get());
			collect(*child);
		}
	};
	collect(*items[1]);
	ASSERT_EQ(rows.size(), 1u);
	const auto label = [](WIDGET *row)
	{
		row->displayFunction(row, 0, 0);
		return static_cast<VxText *>(row->userData)->getText().toUtf8();
	};
	EXPECT_EQ(label(items[0]), "Closed");
	EXPECT_EQ(label(rows[0]), "Bot");
	LogCapture log;
	getAIData().clear();
	EXPECT_EQ(label(rows[0]), "");
	EXPECT_TRUE(log.contains("Invalid aidata index: 0; (num AIs: 0)"));
}

// Back in the menus the lobby's map preview and its start numbers are gone: the menus get a backdrop picture again.
TEST_F(SkirmishLobby, LeavingTheLobbyTakesItsMapPreviewAwayFromTheMenus)
{
	std::filesystem::create_directories(writeDir / "texpages/bdrops");
	std::ofstream(writeDir / "texpages/bdrops/backdrop00.png") << "picture";
	ScreenStartPosition positions[SCREEN_PREVIEW_SLOTS];
	for (auto &position : positions)
		position = {0x77777777, 0x77777777};
	positions[0] = {10, 10};
	screen_SetMapPreviewPlayers(64, 64, positions);
	ASSERT_TRUE(screen_MapPreviewPlayersShown());
	// Without the front-end image sheet the return button has no size of its own.
	widgGetFromID(psWScreen, MULTIOP_BACK)->setGeometry(8, 8, 16, 16);
	clickWidget(MULTIOP_BACK);
	EXPECT_EQ(currentMode(), SINGLEPLAYER);
	EXPECT_FALSE(screen_MapPreviewPlayersShown());
}

// A lobby opens without the password of the lobby before it, which its closing left behind.
TEST_F(SkirmishLobby, ALobbyOpensWithoutThePasswordOfTheLobbyBefore)
{
	std::filesystem::create_directories(writeDir / "texpages/bdrops");
	std::ofstream(writeDir / "texpages/bdrops/backdrop00.png") << "picture"; // the menus' backdrop
	widgGetFromID(psWScreen, MULTIOP_BACK)->setGeometry(8, 8, 16, 16);
	clickWidget(MULTIOP_BACK);
	ASSERT_EQ(currentMode(), SINGLEPLAYER);
	NETsetGamePassword("hunter22");
	settle();
	clickWidget(FRONTEND_SKIRMISH);
	lobby = std::dynamic_pointer_cast<VxMultiplayerOptionsTitleUI>(currentTitleUI);
	ASSERT_NE(lobby, nullptr);
	EXPECT_FALSE(NETisGamePasswordLocked());
	EXPECT_STREQ(NetPlay.gamePassword, "");
}

// A lobby opens without the statistics and identities of the players of the lobby before, who left with it; the
// local player's slot holds its profile's.
TEST_F(SkirmishLobby, ALobbyOpensWithoutTheStatisticsOfThePlayersOfTheLobbyBefore)
{
	std::filesystem::create_directories(writeDir / "texpages/bdrops");
	std::ofstream(writeDir / "texpages/bdrops/backdrop00.png") << "picture"; // the menus' backdrop
	PLAYERSTATS joiner;
	joiner.played = 3;
	joiner.wins = 2;
	joiner.identity = EcKey::generate();
	for (uint32_t slot : {1u, NET_FIRST_SPECTATOR_ONLY_SLOT})
		setMultiStats(slot, joiner, true);
	widgGetFromID(psWScreen, MULTIOP_BACK)->setGeometry(8, 8, 16, 16);
	clickWidget(MULTIOP_BACK);
	ASSERT_EQ(currentMode(), SINGLEPLAYER);
	settle();
	// The local player's profile, which the lobby reads for its own slot.
	char playerBefore[sizeof(sPlayer)];
	std::memcpy(playerBefore, sPlayer, sizeof(sPlayer));
	std::snprintf(sPlayer, sizeof(sPlayer), "%s", "Ann");
	clickWidget(FRONTEND_SKIRMISH);
	std::memcpy(sPlayer, playerBefore, sizeof(sPlayer));
	ASSERT_NE(std::dynamic_pointer_cast<VxMultiplayerOptionsTitleUI>(currentTitleUI), nullptr);
	for (uint32_t slot : {1u, NET_FIRST_SPECTATOR_ONLY_SLOT})
	{
		EXPECT_EQ(multiStatsOf(slot).played, 0u) << slot;
		EXPECT_EQ(multiStatsOf(slot).wins, 0u) << slot;
		EXPECT_TRUE(multiStatsOf(slot).identity.empty()) << slot;
	}
	PLAYERSTATS own;
	ASSERT_TRUE(loadMultiStats("Ann", &own));
	EXPECT_FALSE(own.identity.empty());
	EXPECT_EQ(multiStatsOf(selectedPlayer).identity.toBytes(EcKey::Public), own.identity.toBytes(EcKey::Public));
}

// Over the network the tab strip tops the player box, its tabs wide enough to click, and the rows stand below it in
// the order of their start positions; on an 11-player map the last row still ends inside the box. Offline there
// are no tabs and the rows start at y 25.
TEST_F(SkirmishLobby, RowsStandByStartPositionBelowTheTabsAndInsideThePlayerBox)
{
	const uint8_t maxPlayersBefore = game.maxPlayers;
	game.maxPlayers = 11;
	for (unsigned slot = 0; slot < 11; ++slot)
		NetPlay.players[slot].position = static_cast<int32_t>(10 - slot);
	const bool optionsBefore = ingame.localOptionsReceived;
	ingame.localOptionsReceived = true;
	NetPlay.isHost = true;
	NetPlay.bComms = true;
	lobby->addPlayerBox(true);
	WIDGET *tabs = widgGetFromID(psWScreen, MULTIOP_PLAYERS_TABS);
	WIDGET *box = widgGetFromID(psWScreen, MULTIOP_PLAYERS);
	ASSERT_NE(tabs, nullptr);
	ASSERT_NE(box, nullptr);
	tabs->callCalcLayout();
	EXPECT_EQ(tabs->y(), 1);
	for (const auto &child : tabs->children())
		EXPECT_GT(child->width(), 0);
	ASSERT_GE(lobby->playerRows.size(), 11u);
	for (unsigned slot = 0; slot < 11; ++slot)
	{
		const int y = lobby->playerRowY0(slot);
		EXPECT_GE(y, tabs->y() + tabs->height()) << slot;
		EXPECT_LE(y + 38, box->height()) << slot;
		if (slot > 0)
		{
			EXPECT_LT(y, lobby->playerRowY0(slot - 1)) << slot;
		}
	}

	NetPlay.bComms = false;
	widgDelete(psWScreen, MULTIOP_PLAYERS);
	lobby->addPlayerBox(true);
	EXPECT_EQ(widgGetFromID(psWScreen, MULTIOP_PLAYERS_TABS), nullptr);
	EXPECT_EQ(lobby->playerRowY0(10), 25);
	game.maxPlayers = maxPlayersBefore;
	ingame.localOptionsReceived = optionsBefore;
}

// A client whose host changes its chat permission keeps the chat box it has and every line in it; only the mode and
// the line announcing it change. Before the host's configuration has come (a joining player gets the game options
// first), the permission is not known and nothing is announced. A box made anew with the same call starts empty.
TEST_F(SkirmishLobby, AChatPermissionChangeKeepsTheShownChatBoxAndItsLines)
{
	auto *chat = dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX));
	ASSERT_NE(chat, nullptr);
	postRoomSystemMessageLocally("earlier line");
	const size_t before = chat->messageCount();
	ASSERT_GE(before, 1u);
	NetPlay.bComms = true;
	NetPlay.isHost = false;
	ingame.hostChatPermissions[selectedPlayer] = false;
	ingame.hostConfigReceived = false;
	lobby->addChatBox(false);
	EXPECT_EQ(chat->chatMode(), LobbyChatMode::FreeChat);
	EXPECT_EQ(chat->messageCount(), before) << "no notice before the host's configuration";
	ingame.hostConfigReceived = true;
	lobby->addChatBox(false);
	EXPECT_EQ(widgGetFromID(psWScreen, MULTIOP_CHATBOX), chat);
	EXPECT_EQ(chat->chatMode(), LobbyChatMode::HostMessagesOnly);
	EXPECT_EQ(chat->messageCount(), before + 1) << "the old lines and the mode notice";
	ingame.hostChatPermissions[selectedPlayer] = true;
	lobby->addChatBox(false);
	EXPECT_EQ(chat->chatMode(), LobbyChatMode::FreeChat);
	EXPECT_EQ(chat->messageCount(), before + 2);

	widgDelete(psWScreen, MULTIOP_CHATBOX);
	lobby->addChatBox(false);
	chat = dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX));
	ASSERT_NE(chat, nullptr);
	EXPECT_LT(chat->messageCount(), before);
	NetPlay.bComms = false;
	ingame.hostConfigReceived = false;
}

// "Disable All" in the chat options takes free chat from the host as well, as the clients see it (they drop the
// host's lines as muted): the host's own box follows it, says so, and sends its lines as host messages.
TEST_F(SkirmishLobby, TheHostLeavesFreeChatWhenItsOwnPermissionIsTaken)
{
	NetPlay.bComms = true;
	NetPlay.isHost = true;
	ingame.hostChatPermissions.fill(true);
	lobby->addChatBox(false);
	auto *chat = dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX));
	ASSERT_NE(chat, nullptr);
	EXPECT_EQ(chat->chatMode(), LobbyChatMode::FreeChat);
	ingame.hostChatPermissions.fill(false);
	lobby->addChatBox(false);
	EXPECT_EQ(chat->chatMode(), LobbyChatMode::HostMessagesOnly);
	ASSERT_FALSE(roomMessageHistory().empty());
	EXPECT_EQ(roomMessageHistory().back().text,
	          "The host has disabled free chat. Please use Quick Chat or /hostmsg commands.");
	ingame.hostChatPermissions.fill(true);
	lobby->addChatBox(false);
	EXPECT_EQ(chat->chatMode(), LobbyChatMode::FreeChat);
	EXPECT_EQ(roomMessageHistory().back().text, "The host has enabled free chat for you.");
	NetPlay.bComms = false;
}

// Leaving a skirmish lobby that started hosting ends the hosting and opens a fresh lobby, not hosting, in the
// menu's place, as leaving any hosted lobby does.
TEST_F(SkirmishLobby, LeavingAfterStartHostingOpensAFreshLobby)
{
	std::filesystem::create_directories(writeDir / "texpages/bdrops");
	std::ofstream(writeDir / "texpages/bdrops/backdrop00.png") << "picture";
	ASSERT_TRUE(lobby->startHost());
	ASSERT_TRUE(isLobbyActive());
	settle();
	LogCapture log;
	debugPartEnabled[LOG_NET] = true;
	debugPartEnabled[LOG_ACTIVITY] = true;
	clickWidget(MULTIOP_BACK);
	settle();
	debugPartEnabled[LOG_NET] = false;
	debugPartEnabled[LOG_ACTIVITY] = false;
	EXPECT_TRUE(log.contains("Host is quitting game..."));
	EXPECT_TRUE(log.contains("hostLobbyQuit"));
	EXPECT_FALSE(log.contains("joinedLobbyQuit"));
	EXPECT_EQ(currentTitleUI, lobby);
	EXPECT_FALSE(isLobbyActive());
	EXPECT_FALSE(lobbyHostedLocally());
	EXPECT_FALSE(ingame.localJoiningInProgress);
	WIDGET *startHosting = widgGetFromID(psWScreen, MULTIOP_STARTHOSTING);
	ASSERT_NE(startHosting, nullptr);
	EXPECT_TRUE(startHosting->visible());
}

// Leaving a lobby that never hosted empties every slot record: nobody in it, no position, team or difficulty. The
// spectator slots, which the next lobby does not seat, keep the first computer player's index, yet no such slot
// makes a lone player ready to start: only the occupied player slots make sides.
TEST_F(SkirmishLobby, LeavingALobbyThatNeverHostedEmptiesEverySlotRecord)
{
	std::filesystem::create_directories(writeDir / "texpages/bdrops");
	std::ofstream(writeDir / "texpages/bdrops/backdrop00.png") << "picture";
	widgGetFromID(psWScreen, MULTIOP_BACK)->setGeometry(8, 8, 16, 16);
	clickWidget(MULTIOP_BACK);
	ASSERT_EQ(currentMode(), SINGLEPLAYER);
	ASSERT_EQ(NetPlay.players.size(), size_t(MAX_CONNECTED_PLAYERS));
	for (uint32_t slot : {0u, 1u, 10u, 11u, 22u})
	{
		const PLAYER &p = NetPlay.players[slot];
		EXPECT_STREQ(p.name, "") << slot;
		EXPECT_FALSE(p.allocated) << slot;
		EXPECT_FALSE(p.heartbeat) << slot;
		EXPECT_EQ(p.position, -1) << slot;
		EXPECT_EQ(p.team, -1) << slot;
		EXPECT_EQ(p.ai, 0) << slot;
		EXPECT_EQ(p.difficulty, AIDifficulty::DISABLED) << slot;
	}
	settle();
	clickWidget(FRONTEND_SKIRMISH);
	ASSERT_NE(std::dynamic_pointer_cast<VxMultiplayerOptionsTitleUI>(currentTitleUI), nullptr);
	for (uint32_t slot = 0; slot < game.maxPlayers; ++slot)
		if (slot != selectedPlayer)
			NetPlay.players[slot].ai = AI_CLOSED;
	NetPlay.players[selectedPlayer].ready = true;
	ingame.pingTimes[selectedPlayer] = 0;
	EXPECT_FALSE(lobbyReadyToStart());
	NetPlay.players[selectedPlayer].ready = false;
}

// Starting is the host's alone: a client that tries says so on the information part, asserts and stays in the
// lobby. The host sends its options and stops taking joins offline too.
TEST_F(SkirmishLobby, OnlyTheHostStartsAndItSendsItsOptionsOfflineToo)
{
	std::filesystem::create_directories(writeDir / "texpages/bdrops");
	std::ofstream(writeDir / "texpages/bdrops/backdrop00.png") << "picture"; // the loading screen's
	NetPlay.isHost = false;
	{
		LogCapture log;
		startMultiplayerGame();
		EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const CapturedLine &line) {
			return line.part == LOG_INFO && line.text.find("Host only routine detected for client!") != std::string::npos;
		}));
	}
	EXPECT_NE(currentMode(), STARTGAME);
	NetPlay.isHost = true;
	ASSERT_TRUE(lobby->startHost());
	LogCapture log;
	debugPartEnabled[LOG_NET] = true;
	startMultiplayerGame();
	debugPartEnabled[LOG_NET] = false;
	EXPECT_TRUE(log.contains("sending our options to all clients"));
	EXPECT_TRUE(log.contains("Queued NET_OPTIONS"));
	EXPECT_EQ(currentMode(), STARTGAME);
}

// On the host, holding the left button down refreshes the player box every half second of real time (game time
// stands still on the title screens): each refresh closes a computer-player chooser whose slot a human now holds.
TEST_F(SkirmishLobby, HoldingTheButtonRefreshesTheHostsPlayerBoxEveryHalfSecond)
{
	NetPlay.isHost = true;
	const uint32_t realTimeBefore = realTime;
	press(630, 470); // beside every widget
	lobby->refreshPlayerBox(false);
	uint32_t now = realTime;
	const bool allocatedBefore = NetPlay.players[1].allocated;
	NetPlay.players[1].allocated = true;
	const struct
	{
		uint32_t after;
		bool refreshed;
	} steps[] = {{100, false}, {450, true}, {100, false}, {450, true}, {501, true}};
	for (const auto &step : steps)
	{
		SCOPED_TRACE(testing::Message() << "after " << step.after << " ms");
		now += step.after;
		realTime = now;
		lobby->aiChooserUp = 1;
		lobby->refreshPlayerBox(false);
		EXPECT_EQ(lobby->aiChooserUp == -1, step.refreshed);
	}
	lobby->aiChooserUp = -1;
	NetPlay.players[1].allocated = allocatedBefore;
	release(630, 470);
	realTime = realTimeBefore;
}

// Hosting that fails says so in the room, and the lobby stays as it was, not hosting.
TEST_F(SkirmishLobby, HostingThatFailsSaysSoInTheRoom)
{
	const uint32_t selectedBefore = selectedPlayer;
	selectedPlayer = 40; // no such slot: the game cannot be opened
	EXPECT_FALSE(lobby->startHost());
	selectedPlayer = selectedBefore;
	ASSERT_FALSE(roomMessageHistory().empty());
	EXPECT_EQ(roomMessageHistory().back().text, "Sorry! Failed to host the game.");
	EXPECT_FALSE(isLobbyActive());
}

// A client that leaves a game whose host's mods it had mounted goes back to its own list of maps and to the host's
// side of the lobby, ready to host or join again.
TEST_F(SkirmishLobby, AClientLeavingAGameWithTheHostsModsGetsItsOwnMapListBack)
{
	std::filesystem::create_directories(writeDir / "texpages/bdrops");
	std::ofstream(writeDir / "texpages/bdrops/backdrop00.png") << "picture";
	std::ofstream(writeDir / "gamedesc.lev") << "level OwnMap players 2 type 14 data \"b\"\n";
	const std::string hostLevels = "level HostModMap players 2 type 14 data \"c\"\n";
	ASSERT_TRUE(levParse(hostLevels.data(), hostLevels.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
	ingame.side = InGameSide::MULTIPLAYER_CLIENT;
	ingame.localJoiningInProgress = true;
	game.modHashes = {Sha256()};
	stopJoining(lobby->parent(), ERROR_NOERROR);
	EXPECT_EQ(ingame.side, InGameSide::HOST_OR_SINGLEPLAYER);
	EXPECT_FALSE(ingame.localJoiningInProgress);
	EXPECT_TRUE(game.modHashes.empty());
	EXPECT_EQ(levFindDataSet("HostModMap"), nullptr);
	EXPECT_NE(levFindDataSet("OwnMap"), nullptr);
}

// A windowed test launch whose settings file cannot be read logs why and stays in a working lobby on the slots the
// lobby reset, ready to host, instead of leaving it.
TEST_F(SkirmishLobby, ATestLaunchWithoutItsSettingsFileGoesOnInTheLobby)
{
	LogCapture log;
	setHostLaunch(HostLaunch::Skirmish); // no settings key: there is no file to read
	auto fresh = std::make_shared<VxMultiplayerOptionsTitleUI>(lobby->parent());
	switchTitleUI(fresh);
	setHostLaunch(HostLaunch::Normal);
	EXPECT_TRUE(log.contains("Failed to load the test or autohost map or config from:"));
	EXPECT_EQ(currentTitleUI, fresh);
	EXPECT_NE(widgGetFromID(psWScreen, MULTIOP_CHATBOX), nullptr);
	EXPECT_TRUE(widgGetFromID(psWScreen, MULTIOP_PNAME) != nullptr);
}

// Every building kind that can be limited gets its row and slider on the limits screen, however many a mod brings:
// past the 47th the rows go on (only their sliders' changes are not acted upon).
TEST_F(SkirmishLobby, TheLimitsScreenGivesEveryLimitableKindItsRow)
{
	std::vector<STRUCTURE_STATS> kindsBefore;
	kindsBefore.swap(asStructureStats);
	const bool limiterBefore = limiterDataLoaded();
	asStructureStats.resize(51);
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		STRUCTURE_STATS &kind = asStructureStats[i];
		kind.base.limit = i == 3 ? UINT32_MAX : 5; // the fourth kind has no limit
		kind.maxLimit = 10;
		kind.upgrade[0].limit = 5;
	}
	setLimiterDataLoaded(true);
	switchTitleUI(std::make_shared<VxMultiLimitTitleUI>(lobby));
	const uint32_t lastRow = IDLIMITS_ENTRIES_START + 2 * 49; // 50 limitable kinds
	const WIDGET *row = widgGetFromID(psWScreen, lastRow);
	ASSERT_NE(row, nullptr);
	EXPECT_EQ(row->userData2, 50u) << "the last kind";
	EXPECT_NE(widgGetFromID(psWScreen, lastRow + 1), nullptr) << "its slider";
	EXPECT_EQ(widgGetFromID(psWScreen, lastRow + 2), nullptr) << "no row beyond the kinds";
	switchTitleUI(lobby);
	setLimiterDataLoaded(limiterBefore);
	asStructureStats.swap(kindsBefore);
}

// A client of a blind game with the simple lobby gets the waiting room over the whole player box, so that its own
// row, which sits below the room's title and host lines, lies inside the room and takes clicks; a room 24 pixels
// high held nothing but its title bar.
TEST_F(SkirmishLobby, TheWaitingRoomHoldsTheClientsOwnRowWhereItTakesClicks)
{
	NetPlay.bComms = true;
	NetPlay.isHost = false;
	game.blindMode = BLIND_LOBBY_SIMPLE_LOBBY;
	ingame.localOptionsReceived = true;
	lobby->addPlayerBox(true);
	WIDGET *room = widgGetFromID(psWScreen, MULTIOP_BLIND_WAITING_ROOM);
	ASSERT_NE(room, nullptr);
	const WIDGET *row = nullptr;
	std::function<void(const WIDGET &)> find = [&](const WIDGET &w)
	{
		for (const auto &child : w.children())
		{
			if (dynamic_cast<const VxPlayerRow *>(child.get()))
				row = child.get();
			find(*child);
		}
	};
	find(*room);
	ASSERT_NE(row, nullptr);
	EXPECT_GE(row->absolutePosY(), room->absolutePosY());
	EXPECT_LE(row->absolutePosY() + row->height(), room->absolutePosY() + room->height());
	game.blindMode = BLIND_MODE_NONE;
	NetPlay.bComms = false;
}
