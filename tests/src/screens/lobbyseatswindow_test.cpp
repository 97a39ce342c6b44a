// Seats in a hosted lobby, in real windows: a joiner moves from its player seat to a spectator seat, the host gives
// the free seat to a computer player and asks the spectator to play; it agrees, and with every seat taken the host's
// pop-up opens the chooser of the seat to swap it into, where the host picks the computer's seat. Then the host's
// lobby options: the join policies of a game no lobby lists, and closing the spectator seats.
// Each program is a fresh run of this test binary; frames are read back as PNGs in its configuration folder.
#include <gtest/gtest.h>

#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "src/comms/notifications.h"
#include "src/comms/notifications_local.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/lobbyscreen/lobbymappreview.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/screens/lobbyscreen/positionchooser.h"
#include "src/titleui/widgets/lobbyhostoptions.h"
#include "src/titleui/widgets/optionsdropdown.h"
#include "src/titleui/widgets/optionsform.h"
#include "src/titleui/widgets/playerboxtabs.h"
#include "tests/netplay/loopback.h"
#include "tests/src/screens/lobbywindow.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lobbyseatswindowtest
{
using namespace lobbywindow;

namespace
{
constexpr uint32_t kSpectatorSeat = 13;
constexpr uint32_t kTeamChooserForm = 102800;
constexpr uint32_t kMoveSpectatorButton = 10288;
constexpr uint32_t kNoticeActionButton = 2;

// A button of the open team chooser by its tip ("Move to Spectators", "Ask Spectator to Play").
WIDGET *teamChooserButton(const std::string &tip)
{
	WIDGET *form = onOverlay(kTeamChooserForm);
	for (size_t i = 0; form && i < form->children().size(); ++i)
	{
		WIDGET *child = form->children()[i].get();
		if (child->id == kMoveSpectatorButton && child->getTip() == tip)
			return child;
	}
	return nullptr;
}

// The pop-up shown at the top, when it carries the tag.
std::shared_ptr<W_NOTIFICATION> shownNotice(const std::string &tag)
{
	auto panel = currentNotificationWidget();
	return panel && panel->getRequest()->state == VX_Notification_State::shown &&
	               panel->getRequest()->notification.tag == tag
	           ? panel
	           : nullptr;
}

// Clicks the action button of the shown pop-up with the tag until the pop-up is gone. The pop-ups' screen has a
// hidden root that lets clicks beside the panel through, so the button is clicked where it is; a click that lands
// while the panel still slides is repeated where it is then.
bool clickNoticeAction(const std::string &tag)
{
	for (int attempt = 0; attempt < 5; ++attempt)
	{
		const auto centre = onMain([tag] {
			auto panel = shownNotice(tag);
			WIDGET *button = panel ? widgFormGetFromID(panel, kNoticeActionButton).get() : nullptr;
			return button ? std::make_pair(button->absolutePosX() + button->width() / 2,
			                               button->absolutePosY() + button->height() / 2)
			              : std::make_pair(-1, -1);
		});
		if (centre.first < 0)
			return false;
		clickAt(centre.first, centre.second);
		if (waitFor([tag] { return shownNotice(tag) == nullptr; }, 5s))
			return true;
	}
	return false;
}

// The host's lobby options, while open (main thread only).
LobbyHostOptionsForm *hostOptions()
{
	VxPlayerBoxTabs *strip = tabs();
	auto overlay = strip ? strip->optionsOverlay() : nullptr;
	if (!overlay || overlay->psForm->children().empty() || overlay->psForm->children()[0]->children().empty())
		return nullptr;
	return dynamic_cast<LobbyHostOptionsForm *>(overlay->psForm->children()[0]->children()[0].get());
}

VxOptionsDropdownWidget *hostOptionValue(const std::string &optionId)
{
	LobbyHostOptionsForm *form = hostOptions();
	return form ? dynamic_cast<VxOptionsDropdownWidget *>(form->options()->valueWidget(optionId).get()) : nullptr;
}

void seatsHostDriver()
{
	hostLobbyFromTheMenus([] { return currentLobbyScreen() != nullptr; });
	clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_STARTHOSTING); });
	CHECK_OR_EXIT(waitFor([] { return isLobbyActive() && NetPlay.isHost && row(0) != nullptr; }), 33);
	// Slot 1 stays the joiner's; the seats beyond it are closed, so that a computer in slot 1 fills the game.
	onMain([] {
		for (uint32_t slot = 2; slot < game.maxPlayers; ++slot)
		{
			NetPlay.players[slot].ai = AI_CLOSED;
			NETBroadcastSinglePlayerInfo(slot);
		}
		currentLobbyScreen()->addPlayerBox(true);
	});
	// The whole map shown with the lobby hidden: the lobby comes back by itself after a while.
	CHECK_OR_EXIT(onMain([] {
		              loadMapPreview(true);
		              return hideTime != 0;
	              }),
	              49);
	CHECK_OR_EXIT(waitFor([] { return hideTime == 0; }), 50);
	std::ofstream(configDir + "/../hosting") << "1";
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].allocated; }, 90s), 34);
	// One spectator seat, opened under the spectators tab.
	clickWidget([] { return tabs() ? tabs()->tabs()[1].get() : nullptr; });
	clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_ADD_SPECTATOR); });
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[kSpectatorSeat].isSpectator && row(kSpectatorSeat); }), 35);
	clickWidget([] { return tabs() ? tabs()->tabs()[0].get() : nullptr; });
	// The joiner asks to spectate and takes the seat; its player seat is open again.
	CHECK_OR_EXIT(waitFor([] {
		              return NetPlay.players[kSpectatorSeat].allocated && !NetPlay.players[1].allocated &&
		                     roomHas("has moved to Spectators");
	              }),
	              36);
	const std::string joinerName = onMain([] { return std::string(NetPlay.players[kSpectatorSeat].name); });
	screenshot(configDir, "host-joiner-spectates");
	// A computer player takes the free seat.
	clickWidget([] { return row(1) ? row(1)->player().get() : nullptr; });
	clickWidget([] { return firstComputerPlayerChoice(); });
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].ai >= 0 && onOverlay(MULTIOP_AI_FORM) == nullptr; }), 37);
	// The host, on the spectators tab, asks the spectator to play; the spectator agrees, but every seat is taken,
	// so the host's pop-up asks it to choose one.
	clickWidget([] { return tabs() ? tabs()->tabs()[1].get() : nullptr; });
	clickWidget([] { return row(kSpectatorSeat) && row(kSpectatorSeat)->visible() ? row(kSpectatorSeat)->team().get()
	                                                                             : nullptr; });
	clickWidget([] { return teamChooserButton("Ask Spectator to Play"); });
	CHECK_OR_EXIT(waitFor([] { return shownNotice("slotType::request::13") != nullptr; }, 90s), 38);
	waitFrames(10);
	screenshot(configDir, "host-swap-request");
	CHECK_OR_EXIT(clickNoticeAction("slotType::request::13"), 42);
	// The chooser lies over the players tab's rows; the host's own row cannot be picked.
	CHECK_OR_EXIT(waitFor([] {
		              auto lobby = currentLobbyScreen();
		              return lobby && lobby->playerSlotSwapChooserUp == kSpectatorSeat && positionRowOver(1) &&
		                     positionRowOver(1)->visible() &&
		                     tabs()->getDisplayView() == VxPlayerBoxTabs::PlayerDisplayView::Players;
	              }),
	              39);
	CHECK_OR_EXIT(onMain([] {
		              W_BUTTON *hostRow = positionRowOver(0);
		              return hostRow && (hostRow->getState() & WBUT_DISABLED) != 0 &&
		                     hostRow->getTip() == "Cannot swap with host" &&
		                     positionRowOver(1)->getTip() == "Click to swap player to this slot" &&
		                     widgGetFromID(currentLobbyScreen()->inlineChooserOverlayScreen, FRONTEND_SIDETEXT_CHOOSER);
	              }),
	              40);
	screenshot(configDir, "host-swap-chooser");
	clickWidget([] { return positionRowOver(1); });
	CHECK_OR_EXIT(waitFor([joinerName] {
		              return NetPlay.players[1].allocated && joinerName == NetPlay.players[1].name &&
		                     !NetPlay.players[kSpectatorSeat].allocated &&
		                     !currentLobbyScreen()->playerSlotSwapChooserUp &&
		                     onOverlay(MULTIOP_AI_FORM) == nullptr &&
		                     roomHas("Spectator " + joinerName + " has moved to Players");
	              }),
	              41);
	screenshot(configDir, "host-after-swap");
	// The joiner leaves first.
	CHECK_OR_EXIT(waitFor([] { return !NetPlay.players[1].allocated; }, 90s), 43);

	// The gear beside the tabs opens the host's lobby options over the lobby. The game is listed in no lobby, so
	// the join policies cannot be changed and show their "allow" choices; the empty spectator seat is open.
	clickWidget([] { return tabs() ? tabs()->options().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return hostOptions() != nullptr && !hostOptions()->options()->children().empty(); }),
	              44);
	waitFrames(5);
	CHECK_OR_EXIT(onMain([] {
		              const std::pair<const char *, const char *> policies[] = {
		                  {"mp.hostjoinoptions.botprot", "Disabled"},
		                  {"mp.hostjoinoptions.proxyips", "Allow"},
		                  {"mp.hostjoinoptions.hostingips", "Allow"},
		                  {"mp.hostjoinoptions.lobbyjoinbypass", "Allow All"}};
		              for (const auto &[id, shown] : policies)
			              if (!hostOptions()->options()->optionRow(id)->wrapper()->unavailable() ||
			                  hostOptionValue(id)->shownText() != shown)
				              return false;
		              return hostOptionValue("mp.spectatorjoin")->shownText() == "Allow" &&
		                     !hostOptions()->options()->optionRow("mp.spectatorjoin")->wrapper()->unavailable() &&
		                     hostOptionValue("mp.locked.teams")->shownText() == "Allow Change";
	              }),
	              45);
	screenshot(configDir, "host-lobby-options");
	// "Off" closes the spectator seat nobody holds; Escape closes the options.
	clickWidget([] { return hostOptionValue("mp.spectatorjoin"); });
	CHECK_OR_EXIT(waitFor([] { return hostOptionValue("mp.spectatorjoin")->isOpen(); }), 46);
	waitFrames(5);
	clickWidget([]() -> WIDGET * {
		VxOptionsDropdownWidget *dropdown = hostOptionValue("mp.spectatorjoin");
		ScrollableListWidget *list = dropdown ? dropdown->openList() : nullptr;
		for (size_t i = 0; list && i < list->numItems(); ++i)
			if (dropdown->getItem(i)->getString() == "Off")
				return list->item(i).get();
		return nullptr;
	});
	CHECK_OR_EXIT(waitFor([] {
		              return NetPlay.players[kSpectatorSeat].ai == AI_CLOSED &&
		                     !NetPlay.players[kSpectatorSeat].isSpectator &&
		                     hostOptionValue("mp.spectatorjoin")->shownText() == "Off";
	              }),
	              47);
	screenshot(configDir, "host-lobby-options-no-spectators");
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return tabs()->optionsOverlay() == nullptr; }), 48);
	quitProgram();
}

