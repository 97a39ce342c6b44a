// Script groups: numbered groups of game objects per script instance, and the notice of a member lost.
#include "script/scriptmanager.h"

#include "lib/framework/debug.h"
#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"

#include <algorithm>

// Finds the next id after the last one given whose group is absent or empty. With 4 given last and
// 5 holding members, the result is 6. After INT32_MAX the count starts again at 1, which avoids
// overflow and keeps 0 out.
int scripting_engine::GROUPMAP::newGroupID()
{
	auto next = [](int id) { return id == INT32_MAX ? 1 : id + 1; };
	int candidate = next(lastNewGroupId);
	for (;;)
	{
		auto it = groupToObjects.find(candidate);
		if (it == groupToObjects.end() || it->second.empty())
		{
			break;
		}
		candidate = next(candidate);
	}
	// Nothing is entered for the new group yet. Remembering the id is what makes a second call,
	// made before any member is added, return another one.
	lastNewGroupId = candidate;
	return candidate;
}

void scripting_engine::GROUPMAP::insertObjectIntoGroup(const BASE_OBJECT *psObj, int groupId)
{
	// An object belongs to at most one group per instance: if it is already in one, that group is
	// kept and nothing changes. To move an object, remove it first, as groupAddObject() does.
	if (!objectToGroup.emplace(psObj, groupId).second)
	{
		return;
	}
	const bool inserted = groupToObjects[groupId].insert(psObj).second;
	ASSERT(inserted, "Object already exists in group!");
}

std::optional<int> scripting_engine::GROUPMAP::removeObjectFromGroup(const BASE_OBJECT *psObj)
{
	auto it = objectToGroup.find(psObj);
	if (it == objectToGroup.end())
	{
		return std::nullopt;
	}
	const int groupId = it->second;
	objectToGroup.erase(it);
	// Both maps must change together. The set may stay behind empty, which newGroupID() takes as a
	// free id.
	const size_t numItemsErased = groupToObjects[groupId].erase(psObj);
	ASSERT(numItemsErased == 1, "Object did not exist in group set??");
	return groupId;
}

std::vector<const BASE_OBJECT *> scripting_engine::GROUPMAP::getGroupObjects(int groupId) const
{
	auto it = groupToObjects.find(groupId);
	if (it == groupToObjects.end())
	{
		return {};
	}
	// In id order: the set's own order follows the objects' addresses, which a loaded game, a replay or another
	// run gives otherwise, and a script's orders to the members go out in this order.
	std::vector<const BASE_OBJECT *> members(it->second.begin(), it->second.end());
	std::sort(members.begin(), members.end(), [](const BASE_OBJECT *a, const BASE_OBJECT *b) { return a->id < b->id; });
	return members;
}

void scripting_engine::removeFromGroup(vxapi::scripting_instance *instance, GROUPMAP *psMap, const BASE_OBJECT *psObj)
{
	const std::optional<int> groupId = psMap->removeObjectFromGroup(psObj);
	if (!groupId.has_value())
	{
		return;
	}
	auto it = psMap->groupToObjects.find(*groupId);
	const int newSize = it == psMap->groupToObjects.end() ? 0 : static_cast<int>(it->second.size());
	// The script's group sizes are updated before the event, so the handler already finds the
	// reduced size: a group of three that loses one reports 2.
	instance->updateGroupSizes(*groupId, newSize);
	ASSERT(scriptsAreReady(), "Scripts not initialized yet");
	instance->handle_eventGroupLoss(psObj, *groupId, newSize);
}

bool scripting_engine::groupAddObject(const BASE_OBJECT *psObj, int groupId, vxapi::scripting_instance *instance)
{
	ASSERT_OR_RETURN(false, psObj && instance, "Bad parameter");
	GROUPMAP *psMap = getGroupMap(instance);
	ASSERT_OR_RETURN(false, psMap, "Failed to obtain groupMap");
	// Done even when the object is already in this very group: the script then gets eventGroupLoss
	// before the object is put back. The handler may itself regroup the object, in which case the
	// insertion below changes nothing.
	removeFromGroup(instance, psMap, psObj);
	psMap->insertObjectIntoGroup(psObj, groupId);
	// Read from the set rather than counted up, so the size holds in either case.
	instance->updateGroupSizes(groupId, static_cast<int>(psMap->groupToObjects[groupId].size()));
	return true;
}

