// The client's half of the join handshake: the host's first answer, NET_PING, NET_JOIN, NET_ACCEPTED and
// NET_REJECTED with its password prompt and redirect. One message per frame; nothing waits.
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/connection.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "lib/widget/screen.h"
#include "src/data/modding.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/kickredirect.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/joiningscreen/joinflow.h"
#include "src/screens/joiningscreen/joiningwidgets.h"

#include <arpa/inet.h>
#include <cstring>

namespace
{
constexpr size_t kMaxBufferedJoinBytes = 262144;
constexpr size_t kReadChunk = 32768;

using FailureDetails = VxJoiningGameScreen_HandlerRoot::FailureDetails;
} // namespace

void VxJoiningGameScreen_HandlerRoot::processHandshakeAck()
{
	auto ready = connectionPollGroup->checkConnectionsReadable(std::chrono::milliseconds(0));
	if (ready.has_value() && *ready > 0 && !clientConnection->readReady())
		return;
	if (ready.has_value() && *ready > 0)
	{
		auto got = clientConnection->readNoInt(handshakeBuffer + handshakeBytesReceived,
		                                       handshakeBytesExpected - handshakeBytesReceived, nullptr);
		// A read error is left to the handshake time-out.
		if (got.has_value() && *got > 0)
			handshakeBytesReceived += size_t(*got);
	}
	if (handshakeBytesReceived < handshakeBytesExpected)
		return;
	uint32_t be = 0;
	memcpy(&be, handshakeBuffer, sizeof(be));
	const uint32_t code = ntohl(be);
	if (code != 0)
	{
		debug(LOG_ERROR, "Received error %d", static_cast<int>(code));
		closeConnectionAttempt();
		handleFailure(FailureDetails::makeFromLobbyError(code == 3 || code == 6 ? 1 : code));
		return;
	}
	clientConnection->enableCompression();
	currentJoiningState = JoiningState::ProcessingJoinMessages;
	processJoinMessages();
}

void VxJoiningGameScreen_HandlerRoot::processJoinMessages()
{
	auto ready = connectionPollGroup->checkConnectionsReadable(std::chrono::milliseconds(0));
	if (ready.has_value() && *ready > 0)
	{
		if (!clientConnection->readReady())
			return;
		std::vector<uint8_t> buffer(kReadChunk);
		auto got = clientConnection->readNoInt(buffer.data(), buffer.size(), nullptr);
		if (!got.has_value())
		{
			const std::error_code ec = got.error();
			if (ec == std::errc::timed_out || ec == std::errc::connection_reset)
				debug(LOG_NET, "Client socket disconnected.");
			else
				debug(LOG_NET, "Client socket encountered error: %s", ec.message().c_str());
			NETlogEntry("Client socket disconnected (allowJoining)", 0, 0);
			debug(LOG_NET, "freeing temp socket %p (%d)", static_cast<void *>(clientConnection), __LINE__);
			failWithInternalError(N_("Invalid host - disconnected"));
			return;
		}
		if (*got > 0)
			NETqueueInsertRaw(joinQueue, buffer.data(), size_t(*got));
	}
	if (!NETqueueHasMessage(joinQueue))
	{
		if (NETqueueBufferedBytes(joinQueue) > kMaxBufferedJoinBytes)
			failWithInternalError(N_("Invalid host response"));
		return;
	}
	const uint8_t type = NETqueueCurrentMessage(joinQueue).type();
	switch (type)
	{
	case NET_PING:
		handlePing();
		break;
	case NET_ACCEPTED:
		handleAccepted();
		break;
	case NET_REJECTED:
		handleRejected();
		break;
	default:
		debug(LOG_ERROR, "Unexpected %s.", NETmessageTypeName(type));
		NETpopCurrentMessage(joinQueue);
		failWithInternalError(N_("Invalid host response"));
		break;
	}
}

