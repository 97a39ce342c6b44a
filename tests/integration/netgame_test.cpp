// Networked games between processes on loopback: a hosting process (--autohost) and clients that join it
// (--join=127.0.0.1), all playing by themselves (--autogame). Every process checks the same sync log tick by tick.
#include "run_program.h"
#include "spawn_program.h"
#include "../netplay/joiner.h"
#include "../netplay/loopback.h"
#include "../vxmap/testzip.h"
#include "lib/netplay/netlogbudget.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <sstream>
#include <thread>
#include <memory>
#include <optional>
#include <random>

namespace fs = std::filesystem;

namespace
{
// A TCP relay of our own on loopback that holds every chunk of bytes for a time before passing it on, in both
// directions: a network with that one-way delay. Each direction's delay may change while it runs; what is held keeps
// its order.
class DelayRelay
{
public:
	DelayRelay(uint16_t target, std::chrono::milliseconds delay)
	    : target_(target), toHostMs_(delay.count()), toClientMs_(delay.count())
	{
		listener_ = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
		listen(listener_, 8);
		socklen_t len = sizeof(addr);
		getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len);
		port_ = ntohs(addr.sin_port);
		thread_ = std::thread([this] { loop(); });
	}
	~DelayRelay()
	{
		stop_ = true;
		thread_.join();
		for (Pipe &p : pipes_)
		{
			close(p.from);
			close(p.to);
		}
		close(listener_);
	}
	uint16_t port() const { return port_; }
	void setDelays(std::chrono::milliseconds toHost, std::chrono::milliseconds toClient)
	{
		toHostMs_ = toHost.count();
		toClientMs_ = toClient.count();
	}
	// From now on what goes towards the host goes one byte at a time, one every `interval` (0: as it comes).
	void trickleToHost(std::chrono::milliseconds interval) { trickleMs_ = interval.count(); }

private:
	using Clock = std::chrono::steady_clock;
	struct Pipe
	{
		int from, to;
		std::deque<std::pair<Clock::time_point, std::string>> held;
		bool open = true;
		Clock::time_point nextByte{};
	};
	static int connectTo(uint16_t port)
	{
		const int fd = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		addr.sin_port = htons(port);
		if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
		{
			close(fd);
			return -1;
		}
		return fd;
	}
	void loop()
	{
		while (!stop_)
		{
			std::vector<pollfd> fds = {{listener_, POLLIN, 0}};
			for (Pipe &p : pipes_)
				fds.push_back({p.open ? p.from : -1, POLLIN, 0});
			poll(fds.data(), fds.size(), 2);
			if (fds[0].revents & POLLIN)
			{
				const int client = accept(listener_, nullptr, nullptr);
				const int server = client >= 0 ? connectTo(target_) : -1;
				if (server >= 0)
				{
					pipes_.push_back({client, server, {}});
					pipes_.push_back({server, client, {}});
				}
				else if (client >= 0)
					close(client);
				continue;
			}
			const auto now = Clock::now();
			for (size_t i = 0; i < pipes_.size(); ++i)
			{
				Pipe &p = pipes_[i];
				if (p.open && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
				{
					char buf[65536];
					const ssize_t n = recv(p.from, buf, sizeof(buf), 0);
					// The pipes come in pairs: towards the host, then back towards the client.
					const auto delay = std::chrono::milliseconds(i % 2 == 0 ? toHostMs_.load() : toClientMs_.load());
					if (n > 0)
						p.held.emplace_back(std::max(now + delay, p.held.empty() ? now : p.held.back().first),
						                    std::string(buf, size_t(n)));
					else
						p.open = false; // passed on as a close once the held bytes are out
				}
				const long trickle = i % 2 == 0 ? trickleMs_.load() : 0;
				if (trickle > 0 && !p.held.empty() && p.held.front().first <= now && now >= p.nextByte)
				{
					std::string &bytes = p.held.front().second;
					send(p.to, bytes.data(), 1, MSG_NOSIGNAL);
					bytes.erase(0, 1);
					if (bytes.empty())
						p.held.pop_front();
					p.nextByte = now + std::chrono::milliseconds(trickle);
				}
				while (trickle == 0 && !p.held.empty() && p.held.front().first <= now)
				{
					const std::string &bytes = p.held.front().second;
					send(p.to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
					p.held.pop_front();
				}
				if (!p.open && p.held.empty() && p.to >= 0)
					shutdown(p.to, SHUT_WR);
			}
		}
	}
	uint16_t target_;
	std::atomic<long> toHostMs_, toClientMs_, trickleMs_{0};
	int listener_ = -1;
	uint16_t port_ = 0;
	std::vector<Pipe> pipes_;
	std::atomic<bool> stop_{false};
	std::thread thread_;
};

class NetGame : public ::testing::Test
{
public:
	void SetUp() override
	{
		root = makeTempFolder(std::string("netgame-") +
		                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
		port = loopbackFreePort();
	}
	void TearDown() override
	{
		for (RunningProgram &p : programs)
			stopVexmoor(p, SIGKILL, 5000);
	}
	// `settings` are lines added to the process's settings file.
	RunningProgram &start(const std::string &name, std::vector<std::string> args, const std::string &settings = "")
	{
		const std::string config = (fs::path(root) / name).string();
		writeLoopbackHostSettings(config);
		std::ofstream(config + "/config", std::ios::app) << settings;
		std::vector<std::string> all = {"--configdir=" + config, "--headless", "--nosound", "--autogame"};
		all.insert(all.end(), args.begin(), args.end());
		programs.push_back(spawnVexmoor(all, config + ".out"));
		return programs.back();
	}
	std::string config(const std::string &name) const { return (fs::path(root) / name).string(); }
	// Waits for the program to end by itself; its exit code, or -1 when it ran past the time.
	static int waitExit(RunningProgram &program, int timeoutMs) { return stopVexmoor(program, 0, timeoutMs); }

	std::string root;
	uint16_t port = 0;
	std::vector<RunningProgram> programs;
};
// The host's settings: Crossroads (or another map for four) for four, the two human slots left open for the joiners
// (they may be ready before the room is full) and a computer player in the last slot.
void writeNetgameSettings(const fs::path &data, const std::string &map = "Crossroads")
{
	std::string settings = R"({"locked": {"readybeforefull": false},
		"challenge": {"map": "MAP", "maxPlayers": 4, "scavengers": 0, "alliances": 0, "powerLevel": 2,
		              "bases": 2, "name": "netgame"},
		"player_0": {"team": 0, "position": 0},
		"player_1": {"team": 1, "position": 1, "ai": "null"},
		"player_2": {"team": 2, "position": 2, "ai": "null"},
		"player_3": {"team": 3, "position": 3, "ai": "vexbot.js", "difficulty": "Hard"}})";
	writeFile(data / "mp/autohost/netgame.json", settings.replace(settings.find("MAP"), 3, map));
}

// The host's settings for rooms that real clients share with the test's own joiners or with each other: Crossroads
// for four, every seat but the host's open to humans, in the simple blind lobby (which keeps the clients ready when a
// player leaves) unless another lobby mode is given.
void writeSimpleLobbySettings(const fs::path &data, const std::string &blindMode = "blind_lobby_simple_lobby")
{
	std::string settings = R"({"locked": {"readybeforefull": false},
		"challenge": {"map": "Crossroads", "maxPlayers": 4, "scavengers": 0, "alliances": 0, "powerLevel": 2,
		              "bases": 2, "name": "netgame", "blindMode": "MODE"},
		"player_0": {"team": 0, "position": 0},
		"player_1": {"team": 1, "position": 1, "ai": "null"},
		"player_2": {"team": 2, "position": 2, "ai": "null"},
		"player_3": {"team": 3, "position": 3, "ai": "null"}})";
	writeFile(data / "mp/autohost/netgame.json", settings.replace(settings.find("MODE"), 4, blindMode));
}

const std::string kEveryTickSyncLog = "--debug-verbose-sync-logs-until=4000000000";

// A host of the simple lobby for four that starts the game once four players are in, every tick's sums in its log;
// once it listens.
void startHostOfFour(NetGame &test)
{
	const fs::path data = fs::path(test.root) / "data";
	writeSimpleLobbySettings(data);
	RunningProgram &host = test.start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(test.port),
	                                           "--autohost=netgame.json", "--startplayers=4", "--debug=net",
	                                           kEveryTickSyncLog});
	ASSERT_TRUE(waitForText(host, host.outputPath, "MULTIOP_HOST", 60000)) << tail(readTextFile(host.outputPath));
}

// The test's own network core, for joiners of its own; shut down when the test ends.
struct TestNetCore
{
	const bool up = NETinit(ConnectionProviderType::TCP);
	~TestNetCore() { NETshutdownAll(); }
};

// A host and two clients (through the relay when one is given) play with a computer player: the game starts once
// both have joined and are ready, and every process checks the same sums at every tick it ran. The game is
// stopped after the given number of ticks of the host (a whole game takes too long for the suite).
void playGame(NetGame &test, const std::string &tag, uint16_t joinPort, size_t ticks, int limitMs)
{
	const fs::path data = fs::path(test.root) / "data";
	writeNetgameSettings(data);
	const std::string syncLog = "--debug-verbose-sync-logs-until=4000000000";
	RunningProgram &host = test.start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(test.port),
	                                           "--autohost=netgame.json", "--startplayers=3", "--debug=net", syncLog});
	bool listening = false;
	for (int i = 0; i < 600 && !listening; ++i)
	{
		listening = readTextFile(host.outputPath).find("MULTIOP_HOST") != std::string::npos;
		if (!listening)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	ASSERT_TRUE(listening) << tail(readTextFile(host.outputPath));
	test.start("a", {"--join=127.0.0.1:" + std::to_string(joinPort), syncLog});
	test.start("b", {"--join=127.0.0.1:" + std::to_string(joinPort), syncLog});
	const auto begin = std::chrono::steady_clock::now();
	const auto deadline = begin + std::chrono::milliseconds(limitMs);
	while (tickChecksums(test.config("host")).size() < ticks && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	for (RunningProgram &p : test.programs)
		stopVexmoor(p, SIGKILL, 10000);

	const auto hostSums = tickChecksums(test.config("host"));
	ASSERT_GE(hostSums.size(), ticks) << tail(readTextFile(test.config("host") + ".out"));
	for (const char *client : {"a", "b"})
	{
		const auto sums = tickChecksums(test.config(client));
		const size_t common = std::min(sums.size(), hostSums.size());
		EXPECT_GE(common, ticks / 2) << client;
		EXPECT_TRUE(std::equal(sums.begin(), sums.begin() + common, hostSums.begin())) << client;
		EXPECT_EQ(readTextFile(test.config(client) + ".out").find("Desync"), std::string::npos) << client;
	}
	EXPECT_EQ(readTextFile(test.config("host") + ".out").find("Desync"), std::string::npos);
	std::printf("[ figures ] %s: %zu ticks (%.1f s of game time) in %.1f s wall from the joins\n", tag.c_str(),
	            hostSums.size(), hostSums.size() / 10.0, wall);
}
} // namespace

