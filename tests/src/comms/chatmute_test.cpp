// Whose chat is shown: the host's free-chat permissions and local mutes, the chat options form that changes them,
// and chat lines arriving from other machines (a line may speak only for the connection it came on).
#include "../multiplay/gamequeue_fixture.h"
#include "tests/framework/log_capture.h"

#include "lib/framework/crypto.h"
#include "lib/netplay/netmessage.h"
#include "lib/netplay/netsettings.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"
#include "src/comms/chatoptions.h"
#include "src/comms/chatoptionswidgets.h"
#include "src/comms/console.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/textmessage.h"
#include "src/objects/gamemode.h"

namespace
{
class ChatMute : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		savedHost = NetPlay.isHost;
		savedMutes = ingame.localChatMute;
		savedPermissions = ingame.hostChatPermissions;
		widgStartup();
		for (uint32_t slot : {0u, 2u, 5u, 7u})
		{
			NetPlay.players[slot].allocated = true;
		}
		NetPlay.players[0].position = 3;
		NetPlay.players[2].position = 0;
		NetPlay.players[5].position = 1;
		NetPlay.players[7].position = 2;
		game.maxPlayers = 8;
		ingame.hostChatPermissions.fill(true);
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			playerSpamMuteReset(slot);
			NETcreateQueue(NETnetQueue(slot));
		}
		debug_enable_switch("console");
		debug_enable_switch("warning");
		initConsoleMessages();
	}
	void TearDown() override
	{
		NetPlay.bComms = false;
		NETsetHostingChatDefault(true);
		// The host flag, mutes and permissions these tests switch would hold for later tests in the process.
		NetPlay.isHost = savedHost;
		ingame.localChatMute = savedMutes;
		ingame.hostChatPermissions = savedPermissions;
		widgShutdown();
		NET_InitPlayers(true, true);
		LocalGame::TearDown();
	}
	bool arrive(uint32_t from, uint8_t type, const std::vector<uint8_t> &payload)
	{
		std::vector<uint8_t> frame = {type, uint8_t(payload.size() >> 8), uint8_t(payload.size() & 0xFF)};
		frame.insert(frame.end(), payload.begin(), payload.end());
		const NETQUEUE queue = NETnetQueue(from);
		NETqueueInsertRaw(queue, frame.data(), frame.size());
		const bool shown = receiveInGameChatMessage(queue, type);
		NETpopCurrentMessage(queue);
		return shown;
	}
	// A NET_TEXTMSG as the real coders write it, taken from a net queue's outgoing side.
	static std::vector<uint8_t> textMessage(int32_t sender, const std::string &text)
	{
		const NETQUEUE scratch = NETnetQueue(MAX_CONNECTED_PLAYERS - 1);
		NetworkTextMessage message(sender, text.c_str());
		message.enqueue(scratch);
		return sentPayload(scratch);
	}
	static std::vector<uint8_t> spectatorMessage(uint32_t sender, const std::string &text)
	{
		const NETQUEUE scratch = NETnetQueue(MAX_CONNECTED_PLAYERS - 1);
		MessageWriter w = NETbeginEncodePlain(scratch, NET_SPECTEXTMSG);
		NETuint32_t(w, sender);
		NETstring(w, text, 255);
		NETend(w);
		return sentPayload(scratch);
	}
	static std::vector<uint8_t> sentPayload(NETQUEUE scratch)
	{
		NetQueue *q = NETsendQueue(scratch);
		std::vector<uint8_t> payload;
		while (q && q->haveMessageForNet())
		{
			const NetMessage &m = q->getMessageForNet();
			payload.assign(m.payload(), m.payload() + m.payloadSize());
			q->popMessageForNet();
		}
		return payload;
	}
	LogCapture log;
	bool savedHost = true;
	decltype(ingame.localChatMute) savedMutes{};
	decltype(ingame.hostChatPermissions) savedPermissions{};
};
} // namespace

