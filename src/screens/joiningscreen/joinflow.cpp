// The join flow controller: ordering and trying the ways to reach a host, the time-outs, success and failure, and
// what the handshake over an opened connection comes to.
#include "src/screens/joiningscreen/joinflow.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/neterrors.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "lib/widget/screen.h"
#include "src/screens/joiningscreen/joinhandshake.h"
#include "src/screens/joiningscreen/joiningscreen.h"
#include "src/screens/joiningscreen/joiningwidgets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

namespace
{
// The texts for one joining state. logName and shortName are shown untranslated; description is
// marked for translation in the table and translated when it is asked for.
struct StateTexts
{
	const char *logName;
	const char *description;
	const char *shortName;
};

// Indexed by the numeric value of JoiningState, so the rows must stay in the order of the enum. A
// state added in the middle of the enum needs its row at the same place, or later states get the
// wrong texts.
const StateTexts stateTexts[] = {
    {"NeedsLobbyErrorResolve", N_("Waiting for lobby error resolution"), "NeedsLobbyErrorResolve"},
    {"FetchingJoinInfo", N_("Waiting for join info"), "FetchingJoinInfo"},
    {"NeedsPassword", N_("Waiting for correct join password"), "NeedsPassword"},
    {"AwaitingConnection", N_("Attempting to connect"), "PendingConnect"},
    {"AwaitingInitialNetcodeHandshakeAck", N_("Establishing connection handshake"), "NetcodeHandshake"},
    {"ProcessingJoinMessages", N_("Coordinating join with host"), "ProcessingJoin"},
    {"Failure", N_("Join attempt failed"), "Failure"},
    {"SuccessPendingClose", "", "SuccessPendingClose"},
    {"Success", "", "Success"},
};

// Returns null for a value beyond the table, which the three accessors below turn into an empty
// string. A negative value becomes a huge index in the cast and is caught by the same test.
const StateTexts *textsOf(JoiningState state)
{
	const size_t index = static_cast<size_t>(state);
	return index < std::size(stateTexts) ? &stateTexts[index] : nullptr;
}

// Limits the whole handshake on one opened connection, while kOpenTimeout limits the opening
// before it. One option can therefore take up to about 25 seconds before the next is tried.
constexpr uint64_t kHandshakeTimeoutMs = 10000;
constexpr std::chrono::milliseconds kOpenTimeout{15000};
} // namespace

const char *joiningStateLogName(JoiningState state)
{
	const StateTexts *texts = textsOf(state);
	return texts ? texts->logName : "";
}

const char *joiningStateDescription(JoiningState state)
{
	const StateTexts *texts = textsOf(state);
	// The empty description must not go through the translation call: gettext answers an empty key
	// with the catalogue's header text.
	return texts && texts->description[0] ? _(texts->description) : "";
}

const char *joiningStateShortName(JoiningState state)
{
	const StateTexts *texts = textsOf(state);
	return texts ? texts->shortName : "";
}

// ---- FailureDetails ----

using FailureDetails = VxJoiningGameScreen_HandlerRoot::FailureDetails;

FailureDetails FailureDetails::makeFromInternalError(const VxString &text)
{
	return FailureDetails{VxString(), text, Source::Internal};
}

FailureDetails FailureDetails::makeFromHostRejectionMessage(const VxString &text)
{
	return FailureDetails{VxString(), text, Source::HostRejection};
}

// Turns a numeric join error into a translated message. Codes without a case of their own get the
// general connection error; 6 and 9 get it too, but also raise an assertion because they are not
// expected from a host. Code 0 gives an empty message.
FailureDetails FailureDetails::makeFromLobbyError(uint32_t code)
{
	const char *text = "";
	switch (code)
	{
	case 0:
		break;
	case 2:
		text = _("Game is full");
		break;
	case 4:
		text = _("You were kicked!");
		break;
	case 5:
		text = _("Your game version does not match the host");
		break;
	case 6:
	case 9:
		ASSERT(false, "Unexpected lobby error from host join: %d", static_cast<int>(code));
		text = _("Connection Error");
		break;
	case 7:
		text = _("Host has dropped connection!");
		break;
	case 8:
		text = _("The host rejected your connection due to invalid data");
		break;
	default:
		text = _("Connection Error");
		break;
	}
	return FailureDetails{VxString(), VxString::fromUtf8(text), Source::Internal};
}

