// The TCP backend's classes over the socket functions.
#include "lib/netplay/tcp/tcpprovider.h"

#include "lib/framework/debug.h"
#include "lib/netplay/compression.h"
#include "lib/netplay/pendingwrites.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace tcp
{
// Calls after the first return at once until shutdown clears the flag. SOCKETinit runs twice here,
// once directly and once in the resolver's constructor; shutdown makes the two matching
// SOCKETshutdown calls.
void TCPConnectionProvider::initialize()
{
	if (initialized_)
	{
		return;
	}
	initialized_ = true;
	SOCKETinit();
	addressResolver_ = std::make_unique<TCPAddressResolver>();
}

void TCPConnectionProvider::shutdown()
{
	if (!initialized_)
	{
		return;
	}
	initialized_ = false;
	// The resolver's destructor calls SOCKETshutdown itself, so it goes first and the provider's
	// own call comes last, the reverse of initialize. From here on resolveHost fails with EINVAL.
	addressResolver_.reset();
	SOCKETshutdown();
}

net::result<std::unique_ptr<IConnectionAddress>> TCPConnectionProvider::resolveHost(const char *host,
                                                                                     uint16_t port) const
{
	if (!debugAssert(addressResolver_ != nullptr, "Address resolver not initialized"))
	{
		return tl::make_unexpected(make_network_error_code(EINVAL));
	}
	return addressResolver_->resolveHost(host, port);
}

net::result<IListenSocket *> TCPConnectionProvider::openListenSocket(uint16_t port)
{
	auto sock = socketListen(port);
	if (!sock.has_value())
	{
		return tl::make_unexpected(sock.error());
	}
	return new TCPListenSocket(*this, VxCompressionProvider::Instance(),
	                           PendingWritesManagerMap::instance().get(ConnectionProviderType::TCP), *sock);
}

net::result<IClientConnection *> TCPConnectionProvider::openClientConnectionAny(const IConnectionAddress &addr,
                                                                                 unsigned timeoutMs)
{
	// Only a TCPConnectionAddress carries the addrinfo list to connect to, so an address of
	// another backend is refused. The list stays owned by addr.
	const auto *tcpAddr = dynamic_cast<const TCPConnectionAddress *>(&addr);
	if (!debugAssert(tcpAddr != nullptr, "Expected TCPConnectionAddress instance"))
	{
		return tl::make_unexpected(make_network_error_code(EINVAL));
	}
	auto sock = socketOpenAny(tcpAddr->asAddrInfo(), timeoutMs);
	if (!sock.has_value())
	{
		return tl::make_unexpected(sock.error());
	}
	return new TCPClientConnection(*this, VxCompressionProvider::Instance(),
	                               PendingWritesManagerMap::instance().get(ConnectionProviderType::TCP), *sock);
}

IConnectionPollGroup *TCPConnectionProvider::newConnectionPollGroup()
{
	return new TCPConnectionPollGroup(*this);
}

std::unique_ptr<IDescriptorSet> TCPConnectionProvider::newDescriptorSet(PollEventType eventType)
{
	switch (eventType)
	{
	case PollEventType::Readable:
		return std::make_unique<PollDescriptorSet<PollEventType::Readable>>();
	case PollEventType::Writable:
		return std::make_unique<PollDescriptorSet<PollEventType::Writable>>();
	// A new event type gets null here until it has its own case, an instantiation at the end of
	// the file and an event flag in add and isSet. The poll group and the client connection
	// dereference what they get.
	default:
		ASSERT(false, "Unexpected PollEventType value: %d", int(eventType));
		return nullptr;
	}
}

PortMappingInternetProtocolMask TCPConnectionProvider::portMappingProtocolTypes() const
{
	return static_cast<PortMappingInternetProtocolMask>(PortMappingInternetProtocol::TCP_IPV4) |
	       static_cast<PortMappingInternetProtocolMask>(PortMappingInternetProtocol::TCP_IPV6);
}

TCPClientConnection::TCPClientConnection(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
                                         PendingWritesManager &pwm, Socket *socket)
    : IClientConnection(provider, compressionProvider, pwm), socket_(socket),
      readableSet_(provider.newDescriptorSet(PollEventType::Readable))
{
	ASSERT(socket_ != nullptr, "Null socket passed to TCPClientConnection ctor");
}

TCPClientConnection::~TCPClientConnection()
{
	socketCloseNow(socket_);
}

net::result<ssize_t> TCPClientConnection::sendImpl(const std::vector<uint8_t> &data)
{
	if (!isValid())
	{
		debug(LOG_ERROR, "Invalid socket (EBADF)");
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	// MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE, which
	// by default ends the process. The kernel may take only part of the data: if it accepts 600 of
	// 1000 bytes, 600 is returned and the caller has to send the other 400.
	const ssize_t sent = ::send(socket_->fd[SOCK_CONNECTION], data.data(), data.size(), MSG_NOSIGNAL);
	if (sent < 0)
	{
		return tl::make_unexpected(make_network_error_code(errno));
	}
	return sent;
}

net::result<ssize_t> TCPClientConnection::recvImpl(char *dst, size_t maxSize)
{
	ssize_t received;
	// A signal that interrupts recv is no failure of the connection, so the call is repeated.
	// Other errors go to the caller, among them EAGAIN when a non-blocking socket has no data yet.
	do
	{
		received = ::recv(socket_->fd[SOCK_CONNECTION], dst, maxSize, 0);
	} while (received < 0 && errno == EINTR);
	if (received < 0)
	{
		return tl::make_unexpected(make_network_error_code(errno));
	}
	// recv gives 0 once the peer has closed its side in order. As that becomes ECONNRESET, a
	// successful result is always above 0. maxSize must be above 0 too, because a read of no bytes
	// also gives 0.
	if (received == 0)
	{
		return tl::make_unexpected(make_network_error_code(ECONNRESET));
	}
	return received;
}

void TCPClientConnection::setReadReady(bool ready)
{
	socketSetReadReady(*socket_, ready);
}

bool TCPClientConnection::readReady() const
{
	return socketReadReady(*socket_);
}

void TCPClientConnection::useNagleAlgorithm(bool enable)
{
	// The parameter is inverted because TCP_NODELAY switches Nagle's algorithm off: enable = true
	// passes noDelay = false.
	socketSetTCPNoDelay(*socket_, !enable);
}

std::string TCPClientConnection::textAddress() const
{
	return getSocketTextAddress(*socket_);
}

bool TCPClientConnection::isValid() const
{
	return socket_ != nullptr && isValidSocket(*socket_);
}

// Finds out whether the peer has closed, without taking bytes off the stream. The check does not
// wait, and a connection with nothing to report counts as healthy.
net::result<void> TCPClientConnection::connectionStatus() const
{
	if (!debugAssert(isValid(), "Invalid connection object"))
	{
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	const auto ready = checkConnectionsReadable(selfConnList_, *readableSet_, std::chrono::milliseconds(0));
	if (!ready.has_value())
	{
		return tl::make_unexpected(ready.error());
	}
	if (*ready == static_cast<int>(selfConnList_.size()) && readReady())
	{
		// A closed stream polls as readable with nothing to read, so the byte count decides: 12
		// waiting bytes mean there is still data to fetch, 0 means the peer has closed. Data sent
		// before the close therefore keeps the status good until it has been read.
		int waiting = 0;
		if (ioctl(socket_->fd[SOCK_CONNECTION], FIONREAD, &waiting) == -1)
		{
			debug(LOG_NET, "socket error");
			return tl::make_unexpected(make_network_error_code(errno));
		}
		if (waiting == 0)
		{
			debug(LOG_NET, "Read queue empty - failing (ECONNRESET)");
			return tl::make_unexpected(make_network_error_code(ECONNRESET));
		}
	}
	return {};
}

int TCPClientConnection::getRawSocketFd() const
{
	// The qualifier is needed because this member hides the namespace's function of the same name.
	return tcp::getRawSocketFd(*socket_);
}

TCPListenSocket::TCPListenSocket(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
                                 PendingWritesManager &pwm, Socket *socket)
    : IListenSocket(provider, compressionProvider, pwm), listenSocket_(socket)
{
}

TCPListenSocket::~TCPListenSocket()
{
	socketCloseNow(listenSocket_);
}

IClientConnection *TCPListenSocket::accept()
{
	if (!debugAssert(listenSocket_ != nullptr, "Internal socket handle shouldn't be null!"))
	{
		return nullptr;
	}
	Socket *accepted = socketAccept(listenSocket_);
	if (!accepted)
	{
		return nullptr;
	}
	// The connection owns the accepted record, not the listener's, so destroying the listener does
	// not close it.
	return new TCPClientConnection(connProvider_, compressionProvider_, pendingWritesManager_, accepted);
}

IPVersionsMask TCPListenSocket::supportedIpVersions() const
{
	IPVersionsMask mask = 0;
	if (socketHasIPv4(*listenSocket_))
		mask |= IPVersions::IPv4;
	if (socketHasIPv6(*listenSocket_))
		mask |= IPVersions::IPv6;
	return mask;
}

TCPConnectionAddress::~TCPConnectionAddress()
{
	ASSERT(addr_ != nullptr, "Invalid addrinfo stored in the connection address");
	if (addr_)
	{
		// freeaddrinfo releases the whole chain from its head, so pointers got from asAddrInfo end
		// with this object.
		freeaddrinfo(addr_);
	}
}

// Formats the first entry of the list only; a family other than IPv4 and IPv6 gives EFAULT.
net::result<std::string> TCPConnectionAddress::toString() const
{
	if (!debugAssert(addr_ != nullptr, "Invalid addrinfo"))
	{
		return tl::make_unexpected(make_network_error_code(EINVAL));
	}
	char text[INET6_ADDRSTRLEN] = {};
	if (addr_->ai_family == AF_INET6)
	{
		const auto *a = reinterpret_cast<const sockaddr_in6 *>(addr_->ai_addr);
		if (!inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text)))
			return tl::make_unexpected(make_network_error_code(errno));
		// The brackets keep the colons of the address apart from the one before the port. The port
		// is stored in network byte order, so the bytes 0x00 0x50 have to pass through ntohs to
		// print as 80.
		return "[" + std::string(text) + "]:" + std::to_string(ntohs(a->sin6_port));
	}
	if (addr_->ai_family == AF_INET)
	{
		const auto *a = reinterpret_cast<const sockaddr_in *>(addr_->ai_addr);
		if (!inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text)))
			return tl::make_unexpected(make_network_error_code(errno));
		return std::string(text) + ":" + std::to_string(ntohs(a->sin_port));
	}
	return tl::make_unexpected(make_network_error_code(EFAULT));
}

