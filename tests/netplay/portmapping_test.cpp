// The port-mapping manager against scripted implementations: outcomes, fall-back, time-outs, shared requests.
#include "lib/netplay/portmapping.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/vxthreads.h"
#include "tests/framework/log_capture.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using Type = PortMappingImpl::Type;
using Status = PortMappingDiscoveryStatus;

// An implementation that accepts or refuses as told; the test reports its outcomes.
struct FakeImpl final : PortMappingImpl
{
	FakeImpl(Type t, bool startOk, int timeoutSeconds) : type(t), startOk(startOk), timeout(timeoutSeconds) {}
	bool init() override { return startOk; }
	bool shutdown() override { return std::exchange(running, false); }
	int create_port_mapping(uint16_t port, PortMappingInternetProtocol protocol) override
	{
		if (refuseAll || (refuseUdp && protocol != PortMappingInternetProtocol::TCP_IPV4))
			return -1;
		created.push_back(port);
		return nextId++;
	}
	bool destroy_port_mapping(int id) override
	{
		destroyed.push_back(id);
		return releases;
	}
	Type get_impl_type() const override { return type; }
	int get_discovery_timeout_seconds() const override { return timeout; }

	Type type;
	bool startOk;
	int timeout;
	bool running = true;
	bool refuseUdp = false;
	bool refuseAll = false;
	bool releases = true;
	int nextId = 0;
	std::vector<uint16_t> created;
	std::vector<int> destroyed;
};

class PortMapping : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
		manager().setImplFactory([this](Type t) -> std::shared_ptr<PortMappingImpl> {
			if (t >= Type::End)
				return nullptr;
			auto impl = std::make_shared<FakeImpl>(t, t != Type::LibPlum || plumStarts, t == Type::LibPlum ? 1 : 2);
			impl->refuseUdp = t == Type::Miniupnpc;
			impls[t] = impl;
			return impl;
		});
	}
	void TearDown() override
	{
		manager().shutdown();
		manager().setImplFactory(makePortMappingImpl);
		pump();
	}
	static PortMappingManager &manager() { return PortMappingManager::instance(); }
	// Runs main-thread tasks until the predicate holds or the time is up.
	template <typename Pred>
	bool pumpUntil(Pred pred, std::chrono::milliseconds limit = 5s)
	{
		const auto deadline = std::chrono::steady_clock::now() + limit;
		while (!pred() && std::chrono::steady_clock::now() < deadline)
		{
			pump();
			std::this_thread::sleep_for(10ms);
		}
		return pred();
	}
	void pump()
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
			vxRunMainThreadTask(event);
	}

	bool plumStarts = true;
	std::map<Type, std::shared_ptr<FakeImpl>> impls;
};
} // namespace

