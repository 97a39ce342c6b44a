// Objects that scripts delete are queued and removed right after the game step that ran the script, never in the
// middle of an object-list walk.
#pragma once

#include "lib/framework/debug.h"
#include "script/api/scriptinginstance.h"

#include <type_traits>
#include <utility>

namespace vxapi
{
// The queue: each object with whether to destroy it with death effects.
std::vector<std::pair<BASE_OBJECT *, bool>> &scriptQueuedObjectRemovals();
bool scriptIsObjectQueuedForRemoval(const BASE_OBJECT *psObj);
void processScriptQueuedObjectRemovals();

bool removeObject(const execution_context &context, BASE_OBJECT *psObj, std::optional<bool> sfx);
bool removeStruct(const execution_context &context, STRUCTURE *psStruct);
} // namespace vxapi

// Runs one game step that may run scripts, then removes what they queued.
template <typename Step> auto executeFnAndProcessScriptQueuedRemovals(Step &&step)
{
	ASSERT(vxapi::scriptQueuedObjectRemovals().empty(), "Leftover script-queued object removals detected!");
	if constexpr (std::is_void_v<decltype(step())>)
	{
		step();
		vxapi::processScriptQueuedObjectRemovals();
	}
	else
	{
		auto result = step();
		vxapi::processScriptQueuedObjectRemovals();
		return result;
	}
}
