// The waiting room a player (not the host) of a blind game with the simple lobby sees instead of the player list:
// who hosts, the player's own row, what the room waits for and how many players are ready.
#pragma once

#include "lib/widget/widget.h"

#include <cstddef>
#include <memory>
#include <string>

class VxMultiplayerOptionsTitleUI;
class VxRoomTitleBanner;
class VxBlindRoomHostInfo;
class VxBlindRoomPlayerInfo;
class VxBlindRoomStatusInfo;
class VxBlindPlayersReadyInfo;

class VxPlayerBlindWaitingRoom : public WIDGET
{
public:
	VxPlayerBlindWaitingRoom() : WIDGET(WIDG_UNSPECIFIED) {}
	~VxPlayerBlindWaitingRoom() override;
	static std::shared_ptr<VxPlayerBlindWaitingRoom> make(const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	// The top of the local player's row section, in the panel's coordinates.
	int getPlayerRowY0() const;

private:
	void initialize(const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	void layout();

	std::weak_ptr<VxMultiplayerOptionsTitleUI> titleUI;
	std::shared_ptr<VxRoomTitleBanner> banner;
	std::shared_ptr<VxBlindRoomHostInfo> hostInfo;
	std::shared_ptr<VxBlindRoomPlayerInfo> playerInfo;
	std::shared_ptr<VxBlindRoomStatusInfo> statusInfo;
	std::shared_ptr<VxBlindPlayersReadyInfo> readyInfo;
	int bannerSpacing = 10, sideInset = 15, sectionSpacing = 10, bottomInset = 15;
};

// The row position of the local player in a waiting room panel; 0 (after an assertion) for any other widget.
int getVxPlayerBlindWaitingRoomPlayerRowY0(const std::shared_ptr<WIDGET> &panel);

// What the room waits for, from the slot table, as the status line shows it.
std::string blindWaitingRoomStatus();
// The players ready, with the tooltip that breaks the room down into players, computers, spectators and the host.
std::string blindPlayersReadyTooltip(size_t &playersReady);
// The host name's tooltip: a host who also plays says so; a watching host shows its identity.
std::string blindRoomHostTooltip();
