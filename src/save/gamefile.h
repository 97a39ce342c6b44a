// Reading a game file: a save's game data document or a level's game file, chosen by its version.
#pragma once

// Reads the game file named by a path ending in ".gam" and applies it; false when it cannot be read.
bool gameLoad(const char *fileName);
// Applies the game-wide values of the game data read last again, for a saved game whose level load reset them.
void reapplySaveGameData();
// True when the game file and its save folder read and pass every check a load makes before it touches the
// running game; logs what fails. Used to refuse a broken save while the game can still go on.
bool gameLooksLoadable(const char *fileName);
