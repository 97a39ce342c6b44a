// The host command interface without a controller process: lines cut from the byte stream, commands parsed with
// their error replies, redirect descriptions, and the room status document of a hosted lobby.
#include "lib/framework/crypto.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netmessage.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/netsettings.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/hci/interfacescreen.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/kickredirect.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/roommessages.h"
#include "src/objects/gamemode.h"
#include "src/screens/lobbyscreen/chatbox.h"
#include "tests/online/onlinesuite.h"
#include "tests/online/testlobby.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
void runTasks()
{
	SDL_Event event;
	while (SDL_PollEvent(&event))
		vxRunMainThreadTask(event);
}

// The replies the lines give, as the controller reads them on standard error.
std::string repliesTo(const std::vector<std::string> &lines)
{
	testing::internal::CaptureStderr();
	for (const std::string &line : lines)
		cmdInterfaceDispatchLine(line);
	runTasks();
	return testing::internal::GetCapturedStderr();
}

nlohmann::ordered_json roomStatusDocument()
{
	testing::internal::CaptureStderr();
	cmdInterfaceOutputRoomStatusJSON(false);
	const std::string out = testing::internal::GetCapturedStderr();
	const std::string begin = "__VXROOMSTATUS__", end = "__ENDVXROOMSTATUS__\n";
	EXPECT_EQ(out.rfind(begin, 0), 0u) << out;
	if (out.size() < begin.size() + end.size())
		return {};
	return nlohmann::ordered_json::parse(out.substr(begin.size(), out.size() - begin.size() - end.size()));
}

std::vector<std::string> keysOf(const nlohmann::ordered_json &object)
{
	std::vector<std::string> keys;
	for (const auto &item : object.items())
		keys.push_back(item.key());
	return keys;
}

class CmdInterface : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
		runTasks();
		cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
		NET_InitPlayers(true, true);
		// The slots are seated by hand below: no player's statistics (and identity) of an earlier lobby stay.
		clearMultiStats();
		NetPlay.isHost = true;
		NetPlay.isHostAlive = false;
		// This machine hosts from slot 0, as hosting a game seats it, whatever slot an earlier game's host had.
		hostBefore = NetPlay.hostPlayer;
		NetPlay.hostPlayer = 0;
		game = MULTIPLAYERGAME();
		// A hosted lobby is on the title screens, whatever game an earlier test left running.
		gameModeBefore = GetGameMode();
		SetGameMode(GS_TITLE_SCREEN);
	}
	void TearDown() override
	{
		runTasks();
		cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
		NET_InitPlayers(true, true);
		game = MULTIPLAYERGAME();
		SetGameMode(gameModeBefore);
		NetPlay.hostPlayer = hostBefore;
	}
	int gameModeBefore = GS_TITLE_SCREEN;
	uint32_t hostBefore = 0;
};

