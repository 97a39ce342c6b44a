// The transport over loopback: compression, the writer thread, TCP connections and their failures, address text.
#include "lib/netplay/compression.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/ipclassify.h"
#include "lib/netplay/pendingwrites.h"
#include "lib/netplay/tcp/tcpprovider.h"

#include "tests/framework/log_capture.h"
#include "tests/netplay/loopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

// The generator is seeded with a fixed number, so a test gets the same bytes on every run and a
// failure can be repeated.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed)
{
	std::mt19937 rng(seed);
	std::vector<uint8_t> bytes(n);
	for (auto &b : bytes)
		b = static_cast<uint8_t>(rng());
	return bytes;
}

// A TCP provider, a listen socket on loopback and one accepted pair of connections.
class TcpPair : public ::testing::Test
{
protected:
	// The order matters: the type is registered before it is fetched, the provider is initialized
	// before it opens a socket, and the listener exists before the client connects. A failed
	// assertion here skips the test body but not TearDown, which is why TearDown checks its
	// pointers.
	void SetUp() override
	{
		auto &registry = ConnectionProviderRegistry::Instance();
		registry.Register(ConnectionProviderType::TCP);
		provider = registry.Get(ConnectionProviderType::TCP);
		provider->initialize();
		port = loopbackFreePort();
		auto listen = provider->openListenSocket(port);
		ASSERT_TRUE(listen.has_value()) << listen.error().message();
		listener.reset(*listen);
		// Connecting before anyone accepts works on one thread, because the system completes the
		// handshake and queues the connection for the later accept.
		client = connect();
		ASSERT_NE(client, nullptr);
		server = acceptOne();
		ASSERT_NE(server, nullptr);
	}
	// Connections and listener go first, then the writer, then the registry with its providers. A
	// test that closes a connection itself sets the pointer to null, so that it is not closed a
	// second time here.
	void TearDown() override
	{
		if (client)
			client->close();
		if (server)
			server->close();
		listener.reset();
		PendingWritesManagerMap::instance().Shutdown();
		ConnectionProviderRegistry::Instance().Shutdown();
	}

	IClientConnection *connect()
	{
		// The result wraps an owning pointer to the address, hence the double dereference below. A
		// failure to resolve and a failure to connect both end as null, which SetUp asserts on.
		auto addr = provider->resolveHost("127.0.0.1", port);
		if (!addr.has_value())
			return nullptr;
		auto conn = provider->openClientConnectionAny(**addr, 2000);
		return conn.has_value() ? *conn : nullptr;
	}
	IClientConnection *acceptOne()
	{
		// A null from accept means nothing is waiting yet. 200 tries with 10 ms between them give
		// up after about two seconds.
		for (int i = 0; i < 200; ++i)
		{
			if (IClientConnection *conn = listener->accept())
				return conn;
			std::this_thread::sleep_for(10ms);
		}
		return nullptr;
	}
	// Reads until n bytes arrived or the connection failed; bounded in time.
	std::vector<uint8_t> readAll(IClientConnection *conn, size_t n)
	{
		std::unique_ptr<IConnectionPollGroup> group(provider->newConnectionPollGroup());
		group->add(conn);
		std::vector<uint8_t> got;
		// One deadline covers the whole read, not each piece. On timeout the caller gets what has
		// arrived so far, and its comparison fails instead of the test hanging.
		const auto deadline = std::chrono::steady_clock::now() + 5s;
		while (got.size() < n && std::chrono::steady_clock::now() < deadline)
		{
			// The short wait lets the loop look at the deadline again; a failed or empty poll is
			// simply retried.
			auto ready = group->checkConnectionsReadable(50ms);
			if (!ready.has_value() || *ready == 0 || !conn->readReady())
				continue;
			// A read takes up to 4096 bytes whatever n is, so the result can be longer than n.
			// Callers compare the whole vector, so surplus bytes from the last read show up as a
			// mismatch.
			uint8_t buf[4096];
			auto r = conn->readNoInt(buf, sizeof(buf), nullptr);
			if (!r.has_value())
				break;
			got.insert(got.end(), buf, buf + *r);
		}
		group->remove(conn);
		return got;
	}