// Joins several failures into one message with a line for each distinct text, in order of first
// appearance. Entries tagged A and B that both say "Game is full" become one untagged line; with
// different texts they become "[A] ..." and "[B] ...". A single entry keeps its tag and only its
// source is replaced. An empty list gives an empty message.
FailureDetails FailureDetails::makeFromMultipleFailureDetails(Source source, const std::vector<FailureDetails> &list)
{
	if (list.size() == 1)
	{
		FailureDetails copy = list.front();
		copy.source = source;
		return copy;
	}
	std::vector<FailureDetails> kept;
	for (const FailureDetails &entry : list)
	{
		auto same = std::find_if(kept.begin(), kept.end(),
		                         [&](const FailureDetails &k) { return k.message == entry.message; });
		if (same == kept.end())
			kept.push_back(entry);
		else
			same->tag = VxString(); // the same failure on several IP versions shows without a version
	}
	FailureDetails result{VxString(), VxString(), source};
	for (size_t i = 0; i < kept.size(); ++i)
	{
		if (i > 0)
			result.message += "\n";
		result.message += kept[i].getResultMessage();
	}
	return result;
}

VxString FailureDetails::getResultMessage() const
{
	if (tag.isEmpty())
		return message;
	return VxString::fromUtf8("[" + tag.toUtf8() + "] " + message.toUtf8());
}

// ---- creation ----

VxJoiningGameScreen_HandlerRoot::VxJoiningGameScreen_HandlerRoot(const W_FORMINIT *init)
    : W_CLICKFORM(init), backgroundColour(pal_RGBA(0, 0, 0, 0x50))
{
}

// Closes whatever connection is still held. A result that arrives later finds the weak pointer
// expired and is dropped, so destroying the controller during an attempt needs no waiting for the
// connecting thread.
VxJoiningGameScreen_HandlerRoot::~VxJoiningGameScreen_HandlerRoot()
{
	closeConnectionAttempt();
	currentJoiningState = JoiningState::Failure;
}

std::shared_ptr<VxJoiningGameScreen_HandlerRoot>
VxJoiningGameScreen_HandlerRoot::makeInternal(const VxString &playerName, const EcKey &playerIdentity,
                                              bool asSpectator, const ExpectedHostProperties &expected,
                                              SuccessFunc onSuccess, std::function<void()> onFailure)
{
	W_FORMINIT init;
	init.style = WFORM_CLICKABLE;
	init.x = 0;
	init.y = 0;
	// The clamp matters because the field is unsigned: a screen width of 0 would give -1 and wrap
	// to 65535.
	init.width = static_cast<uint16_t>(std::max(0, static_cast<int>(widgScreenWidth()) - 1));
	init.height = static_cast<uint16_t>(std::max(0, static_cast<int>(widgScreenHeight()) - 1));
	init.calcLayout = [](WIDGET *psWidget)
	{ psWidget->setGeometry(0, 0, static_cast<int>(widgScreenWidth()), static_cast<int>(widgScreenHeight())); };
	auto root = std::make_shared<VxJoiningGameScreen_HandlerRoot>(&init);
	root->playerName = playerName;
	root->playerIdentity = playerIdentity;
	root->asSpectator = asSpectator;
	root->expectedHostProps = expected;
	root->onSuccessFunc = std::move(onSuccess);
	root->onFailureFunc = std::move(onFailure);
	// Must follow make_shared, since initialize() calls shared_from_this(), and must follow the
	// assignments above, since it copies the expected password.
	root->initialize();
	return root;
}

// Builds the controller and starts the first attempt at once. With an empty list the failure is
// handled inside this call, so onFailure can run before the caller has received the returned
// pointer.
std::shared_ptr<VxJoiningGameScreen_HandlerRoot>
VxJoiningGameScreen_HandlerRoot::make(const std::vector<JoinConnectionDescription> &descriptions,
                                      const VxString &playerName, const EcKey &playerIdentity, bool asSpectator,
                                      const ExpectedHostProperties &expected, SuccessFunc onSuccess,
                                      std::function<void()> onFailure)
{
	auto root =
	    makeInternal(playerName, playerIdentity, asSpectator, expected, std::move(onSuccess), std::move(onFailure));
	root->setConnectionList(convertConnectionDescriptionsToInternalConnectionList(descriptions));
	root->startAttemptingConnections();
	return root;
}

