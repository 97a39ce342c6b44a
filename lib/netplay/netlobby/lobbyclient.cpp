/*
 * Fetches a lobby's game list and asks for the join details of one game over HTTP. Both entry
 * points start from makeLobbyRequest, read replies in the request's callbacks and hand the outcome
 * to the caller through postToMain. EnumerateGames feeds a 200 body line by line to ListReader and
 * turns other replies into a LobbyError. RequestJoinDetails sends one request per IP version;
 * these share a PendingJoinRequestData, whose mutex guards the outcomes until the last one is in
 * and a single result is posted.
 */
#include "lib/netplay/netlobby/lobbyclient.h"

#include "lib/framework/debug.h"
#include "lib/framework/version.h"
#include "lib/netplay/netlobby/attestation.h"
#include "lib/sdl/vxthreads.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace netlobby
{
namespace
{
// Every lobby request names the game as its origin; the lobby server expects this value.
constexpr const char *kLobbyOrigin = "vexmoor-game";
constexpr uint32_t kLobbyConnectTimeoutMs = 10000;
// However slowly a lobby answers, a request ends after this long.
constexpr uint32_t kLobbyRequestTimeoutMs = 60000;
// Lobby records nest a few levels deep; a parsed value is copied and destroyed by recursion, so a reply nested far
// deeper (a few megabytes of brackets) is refused before it is parsed.
constexpr size_t kMaxReplyNesting = 32;

// Whether the JSON text nests its arrays and objects no deeper than the limit (brackets inside strings aside).
bool nestingWithin(std::string_view text, size_t limit)
{
	// Counts open brackets without matching their kinds, since the parser rejects mismatched text
	// afterwards. A stray closing bracket at depth 0 is ignored, as the unsigned count would wrap.
	size_t depth = 0;
	bool inString = false, escaped = false;
	for (const char c : text)
	{
		// Inside a string only an unescaped quote matters. A backslash covers just the next
		// character, so an escaped quote does not end the string and a bracket after it is still
		// not counted.
		if (inString)
		{
			if (escaped)
				escaped = false;
			else if (c == '\\')
				escaped = true;
			else if (c == '"')
				inString = false;
		}
		else if (c == '"')
			inString = true;
		else if (c == '[' || c == '{')
		{
			// With a limit of 32, the thirty-third open bracket ends the scan at once.
			if (++depth > limit)
				return false;
		}
		else if ((c == ']' || c == '}') && depth > 0)
			--depth;
	}
	return true;
}

const std::string &userAgent()
{
	static const std::string agent = buildUserAgentString();
	return agent;
}

// Reading the game list's JSON lines: false stops the reading.
struct ListReader
{
	std::optional<size_t> maxListings;
	std::optional<NetcodeVer> netcodeVersion;
	ListResponse response;
	// Set once a header has been read, even one with an empty text, so that later headers are
	// skipped.
	std::optional<std::string> motd;

	// Text that is no JSON, or JSON that is no object, ends the list with what was gathered so
	// far. An object that fails as a header or a listing is logged and skipped, and reading goes
	// on.
	bool readLine(std::string_view line)
	{
		json value;
		if (!nestingWithin(line, kMaxReplyNesting))
		{
			logErrorOnMainThread("Failed to parse JSON response: ", "nested too deeply");
			return false;
		}
		try
		{
			value = json::parse(line.begin(), line.end());
		}
		catch (const json::exception &e)
		{
			logErrorOnMainThread("Failed to parse JSON response: ", e.what());
			return false;
		}
		if (!value.is_object())
		{
			ASSERT(false, "Received non-object item");
			return false;
		}
		auto type = value.find("type");
		if (type != value.end() && type->is_string() && type->get<std::string>() == "header")
		{
			if (motd)
				return true;
			try
			{
				// Assigned only after the member was read, so a header without a usable text
				// leaves motd unset and a later header can still supply it.
				motd = value.at("motd").get<std::string>();
				response.motd = *motd;
			}
			catch (const json::exception &e)
			{
				debug(LOG_NEVER, "%s", value.dump().c_str());
				logErrorOnMainThread("Invalid header: ", e.what());
			}
			return true;
		}
		GameListing listing;
		try
		{
			value.get_to(listing);
		}
		catch (const json::exception &e)
		{
			debug(LOG_NEVER, "%s", value.dump().c_str());
			logErrorOnMainThread("Invalid listing: ", e.what());
			return true;
		}
		// Listings of another netcode version are dropped before the count below, so maxListings
		// counts only those kept: with a limit of 2, the second kept listing stops the reading.
		if (!netcodeVersion || listing.details.netcodeVersion == *netcodeVersion)
			response.games.push_back(std::move(listing));
		return !(maxListings && response.games.size() >= *maxListings);
	}

	void readBody(const MemoryStruct &body)
	{
		// The lines are views into body rather than copies, so they must not outlive this call.
		std::string_view all(body.memory, body.size);
		size_t start = 0;
		while (start < all.size())
		{
			size_t end = all.find('\n', start);
			// The last line may lack its newline. For the text "a\nb" the second search finds
			// nothing, end becomes 3, and start moves to 4, which ends the loop.
			if (end == std::string_view::npos)
				end = all.size();
			if (!readLine(all.substr(start, end - start)))
				return;
			start = end + 1;
		}
	}
};
} // namespace

std::string statusMessage(long status)
{
	// The prefix takes 13 characters and a 64-bit number at most 20, so the text fits with its
	// terminator.
	char buffer[64];
	const int written = snprintf(buffer, sizeof(buffer), "Status Code: %ld", status);
	return written < 0 ? std::string() : std::string(buffer);
}

json parseReply(const std::shared_ptr<MemoryStruct> &data)
{
	if (!nestingWithin(std::string_view(data->memory, data->size), kMaxReplyNesting))
	{
		logErrorOnMainThread("Failed to parse JSON response: ", "nested too deeply");
		// A null value makes the later reading of a LobbyError or RequestJoinResponse throw, so
		// callers meet an unreadable body in the same catch as a mistyped one.
		return json();
	}
	try
	{
		return json::parse(data->memory, data->memory + data->size);
	}
	catch (const json::exception &e)
	{
		logErrorOnMainThread("Failed to parse JSON response: ", e.what());
		return json();
	}
}

void postToMain(std::function<void()> func)
{
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC(std::move(func)));
}

