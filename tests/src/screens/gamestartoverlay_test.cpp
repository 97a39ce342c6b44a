// The game-start overlay while a networked game loads: the console lines it collects with their own times, and the
// team strategy table it shows for the planning phase of a team game.
#include "tests/framework/log_capture.h"

#include "lib/netplay/netplayer.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/teamstrategy.h"
#include "src/screens/netpregamescreen/netpregamescreen.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class GameStartOverlay : public ::testing::Test
{
protected:
	void SetUp() override
	{
		widgStartup();
		initConsoleMessages();
		saved = NetPlay.players;
		// Each test seats its own room: every slot in its own position, the seats it does not fill open, whatever
		// computer players and moves an earlier game left.
		for (size_t slot = 0; slot < NetPlay.players.size(); ++slot)
		{
			NetPlay.players[slot].position = int32_t(slot);
			NetPlay.players[slot].ai = AI_OPEN;
			NetPlay.players[slot].difficulty = AIDifficulty::DISABLED;
		}
		game.maxPlayers = 4;
		selectedPlayer = realSelectedPlayer = 0;
	}
	void TearDown() override
	{
		closeGameStartOverlayScreen();
		NetPlay.players = saved;
		game.alliance = NO_ALLIANCES;
		resetTeamStrategyPlans();
		widgShutdown();
	}
	static std::shared_ptr<VxGameStartOverlayScreen_CLICKFORM> open()
	{
		showGameStartOverlayScreen([] {});
		return gameStartOverlayRoot();
	}
	decltype(NetPlay.players) saved;
	LogCapture log;
};
} // namespace

