// Quick chat between machines: the copies a message makes, and which arriving copies are shown or refused.
#include "../multiplay/gamequeue_fixture.h"
#include "tests/framework/log_capture.h"

#include "lib/netplay/netmessage.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/comms/console.h"
#include "src/comms/quickchatform.h"
#include "src/comms/quickchatselector.h"
#include "src/comms/quickchatwidgets.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/quickchat.h"
#include "src/multiplay/quickchatmessages.h"
#include "src/objects/gamemode.h"

#include <vector>

class QuickChat : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		for (const PLAYER &player : NetPlay.players)
		{
			computerPlayers.emplace_back(player.ai, player.difficulty);
		}
		SetGameMode(GS_TITLE_SCREEN); // in the lobby
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			playerSpamMuteReset(slot);
			NETcreateQueue(NETnetQueue(slot));
		}
		debug_enable_switch("console");
		initConsoleMessages();
	}
	void TearDown() override
	{
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			playerSpamMuteReset(slot);
		}
		SetGameMode(GS_TITLE_SCREEN);
		game.alliance = NO_ALLIANCES;
		NET_InitPlayers(true, true);
		for (uint32_t slot = 0; slot < computerPlayers.size(); ++slot)
		{
			// A slot's computer player is not reset with the rest of the slot.
			NetPlay.players[slot].ai = computerPlayers[slot].first;
			NetPlay.players[slot].difficulty = computerPlayers[slot].second;
		}
		LocalGame::TearDown();
	}
	std::vector<std::pair<int8_t, AIDifficulty>> computerPlayers;
	LogCapture log;

	size_t linesWith(const std::string &fragment) const
	{
		size_t n = 0;
		for (const auto &line : log.lines)
		{
			n += line.part == LOG_CONSOLE && line.text.find(fragment) != std::string::npos ? 1 : 0;
		}
		return n;
	}

	// The copies waiting to be sent to a slot, each as its payload.
	static std::vector<std::vector<uint8_t>> copiesFor(uint32_t slot)
	{
		std::vector<std::vector<uint8_t>> copies;
		NetQueue *q = NETsendQueue(NETnetQueue(slot));
		while (q && q->haveMessageForNet())
		{
			const NetMessage &m = q->getMessageForNet();
			if (m.type() == NET_QUICK_CHAT_MSG)
			{
				copies.emplace_back(m.payload(), m.payload() + m.payloadSize());
			}
			q->popMessageForNet();
		}
		return copies;
	}

	// A copy as it arrives from a slot; every field here fits one byte of the variable-length coding.
	bool arrive(uint32_t from, const std::vector<uint8_t> &payload)
	{
		std::vector<uint8_t> frame = {NET_QUICK_CHAT_MSG, static_cast<uint8_t>(payload.size() >> 8),
		                              static_cast<uint8_t>(payload.size() & 0xFF)};
		frame.insert(frame.end(), payload.begin(), payload.end());
		const NETQUEUE queue = NETnetQueue(from);
		NETqueueInsertRaw(queue, frame.data(), frame.size());
		const bool accepted = recvQuickChat(queue);
		NETpopCurrentMessage(queue);
		return accepted;
	}
};

