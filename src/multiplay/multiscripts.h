// Loading the scripts of a skirmish or multiplayer game: rules, extra, computer players and scavengers.
#pragma once

// Starts every script of the game in order; called while the level loads.
void loadMultiScripts();