std::string lobbyBaseURL(const std::string &lobbyAddress)
{
	if (lobbyAddress.find("://") != std::string::npos)
		return lobbyAddress;
	return "https://" + lobbyAddress;
}

void logErrorOnMainThread(const std::string &text, const char *detail)
{
	// Joined before posting, because detail is often an exception's what() text, which is gone by
	// the time the task runs.
	std::string line = text + (detail ? detail : "");
	postToMain([line]() { debug(LOG_LOBBY, "%s", line.c_str()); });
}

URLDataRequest makeLobbyRequest(const std::string &url, const char *caller)
{
	URLDataRequest request;
	request.url = url;
	request.userAgent = userAgent();
	request.noProxy = true;
	request.noFollowLocation = true;
	request.connectTimeoutMs = kLobbyConnectTimeoutMs;
	request.transferTimeoutMs = kLobbyRequestTimeoutMs;
	request.setRequestHeader("Origin", kLobbyOrigin);
	// The caller text goes into the query as it is, without encoding, so it must hold only
	// characters valid there, such as "list".
	request.setRequestHeader("Referer", std::string(getProjectWebAddress()) + "?vx_internal=" + caller);
	return request;
}

bool EnumerateGames(const std::string &lobbyAddress, std::function<void(ListResult)> callback,
                    std::optional<size_t> maxListings, std::optional<NetcodeVer> netcodeVersion)
{
	URLDataRequest request = makeLobbyRequest(lobbyBaseURL(lobbyAddress) + "/api/v1/games", "list");
	request.setRequestHeader("Accept", "application/jsonl");
	// This is 20 × 1024 × 1024, ten times the limit set for a join reply.
	request.maxDownloadSizeLimit = 20971520;
	// Captured by value, because the callbacks run after this function has returned.
	request.onSuccess = [callback, maxListings, netcodeVersion](const std::string &, const HTTPResponseDetails &details,
	                                                            const std::shared_ptr<MemoryStruct> &data)
	{
		long status = details.httpStatusCode();
		if (status == 200)
		{
			// A 200 reply counts as success whatever its body holds; if reading stops early, the
			// caller gets the listings read up to there.
			ListReader reader{maxListings, netcodeVersion, {}, {}};
			reader.readBody(*data);
			postToMain([callback, list = std::move(reader.response)]() { callback(list); });
			return URLRequestHandlingBehavior::done();
		}
		// The reply is moved to the main thread, never copied on the request thread.
		postToMain(
		    [callback, status, body = parseReply(data)]()
		    {
			    // The body's own error wins. Failing that, 429 becomes RATE_LIMITED, and other
			    // statuses become GENERIC_ERROR, so an unreadable 503 reply gives "Status Code:
			    // 503". A failed read may leave error half filled, which is why it is replaced as
			    // a whole.
			    LobbyError error;
			    bool read = false;
			    try
			    {
				    body.get_to(error);
				    read = true;
			    }
			    catch (const json::exception &)
			    {
			    }
			    if (!read && status == 429)
			    {
				    error = LobbyError{"RATE_LIMITED", "Rate limit exceeded. Please try again later.", nullptr};
				    read = true;
			    }
			    if (read)
			    {
				    debug(LOG_LOBBY, "Lobby returned error: (%ld) [%s] %s", status, error.code.c_str(),
				          error.message.c_str());
			    }
			    else
			    {
				    error = LobbyError{"GENERIC_ERROR", statusMessage(status), nullptr};
				    debug(LOG_LOBBY, "Lobby error: (%ld)", status);
			    }
			    callback(tl::unexpected(error));
		    });
		return URLRequestHandlingBehavior::done();
	};
	request.onFailure =
	    [callback](const std::string &, URLRequestFailureType type, const std::shared_ptr<HTTPResponseDetails> &details)
	{
		// Without response details the status is 0, and the message reads "Status Code: 0".
		long status = details ? details->httpStatusCode() : 0;
		postToMain(
		    [callback, type, status]()
		    {
			    debug(LOG_LOBBY, "Lobby connection error: %s (%ld)", to_string(type), status);
			    callback(tl::unexpected(LobbyError{"SERVER_CONNECTION_FAILURE", statusMessage(status), nullptr}));
		    });
	};
	// Tells only whether the request was queued; the list or the error comes later through the
	// callback.
	return urlRequestData(request) != nullptr;
}

