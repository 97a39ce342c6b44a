// The saved player slots and names of a game data record, copied back into the live slots on load.
#pragma once

// Team, computer player, difficulty, name and position of slots 0 to 10 from savedGameData.
void restoreSavedPlayerSlots();
// The saved player names, for game files of version 34 and later.
void restoreSavedPlayerNames();