TEST_F(QuickChat, EveryOtherHumanGetsOneCopyAndTheSenderSeesItOnce)
{
	for (uint32_t slot : {1u, 2u, 3u})
	{
		NetPlay.players[slot].allocated = true;
	}
	NetPlay.players[5].ai = 0; // a computer slot is never a recipient in the lobby
	NetPlay.players[5].difficulty = AIDifficulty::MEDIUM;
	sendQuickChat(VxQuickChatMessage::REACTIONS_WELL_PLAYED, 0, VxQuickChatTargeting::targetAll());
	for (uint32_t slot : {1u, 2u, 3u})
	{
		// sender, recipient, message, all, human teammates, computer teammates, no chosen players
		EXPECT_EQ(copiesFor(slot), (std::vector<std::vector<uint8_t>>{{0, uint8_t(slot), 19, 1, 0, 0, 0}})) << slot;
	}
	EXPECT_TRUE(copiesFor(5).empty());
	EXPECT_EQ(linesWith("Well-played"), 1u);

	// Eight player messages within the flood window are sent, the ninth is held back; a notice of the game
	// itself is not.
	for (int i = 0; i < 7; ++i)
	{
		sendQuickChat(VxQuickChatMessage::REACTIONS_YES, 0, VxQuickChatTargeting::targetAll());
	}
	for (uint32_t slot : {1u, 2u, 3u})
	{
		EXPECT_EQ(copiesFor(slot).size(), 7u) << slot;
	}
	sendQuickChat(VxQuickChatMessage::REACTIONS_NO, 0, VxQuickChatTargeting::targetAll());
	EXPECT_TRUE(copiesFor(1).empty());
	EXPECT_TRUE(log.contains("You have sent too many messages in the last few seconds."));
	sendQuickChat(VxQuickChatMessage::INTERNAL_LOBBY_NOTICE_MAP_DOWNLOADED, 0, VxQuickChatTargeting::targetAll());
	for (uint32_t slot : {1u, 2u, 3u})
	{
		EXPECT_EQ(copiesFor(slot).size(), 1u) << slot;
	}

	// A message to nobody but the sender reaches nobody; the lobby still echoes it.
	playerSpamMuteReset(0);
	VxQuickChatTargeting self;
	self.specificPlayers = {0};
	sendQuickChat(VxQuickChatMessage::REACTIONS_MAYBE, 0, self);
	for (uint32_t slot : {1u, 2u, 3u})
	{
		EXPECT_TRUE(copiesFor(slot).empty());
	}
	EXPECT_EQ(linesWith("Maybe"), 1u);

	// Data and message must match; nothing is sent otherwise.
	sendQuickChat(VxQuickChatMessage::REACTIONS_YES, 0, VxQuickChatTargeting::targetAll(), VxQuickChatMessageData{});
	sendQuickChat(VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE, 0, VxQuickChatTargeting::targetAll());
	EXPECT_TRUE(copiesFor(1).empty());
	EXPECT_TRUE(log.contains("Message [12] unexpectedly has message data"));
	EXPECT_TRUE(log.contains("Message [59] unexpectedly lacks message data"));
}

TEST_F(QuickChat, ArrivingCopiesAreCheckedBeforeTheyAreShown)
{
	NetPlay.players[2].allocated = true;
	NetPlay.players[4].allocated = true;
	struct Case
	{
		const char *what;
		uint32_t from;
		std::vector<uint8_t> payload;
		bool accepted;
	};
	const Case cases[] = {
	    {"a copy from the sender's own machine", 2, {2, 0, 12, 1, 0, 0, 0}, true},
	    {"chosen players 23 and 40 are dropped, a count past the end is not read",
	     2,
	     {2, 0, 13, 0, 0, 0, 9, 23, 40},
	     true},
	    {"a sender run by another machine", 2, {1, 0, 12, 1, 0, 0, 0}, false},
	    {"a message number past the catalogue", 2, {2, 0, 61, 1, 0, 0, 0}, false},
	    {"a recipient this machine does not run", 2, {2, 4, 12, 1, 0, 0, 0}, false},
	    {"a slot number past the slots", 2, {30, 0, 12, 1, 0, 0, 0}, false},
	    {"a notice with data from a machine that is not the host", 2, {2, 0, 59, 1, 0, 0, 0, 1, 2, 0}, false},
	    {"a copy cut short", 2, {2, 0}, false},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(arrive(c.from, c.payload), c.accepted) << c.what;
	}
	EXPECT_TRUE(log.contains("Yes"));
	EXPECT_TRUE(log.contains("No"));
}

