// The script API's global values: the named constants, the player slots and the map's tiles.
#include "script/api/apiglobals.h"

#include "lib/netplay/netplayer.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/quickchatnames.h"

#include <utility>

namespace vxapi
{
// Builds the JSON values that scripts see as global data: named constants, map tiles and player
// slots. The functions are independent of each other and only read engine state. Each returns a
// newly built value, so later changes to the map or the slots do not show up in a result handed
// out earlier. Both arrays keep the engine's order, so positions in them are tile coordinates and
// slot numbers.
nlohmann::json getUsefulConstants()
{
	// The values are plain numbers, not tied to the definitions used elsewhere, so a change there
	// must be repeated here; ALL_PLAYERS, ALLIES and ENEMIES, for example, also stand in
	// apienum.h. Different names may share a number, as TER_WATER and DESIGN share 7, but a name
	// listed twice would keep only its last value.
	static const std::pair<const char *, int> constants[] = {
	    {"TER_WATER", 7},
	    {"TER_CLIFFFACE", 8},
	    {"WEATHER_RAIN", 0},
	    {"WEATHER_SNOW", 1},
	    {"WEATHER_CLEAR", 2},
	    {"DORDER_STOP", 1},
	    {"DORDER_MOVE", 2},
	    {"DORDER_ATTACK", 3},
	    {"DORDER_BUILD", 4},
	    {"DORDER_HELPBUILD", 5},
	    {"DORDER_LINEBUILD", 6},
	    {"DORDER_DEMOLISH", 7},
	    {"DORDER_REPAIR", 8},
	    {"DORDER_OBSERVE", 9},
	    {"DORDER_FIRESUPPORT", 10},
	    {"DORDER_RTB", 13},
	    {"DORDER_RTR", 14},
	    {"DORDER_EMBARK", 16},
	    {"DORDER_DISEMBARK", 17},
	    {"DORDER_COMMANDERSUPPORT", 19},
	    {"DORDER_RECYCLE", 21},
	    {"DORDER_SCOUT", 28},
	    {"DORDER_PATROL", 31},
	    {"DORDER_REARM", 32},
	    {"DORDER_RECOVER", 33},
	    {"DORDER_HOLD", 41},
	    {"BUILD", 3},
	    {"MANUFACTURE", 4},
	    {"RESEARCH", 5},
	    {"INTELMAP", 6},
	    {"DESIGN", 7},
	    {"CANCEL", 8},
	    {"COMMAND", 9},
	    {"CAMP_CLEAN", 0},
	    {"CAMP_BASE", 1},
	    {"CAMP_WALLS", 2},
	    {"NO_ALLIANCES", 0},
	    {"ALLIANCES", 1},
	    {"ALLIANCES_TEAMS", 2},
	    {"ALLIANCES_UNSHARED", 3},
	    {"NO_SCAVENGERS", 0},
	    {"SCAVENGERS", 1},
	    {"ULTIMATE_SCAVENGERS", 2},
	    {"BEING_BUILT", 0},
	    {"BUILT", 1},
	    {"DROID_WEAPON", 0},
	    {"DROID_SENSOR", 1},
	    {"DROID_ECM", 2},
	    {"DROID_CONSTRUCT", 3},
	    {"DROID_PERSON", 4},
	    {"DROID_CYBORG", 5},
	    {"DROID_TRANSPORTER", 6},
	    {"DROID_COMMAND", 7},
	    {"DROID_REPAIR", 8},
	    {"DROID_SUPERTRANSPORTER", 13},
	    {"DROID_ANY", 14},
	    {"ARTIFACT", 3},
	    {"OIL_RESOURCE", 4},
	    {"BUILDING", 7},
	    {"OIL_DRUM", 10},
	    {"HQ", 0},
	    {"FACTORY", 1},
	    {"POWER_GEN", 3},
	    {"RESOURCE_EXTRACTOR", 5},
	    {"DEFENSE", 6},
	    {"WALL", 7},
	    {"STRUCT_GENERIC", 9},
	    {"RESEARCH_LAB", 10},
	    {"REPAIR_FACILITY", 12},
	    {"COMMAND_CONTROL", 13},
	    {"CYBORG_FACTORY", 16},
	    {"VTOL_FACTORY", 17},
	    {"REARM_PAD", 19},
	    {"SAT_UPLINK", 21},
	    {"GATE", 22},
	    {"LASSAT", 23},
	    {"SUPEREASY", 0},
	    {"EASY", 1},
	    {"MEDIUM", 2},
	    {"HARD", 3},
	    {"INSANE", 4},
	    {"ALL_PLAYERS", -1},
	    {"ALLIES", -2},
	    {"ENEMIES", -3},
	    {"DROID", 0},
	    {"STRUCTURE", 1},
	    {"FEATURE", 2},
	    {"POSITION", 4},
	    {"AREA", 5},
	    {"PLAYER_DATA", 6},
	    {"RESEARCH_DATA", 7},
	    {"GROUP", 8},
	    {"RADIUS", 9},
	    {"LZ_COMPROMISED_TIME", 99999},
	    {"OBJECT_FLAG_UNSELECTABLE", 3},
	    {"SHOWTOPIC_FIRSTADD", 1},
	    {"SHOWTOPIC_NEVERVIEWED", 2},
	    {"RES_MSG", 0},
	    {"CAMP_MSG", 1},
	    {"MISS_MSG", 2},
	    {"PROX_MSG", 3},
	    {"LDS_EXPAND_LIMBO", 8},
	};
	nlohmann::json result = nlohmann::json::object();
	for (const auto &[name, value] : constants)
	{
		result[name] = value;
	}
	// The quick-chat names sit in an object of their own, so they cannot overwrite a constant of
	// the same name.
	nlohmann::json quickChat = nlohmann::json::object();
	for (const auto &[name, number] : quickChatMessageIdsByName())
	{
		quickChat[name] = number;
	}
	result["VxQuickChatMessages"] = std::move(quickChat);
	return result;
}

nlohmann::json constructMapTilesArray()
{
	nlohmann::json rows = nlohmann::json::array();
	// Without a map the result is an empty array rather than null, so a script can still ask for
	// its length.
	if (!psMapTiles)
	{
		return rows;
	}
	// Rows are the outer array, so a script reads a tile as [y][x]. A map 64 wide and 32 high
	// gives 32 rows of 64 entries.
	for (int32_t y = 0; y < mapHeight; ++y)
	{
		nlohmann::json row = nlohmann::json::array();
		for (int32_t x = 0; x < mapWidth; ++x)
		{
			const TERRAIN_TILE *tile = mapTile(x, y);
			nlohmann::json entry = nlohmann::json::object();
			entry["terrainType"] = static_cast<unsigned>(terrainType(tile));
			entry["height"] = int32_t(tile->height);
			entry["hoverContinent"] = tile->hoverContinent;
			entry["limitedContinent"] = tile->limitedContinent;
			row.push_back(std::move(entry));
		}
		rows.push_back(std::move(row));
	}
	return rows;
}

nlohmann::json constructStaticPlayerData()
{
	nlohmann::json result = nlohmann::json::array();
	// The loop ends at the smaller of the game's player count and the slot array, so entry i
	// describes slot i and no slot is read past the end.
	for (int i = 0; i < game.maxPlayers && static_cast<size_t>(i) < NetPlay.players.size(); ++i)
	{
		const PLAYER &slot = NetPlay.players[i];
		// A slot taken by a human is not an AI even if it still holds an AI number. An unallocated
		// slot with a negative AI number is neither, so isAI and isHuman can both be false.
		const bool isAI = !slot.allocated && slot.ai >= 0;
		nlohmann::json entry = nlohmann::json::object();
		// From BLIND_GAME upwards scripts get the generic name, so they cannot pass on who is
		// playing.
		entry["name"] = game.blindMode >= BLIND_GAME ? std::string(getPlayerGenericName(i)) : std::string(slot.name);
		// The step through int8_t keeps negative difficulties negative: a stored byte of 255
		// arrives as -1.
		entry["difficulty"] = static_cast<int>(static_cast<int8_t>(slot.difficulty));
		entry["faction"] = static_cast<unsigned>(slot.faction);
		entry["colour"] = slot.colour;
		entry["position"] = slot.position;
		entry["team"] = slot.team;
		entry["isAI"] = isAI;
		entry["isHuman"] = slot.allocated;
		entry["type"] = 6; // PLAYER_DATA
		if (isAI)
		{
			const auto &ais = getAIData();
			// An AI number past the end of the list gives "AI" instead of reading out of bounds.
			// Slots without an AI have no scriptName member at all.
			entry["scriptName"] = static_cast<size_t>(slot.ai) < ais.size() ? ais[slot.ai].js : std::string("AI");
		}
		result.push_back(std::move(entry));
	}
	return result;
}
} // namespace vxapi
