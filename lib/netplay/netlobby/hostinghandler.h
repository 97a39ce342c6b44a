// The host's side of a listed game: creates the listing on the lobby server, publishes the host's
// connection methods, keeps the listing alive and current, learns when it is published or gone, and
// deletes it when hosting ends; also checks lobby-mediated joins and answers the lobby's connection
// checks. One handler per hosted game, always owned by a shared pointer; every public operation runs
// on the main thread.
#pragma once

#include "lib/netplay/netlobby/lobbyerror.h"
#include "lib/netplay/netlobby/lobbyrecords.h"

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EcKey;
class VxString;

namespace netlobby
{
enum class LobbyListingState : int32_t
{
	None = 0,
	PendingCreate = 1,
	PendingPublish = 2,
	Published = 3
};

class LobbyServerHostingHandlerProtocol : public std::enable_shared_from_this<LobbyServerHostingHandlerProtocol>
{
public:
	struct EventCallbacks
	{
		std::function<void(std::string gameId)> onGameCreated; // required
		std::function<void(std::string gameId, std::string motd)> onGamePublished;
		std::function<void(std::optional<LobbyError> error)> onGameListingGone;
	};

	enum class LobbyConnectionCheckRequestError
	{
		NoListing = 0,
		InvalidRequest = 1
	};

	explicit LobbyServerHostingHandlerProtocol(EventCallbacks callbacks) : callbacks(std::move(callbacks)) {}
	virtual ~LobbyServerHostingHandlerProtocol() = default;

	// True when the create request was queued.
	virtual bool createGameListing(const EcKey &identity, const GameDetails &details,
	                               const HostJoinOptions &joinOptions,
	                               const std::vector<ConnectionInfo> &connections) = 0;
	// The answer text for a connection check the lobby presented on one of the host's connections.
	virtual tl::expected<std::string, LobbyConnectionCheckRequestError>
	respondToLobbyConnectionCheckRequest(const std::string &requestJson, const VxString &hostName,
	                                     const EcKey &identity) = 0;
	// Replaces the pending update; `run` sends it.
	virtual void updateGameListing(const EcKey &identity, const GameDetails &details,
	                               const HostJoinOptions &joinOptions) = 0;
	// True when queued; then `resultHandler` is called exactly once, on the main thread.
	virtual bool
	checkJoinRequest(const JoinRequest &request,
	                 std::function<void(tl::expected<CheckJoinRequestResult, LobbyError>)> resultHandler) = 0;
	// The host's own removal: deletes the listing, calls no callback.
	virtual void removeGameListing(bool gameStarted) = 0;
	virtual void run() = 0;
	virtual bool isConnectedToLobby() const = 0;
	virtual std::optional<std::string> getCurrentGameId() const = 0;
	// Nothing before the first create reply.
	virtual std::optional<bool> isHostJoinOptionSupportedByLobby(HostJoinOptionType type) const = 0;

protected:
	EventCallbacks callbacks;
};

std::shared_ptr<LobbyServerHostingHandlerProtocol>
MakeLobbyHostListingHandler(const std::string &lobbyAddress,
                            LobbyServerHostingHandlerProtocol::EventCallbacks callbacks);
} // namespace netlobby