	std::shared_ptr<VxConnectionProvider> provider;
	uint16_t port = 0;
	std::unique_ptr<IListenSocket> listener;
	// Both are raw pointers released through close(), not delete. Null means there is nothing left
	// to close.
	IClientConnection *client = nullptr;
	IClientConnection *server = nullptr;
};
} // namespace

TEST(Compression, StreamRoundTripsWhateverWasCompressed)
{
	auto writer = VxCompressionProvider::Instance().newCompressionAdapter();
	auto reader = VxCompressionProvider::Instance().newCompressionAdapter();
	ASSERT_TRUE(writer->initialize().has_value());
	ASSERT_TRUE(reader->initialize().has_value());

	// Random bytes do not compress: their deflate form is larger than the block plus 20, so it takes several passes.
	const std::vector<uint8_t> noise = randomBytes(50000, 1);
	// Equal bytes shrink to almost nothing, so one stream holds both a part that grows and a part
	// that shrinks.
	const std::vector<uint8_t> text(30000, 'a');
	ASSERT_TRUE(writer->compress(noise.data(), noise.size()).has_value());
	ASSERT_TRUE(writer->compress(text.data(), text.size()).has_value());
	// Deflate may hold input back in its own state; the flush pushes the rest out, so that the
	// copy taken next is the complete stream.
	ASSERT_TRUE(writer->flushCompressionStream().has_value());
	// This is a copy because the writer's buffer is cleared below, while the same bytes feed two
	// readers.
	const std::vector<uint8_t> wire = writer->compressionOutBuffer();
	EXPECT_GT(wire.size(), noise.size());
	writer->compressionOutBuffer().clear();
	// Nothing new: a second flush adds nothing.
	ASSERT_TRUE(writer->flushCompressionStream().has_value());
	EXPECT_TRUE(writer->compressionOutBuffer().empty());

	reader->decompressionInBuffer() = wire;
	reader->resetDecompressionStreamInputSize(wire.size());
	// The room is 50000 + 30000 + 100 = 80100 bytes. The stream yields 80000, so exactly 100 must
	// remain unused.
	std::vector<uint8_t> out(noise.size() + text.size() + 100);
	ASSERT_TRUE(reader->decompress(out.data(), out.size()).has_value());
	EXPECT_EQ(reader->availableSpaceToDecompress(), 100u);
	EXPECT_TRUE(reader->decompressionStreamConsumedAllInput());
	EXPECT_TRUE(std::equal(noise.begin(), noise.end(), out.begin()));
	EXPECT_TRUE(std::equal(text.begin(), text.end(), out.begin() + noise.size()));

	// Less output room than the input holds: input stays, no room is left.
	auto small = VxCompressionProvider::Instance().newCompressionAdapter();
	ASSERT_TRUE(small->initialize().has_value());
	small->decompressionInBuffer() = wire;
	small->resetDecompressionStreamInputSize(wire.size());
	// Only 1000 of the 80000 bytes fit. Running out of room is a success, not an error: the caller
	// learns of it from the zero space and the unconsumed input.
	std::vector<uint8_t> part(1000);
	ASSERT_TRUE(small->decompress(part.data(), part.size()).has_value());
	EXPECT_EQ(small->availableSpaceToDecompress(), 0u);
	EXPECT_FALSE(small->decompressionStreamConsumedAllInput());
}

TEST(TransportErrors, CategoriesNameTheirCodes)
{
	EXPECT_EQ(make_zlib_error_code(2).message(), "Z_NEED_DICT");
	EXPECT_EQ(make_zlib_error_code(-3).message(), "Z_DATA_ERROR");
	// A code without a text of its own falls back to the generic message.
	EXPECT_EQ(make_zlib_error_code(1).message(), "Unknown zlib error");
	// Comparing with std::errc goes through the portable error condition, so callers need not know
	// the category of the code.
	EXPECT_EQ(make_network_error_code(ECONNRESET), std::errc::connection_reset);
	EXPECT_STREQ(network_error_category().name(), "generic system (locale-safe)");
	EXPECT_EQ(vx_ntohl(vx_htonl(0x01020304u)), 0x01020304u);
	// The round trip above would also pass if both functions did nothing. Network order puts the
	// highest byte first, so 0x01020304 must lie in memory as 1, 2, 3, 4 on any host.
	const uint32_t be = vx_htonl(0x01020304u);
	EXPECT_EQ(reinterpret_cast<const uint8_t *>(&be)[0], 1);
}

