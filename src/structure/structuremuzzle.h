// Where a structure's weapons sit in the world.
#pragma once

struct STRUCTURE;
struct Vector3i;

// The base of the turret of a weapon slot: the structure's model connector for the slot, turned with the
// structure; the structure's position when the model has no such connector. Always true.
bool calcStructureMuzzleBaseLocation(const STRUCTURE *psStructure, Vector3i *muzzle, int weaponSlot);
