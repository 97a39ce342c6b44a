// Messages encrypted for one peer with the session keys agreed with it, inside NET_SECURED_NET_MESSAGE.
// The sealed plaintext is a sequence number (variable-length, rising by one per message to that peer), the inner
// type byte and the inner payload; a sequence number not above the last one received from that peer is refused.
#pragma once

#include "lib/netplay/netcoder.h"

#include <memory>
#include <optional>

class SessionKeys;

// Keys for talking to a peer; replacing them restarts both sequence counts.
void NETsetSessionKeys(uint32_t player, std::unique_ptr<SessionKeys> keys);
void NETclearSessionKeys(uint32_t player);
// The keys of two slots change places (their connections did).
void NETswapSessionKeys(uint32_t a, uint32_t b);
void NETclearAllSessionKeys();
bool NEThaveSessionKeys(uint32_t player);

std::optional<MessageWriter> NETbeginEncodeSecured(NETQUEUE queue, uint8_t type);
// None when the current message was not sent secured, cannot be opened or is not of `type`. It never drops the
// message: the caller pops it in every case, as after NETbeginDecodePlain.
std::optional<MessageReader> NETbeginDecodeSecured(NETQUEUE queue, uint8_t type);
// Opens the current message of the queue when it is a secured envelope, replacing it by the inner message;
// false, leaving the envelope in place, when it cannot be opened. Messages that are not envelopes are left
// alone (true).
bool NETunwrapSecuredMessage(NETQUEUE queue);

// Used by NETend: seals a secured writer's message into its envelope.
bool NETsealSecuredMessage(MessageWriter &writer, NetMessage &envelope);