TEST(ConnectionProviders, RegistryKeepsOneProviderPerType)
{
	auto &registry = ConnectionProviderRegistry::Instance();
	// This needs an empty registry, so every test that registers a provider must shut the registry
	// down again, as the fixture does.
	EXPECT_THROW(registry.Get(ConnectionProviderType::TCP), std::runtime_error);
	EXPECT_THROW(registry.Register(static_cast<ConnectionProviderType>(7)), std::runtime_error);
	registry.Register(ConnectionProviderType::TCP);
	auto first = registry.Get(ConnectionProviderType::TCP);
	registry.Register(ConnectionProviderType::TCP);
	// Registering a type again keeps the existing provider. Since first still holds the old
	// object, a replacement could not have the same address, and the comparison would notice it.
	EXPECT_EQ(registry.Get(ConnectionProviderType::TCP), first);
	EXPECT_EQ(first->portMappingProtocolTypes(), 3);
	// An unknown event type gives null here, whereas an unknown provider type throws.
	EXPECT_EQ(first->newDescriptorSet(static_cast<PollEventType>(2)), nullptr);
	// The library of the second backend is not in this build: it refuses to start.
	registry.Register(ConnectionProviderType::GNS);
	EXPECT_THROW(registry.Get(ConnectionProviderType::GNS)->initialize(), std::runtime_error);
	EXPECT_EQ(registry.Get(ConnectionProviderType::GNS)->portMappingProtocolTypes(), 12);
	registry.Shutdown();
	EXPECT_FALSE(registry.IsRegistered(ConnectionProviderType::TCP));
}

TEST_F(TcpPair, PlainAndCompressedBytesArriveInOrder)
{
	EXPECT_EQ(listener->supportedIpVersions(), IPVersions::IPv4 | IPVersions::IPv6);
	EXPECT_EQ(server->textAddress(), "127.0.0.1");

	// Starting from 99 shows that even an empty write sets the counter, to 0.
	size_t raw = 99;
	ASSERT_EQ(client->writeAll("x", 0, &raw).value(), 0);
	EXPECT_EQ(raw, 0u);
	ASSERT_EQ(client->writeAll("hello", 5, &raw).value(), 5);
	// Without compression the raw bytes are counted by the write itself, and the flush has nothing
	// to add.
	EXPECT_EQ(raw, 5u);
	ASSERT_TRUE(client->flush(&raw).has_value());
	EXPECT_EQ(raw, 0u);
	const auto hello = readAll(server, 5);
	EXPECT_EQ(std::string(hello.begin(), hello.end()), "hello");

	// Both ends switch only after the plain bytes have been read. Otherwise the server would try
	// to decompress plain text, or the reverse.
	client->enableCompression();
	server->enableCompression();
	const std::vector<uint8_t> payload = randomBytes(300000, 2);
	ASSERT_EQ(client->writeAll(payload.data(), payload.size(), &raw).value(), ssize_t(payload.size()));
	// With compression the count moves to the flush: writeAll returns the uncompressed length but
	// reports no raw bytes. The flush then reports more than 300000, because random bytes grow
	// when deflated.
	EXPECT_EQ(raw, 0u);
	ASSERT_TRUE(client->flush(&raw).has_value());
	EXPECT_GT(raw, payload.size());
	EXPECT_EQ(readAll(server, payload.size()), payload);
}

