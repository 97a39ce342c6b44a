// The lobby screen in real windows: a skirmish set up and started from the menus, and a hosted game that a second
// process joins over loopback through the game browser's direct-connect field, where the joiner chats, changes team
// and readies and the host starts the game.
// Each program is a fresh run of this test binary; frames are read back as PNGs in its configuration folder.
#include <gtest/gtest.h>

#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/widget/editbox.h"
#include "lib/widget/scrollablelist.h"
#include "src/comms/notifications.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/multibutton.h"
#include "src/main/startup.h"
#include "src/multiplay/limits.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/objects/baseobject.h"
#include "src/objects/gamemode.h"
#include "src/screens/lobbyscreen/chatbox.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/mapchooser.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/screens/lobbyscreen/positionchooser.h"
#include "src/titleui/frontend.h"
#include "src/titleui/gamebrowsertitleui.h"
#include "src/titleui/widgets/connecttoform.h"
#include "src/titleui/widgets/gamebrowserform.h"
#include "src/titleui/widgets/lobbyoptions.h"
#include "src/titleui/widgets/playerboxtabs.h"
#include "tests/netplay/loopback.h"
#include "tests/src/screens/lobbywindow.h"

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace lobbywindowtest
{
using namespace lobbywindow;

namespace
{
VxMultiLobbyOptionsImpl *optionsPanel()
{
	auto lobby = currentLobbyScreen();
	return lobby ? dynamic_cast<VxMultiLobbyOptionsImpl *>(lobby->multiLobbyOptionsForm.get()) : nullptr;
}

WIDGET *allianceChoice(int value)
{
	return optionsPanel() && optionsPanel()->alliances() ? optionsPanel()->alliances()->getButtonByValue(value).get()
	                                                     : nullptr;
}

// A map of the map chooser's list, by its name.
WIDGET *mapEntry(const std::string &name)
{
	for (uint32_t id = REQUESTER_FIRST_ENTRY; requesterScreen && id < REQUESTER_FIRST_ENTRY + 50; ++id)
		if (WIDGET *entry = widgGetFromID(requesterScreen, id))
			if (entry->getString().toStdString() == name)
				return entry;
	return nullptr;
}

// The map chooser, opened from the options panel and showing maps for any number of players, makes the named map
// the game's; the program ends with exitCode or exitCode + 1 at the step that fails.
void chooseMapForAnyPlayerCount(const std::string &name, uint8_t players, int exitCode)
{
	clickWidget([] { return optionsPanel() ? optionsPanel()->mapChooserButton().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return requesterOpen && requesterScreen; }), exitCode);
	clickWidget([] { return requesterScreen ? widgGetFromID(requesterScreen, REQUESTER_PLAYERS_ANY) : nullptr; });
	clickWidget([name] { return requesterPlayerFilter == 0 ? mapEntry(name) : nullptr; });
	CHECK_OR_EXIT(waitFor([name, players] {
		              return !requesterOpen && std::string(game.map) == name && game.maxPlayers == players &&
		                     optionsPanel() && optionsPanel()->map()->getString().toStdString() ==
		                                           name + " (" + std::to_string(players) + "P)";
	              }),
	              exitCode + 1);
}

// How many pixels of a rectangle (in window pixels) differ between two of the session's frames.
int changedPixels(const std::string &before, const std::string &after, int x0, int y0, int w, int h)
{
	iV_Image images[2];
	const std::string names[2] = {before, after};
	for (int i = 0; i < 2; ++i)
	{
		std::ifstream in(configDir + "/shots/" + names[i] + ".png", std::ios::binary);
		const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		if (!iV_decodePNGFromMemory(bytes, images[i]).empty())
			return -1;
	}
	const unsigned channels = images[0].channels();
	if (images[1].width() != images[0].width() || images[1].height() != images[0].height() ||
	    x0 < 0 || y0 < 0 || unsigned(x0 + w) > images[0].width() || unsigned(y0 + h) > images[0].height())
		return -1;
	int changed = 0;
	for (int y = y0; y < y0 + h; ++y)
		for (int x = x0; x < x0 + w; ++x)
		{
			const size_t at = (size_t(y) * images[0].width() + size_t(x)) * channels;
			for (unsigned c = 0; c < 3; ++c)
				if (std::abs(int(images[0].data()[at + c]) - int(images[1].data()[at + c])) > 24)
				{
					++changed;
					break;
				}
		}
	return changed;
}

// The chooser form on the right (computer players, difficulties).
WIDGET *rightChooserItem(size_t index)
{
	WIDGET *form = onOverlay(MULTIOP_AI_FORM);
	return form && index < form->children().size() ? form->children()[index].get() : nullptr;
}

void skirmishDriver()
{
	// Offline the lobby has the local player in slot 0 and a computer player in every other slot of the map; the
	// player list shows once the game is hosted locally.
	skirmishLobbyFromTheMenus([] { return currentLobbyScreen() != nullptr && currentLobbyScreen() == currentTitleUI; });
	CHECK_OR_EXIT(onMain([] { return !NetPlay.bComms && NetPlay.players[1].ai >= 0 && game.maxPlayers >= 2; }), 13);
	// It opens on the default map, with a computer player in each of its three other slots.
	CHECK_OR_EXIT(onMain([] {
		              return std::string(game.map) == "Sk-Rush" && game.maxPlayers == 4 &&
		                     NetPlay.players[2].ai >= 0 && NetPlay.players[3].ai >= 0 && optionsPanel() &&
		                     optionsPanel()->map()->getString() == "Sk-Rush (4P)";
	              }),
	              80);
	screenshot(configDir, "lobby-skirmish");
	// The chat line shows what is typed, and its caret, while it is typed, before it is sent.
	auto *chat = onMain([] { return dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX)); });
	CHECK_OR_EXIT(chat != nullptr, 84);
	clickWidget([chat] { return chat->edit().get(); });
	CHECK_OR_EXIT(waitFor([chat] { return chat->edit()->isEditing(); }), 85);
	const auto line = onMain([chat] {
		const W_EDITBOX &edit = *chat->edit();
		return std::array<int, 4>{edit.absolutePosX(), edit.absolutePosY(), edit.width(), edit.height()};
	});
	screenshot(configDir, "lobby-chat-empty");
	typeText("hello from the skirmish");
	CHECK_OR_EXIT(waitFor([chat] { return chat->edit()->getString().toStdString() == "hello from the skirmish"; }), 86);
	screenshot(configDir, "lobby-chat-typed");
	CHECK_OR_EXIT(changedPixels("lobby-chat-empty", "lobby-chat-typed", line[0] + 2, line[1] + 2, line[2] - 4,
	                            line[3] - 4) > 60,
	              87);
	tapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
	CHECK_OR_EXIT(waitFor([chat] { return roomHas("hello from the skirmish") && chat->edit()->getString().isEmpty(); }),
	              88);
	// The map chooser opens on the four-player maps; its "2P" button lists Duel, on which the slots below are set
	// up for a game of two sides.
	clickWidget([] { return optionsPanel() ? optionsPanel()->mapChooserButton().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] {
		              return requesterOpen && requesterPlayerFilter == 4 && mapEntry("Sk-Rush") != nullptr &&
		                     mapEntry("Crossroads") != nullptr && mapEntry("Duel") == nullptr;
	              }),
	              81);
	clickWidget([] { return requesterScreen ? widgGetFromID(requesterScreen, REQUESTER_PLAYERS_ANY + 1) : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return requesterOpen && requesterPlayerFilter == 2 && mapEntry("Duel") != nullptr; }),
	              82);
	clickWidget([] { return mapEntry("Duel"); });
	CHECK_OR_EXIT(waitFor([] {
		              return !requesterOpen && std::string(game.map) == "Duel" && game.maxPlayers == 2 &&
		                     optionsPanel() && optionsPanel()->map()->getString() == "Duel (2P)";
	              }),
	              83);
	clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_STARTHOSTING); });
	CHECK_OR_EXIT(waitFor([] { return isLobbyActive() && lobbyUp() && row(0)->ready() != nullptr; }), 14);
	CHECK_OR_EXIT(onMain([] { return !widgGetFromID(psWScreen, MULTIOP_STARTHOSTING)->visible(); }), 15);
	clickWidget([] { return allianceChoice(ALLIANCES_TEAMS); });
	CHECK_OR_EXIT(waitFor([] { return game.alliance == ALLIANCES_TEAMS; }), 16);

	// Slot 1 is closed, then given a computer player again, which then plays hard.
	clickWidget([] { return row(1) ? row(1)->player().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return currentLobbyScreen()->aiChooserUp == 1; }), 17);
	screenshot(configDir, "lobby-ai-chooser");
	clickWidget([] { return onOverlay(113797); }); // "Closed"
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].ai == AI_CLOSED && currentLobbyScreen()->aiChooserUp == -1; }),
	              18);
	clickWidget([] { return row(1) ? row(1)->player().get() : nullptr; });
	clickWidget(firstComputerPlayerChoice);
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].ai == 0 && NetPlay.players[1].difficulty == AIDifficulty::MEDIUM; }),
	              19);
	clickWidget([] { return widgGetFromID(psWScreen, 113799 + 1); }); // the difficulty button of slot 1
	CHECK_OR_EXIT(waitFor([] { return currentLobbyScreen()->difficultyChooserUp == 1; }), 20);
	clickWidget([] { return rightChooserItem(2); }); // "Hard"
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].difficulty == AIDifficulty::HARD; }), 21);

	// The team chooser of slot 1 does not offer the local player's team: the game needs two sides.
	clickWidget([] { return row(1) ? row(1)->team().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return onOverlay(MULTIOP_TEAMCHOOSER + 1) != nullptr; }), 22);
	CHECK_OR_EXIT(onMain([] { return onOverlay(MULTIOP_TEAMCHOOSER + NetPlay.players[0].team) == nullptr; }), 23);
	screenshot(configDir, "lobby-team-chooser");
	clickWidget([] { return onOverlay(MULTIOP_TEAMCHOOSER + 1); });
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].team == 1 && currentLobbyScreen()->inlineChooserUp == -1; }),
	              24);
	clickWidget([] { return row(0) ? row(0)->children()[1].get() : nullptr; });
	clickWidget([] { return onOverlay(MULTIOP_COLCHOOSER + 4); });
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[0].colour == 4; }), 25);
	// The same chooser offers the factions below the colours.
	clickWidget([] { return row(0) ? row(0)->children()[1].get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return onOverlay(MULTIOP_FACTIONCHOOSER + 1) != nullptr; }), 65);
	screenshot(configDir, "lobby-colour-faction-chooser");
	clickWidget([] { return onOverlay(MULTIOP_FACTIONCHOOSER + 1); });
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[0].faction == 1 && onOverlay(MULTIOP_COLCHOOSER_FORM) == nullptr; }),
	              66);
	screenshot(configDir, "lobby-skirmish-ready-box");

	// The position chooser lays a row over every other slot of the player list; the row over slot 1 takes its
	// position (and team) for the local player.
	clickWidget([] { return row(0) ? row(0)->player().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return positionRowOver(1) != nullptr && positionRowOver(1)->visible(); }), 28);
	CHECK_OR_EXIT(onMain([] { return positionRowOver(0) != nullptr && !positionRowOver(0)->visible(); }), 29);
	const int team0 = onMain([] { return NetPlay.players[0].team; });
	const int team1 = onMain([] { return NetPlay.players[1].team; });
	screenshot(configDir, "lobby-position-chooser");
	clickWidget([] { return positionRowOver(1); });
	CHECK_OR_EXIT(waitFor([team0, team1] {
		              return NetPlay.players[0].position == 1 && NetPlay.players[1].position == 0 &&
		                     NetPlay.players[0].team == team1 && NetPlay.players[1].team == team0 &&
		                     onOverlay(MULTIOP_AI_FORM) == nullptr;
	              }),
	              38);

	// An option row: high power, the value's picture then locked down as the current one.
	clickWidget([] { return optionsPanel() ? optionsPanel()->power()->getButtonByValue(POWER_HIGH).get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return game.power == POWER_HIGH; }), 60);
	CHECK_OR_EXIT(waitFor([] {
		              return (optionsPanel()->power()->getButtonByValue(POWER_HIGH)->getState() & WBUT_LOCK) != 0;
	              }),
	              61);
	screenshot(configDir, "lobby-options");

	CHECK_OR_EXIT(onMain([] { return NetPlay.players[1].difficulty == AIDifficulty::HARD; }), 67);

	// The map chooser takes the player list's place and lists the maps for as many players as the game's map has
	// (two, Duel's); its "4P" button lists the four-player maps, and a click on one makes it the game's map and
	// brings the player list back (offline its slots are set up afresh for the new map).
	clickWidget([] { return optionsPanel() ? optionsPanel()->mapChooserButton().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return requesterOpen && mapEntry("Duel") != nullptr; }), 62);
	CHECK_OR_EXIT(onMain([] {
		              return requesterPlayerFilter == 2 && mapEntry("Crossroads") == nullptr &&
		                     widgGetFromID(psWScreen, MULTIOP_PLAYERS) == nullptr;
	              }),
	              63);
	screenshot(configDir, "lobby-map-chooser");
	clickWidget([] { return requesterScreen ? widgGetFromID(requesterScreen, REQUESTER_PLAYERS_ANY + 3) : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return requesterOpen && requesterPlayerFilter == 4 && mapEntry("Crossroads") != nullptr; }),
	              69);
	clickWidget([] { return mapEntry("Crossroads"); });
	CHECK_OR_EXIT(waitFor([] {
		              return !requesterOpen && std::string(game.map) == "Crossroads" && game.maxPlayers == 4 &&
		                     lobbyUp() && optionsPanel() && optionsPanel()->map()->getString() == "Crossroads (4P)";
	              }),
	              64);
	screenshot(configDir, "lobby-map-chosen");

	clickWidget([] { return row(0)->ready().get(); });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL; }, 120s), 26);
	CHECK_OR_EXIT(onMain([] { return game.alliance == 2 && game.power == POWER_HIGH; }), 27);
	CHECK_OR_EXIT(onMain([] { return std::string(game.map) == "Crossroads"; }), 68);
	screenshot(configDir, "skirmish-game");
	quitProgram();
}

