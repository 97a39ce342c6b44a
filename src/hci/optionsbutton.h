// The in-game options button in the top-right corner of the interface screen: made once with the reticule, then
// only hidden or shown as the "optionsButtonVisibility" setting says.
#pragma once

// True when it made the button; false when the button existed and was only hidden or shown.
bool intAddInGameOptionsButton();
