// The GameNetworkingSockets provider. The library is not part of this build, so the provider only fails to start;
// the network core then falls back to TCP.
#pragma once

#include "lib/netplay/connectionprovider.h"

namespace gns
{
class GNSConnectionProvider final : public VxConnectionProvider
{
public:
	// Throws std::runtime_error: the library cannot be initialised.
	void initialize() override;
	void shutdown() override {}
	ConnectionProviderType type() const override { return ConnectionProviderType::GNS_DIRECT; }
	net::result<std::unique_ptr<IConnectionAddress>> resolveHost(const char *host, uint16_t port) const override;
	net::result<IListenSocket *> openListenSocket(uint16_t port) override;
	net::result<IClientConnection *> openClientConnectionAny(const IConnectionAddress &addr,
	                                                          unsigned timeoutMs) override;
	IConnectionPollGroup *newConnectionPollGroup() override { return nullptr; }
	std::unique_ptr<IDescriptorSet> newDescriptorSet(PollEventType eventType) override;
	void processConnectionStateChanges() override {}
	PortMappingInternetProtocolMask portMappingProtocolTypes() const override;
	void disposeConnection(IClientConnection *) override {}
};
} // namespace gns
