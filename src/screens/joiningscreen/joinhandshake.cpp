// The client's half of the join handshake: the host's first answer, NET_PING, NET_JOIN, NET_ACCEPTED and
// NET_REJECTED with its password and redirect answers. One message per frame; nothing waits.
#include "src/screens/joiningscreen/joinhandshake.h"

#include "lib/framework/debug.h"
#include "lib/netplay/connection.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "src/data/modding.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/multiplay.h"

#include <arpa/inet.h>
#include <cstring>

namespace
{
// Checked only while no complete message is queued, so a large message that has fully arrived is
// still handled. The limit equals eight full reads of kReadChunk (8 * 32768 = 262144), and exactly
// that amount still passes because the test is a strict "greater than".
constexpr size_t kMaxBufferedJoinBytes = 262144;
constexpr size_t kReadChunk = 32768;

using Outcome = JoinHandshake::Outcome;

// Callers pass most texts through N_, which marks them for translation without translating them
// here, so whoever shows the text has to look up the translation.
Outcome failed(const char *text)
{
	Outcome outcome;
	outcome.kind = Outcome::Kind::Failed;
	outcome.text = text;
	return outcome;
}

// The text stays empty and Reason::Code tells the receiver to go by the number instead.
Outcome failedWithCode(uint32_t code)
{
	Outcome outcome = failed("");
	outcome.reason = Outcome::Reason::Code;
	outcome.code = code;
	return outcome;
}
} // namespace

JoinHandshake::JoinHandshake(JoinRequest request, IClientConnection &connection, IConnectionPollGroup &pollGroup,
                             NETQUEUE queue, NetQueuePair &queuePair)
    : request(std::move(request)), connection(connection), pollGroup(pollGroup), queue(queue), queuePair(queuePair)
{
}

JoinHandshake::~JoinHandshake() = default;

// Call this repeatedly, since it never waits: an empty Outcome means that nothing is decided yet.
// ackReceived selects the phase and, once set, is not reset in these methods, so the host's first
// answer is read just once per handshake.
Outcome JoinHandshake::step()
{
	return ackReceived ? readJoinMessage() : readAck();
}

// Collects the first answer across as many calls as it takes. handshakeBytesReceived keeps the
// progress, so a partial answer returns an empty Outcome and the next call appends to it.
Outcome JoinHandshake::readAck()
{
	auto ready = pollGroup.checkConnectionsReadable(std::chrono::milliseconds(0));
	if (ready.has_value() && *ready > 0 && !connection.readReady())
		return {};
	if (ready.has_value() && *ready > 0)
	{
		// Asks for the missing bytes only. Anything the host sent after the answer stays in the
		// connection for readJoinMessage, which must read it with compression already enabled.
		auto got = connection.readNoInt(handshakeBuffer + handshakeBytesReceived,
		                                handshakeBytesExpected - handshakeBytesReceived, nullptr);
		// A read error is left to the handshake time-out.
		if (got.has_value() && *got > 0)
			handshakeBytesReceived += size_t(*got);
	}
	if (handshakeBytesReceived < handshakeBytesExpected)
		return {};
	// The code is in network byte order: bytes 00 00 00 05 become 5. The copy through memcpy
	// avoids reading the buffer as a misaligned integer.
	uint32_t be = 0;
	memcpy(&be, handshakeBuffer, sizeof(be));
	const uint32_t code = ntohl(be);
	if (code != 0)
	{
		debug(LOG_ERROR, "Received error %d", static_cast<int>(code));
		// Codes 3 and 6 are both reported as 1 and others pass unchanged, so 3 gives 1 and 5 gives
		// 5. A 6 at this stage therefore does not lead to the password prompt, unlike a 6 in
		// handleRejected.
		return failedWithCode(code == 3 || code == 6 ? 1 : code);
	}
	// Zero means the host agreed to go on. Compression has to be switched on before the next read,
	// and the first join message may already be waiting, so it is tried in the same call.
	connection.enableCompression();
	ackReceived = true;
	return readJoinMessage();
}

