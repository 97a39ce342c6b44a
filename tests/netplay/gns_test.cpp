// The GNS backend against a scripted library: option lists, status callbacks, accept queue, disposal, message
// reassembly, poll-group counts and the error category.
#include "lib/netplay/gns/gnsprovider.h"
#include "lib/netplay/pendingwrites.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace gns;

// Drives the GNS provider, its connections and its poll groups against a fake library, so no
// network is needed. The fake records what the backend asks of it and holds back scripted status
// changes and messages. A test queues a change with offer(), lets the provider process changes,
// and then checks the accept queue, the tracked connections and the recorded closes. The fake must
// be installed before the provider is initialised and removed only after it has shut down. This
// counter shows how many messages the backend has given back.
int releasedMessages = 0;

// Installed in each message as its release function, so the backend frees a message without
// knowing how it was made. It must mirror makeMessage: an array of char for the data, a single
// object for the message.
void releaseMessage(SteamNetworkingMessage_t *message)
{
	++releasedMessages;
	delete[] static_cast<char *>(message->m_pData);
	delete message;
}

SteamNetworkingMessage_t *makeMessage(HSteamNetConnection conn, const std::string &payload)
{
	auto *message = new SteamNetworkingMessage_t;
	message->m_pData = new char[payload.size()];
	std::memcpy(message->m_pData, payload.data(), payload.size());
	// The size alone bounds the data, as no terminator is copied.
	message->m_cbSize = int(payload.size());
	message->m_conn = conn;
	message->m_pfnRelease = &releaseMessage;
	return message;
}

// One object plays both library interfaces, which is why tests pass the same pointer twice when
// installing it. Calls answer at once from the fields below, and status changes reach the backend
// only inside RunCallbacks, so a test decides when they happen.
class FakeLibrary final : public ISteamNetworkingSockets, public ISteamNetworkingUtils
{
public:
	// Keeps the size and flags of a send, not its data.
	struct Sent
	{
		HSteamNetConnection conn;
		uint32_t size;
		int flags;
	};
	struct Closed
	{
		HSteamNetConnection conn;
		bool linger;
	};