TEST_F(ChatMute, ArrivingLinesAreShownUnlessMutedAndMayNotSpeakForAnotherSlot)
{
	NetPlay.hostPlayer = 0;
	EXPECT_TRUE(arrive(2, NET_TEXTMSG, textMessage(2, "Player2 (Global): attack now")));
	EXPECT_TRUE(log.contains("attack now"));
	// A line claiming another player's slot, or the game's own voice from a client, is refused.
	EXPECT_FALSE(arrive(2, NET_TEXTMSG, textMessage(5, "Player5 (Global): I surrender")));
	EXPECT_FALSE(arrive(2, NET_TEXTMSG, textMessage(-1, "The host has kicked everybody")));
	EXPECT_FALSE(log.contains("I surrender"));
	EXPECT_FALSE(log.contains("kicked everybody"));
	EXPECT_TRUE(arrive(0, NET_TEXTMSG, textMessage(-1, "Host notice")));

	setPlayerMuted(2, true);
	EXPECT_TRUE(isPlayerMuted(2));
	EXPECT_FALSE(arrive(2, NET_TEXTMSG, textMessage(2, "Player2 (Global): still there?")));
	setPlayerMuted(2, false);
	ingame.hostChatPermissions[2] = false; // the host withdrew free chat: muted whatever the local switch says
	EXPECT_TRUE(isPlayerMuted(2));
	EXPECT_FALSE(arrive(2, NET_TEXTMSG, textMessage(2, "Player2 (Global): hello?")));
	EXPECT_FALSE(log.contains("still there?"));
	EXPECT_FALSE(log.contains("hello?"));
}

TEST_F(ChatMute, APlayersLineFromAnotherMachineStaysOneConsoleLineWithItsControlCharactersBlanked)
{
	NetPlay.hostPlayer = 0;
	struct Case
	{
		uint32_t from;
		uint8_t type;
		int32_t sender;
		std::string text;
		std::vector<std::string> filed; // the console lines, in order
	};
	const std::vector<Case> cases = {
	    {2, NET_TEXTMSG, 2, "P2 (Global): hi\nThe host has kicked you", {"P2 (Global): hi The host has kicked you"}},
	    {2, NET_TEXTMSG, 2, "P2 (Global): a\r\n\tb\x1b[31mc\x7f", {"P2 (Global): a   b [31mc "}},
	    {0, NET_TEXTMSG, 0, "Host (Global): one\ntwo", {"Host (Global): one two"}},
	    {5, NET_SPECTEXTMSG, 5, "P5 (Spectators): x\ny", {"P5 (Spectators): x y"}},
	    // The host's own system lines keep their line breaks.
	    {0, NET_TEXTMSG, -1, "Notice\nsecond line", {"Notice", "second line"}},
	};
	NetPlay.players[selectedPlayer].isSpectator = true; // spectator lines are shown to spectators alone
	for (const Case &c : cases)
	{
		log.lines.clear();
		const auto payload =
		    c.type == NET_TEXTMSG ? textMessage(c.sender, c.text) : spectatorMessage(uint32_t(c.sender), c.text);
		EXPECT_TRUE(arrive(c.from, c.type, payload)) << c.text;
		std::vector<std::string> filed;
		for (const auto &line : log.lines)
		{
			if (line.part != LOG_CONSOLE)
				continue;
			const size_t colon = line.text.find("): ", line.text.find("(to player "));
			ASSERT_NE(colon, std::string::npos) << line.text;
			const std::string body = line.text.substr(colon + 3);
			const bool stamped = body.rfind("[", 0) == 0; // a player's line carries the local time in front
			filed.push_back(stamped ? body.substr(body.find("] ") + 2) : body);
		}
		EXPECT_EQ(filed, c.filed) << c.text;
	}
}