TEST_F(QuickChat, AudienceTextsNameTheChosenPlayers)
{
	SetGameMode(GS_NORMAL);
	game.alliance = ALLIANCES_TEAMS;
	NetPlay.players[1].allocated = true; // a human teammate
	NetPlay.players[2].ai = 0;           // and a computer teammate
	NetPlay.players[2].difficulty = AIDifficulty::MEDIUM;
	for (uint32_t slot : {1u, 2u, 3u})
	{
		NetPlay.players[slot].setName(("P" + std::to_string(slot)).c_str());
	}
	for (uint32_t slot : {0u, 1u, 2u})
	{
		NetPlay.players[slot].team = 0;
	}
	NetPlay.players[3].team = 1;
	VxQuickChatTargeting chosen;
	chosen.specificPlayers = {1, 2, 3};
	displayQuickChatInGame(VxQuickChatMessage::REACTIONS_YES, 0, chosen, std::nullopt);
	VxQuickChatTargeting humans;
	humans.humanTeammates = true;
	humans.specificPlayers = {3};
	displayQuickChatInGame(VxQuickChatMessage::TEAM_REQUEST_TRANSFER_UNITS, 0, humans, std::nullopt);
	EXPECT_TRUE(playerHasHumanAndAITeammates(0));
	EXPECT_TRUE(log.contains("private to "));
	EXPECT_TRUE(log.contains("(Human Allies & P3): Can someone please transfer me some units?"));
}

// Slot 0 with two human teammates (1, 2), two computer teammates (3, 4) and a human opponent (5).
// The two notices that carry data: who changed what of whom, and the lobby's ready and kick notices.
TEST_F(QuickChat, NoticeTextsAreBuiltFromTheirData)
{
	namespace Admin = VxQuickChatDataContexts::INTERNAL_ADMIN_ACTION_NOTICE;
	namespace Lobby = VxQuickChatDataContexts::INTERNAL_LOCALIZED_LOBBY_NOTICE;
	const auto lobbyData = Lobby::constructMessageData(Lobby::Context::NotReadyKicked, 3, 7);
	EXPECT_EQ(lobbyData.dataA, 2u);
	EXPECT_EQ(lobbyData.dataB, 7u);
	EXPECT_EQ(lobbyData.dataC, 3u);
	const auto adminData = Admin::constructMessageData(Admin::Context::Team, 0, 5);
	EXPECT_EQ(adminData.dataA, 1u);
	EXPECT_EQ(adminData.dataB, 0u);
	EXPECT_EQ(adminData.dataC, 5u);

	NetPlay.hostPlayer = 0;
	NetPlay.players[0].isAdmin = false;
	NetPlay.players[1].isAdmin = true;
	NetPlay.players[5].team = 2;
	const std::string host = getPlayerName(0), admin = getPlayerName(1), target = getPlayerName(5);
	const auto admin_text = [](Admin::Context context, uint32_t responsible, uint32_t changed) {
		return to_output_string(VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE,
		                        Admin::constructMessageData(context, responsible, changed));
	};
	EXPECT_EQ(admin_text(Admin::Context::Team, 0, 5), "Host (" + host + ") changed team of player (" + target + ") to: 2");
	EXPECT_EQ(admin_text(Admin::Context::Team, 1, 5).substr(0, 8 + admin.size()), "Admin (" + admin + ")");
	EXPECT_EQ(admin_text(Admin::Context::Team, 0, 23), "") << "no such target";
	EXPECT_EQ(admin_text(Admin::Context::None, 0, 5), "");
	EXPECT_NE(admin_text(Admin::Context::Color, 0, 5).find("changed color of player"), std::string::npos);

	const auto lobby_text = [](Lobby::Context context, uint32_t player, uint32_t value) {
		return to_output_string(VxQuickChatMessage::INTERNAL_LOCALIZED_LOBBY_NOTICE,
		                        Lobby::constructMessageData(context, player, value));
	};
	selectedPlayer = 0;
	game.blindMode = BLIND_MODE_NONE;
	EXPECT_EQ(lobby_text(Lobby::Context::NotReadyKickWarning, 3, 4), "");
	EXPECT_EQ(lobby_text(Lobby::Context::NotReadyKickWarning, 3, 5),
	          "Player will be kicked if they don't check Ready soon: " + std::string(getPlayerName(3)));
	EXPECT_EQ(lobby_text(Lobby::Context::NotReadyKickWarning, 0, 4),
	          "NOTICE: If you don't check Ready soon, you will be kicked from the room");
	EXPECT_EQ(lobby_text(Lobby::Context::ReadyReminder, 0, 0), "NOTICE: Please check Ready so the game can begin");
	EXPECT_EQ(lobby_text(Lobby::Context::ReadyReminder, 0, 30),
	          "NOTICE: Please check Ready so the game can begin\nPlayers who don't check Ready in time will be kicked.");
	game.blindMode = BLIND_LOBBY_SIMPLE_LOBBY;
	EXPECT_EQ(lobby_text(Lobby::Context::NotReadyKickWarning, 3, 5), "");
	EXPECT_EQ(lobby_text(Lobby::Context::ReadyReminder, 0, 0), "NOTICE: Please check Ready");
	game.blindMode = BLIND_MODE_NONE;
	EXPECT_EQ(lobby_text(Lobby::Context::NotReadyKicked, 23, 0), "");
	NetPlay.players[1].isAdmin = false;
}

