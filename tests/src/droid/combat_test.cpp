// Weapon effects scale damage by the target's strength: a product below two hundred still does one point.
#include "src/droid/combat.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestatsfile.h"

#include <gtest/gtest.h>

// Overwrites one entry of the strength table, asks for the damage against a structure of that
// strength, and restores the entry because the table is global.
TEST(Combat, WeaponEffectScalesDamageByStructureStrength)
{
	const uint16_t saved = structureStrengthModifiers[WE_ANTI_TANK][STRENGTH_HARD];
	STRUCTURE_STATS stats;
	stats.strength = STRENGTH_HARD;
	STRUCTURE bunker(1, 0);
	bunker.pStructureType = &stats;
	struct Case
	{
		int damage;
		uint16_t modifier;
		int expected;
	};
	// Damage times percent over 100, rounded down: 10 at 19% is 190 / 100 = 1.
	for (const Case &c : {Case{40, 50, 20}, Case{10, 150, 15}, Case{10, 19, 1}, Case{0, 50, 0}, Case{3, 66, 1}})
	{
		structureStrengthModifiers[WE_ANTI_TANK][STRENGTH_HARD] = c.modifier;
		EXPECT_EQ(weaponEffectModifier(c.damage, WE_ANTI_TANK, &bunker), c.expected)
		    << c.damage << " at " << c.modifier << "%";
	}
	// Without a target the damage is unchanged.
	EXPECT_EQ(weaponEffectModifier(40, WE_ANTI_TANK, nullptr), 40);
	structureStrengthModifiers[WE_ANTI_TANK][STRENGTH_HARD] = saved;
	bunker.pStructureType = nullptr;
}