	HSteamListenSocket CreateListenSocketIP(const SteamNetworkingIPAddr &, int n,
	                                        const SteamNetworkingConfigValue_t *options) override
	{
		// The callback arrives as an entry in the option list, as with the real library, so a list
		// without it would leave no way to report changes.
		serverCallback = findCallback(n, options);
		return nextHandle++;
	}
	HSteamNetConnection ConnectByIPAddress(const SteamNetworkingIPAddr &, int n,
	                                       const SteamNetworkingConfigValue_t *options) override
	{
		// Copied, so a test can look at the list after the call has returned.
		lastConnectOptions.assign(options, options + n);
		clientCallback = findCallback(n, options);
		const HSteamNetConnection h = nextHandle++;
		// From here on the info and status queries know the handle. It stays connecting until a
		// test offers another state.
		states[h] = k_ESteamNetworkingConnectionState_Connecting;
		return h;
	}
	EResult AcceptConnection(HSteamNetConnection) override { return acceptResult; }
	bool CloseConnection(HSteamNetConnection h, int, const char *, bool linger) override
	{
		// Only recorded: the handle stays in the state table, so queries about it still succeed
		// after a close.
		closed.push_back({h, linger});
		return true;
	}
	bool CloseListenSocket(HSteamListenSocket) override { return true; }
	EResult SendMessageToConnection(HSteamNetConnection h, const void *, uint32_t n, int flags, int64_t *) override
	{
		sent.push_back({h, n, flags});
		return sendResult;
	}
	EResult FlushMessagesOnConnection(HSteamNetConnection) override { return k_EResultOK; }
	bool GetConnectionInfo(HSteamNetConnection h, SteamNetConnectionInfo_t *info) override
	{
		// Handles that were neither connected nor offered are unknown, and the backend sees the
		// query fail.
		if (states.count(h) == 0)
			return false;
		info->m_identityRemote.m_eType = k_ESteamNetworkingIdentityType_IPAddress;
		info->m_identityRemote.m_ip.ParseString("192.0.2.7:2100");
		return true;
	}
	EResult GetConnectionRealTimeStatus(HSteamNetConnection h, SteamNetConnectionRealTimeStatus_t *status, int,
	                                    void *) override
	{
		if (states.count(h) == 0)
			return k_EResultNoConnection;
		status->m_eState = states[h];
		return k_EResultOK;
	}
	HSteamNetPollGroup CreatePollGroup() override { return nextHandle++; }
	bool DestroyPollGroup(HSteamNetPollGroup) override { return true; }
	bool SetConnectionPollGroup(HSteamNetConnection, HSteamNetPollGroup) override { return true; }
	int ReceiveMessagesOnPollGroup(HSteamNetPollGroup, SteamNetworkingMessage_t **out, int max) override
	{
		int n = 0;
		while (n < max && !incoming.empty())
		{
			// The pointer passes to the caller, who releases the message; the fake forgets it.
			out[n++] = incoming.front();
			incoming.pop_front();
		}
		return n;
	}
	void RunCallbacks() override
	{
		// The list is taken out first, so a change offered from within a callback waits for the
		// next run instead of disturbing this loop.
		auto changes = std::move(pendingChanges);
		pendingChanges.clear();
		for (auto &change : changes)
		{
			// A change that names a listen socket belongs to an incoming connection and goes to
			// the server callback, the others to the client one.
			const bool incomingConn = change.m_info.m_hListenSocket != k_HSteamListenSocket_Invalid;
			(incomingConn ? serverCallback : clientCallback)(&change);
		}
	}
	bool SetConnectionConfigValueInt32(HSteamNetConnection, ESteamNetworkingConfigValue, int32_t) override
	{
		return true;
	}

	void offer(HSteamNetConnection h, HSteamListenSocket listen, ESteamNetworkingConnectionState state)
	{
		SteamNetConnectionStatusChangedCallback_t change;
		change.m_hConn = h;
		change.m_info.m_hListenSocket = listen;
		change.m_info.m_eState = state;
		// The state query reports the new state at once, before the callback for it has run.
		states[h] = state;
		pendingChanges.push_back(change);
	}

	static FnSteamNetConnectionStatusChanged findCallback(int n, const SteamNetworkingConfigValue_t *options)
	{
		for (int i = 0; i < n; ++i)
			if (options[i].m_eValue == k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged)
				return reinterpret_cast<FnSteamNetConnectionStatusChanged>(options[i].m_val.m_ptr);
		return nullptr;
	}

	// One counter serves listen sockets, connections and poll groups. A listen socket that is the
	// first thing made gets 100, which tests rely on when they write handles as plain numbers.
	uint32_t nextHandle = 100;
	// Tests change these two results to make the next accepts or sends fail.
	EResult acceptResult = k_EResultOK;
	EResult sendResult = k_EResultOK;
	FnSteamNetConnectionStatusChanged serverCallback = nullptr;
	FnSteamNetConnectionStatusChanged clientCallback = nullptr;
	std::vector<SteamNetworkingConfigValue_t> lastConnectOptions;
	std::map<HSteamNetConnection, ESteamNetworkingConnectionState> states;
	std::vector<SteamNetConnectionStatusChangedCallback_t> pendingChanges;
	// Messages waiting for a poll group, oldest first. The fake does not look at which group asks.
	std::deque<SteamNetworkingMessage_t *> incoming;
	std::vector<Sent> sent;
	std::vector<Closed> closed;
};

