// The lobby room's chat lines: the record, its history and the senders of system, notification and player lines.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class PlayerReference;

enum class RoomMessageKind : uint32_t
{
	Player = 0,
	System = 1,
	Notify = 2,
};

struct RoomMessage
{
	static RoomMessage makePlayer(unsigned playerIndex, std::string text);
	static RoomMessage makeSystem(std::string text);
	static RoomMessage makeNotify(std::string text);

	std::shared_ptr<PlayerReference> sender; // player lines only
	std::string text;
	int64_t time = 0; // seconds since the epoch
	RoomMessageKind kind = RoomMessageKind::System;
};

// Every line shown on a lobby chat box since the history was last cleared, in posting order.
std::vector<RoomMessage> &roomMessageHistory();

// A record from a text message's sender code: -2 notification, -1 system, 0..22 a slot, anything else a system line.
RoomMessage buildMessage(int sender, const char *text);
// Shows the record on the lobby chat box and keeps it; nothing when no chat box is up.
void postRoomMessageLocally(const RoomMessage &message);
void postRoomSystemMessageLocally(const char *text);
void postRoomNotifyMessageLocally(const char *text);
// A slot's name for room lines ("[pN]" when it has none), and a room line with such a name filled in.
std::string roomPlayerName(unsigned player, bool asSeenByOthers);
std::string roomLineWithName(const char *format, const std::string &name);
// In a blind game, shows this machine's lobby chat box what the blind mode hides and who the host is, and the local
// player's codename when it plays.
void showBlindModeNotice();
// The same notice as notification lines: shown as a blind lobby is hosted or first entered.
void printBlindModeNotice();
// Host only: the line is shown here and sent to everybody.
void sendRoomSystemMessage(const char *text);
void sendRoomNotifyMessage(const char *text);
// A system line to one connected human; shown here unless receiverOnly and the receiver is somebody else.
void sendRoomSystemMessageToSingleReceiver(const char *text, unsigned receiver, bool receiverOnly);
// The local player's chat line: spam-limited in a network game, "/hostmsg" lines go to the host only.
void sendRoomPlayerMessage(const char *text, bool skipLocalDisplay);
