// Finding the objects that game messages name by id: only live objects of the player the message names.
#pragma once

#include <cstdint>

#include "objects/baseobject.h"

struct DROID;
struct STRUCTURE;
struct FEATURE;

// A unit of the player's list (ANYPLAYER: of every player's); null when there is none or it is dead.
DROID *IdToDroid(uint32_t id, uint32_t player);
// A structure of the player's list (ANYPLAYER: of every player's); null when there is none or it is dead.
STRUCTURE *IdToStruct(uint32_t id, uint32_t player);
// A structure of the player's list or of the player's off-world list (ANYPLAYER: of every player's), as long as it is
// kept there; null when there is none.
STRUCTURE *lookupObjectByIdForPlayer(uint32_t id, uint32_t player);
// A feature of the running world's feature list, dead or alive; null when there is none.
FEATURE *findFeatureById(uint32_t id);
// A unit of the player's off-world mission list (ANYPLAYER: of every player's); null when there is none or it is dead.
DROID *findMissionDroidById(uint32_t id, uint32_t player);
// A unit of the player's list, else of the player's off-world mission list (ANYPLAYER: of every player's).
DROID *IdToDroidIncludingMission(uint32_t id, uint32_t player);
// A unit, structure or feature by type; features ignore the player.
BASE_OBJECT *IdToPointer(uint32_t id, uint32_t player, OBJECT_TYPE type);