void VxJoiningGameScreen_HandlerRoot::initialize()
{
	// Start of the minimum display time that processJoining() checks before it closes the screen
	// after a success.
	screenOpenedTime = std::chrono::steady_clock::now();
	applyExpectedHostProps();
	statusForm = VxJoiningStatusForm::make();
	attach(statusForm);
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	statusForm->setCalcLayout(
	    [weakSelf](WIDGET *psWidget)
	    {
		    auto self = std::static_pointer_cast<VxJoiningGameScreen_HandlerRoot>(weakSelf.lock());
		    if (!self)
		    {
			    ASSERT(false, "No parent?");
			    return;
		    }
		    auto *form = static_cast<VxJoiningStatusForm *>(psWidget);
		    const int width = form->idealWidth();
		    const int height = std::min(self->height(), form->idealHeight());
		    const int x0 = (self->width() - width) / 2;
		    // Centres the content and button together by the form's layout height rather than by
		    // the capped height. A controller 480 high with content of 100 and a button of 30 puts
		    // the form at 175. A form too tall for the window starts at 0.
		    const int y0 = std::max(0, (self->height() - form->contentHeightForLayout() - form->buttonHeight()) / 2);
		    psWidget->setGeometry(x0, y0, width, height);
	    });
}

// Copies the expected password into the fixed buffer that each join request is filled from. Longer
// passwords are cut to leave room for the terminator. Without an expected password the buffer is
// left as it is.
void VxJoiningGameScreen_HandlerRoot::applyExpectedHostProps()
{
	if (!expectedHostProps.gamePassword)
		return;
	const std::string &password = *expectedHostProps.gamePassword;
	const size_t length = std::min(password.size(), sizeof(joinPassword) - 1);
	memcpy(joinPassword, password.data(), length);
	joinPassword[length] = '\0';
}

std::vector<InternalConnectionInfo> VxJoiningGameScreen_HandlerRoot::convertConnectionDescriptionsToInternalConnectionList(
    const std::vector<JoinConnectionDescription> &descriptions)
{
	std::vector<InternalConnectionInfo> list;
	for (const JoinConnectionDescription &description : descriptions)
		list.push_back(InternalConnectionInfo{description, std::string()});
	return list;
}

// ---- trying the options ----

void VxJoiningGameScreen_HandlerRoot::setConnectionList(std::vector<InternalConnectionInfo> list)
{
	if (list.size() > 1)
	{
		const bool preferIPv6 = NETgetPreferIPv6();
		// Moves the preferred IP version to the front and, being stable, keeps the given order
		// within each version. Hosts A4, B6, C4, D6 become B6, D6, A4, C4 when IPv6 is preferred
		// and A4, C4, B6, D6 otherwise. A colon marks an IPv6 address, so a host name sorts with
		// IPv4.
		std::stable_sort(list.begin(), list.end(),
		                 [preferIPv6](const InternalConnectionInfo &a, const InternalConnectionInfo &b)
		                 {
			                 const bool a6 = a.desc.host.find(':') != std::string::npos;
			                 const bool b6 = b.desc.host.find(':') != std::string::npos;
			                 return preferIPv6 ? (a6 && !b6) : (!a6 && b6);
		                 });
	}
	connectionList = std::move(list);
}

// Begins with the first option in the list. This is accepted only in the states before a
// connection is open; in others it asserts and leaves the running attempt alone.
void VxJoiningGameScreen_HandlerRoot::startAttemptingConnections()
{
	if (connectionList.empty())
	{
		debug(LOG_ERROR, "No connections to try");
		handleFailure(FailureDetails::makeFromInternalError(VxString::fromUtf8(_("No connections available"))));
		return;
	}
	switch (currentJoiningState)
	{
	case JoiningState::FetchingLobbyJoinInfo:
	case JoiningState::NeedsPassword:
	case JoiningState::AwaitingConnection:
		currentJoiningState = JoiningState::AwaitingConnection;
		attemptToOpenConnection(0);
		break;
	default:
		ASSERT(false, "Unexpected joining state: %d", static_cast<int>(currentJoiningState));
		break;
	}
}