// The host warns a player who stays not ready, at ten and at five seconds before the kick (the room is shown the
// last warning), and tells the room when it kicks him.
TEST_F(QuickChat, TheNotReadyKickIsWarnedAndAnnounced)
{
	const int savedLimit = vex_getHostAutoNotReadyKickSeconds();
	vex_setHostAutoNotReadyKickSeconds(20);
	NetPlay.isHost = NetPlay.bComms = true;
	NetPlay.players[1].allocated = true;
	NetPlay.players[2].allocated = true;
	// The lobby notice's copies for a slot: the notice's context, its number and the player it is about.
	const auto run = [](int64_t secondsNotReady) {
		ingame.secondsNotReady[1] = secondsNotReady;
		autoLobbyNotReadyKickRoutine(std::chrono::steady_clock::now());
		std::vector<std::vector<uint8_t>> notices;
		for (const auto &copy : copiesFor(2))
		{
			EXPECT_EQ(copy.size(), 10u);
			EXPECT_EQ(copy[2], 60);
			notices.emplace_back(copy.end() - 3, copy.end());
		}
		copiesFor(1);
		return notices;
	};
	using Notices = std::vector<std::vector<uint8_t>>;
	EXPECT_EQ(run(9), Notices{}) << "eleven seconds left";
	EXPECT_EQ(run(10), (Notices{{1, 10, 1}}));
	EXPECT_EQ(run(11), Notices{}) << "warned once until five seconds are left";
	EXPECT_EQ(run(15), (Notices{{1, 5, 1}}));
	EXPECT_EQ(run(16), Notices{});
	EXPECT_TRUE(NetPlay.players[1].allocated);
	EXPECT_EQ(run(20), (Notices{{2, 0, 1}}));
	EXPECT_FALSE(NetPlay.players[1].allocated) << "kicked after the notice";
	NetPlay.bComms = false;
	vex_setHostAutoNotReadyKickSeconds(savedLimit);
}

class QuickChatTeams : public QuickChat
{
protected:
	void SetUp() override
	{
		QuickChat::SetUp();
		SetGameMode(GS_NORMAL);
		game.alliance = ALLIANCES_TEAMS;
		game.maxPlayers = 6;
		// Resetting a slot keeps its computer player and whether it watches: no slot of this game has a computer
		// player, the slots past its six neither (an unrestricted selector offers every slot's computer player),
		// and nobody watches (a spectator is never a teammate to write to).
		for (PLAYER &player : NetPlay.players)
		{
			player.ai = AI_CLOSED;
			player.isSpectator = false;
		}
		for (uint32_t slot = 0; slot < 6; ++slot)
		{
			NetPlay.players[slot].team = slot == 5 ? 1 : 0;
			NetPlay.players[slot].setName(("P" + std::to_string(slot)).c_str());
		}
		for (uint32_t slot : {1u, 2u, 5u})
		{
			NetPlay.players[slot].allocated = true;
		}
		for (uint32_t slot : {3u, 4u})
		{
			NetPlay.players[slot].ai = 0;
			NetPlay.players[slot].difficulty = AIDifficulty::MEDIUM;
		}
	}
	static std::shared_ptr<VxQuickChatSendToSelector> selector(bool restricted, const VxQuickChatTargeting &initial)
	{
		auto s = std::make_shared<VxQuickChatSendToSelector>();
		s->initialize(restricted, initial);
		return s;
	}
};

