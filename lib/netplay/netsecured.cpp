// Secured messages: sealing for one peer, opening from one peer, and refusing what cannot be trusted.
#include "lib/netplay/netsecured.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"

#include <array>
#include <mutex>

namespace
{
// The keys and counters for one peer belong together: they are set, cleared and swapped as a unit.
// Null keys mean that nothing can be sealed for or opened from that slot.
struct PeerKeys
{
	std::unique_ptr<SessionKeys> keys;
	uint32_t lastSent = 0;
	uint32_t lastReceived = 0;
};

// Indexed by slot; the host may sit in any slot, so every connection slot has an entry.
std::array<PeerKeys, MAX_CONNECTED_PLAYERS> peers;
// Guards the keys and both counters. It is not recursive, so code that holds it must not call
// NEThaveSessionKeys or the other functions here that lock it.
std::mutex peersMutex;

// Consulted on both sides: the sender is warned about other types, the receiver refuses them.
bool isExpectedSecuredType(uint8_t type)
{
	return type == NET_TEAM_STRATEGY || type == NET_QUICK_CHAT_MSG;
}

bool isValidRecipient(uint32_t index)
{
	return index < MAX_CONNECTED_PLAYERS || index == NetPlay.hostPlayer;
}
} // namespace

void NETsetSessionKeys(uint32_t player, std::unique_ptr<SessionKeys> keys)
{
	ASSERT_OR_RETURN(, player < MAX_CONNECTED_PLAYERS, "Invalid player %u", player);
	std::lock_guard<std::mutex> lock(peersMutex);
	// New keys restart both counters. The first message sealed carries number 1, which is above
	// the peer's initial 0.
	peers[player] = PeerKeys{std::move(keys), 0, 0};
}

void NETclearSessionKeys(uint32_t player)
{
	ASSERT_OR_RETURN(, player < MAX_CONNECTED_PLAYERS, "Invalid player %u", player);
	std::lock_guard<std::mutex> lock(peersMutex);
	peers[player] = PeerKeys{};
}

void NETswapSessionKeys(uint32_t a, uint32_t b)
{
	ASSERT_OR_RETURN(, a < MAX_CONNECTED_PLAYERS && b < MAX_CONNECTED_PLAYERS, "Invalid players %u, %u", a, b);
	std::lock_guard<std::mutex> lock(peersMutex);
	// The counters move with the keys; left behind, they would make the replay check refuse valid
	// messages or accept old ones.
	std::swap(peers[a], peers[b]);
}

void NETclearAllSessionKeys()
{
	std::lock_guard<std::mutex> lock(peersMutex);
	for (PeerKeys &peer : peers)
	{
		peer = PeerKeys{};
	}
}

bool NEThaveSessionKeys(uint32_t player)
{
	std::lock_guard<std::mutex> lock(peersMutex);
	return player < MAX_CONNECTED_PLAYERS && peers[player].keys != nullptr;
}

// Gives no writer unless the recipient is another player whose keys are present. The lock is
// released again after that check, so NETsealSecuredMessage looks for the keys once more.
std::optional<MessageWriter> NETbeginEncodeSecured(NETQUEUE queue, uint8_t type)
{
	if (!debugAssert(type < NET_MAX_TYPE, "Message type %u cannot be secured", unsigned(type)))
	{
		return std::nullopt;
	}
	if (!debugAssert(queue.index != realSelectedPlayer, "Secured messages are for other players, not ourselves."))
	{
		return std::nullopt;
	}
	if (!debugAssert(isValidRecipient(queue.index), "Invalid recipient (queue.index == %u)", unsigned(queue.index)))
	{
		return std::nullopt;
	}
	if (!debugAssert(NEThaveSessionKeys(queue.index), "Lacking session key for recipient: %u", unsigned(queue.index)))
	{
		return std::nullopt;
	}
	// Unlike the checks above, this one does not return.
	ASSERT(isExpectedSecuredType(type), "Message type is not expected to be secured, and will be ignored on receipt");
	return MessageWriter(queue, type, true);
}