// Moves at most one chunk from the connection into the queue, then handles at most one complete
// message. The queue is examined even when nothing new arrived, because one chunk can hold several
// messages and the later ones are taken by later calls.
Outcome JoinHandshake::readJoinMessage()
{
	auto ready = pollGroup.checkConnectionsReadable(std::chrono::milliseconds(0));
	if (ready.has_value() && *ready > 0)
	{
		if (!connection.readReady())
			return {};
		std::vector<uint8_t> buffer(kReadChunk);
		auto got = connection.readNoInt(buffer.data(), buffer.size(), nullptr);
		if (!got.has_value())
		{
			const std::error_code ec = got.error();
			if (ec == std::errc::timed_out || ec == std::errc::connection_reset)
				debug(LOG_NET, "Client socket disconnected.");
			else
				debug(LOG_NET, "Client socket encountered error: %s", ec.message().c_str());
			NETlogEntry("Client socket disconnected (allowJoining)", 0, 0);
			debug(LOG_NET, "freeing temp socket %p (%d)", static_cast<void *>(&connection), __LINE__);
			return failed(N_("Invalid host - disconnected"));
		}
		if (*got > 0)
			NETqueueInsertRaw(queue, buffer.data(), size_t(*got));
	}
	if (!NETqueueHasMessage(queue))
	{
		if (NETqueueBufferedBytes(queue) > kMaxBufferedJoinBytes)
			return failed(N_("Invalid host response"));
		return {};
	}
	const uint8_t type = NETqueueCurrentMessage(queue).type();
	switch (type)
	{
	case NET_PING:
		return handlePing();
	case NET_ACCEPTED:
		return handleAccepted();
	case NET_REJECTED:
		return handleRejected();
	default:
		debug(LOG_ERROR, "Unexpected %s.", NETmessageTypeName(type));
		NETpopCurrentMessage(queue);
		return failed(N_("Invalid host response"));
	}
}