net::result<std::unique_ptr<IConnectionAddress>> TCPAddressResolver::resolveHost(const char *host,
                                                                                  uint16_t port) const
{
	// Without the qualifier the name would find this method and recurse without end. The list
	// passes to the address object, whose destructor frees it.
	auto list = tcp::resolveHost(host, port);
	if (!list.has_value())
	{
		return tl::make_unexpected(list.error());
	}
	return std::make_unique<TCPConnectionAddress>(*list);
}

TCPConnectionPollGroup::TCPConnectionPollGroup(VxConnectionProvider &provider)
    : readableSet_(provider.newDescriptorSet(PollEventType::Readable))
{
}

net::result<int> TCPConnectionPollGroup::checkConnectionsReadable(std::chrono::milliseconds timeout)
{
	return ::checkConnectionsReadable(conns_, *readableSet_, timeout);
}

void TCPConnectionPollGroup::add(IClientConnection *conn)
{
	// The cast also turns away null, and it runs before either container changes, so a refused
	// connection enters neither.
	auto *tcpConn = dynamic_cast<TCPClientConnection *>(conn);
	if (!debugAssert(tcpConn != nullptr, "Expected to have TCPClientConnection instance"))
	{
		return;
	}
	conns_.push_back(conn);
	ASSERT(readableSet_->add(conn), "Failed to add connection to internal descriptor set");
}