TEST_F(QuickChatTeams, TheRecipientSelectorTurnsChoicesIntoTargetingsAndDescribesThem)
{
	VxQuickChatTargeting humans;
	humans.humanTeammates = true;
	auto team = selector(true, humans);
	EXPECT_EQ(getTeammates(0), (std::vector<uint32_t>{1, 2, 3, 4}));
	EXPECT_EQ(team->recipientsDescription(), "Human Teammates");
	ASSERT_TRUE(team->list()->humanTeammatesToggle && team->list()->aiTeammatesToggle);

	// One computer teammate on top of the human group, then the other: the whole team.
	team->updatePlayerSelectionState(3, true);
	EXPECT_EQ(team->recipientsDescription(), "Human Teammates + 1 players");
	EXPECT_TRUE(team->currentTargeting().humanTeammates);
	EXPECT_EQ(team->currentTargeting().specificPlayers, (std::unordered_set<uint32_t>{3}));
	EXPECT_EQ(team->list()->humanTeammatesToggle->checkState, VxQuickChatToggleMixedCheckButton::Checked);
	EXPECT_EQ(team->list()->aiTeammatesToggle->checkState, VxQuickChatToggleMixedCheckButton::Mixed);
	team->updatePlayerSelectionState(4, true);
	EXPECT_EQ(team->recipientsDescription(), "Team");
	EXPECT_TRUE(team->currentTargeting().specificPlayers.empty());

	// A group box drops single choices; an opponent is never offered to a team selector.
	team->updateTargetingByCategory(std::nullopt, false, std::nullopt);
	EXPECT_EQ(team->recipientsDescription(), "Bot Teammates");
	team->updatePlayerSelectionState(5, true);
	EXPECT_EQ(team->currentlySelectedPlayers(), (std::unordered_set<uint32_t>{3, 4}));
	team->updatePlayerSelectionState(3, false);
	team->updatePlayerSelectionState(4, false);
	EXPECT_EQ(team->recipientsDescription(), "Choose a recipient");

	// Unrestricted: one player is named, every offered player becomes "All".
	auto anyone = selector(false, VxQuickChatTargeting());
	EXPECT_EQ(anyone->recipientsDescription(), "Choose a recipient");
	EXPECT_FALSE(anyone->list()->humanTeammatesToggle);
	anyone->updatePlayerSelectionState(5, true);
	EXPECT_EQ(anyone->recipientsDescription(), "P5");
	anyone->updatePlayerSelectionState(1, true);
	EXPECT_EQ(anyone->recipientsDescription(), "2 players");
	for (uint32_t slot : {2u, 3u, 4u})
	{
		anyone->updatePlayerSelectionState(slot, true);
	}
	EXPECT_TRUE(anyone->currentTargeting().all);
	EXPECT_TRUE(anyone->currentTargeting().specificPlayers.empty());
	EXPECT_EQ(anyone->recipientsDescription(), "All");
}

