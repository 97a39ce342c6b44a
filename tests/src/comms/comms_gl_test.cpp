// Talking during a running skirmish in a real window (Mesa under Xvfb): a typed chat line reaches the console, the
// console's lines, info bar and history box are drawn, and a notification slides in at the top.
#include "tests/framework/log_capture.h"
#include "tests/src/hci/skirmish_window.h"
#include "tests/src/screens/windowdriver.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/editbox.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/comms/console_local.h"
#include "src/comms/notifications.h"
#include "src/comms/notifications_local.h"
#include "src/hci/chatdialog.h"
#include "src/input/keybind.h"
#include "src/objects/multiplaydefs.h"
#include "src/scene/display3d.h"
#include "src/comms/cheatcodes.h"
#include "src/objects/gamemode.h"
#include "src/multiplay/multistats.h"
#include "src/screens/onlookerwidgets.h"
#include "src/screens/weapongrades.h"
#include "src/stats/research.h"
#include "src/stats/researchresult.h"
#include "lib/widget/table.h"
#include "src/screens/ingamechatscreen.h"
#include "src/comms/chatoptions.h"
#include "src/comms/chatoptionswidgets.h"
#include "src/hci/helpmode.h"
#include "src/hci/ingameop.h"
#include "src/multiplay/multioptions.h"
#include "src/screens/guideform.h"
#include "src/screens/guidetopicdisplay.h"
#include "src/screens/guidetopics.h"
#include "src/screens/helpoverlay.h"

#include "lib/ivis_opengl/imagefile.h"
#include "src/droid/orderdef.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intorder.h"

#include <SDL3/SDL.h>
#include <physfs.h>

#include <filesystem>
#include <fstream>

#include <cstring>

using namespace gfx_api;

namespace
{
class CommsGL : public SkirmishWindow
{
protected:
	static void SetUpTestSuite() { startSkirmish("vexmoor comms test", "vxcomms", true); }
	static void TearDownTestSuite()
	{
		// Without a display the set-up started nothing, and the notifications still up are an earlier test's:
		// shutting them down writes their preferences through a file system that is not started (a crash).
		if (PHYSFS_isInit())
			shutdownNotifications();
		stopSkirmish();
	}

	// One frame as the game loop runs it (interface, world, interface drawing, notifications), read back.
	static std::unique_ptr<iV_Image> frame(const char *name = nullptr, uint32_t ms = 100)
	{
		auto shot = interfaceFrame(ms, expireConsoleMessages, processNotificationQueue);
		keepFrame("VX_COMMS_SHOTS", name, shot.get()); // set it to a folder to look at the frames
		return shot;
	}

	// Press in one frame, release in the next.
	static void click(int x, int y)
	{
		button(x, y, true);
		frame();
		button(x, y, false);
		frame();
	}
	// Runs frames until the condition holds (an opening form slides in over a few); whether it came to hold.
	static bool frameUntil(const std::function<bool()> &condition, int frames = 100)
	{
		for (int i = 0; i < frames && !condition(); ++i)
			frame();
		return condition();
	}
	// Clicks the middle of the widget once it takes clicks.
	static void clickOn(const std::function<WIDGET *()> &find)
	{
		ASSERT_TRUE(frameUntil([&] { return windowdriver::clickable(find()); })) << "the widget never took clicks";
		const WIDGET *w = find();
		click(w->absolutePosX() + w->width() / 2, w->absolutePosY() + w->height() / 2);
	}

	static glm::ivec3 averageColour(const iV_Image &image, int x0, int y0, int x1, int y1)
	{
		glm::ivec3 sum{0};
		int n = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x, ++n)
			{
				const uint8_t *p = image.bmp() + ((image.height() - 1 - unsigned(y)) * image.width() + unsigned(x)) * 3;
				sum += glm::ivec3(p[0], p[1], p[2]);
			}
		return n ? sum / n : sum;
	}
	// The chat options form the chat box's options button put on its overlay screen.
	static std::shared_ptr<VxChatOptionsForm> chatOptionsFormOn(W_SCREEN &options)
	{
		for (const auto &child : options.psForm->children())
			for (const auto &grandchild : child->children())
				if (auto form = std::dynamic_pointer_cast<VxChatOptionsForm>(grandchild))
					return form;
		return nullptr;
	}
	static bool consoleHolds(const std::string &fragment, const LogCapture &log)
	{
		for (const auto &line : log.lines)
			if (line.part == LOG_CONSOLE && line.text.find(fragment) != std::string::npos)
				return true;
		return false;
	}
};
} // namespace

