// The per-tick work of every structure.
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct STRUCTURE;

// One tick of one structure; may remove it.
void structureUpdate(STRUCTURE *psBuilding, bool offWorld);
// Targets and the kind-specific work of a built structure.
void aiUpdateStructure(STRUCTURE *psStructure, bool offWorld);
void _setStructureTarget(STRUCTURE *psStructure, BASE_OBJECT *psNewTarget, unsigned idx, uint32_t origin);
// One tick of a player's structures: those on the map, or (offWorld) those of the off-world mission list.
void updatePlayerStructures(unsigned player, bool offWorld);
// Every structure of every player, each player's map list then its off-world list.
void updateAllStructures();
