// The in-game multiplayer menu: a centred panel over the game listing every player with statistics and the buttons
// for chat channels, alliances, gifts and muting, with the team strategy table as a second page where teams exist.
#pragma once

#include <functional>
#include <memory>

class WIDGET;

// The panel; with an empty function it has no close button (the intelligence overlay embeds it so).
std::shared_ptr<WIDGET> makeMultiMenuWidget(std::function<void()> onClose);
// Opens the menu on the interface screen, or closes it when it is open. Always true.
bool intAddMultiMenu();
// Closes it with its animation. Always true.
bool intRemoveMultiMenu();
void intRemoveMultiMenuAtOnce();
bool isMultiMenuOpen();