TEST_F(TcpPair, ClosingWithQueuedBytesStillDeliversThem)
{
	// 4 MiB is meant to exceed what the socket buffers take at once, so that bytes are still
	// queued when the connection is closed.
	const std::vector<uint8_t> payload = randomBytes(4 << 20, 3);
	ASSERT_TRUE(client->writeAll(payload.data(), payload.size(), nullptr).has_value());
	client->close();
	client = nullptr;
	// Reading starts only now, on the same thread that wrote and closed. If either call waited for
	// the peer to read, the test would never get here.
	EXPECT_EQ(readAll(server, payload.size()), payload);
	// Then the peer is gone: reads and the status say so.
	uint8_t byte;
	std::this_thread::sleep_for(50ms);
	// The end of the stream comes back as an error, not as a successful read of zero bytes.
	auto r = server->readNoInt(&byte, 1, nullptr);
	ASSERT_FALSE(r.has_value());
	EXPECT_EQ(r.error(), std::errc::connection_reset);
	auto status = server->connectionStatus();
	ASSERT_FALSE(status.has_value());
	EXPECT_EQ(status.error(), std::errc::connection_reset);
}

// Writes are queued and sent by another thread, so a failed send cannot be returned by the write
// that caused it. The loop keeps writing until a later call reports it.
TEST_F(TcpPair, WriteErrorOfTheWriterThreadReachesTheNextWrite)
{
	server->close();
	server = nullptr;
	client->enableCompression();
	const std::vector<uint8_t> chunk(64 * 1024, 1);
	bool failed = false;
	const auto deadline = std::chrono::steady_clock::now() + 10s;
	while (!failed && std::chrono::steady_clock::now() < deadline)
	{
		auto w = client->writeAll(chunk.data(), chunk.size(), nullptr);
		auto f = client->flush(nullptr);
		// Either call can be the first to see the recorded error.
		failed = !w.has_value() || !f.has_value();
		std::this_thread::sleep_for(5ms);
	}
	ASSERT_TRUE(failed);
	// The error sticks: even a single byte is refused after the first report.
	auto again = client->writeAll(chunk.data(), 1, nullptr);
	ASSERT_FALSE(again.has_value());
	// TCP reports a vanished peer in either of these ways, depending on when its reset arrives
	// relative to the send.
	EXPECT_TRUE(again.error() == std::errc::connection_reset || again.error() == std::errc::broken_pipe)
	    << again.error().message();
}

// Bytes that writeAll accepts are sent, also once a recorded write error has been cleared.
TEST_F(TcpPair, WritesAcceptedAfterAClearedWriteErrorAreSent)
{
	// The error is set by hand while the socket stays healthy, so sending can work again once it
	// is cleared.
	client->setWriteErrorCode(make_network_error_code(ECONNRESET));
	auto refused = client->writeAll("lost", 4, nullptr);
	ASSERT_FALSE(refused.has_value());
	EXPECT_EQ(refused.error(), std::errc::connection_reset);
	client->setWriteErrorCode(std::nullopt);
	ASSERT_EQ(client->writeAll("hello", 5, nullptr).value(), 5);
	// The refused bytes must not have been queued: if they had been, the server would read "lost"
	// first.
	const auto got = readAll(server, 5);
	EXPECT_EQ(std::string(got.begin(), got.end()), "hello");
}

// Stopping the writer while a peer that does not read holds bytes back: what is still queued is dropped, what the
// sockets took arrives, and the stop ends at once and only once.
TEST_F(TcpPair, StoppingTheWriterDropsWhatIsStillQueued)
{
	const std::vector<uint8_t> payload = randomBytes(4 << 20, 4);
	ASSERT_TRUE(client->writeAll(payload.data(), payload.size(), nullptr).has_value());
	// This is the same writer that the provider's connections use, so stopping it affects the
	// client directly.
	PendingWritesManager &writer = PendingWritesManagerMap::instance().get(ConnectionProviderType::TCP);
	size_t queued = payload.size();
	for (int i = 0; i < 50; ++i)
	{
		std::this_thread::sleep_for(20ms);
		const size_t now = writer.queuedBytes(client);
		// Two equal samples 20 ms apart mean that the writer makes no more progress. The loop is
		// bounded to about one second.
		if (now == queued)
			break; // the sockets take no more
		queued = now;
	}
	// With an empty queue there would be nothing to drop, and the checks below would prove
	// nothing.
	ASSERT_GT(queued, 0u);
	const auto started = std::chrono::steady_clock::now();
	writer.deinitialize();
	EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
	writer.deinitialize();
	EXPECT_EQ(writer.queuedBytes(client), 0u);
	// The queue has stood still and nobody has read, so everything not queued was taken by the
	// sockets. It must arrive as an exact prefix of the payload, even if the last send was
	// partial.
	const size_t sent = payload.size() - queued;
	const auto got = readAll(server, sent);
	EXPECT_EQ(got, std::vector<uint8_t>(payload.begin(), payload.begin() + ssize_t(sent)));
}

