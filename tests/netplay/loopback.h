// Loopback helpers for tests that start their own servers.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace loopbackdetail
{
// Whether a listening socket of the family could take the port on every address right now, as a hosting game does.
inline bool portTakes(int family, uint16_t port)
{
	const int fd = socket(family, SOCK_STREAM, 0);
	if (fd < 0)
		return family == AF_INET6; // no IPv6 here: the game listens on IPv4 only
	bool ok;
	if (family == AF_INET6)
	{
		sockaddr_in6 addr = {};
		addr.sin6_family = AF_INET6;
		addr.sin6_addr = in6addr_any;
		addr.sin6_port = htons(port);
		ok = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
	}
	else
	{
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_ANY);
		addr.sin_port = htons(port);
		ok = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
	}
	close(fd);
	return ok;
}
} // namespace loopbackdetail

// A port nobody listens on right now, below the range the system hands out to outgoing connections: a port taken
// from that range could become the source port of another test's connection before the server here bound it
// ("Address already in use" when tests run side by side). Picked at random, so that tests started at the same time
// rarely try the same one.
inline uint16_t loopbackFreePort()
{
	static std::mt19937 pick(std::random_device{}() ^ static_cast<unsigned>(getpid()));
	std::uniform_int_distribution<int> below(20000, 32000);
	for (int attempt = 0; attempt < 200; ++attempt)
	{
		const uint16_t port = static_cast<uint16_t>(below(pick));
		if (loopbackdetail::portTakes(AF_INET6, port) && loopbackdetail::portTakes(AF_INET, port))
			return port;
	}
	return 0;
}
