// The client's half of the join handshake against this process's own network core hosting on loopback: what each
// of the host's answers that ends a connection comes to for the join flow.
#include "src/screens/joiningscreen/joinhandshake.h"

#include "lib/framework/crypto.h"
#include "lib/netplay/connection.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "tests/netplay/joiner.h"
#include "tests/netplay/loopbackhost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace
{
using Kind = JoinHandshakeOutcome::Kind;
using Reason = JoinHandshakeOutcome::Reason;

// GoogleTest builds a new fixture object for each test, so each test has its own identity key. The
// host belongs to the process and not to the object, which is why SetUp and TearDown can also be
// called by hand to restart it in the middle of a test.
class JoinHandshakeTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(startLoopbackNetwork());
		port = hostOnFreeLoopbackPort();
		ASSERT_NE(port, 0);
	}
	void TearDown() override { stopLoopbackNetwork(); }

	struct Result
	{
		JoinHandshakeOutcome outcome;
		bool acknowledged = false;
		bool pinged = false;
	};

	// Opens a connection as the join flow does, then steps the handshake while the host runs, until it comes to
	// something or five seconds pass.
	Result shake(JoinRequest request, uint32_t minorVersion = NETreplayFormatMinor)
	{
		Result result;
		auto provider = ConnectionProviderRegistry::Instance().Get(ConnectionProviderType::TCP);
		auto address = provider->resolveHost("127.0.0.1", port);
		if (!address.has_value())
			return result;
		auto opened = provider->openClientConnectionAny(**address, 2000);
		// Two checks: the call itself may fail, or it may succeed with a null connection. Either
		// way the caller gets a result with both flags still false.
		if (!opened.has_value() || !*opened)
			return result;
		IClientConnection *connection = *opened;
		// The preamble is eight bytes, major then minor, each in network byte order. It goes out
		// before the handshake object exists, so a test can pass another minor version and see the
		// host's reply to it.
		const uint32_t version[2] = {htonl(NETreplayFormatMajor), htonl(minorVersion)};
		connection->writeAll(version, sizeof(version), nullptr);
		connection->flush(nullptr);
		std::unique_ptr<IConnectionPollGroup> group(provider->newConnectionPollGroup());
		group->add(connection);
		std::unique_ptr<NetQueuePair> pair;
		// This call fills `pair`, which is dereferenced below, so it has to come before the
		// handshake is built.
		const NETQUEUE queue = NETtransientJoinQueue(pair);
		NETcreateQueue(queue);
		// Only the address is stored. The key is a fixture member and so outlives the handshake
		// that uses it.
		request.playerIdentity = &identity;
		JoinHandshake handshake(std::move(request), *connection, *group, queue, *pair);
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (std::chrono::steady_clock::now() < deadline)
		{
			// Host and joiner share this thread: without a turn for the host in each round, no
			// answer would come and the loop would run to its deadline.
			pumpHost();
			result.outcome = handshake.step();
			// Each step replaces the whole outcome, so a ping reported by an earlier step would be
			// lost if it were not gathered here. On a time-out the kind stays Waiting, which no
			// test expects.
			result.pinged = result.pinged || result.outcome.pinged;
			if (result.outcome.kind != Kind::Waiting)
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		result.acknowledged = handshake.acknowledged();
		group->remove(connection);
		connection->close();
		return result;
	}

	static JoinRequest request(const char *password = nullptr)
	{
		JoinRequest r;
		r.playerName = "Joiner";
		r.connection.host = "127.0.0.1";
		if (password)
		{
			// Copies at most one byte less than the buffer holds, leaving its last byte untouched.
			strncpy(r.password.data(), password, r.password.size() - 1);
			r.passwordGiven = true;
		}
		return r;
	}

	uint16_t port = 0;
	EcKey identity = EcKey::generate();
};

