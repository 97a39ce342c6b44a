// The host's listing on a lobby server of the tests' own: creation, publishing of the connections,
// updates sent as differences, removal, the ways a listing ends, join checks and the lobby's
// connection checks.
#include "onlinesuite.h"
#include "testlobby.h"

#include "lib/framework/crypto.h"
#include "lib/framework/vxstring.h"
#include "lib/netplay/netlobby/hostinghandler.h"
#include "lib/netplay/netlobby/lobbyclient.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace netlobby;

namespace
{
// Two calls differ in the name alone, so an update from one result to the other has exactly one
// changed field.
GameDetails details(const std::string &name)
{
	GameDetails d;
	d.version = "1.2.0";
	d.netcodeVersion = {0x4000, 104};
	d.name = name;
	d.host = {"Host", "cGs="};
	d.map = {"Ridge", ""};
	d.players = {1, 4};
	return d;
}

ConnectionInfo tcp(IPVersion version, const std::string &host)
{
	return ConnectionInfo{{ConnectionMethod::TCP, version}, host, 2100};
}

// The handler's callbacks record what it reports in the fixture's members, and the tests pump the
// main-thread tasks before reading them. The callbacks capture this; a handler held in a test body
// is destroyed before the fixture, so the members still exist when its destruction reports the
// listing gone.
class HostingHandler : public OnlineSuite
{
protected:
	void SetUp() override
	{
		OnlineSuite::SetUp();
		debug_enable_switch("lobby");
		identity = EcKey::generate();
	}
	std::shared_ptr<LobbyServerHostingHandlerProtocol> make(const std::string &address)
	{
		LobbyServerHostingHandlerProtocol::EventCallbacks callbacks;
		callbacks.onGameCreated = [this](std::string id) { createdId = id; };
		callbacks.onGamePublished = [this](std::string id, std::string message)
		{
			publishedId = id;
			motd = message;
			++publishedCalls;
		};
		callbacks.onGameListingGone = [this](std::optional<LobbyError> error)
		{
			// Kept apart from the error because a listing can also end without one: gone is then
			// true while goneError stays empty.
			gone = true;
			goneError = error;
		};
		return MakeLobbyHostListingHandler(address, callbacks);
	}
	// Creates a listing with the connections and waits for the lobby's reply.
	std::shared_ptr<LobbyServerHostingHandlerProtocol> listed(TestLobbyServer &lobby,
	                                                          std::vector<ConnectionInfo> connections)
	{
		auto handler = make(lobby.address());
		EXPECT_TRUE(handler->createGameListing(identity, details("Game"), HostJoinOptions(), connections));
		// Waiting for gone as well lets a refused creation return at once instead of using up the
		// time limit; createdId is then still empty.
		EXPECT_TRUE(pumpMainThreadTasksUntil([&] { return !createdId.empty() || gone; }));
		return handler;
	}
	// Filters by method alone. Creation, connection publishing and join checks are all POST
	// requests, so callers tell them apart by position or path.
	static std::vector<TestHttpRequest> sent(TestLobbyServer &lobby, const std::string &method)
	{
		std::vector<TestHttpRequest> found;
		for (const auto &request : lobby.received())
			if (request.method == method)
				found.push_back(request);
		return found;
	}
	// Runs the handler and the main-thread tasks until the predicate holds.
	static bool runUntil(LobbyServerHostingHandlerProtocol &handler, const std::function<bool()> &done,
	                     int seconds = 20)
	{
		// The handler's run() comes before each look at the predicate, so that its periodic work
		// advances while the replies are pumped. Waiting for an update or a refresh needs this
		// helper; the plain pump is enough for replies to requests already sent.
		return pumpMainThreadTasksUntil(
		    [&]
		    {
			    handler.run();
			    return done();
		    },
		    seconds);
	}

	EcKey identity;
	std::string createdId, publishedId, motd;
	int publishedCalls = 0;
	bool gone = false;
	std::optional<LobbyError> goneError;
};
} // namespace

