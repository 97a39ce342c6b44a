// The difficulty level of the current game and the two damage percentages it sets.
#pragma once

#include "src/droid/difficultylevel.h"

// Levels 0-4 also set both damage modifiers; any other value is only stored.
void setDifficultyLevel(int level);
int getDifficultyLevel();
// Cheats set the modifiers directly; each is at least 1.
void setDamageModifiers(int others, int player);
// Scales damage dealt to the local player's objects (othersSide false) or to everybody else's.
int modifyDamageForDifficulty(int value, bool othersSide);
// Once per level load: 100 in multiplayer, otherwise the stored level's modifiers.
void applyDifficultyForGame();
