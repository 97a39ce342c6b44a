// The first stage of joining a game listed by the lobby server: asking the lobby for the host's connections and
// join tokens, and turning its answer into the options to try or into one readable failure.
#include "src/screens/joiningscreen/joinflow.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netlobby/lobbyclient.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/screens/joiningscreen/joiningwidgets.h"
#include "src/screens/joiningscreen/lobbychallengeprompt.h"

#include <algorithm>
#include <cstdio>
#include <variant>

using FailureDetails = VxJoiningGameScreen_HandlerRoot::FailureDetails;

// The text is the error code, a colon and the localized message, or the error's own message when
// there is no localized one. An absent version leaves the first field empty, which is how a
// failure of the whole request is told from that of one version.
FailureDetails FailureDetails::makeFromNetLobbyError(std::optional<netlobby::IPVersion> ipVersion,
                                                     const netlobby::LobbyError &error)
{
	const auto localized = netlobby::GetLocalizedLobbyErrorMessage(error);
	const std::string text = error.code + ": " + (localized ? *localized : error.message);
	return FailureDetails{ipVersion ? VxString::fromUtf8(netlobby::to_string(*ipVersion)) : VxString(),
	                      VxString::fromUtf8(text), Source::NetLobby};
}

// Picks the IP version to ask the lobby for; nullopt means both. A list of ip4 and ip4 gives ip4,
// while ip4 and ip6 falls through to the setting. The list is looked at first, so an all-ip6 game
// gives ip6 whatever the setting says.
std::optional<netlobby::IPVersion>
VxJoiningGameScreen_HandlerRoot::lobbyJoinIPVersion(const std::vector<netlobby::ConnectionType> *connectionTypes)
{
	// An empty list has to be kept out, as all_of is true for an empty range and would answer ip4.
	if (connectionTypes && !connectionTypes->empty())
	{
		const auto allOf = [&](netlobby::IPVersion version)
		{
			return std::all_of(connectionTypes->begin(), connectionTypes->end(),
			                   [version](const netlobby::ConnectionType &type) { return type.ipVersion == version; });
		};
		if (allOf(netlobby::IPVersion::ip4))
			return netlobby::IPVersion::ip4;
		if (allOf(netlobby::IPVersion::ip6))
			return netlobby::IPVersion::ip6;
	}
	if (vex_getLobbyDisableIPv6())
		return netlobby::IPVersion::ip4;
	return std::nullopt;
}

std::shared_ptr<VxJoiningGameScreen_HandlerRoot>
VxJoiningGameScreen_HandlerRoot::makeWithLobbyGame(const std::string &lobbyAddress, const std::string &gameId,
                                                   const VxString &playerName, const EcKey &playerIdentity,
                                                   bool asSpectator, const ExpectedHostProperties &expected,
                                                   const std::vector<netlobby::ConnectionType> *connectionTypes,
                                                   SuccessFunc onSuccess, std::function<void()> onFailure)
{
	// The root must already be owned by a shared_ptr here, because requestLobbyJoin calls
	// shared_from_this. The null last argument of that call means there is no challenge answer
	// yet.
	auto root =
	    makeInternal(playerName, playerIdentity, asSpectator, expected, std::move(onSuccess), std::move(onFailure));
	root->requestLobbyJoin(lobbyAddress, gameId, lobbyJoinIPVersion(connectionTypes), nullptr);
	return root;
}