TEST_F(GameStartOverlay, ConsoleLinesStayForTheirOwnTimeAndOnlyTheNewestFiveAreKept)
{
	auto root = open();
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(root->teamStrategyView(), nullptr) << "no teammates, no strategy table";
	for (int i = 0; i < 6; ++i)
		addConsoleMessage("line " + std::to_string(i), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	EXPECT_EQ(root->consoleLineTexts(),
	          (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 5"}));

	// A line keeps its newline (the console files two lines); 2000 ms stays 2 s, 12000 ms and 0 stay 5 s.
	addConsoleMessage("short", CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM, false, 2000);
	addConsoleMessage("long", CONSOLE_JUSTIFY_CENTRE, CONSOLE_SYSTEM, false, 12000);
	addConsoleMessage("two\nlines", CONSOLE_JUSTIFY_RIGHT, CONSOLE_SYSTEM, false, 0);
	EXPECT_EQ(root->consoleLineTexts(),
	          (std::vector<std::string>{"line 4", "line 5", "short", "long", "two\nlines"}));
	std::this_thread::sleep_for(std::chrono::milliseconds(2100));
	root->updateData();
	EXPECT_EQ(root->consoleLineTexts(), (std::vector<std::string>{"line 4", "line 5", "long", "two\nlines"}));
}

TEST_F(GameStartOverlay, ATeamGameShowsTheStrategyTableForThePlanningPhase)
{
	// Slots 0 and 1 are humans of team 0, slot 2 a human of team 1.
	game.alliance = ALLIANCES_TEAMS;
	for (uint32_t slot = 0; slot < 4; ++slot)
	{
		NetPlay.players[slot].allocated = slot < 3;
		NetPlay.players[slot].team = slot == 2 ? 1 : 0;
		NetPlay.players[slot].isSpectator = false;
		ingame.joiningInProgress[slot] = false;
	}
	auto root = open();
	ASSERT_NE(root, nullptr);
	auto view = root->teamStrategyView();
	ASSERT_NE(view, nullptr);
	ASSERT_EQ(view->parent(), root);
	root->updateData();
	EXPECT_EQ(root->state(), GameStartOverlayState::TeamPlanning);
	EXPECT_EQ(root->title(), "Team Planning");
	// The table sits below the title, centred, within the screen.
	EXPECT_GE(view->y(), 30);
	EXPECT_EQ(view->x(), (root->width() - view->width()) / 2);
	EXPECT_LE(view->x() + view->width(), root->width());

	// A spectator gets no table but still plans for 20 s, its loading list left shown.
	closeGameStartOverlayScreen();
	NetPlay.players[0].isSpectator = true;
	root = open();
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(root->teamStrategyView(), nullptr);
	root->updateData();
	EXPECT_EQ(root->state(), GameStartOverlayState::TeamPlanning);
}

TEST_F(GameStartOverlay, TheLoadingListShowsWhoIsStillLoadingPlayersThenSpectators)
{
	// Slot 0 a loading human, 1 a computer, 2 a human who has loaded, 3 a closed slot; slot 11 a spectator.
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		PLAYER &p = NetPlay.players[slot];
		p.allocated = slot == 0 || slot == 2 || slot == 11;
		p.ai = slot == 1 ? 0 : -1;
		p.difficulty = slot == 1 ? AIDifficulty::MEDIUM : AIDifficulty::DISABLED;
		p.position = slot < 4 ? 3 - slot : slot;
		p.setName(("P" + std::to_string(slot)).c_str());
		ingame.joiningInProgress[slot] = slot == 0 || slot == 11;
		ingame.dropped[slot] = false;
	}
	EXPECT_EQ(VxLoadingPlayersStatusForm::playerSlots(), (std::vector<uint32_t>{2, 1, 0})) << "by position";
	EXPECT_EQ(VxLoadingPlayersStatusForm::spectatorSlots(), (std::vector<uint32_t>{11}));
	const struct
	{
		uint32_t slot;
		PlayerLoadingStatus status;
	} statuses[] = {{0, PlayerLoadingStatus::Loading},
	                {1, PlayerLoadingStatus::Ready},
	                {2, PlayerLoadingStatus::Ready},
	                {3, PlayerLoadingStatus::Left}};
	for (const auto &s : statuses)
		EXPECT_EQ(VxPlayerStatusCheckboxButton::statusOf(s.slot), s.status) << s.slot;
	ingame.dropped[0] = true;
	EXPECT_EQ(VxPlayerStatusCheckboxButton::statusOf(0), PlayerLoadingStatus::Left);
	ingame.dropped[0] = false;

	// The lists start 10 below the title; the spectators' list stands 10 right of the players' list.
	auto form = VxLoadingPlayersStatusForm::make();
	ASSERT_NE(form->spectatorsList, nullptr);
	form->setGeometry(0, 0, form->idealWidth(), form->idealHeight());
	const int top = form->titleLabel->y() + form->titleLabel->height() + 10;
	EXPECT_EQ(form->titleLabel->x(), 0);
	EXPECT_EQ(form->playersList->y(), top);
	EXPECT_EQ(form->spectatorsList->y(), top);
	EXPECT_EQ(form->spectatorsList->x(), form->playersList->x() + form->playersList->width() + 10);
	EXPECT_EQ(form->playersList->height(), form->height() - top);
	EXPECT_EQ(form->idealWidth(),
	          std::max(form->titleLabel->idealWidth(),
	                   form->playersList->idealWidth() + form->spectatorsList->idealWidth() + 10));

	// Without a spectator there is no second list.
	NetPlay.players[11].allocated = false;
	EXPECT_EQ(VxLoadingPlayersStatusForm::make()->spectatorsList, nullptr);
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		ingame.joiningInProgress[slot] = false;
}

TEST_F(GameStartOverlay, TheHostsKickMenuOpensBesideALoadingRowAndStaysOnTheScreen)
{
	const bool wasHost = NetPlay.isHost;
	const uint32_t hostWas = NetPlay.hostPlayer;
	NetPlay.isHost = true;
	NetPlay.hostPlayer = 0;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		NetPlay.players[slot].allocated = slot < 2;
		NetPlay.players[slot].isSpectator = false;
		NetPlay.players[slot].setName(("P" + std::to_string(slot)).c_str());
		ingame.joiningInProgress[slot] = slot == 1;
		ingame.dropped[slot] = false;
	}
	auto form = VxLoadingPlayersStatusForm::make();
	auto screen = W_SCREEN::make();
	screen->psForm->attach(form);
	widgRegisterOverlayScreen(screen, 1);
	form->setGeometry(0, 0, form->idealWidth(), form->idealHeight());
	ASSERT_EQ(form->playersList->numItems(), 2u);
	auto row = std::static_pointer_cast<VxPlayerStatusCheckboxButton>(form->playersList->getItemAtIdx(1));
	ASSERT_EQ(row->player(), 1u);

	const auto popoverOf = [](const std::shared_ptr<VxPlayerStatusCheckboxButton> &r)
	{ return r->popoverScreen->psForm->children().at(0)->children().at(0); };
	// To the right of the row with a 2-pixel gap, 4 pixels above its top.
	VxPlayerStatusCheckboxButton::displayHostOptionsOverlay(row);
	ASSERT_NE(row->popoverScreen, nullptr);
	auto popover = popoverOf(row);
	EXPECT_EQ(popover->x(), row->absolutePosX() + row->width() + 2);
	EXPECT_EQ(popover->y(), row->absolutePosY() - 4);
	row->closePopover(true);
	EXPECT_EQ(row->popoverScreen, nullptr);

	// Without room on the right it is pulled left until its right edge meets the screen's.
	form->setGeometry(int(widgScreenWidth()) - form->width(), 0, form->width(), form->height());
	VxPlayerStatusCheckboxButton::displayHostOptionsOverlay(row);
	popover = popoverOf(row);
	EXPECT_EQ(popover->x() + popover->width(), int(widgScreenWidth()));
	row->closePopover(true);
	widgUnregisterOverlayScreen(screen);

	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		ingame.joiningInProgress[slot] = false;
	NetPlay.isHost = wasHost;
	NetPlay.hostPlayer = hostWas;
}

TEST_F(GameStartOverlay, AGameThatEndsWhilePlayersLoadTakesTheOverlayWithIt)
{
	NetPlay.bComms = false;
	for (const auto &shutdown : {+[] { multiShutdown(); }, +[] { multiGameShutdown(); }})
	{
		bool closedByItself = false;
		showGameStartOverlayScreen([&closedByItself] { closedByItself = true; });
		ASSERT_NE(gameStartOverlayRoot(), nullptr);
		shutdown();
		EXPECT_EQ(gameStartOverlayRoot(), nullptr);
		EXPECT_FALSE(closedByItself) << "the game is gone: no interface to show again, no game time to resume";
	}
}