void seatsJoinerDriver()
{
	joinFromTheMenus(std::string("127.0.0.1:") + getenv("VX_LOBBYSEATS_PORT"),
	                 [] { return lobbyUp() && ingame.localOptionsReceived && selectedPlayer == 1; });
	// Once the host has a spectator seat open, the joiner's team chooser offers the move.
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[kSpectatorSeat].isSpectator; }), 60);
	clickWidget([] { return row(1) ? row(1)->team().get() : nullptr; });
	clickWidget([] { return teamChooserButton("Move to Spectators"); });
	CHECK_OR_EXIT(waitFor([] { return selectedPlayer == kSpectatorSeat && NetPlay.players[kSpectatorSeat].allocated; }),
	              61);
	screenshot(configDir, "joiner-spectates");
	// The host asks it to play: its pop-up's "Yes" answers.
	CHECK_OR_EXIT(waitFor([] { return shownNotice("slotType::request") != nullptr; }, 90s), 62);
	waitFrames(10);
	screenshot(configDir, "joiner-asked-to-play");
	CHECK_OR_EXIT(clickNoticeAction("slotType::request"), 67);
	CHECK_OR_EXIT(waitFor([] { return selectedPlayer == 1 && roomHas("has moved to Players"); }, 90s), 63);
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].allocated && !NetPlay.players[1].isSpectator; }), 64);
	screenshot(configDir, "joiner-plays-again");
	quitProgram();
}

