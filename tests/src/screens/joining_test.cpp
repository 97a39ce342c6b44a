// The client's join flow without a host: failure texts, the order in which a host's addresses are tried, join
// addresses from the command line, what a paste into the game browser's connect field becomes, redirects that may
// only lead to another port of the same host, and an attempt on a port where nobody listens.
#include "lib/netplay/netlobby/lobbyclient.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/vxthreads.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/multiplay/hosting.h"
#include "src/multiplay/kickredirect.h"
#include "src/screens/joiningscreen/joinflow.h"
#include "src/screens/joiningscreen/joiningscreen.h"
#include "src/screens/joiningscreen/joiningwidgets.h"
#include "src/screens/joiningscreen/lobbychallengeprompt.h"
#include "src/titleui/widgets/connecttoform.h"
#include "tests/framework/log_capture.h"
#include "tests/netplay/loopback.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>


namespace
{
using Root = VxJoiningGameScreen_HandlerRoot;
using Failure = Root::FailureDetails;
using Type = JoinConnectionDescription::JoinConnectionType;

std::vector<std::string> hostsOf(const std::vector<InternalConnectionInfo> &list)
{
	std::vector<std::string> hosts;
	for (const auto &entry : list)
		hosts.push_back(entry.desc.host + ":" + std::to_string(entry.desc.port));
	return hosts;
}

std::shared_ptr<Root> bareRoot()
{
	W_FORMINIT init;
	return std::make_shared<Root>(&init);
}

// A join over TCP to a loopback port where nobody listens.
std::shared_ptr<Root> joinNobody()
{
	JoinConnectionDescription nobody;
	nobody.type = Type::TCP_DIRECT;
	nobody.host = "127.0.0.1";
	nobody.port = loopbackFreePort();
	return Root::make({nobody}, VxString::fromUtf8("Joiner"), EcKey(), false, ExpectedHostProperties(), nullptr,
	                  nullptr);
}

bool runMainThreadTasksUntil(const std::function<bool()> &done)
{
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!done() && std::chrono::steady_clock::now() < until)
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
			vxRunMainThreadTask(event);
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return done();
}

// A widget that notes the thread its destruction ran on.
struct DestructionWitness final : WIDGET
{
	explicit DestructionWitness(std::thread::id &where) : where(where) {}
	~DestructionWitness() override { where = std::this_thread::get_id(); }
	std::thread::id &where;
};

// Holds a thread other than the main one inside its hand-over of a main-thread task until it is opened.
struct HandOverGate
{
	std::thread::id mainThread = std::this_thread::get_id();
	std::mutex mutex;
	std::condition_variable changed;
	bool entered = false;
	bool open = false;

	static bool watch(void *self, SDL_Event *event)
	{
		auto &gate = *static_cast<HandOverGate *>(self);
		if (event->type != vxMainThreadTaskEventType() || std::this_thread::get_id() == gate.mainThread)
			return true;
		std::unique_lock<std::mutex> lock(gate.mutex);
		gate.entered = true;
		gate.changed.notify_all();
		gate.changed.wait(lock, [&] { return gate.open; });
		return true;
	}
};
} // namespace

// The connecting thread hands its result over without taking hold of the joining screen: when the player closes the
// screen meanwhile, the screen's widgets go on the main thread, where they live, never on the connecting one.
TEST(JoinFlow, TheConnectingThreadNeverHoldsTheScreen)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	HandOverGate gate;
	ASSERT_TRUE(SDL_AddEventWatch(&HandOverGate::watch, &gate));
	std::thread::id destroyedOn;
	{
		std::shared_ptr<Root> root = joinNobody();
		root->attach(std::make_shared<DestructionWitness>(destroyedOn));
		std::unique_lock<std::mutex> lock(gate.mutex);
		EXPECT_TRUE(gate.changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate.entered; }))
		    << "no result from the connecting thread";
	}
	// The screen is closed while the result is on its way.
	{
		std::lock_guard<std::mutex> lock(gate.mutex);
		gate.open = true;
	}
	gate.changed.notify_all();
	EXPECT_TRUE(runMainThreadTasksUntil([&] { return destroyedOn != std::thread::id(); }));
	SDL_RemoveEventWatch(&HandOverGate::watch, &gate);
	EXPECT_EQ(destroyedOn, gate.mainThread);
	NETshutdown();
}

