// The TCP backend: provider, client connection, listen socket, resolved address, poll group and poll-based sets.
#pragma once

#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/tcp/netsocket.h"

#include <poll.h>

namespace tcp
{
// initialize has to run before resolveHost, which fails while there is no resolver. Connections,
// listen sockets and poll groups are made with new and returned as plain pointers, and the
// provider keeps no record of them.
class TCPConnectionProvider final : public VxConnectionProvider
{
public:
	void initialize() override;
	void shutdown() override;
	ConnectionProviderType type() const override { return ConnectionProviderType::TCP; }
	net::result<std::unique_ptr<IConnectionAddress>> resolveHost(const char *host, uint16_t port) const override;
	net::result<IListenSocket *> openListenSocket(uint16_t port) override;
	net::result<IClientConnection *> openClientConnectionAny(const IConnectionAddress &addr,
	                                                          unsigned timeoutMs) override;
	IConnectionPollGroup *newConnectionPollGroup() override;
	std::unique_ptr<IDescriptorSet> newDescriptorSet(PollEventType eventType) override;
	void processConnectionStateChanges() override {}
	PortMappingInternetProtocolMask portMappingProtocolTypes() const override;
	// Frees nothing: the connection passed in still has to be deleted by whoever owns it.
	void disposeConnection(IClientConnection *) override {}

private:
	bool initialized_ = false;
	// Held from initialize to shutdown and null otherwise, which is what resolveHost tests.
	std::unique_ptr<IAddressResolver> addressResolver_;
};

// Owns its Socket record, which the destructor closes and frees, so a descriptor number taken from
// getRawSocketFd must not be used after that.
class TCPClientConnection final : public IClientConnection
{
public:
	TCPClientConnection(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
	                    PendingWritesManager &pwm, Socket *socket);
	~TCPClientConnection() override;
	net::result<ssize_t> sendImpl(const std::vector<uint8_t> &data) override;
	net::result<ssize_t> recvImpl(char *dst, size_t maxSize) override;
	void setReadReady(bool ready) override;
	bool readReady() const override;
	void useNagleAlgorithm(bool enable) override;
	std::string textAddress() const override;
	bool isValid() const override;
	net::result<void> connectionStatus() const override;
	void setConnectedTimeout(std::chrono::milliseconds) override {}
	int getRawSocketFd() const;

private:
	Socket *socket_;
	// Serves connectionStatus alone, so a status check leaves the set of a poll group untouched.
	std::unique_ptr<IDescriptorSet> readableSet_;
};

class TCPListenSocket final : public IListenSocket
{
public:
	TCPListenSocket(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
	                PendingWritesManager &pwm, Socket *socket);
	~TCPListenSocket() override;
	IClientConnection *accept() override;
	IPVersionsMask supportedIpVersions() const override;
	ConnectionProviderType type() const override { return ConnectionProviderType::TCP; }

private:
	Socket *listenSocket_;
};

// Takes over an addrinfo list, which must not be null, and frees it with freeaddrinfo at the end
// of its life.
class TCPConnectionAddress final : public IConnectionAddress
{
public:
	explicit TCPConnectionAddress(addrinfo *addr) : addr_(addr) {}
	~TCPConnectionAddress() override;
	net::result<std::string> toString() const override;
	// The list is lent: it is valid while this object lives, and the caller must not free it.
	const addrinfo *asAddrInfo() const { return addr_; }

private:
	addrinfo *addr_;
};

// Ties one SOCKETinit and SOCKETshutdown pair to its lifetime, in addition to the provider's own
// pair.
class TCPAddressResolver final : public IAddressResolver
{
public:
	TCPAddressResolver() { SOCKETinit(); }
	~TCPAddressResolver() override { SOCKETshutdown(); }
	net::result<std::unique_ptr<IConnectionAddress>> resolveHost(const char *host, uint16_t port) const override;
};

class TCPConnectionPollGroup final : public IConnectionPollGroup
{
public:
	explicit TCPConnectionPollGroup(VxConnectionProvider &provider);
	net::result<int> checkConnectionsReadable(std::chrono::milliseconds timeout) override;
	void add(IClientConnection *conn) override;
	void remove(IClientConnection *conn) override;

private:
	// Bare pointers that the group does not delete, so a connection has to be removed before it is
	// destroyed.
	std::vector<IClientConnection *> conns_;
	std::unique_ptr<IDescriptorSet> readableSet_;
};

// Waits for one kind of event, chosen at compile time, on a set of TCP connections. The order is
// add, poll, then isSet for each connection, because poll only counts and isSet tells which ones
// are ready.
template <PollEventType EventType>
class PollDescriptorSet final : public IDescriptorSet
{
public:
	bool add(IClientConnection *conn) override;
	bool remove(IClientConnection *conn) override;
	void clear() override { fds_.clear(); }
	bool empty() const override { return fds_.empty(); }
	net::result<int> poll(std::chrono::milliseconds timeout) override;
	tl::expected<bool, PollErrorType> isSet(IClientConnection *conn) const override;

private:
	// One entry for each descriptor; revents holds the outcome of the last poll until the next one
	// overwrites it.
	std::vector<pollfd> fds_;
};
} // namespace tcp