TEST_F(TcpPair, DescriptorSetRefusesTheSameConnectionTwice)
{
	auto set = provider->newDescriptorSet(PollEventType::Readable);
	EXPECT_TRUE(set->add(client));
	// A duplicate is refused and not stored, so the single remove below is enough to empty the
	// set.
	EXPECT_FALSE(set->add(client));
	EXPECT_FALSE(set->isSet(server).value());
	EXPECT_TRUE(set->remove(client));
	EXPECT_TRUE(set->empty());
}

TEST_F(TcpPair, AsynchronousOpeningReportsOnceWithConnectionOrError)
{
	std::mutex m;
	std::condition_variable cv;
	std::vector<OpenConnectionResult> results;
	// The callback runs on another thread and captures locals by reference, so the test has to
	// wait for it before they go out of scope. The result is moved because it owns its connection.
	auto keep = [&](OpenConnectionResult &&r) {
		std::lock_guard<std::mutex> g(m);
		results.push_back(std::move(r));
		cv.notify_all();
	};
	ASSERT_TRUE(provider->openClientConnectionAsync("127.0.0.1", port, 2000ms, keep));
	// The start succeeds even for a name that cannot resolve; the failure arrives through the
	// callback. The .invalid domain is reserved and never resolves.
	ASSERT_TRUE(provider->openClientConnectionAsync("no-such-host.invalid", port, 2000ms, keep));
	// A callback that ignores a connection: it is closed afterwards, and the host sees the peer go.
	std::atomic<int> ignored{0};
	ASSERT_TRUE(provider->openClientConnectionAsync("127.0.0.1", port, 2000ms,
	                                                [&](OpenConnectionResult &&) { ++ignored; }));
	{
		std::unique_lock<std::mutex> lock(m);
		// The predicate also covers callbacks that finished before the wait began.
		ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return results.size() == 2; }));
	}
	// The two attempts can finish in either order, so each result is judged by its error and not
	// by its position.
	for (auto &r : results)
	{
		if (r.hasError())
		{
			EXPECT_EQ(r.openConnection, nullptr);
			EXPECT_EQ(r.errorCode->category(), getaddrinfo_error_category());
			EXPECT_NE(r.errorString.find("Cannot resolve host \"no-such-host.invalid\""), std::string::npos);
		}
		else
		{
			EXPECT_NE(r.openConnection, nullptr);
			EXPECT_TRUE(r.errorString.empty());
		}
	}
	for (int i = 0; i < 200 && ignored == 0; ++i)
		std::this_thread::sleep_for(10ms);
	EXPECT_EQ(ignored, 1);
	// The kept connection is let go while its provider is still up, before TearDown shuts the
	// registry down.
	results.clear();
}

// The last other owner lets go of the provider inside the callback: the connection the callback leaves behind is
// still closed through its provider.
TEST_F(TcpPair, AsynchronousOpeningKeepsTheProviderUntilTheAttemptIsOver)
{
	// This provider is not in the registry, so the test holds the only reference outside the
	// running attempt.
	auto own = std::make_shared<tcp::TCPConnectionProvider>();
	own->initialize();
	// A weak pointer shows when the provider is destroyed without keeping it alive.
	std::weak_ptr<VxConnectionProvider> seen = own;
	std::atomic<bool> done{false};
	// The capture starts before the attempt, so that messages from its thread are caught as well.
	LogCapture log;
	ASSERT_TRUE(own->openClientConnectionAsync("127.0.0.1", port, 2000ms,
	                                           [&](OpenConnectionResult &&r)
	                                           {
		                                           EXPECT_NE(r.openConnection, nullptr);
		                                           own.reset();
		                                           done = true;
	                                           }));
	// Both conditions are needed: the callback finishes first, and the attempt lets go of the
	// provider only after it has dealt with the connection. The limit is about five seconds.
	for (int i = 0; i < 500 && !(done && seen.expired()); ++i)
		std::this_thread::sleep_for(10ms);
	EXPECT_TRUE(done);
	EXPECT_TRUE(seen.expired());
	EXPECT_FALSE(log.contains("has gone away before safeDispose"));
}

