// The game browser without a window: which listings become rows under which filters, what the status overlay says,
// what a failed fetch keeps, what the cells of a row show, and what joining a listed game takes from it.
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netlobby/lobbyclient.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/table.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/joiningscreen/joiningscreen.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/gamebrowserform.h"
#include "tests/widget/widget_fixture.h"

#include <cstring>

namespace
{
using netlobby::ConnectionMethod;
using netlobby::ConnectionType;
using netlobby::GameListing;
using netlobby::IPVersion;

// Builds the baseline listing that the tests vary. With the incompatible filter on, minor 104 is
// listed, 99 counts as an older version and 105 as a newer one, so the default must stay equal to
// the minor this build accepts.
GameListing listedGame(const std::string &name, uint32_t players = 2, uint32_t minor = 104)
{
	GameListing listing;
	listing.id = "id-" + name;
	listing.details.version = "4.6.0";
	listing.details.netcodeVersion = {0x4000, minor};
	listing.details.name = name;
	listing.details.host = {"Marek", "cGs="};
	listing.details.map = {"Crossroads", ""};
	listing.details.players = {players, 4};
	listing.connectionTypes = {ConnectionType{ConnectionMethod::TCP, IPVersion::ip4}};
	return listing;
}

GameListing modded(const std::string &name)
{
	GameListing listing = listedGame(name);
	listing.details.mods = {{"Hover Rally", ""}};
	return listing;
}

GameListing ipv6Only(const std::string &name, uint32_t minor = 104)
{
	GameListing listing = listedGame(name, 2, minor);
	listing.connectionTypes.clear(); // no connections count as IPv6-only
	return listing;
}

// Drives one LobbyBrowser by handing it finished fetch results, so no lobby server is contacted.
// Settings, the player name and the network flag are globals shared by the whole test process,
// which is why both SetUp and TearDown put them into a known state.
class GameBrowser : public WidgetInputFixture
{
protected:
	void SetUp() override
	{
		WidgetInputFixture::SetUp();
		vex_setLobbyDisableIPv6(false);
		vex_setLobbyFilterIPv6Only(false);
		NETsetLobbyServerName(NETgetDefaultLobbyServerName());
		// A join reads the local player's profile through the file system, which these tests do not bring up:
		// they join without one, whatever name an earlier test gave the local player.
		std::memcpy(playerName, sPlayer, sizeof(sPlayer));
		// Clearing the first byte is enough to make the name an empty C string. The whole array
		// was copied just before, so TearDown can restore every byte.
		sPlayer[0] = '\0';
		browser = LobbyBrowser::make(nullptr);
		browser->setGeometry(0, 0, 750, 500);
	}
	void TearDown() override
	{
		browser.reset();
		// A join a test started is left as the player's cancel leaves it, and the menus' next choice sets the
		// network flag its mode needs: a later test would otherwise run as the client of a networked game.
		closeJoiningAttemptScreen();
		NetPlay.bComms = false;
		std::memcpy(sPlayer, playerName, sizeof(sPlayer));
		vex_setLobbyDisableIPv6(false);
		vex_setLobbyFilterIPv6Only(false);
		NETsetLobbyServerName(NETgetDefaultLobbyServerName());
		WidgetInputFixture::TearDown();
	}
	char playerName[sizeof(sPlayer)] = {};
	// Takes the success path of the handler that fail() enters with an error. The list is taken by
	// value and moved on, so the caller's vector, such as a case's games, stays intact.
	void show(std::vector<GameListing> games, const std::string &motd = "")
	{
		netlobby::ListResponse response;
		response.games = std::move(games);
		response.motd = motd;
		browser->processAsyncGameListFetchResults(response);
	}
	// The error carries a code and an empty message, so the overlay text the tests expect has to
	// come from the browser's handling of the code.
	void fail(const std::string &code)
	{
		browser->processAsyncGameListFetchResults(tl::unexpected(netlobby::LobbyError{code, "", nullptr}));
	}
	// Folds visibility and text into one value, so text left over in a hidden overlay does not
	// count as shown.
	std::string overlayText() const
	{
		return browser->overlay()->visible() ? browser->overlay()->getString().toStdString() : "";
	}
	// The index is checked by at(), which throws when the row does not exist; tests therefore
	// assert the row count first. The reference does not own the row, so fetch it again after the
	// table has been refilled.
	TableRow &row(size_t index) const { return *browser->table()->getRows().at(index); }
	// The cast is part of the check, because the widget type in a column can depend on the
	// listing: column 1 holds a LobbyGamePlayersWidget for an ordinary game but a
	// LobbyGameIconWidget for one with blindMode 4.
	template <typename Cell> Cell &cell(size_t rowIndex, size_t column) const
	{
		auto *found = dynamic_cast<Cell *>(row(rowIndex).getWidgetAtColumn(column).get());
		EXPECT_NE(found, nullptr) << "row " << rowIndex << " column " << column;
		return *found;
	}

