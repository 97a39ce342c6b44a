// The difficulty level of the current game.
#pragma once

enum DIFFICULTY_LEVEL
{
	SUPEREASY = 0,
	EASY = 1,
	MEDIUM_DIFFICULTY = 2,
	HARD = 3,
	INSANE = 4
};

void setDifficultyLevel(int level);
int getDifficultyLevel();