TEST_F(JoinHandshakeTest, EachRefusalComesToWhatTheJoinFlowActsOn)
{
	const auto passworded = []
	{
		NetPlay.GamePassworded = true;
		strcpy(NetPlay.gamePassword, "secret");
	};
	// To another port of the same host, with a password, as a spectator.
	const std::string redirectTo = R"({"c":[{"h":"=","p":30500,"t":"tcp"}],"p":"pw","s":1})";
	struct Case
	{
		const char *what;
		std::function<void()> host;
		std::function<JoinRequest()> join;
		Kind kind;
		// Compared only when the kind is Failed; in the other rows it is a filler. The code is
		// compared only when this is Reason::Code.
		Reason reason;
		uint32_t code;
		// Also the expected value of `acknowledged`. It is false for the full game, which is
		// refused before the preamble is answered.
		bool pinged;
		const char *text = nullptr;
	} cases[] = {
	    {"a password the joiner has not got", passworded, [] { return request(); }, Kind::PasswordNeeded,
	     Reason::Internal, 0, true},
	    {"a password the lobby gave, refused", passworded, [] { return request("guess"); }, Kind::Failed, Reason::Code,
	     8, true},
	    {"a banned address", [] { addIPToBanList("127.0.0.1", "Joiner"); }, [] { return request(); }, Kind::Failed,
	     Reason::Code, ERROR_KICKED, true},
	    {"a game that takes nobody", [] { NEThaltJoining(true); }, [] { return request(); }, Kind::Failed, Reason::Code,
	     ERROR_FULL, false},
	    {"a redirect followed", [&] { NETsetJoinRedirect(redirectTo); }, [] { return request(); }, Kind::Redirected,
	     Reason::Internal, 0, true},
	    {"a second redirect, shown as the host's text", [&] { NETsetJoinRedirect(redirectTo); },
	     []
	     {
		     JoinRequest r = request();
		     r.redirectAllowed = false;
		     return r;
	     },
	     Kind::Failed, Reason::HostText, 0, true},
	    {"a host that is not the one pinned, refused before anything is sent", [] {},
	     []
	     {
		     JoinRequest r = request();
		     // A freshly generated key cannot equal the host's, so the comparison must fail. The
		     // host has pinged by then.
		     r.expectedHostKey = EcKey::generate().toBytes(EcKey::Public);
		     return r;
	     },
	     Kind::Failed, Reason::Internal, 0, true, "Invalid host identity"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// GoogleTest has already run SetUp once, and it runs TearDown after the last case, so this
		// order keeps the calls paired. Each case changes the running host, hence a new one, and a
		// new port, for each.
		TearDown();
		SetUp();
		c.host();
		const Result result = shake(c.join());
		EXPECT_EQ(result.outcome.kind, c.kind) << result.outcome.text;
		EXPECT_EQ(result.pinged, c.pinged);
		EXPECT_EQ(result.acknowledged, c.pinged); // only a host that answered the preamble pings
		if (c.kind == Kind::Failed)
		{
			EXPECT_EQ(result.outcome.reason, c.reason);
			if (c.reason == Reason::Code)
			{
				EXPECT_EQ(result.outcome.code, c.code);
			}
		}
		if (c.kind == Kind::Redirected)
		{
			ASSERT_EQ(result.outcome.redirect.connections.size(), 1u);
			// The "=" in the redirect stands for the host already being joined, here the address
			// set in request().
			EXPECT_EQ(result.outcome.redirect.connections[0].host, "127.0.0.1");
			EXPECT_EQ(result.outcome.redirect.connections[0].port, 30500u);
			EXPECT_EQ(result.outcome.redirect.password, std::optional<std::string>("pw"));
			EXPECT_TRUE(result.outcome.redirect.joinAsSpectator);
			// The host proved the identity a redirect pins.
			EXPECT_EQ(result.outcome.hostKey, NETgetHostIdentity().toBytes(EcKey::Public));
		}
		if (c.text)
		{
			EXPECT_EQ(result.outcome.text, c.text);
		}
		if (c.reason == Reason::HostText && c.kind == Kind::Failed)
		{
			// With redirects disallowed, the host's JSON comes through unchanged as the failure
			// text.
			EXPECT_EQ(result.outcome.text, redirectTo);
		}
	}
}

TEST_F(JoinHandshakeTest, AHostOfAnotherVersionEndsItBeforeAnyMessage)
{
	// Only the preamble differs from a normal join, so the refusal must rest on the version alone.
	const Result result = shake(request(), NETreplayFormatMinor - 1);
	EXPECT_EQ(result.outcome.kind, Kind::Failed);
	EXPECT_EQ(result.outcome.reason, Reason::Code);
	EXPECT_EQ(result.outcome.code, uint32_t(ERROR_WRONGVERSION));
	EXPECT_FALSE(result.acknowledged);
	EXPECT_FALSE(result.pinged);
}
} // namespace
