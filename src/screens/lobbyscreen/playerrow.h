// One row of the lobby's player box: team, colour, the player (or open, closed, computer) and the ready box.
#pragma once

#include "lib/widget/widget.h"

#include <memory>

class VxMultiplayerOptionsTitleUI;
class VxMultiButton;
class W_LABEL;
struct PLAYERSTATS;

class VxPlayerRow : public WIDGET
{
public:
	VxPlayerRow() : WIDGET(WIDG_UNSPECIFIED) {}
	~VxPlayerRow() override;
	static std::shared_ptr<VxPlayerRow> make(unsigned playerIdx,
	                                         const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	void geometryChanged() override;
	// Refreshes tooltips, the team button's visibility and the ready box.
	void updateState();
	void updateReadyButton();
	unsigned slot() const { return playerIdx; }
	const std::shared_ptr<W_BUTTON> &team() const { return teamButton; }
	const std::shared_ptr<W_BUTTON> &player() const { return playerInfoButton; }
	const std::shared_ptr<VxMultiButton> &ready() const { return readyButton; }

private:
	std::weak_ptr<VxMultiplayerOptionsTitleUI> titleUI;
	unsigned playerIdx = 0;
	std::shared_ptr<W_BUTTON> teamButton, colourButton, playerInfoButton;
	std::shared_ptr<W_FORM> readyBoxContainer;
	std::shared_ptr<VxMultiButton> difficultyButton, readyButton;
	std::shared_ptr<W_LABEL> readyTextLabel;
};

// Draws a segment of a player row: a framed box, tinted for spectator slots.
void drawBoxForPlayerInfoSegment(unsigned playerIdx, int x, int y, int w, int h);
// A right click on a player's name: the Base64 text of the player's public identity key goes to the clipboard; false
// (nothing copied) in blind games, unless the host only watches, and for a player without an identity.
bool copyPlayerIdentityToClipboard(unsigned playerIdx);

// A player's rank marks from the statistics: each level 0 (none), or 1 (best) to 3.
struct PlayerRankLevels
{
	int kills = 0, played = 0, wins = 0, ratio = 0;
};
PlayerRankLevels playerRankLevels(const PLAYERSTATS &stats);