// A hosting lobby with its chat box up: the host (with an identity key) in slot 0 and a guest without one in
// slot 1, so that the identity "0" names the guest alone.
class CmdInterfaceLobby : public CmdInterface
{
protected:
	void SetUp() override
	{
		CmdInterface::SetUp();
		// A lobby opens only after the game before it shut down, which forgets when all its players were in: a
		// test earlier in the process that ran a game's network loop without that shutdown would make the lobby's
		// commands refuse as if in a started game.
		ingame.timeEveryoneIsInGame.reset();
		NetPlay.isHostAlive = true;
		NetPlay.bComms = true;
		selectedPlayer = 0;
		NetPlay.players[0].allocated = NetPlay.players[1].allocated = true;
		NetPlay.players[0].setName("Host");
		NetPlay.players[1].setName("Guest");
		PLAYERSTATS hostStats;
		hostStats.identity = EcKey::generate();
		setMultiStats(0, hostStats, true);
		for (uint32_t slot = 0; slot < 2; ++slot)
			NETcreateQueue(NETnetQueue(slot));
		NETcreateQueue(NETbroadcastQueue());
		sentLines(NETbroadcastQueue());

		widgStartup();
		initConsoleMessages();
		roomMessageHistory().clear();
		screenBefore = psWScreen;
		psWScreen = W_SCREEN::make();
		chat = std::make_shared<ChatBoxWidget>();
		psWScreen->psForm->attach(chat);
		chat->initialize();
		consoleLines = std::make_shared<std::function<void(const ConsoleMessage &)>>(
		    [this](const ConsoleMessage &message) { console.push_back(message.text); });
		addConsoleMessageListener(consoleLines);
	}
	void TearDown() override
	{
		removeConsoleMessageListener(consoleLines);
		chat.reset();
		psWScreen = screenBefore;
		roomMessageHistory().clear();
		widgShutdown();
		for (uint32_t slot = 0; slot < 2; ++slot)
			sentLines(NETnetQueue(slot));
		sentLines(NETbroadcastQueue());
		setMultiStats(0, PLAYERSTATS(), true);
		NetPlay.bComms = false;
		CmdInterface::TearDown();
	}
	// The text lines waiting on a queue's outgoing side, taken off it.
	static std::vector<std::string> sentLines(NETQUEUE queue)
	{
		std::vector<std::string> lines;
		NetQueue *q = NETsendQueue(queue);
		while (q && q->haveMessageForNet())
		{
			const NetMessage &m = q->getMessageForNet();
			if (m.type() == NET_TEXTMSG && m.payloadSize() > 0)
				lines.emplace_back(reinterpret_cast<const char *>(m.payload()), m.payloadSize());
			q->popMessageForNet();
		}
		return lines;
	}
	static std::vector<std::string> roomLines()
	{
		std::vector<std::string> lines;
		for (const RoomMessage &message : roomMessageHistory())
		{
			EXPECT_EQ(message.kind, RoomMessageKind::System) << message.text;
			lines.push_back(message.text);
		}
		return lines;
	}
	static bool sentOnce(const std::vector<std::string> &sent, const std::string &text)
	{
		return std::count_if(sent.begin(), sent.end(),
		                     [&](const std::string &line) { return line.find(text) != std::string::npos; }) == 1;
	}
	std::shared_ptr<W_SCREEN> screenBefore;
	std::shared_ptr<ChatBoxWidget> chat;
	ConsoleMessageListener consoleLines;
	std::vector<std::string> console;
};
} // namespace

TEST(CmdLines, LinesAreCutAtLineFeedsWhateverTheChunks)
{
	CmdLineReader reader;
	reader.append("stat");
	EXPECT_FALSE(reader.extractLine());
	reader.append("us\r\nset host ready 1\nkick");
	EXPECT_EQ(reader.extractLine(), std::optional<std::string>("status\r"));
	EXPECT_EQ(reader.extractLine(), std::optional<std::string>("set host ready 1"));
	EXPECT_FALSE(reader.extractLine());
	reader.append("\n\n");
	EXPECT_EQ(reader.extractLine(), std::optional<std::string>("kick"));
	EXPECT_EQ(reader.extractLine(), std::optional<std::string>(""));

	// A line has no length limit: however many chunks it takes, it comes whole once its line feed arrives.
	for (int chunk = 0; chunk < 40; ++chunk)
	{
		reader.append(std::string(4096, 'x'));
		EXPECT_FALSE(reader.extractLine());
	}
	reader.append("xx\nstatus\n");
	EXPECT_EQ(reader.extractLine(), std::optional<std::string>(std::string(40 * 4096 + 2, 'x')));
	EXPECT_EQ(reader.extractLine(), std::optional<std::string>("status"));
	EXPECT_FALSE(reader.extractLine());
}

TEST(CmdLines, EachReadOfTheConnectionGivesItsFirstCompleteLine)
{
	int fds[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
	ASSERT_EQ(fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL, 0) | O_NONBLOCK), 0);
	CmdLineReader reader;
	std::optional<std::string> line("stale");
	// Nothing there on the non-blocking connection is no end of input: the controller is still connected.
	EXPECT_TRUE(reader.getInputLine(fds[0], true, line));
	EXPECT_FALSE(line);
	// Two commands in one read: the read gives the first, the second is held for the next extraction.
	ASSERT_EQ(write(fds[1], "status\nexit\nsta", 15), 15);
	EXPECT_TRUE(reader.getInputLine(fds[0], true, line));
	EXPECT_EQ(line, std::optional<std::string>("status"));
	EXPECT_EQ(reader.extractLine(), std::optional<std::string>("exit"));
	EXPECT_FALSE(reader.extractLine());
	ASSERT_EQ(write(fds[1], "tus\n", 4), 4);
	EXPECT_TRUE(reader.getInputLine(fds[0], true, line));
	EXPECT_EQ(line, std::optional<std::string>("status"));
	// The controller gone: the input has ended.
	close(fds[1]);
	EXPECT_FALSE(reader.getInputLine(fds[0], true, line));
	EXPECT_FALSE(line);
	close(fds[0]);
}

