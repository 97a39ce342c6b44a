// Where a structure's weapons sit in the world.
#pragma once

struct STRUCTURE;
struct Vector3i;

// The base of the turret of a weapon slot: the structure's model connector for the slot, turned with the
// structure; the top of the structure when its model has no connectors. Always true.
bool calcStructureMuzzleBaseLocation(const STRUCTURE *psStructure, Vector3i *muzzle, int weapon_slot);
// The end of the barrel of a weapon slot, turned with the slot's turret; barrels alternate shot by shot. Always true.
bool calcStructureMuzzleLocation(const STRUCTURE *psStructure, Vector3i *muzzle, int weapon_slot);
