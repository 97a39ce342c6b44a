// The client side of the lobby server: the game list and the join details of one listed game.
// Requests go through the HTTP request layer; results reach the callbacks on the main thread.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/netplay/netlobby/lobbyerror.h"
#include "lib/online/urlrequest.h"

#include <tl/expected.hpp>

#include <functional>
#include <mutex>
#include <unordered_map>
#include <variant>

class EcKey;

namespace netlobby
{
// The address unchanged when it has a scheme, otherwise "https://" in front of it.
std::string lobbyBaseURL(const std::string &lobbyAddress);
// For lines that arise on the request thread: written to the "lobby" part by a main-thread task.
void logErrorOnMainThread(const std::string &text, const char *detail);
// "Status Code: <status>": how a reply's HTTP status is named in lobby messages.
std::string statusMessage(long status);
// A reply's body as JSON; null (and the failure logged) when it is not JSON.
json parseReply(const std::shared_ptr<MemoryStruct> &data);
// Runs func on the main thread.
void postToMain(std::function<void()> func);
// The defaults every lobby request shares; `caller` names the asker in the referrer's query.
URLDataRequest makeLobbyRequest(const std::string &url, const char *caller);

using ListResult = tl::expected<ListResponse, LobbyError>;
bool EnumerateGames(const std::string &lobbyAddress, std::function<void(ListResult)> callback,
                    std::optional<size_t> maxListings = std::nullopt,
                    std::optional<NetcodeVer> netcodeVersion = std::nullopt);

struct RequestJoinDetailsResults
{
	struct ConnectivityFailure
	{
		int32_t kind = 2; // 0 no connection, 1 timed out, 2 other
		std::string details;
	};
	std::vector<ConnectionInfo> connections;
	std::vector<std::string> joinTokens; // parallel to connections
	std::unordered_map<IPVersion, std::variant<ConnectivityFailure, LobbyError>> failures;
};
using JoinDetailsResult = tl::expected<RequestJoinDetailsResults, LobbyError>;
using JoinDetailsCallback = std::function<void(JoinDetailsResult)>;

class PendingJoinRequestData
{
public:
	PendingJoinRequestData(const std::vector<IPVersion> &versions, JoinDetailsCallback callback);
	void HandleResponseSuccess(IPVersion version, json &&body);
	void HandleResponseError(IPVersion version, int64_t status, json &&body);
	void HandleFailure(IPVersion version, URLRequestFailureType type, const std::string &text);
	void DispatchResultsIfReady();

private:
	// Records one version's outcome once; dispatches when every version has answered.
	void record(IPVersion version, const std::function<void()> &store);

	std::mutex lock;
	std::unordered_map<IPVersion, bool> answered;
	RequestJoinDetailsResults results;
	JoinDetailsCallback callback;
};

// One request per IP version (ip4 then ip6 unless one is given); true when at least one was queued.
bool RequestJoinDetails(const std::string &lobbyAddress, const std::string &gameId, const VxString &playerName,
                        const EcKey &identity, bool asSpectator, JoinDetailsCallback callback,
                        std::optional<IPVersion> ipVersion = std::nullopt,
                        std::shared_ptr<LobbyErrorResolutionData> errorResolution = nullptr);
} // namespace netlobby
