// The host's lobby operations that the lobby's slash commands change the room through: each checks the range, the
// locked options and the slot, then makes the change with the host's own operations, resets ready flags and tells
// the room. A refusal returns false and changes nothing.
#pragma once

#include <cstdint>

class HostLobbyOperationsInterface
{
public:
	virtual ~HostLobbyOperationsInterface() = default;
	virtual bool changeTeam(unsigned player, uint8_t team, unsigned responsibleIdx) = 0;
	virtual bool changePosition(unsigned player, uint8_t position, unsigned responsibleIdx) = 0;
	virtual bool changeBase(uint8_t baseValue) = 0;
	virtual bool changeAlliances(uint8_t allianceValue) = 0;
	virtual bool changeScavengers(uint8_t scavsValue) = 0;
	virtual bool kickPlayer(unsigned player, const char *reason, bool ban, unsigned responsibleIdx) = 0;
	virtual bool changeHostChatPermissions(unsigned player, bool freeChatEnabled) = 0;
	virtual bool movePlayerToSpectators(unsigned player) = 0;
	virtual bool requestMoveSpectatorToPlayers(unsigned player) = 0;
	virtual void quitGame(int exitCode) = 0;
};

class VxHostLobbyOperationsInterface : public HostLobbyOperationsInterface
{
public:
	bool changeTeam(unsigned player, uint8_t team, unsigned responsibleIdx) override;
	bool changePosition(unsigned player, uint8_t position, unsigned responsibleIdx) override;
	bool changeBase(uint8_t baseValue) override;
	bool changeAlliances(uint8_t allianceValue) override;
	bool changeScavengers(uint8_t scavsValue) override;
	bool kickPlayer(unsigned player, const char *reason, bool ban, unsigned responsibleIdx) override;
	bool changeHostChatPermissions(unsigned player, bool freeChatEnabled) override;
	bool movePlayerToSpectators(unsigned player) override;
	bool requestMoveSpectatorToPlayers(unsigned player) override;
	void quitGame(int exitCode) override;
};

// The process's one set of host lobby operations.
VxHostLobbyOperationsInterface &hostLobbyOperations();
