// The lobby's game options panel: what each role sees, the host choosing values, a client only marking the values
// it prefers, locked rows, and maps without scavengers.
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/widget/editbox.h"
#include "lib/widget/screen.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/optionprefs.h"
#include "lib/netplay/netlisting.h"
#include "lib/widget/popover.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/lobbyoptions.h"
#include "src/titleui/widgets/lobbypasswordpopover.h"
#include "src/titleui/widgets/optionsform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
enum class Role
{
	Skirmish,
	Host,
	Client,
};

class LobbyOptions : public ::testing::Test
{
protected:
	void SetUp() override
	{
		widgStartup();
		NET_InitPlayers(true, true);
		game = MULTIPLAYERGAME();
		ingame = MULTIPLAYERINGAME();
		currentLockedOptions() = LockedOptions();
		NETresetGamePassword(); // as a lobby's start does: a password of an earlier test's game is not this one's
		// Hosting a lobby forgets every slot's preferred values: a slot's left from an earlier test's game would be
		// counted in this one's votes.
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			resetMultiOptionPrefValues(slot);
		snprintf(game.map, sizeof(game.map), "%s", "Valley-T2");
		snprintf(game.name, sizeof(game.name), "%s", "Friday game");
		game.maxPlayers = 8;
		game.alliance = NO_ALLIANCES;
		game.scavengers = SCAVENGERS;
		keptSelected = selectedPlayer;
		keptRealSelected = realSelectedPlayer;
		selectedPlayer = realSelectedPlayer = 1;
		NetPlay.hostPlayer = 0;
		snprintf(NetPlay.players[0].name, sizeof(NetPlay.players[0].name), "%s", "Hostess");
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			NETcreateQueue(NETnetQueue(slot));
		NETcreateQueue(NETbroadcastQueue());
		realTime = 10000;
		screen = W_SCREEN::make();
	}
	void TearDown() override
	{
		panel.reset();
		screen.reset();
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			resetMultiOptionPrefValues(slot);
		NET_InitPlayers(true, true);
		NetPlay.isHost = false;
		NetPlay.bComms = false;
		game = MULTIPLAYERGAME();
		ingame = MULTIPLAYERINGAME();
		currentLockedOptions() = LockedOptions();
		widgShutdown();
		// Later tests of the process see the seat they would have had without this one.
		selectedPlayer = keptSelected;
		realSelectedPlayer = keptRealSelected;
	}
	void make(Role role, bool challenge = false)
	{
		ingame.side = role == Role::Client ? InGameSide::MULTIPLAYER_CLIENT : InGameSide::HOST_OR_SINGLEPLAYER;
		NetPlay.bComms = role != Role::Skirmish;
		NetPlay.isHost = role == Role::Host;
		panel = VxMultiLobbyOptionsImpl::make(challenge, nullptr);
		screen->psForm->attach(panel);
		panel->setGeometry(0, 0, 280, 360);
	}
	static void click(const std::shared_ptr<W_BUTTON> &button)
	{
		ASSERT_NE(button, nullptr);
		W_CONTEXT context;
		button->clicked(&context, WKEY_PRIMARY);
		button->released(&context, WKEY_PRIMARY);
	}
	static std::shared_ptr<VxLobbyMultiOptionButton> option(const std::shared_ptr<LobbyMultiOptionsChoiceWidget> &row,
	                                                        int value)
	{
		return std::dynamic_pointer_cast<VxLobbyMultiOptionButton>(row->getButtonByValue(value));
	}
	std::shared_ptr<W_SCREEN> screen;
	std::shared_ptr<VxMultiLobbyOptionsImpl> panel;
	uint32_t keptSelected = 0;
	uint32_t keptRealSelected = 0;
};
} // namespace