// A host's listening socket holds a long queue of connections until the host takes them: when strangers' connections
// fill a short one, the system drops a real joiner's request and repeats it only a second or more later.
TEST(TcpSockets, AListeningSocketQueuesHundredsOfConnectionsUntilTheyAreTaken)
{
	constexpr int kConnections = 300;
	int systemLimit = 0;
	// If the file cannot be read the value stays 0, and the test runs without knowing the limit.
	std::ifstream("/proc/sys/net/core/somaxconn") >> systemLimit;
	// The system silently cuts a listen queue down to this limit. With 128, for instance, 300
	// connections could not wait whatever length was asked for.
	if (systemLimit != 0 && systemLimit < kConnections)
		GTEST_SKIP() << "the system holds at most " << systemLimit << " waiting connections";
	const uint16_t port = loopbackFreePort();
	auto listening = tcp::socketListen(port);
	ASSERT_TRUE(listening.has_value());
	sockaddr_in host = {};
	host.sin_family = AF_INET;
	host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	host.sin_port = htons(port);
	std::vector<pollfd> clients;
	for (int i = 0; i < kConnections; ++i)
	{
		const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
		ASSERT_GE(fd, 0);
		// The socket is non-blocking, so this normally returns at once with the handshake still in
		// progress. The result is therefore ignored and the outcome is read from poll.
		connect(fd, reinterpret_cast<sockaddr *>(&host), sizeof(host));
		clients.push_back({fd, POLLOUT, 0});
	}
	// Nobody takes them; each is established (writable) well before a dropped request would be repeated.
	int established = 0;
	const auto until = std::chrono::steady_clock::now() + 500ms;
	while (established < kConnections && std::chrono::steady_clock::now() < until)
	{
		poll(clients.data(), clients.size(), 10);
		// Each poll rewrites the events of all sockets, so the count starts afresh on every pass.
		established = 0;
		for (const pollfd &c : clients)
			established += (c.revents & POLLOUT) ? 1 : 0;
	}
	EXPECT_EQ(established, kConnections);
	for (const pollfd &c : clients)
		close(c.fd);
	tcp::socketCloseNow(*listening);
}

TEST(TcpSockets, ConnectFailuresAndAddressText)
{
	const uint16_t port = loopbackFreePort();
	auto list = tcp::resolveHost("127.0.0.1", port);
	ASSERT_TRUE(list.has_value());
	// Nothing listens on the port, so the system refuses at once and the timeout is not used up.
	auto refused = tcp::socketOpenAny(*list, 1000);
	ASSERT_FALSE(refused.has_value());
	EXPECT_EQ(refused.error(), std::errc::connection_refused);
	// The plain address list belongs to the caller, who has to free it.
	freeaddrinfo(*list);

	auto text = [](const char *addr) {
		sockaddr_in6 a = {};
		a.sin6_family = AF_INET6;
		inet_pton(AF_INET6, addr, &a.sin6_addr);
		// The longest text without an embedded IPv4 part is eight groups of four digits and seven
		// colons, 39 characters, plus the terminator.
		char buf[40] = {};
		tcp::addressToText(reinterpret_cast<sockaddr *>(&a), buf, sizeof(buf));
		return std::string(buf);
	};
	EXPECT_EQ(text("::ffff:10.0.0.1"), "10.0.0.1");
	// This conversion writes out every group, without leading zeros. The binary conversion checked
	// at the end of the test shortens a run of zeros to "::" instead, so the two texts are not
	// interchangeable.
	EXPECT_EQ(text("2001:db8::1"), "2001:db8:0:0:0:0:0:1");

	tcp::TCPAddressResolver resolver;
	auto loop6 = resolver.resolveHost("::1", 5000);
	if (loop6.has_value()) // hosts without IPv6 configured resolve nothing
	{
		// The brackets keep the colons of the address apart from the one before the port.
		EXPECT_EQ((*loop6)->toString().value(), "[::1]:5000");
	}
	EXPECT_EQ(resolver.resolveHost("127.0.0.1", 5000).value()->toString().value(), "127.0.0.1:5000");

	// An IPv4 address needs exactly four bytes; three give an empty text. In the other direction
	// 300 does not fit into a byte, and the result is empty too.
	EXPECT_TRUE(tcp::ipv4_NetBinary_To_AddressString({1, 2, 3}).empty());
	EXPECT_EQ(tcp::ipv4_NetBinary_To_AddressString({10, 0, 0, 1}), "10.0.0.1");
	EXPECT_TRUE(tcp::ipv4_AddressString_To_NetBinary("300.1.1.1").empty());
	EXPECT_EQ(tcp::ipv6_NetBinary_To_AddressString(tcp::ipv6_AddressString_To_NetBinary("fe80::1")), "fe80::1");
}