// Answers the host's challenge with NET_JOIN and sets up what the later checks depend on:
// hostIdentity, sessionKeys and clientChallenge. handleAccepted and the redirect branch of
// handleRejected fail unless this has run first.
Outcome JoinHandshake::handlePing()
{
	std::vector<uint8_t> challenge(128, 0);
	std::vector<uint8_t> hostKeyBytes;
	MessageReader r = NETbeginDecodePlain(queue, NET_PING);
	NETbytes(r, challenge, 4 * 128);
	NETbytes(r, hostKeyBytes, 10000);
	NETendDecode(r);
	NETpopCurrentMessage(queue);

	// The lambda gives all its early returns one exit, so pinged is set on failures as well as on
	// success.
	Outcome outcome = [&]() -> Outcome
	{
		// An empty challenge is allowed and leads to an empty signature below. A length from 1 to
		// 127 is refused, while 128 or more is signed.
		if (!challenge.empty() && challenge.size() < 128)
		{
			debug(LOG_ERROR, "Invalid host challenge");
			return failed(N_("Invalid host establishing data"));
		}
		hostIdentity.clear();
		if (!hostIdentity.fromBytes(hostKeyBytes, EcKey::Public))
		{
			debug(LOG_ERROR, "Invalid host identity");
			return failed(N_("Invalid host identity"));
		}
		// Compares the encoded key bytes when the request names an expected key. This comes before
		// the session keys and the reply, so a host with another key gets neither the password nor
		// the join token.
		if (request.expectedHostKey && *request.expectedHostKey != hostKeyBytes)
		{
			debug(LOG_ERROR, "Unexpected host identity");
			return failed(N_("Invalid host identity"));
		}
		// SessionKeys reports unusable keys by throwing std::invalid_argument; catching it here
		// turns that into an ordinary failed attempt.
		try
		{
			sessionKeys = std::make_unique<SessionKeys>(*request.playerIdentity, 1, hostIdentity, 0);
		}
		catch (const std::invalid_argument &e)
		{
			debug(LOG_INFO, "Cannot create initial session key with host, error: %s", e.what());
			return failed(N_("Failed to establish session keys with host"));
		}

		std::vector<uint8_t> response;
		std::vector<uint8_t> signature;
		if (!challenge.empty())
		{
			const EcKey::Sig sig = request.playerIdentity->sign(challenge.data(), challenge.size());
			signature.assign(sig.begin(), sig.end());
		}
		const std::string option = joinConnectionDescriptionCompactJSON(request.connection);
		// Kept as a member because the host must later return a signature over exactly these
		// bytes. Each ping draws a new value, so a signature made for an earlier one no longer
		// matches.
		clientChallenge = genSecRandomByteVector(64);
		// The encrypted part holds three length-prefixed fields in this order: signature,
		// connection description, client challenge. The prefix lets an empty signature still take
		// its place.
		appendBytesWithLength(signature.data(), signature.size(), response);
		appendBytesWithLength(reinterpret_cast<const uint8_t *>(option.data()), option.size(), response);
		appendBytesWithLength(clientChallenge.data(), clientChallenge.size(), response);
		const std::vector<uint8_t> encrypted = sessionKeys->encryptMessageForOther(response.data(), response.size());
		if (encrypted.empty())
		{
			debug(LOG_ERROR, "Failed to encrypt response");
			return failed(N_("Failure to generate valid response"));
		}

		const std::string &name = request.playerName;
		const std::string &mods = getLoadedModListString();
		MessageWriter w = NETbeginEncodePlain(queue, NET_JOIN);
		// The limit is the length plus one, capped before the narrowing cast: a 10-byte name gives
		// 11 and an 80-byte name gives 64. Casting first could wrap a very long string round to a
		// small number. The mod list below works the same way with 255.
		NETstring(w, name.c_str(), static_cast<uint16_t>(std::min<size_t>(name.size() + 1, 64)));
		NETstring(w, mods.c_str(), static_cast<uint16_t>(std::min<size_t>(mods.size() + 1, 255)));
		NETstring(w, request.password.data(), uint16_t(request.password.size()));
		const uint8_t spectator = request.asSpectator ? 1 : 0;
		NETuint8_t(w, spectator);
		NETbytes(w, request.playerIdentity->toBytes(EcKey::Public), 10000);
		NETbytes(w, encrypted, 10000);
		NETstring(w, request.joinToken, 65535);
		NETend(w);
		joiningSocketNETsend();
		return {};
	}();
	outcome.pinged = true;
	return outcome;
}

// Checks both player numbers, the host's signed response and the blind mode before changing any
// game state, so a refused message leaves game.blindMode and the established connection untouched.
Outcome JoinHandshake::handleAccepted()
{
	uint8_t clientIndex = 0, blindMode = 0;
	uint32_t hostIndex = 0;
	std::vector<uint8_t> hostResponse;
	MessageReader r = NETbeginDecodePlain(queue, NET_ACCEPTED);
	NETuint8_t(r, clientIndex);
	NETuint32_t(r, hostIndex);
	NETuint8_t(r, blindMode);
	NETbytes(r, hostResponse, 10000);
	NETendDecode(r);
	NETpopCurrentMessage(queue);

	if (hostIndex >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_ERROR, "Bad host player number (%u) received from host!", hostIndex);
		return failed(N_("Invalid host response"));
	}
	if (clientIndex >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_ERROR, "Bad player number (%u) received from host!", unsigned(clientIndex));
		return failed(N_("Invalid host response"));
	}
	if (!verifyEncryptedHostResponse(hostResponse))
		return failed(N_("Invalid host response"));
	// The range check has to precede the cast to BLIND_MODE, so that only 0 to 4 are stored.
	if (blindMode >= 5)
	{
		debug(LOG_ERROR, "Bad blind mode (%u) received from host!", unsigned(blindMode));
		return failed(N_("Invalid host response"));
	}
	game.blindMode = static_cast<BLIND_MODE>(blindMode);
	if (blindMode != 0)
	{
		// In a blind game the host sits in a spectator slot.
		if (hostIndex <= 12)
		{
			debug(LOG_ERROR, "Bad blind mode (%u) received from host!", unsigned(blindMode));
			return failed(N_("Invalid host response"));
		}
		generateBlindIdentity();
	}

	NETsetJoinIdentities(hostIdentity, *request.playerIdentity);
	if (!NETpromoteJoinAttemptToEstablishedConnectionToHost(hostIndex, clientIndex, request.playerName.c_str(), queue,
	                                                        &connection, &pollGroup))
	{
		debug(LOG_ERROR, "Failed to promote to established host connection");
		return failed(N_("An internal error occurred"));
	}
	if (game.blindMode == 0 || NetPlay.hostPlayer >= 13)
		multiStatsSetVerifiedHostIdentityFromJoin(hostIdentity.toBytes(EcKey::Public));
	Outcome outcome;
	outcome.kind = Outcome::Kind::Accepted;
	return outcome;
}