// Starts opening one option and returns without waiting. The result comes back through
// processOpenConnectionResult(), which compares its index with the one recorded here. Callers must
// have put the state to NeedsPassword or AwaitingConnection first, otherwise nothing is opened.
void VxJoiningGameScreen_HandlerRoot::attemptToOpenConnection(size_t index)
{
	if (index >= connectionList.size())
	{
		ASSERT(false, "Invalid connectionIdx: %zu", index);
		return;
	}
	if (currentJoiningState != JoiningState::NeedsPassword && currentJoiningState != JoiningState::AwaitingConnection)
	{
		ASSERT(false, "Unexpected joining state: %d", static_cast<int>(currentJoiningState));
		return;
	}
	currentJoiningState = JoiningState::AwaitingConnection;
	currentConnectionIdx = index;
	// A reference into the list, so a port filled in here remains for a retry after the password
	// prompt and is part of the description handed to the success function.
	JoinConnectionDescription &description = connectionList[index].desc;
	if (description.port == 0)
		description.port = NETgetHostingPort();

	ConnectionProviderType providerType;
	switch (description.type)
	{
	case JoinConnectionDescription::JoinConnectionType::TCP_DIRECT:
		providerType = ConnectionProviderType::TCP;
		break;
	case JoinConnectionDescription::JoinConnectionType::GNS_DIRECT:
		providerType = ConnectionProviderType::GNS;
		break;
	default:
		throw std::runtime_error("Invalid join connection type: " + std::to_string(static_cast<int>(description.type)));
	}
	// The network layer is shut down and started again for each attempt, because neighbouring
	// options may need different providers.
	NETshutdown();
	NETinit(providerType);

	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	auto provider = ConnectionProviderRegistry::Instance().Get(providerType);
	const bool noDelay = NETgetTCPNoDelay();
	if (!provider->openClientConnectionAsync(description.host, description.port, kOpenTimeout,
	                                         [weakSelf, index, noDelay](OpenConnectionResult &&result) {
		                                         sendVersionOnOpen(result, noDelay);
		                                         processOpenConnectionResultOnMainThread(weakSelf, index,
		                                                                                 std::move(result));
	                                         }))
	{
		// No thread to connect on, so no result would ever come: the option fails as one that could not be opened.
		processOpenConnectionResultOnMainThread(
		    weakSelf, index,
		    OpenConnectionResult(std::make_error_code(std::errc::resource_unavailable_try_again),
		                         "Failed to create thread for opening connection"));
	}
	updateJoiningStatus(VxString::fromUtf8(_("Establishing connection with host")));
}

// The version goes out on the connecting thread the moment the connection is open, not a frame later from the main
// thread: a host that many connections from the joiner's address crowd (a shared network, or a stranger opening them)
// keeps a new connection only until newer ones need its place, unless what it sent is already there to read. A version
// that cannot be written turns the result into that failure, so the next option is tried as for any other.
void VxJoiningGameScreen_HandlerRoot::sendVersionOnOpen(OpenConnectionResult &result, bool noDelay)
{
	if (result.hasError() || !result.openConnection)
		return;
	IClientConnection &conn = *result.openConnection;
	// Set before the write, so that the small version message is not held back to be merged with
	// later data.
	if (noDelay)
		conn.useNagleAlgorithm(false);
	// Two 32-bit numbers in network byte order, major first, 8 bytes in all. The handshake later
	// continues on a connection where these have already been sent.
	const uint32_t version[2] = {htonl(NETreplayFormatMajor), htonl(NETreplayFormatMinor)};
	auto written = conn.writeAll(version, sizeof(version), nullptr);
	if (written.has_value())
	{
		conn.flush(nullptr);
		return;
	}
	debug(LOG_ERROR, "Couldn't send my version: %s", written.error().message().c_str());
	const std::error_code error = written.error();
	result = OpenConnectionResult(error, error.message());
}

