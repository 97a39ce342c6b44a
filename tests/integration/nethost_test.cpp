// A hosting game process (--autohost) over loopback: raw TCP peers that send an old version, garbage or nothing are
// answered or dropped within the join time-out, and the host goes on answering the next peer.
#include "spawn_program.h"
#include "../netplay/loopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A blocking loopback connection; -1 when nobody listens.
int connectTo(uint16_t port)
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

// Bytes that arrive within the time, until the peer closes; nullopt-like -2 when it stays open and silent.
int readSome(int fd, uint8_t *buf, size_t size, int timeoutMs)
{
	pollfd p{fd, POLLIN, 0};
	if (poll(&p, 1, timeoutMs) <= 0)
		return -2;
	return static_cast<int>(recv(fd, buf, size, 0));
}

// The host's 32-bit answer to an 8-byte preamble; -1 when it closed or said nothing.
int64_t answerTo(uint16_t port, const void *preamble)
{
	const int fd = connectTo(port);
	if (fd < 0)
		return -1;
	send(fd, preamble, 8, MSG_NOSIGNAL);
	uint8_t buf[4];
	size_t got = 0;
	while (got < 4)
	{
		const int n = readSome(fd, buf + got, 4 - got, 5000);
		if (n <= 0)
			break;
		got += size_t(n);
	}
	close(fd);
	if (got < 4)
		return -1;
	uint32_t be;
	memcpy(&be, buf, 4);
	return ntohl(be);
}
} // namespace

TEST(NetHost, RawPeersAreAnsweredOrDroppedAndTheHostGoesOn)
{
	const std::string config = makeTempFolder("nethost");
	writeLoopbackHostSettings(config);
	const uint16_t port = loopbackFreePort();
	RunningProgram host = spawnVexmoor({"--headless", "--nosound", "--configdir=" + config,
	                                    "--gameport=" + std::to_string(port), "--autohost=duel.json"},
	                                   config + ".out");
	int probe = -1;
	for (int i = 0; i < 300 && probe < 0; ++i)
	{
		probe = connectTo(port);
		if (probe < 0)
			usleep(100000);
	}
	ASSERT_GE(probe, 0) << readTextFile(host.outputPath);
	close(probe);

	const uint32_t oldVersion[2] = {htonl(0x4000), htonl(103)};
	EXPECT_EQ(answerTo(port, oldVersion), 5); // version mismatch
	const uint8_t garbage[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
	EXPECT_EQ(answerTo(port, garbage), 5);

	// Right version, then nothing more: the host gives up on it within its join time-out.
	const int silent = connectTo(port);
	ASSERT_GE(silent, 0);
	const uint32_t current[2] = {htonl(0x4000), htonl(104)};
	send(silent, current, sizeof(current), MSG_NOSIGNAL);
	uint8_t buf[4096];
	const auto start = std::chrono::steady_clock::now();
	int n = 0;
	size_t total = 0;
	while ((n = readSome(silent, buf, sizeof(buf), 30000)) > 0)
		total += size_t(n); // the answer 0, then the challenge
	EXPECT_EQ(n, 0) << "the host should close the connection";
	EXPECT_GE(total, 4u);
	// The join time-out is 10 s; a loaded machine runs the host's frames late, hence the slack.
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
	close(silent);

	EXPECT_EQ(answerTo(port, current), 0); // still serving
	EXPECT_NE(stopVexmoor(host, SIGTERM, 20000), -1);
}