TEST_F(CommsGL, ATypedChatLineIsShownOnTheConsoleInThePlayersColour)
{
	LogCapture log;
	debug_enable_switch("console");
	clearConsoleMessageLists();
	frame();
	kf_SendGlobalMessage();
	ASSERT_TRUE(isChatUp());
	auto editBox = inGameChatEditBox();
	ASSERT_NE(editBox, nullptr);
	frame("comms-chat-open.png");
	EXPECT_TRUE(editBox->isEditing());
	typeText("hello commanders");
	frame("comms-chat-typed.png");
	EXPECT_EQ(editBox->getString(), "hello commanders");
	key(SDL_SCANCODE_RETURN, SDLK_RETURN);
	frame();
	EXPECT_FALSE(isChatUp()) << "Return sends and closes the chat";
	const auto shot = frame("comms-chat-sent.png");
	ASSERT_NE(shot, nullptr);
	EXPECT_TRUE(consoleHolds("hello commanders", log));
	ASSERT_GE(activeConsoleMessageCount(), 1u);
	// The line is drawn at the console's top left.
	EXPECT_GT(brightPixels(*shot, 16, 20, 300, 50), 20);

	// A command word is not chat: "showfps" toggles the frame-rate display and is also sent as a line.
	kf_SendGlobalMessage();
	typeText("showfps");
	frame();
	key(SDL_SCANCODE_RETURN, SDLK_RETURN);
	frame();
	EXPECT_TRUE(consoleHolds("FPS display is enabled.", log));
	kf_ToggleFPS();

	// Escape empties the typed text, a second Escape closes the chat; nothing is sent.
	const size_t before = consoleState().historyMessages.size();
	kf_SendTeamMessage();
	typeText("never sent");
	frame();
	key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	frame();
	EXPECT_TRUE(isChatUp());
	key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	frame();
	frame();
	EXPECT_FALSE(isChatUp());
	EXPECT_EQ(consoleState().historyMessages.size(), before);
}

