// The controller of one join attempt: the ways to reach the host tried in turn, what the join handshake
// (joinhandshake.h) comes to, and the root form of the joining screen that shows how the attempt goes.
//
// Design: everything runs on the main thread in the widget pass; only the result of an asynchronous connection
// open arrives on the provider's thread and is handed over as a main-thread task. Callbacks that outlive a step
// hold weak pointers and do nothing once the controller is gone.
#pragma once

#include "lib/framework/crypto.h"
#include "lib/framework/vxstring.h"
#include "lib/netplay/joindescription.h"
#include "lib/netplay/netqueue.h"
#include "lib/widget/widget.h"

#include <tl/expected.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

class IClientConnection;
namespace netlobby
{
struct ConnectionType;
struct LobbyError;
class LobbyErrorResolutionData;
enum class IPVersion : uint8_t;
struct RequestJoinDetailsResults;
} // namespace netlobby
class IConnectionPollGroup;
class JoinHandshake;
struct JoinHandshakeOutcome;
class VxJoiningStatusForm;
struct OpenConnectionResult;

enum class JoiningState : uint8_t
{
	NeedsLobbyErrorResolve = 0,
	FetchingLobbyJoinInfo = 1,
	NeedsPassword = 2,
	AwaitingConnection = 3,
	AwaitingInitialNetcodeHandshakeAck = 4,
	ProcessingJoinMessages = 5,
	Failure = 6,
	SuccessPendingClose = 7,
	Success = 8,
};
// The name in logs, the description in the time-out message (empty for 7, 8) and the short name there.
const char *joiningStateLogName(JoiningState state);
const char *joiningStateDescription(JoiningState state);
const char *joiningStateShortName(JoiningState state);

struct InternalConnectionInfo
{
	JoinConnectionDescription desc;
	std::string joinToken;
};

class VxJoiningGameScreen_HandlerRoot : public W_CLICKFORM
{
public:
	struct FailureDetails
	{
		enum class Source : uint8_t
		{
			NetLobby = 0,
			HostRejection = 1,
			Internal = 2,
		};
		static FailureDetails makeFromInternalError(const VxString &text);
		static FailureDetails makeFromHostRejectionMessage(const VxString &text);
		static FailureDetails makeFromLobbyError(uint32_t code);
		static FailureDetails makeFromNetLobbyError(std::optional<netlobby::IPVersion> ipVersion,
		                                            const netlobby::LobbyError &error);
		static FailureDetails makeFromMultipleFailureDetails(Source source, const std::vector<FailureDetails> &list);
		// "[tag] message", or the message alone without a tag.
		VxString getResultMessage() const;

		VxString tag;
		VxString message;
		Source source = Source::Internal;
	};
	using SuccessFunc = std::function<void(const JoinConnectionDescription &)>;

	VxJoiningGameScreen_HandlerRoot(const W_FORMINIT *init);
	~VxJoiningGameScreen_HandlerRoot() override;

	static std::shared_ptr<VxJoiningGameScreen_HandlerRoot>
	make(const std::vector<JoinConnectionDescription> &descriptions, const VxString &playerName,
	     const EcKey &playerIdentity, bool asSpectator, const ExpectedHostProperties &expected, SuccessFunc onSuccess,
	     std::function<void()> onFailure);

	// Asks the lobby server for the game's join details first, then tries what it answers.
	static std::shared_ptr<VxJoiningGameScreen_HandlerRoot>
	makeWithLobbyGame(const std::string &lobbyAddress, const std::string &gameId, const VxString &playerName,
	                  const EcKey &playerIdentity, bool asSpectator, const ExpectedHostProperties &expected,
	                  const std::vector<netlobby::ConnectionType> *connectionTypes, SuccessFunc onSuccess,
	                  std::function<void()> onFailure);
	// Which IP versions a listing with these connection types is asked about (none: both).
	static std::optional<netlobby::IPVersion>
	lobbyJoinIPVersion(const std::vector<netlobby::ConnectionType> *connectionTypes);
	// The lobby's answer (delivered on the main thread).
	void handleLobbyRequestJoinResult(const std::string &lobbyAddress, const std::string &gameId,
	                                  std::optional<netlobby::IPVersion> ipVersion,
	                                  tl::expected<netlobby::RequestJoinDetailsResults, netlobby::LobbyError> result);
	static std::vector<InternalConnectionInfo>
	convertLobbyGameDetailsToInternalConnectionList(const netlobby::RequestJoinDetailsResults &joinDetails);

	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;

