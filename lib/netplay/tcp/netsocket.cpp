// The TCP backend's socket functions.
#include "lib/netplay/tcp/netsocket.h"

#include "lib/framework/debug.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tcp
{
namespace
{
// Connections the system holds for the host until it takes them, at most the system's own limit. Deep enough that
// many connections from strangers waiting their turn do not fill it: a full backlog drops a real joiner's connection
// request, which its system then repeats only after one, three, seven seconds and longer.
constexpr int kListenBacklog = SOMAXCONN;

// Wraps an errno value as the failed result of the opening and listening functions. It takes the
// value as an argument, because logging and closing a descriptor may overwrite errno, so callers
// copy errno first and clean up afterwards.
net::result<Socket *> failWith(int err)
{
	return tl::make_unexpected(make_network_error_code(err));
}

// Works on the slot itself: the slot becomes -1 even when close reports an error, so a later call
// for the same slot does nothing and cannot close a number the system has since given to something
// else.
void closeFd(Socket *sock, int &fd)
{
	if (fd != -1 && ::close(fd) != 0)
	{
		debug(LOG_ERROR, "Failed to close socket %p: %s", static_cast<void *>(sock), strerror(errno));
	}
	fd = -1;
}

// Returns the port in host byte order, used here for log lines only; an address of another family
// gives 0.
uint16_t portOf(const sockaddr *addr)
{
	if (addr->sa_family == AF_INET)
		return ntohs(reinterpret_cast<const sockaddr_in *>(addr)->sin_port);
	if (addr->sa_family == AF_INET6)
		return ntohs(reinterpret_cast<const sockaddr_in6 *>(addr)->sin6_port);
	return 0;
}

// Binds, listens (kListenBacklog deep) and makes one listening socket non-blocking; false closes it.
bool setUpListening(Socket *sock, int &fd, unsigned port, bool ipv6)
{
	if (!setSocketInheritable(fd, false))
	{
		debug(LOG_NET, "Couldn't set socket (%p) inheritable status (false). Ignoring...", static_cast<void *>(sock));
	}
	const int on = 1;
	// Lets the port be bound again while connections of an earlier run still linger in the system.
	// A failure is only logged, since bind may succeed without it.
	if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0)
	{
		if (ipv6)
			debug(LOG_INFO, "Failed to set SO_REUSEADDR on IPv6 socket. Error: %s", strerror(errno));
		else
			debug(LOG_WARNING, "Failed to set SO_REUSEADDR on IPv4 socket. Error: %s", strerror(errno));
	}
	debug(LOG_NET, "setting socket (%p) blocking status (false, %s).", static_cast<void *>(sock),
	      ipv6 ? "IPv6" : "IPv4");
	int rc;
	if (ipv6)
	{
		sockaddr_in6 addr = {};
		addr.sin6_family = AF_INET6;
		addr.sin6_addr = in6addr_any;
		addr.sin6_port = htons(static_cast<uint16_t>(port));
		rc = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
	}
	else
	{
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_ANY);
		addr.sin_port = htons(static_cast<uint16_t>(port));
		rc = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
	}
	// Connections wait here only until the next frame accepts them; a short backlog let a few silent connects
	// refuse everybody else.
	if (rc != 0 || listen(fd, kListenBacklog) != 0 || !setSocketBlocking(fd, false))
	{
		// closeFd and the logging may change errno, so the cause is kept and put back for
		// socketListen, which reads errno after a false return.
		const int err = errno;
		debug(LOG_ERROR, "Failed to set up %s socket for listening on port %u: %s", ipv6 ? "IPv6" : "IPv4", port,
		      strerror(err));
		closeFd(sock, fd);
		errno = err;
		return false;
	}
	return true;
}
} // namespace

// The connection slot holds a connection's descriptor, or a listener's IPv4 one. It is -1 for a
// listener that serves both families through its IPv6 socket.
int getRawSocketFd(const Socket &sock)
{
	return sock.fd[SOCK_CONNECTION];
}

bool isValidSocket(const Socket &sock)
{
	return sock.fd[SOCK_CONNECTION] != -1;
}

// Reports the stored flag without asking the system: socketSetReadReady changes it, and
// socketAccept clears it on the listener after taking a connection.
bool socketReadReady(const Socket &sock)
{
	return sock.ready;
}

void socketSetReadReady(Socket &sock, bool ready)
{
	sock.ready = ready;
}