// Runs first: once the library has started in this process it is not started again.
TEST(GnsProvider, WithoutTheLibraryInitialisationFailsAndCanBeRetried)
{
	GNSConnectionProvider provider;
	try
	{
		provider.initialize();
		FAIL() << "expected a failure";
	}
	catch (const std::runtime_error &e)
	{
		EXPECT_EQ(std::string(e.what()),
		          "GameNetworkingSockets_Init failure: GameNetworkingSockets is not available in this build");
	}
	FakeLibrary lib;
	installLibraryInterfaces(&lib, &lib);
	EXPECT_NO_THROW(provider.initialize());
	auto resolved = provider.resolveHost("127.0.0.1", 2100);
	ASSERT_TRUE(resolved.has_value());
	EXPECT_EQ(*(*resolved)->toString(), "127.0.0.1:2100");
	provider.shutdown();
	// After shutdown the provider refuses to resolve, even an address it resolved a moment before.
	EXPECT_FALSE(provider.resolveHost("127.0.0.1", 2100).has_value());
	// The fake is a local object, so the global pointers to it must go before it does.
	installLibraryInterfaces(nullptr, nullptr);
}

// Starts the registry's provider on a fake library for each test and takes it down again. The fake
// is a member, so it outlives everything that TearDown shuts down.
class GnsBackend : public ::testing::Test
{
protected:
	void SetUp() override
	{
		installLibraryInterfaces(&lib, &lib);
		auto &registry = ConnectionProviderRegistry::Instance();
		registry.Register(ConnectionProviderType::GNS);
		// The registry hands out the general interface. The cast gives the tests the GNS-only
		// calls, such as the option lists and disposal by handle.
		provider = std::static_pointer_cast<GNSConnectionProvider>(registry.Get(ConnectionProviderType::GNS));
		provider->initialize();
	}
	void TearDown() override
	{
		// Pending writes go first and the registry with its provider next, while the library is
		// still there to be called; the interfaces are removed last.
		PendingWritesManagerMap::instance().Shutdown();
		ConnectionProviderRegistry::Instance().Shutdown();
		installLibraryInterfaces(nullptr, nullptr);
	}

	// The connection is still connecting when it is returned. The caller ends it with close().
	GNSClientConnection *connectOut()
	{
		SteamNetworkingIPAddr addr;
		addr.ParseString("192.0.2.7:2100");
		auto conn = provider->openClientConnectionAny(GNSConnectionAddress(addr), 15000);
		EXPECT_TRUE(conn.has_value());
		return static_cast<GNSClientConnection *>(*conn);
	}

	FakeLibrary lib;
	std::shared_ptr<GNSConnectionProvider> provider;
};

std::vector<std::pair<int, int32_t>> int32Entries(const std::vector<SteamNetworkingConfigValue_t> &options)
{
	std::vector<std::pair<int, int32_t>> out;
	// Entries that are not 32-bit numbers show as -1, so the callback entry is compared by its key
	// and not by a pointer that changes between builds.
	for (const auto &o : options)
		out.emplace_back(o.m_eValue, o.m_eDataType == k_ESteamNetworkingConfig_Int32 ? o.m_val.m_int32 : -1);
	return out;
}

TEST_F(GnsBackend, OptionListsAndOutgoingConnectionTimeouts)
{
	using V = std::vector<std::pair<int, int32_t>>;
	// The order of the entries is part of the check. The server list holds the 15000 and 10000
	// entries from the start, the client list below does not.
	EXPECT_EQ(int32Entries(provider->serverConnectionOptions()),
	          (V{{201, -1}, {24, 15000}, {25, 10000}, {9, 1048576}, {47, 2097152}, {10, 10485760}, {11, 10485760}}));
	EXPECT_EQ(int32Entries(provider->clientConnectionOptions()),
	          (V{{201, -1}, {9, 1048576}, {47, 2097152}, {10, 10485760}, {11, 10485760}}));
	provider->initialize(); // a second call changes nothing
	EXPECT_EQ(provider->clientConnectionOptions().size(), 5u);

	IClientConnection *conn = connectOut();
	// For an outgoing connection those two entries come after the five shared ones. 15000 is the
	// timeout that connectOut passes.
	EXPECT_EQ(int32Entries(lib.lastConnectOptions),
	          (V{{201, -1}, {9, 1048576}, {47, 2097152}, {10, 10485760}, {11, 10485760}, {24, 15000}, {25, 10000}}));
	// Still connecting: not healthy, and the error reads as a reset connection.
	auto status = conn->connectionStatus();
	ASSERT_FALSE(status.has_value());
	EXPECT_EQ(status.error(), make_gns_error_code(3));
	EXPECT_EQ(status.error(), std::errc::connection_reset);
	conn->close();
}

