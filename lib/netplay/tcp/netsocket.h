// BSD-socket work of the TCP backend: non-blocking client sockets with a bounded connect wait, dual-stack listening,
// accepting, name resolution, address text, and the options every descriptor gets.
#pragma once

#include "lib/netplay/neterrors.h"

#include <atomic>
#include <string>
#include <vector>

struct addrinfo;
struct sockaddr;

namespace tcp
{
enum
{
	SOCK_CONNECTION = 0,
	SOCK_IPV6_LISTEN = 1,
	SOCK_COUNT = 2,
};

struct Socket
{
	int fd[SOCK_COUNT] = {-1, -1};
	std::atomic<bool> ready{false};
	char textAddress[40] = {};
};

int getRawSocketFd(const Socket &sock);
bool isValidSocket(const Socket &sock);
bool socketReadReady(const Socket &sock);
void socketSetReadReady(Socket &sock, bool ready);
bool socketHasIPv4(const Socket &sock);
bool socketHasIPv6(const Socket &sock);
const char *getSocketTextAddress(const Socket &sock);
bool socketSetTCPNoDelay(Socket &sock, bool noDelay);
// Closes the open descriptors and frees the record.
void socketCloseNow(Socket *sock);
// A new record for a waiting connection, or null.
Socket *socketAccept(Socket *listening);
net::result<Socket *> socketOpen(const addrinfo *addr, unsigned timeoutMs);
net::result<Socket *> socketOpenAny(const addrinfo *list, unsigned timeoutMs);
net::result<Socket *> socketListen(unsigned port);
// The caller frees the list with freeaddrinfo.
net::result<addrinfo *> resolveHost(const char *host, unsigned port);

// Writes the address text (40 bytes at most) of an IPv4 or IPv6 socket address.
void addressToText(const sockaddr *addr, char *buf, size_t size);

std::vector<uint8_t> ipv4_AddressString_To_NetBinary(const std::string &text);
std::string ipv4_NetBinary_To_AddressString(const std::vector<uint8_t> &bytes);
std::vector<uint8_t> ipv6_AddressString_To_NetBinary(const std::string &text);
std::string ipv6_NetBinary_To_AddressString(const std::vector<uint8_t> &bytes);

void SOCKETinit();
void SOCKETshutdown();
int getSockErr();

bool setSocketInheritable(int fd, bool inheritable);
bool setSocketBlocking(int fd, bool blocking);
void socketBlockSIGPIPE(int fd, bool block);
} // namespace tcp