TEST(CmdLines, RedirectDescriptions)
{
	const struct
	{
		const char *text;
		bool valid;
		uint32_t port;
		bool spectator;
		const char *password;
	} cases[] = {{"tcp:2100:1", true, 2100, true, ""},   {"tcp:2100:0:pa:ss", true, 2100, false, "pa:ss"},
	             {"tcp:2100:0:", true, 2100, false, ""}, {"gns:67636:0", true, 2100, false, ""},
	             {"tcp:1024:0", false, 0, false, ""},    {"udp:2100:0", false, 0, false, ""},
	             {"tcp:2100", false, 0, false, ""},      {"tcp:x:0", false, 0, false, ""}};
	for (const auto &c : cases)
	{
		const auto info = parseCmdInterfaceRedirectStringToRedirectInfo(c.text);
		ASSERT_EQ(info.has_value(), c.valid) << c.text;
		if (!info)
			continue;
		ASSERT_EQ(info->connections.size(), 1u);
		EXPECT_EQ(info->connections[0].host, "=");
		EXPECT_EQ(info->connections[0].port, c.port) << c.text;
		EXPECT_EQ(info->joinAsSpectator, c.spectator) << c.text;
		EXPECT_EQ(info->password, std::optional<std::string>(c.password)) << c.text;
	}
}

TEST_F(CmdInterface, ParseErrorsReplyAndChangeNothing)
{
	const struct
	{
		const char *line;
		const char *reply; // null: no reply at all
	} cases[] = {
	    {"kick identity ", "VXCMD error: Failed to get player public key or hash!\n"},
	    {"kick identity", nullptr},
	    {"set chat loud all", "VXCMD error: Unsupported set chat chatlevel!\n"},
	    {"set host ready 2", "VXCMD error: Unsupported set host ready value!\n"},
	    {"set host ready 1", "VXCMD error: Unable to change host ready status because host isn't yet hosting!\n"},
	    {"join approve", "VXCMD error: Failed to parse join command!\n"},
	    {"join accept ID", "VXCMD error: Invalid action or rejectionReason passed to join approve/reject command\n"},
	    {"join reject nobody", "VXCMD info: Could not find currently-waiting join with specified uniqueJoinID\n"},
	    {"unban ip 198.51.100.9", "VXCMD error: IP was not on the ban list!\n"},
	    {"chat bcast hello", "VXCMD error: Failed to send bcast message because host isn't yet hosting!\n"},
	    {"admin remove nobody", "VXCMD info: Failed to remove room admin! (Provided parameter not found as either "
	                            "admin hash or public key)\n"},
	    {"no such command", nullptr},
	};
	for (const auto &c : cases)
		EXPECT_EQ(repliesTo({c.line}), c.reply ? c.reply : "") << c.line;
	// "exit" and "shutdown now" (and anything starting with them) end the reading.
	EXPECT_FALSE(cmdInterfaceDispatchLine("exitnow"));
	EXPECT_TRUE(cmdInterfaceDispatchLine("status"));
	runTasks();
}

