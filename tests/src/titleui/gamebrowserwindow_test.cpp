// The game browser in a real window: the list of a test lobby server of our own (HTTPS on loopback, started in the
// program's process) is shown, refreshed by the Refresh button and again when the player comes back to the browser,
// and the filters menu opens. Frames are read back as PNGs in the configuration folder.
#include <gtest/gtest.h>

#include "lib/netplay/netsettings.h"
#include "lib/widget/table.h"
#include "lib/widget/tip.h"
#include "src/hci/interfacescreen.h"
#include "src/titleui/frontend.h"
#include "src/titleui/gamebrowsertitleui.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/gamebrowserform.h"
#include "tests/online/testlobby.h"
#include "tests/src/screens/windowdriver.h"

#include <filesystem>
#include <fstream>

namespace gamebrowserwindowtest
{
using namespace windowdriver;

namespace
{
using json = nlohmann::json;

TestLobbyServer *lobbyServer = nullptr;

json listing(const std::string &name, uint32_t players, uint32_t minor, json extra = json::object())
{
	json game = {{"v", "4.6.0"},
	             {"netv", {0x4000, minor}},
	             {"name", name},
	             {"host", {{"name", "Marek"}, {"pk", "cGs="}}},
	             {"map", {"Crossroads", ""}},
	             {"players", {{"cur", players}, {"max", 4}}},
	             {"specs", {{"cur", 0}, {"max", 2}}},
	             {"ally", 2},
	             {"conn", {"tcp"}}};
	game.update(extra);
	return game;
}

std::shared_ptr<LobbyBrowser> browser()
{
	auto screen = std::dynamic_pointer_cast<VxGameBrowserTitleUI>(currentTitleUI);
	return screen ? screen->browser() : nullptr;
}

size_t rows()
{
	auto b = browser();
	return b && !b->isFetching() ? b->table()->numRows() : 0;
}

size_t listRequests()
{
	size_t count = 0;
	for (const auto &request : lobbyServer->received())
		count += request.method == "GET" && request.path == "/api/v1/games" ? 1 : 0;
	return count;
}

bool mainMenuShown()
{
	auto old = std::dynamic_pointer_cast<VxOldTitleUI>(currentTitleUI);
	return old && old->getMode() == MAINMENU && psWScreen && widgGetFromID(psWScreen, FRONTEND_MULTIPLAYER);
}

void driver()
{
	CHECK_OR_EXIT(waitFor(mainMenuShown, 60s), 10);
	const std::string address = lobbyServer->address();
	onMain([address] { NETsetLobbyServerName(address); });
	clickWidget([] { return widgGetFromID(psWScreen, FRONTEND_MULTIPLAYER); });
	clickWidget([] { return psWScreen ? widgGetFromID(psWScreen, FRONTEND_JOIN) : nullptr; });
	// Two of the three listings are for our version; the third is hidden by the initial filter.
	CHECK_OR_EXIT(waitFor([] { return rows() == 2; }, 30s), 11);
	CHECK_OR_EXIT(onMain([] { return !browser()->overlay()->visible() && browser()->motd()->numItems() == 1; }), 12);
	screenshot(configDir, "game-browser-list");

	// Resting on a row's host name shows its tooltip.
	const auto host = onMain(
	    []
	    {
		    auto *name = dynamic_cast<LobbyGameNameWidget *>(browser()->table()->getRows().at(0)->getWidgetAtColumn(2).get());
		    const W_LABEL &label = *name->hostLabel;
		    return std::pair{label.absolutePosX() + 10, label.absolutePosY() + label.height() / 2};
	    });
	pointAt(host.first, host.second);
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  auto over = widgGetMouseOverWidget().lock();
		                  return tooltipState() == TOOLTIP_SHOWN && over && over->getTip().rfind("Host Name: Marek", 0) == 0;
	                  },
	                  30s),
	              18);
	screenshot(configDir, "game-browser-tooltip");

	lobbyServer->addGame("g4", {listing("Late Arrivals", 3, 104, {{"mods", {{{"name", "Hover Rally"}, {"hash", ""}}}}}), {}, "", false});
	clickWidget([] { return browser() ? browser()->refresh().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return rows() == 3; }, 30s), 13);
	CHECK_OR_EXIT(listRequests() == 2, 14);
	screenshot(configDir, "game-browser-refreshed");

	clickWidget([] { return browser() ? browser()->filters().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return browser()->filters()->getState() != 0; }), 15);
	screenshot(configDir, "game-browser-filters");
	clickAt(20, 590); // a press outside the menu closes it
	CHECK_OR_EXIT(waitFor([] { return browser() && browser()->filters()->getState() == 0; }), 16);

	// Coming back to the browser from a screen it led to fetches the list again.
	onMain(
	    []
	    {
		    auto screen = currentTitleUI;
		    switchTitleUI(std::make_shared<VxMsgBoxTitleUI>("Away", "and back", screen));
		    switchTitleUI(screen);
	    });
	CHECK_OR_EXIT(waitFor([] { return listRequests() == 3 && rows() == 3; }, 30s), 17);

	SDL_Event quit{};
	quit.type = SDL_EVENT_QUIT;
	SDL_PushEvent(&quit);
}
} // namespace

// The program of the test below, in a process of its own; its lobby server runs in that process too.
TEST(GameBrowserWindowSession, DISABLED_Run)
{
	const char *dir = getenv("VX_GAMEBROWSER_CONFIG");
	ASSERT_TRUE(dir);
	configDir = dir;
	TestCertificateAuthority authority;
	ASSERT_TRUE(authority.ok());
	trustTestAuthority(authority);
	lobbyServer = new TestLobbyServer(authority); // lives until the process ends
	ASSERT_TRUE(lobbyServer->ok());
	lobbyServer->motd = "Welcome to the Vexmoor test lobby. Be kind to new commanders.";
	lobbyServer->addGame("g1", {listing("Friday Night Skirmish", 2, 104), {}, "", false});
	lobbyServer->addGame("g2", {listing("Old Timers", 1, 99), {}, "", false});
	lobbyServer->addGame("g3", {listing("Full House", 4, 104, {{"private", true}, {"lim", 5}}), {}, "", false});
	runProgramWithDriver(driver);
}

TEST(GameBrowserWindow, TheLobbysGamesAreListedAndRefreshed)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxbrowserwin");
	const std::string root = folder.path();
	ASSERT_FALSE(root.empty());
	const std::string dir = root + "/config";
	std::filesystem::create_directories(dir + "/shots");
	std::ofstream(dir + "/notifications.json") << R"({"notifications": {"campaignVideoNotification": {"skip": true}}})";
	const pid_t pid = startSessionProcess("GameBrowserWindowSession.DISABLED_Run", {{"VX_GAMEBROWSER_CONFIG", dir}},
	                                      root + "/session.txt");
	const int code = waitChild(pid, 240);
	std::ifstream log(root + "/session.txt");
	std::stringstream text;
	text << log.rdbuf();
	EXPECT_EQ(code, 0) << text.str();
	for (const char *shot : {"game-browser-list", "game-browser-tooltip", "game-browser-refreshed", "game-browser-filters"})
		EXPECT_TRUE(std::filesystem::exists(dir + "/shots/" + shot + ".png")) << shot;
}
} // namespace gamebrowserwindowtest