// A seat-kind request still waiting to be shown; the game's start takes it down.
bool queueSlotTypeRequest(const char *tag)
{
	return onMain([tag] {
		VX_Notification notice;
		notice.contentTitle = "Do you want to play?";
		notice.contentText = "The host of this game wants to know if you'd like to play?";
		notice.tag = tag;
		addNotification(notice, VX_Notification_Trigger(3600 * 1000));
		return isNotificationTagPresent(tag);
	});
}

void hostDriver()
{
	hostLobbyFromTheMenus([] { return currentLobbyScreen() != nullptr; });
	// Before hosting starts nobody has joined to object: a map with more slots and one with fewer both take.
	chooseMapForAnyPlayerCount("Crossroads", 4, 76);
	chooseMapForAnyPlayerCount("Duel", 2, 78);
	clickWidget([] { return allianceChoice(ALLIANCES_TEAMS); });
	clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_STARTHOSTING); });
	CHECK_OR_EXIT(waitFor([] { return isLobbyActive() && NetPlay.isHost && row(0) != nullptr; }), 33);
	std::ofstream(configDir + "/../hosting") << "1";
	// The joiner arrives in slot 1, says hello, moves to the second team and readies.
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].allocated; }, 90s), 34);
	CHECK_OR_EXIT(waitFor([] { return roomHas("hello from the joiner"); }, 60s), 35);
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].team == 1 && NetPlay.players[1].ready; }, 60s), 36);
	screenshot(configDir, "lobby-host");
	// The spectators tab lists the open spectator seats; the host's button under it opens one more.
	CHECK_OR_EXIT(waitFor([] { return tabs() != nullptr && tabs()->tabs()[0]->joinedCount == 2; }), 70);
	clickWidget([] { return tabs() ? tabs()->tabs()[1].get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] {
		              return tabs()->getDisplayView() == VxPlayerBoxTabs::PlayerDisplayView::Spectators &&
		                     !row(0)->visible();
	              }),
	              71);
	clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_ADD_SPECTATOR); });
	CHECK_OR_EXIT(waitFor([] {
		              return NetPlay.players[13].isSpectator && NetPlay.players[13].ai == AI_OPEN && row(13) &&
		                     row(13)->visible() && tabs()->tabs()[1]->totalCount == 1;
	              }),
	              72);
	screenshot(configDir, "lobby-host-spectators");
	clickWidget([] { return tabs() ? tabs()->tabs()[0].get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return row(0)->visible() && !row(13)->visible(); }), 73);
	CHECK_OR_EXIT(queueSlotTypeRequest("slotType::request::1"), 75);
	clickWidget([] { return row(0) ? row(0)->ready().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL; }, 120s), 37);
	CHECK_OR_EXIT(onMain([] { return !isNotificationTagPresent("slotType::request::1"); }), 74);
	screenshot(configDir, "game-host");
	// The joiner leaves first; then the host quits.
	waitFor([] { return !NetPlay.players[1].allocated; }, 30s);
	quitProgram();
}