TEST_F(LobbyOptions, EachRoleSeesItsStatusNameAndMapRows)
{
	struct Case
	{
		Role role;
		bool challenge;
		const char *title, *value, *name;
		bool nameEditable, techRow;
	};
	const Case cases[] = {
	    {Role::Skirmish, false, "Skirmish:", "Local (Offline)", "One-Player Skirmish", false, true},
	    {Role::Skirmish, true, "Challenge:", "Local (Offline)", "Friday game", false, false},
	    {Role::Host, false, "Hosting:", "Open (Public)", "Friday game", true, true},
	    {Role::Client, false, "Connected to Host:", "Hostess", "Friday game", false, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.title + std::string(c.challenge ? " challenge" : ""));
		panel.reset();
		make(c.role, c.challenge);
		EXPECT_EQ(panel->status()->title(), c.title);
		EXPECT_EQ(panel->status()->value(), c.value);
		EXPECT_EQ(panel->gameName()->getString(), c.name);
		EXPECT_EQ((panel->gameName()->editState() & WEDB_DISABLED) == 0, c.nameEditable);
		ASSERT_NE(panel->map(), nullptr);
		EXPECT_EQ(panel->map()->getString(), "Valley (8P)");
		// Without a lobby screen to open it on, the chooser is never offered.
		EXPECT_NE(panel->mapChooserButton()->getState() & WBUT_DISABLED, 0u);
		EXPECT_EQ(panel->tech() != nullptr, c.techRow);
	}
	// A password-locked hosted game says so.
	NetPlay.GamePassworded = true;
	panel.reset();
	make(Role::Host);
	EXPECT_EQ(panel->status()->value(), "Password-Protected (Private)");
	NetPlay.GamePassworded = false;
	// In a simple blind lobby a client has no map row; its host still has.
	game.blindMode = BLIND_LOBBY_SIMPLE_LOBBY;
	panel.reset();
	make(Role::Client);
	EXPECT_EQ(panel->map(), nullptr);
	panel.reset();
	make(Role::Host);
	EXPECT_NE(panel->map(), nullptr);
}

TEST_F(LobbyOptions, TheHostChoosesAValueAndEveryPlayerMustReadyAgain)
{
	make(Role::Host);
	NetPlay.players[1].allocated = true;
	NetPlay.players[1].ready = true;
	ingame.joiningInProgress[1] = true; // still in the lobby
	// Choosing the current value again changes nothing.
	click(option(panel->alliances(), NO_ALLIANCES));
	EXPECT_EQ(game.alliance, NO_ALLIANCES);
	EXPECT_TRUE(NetPlay.players[1].ready);
	click(option(panel->alliances(), ALLIANCES_TEAMS));
	EXPECT_EQ(game.alliance, ALLIANCES_TEAMS);
	EXPECT_FALSE(NetPlay.players[1].ready);
	EXPECT_NE(option(panel->alliances(), ALLIANCES_TEAMS)->getState() & WBUT_LOCK, 0u);
	EXPECT_TRUE(option(panel->alliances(), ALLIANCES_TEAMS)->isSelected);
	click(option(panel->power(), POWER_HIGH));
	click(option(panel->base(), CAMP_WALLS));
	click(option(panel->tech(), TECH_3));
	click(option(panel->scavengers(), ULTIMATE_SCAVENGERS));
	EXPECT_EQ(game.power, POWER_HIGH);
	EXPECT_EQ(game.base, CAMP_WALLS);
	EXPECT_EQ(game.techLevel, 3u);
	EXPECT_EQ(game.scavengers, ULTIMATE_SCAVENGERS);

	// A locked row is disabled on the host and refuses a choice.
	currentLockedOptions().power = true;
	panel->refreshData();
	EXPECT_NE(option(panel->power(), POWER_LOW)->getState() & WBUT_DISABLED, 0u);
	panel->power()->enable(true); // even a button that was left enabled cannot choose
	click(option(panel->power(), POWER_LOW));
	EXPECT_EQ(game.power, POWER_HIGH);
}

TEST_F(LobbyOptions, AClientMarksPreferencesButNeverChangesAnOption)
{
	make(Role::Client);
	NetPlay.players[1].allocated = true;
	auto high = option(panel->power(), POWER_HIGH);
	ASSERT_NE(high, nullptr);
	EXPECT_EQ(high->drawUnavailable, 1);
	EXPECT_FALSE(high->showVotes);
	click(high);
	EXPECT_EQ(game.power, POWER_LOW);
	EXPECT_TRUE(hasMultiOptPrefValue(POWER_HIGH));
	EXPECT_TRUE(high->hasLocalVote);
	// A second click within a second is not taken; one later removes the mark.
	realTime += 500;
	click(high);
	EXPECT_TRUE(hasMultiOptPrefValue(POWER_HIGH));
	realTime += 1000;
	click(high);
	EXPECT_FALSE(hasMultiOptPrefValue(POWER_HIGH));
	EXPECT_FALSE(high->hasLocalVote);
	// A locked option stays open to a client's preference.
	currentLockedOptions().scavengers = true;
	panel->refreshData();
	EXPECT_EQ(option(panel->scavengers(), NO_SCAVENGERS)->getState() & WBUT_DISABLED, 0u);
}

