// The delivery-point move: the flag's copy follows the pointer; a left release on a tile where units may gather
// moves the owner's flag there (snapped to a valid tile by the structures code).
#include "src/hci/deliverymove.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "src/hci/buildplacement.h"
#include "src/hci/worldmouse.h"
#include "src/input/inputmanager.h"
#include "src/map/mapgrid.h"
#include "src/map/pathfinding.h"
#include "src/multiplay/objectlookup.h"
#include "src/objects/objmem.h"
#include "src/scene/markers.h"
#include "src/script/scriptevents.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/structuredef.h"

#include <algorithm>

namespace
{
// A move is running while this is set. deliveryMoveDone adds that the player has confirmed it, and
// a position is handed out only when both are true.
bool deliveryMoving = false;
bool deliveryMoveDone = false;
// The pointer moves this copy. The owner's real flag stays where it is until
// finishDeliveryPosition, so a cancelled move has nothing to undo.
FLAG_POSITION moved;
// Kept as an id and looked up again at the end, because the structure may be gone by then. 0 means
// that the flag has no owner.
uint32_t ownerId = 0;

void deselectFlags()
{
	for (FLAG_POSITION *flag : apsFlagPositions[selectedPlayer])
	{
		flag->selected = false;
	}
}
} // namespace

// Null for a structure without functionality and for one that is neither a factory nor a repair
// facility.
FLAG_POSITION *deliveryPointOf(const STRUCTURE *structure)
{
	if (structure->pFunctionality == nullptr)
	{
		return nullptr;
	}
	if (structure->isFactory())
	{
		return structure->pFunctionality->factory.psAssemblyPoint;
	}
	return structure->pStructureType && structure->pStructureType->type == REF_REPAIR_FACILITY
	           ? structure->pFunctionality->repairFacility.psDeliveryPoint
	           : nullptr;
}

void startDeliveryPosition(FLAG_POSITION *flag)
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "Invalid player (selectedPlayer: %u)", selectedPlayer);
	ASSERT_OR_RETURN(, flag != nullptr, "%s should not be nullptr", "flag");
	// The move is refused without any sign to the caller while a building is being placed.
	if (isPlacementActive())
	{
		return;
	}
	// Other flags are deselected first so that this one alone stays selected, and the copy is
	// taken afterwards so that it is marked as selected too.
	deselectFlags();
	flag->selected = true;
	moved = *flag;
	STRUCTURE *owner = findDeliveryPointOwner(flag);
	ownerId = owner ? owner->id : 0;
	deliveryMoving = true;
	deliveryMoveDone = false;
	triggerEvent(TRIGGER_DELIVERY_POINT_MOVING, owner);
}

bool deliveryReposValid()
{
	// Asked at every release of the left button: without a point being moved there is no player's point to check
	// (a replay's viewer has none).
	if (!deliveryMoving)
	{
		return false;
	}
	ASSERT_OR_RETURN(false, selectedPlayer < MAX_PLAYERS, "Invalid player (selectedPlayer: %u)", selectedPlayer);
	const int32_t tileX = map_coord(moved.coords.x), tileY = map_coord(moved.coords.y);
	// Keeps a margin inside the scroll limits: with limits 0 and 64, tiles 3 to 60 are accepted.
	if (tileX < scrollMinX + 3 || tileY < scrollMinY + 3 || tileX > scrollMaxX - 4 || tileY > scrollMaxY - 4)
	{
		return false;
	}
	// The flag being moved is in this list at its old position, so a release on its starting tile
	// is turned down as well.
	for (const FLAG_POSITION *flag : apsFlagPositions[selectedPlayer])
	{
		if (map_coord(flag->coords.x) == tileX && map_coord(flag->coords.y) == tileY)
		{
			return false;
		}
	}
	return !fpathIsTileBlocking(tileX, tileY, PROPULSION_TYPE_WHEELED);
}

void updateDeliveryReposition()
{
	// std::clamp needs its lower bound not to exceed the upper one. A width of 5 gives the range 2
	// to 2, while 4 would give 2 to 1.
	if (!deliveryMoving || mapWidth < 5 || mapHeight < 5)
	{
		return;
	}
	const Vector2i pointer = mouseWorldPosition();
	const int32_t tileX = std::clamp(map_coord(pointer.x), 2, mapWidth - 3);
	const int32_t tileY = std::clamp(map_coord(pointer.y), 2, mapHeight - 3);
	const TERRAIN_TILE *tile = mapTile(tileX, tileY);
	// The point snaps to the centre of the tile under the pointer, raised 20 above the tile's
	// height.
	moved.coords.x = world_coord(tileX) + TILE_UNITS / 2;
	moved.coords.y = world_coord(tileY) + TILE_UNITS / 2;
	moved.coords.z = (tile ? tile->height : 0) + 20;
}

void finishDeliveryPosition()
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "Invalid player (selectedPlayer: %u)", selectedPlayer);
	STRUCTURE *owner = nullptr;
	// An owned flag's move ends here. Without an owner it stays running, so that
	// getRepositionedDeliveryPoint can still hand out the position; the caller then ends it with
	// stopDeliveryReposition.
	if (ownerId != 0)
	{
		deliveryMoving = false;
		owner = IdToStruct(ownerId, selectedPlayer);
		// If the owner has gone, no flag is moved, but the event below is still sent, with a null
		// structure.
		if (owner != nullptr)
		{
			if (FLAG_POSITION *flag = deliveryPointOf(owner))
			{
				setAssemblyPoint(flag, moved.coords.x, moved.coords.y, selectedPlayer, true);
			}
		}
		deselectFlags();
	}
	triggerEvent(TRIGGER_DELIVERY_POINT_MOVED, owner);
	deliveryMoveDone = true;
}

bool getRepositionedDeliveryPoint(FLAG_POSITION *out)
{
	if (!deliveryMoving || out == nullptr)
	{
		return false;
	}
	*out = moved;
	// The current position is written to out even when the result is false, so callers must go by
	// the result.
	return deliveryMoveDone;
}

void drawRepositionedDeliveryPoint(const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix)
{
	if (deliveryMoving)
	{
		renderDeliveryPoint(&moved, true, viewMatrix, perspectiveViewMatrix);
	}
}

void stopDeliveryReposition()
{
	// deliveryMoveDone may stay set; it has no effect without a running move, and the next start
	// clears it.
	deliveryMoving = false;
}

void cancelDeliveryReposition()
{
	deliveryMoving = false;
	gInputManager().contexts().resetStates();
}

bool deliveryPointMoving()
{
	return deliveryMoving;
}

FLAG_POSITION *deliveryPointUnderMouse()
{
	ASSERT_OR_RETURN(nullptr, selectedPlayer < MAX_PLAYERS, "Invalid player (selectedPlayer: %u)", selectedPlayer);
	const int32_t mx = getMouseX(), my = getMouseY();
	for (FLAG_POSITION *flag : apsFlagPositions[selectedPlayer])
	{
		// The screen position is used only if the flag was drawn recently, since it would
		// otherwise be out of date. The hit area is a square with its edges left out: centre 100
		// and radius 10 accept 91 to 109.
		if (drawnSinceLastFrame(flag->frameNumber) && mx > flag->screenX - flag->screenR &&
		    mx < flag->screenX + flag->screenR && my > flag->screenY - flag->screenR &&
		    my < flag->screenY + flag->screenR)
		{
			return flag;
		}
	}
	return nullptr;
}