TEST_F(HostingHandler, AGameIsListedUpdatedWithItsChangesPublishedFoundAndRemoved)
{
	TestLobbyServer lobby(*authority);
	ASSERT_TRUE(lobby.ok());
	lobby.connectionVerdict = "submitted"; // the lobby keeps checking at first
	auto handler = make(lobby.address());
	// Before the lobby has replied its support is unknown, which is nullopt and not false.
	EXPECT_EQ(handler->isHostJoinOptionSupportedByLobby(HostJoinOptionType::BotProtection), std::nullopt);
	ASSERT_TRUE(
	    handler->createGameListing(identity, details("Game"), HostJoinOptions(), {tcp(IPVersion::ip4, "127.0.0.1")}));
	// The refusal already holds while the first creation is still waiting for its reply.
	EXPECT_FALSE(handler->createGameListing(identity, details("Game"), HostJoinOptions(),
	                                        {tcp(IPVersion::ip4, "127.0.0.1")})); // one listing at a time
	// Changes made before the listing exists wait for it and go out as differences.
	GameDetails renamed = details("Renamed");
	handler->updateGameListing(identity, renamed, HostJoinOptions());
	// The creation reply is handled in the pumping below, so at this point there is no listing
	// that a connection check could belong to.
	EXPECT_EQ(handler->respondToLobbyConnectionCheckRequest("{}", VxString("Host"), identity),
	          tl::unexpected(LobbyServerHostingHandlerProtocol::LobbyConnectionCheckRequestError::NoListing));
	ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return !createdId.empty(); }));
	EXPECT_EQ(createdId, "game/1");
	EXPECT_EQ(handler->getCurrentGameId(), std::optional<std::string>("game/1"));
	EXPECT_EQ(handler->isHostJoinOptionSupportedByLobby(HostJoinOptionType::ProxyIPs), true);
	// After the reply an option the lobby does not support is a definite false, no longer nullopt.
	EXPECT_EQ(handler->isHostJoinOptionSupportedByLobby(HostJoinOptionType::HostingIPs), false);

	const TestHttpRequest create = sent(lobby, "POST").front();
	EXPECT_EQ(create.path, "/api/v1/game");
	// The host token arrives with the creation reply, so the creation request itself cannot carry
	// one.
	EXPECT_EQ(create.headers.count("authorization"), 0u);
	EXPECT_EQ(create.headers.at("accept"), "application/json");
	EXPECT_EQ(create.headers.at("content-type"), "application/json");
	EXPECT_NE(create.headers.at("referer").find("?vx_internal=mp.host"), std::string::npos);
	const json createBody = json::parse(create.body);
	// Default join options are written out in full, so a changed default shows up here as a
	// changed request.
	EXPECT_EQ(createBody["joinopts"], (json{{"botProt", "block"}, {"proxyIps", "blockSus"}, {"hostingIps", "block"}}));
	EXPECT_FALSE(createBody.contains("attest")); // not the default lobby

	ASSERT_TRUE(runUntil(*handler, [&] { return sent(lobby, "PATCH").size() == 1; }));
	const TestHttpRequest update = sent(lobby, "PATCH").front();
	// The id "game/1" contains a slash. It has to be escaped as %2F, or it would split into two
	// path segments.
	EXPECT_EQ(update.path, "/api/v1/game/game%2F1");
	EXPECT_EQ(update.headers.at("authorization"), "HostToken ht1");
	// Compared as text, so sending any unchanged field along with the name would fail here.
	EXPECT_EQ(update.body, R"({"name":"Renamed"})");
	// The first POST was the creation, so index 1 is the first connection published after it.
	const TestHttpRequest publish = sent(lobby, "POST")[1];
	EXPECT_EQ(publish.path, "/api/v1/game/game%2F1/connection");
	EXPECT_EQ(json::parse(publish.body), (json{{"type", "tcp:ip4"}, {"host", "127.0.0.1"}, {"port", 2100}}));
	// The "submitted" verdict means the check is still going on, so publishing must not be
	// reported yet.
	EXPECT_EQ(publishedCalls, 0);

	// Once the lobby reached the host, the next refresh publishes the game and players find it.
	lobby.connectionVerdict = "validated";
	ASSERT_TRUE(runUntil(*handler, [&] { return publishedCalls > 0; }));
	EXPECT_EQ(publishedId, "game/1");
	EXPECT_EQ(motd, "Welcome to the test lobby");
	// A refresh is sent even when there is nothing to change, with an empty object as its body.
	EXPECT_EQ(sent(lobby, "PATCH").back().body, "{}"); // nothing changed since
	std::optional<ListResult> list;
	ASSERT_TRUE(EnumerateGames(lobby.address(), [&](ListResult r) { list = std::move(r); }));
	ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return list.has_value(); }));
	ASSERT_TRUE(list->has_value());
	ASSERT_EQ(list->value().games.size(), 1u);
	EXPECT_EQ(list->value().games[0].details.name, "Renamed");

	// Only the join options changed: they alone are sent.
	HostJoinOptions open;
	open.botProt = HostJoinOptionValue::Allow;
	handler->updateGameListing(identity, renamed, open);
	// The last PATCH so far had the body "{}", and more such refreshes may come first, so the wait
	// is for a last body that differs.
	ASSERT_TRUE(runUntil(
	    *handler, [&] { return sent(lobby, "PATCH").back().body != "{}"; }, 15));
	// One option went from block to allow, yet all three are sent: the difference is taken per
	// top-level field, not inside joinopts.
	EXPECT_EQ(sent(lobby, "PATCH").back().body,
	          R"({"joinopts":{"botProt":"allow","proxyIps":"blockSus","hostingIps":"block"}})");

	handler->removeGameListing(true);
	// Checked without pumping: the handler forgets the listing at once and does not wait for the
	// lobby to answer the DELETE.
	EXPECT_FALSE(handler->isConnectedToLobby());
	EXPECT_EQ(handler->getCurrentGameId(), std::nullopt);
	ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return !sent(lobby, "DELETE").empty(); }));
	// The argument true given to removeGameListing shows up as started=1.
	EXPECT_EQ(sent(lobby, "DELETE").front().path, "/api/v1/game/game%2F1?started=1");
	EXPECT_FALSE(gone); // the host's own removal calls nothing
	// What the lobby supports is remembered beyond the listing that revealed it.
	EXPECT_EQ(handler->isHostJoinOptionSupportedByLobby(HostJoinOptionType::ProxyIPs), true);
	handler->removeGameListing(false); // nothing left to remove
	// A request that must not come cannot be waited for, so a second DELETE gets a fixed time to
	// arrive before the count.
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	EXPECT_EQ(sent(lobby, "DELETE").size(), 1u);
}

