// "gameinfo.json": properties of the running game for whoever reads a save folder; the game never reads it back.
#pragma once

// Sets the members of "GameProperties", keeping those of an older file that it does not set; always true.
bool writeGameInfo(const char *fileName);
