// Port mapping of a hosted game against a real router daemon (Debian's miniupnpd) that the test starts in a network
// namespace of its own: discovery over SSDP, the game port's redirect added on the router and removed again when the
// network shuts down.
// The namespace has a "LAN" interface where the daemon listens and an "external" one with an address the daemon
// takes for public; neither leads anywhere outside.
#include "lib/framework/debug.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxthreads.h"

#include "tests/framework/log_capture.h"
#include "tests/netplay/loopback.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int kSkipped = 77;
constexpr const char *kDaemon = "/usr/sbin/miniupnpd";

std::string commandOutput(const std::string &command)
{
	std::string out;
	if (FILE *pipe = popen(command.c_str(), "r"))
	{
		char buffer[4096];
		size_t got = 0;
		while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			out.append(buffer, got);
		pclose(pipe);
	}
	return out;
}

std::string fileText(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

bool hasProgram(const char *name)
{
	return system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `argv` with its output in `log`; the child dies with this process.
pid_t startProcess(const std::vector<std::string> &argv, const std::string &log,
                   const std::vector<std::pair<std::string, std::string>> &env = {})
{
	const pid_t pid = fork();
	if (pid == 0)
	{
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		for (const auto &[name, value] : env)
			setenv(name.c_str(), value.c_str(), 1);
		if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0)
			_exit(126);
		std::vector<char *> args;
		for (const std::string &arg : argv)
			args.push_back(const_cast<char *>(arg.c_str()));
		args.push_back(nullptr);
		execvp(args[0], args.data());
		_exit(127);
	}
	return pid;
}

// The exit code, or -1 when it did not end within the limit (it is killed then).
int waitProcess(pid_t pid, std::chrono::seconds limit)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	int status = 0;
	while (waitpid(pid, &status, WNOHANG) == 0)
	{
		if (std::chrono::steady_clock::now() > deadline)
		{
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
			return -1;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool pumpUntil(const std::function<bool()> &done, std::chrono::seconds limit)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	while (!done() && std::chrono::steady_clock::now() < deadline)
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
			vxRunMainThreadTask(event);
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return done();
}

// The router of the namespace: interfaces, the firewall tables the daemon writes its redirects into, its settings.
const char *kRouterSetup = R"(set -e
ip link set lo up
ip link add ext0 type veth peer name ext1
ip addr add 11.0.0.1/24 dev ext0
ip link set ext0 up
ip link set ext1 up
ip link add lan0 type veth peer name lan1
ip addr add 192.168.77.1/24 dev lan0
ip link set lan0 up
ip link set lan1 up
ip route add 239.0.0.0/8 dev lan0
ip route add default via 11.0.0.2 dev ext0
nft -f - <<EOF
table inet filter {
  chain forward {
    type filter hook forward priority 0; policy drop;
    jump miniupnpd
  }
  chain miniupnpd {
  }
  chain prerouting {
    type nat hook prerouting priority -100; policy accept;
    jump prerouting_miniupnpd
  }
  chain postrouting {
    type nat hook postrouting priority 100; policy accept;
    jump postrouting_miniupnpd
  }
  chain prerouting_miniupnpd {
  }
  chain postrouting_miniupnpd {
  }
}
EOF
cat > "$1/miniupnpd.conf" <<EOF
ext_ifname=ext0
listening_ip=lan0
enable_upnp=yes
enable_natpmp=no
secure_mode=yes
lease_file=$1/leases
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
)";
} // namespace