// The totals line a process writes when its game ends: bytes sent, bytes received and game time in milliseconds.
struct NetTotals
{
	double sent = 0, received = 0, gameMs = 0;
};

NetTotals readTotals(const std::string &output)
{
	NetTotals totals;
	const size_t at = output.find("Network totals of this game: ");
	if (at != std::string::npos)
		std::sscanf(output.c_str() + at, "Network totals of this game: %lf bytes sent, %lf bytes received, game time %lf",
		            &totals.sent, &totals.received, &totals.gameMs);
	return totals;
}

// A whole game: the time limit (30 minutes, the least the setting takes) ends it on the host and on both clients
// alike, and each process writes its network totals and leaves by itself. The computer player may beat an idle
// human before the limit: a headless process whose player is beaten leaves then, and when that is the host, its
// clients lose their host. Those endings are the game's own and pass, as long as no process left out of step.
TEST_F(NetGame, AFourPlayerGameEndsAtItsTimeLimitOnEveryProcess)
{
	const fs::path data = fs::path(root) / "data";
	writeNetgameSettings(data);
	RunningProgram &host = start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(port),
	                                      "--autohost=netgame.json", "--startplayers=3", "--gametimelimit=30", "--debug=net"});
	ASSERT_TRUE(waitForText(host, host.outputPath, "MULTIOP_HOST", 60000)) << tail(readTextFile(host.outputPath));
	start("a", {"--join=127.0.0.1:" + std::to_string(port)});
	start("b", {"--join=127.0.0.1:" + std::to_string(port)});
	const auto begin = std::chrono::steady_clock::now();
	std::vector<int> codes;
	for (RunningProgram &p : programs)
		codes.push_back(waitExit(p, 400000));
	const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	const char *names[] = {"host", "a", "b"};
	const std::string hostOutput = readTextFile(config("host") + ".out");
	const bool hostBeaten = hostOutput.find("Player 0 has been defeated") != std::string::npos &&
	                        hostOutput.find("Game over (time limit)") == std::string::npos;
	for (size_t i = 0; i < 3; ++i)
	{
		const std::string output = readTextFile(config(names[i]) + ".out");
		EXPECT_EQ(output.find("Desync"), std::string::npos) << names[i];
		const NetTotals totals = readTotals(output);
		const bool atTheLimit = codes[i] == 0 && output.find("Game over (time limit)") != std::string::npos &&
		                        totals.gameMs >= 30 * 60000.0;
		const bool beatenBefore = codes[i] == 0 && output.find("has been defeated") != std::string::npos &&
		                          totals.gameMs < 30 * 60000.0;
		const bool lostItsBeatenHost = i > 0 && hostBeaten && codes[i] == 1 &&
		                               output.find("the connection to the host was lost") != std::string::npos;
		EXPECT_TRUE(atTheLimit || beatenBefore || lostItsBeatenHost)
		    << names[i] << " ended with code " << codes[i] << " at game time " << totals.gameMs << tail(output);
		if (totals.gameMs > 0)
			std::printf("[ figures ] %s: %.0f bytes sent, %.0f received: %.1f bytes per game second, %.1f per wall "
			            "second; %.0f ticks in %.1f s wall (%.2f ms per tick)\n",
			            names[i], totals.sent, totals.received, (totals.sent + totals.received) / (totals.gameMs / 1000),
			            (totals.sent + totals.received) / wall, totals.gameMs / 100, wall, wall * 1000 / (totals.gameMs / 100));
	}
}

TEST_F(NetGame, AHostAndTwoClientsPlayTheSameGame)
{
	playGame(*this, "loopback", port, 2000, 150000);
}

// Every byte between the clients and the host waits 100 ms on its way: the game runs slower, with the same sums
// everywhere.
TEST_F(NetGame, AGameThroughADelayingRelayKeepsTheSameSums)
{
	DelayRelay relay(port, std::chrono::milliseconds(100));
	playGame(*this, "100 ms relay", relay.port(), 300, 150000);
}

namespace
{
// The host's resident memory in KiB, from the kernel's view of the process.
long residentKiB(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(in, line))
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	return -1;
}