// True for an open connection slot, whatever the family of the connected peer; otherwise the
// answer depends on whether the IPv6 listener also takes IPv4 connections.
bool socketHasIPv4(const Socket &sock)
{
	if (sock.fd[SOCK_CONNECTION] != -1)
	{
		return true;
	}
	if (sock.fd[SOCK_IPV6_LISTEN] != -1)
	{
		// Starts as 1, meaning IPv6 only. The system reports 0 for a socket on which socketListen
		// switched the mapping on, and then IPv4 peers can reach it too. A failed query counts as
		// no IPv4.
		int v6only = 1;
		socklen_t len = sizeof(v6only);
		if (getsockopt(sock.fd[SOCK_IPV6_LISTEN], IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &len) == 0)
		{
			return v6only == 0;
		}
	}
	return false;
}

bool socketHasIPv6(const Socket &sock)
{
	return sock.fd[SOCK_IPV6_LISTEN] != -1;
}

// Points into the socket's own buffer, so the text must not be used after socketCloseNow.
const char *getSocketTextAddress(const Socket &sock)
{
	return sock.textAddress;
}

// With noDelay set, small writes go out at once instead of being held back to be joined with later
// ones. Acts on the connection slot only.
bool socketSetTCPNoDelay(Socket &sock, bool noDelay)
{
	const int value = noDelay ? 1 : 0;
	const bool ok = setsockopt(sock.fd[SOCK_CONNECTION], IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) == 0;
	debug(LOG_NET, "Setting TCP_NODELAY on socket: %s", ok ? "success" : "failure");
	return ok;
}

// Closes every open descriptor and frees the socket, so the caller's pointer is dead afterwards.
// Null is accepted and ignored.
void socketCloseNow(Socket *sock)
{
	if (!sock)
	{
		return;
	}
	for (int &fd : sock->fd)
	{
		closeFd(sock, fd);
	}
	delete sock;
}