void VxJoiningGameScreen_HandlerRoot::processOpenConnectionResultOnMainThread(std::weak_ptr<WIDGET> controller,
                                                                              size_t index,
                                                                              OpenConnectionResult &&result)
{
	// Called on the connecting thread: the controller is looked up only on the main thread, so that its last owner
	// can never be this thread and the screen's widgets are destroyed where they live.
	auto holder = std::make_shared<OpenConnectionResult>(std::move(result));
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
	    [controller = std::move(controller), index, holder]
	    {
		    // A controller that is gone leaves the holder to close the connection.
		    if (auto self = std::static_pointer_cast<VxJoiningGameScreen_HandlerRoot>(controller.lock()))
			    self->processOpenConnectionResult(index, std::move(*holder));
	    }));
}

// Takes over an opened connection and sets up the handshake on it, or moves on to the next option.
// On the early returns the connection stays with the result, so it is not taken over by this
// controller.
void VxJoiningGameScreen_HandlerRoot::processOpenConnectionResult(size_t index, OpenConnectionResult &&result)
{
	if (currentJoiningState != JoiningState::AwaitingConnection)
	{
		ASSERT(false, "Not awaiting connection? (Ignoring)");
		return;
	}
	// Only the option now being tried may deliver a result; one from another index must not
	// replace the current connection.
	if (index != currentConnectionIdx)
	{
		ASSERT(false, "Received result for connection %zu, but should be processing: %zu", index,
		       currentConnectionIdx);
		return;
	}
	if (result.hasError())
	{
		tryNextConnectionOption(index, *result.errorCode, result.errorString);
		return;
	}
	// Nagle's setting and the version were seen to on the connecting thread (sendVersionOnOpen).
	clientConnection = result.openConnection.release();

	// Must choose the provider by the same rule as attemptToOpenConnection(), since the poll group
	// has to fit the connection that provider opened.
	auto provider = ConnectionProviderRegistry::Instance().Get(
	    connectionList[index].desc.type == JoinConnectionDescription::JoinConnectionType::GNS_DIRECT
	        ? ConnectionProviderType::GNS
	        : ConnectionProviderType::TCP);
	connectionPollGroup.reset(provider->newConnectionPollGroup());
	if (!connectionPollGroup)
	{
		debug(LOG_ERROR, "Cannot create socket set - out of memory?");
		// Closed here explicitly because tryNextConnectionOption() closes only when another option
		// remains; on the last one the connection would stay open behind the failure message.
		closeConnectionAttempt();
		tryNextConnectionOption(index, std::make_error_code(std::errc::not_enough_memory),
		                        "Cannot create socket set - out of memory?");
		return;
	}
	debug(LOG_NET, "Created socket_set %p", static_cast<void *>(connectionPollGroup.get()));
	connectionPollGroup->add(clientConnection);

	joinQueue = NETtransientJoinQueue(joinQueuePair);
	NETcreateQueue(joinQueue);
	JoinRequest request;
	request.playerName = playerName.toUtf8();
	// The request points at this controller's own identity instead of copying it, so the handshake
	// must not outlive the controller. The destructor ensures this through
	// closeConnectionAttempt().
	request.playerIdentity = &playerIdentity;
	request.asSpectator = asSpectator;
	// Copies the whole buffer including its terminator, so request.password must be at least as
	// large as joinPassword.
	memcpy(request.password.data(), joinPassword, sizeof(joinPassword));
	request.passwordGiven = expectedHostProps.gamePassword.has_value();
	request.expectedHostKey = expectedHostProps.hostPublicKey;
	request.connection = connectionList[index].desc;
	request.joinToken = connectionList[index].joinToken;
	// Only one redirect is followed in the life of the controller, so two hosts that point at each
	// other cannot keep the player going round.
	request.redirectAllowed = !redirectHandled;
	handshake = std::make_unique<JoinHandshake>(std::move(request), *clientConnection, *connectionPollGroup, joinQueue,
	                                            *joinQueuePair);
	currentJoiningState = JoiningState::AwaitingInitialNetcodeHandshakeAck;
	// The handshake clock starts only now, so the time spent opening the connection is not counted
	// against it.
	connectionStartTime = vxGetTicks();
}