TEST_F(ChatMute, TheFormListsPlayersByPositionAndTheHostCanWithdrawFreeChatFromEverybody)
{
	NetPlay.players[12].allocated = true;
	NetPlay.players[12].isSpectator = true;
	auto form = VxChatOptionsForm::make(true, nullptr);
	ASSERT_NE(form, nullptr);
	std::vector<std::string> names;
	for (const auto &row : form->table()->getRows())
	{
		auto name = std::dynamic_pointer_cast<VxPlayerMuteStatusLabel>(row->getWidgetAtColumn(0));
		ASSERT_NE(name, nullptr);
		names.push_back(name->text());
	}
	const std::vector<std::string> expected = {getPlayerName(2), getPlayerName(5), getPlayerName(7), getPlayerName(0),
	                                           getPlayerName(12)};
	EXPECT_EQ(names, expected);

	// The local switch of the player's own row is disabled; another player's mutes him locally.
	const auto &rows = form->table()->getRows();
	auto ownLocal = std::dynamic_pointer_cast<VxLocalChatMuteColButton>(rows[3]->getWidgetAtColumn(2));
	ASSERT_NE(ownLocal, nullptr);
	W_CONTEXT context;
	ownLocal->run(&context);
	EXPECT_NE(ownLocal->getState() & WBUT_DISABLED, 0u);
	ownLocal->setMuted(true);
	EXPECT_FALSE(ingame.localChatMute[0]);
	auto otherLocal = std::dynamic_pointer_cast<VxLocalChatMuteColButton>(rows[0]->getWidgetAtColumn(2));
	otherLocal->toggleMuted();
	EXPECT_TRUE(ingame.localChatMute[2]);

	// Only a host with network play changes permissions: a client's buttons change its default alone.
	form->changeFreeChatForAll(false);
	EXPECT_FALSE(NETgetHostingChatDefault());
	EXPECT_TRUE(ingame.hostChatPermissions[5]);
	NetPlay.isHost = true;
	NetPlay.bComms = true;
	bool told = false;
	form->onChatPermissionsChanged = [&told] { told = true; };
	form->changeFreeChatForAll(false);
	EXPECT_TRUE(told);
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		EXPECT_TRUE(isPlayerMuted(slot)) << slot;
	}
	form->run(&context);
	EXPECT_TRUE(form->globallyMuted()->visible());
	form->changeFreeChatForAll(true);
	EXPECT_FALSE(isPlayerMuted(5));
	form->run(&context);
	EXPECT_FALSE(form->globallyMuted()->visible());
}

// The host section's row: "New Joins" stands first in the lobby and is hidden in a game, where "Enable All" moves to
// the left edge. "New Joins" changes only the default for later joins; the secondary key changes no switch.
TEST_F(ChatMute, NewJoinsLeadsTheHostRowOnlyInTheLobbyAndOnlyThePrimaryKeyFlipsASwitch)
{
	const int savedStatus = getMainGameStatus();
	auto form = VxChatOptionsForm::make(true, nullptr);
	std::shared_ptr<VxHostFreeChatPlayerMuteButton> newJoins;
	std::shared_ptr<VxChatOptionsButton> enableAll;
	for (const auto &child : form->children())
	{
		if (auto b = std::dynamic_pointer_cast<VxHostFreeChatPlayerMuteButton>(child))
			newJoins = b;
		if (auto b = std::dynamic_pointer_cast<VxChatOptionsButton>(child); b && b->text == "Enable All")
			enableAll = b;
	}
	ASSERT_NE(newJoins, nullptr);
	ASSERT_NE(enableAll, nullptr);
	for (const int status : {int(GS_TITLE_SCREEN), int(GS_NORMAL)})
	{
		SCOPED_TRACE(status);
		SetGameMode(status);
		form->setGeometry(0, 0, 600, 700);
		form->geometryChanged();
		if (status == GS_NORMAL)
		{
			EXPECT_FALSE(newJoins->visible());
			EXPECT_EQ(enableAll->x(), 20);
		}
		else
		{
			EXPECT_TRUE(newJoins->visible());
			EXPECT_EQ(newJoins->x(), 20);
			EXPECT_EQ(enableAll->x(), 20 + newJoins->width() + 10);
			EXPECT_EQ(enableAll->y(), newJoins->y());
		}
	}
	SetGameMode(savedStatus);

	NetPlay.isHost = true;
	NetPlay.bComms = true;
	W_CONTEXT context;
	bool told = false;
	form->onChatPermissionsChanged = [&told] { told = true; };
	newJoins->clicked(&context, WKEY_SECONDARY);
	newJoins->released(&context, WKEY_SECONDARY);
	EXPECT_TRUE(NETgetHostingChatDefault());
	newJoins->clicked(&context, WKEY_PRIMARY);
	newJoins->released(&context, WKEY_PRIMARY);
	EXPECT_FALSE(NETgetHostingChatDefault());
	EXPECT_TRUE(ingame.hostChatPermissions[2]); // the players in the game keep theirs
	EXPECT_FALSE(told);

	auto global = std::dynamic_pointer_cast<VxGlobalChatMuteColButton>(form->table()->getRows()[0]->getWidgetAtColumn(1));
	ASSERT_NE(global, nullptr);
	global->clicked(&context, WKEY_SECONDARY);
	global->released(&context, WKEY_SECONDARY);
	EXPECT_TRUE(ingame.hostChatPermissions[2]);
	global->clicked(&context, WKEY_PRIMARY);
	global->released(&context, WKEY_PRIMARY);
	EXPECT_FALSE(ingame.hostChatPermissions[2]);
	EXPECT_TRUE(told);
}