void addressToText(const sockaddr *addr, char *buf, size_t size)
{
	if (addr->sa_family == AF_INET)
	{
		const auto *a = reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in *>(addr)->sin_addr);
		snprintf(buf, size, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
	}
	else if (addr->sa_family == AF_INET6)
	{
		const auto *a = reinterpret_cast<const uint8_t *>(&reinterpret_cast<const sockaddr_in6 *>(addr)->sin6_addr);
		// An IPv4 peer reaching the IPv6 listener appears as ten zero bytes, two 0xFF bytes and
		// its four IPv4 bytes. Printing just those four gives the same text as over a plain IPv4
		// socket.
		static const uint8_t mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
		if (memcmp(a, mappedPrefix, sizeof(mappedPrefix)) == 0)
		{
			snprintf(buf, size, "%u.%u.%u.%u", a[12], a[13], a[14], a[15]);
		}
		else
		{
			unsigned short g[8];
			for (int i = 0; i < 8; ++i)
			{
				// Joins two network-order bytes into one group: 0x20 and 0x01 give 0x2001, printed
				// as "2001". Groups of zero are printed as "0" and not shortened to "::".
				g[i] = static_cast<unsigned short>((a[2 * i] << 8) | a[2 * i + 1]);
			}
			snprintf(buf, size, "%hx:%hx:%hx:%hx:%hx:%hx:%hx:%hx", g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
		}
	}
	else
	{
		ASSERT(!"Unknown address family", "Got non IPv4 or IPv6 address!");
	}
}

// Takes at most one waiting connection per call, trying the IPv4 slot before the IPv6 one. Null
// means nothing was taken; otherwise the caller owns the new socket and ends it with
// socketCloseNow.
Socket *socketAccept(Socket *listening)
{
	int newFd = -1;
	sockaddr_storage addr = {};
	for (int index : {int(SOCK_CONNECTION), int(SOCK_IPV6_LISTEN)})
	{
		if (newFd != -1 || listening->fd[index] == -1)
		{
			continue;
		}
		socklen_t len = sizeof(addr);
		newFd = accept(listening->fd[index], reinterpret_cast<sockaddr *>(&addr), &len);
		// On a non-blocking listener these two codes merely mean that nobody is waiting, so they
		// are not logged as errors.
		if (newFd == -1 && errno != EAGAIN && errno != EWOULDBLOCK)
		{
			debug(LOG_ERROR, "accept failed for socket %p: %s", static_cast<void *>(listening), strerror(errno));
		}
	}
	if (newFd == -1)
	{
		return nullptr;
	}
	auto *conn = new Socket;
	conn->fd[SOCK_CONNECTION] = newFd;
	if (!setSocketInheritable(newFd, false))
	{
		debug(LOG_NET, "Couldn't set socket (%p) inheritable status (false). Ignoring...", static_cast<void *>(conn));
	}
	debug(LOG_NET, "setting socket (%p) blocking status (false).", static_cast<void *>(conn));
	// An accepted socket does not take over the listener's non-blocking mode on Linux, so it is
	// set here. A connection that could block the caller is dropped instead of returned.
	if (!setSocketBlocking(newFd, false))
	{
		debug(LOG_NET, "Couldn't set socket (%p) blocking status (false).  Closing.", static_cast<void *>(conn));
		socketCloseNow(conn);
		return nullptr;
	}
	socketBlockSIGPIPE(newFd, true);
	listening->ready = false;
	addressToText(reinterpret_cast<sockaddr *>(&addr), conn->textAddress, sizeof(conn->textAddress));
	debug(LOG_NET, "Incoming connection from [%s]:%d", conn->textAddress, portOf(reinterpret_cast<sockaddr *>(&addr)));
	debug(LOG_NET, "Using socket %p", static_cast<void *>(conn));
	return conn;
}

// Connects to one address and waits at most timeoutMs for it, by starting a non-blocking connect
// and watching for the descriptor to become writable. On success the caller owns the socket, which
// stays non-blocking; on every failure it is closed and freed here.
net::result<Socket *> socketOpen(const addrinfo *addr, unsigned timeoutMs)
{
	auto *sock = new Socket;
	if (!debugAssert(addr != nullptr, "NULL Socket provided"))
	{
		delete sock;
		return failWith(EINVAL);
	}
	addressToText(addr->ai_addr, sock->textAddress, sizeof(sock->textAddress));
	debug(LOG_NET, "Connecting to [%s]:%d", sock->textAddress, portOf(addr->ai_addr));
	int &fd = sock->fd[SOCK_CONNECTION];
	fd = socket(addr->ai_family, addr->ai_socktype, addr->ai_protocol);
	if (fd == -1)
	{
		const int err = errno;
		debug(LOG_ERROR, "Failed to create a socket (%p): %s", static_cast<void *>(sock), strerror(err));
		socketCloseNow(sock);
		return failWith(err);
	}
	if (!setSocketInheritable(fd, false))
	{
		debug(LOG_NET, "Couldn't set socket (%p) inheritable status (false). Ignoring...", static_cast<void *>(sock));
	}
	debug(LOG_NET, "setting socket (%p) blocking status (false).", static_cast<void *>(sock));
	if (!setSocketBlocking(fd, false))
	{
		const int err = errno;
		debug(LOG_NET, "Couldn't set socket (%p) blocking status (false).  Closing.", static_cast<void *>(sock));
		socketCloseNow(sock);
		return failWith(err);
	}
	socketBlockSIGPIPE(fd, true);
	if (connect(fd, addr->ai_addr, addr->ai_addrlen) == 0)
	{
		return sock;
	}
	const int err = errno;
	// A non-blocking connect normally reports EINPROGRESS and finishes later. With a timeout of 0
	// there is no waiting, and an unfinished connect counts as failed. The FD_SETSIZE test is
	// needed because an fd_set has no room for higher descriptors.
	if ((err == EINPROGRESS || err == EAGAIN || err == EWOULDBLOCK) && timeoutMs != 0 && fd < FD_SETSIZE)
	{
		int rc;
		fd_set writable;
		do
		{
			// select may alter both the set and the time, so they are rebuilt on each round; a
			// wait interrupted by a signal therefore starts again with the full timeout. 2500 ms
			// becomes 2 s and 500000 us.
			FD_ZERO(&writable);
			FD_SET(fd, &writable);
			timeval tv = {static_cast<time_t>(timeoutMs / 1000), static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
			rc = select(fd + 1, nullptr, &writable, nullptr, &tv);
		} while (rc == -1 && errno == EINTR);
		if (rc == -1)
		{
			const int waitErr = errno;
			debug(LOG_NET, "Failed to wait for connection: %s, socket %p.  Closing.", strerror(waitErr),
			      static_cast<void *>(sock));
			socketCloseNow(sock);
			return failWith(waitErr);
		}
		if (rc == 0)
		{
			debug(LOG_NET,
			      "Timed out while waiting for connection to be established: %s, using socket %p.  Closing.",
			      strerror(ETIMEDOUT), static_cast<void *>(sock));
			socketCloseNow(sock);
			return failWith(ETIMEDOUT);
		}
		ASSERT(FD_ISSET(fd, &writable), "\"sock\" is the only file descriptor in set, it should be the one that is set.");
		// Writable means only that the attempt has ended, not that it succeeded. Asking again
		// tells which: 0 or EISCONN for an established connection, otherwise the error to report.
		if (connect(fd, addr->ai_addr, addr->ai_addrlen) == 0 || errno == EISCONN)
		{
			return sock;
		}
		const int connectErr = errno;
		debug(LOG_NET, "Failed to connect: %s, with socket %p.  Closing.", strerror(connectErr),
		      static_cast<void *>(sock));
		socketCloseNow(sock);
		return failWith(connectErr);
	}
	debug(LOG_NET, "Failed to start connecting: %s, using socket %p", strerror(err), static_cast<void *>(sock));
	socketCloseNow(sock);
	return failWith(err);
}

// Tries the addresses in list order and returns the first that connects, otherwise the last one's
// error; an empty list gives EINVAL. The timeout applies to each address, so three silent ones at
// 5000 ms can take 15 seconds.
net::result<Socket *> socketOpenAny(const addrinfo *list, unsigned timeoutMs)
{
	net::result<Socket *> last = failWith(EINVAL);
	for (const addrinfo *entry = list; entry != nullptr; entry = entry->ai_next)
	{
		last = socketOpen(entry, timeoutMs);
		if (last.has_value())
		{
			return last;
		}
	}
	return last;
}

// Prefers a single IPv6 socket that also takes IPv4 connections and falls back to one socket per
// family. It succeeds if at least one socket ends up listening.
net::result<Socket *> socketListen(unsigned port)
{
	auto *sock = new Socket;
	snprintf(sock->textAddress, sizeof(sock->textAddress), "LISTENING SOCKET");
	int &fd4 = sock->fd[SOCK_CONNECTION];
	int &fd6 = sock->fd[SOCK_IPV6_LISTEN];
	fd4 = socket(AF_INET, SOCK_STREAM, 0);
	fd6 = socket(AF_INET6, SOCK_STREAM, 0);
	if (fd4 == -1 && fd6 == -1)
	{
		const int err = errno;
		debug(LOG_ERROR,
		      "Failed to create an IPv4 and IPv6 (only supported address families) socket (%p): %s.  Closing.",
		      static_cast<void *>(sock), strerror(err));
		delete sock;
		return failWith(err);
	}
	if (fd4 != -1)
		debug(LOG_NET, "Successfully created an IPv4 socket (%p)", static_cast<void *>(sock));
	if (fd6 != -1)
	{
		debug(LOG_NET, "Successfully created an IPv6 socket (%p)", static_cast<void *>(sock));
		const int off = 0;
		if (setsockopt(fd6, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off)) == 0)
		{
			debug(LOG_NET, "Successfully enabled IPv4 to IPv6 mapping. Cleaning up IPv4 socket.");
			// Closed before anything is bound: the IPv6 socket will cover IPv4 on this port as
			// well, and a second listener there would collide with it.
			closeFd(sock, fd4);
		}
		else
		{
			debug(LOG_INFO,
			      "Failed to set IPv6 socket to perform IPv4 to IPv6 mapping. Falling back to using two sockets. "
			      "Error: %s",
			      strerror(errno));
		}
	}
	int lastErr = 0;
	// A socket that cannot be set up is closed and its slot becomes -1, which the check below
	// relies on. If both fail, the IPv6 error is the one returned.
	if (fd4 != -1 && !setUpListening(sock, fd4, port, false))
		lastErr = errno;
	if (fd6 != -1 && !setUpListening(sock, fd6, port, true))
		lastErr = errno;
	if (fd4 == -1 && fd6 == -1)
	{
		debug(LOG_NET, "No IPv4 or IPv6 sockets created.");
		delete sock;
		return failWith(lastErr != 0 ? lastErr : EINVAL);
	}
	return sock;
}

// Looks the host up for both families and blocks until the resolver answers. The caller owns the
// returned list and releases it with freeaddrinfo.
net::result<addrinfo *> resolveHost(const char *host, unsigned port)
{
	addrinfo hints = {};
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	hints.ai_flags = AI_ADDRCONFIG | AI_V4MAPPED;
	char service[16];
	snprintf(service, sizeof(service), "%u", port);
	addrinfo *list = nullptr;
	const int rc = getaddrinfo(host, service, &hints, &list);
	if (rc != 0)
	{
		// getaddrinfo returns codes of its own numbering, not errno values, so they need their own
		// conversion instead of failWith.
		const std::error_code ec = make_getaddrinfo_error_code(rc);
		debug(LOG_NET, "getaddrinfo failed for %s:%s: %s", host ? host : "(null)", service, ec.message().c_str());
		return tl::make_unexpected(ec);
	}
	return list;
}

// Gives the four bytes in network order, or an empty vector when the text is not a complete dotted
// IPv4 address.
std::vector<uint8_t> ipv4_AddressString_To_NetBinary(const std::string &text)
{
	std::vector<uint8_t> bytes(4);
	if (inet_pton(AF_INET, text.c_str(), bytes.data()) != 1)
		return {};
	return bytes;
}

std::string ipv4_NetBinary_To_AddressString(const std::vector<uint8_t> &bytes)
{
	char text[INET_ADDRSTRLEN] = {};
	// The size is checked first because inet_ntop is not told the length and would read four bytes
	// regardless.
	if (bytes.size() != 4 || inet_ntop(AF_INET, bytes.data(), text, sizeof(text)) == nullptr)
		return {};
	return text;
}

std::vector<uint8_t> ipv6_AddressString_To_NetBinary(const std::string &text)
{
	std::vector<uint8_t> bytes(16);
	if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1)
		return {};
	return bytes;
}