TEST(IPClassification, ClassesOfAddressTexts)
{
	// No value means the text is not a bare address, as with a port or brackets; Other means a
	// valid address in none of the special ranges. The cases sit on the range edges: the private
	// block runs from 172.16 to 172.31, so 172.15 and 172.32 fall outside, and link-local ends at
	// febf, so fec0 is out. A mapped IPv4 address is classed by the IPv4 address inside it.
	const struct
	{
		const char *text;
		std::optional<IPAddressClass> expected;
	} cases[] = {
	    {"192.168.1.20", IPAddressClass::Private},   {"10.1.2.3", IPAddressClass::Private},
	    {"172.31.255.255", IPAddressClass::Private}, {"172.32.0.1", IPAddressClass::Other},
	    {"172.15.0.1", IPAddressClass::Other},       {"169.254.10.1", IPAddressClass::LinkLocal},
	    {"fe80::1", IPAddressClass::LinkLocal},      {"fec0::1", IPAddressClass::Other},
	    {"127.0.0.1", IPAddressClass::Loopback},     {"127.255.0.1", IPAddressClass::Loopback},
	    {"::1", IPAddressClass::Loopback},           {"::", IPAddressClass::Other},
	    {"0.0.0.0", IPAddressClass::Other},          {"fd12:3456::1", IPAddressClass::Private},
	    {"ff02::1", IPAddressClass::Other},          {"::ffff:192.168.0.1", IPAddressClass::Private},
	    {"::ffff:127.0.0.1", IPAddressClass::Loopback}, {"localhost", std::nullopt},
	    {"127.0.0.1:2100", std::nullopt},            {"[::1]", std::nullopt},
	    {"", std::nullopt},
	};
	for (const auto &c : cases)
		EXPECT_EQ(classifyIPAddress(c.text), c.expected) << c.text;
	EXPECT_EQ(classifyIPAddress(nullptr), std::nullopt);
}

// A ban holds an IPv4 address whatever its spelling, and an IPv6 host by its /64 network: the host keeps that
// network while it changes its own interface part, so a ban on one address still holds after the change.
TEST(IPClassification, BanKeysMatchTheSameHostAndOnlyIt)
{
	// The first four groups make up the 64 bits that count. 2001:db8:1:2:a::1 and
	// 2001:db8:1:2:b:c:d:e agree in them and match, while 1:2 and 1:3 differ in the fourth group.
	// The last pair also mixes upper and lower case.
	const struct
	{
		const char *a, *b;
		bool same;
	} cases[] = {
	    {"192.0.2.7", "192.0.2.7", true},
	    {"192.0.2.7", "::ffff:192.0.2.7", true},
	    {"192.0.2.7", "192.0.2.8", false},
	    {"2001:db8:1:2:a::1", "2001:db8:1:2:b:c:d:e", true},
	    {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
	    {"2001:DB8:1:2::1", "2001:db8:1:2::9", true},
	};
	// Only the equality of the keys is checked, so their format can change without touching the
	// table.
	for (const auto &c : cases)
		EXPECT_EQ(ipBanKey(c.a) == ipBanKey(c.b), c.same) << c.a << " / " << c.b;
	EXPECT_EQ(ipBanKey("not an address"), "");
	EXPECT_EQ(ipBanKey(""), "");
}