TEST_F(CommsGL, TheInfoBarAndTheHistoryBoxAreDrawnOverTheGame)
{
	ASSERT_FALSE(isChatUp());
	// The land under the history box must be the same in the frames compared below.
	restCamera();
	clearConsoleMessageLists();
	for (int i = 0; i < 8; ++i)
		addConsoleMessage("history line " + std::to_string(i), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	addConsoleMessage("Selected 3 units", CONSOLE_JUSTIFY_CENTRE, CONSOLE_INFO);
	kf_ToggleConsoleDrop();
	const auto shot = frame("comms-console-history.png");
	ASSERT_NE(shot, nullptr);
	clearConsoleInfoNotices();
	clearActiveConsoleMessages();
	kf_ToggleConsoleDrop();
	const auto closed = frame("comms-console-closed.png");
	ASSERT_NE(closed, nullptr);
	// The info bar: a framed box across the top in palette entry 10 (a see-through dark), its text at the right end.
	const glm::ivec3 bar = averageColour(*shot, 5, 2, 100, 15), without = averageColour(*closed, 5, 2, 100, 15);
	EXPECT_LT(bar.r + bar.g + bar.b + 60, without.r + without.g + without.b);
	EXPECT_GT(changedPixels(*shot, *closed, W - 160, 0, W, 18), 30);
	// The history box: the newest four lines in the box above H - 216, gone when it is closed.
	const int top = H - 216;
	EXPECT_GT(changedPixels(*shot, *closed, 6, top, 300, top + 4 * consoleState().linePitch + 4), 100);
	EXPECT_EQ(changedPixels(*shot, *closed, 6, top + 5 * consoleState().linePitch, 300, H - 140), 0);
}

TEST_F(CommsGL, ANotificationSlidesInAtTheTopCentreAndAClickDismissesIt)
{
	VX_Notification n;
	n.contentTitle = "Reinforcements";
	n.contentText = "A transport is on its way to your base.";
	n.duration = 0;
	addNotification(n, VX_Notification_Trigger(0));
	frame(nullptr, 1100);
	for (int i = 0; i < 15; ++i)
		frame();
	auto panel = currentNotificationWidget();
	ASSERT_NE(panel, nullptr);
	const auto shot = frame("comms-notification.png");
	ASSERT_NE(shot, nullptr);
	EXPECT_EQ(panel->getRequest()->state, VX_Notification_State::shown);
	EXPECT_EQ(panel->x(), (W - 500) / 2);
	EXPECT_EQ(panel->y(), 5);
	EXPECT_GT(brightPixels(*shot, panel->x() + 10, panel->y() + 10, panel->x() + 300, panel->y() + 40), 20);
	// The Dismiss button closes it.
	auto dismiss = std::dynamic_pointer_cast<W_BUTTON>(widgFormGetFromID(panel, 3));
	ASSERT_NE(dismiss, nullptr);
	W_CONTEXT context;
	dismiss->clicked(&context, WKEY_PRIMARY);
	dismiss->released(&context, WKEY_PRIMARY);
	for (int i = 0; i < 8; ++i)
		frame();
	EXPECT_EQ(currentNotificationWidget(), nullptr);
}

// A spectator of a four-slot game: the layer's button opens the statistics table with a row per player in lobby
// order, the weapon grades of the best research highlighted; the chat command closes and opens it, and the layer
// goes once the local slot stops being a spectator slot.
TEST_F(CommsGL, ASpectatorOpensThePlayerStatsTableWithTheWeaponGradesOfEachPlayer)
{
	const auto savedPlayers = NetPlay.players;
	ASSERT_FALSE(specLayerInit(true)) << "not a spectator yet";
	EXPECT_EQ(spectatorLayerScreen(), nullptr);

	// Slot 0 watches, slots 1 and 2 are computer players in lobby positions 2 and 1, slot 3 is closed.
	for (uint32_t p = 0; p < 4; ++p)
	{
		NetPlay.players[p].allocated = false;
		NetPlay.players[p].ai = AI_CLOSED;
		NetPlay.players[p].difficulty = AIDifficulty::DISABLED;
		NetPlay.players[p].isSpectator = false;
	}
	NetPlay.players[0].isSpectator = true;
	NetPlay.players[0].difficulty = AIDifficulty::HUMAN;
	NetPlay.players[0].position = 3;
	NetPlay.players[1].ai = 0;
	NetPlay.players[1].position = 2;
	NetPlay.players[2].ai = 0;
	NetPlay.players[2].position = 1;
	std::strncpy(NetPlay.players[2].name, "Bartholomew the Unyielding", sizeof(NetPlay.players[2].name) - 1);
	const auto research = [](const char *topic, unsigned player) {
		ASSERT_NE(getResearch(topic), nullptr) << topic;
		eventResearchedHandleUpgrades(getResearch(topic), player);
	};
	research("R-Wpn-Cannon-Damage01", 2);
	PLAYERSTATS stats = multiStatsOf(2);
	stats.recentResearchPerformance = 7;
	stats.recentResearchPotential = 8;
	setMultiStats(2, stats, true);
	// Slot 1 has no research to its name, whatever an earlier test recorded for the slot.
	PLAYERSTATS idle = multiStatsOf(1);
	idle.recentResearchPerformance = idle.recentResearchPotential = 0;
	setMultiStats(1, idle, true);

	ASSERT_TRUE(specLayerInit(true));
	const auto layer = spectatorLayerScreen();
	ASSERT_TRUE(specLayerInit(true)) << "a second call registers the same layer again";
	EXPECT_EQ(spectatorLayerScreen(), layer);
	auto button = spectatorStatsButton();
	ASSERT_NE(button, nullptr);
	EXPECT_EQ(button->x(), 6);
	EXPECT_EQ(button->y(), 20);
	const auto before = frame("comms-specstats-button.png");
	ASSERT_NE(before, nullptr);

	click(button->x() + button->width() / 2, button->y() + button->height() / 2);
	frame();
	auto view = spectatorStatsView();
	ASSERT_NE(view, nullptr) << "the button opens the window";
	EXPECT_FALSE(button->visible());
	const auto shot = frame("comms-specstats-table.png");
	ASSERT_NE(shot, nullptr);

	// Rows in lobby order: slot 2, slot 1, then the watching slot 0.
	ASSERT_EQ(view->table->numRows(), 3u);
	const auto rowText = [&](size_t row, size_t column) {
		return view->table->getRows()[row]->getWidgetAtColumn(column)->getString();
	};
	EXPECT_EQ(std::dynamic_pointer_cast<PlayerColorColumn>(view->table->getRows()[0]->getWidgetAtColumn(0))->player, 2u);
	EXPECT_EQ(std::dynamic_pointer_cast<PlayerColorColumn>(view->table->getRows()[2]->getWidgetAtColumn(0))->player, 0u);
	EXPECT_EQ(rowText(0, 5), "87.50%");
	EXPECT_EQ(rowText(1, 5), " - ");
	auto watcher = std::dynamic_pointer_cast<W_LABEL>(view->table->getRows()[2]->getWidgetAtColumn(1));
	ASSERT_NE(watcher, nullptr);
	EXPECT_EQ(watcher->fontColour.rgba, pal_Colours[17].rgba) << "the watching slot is dimmed";

	// One cannon grade: one icon at x 0, and the column 16 pixels wide.
	auto &grades = *view->weaponGradesManager;
	EXPECT_EQ(grades.displayedSubclasses, (std::vector<WEAPON_SUBCLASS>{WSC_CANNON}));
	EXPECT_EQ(grades.idealWidth(), 16);
	EXPECT_EQ(grades.columnIcons.at(WSC_CANNON)->x(), 0);
	int handlerRuns = 0;
	grades.addIdealWidthChangedHandler([&](VxWeaponGradesColumnManager &) { ++handlerRuns; });
	// Machine guns come first in the list: their later first grades push the cannon column right by 22 pixels.
	research("R-Wpn-Rivet-Damage02", 1);
	research("R-Wpn-Rivet-Damage03", 1);
	research("R-Wpn-Rivet-ROF01", 2);
	frame();
	EXPECT_EQ(grades.displayedSubclasses, (std::vector<WEAPON_SUBCLASS>{WSC_MGUN, WSC_CANNON}));
	EXPECT_EQ(grades.idealWidth(), 38);
	EXPECT_EQ(handlerRuns, 1);
	EXPECT_EQ(grades.columnIcons.at(WSC_CANNON)->x(), 22);
	EXPECT_EQ(grades.maxGrades[WSC_MGUN].playersAtMax, (std::unordered_set<uint32_t>{1}));
	EXPECT_EQ(grades.maxGrades[WSC_CANNON].playersAtMax, (std::unordered_set<uint32_t>{2}));
	EXPECT_EQ(grades.columnIcons.at(WSC_MGUN)->getTip(), std::string("Weapon Grade\nMACHINE GUN"));
	const auto graded = frame("comms-specstats-grades.png");
	ASSERT_NE(graded, nullptr);
	// The table needs more than this 640-pixel screen leaves: the window stops 50 pixels short of its width.
	EXPECT_GT(view->idealWidth(), W - 50);
	EXPECT_EQ(view->width(), W - 50);
	// Still every column gets its width and lines up with its heading, and no text runs into the next column: the
	// long name is cut to its column, the power figures start clear of it.
	auto &table = *view->table;
	const auto &headings = view->table->getHeader().children();
	ASSERT_EQ(headings.size(), table.getNumColumns());
	for (size_t c = 0; c < table.getNumColumns(); ++c)
	{
		EXPECT_GE(table.getColumnWidths()[c], table.getMinimumColumnWidths()[c]) << "column " << c;
		EXPECT_EQ(table.getRows()[0]->getWidgetAtColumn(c)->x(), headings[c]->x()) << "column " << c;
	}
	EXPECT_LE(headings.back()->geometry().x1, table.width() - table.list().getScrollbarWidth());
	WIDGET &name = *table.getRows()[0]->getWidgetAtColumn(1);
	const WIDGET &power = *table.getRows()[0]->getWidgetAtColumn(2);
	EXPECT_LE(name.width(), 120);
	EXPECT_GT(name.idealWidth(), name.width()) << "the name is longer than its column";
	// Pixels in the data text's colour (palette entry 61).
	const auto dataText = [&](int x0, int x1) {
		const PIELIGHT c = pal_Colours[61];
		int n = 0;
		for (int y = name.absolutePosY(); y < name.absolutePosY() + name.height(); ++y)
			for (int x = x0; x < x1; ++x)
			{
				const uint8_t *p = graded->bmp() + ((graded->height() - 1 - unsigned(y)) * graded->width() + unsigned(x)) * 3;
				n += std::abs(p[0] - c.r) < 40 && std::abs(p[1] - c.g) < 40 && std::abs(p[2] - c.b) < 40 ? 1 : 0;
			}
		return n;
	};
	EXPECT_GT(dataText(name.absolutePosX(), name.absolutePosX() + name.width()), 40) << "the name is drawn";
	EXPECT_EQ(dataText(name.absolutePosX() + name.width() + 1, power.absolutePosX() - 1), 0)
	    << "nothing between the name and the power figures";
	// Slot 2 passes slot 1: only the new leader stays highlighted; the columns stay as they are.
	research("R-Wpn-Rivet-ROF02", 2);
	research("R-Wpn-Rivet-Damage02", 2);
	frame();
	EXPECT_EQ(grades.maxGrades[WSC_MGUN].maxGrade, 3u);
	EXPECT_EQ(grades.maxGrades[WSC_MGUN].playersAtMax, (std::unordered_set<uint32_t>{2}));
	EXPECT_EQ(handlerRuns, 1);

	// The window is drawn centred near the top, over the game.
	EXPECT_GT(changedPixels(*shot, *before, view->x() + 20, view->y() + 30, view->x() + view->width() - 20,
	                        view->y() + view->height() - 5),
	          200);
	EXPECT_LE(view->x() + view->width(), W);

	// The chat command closes the window and brings the button back, and opens it again.
	EXPECT_TRUE(attemptCheatCode("specstats"));
	frame();
	frame();
	EXPECT_EQ(spectatorStatsView(), nullptr);
	EXPECT_TRUE(button->visible());
	EXPECT_TRUE(attemptCheatCode("specstats"));
	frame();
	ASSERT_NE(spectatorStatsView(), nullptr);

	// No longer a spectator: the next pass removes the layer.
	NetPlay.players[0].isSpectator = false;
	frame();
	frame();
	EXPECT_EQ(spectatorLayerScreen(), nullptr);
	EXPECT_EQ(spectatorStatsView(), nullptr);
	EXPECT_FALSE(widgIsRegisteredOverlayScreen(layer));
	NetPlay.players = savedPlayers;
	researchResetResultState(false);
	frame();
}

// Quick chat in a running game flagged multiplayer: the team quick chat opens on the Team panel with its "To:"
// selector, two number keys send its first message to the allies, and the line tells who it went to; the global
// panel's message goes to everybody.
TEST_F(CommsGL, QuickChatInARunningGameSendsToTheAlliesOrToEverybody)
{
	LogCapture log;
	debug_enable_switch("console");
	const auto savedPlayers = NetPlay.players;
	const bool savedMultiPlayer = bMultiPlayer;
	const auto savedAlliance = game.alliance;
	const auto savedMode = GetGameMode();
	SetGameMode(GS_NORMAL);
	// Slot 1, a computer player, shares team 0 with the local player; slots 2 and 3 are team 1.
	bMultiPlayer = true;
	game.alliance = ALLIANCES_TEAMS;
	for (uint32_t p = 0; p < 4; ++p)
	{
		NetPlay.players[p].team = p < 2 ? 0 : 1;
		NetPlay.players[p].ai = p == 0 ? AI_CLOSED : 0;
		NetPlay.players[p].difficulty = p == 0 ? AIDifficulty::HUMAN : AIDifficulty::MEDIUM;
		NetPlay.players[p].isSpectator = false;
	}
	clearConsoleMessageLists();

	kf_SendTeamQuickChat();
	ASSERT_TRUE(isChatUp());
	frame();
	const auto open = frame("comms-quickchat-team.png");
	ASSERT_NE(open, nullptr);
	key(SDL_SCANCODE_1, SDLK_1);
	frame("comms-quickchat-section.png");
	key(SDL_SCANCODE_1, SDLK_1);
	frame();
	frame();
	EXPECT_FALSE(isChatUp()) << "a sent quick chat message closes the chat";
	const auto sent = frame("comms-quickchat-sent.png");
	ASSERT_NE(sent, nullptr);
	std::string consoleLines;
	for (const auto &line : log.lines)
		consoleLines += line.part == LOG_CONSOLE ? line.text + "\n" : "";
	EXPECT_NE(consoleLines.find("(Allies): Attack now?"), std::string::npos)
	    << "the team panel's message went to the allies:\n" << consoleLines;
	EXPECT_GT(changedPixels(*open, *sent, 20, 121, W - 20, 200), 500) << "the panel was drawn and is gone";

	// The global quick chat sends to everybody.
	kf_SendGlobalQuickChat();
	ASSERT_TRUE(isChatUp());
	frame();
	frame("comms-quickchat-global.png");
	key(SDL_SCANCODE_1, SDLK_1);
	frame();
	key(SDL_SCANCODE_1, SDLK_1);
	frame();
	frame();
	EXPECT_FALSE(isChatUp());
	EXPECT_TRUE(consoleHolds("(Global)", log));

	NetPlay.players = savedPlayers;
	bMultiPlayer = savedMultiPlayer;
	game.alliance = savedAlliance;
	SetGameMode(savedMode);
	frame();
}

// The in-game menu's "View Guide" opens the guide over the paused game at its first topic; a click on a "See Also"
// link shows that topic, the back button returns, and Escape closes the guide and lets the game run again.
TEST_F(CommsGL, TheGuideOpensFromTheInGameMenuAndFollowsATopicLink)
{
	ASSERT_TRUE(addGuideTopic("general", SHOWTOPIC_NONE, {}));
	ASSERT_TRUE(addGuideTopic("general::*", SHOWTOPIC_NONE, {}));
	frame();
	ASSERT_FALSE(isGameTimeStopped());
	_intAddInGameOptions();
	const auto menu = frame("comms-ingame-menu.png");
	clickOn([] { return widgGetFromID(psWScreen, INTINGAMEOP_OPEN_GAMEGUIDE); });
	ASSERT_TRUE(frameUntil([] { return currentGameGuideScreen() != nullptr; }));
	auto guide = currentGameGuideScreen()->getGuideForm();
	ASSERT_NE(guide, nullptr);
	frame();
	const auto opened = frame("comms-guide-general.png");
	ASSERT_NE(opened, nullptr);
	EXPECT_EQ(guide->shownTopicId(), "general");
	EXPECT_TRUE(isGameTimeStopped()) << "the guide pauses a game without network";
	EXPECT_GT(changedPixels(*opened, *menu, guide->x() + 20, guide->y() + 40, guide->x() + guide->width() - 20,
	                        guide->y() + 200),
	          1000)
	    << "the guide's window is drawn";

	// The topic's first link names the camera topic.
	const auto link = [&]() -> WIDGET *
	{
		const auto &shown = guide->m_guideTopic;
		return shown && shown->m_linkedTopics && !shown->m_linkedTopics->m_links.empty()
		           ? shown->m_linkedTopics->m_links[0].get()
		           : nullptr;
	};
	clickOn(link);
	frame();
	const auto followed = frame("comms-guide-camera.png");
	EXPECT_EQ(guide->shownTopicId(), "general::camera");
	EXPECT_EQ(guide->m_navBar->m_history, (std::vector<std::string>{"general", "general::camera"}));
	EXPECT_GT(changedPixels(*opened, *followed, guide->x() + 20, guide->y() + 40, guide->x() + guide->width() - 20,
	                        guide->y() + 200),
	          200)
	    << "another topic is drawn";
	clickOn([&] { return guide->m_navBar->m_backButton.get(); });
	frame();
	EXPECT_EQ(guide->shownTopicId(), "general");

	key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	frame();
	frame();
	EXPECT_FALSE(widgIsRegisteredOverlayScreen(currentGameGuideScreen()));
	EXPECT_FALSE(isGameTimeStopped());
	shutdownGameGuide();
	frame();
}

// A guide topic about a standing order shows that order's buttons of the unit order panel as a strip of pictures
// between its title and its text.
TEST_F(CommsGL, AGuideTopicShowsTheUnitOrderButtonsItsVisualNames)
{
	const std::filesystem::path dir = PHYSFS_getWriteDir();
	std::filesystem::create_directories(dir / "guidetopics");
	std::ofstream(dir / "guidetopics" / "rangeorders.json")
	    << R"({"id": "rangeorders", "title": "Firing Range", "contents": ["Choose how far your units shoot."],
	           "visual": {"secondaryUnitOrderButtons": "ATTACK_RANGE"}})";
	ASSERT_NE(PHYSFS_mount(dir.string().c_str(), nullptr, 1), 0);
	ASSERT_TRUE(addGuideTopic("general", SHOWTOPIC_NONE, {}));
	ASSERT_TRUE(addGuideTopic("rangeorders", SHOWTOPIC_NONE, {}));
	ASSERT_TRUE(showGameGuide({}, false));
	ASSERT_TRUE(frameUntil([] { return currentGameGuideScreen() != nullptr; }));
	auto guide = currentGameGuideScreen()->getGuideForm();
	ASSERT_NE(guide, nullptr);
	guide->showGuideTopic("general", nullptr);
	frame();
	const auto general = frame("comms-guide-before-orders.png");
	guide->showGuideTopic("rangeorders", nullptr);
	frame();
	const auto shot = frame("comms-guide-orders.png");
	ASSERT_NE(shot, nullptr);

	ASSERT_NE(guide->m_guideTopic, nullptr);
	ASSERT_EQ(guide->m_guideTopic->m_visuals.size(), 1u);
	auto strip = std::dynamic_pointer_cast<W_ATLASIMAGE>(guide->m_guideTopic->m_visuals[0]);
	ASSERT_NE(strip, nullptr);
	EXPECT_TRUE(strip->visible());
	const auto ids = orderButtonImagesForSecondary(SECORDER_ATTACK_RANGE);
	int expectedWidth = 0;
	for (uint16_t id : ids)
		expectedWidth += int(iV_GetImageWidth(IntImages, id)) + 2;
	EXPECT_EQ(strip->idealWidth(), expectedWidth);
	// Each of the three buttons is drawn in its place in the strip.
	for (size_t k = 0; k < ids.size(); ++k)
	{
		const int x0 = strip->absolutePosX() + strip->imageLeft(k), y0 = strip->absolutePosY() + strip->imageTop(k);
		EXPECT_GT(changedPixels(*general, *shot, x0, y0, x0 + int(iV_GetImageWidth(IntImages, ids[k])),
		                        y0 + int(iV_GetImageHeight(IntImages, ids[k])), 30),
		          20)
		    << "button " << k;
	}

	closeGameGuide();
	shutdownGameGuide();
	frame();
	PHYSFS_unmount(dir.string().c_str());
}

