// Chat lines between machines and on the console.
#include "src/multiplay/textmessage.h"

#include "lib/netplay/netcoder.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/netmessagetypes.h"
#include "src/comms/console.h"

#include <cstring>
#include <ctime>

NetworkTextMessage::NetworkTextMessage(int32_t sender, const char *text)
    : sender(sender), text(text ? std::string(text, strnlen(text, 254)) : std::string())
{
}

void NetworkTextMessage::enqueue(NETQUEUE queue) const
{
	MessageWriter w = NETbeginEncodePlain(queue, NET_TEXTMSG);
	NETint32_t(w, sender);
	NETbool(w, teamSpecific);
	NETstring(w, text, 255);
	NETend(w);
}

bool NetworkTextMessage::receive(NETQUEUE queue)
{
	MessageReader r = NETbeginDecodePlain(queue, NET_TEXTMSG);
	NETint32_t(r, sender);
	NETbool(r, teamSpecific);
	NETstring(r, text, 255);
	if (text.size() > 254)
		text.resize(254);
	return NETendDecode(r);
}

void displayTextMessageOnConsole(const NetworkTextMessage &message)
{
	std::string line = message.text;
	if (message.sender >= 0)
	{
		// Only the console shows the time; nothing synchronised reads it.
		const std::time_t now = std::time(nullptr);
		std::tm local{};
		char stamp[16] = {};
		if (localtime_r(&now, &local) && std::strftime(stamp, sizeof(stamp), "%H:%M", &local) > 0)
		{
			line = std::string("[") + stamp + "] " + line;
		}
	}
	addConsoleMessage(line, 0, message.sender, message.teamSpecific);
}

void broadcastSystemChatText(const char *text)
{
	const NetworkTextMessage message(-1, text);
	displayTextMessageOnConsole(message);
	message.enqueue(NETbroadcastQueueExcluding(NET_ALL_PLAYERS));
}
