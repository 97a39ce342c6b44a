// The global network state: one record per connection slot, references to slots, spectator counts.
#pragma once

#include "lib/netplay/netconstants.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct VXFile;

// One connection slot. Copyable; a default one is an empty slot.
struct PLAYER
{
	char name[NET_PLAYER_NAME_SIZE] = {};
	int32_t position = 0;
	int32_t colour = 0;
	bool allocated = false; // a connected human holds the slot
	uint32_t heartattacktime = 0;
	bool heartbeat = true;
	bool kick = false;
	int32_t team = 0;
	bool ready = false;
	int8_t ai = AI_CLOSED; // >= 0: computer player index; AI_OPEN, AI_CLOSED
	AIDifficulty difficulty = AIDifficulty::DISABLED;
	uint8_t faction = 0;
	bool isSpectator = false;
	bool isAdmin = false;
	bool autoGame = false;
	std::string IPtextAddress;
	// File transfers with the slot; shared so copies of the record see the same list.
	std::shared_ptr<std::vector<VXFile>> vxFiles;

	PLAYER();
	void setName(const char *newName);
};
using NetPlayerSlot = PLAYER;

// A slot as chat lines remember it: the live record while the player stays, a copy once it left.
class PlayerReference
{
public:
	explicit PlayerReference(uint32_t index) : index_(index) {}
	uint32_t index() const { return index_; }
	const PLAYER &player() const;
	bool isDetached() const { return detached_ != nullptr; }
	// Keeps a copy of the current record (with a file-transfer list of its own): the player leaves the slot, or the
	// slot changes hands.
	void detach();

private:
	uint32_t index_;
	std::unique_ptr<PLAYER> detached_;
};

struct SpectatorInfo
{
	uint16_t spectatorSlots = 0;
	uint16_t spectatorsJoined = 0;

	uint16_t availableSpectatorSlots() const { return spectatorSlots - spectatorsJoined; }
	static SpectatorInfo currentNetPlayState();
};

struct NETPLAY
{
	std::vector<PLAYER> players;
	std::vector<std::shared_ptr<PlayerReference>> playerReferences;
	std::vector<std::map<std::string, std::string>> scriptSetPlayerDataStrings;
	uint32_t playercount = 0;
	uint32_t hostPlayer = 0;
	bool bComms = false;
	bool isHost = true;
	bool isHostAlive = false;
	bool isPortMappingEnabled = true;
	char gamePassword[NET_PASSWORD_SIZE] = {};
	bool GamePassworded = false;

	NETPLAY();
};

extern NETPLAY NetPlay;

// Slot the local user controls or watches, and the local player's own slot.
extern uint32_t selectedPlayer;
extern uint32_t realSelectedPlayer;

// Set by whoever changes a slot record; the lobby clears it after refreshing.
extern bool netPlayersUpdated;
extern bool &playersUpdatedFlag;

// The slot gets a fresh reference; whoever holds the old one keeps seeing the slot's present occupant.
void NETrenewPlayerReference(uint32_t index);

// Resets one slot's network properties, the mark of a human's slot among them (the computer-player settings stay).
void NET_InitPlayer(uint32_t index, bool initPosition, bool initTeams = false, bool initSpectator = false);
// Resets every slot, the slot references and the message queues.
void NET_InitPlayers(bool initTeams = false, bool initSpectator = false);

// Allocated player slots 0 to 10 that are not spectators; ready flags are not looked at.
int NETcountUnreadyPlayers();