std::string readLog(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

pid_t startSeatsSession(const std::string &root, const std::string &role, uint16_t port)
{
	const std::string dir = root + "/" + role;
	std::filesystem::create_directories(dir + "/shots");
	// The sessions are about the lobby: the notice that the bundled data has no videos stays away.
	std::ofstream(dir + "/notifications.json") << R"({"notifications": {"campaignVideoNotification": {"skip": true}}})";
	// The host stays on this machine: no port mapping on the router and no lobby server listing.
	std::ofstream(dir + "/config") << "[General]\nportMapping=0\nlobbyserver=\"\"\n";
	return startSessionProcess("LobbySeatsWindowSession.DISABLED_Run",
	                           {{"VX_LOBBYSEATS_ROLE", role},
	                            {"VX_LOBBYSEATS_CONFIG", dir},
	                            {"VX_LOBBYSEATS_PORT", std::to_string(port)}},
	                           root + "/" + role + ".txt");
}
} // namespace

// The program of one session; started only by the test below.
TEST(LobbySeatsWindowSession, DISABLED_Run)
{
	const char *role = getenv("VX_LOBBYSEATS_ROLE");
	const char *dir = getenv("VX_LOBBYSEATS_CONFIG");
	const char *port = getenv("VX_LOBBYSEATS_PORT");
	ASSERT_TRUE(role && dir && port);
	configDir = dir;
	runProgramWithDriver(std::string(role) == "host" ? seatsHostDriver : seatsJoinerDriver,
	                     {std::string("--gameport=") + port});
}