// Needs exactly 16 bytes, otherwise returns an empty string. Unlike addressToText, inet_ntop
// shortens a run of zero groups to "::".
std::string ipv6_NetBinary_To_AddressString(const std::vector<uint8_t> &bytes)
{
	char text[INET6_ADDRSTRLEN] = {};
	if (bytes.size() != 16 || inet_ntop(AF_INET6, bytes.data(), text, sizeof(text)) == nullptr)
		return {};
	return text;
}

// Nothing to start or stop here: POSIX sockets need no library set up before use.
void SOCKETinit()
{
}

void SOCKETshutdown()
{
}

// Must be read right after the failed call, since later system calls may overwrite errno.
int getSockErr()
{
	return errno;
}

bool setSocketInheritable(int fd, bool inheritable)
{
	const int flags = fcntl(fd, F_GETFD);
	if (flags == -1)
	{
		debug(LOG_NET, "Failed to retrieve current socket options: %s", strerror(errno));
		return false;
	}
	// Changes just the close-on-exec bit and keeps the other descriptor flags. With it set, a
	// program started by this process does not keep the socket, and its port, open.
	const int wanted = inheritable ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC);
	if (fcntl(fd, F_SETFD, wanted) == -1)
	{
		debug(LOG_NET, "Failed to set socket %sinheritable: %s", inheritable ? "" : "non-", strerror(errno));
		return false;
	}
	debug(LOG_NET, "Socket is set to %sinheritable.", inheritable ? "" : "non-");
	return true;
}