// Encrypts the sequence number, the inner type and the inner payload as one block, so the envelope
// shows only its own type. The lock is held throughout, so two messages for one peer cannot take
// the same number. On failure the envelope is left untouched.
bool NETsealSecuredMessage(MessageWriter &writer, NetMessage &envelope)
{
	const uint32_t recipient = writer.queue.index;
	std::lock_guard<std::mutex> lock(peersMutex);
	if (recipient >= MAX_CONNECTED_PLAYERS || !peers[recipient].keys)
	{
		debug(LOG_ERROR, "Lacking session key for recipient: %u", recipient);
		return false;
	}
	PeerKeys &peer = peers[recipient];
	const NetMessage inner = writer.builder.build();
	std::vector<uint8_t> plaintext;
	// Room for a sequence number of up to 5 bytes and the type byte.
	plaintext.reserve(inner.payloadSize() + 6);
	uint8_t sequence[5];
	// The number is encoded into the array while the arguments are evaluated, before insert copies
	// from it.
	plaintext.insert(plaintext.end(), sequence, sequence + NETencodeVarUint32(peer.lastSent + 1, sequence));
	plaintext.push_back(inner.type());
	if (inner.payloadSize())
	{
		plaintext.insert(plaintext.end(), inner.payload(), inner.payload() + inner.payloadSize());
	}
	const std::vector<uint8_t> sealed = peer.keys->encryptMessageForOther(plaintext.data(), plaintext.size());
	if (sealed.empty())
	{
		debug(LOG_ERROR, "Could not encrypt %s for player %u", NETmessageTypeName(inner.type()), recipient);
		return false;
	}
	NetMessageBuilder builder(NET_SECURED_NET_MESSAGE, sealed.size());
	if (!builder.append(sealed.data(), sealed.size()))
	{
		debug(LOG_ERROR, "Secured %s is too large (%zu bytes)", NETmessageTypeName(inner.type()), sealed.size());
		return false;
	}
	// Advanced only once the envelope can be built, so a failed attempt leaves its number for the
	// next message.
	++peer.lastSent;
	envelope = builder.build();
	return true;
}

// Replaces a secured head message with its decrypted content. A message that is not an envelope is
// left alone and also gives true, so a second call after unwrapping does no harm, and true alone
// does not prove that the message came secured.
bool NETunwrapSecuredMessage(NETQUEUE queue)
{
	NetQueue *receive = NETreceiveQueue(queue);
	if (!receive || !receive->haveMessage())
	{
		return false;
	}
	NetMessage &message = receive->getMessageMutable();
	if (message.type() != NET_SECURED_NET_MESSAGE)
	{
		return true;
	}
	const uint32_t sender = queue.index;
	// The envelope stays the current message: the caller drops it, as it drops every message it read.
	auto refuse = [&](const char *why)
	{
		debug(LOG_INFO, "Refused a secured message from player %u: %s", sender, why);
		return false;
	};
	if (sender == realSelectedPlayer)
	{
		debug(LOG_ERROR, "Secured messages are for other players, not ourselves.");
		return refuse("sent by ourselves");
	}
	std::vector<uint8_t> plaintext;
	{
		std::lock_guard<std::mutex> lock(peersMutex);
		if (sender >= MAX_CONNECTED_PLAYERS || !peers[sender].keys)
		{
			return refuse("no session key");
		}
		PeerKeys &peer = peers[sender];
		if (!peer.keys->decryptMessageFromOther(message.payload(), message.payloadSize(), plaintext))
		{
			return refuse("cannot be decrypted");
		}
		uint32_t sequence = 0;
		const size_t used = NETdecodeVarUint32(plaintext.data(), plaintext.size(), sequence);
		// At least the type byte must follow the number: a plaintext of 1 byte with used equal to
		// 1 is refused.
		if (used == 0 || used >= plaintext.size())
		{
			return refuse("malformed");
		}
		// Numbers must rise but may skip. After 7, another 7 is refused and 12 is accepted; after
		// that, 9 is refused.
		if (sequence <= peer.lastReceived)
		{
			return refuse("replayed");
		}
		peer.lastReceived = sequence;
		// Leaves the type byte at the front and the payload behind it. The check on used
		// guarantees that the type byte exists.
		plaintext.erase(plaintext.begin(), plaintext.begin() + static_cast<std::ptrdiff_t>(used));
	}
	const uint8_t innerType = plaintext[0];
	if (!isExpectedSecuredType(innerType))
	{
		return refuse("type not expected to be secured");
	}
	NetMessageBuilder builder(innerType, plaintext.size() - 1);
	if (!builder.append(plaintext.data() + 1, plaintext.size() - 1))
	{
		return refuse("too large");
	}
	NetMessage inner = builder.build();
	// Set only here, after decryption and the checks, so readers can tell this message from one of
	// the same type that arrived plain.
	inner.wasSecured = true;
	// Overwrites the head in place, so the message keeps its position in the queue and is popped
	// like any other.
	message = std::move(inner);
	return true;
}

std::optional<MessageReader> NETbeginDecodeSecured(NETQUEUE queue, uint8_t type)
{
	if (!NETunwrapSecuredMessage(queue))
	{
		return std::nullopt;
	}
	const NetMessage &message = NETqueueCurrentMessage(queue);
	// Stops a message that arrived unsecured, which the unwrapping above lets through.
	if (!debugAssert(message.wasSecured, "Message was not sent secured (type: %s)", NETmessageTypeName(message.type())))
	{
		return std::nullopt;
	}
	if (!debugAssert(message.type() == type, "Expected %s, current message is %s", NETmessageTypeName(type),
	                 NETmessageTypeName(message.type())))
	{
		return std::nullopt;
	}
	return MessageReader(queue, message.payload(), message.payloadSize());
}