// How long the host takes to answer the first step of a join, in milliseconds; -1 when no answer came.
double joinProbeMs(uint16_t port)
{
	Joiner probe(port);
	probe.betweenReads = [] {};
	const auto start = std::chrono::steady_clock::now();
	probe.sendPreamble();
	if (probe.awaitCode() != 0)
		return -1;
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<uint8_t> frameBytes(uint8_t type, const std::vector<uint8_t> &payload)
{
	NetMessageBuilder b(type, payload.size());
	b.append(payload.data(), payload.size());
	const NetMessage m = b.build();
	return {m.rawData().begin(), m.rawData().end()};
}

std::vector<uint8_t> toEverybody(uint8_t from, const std::vector<uint8_t> &inner)
{
	std::vector<uint8_t> payload{from, uint8_t(NET_ALL_PLAYERS)};
	payload.insert(payload.end(), inner.begin(), inner.end());
	return payload;
}

// The hostile joiner's side of the test: it keeps reading what the host sends unless told not to, and never
// writes faster than its own connection sends.
void sendPaced(Joiner &j, uint8_t type, const std::vector<uint8_t> &payload)
{
	for (int i = 0; i < 400 && j.unsent() > (1u << 20); ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	j.sendFrame(type, payload);
	j.pump();
}

// The bytes of every file in the folder and below it.
uintmax_t folderBytes(const std::string &folder)
{
	uintmax_t bytes = 0;
	std::error_code error;
	for (const auto &entry : fs::recursive_directory_iterator(folder, error))
		if (entry.is_regular_file(error))
			bytes += entry.file_size(error);
	return bytes;
}

int joinedCount(const std::string &hostOutput)
{
	int n = 0;
	for (size_t at = hostOutput.find(" joined slot "); at != std::string::npos; at = hostOutput.find(" joined slot ", at + 1))
		++n;
	return n;
}
} // namespace

// Joiners of ours that play by the protocol only as far as the handshake, then attack from their slots while two
// real clients wait in the lobby: a player that stops reading while noise is relayed to it, relays nested in
// relays, a flood of game messages, and NET_HOST_DROPPED sent to the host and relayed to the clients. The host
// answers a join probe within a second throughout, its memory stays bounded, every attacker is refused or dropped
// (the flooder as soon as it goes), and once a third real client fills the room the game starts and every process
// plays it in step. (The room waits for four players, so no attacker's departure starts the game early; its simple
// lobby keeps the clients ready when a player leaves.)
TEST_F(NetGame, HostileJoinersNeitherStallNorFloodNorEndTheGame)
{
	const std::string syncLog = kEveryTickSyncLog;
	const std::string join = "--join=127.0.0.1:" + std::to_string(port);
	startHostOfFour(*this);
	ASSERT_FALSE(HasFatalFailure());
	RunningProgram &host = programs.front();
	// `programs` grows with every start: keep what is needed of the host, not a reference to it.
	const pid_t hostPid = host.pid;
	const std::string hostOut = host.outputPath;
	TestNetCore net;
	ASSERT_TRUE(net.up);
	// The host's largest resident size seen in each attack: the slow reader, nested relays, the game-queue flood.
	long peakKiB = 0, phasePeakKiB[3] = {};
	int phase = 0;
	auto sample = [&]
	{
		const long now = residentKiB(hostPid);
		peakKiB = std::max(peakKiB, now);
		phasePeakKiB[phase] = std::max(phasePeakKiB[phase], now);
	};
	auto quiet = [] {};
	auto awaitJoins = [&](int n, Joiner *reading)
	{
		for (int i = 0; i < 600 && joinedCount(readTextFile(hostOut)) < n; ++i)
		{
			if (reading)
				reading->pump();
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		}
		return joinedCount(readTextFile(hostOut)) >= n;
	};

	start("a", {join, syncLog});
	start("b", {join, syncLog});
	ASSERT_TRUE(awaitJoins(2, nullptr)) << tail(readTextFile(hostOut));
	const long beforeKiB = residentKiB(hostPid);
	const double quietMs = joinProbeMs(port);

	// 1. A player that never reads while it relays incompressible noise to each real client and to itself: the real
	// clients read it all, and the player is dropped once what waits for it passes the bound. (The noise is no chat
	// line; were the host among its receivers, it would refuse each one and drop the sender for them first.)
	Joiner sleeper(port);
	sleeper.betweenReads = quiet;
	ASSERT_EQ(sleeper.join("Sleeper"), 255);
	std::mt19937 random(53);
	std::vector<uint8_t> noise(NET_MAX_PAYLOAD - 16);
	for (uint8_t &byte : noise)
		byte = uint8_t(random());
	const std::vector<uint8_t> noiseFrame = frameBytes(NET_TEXTMSG, noise);
	const auto noiseTo = [&](uint8_t receiver)
	{
		std::vector<uint8_t> payload{sleeper.slot, receiver};
		payload.insert(payload.end(), noiseFrame.begin(), noiseFrame.end());
		return payload;
	};
	// The room's seats are 0 (the host's) to 3: the real clients have the two the sleeper did not take.
	std::vector<std::vector<uint8_t>> noiseToClients;
	for (uint8_t seat = 1; seat < 4; ++seat)
		if (seat != sleeper.slot)
			noiseToClients.push_back(noiseTo(seat));
	const std::vector<uint8_t> noiseBack = noiseTo(sleeper.slot);
	const auto floodStart = std::chrono::steady_clock::now();
	double slowProbeMs = 0;
	bool sleeperDropped = false;
	for (int i = 0; i < 1500 && !sleeperDropped; ++i)
	{
		sendPaced(sleeper, NET_SEND_TO_PLAYER, i % 2 ? noiseBack : noiseToClients[(i / 2) % noiseToClients.size()]);
		if (i % 50 == 0)
		{
			sample();
			slowProbeMs = std::max(slowProbeMs, joinProbeMs(port));
		}
		sleeperDropped = readTextFile(hostOut).find("reads too slowly") != std::string::npos;
	}
	const double slowSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();
	EXPECT_TRUE(sleeperDropped) << tail(readTextFile(hostOut));
	sleeper.disconnect();
	sample();

	// The next attacker takes the seat the sleeper left.
	Joiner attacker(port);
	attacker.betweenReads = quiet;
	ASSERT_EQ(attacker.join("Mallory"), 255);
	const uint8_t slot = attacker.slot;
	// The sleeper had the same slot: only what the host wrote from here on tells of the attacker.
	const size_t attackerFrom = readTextFile(hostOut).size();

	phase = 1;
	// 2. Relays nested thirteen thousand deep: refused at the first level, nothing passed on.
	std::vector<uint8_t> nested = frameBytes(NET_TEXTMSG, {slot, 0, 0, 1, 'x'});
	while (true)
	{
		std::vector<uint8_t> outer = frameBytes(NET_SEND_TO_PLAYER, toEverybody(slot, nested));
		if (outer.size() + 2 > NET_MAX_PAYLOAD)
			break;
		nested = std::move(outer);
	}
	for (int i = 0; i < 50; ++i)
		sendPaced(attacker, NET_SEND_TO_PLAYER, toEverybody(slot, nested));
	const double relayProbeMs = joinProbeMs(port);
	sample();

	phase = 2;
	// 3. Game messages in the lobby, where nothing runs them: the sender is dropped once its slot's queue is full
	// (at the latest when it leaves, without waiting for a read time-out), and nothing it sent is passed on.
	const std::vector<uint8_t> order = frameBytes(GAME_DEBUG_MODE, {1});
	std::vector<uint8_t> orders{slot};
	while (orders.size() + order.size() <= NET_MAX_PAYLOAD)
		orders.insert(orders.end(), order.begin(), order.end());
	const std::string attackerGone = "] Player " + std::to_string(slot) + " dropped";
	const auto queueStart = std::chrono::steady_clock::now();
	double droppedAfter = -1; // seconds from the flood's start
	auto seeDrop = [&]
	{
		if (droppedAfter < 0 && readTextFile(hostOut).find(attackerGone, attackerFrom) != std::string::npos)
			droppedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - queueStart).count();
	};
	for (int i = 0; i < 150; ++i)
	{
		sendPaced(attacker, NET_SHARE_GAME_QUEUE, orders);
		sample();
		seeDrop();
	}
	// Everything sent has left; the host gets a moment to read it before the attacker goes.
	for (int i = 0; i < 500 && attacker.unsent() > 0; ++i)
	{
		attacker.pump();
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	for (int i = 0; i < 50; ++i)
	{
		attacker.pump();
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	sample();
	seeDrop();
	const double queueSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - queueStart).count();
	attacker.disconnect();
	for (int i = 0; i < 200 && droppedAfter < 0; ++i)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(25));
		seeDrop();
	}
	// It is gone once the host has read what it sent before it closed (the host reads each connection a chunk at a
	// time, so a backlog of well-compressed messages takes it a moment), with no read time-out to wait for.
	EXPECT_GE(droppedAfter, 0) << tail(readTextFile(hostOut));
	EXPECT_LT(droppedAfter, queueSeconds + 5.0) << "the flooder outlived its connection";
	const bool droppedByBound = readTextFile(hostOut).find("pile up unrun", attackerFrom) != std::string::npos;
	const double queueProbeMs = joinProbeMs(port);
	sample();

	// 4. NET_HOST_DROPPED relayed to the clients and sent to the host: the host kicks its sender, and neither the
	// host nor a client leaves the lobby.
	Joiner liar(port);
	liar.betweenReads = quiet;
	ASSERT_EQ(liar.join("Liar"), 255);
	liar.sendFrame(NET_SEND_TO_PLAYER, toEverybody(liar.slot, frameBytes(NET_HOST_DROPPED, {})));
	liar.sendFrame(NET_HOST_DROPPED, {});
	bool liarKicked = false;
	for (int i = 0; i < 500 && !liarKicked; ++i)
	{
		liarKicked = !liar.pump();
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_TRUE(liarKicked);
	const double liarProbeMs = joinProbeMs(port);

	// 5. Game frames of a few bytes outside a wrapper, as fast as the connection takes them, for up to 30 s: each is
	// refused, the host writes a bounded log about them and drops the sender long before the time is up.
	const uintmax_t logBefore = folderBytes(config("host")) + fs::file_size(hostOut);
	// The seat the liar left is free once the host has let its connection go.
	std::unique_ptr<Joiner> flooderJoin;
	for (int i = 0; i < 20 && !flooderJoin; ++i)
	{
		flooderJoin = std::make_unique<Joiner>(port);
		flooderJoin->betweenReads = quiet;
		if (flooderJoin->join("Flooder") != 255)
		{
			flooderJoin.reset();
			std::this_thread::sleep_for(std::chrono::milliseconds(250));
		}
	}
	ASSERT_TRUE(flooderJoin) << tail(readTextFile(hostOut));
	Joiner &flooder = *flooderJoin;
	std::vector<uint8_t> frames;
	const std::vector<uint8_t> tiny = frameBytes(GAME_DEBUG_MODE, {});
	while (frames.size() + tiny.size() <= 30000)
		frames.insert(frames.end(), tiny.begin(), tiny.end());
	const auto floodBegin = std::chrono::steady_clock::now();
	size_t framesSent = 0;
	bool flooderDropped = false;
	while (!flooderDropped && std::chrono::steady_clock::now() - floodBegin < std::chrono::seconds(30))
	{
		for (int i = 0; i < 400 && flooder.unsent() > (1u << 20); ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		flooder.sendRaw(frames.data(), frames.size());
		framesSent += frames.size() / tiny.size();
		flooderDropped = !flooder.pump();
	}
	const double floodSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodBegin).count();
	flooder.disconnect();
	std::this_thread::sleep_for(std::chrono::seconds(1));
	const uintmax_t logGrowth = folderBytes(config("host")) + fs::file_size(hostOut) - logBefore;
	EXPECT_TRUE(flooderDropped) << tail(readTextFile(hostOut));
	EXPECT_LT(floodSeconds, 10.0);
	EXPECT_LT(logGrowth, 256u * 1024) << tail(readTextFile(hostOut));

	const double floodProbeMs = joinProbeMs(port);
	for (double ms : {quietMs, slowProbeMs, relayProbeMs, queueProbeMs, liarProbeMs, floodProbeMs})
	{
		EXPECT_GE(ms, 0);
		EXPECT_LT(ms, 1000);
	}
	EXPECT_LT(peakKiB - beforeKiB, 200 * 1024) << "the host grew from " << beforeKiB << " KiB";
	std::printf("[ figures ] host RSS %ld KiB before; peak %ld KiB under the slow reader, %ld KiB under nested "
	            "relays, %ld KiB under the game-queue flood\n",
	            beforeKiB, phasePeakKiB[0], phasePeakKiB[1], phasePeakKiB[2]);
	std::printf("[ figures ] host RSS %ld KiB before, %ld KiB at the peak; join probe %.0f ms quiet, %.0f ms at most "
	            "under the slow-reader flood (reader dropped after %.1f s), %.0f ms after nested relays, %.0f ms after "
	            "%.1f s of game-queue flood (flooder dropped %.2f s after the flood began, %s), %.0f ms after NET_HOST_DROPPED\n",
	            beforeKiB, peakKiB, quietMs, slowProbeMs, slowSeconds, relayProbeMs, queueProbeMs, queueSeconds,
	            droppedAfter, droppedByBound ? "by its queue's bound" : "once it closed", liarProbeMs);
	std::printf("[ figures ] %zu refused game frames of %zu bytes in %.1f s until the host dropped their sender; the "
	            "host's output and files grew by %ju bytes meanwhile; join probe %.0f ms after\n",
	            framesSent, tiny.size(), floodSeconds, logGrowth, floodProbeMs);
	// The next start forks: what is buffered here must not be written twice.
	std::fflush(stdout);

	// A third real client fills the room: the game starts and the four processes play it in step.
	start("c", {join, syncLog});
	const size_t ticks = 200;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
	while (tickChecksums(config("host")).size() < ticks && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	for (RunningProgram &p : programs)
		stopVexmoor(p, SIGKILL, 10000);
	const auto hostSums = tickChecksums(config("host"));
	ASSERT_GE(hostSums.size(), ticks) << tail(readTextFile(hostOut));
	for (const char *client : {"a", "b", "c"})
	{
		const std::string output = readTextFile(config(client) + ".out");
		const auto sums = tickChecksums(config(client));
		const size_t common = std::min(sums.size(), hostSums.size());
		EXPECT_GE(common, ticks / 2) << client << tail(output);
		EXPECT_TRUE(std::equal(sums.begin(), sums.begin() + common, hostSums.begin())) << client;
		EXPECT_EQ(output.find("Desync"), std::string::npos)
		    << client << desyncReport(config(client), config("host"))
		    << desyncReport(config("host"), config(client));
		EXPECT_EQ(output.find("Left the host's lobby"), std::string::npos) << client;
	}
}

// A client whose trucks are built from a changed template plays a different game: the host kicks it once its
// checksums have differed for the set 10 seconds, the kicked headless client ends with a non-zero exit code and says
// why, and the host and the other client play on in step.
TEST_F(NetGame, AClientWithChangedDataIsKickedAndTheOthersPlayOnInStep)
{
	const fs::path data = fs::path(root) / "data";
	writeNetgameSettings(data);
	std::string templates = readTextFile(std::string(VX_TEST_DATA_DIR) + "/base/stats/templates.json");
	const size_t wheels = templates.find("\"WheelsBasic\"");
	ASSERT_NE(wheels, std::string::npos);
	templates.replace(wheels, 13, "\"TracksBasic\"");
	const fs::path changed = fs::path(root) / "changed";
	writeFile(changed / "base/stats/templates.json", templates);
	const std::string syncLog = "--debug-verbose-sync-logs-until=4000000000";
	const std::string join = "--join=127.0.0.1:" + std::to_string(port);
	RunningProgram &host = start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(port),
	                                      "--autohost=netgame.json", "--startplayers=3", "--debug=net", syncLog});
	ASSERT_TRUE(waitForText(host, host.outputPath, "MULTIOP_HOST", 60000)) << tail(readTextFile(host.outputPath));
	const std::string hostOut = host.outputPath;
	start("a", {join, syncLog});
	start("b", {join, "--datadir=" + changed.string(), syncLog});

	using Clock = std::chrono::steady_clock;
	std::optional<Clock::time_point> firstMismatch, kicked;
	const auto deadline = Clock::now() + std::chrono::seconds(180);
	while (!kicked && Clock::now() < deadline)
	{
		const std::string output = readTextFile(hostOut);
		if (!firstMismatch && output.find("Found CRC error") != std::string::npos)
			firstMismatch = Clock::now();
		if (output.find("Automatic desync-kick of player") != std::string::npos)
			kicked = Clock::now();
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	ASSERT_TRUE(firstMismatch && kicked) << tail(readTextFile(hostOut));
	const double waited = std::chrono::duration<double>(*kicked - *firstMismatch).count();
	EXPECT_GT(waited, 8.0);
	EXPECT_LT(waited, 16.0);
	const int code = waitExit(programs[2], 30000);
	const std::string changedOut = readTextFile(config("b") + ".out");
	EXPECT_NE(code, 0) << tail(changedOut);
	EXPECT_NE(changedOut.find("Leaving the game: kicked by the host"), std::string::npos) << tail(changedOut);

	// The two that agree go on together.
	const size_t atKick = tickChecksums(config("host")).size();
	while (tickChecksums(config("host")).size() < atKick + 150 && Clock::now() < deadline + std::chrono::seconds(60))
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	stopVexmoor(programs[0], SIGKILL, 10000);
	stopVexmoor(programs[1], SIGKILL, 10000);
	const auto hostSums = tickChecksums(config("host"));
	const auto sums = tickChecksums(config("a"));
	ASSERT_GE(hostSums.size(), atKick + 150);
	const size_t common = std::min(sums.size(), hostSums.size());
	EXPECT_GE(common, atKick + 75);
	// The kicked slot's allocation is part of each tick's checksum, and each process lets the slot go at the tick
	// it learns of the kick: a few ticks around the kick differ, every tick before and after agrees.
	size_t differing = 0;
	for (size_t i = 0; i < common; ++i)
		differing += sums[i] != hostSums[i] ? 1 : 0;
	EXPECT_LE(differing, 20u);
	EXPECT_TRUE(std::equal(sums.begin() + (common - 75), sums.begin() + common, hostSums.begin() + (common - 75)));
	EXPECT_EQ(readTextFile(config("a") + ".out").find("Leaving the game"), std::string::npos);
	std::printf("[ figures ] checksums first differed, then the host kicked the changed client %.1f s later (setting "
	            "10 s); it exited with %d; host and client differed at %zu ticks around the kick\n",
	            waited, code, differing);
}