TEST_F(GnsBackend, IncomingConnectionsAreQueuedOnlyOnceConnected)
{
	auto listen = provider->openListenSocket(2100);
	ASSERT_TRUE(listen.has_value());
	std::unique_ptr<IListenSocket> socket(*listen);
	// The first handle the fake gives out, so it is the listen socket's.
	const HSteamListenSocket sock = 100;
	EXPECT_EQ(socket->accept(), nullptr);

	lib.offer(501, sock, k_ESteamNetworkingConnectionState_Connecting);
	lib.offer(502, sock, k_ESteamNetworkingConnectionState_Connecting);
	lib.offer(503, sock, k_ESteamNetworkingConnectionState_Connecting);
	provider->processConnectionStateChanges();
	// Offers count as active as soon as they are accepted at library level, although the game
	// cannot take them from the queue until they are connected.
	EXPECT_EQ(provider->activeClientCount(), 3u);
	EXPECT_EQ(socket->accept(), nullptr);

	// 503 gives up while connecting: it leaves the table and is never queued.
	lib.offer(503, sock, k_ESteamNetworkingConnectionState_ProblemDetectedLocally);
	// 502 connects before 501, the reverse of the order in which they were offered, to show which
	// order the queue follows.
	lib.offer(502, sock, k_ESteamNetworkingConnectionState_Connected);
	lib.offer(501, sock, k_ESteamNetworkingConnectionState_Connected);
	provider->processConnectionStateChanges();
	EXPECT_EQ(provider->activeClientCount(), 2u);
	ASSERT_EQ(lib.closed.size(), 1u);
	// The backend closes the failed handle itself, since no game object exists that could do it.
	EXPECT_EQ(lib.closed[0].conn, 503u);
	EXPECT_TRUE(lib.closed[0].linger);

	auto *first = static_cast<GNSClientConnection *>(socket->accept());
	auto *second = static_cast<GNSClientConnection *>(socket->accept());
	ASSERT_TRUE(first && second);
	// The queue follows the order of connecting, not of offering.
	EXPECT_EQ(first->connectionHandle(), 502u);
	EXPECT_EQ(second->connectionHandle(), 501u);
	EXPECT_EQ(socket->accept(), nullptr);
	// The address comes from the library's connection info, and the port is left out.
	EXPECT_EQ(first->textAddress(), "192.0.2.7");

	// The peer closes 502: the game's object becomes invalid, and closing it later closes nothing more.
	lib.offer(502, sock, k_ESteamNetworkingConnectionState_ClosedByPeer);
	provider->processConnectionStateChanges();
	EXPECT_FALSE(first->isValid());
	EXPECT_EQ(first->textAddress(), "");
	size_t dummy = 0;
	// Writing to a connection that the peer has closed returns an error.
	EXPECT_FALSE(first->writeAll("x", 1, &dummy).has_value());
	const size_t closedBefore = lib.closed.size();
	{
		LogCapture log;
		debugPartEnabled[LOG_WARNING] = true;
		// Closing also ends the object, as the destructor's message in the log shows, so the
		// pointer must not be used afterwards.
		first->close();
		EXPECT_TRUE(log.contains("~GNSClientConnection: expired connection handle"));
	}
	EXPECT_EQ(lib.closed.size(), closedBefore);
	second->close();
	EXPECT_EQ(lib.closed.back().conn, 501u);
	EXPECT_EQ(provider->activeClientCount(), 0u);
}