// A lobby's host token holding a line break is never written into a request: it would end the authorization
// header and add one of the lobby's choosing.
TEST_F(HostingHandler, AHostTokenWithALineBreakNeverBecomesAHeader)
{
	TestLobbyServer lobby(*authority);
	ASSERT_TRUE(lobby.ok());
	// Apart from its token the reply is complete, so the listing comes about and the handler goes
	// on to the requests that would carry the token.
	lobby.queueHostReply("create", 201,
	                     json{{"gameId", "game/9"},
	                          {"hostToken", "ht9\r\nX-Injected: 1"},
	                          {"lobbyToken", "lt9"},
	                          {"motd", ""},
	                          {"hostJoinOpts", json::array()}}
	                         .dump());
	auto handler = make(lobby.address());
	ASSERT_TRUE(
	    handler->createGameListing(identity, details("Game"), HostJoinOptions(), {tcp(IPVersion::ip4, "127.0.0.1")}));
	ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return !createdId.empty(); }));
	// The creation carries no token in any case, so the check needs at least one request sent
	// after it.
	ASSERT_TRUE(runUntil(*handler, [&] { return lobby.received().size() >= 2; }));
	for (const TestHttpRequest &request : lobby.received())
	{
		EXPECT_EQ(request.headers.count("x-injected"), 0u) << request.path;
		// The header is left out as a whole; it is not sent with the token cut at the line break.
		EXPECT_EQ(request.headers.count("authorization"), 0u) << request.path;
	}
}