bool setSocketBlocking(int fd, bool blocking)
{
	const int flags = fcntl(fd, F_GETFL);
	if (flags == -1)
	{
		debug(LOG_NET, "Failed to retrieve current socket options: %s", strerror(errno));
		return false;
	}
	// O_NONBLOCK is one of several status flags set together, so the current ones are read first
	// and carried over.
	const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
	if (fcntl(fd, F_SETFL, wanted) == -1)
	{
		debug(LOG_NET, "Failed to set socket %sblocking: %s", blocking ? "" : "non-", strerror(errno));
		return false;
	}
	debug(LOG_NET, "Socket is set to %sblocking.", blocking ? "" : "non-");
	return true;
}

// Writing to a connection the peer has closed raises SIGPIPE, which ends the process by default.
// Where the system has a per-socket option it is set here, and a failure is only logged.
void socketBlockSIGPIPE(int fd, bool block)
{
#if defined(SO_NOSIGPIPE)
	const int value = block ? 1 : 0;
	if (setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &value, sizeof(value)) == -1)
	{
		debug(LOG_INFO,
		      "Failed to set SO_NOSIGPIPE on socket, SIGPIPE might be raised when connections gets broken. Error: %s",
		      strerror(errno));
	}
#else
	// Linux has no per-socket option: sends pass MSG_NOSIGNAL instead, which blocks the signal just as well.
	(void)block;
#endif
	debug(LOG_NET, "Socket fd %x sets SIGPIPE to %sblocked.", unsigned(fd), "");
}
} // namespace tcp