// The host's controller hears the game's chat lines, a player's and a spectator's each with its tag, and a host
// watching from a spectator slot hears them also as plain chat lines; lines the game itself says are not told.
TEST_F(ChatMute, TheHostsControllerHearsTheGamesAndTheSpectatorsChat)
{
	NetPlay.hostPlayer = 0;
	NetPlay.isHost = true;
	NetPlay.players[2].setName("Ann");
	NetPlay.players[14].allocated = NetPlay.players[14].isSpectator = true;
	cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
	const auto heard = [&](uint32_t from, uint8_t type, const std::vector<uint8_t> &payload)
	{
		testing::internal::CaptureStderr();
		arrive(from, type, payload);
		return testing::internal::GetCapturedStderr();
	};
	const std::string game = heard(2, NET_TEXTMSG, textMessage(2, "hi"));
	EXPECT_EQ(game.rfind("VXCHATGAM: 2  ", 0), 0u) << game; // no address, hash nor key in this game
	EXPECT_NE(game.find(" " + base64Encode({'A', 'n', 'n'}) + " " + base64Encode({'h', 'i'}) + " ?\n"),
	          std::string::npos)
	    << game;
	EXPECT_EQ(game.find("VXCHAT: "), std::string::npos) << "the host plays";
	EXPECT_EQ(heard(0, NET_TEXTMSG, textMessage(-1, "Host notice")), "");

	selectedPlayer = realSelectedPlayer = 13;
	NetPlay.players[13].allocated = NetPlay.players[13].isSpectator = true;
	const std::string watched = heard(2, NET_TEXTMSG, textMessage(2, "hi"));
	EXPECT_NE(watched.find("VXCHATGAM: 2 "), std::string::npos) << watched;
	EXPECT_NE(watched.find("VXCHAT: 2  " + base64Encode({'A', 'n', 'n'}) + " " + base64Encode({'h', 'i'}) + " ? \n"),
	          std::string::npos)
	    << watched;
	const std::string spectator = heard(14, NET_SPECTEXTMSG, spectatorMessage(14, "look"));
	EXPECT_EQ(spectator.rfind("VXCHATSPC: 14 ", 0), 0u) << spectator;
	EXPECT_NE(spectator.find("VXCHAT: 14 "), std::string::npos) << spectator;

	// A sender past the last slot is told in the log and fails the assertion, not told to the controller.
	LogCapture log;
	testing::internal::CaptureStderr();
	cmdInterfaceLogChatMsg(NetworkTextMessage(int32_t(MAX_CONNECTED_PLAYERS), "stray"), "VXCHATLOB");
	EXPECT_EQ(testing::internal::GetCapturedStderr().find("VXCHATLOB"), std::string::npos);
	const auto logged = [&log](const char *text)
	{
		return std::any_of(log.lines.begin(), log.lines.end(), [text](const CapturedLine &line)
		                   { return line.part == LOG_INFO && line.text.find(text) != std::string::npos; });
	};
	EXPECT_TRUE(logged("Invalid message.sender (23)"));
	EXPECT_TRUE(logged("(message.sender < MAX_CONNECTED_PLAYERS)"));
	cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
	selectedPlayer = realSelectedPlayer = 0;
}