TEST_F(HostingHandler, TheListingEndsOnLobbyErrorsUnreachableHostsAndDestruction)
{
	struct Case
	{
		const char *what;
		std::string kind; // the canned reply's request kind; empty for none
		int status;
		std::string body;
		std::string verdict;
		std::string expectedCode; // empty: gone without an error
		bool deletes;
	};
	// In the first three cases no usable listing came about, so there is nothing to delete. In the
	// last two the lobby already holds game/1, and the handler has to remove it there as well.
	const Case cases[] = {
	    {"create refused", "create", 403, R"({"code":"BANNED","message":"No"})", "validated", "BANNED", false},
	    {"create reply unreadable", "create", 200, "not json", "validated", "", false},
	    {"create reply without tokens", "create", 201, R"({"gameId":"x"})", "validated", "", false},
	    {"every connection unreachable", "", 0, "", "error", "HOST_NOT_ACCESSIBLE", true},
	    {"connection refused", "connection", 500, "{}", "validated", "", true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		TestLobbyServer lobby(*authority);
		lobby.connectionVerdict = c.verdict;
		if (!c.kind.empty())
			lobby.queueHostReply(c.kind, c.status, c.body);
		// The fixture's members are shared by the cases. A value left from the previous one would
		// end the wait below before this case had done anything.
		gone = false;
		goneError.reset();
		createdId.clear();
		LogCapture log;
		debug_enable_switch("lobby");
		auto handler = make(lobby.address());
		ASSERT_TRUE(handler->createGameListing(identity, details("Game"), HostJoinOptions(),
		                                       {tcp(IPVersion::ip4, "127.0.0.1")}));
		ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return gone; }));
		EXPECT_EQ(goneError ? goneError->code : "", c.expectedCode);
		EXPECT_FALSE(handler->isConnectedToLobby());
		if (c.deletes)
		{
			EXPECT_TRUE(pumpMainThreadTasksUntil([&] { return !sent(lobby, "DELETE").empty(); }));
			EXPECT_FALSE(lobby.hasGame("game/1"));
		}
		else
		{
			// With no DELETE to look for, the log line shows that the removal was reached and
			// skipped.
			EXPECT_TRUE(log.contains("No known game listing to remove - skipping removal"));
		}
		if (c.expectedCode == "HOST_NOT_ACCESSIBLE")
		{
			EXPECT_NE(goneError->message.find("Make sure port"), std::string::npos);
		}
	}

	// A listing outliving its handler is deleted and reported gone; a busy lobby (409) or an
	// unreachable IPv6 address of the lobby does not end it.
	TestLobbyServer lobby(*authority);
	// With this verdict the listing stays alive but unpublished, so nothing except the two
	// failures below could end it.
	lobby.connectionVerdict = "submitted";
	lobby.queueHostReply("connection", 409, "{}");
	gone = false;
	LogCapture log;
	debug_enable_switch("lobby");
	// One connection for each kind of failure: the IPv6 request gets no reply at all, and the
	// other one receives the queued 409.
	auto handler = listed(lobby, {tcp(IPVersion::ip4, "127.0.0.1"), tcp(IPVersion::ip6, "::1")});
	ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return log.contains("AddConnection request failure"); }));
	EXPECT_TRUE(log.contains("AddConnection request failure (protocol: IPv6, failureType: "));
	EXPECT_TRUE(pumpMainThreadTasksUntil([&] { return log.contains("Received status code: 409"); }));
	EXPECT_FALSE(gone);
	// Gone has to be reported by the time reset returns, as no tasks are pumped between it and the
	// check.
	handler.reset();
	EXPECT_TRUE(gone);
	EXPECT_FALSE(goneError.has_value());
	EXPECT_TRUE(pumpMainThreadTasksUntil([&] { return !lobby.hasGame("game/1"); }));
}