// Opens the following option or, after the last, reports the failure. With three options, a
// failure at index 0 or 1 goes on, and one at index 2 ends the join. The player sees the error of
// the last option; earlier ones are not collected.
void VxJoiningGameScreen_HandlerRoot::tryNextConnectionOption(size_t index, std::error_code errorCode,
                                                              const std::string &errorText)
{
	if (index + 1 < connectionList.size())
	{
		closeConnectionAttempt();
		currentJoiningState = JoiningState::AwaitingConnection;
		attemptToOpenConnection(index + 1);
		return;
	}
	// A timeout gets its own message that names the stage reached. currentJoiningState must
	// therefore still hold that stage when this is called.
	if (errorCode == std::errc::timed_out)
	{
		handleJoinTimeoutError();
		return;
	}
	debug(LOG_ERROR, "%s", errorText.c_str());
	char text[512];
	snprintf(text, sizeof(text), _("Failed to open connection: [%d] %s"), errorCode.value(),
	         errorCode.message().c_str());
	handleFailure(FailureDetails::makeFromInternalError(VxString::fromUtf8(text)));
}

// Takes down everything that belongs to one attempt and can be called at any stage, even twice.
// The handshake goes first because it was given references to the connection, the poll group and
// the queue pair. The connection leaves the poll group before it is closed, so the group never
// holds a closed one.
void VxJoiningGameScreen_HandlerRoot::closeConnectionAttempt()
{
	handshake.reset();
	if (clientConnection)
	{
		if (connectionPollGroup)
			connectionPollGroup->remove(clientConnection);
		clientConnection->close();
		clientConnection = nullptr;
	}
	connectionPollGroup.reset();
	joinQueuePair.reset();
}

void VxJoiningGameScreen_HandlerRoot::updateJoiningStatus(const VxString &text)
{
	debug(LOG_NET, "%s", text.toUtf8().c_str());
	if (statusForm)
	{
		statusForm->displayStatus(text);
		statusForm->progressIndicator->show();
	}
}

// ---- the frame ----

void VxJoiningGameScreen_HandlerRoot::clicked(W_CONTEXT *, WIDGET_KEY)
{
	if (onClickedFunc)
		onClickedFunc();
}

void VxJoiningGameScreen_HandlerRoot::run(W_CONTEXT *)
{
	// Escape has to be read before the reset, which clears the key state for everything that runs
	// later in the frame.
	const bool escape = keyPressed(KEY_ESC);
	inputResetState();
	if (escape)
	{
		if (onCancelPressed)
			onCancelPressed();
		// No join step follows a cancel in the same frame, as the handler may already have taken
		// the attempt down.
		return;
	}
	processJoining();
}

void VxJoiningGameScreen_HandlerRoot::display(int xOffset, int yOffset)
{
	if (!visible() || backgroundColour.a == 0)
		return;
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_FillRectColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()), backgroundColour);
}

void VxJoiningGameScreen_HandlerRoot::geometryChanged()
{
	// The geometry can be set before initialize() has created the status form.
	if (statusForm)
		statusForm->callCalcLayout();
}

