// The GameNetworkingSockets provider without its library: every operation fails as an uninitialised one would.
#include "lib/netplay/gns/gnsprovider.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"

#include <stdexcept>

namespace gns
{
namespace
{
std::error_code unavailable()
{
	return make_network_error_code(EAFNOSUPPORT);
}

// Never waits and never reports anything ready; the writer thread only needs a set to clear.
class EmptyDescriptorSet final : public IDescriptorSet
{
public:
	bool add(IClientConnection *) override { return false; }
	bool remove(IClientConnection *) override { return false; }
	void clear() override {}
	bool empty() const override { return true; }
	net::result<int> poll(std::chrono::milliseconds) override { return 0; }
	tl::expected<bool, PollErrorType> isSet(IClientConnection *) const override { return false; }
};
} // namespace

void GNSConnectionProvider::initialize()
{
	VX_NOT_BUILT_YET("GameNetworkingSockets backend (library not available)");
	throw std::runtime_error("GameNetworkingSockets_Init failure: GameNetworkingSockets is not available in this build");
}

net::result<std::unique_ptr<IConnectionAddress>> GNSConnectionProvider::resolveHost(const char *, uint16_t) const
{
	return tl::make_unexpected(unavailable());
}

net::result<IListenSocket *> GNSConnectionProvider::openListenSocket(uint16_t)
{
	return tl::make_unexpected(unavailable());
}

net::result<IClientConnection *> GNSConnectionProvider::openClientConnectionAny(const IConnectionAddress &, unsigned)
{
	return tl::make_unexpected(unavailable());
}

std::unique_ptr<IDescriptorSet> GNSConnectionProvider::newDescriptorSet(PollEventType)
{
	return std::make_unique<EmptyDescriptorSet>();
}

PortMappingInternetProtocolMask GNSConnectionProvider::portMappingProtocolTypes() const
{
	return static_cast<PortMappingInternetProtocolMask>(PortMappingInternetProtocol::UDP_IPV4) |
	       static_cast<PortMappingInternetProtocolMask>(PortMappingInternetProtocol::UDP_IPV6);
}
} // namespace gns
