// Connection providers (one per backend), the process-wide registry that owns them, and the outcome of an
// asynchronous connection attempt.
#pragma once

#include "lib/netplay/connection.h"
#include "lib/settings/vexmoorconfig.h"

#include <functional>
#include <memory>
#include <unordered_map>

struct ClientConnectionDeleter
{
	void operator()(IClientConnection *conn) const
	{
		if (conn)
		{
			conn->close();
		}
	}
};
using OwnedClientConnection = std::unique_ptr<IClientConnection, ClientConnectionDeleter>;

// A result still holding a connection closes it when destroyed, so an ignored success leaks nothing.
struct OpenConnectionResult
{
	OpenConnectionResult() = default;
	OpenConnectionResult(std::error_code ec, std::string text) : errorCode(ec), errorString(std::move(text)) {}
	explicit OpenConnectionResult(IClientConnection *conn) : openConnection(conn) {}
	bool hasError() const { return errorCode.has_value(); }

	OwnedClientConnection openConnection;
	std::optional<std::error_code> errorCode;
	std::string errorString;
};

class VxConnectionProvider : public std::enable_shared_from_this<VxConnectionProvider>
{
public:
	virtual ~VxConnectionProvider() = default;
	virtual void initialize() = 0;
	virtual void shutdown() = 0;
	virtual ConnectionProviderType type() const = 0;
	virtual net::result<std::unique_ptr<IConnectionAddress>> resolveHost(const char *host, uint16_t port) const = 0;
	virtual net::result<IListenSocket *> openListenSocket(uint16_t port) = 0;
	virtual net::result<IClientConnection *> openClientConnectionAny(const IConnectionAddress &addr,
	                                                                  unsigned timeoutMs) = 0;
	// Resolves and connects on a short-lived thread that calls the callback itself; false when no thread started.
	virtual bool openClientConnectionAsync(const std::string &host, unsigned port, std::chrono::milliseconds timeout,
	                                       std::function<void(OpenConnectionResult &&)> callback);
	virtual IConnectionPollGroup *newConnectionPollGroup() = 0;
	virtual std::unique_ptr<IDescriptorSet> newDescriptorSet(PollEventType eventType) = 0;
	virtual void processConnectionStateChanges() = 0;
	virtual PortMappingInternetProtocolMask portMappingProtocolTypes() const = 0;
	virtual void disposeConnection(IClientConnection *conn) = 0;
};

class ConnectionProviderRegistry
{
public:
	static ConnectionProviderRegistry &Instance();
	// Creates the provider of the type once; throws for an unknown type. Does not initialise it.
	void Register(ConnectionProviderType type);
	bool IsRegistered(ConnectionProviderType type) const;
	// Throws when the type is not registered.
	std::shared_ptr<VxConnectionProvider> Get(ConnectionProviderType type);
	// Shuts every provider down and forgets them.
	void Shutdown();

private:
	std::unordered_map<ConnectionProviderType, std::shared_ptr<VxConnectionProvider>> registeredProviders_;
};