// A loopback listener that takes one connection and reads what arrives on it within a time.
struct RawListener
{
	RawListener()
	{
		fd = socket(AF_INET, SOCK_STREAM, 0);
		port = loopbackFreePort();
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		addr.sin_port = htons(port);
		up = fd >= 0 && port != 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0 &&
		     listen(fd, 4) == 0;
	}
	~RawListener()
	{
		if (peer >= 0)
			close(peer);
		if (fd >= 0)
			close(fd);
	}
	// Up to `want` bytes, read until they are all here or the time has passed.
	std::string read(size_t want, std::chrono::milliseconds within)
	{
		const auto until = std::chrono::steady_clock::now() + within;
		std::string got;
		while (got.size() < want && std::chrono::steady_clock::now() < until)
		{
			pollfd p{peer >= 0 ? peer : fd, POLLIN, 0};
			if (poll(&p, 1, 10) != 1)
				continue;
			if (peer < 0)
			{
				peer = accept(fd, nullptr, nullptr);
				continue;
			}
			char buf[64];
			const ssize_t n = recv(peer, buf, std::min(sizeof(buf), want - got.size()), 0);
			if (n <= 0)
				break;
			got.append(buf, size_t(n));
		}
		return got;
	}
	int fd = -1, peer = -1;
	uint16_t port = 0;
	bool up = false;
};

// A joiner's version is on its way as soon as the connection is open, not only once the main thread next runs: a host
// crowded by connections from the joiner's address keeps a new connection only until newer ones need its place, and
// only what already arrived counts for it. The version goes once.
TEST(JoinFlow, TheVersionIsSentAsSoonAsTheConnectionIsOpen)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	RawListener host;
	ASSERT_TRUE(host.up);
	JoinConnectionDescription there;
	there.type = Type::TCP_DIRECT;
	there.host = "127.0.0.1";
	there.port = host.port;
	std::shared_ptr<Root> root = Root::make({there}, VxString::fromUtf8("Joiner"), EcKey(), false,
	                                        ExpectedHostProperties(), nullptr, nullptr);
	// No main-thread task runs meanwhile.
	const std::string version = host.read(8, std::chrono::seconds(10));
	const std::string expected("\x00\x00\x40\x00\x00\x00\x00\x68", 8); // 0x4000 and 104, big-endian
	EXPECT_EQ(version, expected);
	EXPECT_EQ(root->state(), JoiningState::AwaitingConnection);
	EXPECT_TRUE(runMainThreadTasksUntil([&] { return root->state() == JoiningState::AwaitingInitialNetcodeHandshakeAck; }))
	    << "state " << joiningStateLogName(root->state());
	EXPECT_EQ(host.read(8, std::chrono::milliseconds(300)), "");
	root.reset();
	NETshutdown();
}

// Without a thread to connect on no result would ever come: the attempt fails like an option that could not be
// opened, instead of the screen waiting for ever.
TEST(JoinFlow, AnAttemptThatGetsNoThreadToConnectOnFails)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	ASSERT_TRUE(NETinit(ConnectionProviderType::TCP)); // the network's own threads run before the attempt
	// Threads made meanwhile ask for more stack than any machine can give.
	pthread_attr_t saved, huge;
	ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
	ASSERT_EQ(pthread_attr_init(&huge), 0);
	ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 50), 0);
	ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
	std::shared_ptr<Root> root = joinNobody();
	pthread_setattr_default_np(&saved);
	pthread_attr_destroy(&huge);
	pthread_attr_destroy(&saved);
	EXPECT_TRUE(runMainThreadTasksUntil([&] { return root->state() == JoiningState::Failure; }))
	    << "state " << joiningStateLogName(root->state());
	EXPECT_EQ(root->lastFailureText().toUtf8().rfind("Failed to open connection: [", 0), 0u)
	    << root->lastFailureText().toUtf8();
	root.reset();
	NETshutdown();
}

