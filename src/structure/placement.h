// Where a structure may stand: placement rules, spacing between planned structures and the build list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "structure/structuredef.h"

// Whether the stats (structure, template or a bare tile test) may be placed centred on world position pos.
bool validLocation(const BASE_STATS *psStats, Vector2i pos, uint16_t direction, unsigned player, bool checkQueue);
bool blueprintsConflict(const STRUCTURE_STATS *a, Vector2i posA, uint16_t dirA, const STRUCTURE_STATS *b, Vector2i posB,
                        uint16_t dirB);
// The build menu's structures for the player, in stats order, at most limit entries.
std::vector<STRUCTURE_STATS *> fillStructureList(unsigned selectedPlayer, unsigned limit, bool showFavorites);
// 1 for defences, walls, pads, silos and gates; 3 for repair facilities; 2 otherwise.
int structurePackability(STRUCTURE_TYPE type);