void joinerDriver()
{
	const std::string address = std::string("127.0.0.1:") + getenv("VX_LOBBYWINDOW_PORT");
	joinFromTheMenus(address, [] { return lobbyUp() && ingame.localOptionsReceived && selectedPlayer == 1; });
	// A direct join by address is remembered for the field's menu.
	CHECK_OR_EXIT(onMain([&address] { return vex_getServerName() == address; }), 44);
	screenshot(configDir, "lobby-joiner");
	auto *chat = onMain([] { return dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX)); });
	CHECK_OR_EXIT(chat != nullptr, 51);
	clickWidget([chat] { return chat->edit().get(); });
	typeText("hello from the joiner");
	tapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
	CHECK_OR_EXIT(waitFor([] { return roomHas("hello from the joiner"); }), 52);
	clickWidget([] { return row(1) ? row(1)->team().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return onOverlay(MULTIOP_TEAMCHOOSER + 1) != nullptr; }), 53);
	screenshot(configDir, "lobby-joiner-team-chooser");
	clickWidget([] { return onOverlay(MULTIOP_TEAMCHOOSER + 1); });
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].team == 1; }), 54);
	CHECK_OR_EXIT(queueSlotTypeRequest("slotType::request"), 58);
	clickWidget([] { return row(1) ? row(1)->ready().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].ready; }), 55);
	screenshot(configDir, "lobby-joiner-ready");
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL; }, 120s), 56);
	CHECK_OR_EXIT(onMain([] { return !isNotificationTagPresent("slotType::request"); }), 57);
	screenshot(configDir, "game-joiner");
	quitProgram();
}

