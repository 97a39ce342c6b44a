// The difficulty level and the damage modifiers it sets.
#include "src/droid/difficulty.h"

#include "src/objects/multiplaystate.h"
#include "src/objects/gamesettings.h"

namespace
{
int difficultyLevel = DL_NORMAL;
// Both percentages start at 0, so modifyDamageForDifficulty returns 0 until one of the setters or
// applyDifficultyForGame has run.
int damageModifierOthers = 0;
int damageModifierPlayer = 0;

struct Modifiers
{
	int others;
	int player;
	int playerPs1;
};

// Rows are picked by the level's value, so they must stay in the order of the DL_ constants.
constexpr Modifiers levelModifiers[] = {{150, 70, 23}, {125, 85, 28}, {100, 100, 33}, {90, 110, 36}, {80, 120, 40}};

// Campaigns may ask for the harsher player modifiers of the old console release.
bool ps1Modifiers()
{
	if (bMultiPlayer)
	{
		return false;
	}
	return campaignTweakPs1Modifiers();
}
} // namespace

void setDifficultyLevel(int level)
{
	// A level outside the table is still stored below, but the modifiers keep their previous
	// values.
	if (level >= DL_SUPER_EASY && level <= DL_INSANE)
	{
		const Modifiers &m = levelModifiers[level];
		damageModifierOthers = m.others;
		damageModifierPlayer = ps1Modifiers() ? m.playerPs1 : m.player;
	}
	difficultyLevel = level;
}

int getDifficultyLevel()
{
	return difficultyLevel;
}

void setDamageModifiers(int others, int player)
{
	damageModifierOthers = others < 2 ? 1 : others;
	if (ps1Modifiers())
	{
		// The division comes before the floor of 1: 100 becomes 33, and 3 becomes 1.
		player /= 3;
	}
	damageModifierPlayer = player < 2 ? 1 : player;
}

int modifyDamageForDifficulty(int value, bool othersSide)
{
	const int64_t percent = othersSide ? damageModifierOthers : damageModifierPlayer;
	// At 85 percent, 40 becomes 34; the fraction is dropped.
	return static_cast<int>(int64_t(value) * percent / 100);
}

void applyDifficultyForGame()
{
	if (bMultiPlayer)
	{
		// Multiplayer damage is left unscaled, and the stored level is kept.
		damageModifierOthers = 100;
		damageModifierPlayer = 100;
		return;
	}
	setDifficultyLevel(difficultyLevel);
}