// Must run while conn still exists and holds its descriptor, because the set finds the entry by
// the number conn reports. A connection that is not in the group is passed over in both
// containers.
void TCPConnectionPollGroup::remove(IClientConnection *conn)
{
	auto *tcpConn = dynamic_cast<TCPClientConnection *>(conn);
	if (!debugAssert(tcpConn != nullptr, "Expected to have TCPClientConnection instance"))
	{
		return;
	}
	auto it = std::find(conns_.begin(), conns_.end(), conn);
	if (it != conns_.end())
	{
		conns_.erase(it);
	}
	ASSERT(readableSet_->remove(conn), "Failed to remove connection from internal descriptor set");
}

// Entries are matched by descriptor number, not by object, so a descriptor is held once and adding
// it again returns false.
template <PollEventType EventType>
bool PollDescriptorSet<EventType>::add(IClientConnection *conn)
{
	auto *tcpConn = dynamic_cast<TCPClientConnection *>(conn);
	if (!debugAssert(tcpConn, "Invalid connection type: expected TCPClientConnection"))
	{
		return false;
	}
	const int fd = tcpConn->getRawSocketFd();
	auto it = std::find_if(fds_.begin(), fds_.end(), [fd](const pollfd &p) { return p.fd == fd; });
	if (!debugAssert(it == fds_.end(), "Connection already present in the descriptor set: fd=%d", fd))
	{
		return false;
	}
	// revents starts at 0, so isSet returns false for the new entry until a poll has run.
	fds_.push_back(pollfd{fd, static_cast<short>(EventType == PollEventType::Readable ? POLLIN : POLLOUT), 0});
	return true;
}