// One program in a fresh run of this test binary; returns its pid.
pid_t startSession(const std::string &role, const std::string &dir, uint16_t port)
{
	std::filesystem::create_directories(dir + "/shots");
	// These sessions are about the lobby: the notice that the bundled data has no videos stays away.
	std::ofstream(dir + "/notifications.json") << R"({"notifications": {"campaignVideoNotification": {"skip": true}}})";
	// The host stays on this machine: no port mapping on the router and no lobby server listing.
	std::ofstream(dir + "/config") << "[General]\nportMapping=0\nlobbyserver=\"\"\n";
	return startSessionProcess("LobbyWindowSession.DISABLED_Run",
	                           {{"VX_LOBBYWINDOW_ROLE", role},
	                            {"VX_LOBBYWINDOW_CONFIG", dir},
	                            {"VX_LOBBYWINDOW_PORT", std::to_string(port)}},
	                           dir + "/../" + role + ".txt");
}

std::string readFile(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

} // namespace

// The program of one session; started only by the tests below.
TEST(LobbyWindowSession, DISABLED_Run)
{
	const char *role = getenv("VX_LOBBYWINDOW_ROLE");
	const char *dir = getenv("VX_LOBBYWINDOW_CONFIG");
	const char *port = getenv("VX_LOBBYWINDOW_PORT");
	ASSERT_TRUE(role && dir && port);
	configDir = dir;
	const std::string which = role;
	runProgramWithCommandLine(which == "skirmish" ? skirmishDriver : which == "host" ? hostDriver : joinerDriver,
	                          {"vexmoor", "--configdir=" + configDir, "--resolution=800x600", "--gfxbackend=opengl",
	                           "--nosound", std::string("--gameport=") + port});
}

