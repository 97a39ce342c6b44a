// Placing the units, structures and features of a level's map when the level starts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace VxMap
{
class Map;
}
struct STRUCTURE;

using MapIdTable = std::unordered_map<uint32_t, uint32_t>;
// Per player: id created for a module placement -> id of the building it was added to.
using ModuleIdTables = std::array<MapIdTable, 13>;

// Each returns false when the map has no list of that kind or, for units and structures, a placement had an
// invalid player (those are placed for the last player); the other placements are made either way.
bool loadVxMapDroidInit(const std::shared_ptr<VxMap::Map> &map, MapIdTable &mapIdToObjectId);
bool loadVxMapStructure(const std::shared_ptr<VxMap::Map> &map, MapIdTable &mapIdToObjectId,
                        ModuleIdTables &moduleToBuildingId);
bool loadVxMapFeature(const std::shared_ptr<VxMap::Map> &map, MapIdTable &mapIdToObjectId);

// Tells the scripts about a placed building: a derrick becomes a derrick site, an HQ its player's start position.
void announceStructure(const STRUCTURE *psStruct);
