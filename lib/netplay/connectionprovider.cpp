// The registry of connection providers and the asynchronous connection attempt every provider shares.
#include "lib/netplay/connectionprovider.h"

#include "lib/framework/debug.h"
#include "lib/netplay/gns/gnsprovider.h"
#include "lib/netplay/tcp/tcpprovider.h"
#include "lib/sdl/vxthreads.h"

#include <stdexcept>

// Creates one shared provider per type on request and runs connection attempts on detached
// threads. openClientConnectionAsync packs its arguments into a heap request; openConnectionThread
// takes that over, resolves the host, connects and hands the outcome to the callback on that same
// thread. A type must be registered before Get, and registering it again changes nothing. A
// request holds its provider weakly, so an attempt whose thread has not started yet does not keep
// the provider alive.
ConnectionProviderRegistry &ConnectionProviderRegistry::Instance()
{
	static ConnectionProviderRegistry registry;
	return registry;
}

void ConnectionProviderRegistry::Register(ConnectionProviderType type)
{
	if (registeredProviders_.count(type) != 0)
	{
		return;
	}
	registeredProviders_.max_load_factor(1.0f);
	switch (type)
	{
	case ConnectionProviderType::TCP:
		registeredProviders_[type] = std::make_shared<tcp::TCPConnectionProvider>();
		break;
	case ConnectionProviderType::GNS:
		registeredProviders_[type] = std::make_shared<gns::GNSConnectionProvider>();
		break;
	default:
		throw std::runtime_error("Unknown connection provider type");
	}
}

bool ConnectionProviderRegistry::IsRegistered(ConnectionProviderType type) const
{
	return registeredProviders_.count(type) != 0;
}

std::shared_ptr<VxConnectionProvider> ConnectionProviderRegistry::Get(ConnectionProviderType type)
{
	auto it = registeredProviders_.find(type);
	if (it == registeredProviders_.end())
	{
		throw std::runtime_error("Attempt to get nonexistent connection provider");
	}
	return it->second;
}

void ConnectionProviderRegistry::Shutdown()
{
	for (auto &entry : registeredProviders_)
	{
		std::shared_ptr<VxConnectionProvider> provider = entry.second;
		provider->shutdown();
	}
	// The map drops its references only after every provider was shut down; a caller still holding
	// a pointer from Get keeps that object alive in its shut-down state.
	registeredProviders_.clear();
}

namespace
{
struct OpenConnectionRequest
{
	std::string host;
	uint16_t port = 0;
	std::chrono::milliseconds timeout{0};
	std::function<void(OpenConnectionResult &&)> callback;
	std::weak_ptr<VxConnectionProvider> provider;
};

OpenConnectionResult openConnection(const OpenConnectionRequest &request,
                                    const std::shared_ptr<VxConnectionProvider> &provider)
{
	if (!provider)
	{
		return {std::make_error_code(std::errc::connection_aborted), "Connection provider no longer valid"};
	}
	auto address = provider->resolveHost(request.host.c_str(), request.port);
	if (!address.has_value())
	{
		const std::error_code ec = address.error();
		char text[512];
		// snprintf cuts the text at 511 characters plus the terminator, so a very long host name
		// can push the error number and message out; the returned code is unaffected.
		snprintf(text, sizeof(text), "Cannot resolve host \"%s\": [%d]: %s", request.host.c_str(), ec.value(),
		         ec.message().c_str());
		return {ec, text};
	}
	auto conn = provider->openClientConnectionAny(**address, static_cast<unsigned>(request.timeout.count()));
	if (!conn.has_value())
	{
		const std::error_code ec = conn.error();
		char text[512];
		snprintf(text, sizeof(text), "Cannot connect to host \"%s\": [%d]: %s", request.host.c_str(), ec.value(),
		         ec.message().c_str());
		return {ec, text};
	}
	return OpenConnectionResult(*conn);
}

int openConnectionThread(void *data)
{
	// Takes back the ownership that openClientConnectionAsync released, so the request is freed on
	// every way out of the thread.
	std::unique_ptr<OpenConnectionRequest> request(static_cast<OpenConnectionRequest *>(data));
	// The provider is held until the attempt is over, so a connection the callback left behind is still closed
	// through a live provider.
	const std::shared_ptr<VxConnectionProvider> provider = request->provider.lock();
	{
		OpenConnectionResult result = openConnection(*request, provider);
		request->callback(std::move(result));
		// A callback that left the connection in the result did not take it: the result's destructor closes it.
	}
	return 0;
}
} // namespace

bool VxConnectionProvider::openClientConnectionAsync(const std::string &host, unsigned port,
                                                     std::chrono::milliseconds timeout,
                                                     std::function<void(OpenConnectionResult &&)> callback)
{
	auto request = std::make_unique<OpenConnectionRequest>();
	request->host = host;
	request->port = static_cast<uint16_t>(port);
	request->timeout = timeout;
	request->callback = std::move(callback);
	request->provider = weak_from_this();
	// The check runs on the caller's thread, so a provider not owned by a shared_ptr is reported
	// by an exception here and not through the callback.
	if (request->provider.expired())
	{
		throw std::bad_weak_ptr();
	}
	VX_THREAD *thread = vxCreateThread(openConnectionThread, request.get(), nullptr);
	if (!thread)
	{
		debug(LOG_ERROR, "Failed to create thread for opening connection");
		return false;
	}
	// Released only after the thread exists: on failure the unique_ptr still frees the request and
	// the callback is never called. The thread may already have deleted the request by now, so it
	// must not be touched from here on; release() only drops the pointer.
	request.release();
	vxDetachThread(thread);
	return true;
}