int scripting_engine::newGroup(const vxapi::execution_context &context)
{
	GROUPMAP *psMap = getGroupMap(context.ownerInstance());
	// Here 0 stands for failure, as when the instance has no group map; the script then gets an
	// error report and the id 1.
	const int i = psMap ? psMap->newGroupID() : 0;
	if (i == 0)
	{
		debug(LOG_ERROR, "Group 0 is reserved - error in VX code");
		context.reportScriptError("i != 0", __LINE__, "newGroup");
		return 1;
	}
	return i;
}

void scripting_engine::groupAdd(const vxapi::execution_context &context, int groupId, const BASE_OBJECT *psObj)
{
	if (!psObj)
	{
		debug(LOG_ERROR, "No valid object provided");
		context.reportScriptError("psObj", __LINE__, "groupAdd");
		return;
	}
	groupAddObject(psObj, groupId, context.ownerInstance());
}

void scripting_engine::groupAddDroid(const vxapi::execution_context &context, int groupId, const DROID *psDroid)
{
	if (!psDroid)
	{
		debug(LOG_ERROR, "No valid droid provided");
		context.reportScriptError("psDroid", __LINE__, "groupAddDroid");
		return;
	}
	groupAddObject(psDroid, groupId, context.ownerInstance());
}

void scripting_engine::groupAddArea(const vxapi::execution_context &context, int groupId, int x1, int y1, int x2,
                                    int y2)
{
	const int player = context.player();
	if (player < 0 || player >= MAX_PLAYERS)
	{
		return;
	}
	// Copied: adding a unit takes it from its group, and the script's eventGroupLoss may then change the list or
	// destroy units not yet walked. Each is looked for in the list as it is now before it is touched, so a unit
	// gone meanwhile is never read nor kept in the group.
	const std::vector<const DROID *> droids(apsDroidLists[player].begin(), apsDroidLists[player].end());
	for (const DROID *psDroid : droids)
	{
		const auto &now = apsDroidLists[player];
		if (std::find(now.begin(), now.end(), psDroid) == now.end() || psDroid->died != 0)
		{
			continue;
		}
		// The corners are converted to world units and both edges count as inside. The first
		// corner must be the lower one, since the two are not put in order.
		if (psDroid->pos.x >= world_coord_saturated(x1) && psDroid->pos.x <= world_coord_saturated(x2) &&
		    psDroid->pos.y >= world_coord_saturated(y1) && psDroid->pos.y <= world_coord_saturated(y2))
		{
			groupAddObject(psDroid, groupId, context.ownerInstance());
		}
	}
}

std::vector<const BASE_OBJECT *> scripting_engine::enumGroup(const vxapi::execution_context &context, int groupId)
{
	GROUPMAP *psMap = getGroupMap(context.ownerInstance());
	return psMap ? psMap->getGroupObjects(groupId) : std::vector<const BASE_OBJECT *>();
}

int scripting_engine::groupSize(const vxapi::execution_context &context, int groupId)
{
	GROUPMAP *psMap = getGroupMap(context.ownerInstance());
	ASSERT_OR_RETURN(0, psMap, "Failed to obtain groupMap");
	// An id that was never used counts as an empty group.
	auto it = psMap->groupToObjects.find(groupId);
	return it == psMap->groupToObjects.end() ? 0 : static_cast<int>(it->second.size());
}

void scriptRemoveObjectFromGroups(const BASE_OBJECT *psObj)
{
	scripting_engine &engine = scripting_engine::instance();
	// Timers tied to the object go first, before eventGroupLoss runs any script code. Then each
	// instance that had the object in a group loses it and gets its own event. The maps are walked
	// in place, so a handler must not load or unload scripts.
	engine.removeTimersByObject(psObj);
	for (auto &entry : engine.groupMaps)
	{
		engine.removeFromGroup(entry.first, entry.second.get(), psObj);
	}
}