TEST_F(LobbyOptions, TheHostSeesHowManyPlayersPreferAValue)
{
	make(Role::Host);
	setMultiOptPrefValue(ALLIANCES, true); // the host's own slot is 1 here
	selectedPlayer = 2;
	setMultiOptPrefValue(ALLIANCES, true);
	selectedPlayer = 15; // a spectator's preference is not counted
	setMultiOptPrefValue(ALLIANCES, true);
	selectedPlayer = 1;
	panel->refreshData();
	EXPECT_EQ(option(panel->alliances(), ALLIANCES)->voteTotal, 2);
	EXPECT_TRUE(option(panel->alliances(), ALLIANCES)->showVotes);
	EXPECT_EQ(option(panel->alliances(), NO_ALLIANCES)->voteTotal, 0);
	EXPECT_FALSE(option(panel->alliances(), ALLIANCES)->hasLocalVote);
}

TEST_F(LobbyOptions, AMapWithoutScavengersOffersOnlyNoScavengers)
{
	for (Role role : {Role::Host, Role::Client})
	{
		panel.reset();
		game.mapHasScavengers = false;
		make(role);
		for (int value : {ULTIMATE_SCAVENGERS, SCAVENGERS})
			EXPECT_NE(option(panel->scavengers(), value)->getState() & WBUT_DISABLED, 0u) << value;
		EXPECT_EQ(option(panel->scavengers(), NO_SCAVENGERS)->getState() & WBUT_DISABLED, 0u);
		game.mapHasScavengers = true;
		panel->refreshData();
		EXPECT_EQ(option(panel->scavengers(), SCAVENGERS)->getState() & WBUT_DISABLED, 0u);
	}
}

TEST_F(LobbyOptions, LimitIconsShowOnlyWhileALimitIsInForce)
{
	make(Role::Skirmish);
	EXPECT_FALSE(panel->limitIcons()->visible());
	ingame.flags = 0x02 | 0x20;
	panel->refreshData();
	EXPECT_TRUE(panel->limitIcons()->visible());
	ingame.flags = 0;
	panel->refreshData();
	EXPECT_FALSE(panel->limitIcons()->visible());
}

namespace
{
// The entries of a popover menu, in order, with whether each is disabled.
void collectMenuEntries(WIDGET &widget, std::vector<std::pair<std::string, bool>> &entries,
                        std::vector<VxClickableOptionsChoiceWidget *> *items = nullptr)
{
	if (auto *item = dynamic_cast<VxClickableOptionsChoiceWidget *>(&widget))
	{
		entries.emplace_back(item->getString().toStdString(), item->getDisabled());
		if (items)
			items->push_back(item);
		return;
	}
	for (const auto &child : widget.children())
		collectMenuEntries(*child, entries, items);
}
} // namespace

