// Each player's unit limits: all units, commanders and construction units.
#pragma once

void setMaxDroids(unsigned player, int value);
void setMaxCommanders(unsigned player, int value);
void setMaxConstructors(unsigned player, int value);
// 0 for a player outside the player slots.
int getMaxDroids(unsigned player);
int getMaxCommanders(unsigned player);
int getMaxConstructors(unsigned player);
