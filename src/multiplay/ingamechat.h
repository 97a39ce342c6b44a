// A free-text chat line from a player or a script, and its delivery to the console, other machines and scripts.
#pragma once

#include "lib/netplay/netqueue.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class InGameChatMessage
{
public:
	// A global message; the text must outlive send().
	InGameChatMessage(uint32_t sender, const char *text);
	void addReceiverByIndex(uint32_t playerIndex);
	void addReceiverByPosition(uint32_t playerPosition);
	// The slots that get the message, in increasing order.
	std::vector<uint32_t> getReceivers() const;
	// "Global", "Allies" or "private to " and names.
	std::string formatReceivers() const;
	void send();

	uint32_t sender;
	const char *text;
	bool toAllies = false;
	std::set<uint32_t> toPlayers;

private:
	bool isGlobal() const { return !toAllies && toPlayers.empty(); }
	bool isInAudience(uint32_t player) const;
	bool shouldReceive(uint32_t player) const;
	void sendToHumanPlayers();
	void sendToAiPlayers();
	void sendToAiPlayer(uint32_t receiver);
	void sendToSpectators();
	void enqueueSpectatorMessage(NETQUEUE queue, const std::string &line) const;
};