// Help mode marks the interface's widgets that explain themselves, over a dimmed screen; resting the mouse on a
// marked widget shows its help beside it, and the close button ends help mode.
TEST_F(CommsGL, HelpModeMarksTheWidgetsWithTipsAndShowsTheirHelp)
{
	// A widget of the interface that carries a tip, as the panel buttons do.
	W_BUTINIT init;
	init.id = 90001;
	init.x = 280;
	init.y = 200;
	init.width = 80;
	init.height = 40;
	init.pText = "Probe";
	init.pTip = "Probe\nA button of this test, explained in help mode.";
	init.FontID = font_regular;
	auto probe = std::make_shared<W_BUTTON>(&init);
	psWScreen->psForm->attach(probe);
	const auto before = frame("comms-help-before.png");
	intShowWidgetHelp();
	ASSERT_TRUE(intIsWidgetHelpUp());
	std::shared_ptr<W_HELP_OVERLAY_SCREEN> overlay;
	widgForEachOverlayScreen(
	    [&](const std::shared_ptr<W_SCREEN> &screen, uint16_t)
	    {
		    overlay = std::dynamic_pointer_cast<W_HELP_OVERLAY_SCREEN>(screen);
		    return overlay == nullptr;
	    });
	ASSERT_NE(overlay, nullptr);
	EXPECT_GE(helpOverlayMarkerCount(*overlay), 1u);
	const auto marked = frame("comms-help-markers.png");
	ASSERT_NE(marked, nullptr);
	// The screen is dimmed away from the probe.
	const glm::ivec3 lit = averageColour(*before, 20, 250, 200, 350), dim = averageColour(*marked, 20, 250, 200, 350);
	EXPECT_LT(dim.r + dim.g + dim.b + 30, lit.r + lit.g + lit.b);
	EXPECT_GT(changedPixels(*marked, *before, 270, 190, 370, 250), 50) << "the probe carries a marker";

	// Resting over the probe opens its popup beside it.
	move(320, 220);
	for (int i = 0; i < 15; ++i)
		frame(nullptr, 200);
	const auto popup = frame("comms-help-popup.png");
	ASSERT_NE(popup, nullptr);
	EXPECT_GT(changedPixels(*popup, *marked, 0, 0, W, H), 1500) << "the help popup is drawn";

	intShowWidgetHelp(); // opening again while up keeps one overlay
	overlay->closeHelpOverlayScreen();
	frame();
	frame();
	EXPECT_FALSE(intIsWidgetHelpUp());
	EXPECT_FALSE(isGameTimeStopped());
	probe->deleteLater();
	frame();
}