TEST_F(CmdInterface, TheRoomStatusListsEverySlotOfAHostedLobby)
{
	game.maxPlayers = 4;
	strcpy(game.map, "Crossroads");
	for (uint32_t slot = 0; slot < 4; ++slot)
		NetPlay.players[slot].ai = AI_OPEN;
	NetPlay.players[0].allocated = NetPlay.players[1].allocated = true;
	NetPlay.players[0].setName("Host");
	NetPlay.players[1].setName("Guest");
	NetPlay.players[1].ready = true;
	NetPlay.players[2].ai = 0;
	ingame.pingTimes[1] = PING_UNKNOWN_MS;
	const std::string out = repliesTo({"statuses"});
	const std::string begin = "__VXROOMSTATUS__", end = "__ENDVXROOMSTATUS__\n";
	ASSERT_EQ(out.rfind(begin, 0), 0u) << out;
	ASSERT_GE(out.size(), begin.size() + end.size());
	ASSERT_EQ(out.substr(out.size() - end.size()), end);
	const auto doc = nlohmann::json::parse(out.substr(begin.size(), out.size() - begin.size() - end.size()));
	EXPECT_EQ(doc["ver"], 1);
	EXPECT_EQ(doc["data"]["state"], "lobby");
	EXPECT_EQ(doc["data"]["map"], "Crossroads");
	std::vector<std::string> types;
	for (const auto &entry : doc["players"])
		types.push_back(entry["type"]);
	EXPECT_EQ(types, (std::vector<std::string>{"player", "player", "bot", "open"}));
	EXPECT_EQ(doc["players"][0]["host"], 1);
	EXPECT_EQ(doc["players"][1]["ready"], 1);
	EXPECT_EQ(doc["players"][1]["ping"], -1);
	EXPECT_EQ(doc["players"][1]["pk"], "");
	EXPECT_TRUE(doc["specs"].is_array());
}

// In a running game each player tells how far he is (loading, active, leaving, gone) instead of his lobby state,
// empty slots and spectator places drop out, and a lobby lists the open spectator places.
TEST_F(CmdInterface, InARunningGameTheRoomStatusTellsWhereEachPlayerIs)
{
	const MULTIPLAYERINGAME savedIngame = ingame;
	game.maxPlayers = 6;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		NetPlay.players[slot].ai = slot < 6 || slot == 13 || slot == 14 ? AI_OPEN : AI_CLOSED;
	NetPlay.players[5].ai = 0;
	for (uint32_t slot : {0u, 1u, 2u, 13u})
		NetPlay.players[slot].allocated = true;
	NetPlay.players[13].isSpectator = true;
	NetPlay.players[13].setName("Watcher");
	ingame.joiningInProgress[1] = ingame.joiningInProgress[2] = true;
	ingame.pendingLeave[2] = true;
	NetPlay.players[3].difficulty = AIDifficulty::HUMAN; // a human sat here and has gone
	ingame.playerLeftGameTime[3] = 5000;
	NetPlay.players[4].difficulty = AIDifficulty::MEDIUM;

	SetGameMode(GS_NORMAL);
	ingame.timeEveryoneIsInGame.reset();
	ingame.endTime.reset();
	EXPECT_EQ(roomStatusDocument()["data"]["state"], "starting");
	ingame.endTime = std::chrono::steady_clock::now();
	EXPECT_EQ(roomStatusDocument()["data"]["state"], "ended");
	ingame.endTime.reset();
	ingame.timeEveryoneIsInGame = std::chrono::steady_clock::now();
	const auto doc = roomStatusDocument();
	EXPECT_EQ(doc["data"]["state"], "started");
	using Texts = std::vector<std::string>;
	Texts types, statuses;
	for (const auto &entry : doc["players"])
	{
		types.push_back(entry["type"]);
		statuses.push_back(entry.value("status", "-"));
	}
	EXPECT_EQ(types, (Texts{"player", "player", "player", "player", "bot"})) << "slot 4 never held a human";
	EXPECT_EQ(statuses, (Texts{"active", "loading", "pendingleave", "left", "-"}));
	EXPECT_EQ(keysOf(doc["players"][0]),
	          (Texts{"pos", "team", "col", "fact", "type", "name", "status", "pk", "ip", "ping", "admin", "host"}));
	EXPECT_EQ(doc["players"][3]["playerLeftGameTime"], 5000);
	ingame.playerLeftGameTime[3].reset();
	EXPECT_FALSE(roomStatusDocument()["players"][3].contains("playerLeftGameTime"));
	ASSERT_EQ(doc["specs"].size(), 1u) << doc["specs"].dump();
	EXPECT_EQ(keysOf(doc["specs"][0]), (Texts{"type", "name", "status", "pk", "ip", "ping", "admin"}));
	EXPECT_EQ(doc["specs"][0]["type"], "spec");
	EXPECT_EQ(doc["specs"][0]["name"], "Watcher");

	SetGameMode(GS_TITLE_SCREEN);
	const auto lobby = roomStatusDocument();
	Texts specTypes;
	for (const auto &entry : lobby["specs"])
		specTypes.push_back(entry["type"]);
	EXPECT_EQ(specTypes, (Texts{"spec", "open"})) << "a closed spectator place is left out";
	EXPECT_TRUE(lobby["specs"][0].contains("ready") && lobby["specs"][0].contains("prefs"));
	ingame = savedIngame;
}