// An attacker that joins, floods the lobby with requests the host refuses (positions the map does not have among
// them) until it is dropped, and joins again at once, for 20 s against a host at the default log level and one at
// --debug=net side by side: each host refuses the start position 9 on its map for four, drops the attacker again and
// again, and writes no more about it than the share of one address allows (64 KiB at once, 1 KiB a second) and the
// share of all incoming connections, in each of its two outputs.
TEST_F(NetGame, ARejoiningAttackerCannotFillTheHostsLog)
{
	const fs::path data = fs::path(root) / "data";
	writeNetgameSettings(data);
	const uint16_t ports[2] = {port, loopbackFreePort()};
	const char *names[2] = {"quiet", "net"};
	std::string outputs[2];
	for (int h = 0; h < 2; ++h)
	{
		std::vector<std::string> args = {"--datadir=" + data.string(), "--gameport=" + std::to_string(ports[h]),
		                                  "--autohost=netgame.json", "--startplayers=4"};
		if (h == 1)
			args.push_back("--debug=net");
		outputs[h] = start(names[h], args).outputPath;
	}
	TestNetCore net;
	ASSERT_TRUE(net.up);
	// The quiet host does not say when it starts hosting: it hosts once it answers a join.
	for (int h = 0; h < 2; ++h)
	{
		bool answering = false;
		for (int i = 0; i < 300 && !answering; ++i)
		{
			const int fd = socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in addr = {};
			addr.sin_family = AF_INET;
			addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			addr.sin_port = htons(ports[h]);
			answering = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
			close(fd);
			answering = answering && joinProbeMs(ports[h]) >= 0;
			if (!answering)
				std::this_thread::sleep_for(std::chrono::milliseconds(200));
		}
		ASSERT_TRUE(answering) << tail(readTextFile(outputs[h]));
	}
	const auto quiet = [] {};
	const auto logBytes = [&](int h) { return folderBytes(config(names[h])) + fs::file_size(outputs[h]); };
	// A player beside the attacker hears each time the host lets one of the attacker's connections go.
	std::unique_ptr<Joiner> watchers[2];
	int drops[2] = {};
	const auto hearDrops = [&](int h, std::chrono::milliseconds wait)
	{
		for (uint8_t type; (type = watchers[h]->awaitMessage(wait)) != 0; wait = std::chrono::milliseconds(0))
		{
			drops[h] += type == NET_PLAYER_DROPPED ? 1 : 0;
			watchers[h]->skip();
		}
	};
	for (int h = 0; h < 2; ++h)
	{
		watchers[h] = std::make_unique<Joiner>(ports[h]);
		watchers[h]->betweenReads = quiet;
		ASSERT_EQ(watchers[h]->join("Watcher"), 255) << names[h];
	}

	std::unique_ptr<Joiner> attackers[2];
	uintmax_t before[2] = {};
	int joins[2] = {}, refusedJoins[2] = {};
	std::vector<uint8_t> flood;
	for (int i = 0; i < 300; ++i)
	{
		const uint8_t value = uint8_t(i);
		flood.insert(flood.end(), {NET_TEAMREQUEST, 0, 2, 1, uint8_t(11 + value % 200)});
		flood.insert(flood.end(), {NET_POSITIONREQUEST, 0, 2, 1, uint8_t(4 + value % 7)});
		flood.insert(flood.end(), {NET_COLOURREQUEST, 0, 2, uint8_t(11 + value % 12), value});
	}
	using Clock = std::chrono::steady_clock;
	bool positionRefused[2] = {};
	const auto attackStart = Clock::now();
	for (int h = 0; h < 2; ++h)
		before[h] = logBytes(h);
	while (Clock::now() - attackStart < std::chrono::seconds(20))
	{
		for (int h = 0; h < 2; ++h)
		{
			Joiner *a = attackers[h].get();
			if (!a || !a->connected() || !a->pump())
			{
				attackers[h] = std::make_unique<Joiner>(ports[h]);
				attackers[h]->betweenReads = quiet;
				attackers[h]->answerLimit = std::chrono::milliseconds(1000);
				if (attackers[h]->join("Mallory") != 255)
				{
					++refusedJoins[h];
					attackers[h].reset();
					continue;
				}
				++joins[h];
				a = attackers[h].get();
				// Its own slot's request for a position the map does not have.
				a->sendFrame(NET_POSITIONREQUEST, {a->slot, 9});
			}
			std::vector<uint8_t> mine = flood;
			for (size_t at = 0; at < mine.size(); at += 5)
				if (mine[at] != NET_COLOURREQUEST)
					mine[at + 3] = a->slot;
			if (a->unsent() < (1u << 18))
				a->sendRaw(mine.data(), mine.size());
			a->drain();
			watchers[h]->pump();
			hearDrops(h, std::chrono::milliseconds(0));
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	const double seconds = std::chrono::duration<double>(Clock::now() - attackStart).count();
	for (auto &a : attackers)
		if (a)
			a->disconnect();
	// What the attacker's leaving makes each host write is written once the host has said it let the last of the
	// attacker's connections go, and has answered a newcomer since.
	for (int h = 0; h < 2; ++h)
	{
		const auto until = Clock::now() + std::chrono::seconds(10);
		while (drops[h] < joins[h] && Clock::now() < until && watchers[h]->connected())
			hearDrops(h, std::chrono::milliseconds(100));
		EXPECT_EQ(drops[h], joins[h]) << names[h];
		EXPECT_GE(joinProbeMs(ports[h]), 0) << names[h];
	}
	const double share = double(NET_LOG_BURST_BYTES) + seconds * NET_LOG_BYTES_PER_SECOND;
	for (int h = 0; h < 2; ++h)
	{
		const std::string output = readTextFile(outputs[h]);
		for (size_t at = output.find("Invalid NET_POSITIONREQUEST"); at != std::string::npos && !positionRefused[h];
		     at = output.find("Invalid NET_POSITIONREQUEST", at + 1))
			positionRefused[h] = output.compare(output.find('\n', at) - 5, 5, " to 9") == 0;
		const uintmax_t grown = logBytes(h) - before[h];
		EXPECT_GE(joins[h], 3) << names[h] << ": the attacker was not dropped again and again" << tail(output);
		// The address's share and the one of all incoming connections, each line written to standard output and to
		// the log file, and a little of what the host says of its own accord.
		EXPECT_LT(double(grown), 2 * 2 * share * 1.2) << names[h] << tail(output);
		EXPECT_NE(output.find("Holding back log lines caused by 127.0.0.1"), std::string::npos) << names[h];
		std::printf("[ figures ] %s host: a rejoining attacker joined %d times (%d joins refused) in %.1f s and made "
		            "the host's output and files grow by %ju bytes: %.0f bytes a minute\n",
		            names[h], joins[h], refusedJoins[h], seconds, grown, grown * 60.0 / seconds);
	}
	EXPECT_TRUE(positionRefused[0] && positionRefused[1]);
}

namespace
{
// A connection to the host from the given loopback address that never sends a byte; -1 when it could not be made.
int silentConnection(uint16_t port, const std::string &from)
{
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in local = {};
	local.sin_family = AF_INET;
	inet_pton(AF_INET, from.c_str(), &local.sin_addr);
	sockaddr_in host = {};
	host.sin_family = AF_INET;
	host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	host.sin_port = htons(port);
	if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0 ||
	    connect(fd, reinterpret_cast<sockaddr *>(&host), sizeof(host)) != 0)
	{
		if (fd >= 0)
			close(fd);
		return -1;
	}
	return fd;
}

// A connection from the given loopback address that says it speaks version 0.0 and is closed at once, without
// lingering (so that tens of thousands of them leave no sockets waiting); false when it could not be made.
bool wrongVersionJoin(uint16_t port, const std::string &from)
{
	const int fd = silentConnection(port, from);
	if (fd < 0)
		return false;
	const linger abort = {1, 0};
	setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
	const uint8_t preamble[8] = {};
	send(fd, preamble, sizeof(preamble), MSG_NOSIGNAL);
	close(fd);
	return true;
}
} // namespace

// A stranger rotating over 1, 16 or 256 source addresses opens connections that the host refuses as fast as it takes
// them, for 30 s, against three hosts at --debug=net side by side: however many the addresses, each host writes no
// more about them than the share of all addresses allows (128 KiB at once, 1 KiB a second), in each of its two
// outputs. A real client that joins from the attacker's own address meanwhile is still seen joining in the log.
TEST_F(NetGame, AStrangerRotatingAddressesCannotFillTheHostsLog)
{
	const fs::path data = fs::path(root) / "data";
	writeNetgameSettings(data);
	const int addressCounts[3] = {1, 16, 256};
	uint16_t ports[3] = {port, loopbackFreePort(), loopbackFreePort()};
	std::string outputs[3], names[3];
	for (int h = 0; h < 3; ++h)
	{
		names[h] = "host" + std::to_string(addressCounts[h]);
		outputs[h] = start(names[h], {"--datadir=" + data.string(), "--gameport=" + std::to_string(ports[h]),
		                              "--autohost=netgame.json", "--startplayers=4", "--debug=net"})
		                 .outputPath;
	}
	for (int h = 0; h < 3; ++h)
		ASSERT_TRUE(waitForText(programs[h], outputs[h], "MULTIOP_HOST", 60000)) << tail(readTextFile(outputs[h]));
	const auto logBytes = [&](int h) { return folderBytes(config(names[h])) + fs::file_size(outputs[h]); };
	// The attacker's addresses: 127.0.0.1 alone, or 127.2.h.1 onwards.
	const auto address = [&](int h, int i)
	{
		return addressCounts[h] == 1 ? std::string("127.0.0.1")
		                             : "127.2." + std::to_string(h) + "." + std::to_string(1 + i % addressCounts[h]);
	};
	using Clock = std::chrono::steady_clock;
	std::atomic<bool> stop{false};
	std::atomic<long> connections[3] = {};
	std::vector<std::thread> attackers;
	uintmax_t before[3], afterBurst[3];
	for (int h = 0; h < 3; ++h)
		before[h] = logBytes(h);
	const auto attackStart = Clock::now();
	for (int h = 0; h < 3; ++h)
		attackers.emplace_back(
		    [&, h]
		    {
			    for (int i = 0; !stop; ++i)
				    connections[h] += wrongVersionJoin(ports[h], address(h, i)) ? 1 : 0;
		    });
	std::this_thread::sleep_for(std::chrono::seconds(10));
	for (int h = 0; h < 3; ++h)
		afterBurst[h] = logBytes(h);
	const auto steadyStart = Clock::now();
	// A real player behind the attacker's one address joins meanwhile.
	start("a", {"--join=127.0.0.1:" + std::to_string(ports[0])});
	std::this_thread::sleep_for(std::chrono::seconds(20));
	stop = true;
	for (std::thread &t : attackers)
		t.join();
	const double seconds = std::chrono::duration<double>(Clock::now() - attackStart).count();
	const double steadySeconds = std::chrono::duration<double>(Clock::now() - steadyStart).count();
	std::this_thread::sleep_for(std::chrono::seconds(1));
	const double share = double(NET_LOG_ALL_BURST_BYTES) + seconds * NET_LOG_ALL_BYTES_PER_SECOND;
	for (int h = 0; h < 3; ++h)
	{
		const std::string output = readTextFile(outputs[h]);
		const uintmax_t grown = logBytes(h) - before[h];
		const double steadyPerMinute = double(logBytes(h) - afterBurst[h]) * 60.0 / steadySeconds;
		EXPECT_GT(connections[h], 1000) << names[h];
		// The share of all addresses in each of the two outputs, a summary a minute and what the host says of its
		// own accord.
		EXPECT_LT(double(grown), 2 * share * 1.2) << names[h] << tail(output);
		std::printf("[ figures ] %d address(es): %ld refused connections in %.1f s made the host's output and files "
		            "grow by %ju bytes (%ju in the first 10 s), then %.0f bytes a minute\n",
		            addressCounts[h], connections[h].load(), seconds, grown, afterBurst[h] - before[h], steadyPerMinute);
	}
	EXPECT_NE(readTextFile(outputs[0]).find(" joined slot "), std::string::npos)
	    << tail(readTextFile(outputs[0]));
}

namespace
{
// When the host's log first tells of an automatic lag-kick; none when it has not by the deadline.
std::optional<std::chrono::steady_clock::time_point> awaitLagKick(const std::string &hostOut,
                                                                  std::chrono::steady_clock::time_point deadline)
{
	while (std::chrono::steady_clock::now() < deadline)
	{
		if (readTextFile(hostOut).find("Automatic lag-kick of player") != std::string::npos)
			return std::chrono::steady_clock::now();
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return std::nullopt;
}
} // namespace

// A client that stops answering in a running game (stopped with SIGSTOP) holds everybody's game only for the host's
// lag-kick time, here the least it takes (15 s): then the host drops it, the host and the other client play on in
// step, and the stopped client, once it runs again, learns that it was thrown out and why, and ends with code 1.
TEST_F(NetGame, AStoppedClientHoldsTheGameOnlyForTheLagKickTime)
{
	const fs::path data = fs::path(root) / "data";
	writeNetgameSettings(data);
	const std::string syncLog = "--debug-verbose-sync-logs-until=4000000000";
	const std::string join = "--join=127.0.0.1:" + std::to_string(port);
	RunningProgram &host = start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(port),
	                                      "--autohost=netgame.json", "--startplayers=3", "--debug=net", syncLog},
	                             "hostAutoLagKickSeconds=15\n");
	ASSERT_TRUE(waitForText(host, host.outputPath, "MULTIOP_HOST", 60000)) << tail(readTextFile(host.outputPath));
	const std::string hostOut = host.outputPath;
	start("a", {join, syncLog});
	start("b", {join, syncLog});
	using Clock = std::chrono::steady_clock;
	const auto deadline = Clock::now() + std::chrono::seconds(120);
	while (tickChecksums(config("host")).size() < 100 && Clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	ASSERT_GE(tickChecksums(config("host")).size(), 100u) << tail(readTextFile(hostOut));

	RunningProgram &stopped = programs[2];
	ASSERT_EQ(kill(stopped.pid, SIGSTOP), 0);
	const auto stoppedAt = Clock::now();
	const size_t ticksAtStop = tickChecksums(config("host")).size();
	const std::optional<Clock::time_point> kicked = awaitLagKick(hostOut, stoppedAt + std::chrono::seconds(45));
	ASSERT_TRUE(kicked) << tail(readTextFile(hostOut));
	const double held = std::chrono::duration<double>(*kicked - stoppedAt).count();
	const size_t ticksAtKick = tickChecksums(config("host")).size();
	// The game waited for it: at most the latency's few ticks ran after the stop.
	EXPECT_LT(ticksAtKick, ticksAtStop + 15);
	EXPECT_GE(held, 14.0);
	EXPECT_LT(held, 25.0);

	// The others play on together.
	while (tickChecksums(config("host")).size() < ticksAtKick + 100 && Clock::now() < *kicked + std::chrono::seconds(40))
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	const auto hostSums = tickChecksums(config("host"));
	EXPECT_GE(hostSums.size(), ticksAtKick + 100) << tail(readTextFile(hostOut));

	// Running again, the stopped client reads that it was thrown out, and says why.
	ASSERT_EQ(kill(stopped.pid, SIGCONT), 0);
	const int code = waitExit(stopped, 30000);
	const std::string stoppedOut = readTextFile(config("b") + ".out");
	EXPECT_EQ(code, 1) << tail(stoppedOut);
	EXPECT_NE(stoppedOut.find("Leaving the game: kicked by the host: Player"), std::string::npos) << tail(stoppedOut);
	EXPECT_NE(stoppedOut.find("held up the game for 15 seconds"), std::string::npos) << tail(stoppedOut);

	stopVexmoor(programs[0], SIGKILL, 10000);
	stopVexmoor(programs[1], SIGKILL, 10000);
	const auto sums = tickChecksums(config("a"));
	const auto finalHostSums = tickChecksums(config("host"));
	const size_t common = std::min(sums.size(), finalHostSums.size());
	ASSERT_GE(common, ticksAtKick + 75);
	// As with any kick, the slot's allocation enters the checksum at the tick each process learns of it.
	EXPECT_TRUE(std::equal(sums.begin() + (common - 50), sums.begin() + common, finalHostSums.begin() + (common - 50)));
	EXPECT_EQ(readTextFile(config("a") + ".out").find("Leaving the game"), std::string::npos);
	// The client that waited for the stopped one was held by the game, not holding it, and stays.
	const std::string hostOutput = readTextFile(hostOut);
	EXPECT_EQ(hostOutput.find("Automatic lag-kick of player", hostOutput.find("Automatic lag-kick of player") + 1),
	          std::string::npos);
	std::printf("[ figures ] a stopped client held the game %.1f s (lag-kick time 15 s) before the host dropped it; "
	            "%zu ticks ran meanwhile; it exited with %d once it ran again\n",
	            held, ticksAtKick - ticksAtStop, code);
}

// A client whose bytes reach the host one every 3 s from some point of a running game holds everybody's game only
// for the host's lag-kick time (15 s): the bytes that trickle in are no progress, only a whole message that advances
// its game time is. The host drops it then, and the host and the other client, which waited for it all along, play on
// in step.
TEST_F(NetGame, AClientTricklingItsBytesHoldsTheGameOnlyForTheLagKickTime)
{
	const fs::path data = fs::path(root) / "data";
	writeNetgameSettings(data);
	RunningProgram &host = start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(port),
	                                      "--autohost=netgame.json", "--startplayers=3", "--debug=net",
	                                      kEveryTickSyncLog},
	                             "hostAutoLagKickSeconds=15\n");
	ASSERT_TRUE(waitForText(host, host.outputPath, "MULTIOP_HOST", 60000)) << tail(readTextFile(host.outputPath));
	const std::string hostOut = host.outputPath;
	DelayRelay relay(port, std::chrono::milliseconds(0));
	start("a", {"--join=127.0.0.1:" + std::to_string(port), kEveryTickSyncLog});
	start("b", {"--join=127.0.0.1:" + std::to_string(relay.port()), kEveryTickSyncLog});
	using Clock = std::chrono::steady_clock;
	const auto deadline = Clock::now() + std::chrono::seconds(120);
	while (tickChecksums(config("host")).size() < 100 && Clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	ASSERT_GE(tickChecksums(config("host")).size(), 100u) << tail(readTextFile(hostOut));

	relay.trickleToHost(std::chrono::milliseconds(3000));
	const auto trickleAt = Clock::now();
	const size_t ticksAtTrickle = tickChecksums(config("host")).size();
	const std::optional<Clock::time_point> kicked = awaitLagKick(hostOut, trickleAt + std::chrono::seconds(60));
	ASSERT_TRUE(kicked) << "still held after 60 s" << tail(readTextFile(hostOut));
	const double held = std::chrono::duration<double>(*kicked - trickleAt).count();
	const size_t ticksAtKick = tickChecksums(config("host")).size();
	// The game waited for it from a moment after the trickle began (what was on its way still arrives whole).
	EXPECT_LT(ticksAtKick, ticksAtTrickle + 20);
	EXPECT_GE(held, 12.0);
	EXPECT_LT(held, 25.0);
	const std::string hostOutput = readTextFile(hostOut);
	EXPECT_NE(hostOutput.find("held up the game for 15 seconds"), std::string::npos);
	EXPECT_EQ(hostOutput.find("Automatic lag-kick of player", hostOutput.find("Automatic lag-kick of player") + 1),
	          std::string::npos);

	while (tickChecksums(config("host")).size() < ticksAtKick + 100 && Clock::now() < *kicked + std::chrono::seconds(40))
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	stopVexmoor(programs[0], SIGKILL, 10000);
	stopVexmoor(programs[1], SIGKILL, 10000);
	const auto hostSums = tickChecksums(config("host"));
	const auto sums = tickChecksums(config("a"));
	const size_t common = std::min(sums.size(), hostSums.size());
	ASSERT_GE(common, ticksAtKick + 75) << tail(readTextFile(hostOut));
	// As with any kick, the slot's allocation enters the checksum at the tick each process learns of it.
	EXPECT_TRUE(std::equal(sums.begin() + (common - 50), sums.begin() + common, hostSums.begin() + (common - 50)));
	EXPECT_EQ(readTextFile(config("a") + ".out").find("Leaving the game"), std::string::npos);
	std::printf("[ figures ] a client trickling a byte every 3 s held the game %.1f s (lag-kick time 15 s); %zu ticks "
	            "ran meanwhile\n",
	            held, ticksAtKick - ticksAtTrickle);
}