// On a 640x480 screen the chat options list more humans than fit: the table scrolls, its columns keep their widths
// beside the scroll bar, the header and the rows line up, and the last spectator's switch is reached and works.
TEST_F(CommsGL, TheChatOptionsTableScrollsItsRowsAndKeepsItsColumnsOnASmallScreen)
{
	const auto savedPlayers = NetPlay.players;
	const bool savedComms = NetPlay.bComms, savedMultiPlayer = bMultiPlayer;
	const auto savedPermissions = ingame.hostChatPermissions;
	const uint32_t lastSpectator = MAX_PLAYERS + 9;
	for (uint32_t p = 0; p < NetPlay.players.size(); ++p)
	{
		const bool spectator = p >= MAX_PLAYERS && p <= lastSpectator;
		NetPlay.players[p].allocated = p == 0 || spectator;
		NetPlay.players[p].isSpectator = spectator;
		NetPlay.players[p].difficulty = AIDifficulty::HUMAN;
	}
	std::strncpy(NetPlay.players[lastSpectator].name, "Onlooker", sizeof(NetPlay.players[lastSpectator].name) - 1);
	ingame.hostChatPermissions.fill(true);
	setPlayerMuted(lastSpectator, false);
	NetPlay.bComms = true;
	bMultiPlayer = true;

	kf_SendGlobalMessage();
	ASSERT_TRUE(isChatUp());
	frame();
	auto options = openInGameChatOptions();
	ASSERT_NE(options, nullptr);
	const std::shared_ptr<VxChatOptionsForm> form = chatOptionsFormOn(*options);
	ASSERT_NE(form, nullptr);
	frame();
	const auto shot = frame("comms-chatoptions-small.png");
	ASSERT_NE(shot, nullptr);

	auto &table = *form->table();
	ASSERT_EQ(table.numRows(), 11u);
	const int scrollBar = table.list().getScrollbarWidth();
	ASSERT_GT(scrollBar, 0) << "eleven rows do not fit under 480 pixels";
	EXPECT_LE(form->x() + form->width(), W);
	const auto &widths = table.getColumnWidths();
	size_t used = 3 * 4 + size_t(scrollBar);
	for (size_t c = 0; c < widths.size(); ++c)
	{
		EXPECT_GE(widths[c], table.getMinimumColumnWidths()[c]) << "column " << c;
		used += widths[c];
	}
	EXPECT_LE(used, size_t(table.width())) << "the columns leave the scroll bar its room";
	const auto &header = table.getHeader().children();
	ASSERT_EQ(header.size(), 3u);
	for (size_t c = 0; c < 3; ++c)
		EXPECT_EQ(table.getRows().front()->getWidgetAtColumn(c)->x(), header[c]->x()) << "column " << c;

	// Both switch headings are drawn, each in its own column; the first row's name is drawn in the name column.
	for (size_t c = 1; c < 3; ++c)
	{
		const WIDGET &h = *header[c];
		EXPECT_GT(brightPixels(*shot, h.absolutePosX(), h.absolutePosY(), h.absolutePosX() + h.width(),
		                       h.absolutePosY() + h.height()),
		          15)
		    << "heading " << c;
	}
	const WIDGET &name = *table.getRows().front()->getWidgetAtColumn(0);
	EXPECT_GT(brightPixels(*shot, name.absolutePosX(), name.absolutePosY(), name.absolutePosX() + name.width(),
	                       name.absolutePosY() + name.height()),
	          30);

	// Scrolled to the end, the last spectator's "Local" switch lies left of the scroll bar and mutes it.
	table.setScrollPosition(uint16_t(table.list().idealHeight()));
	auto localSwitch = table.getRows().back()->getWidgetAtColumn(2);
	const auto scrolled = frame("comms-chatoptions-scrolled.png");
	ASSERT_NE(scrolled, nullptr);
	EXPECT_LE(localSwitch->absolutePosX() + localSwitch->width(), table.absolutePosX() + table.width() - scrollBar);
	EXPECT_LE(localSwitch->absolutePosY() + localSwitch->height(), table.absolutePosY() + table.height());
	clickOn([&] { return localSwitch.get(); });
	EXPECT_TRUE(isPlayerMuted(lastSpectator));
	setPlayerMuted(lastSpectator, false);

	widgUnregisterOverlayScreen(options);
	chatDialogShutDown();
	frame();
	NetPlay.players = savedPlayers;
	NetPlay.bComms = savedComms;
	bMultiPlayer = savedMultiPlayer;
	ingame.hostChatPermissions = savedPermissions;
	frame();
}

