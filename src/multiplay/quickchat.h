// Sending and receiving quick-chat messages: the recipients a targeting selects, one copy each (shown here, handed
// to a computer player's scripts, or sent to the machine that runs the recipient), and their console lines.
#pragma once

#include "lib/netplay/netqueue.h"
#include "src/multiplay/quickchatmessages.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

struct VxQuickChatTargeting
{
	bool all = false;
	bool humanTeammates = false; // the human slots of the sender's team
	bool aiTeammates = false;    // the computer slots of the sender's team
	std::unordered_set<uint32_t> specificPlayers;

	static VxQuickChatTargeting targetAll();
};

// The recipients of the team panel when it offers no choice.
extern VxQuickChatTargeting defaultTeamTargeting;

void sendQuickChat(VxQuickChatMessage message, uint32_t fromPlayer, const VxQuickChatTargeting &targeting,
                   const std::optional<VxQuickChatMessageData> &messageData = std::nullopt);
// Handles the NET_QUICK_CHAT_MSG that arrived on the queue; false when it was refused.
bool recvQuickChat(NETQUEUE queue);
void displayQuickChatInGame(VxQuickChatMessage message, uint32_t fromPlayer, const VxQuickChatTargeting &targeting,
                            const std::optional<VxQuickChatMessageData> &messageData);
void displayQuickChatInLobby(VxQuickChatMessage message, uint32_t fromPlayer, const VxQuickChatTargeting &targeting,
                             const std::optional<VxQuickChatMessageData> &messageData);
// The player slots of the player's team or allied with it that hold a human or a computer player.
std::vector<uint32_t> getTeammates(uint32_t player);
bool playerHasHumanAndAITeammates(uint32_t player);
// Resets the default team recipients and the flood limit at the start of every game interface.
void quickChatInitialise();
