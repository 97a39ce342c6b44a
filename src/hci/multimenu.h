// The in-game multiplayer menu: a centred panel over the game listing every player with statistics and the buttons
// for chat channels, alliances, gifts and muting, with the team strategy table as a second page where teams exist.
#pragma once

#include "lib/widget/widget.h"

#include <functional>
#include <memory>

// The panel; with an empty function it has no close button (the intelligence overlay embeds it so).
std::shared_ptr<WIDGET> makeMultiMenuWidget(std::function<void()> onClose);
// Opens the menu on the interface screen, or closes it when it is open. Always true.
bool intAddMultiMenu();
// Closes it with its animation. Always true.
bool intRemoveMultiMenu();
void intRemoveMultiMenuAtOnce();
bool isMultiMenuOpen();

// The picture of a player's first unit that the local player sees, in its 60 x 32 place left of the player's name.
class MultiMenuDroidView : public WIDGET
{
public:
	static constexpr int DroidPictureScale = 40;

	explicit MultiMenuDroidView(unsigned p);
	int32_t idealWidth() override { return 60; }
	int32_t idealHeight() override { return 32; }
	void display(int xOffset, int yOffset) override;

	unsigned player;
};
std::shared_ptr<MultiMenuDroidView> makeMultiMenuDroidView(unsigned player);
