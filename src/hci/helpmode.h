// Help mode of the in-game interface: the help overlay over the interface screen, pausing a game that may pause.
#pragma once

void intShowWidgetHelp();
bool intIsWidgetHelpUp();
