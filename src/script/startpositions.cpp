// Start positions and oil tiles reported while a level loads, given to scripts as globals.
#include "script/startpositions.h"

#include "script/scriptmanager.h"

#include "lib/framework/debug.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"

#include <unordered_set>

namespace
{
// Keeps the oil tiles reported during a level load and turns them, along with the start positions,
// into JSON arrays for scripts. Each tile is packed into one 16-bit key, so repeated reports
// collapse in the set. A reset empties the set and zeroes the start positions.
std::unordered_set<uint16_t> scriptDerrickPositions;
} // namespace

void scriptResetPositions()
{
	for (int i = 0; i < MAX_PLAYERS; ++i)
	{
		scriptSetStartPos(i, 0, 0);
	}
	scriptDerrickPositions.clear();
	scriptDerrickPositions.max_load_factor(1.0f);
	scriptDerrickPositions.reserve(88);
}

void scriptAddDerrickPos(int x, int y)
{
	// World units become tiles of 128: (1300, 2600) is tile (10, 20), key 10 * 256 + 20 = 2580,
	// which constructDerrickPositions splits again.
	const uint16_t key = static_cast<uint16_t>((((x / 128) % 256) & 0xff) * 256 + (y / 128));
	scriptDerrickPositions.insert(key);
}

nlohmann::json scripting_engine::constructStartPositions()
{
	nlohmann::json result = nlohmann::json::array();
	for (int i = 0; i < game.maxPlayers && i < MAX_PLAYERS; ++i)
	{
		result.push_back(
		    {{"x", scriptGetStartPos(i).x >> 7}, {"y", scriptGetStartPos(i).y >> 7}, {"type", SCRIPT_POSITION}});
	}
	return result;
}

nlohmann::json scripting_engine::constructDerrickPositions()
{
	nlohmann::json result = nlohmann::json::array();
	for (uint16_t key : scriptDerrickPositions)
	{
		result.push_back({{"x", key / 256}, {"y", key % 256}, {"type", SCRIPT_POSITION}});
	}
	return result;
}