TEST_F(LobbyOptions, TheHostSetsAndRemovesTheGamePassword)
{
	make(Role::Host);
	ASSERT_NE(panel->passwordOptionsButton(), nullptr);
	auto popover = VxLobbyPasswordOptionPopover::make(panel, VxString());
	auto box = popover->passwordBox();
	auto require = popover->requirePassword();
	// No password yet and an empty box: nothing to require.
	EXPECT_FALSE(require->isChecked());
	EXPECT_NE(require->getState() & WBUT_DISABLED, 0u);

	box->setString("hunter22");
	popover->setGamePassword(box->getString());
	EXPECT_TRUE(NETisGamePasswordLocked());
	EXPECT_STREQ(NetPlay.gamePassword, "hunter22");
	EXPECT_TRUE(require->isChecked());
	EXPECT_EQ(require->getState() & WBUT_DISABLED, 0u);
	EXPECT_EQ(panel->status()->value(), "Password-Protected (Private)");

	// The check box cleared removes the password and keeps the text for checking it again.
	click(require);
	EXPECT_FALSE(NETisGamePasswordLocked());
	EXPECT_EQ(NetPlay.gamePassword[0], '\0');
	EXPECT_FALSE(require->isChecked());
	EXPECT_EQ(require->getState() & WBUT_DISABLED, 0u);
	EXPECT_EQ(box->getString(), "hunter22");
	EXPECT_EQ(panel->status()->value(), "Open (Public)");
	click(require);
	EXPECT_STREQ(NetPlay.gamePassword, "hunter22");

	// Reopened, the box holds the password in force.
	auto reopened = VxLobbyPasswordOptionPopover::make(panel, VxString::fromUtf8("typed before"));
	EXPECT_EQ(reopened->passwordBox()->getString(), "hunter22");
	EXPECT_TRUE(reopened->requirePassword()->isChecked());

	// Removed with the box emptied: the check box cannot be checked any more; a new popover offers what was typed.
	reopened->passwordBox()->setString("");
	reopened->resetGamePassword();
	EXPECT_NE(reopened->requirePassword()->getState() & WBUT_DISABLED, 0u);
	EXPECT_EQ(VxLobbyPasswordOptionPopover::make(panel, VxString::fromUtf8("typed before"))->passwordBox()->getString(),
	          "typed before");
}

TEST_F(LobbyOptions, TheMatchOptionsMenuOffersWhatTheRoleMayDo)
{
	using Entries = std::vector<std::pair<std::string, bool>>;
	const auto entriesOf = [this]
	{
		Entries entries;
		collectMenuEntries(*panel->buildMatchOptionsMenu(), entries);
		return entries;
	};
	struct Case
	{
		Role role;
		bool challenge;
		Entries entries;
	};
	const Case cases[] = {
	    {Role::Host, false,
	     {{"Randomize Options", false}, {"Match Option Preferences:", true}, {"Hide Player Preferences", false}}},
	    {Role::Skirmish, false,
	     {{"Randomize Options", false}, {"Match Option Preferences:", true}, {"Show Player Preferences", false}}},
	    {Role::Skirmish, true, {}},
	    {Role::Client, false, {{"Match Option Preferences:", true}, {"Star All", false}, {"Clear All", false}}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(int(c.role) * 2 + int(c.challenge));
		panel.reset();
		make(c.role, c.challenge);
		EXPECT_EQ(entriesOf(), c.entries);
		EXPECT_EQ(panel->matchOptions()->getState() & WBUT_DISABLED, c.challenge ? unsigned(WBUT_DISABLED) : 0u);
	}

	// The host hides the players' preference counts, and the menu then offers to show them again.
	panel.reset();
	make(Role::Host);
	Entries entries;
	std::vector<VxClickableOptionsChoiceWidget *> items;
	auto menu = panel->buildMatchOptionsMenu();
	collectMenuEntries(*menu, entries, &items);
	ASSERT_EQ(items.size(), 3u);
	W_CONTEXT context;
	items[2]->clicked(&context, WKEY_PRIMARY);
	items[2]->released(&context, WKEY_PRIMARY);
	EXPECT_FALSE(option(panel->alliances(), ALLIANCES)->showVotes);
	panel->refreshData();
	EXPECT_FALSE(option(panel->power(), POWER_HIGH)->showVotes);
	EXPECT_EQ(entriesOf().back().first, "Show Player Preferences");

	// A client stars every value of every option at once, and clears them all.
	panel.reset();
	make(Role::Client);
	NetPlay.players[1].allocated = true;
	entries.clear();
	items.clear();
	menu = panel->buildMatchOptionsMenu();
	collectMenuEntries(*menu, entries, &items);
	ASSERT_EQ(items.size(), 3u);
	items[1]->clicked(&context, WKEY_PRIMARY);
	items[1]->released(&context, WKEY_PRIMARY);
	for (PowerSetting value : {POWER_LOW, POWER_MEDIUM, POWER_HIGH})
		EXPECT_TRUE(hasMultiOptPrefValue(value)) << int(value);
	EXPECT_TRUE(hasMultiOptPrefValue(ALLIANCES));
	items[2]->clicked(&context, WKEY_PRIMARY);
	items[2]->released(&context, WKEY_PRIMARY);
	EXPECT_FALSE(hasMultiOptPrefValue(POWER_HIGH));
	EXPECT_FALSE(hasMultiOptPrefValue(ALLIANCES));
}