// In a networked game the chat box's options button lists the other humans; a click on a player's "Local" switch
// mutes that player and a second click unmutes.
TEST_F(CommsGL, APlayerIsMutedFromTheChatOptions)
{
	const auto savedPlayers = NetPlay.players;
	const bool savedComms = NetPlay.bComms, savedMultiPlayer = bMultiPlayer;
	const auto savedPermissions = ingame.hostChatPermissions;
	for (uint32_t p = 0; p < 4; ++p)
	{
		NetPlay.players[p].allocated = p == 0 || p == 2;
		NetPlay.players[p].difficulty = AIDifficulty::HUMAN;
		NetPlay.players[p].isSpectator = false;
	}
	std::strncpy(NetPlay.players[2].name, "Rook", sizeof(NetPlay.players[2].name) - 1);
	ingame.hostChatPermissions.fill(true);
	setPlayerMuted(2, false);
	NetPlay.bComms = true;
	bMultiPlayer = true;

	kf_SendGlobalMessage();
	ASSERT_TRUE(isChatUp());
	const auto chat = frame("comms-mute-chat.png");
	auto options = openInGameChatOptions();
	ASSERT_NE(options, nullptr);
	const std::shared_ptr<VxChatOptionsForm> form = chatOptionsFormOn(*options);
	ASSERT_NE(form, nullptr);
	frame();
	std::shared_ptr<WIDGET> localSwitch;
	for (const auto &row : form->table()->getRows())
	{
		auto name = std::dynamic_pointer_cast<VxPlayerMuteStatusLabel>(row->getWidgetAtColumn(0));
		if (name && name->text().find("Rook") != std::string::npos)
			localSwitch = row->getWidgetAtColumn(2);
	}
	ASSERT_NE(localSwitch, nullptr) << "the other human has a row";
	const auto unmuted = frame("comms-mute-options.png");
	clickOn([&] { return localSwitch.get(); });
	EXPECT_TRUE(isPlayerMuted(2));
	const auto muted = frame("comms-mute-muted.png");
	ASSERT_NE(muted, nullptr);
	EXPECT_GT(changedPixels(*unmuted, *muted, localSwitch->absolutePosX(), localSwitch->absolutePosY(),
	                        localSwitch->absolutePosX() + localSwitch->width(),
	                        localSwitch->absolutePosY() + localSwitch->height(), 30),
	          4)
	    << "the switch shows the mute";
	clickOn([&] { return localSwitch.get(); });
	EXPECT_FALSE(isPlayerMuted(2));

	widgUnregisterOverlayScreen(options);
	chatDialogShutDown();
	frame();
	NetPlay.players = savedPlayers;
	NetPlay.bComms = savedComms;
	bMultiPlayer = savedMultiPlayer;
	ingame.hostChatPermissions = savedPermissions;
	frame();
}