// Advances the join by one step per frame, called from run(). The states in the first group wait
// for something else, such as a connection result or a typed password, or are finished. Only the
// two handshake states go on to the code below the switch.
void VxJoiningGameScreen_HandlerRoot::processJoining()
{
	switch (currentJoiningState)
	{
	case JoiningState::NeedsLobbyErrorResolve:
	case JoiningState::FetchingLobbyJoinInfo:
	case JoiningState::NeedsPassword:
	case JoiningState::AwaitingConnection:
	case JoiningState::Failure:
	case JoiningState::Success:
		return;
	case JoiningState::SuccessPendingClose:
		if (std::chrono::steady_clock::now() - screenOpenedTime >= minimumDisplayTime)
		{
			// The state changes before the shutdown, so a further frame returns at once instead of
			// closing the screen a second time.
			currentJoiningState = JoiningState::Success;
			shutdownJoiningAttemptInternal(screenPointer());
		}
		return;
	case JoiningState::AwaitingInitialNetcodeHandshakeAck:
	case JoiningState::ProcessingJoinMessages:
		break;
	}
	if (!clientConnection || !handshake)
	{
		connectionPollGroup.reset();
		joinQueuePair.reset();
		failWithInternalError(N_("An internal error occurred"));
		return;
	}
	// Progress does not extend the limit; it runs from the opening of the connection to the end of
	// the handshake. Started at 5000, the attempt still goes on at 15000 and times out at 15001.
	if (vxGetTicks() - connectionStartTime > kHandshakeTimeoutMs)
	{
		closeConnectionAttempt();
		tryNextConnectionOption(currentConnectionIdx, make_network_error_code(ETIMEDOUT),
		                        "Timeout while waiting for host to respond");
		return;
	}
	// The outcome is held by value, so it stays valid when handling it destroys the handshake that
	// produced it.
	const JoinHandshakeOutcome outcome = handshake->step();
	// Has to come before the outcome is handled: that may destroy the handshake, and it may set a
	// final state such as Failure, which this assignment would overwrite.
	if (handshake->acknowledged())
		currentJoiningState = JoiningState::ProcessingJoinMessages;
	handleHandshakeOutcome(outcome);
}

void VxJoiningGameScreen_HandlerRoot::handleHandshakeOutcome(const JoinHandshakeOutcome &outcome)
{
	using Kind = JoinHandshakeOutcome::Kind;
	if (outcome.pinged)
		updateJoiningStatus(VxString::fromUtf8(_("Requesting to join game")));
	// Recorded before the switch, because the redirect case opens a new attempt whose request
	// reads this flag.
	if (outcome.redirectSeen)
		redirectHandled = true;
	switch (outcome.kind)
	{
	case Kind::Waiting:
		return;
	case Kind::Accepted:
		// The network core owns the connection, the poll group and the queue's messages now.
		handshake.reset();
		// Ownership has passed on, so the pointer is only cleared and the group released. Calling
		// closeConnectionAttempt() here would close the connection just accepted.
		clientConnection = nullptr;
		connectionPollGroup.release();
		joinQueuePair.reset();
		handleSuccess();
		return;
	case Kind::Failed:
		closeConnectionAttempt();
		switch (outcome.reason)
		{
		case JoinHandshakeOutcome::Reason::Internal:
			// Internal texts are translation keys and are translated here. The host's own text in
			// the next case is shown as it was received.
			handleFailure(FailureDetails::makeFromInternalError(VxString::fromUtf8(_(outcome.text.c_str()))));
			break;
		case JoinHandshakeOutcome::Reason::HostText:
			handleFailure(FailureDetails::makeFromHostRejectionMessage(VxString::fromUtf8(outcome.text)));
			break;
		case JoinHandshakeOutcome::Reason::Code:
			handleFailure(FailureDetails::makeFromLobbyError(outcome.code));
			break;
		}
		return;
	case Kind::PasswordNeeded:
		// The connection is not kept open while the player types. A submitted password opens the
		// same option again from the start.
		closeConnectionAttempt();
		promptForPassword();
		return;
	case Kind::Redirected:
		closeConnectionAttempt();
		// The redirect replaces the expected key, the password, the options and the spectator flag
		// together, so the next request describes the new host. The password must be set before
		// applyExpectedHostProps() copies it to the buffer.
		expectedHostProps.hostPublicKey = outcome.hostKey;
		expectedHostProps.gamePassword = outcome.redirect.password;
		setConnectionList(convertConnectionDescriptionsToInternalConnectionList(outcome.redirect.connections));
		asSpectator = outcome.redirect.joinAsSpectator;
		applyExpectedHostProps();
		// attemptToOpenConnection() refuses to run from a handshake state, so the state is put
		// back first.
		currentJoiningState = JoiningState::AwaitingConnection;
		attemptToOpenConnection(0);
		return;
	}
}