// One test walks the process-wide manager through its states in order, since the implementation in use survives.
TEST_F(PortMapping, RequestsSucceedFailFallBackAndTimeOut)
{
	EXPECT_EQ(manager().create_port_mapping(2100, PortMappingInternetProtocol::TCP_IPV4), nullptr);
	manager().init();
	ASSERT_EQ(manager().currentImplType(), Type::LibPlum);

	// Success on the first implementation, shared by a second create and served to late callbacks.
	auto first = manager().create_port_mapping(2100, PortMappingInternetProtocol::TCP_IPV4);
	ASSERT_NE(first, nullptr);
	std::vector<std::string> successes;
	manager().attach_callback(
	    first, [&](std::string addr, uint16_t port) { successes.push_back(addr + ":" + std::to_string(port)); },
	    [](Status) {});
	manager().resolve_success_fromimpl(Type::LibPlum, 0, "203.0.113.5", 2100);
	ASSERT_TRUE(pumpUntil([&] { return successes.size() == 1; }));
	EXPECT_EQ(successes[0], "203.0.113.5:2100");
	EXPECT_EQ(manager().get_status(first), Status::SUCCESS);
	auto shared = manager().create_port_mapping(2100, PortMappingInternetProtocol::TCP_IPV4);
	EXPECT_EQ(shared, first);
	manager().attach_callback(
	    shared, [&](std::string addr, uint16_t) { successes.push_back(addr); }, [](Status) {});
	ASSERT_TRUE(pumpUntil([&] { return successes.size() == 2; }));
	EXPECT_TRUE(manager().destroy_port_mapping(shared));
	EXPECT_EQ(manager().get_status(first), Status::NOT_STARTED);
	EXPECT_TRUE(manager().destroy_port_mapping(first)); // already released
	EXPECT_EQ(impls[Type::LibPlum]->destroyed, std::vector<int>{0});

	// A failure on the first implementation restarts the request on the second, once for two requests.
	auto a = manager().create_port_mapping(2200, PortMappingInternetProtocol::TCP_IPV4);
	auto b = manager().create_port_mapping(2300, PortMappingInternetProtocol::UDP_IPV4);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	std::vector<Status> failures;
	manager().attach_callback(b, [](std::string, uint16_t) {}, [&](Status s) { failures.push_back(s); });
	manager().resolve_failure_fromimpl(Type::LibPlum, 1, Status::FAILURE);
	EXPECT_EQ(manager().currentImplType(), Type::Miniupnpc);
	EXPECT_EQ(manager().get_status(a), Status::IN_PROGRESS);
	EXPECT_EQ(impls[Type::Miniupnpc]->created, std::vector<uint16_t>{2200});
	// The second implementation refuses UDP: the other request ends with a failure.
	manager().resolve_failure_fromimpl(Type::LibPlum, 2, Status::FAILURE);
	ASSERT_TRUE(pumpUntil([&] { return failures.size() == 1; }));
	EXPECT_EQ(failures[0], Status::FAILURE);
	EXPECT_EQ(manager().create_port_mapping(2400, PortMappingInternetProtocol::UDP_IPV4), nullptr);
	EXPECT_TRUE(manager().destroy_port_mapping(b));
	// Released right after it failed, before the monitor's next pass: it leaves the watched requests at once, and
	// the monitor finds nothing it cannot account for.
	{
		LogCapture log;
		auto c = manager().create_port_mapping(2500, PortMappingInternetProtocol::TCP_IPV4);
		ASSERT_NE(c, nullptr);
		manager().resolve_failure_fromimpl(Type::Miniupnpc, impls[Type::Miniupnpc]->nextId - 1, Status::FAILURE);
		EXPECT_EQ(manager().get_status(c), Status::FAILURE);
		EXPECT_TRUE(manager().destroy_port_mapping(c));
		// The same right after a success.
		auto d = manager().create_port_mapping(2600, PortMappingInternetProtocol::TCP_IPV4);
		ASSERT_NE(d, nullptr);
		manager().resolve_success_fromimpl(Type::Miniupnpc, impls[Type::Miniupnpc]->nextId - 1, "192.0.2.9", 2600);
		EXPECT_EQ(manager().get_status(d), Status::SUCCESS);
		manager().destroy_port_mapping(d);
		pumpUntil([] { return false; }, 300ms);
		EXPECT_FALSE(log.contains("Unexpected request state"));
	}

	// A late success from the given-up implementation finds no request.
	manager().resolve_success_fromimpl(Type::LibPlum, 1, "x", 2200);
	EXPECT_EQ(manager().get_status(a), Status::IN_PROGRESS);
	// Nobody reports: the deadline ends it with a time-out.
	manager().attach_callback(a, [](std::string, uint16_t) {}, [&](Status s) { failures.push_back(s); });
	ASSERT_TRUE(pumpUntil([&] { return failures.size() == 2; }, 6s));
	EXPECT_EQ(failures[1], Status::TIMEOUT);
	EXPECT_TRUE(manager().destroy_port_mapping(a));
	// Attaching to a finished request answers at once; to a destroyed one, never.
	bool called = false;
	manager().attach_callback(a, [&](std::string, uint16_t) { called = true; }, [&](Status) { called = true; });
	pump();
	EXPECT_FALSE(called);
	EXPECT_EQ(manager().get_status(nullptr), Status::FAILURE);

	// The implementation in use survives shutdown.
	manager().shutdown();
	manager().init();
	EXPECT_EQ(manager().currentImplType(), Type::Miniupnpc);
}

