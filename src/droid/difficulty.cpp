// The difficulty level; its damage modifiers come with the combat code.
#include "src/droid/difficulty.h"

namespace
{
int difficultyLevel = MEDIUM_DIFFICULTY;
}

void setDifficultyLevel(int level)
{
	difficultyLevel = level;
}

int getDifficultyLevel()
{
	return difficultyLevel;
}