void VxJoiningGameScreen_HandlerRoot::handlePing()
{
	updateJoiningStatus(VxString::fromUtf8(_("Requesting to join game")));
	std::vector<uint8_t> challenge(128, 0);
	std::vector<uint8_t> hostKeyBytes;
	MessageReader r = NETbeginDecodePlain(joinQueue, NET_PING);
	NETbytes(r, challenge, 4 * 128);
	NETbytes(r, hostKeyBytes, 10000);
	NETendDecode(r);
	NETpopCurrentMessage(joinQueue);

	if (!challenge.empty() && challenge.size() < 128)
	{
		debug(LOG_ERROR, "Invalid host challenge");
		failWithInternalError(N_("Invalid host establishing data"));
		return;
	}
	hostIdentity.clear();
	if (!hostIdentity.fromBytes(hostKeyBytes, EcKey::Public))
	{
		debug(LOG_ERROR, "Invalid host identity");
		failWithInternalError(N_("Invalid host identity"));
		return;
	}
	if (expectedHostProps.hostPublicKey && *expectedHostProps.hostPublicKey != hostKeyBytes)
	{
		debug(LOG_ERROR, "Unexpected host identity");
		failWithInternalError(N_("Invalid host identity"));
		return;
	}
	try
	{
		sessionKeys = std::make_unique<SessionKeys>(playerIdentity, 1, hostIdentity, 0);
	}
	catch (const std::invalid_argument &e)
	{
		debug(LOG_INFO, "Cannot create initial session key with host, error: %s", e.what());
		failWithInternalError(N_("Failed to establish session keys with host"));
		return;
	}

	std::vector<uint8_t> response;
	std::vector<uint8_t> signature;
	if (!challenge.empty())
	{
		const EcKey::Sig sig = playerIdentity.sign(challenge.data(), challenge.size());
		signature.assign(sig.begin(), sig.end());
	}
	const std::string option = connectionList.empty()
	                               ? std::string()
	                               : joinConnectionDescriptionCompactJSON(connectionList[currentConnectionIdx].desc);
	clientChallenge = genSecRandomByteVector(64);
	appendBytesWithLength(signature.data(), signature.size(), response);
	appendBytesWithLength(reinterpret_cast<const uint8_t *>(option.data()), option.size(), response);
	appendBytesWithLength(clientChallenge.data(), clientChallenge.size(), response);
	const std::vector<uint8_t> encrypted = sessionKeys->encryptMessageForOther(response.data(), response.size());
	if (encrypted.empty())
	{
		debug(LOG_ERROR, "Failed to encrypt response");
		failWithInternalError(N_("Failure to generate valid response"));
		return;
	}
	hostChallenge = challenge;

	const std::string name = playerName.toUtf8();
	const std::string &mods = getLoadedModListString();
	const std::string token = currentConnectionIdx < connectionList.size()
	                              ? connectionList[currentConnectionIdx].joinToken
	                              : std::string();
	MessageWriter w = NETbeginEncodePlain(joinQueue, NET_JOIN);
	NETstring(w, name.c_str(), static_cast<uint16_t>(std::min<size_t>(name.size() + 1, 64)));
	NETstring(w, mods.c_str(), static_cast<uint16_t>(std::min<size_t>(mods.size() + 1, 255)));
	NETstring(w, joinPassword, sizeof(joinPassword));
	const uint8_t spectator = asSpectator ? 1 : 0;
	NETuint8_t(w, spectator);
	NETbytes(w, playerIdentity.toBytes(EcKey::Public), 10000);
	NETbytes(w, encrypted, 10000);
	NETstring(w, token, 65535);
	NETend(w);
	joiningSocketNETsend();
}

void VxJoiningGameScreen_HandlerRoot::handleAccepted()
{
	uint8_t clientIndex = 0, blindMode = 0;
	uint32_t hostIndex = 0;
	std::vector<uint8_t> hostResponse;
	MessageReader r = NETbeginDecodePlain(joinQueue, NET_ACCEPTED);
	NETuint8_t(r, clientIndex);
	NETuint32_t(r, hostIndex);
	NETuint8_t(r, blindMode);
	NETbytes(r, hostResponse, 10000);
	NETendDecode(r);
	NETpopCurrentMessage(joinQueue);

	if (hostIndex >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_ERROR, "Bad host player number (%u) received from host!", hostIndex);
		failWithInternalError(N_("Invalid host response"));
		return;
	}
	if (clientIndex >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_ERROR, "Bad player number (%u) received from host!", unsigned(clientIndex));
		failWithInternalError(N_("Invalid host response"));
		return;
	}
	if (!verifyEncryptedHostResponse(hostResponse))
	{
		failWithInternalError(N_("Invalid host response"));
		return;
	}
	if (blindMode >= 5 || (blindMode != 0 && hostIndex <= 12))
	{
		debug(LOG_ERROR, "Bad blind mode (%u) received from host!", unsigned(blindMode));
		failWithInternalError(N_("Invalid host response"));
		return;
	}
	game.blindMode = static_cast<BLIND_MODE>(blindMode);
	if (blindMode != 0)
		generateBlindIdentity();

	// The host's challenge is the value both ends mix into this connection's session keys.
	NETsetJoinConnectionValue(hostChallenge, hostIdentity, playerIdentity);
	if (!NETpromoteJoinAttemptToEstablishedConnectionToHost(hostIndex, clientIndex, playerName.toUtf8().c_str(),
	                                                        joinQueue, clientConnection, connectionPollGroup.get()))
	{
		debug(LOG_ERROR, "Failed to promote to established host connection");
		failWithInternalError(N_("An internal error occurred"));
		return;
	}
	// The network core owns the connection, the poll group and the queue's messages now.
	clientConnection = nullptr;
	connectionPollGroup.release();
	joinQueuePair.reset();
	if (game.blindMode == 0 || NetPlay.hostPlayer >= 13)
		multiStatsSetVerifiedHostIdentityFromJoin(hostIdentity.toBytes(EcKey::Public));
	handleSuccess();
}

