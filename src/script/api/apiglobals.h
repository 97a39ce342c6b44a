// The script API's global values that describe the rules, the map and the players.
#pragma once

#include <nlohmann/json.hpp>

namespace vxapi
{
// The script constants; each member becomes a global of its own name.
nlohmann::json getUsefulConstants();
// "MapTiles": per tile its terrain type, height and continents.
nlohmann::json constructMapTilesArray();
// "playerData": one record per player slot of the game.
nlohmann::json constructStaticPlayerData();
} // namespace vxapi