	std::shared_ptr<LobbyBrowser> browser;
};
} // namespace

// One browser serves all cases in turn, so each case states all five switches and its own
// listings; nothing may depend on what the previous case left.
TEST_F(GameBrowser, FiltersDecideTheRowsAndTheOverlaySaysWhyNoneAreLeft)
{
	// The two sizes sit on either side of the counter's limit: 50 dropped listings read "50
	// omitted", while 51 read "50+ omitted".
	const std::vector<GameListing> fiftyModded(50, modded("m")), fiftyOneModded(51, modded("m"));
	// Paired below with an ordinary game that also has 0 players. Hiding empty games drops the
	// ordinary one and keeps this one, which gives the single expected row.
	GameListing matchmakingEmpty = listedGame("Queue", 0);
	matchmakingEmpty.details.blindMode = 2;
	const struct
	{
		const char *what;
		std::vector<GameListing> games;
		bool hideIncompatible, hideEmpty, hideModded, hideIPv6, ipv6Disabled;
		size_t rows;
		// Counts rows that are listed but disabled. An IPv6-only game is one of these when IPv6 is
		// switched off: it stays in the table and its tooltip gives the reason.
		size_t disabledRows;
		std::string overlay; // empty: hidden
		std::string firstTip = "";
	} cases[] = {
	    {"nothing listed", {}, true, false, false, false, false, 0, 0, "No games for your version"},
	    {"nothing listed, empty hidden", {}, true, true, false, false, false, 0, 0,
	     "No games matching filters (0 omitted)"},
	    {"fifty modded", fiftyModded, true, false, true, false, false, 0, 0, "No games matching filters (50 omitted)"},
	    {"fifty-one modded", fiftyOneModded, true, false, true, false, false, 0, 0,
	     "No games matching filters (50+ omitted)"},
	    {"only an older version", {listedGame("Old", 2, 99)}, true, false, false, false, false, 0, 0,
	     "No games for your version"},
	    {"a newer version", {listedGame("New", 2, 105)}, true, false, false, false, false, 0, 0,
	     "There appears to be a game update available!"},
	    {"an empty matchmaking room stays", {matchmakingEmpty, listedGame("Empty", 0)}, true, true, false, false, false, 1, 0,
	     ""},
	    {"IPv6-only hidden", {ipv6Only("Six")}, true, false, false, true, false, 0, 0, "No games for your version"},
	    {"IPv6-only with IPv6 off", {ipv6Only("Six")}, true, false, false, false, true, 1, 1, "", "IPv6-only"},
	    {"incompatible beats IPv6", {ipv6Only("Six", 99)}, false, false, false, false, true, 1, 1, "",
	     "incompatible"},
	    {"a plain game", {listedGame("Plain"), listedGame("Other", 2, 99)}, true, false, false, false, false, 1, 0, ""},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		// The setting and the filters go in before show(), because handling the response already
		// builds the rows from them.
		vex_setLobbyDisableIPv6(c.ipv6Disabled);
		browser->hideIncompatibleGames = c.hideIncompatible;
		browser->hideEmptyGames = c.hideEmpty;
		browser->hideModdedGames = c.hideModded;
		browser->hideIPv6OnlyGames = c.hideIPv6;
		show(c.games);
		// A fatal check, so a wrong row count ends the test here, before the code below asks for a
		// row that may not exist.
		ASSERT_EQ(browser->table()->numRows(), c.rows);
		size_t disabled = 0;
		for (const auto &r : browser->table()->getRows())
			disabled += r->isDisabled() ? 1 : 0;
		EXPECT_EQ(disabled, c.disabledRows);
		EXPECT_EQ(overlayText(), c.overlay);
		if (c.rows > 0)
		{
			// Only reached with at least one row, since row(0) throws on an empty table. The tip
			// needs to contain the expected words, not equal them.
			EXPECT_NE(row(0).getTip().find(c.firstTip), std::string::npos) << row(0).getTip();
		}
	}

	// A filter changed later rebuilds the rows from the same listings; with none kept it changes nothing.
	browser->hideIncompatibleGames = false;
	// The last case left two listings, minors 104 and 99, with one row shown. Dropping the version
	// filter brings the second back without another response, so the browser must keep the
	// listings it filtered out.
	browser->populateTableFromGameList(false);
	EXPECT_EQ(browser->table()->numRows(), 2u);
	show({});
	browser->hideIncompatibleGames = true;
	browser->populateTableFromGameList(false);
	EXPECT_EQ(overlayText(), "No games for your version");
}