TEST(PortMappingMiniupnpc, WithoutAGatewayRequestsFailAndLaterOnesAreRefused)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	auto impl = makePortMappingImpl(Type::Miniupnpc);
	ASSERT_TRUE(impl->init());
	EXPECT_EQ(impl->create_port_mapping(5000, PortMappingInternetProtocol::UDP_IPV4), -1);
	EXPECT_FALSE(impl->destroy_port_mapping(16));
	EXPECT_TRUE(impl->destroy_port_mapping(3));
	// Loopback-only test machines have no gateway: discovery (3 s per device type searched) fails, and from then
	// on every request is refused.
	const int id = impl->create_port_mapping(5000, PortMappingInternetProtocol::TCP_IPV4);
	EXPECT_EQ(id, 0);
	int refused = 0;
	for (int i = 0; i < 14 && refused >= 0; ++i) // at most 15 of the 16 slots taken
	{
		std::this_thread::sleep_for(1500ms);
		refused = impl->create_port_mapping(5001, PortMappingInternetProtocol::TCP_IPV4);
		if (refused >= 0)
			impl->destroy_port_mapping(refused);
	}
	EXPECT_EQ(refused, -1);
	EXPECT_TRUE(impl->shutdown());
	EXPECT_FALSE(impl->shutdown());
	EXPECT_FALSE(makePortMappingImpl(Type::LibPlum)->init());
}

// What the network core makes of each outcome for the host's game port reaches the player, and network shutdown
// releases the mapping: the router would keep it for ever.
TEST_F(PortMapping, TheHostIsToldWhatCameOfTheGamePortAndShutdownReleasesIt)
{
	plumStarts = false; // the scripted second implementation serves, with nothing to fall back to
	std::vector<std::string> notices;
	NetCoreHooks hooks;
	hooks.playerNotice = [&](const std::string &text) { notices.push_back(text); };
	NETsetCoreHooks(hooks);
	NetPlay.isPortMappingEnabled = true;
	NETsetHostingPort(2100);
	const auto impl = [&] { return impls[Type::Miniupnpc]; };
	const struct
	{
		const char *what;
		std::function<void()> outcome; // after the request was made; null: the request is refused at once
		std::string told;
	} cases[] = {
	    {"refused at once", nullptr,
	     "Port mapping of port 2100 (TCP) could not be started. Open the port on your router by hand"},
	    {"failed", [&] { manager().resolve_failure_fromimpl(Type::Miniupnpc, impl()->nextId - 1, Status::FAILURE); },
	     "Port mapping of port 2100 (TCP) failed. Open the port on your router by hand"},
	    {"timed out", [] {}, "Port mapping of port 2100 (TCP) timed out. Open the port on your router by hand"},
	    {"mapped",
	     [&] { manager().resolve_success_fromimpl(Type::Miniupnpc, impl()->nextId - 1, "203.0.113.5", 2100); },
	     "Port mapping of port 2100 (TCP) succeeded: players from the internet can join."},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		notices.clear();
		ASSERT_TRUE(NETinit(ConnectionProviderType::TCP));
		manager().init();
		ASSERT_NE(impl(), nullptr);
		impl()->refuseAll = !c.outcome;
		const size_t requested = impl()->created.size();
		NETinitPortMapping();
		if (c.outcome)
		{
			ASSERT_EQ(impl()->created.size(), requested + 1);
			EXPECT_TRUE(NETportMappingInProgress());
			c.outcome();
			ASSERT_TRUE(pumpUntil([&] { return !notices.empty(); }));
			EXPECT_FALSE(NETportMappingInProgress());
		}
		ASSERT_EQ(notices.size(), 1u);
		EXPECT_EQ(notices[0].rfind(c.told, 0), 0u) << notices[0];
		const auto released = impl();
		NETshutdown();
		if (c.outcome)
		{
			EXPECT_EQ(released->destroyed, std::vector<int>{released->nextId - 1}) << "released at shutdown";
		}
	}

	// The router did not take the release back: the player is told to remove it by hand. Hosting again after the
	// shutdown finds nothing left to release.
	notices.clear();
	ASSERT_TRUE(NETinit(ConnectionProviderType::TCP));
	manager().init();
	NETinitPortMapping();
	manager().resolve_success_fromimpl(Type::Miniupnpc, impl()->nextId - 1, "203.0.113.5", 2100);
	ASSERT_TRUE(pumpUntil([&] { return notices.size() == 1; }));
	impl()->releases = false;
	LogCapture log;
	NETshutdown();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[1], "The port mapping of port 2100 (TCP) could not be removed. Remove it from your router by "
	                      "hand.");
	ASSERT_TRUE(NETinit(ConnectionProviderType::TCP));
	NETinitPortMapping();
	NETshutdown();
	EXPECT_FALSE(log.contains("PortMappingManager is not initialized"));
	NETsetCoreHooks({});
	NetPlay.isPortMappingEnabled = false;
	NETshutdownAll();
}