namespace
{
// A host of the room for four with two seats open for joiners and a computer player, its log at --debug=net; once
// it listens.
void startHostWithTwoSeats(NetGame &test)
{
	const fs::path data = fs::path(test.root) / "data";
	writeNetgameSettings(data);
	RunningProgram &host = test.start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(test.port),
	                                           "--autohost=netgame.json", "--startplayers=4", "--debug=net"});
	ASSERT_TRUE(waitForText(host, host.outputPath, "MULTIOP_HOST", 60000)) << tail(readTextFile(host.outputPath));
}

// A connection of ours that the host has closed (or that could not be made) is made again from its address; true
// when it was.
bool renewWhenClosed(int &fd, uint16_t port, const std::string &from)
{
	pollfd p{fd, POLLIN, 0};
	if (fd >= 0 && poll(&p, 1, 0) != 1)
		return false;
	if (fd >= 0)
		close(fd);
	fd = silentConnection(port, from);
	return true;
}
} // namespace

// Connections that never speak hold the hosting process's unfinished joins: sixteen from one address, then two
// hundred from as many addresses, renewed as the host lets them go. A real client still joins, about as fast as one
// that joined with nobody in the way, and the host answers a join probe within a second throughout.
TEST_F(NetGame, SilentConnectionsDoNotLockARealClientOut)
{
	const std::string join = "--join=127.0.0.1:" + std::to_string(port);
	startHostWithTwoSeats(*this);
	ASSERT_FALSE(HasFatalFailure());
	const std::string hostOut = config("host") + ".out";
	TestNetCore net;
	ASSERT_TRUE(net.up);
	using Clock = std::chrono::steady_clock;
	auto timeJoin = [&](const std::string &name, int joined)
	{
		const auto begin = Clock::now();
		start(name, {join});
		for (int i = 0; i < 600 && joinedCount(readTextFile(hostOut)) < joined; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		return joinedCount(readTextFile(hostOut)) >= joined
		           ? std::chrono::duration<double>(Clock::now() - begin).count()
		           : -1.0;
	};
	const double quietSeconds = timeJoin("a", 1);
	ASSERT_GE(quietSeconds, 0) << tail(readTextFile(hostOut));

	std::vector<int> silent;
	for (int i = 0; i < 16; ++i)
		silent.push_back(silentConnection(port, "127.0.0.2"));
	for (int i = 0; i < 200; ++i)
		silent.push_back(silentConnection(port, "127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250)));
	EXPECT_EQ(std::count(silent.begin(), silent.end(), -1), 0) << "the backlog refused connections";
	// While the client starts and joins, the silent ones go on being renewed: each closed one is opened again.
	std::atomic<bool> stop{false};
	std::thread renew(
	    [&]
	    {
		    for (int round = 0; round < 300 && !stop; ++round)
		    {
			    for (size_t i = 0; i < silent.size(); ++i)
				    if (silent[i] >= 0)
					    renewWhenClosed(silent[i], port,
					                    i < 16 ? std::string("127.0.0.2")
					                           : "127.1." + std::to_string((i - 16) / 250) + "." +
					                                 std::to_string(1 + (i - 16) % 250));
			    std::this_thread::sleep_for(std::chrono::milliseconds(50));
		    }
	    });
	double slowestProbeMs = 0;
	for (int i = 0; i < 10; ++i)
	{
		const double ms = joinProbeMs(port);
		EXPECT_GE(ms, 0) << "probe " << i << " got no answer";
		slowestProbeMs = std::max(slowestProbeMs, ms);
	}
	const double crowdedSeconds = timeJoin("b", 2);
	stop = true;
	renew.join();
	for (int fd : silent)
		if (fd >= 0)
			close(fd);
	EXPECT_GE(crowdedSeconds, 0) << tail(readTextFile(hostOut));
	EXPECT_LT(crowdedSeconds, quietSeconds + 5.0);
	EXPECT_LT(slowestProbeMs, 1000);
	std::printf("[ figures ] a real client joined %.1f s after it started with nobody in the way, %.1f s beside 216 "
	            "silent connections renewed as the host let them go; join probe %.0f ms at most meanwhile\n",
	            quietSeconds, crowdedSeconds, slowestProbeMs);
}

// Two hundred connections from 127.0.0.1 that each send a byte a second, renewed as the host lets them go, do not
// keep that address's join places: real clients from the same address (people behind one router) still join, as
// bytes that trickle in are no step of the handshake.
TEST_F(NetGame, TricklingConnectionsDoNotLockOutRealClientsFromTheirAddress)
{
	const std::string join = "--join=127.0.0.1:" + std::to_string(port);
	startHostWithTwoSeats(*this);
	ASSERT_FALSE(HasFatalFailure());
	const std::string hostOut = config("host") + ".out";
	using Clock = std::chrono::steady_clock;
	std::vector<int> tricklers;
	for (int i = 0; i < 200; ++i)
		tricklers.push_back(silentConnection(port, "127.0.0.1"));
	EXPECT_EQ(std::count(tricklers.begin(), tricklers.end(), -1), 0) << "the backlog refused connections";
	std::atomic<bool> stop{false};
	int renewed = 0;
	std::thread trickle(
	    [&]
	    {
		    const uint8_t zero = 0;
		    auto nextByte = Clock::now();
		    while (!stop)
		    {
			    const bool due = Clock::now() >= nextByte;
			    if (due)
				    nextByte += std::chrono::seconds(1);
			    for (int &fd : tricklers)
			    {
				    const bool closed = renewWhenClosed(fd, port, "127.0.0.1");
				    renewed += closed ? 1 : 0;
				    if (fd >= 0 && (closed || due))
					    send(fd, &zero, 1, MSG_NOSIGNAL);
			    }
			    std::this_thread::sleep_for(std::chrono::milliseconds(50));
		    }
	    });
	// Let the tricklers take every place first.
	std::this_thread::sleep_for(std::chrono::seconds(3));
	const auto begin = Clock::now();
	// The room has two free seats.
	for (const char *name : {"a", "b"})
		start(name, {join});
	for (int i = 0; i < 600 && joinedCount(readTextFile(hostOut)) < 2; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	const int joined = joinedCount(readTextFile(hostOut));
	const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
	stop = true;
	trickle.join();
	for (int fd : tricklers)
		if (fd >= 0)
			close(fd);
	EXPECT_EQ(joined, 2) << tail(readTextFile(hostOut));
	EXPECT_LT(seconds, 20.0);
	std::printf("[ figures ] %d of 2 real clients from 127.0.0.1 joined in %.1f s beside 200 connections from that "
	            "address trickling a byte a second (renewed %d times as the host let them go)\n",
	            joined, seconds, renewed);
}

namespace
{
// The host's operator, on the host's command interface over a local socket (the host waits for it before it goes
// on). The path of a local socket is short; the test folder's may be too long for one.
struct HostOperator
{
	std::string path = "/tmp/vxnet-" + std::to_string(getpid()) + ".sock";
	int fd = -1;

	std::string option() const { return "--enablecmdinterface=unixsocket:" + path; }
	bool connectToHost()
	{
		for (int i = 0; i < 600 && fd < 0; ++i)
		{
			fd = socket(AF_UNIX, SOCK_STREAM, 0);
			sockaddr_un addr = {};
			addr.sun_family = AF_UNIX;
			std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
			if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
			{
				close(fd);
				fd = -1;
				std::this_thread::sleep_for(std::chrono::milliseconds(100));
			}
		}
		return fd >= 0;
	}
	bool command(const std::string &line) const
	{
		return write(fd, line.data(), line.size()) == ssize_t(line.size());
	}
	~HostOperator()
	{
		if (fd >= 0)
			close(fd);
		unlink(path.c_str());
	}
};
} // namespace

// A headless client that the host's operator throws out of the lobby (through the host's command interface) ends
// with exit code 1 and says why, instead of running on alone.
TEST_F(NetGame, AClientKickedInTheLobbyEndsWithExitCodeOne)
{
	const fs::path data = fs::path(root) / "data";
	writeNetgameSettings(data);
	HostOperator op;
	RunningProgram &host = start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(port),
	                                      "--autohost=netgame.json", "--startplayers=3", "--debug=net", op.option()});
	const std::string hostOut = host.outputPath;
	ASSERT_TRUE(op.connectToHost()) << tail(readTextFile(hostOut));
	ASSERT_TRUE(waitForText(host, hostOut, "MULTIOP_HOST", 60000)) << tail(readTextFile(hostOut));
	start("a", {"--join=127.0.0.1:" + std::to_string(port)});
	for (int i = 0; i < 600 && joinedCount(readTextFile(hostOut)) < 1; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	ASSERT_EQ(joinedCount(readTextFile(hostOut)), 1) << tail(readTextFile(hostOut));
	ASSERT_TRUE(op.command("ban ip 127.0.0.1\n"));
	const auto kicked = std::chrono::steady_clock::now();
	const int code = waitExit(programs[1], 30000);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - kicked).count();
	const std::string output = readTextFile(config("a") + ".out");
	EXPECT_EQ(code, 1) << tail(output);
	EXPECT_NE(output.find("Left the host's lobby"), std::string::npos) << tail(output);
	std::printf("[ figures ] the client kicked in the lobby ended %.1f s after the command with exit code %d\n", seconds,
	            code);
}

namespace
{
// The verbose sync log of the first 150 game seconds: every tick's checksum of them is compared (a whole game's logs
// would take gigabytes).
const std::string kLobbyLeaveSyncLog = "--debug-verbose-sync-logs-until=150000";

// A host in a room of four open seats in the given lobby mode, whose operator starts the game (the host is not ready
// by itself) and whose game ends at the 30-minute limit; once it listens.
void startOperatedHost(NetGame &test, HostOperator &op, const std::string &blindMode)
{
	const fs::path data = fs::path(test.root) / "data";
	writeSimpleLobbySettings(data, blindMode);
	RunningProgram &host = test.start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(test.port),
	                                           "--autohost=netgame.json", "--autohost-not-ready", "--startplayers=3",
	                                           "--gametimelimit=30", "--debug=net", kLobbyLeaveSyncLog, op.option()});
	ASSERT_TRUE(op.connectToHost()) << tail(readTextFile(host.outputPath));
	ASSERT_TRUE(waitForText(host, host.outputPath, "MULTIOP_HOST", 60000)) << tail(readTextFile(host.outputPath));
}

// Waits for the host and the given clients to end the game the host's operator started. The game may end before its
// time limit (a player beaten by another's base defences): a headless host whose player is beaten quits, and its
// clients then lose their host; a headless client whose player is beaten quits too, its game over. Any such ending will do, as long as each client ran the same game as the host up to
// it: every tick's checksum they share is compared.
void expectTheGameInStepToItsEnd(NetGame &test, const std::vector<std::string> &clients, const char *what)
{
	auto programOf = [&](const std::string &name) -> RunningProgram &
	{
		for (RunningProgram &p : test.programs)
			if (p.outputPath == test.config(name) + ".out")
				return p;
		return test.programs.front();
	};
	const int hostCode = NetGame::waitExit(programOf("host"), 400000);
	std::vector<int> codes;
	for (const std::string &client : clients)
		codes.push_back(NetGame::waitExit(programOf(client), 60000));
	const size_t ticks = 1400; // of the 1500 in the logs
	const auto hostSums = tickChecksums(test.config("host"));
	const std::string hostOutput = readTextFile(test.config("host") + ".out");
	ASSERT_GE(hostSums.size(), std::min<size_t>(ticks, 100)) << tail(hostOutput);
	EXPECT_EQ(hostCode, 0) << tail(hostOutput);
	const bool hostGameEnded = hostOutput.find("Game over (") != std::string::npos ||
	                           hostOutput.find("Player 0 has been defeated") != std::string::npos;
	EXPECT_TRUE(hostGameEnded) << tail(hostOutput);
	size_t inStep = hostSums.size();
	for (size_t i = 0; i < clients.size(); ++i)
	{
		const std::string &client = clients[i];
		const std::string output = readTextFile(test.config(client) + ".out");
		const auto sums = tickChecksums(test.config(client));
		const size_t common = std::min(sums.size(), hostSums.size());
		EXPECT_GE(common, std::min(ticks, hostSums.size())) << client << tail(output);
		const size_t agreed = std::mismatch(sums.begin(), sums.begin() + common, hostSums.begin()).first - sums.begin();
		EXPECT_EQ(agreed, common) << client << " parted from the host at tick " << agreed;
		inStep = std::min(inStep, agreed);
		EXPECT_EQ(output.find("Desync"), std::string::npos)
		    << client << desyncReport(test.config(client), test.config("host"))
		    << desyncReport(test.config("host"), test.config(client));
		EXPECT_EQ(output.find("kicked by the host"), std::string::npos) << client << tail(output);
		const bool gameOver = codes[i] == 0 && output.find("Game over (") != std::string::npos;
		const bool hostQuitAtItsEnd =
		    codes[i] == 1 && hostGameEnded && output.find("the connection to the host was lost") != std::string::npos;
		// A headless client whose player is beaten before the end quits then, as any headless game does at its
		// player's game over: the host's game saw the same defeat.
		const size_t defeat = output.rfind(" has been defeated");
		const size_t defeatLine = defeat == std::string::npos ? 0 : output.rfind('\n', defeat) + 1;
		const bool beatenBefore = codes[i] == 0 && defeat != std::string::npos &&
		                          hostOutput.find(output.substr(defeatLine, defeat - defeatLine) + " has been defeated") !=
		                              std::string::npos;
		EXPECT_TRUE(gameOver || hostQuitAtItsEnd || beatenBefore)
		    << client << " ended with code " << codes[i] << tail(output);
	}
	EXPECT_EQ(hostOutput.find("Found CRC error"), std::string::npos)
	    << tail(hostOutput) << desyncReport(test.config("host"), test.config(clients.front()))
	    << desyncReport(test.config("host"), test.config(clients.back()));
	EXPECT_EQ(hostOutput.find("desync-kick"), std::string::npos) << tail(hostOutput);
	const size_t ending = hostOutput.find("Game over (");
	std::printf("[ figures ] %s: both clients agreed with the host at every tick they shared (%zu of the host's %zu); "
	            "the host's game ended: %s\n",
	            what, inStep, hostSums.size(),
	            ending == std::string::npos
	                ? "its player defeated"
	                : hostOutput.substr(ending, hostOutput.find('\n', ending) - ending).c_str());
}
} // namespace