TEST(JoinFlow, FailureTextsOfLobbyErrorsAndMergedFailures)
{
	const struct
	{
		uint32_t code;
		const char *text;
	} codes[] = {{0, ""},
	             {1, "Connection Error"},
	             {2, "Game is full"},
	             {4, "You were kicked!"},
	             {5, "Your game version does not match the host"},
	             {7, "Host has dropped connection!"},
	             {8, "The host rejected your connection due to invalid data"},
	             {11, "Connection Error"}};
	for (const auto &c : codes)
		EXPECT_EQ(Failure::makeFromLobbyError(c.code).getResultMessage().toUtf8(), c.text) << c.code;

	// The same failure on both IP versions shows once without its version; different ones keep theirs.
	const Failure a{VxString::fromUtf8("ip4"), VxString::fromUtf8("GAME_NOT_FOUND: gone"), Failure::Source::NetLobby};
	Failure b = a;
	b.tag = VxString::fromUtf8("ip6");
	const Failure c{VxString::fromUtf8("ip6"), VxString::fromUtf8("Timeout"), Failure::Source::NetLobby};
	EXPECT_EQ(Failure::makeFromMultipleFailureDetails(Failure::Source::NetLobby, {a, b}).getResultMessage().toUtf8(),
	          "GAME_NOT_FOUND: gone");
	EXPECT_EQ(Failure::makeFromMultipleFailureDetails(Failure::Source::NetLobby, {a, c}).getResultMessage().toUtf8(),
	          "[ip4] GAME_NOT_FOUND: gone\n[ip6] Timeout");
	const Failure single = Failure::makeFromMultipleFailureDetails(Failure::Source::Internal, {a});
	EXPECT_EQ(single.source, Failure::Source::Internal);
	EXPECT_EQ(single.getResultMessage().toUtf8(), "[ip4] GAME_NOT_FOUND: gone");
}

TEST(JoinFlow, OnlyAChallengeWithAPayloadAndAnAnswerHandlerIsReadForAPrompt)
{
	LogCapture log;
	debug_enable_switch("lobby");
	const auto payload = std::make_shared<nlohmann::json>(nlohmann::json::parse(R"({"type":"Captcha"})"));
	const LobbyErrorResultHandler handler = [](std::shared_ptr<netlobby::LobbyErrorResolutionData>) {};
	EXPECT_EQ(GetLobbyErrorResolveWidget({"RATE_LIMITED", "", payload}, handler), nullptr);
	EXPECT_EQ(GetLobbyErrorResolveWidget({"CAPTCHA_REQUIRED", "", nullptr}, handler), nullptr);
	EXPECT_EQ(GetLobbyErrorResolveWidget({"CAPTCHA_REQUIRED", "", payload}, nullptr), nullptr);
	EXPECT_TRUE(log.contains("Null resultHandler"));
	EXPECT_FALSE(log.contains("Unknown type field value")) << "no payload is read before these checks pass";
	EXPECT_EQ(GetLobbyErrorResolveWidget({"CAPTCHA_REQUIRED", "", payload}, handler), nullptr);
	EXPECT_TRUE(log.contains("Unknown type field value: Captcha"));
}

TEST(JoinFlow, AddressesAreOrderedByFamilyAsTheSettingPrefers)
{
	const bool before = NETgetPreferIPv6();
	auto root = bareRoot();
	const std::vector<JoinConnectionDescription> list = {
	    {Type::TCP_DIRECT, "::1", 1}, {Type::TCP_DIRECT, "10.0.0.1", 2}, {Type::TCP_DIRECT, "host.example", 3}};
	NETsetPreferIPv6(false);
	root->setConnectionList(Root::convertConnectionDescriptionsToInternalConnectionList(list));
	EXPECT_EQ(hostsOf(root->connections()), (std::vector<std::string>{"10.0.0.1:2", "host.example:3", "::1:1"}));
	NETsetPreferIPv6(true);
	root->setConnectionList(Root::convertConnectionDescriptionsToInternalConnectionList(list));
	EXPECT_EQ(hostsOf(root->connections()), (std::vector<std::string>{"::1:1", "10.0.0.1:2", "host.example:3"}));
	NETsetPreferIPv6(before);
}

TEST(JoinFlow, JoinAddressesFromTheCommandLine)
{
	const struct
	{
		const char *text;
		const char *host; // null: refused
		uint32_t port;
	} cases[] = {{"127.0.0.1", "127.0.0.1", 0},  {"127.0.0.1:2200", "127.0.0.1", 2200},
	             {"[::1]:2200", "::1", 2200},    {"::1", "::1", 0},
	             {"game.example", "game.example", 0}, {"127.0.0.1:0", nullptr, 0},
	             {"127.0.0.1:70000", nullptr, 0}, {"[::1", nullptr, 0},
	             {"", nullptr, 0},               {"127.0.0.1:x", nullptr, 0}};
	for (const auto &c : cases)
	{
		const auto parsed = parseJoinAddress(c.text);
		ASSERT_EQ(parsed.has_value(), c.host != nullptr) << c.text;
		if (parsed)
		{
			EXPECT_EQ(parsed->host, c.host) << c.text;
			EXPECT_EQ(parsed->port, c.port) << c.text;
		}
	}
}