template <PollEventType EventType>
bool PollDescriptorSet<EventType>::remove(IClientConnection *conn)
{
	auto *tcpConn = dynamic_cast<TCPClientConnection *>(conn);
	if (!debugAssert(tcpConn, "Invalid connection type: expected TCPClientConnection"))
	{
		return false;
	}
	const int fd = tcpConn->getRawSocketFd();
	auto it = std::find_if(fds_.begin(), fds_.end(), [fd](const pollfd &p) { return p.fd == fd; });
	if (it != fds_.end())
	{
		fds_.erase(it);
	}
	// An absent descriptor counts as removed, so repeating the call does no harm; only a null or
	// foreign connection gives false.
	return true;
}

// Returns the number of entries with an event, errors and hang-ups included, so a count above 0
// does not promise that isSet is true for one of them. 0 means the timeout ran out, and a negative
// timeout waits without limit.
template <PollEventType EventType>
net::result<int> PollDescriptorSet<EventType>::poll(std::chrono::milliseconds timeout)
{
	int rc;
	do
	{
		// A retry starts with the full timeout again: a wait of 100 ms interrupted after 80 ms can
		// last 180 ms.
		rc = ::poll(fds_.data(), fds_.size(), static_cast<int>(timeout.count()));
	} while (rc == -1 && (errno == EINTR || errno == EAGAIN));
	if (rc == -1)
	{
		return tl::make_unexpected(make_network_error_code(errno));
	}
	return rc;
}

template <PollEventType EventType>
tl::expected<bool, PollErrorType> PollDescriptorSet<EventType>::isSet(IClientConnection *conn) const
{
	auto *tcpConn = dynamic_cast<TCPClientConnection *>(conn);
	if (!debugAssert(tcpConn, "Invalid connection type: expected TCPClientConnection"))
	{
		return tl::make_unexpected(PollErrorType::PollInvalidConn);
	}
	const int fd = tcpConn->getRawSocketFd();
	auto it = std::find_if(fds_.begin(), fds_.end(), [fd](const pollfd &p) { return p.fd == fd; });
	// A connection that is not in the set is reported as not ready, not as an error.
	if (it == fds_.end())
	{
		return false;
	}
	const short wanted = EventType == PollEventType::Readable ? POLLIN : POLLOUT;
	// The wanted event is tested before the error flags, so that data which arrived before a
	// hang-up still gets read: POLLIN with POLLHUP gives true, POLLHUP alone gives PollHangUp.
	// poll reports the three error flags although add does not ask for them.
	if (it->revents & wanted)
		return true;
	if (it->revents & POLLERR)
		return tl::make_unexpected(PollErrorType::PollError);
	if (it->revents & POLLHUP)
		return tl::make_unexpected(PollErrorType::PollHangUp);
	if (it->revents & POLLNVAL)
		return tl::make_unexpected(PollErrorType::PollInvalidConn);
	return false;
}

// The member templates are defined in this source file, so these lines emit them for code that
// sees only the header. Another event type would fail to link without a line of its own.
template class PollDescriptorSet<PollEventType::Readable>;
template class PollDescriptorSet<PollEventType::Writable>;
} // namespace tcp
