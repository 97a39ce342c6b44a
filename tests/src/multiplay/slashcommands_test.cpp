// The lobby's slash commands on the host: which lines are commands, who may run them, how typed seats name players
// and spectators, and the host lobby operations' own checks.
#include "lib/framework/crypto.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/hostlobbyops.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/lobbyadmins.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/slashcommands.h"
#include "src/multiplay/textmessage.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Writes down every operation a command asks for, and answers with `answer`.
class RecordedOperations : public HostLobbyOperationsInterface
{
public:
	// The number in the first slot is a player slot, not a typed seat, and the last one is the
	// slot that sent the command, so a wrong translation of either shows up in the text.
	bool changeTeam(unsigned player, uint8_t team, unsigned by) override { return note("team", player, team, by); }
	bool changePosition(unsigned player, uint8_t position, unsigned by) override
	{
		return note("position", player, position, by);
	}
	bool changeBase(uint8_t value) override { return note("base", value); }
	bool changeAlliances(uint8_t value) override { return note("alliances", value); }
	bool changeScavengers(uint8_t value) override { return note("scavengers", value); }
	// The reason text is dropped, so the expected strings never contain it. The ban flag picks the
	// word instead of becoming a number: slot 1 kicked by slot 0 reads "kick 1 0", slot 2 banned
	// by slot 0 reads "ban 2 0".
	bool kickPlayer(unsigned player, const char *, bool ban, unsigned by) override
	{
		return note(ban ? "ban" : "kick", player, by);
	}
	// The flag is recorded as 0 or 1, so muting slot 16 reads "chat 16 0" and unmuting slot 1
	// reads "chat 1 1".
	bool changeHostChatPermissions(unsigned player, bool freeChat) override { return note("chat", player, freeChat); }
	bool movePlayerToSpectators(unsigned player) override { return note("spectate", player); }
	bool requestMoveSpectatorToPlayers(unsigned player) override { return note("play", player); }
	// There is no result to hand back here, so `answer` has no effect on this operation.
	void quitGame(int exitCode) override { note("quit", static_cast<unsigned>(exitCode)); }

	std::vector<std::string> calls;
	// Set to false to play a host that refuses. The call is still written down before the refusal
	// is returned.
	bool answer = true;

private:
	// Joins the operation's word and its values with single spaces, in argument order. The cast to
	// unsigned lets uint8_t and bool go through the same number formatting, so "position" with 1,
	// 3 and 0 becomes "position 1 3 0". A negative value would wrap to a large number.
	template <typename... Values> bool note(const char *what, Values... values)
	{
		std::string call = what;
		((call += " " + std::to_string(static_cast<unsigned>(values))), ...);
		calls.push_back(call);
		return answer;
	}
};

// Sets up a host in slot 0 with a four-player map, three seated players and one spectator. The
// state is global, so SetUp builds it anew and TearDown puts it back for whichever test runs next
// in the process.
class SlashCommands : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// This comes first because the slots filled in below would otherwise be reset again.
		NET_InitPlayers(true, true);
		NetPlay.isHost = true;
		NetPlay.hostPlayer = 0;
		selectedPlayer = realSelectedPlayer = 0;
		game = MULTIPLAYERGAME();
		game.maxPlayers = 4;
		ingame = MULTIPLAYERINGAME();
		currentLockedOptions() = LockedOptions();
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			NETcreateQueue(NETnetQueue(slot));
		// Slot 1 starts at position 2 and slot 2 at position 1.
		const int32_t positions[] = {0, 2, 1, 3};
		// Positions and slots differ on purpose for slots 1 and 2: a command that took the typed
		// position for a slot would hit the wrong player. Slot 3 has a position but stays
		// unallocated, which the kick of an empty seat relies on.
		for (uint32_t slot = 0; slot < 4; ++slot)
		{
			NetPlay.players[slot].position = positions[slot];
			NetPlay.players[slot].allocated = slot < 3;
		}
		NetPlay.players[7].position = 9; // nobody starts at position 7
		// The spectator that the tests name as "s3".
		NetPlay.players[16].allocated = NetPlay.players[16].isSpectator = true;
	}
	void TearDown() override
	{
		// The joins these tests make by hand never leave: their identities and the statistics records the joins
		// gave the slots go with the test, as they go with the program's shutdown.
		clearPlayerIdentities();
		clearMultiStats();
		NET_InitPlayers(true, true);
		NetPlay.isHost = true;
		game = MULTIPLAYERGAME();
		ingame = MULTIPLAYERINGAME();
		currentLockedOptions() = LockedOptions();
	}
	// Feeds one chat line to the command parser as if `sender`, a slot number, had typed it. The
	// result says whether the line ran as a command; what it asked for is left in `ops`.
	static bool run(int sender, const char *text, RecordedOperations &ops)
	{
		return processChatLobbySlashCommands(NetworkTextMessage(sender, text), ops);
	}
};
} // namespace