TEST(JoinFlow, APasteIntoTheConnectFieldKeepsOnlyTheValueOfALabelledLine)
{
	const struct
	{
		const char *pasted, *kept;
	} cases[] = {{"Game ID: 1234", "1234"},
	             {"Address: 10.0.0.1:5000", "10.0.0.1:5000"},
	             {"Address:", "Address:"},
	             {"Address:   ", "Address:"},
	             {"host:5000", "host:5000"},
	             {"[::1]:5000", "[::1]:5000"},
	             {": 1234", ": 1234"},
	             {"  10.0.0.1:5000\r\n", "10.0.0.1:5000"},
	             {"Game ID:\n 42\n", "42"},
	             {"one\ntwo", "one two"}};
	for (const auto &c : cases)
		EXPECT_EQ(connectFormPasteFilter(VxString::fromUtf8(c.pasted)).toUtf8(), c.kept) << c.pasted;
}

TEST(JoinFlow, RedirectsLeadOnlyToHigherPortsOfTheSameHost)
{
	const std::string host = "192.0.2.7";
	auto parsed = parseKickRedirectInfo(R"({"c":[{"h":"","p":5000,"t":"tcp"}]})", host);
	ASSERT_TRUE(parsed);
	ASSERT_EQ(parsed->connections.size(), 1u);
	EXPECT_EQ(parsed->connections[0].host, host);
	EXPECT_FALSE(parsed->password);
	EXPECT_FALSE(parsed->joinAsSpectator);

	parsed = parseKickRedirectInfo(R"({"c":[{"h":"=","p":1024,"t":"tcp"},{"h":"=","p":1025,"t":"gns"},)"
	                               R"({"h":"198.51.100.1","p":5000,"t":"tcp"}],"p":"pw","s":2})",
	                               host);
	ASSERT_TRUE(parsed);
	ASSERT_EQ(parsed->connections.size(), 1u);
	EXPECT_EQ(parsed->connections[0].port, 1025u);
	EXPECT_EQ(parsed->connections[0].type, Type::GNS_DIRECT);
	EXPECT_EQ(parsed->password, std::optional<std::string>("pw"));
	EXPECT_TRUE(parsed->joinAsSpectator);

	for (const char *bad : {R"({"c":[{"h":"","p":5000,"t":"udp"}]})", R"({"p":"x"})", "not json"})
		EXPECT_FALSE(parseKickRedirectInfo(bad, host)) << bad;
	try
	{
		nlohmann::json::parse(R"({"h":"a","p":1,"t":"udp"})").get<JoinConnectionDescription>();
		ADD_FAILURE() << "an unknown type should throw";
	}
	catch (const nlohmann::json::type_error &e)
	{
		EXPECT_EQ(e.id, 302);
		EXPECT_NE(std::string(e.what()).find("JoinConnectionType value is unknown: \"udp\""), std::string::npos);
	}
	EXPECT_EQ(joinConnectionDescriptionCompactJSON({Type::TCP_DIRECT, "::1", 2100}), R"({"h":"::1","p":2100,"t":"tcp"})");
}

TEST(JoinFlow, ProgressDotsLightUpInTurn)
{
	using Dots = VxJoiningIndeterminateIndicatorWidget;
	EXPECT_EQ((std::vector<int>{Dots::dotAlpha(1000, 0), Dots::dotAlpha(1000, 1), Dots::dotAlpha(1000, 2)}),
	          (std::vector<int>{255, 151, 100}));
	EXPECT_EQ((std::vector<int>{Dots::dotAlpha(2249, 0), Dots::dotAlpha(2249, 1), Dots::dotAlpha(2249, 2)}),
	          (std::vector<int>{255, 255, 254}));
	EXPECT_EQ((std::vector<int>{Dots::dotAlpha(2250, 0), Dots::dotAlpha(2250, 1), Dots::dotAlpha(2250, 2)}),
	          (std::vector<int>{100, 100, 100}));
}

