// Networked games between processes on loopback: a hosting process (--autohost) and clients that join it
// (--join=127.0.0.1), all playing by themselves (--autogame). Every process checks the same sync log tick by tick.
#include "run_program.h"
#include "spawn_program.h"
#include "../netplay/loopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// A TCP relay of our own on loopback that holds every chunk of bytes for a fixed time before passing it on, in
// both directions: a network with that one-way delay.
class DelayRelay
{
public:
	DelayRelay(uint16_t target, std::chrono::milliseconds delay) : target_(target), delay_(delay)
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

private:
	using Clock = std::chrono::steady_clock;
	struct Pipe
	{
		int from, to;
		std::deque<std::pair<Clock::time_point, std::string>> held;
		bool open = true;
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
					if (n > 0)
						p.held.emplace_back(now + delay_, std::string(buf, size_t(n)));
					else
						p.open = false; // passed on as a close once the held bytes are out
				}
				while (!p.held.empty() && p.held.front().first <= now)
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
	std::chrono::milliseconds delay_;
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
	RunningProgram &start(const std::string &name, std::vector<std::string> args)
	{
		const std::string config = (fs::path(root) / name).string();
		writeLoopbackHostSettings(config);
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
// The host's settings: Crossroads for four, the two human slots left open for the joiners (they may be ready before
// the room is full) and a computer player in the last slot.
void writeNetgameSettings(const fs::path &data)
{
	writeFile(data / "mp/autohost/netgame.json", R"({"locked": {"readybeforefull": false},
		"challenge": {"map": "Crossroads", "maxPlayers": 4, "scavengers": 0, "alliances": 0, "powerLevel": 2,
		              "bases": 2, "name": "netgame"},
		"player_0": {"team": 0, "position": 0},
		"player_1": {"team": 1, "position": 1, "ai": "null"},
		"player_2": {"team": 2, "position": 2, "ai": "null"},
		"player_3": {"team": 3, "position": 3, "ai": "vexbot.js", "difficulty": "Hard"}})");
}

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
// alike, and each process writes its network totals and leaves by itself.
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
	for (size_t i = 0; i < 3; ++i)
	{
		const std::string output = readTextFile(config(names[i]) + ".out");
		EXPECT_EQ(codes[i], 0) << names[i] << tail(output);
		EXPECT_NE(output.find("Game over (time limit)"), std::string::npos) << names[i] << tail(output);
		EXPECT_EQ(output.find("Desync"), std::string::npos) << names[i];
		const NetTotals totals = readTotals(output);
		EXPECT_GE(totals.gameMs, 30 * 60000.0) << names[i] << tail(output);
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