// An offer that connects after its listen socket was closed finds no socket to queue on; a socket opened later
// gets only its own offers.
TEST_F(GnsBackend, AnOfferConnectingAfterItsListenSocketClosedIsNotQueued)
{
	auto first = provider->openListenSocket(2100);
	ASSERT_TRUE(first.has_value());
	const HSteamListenSocket firstHandle = 100;
	lib.offer(701, firstHandle, k_ESteamNetworkingConnectionState_Connecting);
	provider->processConnectionStateChanges();
	// Destroying the socket closes it while 701 is still only connecting.
	delete *first;
	lib.offer(701, firstHandle, k_ESteamNetworkingConnectionState_Connected);
	provider->processConnectionStateChanges();

	auto second = provider->openListenSocket(2100);
	ASSERT_TRUE(second.has_value());
	std::unique_ptr<IListenSocket> socket(*second);
	EXPECT_EQ(socket->accept(), nullptr);
	// The second listen socket took the next handle, 101. Both changes wait in the list and are
	// handled in order in a single round.
	lib.offer(702, 101, k_ESteamNetworkingConnectionState_Connecting);
	lib.offer(702, 101, k_ESteamNetworkingConnectionState_Connected);
	provider->processConnectionStateChanges();
	std::unique_ptr<IClientConnection> conn(socket->accept());
	ASSERT_NE(conn, nullptr);
	EXPECT_EQ(static_cast<GNSClientConnection *>(conn.get())->connectionHandle(), 702u);
	EXPECT_EQ(socket->accept(), nullptr);
	// close() disposes of the object, so the smart pointer has to give it up first or it would be
	// deleted twice.
	conn.release()->close();
	// No game object was ever handed out for 701, so it is disposed of by its handle.
	provider->disposeConnectionImpl(701);
}

TEST_F(GnsBackend, RefusedOfferIsClosedWithoutLingerAndNeverTracked)
{
	auto listen = provider->openListenSocket(2100);
	std::unique_ptr<IListenSocket> socket(*listen);
	// Must be set before the changes are processed, because that is when the backend accepts the
	// offer.
	lib.acceptResult = k_EResultFail;
	LogCapture log;
	debugPartEnabled[LOG_WARNING] = true;
	lib.offer(600, 100, k_ESteamNetworkingConnectionState_Connecting);
	provider->processConnectionStateChanges();
	EXPECT_TRUE(log.contains("ServerConnectionStateChanged: Failed to accept connection 600"));
	EXPECT_EQ(provider->activeClientCount(), 0u);
	ASSERT_EQ(lib.closed.size(), 1u);
	// The handle was never an accepted connection, so unlike the 503 case above there is nothing
	// to linger for.
	EXPECT_FALSE(lib.closed[0].linger);
}

TEST_F(GnsBackend, DisposingUnknownHandleStillClosesIt)
{
	// Zero is the invalid handle and is ignored. Any other number is passed on to the library,
	// even if the provider does not track it.
	provider->disposeConnectionImpl(0);
	EXPECT_TRUE(lib.closed.empty());
	provider->disposeConnectionImpl(777);
	ASSERT_EQ(lib.closed.size(), 1u);
	EXPECT_EQ(lib.closed[0].conn, 777u);
	EXPECT_TRUE(lib.closed[0].linger);
}

