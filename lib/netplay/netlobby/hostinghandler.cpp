/*
 * Drives a lobby listing from the create request through connection posts and periodic PATCH
 * requests to its deletion. Replies are parsed where the request finishes, then posted to the main
 * thread, so the handler's fields need no lock. After createGameListing succeeds, eventGameCreated
 * posts the connections, and the caller has to keep calling run, which sends refreshes and queued
 * changes. Status replies from both kinds of request meet in handleHostGameStatus, which publishes
 * the listing or ends it. Endings go through transitionToGameListingGone, which deletes before it
 * clears the state.
 */
#include "lib/netplay/netlobby/hostinghandler.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/vxstring.h"
#include "lib/netplay/netlobby/attestation.h"
#include "lib/netplay/netlobby/lobbyclient.h"
#include "lib/netplay/netsettings.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace netlobby
{
namespace
{
using Clock = std::chrono::steady_clock;
constexpr int64_t kMaxReplyBytes = 20971520;
// Longest time without an accepted update before run gives the listing up; a 429 reply does not
// restart it.
constexpr auto kListingExpiry = std::chrono::seconds(120);
// Holds back queued changes, counted from the last send: a change queued 3 seconds after a send
// waits 5 more, unless a refresh falls due first.
constexpr auto kMinUpdateGap = std::chrono::seconds(8);
constexpr auto kRateLimitWait = std::chrono::seconds(5);
// Applies once the listing is published; until then publishRefreshSeconds sets the pace.
constexpr int64_t kPublishedRefreshSeconds = 30;

// The replace handler turns invalid UTF-8, for instance in a player name, into U+FFFD. With the
// default handler dump would throw.
std::string compactText(const ordered_json &value)
{
	return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string gameURL(const std::string &lobbyAddress, const std::string &gameId)
{
	return lobbyBaseURL(lobbyAddress) + "/api/v1/game/" + urlEncode(gameId.c_str());
}

// No single delay exceeds 10 seconds. The failure handlers below also use status 0 when a request
// ends without response details.
URLRequestRetryPolicy retryOn0And429(uint64_t retries, int64_t stepMs)
{
	URLRequestRetryPolicy policy;
	policy.maxRetries = retries;
	policy.backoffStepMs = stepMs;
	policy.maxDelayMs = 10000;
	policy.retryOnHTTPStatusCodes = {0, 429};
	return policy;
}

// The URL is still empty here, so each caller must fill in URL and method before sending.
URLDataRequest makeHostingRequest()
{
	URLDataRequest request = makeLobbyRequest(std::string(), "mp.host");
	request.setRequestHeader("Accept", "application/json");
	request.maxDownloadSizeLimit = kMaxReplyBytes;
	return request;
}

void addHostAuthorization(URLDataRequest &request, const HostGameContext &context)
{
	if (context.hostToken.empty())
	{
		ASSERT(false, "Missing HostToken");
		return;
	}
	request.setRequestHeader("Authorization", "HostToken " + context.hostToken);
}

// Takes address and context as arguments rather than reading a handler, so it also serves the
// destructor and a create reply that outlives its handler. It sets no callbacks: the outcome of
// the delete is not observed.
void LobbyDeleteGameImpl(const std::string &lobbyAddress, const HostGameContext &context, bool gameStarted)
{
	if (context.gameId.empty())
	{
		ASSERT(false, "Invalid HostGameContext");
		return;
	}
	URLDataRequest request = makeHostingRequest();
	request.url = gameURL(lobbyAddress, context.gameId) + (gameStarted ? "?started=1" : "");
	request.protocol = IPv4;
	request.connectTimeoutMs = 0;
	request.retryPolicy = retryOn0And429(3, 3000);
	request.setDelete();
	addHostAuthorization(request, context);
	urlRequestData(request);
}

// Compares position by position, so the same mods in another order count as a change and are sent
// again.
bool sameDetails(const std::vector<ModDetails> &a, const std::vector<ModDetails> &b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i)
	{
		if (a[i].name != b[i].name || a[i].hash != b[i].hash)
			return false;
	}
	return true;
}

bool sameCounts(const PlayerCounts &a, const PlayerCounts &b)
{
	return a.cur == b.cur && a.max == b.max;
}

bool sameJoinOptions(const HostJoinOptions &a, const HostJoinOptions &b)
{
	return a.botProt == b.botProt && a.proxyIps == b.proxyIps && a.hostingIps == b.hostingIps;
}

// Request callbacks hold weak pointers to this object, so an outstanding request does not keep it
// alive. A non-empty gameId in hostGameContext means that a listing was created and its delete has
// not been requested yet.
class LobbyServerHostingHandlerImpl : public LobbyServerHostingHandlerProtocol
{
public:
	LobbyServerHostingHandlerImpl(const std::string &address, EventCallbacks callbacks)
	    : LobbyServerHostingHandlerProtocol(std::move(callbacks)), lobbyAddress(address),
	      isDefaultLobby(isDefaultLobbyServerAddress(address))
	{
	}
	~LobbyServerHostingHandlerImpl() override;

	bool createGameListing(const EcKey &identity, const GameDetails &details, const HostJoinOptions &joinOptions,
	                       const std::vector<ConnectionInfo> &connections) override;
	tl::expected<std::string, LobbyConnectionCheckRequestError>
	respondToLobbyConnectionCheckRequest(const std::string &requestJson, const VxString &hostName,
	                                     const EcKey &identity) override;
	void updateGameListing(const EcKey &identity, const GameDetails &details,
	                       const HostJoinOptions &joinOptions) override;
	bool checkJoinRequest(const JoinRequest &request,
	                      std::function<void(tl::expected<CheckJoinRequestResult, LobbyError>)> resultHandler) override;
	// If the create reply is still outstanding there is no id to delete yet; eventGameCreated then
	// finds the state None and deletes the listing when the reply arrives.
	void removeGameListing(bool gameStarted) override { transitionToGameListingGone(gameStarted, std::nullopt, true); }
	void run() override;
	// Already true while the create request is in flight, before the lobby has answered.
	bool isConnectedToLobby() const override { return state != LobbyListingState::None; }
	// The id comes with the create reply, so PendingCreate still yields nothing.
	std::optional<std::string> getCurrentGameId() const override
	{
		if (hostGameContext.gameId.empty())
			return std::nullopt;
		return hostGameContext.gameId;
	}
	// An empty result means unknown and must be kept apart from false. The answer from the latest
	// create reply stays available after its listing has gone.
	std::optional<bool> isHostJoinOptionSupportedByLobby(HostJoinOptionType type) const override
	{
		if (!supportedJoinOptions)
			return std::nullopt;
		return supportedJoinOptions->count(type) > 0;
	}

private:
	// A full snapshot, held by value because run sends it after updateGameListing has returned and
	// its reference arguments may no longer exist.
	struct PendingListingUpdate
	{
		EcKey identity;
		GameDetails details;
		HostJoinOptions joinOptions;
	};
	using ReplyHandler = std::function<void(const std::string &url, long status, json &&reply)>;

	// Needs a live shared_ptr owner: shared_from_this throws std::bad_weak_ptr when called from
	// the constructor or the destructor.
	std::weak_ptr<LobbyServerHostingHandlerImpl> weakSelf()
	{
		return std::static_pointer_cast<LobbyServerHostingHandlerImpl>(shared_from_this());
	}
	// False during PendingCreate, when a state exists but no id to put in a URL.
	bool hasListing() const { return state != LobbyListingState::None && !hostGameContext.gameId.empty(); }

	void transitionToGameListingGone(bool gameStarted, std::optional<LobbyError> error, bool suppressCallback);
	void eventGameCreated(const WrappedCreateGameResponse &reply);
	void eventGamePublished();
	void eventGameListingGone(std::optional<LobbyError> error, bool suppressCallback);
	// Stores the baseline for later comparisons before the lobby has confirmed it. The connections
	// are kept until the create reply supplies the id they are posted under.
	void initializeGameListingCreationData(const GameDetails &details, const HostJoinOptions &joinOptions,
	                                       const std::vector<ConnectionInfo> &connections)
	{
		listedDetails = details;
		listedJoinOptions = joinOptions;
		publishedConnections = connections;
	}
	void sendListingUpdateImpl();
	void addConnectionsToGame(const std::vector<ConnectionInfo> &connections);
	void handleHostGameStatus(const HostGameStatus &status);
	UrlRequestSuccess buildHostingAPIResponseHandler(std::unordered_set<long> successStatuses,
	                                                 ReplyHandler replyHandler);
	UrlRequestFailure buildHostingAPIStandardFailureHandler();
	void handleAPIFailure(const std::string &url, long status, const json &reply);
	void handleAPIResponseHandlingFailure(const std::string &url, long status, const std::exception &e);

	std::string lobbyAddress;
	bool isDefaultLobby = false;
	LobbyListingState state = LobbyListingState::None;
	// Seconds without a successful update before the next refresh while publication is pending.
	// run raises it with each send: 1, 2, 3, 4, 5, then 5 again.
	int64_t publishRefreshSeconds = 1;
	// Holds the create data first, then the last details the lobby accepted. Updates are reduced
	// to their difference from it, so it must not change before a successful reply.
	GameDetails listedDetails;
	HostJoinOptions listedJoinOptions;
	// Its size is the number of results handleHostGameStatus waits for before it can conclude that
	// every connection failed.
	std::vector<ConnectionInfo> publishedConnections;
	// Holds just the newest unsent change. Since each change is a full snapshot, overwriting an
	// older one loses nothing.
	std::optional<PendingListingUpdate> pendingUpdate;
	// While set, run returns at once, so a second update is not compared with a baseline that the
	// first is about to replace.
	bool updateInFlight = false;
	Clock::time_point lastUpdateSent{};
	Clock::time_point lastUpdateSuccess{};
	// Set by a 429 reply; run sends nothing before this time and then clears it.
	std::optional<Clock::time_point> rateLimitedUntil;
	HostGameContext hostGameContext;
	std::string motd;
	std::optional<std::set<HostJoinOptionType>> supportedJoinOptions;
};

// Reached with an id only if nobody removed the listing first. The callback is not suppressed, so
// onGameListingGone can run during destruction. The path from here must not call weakSelf, which
// would throw at this point.
LobbyServerHostingHandlerImpl::~LobbyServerHostingHandlerImpl()
{
	if (!hostGameContext.gameId.empty())
	{
		debug(LOG_INFO, "Removing game listing due to LobbyServerHostingHandler destruction (unexpected)");
		transitionToGameListingGone(false, std::nullopt, false);
	}
}

// Splits replies by status: a listed one goes to replyHandler, any other to handleAPIFailure,
// which ends the listing. replyHandler runs even when the handler object is gone, because a late
// create reply still needs its listing deleted; each replyHandler therefore locks its own weak
// pointer.
UrlRequestSuccess
LobbyServerHostingHandlerImpl::buildHostingAPIResponseHandler(std::unordered_set<long> successStatuses,
                                                              ReplyHandler replyHandler)
{
	auto weak = weakSelf();
	return [weak, successStatuses = std::move(successStatuses), replyHandler = std::move(replyHandler)](
	           const std::string &url, const HTTPResponseDetails &details, const std::shared_ptr<MemoryStruct> &data)
	{
		json reply = parseReply(data);
		const long status = details.httpStatusCode();
		if (successStatuses.count(status))
		{
			// The reply is moved to the main thread, never copied on the request thread.
			postToMain(
			    [weak, replyHandler, url, status, reply = std::move(reply)]() mutable
			    {
				    // Reply handlers convert JSON to records and may throw. Catching here keeps
				    // the exception out of the main thread's queue and turns a malformed reply
				    // into the end of the listing.
				    try
				    {
					    replyHandler(url, status, std::move(reply));
				    }
				    catch (const std::exception &e)
				    {
					    if (auto self = weak.lock())
						    self->handleAPIResponseHandlingFailure(url, status, e);
					    else
						    debug(LOG_LOBBY, "LobbyServerHostingHandler instance is gone");
				    }
			    });
		}
		else
		{
			postToMain(
			    [weak, url, status, reply = std::move(reply)]()
			    {
				    if (auto self = weak.lock())
					    self->handleAPIFailure(url, status, reply);
				    else
					    ASSERT(false, "LobbyServerHostingHandler instance is gone");
			    });
		}
		return URLRequestHandlingBehavior::done();
	};
}

// For requests that end without a usable reply. It passes a null JSON value, which
// handleAPIFailure takes to mean that there is no error record to read.
UrlRequestFailure LobbyServerHostingHandlerImpl::buildHostingAPIStandardFailureHandler()
{
	auto weak = weakSelf();
	return [weak](const std::string &url, URLRequestFailureType, const std::shared_ptr<HTTPResponseDetails> &details)
	{
		const long status = details ? details->httpStatusCode() : 0;
		postToMain(
		    [weak, url, status]()
		    {
			    if (auto self = weak.lock())
				    self->handleAPIFailure(url, status, json());
			    else
				    debug(LOG_LOBBY, "LobbyServerHostingHandler instance is gone");
		    });
	};
}

// A failed create or update ends the listing, with a delete if the id is already known. The
// lobby's own error reaches onGameListingGone only if the reply converts to a LobbyError;
// otherwise the callback gets an empty optional.
void LobbyServerHostingHandlerImpl::handleAPIFailure(const std::string &, long status, const json &reply)
{
	std::optional<LobbyError> error;
	if (!reply.is_null())
	{
		try
		{
			error = reply.get<LobbyError>();
		}
		catch (const std::exception &)
		{
			error.reset();
		}
	}
	if (error)
		debug(LOG_LOBBY, "Lobby returned error: (%ld) [%s] %s", status, error->code.c_str(), error->message.c_str());
	else
		debug(LOG_LOBBY, "Lobby error: (%ld)", status);
	transitionToGameListingGone(false, error, false);
}

// The status signalled success but the content could not be used, so the listing's real condition
// is unknown and it is given up without an error record.
void LobbyServerHostingHandlerImpl::handleAPIResponseHandlingFailure(const std::string &, long status,
                                                                     const std::exception &e)
{
	debug(LOG_LOBBY, "Lobby response handling failure: (%ld) %s", status, e.what());
	transitionToGameListingGone(false, std::nullopt, false);
}

// The checks come before anything is stored, so a call made while a listing exists cannot
// overwrite that listing's baseline.
bool LobbyServerHostingHandlerImpl::createGameListing(const EcKey &identity, const GameDetails &details,
                                                      const HostJoinOptions &joinOptions,
                                                      const std::vector<ConnectionInfo> &connections)
{
	if (state != LobbyListingState::None)
	{
		ASSERT(false, "create called when lobby listing state is: %d", static_cast<int>(state));
		return false;
	}
	// An empty list would also defeat the all-failed test in handleHostGameStatus: zero results
	// out of zero connections count as total failure.
	if (connections.empty())
	{
		ASSERT(false, "create called with no connections?");
		return false;
	}
	initializeGameListingCreationData(details, joinOptions, connections);

	URLDataRequest request = makeHostingRequest();
	request.url = lobbyBaseURL(lobbyAddress) + "/api/v1/game";
	request.protocol = IPv4;
	request.connectTimeoutMs = 10000;
	request.retryPolicy = retryOn0And429(2, 5000);
	ordered_json body = details;
	body["joinopts"] = joinOptions;
	// An attestation goes only to the default lobby, here and in updates. There is no game id yet,
	// so it is signed without one.
	if (isDefaultLobby)
		body["attest"] = RequestAttestation(details.host.name, identity, lobbyAddress);
	request.setPost(compactText(body));
	// Copied for the callback, which needs the address to delete the new listing if the handler no
	// longer exists.
	const std::string address = lobbyAddress;
	auto weak = weakSelf();
	request.onSuccess =
	    buildHostingAPIResponseHandler({200, 201, 202},
	                                   [weak, address](const std::string &, long, json &&reply)
	                                   {
		                                   const auto created = reply.get<WrappedCreateGameResponse>();
		                                   if (auto self = weak.lock())
		                                   {
			                                   self->eventGameCreated(created);
		                                   }
		                                   else
		                                   {
			                                   debug(LOG_LOBBY, "LobbyServerHostingHandler instance is gone");
			                                   LobbyDeleteGameImpl(address, created.context, false);
		                                   }
	                                   });
	request.onFailure = buildHostingAPIStandardFailureHandler();
	// Set the state only once the request is queued: on failure it stays None and the caller may
	// try again. Callbacks are posted to the main thread, so none can run before the assignment
	// below.
	if (!urlRequestData(request))
		return false;
	state = LobbyListingState::PendingCreate;
	return true;
}

void LobbyServerHostingHandlerImpl::eventGameCreated(const WrappedCreateGameResponse &reply)
{
	// The listing was given up while the create request was in flight. The lobby has made it all
	// the same, so it is deleted using the context from the reply, not the handler's own.
	if (state != LobbyListingState::PendingCreate)
	{
		ASSERT(false, "Unexpected state (%d)", static_cast<int>(state));
		LobbyDeleteGameImpl(lobbyAddress, reply.context, false);
		return;
	}
	// Must precede addConnectionsToGame, which takes the id and the host token for its requests
	// from this context.
	hostGameContext = reply.context;
	state = LobbyListingState::PendingPublish;
	motd = reply.motd;
	supportedJoinOptions = reply.hostJoinOpts;
	// Starts the expiry clock. Left at the default time point, lastUpdateSuccess could look more
	// than 120 seconds old and the next run would drop the new listing.
	lastUpdateSuccess = lastUpdateSent = Clock::now();
	addConnectionsToGame(publishedConnections);
	callbacks.onGameCreated(hostGameContext.gameId);
}

// Sends one request per connection. They finish independently and in any order, and each
// successful reply carries a status for the whole game.
void LobbyServerHostingHandlerImpl::addConnectionsToGame(const std::vector<ConnectionInfo> &connections)
{
	for (const ConnectionInfo &connection : connections)
	{
		URLDataRequest request = makeHostingRequest();
		request.url = gameURL(lobbyAddress, hostGameContext.gameId) + "/connection";
		// Follows the connection being announced, whereas the other requests here are fixed to
		// IPv4.
		request.protocol = connection.type.ipVersion == IPVersion::ip6 ? IPv6 : IPv4;
		request.connectTimeoutMs = 15000;
		request.retryPolicy = retryOn0And429(2, 3000);
		addHostAuthorization(request, hostGameContext);
		ordered_json body = connection;
		request.setPost(compactText(body));
		auto weak = weakSelf();
		request.onSuccess =
		    buildHostingAPIResponseHandler({200, 201, 202, 406, 409, 429},
		                                   [weak](const std::string &, long status, json &&reply)
		                                   {
			                                   // These statuses are in the accepted set so that one
			                                   // refused connection is merely logged. Left out of
			                                   // it, they would reach handleAPIFailure and end the
			                                   // whole listing.
			                                   if (status == 406 || status == 409 || status == 429)
			                                   {
				                                   debug(LOG_LOBBY, "Received status code: %ld", status);
				                                   return;
			                                   }
			                                   const auto gameStatus = reply.get<HostGameStatus>();
			                                   if (auto self = weak.lock())
				                                   self->handleHostGameStatus(gameStatus);
			                                   else
				                                   debug(LOG_LOBBY, "LobbyServerHostingHandler instance is gone");
		                                   });
		const InternetProtocol protocol = request.protocol;
		// Unlike the standard failure handler this one only logs, so losing one connection post
		// leaves the others and the listing intact.
		request.onFailure =
		    [protocol](const std::string &, URLRequestFailureType type, const std::shared_ptr<HTTPResponseDetails> &)
		{
			const char *typeName = to_string(type);
			char line[160];
			// A null pointer for %s is undefined behaviour, hence the fallback to an empty string.
			// Text beyond 159 characters is cut off.
			snprintf(line, sizeof(line), "AddConnection request failure (protocol: %s, failureType: %s)",
			         to_string(protocol), typeName ? typeName : "");
			logErrorOnMainThread(line, nullptr);
		};
		urlRequestData(request);
	}
}

// Sends nothing itself. A change made while the create request is in flight is kept and goes out
// after the id has arrived.
void LobbyServerHostingHandlerImpl::updateGameListing(const EcKey &identity, const GameDetails &details,
                                                      const HostJoinOptions &joinOptions)
{
	if (state == LobbyListingState::None)
		return;
	pendingUpdate = PendingListingUpdate{identity, details, joinOptions};
}

// Meant to be called repeatedly. It sends at most one update per call, and only with a known id
// and no update in flight.
void LobbyServerHostingHandlerImpl::run()
{
	if (state == LobbyListingState::None || hostGameContext.gameId.empty() || updateInFlight)
		return;
	const auto now = Clock::now();
	// Tested before the rate limit, so a lobby that keeps answering 429 cannot hold a listing open
	// past 120 seconds without a success.
	if (now - lastUpdateSuccess >= kListingExpiry)
	{
		transitionToGameListingGone(false, std::nullopt, false);
		return;
	}
	if (rateLimitedUntil)
	{
		if (now < *rateLimitedUntil)
			return;
		rateLimitedUntil.reset();
	}
	const int64_t refresh =
	    state == LobbyListingState::PendingPublish ? publishRefreshSeconds : kPublishedRefreshSeconds;
	const int64_t sinceSuccess = std::chrono::duration_cast<std::chrono::seconds>(now - lastUpdateSuccess).count();
	// Two reasons to send: the refresh is due, or a change is waiting and the last send is 8
	// seconds old. When published, a change queued 10 seconds after the last update goes out at
	// once; with nothing queued the next send comes at 30 seconds.
	if (sinceSuccess < refresh && !(pendingUpdate && now - lastUpdateSent >= kMinUpdateGap))
		return;
	// The cap is applied before the increment: 1 becomes 2, 4 becomes 5, and 5 becomes min(5, 4) +
	// 1 = 5.
	if (state == LobbyListingState::PendingPublish)
		publishRefreshSeconds = std::min<int64_t>(publishRefreshSeconds, 4) + 1;
	sendListingUpdateImpl();
}

// Sends either an empty patch, which just renews the listing, or the difference between the queued
// snapshot and the accepted baseline. The snapshot travels with the callback so that the reply can
// commit it or put it back.
void LobbyServerHostingHandlerImpl::sendListingUpdateImpl()
{
	URLDataRequest request = makeHostingRequest();
	request.url = gameURL(lobbyAddress, hostGameContext.gameId);
	request.protocol = IPv4;
	request.connectTimeoutMs = 30000;
	addHostAuthorization(request, hostGameContext);

	std::optional<PendingListingUpdate> sent;
	if (!pendingUpdate)
	{
		request.setPatch("{}");
	}
	else
	{
		sent = std::move(pendingUpdate);
		// Moving from an optional leaves it engaged with a moved-from value. Without this reset
		// the next run would treat that remnant as another change.
		pendingUpdate.reset();
		const GameDetails &d = sent->details;
		const GameDetails &l = listedDetails;
		ordered_json body = d;
		// The body starts with all details and loses the keys that are unchanged. A key it does
		// not contain is no problem, as erase then does nothing.
		auto dropIf = [&body](bool same, const char *key)
		{
			if (same)
				body.erase(key);
		};
		dropIf(d.version == l.version, "v");
		dropIf(d.netcodeVersion == l.netcodeVersion, "netv");
		dropIf(d.name == l.name, "name");
		// Name and key travel together: a change to either one sends the whole host entry.
		dropIf(d.host.name == l.host.name && d.host.pk == l.host.pk, "host");
		dropIf(d.map.name == l.map.name && d.map.hash == l.map.hash, "map");
		dropIf(sameDetails(d.mods, l.mods), "mods");
		dropIf(sameCounts(d.players, l.players), "players");
		dropIf(sameCounts(d.spectators, l.spectators), "specs");
		dropIf(d.alliance == l.alliance, "ally");
		dropIf(d.blindMode == l.blindMode, "blind");
		dropIf(d.limits == l.limits, "lim");
		dropIf(d.isPrivate == l.isPrivate, "private");
		if (!sameJoinOptions(sent->joinOptions, listedJoinOptions))
			body["joinopts"] = sent->joinOptions;
		// A new host key needs fresh proof that the sender holds it, signed with the identity
		// stored in the snapshot. Other changes are sent without one.
		if (d.host.pk != l.host.pk && isDefaultLobby)
			body["attest"] = RequestAttestation(d.host.name, sent->identity, lobbyAddress);
		request.setPatch(compactText(body));
	}

	auto weak = weakSelf();
	request.onSuccess =
	    buildHostingAPIResponseHandler({200, 201, 202, 429},
	                                   [weak, sent](const std::string &, long status, json &&reply)
	                                   {
		                                   auto self = weak.lock();
		                                   if (!self)
		                                   {
			                                   debug(LOG_LOBBY, "LobbyServerHostingHandler instance is gone");
			                                   return;
		                                   }
		                                   self->updateInFlight = false;
		                                   // Being rate limited is not a failure of the listing.
		                                   // The unsent snapshot goes back only if no newer one
		                                   // has been queued, and the baseline is untouched, so
		                                   // the next difference again covers everything this
		                                   // update held.
		                                   if (status == 429)
		                                   {
			                                   if (!self->pendingUpdate && sent)
				                                   self->pendingUpdate = sent;
			                                   self->rateLimitedUntil = Clock::now() + kRateLimitWait;
			                                   return;
		                                   }
		                                   // Recorded before the status is read, because
		                                   // handleHostGameStatus may end the listing and clear
		                                   // these fields; writing them afterwards would leave old
		                                   // data behind.
		                                   self->lastUpdateSuccess = Clock::now();
		                                   if (sent)
		                                   {
			                                   self->listedDetails = sent->details;
			                                   self->listedJoinOptions = sent->joinOptions;
		                                   }
		                                   self->handleHostGameStatus(reply.get<HostGameStatus>());
	                                   });
	request.onFailure = buildHostingAPIStandardFailureHandler();
	if (!urlRequestData(request))
		debug(LOG_INFO, "Failed to dispatch url request");
	updateInFlight = true;
	lastUpdateSent = Clock::now();
}

// Decides from one reply whether the listing is published, still being checked or unreachable.
// Connection posts and updates both end here, so it must cope with replies in any order and with
// repeats.
void LobbyServerHostingHandlerImpl::handleHostGameStatus(const HostGameStatus &status)
{
	// A reply can arrive after its listing has ended or been replaced; the id keeps it from
	// affecting the current one.
	if (status.gameId != hostGameContext.gameId)
	{
		debug(LOG_LOBBY, "Old game status reply for old game - ignoring");
		return;
	}
	if (!status.published)
	{
		// All connections must be reported and all must be errors. With two published, one error
		// and no second entry means 1 against 2, so waiting goes on; two errors end the listing.
		bool allFailed = status.connections.size() == publishedConnections.size();
		for (const auto &entry : status.connections)
			allFailed = allFailed && entry.second == ConnectionStatus::Error;
		if (!allFailed)
			return; // the lobby is still checking
		char portLine[256];
		// The format is translated and its length can vary; snprintf cuts it to the buffer instead
		// of overrunning it.
		snprintf(portLine, sizeof(portLine), _("Make sure port %d can receive incoming connections."),
		         static_cast<int>(NETgetHostingPort()));
		LobbyError error;
		error.code = "HOST_NOT_ACCESSIBLE";
		error.message = std::string(_("Error hosting game in lobby server")) + "\n" + portLine + "\n" +
		                _("If you're using a router, configure it to enable UPnP/NAT-PMP/PCP or to forward the "
		                  "port to your system.");
		transitionToGameListingGone(false, error, false);
		return;
	}
	// Later updates of a published listing report published as well; the state test keeps the
	// callback from firing on each of them.
	if (state == LobbyListingState::PendingPublish)
		eventGamePublished();
}

void LobbyServerHostingHandlerImpl::eventGamePublished()
{
	if (state == LobbyListingState::Published)
		return;
	state = LobbyListingState::Published;
	if (callbacks.onGamePublished)
		callbacks.onGamePublished(hostGameContext.gameId, motd);
}

// Deletes first, because eventGameListingGone clears the id and token the delete needs. Without an
// id, as during PendingCreate, it only resets the local state.
void LobbyServerHostingHandlerImpl::transitionToGameListingGone(bool gameStarted, std::optional<LobbyError> error,
                                                                bool suppressCallback)
{
	if (!hostGameContext.gameId.empty())
		LobbyDeleteGameImpl(lobbyAddress, HostGameContext(hostGameContext), gameStarted);
	else
		debug(LOG_LOBBY, "No known game listing to remove - skipping removal");
	eventGameListingGone(std::move(error), suppressCallback);
}

// Returns early when the state is already None, so a second failure arriving for the same listing
// does not notify the host twice.
void LobbyServerHostingHandlerImpl::eventGameListingGone(std::optional<LobbyError> error, bool suppressCallback)
{
	if (state == LobbyListingState::None)
		return;
	state = LobbyListingState::None;
	listedDetails = GameDetails();
	listedJoinOptions = HostJoinOptions();
	pendingUpdate.reset();
	updateInFlight = false;
	lastUpdateSent = lastUpdateSuccess = Clock::time_point{};
	hostGameContext = HostGameContext();
	// Called last, when the state is None and the context is empty, so the callback can start a
	// new listing with createGameListing.
	if (!suppressCallback && callbacks.onGameListingGone)
		callbacks.onGameListingGone(std::move(error));
}

// A false return means that the result handler will not be called. The outcome of a check goes to
// that handler alone and never changes the listing, even when the lobby refuses or cannot be
// reached.
bool LobbyServerHostingHandlerImpl::checkJoinRequest(
    const JoinRequest &joinRequest, std::function<void(tl::expected<CheckJoinRequestResult, LobbyError>)> resultHandler)
{
	if (!resultHandler)
	{
		ASSERT(false, "No result handler");
		return false;
	}
	if (!hasListing())
		return false;
	URLDataRequest request = makeHostingRequest();
	request.url = gameURL(lobbyAddress, hostGameContext.gameId) + "/check-join-request";
	request.protocol = IPv4;
	request.connectTimeoutMs = 10000;
	request.retryPolicy.maxRetries = 1;
	request.retryPolicy.backoffStepMs = 3000;
	request.retryPolicy.maxDelayMs = 10000;
	// Status 0 is not listed here, unlike in the create, connection and delete requests.
	request.retryPolicy.retryOnHTTPStatusCodes = {429};
	addHostAuthorization(request, hostGameContext);
	ordered_json body = joinRequest;
	request.setPost(compactText(body));
	// The callbacks own the result handler, not the hosting handler: the answer arrives even after the
	// listing ended.
	request.onSuccess = [resultHandler](const std::string &, const HTTPResponseDetails &details,
	                                    const std::shared_ptr<MemoryStruct> &data)
	{
		json reply = parseReply(data);
		const long status = details.httpStatusCode();
		postToMain(
		    [resultHandler, reply = std::move(reply), status]()
		    {
			    // Only 200 counts as an answer; any other status, 201 included, is read as an
			    // error record.
			    if (status == 200)
			    {
				    try
				    {
					    resultHandler(reply.get<CheckJoinRequestResult>());
				    }
				    catch (const std::exception &e)
				    {
					    resultHandler(
					        tl::unexpected(LobbyError{"VX_INTERNAL_INVALID_SERVER_RESPONSE", e.what(), nullptr}));
				    }
				    return;
			    }
			    LobbyError error;
			    try
			    {
				    // If the reply is no valid error record, the caller still gets an error, built
				    // from the HTTP status with the code GENERIC_ERROR.
				    error = reply.get<LobbyError>();
			    }
			    catch (const std::exception &)
			    {
				    debug(LOG_LOBBY, "Lobby error: (%ld)", status);
				    resultHandler(tl::unexpected(LobbyError{"GENERIC_ERROR", statusMessage(status), nullptr}));
				    return;
			    }
			    debug(LOG_LOBBY, "Lobby returned error: (%ld) [%s] %s", status, error.code.c_str(),
			          error.message.c_str());
			    resultHandler(tl::unexpected(error));
		    });
		return URLRequestHandlingBehavior::done();
	};
	request.onFailure =
	    [resultHandler](const std::string &, URLRequestFailureType, const std::shared_ptr<HTTPResponseDetails> &details)
	{
		const long status = details ? details->httpStatusCode() : 0;
		postToMain(
		    [resultHandler, status]() {
			    resultHandler(tl::unexpected(LobbyError{"SERVER_CONNECTION_FAILURE", statusMessage(status), nullptr}));
		    });
	};
	return urlRequestData(request) != nullptr;
}

// Validates in stages: a listing must exist, the text must parse, the token must match and the
// challenge must have an accepted length. Only then is anything signed. The first case gives
// NoListing, the others InvalidRequest.
tl::expected<std::string, LobbyServerHostingHandlerProtocol::LobbyConnectionCheckRequestError>
LobbyServerHostingHandlerImpl::respondToLobbyConnectionCheckRequest(const std::string &requestJson,
                                                                    const VxString &hostName, const EcKey &identity)
{
	if (!hasListing())
		return tl::unexpected(LobbyConnectionCheckRequestError::NoListing);
	LobbyConnectCheckRequest check;
	try
	{
		check = json::parse(requestJson).get<LobbyConnectCheckRequest>();
	}
	catch (const std::exception &e)
	{
		debug(LOG_LOBBY, "Failed to parse lobby connection request: %s", e.what());
		return tl::unexpected(LobbyConnectionCheckRequestError::InvalidRequest);
	}
	// Ties the check to this listing: the token must equal the one the lobby handed out in its
	// create reply.
	if (check.lobbyToken != hostGameContext.lobbyToken)
	{
		debug(LOG_LOBBY, "Invalid lobbyConnectToken");
		return tl::unexpected(LobbyConnectionCheckRequestError::InvalidRequest);
	}
	// The challenge becomes part of the signed text, so its length is bounded first. Both limits
	// are allowed: 32 and 88 characters pass, 31 and 89 do not.
	if (check.challenge.size() < 32 || check.challenge.size() > 88)
	{
		debug(LOG_LOBBY, "Invalid challenge length: %zu", check.challenge.size());
		return tl::unexpected(LobbyConnectionCheckRequestError::InvalidRequest);
	}
	ordered_json answer;
	// The default lobby gets a signed answer; any other gets just the game id, with no use of the
	// identity key.
	if (isDefaultLobby)
		answer = LobbyConnectCheckResponse(hostGameContext.gameId, hostName.toUtf8(), identity, check);
	else
		answer = ordered_json{{"gid", getCurrentGameId().value_or(std::string())}};
	return compactText(answer);
}
} // namespace

// Creates the object through make_shared, which gives weakSelf the shared owner it depends on.
std::shared_ptr<LobbyServerHostingHandlerProtocol>
MakeLobbyHostListingHandler(const std::string &lobbyAddress,
                            LobbyServerHostingHandlerProtocol::EventCallbacks callbacks)
{
	return std::make_shared<LobbyServerHostingHandlerImpl>(lobbyAddress, std::move(callbacks));
}
} // namespace netlobby