TEST_F(QuickChatTeams, TheFormOffersItsPanelsAndAPanelSendsToItsRecipients)
{
	int sent = 0;
	auto lobby = makeQuickChatForm(VxQuickChatContext::Lobby, [&] { ++sent; });
	ASSERT_EQ(lobby->panels.size(), 1u);
	EXPECT_EQ(lobby->tabs, nullptr);
	EXPECT_EQ(lobby->attachedPanel, lobby->panels[0]);
	EXPECT_EQ(lobby->panels[0]->sections.size(), 3u);

	auto endGame = makeQuickChatForm(VxQuickChatContext::InGame, nullptr, VxQuickChatMode::EndGame);
	ASSERT_EQ(endGame->panels.size(), 3u);
	EXPECT_EQ(endGame->attachedPanel->title, "End-Game");
	EXPECT_EQ(endGame->tabs->currentValue(), 2);
	EXPECT_EQ(endGame->attachedPanel->minimumColumns, 4u);
	auto unknown = makeQuickChatForm(VxQuickChatContext::InGame, nullptr, VxQuickChatMode(2));
	EXPECT_EQ(unknown->attachedPanel->title, "Global");

	// The team panel sends to the selector's choice only: here the human teammate 1.
	auto form = makeQuickChatForm(VxQuickChatContext::InGame, [&] { ++sent; }, VxQuickChatMode::Team);
	auto teamPanel = form->attachedPanel;
	ASSERT_EQ(teamPanel->title, "Team");
	ASSERT_NE(teamPanel->sendToSelector, nullptr);
	EXPECT_EQ(teamPanel->sections.size(), 4u);
	teamPanel->sendToSelector->updateTargetingByCategory(std::nullopt, false, false);
	teamPanel->sendToSelector->updatePlayerSelectionState(1, true);
	SetGameMode(GS_TITLE_SCREEN); // copies go out plainly from the lobby; a running game needs session keys
	for (uint32_t slot : {1u, 2u, 5u})
	{
		copiesFor(slot);
	}
	teamPanel->sendQuickChat(VxQuickChatMessage::TEAM_REQUEST_RETREAT);
	EXPECT_EQ(copiesFor(1).size(), 1u);
	EXPECT_TRUE(copiesFor(2).empty());
	EXPECT_TRUE(copiesFor(5).empty());
	EXPECT_EQ(sent, 1);

	// The global panel has no selector and sends to everybody.
	form->switchAttachedPanel(form->panels[0]);
	form->panels[0]->sendQuickChat(VxQuickChatMessage::REACTIONS_WELL_PLAYED);
	for (uint32_t slot : {1u, 2u, 5u})
	{
		EXPECT_EQ(copiesFor(slot).size(), 1u) << slot;
	}
	EXPECT_EQ(sent, 2);

	// With a single teammate the team panel offers no choice.
	NetPlay.players[2].allocated = false;
	NetPlay.players[3].ai = NetPlay.players[4].ai = AI_CLOSED;
	NetPlay.players[3].difficulty = NetPlay.players[4].difficulty = AIDifficulty::DISABLED;
	auto single = makeQuickChatForm(VxQuickChatContext::InGame, nullptr, VxQuickChatMode::Team);
	EXPECT_EQ(single->attachedPanel->title, "Team");
	EXPECT_EQ(single->attachedPanel->sendToSelector, nullptr);
}

TEST_F(QuickChatTeams, GroupBoxesStepFromMixedToCheckedAndChosenPlayersLockDown)
{
	auto box = std::make_shared<VxQuickChatToggleMixedCheckButton>();
	box->checkState = VxQuickChatToggleMixedCheckButton::Mixed;
	W_CONTEXT context;
	for (auto expected : {VxQuickChatToggleMixedCheckButton::Checked, VxQuickChatToggleMixedCheckButton::Unchecked})
	{
		box->clicked(&context, WKEY_PRIMARY);
		box->released(&context, WKEY_PRIMARY);
		EXPECT_EQ(box->checkState, expected);
	}
	box->setState(WBUT_DISABLED);
	box->clicked(&context, WKEY_PRIMARY);
	EXPECT_EQ(box->checkState, VxQuickChatToggleMixedCheckButton::Unchecked);

	// A spectator cannot be chosen by a player; a position above 10 is not shown.
	NetPlay.players[5].isSpectator = true;
	NetPlay.players[5].position = 11;
	auto spectator = VxQuickChatPlayerButton::make(5);
	EXPECT_EQ(spectator->text, "P5");
	EXPECT_NE(spectator->getState() & WBUT_DISABLED, 0u);
	spectator->clicked(&context, WKEY_PRIMARY);
	EXPECT_EQ(spectator->getState() & WBUT_CLICKLOCK, 0u);
	NetPlay.players[1].position = 1;
	auto player = VxQuickChatPlayerButton::make(1);
	EXPECT_EQ(player->text, "1: P1");
	player->clicked(&context, WKEY_PRIMARY);
	EXPECT_NE(player->getState() & WBUT_CLICKLOCK, 0u);
}