TEST_F(GameBrowser, AFailedFetchEmptiesTheListUnlessARateLimitKeepsWhatIsShown)
{
	show({listedGame("One"), listedGame("Two")}, "Welcome");
	EXPECT_EQ(browser->table()->numRows(), 2u);
	EXPECT_EQ(browser->motd()->numItems(), 1u);
	EXPECT_FALSE(browser->overlay()->visible());

	// Two rows are on show at this point, so this failure leaves rows, message of the day and
	// hidden overlay as they were.
	fail("RATE_LIMITED");
	EXPECT_EQ(browser->table()->numRows(), 2u);
	EXPECT_EQ(browser->motd()->numItems(), 1u);
	EXPECT_FALSE(browser->overlay()->visible());

	fail("SERVER_CONNECTION_FAILURE");
	EXPECT_EQ(browser->table()->numRows(), 0u);
	EXPECT_EQ(browser->motd()->numItems(), 0u);
	// The kept listings must go along with the rows; otherwise a later filter change would rebuild
	// the table from games of the failed server.
	EXPECT_TRUE(browser->results().empty());
	EXPECT_EQ(overlayText(), "Failed to connect to lobby server");
	EXPECT_FALSE(browser->overlay()->resetLobbyAddressButton->visible()) << "the address is the default";

	// With nothing shown a rate limit is a failure too; an address of the player's own can be reset.
	NETsetLobbyServerName("127.0.0.1:1");
	// The code that kept the list earlier now reports a failure, because the previous error has
	// already emptied the table.
	fail("RATE_LIMITED");
	EXPECT_EQ(overlayText(), "Failed to connect to lobby server");
	EXPECT_TRUE(browser->overlay()->resetLobbyAddressButton->visible());
	// A failure also has to end the fetch: the browser no longer counts as fetching and the
	// refresh button is back in its neutral state.
	EXPECT_FALSE(browser->isFetching());
	EXPECT_EQ(browser->refresh()->getState(), 0u);
}

TEST_F(GameBrowser, TheCellsOfARowShowTheListing)
{
	GameListing full = listedGame("Full House", 4);
	full.details.players = {4, 4};
	full.details.isPrivate = true;
	// Three bits are set, 1 + 2 + 4 = 7, and the limits label checked below shows three texts
	// joined by " | ".
	full.details.limits = 1 | 2 | 4;
	// One of two seats is taken, so one is free and the spectate button shows. The blind listing
	// sets no spectators and gets no button.
	full.details.spectators = {1, 2};
	GameListing blind = listedGame("Hidden", 3);
	blind.details.blindMode = 4;
	blind.details.alliance = 2;
	blind.details.mods = {{"Hover Rally", ""}, {"Night Fog", ""}};
	GameListing lobby = listedGame("Masked", 3);
	lobby.details.blindMode = 1;
	lobby.details.alliance = 7; // out of range: no alliance text
	// The checks below address rows by number and rely on them following this order: full is 0,
	// blind is 1, lobby is 2.
	show({full, blind, lobby});
	ASSERT_EQ(browser->table()->numRows(), 3u);

	// Without a window no front-end sheet is loaded: an icon asked for is marked missing.
	EXPECT_TRUE(cell<LobbyGameIconWidget>(0, 0).isMissingImage()) << "the lock of a private game";
	// Neither missing nor set means that no icon was requested at all, which differs from the lock
	// above, requested but not loaded.
	EXPECT_FALSE(cell<LobbyGameIconWidget>(1, 0).isMissingImage() || cell<LobbyGameIconWidget>(1, 0).imageId());
	auto &players = cell<LobbyGamePlayersWidget>(0, 1);
	EXPECT_EQ(players.label->getString(), "4/4");
	// A full game's count has its own colour, compared by rgba value; the 3 of 4 game below must
	// get a different palette entry.
	EXPECT_EQ(players.label->fontColour.rgba, pal_Colours[17].rgba);
	EXPECT_EQ(cell<LobbyGamePlayersWidget>(2, 1).label->fontColour.rgba, pal_Colours[61].rgba) << "3 of 4";
	auto &queued = cell<LobbyGameIconWidget>(1, 1);
	EXPECT_EQ(queued.getTip(), "3 players queued");
	EXPECT_EQ(cell<LobbyGameNameWidget>(0, 2).hostLabel->getTip(), "Host Name: Marek\nID: cGs=");

	// blindMode 4 replaces the map name with "Matchmaking", while blindMode 1 leaves "Crossroads"
	// visible. The alliance text comes first and is left out, comma included, when there is none.
	const struct
	{
		size_t row;
		const char *map, *details;
	} maps[] = {{0, "Crossroads", "FFA"}, {1, "Matchmaking", "Teams, Blind Game"}, {2, "Crossroads", "Blind Lobby"}};
	for (const auto &m : maps)
	{
		EXPECT_EQ(cell<LobbyGameMapWidget>(m.row, 3).mapLabel->getString(), m.map);
		EXPECT_EQ(cell<LobbyGameMapWidget>(m.row, 3).detailsLabel->getString(), m.details);
	}
	EXPECT_EQ(cell<LobbyGameModsWidget>(0, 4).modsLabel->getString(), "");
	EXPECT_EQ(cell<LobbyGameModsWidget>(0, 4).limitsLabel->getString(), "No Tanks | No VTOL | No Cyborgs");
	EXPECT_EQ(cell<LobbyGameModsWidget>(1, 4).modsLabel->getString(), "Hover Rally, Night Fog");
	EXPECT_TRUE(cell<LobbyActionWidgets>(0, 5).spectateButton->visible()) << "a free spectator seat";
	EXPECT_FALSE(cell<LobbyActionWidgets>(1, 5).spectateButton->visible()) << "no spectator seats";
}