// Sorts a rejection in order: password wanted, redirect, the host's own text, and finally the bare
// code. The order matters, since a text sent along with code 6 must not hide the password prompt.
Outcome JoinHandshake::handleRejected()
{
	uint8_t code = 0;
	char text[2048] = {};
	std::vector<uint8_t> hostResponse;
	MessageReader r = NETbeginDecodePlain(queue, NET_REJECTED);
	NETuint8_t(r, code);
	NETstring(r, text, sizeof(text));
	// Only code 10 is followed by an encrypted response, so the field is read for that code alone.
	if (code == 10)
		NETbytes(r, hostResponse, 10000);
	NETendDecode(r);
	NETpopCurrentMessage(queue);
	debug(LOG_NET, "NET_REJECTED received. Error code: %u", unsigned(code));

	if (code == 6)
	{
		// Code 6 asks for a password on the first try, but becomes failure code 8 if one was
		// already sent.
		if (request.passwordGiven)
			return failedWithCode(8);
		Outcome outcome;
		outcome.kind = Outcome::Kind::PasswordNeeded;
		return outcome;
	}
	// When redirects are not allowed, code 10 is treated like any other rejection. Otherwise the
	// response must be verified before the text is parsed, so only the host that holds the
	// session's identity can send the player elsewhere.
	if (code == 10 && request.redirectAllowed)
	{
		Outcome outcome = [&]() -> Outcome
		{
			if (!verifyEncryptedHostResponse(hostResponse))
				return failed(N_("Invalid host response"));
			auto redirect = parseKickRedirectInfo(text, request.connection.host);
			if (!redirect || redirect->connections.empty())
			{
				if (redirect)
					debug(LOG_ERROR, "No valid connection descriptions in redirect: %s", text);
				return failed(N_("Unable to process redirect"));
			}
			Outcome redirected;
			redirected.kind = Outcome::Kind::Redirected;
			redirected.redirect = std::move(*redirect);
			// Passes on the key this host has just proved to own, since the redirect target is
			// reached over a new connection.
			redirected.hostKey = hostIdentity.toBytes(EcKey::Public);
			return redirected;
		}();
		// Set for failed redirects too, so the receiver can tell that one was attempted.
		outcome.redirectSeen = true;
		return outcome;
	}
	if (text[0] != '\0')
	{
		Outcome outcome = failed(text);
		outcome.reason = Outcome::Reason::HostText;
		return outcome;
	}
	return failedWithCode(code);
}

// Proves that the host owns hostIdentity: the bytes must decrypt with the session keys, and the
// result must be its signature over clientChallenge. Without a preceding NET_PING there are no
// session keys and the answer is false.
bool JoinHandshake::verifyEncryptedHostResponse(const std::vector<uint8_t> &bytes)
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

// Writes the one message handlePing has queued. False means that nothing was queued, or that the
// write or the flush failed. The message leaves the queue even after a failed write, so it is not
// sent again.
bool JoinHandshake::joiningSocketNETsend()
{
	NetQueue &send = queuePair.send;
	if (!send.haveMessageForNet())
		return false;
	const NetMessage &message = send.getMessageForNet();
	const auto &raw = message.rawData();
	size_t compressedRawLen = 0;
	auto written = connection.writeAll(raw.data(), raw.size(), &compressedRawLen);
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
	return connection.flush(nullptr).has_value();
}