	void setConnectionList(std::vector<InternalConnectionInfo> list);
	void startAttemptingConnections();
	// The per-frame step (run calls it unless Escape was pressed).
	void processJoining();
	void handleFailure(const FailureDetails &details);
	static std::vector<InternalConnectionInfo>
	convertConnectionDescriptionsToInternalConnectionList(const std::vector<JoinConnectionDescription> &descriptions);

	JoiningState state() const { return currentJoiningState; }
	const std::vector<InternalConnectionInfo> &connections() const { return connectionList; }
	const std::shared_ptr<VxJoiningStatusForm> &status() const { return statusForm; }
	// The text shown for the last failure.
	const VxString &lastFailureText() const { return lastFailure; }

	std::function<void()> onClickedFunc;
	std::function<void()> onCancelPressed;

private:
	static std::shared_ptr<VxJoiningGameScreen_HandlerRoot>
	makeInternal(const VxString &playerName, const EcKey &playerIdentity, bool asSpectator,
	             const ExpectedHostProperties &expected, SuccessFunc onSuccess, std::function<void()> onFailure);
	void initialize();
	void applyExpectedHostProps();
	void requestLobbyJoin(const std::string &lobbyAddress, const std::string &gameId,
	                      std::optional<netlobby::IPVersion> ipVersion,
	                      std::shared_ptr<netlobby::LobbyErrorResolutionData> resolutionData);
	void attemptToOpenConnection(size_t index);
	// On the connecting thread: the version is written as soon as the connection is open.
	static void sendVersionOnOpen(OpenConnectionResult &result, bool noDelay);
	// Hands a result over to the main thread, from any thread; the controller is held weakly until it is there.
	static void processOpenConnectionResultOnMainThread(std::weak_ptr<WIDGET> controller, size_t index,
	                                                    OpenConnectionResult &&result);
	void processOpenConnectionResult(size_t index, OpenConnectionResult &&result);
	void tryNextConnectionOption(size_t index, std::error_code errorCode, const std::string &errorText);
	void closeConnectionAttempt();
	void updateJoiningStatus(const VxString &text);
	void handleSuccess();
	void handleJoinTimeoutError();
	void failWithInternalError(const char *text);

	// What the handshake came to: success, failure, the password prompt or the redirect.
	void handleHandshakeOutcome(const JoinHandshakeOutcome &outcome);
	void promptForPassword();
	// Shows the prompt that answers the lobby's challenge; the answer asks the lobby again.
	void handleLobbyErrorResolve(const std::shared_ptr<WIDGET> &widget);

	PIELIGHT backgroundColour;
	std::vector<InternalConnectionInfo> connectionList;
	VxString playerName;
	EcKey playerIdentity;
	ExpectedHostProperties expectedHostProps;
	bool asSpectator = false;
	char joinPassword[64] = {};
	size_t currentConnectionIdx = 0;
	bool redirectHandled = false;
	SuccessFunc onSuccessFunc;
	std::function<void()> onFailureFunc;
	JoiningState currentJoiningState = JoiningState::AwaitingConnection;
	uint64_t connectionStartTime = 0;
	IClientConnection *clientConnection = nullptr;
	std::unique_ptr<IConnectionPollGroup> connectionPollGroup;
	NETQUEUE joinQueue;
	std::unique_ptr<NetQueuePair> joinQueuePair;
	std::unique_ptr<JoinHandshake> handshake; // over the connection being tried, once it is open
	std::chrono::steady_clock::time_point screenOpenedTime;
	const std::chrono::milliseconds minimumDisplayTime{300};
	std::shared_ptr<VxJoiningStatusForm> statusForm;
	VxString lastFailure;
};