// Players who join and leave the lobby before the start, one dropping its connection and one saying goodbye, leave
// their seat empty on every machine alike: the game the host starts then (its operator readies it) runs in step on
// the host and both clients to its end, whatever ends it. Every tick's checksum of the first 150 game seconds is
// compared here (the verbose logs of a whole game would take gigabytes); the host compares each client's checksum
// with its own all game long, and would kick a client out of step after 10 s. (The simple lobby keeps the clients
// ready when a player leaves; they would not ready again by themselves.)
TEST_F(NetGame, ASeatLeftInTheLobbyLeavesTheGameInStep)
{
	const std::string syncLog = kLobbyLeaveSyncLog;
	const std::string join = "--join=127.0.0.1:" + std::to_string(port);
	HostOperator op;
	startOperatedHost(*this, op, "blind_lobby_simple_lobby");
	ASSERT_FALSE(HasFatalFailure());
	const std::string hostOut = config("host") + ".out";
	TestNetCore net;
	ASSERT_TRUE(net.up);
	auto awaitJoins = [&](int n)
	{
		for (int i = 0; i < 600 && joinedCount(readTextFile(hostOut)) < n; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		return joinedCount(readTextFile(hostOut)) >= n;
	};
	start("a", {join, syncLog});
	start("b", {join, syncLog});
	ASSERT_TRUE(awaitJoins(2)) << tail(readTextFile(hostOut));
	// The last seat: taken by a player with the default name who drops, then by one who says goodbye.
	for (const bool goodbye : {false, true})
	{
		Joiner leaver(port);
		leaver.betweenReads = [] {};
		ASSERT_EQ(leaver.join("Player"), 255);
		for (int i = 0; i < 50; ++i)
		{
			leaver.drain();
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		// Read where the host's log stands before the goodbye: the host may drop the seat before the next read.
		const std::string gone = "Player " + std::to_string(leaver.slot) + " dropped";
		const size_t from = readTextFile(hostOut).size();
		if (goodbye)
			leaver.sendFrame(NET_PLAYER_LEAVING, {leaver.slot});
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		leaver.disconnect();
		for (int i = 0; i < 300 && readTextFile(hostOut).find(gone, from) == std::string::npos; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		ASSERT_NE(readTextFile(hostOut).find(gone, from), std::string::npos) << tail(readTextFile(hostOut));
	}
	// The clients hear of the second leave before the game starts.
	std::this_thread::sleep_for(std::chrono::seconds(1));
	ASSERT_TRUE(op.command("set host ready 1\n"));
	expectTheGameInStepToItsEnd(*this, {"a", "b"}, "after two lobby leaves");
}

// In the ordinary lobby a leave makes every player check Ready again, which a headless client never does by itself.
// Three real clients join; the third quits (its process is killed) while the host's words to the other two are held
// up on their way by a relay for a few seconds, so that their Ready reaches the host after the leave. The game then
// runs in step on the host and the two who stayed, to its end.
TEST_F(NetGame, ASeatLeftInTheOrdinaryLobbyLeavesTheGameInStep)
{
	const std::string syncLog = kLobbyLeaveSyncLog;
	HostOperator op;
	startOperatedHost(*this, op, "none");
	ASSERT_FALSE(HasFatalFailure());
	const std::string hostOut = config("host") + ".out";
	auto awaitJoins = [&](int n, int tenths)
	{
		for (int i = 0; i < tenths && joinedCount(readTextFile(hostOut)) < n; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		return joinedCount(readTextFile(hostOut)) >= n;
	};
	start("leaver", {"--join=127.0.0.1:" + std::to_string(port)});
	ASSERT_TRUE(awaitJoins(1, 600)) << tail(readTextFile(hostOut));
	const std::string first = readTextFile(hostOut);
	const size_t at = first.find(" joined slot ");
	const std::string leaverSlot = first.substr(at + 13, first.find(' ', at + 13) - at - 13);
	// The host's handshake words take 3 s to reach them each way, which the join's 10 s allow.
	DelayRelay relay(port, std::chrono::milliseconds(0));
	relay.setDelays(std::chrono::milliseconds(0), std::chrono::milliseconds(3000));
	start("a", {"--join=127.0.0.1:" + std::to_string(relay.port()), syncLog});
	start("b", {"--join=127.0.0.1:" + std::to_string(relay.port()), syncLog});
	ASSERT_TRUE(awaitJoins(3, 300)) << tail(readTextFile(hostOut));
	kill(programs[1].pid, SIGKILL);
	const std::string gone = "Player " + leaverSlot + " dropped";
	ASSERT_TRUE(waitForText(programs.front(), hostOut, gone, 10000)) << tail(readTextFile(hostOut));
	relay.setDelays(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
	std::this_thread::sleep_for(std::chrono::seconds(4));
	ASSERT_TRUE(op.command("set host ready 1\n"));
	// A client whose Ready reached the host before the leave (joins more than the relay's 3 s apart) is not ready
	// any more, and the game would never start.
	ASSERT_TRUE(waitForText(programs.front(), hostOut, "Starting Game!", 60000))
	    << "a client was not ready again after the leave" << tail(readTextFile(hostOut));
	expectTheGameInStepToItsEnd(*this, {"a", "b"}, "after a leave in the ordinary lobby");
}

// A player leaves as the game begins: it played its first tick and quit (its process is killed) while the host was held
// up (stopped for a second), so that the two who stay, which hear of it only through the host, play on with what it
// sent before they hear. All three let it go at the same tick, and agree with each other at every tick from the first.
TEST_F(NetGame, APlayerWhoLeavesAsTheGameBeginsLeavesEveryoneInStep)
{
	const std::string syncLog = kEveryTickSyncLog;
	const std::string join = "--join=127.0.0.1:" + std::to_string(port);
	startHostOfFour(*this);
	ASSERT_FALSE(HasFatalFailure());
	RunningProgram &host = programs.front();
	const std::string hostOut = host.outputPath;
	start("leaver", {join, syncLog});
	for (int i = 0; i < 600 && joinedCount(readTextFile(hostOut)) < 1; ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	start("a", {join, syncLog});
	start("b", {join, syncLog});
	using Clock = std::chrono::steady_clock;
	auto deadline = Clock::now() + std::chrono::seconds(120);
	while (tickChecksums(config("leaver")).empty() && Clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	ASSERT_FALSE(tickChecksums(config("leaver")).empty()) << tail(readTextFile(config("leaver") + ".out"));
	ASSERT_EQ(kill(programs[0].pid, SIGSTOP), 0);
	ASSERT_EQ(kill(programs[1].pid, SIGKILL), 0);
	std::this_thread::sleep_for(std::chrono::seconds(1));
	ASSERT_EQ(kill(programs[0].pid, SIGCONT), 0);
	const size_t ticks = 200;
	deadline = Clock::now() + std::chrono::seconds(120);
	while (tickChecksums(config("host")).size() < ticks && Clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	// The clients run a few ticks behind the host.
	std::this_thread::sleep_for(std::chrono::seconds(2));
	for (RunningProgram &p : programs)
		stopVexmoor(p, SIGKILL, 10000);
	const auto hostSums = tickChecksums(config("host"));
	ASSERT_GE(hostSums.size(), ticks) << tail(readTextFile(hostOut));
	size_t inStep = hostSums.size();
	for (const char *client : {"a", "b"})
	{
		const auto sums = tickChecksums(config(client));
		const size_t common = std::min(sums.size(), hostSums.size());
		EXPECT_GE(common, ticks - 20) << client;
		const size_t agreed = std::mismatch(sums.begin(), sums.begin() + common, hostSums.begin()).first - sums.begin();
		EXPECT_EQ(agreed, common) << client << " parted from the host at tick " << agreed << ": " << sums[agreed]
		                          << " against " << hostSums[agreed];
		inStep = std::min(inStep, agreed);
	}
	EXPECT_EQ(readTextFile(hostOut).find("Desync"), std::string::npos)
	    << tail(readTextFile(hostOut)) << desyncReport(config("host"), config("a"))
	    << desyncReport(config("host"), config("b"));
	std::printf("[ figures ] a leave as the game began: the clients agreed with the host at every tick from the "
	            "first, %zu of the host's %zu\n",
	            inStep, hostSums.size());
}

namespace
{
// Every entry of a zip archive, in order.
std::vector<std::pair<std::string, std::string>> zipEntries(const fs::path &path)
{
	std::vector<std::pair<std::string, std::string>> entries;
	int error = 0;
	zip_t *archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
	for (zip_int64_t i = 0; archive != nullptr && i < zip_get_num_entries(archive, 0); ++i)
	{
		zip_stat_t st;
		zip_file_t *file = zip_stat_index(archive, i, 0, &st) == 0 ? zip_fopen_index(archive, i, 0) : nullptr;
		if (file == nullptr)
			continue;
		std::string bytes(st.size, '\0');
		zip_fread(file, bytes.data(), bytes.size());
		zip_fclose(file);
		entries.emplace_back(st.name, bytes);
	}
	if (archive != nullptr)
		zip_close(archive);
	return entries;
}

std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
	for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
		text.replace(at, from.size(), to);
	return text;
}
} // namespace

// The host plays a map of its own (Crossroads under another name, in its own maps folder) that the joiner does not
// have: the joiner downloads it once, into its own maps folder, its level list learns of it, and both play the same
// game from its first ticks. The options the host sends again meanwhile never ask for it a second time.
TEST_F(NetGame, AMapTheJoinerLacksIsDownloadedOnceAndPlayedInStep)
{
	std::vector<std::pair<std::string, std::string>> entries =
	    zipEntries(fs::path(VX_TEST_DATA_DIR) / "mp/maps/Crossroads.vx");
	ASSERT_FALSE(entries.empty());
	for (auto &[name, content] : entries)
	{
		name = replaceAll(name, "Crossroads", "Ferrydale");
		content = replaceAll(content, "Crossroads", "Ferrydale");
	}
	const std::vector<uint8_t> map = VxMapTest::makeZip(entries);
	ASSERT_FALSE(map.empty());
	writeFile(fs::path(config("host")) / "maps/Ferrydale.vx", std::string(map.begin(), map.end()));
	const fs::path data = fs::path(root) / "data";
	writeNetgameSettings(data, "Ferrydale");
	const std::string syncLog = "--debug-verbose-sync-logs-until=4000000000";
	RunningProgram &host = start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(port),
	                                      "--autohost=netgame.json", "--startplayers=2", "--debug=net", syncLog});
	ASSERT_TRUE(waitForText(host, host.outputPath, "MULTIOP_HOST", 60000)) << tail(readTextFile(host.outputPath));
	const fs::path joinerMaps = fs::path(config("a")) / "maps";
	start("a", {"--join=127.0.0.1:" + std::to_string(port), "--debug=net", syncLog});

	// The wall-clock guard: the join, the download, the start and 100 ticks take well under a minute.
	const auto begin = std::chrono::steady_clock::now();
	const auto deadline = begin + std::chrono::seconds(120);
	std::optional<double> downloaded;
	const size_t ticks = 100;
	while (std::chrono::steady_clock::now() < deadline &&
	       (tickChecksums(config("host")).size() < ticks || tickChecksums(config("a")).size() < ticks))
	{
		std::error_code error;
		for (const auto &entry : fs::directory_iterator(joinerMaps, error))
			if (!downloaded && entry.path().extension() == ".vx")
				downloaded = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
	for (RunningProgram &p : programs)
		stopVexmoor(p, SIGKILL, 10000);

	const std::string hostOutput = readTextFile(config("host") + ".out");
	const std::string joinerOutput = readTextFile(config("a") + ".out");
	// The package arrived whole under its own name in the joiner's maps folder, and nothing else is left there.
	std::vector<fs::path> files;
	for (const auto &entry : fs::directory_iterator(joinerMaps))
		files.push_back(entry.path());
	ASSERT_EQ(files.size(), 1u) << tail(joinerOutput);
	EXPECT_EQ(files[0].filename().string().rfind("Ferrydale-", 0), 0u) << files[0];
	EXPECT_EQ(files[0].extension(), ".vx");
	EXPECT_EQ(readTextFile(files[0].string()), std::string(map.begin(), map.end()));
	size_t sent = 0;
	for (size_t at = hostOutput.find("Sending maps/Ferrydale.vx to"); at != std::string::npos;
	     at = hostOutput.find("Sending maps/Ferrydale.vx to", at + 1))
		++sent;
	EXPECT_EQ(sent, 1u) << tail(hostOutput);

	const auto hostSums = tickChecksums(config("host"));
	const auto joinerSums = tickChecksums(config("a"));
	ASSERT_GE(hostSums.size(), ticks) << tail(hostOutput);
	ASSERT_GE(joinerSums.size(), ticks) << tail(joinerOutput);
	EXPECT_TRUE(std::equal(joinerSums.begin(), joinerSums.begin() + ticks, hostSums.begin()));
	EXPECT_EQ(hostOutput.find("Desync"), std::string::npos);
	EXPECT_EQ(joinerOutput.find("Desync"), std::string::npos);
	std::printf("[ figures ] a %zu-byte map downloaded %.1f s after the joiner started; %zu ticks in step %.1f s "
	            "after it started\n",
	            map.size(), downloaded.value_or(-1), ticks, wall);
}
