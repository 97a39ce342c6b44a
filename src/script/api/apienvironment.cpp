// Script API environment and communication.
#include "script/api/apienvironment.h"

#include "lib/framework/debug.h"
#include "script/api/apienum.h"
#include "script/api/scriptcheck.h"
#include "src/map/lighting.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multiplaydefs.h"
#include "src/multiplay/scriptmessages.h"

#include <cmath>

namespace vxapi
{
bool setSunPosition(const execution_context &context, float x, float y, float z)
{
	SCRIPT_CHECK(context, !std::isnan(x) && !std::isnan(y) && !std::isnan(z), false, "Inputs must not be nan");
	setTheSun(glm::vec3(x, y, z));
	return true;
}

unsigned int addSpotter(const execution_context &, int x, int y, int player, int range, bool radar, unsigned int expiry)
{
	return ::addSpotter(x, y, player, range, radar, expiry);
}

bool removeSpotter(const execution_context &, unsigned int id)
{
	return visRemoveSpotter(id);
}

bool syncRequest(const execution_context &context, int requestId, int x, int y, std::optional<BASE_OBJECT *> psObj,
                 std::optional<BASE_OBJECT *> psObj2)
{
	if (psObj)
	{
		SCRIPT_CHECK(context, *psObj, false, "No valid object (obj1) provided");
	}
	if (psObj2)
	{
		SCRIPT_CHECK(context, *psObj2, false, "No valid object (obj2) provided");
	}
	sendSyncRequest(requestId, world_coord(x), world_coord(y), psObj.value_or(nullptr), psObj2.value_or(nullptr));
	return true;
}

bool addBeacon(const execution_context &context, int x, int y, int playerFilter, std::optional<std::string> text)
{
	const int _x = x, _y = y;
	SCRIPT_CHECK(context, _x >= 0, false, "Beacon x value %d is less than zero", _x);
	SCRIPT_CHECK(context, _y >= 0, false, "Beacon y value %d is less than zero", _y);
	SCRIPT_CHECK(context, _x <= mapWidth, false, "Beacon x value %d is greater than mapWidth %d", _x, mapWidth);
	SCRIPT_CHECK(context, _y <= mapHeight, false, "Beacon y value %d is greater than mapHeight %d", _y, mapHeight);
	SCRIPT_CHECK(context, (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALLIES, false,
	             "Message to invalid player filter %d", playerFilter);
	const int me = context.player();
	const std::string message = text.value_or("");
	const int32_t worldX = world_coord(x) + TILE_UNITS / 2, worldY = world_coord(y) + TILE_UNITS / 2;
	if (playerFilter == ALLIES)
	{
		for (int player = 0; player < MAX_PLAYERS; ++player)
		{
			if (player != me && me >= 0 && me < MAX_PLAYERS && alliances[me][player] == ALLIANCE_FORMED)
			{
				debug(LOG_MESSAGE, "adding script beacon to %d from %d", player, me);
				sendBeaconToPlayer(worldX, worldY, static_cast<uint32_t>(player), static_cast<uint32_t>(me),
				                   message.c_str());
			}
		}
	}
	else if (playerFilter != me)
	{
		sendBeaconToPlayer(worldX, worldY, static_cast<uint32_t>(playerFilter), static_cast<uint32_t>(me),
		                   message.c_str());
	}
	return true;
}
} // namespace vxapi
