// The queue of objects that scripts remove, and its processing after each guarded game step.
#include "script/api/apiremoval.h"

#include "lib/gamelib/gtime.h"
#include "script/api/scriptcheck.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/feature.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structuredef.h"

#include <algorithm>

namespace vxapi
{
std::vector<std::pair<BASE_OBJECT *, bool>> &scriptQueuedObjectRemovals()
{
	static std::vector<std::pair<BASE_OBJECT *, bool>> queue = []
	{
		std::vector<std::pair<BASE_OBJECT *, bool>> q;
		q.reserve(32);
		return q;
	}();
	return queue;
}

bool scriptIsObjectQueuedForRemoval(const BASE_OBJECT *psObj)
{
	const auto &queue = scriptQueuedObjectRemovals();
	return std::any_of(queue.begin(), queue.end(), [psObj](const auto &entry) { return entry.first == psObj; });
}

void processScriptQueuedObjectRemovals()
{
	auto &queue = scriptQueuedObjectRemovals();
	// A destruction fires script events that may queue more: index, never iterators, and take the new entries in
	// the same pass so that the queue is empty after the step.
	for (size_t i = 0; i < queue.size(); ++i)
	{
		BASE_OBJECT *psObj = queue[i].first;
		const bool effects = queue[i].second;
		if (psObj->died != 0)
		{
			debug(LOG_MESSAGE, "Object %p is already dead, not processing", static_cast<void *>(psObj));
			continue;
		}
		switch (psObj->type)
		{
		case OBJ_DROID:
			effects ? destroyDroid(static_cast<DROID *>(psObj), gameTime)
			        : removeDroidBase(static_cast<DROID *>(psObj));
			break;
		case OBJ_STRUCTURE:
			effects ? destroyStruct(static_cast<STRUCTURE *>(psObj), gameTime)
			        : ::removeStruct(static_cast<STRUCTURE *>(psObj), true);
			break;
		case OBJ_FEATURE:
			effects ? destroyFeature(static_cast<FEATURE *>(psObj), gameTime)
			        : removeFeature(static_cast<FEATURE *>(psObj));
			break;
		default:
			ASSERT(false, "Wrong game object type");
			break;
		}
	}
	queue.clear();
}

bool removeObject(const execution_context &context, BASE_OBJECT *psObj, std::optional<bool> sfx)
{
	SCRIPT_CHECK(context, psObj, false, "No valid object provided");
	SCRIPT_CHECK(context, psObj->type == OBJ_STRUCTURE || psObj->type == OBJ_DROID || psObj->type == OBJ_FEATURE, false,
	             "Wrong game object type");
	scriptQueuedObjectRemovals().emplace_back(psObj, sfx.value_or(false));
	return true;
}

bool removeStruct(const execution_context &context, STRUCTURE *psStruct)
{
	SCRIPT_CHECK(context, psStruct, false, "No valid structure provided");
	return ::removeStruct(psStruct, true);
}
} // namespace vxapi