void VxJoiningGameScreen_HandlerRoot::handleRejected()
{
	uint8_t code = 0;
	char text[2048] = {};
	std::vector<uint8_t> hostResponse;
	MessageReader r = NETbeginDecodePlain(joinQueue, NET_REJECTED);
	NETuint8_t(r, code);
	NETstring(r, text, sizeof(text));
	if (code == 10)
		NETbytes(r, hostResponse, 10000);
	NETendDecode(r);
	NETpopCurrentMessage(joinQueue);
	debug(LOG_NET, "NET_REJECTED received. Error code: %u", unsigned(code));
	closeConnectionAttempt();

	if (code == 6)
	{
		if (expectedHostProps.gamePassword)
			handleFailure(FailureDetails::makeFromLobbyError(8));
		else
			promptForPassword();
		return;
	}
	if (code == 10 && !redirectHandled)
	{
		redirectHandled = true;
		if (!verifyEncryptedHostResponse(hostResponse))
		{
			handleFailure(FailureDetails::makeFromInternalError(VxString::fromUtf8(_("Invalid host response"))));
			return;
		}
		const auto redirect = parseKickRedirectInfo(text, connectionList[currentConnectionIdx].desc.host);
		if (!redirect || redirect->connections.empty())
		{
			if (redirect)
				debug(LOG_ERROR, "No valid connection descriptions in redirect: %s", text);
			handleFailure(FailureDetails::makeFromInternalError(VxString::fromUtf8(_("Unable to process redirect"))));
			return;
		}
		expectedHostProps.hostPublicKey = hostIdentity.toBytes(EcKey::Public);
		expectedHostProps.gamePassword = redirect->password;
		setConnectionList(convertConnectionDescriptionsToInternalConnectionList(redirect->connections));
		asSpectator = redirect->joinAsSpectator;
		applyExpectedHostProps();
		currentJoiningState = JoiningState::AwaitingConnection;
		attemptToOpenConnection(0);
		return;
	}
	if (text[0] != '\0')
		handleFailure(FailureDetails::makeFromHostRejectionMessage(VxString::fromUtf8(text)));
	else
		handleFailure(FailureDetails::makeFromLobbyError(code));
}

bool VxJoiningGameScreen_HandlerRoot::verifyEncryptedHostResponse(const std::vector<uint8_t> &bytes)
{
	if (!sessionKeys)
		return false;
	std::vector<uint8_t> plain;
	if (!sessionKeys->decryptMessageFromOther(bytes.data(), bytes.size(), plain))
	{
		debug(LOG_ERROR, "Invalid host challenge response data received!");
		return false;
	}
	EcKey::Sig signature(plain.begin(), plain.end());
	if (!hostIdentity.verify(signature, clientChallenge.data(), clientChallenge.size()))
	{
		debug(LOG_ERROR, "Unable to verify host challenge response!");
		return false;
	}
	return true;
}

bool VxJoiningGameScreen_HandlerRoot::joiningSocketNETsend()
{
	NetQueue &send = joinQueuePair->send;
	if (!send.haveMessageForNet())
		return false;
	const NetMessage &message = send.getMessageForNet();
	const auto &raw = message.rawData();
	size_t compressedRawLen = 0;
	auto written = clientConnection->writeAll(raw.data(), raw.size(), &compressedRawLen);
	const uint8_t type = message.type();
	send.popMessageForNet();
	if (!written.has_value())
	{
		debug(LOG_ERROR, "Failed to send message (type: %hhu, rawLen: %zu, compressedRawLen: %zu) to host: %s", type,
		      raw.size(), compressedRawLen, written.error().message().c_str());
		return false;
	}
	debug(LOG_NET, "Wrote initial message to socket to host");
	ASSERT(!send.haveMessageForNet(), "Queue not empty (%u messages remaining).",
	       static_cast<unsigned>(send.numMessagesForNet()));
	return clientConnection->flush(nullptr).has_value();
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