// Runs once for the first request and again for each challenge the player answers, then with
// resolutionData filled. Setting the state and status here therefore also takes the screen back
// out of the verification step.
void VxJoiningGameScreen_HandlerRoot::requestLobbyJoin(
    const std::string &lobbyAddress, const std::string &gameId, std::optional<netlobby::IPVersion> ipVersion,
    std::shared_ptr<netlobby::LobbyErrorResolutionData> resolutionData)
{
	currentJoiningState = JoiningState::FetchingLobbyJoinInfo;
	updateJoiningStatus(VxString::fromUtf8(_("Gathering connection details")));
	debug(LOG_INFO, "Gathering connection details (lobby gameId: %s)%s", gameId.c_str(),
	      ipVersion ? (" (" + netlobby::to_string(*ipVersion) + ")").c_str() : " (ip4 + ip6)");
	// The pending request holds the screen only weakly: closing the screen is not delayed by it,
	// and a reply that comes later finds no root and is dropped.
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	netlobby::RequestJoinDetails(
	    lobbyAddress, gameId, playerName, playerIdentity, asSpectator,
	    [weakSelf, lobbyAddress, gameId, ipVersion](netlobby::JoinDetailsResult result)
	    {
		    if (auto self = std::static_pointer_cast<VxJoiningGameScreen_HandlerRoot>(weakSelf.lock()))
			    self->handleLobbyRequestJoinResult(lobbyAddress, gameId, ipVersion, std::move(result));
	    },
	    ipVersion, std::move(resolutionData));
}

// Handles the reply in a fixed order: failure of the whole request, failures per IP version, a
// challenge to answer, then the connections. A challenge goes before usable connections: if ip4
// gave options and ip6 a resolvable error, the prompt is shown and the options are dropped, since
// the answer starts a new request.
void VxJoiningGameScreen_HandlerRoot::handleLobbyRequestJoinResult(
    const std::string &lobbyAddress, const std::string &gameId, std::optional<netlobby::IPVersion> ipVersion,
    tl::expected<netlobby::RequestJoinDetailsResults, netlobby::LobbyError> result)
{
	if (!result.has_value())
	{
		handleFailure(FailureDetails::makeFromNetLobbyError(std::nullopt, result.error()));
		return;
	}
	const netlobby::RequestJoinDetailsResults &details = *result;
	std::vector<InternalConnectionInfo> options = convertLobbyGameDetailsToInternalConnectionList(details);
	std::vector<FailureDetails> failures;
	// These point into result, which lives until this method returns, so they must not be kept by
	// the callback below.
	std::vector<const netlobby::LobbyError *> lobbyErrors;
	bool resolvable = false;
	// The fixed order decides both the order of the failure lines and which challenge is shown
	// first.
	for (const netlobby::IPVersion version : {netlobby::IPVersion::ip4, netlobby::IPVersion::ip6})
	{
		const auto failure = details.failures.find(version);
		if (failure == details.failures.end())
			continue;
		if (const auto *connectivity =
		        std::get_if<netlobby::RequestJoinDetailsResults::ConnectivityFailure>(&failure->second))
		{
			// N_ only marks the texts for translation; the lookup happens when one is used. Kind 1
			// gives "Timeout", and a kind outside 0 to 2 gives "Unknown error" instead of reading
			// past the array.
			static const char *const kinds[] = {N_("Could Not Connect"), N_("Timeout"), N_("Error")};
			const char *kind =
			    connectivity->kind >= 0 && connectivity->kind <= 2 ? _(kinds[connectivity->kind]) : "Unknown error";
			char line[1024];
			snprintf(line, sizeof(line), "[%s] %s: %s", netlobby::to_string(version).c_str(), kind,
			         connectivity->details.c_str());
			failures.push_back(FailureDetails{VxString(), VxString::fromUtf8(line), FailureDetails::Source::Internal});
			continue;
		}
		// With a connectivity failure ruled out, the variant must hold a LobbyError; std::get
		// throws otherwise.
		const auto &error = std::get<netlobby::LobbyError>(failure->second);
		debug(LOG_NET, "%s: %s", error.code.c_str(), error.message.c_str());
		resolvable = resolvable || error.isResolvableLobbyError();
		lobbyErrors.push_back(&error);
		failures.push_back(FailureDetails::makeFromNetLobbyError(version, error));
	}
	if (resolvable)
	{
		// The prompt ends up inside this root's own status form, so a strong pointer in its
		// callback could keep the root alive through itself.
		std::weak_ptr<WIDGET> weakSelf = shared_from_this();
		const auto answered = [weakSelf, lobbyAddress, gameId,
		                       ipVersion](std::shared_ptr<netlobby::LobbyErrorResolutionData> resolutionData)
		{
			auto self = std::static_pointer_cast<VxJoiningGameScreen_HandlerRoot>(weakSelf.lock());
			ASSERT_OR_RETURN(, self != nullptr, "No parent form?");
			self->requestLobbyJoin(lobbyAddress, gameId, ipVersion, std::move(resolutionData));
		};
		// One prompt is shown at a time: the first error that yields a widget wins. If none does,
		// the method goes on as if the errors could not be resolved.
		for (const netlobby::LobbyError *error : lobbyErrors)
		{
			if (auto widget = GetLobbyErrorResolveWidget(*error, answered))
			{
				handleLobbyErrorResolve(widget);
				return;
			}
		}
		debug(LOG_LOBBY, "Have resolvable lobby error, but unable to create widget to resolve it - skipping");
	}
	// Failures are reported only when there is nothing left to try. With one ip4 option and a
	// failed ip6 lookup, the join goes ahead and the ip6 failure is not shown.
	if (options.empty())
	{
		if (!failures.empty())
			handleFailure(FailureDetails::makeFromMultipleFailureDetails(FailureDetails::Source::NetLobby, failures));
		else
			handleFailure(
			    FailureDetails::makeFromInternalError(VxString::fromUtf8(_("No supported connection details"))));
		return;
	}
	// The list has to be in place before the attempts start, as startAttemptingConnections is
	// given no arguments.
	setConnectionList(std::move(options));
	startAttemptingConnections();
}