TEST(LobbyWindow, ASkirmishIsSetUpAndStartedFromTheMenus)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxlobbywin");
	const std::string root = folder.path();
	ASSERT_FALSE(root.empty());
	const std::string dir = root + "/skirmish";
	EXPECT_EQ(waitChild(startSession("skirmish", dir, 0), 240), 0) << readFile(root + "/skirmish.txt");
	for (const char *shot : {"lobby-skirmish", "lobby-chat-typed", "lobby-ai-chooser", "lobby-team-chooser", "lobby-skirmish-ready-box",
	                         "lobby-position-chooser", "lobby-colour-faction-chooser", "lobby-options", "lobby-map-chooser", "lobby-map-chosen",
	                         "skirmish-game"})
		EXPECT_TRUE(std::filesystem::exists(dir + "/shots/" + shot + ".png")) << shot;
}

TEST(LobbyWindow, AHostedGameIsJoinedFromAnotherProcessAndStarted)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxlobbynet");
	const std::string root = folder.path();
	ASSERT_FALSE(root.empty());
	const uint16_t port = loopbackFreePort();
	const pid_t host = startSession("host", root + "/host", port);
	for (int i = 0; i < 1200 && !std::filesystem::exists(root + "/hosting"); ++i)
		std::this_thread::sleep_for(50ms);
	const pid_t joiner = startSession("joiner", root + "/joiner", port);
	const int joinerCode = waitChild(joiner, 300);
	const int hostCode = waitChild(host, 120);
	EXPECT_EQ(hostCode, 0) << readFile(root + "/host.txt");
	EXPECT_EQ(joinerCode, 0) << readFile(root + "/joiner.txt");
	for (const char *shot : {"host/shots/lobby-host", "host/shots/lobby-host-spectators", "host/shots/game-host", "joiner/shots/game-browser",
	                         "joiner/shots/lobby-joiner",
	                         "joiner/shots/lobby-joiner-team-chooser", "joiner/shots/game-joiner"})
		EXPECT_TRUE(std::filesystem::exists(root + "/" + shot + ".png")) << shot;
}
} // namespace lobbywindowtest
