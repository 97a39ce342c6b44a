// The slot table and what resets it.
#include "lib/netplay/netplayer.h"

#include "lib/framework/vxstring.h"
#include "lib/netplay/netplay_local.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/vxfile.h"

#include <cstring>

// Holds the global slot table and returns it to an empty state, one slot or the whole table at a
// time. Other code reads a slot through a PlayerReference, which looks up the live record by index
// until it is detached and from then on answers from its own copy. A full reset also replaces the
// references and creates the queues, and tells the game rules last, when all of that is in place.
NETPLAY NetPlay;
uint32_t selectedPlayer = 0;
uint32_t realSelectedPlayer = 0;
bool netPlayersUpdated = false;
bool &playersUpdatedFlag = netPlayersUpdated;

PLAYER::PLAYER() : vxFiles(std::make_shared<std::vector<VXFile>>()) {}

void PLAYER::setName(const char *newName)
{
	// A name ends up in JSON documents (replays, saves, statistics), which take only UTF-8.
	std::memset(name, 0, sizeof(name));
	if (newName)
	{
		// The limit leaves the last byte of the zeroed array alone, so even a name of full length
		// stays terminated. The argument must not point into this record's own name, which is
		// already wiped here.
		const std::string repaired = utf8Repaired(newName, std::strlen(newName), sizeof(name) - 1);
		std::memcpy(name, repaired.data(), repaired.size());
	}
}

const PLAYER &PlayerReference::player() const
{
	if (detached_)
	{
		return *detached_;
	}
	static const PLAYER emptySlot;
	return index_ < NetPlay.players.size() ? NetPlay.players[index_] : emptySlot;
}

void PlayerReference::detach()
{
	// Always the slot's live record, also for a reference detached before.
	static const PLAYER emptySlot;
	auto copy = std::make_unique<PLAYER>(index_ < NetPlay.players.size() ? NetPlay.players[index_] : emptySlot);
	// Copying the record copied only the shared pointer; without a list of its own the detached
	// copy would share the slot's file list.
	copy->vxFiles = std::make_shared<std::vector<VXFile>>();
	detached_ = std::move(copy);
}

void NETrenewPlayerReference(uint32_t index)
{
	if (index >= NetPlay.playerReferences.size())
	{
		return;
	}
	if (NetPlay.playerReferences[index])
	{
		// Whoever still holds the old reference keeps the record as it is now, so call this before
		// the slot is reset or given to another player.
		NetPlay.playerReferences[index]->detach();
	}
	NetPlay.playerReferences[index] = std::make_shared<PlayerReference>(index);
}

SpectatorInfo SpectatorInfo::currentNetPlayState()
{
	SpectatorInfo info;
	for (const PLAYER &slot : NetPlay.players)
	{
		if (slot.isSpectator)
		{
			++info.spectatorSlots;
			if (slot.allocated)
			{
				++info.spectatorsJoined;
			}
		}
	}
	return info;
}

NETPLAY::NETPLAY() : players(MAX_CONNECTED_PLAYERS), scriptSetPlayerDataStrings(MAX_CONNECTED_PLAYERS)
{
	playerReferences.reserve(MAX_CONNECTED_PLAYERS);
	for (uint32_t i = 0; i < MAX_CONNECTED_PLAYERS; ++i)
	{
		playerReferences.push_back(std::make_shared<PlayerReference>(i));
	}
}

void NET_InitPlayer(uint32_t index, bool initPosition, bool initTeams, bool initSpectator)
{
	if (index >= NetPlay.players.size())
	{
		return;
	}
	PLAYER &slot = NetPlay.players[index];
	slot.allocated = false;
	// The human who held the slot is gone with it: a later game would count the empty slot as his (a teammate,
	// a player of the pre-game screen, a human slot in a campaign's save). A computer player's difficulty stays.
	if (slot.difficulty == AIDifficulty::HUMAN)
	{
		slot.difficulty = AIDifficulty::DISABLED;
	}
	slot.heartattacktime = 0;
	slot.heartbeat = true;
	slot.kick = false;
	slot.ready = false;
	slot.isAdmin = false;
	slot.autoGame = false;
	slot.faction = 0;
	slot.setName("");
	slot.IPtextAddress.clear();
	slot.vxFiles = std::make_shared<std::vector<VXFile>>();
	if (initPosition)
	{
		slot.position = static_cast<int32_t>(index);
		slot.colour = static_cast<int32_t>(index);
	}
	if (initTeams)
	{
		slot.team = static_cast<int32_t>(index);
	}
	if (initSpectator)
	{
		slot.isSpectator = false;
	}
	netPlayersUpdated = true;
}

void NET_InitPlayers(bool initTeams, bool initSpectator)
{
	// Resizing keeps the existing records, so teams and spectator flags survive when their
	// arguments are false.
	NetPlay.players.resize(MAX_CONNECTED_PLAYERS);
	NetPlay.scriptSetPlayerDataStrings.assign(MAX_CONNECTED_PLAYERS, {});
	NetPlay.playerReferences.clear();
	for (uint32_t i = 0; i < MAX_CONNECTED_PLAYERS; ++i)
	{
		NET_InitPlayer(i, true, initTeams, initSpectator);
		NetPlay.playerReferences.push_back(std::make_shared<PlayerReference>(i));
		NETcreateQueue(NETnetQueue(i));
		NETcreateQueue(NETgameQueue(i));
	}
	NETcreateQueue(NETgameQueue(MAX_CONNECTED_PLAYERS)); // the replay viewer's
	NETcreateQueue(NETbroadcastQueue());
	NetPlay.playercount = 0;
	if (const auto &hook = netCore().hooks.playersInitialised)
	{
		hook();
	}
}

int NETcountUnreadyPlayers()
{
	int count = 0;
	for (uint32_t i = 0; i < NET_MAX_PLAYERS && i < NetPlay.players.size(); ++i)
	{
		if (NetPlay.players[i].allocated && !NetPlay.players[i].isSpectator)
		{
			++count;
		}
	}
	return count;
}

bool NETisCurrentReplayFormat(uint32_t major, uint32_t minor)
{
	return major == NETreplayFormatMajor && minor == NETreplayFormatMinor;
}

bool NETisNewerNetcodeVersion(uint32_t major, uint32_t minor)
{
	// The minor number counts only when the majors are equal: if the current format were 2.5, then
	// 2.6 and 3.0 would be newer, but 1.9 and 2.5 would not.
	return major > NETreplayFormatMajor || (major == NETreplayFormatMajor && minor > NETreplayFormatMinor);
}