TEST_F(HostingHandler, JoinChecksReachTheirHandlerOnceWithTheLobbysVerdictOrError)
{
	// Held by pointer so that the server can be destroyed in the middle of the test while the
	// handler lives on.
	auto lobby = std::make_unique<TestLobbyServer>(*authority);
	auto handler = make(lobby->address());
	// Three outcomes are kept apart: nullopt when the handler does not take the request, a
	// LobbyError when the check itself failed, and otherwise the lobby's verdict, which may be a
	// refusal.
	auto check = [&](const std::string &token)
	{
		std::optional<tl::expected<CheckJoinRequestResult, LobbyError>> result;
		int calls = 0;
		JoinRequest request;
		request.joinToken = token;
		request.name = "Joiner";
		if (!handler->checkJoinRequest(request,
		                               [&](tl::expected<CheckJoinRequestResult, LobbyError> r)
		                               {
			                               result = std::move(r);
			                               ++calls;
		                               }))
			return result;
		EXPECT_TRUE(pumpMainThreadTasksUntil([&] { return result.has_value(); }));
		// The wait above ends at the first call. This pause and one more pump let a mistaken
		// second call run, so that the count can catch it.
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		pumpMainThreadTasksUntil([] { return false; }, 0);
		EXPECT_EQ(calls, 1);
		return result;
	};
	EXPECT_FALSE(check("jt1").has_value()); // no listing yet

	ASSERT_TRUE(
	    handler->createGameListing(identity, details("Game"), HostJoinOptions(), {tcp(IPVersion::ip4, "127.0.0.1")}));
	ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return !createdId.empty(); }));
	auto passed = check("jt1");
	ASSERT_TRUE(passed && passed->has_value());
	EXPECT_TRUE(passed->value().pass);
	auto refused = check("forged");
	ASSERT_TRUE(refused && refused->has_value()); // a refusal is an answer, not an error
	EXPECT_FALSE(refused->value().pass);
	EXPECT_EQ(refused->value().error, "Unknown join token");
	EXPECT_EQ(sent(*lobby, "POST").back().path, "/api/v1/game/game%2F1/check-join-request");

	struct Case
	{
		int status;
		std::string body;
		std::string code, message;
	};
	// A success status with an unreadable body, an error with a code of the lobby's own and an
	// error without one each give a different code. The empty message in the first case means that
	// its text is not compared.
	const Case cases[] = {
	    {200, "not json", "VX_INTERNAL_INVALID_SERVER_RESPONSE", ""},
	    {403, R"({"code":"BLOCKED","message":"Proxy address"})", "BLOCKED", "Proxy address"},
	    {500, "oops", "GENERIC_ERROR", "Status Code: 500"},
	};
	for (const Case &c : cases)
	{
		lobby->queueHostReply("check", c.status, c.body);
		auto result = check("jt1");
		ASSERT_TRUE(result && !result->has_value()) << c.body;
		EXPECT_EQ(result->error().code, c.code);
		if (!c.message.empty())
		{
			EXPECT_EQ(result->error().message, c.message);
		}
	}
	lobby.reset(); // the lobby is gone: the answer still comes
	// The listing is still held locally, so the request is taken and its failure reaches the
	// callback as an error.
	auto unreachable = check("jt1");
	ASSERT_TRUE(unreachable && !unreachable->has_value());
	EXPECT_EQ(unreachable->error().code, "SERVER_CONNECTION_FAILURE");
	// No HTTP reply arrived, so the status reported is 0.
	EXPECT_EQ(unreachable->error().message, "Status Code: 0");
	handler->removeGameListing(false);
}

TEST_F(HostingHandler, TheLobbysConnectionCheckIsAnsweredOnlyForItsTokenAndAChallengeOfAGoodLength)
{
	TestLobbyServer lobby(*authority);
	auto handler = listed(lobby, {tcp(IPVersion::ip4, "127.0.0.1")});
	ASSERT_EQ(createdId, "game/1");
	using Error = LobbyServerHostingHandlerProtocol::LobbyConnectionCheckRequestError;
	auto answer = [&](const std::string &token, size_t length)
	{
		const json request = {{"lobbyToken", token}, {"challenge", std::string(length, 'c')}};
		return handler->respondToLobbyConnectionCheckRequest(request.dump(), VxString("Host"), identity);
	};
	// 32 and 88 are the two ends of the accepted range; 31 and 89 below lie just outside it.
	for (size_t length : {size_t(32), size_t(88)})
	{
		auto ok = answer("lt1", length);
		ASSERT_TRUE(ok.has_value()) << length;
		EXPECT_EQ(*ok, R"({"gid":"game/1"})"); // not the default lobby: the game id alone
	}
	LogCapture log;
	debug_enable_switch("lobby");
	EXPECT_EQ(answer("lt1", 31), tl::unexpected(Error::InvalidRequest));
	EXPECT_EQ(answer("lt1", 89), tl::unexpected(Error::InvalidRequest));
	EXPECT_TRUE(log.contains("Invalid challenge length: 89"));
	// A length of 40 is within the range, so the token is what gets refused here.
	EXPECT_EQ(answer("lt2", 40), tl::unexpected(Error::InvalidRequest));
	EXPECT_TRUE(log.contains("Invalid lobbyConnectToken"));
	// The token is right but the challenge is missing, which is as invalid as text that is not
	// JSON.
	EXPECT_EQ(handler->respondToLobbyConnectionCheckRequest("{\"lobbyToken\":\"lt1\"}", VxString("Host"), identity),
	          tl::unexpected(Error::InvalidRequest));
	EXPECT_EQ(handler->respondToLobbyConnectionCheckRequest("not json", VxString("Host"), identity),
	          tl::unexpected(Error::InvalidRequest));
	EXPECT_TRUE(log.contains("Failed to parse lobby connection request: "));
	handler->removeGameListing(false);
	// The same token and an accepted length, but the listing is gone: the answer is NoListing, not
	// InvalidRequest.
	EXPECT_EQ(answer("lt1", 40), tl::unexpected(Error::NoListing));
}