TEST_F(GameBrowser, JoiningTakesTheGameNameCutToItsFieldAndRefusesAnUnknownIndex)
{
	// A marker that is not a listed name: if it survives the refused join, the game name was not
	// touched.
	std::strcpy(game.name, "before");
	show({listedGame(std::string(200, 'n'))});
	// With one listing the only valid index is 0, so 1 is the first value out of range.
	browser->joinLobbyGame(1, false);
	EXPECT_STREQ(game.name, "before");
	browser->joinLobbyGame(0, true);
	// The 200-character name is longer than the field, so it fills all but the last byte, which
	// stays for the terminator.
	EXPECT_EQ(std::strlen(game.name), sizeof(game.name) - 1);
	EXPECT_EQ(std::string(game.name), std::string(sizeof(game.name) - 1, 'n'));
}

// The mouse rests on a cell or a cell label, so its tooltip shows; a click there still reaches the row and joins.
TEST_F(GameBrowser, ACellShowsItsTooltipUnderTheMouseAndAClickOnItJoinsTheRow)
{
	GameListing queue = listedGame("Queue", 3);
	queue.details.blindMode = 2;
	// Has no players, so its tooltip reads "Matchmaking Room: Open"; a blindMode 4 game with 3
	// players shows "3 players queued" instead.
	GameListing open = listedGame("Open Room", 0);
	open.details.blindMode = 4;
	show({queue, open, listedGame("Plain")});
	ASSERT_EQ(browser->table()->numRows(), 3u);
	auto screen = W_SCREEN::make();
	screen->psForm->attach(browser);
	runFrame(screen); // lays the rows out
	// Without a font the labels have no height of their own: the host line gets one.
	auto &named = cell<LobbyGameNameWidget>(2, 2);
	// Must follow the frame above, since it uses the laid-out cell size. The label takes the lower
	// half: in a cell 40 high it spans 20 to 40, and its centre is at 30.
	named.hostLabel->setGeometry(0, named.height() / 2, named.width(), named.height() / 2);
	// Uses absolute positions because the mouse helpers take screen coordinates, while a cell's
	// own position is relative to its parent.
	const auto centre = [](WIDGET &w) { return std::pair{w.absolutePosX() + w.width() / 2, w.absolutePosY() + w.height() / 2}; };
	const struct
	{
		const char *what;
		// A function, so the cell is looked up when the case runs. The lambdas spell out the
		// reference return type; without it they would return by value instead of the widget in
		// the table.
		std::function<WIDGET &()> widget;
		std::string tip;
	} cases[] = {
	    {"queued players", [&]() -> WIDGET & { return cell<LobbyGameIconWidget>(0, 1); }, "3 players queued"},
	    {"an open room", [&]() -> WIDGET & { return cell<LobbyGameIconWidget>(1, 1); }, "Matchmaking Room: Open"},
	    {"the host label", [&]() -> WIDGET & { return *cell<LobbyGameNameWidget>(2, 2).hostLabel; },
	     "Host Name: Marek\nID: cGs="},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		const auto [x, y] = centre(c.widget());
		frame(screen, [&] { move(x, y); });
		auto over = widgGetMouseOverWidget().lock();
		ASSERT_NE(over, nullptr);
		// Comparing the widget as well as its tip shows that the mouse found this very cell or
		// label, not a parent around it.
		EXPECT_EQ(over.get(), &c.widget());
		EXPECT_EQ(over->getTip(), c.tip);
	}

	std::strcpy(game.name, "before");
	const auto [x, y] = centre(*cell<LobbyGameNameWidget>(2, 2).nameLabel);
	// Press and release go into separate frames at the same point, so the widgets handle them as
	// two steps of one click.
	frame(screen, [&] { press(x, y); });
	frame(screen, [&] { release(x, y); });
	EXPECT_STREQ(game.name, "Plain") << "the click on the name label joined its row";
	// The screen is local to this test while the fixture still holds the browser, so the two are
	// separated before the screen goes away.
	screen->psForm->detach(browser.get());
}