void VxJoiningGameScreen_HandlerRoot::promptForPassword()
{
	currentJoiningState = JoiningState::NeedsPassword;
	if (!statusForm)
		return;
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	statusForm->displayPasswordPrompt(
	    [weakSelf](const VxString &password)
	    {
		    // The retry runs after the form's own event handling is over. By then the controller
		    // may be gone or the state changed, so both are checked again; a second submission
		    // finds the state no longer NeedsPassword and does not start another attempt.
		    widgDeferTask(
		        [weakSelf, password]
		        {
			        auto self = std::static_pointer_cast<VxJoiningGameScreen_HandlerRoot>(weakSelf.lock());
			        if (!self)
			        {
				        ASSERT(false, "No parent form?");
				        return;
			        }
			        if (self->currentJoiningState != JoiningState::NeedsPassword)
			        {
				        ASSERT(false, "Unexpected state");
				        return;
			        }
			        const std::string &text = password.toUtf8();
			        const size_t length = std::min(text.size(), sizeof(self->joinPassword) - 1);
			        memcpy(self->joinPassword, text.data(), length);
			        self->joinPassword[length] = '\0';
			        self->attemptToOpenConnection(self->currentConnectionIdx);
		        });
	    });
	statusForm->callCalcLayout();
}

// ---- the outcome ----

void VxJoiningGameScreen_HandlerRoot::handleSuccess()
{
	// The success function runs at once, but the screen stays up until processJoining() sees that
	// the minimum display time has passed.
	currentJoiningState = JoiningState::SuccessPendingClose;
	if (statusForm)
		statusForm->displaySuccess(VxString::fromUtf8(_("Synchronizing data with host ...")));
	if (!onSuccessFunc)
	{
		ASSERT(false, "Missing success handler!");
		return;
	}
	onSuccessFunc(connectionList[currentConnectionIdx].desc);
}

// Ends the join with a message whose look depends on who caused the failure. The state and the
// stored message are set before the callbacks, so code called from them already sees the failed
// join. Callers holding a connection close it first, as this does not.
void VxJoiningGameScreen_HandlerRoot::handleFailure(const FailureDetails &details)
{
	currentJoiningState = JoiningState::Failure;
	lastFailure = details.getResultMessage();
	debug(LOG_INFO, "Failed to join with error: %s", lastFailure.toUtf8().c_str());
	if (statusForm)
	{
		switch (details.source)
		{
		case FailureDetails::Source::HostRejection:
			statusForm->displayRejectionMessage(lastFailure);
			break;
		case FailureDetails::Source::NetLobby:
			statusForm->displayNetLobbyError(lastFailure);
			break;
		case FailureDetails::Source::Internal:
			statusForm->displayUnableToJoinError(lastFailure);
			break;
		}
		statusForm->callCalcLayout();
	}
	if (onFailureFunc)
		onFailureFunc();
	reportJoinGameFailed();
}

void VxJoiningGameScreen_HandlerRoot::handleJoinTimeoutError()
{
	debug(LOG_INFO, "Failed to join with timeout, state: %s", joiningStateLogName(currentJoiningState));
	std::string text = _("Host did not respond before timeout");
	text += "\n";
	char line[256];
	// Read before the state becomes Failure, so the text names the stage that stalled. A stall in
	// the handshake gives "Failed at: [NetcodeHandshake] - Establishing connection handshake"; a
	// state without a description shows only the bracketed name.
	const char *description = joiningStateDescription(currentJoiningState);
	if (description[0] == '\0')
		snprintf(line, sizeof(line), _("Failed at: [%s]"), joiningStateShortName(currentJoiningState));
	else
		snprintf(line, sizeof(line), _("Failed at: [%s] - %s"), joiningStateShortName(currentJoiningState),
		         description);
	text += line;
	currentJoiningState = JoiningState::Failure;
	lastFailure = VxString::fromUtf8(text);
	if (statusForm)
	{
		statusForm->displayUnableToJoinError(lastFailure);
		statusForm->callCalcLayout();
	}
	if (onFailureFunc)
		onFailureFunc();
	reportJoinGameFailed();
}

// Expects an untranslated text marked with N_, since the translation happens here; passing a
// translated one would look it up twice.
void VxJoiningGameScreen_HandlerRoot::failWithInternalError(const char *text)
{
	closeConnectionAttempt();
	handleFailure(FailureDetails::makeFromInternalError(VxString::fromUtf8(_(text))));
}