TEST_F(CmdInterface, TheHostsRoomStatusNamesTheLobbyServersGameIdOnceItHasOne)
{
	using Keys = std::vector<std::string>;
	EXPECT_EQ(keysOf(roomStatusDocument()["data"]), (Keys{"state", "map", "blind", "unixtime"}));

	TestCertificateAuthority authority;
	ASSERT_TRUE(authority.ok());
	trustTestAuthority(authority);
	urlRequestInit();
	TestLobbyServer lobby(authority);
	ASSERT_TRUE(lobby.ok());
	const std::string savedLobby = NETgetLobbyServerName();
	NETsetLobbyServerName(lobby.address());
	NETsetHostIdentity(EcKey::generate());
	NETcreateQueue(NETbroadcastQueue());
	ASSERT_TRUE(NETcreateLobbyListing(NetLobbyListingSetup()));
	ASSERT_TRUE(pumpMainThreadTasksUntil([] { return !NETgetLobbyGameId().empty(); }));

	auto data = roomStatusDocument()["data"];
	EXPECT_EQ(keysOf(data), (Keys{"state", "lobbyid", "map", "blind", "unixtime"}));
	EXPECT_EQ(data["lobbyid"], NETgetLobbyGameId());
	// A client's document never names the listing.
	NetPlay.isHost = false;
	EXPECT_EQ(keysOf(roomStatusDocument()), (Keys{"ver", "data"}));
	EXPECT_EQ(keysOf(roomStatusDocument()["data"]), (Keys{"state", "map", "blind", "unixtime"}));
	NetPlay.isHost = true;

	NETremoveLobbyListing(false);
	NetQueue *broadcast = NETsendQueue(NETbroadcastQueue());
	while (broadcast->haveMessageForNet())
		broadcast->popMessageForNet();
	NETsetLobbyServerName(savedLobby);
	stopUrlRequestThread();
}

TEST(CmdSocket, OneControllerGetsEveryLineWholeAndTooLongPathsAreRefused)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	testing::internal::CaptureStderr();
	const std::string tooLong = "/tmp/" + std::string(200, 'x') + ".sock";
	cmdInterfaceConfigure(CmdInterfaceMode::UnixSocket, tooLong);
	cmdInterfaceThreadInit();
	cmdInterfaceThreadShutdown();
	EXPECT_NE(testing::internal::GetCapturedStderr().find("would be truncated to"), std::string::npos);
	EXPECT_FALSE(std::filesystem::exists(tooLong));

	const std::string path = testing::TempDir() + "vxcmd-" + std::to_string(getpid()) + ".sock";
	cmdInterfaceConfigure(CmdInterfaceMode::UnixSocket, path);
	// Start-up waits for the controller: connect from beside it.
	int controller = -1;
	std::thread connector(
	    [&]
	    {
		    for (int i = 0; i < 200 && controller < 0; ++i)
		    {
			    std::this_thread::sleep_for(std::chrono::milliseconds(10));
			    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
			    sockaddr_un addr = {};
			    addr.sun_family = AF_UNIX;
			    strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
			    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0)
				    controller = fd;
			    else
				    close(fd);
		    }
	    });
	cmdInterfaceThreadInit();
	connector.join();
	ASSERT_GE(controller, 0);
	timeval timeout{5, 0};
	setsockopt(controller, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));

	const std::string longLine = "VXCMD: " + std::string(5000, 'L') + "\n";
	cmdInterfaceOutputf("%s", longLine.c_str());
	for (int i = 0; i < 50; ++i)
		cmdInterfaceOutputf("VXCMD: line %d\n", i);
	std::string expected = longLine;
	for (int i = 0; i < 50; ++i)
		expected += "VXCMD: line " + std::to_string(i) + "\n";
	std::string received;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (received.find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline)
	{
		runTasks(); // the input thread's "stdinReadReady" is written by the main thread
		char buf[4096];
		const ssize_t n = recv(controller, buf, sizeof(buf), MSG_DONTWAIT);
		if (n > 0)
			received.append(buf, size_t(n));
		else
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_NE(received.find(expected), std::string::npos) << received.size();

	const auto start = std::chrono::steady_clock::now();
	cmdInterfaceThreadShutdown();
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
	EXPECT_FALSE(std::filesystem::exists(path)) << "the socket file goes at shutdown";
	close(controller);
	runTasks();
	cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
}