// The side of the test inside the namespace: it starts the router, hosts a game, maps its port and shuts the network
// down, twice.
// Exits with 77 and the reason on its output when the namespace cannot be set up.
TEST(PortMappingRouterSession, DISABLED_Run)
{
	const char *dir = getenv("VX_ROUTER_DIR");
	ASSERT_TRUE(dir);
	std::ofstream(std::string(dir) + "/setup.sh") << kRouterSetup;
	if (system(("sh " + std::string(dir) + "/setup.sh " + dir + " >" + dir + "/setup.log 2>&1").c_str()) != 0)
	{
		printf("the namespace's interfaces or firewall tables cannot be set up here: %s\n",
		       fileText(std::string(dir) + "/setup.log").c_str());
		fflush(stdout);
		_exit(kSkipped);
	}
	const std::string daemonLog = std::string(dir) + "/miniupnpd.log";
	const pid_t daemon = startProcess(
	    {kDaemon, "-d", "-4", "-f", std::string(dir) + "/miniupnpd.conf", "-P", std::string(dir) + "/miniupnpd.pid"},
	    daemonLog);
	ASSERT_GT(daemon, 0);
	const auto stopDaemon = [&]
	{
		kill(daemon, SIGTERM);
		if (waitProcess(daemon, std::chrono::seconds(10)) < 0)
			ADD_FAILURE() << "the router daemon did not stop when asked";
	};
	const auto started = std::chrono::steady_clock::now();
	while (fileText(daemonLog).find("HTTP listening on port") == std::string::npos &&
	       std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	if (fileText(daemonLog).find("HTTP listening on port") == std::string::npos)
	{
		stopDaemon();
		FAIL() << "the router daemon did not start: " << fileText(daemonLog);
	}

	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	std::vector<std::string> notices;
	NetCoreHooks hooks;
	hooks.playerNotice = [&](const std::string &text) { notices.push_back(text); };
	NETsetCoreHooks(hooks);
	NetPlay.isPortMappingEnabled = true;
	const uint16_t port = loopbackFreePort();
	const std::string mapped = "Game port mapped: 11.0.0.1:" + std::to_string(port);
	const std::string rule = "dport " + std::to_string(port) + " dnat ip to 192.168.77.1:" + std::to_string(port);
	const auto redirects = [] { return commandOutput("nft list chain inet filter prerouting_miniupnpd 2>&1"); };
	// Hosted twice, each time left the way the game ends: the network is shut down, nothing released by hand.
	for (int hosting = 1; hosting <= 2; ++hosting)
	{
		SCOPED_TRACE(hosting);
		notices.clear();
		LogCapture log;
		ASSERT_TRUE(NETinit(ConnectionProviderType::TCP));
		NET_InitPlayers(true, true);
		ASSERT_TRUE(NEThostGame("router", "Host", 0, port));
		NETinitPortMapping();
		EXPECT_TRUE(pumpUntil([&] { return log.contains(mapped); }, std::chrono::seconds(60)))
		    << "the daemon said: " << fileText(daemonLog);
		EXPECT_NE(redirects().find(rule), std::string::npos) << redirects();
		pumpUntil([&] { return !notices.empty(); }, std::chrono::seconds(5));
		EXPECT_EQ(notices, std::vector<std::string>{"Port mapping of port " + std::to_string(port) +
		                                            " (TCP) succeeded: players from the internet can join."});
		// The program's exit path: by the time it returns the router has let the port go.
		NETshutdownAll();
		EXPECT_EQ(redirects().find(rule), std::string::npos) << redirects();
		EXPECT_FALSE(log.contains("PortMappingManager is not initialized"));
	}
	NETsetCoreHooks({});
	stopDaemon();
}

TEST(PortMappingRouter, TheGamePortIsMappedOnARouterDaemonAndReleased)
{
	if (access(kDaemon, X_OK) != 0 || !hasProgram("nft") || !hasProgram("ip") || !hasProgram("unshare"))
		GTEST_SKIP() << "needs " << kDaemon << " (miniupnpd-nftables), nft, ip and unshare";
	if (system("unshare -Urn true >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "this machine lets no unprivileged process make a user and network namespace";
	char dirTemplate[] = "/tmp/vx-router-XXXXXX";
	ASSERT_TRUE(mkdtemp(dirTemplate));
	const std::string dir = dirTemplate;
	const std::string log = dir + "/session.txt";
	char self[4096] = {};
	ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
	const pid_t pid = startProcess({"unshare", "-Urn", self, "--gtest_also_run_disabled_tests",
	                                "--gtest_filter=PortMappingRouterSession.DISABLED_Run"},
	                               log, {{"VX_ROUTER_DIR", dir}});
	ASSERT_GT(pid, 0);
	const int code = waitProcess(pid, std::chrono::seconds(180));
	const std::string output = fileText(log);
	system(("rm -rf " + dir).c_str());
	if (code == kSkipped)
		GTEST_SKIP() << output;
	EXPECT_EQ(code, 0) << output;
}