void VxJoiningGameScreen_HandlerRoot::handleLobbyErrorResolve(const std::shared_ptr<WIDGET> &widget)
{
	ASSERT_OR_RETURN(, widget != nullptr, "Null lobbyErrorResolveWidget");
	currentJoiningState = JoiningState::NeedsLobbyErrorResolve;
	updateJoiningStatus(VxString::fromUtf8(_("The host has requested additional verification")));
	statusForm->displayResolvableJoinErrorWidget(widget);
	// The prompt changes what the form contains, so the layout is worked out again after it has
	// been put in.
	statusForm->callCalcLayout();
}

std::vector<InternalConnectionInfo> VxJoiningGameScreen_HandlerRoot::convertLobbyGameDetailsToInternalConnectionList(
    const netlobby::RequestJoinDetailsResults &joinDetails)
{
	std::vector<InternalConnectionInfo> list;
	// Connections and tokens belong together by index. With unequal counts no pair can be relied
	// on, so the result is empty and the caller reports a failure instead of joining with a wrong
	// token.
	if (joinDetails.connections.size() != joinDetails.joinTokens.size())
	{
		ASSERT(false, "Not the same number of connections (%zu) and join info (%zu)", joinDetails.connections.size(),
		       joinDetails.joinTokens.size());
		return list;
	}
	for (size_t i = 0; i < joinDetails.connections.size(); ++i)
	{
		const netlobby::ConnectionInfo &connection = joinDetails.connections[i];
		// Drops this one connection; the others keep their own tokens because both arrays are read
		// with the same i.
		if (connection.host.empty())
		{
			ASSERT(false, "Missing host");
			continue;
		}
		// Only methods 0 and 1 are carried over into JoinConnectionType. Others are skipped
		// without a message, so a reply made up of those alone ends as an empty list.
		const auto method = static_cast<uint8_t>(connection.type.method);
		if (method > 1)
			continue;
		list.push_back(InternalConnectionInfo{
		    JoinConnectionDescription(static_cast<JoinConnectionDescription::JoinConnectionType>(method),
		                              connection.host, connection.port),
		    joinDetails.joinTokens[i]});
	}
	return list;
}
