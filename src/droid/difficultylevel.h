// Difficulty levels of campaigns and skirmishes.
#pragma once

enum DIFFICULTY_LEVEL
{
	DL_SUPER_EASY = 0,
	DL_EASY = 1,
	DL_NORMAL = 2,
	DL_HARD = 3,
	DL_INSANE = 4,
};