TEST_F(GnsBackend, ReadsConcatenateMessagesAcrossBoundaries)
{
	GNSClientConnection *conn = connectOut();
	conn->enqueueMessage(makeMessage(conn->connectionHandle(), std::string(60, 'a')));
	conn->enqueueMessage(makeMessage(conn->connectionHandle(), std::string(40, 'b') + std::string(30, 'c')));
	// The counter is shared by the whole process, so it is set to zero before the reads that are
	// counted.
	releasedMessages = 0;
	char buf[200];
	// Takes the 60 bytes of the first message and 40 of the second one's 70. Only the first is
	// used up and released; the second keeps its place with 30 bytes left.
	auto n = conn->recvImpl(buf, 100);
	ASSERT_TRUE(n.has_value());
	EXPECT_EQ(*n, 100);
	EXPECT_EQ(std::string(buf, 100), std::string(60, 'a') + std::string(40, 'b'));
	EXPECT_EQ(releasedMessages, 1);
	n = conn->recvImpl(buf, 10);
	EXPECT_EQ(std::string(buf, *n), std::string(10, 'c'));
	// Asks for 200 but gets the 20 that remain. A short read is not an error, and it releases the
	// second message.
	n = conn->recvImpl(buf, 200);
	EXPECT_EQ(std::string(buf, *n), std::string(20, 'c'));
	EXPECT_FALSE(conn->readReady());
	EXPECT_EQ(releasedMessages, 2);
	conn->close();
}

TEST_F(GnsBackend, SendsAtMostOneLargeMessageWithTheChosenFlags)
{
	GNSClientConnection *conn = connectOut();
	auto n = conn->sendImpl(std::vector<uint8_t>(600000, 1));
	ASSERT_TRUE(n.has_value());
	// One send takes at most 524288 bytes, so 75712 of the 600000 stay with the caller, who learns
	// this only from the returned count.
	EXPECT_EQ(*n, 524288);
	// Affects later sends only: the first record keeps the plain reliable flag.
	conn->useNagleAlgorithm(false);
	EXPECT_EQ(*conn->sendImpl(std::vector<uint8_t>(10, 1)), 10);
	ASSERT_EQ(lib.sent.size(), 2u);
	EXPECT_EQ(lib.sent[0].size, 524288u);
	EXPECT_EQ(lib.sent[0].flags, k_nSteamNetworkingSend_Reliable);
	EXPECT_EQ(lib.sent[1].flags, k_nSteamNetworkingSend_ReliableNoNagle);
	// The library's own result code comes back as a standard condition that tells the caller to
	// try again.
	lib.sendResult = static_cast<EResult>(10);
	EXPECT_EQ(conn->sendImpl(std::vector<uint8_t>(10, 1)).error(), std::errc::resource_unavailable_try_again);
	conn->close();
}

TEST_F(GnsBackend, PollGroupCountsAndMembership)
{
	std::unique_ptr<IConnectionPollGroup> group(provider->newConnectionPollGroup());
	std::unique_ptr<IConnectionPollGroup> other(provider->newConnectionPollGroup());
	ASSERT_TRUE(group && other);
	EXPECT_EQ(*group->checkConnectionsReadable(std::chrono::milliseconds(0)), 0);
	GNSClientConnection *a = connectOut();
	GNSClientConnection *b = connectOut();
	GNSClientConnection *c = connectOut();
	group->add(a);
	group->add(b);
	group->add(c);
	other->add(a); // already a member elsewhere: refused
	EXPECT_EQ(a->getPollGroup(), static_cast<GNSConnectionPollGroup *>(group.get()));
	// With no message waiting the count is that of the members, here 3.
	EXPECT_EQ(*group->checkConnectionsReadable(std::chrono::milliseconds(0)), 3);

	lib.incoming = {makeMessage(a->connectionHandle(), "one"), makeMessage(b->connectionHandle(), "two"),
	                makeMessage(a->connectionHandle(), "three")};
	// Counts connections, not messages: three messages for a and b give 2. The messages are moved
	// to their connections on the way, which makes those two ready to read.
	EXPECT_EQ(*group->checkConnectionsReadable(std::chrono::milliseconds(0)), 2);
	EXPECT_TRUE(a->readReady());
	EXPECT_TRUE(b->readReady());
	EXPECT_FALSE(c->readReady());

	// Disposal takes the member out of its group; a group destroyed first leaves no pointer behind.
	a->close();
	// a has left the group, so the count falls from 3 to b and c.
	EXPECT_EQ(*group->checkConnectionsReadable(std::chrono::milliseconds(0)), 2);
	group.reset();
	EXPECT_EQ(b->getPollGroup(), nullptr);
	b->close();
	c->close();
}

