// The client's half of the join handshake over one opened connection: the host's first answer, NET_PING, NET_JOIN,
// NET_ACCEPTED and NET_REJECTED. It reads at most one message a frame and nothing waits; what comes of it (the lobby,
// a password prompt, a redirect, another try) is the join flow's to act on, so this side never calls back into it.
#pragma once

#include "lib/framework/crypto.h"
#include "lib/framework/vxstring.h"
#include "lib/netplay/joindescription.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/kickredirect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IClientConnection;
class IConnectionPollGroup;

// Who asks to join, and through which of the host's addresses; fixed for one connection.
struct JoinRequest
{
	std::string playerName; // UTF-8
	const EcKey *playerIdentity = nullptr;
	bool asSpectator = false;
	std::array<char, 64> password{};
	// The password came with the join (from the lobby or a redirect): a host that refuses it is not asked again.
	bool passwordGiven = false;
	std::optional<std::vector<uint8_t>> expectedHostKey;
	JoinConnectionDescription connection;
	std::string joinToken;
	// A redirect is followed once per join.
	bool redirectAllowed = true;
};

// What a step of the handshake came to.
struct JoinHandshakeOutcome
{
	enum class Kind : uint8_t
	{
		Waiting,        // nothing (more) to act on this frame
		Accepted,       // the network core owns the connection, its poll group and the queue's messages now
		Failed,         // the connection is of no more use; the reason says why
		PasswordNeeded, // the host wants a password we have not got
		Redirected,     // the host sends us elsewhere
	};
	// A failure's reason: an internal text (untranslated), the host's own text, or a join error code.
	enum class Reason : uint8_t
	{
		Internal,
		HostText,
		Code,
	};
	Kind kind = Kind::Waiting;
	Reason reason = Reason::Internal;
	std::string text;
	uint32_t code = 0;
	KickRedirectInfo redirect;
	std::vector<uint8_t> hostKey; // the identity the host proved, which a redirect pins
	bool pinged = false;          // the host's NET_PING came (and our NET_JOIN went, unless it failed)
	bool redirectSeen = false;    // a redirect came, followed or not
};

class JoinHandshake
{
public:
	using Outcome = JoinHandshakeOutcome;

	// The connection, its poll group and queues stay the caller's until Accepted.
	JoinHandshake(JoinRequest request, IClientConnection &connection, IConnectionPollGroup &pollGroup, NETQUEUE queue,
	              NetQueuePair &queuePair);
	~JoinHandshake();

	// Reads what the host sent and answers it.
	Outcome step();
	// The host's first answer has come: join messages follow.
	bool acknowledged() const { return ackReceived; }

private:
	Outcome readAck();
	Outcome readJoinMessage();
	Outcome handlePing();
	Outcome handleAccepted();
	Outcome handleRejected();
	bool verifyEncryptedHostResponse(const std::vector<uint8_t> &bytes);
	bool joiningSocketNETsend();

	JoinRequest request;
	IClientConnection &connection;
	IConnectionPollGroup &pollGroup;
	NETQUEUE queue;
	NetQueuePair &queuePair;
	bool ackReceived = false;
	uint8_t handshakeBuffer[4] = {};
	size_t handshakeBytesReceived = 0;
	const size_t handshakeBytesExpected = 4;
	EcKey hostIdentity;
	std::unique_ptr<SessionKeys> sessionKeys;
	std::vector<uint8_t> clientChallenge;
};
