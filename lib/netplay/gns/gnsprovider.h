// The GameNetworkingSockets backend: reliable messages over UDP carry each connection's byte stream. The provider
// starts the library once per process, turns its connection-status callbacks into accept queues and disposals and
// hands out the connections, poll groups and listen sockets below. The library cannot be built on this system, so
// its entry points (gnslibrary.h) fail to start it and the network core stays on TCP.
#pragma once

#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/gns/gnslibrary.h"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace gns
{
class GNSClientConnection;
class GNSConnectionPollGroup;
class GNSListenSocket;

// The library's result codes as errors.
class GNSGeneralErrorCategory final : public std::error_category
{
public:
	const char *name() const noexcept override;
	std::string message(int value) const override;
	std::error_condition default_error_condition(int value) const noexcept override;
};
const std::error_category &gnsGeneralErrorCategory();
std::error_code make_gns_error_code(int value);

class GNSConnectionAddress final : public IConnectionAddress
{
public:
	explicit GNSConnectionAddress(const SteamNetworkingIPAddr &addr) : addr_(addr) {}
	net::result<std::string> toString() const override;
	const SteamNetworkingIPAddr &asIPAddr() const { return addr_; }

private:
	SteamNetworkingIPAddr addr_;
};

// Every connection always counts as ready: the library takes messages whenever they are sent, and readability
// comes from the poll groups.
class DummyDescriptorSet final : public IDescriptorSet
{
public:
	bool add(IClientConnection *) override { return true; }
	bool remove(IClientConnection *) override { return true; }
	void clear() override {}
	bool empty() const override { return false; }
	net::result<int> poll(std::chrono::milliseconds) override { return 1; }
	tl::expected<bool, PollErrorType> isSet(IClientConnection *) const override { return true; }
};

class GNSConnectionProvider final : public VxConnectionProvider
{
public:
	~GNSConnectionProvider() override = default;
	// Throws std::runtime_error when the library cannot be started.
	void initialize() override;
	void shutdown() override;
	ConnectionProviderType type() const override { return ConnectionProviderType::GNS; }
	net::result<std::unique_ptr<IConnectionAddress>> resolveHost(const char *host, uint16_t port) const override;
	net::result<IListenSocket *> openListenSocket(uint16_t port) override;
	net::result<IClientConnection *> openClientConnectionAny(const IConnectionAddress &addr,
	                                                          unsigned timeoutMs) override;
	IConnectionPollGroup *newConnectionPollGroup() override;
	std::unique_ptr<IDescriptorSet> newDescriptorSet(PollEventType eventType) override;
	// Runs the library's status callbacks for everything that changed since the last call.
	void processConnectionStateChanges() override;
	PortMappingInternetProtocolMask portMappingProtocolTypes() const override;
	void disposeConnection(IClientConnection *connection) override;

	// Called by the listen socket for every connection it hands out.
	void registerAcceptedConnection(GNSClientConnection *connection);
	void disposeConnectionImpl(HSteamNetConnection handle);
	// A connection destroyed without disposal (closed with bytes still queued) leaves the table.
	void forgetDestroyedConnection(HSteamNetConnection handle, const GNSClientConnection *connection);

	// A destroyed listen socket is no longer the one offers are queued on (its handle stays the tracked one).
	static void listenSocketDestroyed(const GNSListenSocket *socket);

	static void ServerConnectionStateChanged(SteamNetConnectionStatusChangedCallback_t *pInfo);
	static void ClientConnectionStateChanged(SteamNetConnectionStatusChangedCallback_t *pInfo);

	// For tests: the options each listen socket and outgoing connection starts with.
	const std::vector<SteamNetworkingConfigValue_t> &serverConnectionOptions() const
	{
		return serverConnectionOptions_;
	}
	const std::vector<SteamNetworkingConfigValue_t> &clientConnectionOptions() const
	{
		return clientConnectionOptions_;
	}
	size_t activeClientCount();

private:
	bool initialized_ = false;
	ISteamNetworkingSockets *networkInterface_ = nullptr;
	std::unordered_map<HSteamNetConnection, GNSClientConnection *> activeClients_;
	std::pair<HSteamListenSocket, GNSListenSocket *> activeListenSocket_{k_HSteamListenSocket_Invalid, nullptr};
	std::vector<SteamNetworkingConfigValue_t> serverConnectionOptions_;
	std::vector<SteamNetworkingConfigValue_t> clientConnectionOptions_;
	std::unique_ptr<IAddressResolver> addressResolver_;
	std::mutex activeClientsMtx_;
};

class GNSClientConnection final : public IClientConnection
{
public:
	GNSClientConnection(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
	                    PendingWritesManager &pendingWritesManager, ISteamNetworkingSockets *networkInterface,
	                    HSteamNetConnection handle);
	~GNSClientConnection() override;
	net::result<ssize_t> sendImpl(const std::vector<uint8_t> &data) override;
	net::result<ssize_t> recvImpl(char *dst, size_t maxSize) override;
	void setReadReady(bool) override {}
	bool readReady() const override { return !receivedMessages_.empty(); }
	void useNagleAlgorithm(bool enable) override { useNagle_ = enable; }
	std::string textAddress() const override;
	bool isValid() const override;
	net::result<void> connectionStatus() const override;
	void setConnectedTimeout(std::chrono::milliseconds timeout) override;

	HSteamNetConnection connectionHandle() const { return conn_; }
	GNSConnectionPollGroup *getPollGroup() const { return pollGroup_; }
	// Flushes the library's outgoing queue and releases every received message not read yet.
	void flushPendingMessages();
	// Takes the message over.
	void enqueueMessage(SteamNetworkingMessage_t *message) { receivedMessages_.push_back(message); }
	void expireConnectionHandle() { conn_ = k_HSteamNetConnection_Invalid; }

private:
	friend class GNSConnectionPollGroup;

	ISteamNetworkingSockets *networkInterface_;
	HSteamNetConnection conn_;
	std::deque<SteamNetworkingMessage_t *> receivedMessages_;
	size_t readOffset_ = 0;
	bool useNagle_ = true;
	GNSConnectionPollGroup *pollGroup_ = nullptr;
};

class GNSConnectionPollGroup final : public IConnectionPollGroup
{
public:
	GNSConnectionPollGroup(ISteamNetworkingSockets *networkInterface, HSteamNetPollGroup group);
	~GNSConnectionPollGroup() override;
	// Never waits: takes what the library holds for the members and hands it to them.
	net::result<int> checkConnectionsReadable(std::chrono::milliseconds timeout) override;
	void add(IClientConnection *conn) override;
	void remove(IClientConnection *conn) override;
	// A member destroyed without disposal leaves the table without touching the library; the writer thread
	// destroys such members, hence the lock on the table.
	void forget(HSteamNetConnection handle);

private:
	ISteamNetworkingSockets *networkInterface_;
	HSteamNetPollGroup group_;
	std::mutex connectionsMtx_;
	std::unordered_map<HSteamNetConnection, GNSClientConnection *> connections_;
	std::unordered_set<HSteamNetConnection> readableConnections_;
};

class GNSListenSocket final : public IListenSocket
{
public:
	GNSListenSocket(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
	                PendingWritesManager &pendingWritesManager, ISteamNetworkingSockets *networkInterface,
	                HSteamListenSocket sock);
	~GNSListenSocket() override;
	IClientConnection *accept() override;
	IPVersionsMask supportedIpVersions() const override { return IPVersions::IPv4 | IPVersions::IPv6; }
	ConnectionProviderType type() const override { return ConnectionProviderType::GNS; }
	void addPendingAcceptedConnection(HSteamNetConnection handle) { pendingAcceptedConnections_.push_back(handle); }

private:
	ISteamNetworkingSockets *networkInterface_;
	HSteamListenSocket sock_;
	std::deque<HSteamNetConnection> pendingAcceptedConnections_;
};
} // namespace gns