TEST_F(SlashCommands, LinesBecomeOperationsForTheSeatsTheyName)
{
	// `done` is the parser's result and `call` the recorded operation. Typed seats are turned into
	// slots while other values pass through: "/swap 2 3" gives "position 1 3 0", slot 1 to
	// position 3. The alliance numbers 2 and 3 are exchanged on the way.
	const struct
	{
		const char *line;
		bool done;
		const char *call; // empty: no operation
	} cases[] = {
	    {"/help", true, ""},
	    {"/help me", false, ""},
	    {"/admins", true, ""},
	    {"/me", true, ""},
	    {"hello", false, ""},
	    {"/kick 2", true, "kick 1 0"}, // position 2 is slot 1
	    {"/kick 7", true, "kick 7 0"}, // nobody at position 7: slot 7
	    {"/kick s3", true, "kick 16 0"},
	    {"/kick s10", false, ""},
	    {"/kick 0", false, ""}, // the host
	    {"/ban 1", true, "ban 2 0"},
	    {"/hostmsg /kick 2", true, "kick 1 0"},
	    {"/hostmsg hello", false, ""},
	    {"/team 1 3", true, "team 2 3 0"},
	    {"/team 1 11", false, ""},
	    {"/swap 2 3", true, "position 1 3 0"},
	    {"/swap 2 9", false, ""},
	    {"/base 2", true, "base 2"},
	    {"/base -1", false, ""},
	    {"/alliance 2", true, "alliances 3"},
	    {"/alliance 3", true, "alliances 2"},
	    {"/alliance 4", false, ""},
	    {"/scav 2", true, "scavengers 2"},
	    {"/makespec 1", true, "spectate 2"},
	    {"/makespec 0", false, ""},
	    {"/makeplayer s3", true, "play 16"},
	    {"/makeplayer 3", false, ""},
	    {"/mute s3", true, "chat 16 0"},
	    {"/unmute 2", true, "chat 1 1"},
	    {"/hostexit", true, "quit 5"},
	    {"/hostexit now", false, ""},
	    {"/dance", false, ""},
	};
	for (const auto &c : cases)
	{
		// A new recorder per line keeps calls from adding up across the cases.
		RecordedOperations ops;
		EXPECT_EQ(run(0, c.line, ops), c.done) << c.line;
		// The whole list is compared, so a line that asks for its operation twice, or for a second
		// one, fails too.
		EXPECT_EQ(ops.calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.line;
	}
	// A refused operation makes the command fail.
	RecordedOperations refusing;
	refusing.answer = false;
	EXPECT_FALSE(run(0, "/kick 2", refusing));
	EXPECT_EQ(refusing.calls, std::vector<std::string>{"kick 1 0"});
}

TEST_F(SlashCommands, OnlyTheHostAndAdminsRunAdminCommandsAndOnlyOnTheHost)
{
	RecordedOperations ops;
	EXPECT_TRUE(run(1, "/help", ops)) << "anyone may ask for help";
	EXPECT_FALSE(run(1, "/swap x", ops)) << "refused before the arguments are read";
	// Well-formed, unlike the line before, so the sender's lack of rights is what refuses it.
	EXPECT_FALSE(run(1, "/kick 1", ops));
	EXPECT_TRUE(ops.calls.empty());
	EXPECT_FALSE(run(-1, "/kick 2", ops)) << "a system line";
	{
		LogCapture log;
		// The first number past the last slot. The expected text holds the number itself, so it
		// has to follow a change of MAX_CONNECTED_PLAYERS.
		EXPECT_FALSE(run(int(MAX_CONNECTED_PLAYERS), "/kick 2", ops));
		EXPECT_TRUE(log.contains("Out of bounds message sender?: 23"));
		EXPECT_TRUE(log.contains("(message.sender < MAX_CONNECTED_PLAYERS)")) << "the assertion names its rule";
	}
	// Slot 0 was the host's until now; the same sender is refused once this program is not
	// hosting.
	NetPlay.isHost = false;
	EXPECT_FALSE(run(0, "/kick 2", ops));
	EXPECT_TRUE(ops.calls.empty());
}

TEST_F(SlashCommands, AListedPlayerWhoseJoinProvedItsIdentityIsARoomAdmin)
{
	const EcKey listed = EcKey::generate(), byHash = EcKey::generate(), stranger = EcKey::generate();
	// One identity is listed by its full public key and the other by its hash, so both ways of
	// becoming an admin are covered. The lists are filled before the joins are recorded.
	addLobbyAdminPublicKey(base64Encode(listed.toBytes(EcKey::Public)));
	addLobbyAdminIdentityHash(byHash.publicHashString());
	setVerifiedJoinIdentity(1, listed);
	setVerifiedJoinIdentity(2, byHash);
	setVerifiedJoinIdentity(3, stranger);
	EXPECT_TRUE(NetPlay.players[1].isAdmin);
	EXPECT_TRUE(NetPlay.players[2].isAdmin);
	EXPECT_FALSE(NetPlay.players[3].isAdmin);
	RecordedOperations ops;
	// The same slot was refused a kick in the test above, where it had no listed identity.
	EXPECT_TRUE(run(1, "/kick 2", ops)) << "the admin's command runs";
	// TearDown does not touch the admin lists, so the entries are taken out here.
	removeLobbyAdminPublicKey(base64Encode(listed.toBytes(EcKey::Public)));
	removeLobbyAdminIdentityHash(byHash.publicHashString());
}

TEST_F(SlashCommands, TheHostsOperationsCheckRangesLocksAndSeats)
{
	// The real operations this time, acting on the global game state rather than writing calls
	// down.
	VxHostLobbyOperationsInterface &ops = hostLobbyOperations();
	NetPlay.players[1].team = 2;
	NetPlay.players[1].ready = NetPlay.players[2].ready = true;
	ingame.joiningInProgress[2] = true;
	EXPECT_TRUE(ops.changeTeam(1, 2, 0)) << "the same team";
	EXPECT_TRUE(NetPlay.players[2].ready) << "nothing changed, nobody readies again";
	// A real change clears the ready mark of slot 2 as well, though it was slot 1 that moved.
	EXPECT_TRUE(ops.changeTeam(1, 3, 0));
	EXPECT_EQ(NetPlay.players[1].team, 3);
	EXPECT_FALSE(NetPlay.players[2].ready);
	currentLockedOptions().teams = true;
	EXPECT_FALSE(ops.changeTeam(1, 3, 0)) << "locked, even for the same team";

	EXPECT_FALSE(ops.changeAlliances(4));
	EXPECT_TRUE(ops.changeAlliances(ALLIANCES_UNSHARED));
	EXPECT_EQ(game.alliance, ALLIANCES_UNSHARED);
	currentLockedOptions().scavengers = true;
	EXPECT_FALSE(ops.changeScavengers(1));
	// Positions count from 0, so four players use 0 to 3.
	EXPECT_FALSE(ops.changePosition(1, 4, 0)) << "position 4 on a four-player map";

	EXPECT_FALSE(ops.kickPlayer(3, "bye", false, 0)) << "nobody there";
	ingame.hostChatPermissions[2] = false;
	// Asking for the state already set succeeds, as with the unchanged team.
	EXPECT_TRUE(ops.changeHostChatPermissions(2, false)) << "already muted";
	EXPECT_TRUE(ops.changeHostChatPermissions(2, true));
	EXPECT_TRUE(ingame.hostChatPermissions[2]);
	EXPECT_FALSE(ops.requestMoveSpectatorToPlayers(2)) << "not a spectator";
	EXPECT_FALSE(ops.movePlayerToSpectators(11)) << "no human in slot 11";

	NetPlay.isHost = false;
	EXPECT_FALSE(ops.changeBase(1)) << "host only";
}

// The host's game-setting operations refuse a value outside their setting, say which rule it broke and keep the
// setting as it was.
TEST_F(SlashCommands, TheHostsSettingOperationsRefuseAValueOutsideTheirSetting)
{
	VxHostLobbyOperationsInterface &ops = hostLobbyOperations();
	const struct
	{
		// Lambdas without captures convert to plain function pointers, which lets one loop drive
		// three different member functions.
		bool (*change)(VxHostLobbyOperationsInterface &, uint8_t);
		uint8_t value;
		// `rule` is text from the failed condition itself, so rewording that condition in the
		// operation means changing it here.
		const char *message, *rule;
	} cases[] = {
	    {[](VxHostLobbyOperationsInterface &o, uint8_t v) { return o.changeBase(v); }, 3, "Invalid baseValue: 3",
	     "baseValue == CAMP_CLEAN || baseValue == CAMP_BASE || baseValue == CAMP_WALLS"},
	    {[](VxHostLobbyOperationsInterface &o, uint8_t v) { return o.changeAlliances(v); }, 4,
	     "Invalid allianceValue: 4", "allianceValue == ALLIANCES_UNSHARED || allianceValue == ALLIANCES_TEAMS"},
	    {[](VxHostLobbyOperationsInterface &o, uint8_t v) { return o.changeScavengers(v); }, 3, "Invalid scavsValue: 3",
	     "scavsValue == SCAVENGERS || scavsValue == ULTIMATE_SCAVENGERS"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.message);
		// A copy, taken before the call, to compare the settings with afterwards.
		const MULTIPLAYERGAME before = game;
		LogCapture log;
		EXPECT_FALSE(c.change(ops, c.value));
		EXPECT_TRUE(log.contains(c.message));
		EXPECT_TRUE(log.contains(c.rule));
		EXPECT_EQ(game.base, before.base);
		EXPECT_EQ(game.alliance, before.alliance);
		EXPECT_EQ(game.scavengers, before.scavengers);
		// On a client the host check comes first and alone: the value is never judged.
		NetPlay.isHost = false;
		// The host's pass has already logged the message, so the check that it is absent needs a
		// capture of its own.
		LogCapture clientLog;
		EXPECT_FALSE(c.change(ops, c.value));
		EXPECT_TRUE(clientLog.contains("Host only routine detected for client!"));
		EXPECT_FALSE(clientLog.contains(c.message));
		// The next case needs the host again, or its value would not be judged at all.
		NetPlay.isHost = true;
	}
}
