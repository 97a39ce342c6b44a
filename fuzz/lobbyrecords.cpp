// Every reader may throw the JSON library's errors (the requests catch them) but nothing else, and
// must not read outside what it is given.
#include "lib/netplay/netlobby/lobbyrecords.h"
#include "lib/netplay/netlobby/lobbyerror.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace
{
template <typename T> void readAs(const netlobby::json &value)
{
	try
	{
		(void)value.get<T>();
	}
	catch (const netlobby::json::exception &)
	{
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace netlobby;
	json value = json::parse(data, data + size, nullptr, false);
	if (value.is_discarded())
		return 0;
	readAs<GameListing>(value);
	readAs<GameDetails>(value);
	readAs<WrappedCreateGameResponse>(value);
	readAs<HostGameStatus>(value);
	readAs<CheckJoinRequestResult>(value);
	readAs<LobbyConnectCheckRequest>(value);
	readAs<RequestJoinResponse>(value);
	readAs<ConnectionType>(value);
	readAs<LobbyError>(value);
	return 0;
}