PendingJoinRequestData::PendingJoinRequestData(const std::vector<IPVersion> &versions, JoinDetailsCallback callback)
    : callback(std::move(callback))
{
	// The keys are fixed here, and record ignores a version that is not among them.
	for (IPVersion version : versions)
		answered[version] = false;
}

void PendingJoinRequestData::record(IPVersion version, const std::function<void()> &store)
{
	bool allAnswered = false;
	{
		// store runs under this lock, so the handlers can write to results without locking. It
		// must not call record or DispatchResultsIfReady, as the mutex is not recursive.
		std::lock_guard<std::mutex> guard(lock);
		auto entry = answered.find(version);
		if (entry == answered.end() || entry->second)
			return;
		entry->second = true;
		store();
		allAnswered = std::all_of(answered.begin(), answered.end(), [](const auto &a) { return a.second; });
	}
	// Called after the guard is gone, because DispatchResultsIfReady takes the same lock. With ip4
	// and ip6 pending, the first outcome leaves allAnswered false and the second one dispatches.
	if (allAnswered)
		DispatchResultsIfReady();
}

void PendingJoinRequestData::HandleResponseSuccess(IPVersion version, json &&body)
{
	record(version,
	       [&]()
	       {
		       RequestJoinResponse response;
		       try
		       {
			       body.get_to(response);
		       }
		       catch (const json::exception &)
		       {
			       // An unreadable reply fails only its own version, so connections found through
			       // the other one still reach the caller.
			       results.failures[version] =
			           LobbyError{"RESPONSE_PARSE_ERROR", "Invalid or unrecognized response", nullptr};
			       return;
		       }
		       for (auto &connection : response.connections)
		       {
			       // The token is repeated for each connection to keep both lists parallel: two
			       // connections with token A and then one with B give the tokens A, A, B.
			       results.connections.push_back(connection);
			       results.joinTokens.push_back(response.joinToken);
		       }
	       });
}

void PendingJoinRequestData::HandleResponseError(IPVersion version, int64_t status, json &&body)
{
	record(version,
	       [&]()
	       {
		       LobbyError error;
		       try
		       {
			       body.get_to(error);
		       }
		       catch (const json::exception &)
		       {
			       // A body that was no JSON arrives here as null and also ends in this generic
			       // error.
			       error = LobbyError{"GENERIC_ERROR", statusMessage(static_cast<long>(status)), nullptr};
		       }
		       results.failures[version] = error;
	       });
}

void PendingJoinRequestData::HandleFailure(IPVersion version, URLRequestFailureType type, const std::string &text)
{
	record(version,
	       [&]()
	       {
		       RequestJoinDetailsResults::ConnectivityFailure failure;
		       // A request that could not be queued comes in as TRANSFER_FAILED and so gets kind
		       // 2.
		       failure.kind = type == URLRequestFailureType::COULDNT_CONNECT     ? 0
		                      : type == URLRequestFailureType::OPERATION_TIMEOUT ? 1
		                                                                         : 2;
		       failure.details = text;
		       results.failures[version] = failure;
	       });
}