// A lobby join asks for the IP versions its listing offers, keeps the lobby's usable connections with their tokens,
// and turns an answer without any into one failure text.
TEST(JoinFlow, LobbyJoinDetailsBecomeOptionsOrOneReadableFailure)
{
	using netlobby::ConnectionMethod;
	using netlobby::IPVersion;
	const netlobby::ConnectionType tcp4{ConnectionMethod::TCP, IPVersion::ip4};
	const netlobby::ConnectionType tcp6{ConnectionMethod::TCP, IPVersion::ip6};
	const netlobby::ConnectionType tcpAny{ConnectionMethod::TCP, std::nullopt};
	const bool disableBefore = vex_getLobbyDisableIPv6();
	vex_setLobbyDisableIPv6(false);
	const std::vector<netlobby::ConnectionType> all4{tcp4, tcp4}, all6{tcp6}, mixed{tcp4, tcp6}, unversioned{tcp4, tcpAny};
	EXPECT_EQ(Root::lobbyJoinIPVersion(&all4), IPVersion::ip4);
	EXPECT_EQ(Root::lobbyJoinIPVersion(&all6), IPVersion::ip6);
	EXPECT_EQ(Root::lobbyJoinIPVersion(&mixed), std::nullopt);
	EXPECT_EQ(Root::lobbyJoinIPVersion(&unversioned), std::nullopt);
	EXPECT_EQ(Root::lobbyJoinIPVersion(nullptr), std::nullopt);
	vex_setLobbyDisableIPv6(true);
	EXPECT_EQ(Root::lobbyJoinIPVersion(&mixed), IPVersion::ip4);
	EXPECT_EQ(Root::lobbyJoinIPVersion(&all6), IPVersion::ip6);
	vex_setLobbyDisableIPv6(disableBefore);

	netlobby::RequestJoinDetailsResults details;
	details.connections = {{tcp4, "10.0.0.1", 2100},
	                       {{static_cast<ConnectionMethod>(2), IPVersion::ip4}, "10.0.0.2", 2100},
	                       {{ConnectionMethod::GNS, IPVersion::ip6}, "::1", 2101}};
	details.joinTokens = {"t1", "t2", "t3"};
	const auto options = Root::convertLobbyGameDetailsToInternalConnectionList(details);
	EXPECT_EQ(hostsOf(options), (std::vector<std::string>{"10.0.0.1:2100", "::1:2101"}));
	ASSERT_EQ(options.size(), 2u);
	EXPECT_EQ(options[1].joinToken, "t3");
	EXPECT_EQ(options[1].desc.type, Type::GNS_DIRECT);
	details.joinTokens.pop_back();
	EXPECT_TRUE(Root::convertLobbyGameDetailsToInternalConnectionList(details).empty());

	using Failures = decltype(details.failures);
	const netlobby::LobbyError gone{"GAME_NOT_FOUND", "gone", nullptr};
	const netlobby::LobbyError limited{"RATE_LIMITED", "Slow down", nullptr};
	struct Case
	{
		const char *name;
		std::optional<netlobby::LobbyError> error;
		Failures failures;
		bool mismatched;
		const char *shown; // the start of the failure text
	};
	const Case cases[] = {
	    {"an error answer", gone, {}, false, "GAME_NOT_FOUND: Game not found in lobby."},
	    {"the same error on both versions", std::nullopt, {{IPVersion::ip4, gone}, {IPVersion::ip6, gone}}, false,
	     "GAME_NOT_FOUND: Game not found in lobby."},
	    {"different failures", std::nullopt,
	     {{IPVersion::ip4, limited},
	      {IPVersion::ip6, netlobby::RequestJoinDetailsResults::ConnectivityFailure{1, "no route"}}},
	     false, "[ip4] RATE_LIMITED: Slow down\n[ip6] Timeout: no route"},
	    {"tokens that do not pair", std::nullopt, {}, true, "No supported connection details"},
	};
	for (const Case &c : cases)
	{
		auto root = bareRoot();
		netlobby::JoinDetailsResult result;
		if (c.error)
		{
			result = tl::unexpected(*c.error);
		}
		else
		{
			netlobby::RequestJoinDetailsResults answer;
			answer.failures = c.failures;
			if (c.mismatched)
			{
				answer.connections = {{tcp4, "10.0.0.1", 2100}, {tcp4, "10.0.0.2", 2100}};
				answer.joinTokens = {"t1"};
			}
			result = answer;
		}
		root->handleLobbyRequestJoinResult("127.0.0.1:443", "g1", std::nullopt, std::move(result));
		EXPECT_EQ(root->state(), JoiningState::Failure) << c.name;
		EXPECT_EQ(root->lastFailureText().toUtf8().rfind(c.shown, 0), 0u)
		    << c.name << ": " << root->lastFailureText().toUtf8();
	}
}