// The commands' room lines are the lobby's system lines: shown on the host's chat box and sent to the players, never
// put on the console; a direct line goes to its receiver alone, and a chat change is shown to the host only.
TEST_F(CmdInterfaceLobby, RoomLinesReachTheLobbyChatAndTheirPlayers)
{
	enum Sent
	{
		ToEverybody,
		ToTheGuest,
		ToNobody
	};
	const struct
	{
		const char *line;
		const char *roomLine;
		Sent sent;
	} cases[] = {
	    {"admin add-hash 00ff", "Room admin assigned to: 00ff", ToEverybody},
	    {"admin add-public-key QUJD", "Room admin assigned to: QUJD", ToEverybody},
	    {"admin remove QUJD", "Room admin removed: QUJD", ToEverybody},
	    {"chat bcast first\\nsecond", "first\nsecond", ToEverybody},
	    {"chat direct 0 only you", "only you", ToTheGuest},
	    {"set chat mute 0", "Host: Free chat muted for: Guest", ToNobody},
	    {"set chat allow 0", "Host: Free chat enabled for: Guest", ToNobody},
	};
	for (const auto &c : cases)
	{
		roomMessageHistory().clear();
		repliesTo({c.line});
		EXPECT_EQ(roomLines(), std::vector<std::string>{c.roomLine}) << c.line;
		const auto broadcast = sentLines(NETbroadcastQueue());
		const auto direct = sentLines(NETnetQueue(1));
		EXPECT_EQ(sentOnce(broadcast, c.roomLine), c.sent == ToEverybody) << c.line;
		EXPECT_EQ(sentOnce(direct, c.roomLine), c.sent == ToTheGuest) << c.line;
		EXPECT_TRUE(sentLines(NETnetQueue(0)).empty()) << c.line;
	}
	EXPECT_TRUE(console.empty()) << console.front();
	EXPECT_TRUE(ingame.hostChatPermissions[1]);

	// A kick names the player as the others see it.
	roomMessageHistory().clear();
	repliesTo({"kick identity 0"});
	EXPECT_EQ(roomLines(), std::vector<std::string>{"Player Guest was kicked by the administrator."});
	EXPECT_TRUE(sentOnce(sentLines(NETbroadcastQueue()), "Player Guest was kicked by the administrator."));
	EXPECT_TRUE(console.empty()) << console.front();
}

// The host's ready state changes with its event and status lines; an unchanged state writes nothing.
TEST_F(CmdInterfaceLobby, SetHostReadyChangesTheHostsReadyStateWithItsEventLines)
{
	const std::string out = repliesTo({"set host ready 1"});
	EXPECT_TRUE(NetPlay.players[0].ready);
	EXPECT_EQ(out.rfind("VXEVENT: readyStatus=1: 0 ", 0), 0u) << out;
	EXPECT_NE(out.find("__VXROOMSTATUS__"), std::string::npos) << out;
	// Unchanged: no event line, no status line.
	EXPECT_EQ(repliesTo({"set host ready 1"}), "");
	EXPECT_EQ(repliesTo({"set host ready 0"}).rfind("VXEVENT: readyStatus=0: 0 ", 0), 0u);
	EXPECT_FALSE(NetPlay.players[0].ready);
}
