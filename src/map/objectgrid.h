// The object grid: every live unit, structure and feature in a spatial index rebuilt once per tick.
// Each query's result list stays valid until the same query is made again or the grid is reset.
#pragma once

#include <cstdint>
#include <vector>

struct BASE_OBJECT;

using GridList = std::vector<BASE_OBJECT *>;

bool gridInitialise();
void gridReset();
void gridShutDown();
// Every change of a listed object's x or y during a tick is told here: searches judge each object by where it is
// now, read from the grid's own copy of the positions.
void gridObjectMoved(const BASE_OBJECT *psObj);
// How far, on either axis, any object moved since the last reset, counting only moves that end within 1,024 units
// of the map: a search finds objects by where they stood at the reset, so one reaching this much further than it
// needs finds every object now within its need. Moves that end further off the map (units taken off it) are left
// out; such an object stands more than 1,024 units from every point of the map.
uint32_t gridDrift();
// The largest collision radius of the units the grid holds, as of its last reset (a unit's radius never changes).
int32_t gridLargestDroidRadius();
// Counts the grid's changes: every reset and every move told to it. Two searches of the same circle made at the same
// count find the same objects in the same order.
uint64_t gridChangeCount();

const GridList &gridObjectsInRadius(int32_t x, int32_t y, uint32_t radius);
// The same into the caller's list, for a caller that keeps the list while it makes further queries.
void gridObjectsInRadius(int32_t x, int32_t y, uint32_t radius, GridList &out);
// Each listed object's search mark: its owner in the low byte, and GRID_MARK_IDLE_UNIT while it is a unit with no
// weapon or no target for its first weapon. Taken at the reset and again at every change told to gridObjectMarkChanged
// (any change of a unit's first target, weapon count or owner), so that a search can leave such units out without
// reading them.
constexpr uint16_t GRID_MARK_IDLE_UNIT = 0x100;
uint16_t gridMarkOf(const BASE_OBJECT *psObj);
void gridObjectMarkChanged(const BASE_OBJECT *psObj);
// Before an object's memory is given back: a search that still finds it until the next reset reads the object itself.
void gridObjectForgotten(const BASE_OBJECT *psObj);
// gridObjectsInRadius without the objects marked GRID_MARK_IDLE_UNIT whose owner's bit (1 << owner, owners below 32)
// is set in idleOwners, left out by their marks without a read of them; the others in the same order.
void gridObjectsInRadiusLeavingOutIdle(int32_t x, int32_t y, uint32_t radius, uint32_t idleOwners, GridList &out);
const GridList &gridObjectsInRect(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
// Live units of the player or its allies; a VTOL only while it stands still on the ground.
const GridList &gridFriendlyDroidsInRadius(int32_t x, int32_t y, uint32_t radius, int player);
// Objects the player has not yet fully seen this tick.
const GridList &gridUnseenObjectsInRadius(int32_t x, int32_t y, uint32_t radius, int player);
// The same into the caller's list, for a caller that keeps the list while it makes further queries.
void gridUnseenObjectsInRadius(int32_t x, int32_t y, uint32_t radius, int player, GridList &out);