void PendingJoinRequestData::DispatchResultsIfReady()
{
	std::optional<RequestJoinDetailsResults> ready;
	{
		std::lock_guard<std::mutex> guard(lock);
		if (std::all_of(answered.begin(), answered.end(), [](const auto &a) { return a.second; }))
		{
			// Taken out under the lock but posted after its release, so the lock is not held while
			// the task is queued.
			ready = std::move(results);
			results = {};
		}
	}
	if (ready)
		postToMain([cb = callback, value = std::move(*ready)]() { cb(value); });
}

bool RequestJoinDetails(const std::string &lobbyAddress, const std::string &gameId, const VxString &playerName,
                        const EcKey &identity, bool asSpectator, JoinDetailsCallback callback,
                        std::optional<IPVersion> ipVersion, std::shared_ptr<LobbyErrorResolutionData> errorResolution)
{
	URLDataRequest base = makeLobbyRequest(
	    lobbyBaseURL(lobbyAddress) + "/api/v1/game/" + urlEncode(gameId.c_str()) + "/request-join", "request.join");
	base.setRequestHeader("Accept", "application/json");
	base.maxDownloadSizeLimit = 2097152;
	base.retryPolicy.backoffStepMs = 2000;
	base.retryPolicy.maxDelayMs = 10000;
	base.retryPolicy.maxRetries = 1;
	// Together with maxRetries, a rate-limited request is tried once more before its outcome is
	// recorded.
	base.retryPolicy.retryOnHTTPStatusCodes = {429};

	ordered_json body = ordered_json::object();
	body["asSpec"] = asSpectator;
	// Only the default lobby server gets an attestation; for other lobbies the body has no
	// "attest" member.
	if (isDefaultLobbyServerAddress(lobbyAddress))
	{
		ordered_json attestation = RequestAttestation(playerName.toUtf8(), identity, lobbyAddress, gameId);
		ASSERT(attestation.is_object(), "Not an object?");
		body["attest"] = attestation;
	}
	if (errorResolution)
	{
		// An answer of another kind is logged and left out, and the request still goes ahead.
		// Dumping and parsing again turns the json value into an ordered_json one.
		if (auto answer = std::dynamic_pointer_cast<LobbyErrorResolutionJsonData>(errorResolution))
			body["captcha"] = ordered_json::parse(answer->value().dump());
		else
			debug(LOG_LOBBY, "errorResolution was unexpected type?");
	}
	// Written once, so all versions send the same body. The replace handler puts a substitute
	// character where a string holds invalid UTF-8, instead of throwing.
	const std::string bodyText = body.dump(-1, ' ', false, json::error_handler_t::replace);

	std::vector<IPVersion> versions;
	if (ipVersion)
		versions.push_back(*ipVersion);
	else
		versions = {IPVersion::ip4, IPVersion::ip6};
	// The request callbacks share ownership, which keeps the collected state alive after this
	// function returns. The callback is moved in here and must not be used below.
	auto pending = std::make_shared<PendingJoinRequestData>(versions, std::move(callback));
	size_t refused = 0;
	for (IPVersion version : versions)
	{
		URLDataRequest request = base;
		request.setPost(std::string(bodyText));
		request.protocol = version == IPVersion::ip4 ? IPv4 : IPv6;
		request.onSuccess = [pending, version](const std::string &, const HTTPResponseDetails &details,
		                                       const std::shared_ptr<MemoryStruct> &data)
		{
			// Parsed before the handlers take the lock, so a large body does not hold up the other
			// version.
			json value = parseReply(data);
			if (details.httpStatusCode() == 200)
				pending->HandleResponseSuccess(version, std::move(value));
			else
				pending->HandleResponseError(version, details.httpStatusCode(), std::move(value));
			return URLRequestHandlingBehavior::done();
		};
		request.onFailure = [pending, version](const std::string &, URLRequestFailureType type,
		                                       const std::shared_ptr<HTTPResponseDetails> &details)
		{ pending->HandleFailure(version, type, details ? details->errorDescription() : std::string()); };
		if (!urlRequestData(request))
		{
			// A refused request must still be recorded; otherwise its flag would stay false and
			// the other version's result would never be posted.
			pending->HandleFailure(version, URLRequestFailureType::TRANSFER_FAILED, "Unable to dispatch request");
			++refused;
		}
	}
	// With two versions, one refusal still gives true and two give false. Even on false the
	// callback is posted, carrying a failure for each version.
	return refused < versions.size();
}
} // namespace netlobby