TEST(GnsErrors, CategoryMessagesAndConditions)
{
	const auto &cat = gnsGeneralErrorCategory();
	EXPECT_STREQ(cat.name(), "GNS general error codes (described by EResult)");
	EXPECT_EQ(cat.message(1), "Success");
	// 4 lies inside the range of known codes but has no text, so it reads the same as numbers
	// outside the range. 129 is the last with a text.
	EXPECT_EQ(cat.message(4), "Unknown error");
	EXPECT_EQ(cat.message(129), "Reached the maximum size of the family");
	EXPECT_EQ(cat.message(130), "Unknown error");
	EXPECT_EQ(cat.message(-1), "Unknown error");
	// Code 1 means success and must convert to a condition that tests as false.
	EXPECT_FALSE(make_gns_error_code(1).default_error_condition());
	// Several library codes share one standard condition, so callers can compare against std::errc
	// without knowing the library's numbers.
	const std::pair<int, std::errc> mapped[] = {
	    {3, std::errc::connection_reset},
	    {35, std::errc::connection_reset},
	    {38, std::errc::connection_reset},
	    {8, std::errc::invalid_argument},
	    {10, std::errc::resource_unavailable_try_again},
	    {22, std::errc::operation_would_block},
	    {80, std::errc::resource_unavailable_try_again},
	    {16, std::errc::timed_out},
	    {37, std::errc::io_error},
	};
	for (const auto &[value, condition] : mapped)
		EXPECT_EQ(make_gns_error_code(value), condition) << value;
	// A code without a mapping keeps its own category instead of turning into a misleading
	// standard error.
	EXPECT_EQ(make_gns_error_code(2).default_error_condition().category(), cat);
}

TEST(GnsAddress, TextFormsAndResolution)
{
	SteamNetworkingIPAddr addr;
	ASSERT_TRUE(addr.ParseString("127.0.0.1:2100"));
	EXPECT_EQ(*GNSConnectionAddress(addr).toString(), "127.0.0.1:2100");
	ASSERT_TRUE(addr.ParseString("[::1]:2100"));
	EXPECT_EQ(*GNSConnectionAddress(addr).toString(), "[::1]:2100");
	// Each of these breaks one rule: no text, a name instead of a number, a port above 65535, a
	// missing bracket, and a colon without a port.
	for (const char *bad : {"", "host:2100", "1.2.3.4:99999", "[::1", "1.2.3.4:"})
		EXPECT_FALSE(addr.ParseString(bad)) << bad;

	GNSConnectionProvider provider;
	// Even a plain numeric address is refused here, since the provider was not initialised.
	EXPECT_EQ(provider.resolveHost("127.0.0.1", 2100).error(), std::errc::invalid_argument);
	// A provider that never started refuses instead of reaching for a library that is not there.
	EXPECT_EQ(provider.openListenSocket(2100).error(), std::errc::bad_file_descriptor);
	EXPECT_EQ(provider.openClientConnectionAny(GNSConnectionAddress(addr), 15000).error(),
	          std::errc::bad_file_descriptor);
	// This call has no error to return, so a null pointer stands for the refusal.
	EXPECT_EQ(provider.newConnectionPollGroup(), nullptr);
}

TEST(GnsProvider, DummyDescriptorSetNeverWaits)
{
	GNSConnectionProvider provider;
	auto set = provider.newDescriptorSet(PollEventType::Writable);
	EXPECT_FALSE(set->empty());
	// Returns 1 straight away, whatever the timeout, and reports even a null connection as set.
	// Code written for socket-style polling therefore goes straight on to its write.
	EXPECT_EQ(*set->poll(std::chrono::milliseconds(5000)), 1);
	EXPECT_TRUE(*set->isSet(nullptr));
}
} // namespace
