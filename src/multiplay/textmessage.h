// A chat line as it travels between machines (NET_TEXTMSG) and as the console shows it.
#pragma once

#include <cstdint>
#include <string>

struct NETQUEUE;
class MessageReader;

struct NetworkTextMessage
{
	// Keeps at most 254 bytes of the text.
	NetworkTextMessage(int32_t sender, const char *text);
	void enqueue(NETQUEUE queue) const;
	// Decodes the NET_TEXTMSG of the queue into this record; false when it is cut short. A player's line has its
	// control characters (line breaks among them) turned into blanks.
	bool receive(NETQUEUE queue);
	bool decode(MessageReader &r);

	int32_t sender; // a slot, -1 the system, -2 a notification
	std::string text;
	bool teamSpecific = false;
};

// Shows the line on the console, with the local time in front for a player's line.
void displayTextMessageOnConsole(const NetworkTextMessage &message);

// Shows the text (at most 254 bytes) as a system chat line here and sends it to every other machine.
void broadcastSystemChatText(const char *text);

// An arriving NET_TEXTMSG, NET_AITEXTMSG or NET_SPECTEXTMSG in a running game; false when it was refused.
bool receiveInGameChatMessage(NETQUEUE queue, uint8_t type);

// On the host: a message it passes on from one player to another (one whole frame); a free-text chat line among
// them is told to the controller of a host watching from a spectator slot.
void reportRelayedChatMessage(uint32_t sender, const uint8_t *frame, size_t size);
