// Feeds arbitrary bytes to a receive queue in chunks and decodes every message that comes out of it with every
// field coder, plain and secured; nothing may read past a buffer, whatever the lengths claim. The same bytes are
// also sealed with the peer's keys, so what follows decryption (sequence, inner type, fields) is reached as well.
#include "lib/framework/crypto.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsecured.h"

#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
EcKey me, peer;
std::unique_ptr<SessionKeys> peerSide; // player 0's end, sealing what it sends to us

void resetSessionKeys()
{
	NETsetSessionKeys(0, std::make_unique<SessionKeys>(me, 1, peer, 0));
}

bool setUp()
{
	if (sodium_init() < 0)
	{
		return false;
	}
	realSelectedPlayer = 1;
	me = EcKey::generate();
	peer = EcKey::generate();
	peerSide = std::make_unique<SessionKeys>(peer, 0, me, 1);
	return true;
}

void decodeFields(MessageReader &r)
{
	uint8_t u8;
	uint16_t u16;
	uint32_t u32;
	int32_t i32;
	bool flag;
	char name[16];
	std::string text;
	std::vector<uint8_t> bytes;
	uint8_t fixed[5];
	NETuint8_t(r, u8);
	NETuint32_t(r, u32);
	NETstring(r, name, sizeof(name));
	NETint32_t(r, i32);
	NETbytes(r, bytes, 64);
	NETuint16_t(r, u16);
	NETstring(r, text, 300);
	NETbool(r, flag);
	NETcodeFixedBytes(r, fixed, sizeof(fixed));
	NETendDecode(r);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = setUp();
	if (!ready || size == 0)
	{
		return 0;
	}
	const NETQUEUE queue = NETnetQueue(0);
	NETcreateQueue(queue);
	resetSessionKeys(); // each input starts a fresh session, so replay checks do not depend on earlier inputs
	const size_t chunk = 1 + data[0] % 64;
	for (size_t at = 1; at < size; at += chunk)
	{
		NETqueueInsertRaw(queue, data + at, std::min(chunk, size - at));
		while (NETqueueHasMessage(queue))
		{
			const uint8_t type = NETqueueCurrentMessage(queue).type();
			if (type == NET_SECURED_NET_MESSAGE)
			{
				if (auto r = NETbeginDecodeSecured(queue, NET_QUICK_CHAT_MSG))
				{
					decodeFields(*r);
				}
			}
			else
			{
				MessageReader r = NETbeginDecodePlain(queue, type);
				decodeFields(r);
			}
			NETpopCurrentMessage(queue);
		}
	}

	NETcreateQueue(queue);
	resetSessionKeys();
	const std::vector<uint8_t> sealed = peerSide->encryptMessageForOther(data + 1, size - 1);
	NetMessageBuilder envelope(NET_SECURED_NET_MESSAGE, sealed.size());
	if (!sealed.empty() && envelope.append(sealed.data(), sealed.size()))
	{
		const NetMessage frame = envelope.build();
		NETqueueInsertRaw(queue, frame.rawData().data(), frame.rawData().size());
		if (NETqueueHasMessage(queue))
		{
			const uint8_t type = (data[0] & 1) ? NET_QUICK_CHAT_MSG : NET_TEAM_STRATEGY;
			if (auto r = NETbeginDecodeSecured(queue, type))
			{
				decodeFields(*r);
			}
		}
	}
	return 0;
}
