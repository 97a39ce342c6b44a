// Script API unit orders (always through the synchronised order queue), unit questions and direct changes to
// single objects.
#pragma once

#include "script/api/apienum.h"
#include "script/api/scriptinginstance.h"

namespace vxapi
{
bool orderDroid(const execution_context &context, DROID *psDroid, int order);
bool orderDroidLoc(const execution_context &context, DROID *psDroid, int order, int x, int y);
bool orderDroidObj(const execution_context &context, DROID *psDroid, int order, BASE_OBJECT *psObj);
bool orderDroidBuild(const execution_context &context, DROID *psDroid, int order, const std::string &statsName, int x,
                     int y, std::optional<float> direction);
bool setHealth(const execution_context &context, BASE_OBJECT *psObject, int health);
void setDroidExperience(const execution_context &context, DROID *psDroid, double experience);
void setObjectFlag(const execution_context &context, BASE_OBJECT *psObj, int flag, bool value);
bool droidCanReach(const execution_context &context, const DROID *psDroid, int x, int y);
bool propulsionCanReach(const execution_context &context, const std::string &propulsion, int x1, int y1, int x2,
                        int y2);
bool isVTOL(const execution_context &context, const DROID *psDroid);
bool safeDest(const execution_context &context, int player, int x, int y);
int terrainType(const execution_context &context, int x, int y);
bool tileIsBurning(const execution_context &context, int x, int y);
std::vector<scr_position> getDroidPath(const execution_context &context, const DROID *psDroid);
// Moves a factory's delivery point to the world position (x, y), or the nearest valid tile.
bool setAssemblyPoint(const execution_context &context, const STRUCTURE *psStruct, int x, int y);
// One shot of the weapon at a tile corner (or centre) or at an object, fired by no one on the player's behalf.
void fireWeaponAtLoc(const execution_context &context, const std::string &weaponName, int x, int y,
                     std::optional<int> player, std::optional<bool> aimAtTileCentre);
void fireWeaponAtObj(const execution_context &context, const std::string &weaponName, BASE_OBJECT *psObj,
                     std::optional<int> player);
// Fires the selected laser satellite of the structure's player at the target; the structure only names the player.
bool activateStructure(const execution_context &context, STRUCTURE *psStruct, BASE_OBJECT *psTarget);
// Hands a unit or structure to another player through a gift message; false when it would pass a limit.
bool donateObject(const execution_context &context, BASE_OBJECT *psObject, int player);
} // namespace vxapi