TEST(LobbySeatsWindow, ASpectatorAsksToPlayAndTheHostSwapsItIntoTheComputersSeat)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxlobbyseats");
	const std::string root = folder.path();
	ASSERT_FALSE(root.empty());
	const uint16_t port = loopbackFreePort();
	const pid_t host = startSeatsSession(root, "host", port);
	for (int i = 0; i < 1200 && !std::filesystem::exists(root + "/hosting"); ++i)
		std::this_thread::sleep_for(50ms);
	const pid_t joiner = startSeatsSession(root, "joiner", port);
	const int joinerCode = waitChild(joiner, 300);
	const int hostCode = waitChild(host, 120);
	EXPECT_EQ(hostCode, 0) << readLog(root + "/host.txt");
	EXPECT_EQ(joinerCode, 0) << readLog(root + "/joiner.txt");
	for (const char *shot : {"host/shots/host-joiner-spectates", "host/shots/host-swap-request",
	                         "host/shots/host-swap-chooser", "host/shots/host-after-swap",
	                         "host/shots/host-lobby-options", "host/shots/host-lobby-options-no-spectators",
	                         "joiner/shots/joiner-spectates", "joiner/shots/joiner-asked-to-play",
	                         "joiner/shots/joiner-plays-again"})
		EXPECT_TRUE(std::filesystem::exists(root + "/" + shot + ".png")) << shot;
}
} // namespace lobbyseatswindowtest
